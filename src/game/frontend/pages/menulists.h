#pragma once
// The frontend's list pages: the main, options, game and bonus menus, the
// challenge list, the level menu that jumps to any level, the debug level
// list and the language list (see menulists.cpp).
#include "game/frontend/base/guirows.h"
#include "game/shell/levelmenu.h"
#include "vx2api/vxcore/vxtypes.h"

// The debug level list is the shell's level menu table (game/shell/levelmenu.h).
// The level menu's shown entries of a side (available ones, in list order)
// rebuilt; their count.
int LevelMenuBuild(int side);
struct LevelMenuState {
    s32 map[LEVEL_MENU_ROWS];
    s32 count;
    s32 position;
};
extern LevelMenuState g_levelMenuShown;

// The languages: flag icon names and language ids, in list order.
constexpr int kLanguages = 6;
extern const char* const g_languageFlags[kLanguages];
extern const s32 g_languageIds[kLanguages];
// The language of list entry index made the engine's and the GUI's.
void LanguageChoose(int index);

// A list item's alpha at its index i with the list scrolled to p items:
// faded in over the place above the first and out over the sixth.
f32 ListEdgeAlpha(f32 f);

extern const GameGuiRows g_menuListsGuiRows;
