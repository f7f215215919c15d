// Editor special objects (see editorspecial.h).
#include "game/editors/editorspecial.h"

#include <cstring>
#include <new>
#include <vector>

#include "game/editors/classedit.h"
#include "game/editors/editorservices.h"
#include "game/editors/leveleditor.h"
#include "game/shell/levelrecord.h"
#include "gameapi/edtools/edui.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The first g_sceneCount entries are in use. A shorter list leaves old pointers behind it, so
// loops must stop at g_sceneCount, not at EDITOR_SCENE_LIST.
VxScene* g_scenes[EDITOR_SCENE_LIST] = {};
int g_sceneCount = 0;

EditorPool* Pool() { return TheClassEditor().Pool(); }

VxVec Translation(const VuMtx& m) { return {m.m[12], m.m[13], m.m[14]}; }

// A named object of a loaded scene.
class SceneObject final : public EditorSpecialObject {
public:
    // Equal to the wrapper's position in g_wrappers, so Next can go on from a wrapper without
    // searching for it.
    s32 index = 0;  // its place among the wrappers

    // A missing name comes back as an empty string, so Passes and Take can use the result without
    // a null check.
    const char* Name() const override {
        const char* n = VxSpecialGetName(&handle);
        return n ? n : "";
    }
    void SetName(const char*) override {}
    int Visible() const override { return VxSpecialIsVisible(&handle); }
    // Writes the scene object and the copy together; otherwise the next Sync would see a
    // difference and put the old value back.
    void SetVisible(int on) override { VxSpecialSetVisible(&handle, on), visible = on ? 1 : 0; }
    const VuMtx* BaseMatrix() const override { return VxSpecialGetMatrix(&handle); }
    void SetBaseMatrix(const VuMtx& m) override { VxSpecialSetBaseMatrix(&handle, &m); }
    // The animated matrix wins over the object's own one. Both may be missing, so Draw, Sync and
    // Take test the result for null.
    const VuMtx* WorldMatrix() const override {
        const VuMtx* m = VxSpecialGetAnimMatrix(&handle);
        return m ? m : VxSpecialGetMatrix(&handle);
    }
    void SetWorldMatrix(const VuMtx& m) override { VxSpecialSetMatrix(&handle, &m), world = m; }
    VxVec BasePosition() const override {
        VxVec p{0, 0, 0};
        VxSpecialGetBasePosition(&handle, &p);
        return p;
    }
    void SetExtra(const f32*) override {}
    VxVec Position() const override {
        VxVec p{0, 0, 0};
        VxSpecialGetPosition(&handle, &p);
        return p;
    }
    // The new place also goes into the translation part of the copy, or the next Sync would find
    // the copy different and move the object back.
    void SetPosition(const VxVec& p) override {
        VxSpecialSetPosition(&handle, &p);
        world.m[12] = p.x, world.m[13] = p.y, world.m[14] = p.z;
    }
    void Draw() const override {
        if (const VuMtx* m = WorldMatrix()) VxSpecialDraw(&handle, m);
    }
    // The copy the editor may have changed goes to the scene object.
    void Sync() override {
        // The copy wins over the scene here. Matrices are compared byte for byte, so an untouched
        // one causes no write, and visibility is compared as true or false, so different non-zero
        // values count as equal. An object without a matrix keeps its place.
        const VuMtx* m = WorldMatrix();
        if (m && std::memcmp(m, &world, sizeof world) != 0) SetWorldMatrix(world);
        if ((Visible() != 0) != (visible != 0)) SetVisible(visible);
    }
    // The copy from the scene object.
    void Take() {
        // The copy holds at most 31 characters; the last byte is set by hand so that a longer
        // scene name still ends in a zero.
        VxStrNCpy(name, Name(), EDITOR_SPECIAL_NAME - 1);
        name[EDITOR_SPECIAL_NAME - 1] = 0;
        if (const VuMtx* m = WorldMatrix()) world = *m;
        visible = Visible() ? 1 : 0;
    }
};

// An object the user made: its own name, matrices, extra words and flag.
class CreatedObject final : public EditorSpecialObject {
public:
    // Links of the list from g_first to g_last, kept in order of creation, which is also the order
    // in which Next hands the objects out.
    CreatedObject* next = nullptr;
    CreatedObject* previous = nullptr;
    // The base matrix and the extra words have no entry in kFields, so a field copy misses them;
    // Clone and Copied carry them over by hand.
    VuMtx base = VxMtxIdentity;
    f32 extra[4] = {0, 0, 0, 0};

    const char* Name() const override { return name; }
    // The whole buffer is cleared first, so no bytes of a longer old name stay behind a shorter
    // one. For that reason text must not point into this object's own name. Null gives an empty
    // name, and anything past 31 characters is cut.
    void SetName(const char* text) override {
        std::memset(name, 0, sizeof name);
        if (text) std::memcpy(name, text, strnlen(text, EDITOR_SPECIAL_NAME - 1));
    }
    int Visible() const override { return visible; }
    void SetVisible(int on) override { visible = on ? 1 : 0; }
    const VuMtx* BaseMatrix() const override { return &base; }
    void SetBaseMatrix(const VuMtx& m) override { base = m; }
    const VuMtx* WorldMatrix() const override { return &world; }
    void SetWorldMatrix(const VuMtx& m) override { world = m; }
    VxVec BasePosition() const override { return Translation(base); }
    void SetExtra(const f32* words) override { std::memcpy(extra, words, sizeof extra); }
    // The position is the first three extra words, not the translation of world: after SetExtra
    // with 4, 5, 6, 7 it is (4, 5, 6). Draw uses world, so SetPosition does not move what is
    // drawn.
    VxVec Position() const override { return {extra[0], extra[1], extra[2]}; }
    void SetPosition(const VxVec& p) override { extra[0] = p.x, extra[1] = p.y, extra[2] = p.z; }
    void Draw() const override { VxSpecialDraw(&handle, &world); }
    EditorSpecialObject* Clone() const override;
};

// Holds pointers only; the wrappers themselves live in blocks of the editor pool and are destroyed
// by FreeWrappers.
std::vector<SceneObject*> g_wrappers;
CreatedObject* g_first = nullptr;
CreatedObject* g_last = nullptr;
int g_createdCount = 0;
EditorSpecialClass g_class;

// Builds the object in a pool block and appends it to the list. Returns null, with the list
// unchanged, when there is no pool or no memory left.
CreatedObject* NewCreated(int classId) {
    EditorPool* pool = Pool();
    void* block = pool ? EditorPoolAlloc(pool, sizeof(CreatedObject), 1) : nullptr;
    if (!block) return nullptr;
    CreatedObject* o = new (block) CreatedObject();
    o->classId = classId;
    o->created = 1;
    o->previous = g_last;
    if (g_last) g_last->next = o;
    else g_first = o;
    g_last = o;
    ++g_createdCount;
    return o;
}

// Unlinks the object while its links can still be read, then destroys it and gives the block back
// with the size it was allocated with. Without a pool the block is just dropped.
void FreeCreated(CreatedObject* o) {
    if (o->previous) o->previous->next = o->next;
    else g_first = o->next;
    if (o->next) o->next->previous = o->previous;
    else g_last = o->previous;
    --g_createdCount;
    o->~CreatedObject();
    if (Pool()) EditorPoolFree(Pool(), o, sizeof(CreatedObject));
}

// Pointers to wrappers taken earlier are dead after this call, so a walk must not continue across
// a Reset or Rebuild.
void FreeWrappers() {
    for (SceneObject* w : g_wrappers) {
        w->~SceneObject();
        if (Pool()) EditorPoolFree(Pool(), w, sizeof(SceneObject));
    }
    g_wrappers.clear();
}

// An empty filter passes everything; otherwise the filter may stand anywhere in the name, in any
// case: "lamp" keeps "Lamp01" and "streetLAMP" and drops "door". Created objects are not tested
// against it.
bool Passes(const SceneObject* w) {
    if (!g_class.filter[0]) return true;
    return VxStrIStr(w->Name(), g_class.filter) != nullptr;
}

// Whether an instance of the class is a created object (its own flag: the
// walk stays one step a step).
bool IsCreated(const void* object) {
    // The void pointer is read as an EditorSpecialObject, so whoever hands out an instance must
    // convert it to that base first, as Next and Create do.
    return object && static_cast<const EditorSpecialObject*>(object)->created != 0;
}

// The item ids are those given in AddMenuItems: 0 for solid, 1 for wire and 2, the remaining case,
// for owned.
void OnToggle(eduiMenu*, eduiItem* item, u32) {
    const s32 on = (item->flags & EDUI_ITEM_TICKED) ? 1 : 0;
    if (item->id == 0) g_class.showHiddenSolid = on;
    else if (item->id == 1) g_class.showHiddenWire = on;
    else g_class.showOwned = on;
}

const u32 kMenuColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};

}  // namespace

// Falls back to 1 when there is no bounding sphere or its radius is not positive, so the wire
// sphere of DrawCreated still has a size.
f32 EditorSpecialObject::Radius() const {
    VxVec centre;
    f32 r = 0.0f;
    return VxSpecialGetBoundingSphere(&handle, &centre, &r) && r > 0.0f ? r : 1.0f;
}

void EditorSpecialObject::DrawWith(const VuMtx& m) const { VxSpecialDraw(&handle, &m); }

// The field copy needs the registered class entry; the base matrix, extra words and name are then
// set directly. The name must be in place before UniqueName changes it, so that "crate" becomes
// "crate01".
EditorSpecialObject* CreatedObject::Clone() const {
    CreatedObject* o = NewCreated(classId);
    if (!o) return nullptr;
    if (g_class.entry) ClassEditorCopyObject(g_class.entry, const_cast<CreatedObject*>(this), o);
    o->base = base;
    std::memcpy(o->extra, extra, sizeof extra);
    o->SetName(name);
    TheClassEditor().UniqueName(o->name, EDITOR_SPECIAL_NAME);
    return o;
}

EditorSpecialClass& TheSpecialClass() { return g_class; }

// Must run while the pool is still there if the memory is to go back to it. FreeCreated moves
// g_first on, which ends the loop.
void EditorSpecialClass::Reset() {
    FreeWrappers();
    while (g_first) FreeCreated(g_first);
}

// Ignores the name filter, so it can be larger than the number of objects a walk with Next
// returns.
s32 EditorSpecialClass::Count() { return (s32)g_wrappers.size() + g_createdCount; }

// Scene wrappers that pass the filter come first, then the created objects. The walk keeps no
// state but the object passed in, which must still exist. With "Lamp01", "streetLAMP", "door" and
// the filter "lamp", the third call passes over "door" and returns the first created object.
void* EditorSpecialClass::Next(void* after) {
    size_t i = 0;
    if (after) {
        ++walkSteps;
        EditorSpecialObject* o = static_cast<EditorSpecialObject*>(after);
        // Tested before the cast below, because a created object has no index to read.
        if (IsCreated(after)) return static_cast<EditorSpecialObject*>(static_cast<CreatedObject*>(o)->next);
        i = (size_t)static_cast<SceneObject*>(o)->index + 1;
    }
    for (; i < g_wrappers.size(); ++i) {
        ++walkSteps;
        if (Passes(g_wrappers[i])) return static_cast<EditorSpecialObject*>(g_wrappers[i]);
    }
    return static_cast<EditorSpecialObject*>(g_first);
}

void* EditorSpecialClass::Create() {
    CreatedObject* o = NewCreated(entry ? entry->index : -1);
    if (o) o->SetName("object");
    return static_cast<EditorSpecialObject*>(o);
}

// Scene wrappers are left alone; they go when FreeWrappers runs.
void EditorSpecialClass::Delete(void* object) {
    if (IsCreated(object)) FreeCreated(static_cast<CreatedObject*>(static_cast<EditorSpecialObject*>(object)));
}

// The fields came over with the copy (the name too, which the class
// editor's set-up then makes unique); a created source also hands on what
// no field reaches, its base matrix and extra words.
void EditorSpecialClass::Copied(void* made, void* source) {
    // Both sides must be created objects, since a scene wrapper has neither member. A copy of a
    // scene object therefore keeps the identity base matrix and zero extra words.
    if (!made || !source || !IsCreated(made) || !IsCreated(source)) return;
    CreatedObject* m = static_cast<CreatedObject*>(static_cast<EditorSpecialObject*>(made));
    const CreatedObject* s = static_cast<const CreatedObject*>(static_cast<const EditorSpecialObject*>(source));
    m->base = s->base;
    std::memcpy(m->extra, s->extra, sizeof m->extra);
}

// Hands a scene object's edited copy to the scene. Created objects inherit the empty Sync, since
// their copy is the object itself.
void EditorSpecialClass::EditFrame(void* object, LevelEditorInput*) {
    if (object) static_cast<EditorSpecialObject*>(object)->Sync();
}

void EditorSpecialClass::DrawInstance(void* object, int selected) {
    (void)object, (void)selected;  // scene objects draw with their scenes, created ones below
}

// Makes the wrappers afresh from the scene list and leaves created objects as they are. Without a
// current level the list set earlier stays in use.
void EditorSpecialClass::Rebuild() {
    FreeWrappers();
    if (g_currentLevel) EditorSceneListSet(g_currentLevel->scenes, LEVEL_SCENES);
    EditorPool* pool = Pool();
    if (!pool) return;
    for (int s = 0; s < g_sceneCount; ++s) {
        const s32 n = VxSceneGetSpecialCount(g_scenes[s]);
        for (s32 i = 0; i < n; ++i) {
            void* block = EditorPoolAlloc(pool, sizeof(SceneObject), 1);
            // Running out of memory ends the rebuild early; the wrappers made so far stay valid,
            // with indices that still match their places.
            if (!block) return;
            SceneObject* w = new (block) SceneObject();
            w->classId = entry ? entry->index : -1;
            w->objectFlags = EDITOR_SPECIAL_SCENE_FLAGS;
            w->index = (s32)g_wrappers.size();
            VxSpecialGetByIndex(&w->handle, g_scenes[s], i);
            // Needs the handle from the line above. Without this first copy, the next Sync would
            // write the default identity matrix over the scene object's own.
            w->Take();
            g_wrappers.push_back(w);
        }
    }
}

void EditorSpecialClass::AddMenuItems(eduiMenu* menu) {
    if (!menu) return;
    auto add = [menu](eduiItem* item) {
        if (item) eduiMenuAppendItem(menu, item);
    };
    add(eduiItemCreateSeparator(0, kMenuColours));
    add(eduiItemCreateToggle(0, kMenuColours, showHiddenSolid, 0, OnToggle, "Show Hidden Solid"));
    add(eduiItemCreateToggle(1, kMenuColours, showHiddenWire, 0, OnToggle, "Show Hidden Wire"));
    add(eduiItemCreateToggle(2, kMenuColours, showOwned, 0, OnToggle, "Show Owned Obj"));
}

// Visible objects are drawn whether or not the level editor is active; hidden ones only while it
// is. If both hidden options are on, solid wins and no sphere is drawn.
void EditorSpecialClass::DrawCreated(int levelEditorActive) {
    for (const CreatedObject* o = g_first; o; o = o->next) {
        if (o->Visible()) o->Draw();
        else if (showHiddenSolid && levelEditorActive) o->Draw();
        else if (showHiddenWire && levelEditorActive) {
            EditorDrawBegin(0);
            // Where the object is drawn: its world matrix is what the
            // editors move.
            EditorDrawSphere(Translation(*o->WorldMatrix()), o->Radius(), 0x80808080u);
            EditorDrawEnd();
        }
    }
}

// Null entries are skipped and the rest packed together: {A, null, B} gives A, B and a count of 2.
// Scenes beyond EDITOR_SCENE_LIST are dropped, and a null list empties it.
void EditorSceneListSet(VxScene* const* scenes, int count) {
    g_sceneCount = 0;
    for (int i = 0; i < count && g_sceneCount < EDITOR_SCENE_LIST; ++i)
        if (scenes && scenes[i]) g_scenes[g_sceneCount++] = scenes[i];
}

int EditorSceneListCount() { return g_sceneCount; }

// The handle is cleared before the search. If several scenes hold the name, the first one in list
// order wins.
int EditorSceneFind(const char* name, VxHSpecial* out) {
    if (!out) return 0;
    VxSpecialClear(out);
    for (int i = 0; i < g_sceneCount; ++i)
        if (VxSpecialFind(g_scenes[i], out, name)) return 1;
    return 0;
}

int EditorSpecialCreatedCount() { return g_createdCount; }
int EditorSpecialWrapperCount() { return (int)g_wrappers.size(); }

namespace {
// The offsets are into the EditorSpecialObject base and reach the editable copy; for a scene
// object an edit takes effect when EditFrame calls Sync.
const ClassEditorFieldDesc kFields[] = {
    // A clone is a created object of its own (flags 0), never a scene
    // object's binding: the flags are not copied.
    {"Flags", EDITOR_TYPE_INT, ClassEditorOffset(&EditorSpecialObject::objectFlags), 0,
     FIELD_ROLE_FLAGS | FIELD_NOT_SAVED | FIELD_NOT_COPIED, nullptr, nullptr},
    {"Name", EDITOR_TYPE_STRING, ClassEditorOffset(&EditorSpecialObject::name), EDITOR_SPECIAL_NAME, FIELD_ROLE_NAME,
     nullptr, nullptr},
    {"Object", EDITOR_TYPE_SPECIAL, ClassEditorOffset(&EditorSpecialObject::handle), 0, 0, nullptr, nullptr},
    {"Matrix", EDITOR_TYPE_VUMTX, ClassEditorOffset(&EditorSpecialObject::world), 0,
     FIELD_ROLE_POSITION | FIELD_ROLE_ORIENTATION | FIELD_ROLE_MATRIX, nullptr, nullptr},
    {"Visible", EDITOR_TYPE_INT, ClassEditorOffset(&EditorSpecialObject::visible), 0, 0, nullptr, nullptr},
};
}  // namespace

const ClassEditorClassDesc g_editorSpecialClassDesc = {"SpecialObject", CLASS_MARK_SELECTED, kFields,
                                                       (s32)(sizeof kFields / sizeof kFields[0]), &g_class};
