// The editor list file.
//
// The level editor saves what its editors keep of a level into one file, a
// tree of sections (editorstream.cpp):
//
//   "StreamInfo"  int32 version (3)
//   "FileInfo"    int32 save counter, one more at every save
//   "Settings"    float, int32: the level editor's two settings
//   "Editors"     int32 count, then one section per editor, named by it
//
// The class editor's section holds its registry as it was when the file was
// written, so that a later game with changed classes can still read it:
//
//   "TypeList"    int32 count; per type a "Type": name, int32 size
//   "ClassList"   int32 count; per class a "Class": name, [int32 in version
//                 0], then per field list (two in versions 0 to 2, one in 3)
//                 int32 count and per field int32 type, name, int32 offset,
//                 [int32 count, not in version 0], int32 flags
//   "ObjectList"  one per class of the class list, in its order: int32
//                 count; per object int32 flags, the type name when the
//                 object binds by name or the class names its objects by
//                 type, then the object's "Object" section
//
// An "Object" section holds the object's fields in the class's order, each
// through its type's stream handler; a nested field is an "Object" section
// of its own. The class list names the classes whose objects are written
// and every class nested in them; a nested field's type word is the index
// of its class in that list.
//
// Reading maps the saved registry onto the live one by names: a saved class
// through the alias table to a current class, each saved field to the
// current field of the same name. Saved fields no current one matches are
// passed over by the bytes their saved type occupies in the file; current
// fields no saved one matches keep their values.
//
// A file is checked whole before it is read: a dry read parses every
// section and value and changes nothing, and only a file that passes it is
// read into the objects. A damaged file is refused with one warning naming
// it. Main thread only.
#include "game/editors/editorlist.h"

#include <cstring>

#include "game/editors/editorbase.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr int kEditorsMax = 64;
constexpr int kNestDepth = kEditorStreamSections - 3;  // "Editors", the editor, "ObjectList" lie around it

bool ClassInMode(const ClassEditorClass* c, u32 mode) {
    if (!c->object || (c->flags & CLASS_CARRIED)) return false;
    return (mode & EDITOR_MODE_MARKED) ? (c->flags & CLASS_HAS_MARKED) != 0 : (c->flags & CLASS_NOT_SAVED) == 0;
}

bool ObjectInMode(u32 objectFlags, u32 mode) {
    return (mode & EDITOR_MODE_MARKED) ? (objectFlags & OBJECT_MARKED) != 0 : (objectFlags & OBJECT_NOT_SAVED) == 0;
}

bool MayLoad(u32 objectFlags, u32 mode) {
    return (mode & EDITOR_MODE_ALL) || (!(objectFlags & OBJECT_MARKED) && !(mode & EDITOR_MODE_MARKED)) ||
           ((mode & EDITOR_MODE_MARKED) && (objectFlags & OBJECT_MARKED));
}

s32 HandlerCount(const ClassEditorField* f, const ClassEditorFieldType* t) {
    return f->count >= 1 ? f->count : (t && t->size > 0 ? t->size : 0);
}

// ---- writing ----------------------------------------------------------------

void WriteObject(EditorStream* s, const ClassEditorClass* cls, void* object, int depth) {
    if (!s->OpenSection("Object")) return;
    alignas(16) u8 buffer[kClassEditorValueSize];
    for (const ClassEditorField* f = cls->first; f && !s->Failed(); f = f->next) {
        if (!ClassEditorFieldInMode(f->flags, s->modeWord)) continue;
        if (f->IsNested()) {
            const ClassEditorClass* inner = ClassEditorClassAt(cls->registry, f->type);
            if (!inner || depth >= kNestDepth) {
                s->Fail("a nested field has no class or nests too deep");
                return;
            }
            WriteObject(s, inner, f->Nested(object), depth + 1);
            continue;
        }
        const ClassEditorFieldType* t = ClassEditorTypeAt(cls->registry, f->type);
        std::memset(buffer, 0, sizeof buffer);
        f->Get(object, t, buffer, (s32)sizeof buffer);
        if (t && t->stream) t->stream(s, buffer, HandlerCount(f, t));
    }
    if (cls->object && object) cls->object->SerialiseExtra(s, object);
    s->CloseSection();
}

// The classes the class list names: those whose objects are written, then
// every class nested in them. map[live index] = index in the list, -1 none.
int ChooseClasses(const ClassEditorRegistry* live, u32 mode, s32* list, s32* map) {
    int n = 0;
    for (s32 i = 0; i < live->classCount; ++i) map[i] = -1;
    for (s32 i = 0; i < live->classCount; ++i)
        if (ClassInMode(&live->classes[i], mode)) {
            map[i] = n;
            list[n++] = i;
        }
    for (s32 i = 0; i < live->classCount && n > 0; ++i)
        if ((live->classes[i].flags & CLASS_CARRIED) && map[i] < 0) {
            map[i] = n;
            list[n++] = i;
        }
    for (int k = 0; k < n; ++k)
        for (const ClassEditorField* f = live->classes[list[k]].first; f; f = f->next)
            if (f->IsNested() && f->type >= 0 && f->type < live->classCount && map[f->type] < 0) {
                map[f->type] = n;
                list[n++] = f->type;
            }
    return n;
}

// ---- reading ----------------------------------------------------------------

const ClassEditorField* CurrentField(const ClassEditorClass* current, const char* name, u32 mode) {
    if (!current) return nullptr;
    for (const ClassEditorField* f = current->first; f; f = f->next)
        if (f->name && ClassEditorFieldInMode(f->flags, mode) && VxStrICmp(f->name, name) == 0) return f;
    return nullptr;
}

// A saved value no current field takes: passed over by the bytes its saved
// type occupies in the file (a built-in type's handler knows them).
void SkipSaved(EditorStream* s, const ClassEditorRegistry* saved, const ClassEditorRegistry* live,
               const ClassEditorField* f) {
    const ClassEditorFieldType* t = ClassEditorTypeAt(saved, f->type);
    if (!t) {
        s->Fail("a field has an unknown type");
        return;
    }
    const s32 count = f->count >= 1 ? f->count : t->size;
    const ClassEditorFieldType* known = ClassEditorTypeAt(live, ClassEditorFindType(live, t->name));
    if (known && known->stream && (count <= kClassEditorValueSize || known->size < 0)) {
        known->stream(s, nullptr, count > 0 ? count : 0);
        return;
    }
    if (count < 0) {
        s->Fail("a field of unknown size cannot be passed over");
        return;
    }
    s->Skip(1, count);
}

void ReadObject(EditorStream* s, const ClassEditorRegistry* saved, const ClassEditorClass* savedClass,
                const ClassEditorRegistry* live, const ClassEditorClass* current, void* object, int depth) {
    if (!s->OpenSection("Object")) {
        s->Fail("an object has no \"Object\" section");
        return;
    }
    const u32 mode = s->modeWord;
    alignas(16) u8 buffer[kClassEditorValueSize];
    for (const ClassEditorField* sf = savedClass->first; sf && !s->Failed(); sf = sf->next) {
        if (!ClassEditorFieldInMode(sf->flags, mode)) continue;
        const ClassEditorField* cf = sf->name ? CurrentField(current, sf->name, mode) : nullptr;
        if (sf->IsNested()) {
            const ClassEditorClass* innerSaved = ClassEditorClassAt(saved, sf->type);
            if (!innerSaved || depth >= kNestDepth) {
                s->Fail("a nested field has no saved class or nests too deep");
                return;
            }
            const bool match = cf && cf->IsNested();
            const ClassEditorClass* innerCurrent = match ? ClassEditorClassAt(live, cf->type) : nullptr;
            ReadObject(s, saved, innerSaved, live, innerCurrent, match && object ? cf->Nested(object) : nullptr,
                       depth + 1);
            continue;
        }
        if (!cf || cf->IsNested()) {
            SkipSaved(s, saved, live, sf);
            continue;
        }
        const ClassEditorFieldType* t = ClassEditorTypeAt(live, cf->type);
        if (!t || !t->stream) {
            s->Fail("a current field has no type");
            return;
        }
        // What the file does not hold (a vector's w) stays as the object had it.
        std::memset(buffer, 0, sizeof buffer);
        if (object) cf->Get(object, t, buffer, (s32)sizeof buffer);
        if (!t->stream(s, buffer, HandlerCount(cf, t))) break;
        if (object && !s->dryRun) cf->Set(object, t, buffer, (s32)sizeof buffer);
    }
    // The class reads its extra data in the dry run too (with no object),
    // so that a damaged one refuses the file before anything changes.
    if (current && current->object && !s->Failed())
        current->object->SerialiseExtra(s, object && !s->dryRun ? object : nullptr);
    s->CloseSection();
}

void* InstanceNamed(const ClassEditorClass* cls, const char* name) {
    if (!cls || !cls->object || !name) return nullptr;
    char own[kClassEditorNameSize + 1];
    const s32 n = cls->object->Count();
    void* o = cls->object->Next(nullptr);
    for (s32 k = 0; o && k < n; ++k, o = cls->object->Next(o))
        if (ClassEditorGetName(cls, o, own, (s32)sizeof own) && VxStrNICmp(own, name, kClassEditorNameSize) == 0)
            return o;
    return nullptr;
}

void ReadObjectList(EditorStream* s, const ClassEditorRegistry* saved, const ClassEditorClass* savedClass,
                    const ClassEditorRegistry* live) {
    const ClassEditorClass* current = ClassEditorFindClass(live, ClassEditorAliasOf(live, savedClass->name));
    if (!current) return;  // its objects are passed over with the section
    s32 n = 0;
    s->Transfer(&n, 4, 1);
    if (n < 0) {
        s->Fail("an object count is negative");
        return;
    }
    const u32 mode = s->modeWord;
    char name[kClassEditorTypeNameSize];
    for (s32 k = 0; k < n && !s->Failed(); ++k) {
        u32 flags = 0;
        s->Transfer(&flags, 4, 1);
        void* object = nullptr;
        const bool load = !s->dryRun && current->object && MayLoad(flags, mode);
        if (flags & OBJECT_BIND_BY_NAME) {
            s->TransferString(name, (s32)sizeof name);
            if (!s->dryRun && !s->Failed()) object = InstanceNamed(current, name);
        } else if (current->flags & CLASS_TYPE_NAMED) {
            s->TransferString(name, (s32)sizeof name);
            if (load && !s->Failed() && InstanceNamed(current, name)) object = current->object->Create();
        } else if (load) {
            object = current->object->Create();
        }
        ReadObject(s, saved, savedClass, live, current, object, 0);
    }
}

void ReadFieldList(EditorStream* s, ClassEditorRegistry* saved, ClassEditorClass* cls) {
    s32 count = 0;
    s->Transfer(&count, 4, 1);
    if (count < 0 || count > kClassEditorFieldsMax) {
        s->Fail("a class's field count is out of range");
        return;
    }
    for (s32 i = 0; i < count && !s->Failed(); ++i) {
        s32 type = 0, offset = 0, fieldCount = 0;
        u32 flags = 0;
        char* name = nullptr;
        s->Transfer(&type, 4, 1);
        s->TransferRegistryString(&name);
        s->Transfer(&offset, 4, 1);
        if (s->version != 0) s->Transfer(&fieldCount, 4, 1);
        s->Transfer(&flags, 4, 1);
        if (s->Failed()) return;
        if (!ClassEditorAddField(saved, cls, type, name, offset, fieldCount, flags, nullptr))
            s->Fail("no memory is left for the saved fields");
    }
}

}  // namespace

namespace {
// The registries of the read in progress, for objects that a class reads
// inside its own extra data.
const ClassEditorRegistry* g_readSaved = nullptr;
const ClassEditorRegistry* g_readLive = nullptr;
}  // namespace

void EditorSerialiseObject(EditorStream* s, const ClassEditorClass* cls, void* object) {
    if (!s || !cls) return;
    if (!s->Reading()) {
        if (object) WriteObject(s, cls, object, 0);
        return;
    }
    const ClassEditorClass* savedClass = nullptr;
    if (g_readSaved)
        for (s32 i = 0; i < g_readSaved->classCount && !savedClass; ++i)
            if (g_readSaved->classes[i].name &&
                VxStrICmp(ClassEditorAliasOf(g_readLive, g_readSaved->classes[i].name), cls->name) == 0)
                savedClass = &g_readSaved->classes[i];
    if (!savedClass) {
        s->Fail("an object's class is not in the file");
        return;
    }
    ReadObject(s, g_readSaved, savedClass, g_readLive, cls, object, 0);
}

void ClassEditorWriteLists(EditorStream* s, ClassEditorRegistry* live) {
    if (!s || !live || s->Reading()) return;
    if (s->OpenSection("TypeList")) {
        s32 n = live->typeCount;
        s->Transfer(&n, 4, 1);
        for (s32 i = 0; i < n; ++i) {
            if (!s->OpenSection("Type")) break;
            s->TransferString(live->types[i].name, 0);
            s32 size = live->types[i].size;
            s->Transfer(&size, 4, 1);
            s->CloseSection();
        }
        s->CloseSection();
    }
    s32 list[kClassEditorReadClasses], map[kClassEditorReadClasses];
    const s32 n = live->classCount <= kClassEditorReadClasses ? ChooseClasses(live, s->modeWord, list, map) : 0;
    if (live->classCount > kClassEditorReadClasses) s->Fail("more classes than a file may hold");
    if (s->OpenSection("ClassList")) {
        s32 count = n;
        s->Transfer(&count, 4, 1);
        for (s32 k = 0; k < n; ++k) {
            const ClassEditorClass& c = live->classes[list[k]];
            if (!s->OpenSection("Class")) break;
            s->TransferString(c.name, 0);
            s32 fields = c.fieldCount;
            s->Transfer(&fields, 4, 1);
            for (const ClassEditorField* f = c.first; f; f = f->next) {
                s32 type = f->IsNested() ? map[f->type] : f->type;
                s32 offset = f->offset, count2 = f->count;
                u32 flags = f->flags;
                s->Transfer(&type, 4, 1);
                s->TransferString(f->name, 0);
                s->Transfer(&offset, 4, 1);
                s->Transfer(&count2, 4, 1);
                s->Transfer(&flags, 4, 1);
            }
            s->CloseSection();
        }
        s->CloseSection();
    }
    char typeName[kClassEditorTypeNameSize];
    for (s32 k = 0; k < n && !s->Failed(); ++k) {
        const ClassEditorClass& c = live->classes[list[k]];
        if (!s->OpenSection("ObjectList")) break;
        s32 count = 0;
        const bool own = ClassInMode(&c, s->modeWord);
        const s32 instances = own ? c.object->Count() : 0;
        void* o = own ? c.object->Next(nullptr) : nullptr;
        for (s32 i = 0; o && i < instances; ++i, o = c.object->Next(o))
            if (ObjectInMode(ClassEditorObjectFlags(&c, o), s->modeWord)) ++count;
        s->Transfer(&count, 4, 1);
        o = own ? c.object->Next(nullptr) : nullptr;
        for (s32 i = 0; o && i < instances && !s->Failed(); ++i, o = c.object->Next(o)) {
            u32 flags = ClassEditorObjectFlags(&c, o);
            if (!ObjectInMode(flags, s->modeWord)) continue;
            s->Transfer(&flags, 4, 1);
            if ((flags & OBJECT_BIND_BY_NAME) || (c.flags & CLASS_TYPE_NAMED)) {
                typeName[0] = 0;
                const s32 got = ClassEditorGetRole(&c, o, FIELD_ROLE_TYPE_NAME, typeName, (s32)sizeof typeName);
                typeName[got > 0 && got < (s32)sizeof typeName ? got : (s32)sizeof typeName - 1] = 0;
                if (got <= 0) typeName[0] = 0;
                s->TransferString(typeName, (s32)sizeof typeName);
            }
            WriteObject(s, &c, o, 0);
        }
        s->CloseSection();
    }
}

void ClassEditorReadLists(EditorStream* s, ClassEditorRegistry* live) {
    if (!s || !live || !s->Reading()) return;
    ClassEditorRegistry saved;
    if (!ClassEditorRegistryInit(&saved, s->registryArea, kClassEditorReadTypes, kClassEditorReadClasses)) {
        s->Fail("no memory for the saved registry");
        return;
    }
    if (!s->OpenSection("TypeList")) {
        s->Fail("no \"TypeList\"");
        return;
    }
    s32 types = 0;
    s->Transfer(&types, 4, 1);
    if (types < 0 || types > kClassEditorReadTypes) s->Fail("the type count is out of range");
    for (s32 i = 0; i < types && !s->Failed(); ++i) {
        if (!s->OpenSection("Type")) {
            s->Fail("a type has no \"Type\" section");
            break;
        }
        char* name = nullptr;
        s32 size = 0;
        s->TransferRegistryString(&name);
        s->Transfer(&size, 4, 1);
        s->CloseSection();
        if (s->Failed()) break;
        saved.types[saved.typeCount++] = ClassEditorFieldType{name, size, nullptr};
    }
    s->CloseSection();
    if (!s->OpenSection("ClassList")) {
        s->Fail("no \"ClassList\"");
        return;
    }
    s32 classes = 0;
    s->Transfer(&classes, 4, 1);
    if (classes < 0 || classes > kClassEditorReadClasses) s->Fail("the class count is out of range");
    for (s32 i = 0; i < classes && !s->Failed(); ++i) {
        if (!s->OpenSection("Class")) {
            s->Fail("a class has no \"Class\" section");
            break;
        }
        char* name = nullptr;
        s->TransferRegistryString(&name);
        if (s->version == 0) s->Skip(4, 1);
        ClassEditorClass* c = s->Failed() ? nullptr : ClassEditorAddClass(&saved, name, 0, nullptr);
        if (c) {
            const int lists = s->version <= 2 ? 2 : 1;
            for (int l = 0; l < lists && !s->Failed(); ++l) ReadFieldList(s, &saved, c);
        }
        s->CloseSection();
    }
    s->CloseSection();
    for (s32 i = 0; i < saved.classCount && !s->Failed(); ++i) {
        if (!s->OpenSection("ObjectList")) {
            s->Fail("a class has no \"ObjectList\"");
            break;
        }
        g_readSaved = &saved;
        g_readLive = live;
        ReadObjectList(s, &saved, &saved.classes[i], live);
        g_readSaved = g_readLive = nullptr;
        s->CloseSection();
    }
}

void EditorListWrite(EditorStream* s, const EditorListInfo* info, LevelEditorEditor* const* editors, int count) {
    if (!s || s->Reading() || !info) return;
    s32 version = kEditorStreamVersion, counter = info->saveCounter, flag = info->flagSetting;
    f32 setting = info->setting;
    s->version = version;
    if (s->OpenSection("StreamInfo")) {
        s->Transfer(&version, 4, 1);
        s->CloseSection();
    }
    if (s->OpenSection("FileInfo")) {
        s->Transfer(&counter, 4, 1);
        s->CloseSection();
    }
    if (s->OpenSection("Settings")) {
        s->Transfer(&setting, 4, 1);
        s->Transfer(&flag, 4, 1);
        s->CloseSection();
    }
    if (s->OpenSection("Editors")) {
        s32 n = count > 0 ? count : 0;
        s->Transfer(&n, 4, 1);
        for (int i = 0; i < n && !s->Failed(); ++i) {
            if (!editors[i] || !s->OpenSection(editors[i]->Name())) break;
            editors[i]->Serialise(s);
            s->CloseSection();
        }
        s->CloseSection();
    }
}

void EditorListRead(EditorStream* s, EditorListInfo* info, LevelEditorEditor* const* editors, int count) {
    if (!s || !s->Reading()) return;
    EditorListInfo got{0, 1.0f, 1};
    s32 version = -1;
    if (!s->OpenSection("StreamInfo")) {
        s->Fail("no \"StreamInfo\"");
        return;
    }
    s->Transfer(&version, 4, 1);
    s->CloseSection();
    if (version < 0 || version > kEditorStreamVersion) {
        s->Fail("a stream version this game cannot read");
        return;
    }
    s->version = version;
    if (!s->OpenSection("FileInfo")) s->Fail("no \"FileInfo\"");
    s->Transfer(&got.saveCounter, 4, 1);
    s->CloseSection();
    if (!s->OpenSection("Settings")) s->Fail("no \"Settings\"");
    s->Transfer(&got.setting, 4, 1);
    s->Transfer(&got.flagSetting, 4, 1);
    s->CloseSection();
    if (!s->OpenSection("Editors")) {
        s->Fail("no \"Editors\"");
        return;
    }
    s32 n = 0;
    s->Transfer(&n, 4, 1);
    if (n < 0 || n > kEditorsMax) s->Fail("the editor count is out of range");
    char name[kEditorSectionNameSize];
    for (s32 i = 0; i < n && !s->Failed(); ++i) {
        if (!s->OpenAnySection(name, (int)sizeof name)) {
            s->Fail("an editor's section is missing");
            break;
        }
        for (int k = 0; k < count; ++k)
            if (editors[k] && VxStrICmp(editors[k]->Name(), name) == 0) {
                editors[k]->Serialise(s);
                break;
            }
        s->CloseSection();
    }
    s->CloseSection();
    if (info && !s->dryRun && !s->Failed()) *info = got;
}

int EditorListLoadBytes(const char* fileName, const u8* bytes, u32 size, EditorListInfo* info,
                        LevelEditorEditor* const* editors, int count, u8* scratch, u32 scratchSize,
                        EditorMemArea* lasting) {
    const char* name = fileName ? fileName : "(editor list)";
    if (!bytes || !scratch) {
        VX_WARNING("editor list %s: nothing to read; nothing was loaded", name);
        return 0;
    }
    EditorMemArea area{scratch, scratch + scratchSize};
    EditorStream dry(EDITOR_STREAM_READ, const_cast<u8*>(bytes), size);
    dry.dryRun = true;
    dry.registryArea = &area;
    dry.lasting = &area;
    EditorListRead(&dry, nullptr, editors, count);
    if (dry.Failed()) {
        VX_WARNING("editor list %s is damaged (%s); nothing was loaded", name, dry.FailReason());
        return 0;
    }
    area = EditorMemArea{scratch, scratch + scratchSize};
    EditorStream real(EDITOR_STREAM_READ, const_cast<u8*>(bytes), size);
    real.registryArea = &area;
    real.lasting = lasting ? lasting : &area;
    EditorListRead(&real, info, editors, count);
    if (real.Failed()) {
        VX_WARNING("editor list %s: an object's own data did not read (%s)", name, real.FailReason());
        return 0;
    }
    return 1;
}

u32 EditorListSaveBytes(u8* buffer, u32 capacity, const EditorListInfo* info, LevelEditorEditor* const* editors,
                        int count) {
    if (!buffer) return 0;
    EditorStream s(EDITOR_STREAM_WRITE, buffer, capacity);
    EditorListWrite(&s, info, editors, count);
    return s.Failed() ? 0 : s.Written();
}
