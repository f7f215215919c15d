#pragma once
// The class editor's registry: the field types, the classes that describe
// themselves to the editors by typed fields with roles, and the access to
// an object's fields through those descriptions (see classregistry.cpp).
//
// How a game class becomes editable (one registration per class, in its own
// file under game/editors/registered/, see editorsinstall.h): describe its
// fields with a table of ClassEditorFieldDesc rows (name, type, offset in
// the object, count, flags: the roles below say which field is the
// object's name, position, orientation, matrix and radius), give it an
// EditorObjectClass that enumerates, creates and deletes its instances, and
// hand both to EditorsRegisterClass in a ClassEditorClassDesc. The class
// editor builds its registry from the registered descriptions when it is
// first initialised.
#include "game/editors/editorpool.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class EditorStream;
class EditorPropertyEditor;
struct LevelEditorInput;
struct eduiMenu;
struct ClassEditorClass;
struct ClassEditorRegistry;

// Table sizes: the live registry's and one read from a file.
constexpr int kClassEditorLiveTypes = 32;
constexpr int kClassEditorLiveClasses = 32;
constexpr int kClassEditorReadTypes = 50;
constexpr int kClassEditorReadClasses = 50;
constexpr int kClassEditorAliases = 10;
constexpr int kClassEditorFieldsMax = 256;          // fields a class may have
constexpr int kClassEditorValueSize = 256;          // a field's value passes through this
constexpr int kClassEditorNameSize = 128;           // names are compared this far
constexpr int kClassEditorTypeNameSize = 256;

// The built-in types, registered in this order; the index is the type word.
enum ClassEditorTypeIndex : s32 {
    EDITOR_TYPE_CHAR = 0,
    EDITOR_TYPE_SHORT = 1,    // one 4-byte word in the file per value
    EDITOR_TYPE_INT = 2,
    EDITOR_TYPE_FLOAT = 3,
    EDITOR_TYPE_VUVEC = 4,    // x, y and z in the file; w is not stored
    EDITOR_TYPE_VUMTX = 5,
    EDITOR_TYPE_ENUM = 6,
    EDITOR_TYPE_STRING = 7,   // a string of at most the field's count in characters
    EDITOR_TYPE_COLOUR3 = 8,
    EDITOR_TYPE_SPECIAL = 9,  // a VxHSpecial, stored as its scene object's name
    EDITOR_TYPES_BUILT_IN = 10,
};

// Class flags.
constexpr u32 CLASS_HAS_NAME = 0x2;
constexpr u32 CLASS_HAS_POSITION = 0x8;
constexpr u32 CLASS_HAS_RADIUS = 0x40;
constexpr u32 CLASS_HAS_MARKED = 0x400000;
constexpr u32 CLASS_COLLECTED = 0x40004a;         // what the fields' flags give the class
constexpr u32 CLASS_MARK_SELECTED = 0x80;         // selected instances get their radius sphere
constexpr u32 CLASS_TYPE_NAMED = 0x4000000;       // every object is written with its type name
constexpr u32 CLASS_DRAW_UNSELECTED = 0x8000000;  // the class draws its unselected instances
constexpr u32 CLASS_NOT_SAVED = 0x10000000;       // left out of normal saves
constexpr u32 CLASS_NOT_LISTED = 0x20000000;      // left out of the show/hide, new and select menus
// Its objects are written inside another class's objects (their extra
// data): the class list names it, it has no object list of its own.
constexpr u32 CLASS_CARRIED = 0x1000000;

// Field flags: the roles, then how the field is saved and copied.
constexpr u32 FIELD_ROLE_FLAGS = 0x1;        // the object's flags word (an Int)
constexpr u32 FIELD_ROLE_NAME = 0x2;         // its name (a String)
constexpr u32 FIELD_ROLE_TYPE_NAME = 0x4;    // its type name (a String)
constexpr u32 FIELD_ROLE_POSITION = 0x8;     // a VuVec, or the translation row of a VuMtx
constexpr u32 FIELD_ROLE_ORIENTATION = 0x10; // a VuMtx, turned by rotating
constexpr u32 FIELD_ROLE_MATRIX = 0x20;      // a VuMtx, scaled by scaling
constexpr u32 FIELD_ROLE_RADIUS = 0x40;      // a Float
constexpr u32 FIELD_MARKED = 0x400000;       // written and read in the marked-only mode
constexpr u32 FIELD_UNSAVED_UNCOPIED = 0x800000;
constexpr u32 FIELD_NOT_COPIED = 0x1000000;
constexpr u32 FIELD_NOT_SAVED = 0x10000000;
constexpr u32 FIELD_NORMAL_SKIP = 0x10800000;  // left out of the normal mode
constexpr u32 FIELD_COPY_SKIP = 0x1800000;     // left out of a copy
constexpr u32 FIELD_BY_POINTER = 0x40000000;   // the object holds a pointer to the value
constexpr u32 FIELD_NESTED = 0x80000000;       // the type word is a class index

// Object flags (the value of the role 0x1 field).
constexpr u32 OBJECT_MARKED = 0x100;
constexpr u32 OBJECT_BIND_BY_NAME = 0x2000000;
constexpr u32 OBJECT_NOT_SAVED = 0x10000000;

// A type's stream handler: count bytes of values at buffer between the
// stream and memory. Reading with a null buffer passes the values over.
typedef int (*ClassEditorStreamFunc)(EditorStream* stream, void* buffer, s32 count);

struct ClassEditorFieldType {
    char* name;
    s32 size;  // bytes; -1 for a string
    ClassEditorStreamFunc stream;
};

// One field of a class. The three operations are virtual so that a class
// can give a field of its own (one that refreshes the object when set).
struct ClassEditorField {
    ClassEditorField* next;
    ClassEditorField* previous;
    s32 type;        // a type index, or a class index when nested
    char* name;
    s32 offset;
    s32 count;       // below 1: the type's own size
    u32 flags;
    EditorPropertyEditor* property;
    u32 spare;

    ClassEditorField() = default;
    virtual ~ClassEditorField() = default;
    // 0: the nested object inside object (the field must be nested).
    virtual void* Nested(void* object) const;
    // 1 and 2: the value's bytes (count, or the type's size) between the
    // object and buffer; the bytes moved, 0 when they do not fit size.
    virtual s32 Get(const void* object, const ClassEditorFieldType* type, void* buffer, s32 size) const;
    virtual s32 Set(void* object, const ClassEditorFieldType* type, const void* buffer, s32 size) const;

    bool IsNested() const { return (flags & FIELD_NESTED) != 0; }
    // Where the value lies in the object, following a value pointer.
    void* ValueAddress(const void* object) const;
};

// What a game class supplies: the walk over its instances and their
// creation and deletion, and the hooks the editors call. Slots 0 to 20.
class EditorObjectClass {
public:
    virtual ~EditorObjectClass() = default;                       // 0
    virtual void Reset() {}                                       // 1: forget every instance
    virtual s32 Count() = 0;                                      // 2
    // 3: the first instance the test answers non-zero for.
    virtual void* FindFirst(int (*test)(void* object, void* user), void* user);
    virtual void* Next(void* after) = 0;                          // 4: null gives the first
    virtual void* Create() { return nullptr; }                    // 5
    virtual void Delete(void*) {}                                 // 6
    virtual void Copied(void*, void*) {}                          // 7: (made, source) after a clone
    virtual void EditFrame(void*, LevelEditorInput*) {}           // 8: each selected object, every frame
    virtual void DrawInstance(void*, int) {}                      // 9: (object, selected)
    virtual void EditingStarts() {}                               // 10
    virtual void EditingEnds() {}                                 // 11
    virtual void Spare12() {}                                     // 12
    virtual void Spare13() {}                                     // 13
    virtual void Rebuild() {}                                     // 14: from the loaded level
    virtual void Refresh() {}                                     // 15: every frame
    // 16: after an object's fields. Reading with a null object (the check
    // of a whole file, or an object not loaded) passes the data over.
    virtual void SerialiseExtra(EditorStream*, void*) {}
    // 17 and 18: from a point or a ray (direction of any length) to the
    // object's position less its radius, never below 0; part 0.
    virtual f32 PointDistance(const VuVec& point, void* object, s32* part);
    virtual f32 RayDistance(const VuVec& origin, const VuVec& direction, void* object, s32* part);
    virtual void AddMenuItems(eduiMenu*) {}                       // 19
    virtual void Spare20() {}                                     // 20

    // The class entry the registration made (set by the registry).
    ClassEditorClass* entry = nullptr;
};

struct ClassEditorClass {
    char* name;
    u32 flags;
    ClassEditorField* first;
    ClassEditorField* last;
    s32 fieldCount;
    EditorObjectClass* object;  // none for a class read from a file
    ClassEditorRegistry* registry;
    s32 index;
};

struct ClassEditorAlias {
    const char* oldName;
    const char* currentName;
};

struct ClassEditorRegistry {
    s32 initialised;
    ClassEditorFieldType* types;
    s32 typeCapacity, typeCount;
    ClassEditorClass* classes;
    s32 classCapacity, classCount;
    ClassEditorAlias aliases[kClassEditorAliases];
    s32 aliasCount;
    u32* spare;  // a table of one word nothing uses
    EditorMemArea* area;  // where fields and names are carved
};

// A class's description for registration. A nested field names the class
// of its value in nested (registered first when it is not yet).
struct ClassEditorClassDesc;
struct ClassEditorFieldDesc {
    const char* name;
    s32 type;
    s32 offset;
    s32 count;
    u32 flags;
    EditorPropertyEditor* property;
    const ClassEditorClassDesc* nested;
};
struct ClassEditorClassDesc {
    const char* name;
    u32 flags;
    const ClassEditorFieldDesc* fields;
    s32 fieldCount;
    EditorObjectClass* object;
};

// The offset of a member in its class, for the field tables of classes
// offsetof does not serve (a class with a VuVec member is not of standard
// layout).
template <typename T, typename M>
s32 ClassEditorOffset(M T::*member) {
    alignas(T) static unsigned char storage[sizeof(T)];
    const T* object = reinterpret_cast<const T*>(storage);
    return (s32)(reinterpret_cast<const unsigned char*>(&(object->*member)) - storage);
}

// A field found by role: the object that holds it (a nested one, perhaps)
// and the field.
struct ClassEditorRoleRef {
    void* object;
    const ClassEditorField* field;
};

// Set-up: the tables carved from the area, 16-byte aligned and zeroed; 0
// when the area is too small.
int ClassEditorRegistryInit(ClassEditorRegistry* registry, EditorMemArea* area, s32 types, s32 classes);
// The ten built-in types, in their order (0 when the table has no room).
int ClassEditorRegisterBuiltInTypes(ClassEditorRegistry* registry);
s32 ClassEditorRegisterType(ClassEditorRegistry* registry, const char* name, s32 size, ClassEditorStreamFunc stream);
// A class from its description: its index, or -1 (with a warning) when the
// table is full, the name is taken or a field does not fit its object.
s32 ClassEditorRegisterClass(ClassEditorRegistry* registry, const ClassEditorClassDesc* desc);
// An empty class entry (a read registry's saved class); fields are appended.
ClassEditorClass* ClassEditorAddClass(ClassEditorRegistry* registry, char* name, u32 flags, EditorObjectClass* object);
// A field appended to the class; the class's flags collect its role bits.
ClassEditorField* ClassEditorAddField(ClassEditorRegistry* registry, ClassEditorClass* cls, s32 type, char* name,
                                      s32 offset, s32 count, u32 flags, EditorPropertyEditor* property);
// An old class name that loads as a current one; 0 when the table is full.
int ClassEditorAddAlias(ClassEditorRegistry* registry, const char* oldName, const char* currentName);
const char* ClassEditorAliasOf(const ClassEditorRegistry* registry, const char* name);
ClassEditorClass* ClassEditorFindClass(const ClassEditorRegistry* registry, const char* name);
ClassEditorClass* ClassEditorClassAt(const ClassEditorRegistry* registry, s32 index);
const ClassEditorFieldType* ClassEditorTypeAt(const ClassEditorRegistry* registry, s32 index);
s32 ClassEditorFindType(const ClassEditorRegistry* registry, const char* name);
// The bytes a field's value takes: its count, else its type's size (0 for
// a nested field or an unknown type).
s32 ClassEditorFieldSize(const ClassEditorRegistry* registry, const ClassEditorField* field);
// Whether a field goes through a stream in the mode (the writer's filter).
bool ClassEditorFieldInMode(u32 fieldFlags, u32 modeWord);

// The first field with the role bit, depth first in field order, going
// into nested fields when asked; 0 when none has it.
int ClassEditorFindRole(const ClassEditorClass* cls, void* object, u32 role, int searchNested,
                        ClassEditorRoleRef* out);
// The value of the role's field; for the position role on a VuMtx field the
// 16 bytes of its translation row. The bytes moved, 0 when there is none.
s32 ClassEditorGetRole(const ClassEditorClass* cls, void* object, u32 role, void* buffer, s32 size);
s32 ClassEditorSetRole(const ClassEditorClass* cls, void* object, u32 role, const void* buffer, s32 size);
// Typed shorthands over the roles (false when the object has none).
bool ClassEditorGetPosition(const ClassEditorClass* cls, void* object, VuVec* out);
bool ClassEditorSetPosition(const ClassEditorClass* cls, void* object, const VxVec& position);
f32 ClassEditorRadius(const ClassEditorClass* cls, void* object);  // 1.0 when it has none
bool ClassEditorGetName(const ClassEditorClass* cls, void* object, char* out, s32 size);
u32 ClassEditorObjectFlags(const ClassEditorClass* cls, void* object);  // 0 when it has none
// Every field that may be copied, from one object to the other, nested
// ones too.
void ClassEditorCopyObject(const ClassEditorClass* cls, void* from, void* to);
// The first object of a named class whose name is the name (without regard
// to case); false when none is.
bool ClassEditorFindObjectByName(const ClassEditorRegistry* registry, const char* name, ClassEditorClass** cls,
                                 void** object);
// Whether the object is still one of its class's instances.
bool ClassEditorIsInstance(const ClassEditorClass* cls, void* object);
