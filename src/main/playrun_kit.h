#pragma once
// The whole game as the program runs it, with the program's own glue and a
// watch called on the main thread as every frame ends (the level's loader has
// handed the frame everything it built by then). The settings are the
// program's (BRINDLEMARK_HEADLESS_FRAMES, BRINDLEMARK_HEADLESS_KEYS, ...),
// so a test drives the game with scripted keys as it drives the program.
// atEnd runs once as the program exits (it says what the watch saw).
int PlayRunMain(int argc, char** argv, void (*watch)(), void (*atEnd)());
// The same with setup called once the program's hook tables are filled,
// before the program starts (a test wraps the hooks it watches there).
int PlayRunMainWithSetup(int argc, char** argv, void (*setup)(), void (*watch)(), void (*atEnd)());
