// Pointer layer.
//
// Beside the pad, the system mouse cursor can act as a pointer over the
// menus: the menu draw records a hit rectangle for every row it draws (up to
// 64 a frame), and the menu processing looks the pointer up in them before the
// pad: hovering selects an item, the left button clicks it or drags it, the
// title bar drags the menu, the scroll bars scroll, and a click on an earlier
// menu of a chain backs out of the menus opened from it. A rectangle whose
// callback answers non-zero captures the pointer until it lets go. Holding
// the left Alt key freezes the pointer so the mouse can steer the editor
// camera. The layer is off until a host switches it on; off, it answers 0 and
// keeps its starting position.
#include "gameapi/edtools/eduipointer.h"

#include "pc/vxinput.h"

namespace {

constexpr int kAltScanCode = 56;
constexpr f32 kWidth = 640.0f;
constexpr f32 kHeight = 224.0f;

struct Pointer {
    u32 mode;
    f32 x, y;
    u32 held, pressed, previous;
    u32 cursorState;
    f32 sensitivityX, sensitivityY;
    u32 colour;
    eduiPointerRect rects[EDUI_POINTER_RECTS];
    int count;
    eduiPointerRect capture;
    bool captured;
};
Pointer g_pointer = {0, 50.0f, 50.0f, 0, 0, 0, 0, 0.1f, 0.1f, 0xffffffffu, {}, 0, {}, false};

void HostCursor(f32* x, f32* y) {
    *x = 50.0f / kWidth;
    *y = 50.0f / kHeight;
}
void HostSetCursor(f32, f32) {}
void HostShow(int) {}
int HostAlt() { return VxInputKeyDown(kAltScanCode) != 0; }
u32 HostButtons() { return VxInputMouseButtons(); }
eduiPointerHost g_host = {HostCursor, HostSetCursor, HostShow, HostAlt, HostButtons, VxInputMouseDeltaX,
                          VxInputMouseDeltaY, VxInputMouseDeltaZ};

bool Inside(const eduiPointerRect* r) {
    return r->x <= g_pointer.x && g_pointer.x < r->x + r->width && r->y <= g_pointer.y &&
           g_pointer.y < r->y + r->height;
}

}  // namespace

void eduiPointerSetHost(const eduiPointerHost* host) { g_host = *host; }
const eduiPointerHost* eduiPointerGetHost() { return &g_host; }
void eduiPointerSetMode(u32 on) { g_pointer.mode = on; }
u32 eduiPointerInUse() { return g_pointer.mode; }
u32 eduiPointerHeld() { return g_pointer.held; }
u32 eduiPointerPressed() { return g_pointer.pressed; }
int eduiPointerRectCount() { return g_pointer.count; }

void eduiPointerSetPosition(f32 x, f32 y) {
    g_pointer.x = x;
    g_pointer.y = y;
}

void eduiPointerUpdate(u32, u32 skip) {
    if (!g_pointer.mode || skip) return;
    if (!g_host.altHeld()) {
        if (g_pointer.cursorState == 1) {
            g_host.showCursor(1);
            g_pointer.cursorState = 0;
        }
        f32 fx = 0.0f, fy = 0.0f;
        g_host.getCursor(&fx, &fy);
        g_pointer.x = fx * kWidth;
        g_pointer.y = fy * kHeight;
    } else {
        if (g_pointer.cursorState == 0) {
            g_host.showCursor(0);
            g_pointer.cursorState = 1;
        }
        g_host.setCursor(g_pointer.x / kWidth, g_pointer.y / kHeight);
    }
    g_pointer.x = g_pointer.x < 0.0f ? 0.0f : g_pointer.x > kWidth ? kWidth : g_pointer.x;
    g_pointer.y = g_pointer.y < 0.0f ? 0.0f : g_pointer.y > kHeight ? kHeight : g_pointer.y;
    g_pointer.previous = g_pointer.held;
    const u32 buttons = g_host.mouseButtons();
    g_pointer.held = buttons == 1 ? EDUI_POINTER_LEFT : buttons == 2 ? EDUI_POINTER_RIGHT : 0;
    g_pointer.pressed = g_pointer.held & ~g_pointer.previous;
}

void eduiPointerGetPosition(f32* x, f32* y) {
    if (x) *x = g_pointer.x / kWidth;
    if (y) *y = g_pointer.y / kHeight;
}

void eduiPointerSetColour(u32 colour) { g_pointer.colour = colour; }

void eduiPointerReset() { g_pointer.count = 0; }

void eduiPointerAddRect(f32 x, f32 y, f32 width, f32 height, eduiMenu* menu, eduiItem* item,
                        eduiPointerFunc callback, u32 mask, u32 edge) {
    if (!g_pointer.mode || g_pointer.count >= EDUI_POINTER_RECTS || g_pointer.captured) return;
    g_pointer.rects[g_pointer.count++] = {x, y * 0.5f, width, height * 0.5f, menu, item, callback, mask, edge};
}

void eduiPointerRemoveRects(eduiMenu* menu, eduiItem* item) {
    for (int i = 0; i < g_pointer.count; ++i) {
        eduiPointerRect& r = g_pointer.rects[i];
        if (r.menu == menu && r.item == item) r.menu = nullptr, r.item = nullptr;
    }
    if (g_pointer.captured && g_pointer.capture.item == item && item) g_pointer.captured = false;
}

int eduiPointerDispatch(eduiMenu* menu) {
    if (!g_pointer.mode) return 0;
    if (g_pointer.captured && g_pointer.capture.menu && g_pointer.capture.item) {
        if (menu != g_pointer.capture.menu) return 0;
        g_pointer.captured = false;
        eduiPointerRect entry = g_pointer.capture;
        if (entry.callback && entry.callback(&entry)) {
            g_pointer.capture = entry;
            g_pointer.captured = true;
        }
        return g_pointer.captured ? 1 : 0;
    }
    g_pointer.captured = false;
    for (int i = g_pointer.count - 1; i >= 0; --i) {
        eduiPointerRect* r = &g_pointer.rects[i];
        if (!Inside(r)) continue;
        if (r->menu != menu) return 0;
        if (r->item && r->item->kind != EDUI_KIND_SEPARATOR) menu->current = r->item;
        const u32 word = r->edge ? g_pointer.pressed : g_pointer.held;
        if ((r->mask & word) && r->callback && r->callback(r)) {
            g_pointer.capture = *r;
            g_pointer.captured = true;
        }
        return 1;
    }
    return 0;
}

int eduiPointerMenuDrag(eduiPointerRect* r) {
    eduiMenu* m = r->menu;
    if (m && !(m->flags & EDUI_MENU_FIXED)) {
        m->x -= (s32)(g_host.mouseDeltaX() * 0.1f);
        m->y += (s32)(g_host.mouseDeltaY() * 0.1f * -2.0f);
    }
    return (g_pointer.held & EDUI_POINTER_LEFT) != 0;
}

int eduiPointerScrollUp(eduiPointerRect* r) {
    eduiMenu* m = r->menu;
    if (!m || !m->firstVisible) return 0;
    if (m->firstVisible->previous) m->firstVisible = m->firstVisible->previous;
    m->current = m->firstVisible;
    return 0;
}

int eduiPointerScrollDown(eduiPointerRect* r) {
    eduiMenu* m = r->menu;
    if (!m || !m->lastVisible) return 0;
    if (m->lastVisible->next) m->lastVisible = m->lastVisible->next;
    m->current = m->lastVisible;
    return 0;
}

int eduiPointerBack(eduiPointerRect* r) {
    eduiMenu* opened = r->menu ? r->menu->next : nullptr;
    if (opened && opened->back) opened->back(opened, r->menu);
    return 0;
}
