#pragma once
// The toolkit's mouse pointer layer: a table of hit rectangles that menu
// drawing fills and menu processing consults before the pad. Off unless a
// host switches it on. See eduipointer.cpp.
#include "gameapi/edtools/edui.h"

constexpr int EDUI_POINTER_RECTS = 64;
constexpr u32 EDUI_POINTER_LEFT = 0x40;
constexpr u32 EDUI_POINTER_RIGHT = 0x10;

struct eduiPointerRect {
    f32 x, y, width, height;   // the 2D layer's mode 0 units
    eduiMenu* menu;
    eduiItem* item;
    eduiPointerFunc callback;
    u32 mask;
    u32 edge;                  // 0 while held, 1 on the press frame
};

// What the pointer reads of the host: the system cursor as fractions of the
// window, its visibility, the left Alt key, the mouse buttons, movement and
// wheel.
struct eduiPointerHost {
    void (*getCursor)(f32* x, f32* y);
    void (*setCursor)(f32 x, f32 y);
    void (*showCursor)(int show);
    int (*altHeld)();
    u32 (*mouseButtons)();     // 1 left, 2 right
    f32 (*mouseDeltaX)();
    f32 (*mouseDeltaY)();
    f32 (*mouseWheel)();       // the wheel's movement this frame; null reads 0
};
void eduiPointerSetHost(const eduiPointerHost* host);
// The host in use (the editors read the mouse through it too).
const eduiPointerHost* eduiPointerGetHost();
// Switches the pointer on or off (the level editor turns it on while it is
// open and off when it leaves).
void eduiPointerSetMode(u32 on);

u32 eduiPointerInUse();
void eduiPointerUpdate(u32 word, u32 skip);
void eduiPointerGetPosition(f32* x, f32* y);
void eduiPointerSetColour(u32 colour);
void eduiPointerReset();
void eduiPointerAddRect(f32 x, f32 y, f32 width, f32 height, eduiMenu* menu, eduiItem* item,
                        eduiPointerFunc callback, u32 mask, u32 edge);
void eduiPointerRemoveRects(eduiMenu* menu, eduiItem* item);
int eduiPointerDispatch(eduiMenu* menu);
// State for the items' pointer handlers and the tests.
u32 eduiPointerHeld();
u32 eduiPointerPressed();
void eduiPointerSetPosition(f32 x, f32 y);
int eduiPointerRectCount();
// The callbacks the menu draw gives its title bar, scroll bars and earlier
// menus.
int eduiPointerMenuDrag(eduiPointerRect* rect);
int eduiPointerScrollUp(eduiPointerRect* rect);
int eduiPointerScrollDown(eduiPointerRect* rect);
int eduiPointerBack(eduiPointerRect* rect);
