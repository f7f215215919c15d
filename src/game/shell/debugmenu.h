#pragma once
// The "Game Changes" debug menus (change level, reset the level, kill the
// player, browse the memory marks), built on the editor menu toolkit, and
// the small helpers for debug text.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int DEBUG_MENU_STACK = 5;         // the current menu and four below it
constexpr int DEBUG_MENU_TEXT_SIZE = 96;
constexpr u32 DEBUG_MENU_ALIGN_LEFT = 0x10;
constexpr s32 DEBUG_KILL_STATE = 16;        // the creature state a kill enters
constexpr f32 VIRTUAL_SCREEN_HALF_WIDTH = 320.0f;
constexpr f32 VIRTUAL_SCREEN_HALF_HEIGHT = 256.0f;

struct DebugMenuState {
    void* stack[DEBUG_MENU_STACK];  // [0] is the current menu
    // Menus built once and kept until they are destroyed.
    void* gameChanges;
    void* reset;
    void* selectLevel;
    void* selectLevelSet;
    void* memWatch;
    void* mark;
    s32 selectedMark;
    u8 closeRequest;
    s32 rangeFirst;  // the levels the "Select Level" menu lists
    s32 rangeEnd;
};
extern DebugMenuState g_debugMenus;

void DebugMenusReset();
// Registers the "Game Changes" editor (tag "gchn") with the editor framework.
void DebugMenusInstall();
// 0 while a menu stays open, 1 when none is open any more, 2 after every
// menu closed on a close request.
int GameChangesUpdate();
void GameChangesDraw();
void DebugMenuPop(void* menu);
void MemWatchCloseAll();

// Item callbacks (item, its id).
void DebugMenuReset(void* item, int id);
void DebugMenuOpenLevelSets(void* item, int id);
void DebugMenuSelectLevelSet(void* item, int id);
void DebugMenuOpenLevels();
void DebugMenuSelectLevel(void* item, int id);
void DebugMenuResetLevel(void* item, int id);
void DebugMenuKillPlayer(void* item, int id);
void MemWatchOpen(void* item, int id);
void MemWatchOpenMark(void* item, int id);

// A world point on the 640 x 512 virtual screen, y growing downwards.
void ProjectToVirtualScreen(VxVec* out, const VxVec* point);
