#pragma once
// The menus the placement editors build alike: the item colours, a
// sub-menu opened 10 right and 40 below the menu it comes from (its back
// destroys it), the greyed item, the list of placement scene objects as
// radios and the value of a value item.
#include "gameapi/edtools/edui.h"

extern const u32 kPlacementColours[4];
extern const u32 kPlacementGrey[4];
constexpr s32 PLACEMENT_MENU_X = 70, PLACEMENT_MENU_Y = 70;

void PlacementDestroyBack(eduiMenu* menu, eduiMenu* previous);
// A menu at (70, 70), opened after from's chain at from + (10, 40) when from
// is given; null when it cannot be made.
eduiMenu* PlacementSubMenu(eduiMenu* from, const char* name, s32 width, s32 height);
void PlacementAdd(eduiMenu* menu, eduiItem* item);
// A plain item, or the greyed one without a callback when not available.
void PlacementAddPlain(eduiMenu* menu, const char* name, eduiItemFunc callback, bool available = true);
// Radios of the placement scene's objects (ids their indexes), after a
// "None" radio (id -1) when asked; the current one ticked and current.
eduiMenu* PlacementObjectMenu(eduiMenu* from, const char* name, s32 current, eduiItemFunc pick, bool none);
f32 PlacementItemValue(const eduiItem* item);
// A menu and every menu opened after it, closed from inside one of their
// own items: unlinked at once, freed by the next flush (after the frame's
// menu processing, so that the toolkit never works on a freed menu).
void PlacementMenuRetire(eduiMenu* menu);
void PlacementMenusFlush();
