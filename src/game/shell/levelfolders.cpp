// levelfolders: the level's two folders, set by the level's set-up: its own
// folder and its data folder, which the level's data files are named in.
#include "game/shell/levelfolders.h"

#include <cstdio>

#include "vx2api/vxcore/vxstr.h"

namespace {

char g_levelPath[LEVEL_FOLDER_SIZE];
char g_levelDataPath[LEVEL_FOLDER_SIZE];

}  // namespace

void LevelDataSetPath(const char* path) { VxStrNCpy(g_levelPath, path ? path : "", LEVEL_FOLDER_SIZE); }
void LevelDataSetDataPath(const char* path) { VxStrNCpy(g_levelDataPath, path ? path : "", LEVEL_FOLDER_SIZE); }
const char* LevelDataPath() { return g_levelPath; }
const char* LevelDataDataPath() { return g_levelDataPath; }

bool LevelDataFileName(char* out, int size, const char* leaf) {
    if (!out || size <= 0 || !leaf) return false;
    int n = g_levelDataPath[0] ? std::snprintf(out, (size_t)size, "%s\\%s", g_levelDataPath, leaf)
                               : std::snprintf(out, (size_t)size, "%s", leaf);
    if (n <= 0 || n >= size) {
        out[0] = 0;
        return false;
    }
    return true;
}
