#pragma once
// The level's folders: its own and its data folder (see levelfolders.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr int LEVEL_FOLDER_SIZE = 128;  // 127 characters and the terminator

// Folders.
void LevelDataSetPath(const char* path);
void LevelDataSetDataPath(const char* path);
const char* LevelDataPath();
const char* LevelDataDataPath();
// The data folder followed by "\" and leaf (the leaf alone without a
// folder); false when it does not fit.
bool LevelDataFileName(char* out, int size, const char* leaf);
