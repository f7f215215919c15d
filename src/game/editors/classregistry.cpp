// The class editor's registry.
//
// A class describes itself to the editors by a class entry: a name, flags,
// and a list of typed fields, each naming where its value lives in an
// object (an offset, or a pointer at that offset) and, through its flag
// bits, the role it plays: the object's name, position, orientation, scale
// matrix, radius, flags word. The editors never know a class's own type;
// they pick, show, move and save its objects through these roles. A nested
// field holds an object of another registered class, whose fields are
// searched and saved as part of this one.
//
// The tables are carved from a caller's memory area once: 32 types and 32
// classes for the live registry the class editor builds, 50 of each for a
// registry read back from a file, and 10 aliases from old class names to
// current ones. A class's flags collect the role bits of its fields (name,
// position, radius, marked fields) as they are added. Values go through a
// buffer of 256 bytes: a field larger than that is refused at registration.
// Main thread only.
#include "game/editors/classregistry.h"

#include <cmath>
#include <cstring>
#include <new>

#include "game/editors/editorgeom.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorstream.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// ---- the built-in types' stream handlers ----------------------------------

int StreamBytes(EditorStream* s, void* buffer, s32 count) { return s->Transfer(buffer, 1, count); }

// Each value one 4-byte word whose low two bytes are the value; the high
// bytes are written 0 and not read.
int StreamShort(EditorStream* s, void* buffer, s32 count) {
    // The loop steps through whole 2-byte values, so an odd last byte is passed by. A count of 6
    // moves three values and takes 12 bytes in the stream.
    u8* b = static_cast<u8*>(buffer);
    for (s32 i = 0; i + 2 <= count; i += 2) {
        u32 word = 0;
        if (!s->Reading()) {
            u16 v;
            std::memcpy(&v, b + i, 2);
            word = v;
        }
        if (!s->Transfer(&word, 4, 1)) return 0;
        // The word has left the stream by now even when the buffer is null, so passing values over
        // keeps the stream in step with what follows.
        if (s->Reading() && b) {
            const u16 v = (u16)word;
            std::memcpy(b + i, &v, 2);
        }
    }
    return 1;
}

// Count is in bytes and the transfer wants words: a VuMtx of 64 bytes goes as 16 words, a Colour3
// of 12 as 3.
int StreamWords(EditorStream* s, void* buffer, s32 count) { return s->Transfer(buffer, 4, count / 4); }

// x, y and z of each vector; w stays as the object held it.
int StreamVuVec(EditorStream* s, void* buffer, s32 count) {
    u8* b = static_cast<u8*>(buffer);
    // The step in memory is 16 bytes but each vector moves three words, so a field of 32 bytes
    // takes 24 in the stream.
    for (s32 i = 0; i + 16 <= count; i += 16)
        if (!s->Transfer(b ? b + i : nullptr, 4, 3)) return 0;
    return 1;
}

// The count is the room in characters, handed on as the limit. A count below 1 falls back to the
// 256 bytes of a value buffer.
int StreamString(EditorStream* s, void* buffer, s32 count) {
    return s->TransferString(static_cast<char*>(buffer), count > 0 ? count : kClassEditorValueSize);
}

// A scene object handle as the object's name; read back, the name is looked
// up in the editors' scene list.
int StreamSpecial(EditorStream* s, void* buffer, s32) {
    VxHSpecial* h = static_cast<VxHSpecial*>(buffer);
    char name[kClassEditorNameSize];
    if (!s->Reading()) {
        // A null handle, or one whose scene object does not exist, is written as the null string,
        // so that the stream still holds one string for this field.
        const char* n = h && VxSpecialExists(h) ? VxSpecialGetName(h) : nullptr;
        return s->TransferString(const_cast<char*>(n ? n : kEditorNullString), 0);
    }
    // The name is read before the test for a null handle, because data that is passed over must
    // still be taken from the stream.
    if (!s->TransferString(name, (s32)sizeof name)) return 0;
    if (!h) return 1;
    // Cleared before the look-up, so that the null string or a missing find hook leaves an empty
    // handle and not the one the object held before.
    VxSpecialClear(h);
    if (g_editorScenes.find && VxStrCmp(name, kEditorNullString) != 0 && !g_editorScenes.find(name, h))
        VxSpecialClear(h);
    return 1;
}

struct BuiltIn {
    const char* name;
    s32 size;
    ClassEditorStreamFunc stream;
};
// Registration follows the order of these rows and the resulting index is the type word, so a row
// must stand at the place its EDITOR_TYPE_ value gives. String's size of -1 means that the field
// itself has to bring a count.
const BuiltIn kBuiltIns[EDITOR_TYPES_BUILT_IN] = {
    {"Char", 1, StreamBytes},       {"Short", 2, StreamShort},   {"Int", 4, StreamWords},
    {"Float", 4, StreamWords},      {"VuVec", 16, StreamVuVec},  {"VuMtx", 64, StreamWords},
    {"Enum", 4, StreamWords},       {"String", -1, StreamString}, {"Colour3", 12, StreamWords},
    {"VxHSpecial", (s32)sizeof(VxHSpecial), StreamSpecial},
};

// Carves a copy that includes the terminator. A null text gives an empty string, so a null result
// means that the area had no room.
char* CopyName(EditorMemArea* area, const char* text) {
    const u32 n = (u32)VxStrLen(text ? text : "");
    char* s = static_cast<char*>(EditorMemCarve(area, n + 1, 1, 0));
    if (s) std::memcpy(s, text ? text : "", n + 1);
    return s;
}

// For fields that are not nested: a nested field's type word is a class index and would pick an
// unrelated type here. FindRole returns no nested field, and Copy turns to nested ones before it
// asks for a type.
const ClassEditorFieldType* TypeOf(const ClassEditorClass* cls, const ClassEditorField* f) {
    return cls && cls->registry ? ClassEditorTypeAt(cls->registry, f->type) : nullptr;
}

// Walks the fields in order and goes down into a nested field at its place in the list, so a role
// inside an early nested field wins over the same role in a later plain field. The role bits of
// the nested field itself are not tested. On success out names the inner object, to which the
// field's offset belongs.
bool FindRole(const ClassEditorClass* cls, void* object, u32 role, int nested, ClassEditorRoleRef* out, int depth) {
    // The depth limit ends the walk should classes nest in a circle, which ClassEditorAddField
    // does not check for. A null object comes from a nested field held by a null pointer; the
    // search then goes on with the caller's next field.
    if (!cls || !object || depth > kClassEditorLiveClasses) return false;
    for (const ClassEditorField* f = cls->first; f; f = f->next) {
        if (f->IsNested()) {
            if (!nested) continue;
            const ClassEditorClass* inner = ClassEditorClassAt(cls->registry, f->type);
            if (FindRole(inner, f->Nested(object), role, nested, out, depth + 1)) return true;
            continue;
        }
        if (f->flags & role) {
            out->object = object;
            out->field = f;
            return true;
        }
    }
    return false;
}

// The nested field's class within cls's registry.
const ClassEditorClass* NestedClass(const ClassEditorClass* cls, const ClassEditorField* f) {
    return ClassEditorClassAt(cls->registry, f->type);
}

// Copies field by field through Get and Set, so a field with its own Set gets to act on the
// target. A field held by pointer has its value written to where the target's pointer leads; the
// pointers themselves stay as they are.
void Copy(const ClassEditorClass* cls, void* from, void* to, int depth) {
    if (!cls || !from || !to || depth > kClassEditorLiveClasses) return;
    alignas(16) u8 buffer[kClassEditorValueSize];
    for (const ClassEditorField* f = cls->first; f; f = f->next) {
        // Tested before the nested case, so the flag on a nested field leaves out the whole inner
        // object.
        if (f->flags & FIELD_COPY_SKIP) continue;
        if (f->IsNested()) {
            Copy(NestedClass(cls, f), f->Nested(from), f->Nested(to), depth + 1);
            continue;
        }
        const ClassEditorFieldType* t = TypeOf(cls, f);
        // Get answers 0 for a null value pointer or a field with no usable size, and the target
        // then keeps its own value.
        const s32 n = f->Get(from, t, buffer, (s32)sizeof buffer);
        if (n > 0) f->Set(to, t, buffer, n);
    }
}

}  // namespace

// ---- fields -----------------------------------------------------------------

void* ClassEditorField::ValueAddress(const void* object) const {
    if (!object) return nullptr;
    u8* at = const_cast<u8*>(static_cast<const u8*>(object)) + offset;
    // With this flag the offset leads to a pointer and the result is what it points to. That may
    // be null, which Get and Set take as no value and FindRole and Copy as no object.
    if (flags & FIELD_BY_POINTER) {
        void* p;
        std::memcpy(&p, at, sizeof p);
        return p;
    }
    return at;
}

void* ClassEditorField::Nested(void* object) const { return IsNested() ? ValueAddress(object) : nullptr; }

s32 ClassEditorField::Get(const void* object, const ClassEditorFieldType* type, void* buffer, s32 size) const {
    // Count is in bytes, not elements, and replaces the type's size: a Float field with count 12
    // moves three floats. A String without a count gives -1 here and so moves nothing.
    const s32 n = count >= 1 ? count : (type ? type->size : 0);
    const void* at = ValueAddress(object);
    // A value is moved whole or not at all; a buffer smaller than the field gives 0, not a part of
    // the value.
    if (!at || !buffer || n < 1 || n > size) return 0;
    std::memcpy(buffer, at, (size_t)n);
    if (type && type->size < 0) static_cast<char*>(buffer)[n - 1] = 0;  // a string ends inside its room
    return n;
}

// The buffer must be as large as the field even when the text in it is short: setting a String of
// count 32 from a buffer of 10 bytes returns 0 and leaves the object alone.
s32 ClassEditorField::Set(void* object, const ClassEditorFieldType* type, const void* buffer, s32 size) const {
    const s32 n = count >= 1 ? count : (type ? type->size : 0);
    void* at = ValueAddress(object);
    if (!at || !buffer || n < 1 || n > size) return 0;
    std::memcpy(at, buffer, (size_t)n);
    // The last byte of the room becomes the terminator, so a String of count 32 keeps at most 31
    // characters.
    if (type && type->size < 0) static_cast<char*>(at)[n - 1] = 0;
    return n;
}

// ---- the object class's defaults -----------------------------------------

void* EditorObjectClass::FindFirst(int (*test)(void*, void*), void* user) {
    if (!test) return nullptr;
    // The count is taken once and bounds the walk, which ends there even if Next does not return
    // null. Next is handed the object just tested, so the test must not delete it.
    const s32 n = Count();
    void* o = Next(nullptr);
    for (s32 i = 0; o && i < n; ++i, o = Next(o))
        if (test(o, user)) return o;
    return nullptr;
}

// Measures to the surface of the object's sphere: a point 10 away from an object of radius 3 gives
// 7, and one inside the sphere gives 0. An object without a position gets 1e30, so that it loses
// to any object near by. A class without a radius counts as radius 1.
f32 EditorObjectClass::PointDistance(const VuVec& point, void* object, s32* part) {
    if (part) *part = 0;
    VuVec at;
    if (!ClassEditorGetPosition(entry, object, &at)) return 1e30f;
    const f32 d = Dist(point, at) - ClassEditorRadius(entry, object);
    return d > 0.0f ? d : 0.0f;
}

f32 EditorObjectClass::RayDistance(const VuVec& origin, const VuVec& direction, void* object, s32* part) {
    if (part) *part = 0;
    VuVec at;
    if (!ClassEditorGetPosition(entry, object, &at)) return 1e30f;
    // The distance is that of the position from the ray, less the radius, so a ray passing through
    // the sphere gives 0.
    const f32 d = EditorPointRayDistance(at, origin, direction, nullptr) - ClassEditorRadius(entry, object);
    return d > 0.0f ? d : 0.0f;
}

// ---- the registry -----------------------------------------------------------

int ClassEditorRegistryInit(ClassEditorRegistry* r, EditorMemArea* area, s32 types, s32 classes) {
    if (!r || !area || types < 1 || classes < 1) return 0;
    // Clears the counts and the initialised word first. If a carve then fails, the registry stays
    // uninitialised and the registering functions refuse it.
    std::memset(r, 0, sizeof *r);
    r->types = static_cast<ClassEditorFieldType*>(
        EditorMemCarve(area, (u32)types * (u32)sizeof(ClassEditorFieldType), 16, 1));
    r->classes = static_cast<ClassEditorClass*>(EditorMemCarve(area, (u32)classes * (u32)sizeof(ClassEditorClass), 16, 1));
    r->spare = static_cast<u32*>(EditorMemCarve(area, 16, 16, 1));
    if (!r->types || !r->classes || !r->spare) return 0;
    r->typeCapacity = types;
    r->classCapacity = classes;
    r->area = area;
    r->initialised = 1;
    return 1;
}

// Returns the new type's index. The count goes up only once the name is carved, so a failure
// leaves the table as it was. Names are not checked for doubles; ClassEditorFindType returns the
// first match.
s32 ClassEditorRegisterType(ClassEditorRegistry* r, const char* name, s32 size, ClassEditorStreamFunc stream) {
    if (!r || !r->initialised || r->typeCount >= r->typeCapacity) return -1;
    ClassEditorFieldType& t = r->types[r->typeCount];
    t.name = CopyName(r->area, name);
    if (!t.name) return -1;
    t.size = size;
    t.stream = stream;
    return r->typeCount++;
}

// Call this on a registry that has no types yet, since the fixed type words are right only when
// these rows take the indices from 0 to 9.
int ClassEditorRegisterBuiltInTypes(ClassEditorRegistry* r) {
    for (const BuiltIn& b : kBuiltIns)
        if (ClassEditorRegisterType(r, b.name, b.size, b.stream) < 0) return 0;
    return 1;
}

// The name is kept as the pointer given, not copied, and must live as long as the registry. The
// table does not move, so the returned entry keeps its address. A second class of the same name is
// not refused here; RegisterClass does that.
ClassEditorClass* ClassEditorAddClass(ClassEditorRegistry* r, char* name, u32 flags, EditorObjectClass* object) {
    if (!r || !r->initialised || r->classCount >= r->classCapacity) return nullptr;
    ClassEditorClass& c = r->classes[r->classCount];
    c = ClassEditorClass{name, flags, nullptr, nullptr, 0, object, r, r->classCount};
    ++r->classCount;
    return &c;
}

// Appends at the end, and this order is the one in which searches and copies meet the fields. The
// name pointer is kept, not copied. Type and size are not checked here but in RegisterClass.
ClassEditorField* ClassEditorAddField(ClassEditorRegistry* r, ClassEditorClass* cls, s32 type, char* name,
                                      s32 offset, s32 count, u32 flags, EditorPropertyEditor* property) {
    if (!r || !cls || cls->fieldCount >= kClassEditorFieldsMax) return nullptr;
    void* memory = EditorMemCarve(r->area, (u32)sizeof(ClassEditorField), 16, 1);
    if (!memory) return nullptr;
    // The placement new sets up the virtual functions, which zeroed memory alone would lack, and
    // the empty parentheses zero the members, so that next is null and ends the list.
    ClassEditorField* f = new (memory) ClassEditorField();
    f->type = type;
    f->name = name;
    f->offset = offset;
    f->count = count;
    f->flags = flags;
    f->property = property;
    f->previous = cls->last;
    if (cls->last) cls->last->next = f;
    else cls->first = f;
    cls->last = f;
    ++cls->fieldCount;
    // The field and class bits share their values, so a field with FIELD_ROLE_POSITION (0x8) gives
    // the class CLASS_HAS_POSITION (0x8). The bits of a nested class's own fields are not passed
    // up: a class whose name lies only in an inner object does not get CLASS_HAS_NAME this way.
    cls->flags |= flags & CLASS_COLLECTED;
    return f;
}

namespace {
int g_registerDepth = 0;  // a class nested in itself would never end
s32 RegisterClass(ClassEditorRegistry* r, const ClassEditorClassDesc* d);
}  // namespace

// Counts the depth around RegisterClass, which calls back here for nested fields. A class is
// entered in the table after its nested ones, so a class nested in itself is not found as known
// and goes deeper until the limit. The -1 then makes each level above fail too.
s32 ClassEditorRegisterClass(ClassEditorRegistry* r, const ClassEditorClassDesc* d) {
    if (g_registerDepth >= kClassEditorLiveClasses) {
        VX_WARNING("class editor: \"%s\" nests itself; it is left out", d && d->name ? d->name : "?");
        return -1;
    }
    ++g_registerDepth;
    // The depth must be counted down whatever the result, so RegisterClass's many returns are kept
    // inside this one call.
    const s32 index = RegisterClass(r, d);
    --g_registerDepth;
    return index;
}

namespace {

s32 RegisterClass(ClassEditorRegistry* r, const ClassEditorClassDesc* d) {
    // A class with no fields is accepted, and its field table may then be null.
    if (!r || !r->initialised || !d || !d->name || d->fieldCount < 0 || (d->fieldCount && !d->fields)) return -1;
    if (ClassEditorClass* known = ClassEditorFindClass(r, d->name)) {
        // A class nested in two others is registered once.
        if (known->object == d->object) return known->index;
        VX_WARNING("class editor: a second class \"%s\" is left out", d->name);
        return -1;
    }
    if (d->fieldCount > kClassEditorFieldsMax) {
        VX_WARNING("class editor: \"%s\" has more than %d fields and is left out", d->name, kClassEditorFieldsMax);
        return -1;
    }
    // Nested classes first, so that the field can name their index.
    s32 nestedIndex[kClassEditorFieldsMax];
    // The fields are checked before the class is entered, so a refused class leaves no entry of
    // its own. Nested classes registered on the way stay in the table.
    for (s32 i = 0; i < d->fieldCount; ++i) {
        const ClassEditorFieldDesc& f = d->fields[i];
        nestedIndex[i] = -1;
        if (!(f.flags & FIELD_NESTED)) {
            const ClassEditorFieldType* t = ClassEditorTypeAt(r, f.type);
            // The same size rule as in ClassEditorField::Get, applied ahead of use: a count of 260
            // is too large for the value buffer, and a String without a count comes out as -1. The
            // types must therefore be registered before the classes.
            const s32 bytes = f.count >= 1 ? f.count : (t ? t->size : 0);
            if (!t || bytes < 1 || bytes > kClassEditorValueSize) {
                VX_WARNING("class editor: field %s of \"%s\" has no type or a value of more than %d bytes; "
                           "the class is left out", f.name ? f.name : "?", d->name, kClassEditorValueSize);
                return -1;
            }
            continue;
        }
        nestedIndex[i] = f.nested ? ClassEditorRegisterClass(r, f.nested) : -1;
        if (nestedIndex[i] < 0) {
            VX_WARNING("class editor: nested field %s of \"%s\" has no class; the class is left out",
                       f.name ? f.name : "?", d->name);
            return -1;
        }
    }
    // The collected bits are taken out of the description's flags; ClassEditorAddField sets them
    // from the fields, so they tell what the fields really have.
    ClassEditorClass* c = ClassEditorAddClass(r, CopyName(r->area, d->name), d->flags & ~CLASS_COLLECTED, d->object);
    if (!c || !c->name) {
        VX_WARNING("class editor: no room for class \"%s\"", d->name);
        if (c) --r->classCount;
        return -1;
    }
    for (s32 i = 0; i < d->fieldCount; ++i) {
        const ClassEditorFieldDesc& f = d->fields[i];
        const s32 type = (f.flags & FIELD_NESTED) ? nestedIndex[i] : f.type;
        if (!ClassEditorAddField(r, c, type, CopyName(r->area, f.name), f.offset, f.count, f.flags, f.property)) {
            VX_WARNING("class editor: no room for the fields of \"%s\"", d->name);
            // The nested classes were entered earlier, so this class is the last entry and
            // stepping the count back removes it. ClassEditorClassAt and ClassEditorFindClass stop
            // at the count and no longer see it.
            --r->classCount;
            return -1;
        }
    }
    c->flags |= d->flags & ~CLASS_COLLECTED;
    // Set only once the class is complete. PointDistance and RayDistance read the object's fields
    // through this entry. Registering the same object in another registry would turn the entry to
    // that one.
    if (d->object) d->object->entry = c;
    return c->index;
}

}  // namespace

int ClassEditorAddAlias(ClassEditorRegistry* r, const char* oldName, const char* currentName) {
    if (!r || !oldName || !currentName || r->aliasCount >= kClassEditorAliases) return 0;
    // Both names are kept as pointers and must outlive the registry.
    r->aliases[r->aliasCount++] = ClassEditorAlias{oldName, currentName};
    return 1;
}

// Returns the given pointer itself when there is no alias, so the result can go straight to
// ClassEditorFindClass. One step only: with A to B and B to C listed, A gives B.
const char* ClassEditorAliasOf(const ClassEditorRegistry* r, const char* name) {
    if (!r || !name) return name;
    for (s32 i = 0; i < r->aliasCount; ++i)
        if (VxStrICmp(r->aliases[i].oldName, name) == 0) return r->aliases[i].currentName;
    return name;
}

ClassEditorClass* ClassEditorFindClass(const ClassEditorRegistry* r, const char* name) {
    if (!r || !name) return nullptr;
    for (s32 i = 0; i < r->classCount; ++i)
        if (r->classes[i].name && VxStrICmp(r->classes[i].name, name) == 0) return &r->classes[i];
    return nullptr;
}

ClassEditorClass* ClassEditorClassAt(const ClassEditorRegistry* r, s32 index) {
    return r && index >= 0 && index < r->classCount ? &r->classes[index] : nullptr;
}

const ClassEditorFieldType* ClassEditorTypeAt(const ClassEditorRegistry* r, s32 index) {
    return r && index >= 0 && index < r->typeCount ? &r->types[index] : nullptr;
}

s32 ClassEditorFindType(const ClassEditorRegistry* r, const char* name) {
    if (!r || !name) return -1;
    for (s32 i = 0; i < r->typeCount; ++i)
        if (r->types[i].name && VxStrICmp(r->types[i].name, name) == 0) return i;
    return -1;
}

// A String without a count gives 0 here, not its size of -1.
s32 ClassEditorFieldSize(const ClassEditorRegistry* r, const ClassEditorField* f) {
    if (!f || f->IsNested()) return 0;
    if (f->count >= 1) return f->count;
    const ClassEditorFieldType* t = ClassEditorTypeAt(r, f->type);
    return t && t->size > 0 ? t->size : 0;
}

// The marked mode looks at FIELD_MARKED alone, so a field with both FIELD_MARKED and
// FIELD_NOT_SAVED goes through in that mode and is left out of the normal one. FIELD_NOT_COPIED
// has no part in either.
bool ClassEditorFieldInMode(u32 fieldFlags, u32 modeWord) {
    if (modeWord & EDITOR_MODE_MARKED) return (fieldFlags & FIELD_MARKED) != 0;
    return (fieldFlags & FIELD_NORMAL_SKIP) == 0;
}

// ---- access by role ---------------------------------------------------------

int ClassEditorFindRole(const ClassEditorClass* cls, void* object, u32 role, int searchNested, ClassEditorRoleRef* out) {
    // Searched into a local, so out keeps its content when nothing is found.
    ClassEditorRoleRef found{nullptr, nullptr};
    if (!FindRole(cls, object, role, searchNested, &found, 0)) return 0;
    if (out) *out = found;
    return 1;
}

namespace {

// The class that holds a found field (the search may have gone into a
// nested class).
const ClassEditorClass* HolderOf(const ClassEditorClass* cls, const ClassEditorField* field, int depth = 0) {
    if (!cls || depth > kClassEditorLiveClasses) return nullptr;
    for (const ClassEditorField* f = cls->first; f; f = f->next) {
        if (f == field) return cls;
        if (f->IsNested())
            if (const ClassEditorClass* inner = HolderOf(NestedClass(cls, f), field, depth + 1)) return inner;
    }
    return nullptr;
}

// True when the position lies in a matrix, so that the role's value is 16 bytes of it and not the
// field's 64.
bool TranslationRow(const ClassEditorClass* holder, const ClassEditorField* f, u32 role) {
    return role == FIELD_ROLE_POSITION && holder && f->type == EDITOR_TYPE_VUMTX;
}

}  // namespace

// Searches nested objects as well. The buffer must hold the whole field, except for a position in
// a matrix, where 16 bytes are enough.
s32 ClassEditorGetRole(const ClassEditorClass* cls, void* object, u32 role, void* buffer, s32 size) {
    ClassEditorRoleRef ref;
    if (!ClassEditorFindRole(cls, object, role, 1, &ref)) return 0;
    const ClassEditorClass* holder = HolderOf(cls, ref.field);
    const ClassEditorFieldType* t = TypeOf(holder, ref.field);
    if (TranslationRow(holder, ref.field, role)) {
        alignas(16) VuMtx m;
        if (ref.field->Get(ref.object, t, &m, (s32)sizeof m) != (s32)sizeof m || size < 16) return 0;
        // Elements 12 to 15 are the fourth row, the last 16 of the matrix's 64 bytes.
        std::memcpy(buffer, &m.m[12], 16);
        return 16;
    }
    return ref.field->Get(ref.object, t, buffer, size);
}

s32 ClassEditorSetRole(const ClassEditorClass* cls, void* object, u32 role, const void* buffer, s32 size) {
    ClassEditorRoleRef ref;
    if (!ClassEditorFindRole(cls, object, role, 1, &ref)) return 0;
    const ClassEditorClass* holder = HolderOf(cls, ref.field);
    const ClassEditorFieldType* t = TypeOf(holder, ref.field);
    if (TranslationRow(holder, ref.field, role)) {
        alignas(16) VuMtx m;
        // The whole matrix is read first, so that writing it back leaves the other three rows as
        // they were and a field's own Set receives a complete value.
        if (ref.field->Get(ref.object, t, &m, (s32)sizeof m) != (s32)sizeof m || size < 16) return 0;
        std::memcpy(&m.m[12], buffer, 16);
        // Reports the 16 bytes the caller handed over, not the 64 written.
        return ref.field->Set(ref.object, t, &m, (s32)sizeof m) ? 16 : 0;
    }
    return ref.field->Set(ref.object, t, buffer, size);
}

bool ClassEditorGetPosition(const ClassEditorClass* cls, void* object, VuVec* out) {
    alignas(16) u8 b[kClassEditorValueSize];
    // Asks for 12 bytes, not 16, so a position stored as three plain floats is accepted too. On
    // failure out is not written.
    if (ClassEditorGetRole(cls, object, FIELD_ROLE_POSITION, b, (s32)sizeof b) < 12) return false;
    f32 xyz[3];
    std::memcpy(xyz, b, sizeof xyz);
    *out = VuVec(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool ClassEditorSetPosition(const ClassEditorClass* cls, void* object, const VxVec& position) {
    ClassEditorRoleRef ref;
    if (!ClassEditorFindRole(cls, object, FIELD_ROLE_POSITION, 1, &ref)) return false;
    // The fourth word (w, or the matrix's last column) stays as it was.
    alignas(16) u8 b[kClassEditorValueSize];
    // The current value is read for its size as well: the same n goes back to ClassEditorSetRole,
    // 16 for a VuVec or a matrix row, with the first 12 bytes replaced.
    const s32 n = ClassEditorGetRole(cls, object, FIELD_ROLE_POSITION, b, (s32)sizeof b);
    if (n < 12) return false;
    std::memcpy(b, &position, 12);
    return ClassEditorSetRole(cls, object, FIELD_ROLE_POSITION, b, n) > 0;
}

f32 ClassEditorRadius(const ClassEditorClass* cls, void* object) {
    f32 r = 0.0f;
    // The default of 1.0 also stands in for an infinite or NaN radius. Zero and negative values
    // are returned as stored.
    if (ClassEditorGetRole(cls, object, FIELD_ROLE_RADIUS, &r, (s32)sizeof r) != (s32)sizeof r || !std::isfinite(r))
        return 1.0f;
    return r;
}

bool ClassEditorGetName(const ClassEditorClass* cls, void* object, char* out, s32 size) {
    if (!out || size < 1) return false;
    out[0] = 0;
    char b[kClassEditorValueSize];
    const s32 n = ClassEditorGetRole(cls, object, FIELD_ROLE_NAME, b, (s32)sizeof b);
    if (n < 1) return false;
    // Get ends a String itself, but a name kept in a Char field may fill its count without a
    // terminator. One of 32 bytes gets it at b[32]; one of 256 loses its last character.
    b[n < (s32)sizeof b ? n : (s32)sizeof b - 1] = 0;
    VxStrNCpy(out, b, size);
    out[size - 1] = 0;
    return true;
}

u32 ClassEditorObjectFlags(const ClassEditorClass* cls, void* object) {
    u32 flags = 0;
    if (ClassEditorGetRole(cls, object, FIELD_ROLE_FLAGS, &flags, (s32)sizeof flags) != (s32)sizeof flags) return 0;
    return flags;
}

void ClassEditorCopyObject(const ClassEditorClass* cls, void* from, void* to) { Copy(cls, from, to, 0); }

// Goes through the classes in table order and the instances in the order of Next, so of two
// objects with one name the earlier is found. The outputs are written only on success.
bool ClassEditorFindObjectByName(const ClassEditorRegistry* r, const char* name, ClassEditorClass** cls, void** object) {
    if (!r || !name) return false;
    // One byte more than the compared length, so a name of 128 characters is compared in full and
    // still has its terminator.
    char own[kClassEditorNameSize + 1];
    for (s32 i = 0; i < r->classCount; ++i) {
        ClassEditorClass* c = &r->classes[i];
        // Classes read from a file have no object to enumerate them, and those without
        // CLASS_HAS_NAME are passed by without a walk.
        if (!(c->flags & CLASS_HAS_NAME) || !c->object) continue;
        const s32 n = c->object->Count();
        void* o = c->object->Next(nullptr);
        for (s32 k = 0; o && k < n; ++k, o = c->object->Next(o)) {
            if (!ClassEditorGetName(c, o, own, (s32)sizeof own)) continue;
            if (VxStrNICmp(own, name, kClassEditorNameSize) == 0) {
                if (cls) *cls = c;
                if (object) *object = o;
                return true;
            }
        }
    }
    return false;
}

// Compares addresses and never reads through the pointer, so it can be asked about an object that
// may have been deleted. A new instance at the same address counts as the old one. The cost is a
// walk over the class's instances.
bool ClassEditorIsInstance(const ClassEditorClass* cls, void* object) {
    if (!cls || !cls->object || !object) return false;
    const s32 n = cls->object->Count();
    void* o = cls->object->Next(nullptr);
    for (s32 k = 0; o && k < n; ++k, o = cls->object->Next(o))
        if (o == object) return true;
    return false;
}
