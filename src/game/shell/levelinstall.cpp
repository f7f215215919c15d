// levelinstall: the shell's level table filled by the modules below that
// provide its entries: the main configuration read, the level list, the
// level data and the level manager's light set. These reach several floors,
// so they sit on the shell's top floor with the rest of the start-up's glue.
#include "game/shell/levelinstall.h"

#include "game/shell/configmain.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/levellist.h"
#include "game/shell/levelmanager.h"
#include "game/shell/shellhooks.h"

void LevelListInstallHooks() {
    ShellLevelHooks h = g_shellLevel;
    if (!h.configRead) h.configRead = ConfigReadMain;
    if (!h.levelsAvailResolve) h.levelsAvailResolve = LevelsAvailResolve;
    if (!h.levelIndexByNameChecked) h.levelIndexByNameChecked = LevelIndexByNameChecked;
    if (!h.levelSetUp) h.levelSetUp = LevelSetUp;
    if (!h.levelRecordOfIndex) h.levelRecordOfIndex = LevelRecordOfIndex;
    if (!h.lightingUpdate) h.lightingUpdate = LevelLightingUpdate;
    ShellSetLevelHooks(&h);
}

void LevelDataInstallHooks() {
    ShellLevelHooks h = g_shellLevel;
    if (!h.levelDataSetPath) h.levelDataSetPath = LevelDataSetPath;
    if (!h.levelDataSetDataPath) h.levelDataSetDataPath = LevelDataSetDataPath;
    if (!h.levelDataSetThingsScene) h.levelDataSetThingsScene = LevelDataSetThingsScene;
    if (!h.sceneListClear) h.sceneListClear = LevelScenesClear;
    if (!h.sceneListAdd) h.sceneListAdd = LevelScenesAdd;
    if (!h.levelManagerLightSet) h.levelManagerLightSet = LevelManagerLightSet;
    ShellSetLevelHooks(&h);
}
