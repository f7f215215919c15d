#pragma once
// The "Game Changes" debug menus (change level, reset the level, kill the
// player, browse the memory marks), built on the editor menu toolkit, and
// the small helpers for debug text.
#include "gameapi/edtools/eduieditor.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct eduiMenu;
struct eduiItem;
struct VxPad;

constexpr int DEBUG_MENU_STACK = 5;         // the current menu and four below it
constexpr int DEBUG_MENU_TEXT_SIZE = 96;
constexpr u32 DEBUG_MENU_ALIGN_LEFT = 0x10;
constexpr s32 DEBUG_KILL_STATE = 16;        // the creature state a kill enters
constexpr f32 VIRTUAL_SCREEN_HALF_WIDTH = 320.0f;
constexpr f32 VIRTUAL_SCREEN_HALF_HEIGHT = 256.0f;

constexpr u32 DEBUG_SHADOW_COLOUR = 0x80000000;
constexpr s32 DEBUG_DUMP_REQUEST = 2;       // the display-list dump with every item, not the headings alone

struct DebugMenuState {
    eduiMenu* stack[DEBUG_MENU_STACK];  // [0] is the current menu
    // Menus built once and kept until they are destroyed.
    eduiMenu* gameChanges;
    eduiMenu* reset;
    eduiMenu* selectLevel;
    eduiMenu* selectLevelSet;
    eduiMenu* memWatch;
    eduiMenu* mark;
    s32 selectedMark;
    u8 closeRequest;
    s32 rangeFirst;  // the levels the "Select Level" menu lists
    s32 rangeEnd;
};
extern DebugMenuState g_debugMenus;

// Destroys every menu built and clears the state (start-up, tests).
void DebugMenusReset();
// The "Game Changes" editor (tag "gchn") that the editor framework offers.
extern const EditorDescriptor g_gameChangesDescriptor;
// Runs the menus' input: 0 while a menu stays open, 1 when none is open any
// more, 2 after every menu closed on a close request.
int GameChangesUpdate(f32 frameTime, VxPad* pad);
void GameChangesDraw();
// The back callback of every debug menu: destroys the current menu.
void DebugMenuPop(eduiMenu* menu, eduiMenu* previous);
void MemWatchCloseAll();

// Item callbacks.
void DebugMenuReset(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuOpenLevelSets(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuSelectLevelSet(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuOpenLevels();
void DebugMenuSelectLevel(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuResetLevel(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuKillPlayer(eduiMenu* menu, eduiItem* item, u32 held);
void DebugMenuDumpDisplayLists(eduiMenu* menu, eduiItem* item, u32 held);
void MemWatchOpen(eduiMenu* menu, eduiItem* item, u32 held);
void MemWatchOpenMark(eduiMenu* menu, eduiItem* item, u32 held);

// Debug text at (x, y) in character cells (16 by 7 sixteenths) of the debug
// font, with a black shadow; the fourth word is not used.
void DrawShadowedText(f32 x, f32 y, u32 colour, u32 ignored, const char* text, f32 size);
// A world point on the 640 x 512 virtual screen, y growing downwards.
void ProjectToVirtualScreen(VxVec* out, const VxVec* point);
