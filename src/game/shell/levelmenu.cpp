// The level menu table.
#include "game/shell/levelmenu.h"

#include "vx2api/vxcore/vxstr.h"

namespace {
// An array of one because a row holds a pointer to a list of missionCount titles; the rows share
// it.
const char* const kWorkInProgress[1] = {"WorkInProgress"};
}

// Only the available byte is meant to change at run time. Hexamar and hexamarMrvi use the same
// picture, so a picture does not identify a row.
LevelMenuRow g_levelMenu[LEVEL_MENU_ROWS] = {
    {"demoTranquility", 1, kWorkInProgress, "demoTranquility", 0, 0, "screen_4"},
    {"Tranquility2", 1, kWorkInProgress, "Tranquility2", 0, 0, "screen_5"},
    {"HooverInt", 1, kWorkInProgress, "HooverInt", 0, 0, "screen_9"},
    {"HooverExt", 1, kWorkInProgress, "HooverExt", 0, 0, "screen_8"},
    {"City", 1, kWorkInProgress, "City", 0, 0, "screen_11"},
    {"LumrCityBoss", 1, kWorkInProgress, "LumrCityBoss", 0, 0, "screen_14"},
    {"Qatar", 1, kWorkInProgress, "Qatar", 1, 0, "screen_10"},
    {"sentraxTranquility", 1, kWorkInProgress, "sentraxTranquility", 1, 0, "screen_2"},
    {"Airbase", 1, kWorkInProgress, "Airbase", 1, 0, "screen_1"},
    {"HooverDam", 1, kWorkInProgress, "HooverDam", 1, 0, "screen_7"},
    {"inthecity", 1, kWorkInProgress, "inthecity", 1, 0, "screen_12"},
    {"MrviCityBoss", 1, kWorkInProgress, "MrviCityBoss", 1, 0, "screen_13"},
    {"Hexamar", 1, kWorkInProgress, "Hexamar", 0, 0, "screen_6"},
    {"hexamarMrvi", 1, kWorkInProgress, "hexamarMrvi", 1, 0, "screen_6"},
};
u8 g_levelMenuBonusAvailable = 0;

// Clears just the run-time bytes; the names, sides and pictures stay as initialised.
void LevelMenuReset() {
    for (LevelMenuRow& r : g_levelMenu) r.available = 0;
    g_levelMenuBonusAvailable = 0;
}

// Returns a pointer into g_levelMenu itself, so a caller can set the row's available byte through
// it. The null test comes first because the comparison needs a string.
LevelMenuRow* LevelMenuFind(const char* name) {
    if (!name) return nullptr;
    for (LevelMenuRow& r : g_levelMenu)
        if (VxStrICmp(r.levelName, name) == 0) return &r;
    return nullptr;
}
