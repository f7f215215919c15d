// Editor toolkit item kinds: plain, radio and toggle items (Cross selects,
// with the group rule), the text entry with its on-screen keyboard editor,
// the value item (shoulder-button steps, analogue slides), the separator and
// the fold. Each fills the common item head's process and free slots.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduiitemalloc.h"
#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr s32 kValueDelay = 60;       // frames
constexpr s32 kStepCountdown = 30;    // frames before a held step repeats
constexpr f32 kSlide = 1.6276e-05f;
constexpr u32 kAccelStartBits = 0x342EC33Fu;
constexpr f32 kKeyRepeatFirst = 20.0f;  // seconds
constexpr int kKeyRows = 4;
constexpr int kKeyColumns = 10;

const char* const kUpper[kKeyRows] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL_", "ZXCVBNM<>?"};
const char* const kLower[kKeyRows] = {"1234567890", "qwertyuiop", "asdfghjkl_", "zxcvbnm<>?"};

// Input state shared by all items rather than kept in each: key repeat timers, keyboard layout,
// clipboard, step countdown and slide acceleration. The clipboard therefore outlives the editor
// that filled it, and a layout change holds for whichever text item is processed next.
struct Kinds {
    f32 keyTimers[4];       // up, down, left, right
    const char* const* rows;
    s32 blink;
    char clipboard[EDUI_CLIPBOARD_SIZE + 1];
    s32 stepCountdown;
    f32 multiplier;
    f32 accel;
};
Kinds g_kinds = {{0, 0, 0, 0}, kUpper, 32, {0}, kStepCountdown, 1.0f, 0.0f};

// The constant gives the exact bits of the float; memcpy turns them into a value without breaking
// the aliasing rules.
f32 AccelStart() {
    f32 f;
    std::memcpy(&f, &kAccelStartBits, 4);
    return f;
}

// Null counts as an empty text, so a null result means only that the allocation failed. The caller
// owns the copy and releases it with VxMemFree.
char* CopyText(const char* text) {
    const int n = VxStrLen(text ? text : "") + 1;
    char* s = static_cast<char*>(VxMemAlloc((u32)n, "edui", __LINE__));
    if (s) VxStrCpy(s, text ? text : "");
    return s;
}

// Replaces an owned text, reallocating only when it grows.
int SetText(char** slot, const char* text) {
    if (!text) text = "";
    // The room is judged by the present text's length, not by the size first allocated: after
    // "abcdef" is replaced by "ab", setting "abcd" allocates again.
    if (*slot && VxStrLen(text) <= VxStrLen(*slot)) {
        VxStrCpy(*slot, text);
        return 1;
    }
    // The new copy is made before the old text is freed, so a failed allocation leaves the item
    // with its old text, and the new text may even point into the old one.
    char* s = CopyText(text);
    if (!s) return 0;
    if (*slot) VxMemFree(*slot, "edui", __LINE__);
    *slot = s;
    return 1;
}

void* NewItem(u32 size, u32 kind, u32 id, const u32 colours[4], const char* name) {
    return eduiItemAlloc(size, kind, id, colours, name);
}

// The size is that of the whole item struct, of which the common head is the start; the casts
// between the two throughout this code depend on that. Clearing all of it leaves unset callbacks
// and slots null, which the code tests before calling them. A separator keeps a null name, other
// kinds get "<no name>" when none is given.
void* AllocItem(u32 size, u32 kind, u32 id, const u32 colours[4], const char* name) {
    eduiItem* i = static_cast<eduiItem*>(VxMemAlloc(size, "edui", __LINE__));
    if (!i) return nullptr;
    std::memset(i, 0, size);
    i->kind = kind;
    i->id = id;
    i->alignment = EDUI_ALIGN_CENTRE;
    if (colours) std::memcpy(i->colours, colours, sizeof i->colours);
    if (kind != EDUI_KIND_SEPARATOR) {
        i->name = CopyText(name ? name : "<no name>");
        if (!i->name) {
            VxMemFree(i, "edui", __LINE__);
            return nullptr;
        }
    }
    return i;
}

void FreeHead(eduiMenu* menu, eduiItem* i) { eduiItemFreeHead(menu, i); }

// Plain, radio and toggle.
void GroupRule(eduiMenu* m, eduiItem* item) {
    if (!item->group) return;
    if (item->kind == EDUI_KIND_TOGGLE) item->flags ^= EDUI_ITEM_TICKED;
    else item->flags |= EDUI_ITEM_TICKED;
    for (eduiItem* i = m ? m->first : nullptr; i; i = i->next)
        if (i != item && i->group == item->group) i->flags &= (u8)~EDUI_ITEM_TICKED;
}

int ButtonProcess(eduiMenu* m, eduiItem* item, f32, VxPad* pad) {
    eduiItemButton* b = reinterpret_cast<eduiItemButton*>(item);
    if (pad->pressed & EDUI_PAD_CROSS) {
        // The ticks are settled before the callback runs, so the callback sees the new state. The
        // hold callback is not run on the frame of the press, only on later frames while Cross
        // stays down.
        GroupRule(m, item);
        if (b->callback) b->callback(m, item, pad->buttons);
    } else if ((pad->buttons & EDUI_PAD_CROSS) && b->hold) {
        b->hold(m, item, pad->buttons);
    }
    return 0;
}

// The rectangle's mask selects the pointer buttons that count as a press. A call without such a
// press goes to the hold callback, which is given the buttons held.
int ButtonPointer(eduiPointerRect* r) {
    eduiItemButton* b = reinterpret_cast<eduiItemButton*>(r->item);
    if (eduiPointerPressed() & r->mask) {
        if (b->callback) b->callback(r->menu, r->item, eduiPointerHeld());
    } else if (b->hold) {
        b->hold(r->menu, r->item, eduiPointerHeld());
    }
    return 0;
}

// The three kinds share one struct and the same handlers; the kind matters only to GroupRule and
// to the choice of draw function. The hold callback starts null, as the item's memory is cleared.
eduiItem* CreateButton(u32 kind, u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback,
                       const char* name) {
    eduiItemButton* b = static_cast<eduiItemButton*>(NewItem(sizeof(eduiItemButton), kind, id, colours, name));
    if (!b) return nullptr;
    if (ticked) b->head.flags |= EDUI_ITEM_TICKED;
    b->head.group = group;
    b->head.process = ButtonProcess;
    b->head.free = FreeHead;
    b->head.pointer = ButtonPointer;
    b->head.draw = kind == EDUI_KIND_PLAIN ? eduiDrawPlain : eduiDrawTick;
    b->callback = callback;
    return &b->head;
}

// Value items.
void ValueStore(eduiItemValue* v, f32 value) {
    v->value = value;
    v->position = v->range != 0.0f ? (value - v->minimum) / v->range : 0.0f;
    v->repeatDelay = kValueDelay;
}

void ValueStep(eduiMenu* m, eduiItemValue* v, u32 held, f32 sign) {
    const f32 d = v->step * g_kinds.multiplier;
    f32 value = v->value + sign * d;
    if (sign < 0.0f && value < v->minimum) value = v->minimum;
    if (sign > 0.0f && value > v->minimum + v->range) value = v->minimum + v->range;
    if (d > 0.0f) {
        // Rounds to the nearest multiple of the step; the half step takes the value's sign because
        // trunc cuts towards zero. With step 1, 3.4 becomes trunc(3.9) = 3 and -3.4 becomes
        // trunc(-3.9) = -3. A step of 0 never gets here, and a result that is not finite is
        // dropped.
        const f32 snapped = std::trunc((value + (value <= 0.0f ? -d : d) * 0.5f) / d) * d;
        if (std::isfinite(snapped)) value = snapped;
    }
    ValueStore(v, value);
    if (v->callback) v->callback(m, &v->head, held);
}

int ValueProcess(eduiMenu* m, eduiItem* item, f32 frameTime, VxPad* pad) {
    eduiItemValue* v = reinterpret_cast<eduiItemValue*>(item);
    const u32 held = pad->buttons, pressed = pad->pressed;
    // Both shoulder buttons together jump to a neutral value: 0 when the range reaches below 0 and
    // up to it, otherwise 1 when that lies above the minimum and within the range. Range 0 to 10
    // gives 1, -5 to 5 gives 0, and 5 to 15 changes nothing. It is tested on held buttons, so the
    // callback runs on each frame of the hold.
    if ((held & EDUI_PAD_L1) && (held & EDUI_PAD_R1)) {
        const f32 top = v->minimum + v->range;
        f32 to = v->value;
        bool change = true;
        if (v->minimum < 0.0f && top >= 0.0f) to = 0.0f;
        else if (v->minimum < 1.0f && top >= 1.0f) to = 1.0f;
        else change = false;
        if (change) {
            ValueStore(v, to);
            if (v->callback) v->callback(m, item, held);
        }
        g_kinds.stepCountdown = kStepCountdown;
        return 0;
    }
    if (held & (EDUI_PAD_L1 | EDUI_PAD_R1)) {
        const u32 bit = (held & EDUI_PAD_L1) ? EDUI_PAD_L1 : EDUI_PAD_R1;
        // A fresh press steps at once. The countdown then falls from 30 while the button stays
        // down, reaches 0 on the 30th frame after the press, and from there the value steps on
        // every frame, because only a release or both buttons together set it back.
        if (!(pressed & bit) && g_kinds.stepCountdown > 0) --g_kinds.stepCountdown;
        if ((pressed & bit) || g_kinds.stepCountdown <= 0) ValueStep(m, v, held, bit == EDUI_PAD_L1 ? -1.0f : 1.0f);
        return 0;
    }
    g_kinds.stepCountdown = kStepCountdown;
    g_kinds.multiplier = 1.0f;
    // Analogue values 2 and 3 are the pad's Up and Down pressures: the
    // first lowers the value, the second raises it.
    const u8 lower = pad->pressure[2], raise = pad->pressure[3];
    if (!lower && !raise) {
        g_kinds.accel = AccelStart();
        return 0;
    }
    f32 k = kSlide;
    // With Circle held the slide rate grows by 5 per cent a frame, about doubling every 14 frames.
    // Letting go of Circle or of both directions sets it back to the start rate.
    if (held & EDUI_PAD_CIRCLE) {
        g_kinds.accel *= 1.05f;
        k = g_kinds.accel;
    } else {
        g_kinds.accel = AccelStart();
    }
    // Dividing by 0.0166667 makes the slide independent of the frame rate: a frame of that length
    // counts as 1. At full pressure, 255 * 1.6276e-05 moves the position by about 0.00415, so the
    // whole range takes some 241 such frames. Lowering wins when both are pressed.
    const f32 a = (f32)(lower ? lower : raise) / 0.0166667f * frameTime * k;
    f32 position = v->position + (lower ? -a : a);
    position = position < 0.0f ? 0.0f : position > 1.0f ? 1.0f : position;
    v->position = position;
    // The slide does not round to the step; the next shoulder-button step through ValueStep does.
    v->value = v->minimum + v->range * position;
    v->repeatDelay = kValueDelay;
    if (v->callback) v->callback(m, item, held);
    return 0;
}

// The pointer's x is a fraction of the screen, scaled here to 640 units. In a rectangle at 100
// with width 200, x = 0.3125 becomes 200 and t = 0.5, the middle of the range. Positions outside
// are held to the ends, and a rectangle without width gives the minimum. The callback gets a null
// menu.
int ValuePointer(eduiPointerRect* r) {
    eduiItemValue* v = reinterpret_cast<eduiItemValue*>(r->item);
    f32 t = 0.0f;
    f32 px = 0.0f;
    eduiPointerGetPosition(&px, nullptr);
    if (r->width > 0.0f) t = (px * 640.0f - r->x) / r->width;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    v->value = v->minimum + t * v->range;
    v->position = t;
    v->repeatDelay = kValueDelay;
    if (v->callback) v->callback(nullptr, r->item, 0);
    return (eduiPointerHeld() & EDUI_POINTER_LEFT) != 0;
}

void ValueFree(eduiMenu* menu, eduiItem* item) {
    eduiItemValue* v = reinterpret_cast<eduiItemValue*>(item);
    if (v->format) VxMemFree(v->format, "edui", __LINE__);
    FreeHead(menu, item);
}

eduiItem* CreateValue(u32 id, const u32 colours[4], u32 group, eduiItemFunc callback, f32 minimum, f32 range,
                      f32 value, const char* name, bool integer) {
    eduiItemValue* v = static_cast<eduiItemValue*>(NewItem(sizeof(eduiItemValue), EDUI_KIND_VALUE, id, colours, name));
    if (!v) return nullptr;
    v->format = CopyText(integer ? "(%d)" : "(%1.03f)");
    if (!v->format) {
        // FreeHead is enough here: the format is the one extra allocation of a value item, and it
        // is the one that failed.
        FreeHead(nullptr, &v->head);
        return nullptr;
    }
    v->head.group = group;
    v->head.process = ValueProcess;
    v->head.free = ValueFree;
    v->head.pointer = ValuePointer;
    v->head.draw = eduiDrawValue;
    v->callback = callback;
    v->minimum = minimum;
    v->range = range;
    v->step = integer ? 1.0f : 0.001f;
    v->integer = integer ? 1 : 0;
    ValueStore(v, value);
    // Runs before the caller has the item's pointer and with a null menu, so a callback must work
    // from its arguments and accept that null.
    if (callback) callback(nullptr, &v->head, 0);
    return &v->head;
}

// Text entries and the text editor.
int LastRow(const eduiItemText* t) { return (t->textFlags & EDUI_TEXT_CLIPBOARD) ? 5 : 3; }

// True on the frame of the press, then again each time the timer runs out while the button is
// held. Each direction has a timer of its own, chosen by which. The press reloads it, so a
// remainder from an earlier hold does not matter.
bool KeyFires(int which, u32 bit, const VxPad* pad, f32 frameTime) {
    f32* timer = &g_kinds.keyTimers[which];
    if (pad->pressed & bit) {
        *timer = kKeyRepeatFirst;
        return true;
    }
    if (!(pad->buttons & bit)) return false;
    *timer -= frameTime;
    if (*timer <= 0.0f) {
        *timer = EDUI_REPEAT_NEXT;
        return true;
    }
    return false;
}

// Needed ahead of its body because the two sides refer to each other: TextProcess opens the
// editor, and the editor creates a text item that TextProcess handles.
int TextProcess(eduiMenu* m, eduiItem* item, f32 frameTime, VxPad* pad);

eduiItem* CreateTextItem(u32 id, const u32 colours[4], eduiItemFunc accept, const char* name);

void TextFree(eduiMenu* menu, eduiItem* item) {
    eduiItemText* t = reinterpret_cast<eduiItemText*>(item);
    if (t->format) VxMemFree(t->format, "edui", __LINE__);
    FreeHead(menu, item);
}

// The one open text editor: its menu and item, the item it edits and the
// menu it was opened from. The editor's item also names the edited item in
// its id word.
struct TextEditor {
    eduiMenu* menu;
    eduiItemText* item;
    eduiItemText* edited;
    eduiMenu* from;
};
TextEditor g_editor = {nullptr, nullptr, nullptr, nullptr};

// The editor works on a copy of the text, so the edited item keeps its old one until Triangle
// accepts. The request is dropped while another editor is open, as g_editor has room for one.
void OpenTextEditor(eduiMenu* m, eduiItemText* t) {
    if (g_editor.menu) return;
    eduiMenu* e = eduiMenuCreate(t->head.x + 10, t->head.y + 10, 180, 50, m ? m->owner : 0, nullptr, "Enter Text");
    if (!e) return;
    eduiItemText* copy = reinterpret_cast<eduiItemText*>(CreateTextItem((u32)(uintptr_t)t, t->head.colours, nullptr, ""));
    if (!copy) {
        eduiMenuDestroy(e);
        return;
    }
    VxStrNCpy(copy->text, t->text, EDUI_TEXT_SIZE);
    copy->maxLength = t->maxLength;
    copy->textFlags = t->textFlags & EDUI_TEXT_CLIPBOARD;
    // This flag is what tells the copy from an ordinary text item: TextProcess then handles keys
    // instead of opening yet another editor.
    copy->editing = 1;
    copy->cursor = VxStrLen(copy->text);
    eduiMenuAppendItem(e, &copy->head);
    g_editor = {e, copy, t, m};
    if (m) eduiMenuOpenSub(m, e);
    eduiMenuLayout(e, 8);
}

void InsertAt(eduiItemText* t, char c) {
    const int n = VxStrLen(t->text);
    if (n >= t->maxLength || n >= EDUI_TEXT_SIZE - 1) return;
    // The count includes the terminating zero. With "abd" and the cursor at 2, the 2 bytes "d" and
    // zero move up one place, 'c' goes to index 2 and the cursor to 3. A full text has already
    // returned above, so the move stays within the buffer.
    std::memmove(t->text + t->cursor + 1, t->text + t->cursor, (size_t)(n - t->cursor + 1));
    t->text[t->cursor++] = c;
}

int TextProcess(eduiMenu* m, eduiItem* item, f32 frameTime, VxPad* pad) {
    eduiItemText* t = reinterpret_cast<eduiItemText*>(item);
    const u32 held = pad->buttons, pressed = pad->pressed;
    if (!t->editing) {
        if (pressed & EDUI_PAD_CROSS) OpenTextEditor(m, t);
        return 0;
    }
    const int last = LastRow(t);
    if (KeyFires(1, EDUI_PAD_DOWN, pad, frameTime)) t->row = t->row >= last ? 0 : t->row + 1;
    if (KeyFires(0, EDUI_PAD_UP, pad, frameTime)) t->row = t->row <= 0 ? last : t->row - 1;
    if (t->row < kKeyRows) {
        // Adding kKeyColumns before the remainder keeps the left move from going negative: from
        // column 0 it gives 9. Each key string has exactly ten characters, so a column from 0 to 9
        // is valid in every key row.
        if (KeyFires(2, EDUI_PAD_LEFT, pad, frameTime)) t->column = (t->column + kKeyColumns - 1) % kKeyColumns;
        if (KeyFires(3, EDUI_PAD_RIGHT, pad, frameTime)) t->column = (t->column + 1) % kKeyColumns;
    }
    const bool clip = (t->textFlags & EDUI_TEXT_CLIPBOARD) != 0;
    // L1 with R1 clears the text, or replaces it with the clipboard where that is allowed; L2 with
    // R2 copies to the clipboard. Both act on held buttons and repeat each frame, which gives the
    // same result again. The single-button cursor moves are in the last branch so that they do not
    // act on top of these.
    if ((held & EDUI_PAD_L1) && (held & EDUI_PAD_R1)) {
        t->text[0] = 0;
        t->cursor = 0;
        if (clip) {
            VxStrNCpy(t->text, g_kinds.clipboard, t->maxLength < EDUI_TEXT_SIZE ? t->maxLength : EDUI_TEXT_SIZE);
            t->cursor = VxStrLen(t->text);
        }
    } else if (clip && (held & EDUI_PAD_L2) && (held & EDUI_PAD_R2)) {
        VxStrNCpy(g_kinds.clipboard, t->text, EDUI_CLIPBOARD_SIZE + 1);
    } else {
        if ((pressed & EDUI_PAD_L1) && t->cursor > 0) --t->cursor;
        if ((pressed & EDUI_PAD_R1) && t->cursor < VxStrLen(t->text)) ++t->cursor;
    }
    if ((pressed & EDUI_PAD_CROSS) && t->row < kKeyRows) InsertAt(t, g_kinds.rows[t->row][t->column]);
    if ((pressed & EDUI_PAD_SQUARE) && t->cursor > 0) {
        // Deletes the character before the cursor, moving the terminating zero along. In "abcd"
        // with the cursor at 2, the 3 bytes "cd" and zero move down to index 1, which leaves "acd"
        // and the cursor at 1.
        std::memmove(t->text + t->cursor - 1, t->text + t->cursor, (size_t)(VxStrLen(t->text) - t->cursor + 1));
        --t->cursor;
    }
    if (pressed & EDUI_PAD_CIRCLE) g_kinds.rows = g_kinds.rows == kUpper ? kLower : kUpper;
    if ((pressed & EDUI_PAD_TRIANGLE) && g_editor.item == t) {
        TextEditor ed = g_editor;
        // The shared record is emptied first, with a local copy kept, so that during the accept
        // callback no editor counts as open. The text is copied out and the callback run before
        // the editor's menu is destroyed; t belongs to that menu and is not used afterwards.
        g_editor = {nullptr, nullptr, nullptr, nullptr};
        VxStrNCpy(ed.edited->text, t->text, EDUI_TEXT_SIZE);
        if (ed.edited->accept) ed.edited->accept(ed.from, &ed.edited->head, held);
        eduiMenuClose(ed.menu);
        eduiClearFocus();
        eduiMenuDestroy(ed.menu);
    }
    return 1;
}

eduiItem* CreateTextItem(u32 id, const u32 colours[4], eduiItemFunc accept, const char* name) {
    eduiItemText* t = static_cast<eduiItemText*>(NewItem(sizeof(eduiItemText), EDUI_KIND_TEXT, id, colours, name));
    if (!t) return nullptr;
    t->format = CopyText("\"%s\"");
    if (!t->format) {
        FreeHead(nullptr, &t->head);
        return nullptr;
    }
    t->maxLength = 255;
    t->accept = accept;
    t->head.process = TextProcess;
    t->head.free = TextFree;
    t->head.draw = eduiDrawText;
    // The layout is shared, so creating any text item, including the one for the editor, goes back
    // to upper case.
    g_kinds.rows = kUpper;
    return &t->head;
}

// Folds.
void FoldFree(eduiMenu* menu, eduiItem* item) {
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(item);
    // Closing comes first because an open fold's last child links on to the menu's next item. Once
    // closed, the chain ends at the last child and the loop frees the children alone.
    eduiItemFoldClose(item);
    for (eduiItem* c = f->firstChild; c;) {
        eduiItem* next = c->next;
        eduiItemFree(menu, c);
        c = next;
    }
    FreeHead(menu, item);
}

int FoldPointer(eduiPointerRect* r) {
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(r->item);
    if (eduiPointerPressed() & r->mask) {
        if (f->click) f->click(r->menu, r->item, 0);
        f32 px = 0.0f, py = 0.0f;
        eduiPointerGetPosition(&px, &py);
        px *= 640.0f;
        py *= 224.0f;
        // The pointer is scaled to a 640 by 224 screen, while the box has twice that vertical
        // scale, hence the halves. A box at y 100 with size 16 is hit from 50 up to, but not
        // including, 58. The click callback has already run by then, inside the box or not, and a
        // fold without children does not open or close.
        if (f->firstChild && f->boxX <= px && px < f->boxX + f->boxSize && f->boxY * 0.5f <= py &&
            py < (f->boxY + f->boxSize) * 0.5f) {
            if (f->state & 1) eduiItemFoldClose(r->item);
            else eduiItemFoldOpen(r->item);
        }
    }
    return 0;
}

}  // namespace

eduiItem* eduiItemAlloc(u32 size, u32 kind, u32 id, const u32 colours[4], const char* name) {
    return static_cast<eduiItem*>(AllocItem(size, kind, id, colours, name));
}

// The pointer rectangles refer to the item, so they are removed before its memory goes. Extra
// texts of an item must be freed before this call, since the item itself is gone after it.
void eduiItemFreeHead(eduiMenu* menu, eduiItem* i) {
    eduiPointerRemoveRects(menu, i);
    if (i->name) VxMemFree(i->name, "edui", __LINE__);
    VxMemFree(i, "edui", __LINE__);
}

// Goes through the item's free slot, so that kinds with more memory, such as a format text or
// children, release it before the head. An item without the slot owns no more than its name.
void eduiItemFree(eduiMenu* menu, eduiItem* item) {
    if (!item) return;
    if (item->free) item->free(menu, item);
    else FreeHead(menu, item);
}

eduiItem* eduiItemCreate(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback, const char* name) {
    return CreateButton(EDUI_KIND_PLAIN, id, colours, ticked, group, callback, name);
}

eduiItem* eduiItemCreateRadio(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback,
                              const char* name) {
    return CreateButton(EDUI_KIND_RADIO, id, colours, ticked, group, callback, name);
}

eduiItem* eduiItemCreateToggle(u32 id, const u32 colours[4], int ticked, u32 group, eduiItemFunc callback,
                               const char* name) {
    return CreateButton(EDUI_KIND_TOGGLE, id, colours, ticked, group, callback, name);
}

eduiItem* eduiItemCreateText(u32 id, const u32 colours[4], eduiItemFunc accept, const char* name) {
    return CreateTextItem(id, colours, accept, name);
}

eduiItem* eduiItemCreateFloat(u32 id, const u32 colours[4], u32 group, eduiItemFunc callback, f32 minimum, f32 range,
                              f32 value, const char* name) {
    return CreateValue(id, colours, group, callback, minimum, range, value, name, false);
}

eduiItem* eduiItemCreateInt(u32 id, const u32 colours[4], u32 group, eduiItemFunc callback, s32 minimum, s32 range,
                            s32 value, const char* name) {
    return CreateValue(id, colours, group, callback, (f32)minimum, (f32)range, (f32)value, name, true);
}

eduiItem* eduiItemCreateSeparator(u32 id, const u32 colours[4]) {
    eduiItem* i = static_cast<eduiItem*>(NewItem(sizeof(eduiItem), EDUI_KIND_SEPARATOR, id, colours, nullptr));
    if (i) {
        i->free = FreeHead;
        i->draw = eduiDrawSeparator;
    }
    return i;
}

eduiItem* eduiItemCreateFold(u32 id, const u32 colours[4], eduiItemFunc click, const char* name) {
    eduiItemFold* f = static_cast<eduiItemFold*>(NewItem(sizeof(eduiItemFold), EDUI_KIND_FOLD, id, colours, name));
    if (!f) return nullptr;
    f->click = click;
    f->head.free = FoldFree;
    f->head.pointer = FoldPointer;
    f->head.draw = eduiDrawFold;
    return &f->head;
}

// Children are linked only to each other here, for a fold that is still closed; eduiItemFoldOpen
// later puts the whole chain into the menu's list. The item must not be in another list, as both
// of its links are overwritten.
void eduiItemFoldAdd(eduiItem* fold, eduiItem* item) {
    if (!fold || !item || fold->kind != EDUI_KIND_FOLD) return;
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(fold);
    item->next = nullptr;
    item->previous = f->lastChild;
    if (f->lastChild) f->lastChild->next = item;
    else f->firstChild = item;
    f->lastChild = item;
}

void eduiItemFoldOpen(eduiItem* fold) {
    if (!fold || fold->kind != EDUI_KIND_FOLD) return;
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(fold);
    if ((f->state & 1) || !f->firstChild) {
        f->state |= 1;
        return;
    }
    // Splices the child chain in after the fold: a list F, X with children a and b becomes F, a,
    // b, X. A fold without children has only been marked open above.
    eduiItem* after = fold->next;
    fold->next = f->firstChild;
    f->firstChild->previous = fold;
    f->lastChild->next = after;
    if (after) after->previous = f->lastChild;
    f->state |= 1;
}

void eduiItemFoldClose(eduiItem* fold) {
    if (!fold || fold->kind != EDUI_KIND_FOLD) return;
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(fold);
    if (!(f->state & 1)) return;
    f->state &= ~1u;
    if (!f->firstChild) return;
    // Reverses the splice: the last child's next link is the item that follows the fold in the
    // list. Cutting both ends leaves the children as a chain of their own, ready for the next
    // opening.
    eduiItem* after = f->lastChild->next;
    fold->next = after;
    if (after) after->previous = fold;
    f->firstChild->previous = nullptr;
    f->lastChild->next = nullptr;
}

void eduiMenuFoldsOpen(eduiMenu* m) {
    if (!m) return;
    // The walk reads the next link after the fold has opened, so it goes on into the children and
    // opens folds among them too.
    for (eduiItem* i = m->first; i; i = i->next)
        if (i->kind == EDUI_KIND_FOLD) eduiItemFoldOpen(i);
    // The list's last item may now be a fold's last child.
    while (m->last && m->last->next) m->last = m->last->next;
}

void eduiMenuFoldsClose(eduiMenu* m) {
    if (!m) return;
    for (eduiItem* i = m->first; i; i = i->next)
        if (i->kind == EDUI_KIND_FOLD) {
            eduiItem* lastChild = reinterpret_cast<eduiItemFold*>(i)->lastChild;
            // Must be worked out before the fold closes, because closing clears the open bit that
            // this tests. The menu's end then moves back from the hidden last child to the fold.
            const bool wasLast = (reinterpret_cast<eduiItemFold*>(i)->state & 1) && m->last == lastChild;
            if (m->current) {
                // Moves the selection to the fold when the current item is about to be hidden. The
                // stop at the last child is needed because, while the fold is open, the chain runs
                // on into the rest of the menu.
                for (eduiItem* c = reinterpret_cast<eduiItemFold*>(i)->firstChild; c && (reinterpret_cast<eduiItemFold*>(i)->state & 1); c = c->next) {
                    if (c == m->current) m->current = i;
                    if (c == lastChild) break;
                }
            }
            eduiItemFoldClose(i);
            if (wasLast) m->last = i;
        }
    // The visible range may name children that have just left the list, so it starts again from
    // the first item.
    m->firstVisible = m->first;
    m->lastVisible = nullptr;
}

int eduiItemSetName(eduiItem* item, const char* text) { return item ? SetText(&item->name, text) : 0; }

int eduiItemSetTextFormat(eduiItem* item, const char* format) {
    if (!item || item->kind != EDUI_KIND_TEXT) return 0;
    return SetText(&reinterpret_cast<eduiItemText*>(item)->format, format);
}

// The kind is tested before the cast, since only a value item has this field. The answer is 0 for
// a wrong kind as well as for a failed allocation, and the old format then stays.
int eduiItemSetFormat(eduiItem* item, const char* format) {
    if (!item || item->kind != EDUI_KIND_VALUE) return 0;
    return SetText(&reinterpret_cast<eduiItemValue*>(item)->format, format);
}

void eduiItemSetStep(eduiItem* item, f32 step) {
    if (item && item->kind == EDUI_KIND_VALUE) reinterpret_cast<eduiItemValue*>(item)->step = step;
}

void eduiItemSetValue(eduiItem* item, f32 value, int delay, int notify) {
    if (!item || item->kind != EDUI_KIND_VALUE) return;
    eduiItemValue* v = reinterpret_cast<eduiItemValue*>(item);
    // ValueStore restarts the delay, so the old count is saved and put back when the caller wants
    // none. A callback that sets its own item should pass notify as 0, or it would call itself
    // again.
    const s32 keep = v->repeatDelay;
    ValueStore(v, value);
    if (!delay) v->repeatDelay = keep;
    if (notify && v->callback) v->callback(nullptr, item, 0);
}

void eduiItemOpenSubMenu(eduiMenu* menu, eduiItem* item, u32) {
    if (!menu || !item) return;
    eduiMenu* sub = reinterpret_cast<eduiMenu*>((uintptr_t)item->id);
    if (!sub) return;
    // A menu that already has a previous one is not linked in again, only moved. Its y is the
    // smaller of 50 and the highest start that leaves room for its height limit: with low at 30 it
    // opens at 30. The tick is removed because a grouped item got one from GroupRule on the press.
    if (!sub->previous) eduiMenuOpenSub(menu, sub);
    sub->x = item->x + 10;
    const s32 low = 2 * EDUI_2D_SCREEN_HEIGHT - sub->heightLimit;
    sub->y = 50 < low ? 50 : low;
    item->flags &= (u8)~EDUI_ITEM_TICKED;
}

// Points at the shared buffer itself, so the text seen through it changes with the next copy made
// in an editor.
const char* eduiTextClipboard() { return g_kinds.clipboard; }
int eduiTextEditorOpen() { return g_editor.menu != nullptr; }
int eduiTextLowerCase() { return g_kinds.rows == kLower; }
