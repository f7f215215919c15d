#pragma once
// The data paths (the data folder, the high-resolution data folder, the
// third device's, the editors' folder), the debug menu's and the overlay's
// fonts, the overlay materials and the things scene: set by the start-up,
// read by the rest of the shell.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxScene;

constexpr int DATA_PATH_SIZE = 264;
constexpr int EDITOR_PATH_SIZE = 260;

extern char g_dataPath[DATA_PATH_SIZE];
extern char g_hiresDataPath[DATA_PATH_SIZE];
extern char g_thirdDevicePath[DATA_PATH_SIZE];
extern char g_editorPath[EDITOR_PATH_SIZE];
extern ShellFont g_debugMenuFont;
extern ShellFont g_overlayFont;
extern VxScene* g_thingsScene;
// The overlay materials: two over "spectxtf" (kinds 129 and 130), then the
// tint and colour-overlay materials.
extern ShellMaterial g_overlayMaterials[4];

// Switches file access to the high-resolution data folder (the previous data
// path into buffer, empty when it stays) and the engine to its pak; and back.
void SelectHiresDataPath(char* buffer);
void RestoreDataPath(const char* saved);
