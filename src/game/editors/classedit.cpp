// The class editor's state and the operations its tools and transform
// modes use: the selection, picking, snapping, creating, cloning and
// deleting objects, unique names, framing the camera on the selection.
//
// The class editor is one class in two files: this one (the floor the tools
// and modes stand on) and classeditor.cpp (its frame, draw and menus, which
// run the tools and modes); classeditor.cpp has no header of its own.
//
// Objects are named by references {class, object, part}; the selection is a
// list of such entries taken from the editor pool. A class is shown while
// its bit of the show mask is set (bit i for class i of the registry;
// classes past the 32nd are always shown). Main thread only.
#include "game/editors/classedit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/editors/editorgeom.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorworld.h"
#include "game/editors/leveleditor.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// Keeps the class editor's selection as a doubly linked list of pool entries and carries out edits
// on the objects it names. Picking yields a reference, SelectionChange turns a reference into an
// entry, and cloning, deleting and framing work from that list. Selection and hover hold bare
// object pointers, so DeleteSelected drops them before the object goes, and SelectionUpkeep drops
// those whose object is no longer an instance. Classes wait in a fixed list until
// ClassEditorRegisterPending feeds them into a registry. SetSnapCast has to set the cast before
// Snap can use it.
const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};

// Takes an entry from the pool with its links unset; Append has to set them. Returns null when the
// pool gives none, and SelectionChange then leaves the object unselected.
ClassEditorSelection* NewEntry(EditorPool* pool, const EditorObjectRef& r) {
    ClassEditorSelection* e =
        static_cast<ClassEditorSelection*>(EditorPoolAlloc(pool, (u32)sizeof(ClassEditorSelection), 1));
    if (!e) return nullptr;
    e->cls = r.cls;
    e->object = r.object;
    e->part = r.part;
    return e;
}

// The menu is not destroyed from inside its own callback: confirmClose only marks it as done, and
// CloseDeleteConfirm does the destroying.
void ConfirmYes(eduiMenu*, eduiItem*, u32) {
    ClassEditor& ce = TheClassEditor();
    ce.DeleteSelected();
    ce.confirmClose = 1;
}

void ConfirmNo(eduiMenu*, eduiItem*, u32) { TheClassEditor().confirmClose = 1; }
void ConfirmBack(eduiMenu*, eduiMenu*) { TheClassEditor().confirmClose = 1; }

// The number of decimal digits at the end of a name.
s32 TrailingDigits(const char* name, s32 length) {
    s32 n = 0;
    while (n < length && name[length - 1 - n] >= '0' && name[length - 1 - n] <= '9') ++n;
    return n;
}

}  // namespace

namespace {

const ClassEditorClassDesc* g_registered[kClassEditorLiveClasses];
int g_registeredCount = 0;
ClassEditorAlias g_aliases[kClassEditorAliases];
int g_aliasCount = 0;

}  // namespace

// Only the pointer is kept, so the description must live at least until ClassEditorRegisterPending
// has run. The same description given twice takes two places.
int EditorsRegisterClass(const ClassEditorClassDesc* desc) {
    if (!desc || g_registeredCount >= kClassEditorLiveClasses) return 0;
    g_registered[g_registeredCount++] = desc;
    return 1;
}

int EditorsRegisterClassAlias(const char* oldName, const char* currentName) {
    if (!oldName || !currentName || g_aliasCount >= kClassEditorAliases) return 0;
    g_aliases[g_aliasCount++] = ClassEditorAlias{oldName, currentName};
    return 1;
}

int EditorsRegisteredClassCount() { return g_registeredCount; }

// Only the counts are reset; the old array contents stay, out of reach, until new registrations
// overwrite them.
void EditorsRegisteredClassesClear() {
    g_registeredCount = 0;
    g_aliasCount = 0;
}

// The registered classes and aliases into the class editor's registry.
void ClassEditorRegisterPending(ClassEditorRegistry* registry) {
    // The pending lists are read but not emptied, so they can fill another registry later.
    for (int i = 0; i < g_registeredCount; ++i) ClassEditorRegisterClass(registry, g_registered[i]);
    for (int i = 0; i < g_aliasCount; ++i)
        ClassEditorAddAlias(registry, g_aliases[i].oldName, g_aliases[i].currentName);
}

// Appends at the end, and the first tool added becomes the current one. The tool must not be in
// the list already, since its links are overwritten here, and it must outlive its place in the
// list because only the pointer is held.
void ClassEditor::AddTool(EditorTool* tool) {
    if (!tool) return;
    tool->next = nullptr;
    tool->previous = toolLast;
    if (toolLast) toolLast->next = tool;
    else toolFirst = tool;
    toolLast = tool;
    ++toolCount;
    if (!toolCurrent) toolCurrent = tool;
}

// ---- the selection ----------------------------------------------------------

void ClassEditor::SelectionClear() {
    // The next pointer is read before the entry goes back to the pool. selectionChanged is not
    // called here; SelectionChange calls it once its new entry is in place.
    for (ClassEditorSelection* e = selFirst; e;) {
        ClassEditorSelection* next = e->next;
        EditorPoolFree(pool, e, (u32)sizeof *e);
        e = next;
    }
    selFirst = selLast = nullptr;
    selCount = 0;
}

namespace {

// Closes the gap around e, moving the list's ends if e was one of them, then frees it. A caller
// that walks on must have read e->next beforehand.
void Unlink(ClassEditor* ce, ClassEditorSelection* e) {
    if (e->previous) e->previous->next = e->next;
    else ce->selFirst = e->next;
    if (e->next) e->next->previous = e->previous;
    else ce->selLast = e->previous;
    --ce->selCount;
    EditorPoolFree(ce->pool, e, (u32)sizeof *e);
}

void Append(ClassEditor* ce, ClassEditorSelection* e) {
    e->next = nullptr;
    e->previous = ce->selLast;
    if (ce->selLast) ce->selLast->next = e;
    else ce->selFirst = e;
    ce->selLast = e;
    ++ce->selCount;
}

}  // namespace

// SELECT_TOGGLE matches object and part, so two parts of one object are separate entries, while
// SELECT_REMOVE_OBJECT drops every part. Any other value replaces the whole selection, and a null
// object then just clears it. The callback runs even when nothing changed.
void ClassEditor::SelectionChange(const EditorObjectRef& ref, int how) {
    if (how == SELECT_TOGGLE) {
        bool removed = false;
        for (ClassEditorSelection* e = selFirst; e; e = e->next)
            if (e->object == ref.object && e->part == ref.part) {
                Unlink(this, e);
                removed = true;
                break;
            }
        if (!removed && ref.object)
            if (ClassEditorSelection* e = NewEntry(pool, ref)) Append(this, e);
    } else if (how == SELECT_REMOVE_OBJECT) {
        for (ClassEditorSelection* e = selFirst; e;) {
            ClassEditorSelection* next = e->next;
            if (e->object == ref.object) Unlink(this, e);
            e = next;
        }
    } else {
        SelectionClear();
        if (ref.object)
            if (ClassEditorSelection* e = NewEntry(pool, ref)) Append(this, e);
    }
    if (selectionChanged) selectionChanged();
}

bool ClassEditor::IsSelected(const void* object, s32 part) const {
    for (const ClassEditorSelection* e = selFirst; e; e = e->next)
        if (e->object == object && e->part == part) return true;
    return false;
}

// Averages entries, not objects, so an object with two parts selected weighs twice. Entries
// without a position count in neither the sum nor n, and when n is 0 out is not written.
s32 ClassEditor::SelectionCentre(VuVec* out) const {
    VuVec sum(0.0f, 0.0f, 0.0f);
    s32 n = 0;
    for (const ClassEditorSelection* e = selFirst; e; e = e->next) {
        VuVec p;
        if (!ClassEditorGetPosition(e->cls, e->object, &p)) continue;
        sum.AddAssign(p);
        ++n;
    }
    if (n && out) *out = sum.Scale(1.0f / (f32)n);
    return n;
}

s32 ClassEditor::SelectionBounds(VuVec* centre, f32* radius) const {
    VuVec c;
    const s32 n = SelectionCentre(&c);
    if (!n) return 0;
    f32 r = 0.0f;
    for (const ClassEditorSelection* e = selFirst; e; e = e->next) {
        VuVec p;
        if (!ClassEditorGetPosition(e->cls, e->object, &p)) continue;
        // With objects at x 2 and 6 of radius 1 and 3, the centre is 4, the reaches are 3 and 5,
        // and the radius is 5. The centre ignores the radii, so this sphere need not be the
        // tightest.
        const f32 reach = Dist(c, p) + ClassEditorRadius(e->cls, e->object);
        if (reach > r) r = reach;
    }
    if (centre) *centre = c;
    if (radius) *radius = r;
    return n;
}

void ClassEditor::SelectionUpkeep() {
    bool changed = false;
    for (ClassEditorSelection* e = selFirst; e;) {
        ClassEditorSelection* next = e->next;
        if (!ClassEditorIsInstance(e->cls, e->object)) {
            if (hover.object == e->object) hover = EditorObjectRef{nullptr, nullptr, 0};
            Unlink(this, e);
            changed = true;
        }
        e = next;
    }
    // The hovered object need not be selected, so the walk above may not have met it.
    if (hover.object && !ClassEditorIsInstance(hover.cls, hover.object)) hover = EditorObjectRef{nullptr, nullptr, 0};
    // Called once after the walk, so the callback sees the finished list, and not at all when no
    // entry was dropped.
    if (changed && selectionChanged) selectionChanged();
}

// ---- picking ------------------------------------------------------------------

bool ClassEditor::ClassShown(const ClassEditorClass* cls) const {
    if (!cls) return false;
    // Indices from 32 up are let through first, because shifting a 32-bit value that far is
    // undefined. With showMask 0x5, classes 0 and 2 are shown and class 1 is hidden.
    return cls->index >= 32 || (showMask & (1u << cls->index)) != 0;
}

bool ClassEditor::Pick(const VuVec& rayNear, const VuVec& rayDirection, EditorObjectRef* out, bool touchOnly) {
    EditorObjectRef best{nullptr, nullptr, 0};
    f32 bestDistance = 0.0f;
    for (s32 i = 0; i < registry.classCount; ++i) {
        ClassEditorClass* c = &registry.classes[i];
        if (!c->object || !(c->flags & CLASS_HAS_POSITION) || !ClassShown(c)) continue;
        const s32 n = c->object->Count();
        void* o = c->object->Next(nullptr);
        // The walk ends at a null from Next or after Count steps, whichever comes first, so a
        // chain that never ends in null cannot hang it.
        for (s32 k = 0; o && k < n; ++k, o = c->object->Next(o)) {
            s32 part = 0;
            const f32 d = c->object->RayDistance(rayNear, rayDirection, o, &part);
            // The first object is taken whatever its distance; later ones must be strictly nearer,
            // so on a tie the earlier one wins.
            if (!best.object || d < bestDistance) {
                best = EditorObjectRef{c, o, part};
                bestDistance = d;
            }
        }
    }
    // Without touchOnly the nearest object is taken however far the ray passes from it; with it, a
    // distance above 0 is a miss.
    if (!best.object || (touchOnly && bestDistance > 0.0f)) {
        if (out) *out = EditorObjectRef{nullptr, nullptr, 0};
        return false;
    }
    if (out) *out = best;
    return true;
}

int ClassEditor::Gather(const VuVec& rayNear, const VuVec& rayDirection, EditorObjectRef* out, int max) {
    int n = 0;
    for (s32 i = 0; i < registry.classCount && n < max; ++i) {
        ClassEditorClass* c = &registry.classes[i];
        if (!c->object || !(c->flags & CLASS_HAS_POSITION) || !ClassShown(c)) continue;
        const s32 count = c->object->Count();
        void* o = c->object->Next(nullptr);
        for (s32 k = 0; o && k < count && n < max; ++k, o = c->object->Next(o)) {
            VuVec p;
            if (!ClassEditorGetPosition(c, o, &p)) continue;
            // The radius is taken off the ray's distance to the centre: passing 2.5 from an object
            // of radius 3 gives -0.5, a hit, while passing at 3.5 gives 0.5, a miss.
            const f32 d = EditorPointRayDistance(p, rayNear, rayDirection, nullptr) - ClassEditorRadius(c, o);
            if (d < 0.01f) out[n++] = EditorObjectRef{c, o, 0};
        }
    }
    return n;
}

// ---- snapping -----------------------------------------------------------------

void ClassEditor::SetSnapCast(const LevelEditorInput* input) {
    // With snapping off, or in ray mode without input, the earlier cast stays in place.
    if (snapMode == CLASS_EDITOR_SNAP_HEIGHT) snapCast = VuVec(0.0f, -kClassEditorSnapDepth, 0.0f);
    else if (snapMode == CLASS_EDITOR_SNAP_RAY && input) snapCast = input->rayDirection;
}

void ClassEditor::Snap(VuVec* position) const {
    if (!position || snapMode == CLASS_EDITOR_SNAP_OFF) return;
    VuVec unit = snapCast;
    // A cast of no length has no direction to back off along, so the position is left alone.
    if (unit.Normalise() <= 0.0f) return;
    // The ray starts behind the position, so a surface the point has already sunk through can
    // still be met: with a back-off of 10 and a downward cast, a point at y 3 is cast from y 13.
    // Without a hit the position keeps its value.
    const VuVec from = position->Sub(unit.Scale(snapBackOff));
    VuVec hit;
    if (EditorCastRay(from, snapCast, &hit)) {
        position->x = hit.x;
        position->y = hit.y;
        position->z = hit.z;
    }
}

// ---- objects ------------------------------------------------------------------

void ClassEditor::UniqueName(char* name, s32 room) const {
    // Counts on from the number at the end of the name until no object has the result: "rock09"
    // tries "rock10" first, and "rock", having no number, starts at "rock01". Even a name that is
    // free gets a new number. If all the tries are taken, name is left as it was.
    if (!name || room < 4) return;
    const s32 length = VxStrLen(name);
    s32 digits = TrailingDigits(name, length);
    // A run longer than a number holds counts on in its last nine digits;
    // the ones before them stay in the base.
    if (digits > 9) digits = 9;
    // The old digit count is the least width, which keeps leading zeros: "door007" goes on to
    // "door008".
    const s32 width = digits ? digits : 2;
    s32 number = digits ? VxAtoI(name + length - digits) : 0;
    char base[kClassEditorNameSize + 1];
    s32 baseLength = length - digits;
    if (baseLength > kClassEditorNameSize) baseLength = kClassEditorNameSize;
    std::memcpy(base, name, (size_t)baseLength);
    base[baseLength] = 0;
    char candidate[kClassEditorNameSize + 24];
    for (int tries = 0; tries < 1000000; ++tries) {
        ++number;
        char digitsText[24];
        const int n = std::snprintf(digitsText, sizeof digitsText, "%.*d", width, number);
        // The base is cut so that base and number fit the room.
        s32 keep = baseLength;
        // One byte is kept for the ending 0: in a room of 8, "barrel" with "01" keeps 5 letters
        // and gives "barre01".
        if (keep + n >= room) keep = room - 1 - n;
        if (keep < 0) keep = 0;
        std::snprintf(candidate, sizeof candidate, "%.*s%s", keep, base, digitsText);
        if (!ClassEditorFindObjectByName(&registry, candidate, nullptr, nullptr)) {
            VxStrNCpy(name, candidate, room);
            return;
        }
    }
}

namespace {

// A new object's name and place: a unique variant of its name, at the
// cursor point.
void SetUp(ClassEditor* ce, ClassEditorClass* cls, void* object) {
    ClassEditorRoleRef ref;
    if (ClassEditorFindRole(cls, object, FIELD_ROLE_NAME, 1, &ref)) {
        char name[kClassEditorNameSize + 1];
        if (!ClassEditorGetName(cls, object, name, (s32)sizeof name) || !name[0]) VxStrNCpy(name, cls->name, (int)sizeof name);
        // The name has to fit both the object's own field and the local buffer, so the smaller of
        // the two is the room.
        const s32 room = ref.field->count >= 1 && ref.field->count < (s32)sizeof name ? ref.field->count : (s32)sizeof name;
        // The object itself does not count against its own name.
        char blank[kClassEditorValueSize] = {};
        ClassEditorSetRole(cls, object, FIELD_ROLE_NAME, blank, (s32)sizeof blank);
        ce->UniqueName(name, room);
        char value[kClassEditorValueSize] = {};
        VxStrNCpy(value, name, room);
        ClassEditorSetRole(cls, object, FIELD_ROLE_NAME, value, (s32)sizeof value);
    }
    // This also replaces the position a clone has just copied. With no handler there is no cursor
    // point, and the object stays where it is.
    if (EditorModeHandler* h = ce->Handler()) ClassEditorSetPosition(cls, object, h->cursorPoint);
}

}  // namespace

// The first selected object of the class serves as the model for a clone. Without one a fresh
// object is made, except for a class flagged CLASS_TYPE_NAMED, which needs a model.
const char* ClassEditor::NewObject(ClassEditorClass* cls) {
    if (!cls || !cls->object || cls->index < 0 || cls->index >= registry.classCount) return "Unknown class id";
    for (ClassEditorSelection* e = selFirst; e; e = e->next)
        if (e->cls == cls) {
            void* made = cls->object->Create();
            if (!made) return "";
            ClassEditorCopyObject(cls, e->object, made);
            cls->object->Copied(made, e->object);
            // This follows the copy, which would otherwise overwrite the new name and place with
            // the model's. SelectionChange has to come last, because replacing the selection frees
            // e.
            SetUp(this, cls, made);
            SelectionChange(EditorObjectRef{cls, made, 0}, SELECT_REPLACE);
            return nullptr;
        }
    if (cls->flags & CLASS_TYPE_NAMED) return "No selected objects to clone";
    void* made = cls->object->Create();
    if (!made) return "";
    SetUp(this, cls, made);
    SelectionChange(EditorObjectRef{cls, made, 0}, SELECT_REPLACE);
    return nullptr;
}

const char* ClassEditor::CloneFirstSelected() {
    if (!selFirst) return "No selected objects to clone";
    return NewObject(selFirst->cls);
}

void ClassEditor::DeleteSelected() {
    while (selFirst) {
        ClassEditorSelection* e = selFirst;
        // Class and object are read out first, since Unlink frees the entry.
        ClassEditorClass* c = e->cls;
        void* o = e->object;
        if (hover.object == o) hover = EditorObjectRef{nullptr, nullptr, 0};
        Unlink(this, e);
        // Every entry of the object goes with it.
        for (ClassEditorSelection* k = selFirst; k;) {
            ClassEditorSelection* next = k->next;
            if (k->object == o) Unlink(this, k);
            k = next;
        }
        // By now no entry and no hover refers to the object, so nothing in the editor's list
        // points at it once it is deleted.
        if (c && c->object) c->object->Delete(o);
    }
    if (selectionChanged) selectionChanged();
}

void ClassEditor::OpenDeleteConfirm(s32 x, s32 y) {
    // A menu that is already open is kept; a new one can be built only after CloseDeleteConfirm
    // has cleared confirm.
    if (confirm) return;
    confirm = eduiMenuCreate(x, y, 300, 50, 0, ConfirmBack, "Destroy Selected Objects");
    if (!confirm) return;
    eduiMenuAppendItem(confirm, eduiItemCreate(1, kColours, 0, 0, ConfirmYes, "Yes"));
    eduiMenuAppendItem(confirm, eduiItemCreate(0, kColours, 0, 0, ConfirmNo, "No"));
    confirmClose = 0;
}

void ClassEditor::CloseDeleteConfirm() {
    eduiMenu* m = confirm;
    confirm = nullptr;
    confirmClose = 0;
    eduiMenuDestroy(m);
}

void ClassEditor::FrameSelection() {
    VuVec c;
    f32 r = 0.0f;
    if (!SelectionBounds(&c, &r)) return;
    LevelEditor& le = TheLevelEditor();
    le.SetPivot(c);
    const VxCamera* camera = le.Camera();
    const f32 half = (camera ? camera->fov : 0.75f) * 0.5f;
    const f32 t = std::tan(half);
    // The distance at which a sphere of this radius fills half the view angle, with a margin,
    // passed as a negative number. With the fallback fov of 0.75, tan(0.375) is about 0.394, so a
    // radius of 10 gives 10 * 1.2 / 0.394, or about -30.5. The test on t avoids dividing by zero.
    if (g_editorCamera.setDistance && t > 0.0f) g_editorCamera.setDistance(-(r * kClassEditorFrameMargin / t));
}

void ClassEditor::CentreSelection() {
    VuVec c;
    if (SelectionCentre(&c)) TheLevelEditor().SetPivot(c);
}

// Deletes the later of two objects of one type that lie less than 0.1 apart when one name contains
// the other, as "crate01" contains "crate". It goes through the level editor's object types, not
// the class registry, and returns how many were deleted.
int ClassEditor::RemoveDuplicates() {
    LevelEditor& le = TheLevelEditor();
    struct Found {
        EditorObjectType* type;
        void* instance;
        VuVec position;
        const char* name;
        bool gone;
    };
    static Found found[kClassEditorDuplicates];
    int n = 0;
    // Everything is gathered before the first delete, so deleting cannot shift the indices given
    // to Instance. Only the first 256 objects that qualify are compared.
    for (s32 t = 0; t < le.objectTypeCount && n < kClassEditorDuplicates; ++t) {
        EditorObjectType* type = le.objectTypes[t];
        if (!type) continue;
        const s32 count = type->Count();
        for (s32 i = 0; i < count && n < kClassEditorDuplicates; ++i) {
            void* inst = type->Instance(i);
            VuVec p;
            if (!inst || !type->Position(inst, &p) || type->InstanceType(inst) != type->id) continue;
            found[n++] = Found{type, inst, p, type->InstanceName(inst), false};
        }
    }
    int removed = 0;
    const VuVec origin(0.0f, 0.0f, 0.0f);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            Found& x = found[a];
            Found& y = found[b];
            // A deleted object matches nothing more. With like-named objects at x 5.00, 5.08 and
            // 5.16, the second goes, and the third stays because it is 0.16 from the first.
            if (x.gone || y.gone || x.type != y.type) continue;
            // Objects within 0.1 of the origin take no part, however many share that spot.
            if (Dist(x.position, origin) <= 0.1f || Dist(y.position, origin) <= 0.1f) continue;
            if (Dist(x.position, y.position) >= 0.1f) continue;
            const char* nx = x.name ? x.name : "";
            const char* ny = y.name ? y.name : "";
            if (!VxStrStr(nx, ny) && !VxStrStr(ny, nx)) continue;
            y.type->Delete(y.instance);
            y.gone = true;
            ++removed;
        }
    return removed;
}
