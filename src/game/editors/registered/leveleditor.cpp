// The level editor in the editors menu: a descriptor around the level editor
// module. Entering it makes the level editor the active module (the module
// host then runs it every frame), switches the toolkit's mouse pointer on,
// takes the save lock and, the first time on a level, reads the level's
// editor list file; Esc or Start leaves it.
#include "game/editors/classedit.h"
#include "game/editors/editorbase.h"
#include "game/editors/editorhost.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/leveleditor.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelrecord.h"
#include "gameapi/edtools/eduipointer.h"
#include "pc/pcapi.h"
#include "pc/pcwindow.h"

namespace {

constexpr u32 kPadStart = 0x800;

const void* g_level = nullptr;  // the level the list file was last read for
u32 g_levelFrame = 0;           // the frame counter then (a new level starts it again)
int g_cursorMode = 0;

bool NewLevel() {
    const u32 frame = g_gameState.frameCounter;
    const bool fresh = g_level != g_currentLevel || frame < g_levelFrame;
    g_level = g_currentLevel;
    g_levelFrame = frame;
    return fresh;
}

void Enter() {
    LevelEditor& le = TheLevelEditor();
    if (!le.Init()) return;
    le.SetFileNameFromLevel();
    le.saveLock = 1;
    if (NewLevel()) {
        for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyReset();
        for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyEnter();
        le.Load();
    } else {
        for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyEnter();
    }
    le.active = 1;
    EditorModulesSetActive(&le);
    g_cursorMode = VxPc.cursorMode;
    VxPcSetCursorMode(1);
    eduiPointerSetMode(1);
}

void Leave() {
    LevelEditor& le = TheLevelEditor();
    le.CloseMenus();
    for (LevelEditorEditor* e = le.first; e; e = e->next) e->NotifyLeave();
    le.active = 0;
    EditorModulesSetActive(nullptr);
    eduiPointerSetMode(0);
    VxPcSetCursorMode(g_cursorMode);
    g_levelFrame = g_gameState.frameCounter;
}

int Update(f32, VxPad* pad) {
    LevelEditor& le = TheLevelEditor();
    if (!le.active) return 1;
    if (le.MenuOpen()) return 0;
    return LevelEditorPressed(&le.input, LE_ESCAPE) != 0.0f || (pad && (pad->pressed & kPadStart)) ? 1 : 0;
}

const EditorDescriptor kLevelEditorDescriptor = {
    "Level Editor", nullptr, nullptr, Enter, Leave, {'l', 'e', 'v', 'e'}, Update, nullptr, nullptr, 0,
};

}  // namespace

EDITORS_REGISTER(leveleditor) { EditorsRegisterEditor(&kLevelEditorDescriptor); }
