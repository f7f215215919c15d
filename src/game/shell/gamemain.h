#pragma once
// The game's main: options, the main heap, the data paths, the PC start-up,
// the loading picture and the start-up phases, then the run loop; and the
// one-time global set-up that the first level load runs. The data paths
// and the shared fonts it sets are gamepaths.h's.
#include "game/shell/gamepaths.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxInputSystem;
struct VxScene;

constexpr int SAVE_MESSAGES = 46;
constexpr u32 PAD_RECORD_BYTES = 120 * 1 * 1200;

extern char g_saveIdentifier[16];
extern const u32 g_startupColours[15];
extern const char* g_saveMessages[SAVE_MESSAGES];
extern const char* const g_saveMessageLabels[SAVE_MESSAGES];

// Runs the start-up and the run loop. Returns only when the program cannot
// start: the data folder is missing (a non-zero exit code).
int GameMain(int argc, char** argv);

// The start-up up to the run loop: options, heap, data paths, then the
// phases, each bracketed by named memory marks. Returns 0, with the message,
// when an option is mistyped or the data folder is missing; nothing has been
// started or written then.
int GameStartup(int argc, char** argv, char* message, int size);
void ApplyDefaultArguments(int* argc, char*** argv);
void SetDataPaths();
// 1 when the data folder exists and holds the main configuration file;
// otherwise 0 and a message that says what is missing and where it looked.
int GameCheckDataFolder(char* message, int size);
void InitHardware();
void ShowLoadingPicture();
void InitCharBase();
void PadRecordSetup();
void CreateOverlayMaterials();
void DefaultControlMappings(VxInputSystem* system);
bool IsKeyboardMouseActive();
void LoadStringTable();
void InitGlobalsOnce();
