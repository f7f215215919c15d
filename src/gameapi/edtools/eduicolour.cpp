// Colour items.
//
// Colours are edited as hue (degrees), saturation and value: the colour
// field's position picks hue (x) and value (y), its analogue buttons move the
// saturation. A gradient holds keys in ascending position order, each with its
// colour; Left and Right choose a key, the analogue buttons slide it between
// its neighbours, Cross opens a small key editor (colour, add, delete, copy,
// paste). The "Pick Colour" menu edits three float channels, or the four
// bytes of a colour, for any editor; it is made once and reused.
#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduiitemalloc.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// A full press of 255 moves the value by about 0.061 a call, so the whole range takes about 17
// calls.
constexpr f32 kBrightnessRate = 0.00023854962f;   // per unit of pressure and frame
// A full press of 255 moves a key by about 0.0166 a call, so crossing the whole gradient takes
// about 60 calls.
constexpr f32 kKeyRate = 6.510417e-5f;
constexpr s32 kShowFrames = 60;

// State of the one shared colour menu, plus the clipboards. When menu is set, field, numbers, copy
// and paste are set too, because PickerMake stores the menu last.
struct Picker {
    eduiMenu* menu;
    eduiItem* field;
    eduiItem* numbers;
    eduiItem* copy;
    eduiItem* paste;
    // Where the edited colour is read and written: the caller's three floats, or own[0..2] when
    // bytes are edited or a pointer is missing. The caller's floats must outlive the edit, since
    // copy, paste and accept go through these pointers.
    f32* target[3];
    u8* bytes;
    // Float copies of the four bytes. Only the first three are edited; the fourth keeps the value
    // read at opening and is written back with them.
    f32 own[4];
    int hsvShown;
    f32 clipboard[3];
    f32 gradientClip[3];   // hue, saturation, value
    f32 gradientValueClip;
};
Picker g_picker = {};
eduiMenu* g_keyEditor = nullptr;
// Gradient whose key the editor changes. The editor's callbacks reach it only through here, so
// GradientFree clears it when that gradient goes.
eduiItem* g_keyEditorGradient = nullptr;

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

eduiItem* NewHead(u32 size, u32 kind, u32 id, const u32 colours[4], const char* name) {
    return eduiItemAlloc(size, kind, id, colours, name);
}

// Recomputes red, green and blue from hue, saturation and value. A change to those three that
// skips this call leaves the stored RGB behind.
void FieldFromRgb(eduiItemColourField* f) { eduiHsvToRgb(f->hue, f->saturation, f->value, &f->red, &f->green, &f->blue); }

// Pad input for the colour field. Full stick deflection (108) adds 1.08 a second to the position,
// so the field is crossed in just under a second whatever the frame rate. The position is the
// master copy: hue and value are rebuilt from it, so code that sets a colour has to set posX and
// posY as well.
int FieldProcess(eduiMenu* m, eduiItem* item, f32 frameTime, VxPad* pad) {
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(item);
    // Bits 0 and 1 mark a pointer drag in the hue/value area or the saturation strip; a drag ends
    // once no pointer button is held.
    if (!eduiPointerHeld()) f->flags &= ~3u;
    f->posX = Clamp01(f->posX + (f32)eduiStickValue(pad->sticks[0]) * frameTime * 0.01f);
    f->posY = Clamp01(f->posY + (f32)eduiStickValue(pad->sticks[1]) * frameTime * 0.01f);
    // While a saturation button is pressed the call ends here, so hue, value and RGB are not
    // rebuilt and Cross is not read until a call without pressure.
    if (pad->pressure[2]) {
        f->saturation -= (f32)pad->pressure[2] * frameTime * 0.005f;
        if (f->saturation < 0.0f) f->saturation = 0.0f;
        return 1;
    }
    if (pad->pressure[3]) {
        f->saturation += (f32)pad->pressure[3] * frameTime * 0.005f;
        if (f->saturation > 1.0f) f->saturation = 1.0f;
        return 1;
    }
    f->hue = f->posX * 360.0f;
    f->value = f->posY;
    FieldFromRgb(f);
    // Bit 2 is a click that FieldPointer recorded on the bottom strip. It is cleared before the
    // callback so that one click accepts once.
    if ((pad->pressed & EDUI_PAD_CROSS) || (f->flags & 4)) {
        f->flags &= ~4u;
        if (f->callback) f->callback(m, item, pad->buttons);
    }
    return 0;
}

// Splits the row by height: the top three quarters pick hue and value, the next eighth saturation,
// the last eighth accepts. With a height of 80 that is 0 to 60, 60 to 70 and 70 to 80. Hovering
// already changes the colour; holding the left button sets a drag bit, which keeps that part
// captured outside its area and locks out the other.
int FieldPointer(eduiPointerRect* r) {
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(r->item);
    f32 px, py;
    eduiPointerGetPosition(&px, &py);
    // The pointer position is a fraction of the screen; scaling by 640 and 224 brings it to the
    // units of the rectangle.
    px *= 640.0f;
    py *= 224.0f;
    const bool inX = r->x <= px && px < r->x + r->width;
    const bool left = (eduiPointerHeld() & EDUI_POINTER_LEFT) != 0;
    if (((inX && r->y <= py && py < r->y + 0.75f * r->height) || (f->flags & 1)) && !(f->flags & 2)) {
        f->posX = (px - r->x) / r->width;
        f->posY = (py - r->y) / (0.75f * r->height);
        f->flags = left ? (f->flags | 1) : (f->flags & ~1u);
    }
    if (((inX && r->y + 0.75f * r->height <= py && py < r->y + 0.875f * r->height) || (f->flags & 2)) &&
        !(f->flags & 1)) {
        f->saturation = (px - r->x) / r->width;
        f->flags = left ? (f->flags | 2) : (f->flags & ~2u);
    }
    // A captured drag can leave the rectangle: at x 300 over a row from 100 with width 180 the
    // fraction is 1.11, which becomes 1.
    f->posX = Clamp01(f->posX);
    f->posY = Clamp01(f->posY);
    f->saturation = Clamp01(f->saturation);
    f->hue = f->posX * 360.0f;
    f->value = f->posY;
    FieldFromRgb(f);
    // This tests the press and not the hold, so a drag that ends up on the bottom strip does not
    // accept. FieldProcess runs the callback.
    if ((eduiPointerPressed() & EDUI_POINTER_LEFT) && inX && r->y + 0.875f * r->height <= py && py < r->y + r->height) {
        f->flags &= ~3u;
        f->flags |= 4;
    }
    // Nonzero while a drag is in progress.
    return (f->flags & 3) != 0;
}

int BrightnessProcess(eduiMenu* m, eduiItem* item, f32, VxPad* pad) {
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(item);
    // Pressure slots 0 and 1 come first, with 2 and 3 used when those read zero. If both
    // directions are pressed, down wins.
    const u8 down = pad->pressure[0] ? pad->pressure[0] : pad->pressure[2];
    const u8 up = pad->pressure[1] ? pad->pressure[1] : pad->pressure[3];
    if (down) {
        f->value -= (f32)down * kBrightnessRate;
        if (f->value < 0.0f) f->value = 0.0f;
        return 1;
    }
    if (up) {
        f->value += (f32)up * kBrightnessRate;
        if (f->value > 1.0f) f->value = 1.0f;
        return 1;
    }
    if ((pad->pressed & EDUI_PAD_CROSS) && f->callback) f->callback(m, item, pad->buttons);
    return 0;
}

// Moves one of two points with the stick, each coordinate staying in 0 to 1. Zoom also sets the
// precision: a full stick moves a point about 0.013 a call at zoom 1 and about 0.0008 at zoom 16.
int Pad2DProcess(eduiMenu* m, eduiItem* item, f32, VxPad* pad) {
    eduiItemPad2D* p = reinterpret_cast<eduiItemPad2D*>(item);
    const int h = p->handle & 1;
    p->x[h] = Clamp01(p->x[h] + (f32)eduiStickValue(pad->sticks[0]) / (p->zoom * 8192.0f));
    p->y[h] = Clamp01(p->y[h] + (f32)eduiStickValue(pad->sticks[1]) / (p->zoom * 8192.0f));
    const u8 down = pad->pressure[0] ? pad->pressure[0] : pad->pressure[2];
    const u8 up = pad->pressure[1] ? pad->pressure[1] : pad->pressure[3];
    if (down) {
        p->zoom -= (f32)down * kBrightnessRate;
        // The lower limit of 1 also keeps the stick division above away from zero.
        if (p->zoom < 1.0f) p->zoom = 1.0f;
        return 1;
    }
    if (up) {
        p->zoom += (f32)up * kBrightnessRate;
        if (p->zoom > 16.0f) p->zoom = 16.0f;
        return 1;
    }
    // Snaps the point to the nearest 1/256: 0.4 x 256 is 102.4, which rounds to 102 and gives
    // 0.3984375.
    if (pad->pressed & EDUI_PAD_SELECT) {
        p->x[h] = std::round(p->x[h] * 256.0f) / 256.0f;
        p->y[h] = std::round(p->y[h] * 256.0f) / 256.0f;
    }
    // Switches to the other point. The stick moves it from the next call on, but a callback in
    // this same call already sees the new handle.
    if (pad->pressed & EDUI_PAD_SQUARE) p->handle = h ^ 1;
    if ((pad->pressed & EDUI_PAD_CROSS) && p->callback) p->callback(m, item, pad->buttons);
    return 0;
}

// Gradients.
bool IsValueGradient(const eduiItem* item) { return item->kind == EDUI_KIND_GRADIENT_V; }

// Closes and destroys the key editor; does nothing when none is open. The editor's own callbacks
// call this as their last step, because the menu that called them is gone afterwards.
void KeyEditorClose() {
    if (!g_keyEditor) return;
    eduiMenu* e = g_keyEditor;
    // Cleared before the menu is closed, so a nested call returns at the check above and does not
    // destroy the menu twice.
    g_keyEditor = nullptr;
    eduiMenuClose(e);
    eduiClearFocus();
    eduiMenuDestroy(e);
}

eduiItemGradient* EditedGradient() { return reinterpret_cast<eduiItemGradient*>(g_keyEditorGradient); }

// Writes the field's colour into the current key and leaves the editor open. The key keeps both
// HSV and a packed colour word, so the word is rebuilt whenever the HSV changes.
void KeyColour(eduiMenu*, eduiItem* item, u32) {
    eduiItemGradient* g = EditedGradient();
    if (!g || !g->current) return;
    const eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(item);
    eduiGradientKey* k = g->current;
    // A value gradient holds greys only: with hue and saturation zero, a value of 0.5 packs to
    // 0x807f7f7f.
    if (IsValueGradient(&g->head)) {
        k->hue = 0.0f;
        k->saturation = 0.0f;
    } else {
        k->hue = f->hue;
        k->saturation = f->saturation;
    }
    k->value = f->value;
    f32 r, gg, b;
    eduiHsvToRgb(k->hue, k->saturation, k->value, &r, &gg, &b);
    k->colour = eduiColourWord(r, gg, b);
}

void KeyAdd(eduiMenu* m, eduiItem*, u32) {
    eduiItemGradient* g = EditedGradient();
    if (!g) return;
    // An empty gradient gets a white key at the start.
    if (!g->current) {
        eduiGradientAddKey(&g->head, 0.0f, 0.0f, 0.0f, 1.0f);
    } else {
        const eduiGradientKey* c = g->current;
        // The last key has no neighbour, so the end of the gradient stands in: a last key at 0.5
        // gets its new key at 0.75.
        const f32 next = c->next ? c->next->position : 1.0f;
        eduiGradientAddKey(&g->head, (c->position + next) * 0.5f, c->hue, c->saturation, c->value);
    }
    // eduiGradientAddKey has already made the new key current, so the hook finds it there.
    if (g->onAdd) g->onAdd(m, &g->head);
    KeyEditorClose();
}

void KeyDelete(eduiMenu* m, eduiItem*, u32) {
    eduiItemGradient* g = EditedGradient();
    if (!g) return;
    // The hook runs before the removal, while the key is still in the list and current.
    if (g->onDelete) g->onDelete(m, &g->head);
    eduiGradientRemoveKey(&g->head, g->current);
    KeyEditorClose();
}

void KeyCopy(eduiMenu* m, eduiItem*, u32) {
    eduiItemGradient* g = EditedGradient();
    if (!g || !g->current) return KeyEditorClose();
    // Value gradients have a clipboard of their own, so copying from one kind leaves the other
    // kind's clipboard as it was.
    if (IsValueGradient(&g->head)) {
        g_picker.gradientValueClip = g->current->value;
    } else {
        g_picker.gradientClip[0] = g->current->hue;
        g_picker.gradientClip[1] = g->current->saturation;
        g_picker.gradientClip[2] = g->current->value;
    }
    if (g->onCopy) g->onCopy(m, &g->head);
    KeyEditorClose();
}

// Replaces the current key's colour but not its position, so the list order holds. Before a first
// copy the clipboard is all zeros, which pastes black.
void KeyPaste(eduiMenu* m, eduiItem*, u32) {
    eduiItemGradient* g = EditedGradient();
    if (!g || !g->current) return KeyEditorClose();
    eduiGradientKey* k = g->current;
    if (IsValueGradient(&g->head)) {
        k->hue = k->saturation = 0.0f;
        k->value = g_picker.gradientValueClip;
    } else {
        k->hue = g_picker.gradientClip[0];
        k->saturation = g_picker.gradientClip[1];
        k->value = g_picker.gradientClip[2];
    }
    f32 r, gg, b;
    eduiHsvToRgb(k->hue, k->saturation, k->value, &r, &gg, &b);
    k->colour = eduiColourWord(r, gg, b);
    if (g->onPaste) g->onPaste(m, &g->head);
    KeyEditorClose();
}

void KeyEditorBack(eduiMenu*, eduiMenu*) { KeyEditorClose(); }

// Builds the small key menu beside m and opens it at the end of the chain. It is made anew each
// time and destroyed on close, unlike the colour picker.
void OpenKeyEditor(eduiMenu* m, eduiItemGradient* g) {
    // There is one editor pointer, so an editor left open has to go before its replacement is
    // stored.
    KeyEditorClose();
    eduiMenu* e = eduiMenuCreate(m->x + 10, m->y + 40, 180, 250, m->owner, KeyEditorBack, "GradPick Adjust");
    if (!e) return;
    const u32* c = g->head.colours;
    eduiItem* field = IsValueGradient(&g->head) ? eduiItemCreateBrightness(0, c, KeyColour, "Colourpick")
                                                : eduiItemCreateColourField(0, c, KeyColour, "Colourpick");
    // Starts the field at the current key's colour. posX and posY are set too, or the first
    // FieldProcess call would replace the hue and value with the default position.
    if (field && g->current) {
        eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(field);
        f->hue = g->current->hue;
        f->saturation = g->current->saturation;
        f->value = g->current->value;
        f->posX = f->hue / 360.0f;
        f->posY = f->value;
        FieldFromRgb(f);
    }
    eduiMenuAppendItem(e, field);
    eduiMenuAppendItem(e, eduiItemCreate(0, c, 0, 0, KeyAdd, "Add"));
    eduiMenuAppendItem(e, eduiItemCreate(0, c, 0, 0, KeyDelete, "Del"));
    eduiMenuAppendItem(e, eduiItemCreate(0, c, 0, 0, KeyCopy, "Copy"));
    eduiItem* paste = eduiMenuAppendItem(e, eduiItemCreate(0, c, 0, 0, KeyPaste, "Paste"));
    if (paste) {
        // A swatch of the clipboard colour beside the name.
        f32 r, gg, b;
        eduiHsvToRgb(g_picker.gradientClip[0], g_picker.gradientClip[1], g_picker.gradientClip[2], &r, &gg, &b);
        paste->colours[2] = eduiColourWord(r, gg, b);
        paste->draw = eduiDrawSwatch;
    }
    g_keyEditor = e;
    g_keyEditorGradient = &g->head;
    eduiMenuOpenSub(m, e);
}

// Runs the hook and the display countdown first, so both happen on each call whatever the pad
// does.
int GradientProcess(eduiMenu* m, eduiItem* item, f32, VxPad* pad) {
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(item);
    if (g->everyFrame) g->everyFrame(m, item);
    if (g->display > 0) --g->display;
    // Handled before the check for a current key, so the editor also opens on an empty gradient
    // and its first key can be added there.
    if (pad->pressed & EDUI_PAD_CROSS) {
        OpenKeyEditor(m, g);
        return 1;
    }
    if (!g->current) g->current = g->first;
    if (!g->current) return 0;
    if (pad->pressed & EDUI_PAD_LEFT) {
        if (g->current->previous) g->current = g->current->previous;
        return 1;
    }
    if (pad->pressed & EDUI_PAD_RIGHT) {
        if (g->current->next) g->current = g->current->next;
        return 1;
    }
    // Holding Left or Right stops here, so the pressures read below cannot slide the key that was
    // just chosen.
    if (pad->buttons & (EDUI_PAD_LEFT | EDUI_PAD_RIGHT)) return 1;
    eduiGradientKey* k = g->current;
    const u8 down = pad->pressure[0] ? pad->pressure[0] : pad->pressure[2];
    const u8 up = pad->pressure[1] ? pad->pressure[1] : pad->pressure[3];
    // A key may reach a neighbour's position but not pass it. That keeps the list in ascending
    // order without sorting again; two keys can share a position.
    if (down) {
        const f32 floor = k->previous ? k->previous->position : 0.0f;
        k->position -= (f32)down * kKeyRate;
        if (k->position < floor) k->position = floor;
        g->display = kShowFrames;
    } else if (up) {
        const f32 ceiling = k->next ? k->next->position : 1.0f;
        k->position += (f32)up * kKeyRate;
        if (k->position > ceiling) k->position = ceiling;
        g->display = kShowFrames;
    }
    return 0;
}

// Frees the keys, which the gradient owns, and then the item itself. The next pointer is read
// before its key is freed.
void GradientFree(eduiMenu* menu, eduiItem* item) {
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(item);
    for (eduiGradientKey* k = g->first; k;) {
        eduiGradientKey* next = k->next;
        VxMemFree(k, "edui", __LINE__);
        k = next;
    }
    // An editor open on this gradient would go on using freed memory, so it is closed and the
    // pointer dropped before the item is released.
    if (g_keyEditorGradient == item) {
        KeyEditorClose();
        g_keyEditorGradient = nullptr;
    }
    eduiItemFreeHead(menu, item);
}

void HeadFree(eduiMenu* menu, eduiItem* item) { eduiItemFreeHead(menu, item); }

// Both gradient kinds share this setup and differ only in kind, which IsValueGradient tests. The
// key list and the other hooks are not set here, so they rely on what eduiItemAlloc leaves in
// them.
eduiItem* CreateGradient(u32 kind, u32 id, const u32 colours[4], eduiGradientHook hook, const char* name) {
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(NewHead(sizeof(eduiItemGradient), kind, id, colours, name));
    if (!g) return nullptr;
    g->everyFrame = hook;
    g->head.process = GradientProcess;
    g->head.free = GradientFree;
    g->head.draw = eduiDrawGradient;
    return &g->head;
}

// Makes either the colour field or the brightness bar, which share one struct. The starting values
// agree with each other: position 0.5 gives hue 180 and value 0.5, an RGB of 0, 0.5, 0.5.
eduiItem* CreateField(u32 kind, u32 id, const u32 colours[4], eduiItemFunc callback, const char* name) {
    eduiItemColourField* f =
        reinterpret_cast<eduiItemColourField*>(NewHead(sizeof(eduiItemColourField), kind, id, colours, name));
    if (!f) return nullptr;
    f->posX = f->posY = 0.5f;
    f->hue = 180.0f;
    f->saturation = 1.0f;
    f->value = 0.5f;
    FieldFromRgb(f);
    f->callback = callback;
    f->head.process = kind == EDUI_KIND_BRIGHTNESS ? BrightnessProcess : FieldProcess;
    f->head.pointer = kind == EDUI_KIND_BRIGHTNESS ? nullptr : FieldPointer;
    f->head.free = HeadFree;
    f->head.draw = kind == EDUI_KIND_BRIGHTNESS ? eduiDrawBrightness : eduiDrawColourField;
    return &f->head;
}

// The picker.
void PickerNumbers() {
    if (!g_picker.numbers || !g_picker.field) return;
    const eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(g_picker.field);
    char text[64];
    if (g_picker.hsvShown)
        std::snprintf(text, sizeof text, "H:%1.2f S:%1.2f V:%1.2f", f->hue, f->saturation, f->value);
    else
        std::snprintf(text, sizeof text, "R:%1.2f G:%1.2f B:%1.2f", f->red, f->green, f->blue);
    eduiItemSetName(g_picker.numbers, text);
}

// Sets the position along with hue and value, since the next FieldProcess call rebuilds both from
// it and would otherwise lose the colour.
void PickerFieldFrom(f32 r, f32 g, f32 b) {
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(g_picker.field);
    eduiRgbToHsv(r, g, b, &f->hue, &f->saturation, &f->value);
    f->posX = f->hue / 360.0f;
    f->posY = f->value;
    FieldFromRgb(f);
}

// Writes the edited floats back as bytes, truncating: 0.5 becomes 127. Does nothing when the
// caller gave floats, as the targets then already hold the result.
void PickerWriteBytes() {
    if (!g_picker.bytes) return;
    for (int i = 0; i < 4; ++i) g_picker.bytes[i] = (u8)(s32)(Clamp01(g_picker.own[i]) * 255.0f);
}

// The targets are written first because in byte mode they point into own, which PickerWriteBytes
// reads.
void PickerAccept(eduiMenu*, eduiItem* item, u32) {
    const eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(item);
    *g_picker.target[0] = f->red;
    *g_picker.target[1] = f->green;
    *g_picker.target[2] = f->blue;
    PickerWriteBytes();
    eduiMenuPop(g_picker.menu);
}

void PickerToggle(eduiMenu*, eduiItem*, u32) {
    g_picker.hsvShown ^= 1;
    PickerNumbers();
}

// Copies from the targets and not from the field, so it takes the colour last accepted, pasted or
// passed at opening. The Paste row's background then shows it.
void PickerCopy(eduiMenu*, eduiItem*, u32) {
    for (int i = 0; i < 3; ++i) g_picker.clipboard[i] = *g_picker.target[i];
    g_picker.paste->colours[2] = eduiColourWord(g_picker.clipboard[0], g_picker.clipboard[1], g_picker.clipboard[2]);
}

// Takes effect at once, without an accept, and leaves the menu open with the field moved to the
// pasted colour.
void PickerPaste(eduiMenu*, eduiItem*, u32) {
    for (int i = 0; i < 3; ++i) *g_picker.target[i] = g_picker.clipboard[i];
    PickerWriteBytes();
    PickerFieldFrom(g_picker.clipboard[0], g_picker.clipboard[1], g_picker.clipboard[2]);
}

// Refreshes the numbers after the field has moved. Using g_picker after an accept is fine here,
// since accepting only pops the menu and does not destroy it.
int PickerFieldProcess(eduiMenu* m, eduiItem* item, f32 frameTime, VxPad* pad) {
    const int r = FieldProcess(m, item, frameTime, pad);
    PickerNumbers();
    return r;
}

// Builds the picker on first use and returns true at once afterwards. If an item is missing, the
// whole state is reset, so a later call can try again.
bool PickerMake() {
    if (g_picker.menu) return true;
    eduiMenu* m = eduiMenuCreate(200, 70, 180, 250, 0, eduiMenuPopBack, "Pick Colour");
    if (!m) return false;
    const u32 fieldColours[4] = {EDUI_BLACK, 0x800000ffu, EDUI_GREY, 0x80f0f0f0u};
    g_picker.field = eduiMenuAppendItem(m, CreateField(EDUI_KIND_COLOUR_FIELD, 0, fieldColours, PickerAccept, "Pick"));
    if (g_picker.field) g_picker.field->process = PickerFieldProcess;
    g_picker.numbers = eduiMenuAppendItem(m, eduiItemCreate(0, fieldColours, 0, 0, PickerToggle, "R:?? G:?? B:??"));
    g_picker.copy = eduiMenuAppendItem(m, eduiItemCreate(0, fieldColours, 0, 0, PickerCopy, "Copy To Clipboard"));
    g_picker.paste = eduiMenuAppendItem(m, eduiItemCreate(0, fieldColours, 0, 0, PickerPaste, "Paste From Clipboard"));
    if (!g_picker.field || !g_picker.numbers || !g_picker.copy || !g_picker.paste) {
        eduiMenuDestroy(m);
        g_picker = {};
        return false;
    }
    g_picker.menu = m;
    return true;
}

}  // namespace

// Hue is 0 to 360 degrees. Black and greys have no hue and get 0, which also avoids dividing by
// zero.
void eduiRgbToHsv(f32 r, f32 g, f32 b, f32* hue, f32* saturation, f32* value) {
    const f32 v = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const f32 m = r < g ? (r < b ? r : b) : (g < b ? g : b);
    f32 h = 0.0f, s = 0.0f;
    if (v != 0.0f) {
        const f32 d = v - m;
        s = d / v;
        if (s != 0.0f) {
            if (r == v) h = (g - b) / d;
            else if (g == v) h = (b - r) / d + 2.0f;
            else h = (r - g) / d + 4.0f;
            h *= 60.0f;
            // Reds leaning to blue come out negative: for (1, 0, 1) the hue is (0 - 1) / 1 x 60 =
            // -60, which wraps to 300.
            if (h < 0.0f) h += 360.0f;
        }
    }
    *hue = h;
    *saturation = s;
    *value = v;
}

// Splits the hue into six sectors of 60 degrees and blends inside one. Hue 90 at full saturation
// and value is sector 1 with f 0.5, giving (0.5, 1, 0).
void eduiHsvToRgb(f32 hue, f32 s, f32 v, f32* r, f32* g, f32* b) {
    if (s == 0.0f) {
        *r = *g = *b = v;
        return;
    }
    f32 h = hue == 360.0f ? 0.0f : hue / 60.0f;
    // An infinite or NaN hue falls back to 0, since converting it to int below would be undefined.
    if (!std::isfinite(h)) h = 0.0f;
    const f32 i = std::floor(h);
    const f32 f = h - i;
    const f32 p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    // Adding 6 before the second remainder brings negative hues into range: -60 is sector -1,
    // which becomes 5, the same as 300.
    switch (((int)std::fmod(i, 6.0f) + 6) % 6) {
    case 0: *r = v, *g = t, *b = p; break;
    case 1: *r = q, *g = v, *b = p; break;
    case 2: *r = p, *g = v, *b = t; break;
    case 3: *r = p, *g = q, *b = v; break;
    case 4: *r = t, *g = p, *b = v; break;
    default: *r = v, *g = p, *b = q; break;
    }
}

// Clamps and truncates each channel, with red in the low byte and alpha fixed at 0x80: (1, 0.5, 0)
// gives 0x80007fff.
u32 eduiColourWord(f32 r, f32 g, f32 b) {
    auto c = [](f32 x) { return (u32)(s32)(Clamp01(x) * 255.0f); };
    return 0x80000000u | c(r) | (c(g) << 8) | (c(b) << 16);
}

// Centres the stick, ignores readings within 31 of the centre and stretches the rest, so movement
// starts from zero at the edge of the dead zone. 150 gives 0, 255 gives 95 x 255 / 223 = 108 and 0
// gives -109.
s32 eduiStickValue(u8 stick) {
    const s32 v = (s32)stick - 128;
    if (v > -32 && v < 32) return 0;
    return v > 0 ? (v - 32) * 255 / 223 : (v + 32) * 255 / 223;
}

eduiItem* eduiItemCreateColourField(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name) {
    return CreateField(EDUI_KIND_COLOUR_FIELD, id, colours, callback, name);
}

eduiItem* eduiItemCreateBrightness(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name) {
    return CreateField(EDUI_KIND_BRIGHTNESS, id, colours, callback, name);
}

void eduiItemSetColourFieldRgb(eduiItem* item, f32 r, f32 g, f32 b) {
    // These two kinds are the ones laid out as eduiItemColourField, so the cast below holds only
    // for them.
    if (!item || (item->kind != EDUI_KIND_COLOUR_FIELD && item->kind != EDUI_KIND_BRIGHTNESS)) return;
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(item);
    eduiRgbToHsv(r, g, b, &f->hue, &f->saturation, &f->value);
    f->posX = f->hue / 360.0f;
    FieldFromRgb(f);
}

eduiItem* eduiItemCreatePad2D(u32 id, const u32 colours[4], eduiItemFunc callback, const char* name) {
    eduiItemPad2D* p = reinterpret_cast<eduiItemPad2D*>(NewHead(sizeof(eduiItemPad2D), EDUI_KIND_PAD2D, id, colours, name));
    if (!p) return nullptr;
    p->x[0] = p->y[0] = 0.4f;
    p->x[1] = p->y[1] = 0.5f;
    p->zoom = 1.0f;
    p->callback = callback;
    p->head.process = Pad2DProcess;
    p->head.free = HeadFree;
    p->head.draw = eduiDrawPad2D;
    return &p->head;
}

eduiItem* eduiItemCreateGradient(u32 id, const u32 colours[4], eduiGradientHook hook, const char* name) {
    return CreateGradient(EDUI_KIND_GRADIENT, id, colours, hook, name);
}

eduiItem* eduiItemCreateGradientV(u32 id, const u32 colours[4], eduiGradientHook hook, const char* name) {
    return CreateGradient(EDUI_KIND_GRADIENT_V, id, colours, hook, name);
}

// Adds a key in position order and makes it current. The gradient owns the returned key. Returns
// null for a wrong kind of item or when memory runs out; the position is stored without clamping.
eduiGradientKey* eduiGradientAddKey(eduiItem* item, f32 position, f32 hue, f32 saturation, f32 value) {
    if (!item || (item->kind != EDUI_KIND_GRADIENT && item->kind != EDUI_KIND_GRADIENT_V)) return nullptr;
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(item);
    eduiGradientKey* k = static_cast<eduiGradientKey*>(VxMemAlloc(sizeof(eduiGradientKey), "edui", __LINE__));
    if (!k) return nullptr;
    std::memset(k, 0, sizeof *k);
    k->position = position;
    k->hue = hue;
    k->saturation = saturation;
    k->value = value;
    f32 r, gg, b;
    eduiHsvToRgb(hue, saturation, value, &r, &gg, &b);
    k->colour = eduiColourWord(r, gg, b);
    // After every key at or before the position.
    eduiGradientKey* before = nullptr;
    // Using <= puts a new key after those already at its position, so equal keys keep the order
    // they were added in.
    for (eduiGradientKey* c = g->first; c && c->position <= position; c = c->next) before = c;
    k->previous = before;
    k->next = before ? before->next : g->first;
    if (k->next) k->next->previous = k;
    if (before) before->next = k;
    else g->first = k;
    g->current = k;
    return k;
}

eduiGradientKey* eduiGradientAddKeyRgb(eduiItem* item, f32 position, f32 r, f32 g, f32 b) {
    f32 h, s, v;
    eduiRgbToHsv(r, g, b, &h, &s, &v);
    return eduiGradientAddKey(item, position, h, s, v);
}

// The key must belong to this item, which is not checked. The current key passes to the next one,
// or the previous, or null when the list empties.
void eduiGradientRemoveKey(eduiItem* item, eduiGradientKey* key) {
    if (!item || !key) return;
    eduiItemGradient* g = reinterpret_cast<eduiItemGradient*>(item);
    if (g->current == key) g->current = key->next ? key->next : key->previous;
    if (key->previous) key->previous->next = key->next;
    else g->first = key->next;
    if (key->next) key->next->previous = key->previous;
    VxMemFree(key, "edui", __LINE__);
}

int eduiGradientGetKeys(eduiItem* item, eduiGradientRecord* records, int maximum) {
    if (!item) return 0;
    const eduiItemGradient* g = reinterpret_cast<const eduiItemGradient*>(item);
    int n = 0;
    for (const eduiGradientKey* k = g->first; k; k = k->next, ++n) {
        // Counting goes on past the limit, so the result is the total: five keys with room for
        // three fill three records and return 5. With null records it only counts.
        if (n >= maximum || !records) continue;
        eduiGradientRecord& r = records[n];
        r.position = k->position;
        r.hue = k->hue;
        r.saturation = k->saturation;
        r.value = k->value;
        eduiHsvToRgb(k->hue, k->saturation, k->value, &r.red, &r.green, &r.blue);
        r.colour = eduiColourWord(r.red, r.green, r.blue);
        r.owner = k->owner;
    }
    return n;
}

eduiMenu* eduiGradientEditor() { return g_keyEditor; }

void eduiColourPickerInit() { PickerMake(); }

// Opens the shared picker on a colour given as four bytes or three floats; bytes win when both are
// given. A picker that is already open is not linked again, only moved and pointed at the new
// colour.
void eduiColourPickerOpen(eduiMenu* menu, eduiItem* item, f32* r, f32* g, f32* b, u8* bytes) {
    if (!menu || !PickerMake()) return;
    eduiMenu* p = g_picker.menu;
    if (!p->previous) eduiMenuOpenSub(menu, p);
    p->x = (item ? item->x : menu->x) + 10;
    p->y = (item ? item->y : menu->y) + 10;
    // Keeps the menu on the screen: 448 - 250 - 20 puts the lowest top edge at 178.
    const s32 low = 2 * EDUI_2D_SCREEN_HEIGHT - p->heightLimit - 20;
    if (p->y > low) p->y = low;
    // Stored even when null, so that accepting a float colour cannot write into the bytes of an
    // earlier edit.
    g_picker.bytes = bytes;
    if (bytes) {
        for (int i = 0; i < 4; ++i) g_picker.own[i] = (f32)bytes[i] / 255.0f;
        for (int i = 0; i < 3; ++i) g_picker.target[i] = &g_picker.own[i];
    } else {
        g_picker.target[0] = r;
        g_picker.target[1] = g;
        g_picker.target[2] = b;
    }
    // If one pointer is missing, all three channels move to own, so the other callbacks can use
    // the targets without checking them.
    if (!g_picker.target[0] || !g_picker.target[1] || !g_picker.target[2]) {
        for (int i = 0; i < 3; ++i) g_picker.target[i] = &g_picker.own[i];
    }
    PickerFieldFrom(*g_picker.target[0], *g_picker.target[1], *g_picker.target[2]);
    g_picker.hsvShown = 0;
    char text[64];
    // Printed from the targets, so the first text shows the colour as passed in, before its trip
    // through HSV.
    std::snprintf(text, sizeof text, "R:%1.2f G:%1.2f B:%1.2f", *g_picker.target[0], *g_picker.target[1],
                  *g_picker.target[2]);
    eduiItemSetName(g_picker.numbers, text);
}

eduiMenu* eduiColourPicker() { return g_picker.menu; }
