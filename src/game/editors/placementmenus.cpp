// The placement editors' shared menu pieces (see placementmenus.h).
#include "game/editors/placementmenus.h"

#include <vector>

#include "game/editors/placementobjects.h"

namespace {
// Builds the placement editors' menus and holds back the freeing of those closed from inside their
// own items. PlacementObjectMenu starts from PlacementSubMenu and fills it through PlacementAdd.
// Retired menus wait in this list until PlacementMenusFlush destroys them.
std::vector<eduiMenu*> g_retired;
}  // namespace

const u32 kPlacementColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};
const u32 kPlacementGrey[4] = {0x80303030u, 0x80303030u, 0x80808080u, 0x80808080u};

void PlacementDestroyBack(eduiMenu* menu, eduiMenu*) { eduiMenuDestroy(menu); }

eduiMenu* PlacementSubMenu(eduiMenu* from, const char* name, s32 width, s32 height) {
    eduiMenu* m = eduiMenuCreate(PLACEMENT_MENU_X, PLACEMENT_MENU_Y, width, height, from ? from->owner : 0,
                                 PlacementDestroyBack, name);
    if (!m) return nullptr;
    if (from) {
        m->x = from->x + 10;
        m->y = from->y + 40;
        eduiMenuOpenSub(from, m);
    }
    return m;
}

void PlacementAdd(eduiMenu* m, eduiItem* item) {
    // Takes a null item, so callers can pass a create call's result straight in.
    if (m && item) eduiMenuAppendItem(m, item);
}

void PlacementAddPlain(eduiMenu* m, const char* name, eduiItemFunc callback, bool available) {
    if (available) PlacementAdd(m, eduiItemCreate(0, kPlacementColours, 0, 0, callback, name));
    else PlacementAdd(m, eduiItemCreate(0, kPlacementGrey, 0, 0, nullptr, name));
}

eduiMenu* PlacementObjectMenu(eduiMenu* from, const char* name, s32 current, eduiItemFunc pick, bool none) {
    eduiMenu* m = PlacementSubMenu(from, name, 200, 300);
    if (!m) return nullptr;
    if (none) PlacementAdd(m, eduiItemCreateRadio((u32)-1, kPlacementColours, current < 0, 1, pick, "None"));
    for (int i = 0; i < PlacementObjectCount(); ++i) {
        eduiItem* item = eduiItemCreateRadio((u32)i, kPlacementColours, current == i, 1, pick, PlacementObjectName(i));
        PlacementAdd(m, item);
        // PlacementAdd ignores a failed item, but here it would replace the current one with null.
        if (item && current == i) m->current = item;
    }
    return m;
}

f32 PlacementItemValue(const eduiItem* item) { return reinterpret_cast<const eduiItemValue*>(item)->value; }

void PlacementMenuRetire(eduiMenu* m) {
    if (!m) return;
    // The menu before m becomes the end of the open chain.
    if (m->previous) m->previous->next = nullptr;
    m->previous = nullptr;
    for (eduiMenu* k = m; k;) {
        // Read before the links are cleared, or the walk would end at the first menu.
        eduiMenu* next = k->next;
        k->next = k->previous = nullptr;
        g_retired.push_back(k);
        k = next;
    }
}

void PlacementMenusFlush() {
    std::vector<eduiMenu*> menus;
    // The swap empties the shared list first, so a menu retired during a destroy waits for the
    // next flush and does not grow the vector being walked.
    menus.swap(g_retired);
    for (eduiMenu* m : menus) eduiMenuDestroy(m);
}
