#pragma once
// The editor widget toolkit: menus of items chained as they open, processed
// once a frame with the pad, with the item kinds (plain, radio, toggle, text
// entry, value, separator, fold, colour field, brightness bar, two-axis pad,
// gradients) and the mouse pointer layer. Main thread only. See eduimenu.cpp.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Colour words: red in the low byte, alpha 0x80.
constexpr u32 EDUI_BLACK = 0x80000000u;
constexpr u32 EDUI_WHITE = 0x80ffffffu;
constexpr u32 EDUI_GREY = 0x80808080u;
constexpr u32 EDUI_DARK_GREY = 0x80404040u;
constexpr u32 EDUI_MID_GREY = 0x807f7f7fu;

// Pad bits the toolkit reads.
constexpr u32 EDUI_PAD_L2 = 0x0001, EDUI_PAD_R2 = 0x0002, EDUI_PAD_L1 = 0x0004, EDUI_PAD_R1 = 0x0008;
constexpr u32 EDUI_PAD_TRIANGLE = 0x0010, EDUI_PAD_CIRCLE = 0x0020, EDUI_PAD_CROSS = 0x0040;
constexpr u32 EDUI_PAD_SQUARE = 0x0080, EDUI_PAD_SELECT = 0x0100, EDUI_PAD_START = 0x0800;
constexpr u32 EDUI_PAD_UP = 0x1000, EDUI_PAD_RIGHT = 0x2000, EDUI_PAD_DOWN = 0x4000, EDUI_PAD_LEFT = 0x8000;

constexpr f32 EDUI_REPEAT_FIRST = 1.0f / 3.0f;   // seconds before a held move repeats
constexpr f32 EDUI_REPEAT_NEXT = 1.0f / 6.0f;
constexpr int EDUI_SCREEN_WIDTH = 640;
constexpr int EDUI_SCREEN_HEIGHT = 448;
constexpr int EDUI_TEXT_SIZE = 256;
constexpr int EDUI_CLIPBOARD_SIZE = 64;

// Item kinds.
enum : u32 {
    EDUI_KIND_PLAIN = 0, EDUI_KIND_TEXT = 1, EDUI_KIND_RADIO = 2, EDUI_KIND_TOGGLE = 3, EDUI_KIND_VALUE = 6,
    EDUI_KIND_GRADIENT = 7, EDUI_KIND_GRADIENT_V = 8, EDUI_KIND_COLOUR_FIELD = 10, EDUI_KIND_BRIGHTNESS = 11,
    EDUI_KIND_PAD2D = 12, EDUI_KIND_SEPARATOR = 18, EDUI_KIND_FOLD = 19
};
constexpr u8 EDUI_ITEM_TICKED = 0x1;
constexpr u8 EDUI_ITEM_DISABLED = 0x2;
constexpr u8 EDUI_ALIGN_LEFT = 16, EDUI_ALIGN_RIGHT = 32, EDUI_ALIGN_CENTRE = 64;
constexpr u32 EDUI_MENU_FIXED = 0x1;
constexpr u32 EDUI_MENU_HORIZONTAL = 0x2;

struct eduiMenu;
struct eduiItem;
struct eduiPointerRect;

typedef void (*eduiBackFunc)(eduiMenu* menu, eduiMenu* previous);
typedef void (*eduiItemFunc)(eduiMenu* menu, eduiItem* item, u32 held);
typedef int (*eduiInputFunc)(eduiMenu* menu, eduiItem* item, u32 held, u32 pressed);
typedef int (*eduiProcessFunc)(eduiMenu* menu, eduiItem* item, f32 frameTime, VxPad* pad);
typedef int (*eduiDrawFunc)(eduiMenu* menu, eduiItem* item, int x, int y, int width);
typedef void (*eduiFreeFunc)(eduiMenu* menu, eduiItem* item);
typedef int (*eduiPointerFunc)(eduiPointerRect* rect);

struct eduiMenu {
    eduiItem* first;
    eduiItem* last;
    eduiItem* current;       // null: the first item
    eduiItem* firstVisible;
    eduiItem* lastVisible;   // set by the last draw
    s32 x, y;
    s32 width;
    s32 heightLimit;
    s32 drawnWidth, drawnHeight;  // -1 before the first draw
    u32 owner;
    eduiBackFunc back;
    char* name;
    u32 flags;
    eduiMenu* next;          // the menu opened from this one
    eduiMenu* previous;      // the menu this one was opened from
};

// The head every item kind starts with.
struct eduiItem {
    eduiItem* next;
    eduiItem* previous;
    u32 kind;
    u32 id;
    u8 flags;
    u8 alignment;
    u32 group;
    s32 x, y;                // where it was last drawn
    char* name;
    u32 colours[4];          // text, ticked text, background, ticked background
    eduiInputFunc input;
    eduiProcessFunc process;
    eduiDrawFunc draw;
    eduiFreeFunc free;
    eduiPointerFunc pointer;
};

// Plain, radio and toggle items.
struct eduiItemButton {
    eduiItem head;
    eduiItemFunc callback;
    eduiItemFunc hold;
};

struct eduiItemText {
    eduiItem head;
    char text[EDUI_TEXT_SIZE];
    s32 column, row, cursor;
    u16 editing;             // 1 for the copy inside the text editor
    u16 maxLength;
    eduiItemFunc accept;
    char* format;
    u32 textFlags;           // bit 0 two-line display, bit 1 clipboard row
};
constexpr u32 EDUI_TEXT_TWO_LINES = 0x1;
constexpr u32 EDUI_TEXT_CLIPBOARD = 0x2;

struct eduiItemValue {
    eduiItem head;
    eduiItemFunc callback;   // menu is null when the toolkit itself set the value
    f32 position;            // (value - minimum) / range
    f32 value;
    f32 minimum;
    f32 range;
    s32 repeatDelay;         // frames
    char* format;
    f32 step;
    u8 integer;
};

struct eduiItemFold {
    eduiItem head;
    eduiItem* firstChild;
    eduiItem* lastChild;
    u32 state;               // bit 0 open
    f32 boxSize, boxX, boxY;
    eduiItemFunc click;
};

// Menus.
eduiMenu* eduiMenuCreate(s32 x, s32 y, s32 width, s32 heightLimit, u32 owner, eduiBackFunc back, const char* name);
eduiItem* eduiMenuAppendItem(eduiMenu* menu, eduiItem* item);
eduiItem* eduiMenuPrependItem(eduiMenu* menu, eduiItem* item);
void eduiMenuRemoveItem(eduiMenu* menu, eduiItem* item);
void eduiMenuClearItems(eduiMenu* menu);
void eduiMenuSortItems(eduiMenu* menu);
void eduiMenuDestroy(eduiMenu* menu);
int eduiMenuOpenSub(eduiMenu* chain, eduiMenu* menu);
int eduiMenuClose(eduiMenu* menu);
eduiMenu* eduiMenuPop(eduiMenu* menu);
void eduiMenuPopBack(eduiMenu* menu, eduiMenu* previous);  // eduiMenuPop as a back callback
void eduiMenuSetColours(eduiMenu* menu, const u32 colours[4]);
int eduiMenuProcess(eduiMenu* menu, f32 frameTime, VxPad* pad);
eduiMenu* eduiMenuLast(eduiMenu* chain);
eduiMenu* eduiMessageBox(eduiMenu* menu, const char* text, int kind);
// The menu input goes to this frame (null between frames).
eduiMenu* eduiFocusedMenu();
void eduiClearFocus();
eduiItem* eduiLastAddedItem();

// Items (see eduiitem.cpp).
eduiItem* eduiItemCreate(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback, const char* name);
eduiItem* eduiItemCreateRadio(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback,
                              const char* name);
eduiItem* eduiItemCreateToggle(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback,
                               const char* name);
eduiItem* eduiItemCreateText(u32 id, const u32 colours[4], eduiItemFunc accept, const char* name);
eduiItem* eduiItemCreateFloat(u32 id, const u32 colours[4], u32 group, eduiItemFunc callback, f32 minimum, f32 range,
                              f32 value, const char* name);
eduiItem* eduiItemCreateInt(u32 id, const u32 colours[4], u32 group, eduiItemFunc callback, s32 minimum, s32 range,
                            s32 value, const char* name);
eduiItem* eduiItemCreateSeparator(u32 id, const u32 colours[4]);
eduiItem* eduiItemCreateFold(u32 id, const u32 colours[4], eduiItemFunc click, const char* name);
void eduiItemFoldAdd(eduiItem* fold, eduiItem* item);
void eduiItemFoldOpen(eduiItem* fold);
void eduiItemFoldClose(eduiItem* fold);
void eduiMenuFoldsOpen(eduiMenu* menu);
void eduiMenuFoldsClose(eduiMenu* menu);
int eduiItemSetName(eduiItem* item, const char* text);
int eduiItemSetTextFormat(eduiItem* item, const char* format);
int eduiItemSetFormat(eduiItem* item, const char* format);
void eduiItemSetStep(eduiItem* item, f32 step);
void eduiItemSetValue(eduiItem* item, f32 value, int delay, int notify);
void eduiItemOpenSubMenu(eduiMenu* menu, eduiItem* item, u32 held);
// The menu an item belongs to is not kept in the item; the free operation
// of every kind takes it as its first argument.
void eduiItemFree(eduiMenu* menu, eduiItem* item);
const char* eduiTextClipboard();
// Whether the on-screen keyboard of a text entry is open (it then takes the
// keys an editor would otherwise read).
int eduiTextEditorOpen();
int eduiTextLowerCase();  // the keyboard shows its lower-case rows

// Byte order and settings.
void eduiSwap16(u16* value);
void eduiSwap32(u32* value);
void eduiSetTextScale(f32 x, f32 y);
void eduiGetTextScale(f32* x, f32* y);
VxVec* eduiGetViewerPosition();
void eduiSetViewerPosition(VxVec* position);
// The 2D layer's screen height (224 in its mode 0), used to keep opened menus
// on the screen.
constexpr int EDUI_2D_SCREEN_HEIGHT = 224;

// Per-frame hooks of the shell.
int eduiFrameProcess(f32 frameTime, VxPad* pad);
// The root menu of editor descriptors (null: the hooks do nothing).
void eduiSetRootMenu(eduiMenu* root);
