// The property editors of the built-in field types.
//
// Each shows a field of the window's objects with the toolkit's items and
// writes an edit to every object the window shows:
//   Char, Short, Int, Enum   one whole-number value item
//   Float                    one value item
//   VuVec                    three value items, x, y and z
//   VuMtx                    three value items for its translation row
//   Colour3                  three value items 0..1 and "Pick Colour", which
//                            opens the toolkit's colour picker on them
//   String                   a text entry
//   VxHSpecial               a line naming the scene object (not edited)
// The items are refreshed from the first object every frame, so a value the
// gizmo changes shows at once. An item's id is its binding's index in one
// table of 512 bindings shared by all windows. Main thread only.
#include "game/editors/propertyeditors.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduicolour.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Ties toolkit items to object fields through bindings. EditorDefaultPropertyEditor picks an
// editor for a field type, and its AddItems makes the items through PropertyBindingAdd, which
// stamps the binding's table index on each as its id. A callback finds its binding by that id,
// reads the first object's value, changes its part and gives the result to PropertyBindingSet for
// the window's objects. Editors hold no state of a single field; that lives in the binding, so one
// editor object serves many bindings.
const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};
constexpr f32 kWide = 100000.0f;

PropertyBinding g_bindings[kPropertyBindings];
// While set, the Changed callbacks return at once, so values set during building are not written
// to the objects.
bool g_building = false;

// Null once the binding is released, which is why the callbacks test the result.
PropertyBinding* Of(const eduiItem* item) { return item ? PropertyBindingAt(item->id) : nullptr; }

// The item's place in the binding, which for a vector is also its component: 0 for x, 1 for y, 2
// for z.
s32 Slot(const PropertyBinding* b, const eduiItem* item) {
    for (s32 i = 0; i < b->itemCount; ++i)
        if (b->items[i] == item) return i;
    return -1;
}

// Whole numbers of 1, 2 or 4 bytes (Char unsigned, Short signed).
f32 ReadWhole(const u8* p, s32 type) {
    if (type == EDITOR_TYPE_CHAR) return (f32)p[0];
    if (type == EDITOR_TYPE_SHORT) {
        s16 v;
        std::memcpy(&v, p, 2);
        return (f32)v;
    }
    // Int and Enum both land here, as 4-byte values.
    s32 v;
    std::memcpy(&v, p, 4);
    return (f32)v;
}

void WriteWhole(u8* p, s32 type, f32 value) {
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives -3,
    // where a bare cast would drop the fraction.
    const s32 v = (s32)(value < 0.0f ? value - 0.5f : value + 0.5f);
    if (type == EDITOR_TYPE_CHAR) p[0] = (u8)v;
    else if (type == EDITOR_TYPE_SHORT) {
        const s16 s = (s16)v;
        std::memcpy(p, &s, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

f32 ItemValue(const eduiItem* item) { return reinterpret_cast<const eduiItemValue*>(item)->value; }

// ---- whole numbers ------------------------------------------------------------

class WholeEditor : public EditorPropertyEditor {
public:
    void AddItems(PropertyBinding* b) override {
        alignas(16) u8 buffer[kClassEditorValueSize] = {};
        // With no object to read, the buffer stays zeroed and the item starts at 0.
        PropertyBindingGet(b, buffer, (s32)sizeof buffer);
        const s32 type = b->field->type;
        const f32 low = type == EDITOR_TYPE_CHAR ? 0.0f : type == EDITOR_TYPE_SHORT ? -32768.0f : -kWide;
        // A span counted from low, not a top value: for Short, -32768 + 65535 gives 32767.
        const f32 range = type == EDITOR_TYPE_CHAR ? 255.0f : type == EDITOR_TYPE_SHORT ? 65535.0f : 2.0f * kWide;
        PropertyBindingAdd(b, eduiItemCreateInt(0, kColours, 0, Changed, (s32)low, (s32)range,
                                                (s32)ReadWhole(buffer, type), b->field->name));
    }
    void RefreshItems(PropertyBinding* b) override {
        alignas(16) u8 buffer[kClassEditorValueSize] = {};
        if (b->itemCount < 1 || PropertyBindingGet(b, buffer, (s32)sizeof buffer) <= 0) return;
        eduiItemSetValue(b->items[0], ReadWhole(buffer, b->field->type), 0, 0);
    }
    static void Changed(eduiMenu*, eduiItem* item, u32) {
        PropertyBinding* b = Of(item);
        if (g_building || !b) return;
        alignas(16) u8 buffer[kClassEditorValueSize] = {};
        // The size read is kept and used again for the write, so the value goes back at its own
        // length.
        const s32 n = PropertyBindingGet(b, buffer, (s32)sizeof buffer);
        if (n <= 0) return;
        WriteWhole(buffer, b->field->type, ItemValue(item));
        PropertyBindingSet(b, buffer, n);
    }
};

// ---- floats and vectors ---------------------------------------------------------

class FloatsEditor : public EditorPropertyEditor {
public:
    // count floats from byte offset at of the value.
    FloatsEditor(s32 floats, s32 at, f32 low, f32 range, bool picker)
        : count_(floats), at_(at), low_(low), range_(range), picker_(picker) {}
    void AddItems(PropertyBinding* b) override {
        f32 v[3] = {};
        // A failed read leaves v at zero, so the items are still made.
        Read(b, v);
        static const char* const kSuffix[2][3] = {{" x", " y", " z"}, {" r", " g", " b"}};
        for (s32 i = 0; i < count_; ++i) {
            char label[96];
            // A single float keeps the bare field name; a vector "pos" gives "pos x", "pos y" and
            // "pos z".
            std::snprintf(label, sizeof label, "%s%s", b->field->name ? b->field->name : "",
                          count_ > 1 ? kSuffix[picker_ ? 1 : 0][i] : "");
            eduiItem* item = PropertyBindingAdd(b, eduiItemCreateFloat(0, kColours, 0, Changed, low_, range_, v[i], label));
            if (item) eduiItemSetStep(item, picker_ ? 0.01f : 0.1f);
        }
        // Added after the floats, so items 0 to 2 stay matched to the components and the loops
        // bounded by count_ pass this one by.
        if (picker_) PropertyBindingAdd(b, eduiItemCreate(0, kColours, 0, 0, Pick, "Pick Colour"));
        // Equal copies tell Input that the picker has changed nothing yet.
        for (s32 i = 0; i < 3; ++i) b->values[i] = b->written[i] = v[i];
    }
    void RefreshItems(PropertyBinding* b) override {
        f32 v[3] = {};
        if (!Read(b, v)) return;
        for (s32 i = 0; i < count_ && i < b->itemCount; ++i) eduiItemSetValue(b->items[i], v[i], 0, 0);
    }
    // The colour picker edits the binding's floats: an edit goes to the
    // objects once it shows.
    void Input(PropertyBinding* b, LevelEditorInput*) override {
        if (!picker_) return;
        // written holds what the objects were last given. If the picker moves red from 0.2 to 0.5,
        // values[0] differs from written[0], one write follows, and the copies match again on the
        // next frame.
        if (b->values[0] == b->written[0] && b->values[1] == b->written[1] && b->values[2] == b->written[2]) return;
        Write(b, b->values);
        for (s32 i = 0; i < 3; ++i) b->written[i] = b->values[i];
    }
    static void Changed(eduiMenu*, eduiItem* item, u32) {
        PropertyBinding* b = Of(item);
        if (g_building || !b) return;
        FloatsEditor* e = static_cast<FloatsEditor*>(b->editor);
        f32 v[3] = {};
        // Read afresh so that only the edited component changes and the others keep the first
        // object's present values.
        if (!e->Read(b, v)) return;
        const s32 slot = Slot(b, item);
        if (slot < 0 || slot >= e->count_) return;
        v[slot] = ItemValue(item);
        e->Write(b, v);
        // Keeps both copies in step with the edit, or Input would take it for one made in the
        // picker and write again.
        for (s32 i = 0; i < 3; ++i) b->values[i] = b->written[i] = v[i];
    }
    static void Pick(eduiMenu* menu, eduiItem* item, u32) {
        PropertyBinding* b = Of(item);
        if (!b) return;
        // The picker is given addresses inside the binding, which stay put because the bindings
        // live in a fixed table.
        eduiColourPickerOpen(menu, item, &b->values[0], &b->values[1], &b->values[2], nullptr);
    }

private:
    bool Read(const PropertyBinding* b, f32* v) const {
        alignas(16) u8 buffer[kClassEditorValueSize] = {};
        const s32 n = PropertyBindingGet(b, buffer, (s32)sizeof buffer);
        // The value must reach past the last float: the translation row, 3 floats from byte 48,
        // needs at least 60 bytes.
        if (n < at_ + count_ * 4) return false;
        std::memcpy(v, buffer + at_, (size_t)count_ * 4);
        return true;
    }
    void Write(const PropertyBinding* b, const f32* v) const {
        alignas(16) u8 buffer[kClassEditorValueSize] = {};
        // Reads the whole value first so that the bytes around the floats are kept, such as a
        // matrix's first 48. The whole value, taken from the first object, then goes to every
        // object.
        const s32 n = PropertyBindingGet(b, buffer, (s32)sizeof buffer);
        if (n < at_ + count_ * 4) return;
        std::memcpy(buffer + at_, v, (size_t)count_ * 4);
        PropertyBindingSet(b, buffer, n);
    }
    s32 count_, at_;
    f32 low_, range_;
    bool picker_;
};

// ---- strings ------------------------------------------------------------------

class StringEditor : public EditorPropertyEditor {
public:
    void AddItems(PropertyBinding* b) override {
        eduiItem* item = PropertyBindingAdd(b, eduiItemCreateText(0, kColours, Accepted, b->field->name));
        if (!item) return;
        eduiItemText* t = reinterpret_cast<eduiItemText*>(item);
        // The field's count includes the terminator, so 32 allows 31 characters; a count below 1
        // falls back to the item's own text size, which is also the upper limit.
        const s32 room = b->field->count >= 1 ? b->field->count : EDUI_TEXT_SIZE;
        t->maxLength = (u16)(room - 1 < EDUI_TEXT_SIZE - 1 ? room - 1 : EDUI_TEXT_SIZE - 1);
        RefreshItems(b);
    }
    void RefreshItems(PropertyBinding* b) override {
        // A refresh during typing would overwrite the text being entered.
        if (b->itemCount < 1 || eduiTextEditorOpen()) return;
        char buffer[kClassEditorValueSize] = {};
        if (PropertyBindingGet(b, buffer, (s32)sizeof buffer) <= 0) return;
        // Ends the string even when the field's bytes fill the buffer without a terminator.
        buffer[sizeof buffer - 1] = 0;
        VxStrNCpy(reinterpret_cast<eduiItemText*>(b->items[0])->text, buffer, EDUI_TEXT_SIZE);
    }
    static void Accepted(eduiMenu*, eduiItem* item, u32) {
        PropertyBinding* b = Of(item);
        if (!b) return;
        char buffer[kClassEditorValueSize] = {};
        // The old text is read only for its size, which then limits the copy.
        const s32 n = PropertyBindingGet(b, buffer, (s32)sizeof buffer);
        if (n <= 0) return;
        // Clears the old text, so a shorter new one leaves none of it behind in the field.
        std::memset(buffer, 0, sizeof buffer);
        VxStrNCpy(buffer, reinterpret_cast<eduiItemText*>(item)->text, n);
        PropertyBindingSet(b, buffer, n);
    }
};

// ---- scene object handles ---------------------------------------------------

class SpecialEditor : public EditorPropertyEditor {
public:
    void AddItems(PropertyBinding* b) override {
        PropertyBindingAdd(b, eduiItemCreate(0, kColours, 0, 0, nullptr, b->field->name));
        RefreshItems(b);
    }
    void RefreshItems(PropertyBinding* b) override {
        if (b->itemCount < 1) return;
        VxHSpecial h{};
        char text[96];
        // The name is asked for only when a whole handle was read and its object exists; otherwise
        // the line says "none".
        const char* name = PropertyBindingGet(b, &h, (s32)sizeof h) == (s32)sizeof h && VxSpecialExists(&h)
                               ? VxSpecialGetName(&h)
                               : nullptr;
        std::snprintf(text, sizeof text, "%s: %s", b->field->name ? b->field->name : "", name ? name : "none");
        // Runs every frame, so the name is set only when it differs.
        if (VxStrCmp(b->items[0]->name, text) != 0) eduiItemSetName(b->items[0], text);
    }
};

WholeEditor g_whole;
FloatsEditor g_float(1, 0, -kWide, 2.0f * kWide, false);
FloatsEditor g_vector(3, 0, -kWide, 2.0f * kWide, false);
// Byte 48 is the start of the fourth row: three rows of four 4-byte floats come before it.
FloatsEditor g_translation(3, 48, -kWide, 2.0f * kWide, false);
FloatsEditor g_colour(3, 0, 0.0f, 1.0f, true);
StringEditor g_string;
SpecialEditor g_special;

}  // namespace

EditorPropertyEditor* EditorDefaultPropertyEditor(s32 type) {
    switch (type) {
        case EDITOR_TYPE_CHAR:
        case EDITOR_TYPE_SHORT:
        case EDITOR_TYPE_INT:
        case EDITOR_TYPE_ENUM: return &g_whole;
        case EDITOR_TYPE_FLOAT: return &g_float;
        case EDITOR_TYPE_VUVEC: return &g_vector;
        case EDITOR_TYPE_VUMTX: return &g_translation;
        case EDITOR_TYPE_COLOUR3: return &g_colour;
        case EDITOR_TYPE_STRING: return &g_string;
        case EDITOR_TYPE_SPECIAL: return &g_special;
        // Null means the type has no built-in editor, so callers must test for it.
        default: return nullptr;
    }
}

PropertyBinding* PropertyBindingNew(PropertyWindow* window) {
    for (PropertyBinding& b : g_bindings)
        if (!b.inUse) {
            // Resets the slot, so nothing from an earlier use remains; a null result means the
            // table is full.
            b = PropertyBinding{};
            b.inUse = 1;
            b.window = window;
            return &b;
        }
    return nullptr;
}

PropertyBinding* PropertyBindingAt(u32 index) {
    // Refuses an index beyond the table and a slot not in use, so a released binding's id finds
    // nothing until the slot is taken again.
    return index < (u32)kPropertyBindings && g_bindings[index].inUse ? &g_bindings[index] : nullptr;
}

void PropertyBindingsRelease(PropertyWindow* window) {
    // Frees the slots only; the toolkit items themselves are not destroyed here.
    for (PropertyBinding& b : g_bindings)
        if (b.inUse && b.window == window) b = PropertyBinding{};
}

void PropertyBindingsBuilding(int on) { g_building = on != 0; }

eduiItem* PropertyBindingAdd(PropertyBinding* b, eduiItem* item) {
    if (!b || !item) return nullptr;
    if (b->itemCount >= kPropertyBindingItems) {
        // A binding that is full frees the item at once, as no menu or fold owns it yet.
        eduiItemFree(nullptr, item);
        return nullptr;
    }
    // The subtraction gives the table index, so b must be an element of g_bindings.
    item->id = (u32)(b - g_bindings);
    item->alignment = EDUI_ALIGN_LEFT;
    if (b->fold) eduiItemFoldAdd(b->fold, item);
    else eduiMenuAppendItem(b->menu, item);
    b->items[b->itemCount++] = item;
    return item;
}

void* PropertyBindingObject(const PropertyBinding* b, int i) {
    if (!b || !b->window || i < 0 || i >= b->window->refCount) return nullptr;
    void* o = b->window->refs[i].object;
    // Steps from the window's object down to the nested one that holds the field, one path entry
    // per level. Depth 0 gives the object itself, and a null on the way ends the walk and is
    // returned.
    for (s32 d = 0; o && d < b->depth; ++d) o = b->path[d]->Nested(o);
    return o;
}

s32 PropertyBindingGet(const PropertyBinding* b, void* buffer, s32 size) {
    // The first object stands for all that the window shows. A result of 0 means there was nothing
    // to read.
    void* o = PropertyBindingObject(b, 0);
    if (!o || !b->field) return 0;
    return b->field->Get(o, ClassEditorTypeAt(b->holder->registry, b->field->type), buffer, size);
}

void PropertyBindingSet(const PropertyBinding* b, const void* buffer, s32 size) {
    if (!b || !b->window || !b->field) return;
    const ClassEditorFieldType* t = ClassEditorTypeAt(b->holder->registry, b->field->type);
    // An object whose nested path ends in null is skipped and the rest are still written.
    for (int i = 0; i < b->window->refCount; ++i)
        if (void* o = PropertyBindingObject(b, i)) b->field->Set(o, t, buffer, size);
}
