#pragma once
#include <vector>

// The program's wiring of the shell to the subsystems built beside it and
// above it: the renderer, the real-time lights and the GUI system fill the
// shell's hook tables here, and then each game folder fills its own with its
// <Folder>InstallHooks(), once, before GameMain (see gameglue.cpp).

// The shell's engine hooks: the PC start-up, the engine's frame bracket,
// the paks and the display aspect. Before GameGlueInstall, which wraps the
// frame end.
void GameGlueSetEngineHooks();

// Fills the shell's render, light-set and GUI hooks with the engine's own
// functions, then calls every game folder's install in the folders' order;
// the engine hooks given are wrapped for the screenshot capture.
void GameGlueInstall();

// Scene loads and frees the program keeps count of: what is still loaded
// gives its device objects back at shutdown, before the device goes.
struct VxScene;
VxScene* GlueSceneLoadNamed(const char* name, unsigned char** cursor, unsigned char* end);
VxScene* GlueSceneLoadMemory(const void* image, unsigned int size, unsigned char** cursor, unsigned char* end);
void GlueSceneFree(VxScene* scene);

// The test-run setting BRINDLEMARK_SCREENSHOT_FRAME=N starts a capture
// through the renderer's screenshot path at the end of the level's Nth frame
// ("pictures\screenshot" in the data folder); the loading screen's frames,
// whose number depends on the machine, do not count. In such a run the GUI
// runs on the nominal frame period instead of the measured frame time, so
// the picture depends on N alone. The run ends once the picture is written,
// or, with BRINDLEMARK_HEADLESS_FRAMES (which counts the level's frames too),
// at the later of the two; the file written is said on standard output. 0
// when the setting is absent; -1 when it is not a whole number from 1 up
// (the caller refuses it, naming the variable).
int GameGlueScreenshotFrame();

// BRINDLEMARK_CALL_LOG=FILE (a host path) writes, at every frame end, the
// device calls of the frame that ended (the headless device's call log), one
// a line, over the previous frame's: after the run the file holds the last
// frame's calls.

// BRINDLEMARK_TIMES=1 says, as the program ends, on standard error: the
// time from the program's entry to the first level load, that load's time,
// the median level frame, the shader programs compiled, and the programs the
// program cache gave and kept. 0 when the
// setting is absent; -1 for any other value (the caller refuses it).
int GameGlueTimesAsked();
// BRINDLEMARK_HEADLESS_KEYS="F:KEY ..." (headless runs only) holds KEY down
// for the input read at the end of game frame F, counting the frames of play
// from 1 (the loading screens' frames do not count), and runs the clock on
// the nominal frame period of 1/60 s, so that a script of key presses meets
// the same frames in every run. Keys: RETURN ESCAPE SPACE BACK UP DOWN LEFT
// RIGHT, W A S D (the left stick), WHEEL (the mouse wheel up a notch),
// MOUSE0 MOUSE1 MOUSE2 (its buttons) and MOUSERIGHT MOUSELEFT MOUSEUP
// MOUSEDOWN (the mouse moved 16 counts that way in that frame);
// entries apart by blanks or commas.
struct GameGlueScriptedKey {
    int frame;
    int key;  // the keyboard's scan code, or one of the mouse's below
};
// The keys of scripted entries that turn the mouse wheel up one notch and
// that hold mouse button 0, 1 or 2 (GAME_GLUE_MOUSE_BUTTON + n).
constexpr int GAME_GLUE_WHEEL_UP = 0x10000;
constexpr int GAME_GLUE_MOUSE_BUTTON = 0x10001;
// The keys of entries that move the mouse 16 counts right, left, up or down
// (GAME_GLUE_MOUSE_MOVE + 0 to 3).
constexpr int GAME_GLUE_MOUSE_MOVE = 0x10004;
constexpr int GAME_GLUE_MOUSE_STEP = 16;
// 1 when the whole text reads as such entries (out holds them), 0 when it
// does not (the caller refuses it, naming the variable).
int GameGlueParseKeys(const char* text, std::vector<GameGlueScriptedKey>* out);
