// Editor menus.
//
// A menu is a titled list of items; menus opened from one another form a
// chain (next and previous open menu), and only the last menu of a chain
// takes pad input. The owner of a chain processes it once a frame: the last
// menu's current item gets the input first (its process operation), then the
// menu navigates: Up and Down (Left and Right in a horizontal menu) move
// on the frame they are pressed and, held, again after 1/3 s and then every
// 1/6 s; with R2 they page, with L2 they jump to the ends; Triangle backs out.
// Holding Left or Right slides a vertical menu across the screen.
//
// Menus and items are plain records allocated from the engine heap under the
// source name "edui"; a menu's items are freed with it through their free
// operations. Nothing here runs by itself and nothing is locked: main thread
// only.
#include "gameapi/edtools/edui.h"

#include <cstring>

#include "gameapi/edtools/eduieditor.h"
#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

struct Toolkit {
    eduiMenu* focused;
    eduiItem* lastAdded;
    f32 previousTimer, nextTimer;
    f32 textScaleX, textScaleY;
    VxVec* viewer;
    eduiMenu* root;
};
Toolkit g_ui = {nullptr, nullptr, 0.0f, 0.0f, 0.9f, 0.9f, nullptr, nullptr};

eduiItem* CurrentOf(eduiMenu* m) { return m->current ? m->current : m->first; }

// Whether a move fires this frame: on the press, then by its repeat timer.
bool Fires(u32 bit, u32 held, u32 pressed, f32* timer, f32 frameTime) {
    if (pressed & bit) {
        *timer = EDUI_REPEAT_FIRST;
        return true;
    }
    if (!(held & bit)) return false;
    *timer -= frameTime;
    if (*timer <= 0.0f) {
        *timer = EDUI_REPEAT_NEXT;
        return true;
    }
    return false;
}

int CountVisible(eduiMenu* m) {
    int n = 0;
    for (eduiItem* i = m->firstVisible; i; i = i->next) {
        ++n;
        if (i == m->lastVisible) break;
    }
    return n;
}

void Back(eduiMenu* m) {
    eduiMenu* previous = m->previous;
    if (previous) eduiMenuClose(m);
    if (m->back) m->back(m, previous);
}

void MessageBoxBack(eduiMenu* menu, eduiMenu*) {
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

}  // namespace

eduiMenu* eduiMenuCreate(s32 x, s32 y, s32 width, s32 heightLimit, u32 owner, eduiBackFunc back, const char* name) {
    const int length = name ? VxStrLen(name) + 1 : 0;
    eduiMenu* m = static_cast<eduiMenu*>(VxMemAlloc((u32)(sizeof(eduiMenu) + (u32)length), "edui", __LINE__));
    if (!m) return nullptr;
    std::memset(m, 0, sizeof *m);
    m->x = x;
    m->y = y;
    m->width = width;
    m->heightLimit = heightLimit;
    m->drawnWidth = m->drawnHeight = -1;
    m->owner = owner;
    m->back = back;
    if (name) {
        m->name = reinterpret_cast<char*>(m + 1);
        VxStrCpy(m->name, name);
    }
    g_ui.lastAdded = nullptr;
    return m;
}

eduiItem* eduiMenuAppendItem(eduiMenu* m, eduiItem* item) {
    if (!m || !item) return item;
    item->next = nullptr;
    item->previous = m->last;
    if (m->last) m->last->next = item;
    else m->first = item;
    m->last = item;
    m->firstVisible = m->first;
    m->lastVisible = nullptr;
    g_ui.lastAdded = item;
    return item;
}

eduiItem* eduiMenuPrependItem(eduiMenu* m, eduiItem* item) {
    if (!m || !item) return item;
    item->previous = nullptr;
    item->next = m->first;
    if (m->first) m->first->previous = item;
    else m->last = item;
    m->first = item;
    m->firstVisible = item;
    m->lastVisible = nullptr;
    g_ui.lastAdded = item;
    return item;
}

void eduiMenuRemoveItem(eduiMenu* m, eduiItem* item) {
    if (!m || !item) return;
    if (m->current == item) m->current = item->next ? item->next : item->previous;
    if (item->previous) item->previous->next = item->next;
    else if (m->first == item) m->first = item->next;
    if (item->next) item->next->previous = item->previous;
    else if (m->last == item) m->last = item->previous;
    item->next = item->previous = nullptr;
    m->firstVisible = m->first;
    m->lastVisible = nullptr;
}

void eduiMenuClearItems(eduiMenu* m) {
    if (!m) return;
    eduiMenuFoldsClose(m);
    for (eduiItem* i = m->first; i;) {
        eduiItem* next = i->next;
        eduiItemFree(m, i);
        i = next;
    }
    m->first = m->last = m->current = m->firstVisible = m->lastVisible = nullptr;
}

void eduiMenuSortItems(eduiMenu* m) {
    if (!m) return;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (eduiItem* a = m->first; a && a->next;) {
            eduiItem* b = a->next;
            if (!a->name || !b->name) break;  // a separator ends the sorted part
            if (VxStrICmp(a->name, b->name) <= 0) {
                a = b;
                continue;
            }
            // Swap a and b in the list.
            eduiItem* before = a->previous;
            eduiItem* after = b->next;
            if (before) before->next = b;
            else m->first = b;
            if (after) after->previous = a;
            else m->last = a;
            b->previous = before;
            b->next = a;
            a->previous = b;
            a->next = after;
            m->firstVisible = m->first;
            m->lastVisible = nullptr;
            swapped = true;
        }
    }
}

void eduiMenuDestroy(eduiMenu* m) {
    if (!m) return;
    if (g_ui.focused == m) g_ui.focused = nullptr;
    eduiMenuClearItems(m);
    VxMemFree(m, "edui", __LINE__);
}

eduiMenu* eduiMenuLast(eduiMenu* chain) {
    while (chain && chain->next) chain = chain->next;
    return chain;
}

int eduiMenuOpenSub(eduiMenu* chain, eduiMenu* m) {
    if (!chain || !m || m->previous || m == chain) return 0;
    eduiMenu* last = eduiMenuLast(chain);
    if (last == m) return 0;
    last->next = m;
    m->previous = last;
    m->next = nullptr;
    return 1;
}

int eduiMenuClose(eduiMenu* m) {
    if (!m || !m->previous) return 0;
    if (m->next) eduiMenuClose(m->next);
    m->previous->next = nullptr;
    m->previous = nullptr;
    m->next = nullptr;
    return 1;
}

eduiMenu* eduiMenuPop(eduiMenu* m) {
    if (!m || !m->previous) return nullptr;
    eduiMenu* previous = m->previous;
    eduiMenuClose(m);
    return previous;
}

void eduiMenuPopBack(eduiMenu* m, eduiMenu*) { eduiMenuPop(m); }

void eduiMenuSetColours(eduiMenu* m, const u32 colours[4]) {
    for (; m; m = m->next)
        for (eduiItem* i = m->first; i; i = i->next) std::memcpy(i->colours, colours, sizeof i->colours);
}

eduiMenu* eduiFocusedMenu() { return g_ui.focused; }
void eduiClearFocus() { g_ui.focused = nullptr; }
eduiItem* eduiLastAddedItem() { return g_ui.lastAdded; }

int eduiMenuProcess(eduiMenu* m, f32 frameTime, VxPad* pad) {
    if (!m) return 0;
    g_ui.focused = nullptr;
    if (m->next) {
        const int r = eduiMenuProcess(m->next, frameTime, pad);
        if (r > 0) return r;
        return eduiPointerDispatch(m);
    }
    g_ui.focused = m;
    if (eduiPointerDispatch(m) && g_ui.focused == m) {
        eduiItem* item = CurrentOf(m);
        // Without a pad (a host that has none) only the pointer acts.
        if (item && item->process && pad) item->process(m, item, frameTime, pad);
        return 1;
    }
    if (!pad) return 0;
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (!m->current) m->current = m->first;
    eduiItem* item = m->current;
    if (item) {
        const bool enabled = !(item->flags & EDUI_ITEM_DISABLED);
        if (item->input && held && enabled && item->input(m, item, held, pressed)) return 0;
        if (enabled && (!item->process || item->process(m, item, frameTime, pad))) return 0;
        // The item may have closed or replaced the menu's items.
        if (g_ui.focused != m) return 0;
        item = m->current;
    }
    const bool horizontal = (m->flags & EDUI_MENU_HORIZONTAL) != 0;
    const u32 prevBit = horizontal ? EDUI_PAD_LEFT : EDUI_PAD_UP;
    const u32 nextBit = horizontal ? EDUI_PAD_RIGHT : EDUI_PAD_DOWN;
    const bool prev = Fires(prevBit, held, pressed, &g_ui.previousTimer, frameTime);
    const bool next = Fires(nextBit, held, pressed, &g_ui.nextTimer, frameTime);
    if (g_ui.focused == m && !horizontal && !(m->flags & EDUI_MENU_FIXED)) {
        s32 step = (s32)(frameTime * 1500.0f);
        if (step < 1) step = 1;
        if (held & EDUI_PAD_LEFT) m->x -= step;
        if (held & EDUI_PAD_RIGHT) m->x += step;
    }
    if (!item) {
        if (pressed & EDUI_PAD_TRIANGLE) Back(m);
        return 0;
    }
    if (next && (held & EDUI_PAD_R2) && m->lastVisible) {
        for (int n = CountVisible(m); n > 0 && m->current->next; --n) m->current = m->current->next;
    } else if (prev && (held & EDUI_PAD_R2) && m->lastVisible) {
        int n = CountVisible(m);
        m->current = m->firstVisible;
        for (; n > 0 && m->current->previous; --n) {
            m->current = m->current->previous;
            m->firstVisible = m->firstVisible->previous;
        }
    } else if (prev && item->previous) {
        do {
            if (m->current == m->firstVisible) m->firstVisible = m->current->previous;
            m->current = m->current->previous;
        } while ((held & EDUI_PAD_L2) && m->current->previous);
    } else if (next && item->next) {
        m->current = m->current->next;
        if (held & EDUI_PAD_L2) {
            while (m->current->next) m->current = m->current->next;
            int n = m->lastVisible ? CountVisible(m) : 1;
            eduiItem* top = m->current;
            while (--n > 0 && top->previous) top = top->previous;
            m->firstVisible = top;
        }
    } else if (pressed & EDUI_PAD_TRIANGLE) {
        Back(m);
    }
    return 0;
}

eduiMenu* eduiMessageBox(eduiMenu* menu, const char* text, int kind) {
    eduiMenu* box = eduiMenuCreate(70, 70, 180, 250, menu ? menu->owner : 0, MessageBoxBack, "Message");
    if (!box) return nullptr;
    const u32 colours[4] = {kind == 1 ? 0x8000c000u : 0x800000c0u, 0x80ff0000u, EDUI_GREY, EDUI_DARK_GREY};
    eduiMenuAppendItem(box, eduiItemCreate(1, colours, 0, 0, nullptr, text));
    if (menu) {
        eduiMenuOpenSub(menu, box);
        box->x = menu->x + 10;
        box->y = menu->y + 40;
    }
    return box;
}

void eduiSwap16(u16* v) {
    if (v) *v = (u16)((*v >> 8) | (*v << 8));
}

void eduiSwap32(u32* v) {
    if (v) *v = (*v >> 24) | ((*v >> 8) & 0xff00u) | ((*v << 8) & 0xff0000u) | (*v << 24);
}

void eduiSetTextScale(f32 x, f32 y) {
    g_ui.textScaleX = x;
    g_ui.textScaleY = y;
}

void eduiGetTextScale(f32* x, f32* y) {
    if (x) *x = g_ui.textScaleX;
    if (y) *y = g_ui.textScaleY;
}

VxVec* eduiGetViewerPosition() { return g_ui.viewer; }
void eduiSetViewerPosition(VxVec* position) { g_ui.viewer = position; }
void eduiSetRootMenu(eduiMenu* root) { g_ui.root = root; }

int eduiFrameProcess(f32 frameTime, VxPad* pad) {
    if (eduiPointerInUse()) eduiPointerUpdate(0, 0);
    const int run = eduiDescriptorFrame(frameTime, pad);
    if (run >= 0) return run;
    eduiDescriptorRefreshRoot(g_ui.root);
    if (g_ui.root) eduiMenuProcess(g_ui.root, frameTime, pad);
    return 0;
}
