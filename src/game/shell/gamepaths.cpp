// gamepaths: the data paths and the shared fonts and scene that the start-up
// sets and the rest of the shell reads (gamemain.cpp fills them; they live
// here so that lower modules need not include the start-up).
#include "game/shell/gamepaths.h"

#include "game/shell/enginehooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxfile.h"

char g_dataPath[DATA_PATH_SIZE];
char g_hiresDataPath[DATA_PATH_SIZE];
char g_thirdDevicePath[DATA_PATH_SIZE];
char g_editorPath[EDITOR_PATH_SIZE];
ShellFont g_debugMenuFont = nullptr;
ShellFont g_overlayFont = nullptr;
VxScene* g_thingsScene = nullptr;
ShellMaterial g_overlayMaterials[4] = {};

void SelectHiresDataPath(char* buffer) {
    if (buffer) {
        if (g_hiresDataPath[0] && (g_levelState.gameFlags & GAME_FLAG_NEXTGEN)) {
            VxFileGetDataPath(buffer);
            VxFileSetDataPath(g_hiresDataPath);
        } else {
            buffer[0] = 0;
        }
    }
    if (g_shellEngine.selectHiresPak) g_shellEngine.selectHiresPak();
}

void RestoreDataPath(const char* saved) {
    if (saved && saved[0]) VxFileSetDataPath(saved);
    if (g_shellEngine.selectMainPak) g_shellEngine.selectMainPak();
}
