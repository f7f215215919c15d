#pragma once
// The frontend level menu's table: the fourteen levels it offers, in menu
// order, each with its side, picture and an available byte the menu and the
// save module set from the levels' unlocked words; and whether the menu's
// bonus-levels category is offered.
#include "vx2api/vxcore/vxtypes.h"

constexpr int LEVEL_MENU_ROWS = 14;

struct LevelMenuRow {
    const char* levelName;
    s32 missionCount;
    const char* const* missionTitles;
    const char* titleKey;
    u32 side;  // 0 the first faction, 1 the second
    u8 available;
    const char* picture;
};

extern LevelMenuRow g_levelMenu[LEVEL_MENU_ROWS];
extern u8 g_levelMenuBonusAvailable;

// Every row unavailable and the bonus category closed, as at start-up.
void LevelMenuReset();
// The row of a level name (any case), null when the menu does not offer it.
LevelMenuRow* LevelMenuFind(const char* name);
