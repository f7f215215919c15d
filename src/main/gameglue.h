#pragma once
// The program's wiring of the shell to the subsystems built beside it: the
// renderer, the real-time lights and the GUI system fill the shell's hook
// tables here, once, before GameMain (see gameglue.cpp).

// Fills the shell's render, light-set and GUI hooks with the engine's own
// functions; the engine hooks given are wrapped for the screenshot capture.
void GameGlueInstall();

// The test-run setting BRINDLEMARK_SCREENSHOT_FRAME=N starts a capture
// through the renderer's screenshot path at frame N ("pictures\screenshot"
// in the data folder). 0 when the setting is absent; -1 when it is not a
// whole number from 1 up (the caller refuses it, naming the variable).
int GameGlueScreenshotFrame();

// BRINDLEMARK_CALL_LOG=FILE (a host path) writes, at every frame end, the
// device calls of the frame that ended (the headless device's call log), one
// a line, over the previous frame's: after the run the file holds the last
// frame's calls.
