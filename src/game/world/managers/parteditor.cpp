// The PART Editor.
//
// The cursor is the editor camera's pivot. New emitters of the current type
// are placed there; the highlighted emitter (the nearest one within a unit,
// or stepped through with SELECT and R1/R2) follows it while CIRCLE is held
// and takes the editing angles. SQUARE opens the "PART Editor" menu: the
// type lists, the highlighted type's models, settings, debris, sounds and
// scale, the highlighted emitter's switch, and the Data Menu (type name,
// copy, delete, move between lists, saving and loading the two PART files).
// Value items edit the highlighted type at once; most ranges widen with the
// super scale. A menu closed from one of its own items is unlinked at once
// and freed after the frame's menu processing, so the toolkit never works on
// a freed menu; every callback checks the highlighted type before writing,
// as an emitter started by game code can end at any frame. Main thread only.
#include "game/world/managers/parteditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/shell/editorshooks.h"
#include "game/world/records/partfile.h"
#include "game/world/records/partservices.h"
#include "game/world/state/partinstances.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduifile.h"
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

// Editing state shared by the menu callbacks, the pad controls and the drawing. The toolkit hands
// a callback little more than its menu and item, so what a menu is working on (debrisField,
// soundSlot, highlighted, currentType) is parked here before a submenu opens and read back when
// one of its items fires.
PartEditorState g_partEditor;

// PartEdInit, PartEdShutdown, PartEdEnter, PartEdUpdate and PartEdDraw are handed to the shell as
// pointers; the null entries are callbacks this editor does not supply.
const EditorDescriptor g_partEditorDescriptor = {
    "PART Editor", PartEdInit, PartEdShutdown, PartEdEnter, nullptr, {'p', 'a', 'r', 't'}, PartEdUpdate, PartEdDraw,
    nullptr, 0};

namespace {

const u32 kColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};
const u32 kGrey[4] = {0x80303030u, 0x80303030u, 0x80808080u, 0x80808080u};
constexpr u32 kMarker = 0x80808080u;
constexpr s32 kMenuX = 70, kMenuY = 70, kMenuWidth = 220, kMenuHeight = 330;
constexpr int kPendingMost = 64;
// Degrees in one step of a 16-bit angle, where 65536 steps make a full turn: 16384 * kDegrees =
// 90.
constexpr f32 kDegrees = 360.0f / 65536.0f;

PartEditorState& E() { return g_partEditor; }

// Menus already closed but not yet destroyed. eduiMenuProcess may still be walking a menu whose
// item callback closed it, so destruction waits until FreePending runs outside that call.
eduiMenu* g_pending[kPendingMost];
int g_pendingCount = 0;

// Queues a menu for destruction. One menu can be reported twice, for instance by closing a submenu
// and then the whole chain in the same frame, and a second entry would make FreePending destroy it
// twice.
void Later(eduiMenu* m) {
    if (!m) return;
    for (int i = 0; i < g_pendingCount; ++i)
        if (g_pending[i] == m) return;
    if (g_pendingCount < kPendingMost) g_pending[g_pendingCount++] = m;
}

// Must not be reached from an item callback, since it destroys the menus at once. PartEdUpdate
// calls it before and after the menu processing, and PartEdShutdown after closing the chain.
void FreePending() {
    for (int i = 0; i < g_pendingCount; ++i) eduiMenuDestroy(g_pending[i]);
    g_pendingCount = 0;
}

// A menu and those opened after it: unlinked now, freed after the frame.
void CloseFrom(eduiMenu* m) {
    // The chain is queued while its next links are still intact; after eduiMenuClose the later
    // menus might no longer be reachable from m.
    for (eduiMenu* k = m; k; k = k->next) Later(k);
    eduiMenuClose(m);
    // A null mainMenu is what sends PartEdUpdate back to the pad controls, so it must be cleared
    // whenever the root of the chain goes.
    if (m == E().mainMenu) E().mainMenu = nullptr;
}

void CloseAll() {
    if (E().mainMenu) CloseFrom(E().mainMenu);
    E().mainMenu = nullptr;
}

// Back callback of the submenus: leaving one also takes down whatever was opened from it.
void SubBack(eduiMenu* menu, eduiMenu*) { CloseFrom(menu); }
// Back callback of the main menu. It queues the chain as CloseFrom does but makes no eduiMenuClose
// call of its own, and clearing mainMenu hands the pad back to Controls on the next update.
void MainBack(eduiMenu* menu, eduiMenu*) {
    for (eduiMenu* k = menu; k; k = k->next) Later(k);
    E().mainMenu = nullptr;
}

// Opens a submenu of from, shifted 10 right and 40 down so that the parent's title stays in view:
// a parent at (70, 70) gives a child at (80, 110). Returns null on failure, which Add and
// ValueItem accept as a menu.
eduiMenu* Sub(eduiMenu* from, const char* title) {
    eduiMenu* m = eduiMenuCreate(kMenuX, kMenuY, kMenuWidth, kMenuHeight, from ? from->owner : 0, SubBack, title);
    if (!m) return nullptr;
    if (from) {
        m->x = from->x + 10;
        m->y = from->y + 40;
        if (!eduiMenuOpenSub(from, m)) {
            // Destroyed directly instead of through Later: the menu was never opened, so the
            // toolkit is not processing it.
            eduiMenuDestroy(m);
            return nullptr;
        }
    }
    return m;
}

// Passes a missing menu or item on as null, so the menu builders below can add a whole list of
// items without testing the result of Sub.
eduiItem* Add(eduiMenu* m, eduiItem* item) { return m && item ? eduiMenuAppendItem(m, item) : nullptr; }

// The id is the item's payload: callbacks read a type index, a model slot, a list number or a flag
// bit from it. A disabled item also loses its callback, so it cannot act even if the toolkit were
// to select it.
eduiItem* Plain(eduiMenu* m, u32 id, eduiItemFunc callback, const char* label, bool enabled = true) {
    eduiItem* i = Add(m, eduiItemCreate(id, enabled ? kColours : kGrey, 0, 0, enabled ? callback : nullptr, label));
    if (i && !enabled) i->flags |= EDUI_ITEM_DISABLED;
    return i;
}
// Items of one menu that share a group number exclude each other. The groups in use are 1 types, 2
// distribution, 3 debris, 4 impact part, 5 sound id, 6 sound control and 7 switch type.
eduiItem* Radio(eduiMenu* m, u32 id, bool on, u32 group, eduiItemFunc callback, const char* label, bool enabled = true) {
    eduiItem* i = Add(m, eduiItemCreateRadio(id, enabled ? kColours : kGrey, on, group, enabled ? callback : nullptr, label));
    if (i && !enabled) i->flags |= EDUI_ITEM_DISABLED;
    return i;
}
eduiItem* Toggle(eduiMenu* m, u32 id, bool on, eduiItemFunc callback, const char* label) {
    return Add(m, eduiItemCreateToggle(id, kColours, on, 0, callback, label));
}
bool Ticked(const eduiItem* i) { return i && (i->flags & EDUI_ITEM_TICKED); }
// Valid for items made by eduiItemCreateInt or eduiItemCreateFloat, which are the ones whose
// callbacks use it. On a plain, radio or toggle item the cast would read something that is not a
// value.
f32 ValueOf(eduiItem* item) { return reinterpret_cast<eduiItemValue*>(item)->value; }

// Looked up again on each use, and null once the emitter has gone. Do not keep the pointer from
// one callback to the next.
PartEmitter* Highlight() { return PartEmitterGet(E().highlighted); }
// The settings menus edit this type, so a change shows on the other emitters of the same type too.
// Placing emitters and the Data Menu use CurrentType instead, and the two can differ.
PartType* HighlightType() {
    PartEmitter* e = Highlight();
    return e ? PartTypeGet(e->type) : nullptr;
}
PartType* CurrentType() { return PartTypeGet(E().currentType); }

// Makes a printable copy of a fixed-size name. A name may fill its PART_NAME_SIZE bytes without a
// terminator, so out needs PART_NAME_SIZE + 1 bytes. A null name gives an empty string.
void Name16(char* out, const char* name) {
    char n[PART_NAME_SIZE + 1] = {};
    if (name) std::memcpy(n, name, strnlen(name, PART_NAME_SIZE));
    std::strcpy(out, n);
}

// ---- value items

struct FieldSpec {
    int field;
    const char* label;
    f32 minimum, maximum;  // before the super scale
    // The first two say whether the super scale multiplies that end of the range. integer selects
    // an integer item, for which step is not applied.
    u8 scaleMinimum, scaleMaximum, integer;
    f32 step;
    // Null leaves the toolkit's own number format.
    const char* format;
};

// Indexed directly by field number in ValueItem and PartEdFieldRange, so the rows must stand in
// the order of the PARTED_ values and a new field needs its row at the matching place.
const FieldSpec kFields[PARTED_FIELDS] = {
    {PARTED_BASE_LIFE, "Base Max Life", 0, 10, 0, 1, 0, 0.001f, nullptr},
    {PARTED_RANDOM_LIFE, "Random Max Life", 0, 10, 0, 1, 0, 0.001f, nullptr},
    {PARTED_ROT_X, "Base Rotation X", -180, 180, 1, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_ROT_Y, "Base Rotation Y", -180, 180, 1, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_ROT_Z, "Base Rotation Z", -180, 180, 1, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_VAR_X, "Rotation Variation X", 0, 180, 0, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_VAR_Y, "Rotation Variation Y", 0, 180, 0, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_VAR_Z, "Rotation Variation Z", 0, 180, 0, 1, 0, 0.1f, "(%1.01f)"},
    {PARTED_TINT_R, "Red Tint", 0, 2, 0, 0, 0, 0.001f, nullptr},
    {PARTED_TINT_G, "Green Tint", 0, 2, 0, 0, 0, 0.001f, nullptr},
    {PARTED_TINT_B, "Blue Tint", 0, 2, 0, 0, 0, 0.001f, nullptr},
    {PARTED_INSTANCE_SCALE, "Instance Scale", 0, 10, 0, 1, 0, 0.001f, nullptr},
    {PARTED_EMITTER_VEL, "Emitter Vel", -10, 10, 1, 1, 0, 0.001f, nullptr},
    {PARTED_GRAVITY, "Gravity", -10, 10, 1, 1, 0, 0.001f, nullptr},
    {PARTED_BOUNCE, "Bounce", 0, 1, 0, 1, 0, 0.001f, nullptr},
    {PARTED_START_X, "Rand Start X", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_START_Y, "Rand Start Y", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_START_Z, "Rand Start Z", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_EMIT_X, "Rand Emit X", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_EMIT_Y, "Rand Emit Y", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_EMIT_Z, "Rand Emit Z", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_EMITS, "Emits per Second", 0, 1200, 0, 1, 1, 1.0f, nullptr},
    {PARTED_ON, "On Time", 0.01f, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_RANDOM_ON, "Random On Time", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_OFF, "Off Time", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_RANDOM_OFF, "Random Off Time", 0, 5, 0, 1, 0, 0.001f, nullptr},
    {PARTED_CUTOFF, "CutOff Rad", 0, 25, 0, 1, 0, 0.001f, nullptr},
    {PARTED_TRAIL1_RATE, "Trail 1 particles per second", 0, 1200, 0, 1, 1, 1.0f, nullptr},
    {PARTED_TRAIL2_RATE, "Trail 2 particles per second", 0, 1200, 0, 1, 1, 1.0f, nullptr},
    {PARTED_DEBRIS_SCALE, "Debris Scale", 0, 10, 0, 1, 0, 0.001f, nullptr},
};

// Where a field lives in the type, or null for the angle fields, which AngleField serves. The
// array cases subtract the X or R value, so the three values of such a group must be consecutive.
f32* FloatField(PartType* t, int f) {
    switch (f) {
    case PARTED_BASE_LIFE: return &t->baseMaxLife;
    case PARTED_RANDOM_LIFE: return &t->randomMaxLife;
    case PARTED_TINT_R: case PARTED_TINT_G: case PARTED_TINT_B: return &t->tint[f - PARTED_TINT_R];
    case PARTED_INSTANCE_SCALE: return &t->instanceScale;
    case PARTED_EMITTER_VEL: return &t->emitterVelocity;
    case PARTED_GRAVITY: return &t->gravity;
    case PARTED_BOUNCE: return &t->bounce;
    case PARTED_START_X: case PARTED_START_Y: case PARTED_START_Z: return &t->randomStart[f - PARTED_START_X];
    case PARTED_EMIT_X: case PARTED_EMIT_Y: case PARTED_EMIT_Z: return &t->randomEmit[f - PARTED_EMIT_X];
    case PARTED_EMITS: return &t->emitsPerSecond;
    case PARTED_ON: return &t->onTime;
    case PARTED_RANDOM_ON: return &t->randomOnTime;
    case PARTED_OFF: return &t->offTime;
    case PARTED_RANDOM_OFF: return &t->randomOffTime;
    case PARTED_CUTOFF: return &t->cutoffRadius;
    case PARTED_TRAIL1_RATE: return &t->trail1Rate;
    case PARTED_TRAIL2_RATE: return &t->trail2Rate;
    case PARTED_DEBRIS_SCALE: return &t->debrisScale;
    default: return nullptr;
    }
}

// The rotation fields are whole 16-bit-angle steps held in s32, apart from the float fields,
// because PartEdFieldShown and PartEdFieldSet convert them to and from degrees.
s32* AngleField(PartType* t, int f) {
    if (f >= PARTED_ROT_X && f <= PARTED_ROT_Z) return &t->baseRotation[f - PARTED_ROT_X];
    if (f >= PARTED_VAR_X && f <= PARTED_VAR_Z) return &t->rotationVariation[f - PARTED_VAR_X];
    return nullptr;
}

// The item id is the field number, so this one callback serves the whole of kFields.
void OnValue(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (t && item && item->id < (u32)PARTED_FIELDS) PartEdFieldSet(t, (int)item->id, ValueOf(item));
}

// Builds the item for one field of the highlighted type. The range is worked out here, once, so a
// menu that is already open keeps its old limits when the super scale changes.
void ValueItem(eduiMenu* m, int field) {
    PartType* t = HighlightType();
    if (!m || !t) return;
    const FieldSpec& s = kFields[field];
    f32 lo, hi;
    PartEdFieldRange(field, &lo, &hi);
    const f32 shown = PartEdFieldShown(*t, field);
    // The toolkit takes a lowest value and a span, not two limits: Emitter Vel at super scale 1
    // passes -10 and 20.
    eduiItem* i = s.integer ? eduiItemCreateInt((u32)field, kColours, 0, OnValue, (s32)lo, (s32)(hi - lo), (s32)shown, s.label)
                            : eduiItemCreateFloat((u32)field, kColours, 0, OnValue, lo, hi - lo, shown, s.label);
    if (!Add(m, i)) return;
    if (!s.integer) eduiItemSetStep(i, s.step);
    if (s.format) eduiItemSetFormat(i, s.format);
}

void ValueMenu(eduiMenu* from, const char* title, std::initializer_list<int> fields) {
    if (!HighlightType()) return;
    eduiMenu* m = Sub(from, title);
    for (int f : fields) ValueItem(m, f);
}

// ---- type lists

void OnChooseType(eduiMenu*, eduiItem* item, u32) {
    // Looked up again because the type may have been freed since the list was built; a stale id
    // then changes nothing.
    const PartType* t = PartTypeGet((s32)item->id);
    if (!t) return;
    E().currentType = (s32)item->id;
    E().currentList = t->list;
    // Runs inside the processing of the very menu it closes, which is why the destruction has to
    // be deferred.
    CloseAll();
}

void OnAddType(eduiMenu*, eduiItem* item, u32) {
    PartEdAddType((u8)item->id);
    CloseAll();
}

// Lists the types of one list. Their item ids are indexes into g_parts.types, while the Add Type
// item carries the list number for OnAddType.
void TypeList(eduiMenu* from, u8 list) {
    eduiMenu* m = Sub(from, list == PART_LIST_GENERAL ? "Emitter Type (General)" : "Emitter Type (Level)");
    Plain(m, list, OnAddType, "Add Type", g_parts.typesInUse < PART_TYPES);
    char name[PART_NAME_SIZE + 1];
    for (s32 i = 0; i < PART_TYPES; ++i) {
        const PartType& t = g_parts.types[i];
        // An empty name marks an unused type slot; PartEdAddType and PartEdCopyType look for free
        // slots by the same test.
        if (!t.name[0] || t.list != list) continue;
        Name16(name, t.name);
        Radio(m, (u32)i, i == E().currentType, 1, OnChooseType, name);
    }
}

void OnGeneralTypes(eduiMenu* m, eduiItem*, u32) { TypeList(m, PART_LIST_GENERAL); }
void OnLevelTypes(eduiMenu* m, eduiItem*, u32) { TypeList(m, PART_LIST_LEVEL); }
void OnEmitterType(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Emitter Type");
    Plain(m, 0, OnGeneralTypes, "General List...");
    Plain(m, 0, OnLevelTypes, "Level List...");
}

// ---- models

void RemoveSlot(PartType* t, int slot) {
    // Closes the gap, so the used slots stay packed at the front: removing slot 1 of A, B, C
    // leaves A, C, empty. The four arrays describe one slot together and must move together.
    for (int k = slot; k + 1 < PART_MODELS; ++k) {
        std::memcpy(t->modelNames[k], t->modelNames[k + 1], PART_NAME_SIZE);
        t->modelIndex[k] = t->modelIndex[k + 1];
        t->modelScene[k] = t->modelScene[k + 1];
        t->modelSlot[k] = t->modelSlot[k + 1];
    }
    std::memset(t->modelNames[PART_MODELS - 1], 0, PART_NAME_SIZE);
    t->modelIndex[PART_MODELS - 1] = PART_MODEL_EMPTY;
    t->modelScene[PART_MODELS - 1] = PART_SCENE_UNSET;
    t->modelSlot[PART_MODELS - 1] = 0;
    // The count is derived from the slots and has to be renewed after they change.
    PartTypeCountModels(t);
}

// Resets the four parallel arrays to the unused state and leaves the type's flags alone. The
// zeroed names matter to the callers, which copy a name in without writing a terminator.
void EmptySlots(PartType* t) {
    for (int k = 0; k < PART_MODELS; ++k) {
        std::memset(t->modelNames[k], 0, PART_NAME_SIZE);
        t->modelIndex[k] = PART_MODEL_EMPTY;
        t->modelScene[k] = PART_SCENE_UNSET;
        t->modelSlot[k] = 0;
    }
    t->modelCount = 0;
}

void OnNullInstance(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    // Done for ticking and unticking alike: the null instance excludes real models, so choosing it
    // drops whatever the slots held, and dropping it leaves the type with no model.
    EmptySlots(t);
    if (Ticked(item)) {
        std::memcpy(t->modelNames[0], PART_NULL_INSTANCE, std::strlen(PART_NULL_INSTANCE));
        t->modelIndex[0] = PART_MODEL_NULL;
        t->modelScene[0] = PART_SCENE_WORLD;
        // Set together with the null instance. OnFlags hides this flag's toggle while slot 0 holds
        // the null instance, and unticking the null instance does not clear the flag.
        t->flags |= PART_KEEP_OFF_SCREEN;
    }
}

// The scene pair a list's scene is paired in (made when missing).
s32 PairOf(u8 sceneKind, const PartType& t) {
    // A world scene is paired with the type's own set, the things scene with set 0. The result is
    // an index into g_parts.scenes, or -1 when the scene is not there.
    const s32 set = sceneKind == PART_SCENE_WORLD ? t.set : 0;
    VxScene* scene = sceneKind == PART_SCENE_WORLD ? g_parts.worldScene : g_parts.thingsScene;
    for (s32 i = 0; i < PART_SCENE_SLOTS; ++i)
        if (g_parts.scenes[i].set == set && g_parts.scenes[i].scene == scene) return i;
    return scene ? PartSceneSlotAdd(set, scene) : -1;
}

// Ticking puts a scene's model into the first usable slot, unticking removes it. The item id packs
// both halves made by SceneList: kind << 16 | index, so kind 1 with index 5 would be 0x10005.
void OnSceneModel(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    const u8 kind = (u8)(item->id >> 16);
    const u16 index = (u16)(item->id & 0xFFFF);
    if (Ticked(item)) {
        // Stops at the first empty slot or at the null instance, whichever comes first, and
        // reaches PART_MODELS when neither exists.
        int slot = 0;
        while (slot < PART_MODELS && t->modelIndex[slot] != PART_MODEL_EMPTY && t->modelIndex[slot] != PART_MODEL_NULL) ++slot;
        // The pair is settled before a slot is touched, so that a full type or a missing scene
        // leaves the type exactly as it was.
        const s32 pair = PairOf(kind, *t);
        if (slot >= PART_MODELS || pair < 0) return;
        // The first real model replaces the null instance, so the slots are cleared and filling
        // starts again from 0.
        if (t->modelIndex[slot] == PART_MODEL_NULL) EmptySlots(t), slot = 0;
        VxScene* scene = g_parts.scenes[pair].scene;
        const char* name = g_partServices.sceneName ? g_partServices.sceneName(scene, index) : nullptr;
        std::memset(t->modelNames[slot], 0, PART_NAME_SIZE);
        if (name) std::memcpy(t->modelNames[slot], name, strnlen(name, PART_NAME_SIZE));
        t->modelIndex[slot] = index;
        t->modelScene[slot] = kind;
        // Remembers the scene pair as well as the kind, as the same model index means different
        // models in different scenes.
        t->modelSlot[slot] = (u8)pair;
    } else {
        // Index and kind must both match, because the two scenes number their models
        // independently.
        for (int k = 0; k < PART_MODELS; ++k)
            if (t->modelIndex[k] == index && t->modelScene[k] == kind) {
                RemoveSlot(t, k);
                break;
            }
    }
    PartTypeCountModels(t);
}

// Lists a scene's models as toggles, ticked when the highlighted type already uses them. A missing
// scene or service gives a count of 0 and leads to the disabled placeholder item.
void SceneList(eduiMenu* from, u8 kind) {
    PartType* t = HighlightType();
    if (!t) return;
    VxScene* scene = kind == PART_SCENE_WORLD ? g_parts.worldScene : g_parts.thingsScene;
    const bool filtered = E().filterOn != 0;
    eduiMenu* m = Sub(from, kind == PART_SCENE_WORLD ? (filtered ? "World Scene (Filtered)" : "World Scene")
                                                     : (filtered ? "Things Scene (Filtered)" : "Things Scene"));
    int listed = 0;
    const s32 n = scene && g_partServices.sceneCount ? g_partServices.sceneCount(scene) : 0;
    const size_t filterLength = strnlen(E().filter, PART_NAME_SIZE);
    // Model indexes share their 16 bits with the marker values, so the list ends before
    // PART_MODEL_MISSING; otherwise a real model could be taken for a missing one.
    for (s32 i = 0; i < n && i < PART_MODEL_MISSING; ++i) {
        const char* name = g_partServices.sceneName ? g_partServices.sceneName(scene, i) : nullptr;
        if (!name) continue;
        bool model = false;
        for (int k = 0; k < PART_MODELS; ++k) model |= t->modelIndex[k] == (u16)i && t->modelScene[k] == kind;
        // The filter is a case-sensitive prefix. Models in use are listed even when they do not
        // match it, so they can still be unticked.
        if (filtered && !model && std::strncmp(name, E().filter, filterLength) != 0) continue;
        Toggle(m, (u32)kind << 16 | (u32)i, model, OnSceneModel, name);
        ++listed;
    }
    if (!listed) Plain(m, 0, nullptr, "All Instances Filtered", false);
}

void OnWorldScene(eduiMenu* m, eduiItem*, u32) { SceneList(m, PART_SCENE_WORLD); }
void OnThingsScene(eduiMenu* m, eduiItem*, u32) { SceneList(m, PART_SCENE_THINGS); }

// The id is a slot number from when the menu was built, so the slot is tested again. The menu
// closes afterwards because RemoveSlot shifts the later slots and the other ids no longer fit.
void OnRemoveOrphan(eduiMenu* m, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (t && item->id < (u32)PART_MODELS && t->modelIndex[item->id] == PART_MODEL_MISSING) RemoveSlot(t, (int)item->id);
    CloseFrom(m);
}
void OnRemoveOrphans(eduiMenu* m, eduiItem*, u32) {
    PartType* t = HighlightType();
    // Runs from the last slot down because RemoveSlot pulls later slots forward. With slots 1 and
    // 2 both missing, an upward loop would remove 1, move on to 2 and skip the one that had just
    // moved into 1.
    for (int k = PART_MODELS - 1; t && k >= 0; --k)
        if (t->modelIndex[k] == PART_MODEL_MISSING) RemoveSlot(t, k);
    CloseFrom(m);
}
void OnRemoveDuplicates(eduiMenu* m, eduiItem*, u32) {
    PartType* t = HighlightType();
    // Compares each slot with those before it, so the earliest copy of a model is the one that
    // stays. Going downwards keeps the slots still to be checked in place.
    for (int k = PART_MODELS - 1; t && k > 0; --k)
        for (int j = 0; j < k; ++j)
            if (t->modelIndex[k] != PART_MODEL_EMPTY && t->modelIndex[k] == t->modelIndex[j] &&
                t->modelScene[k] == t->modelScene[j]) {
                RemoveSlot(t, k);
                break;
            }
    CloseFrom(m);
}

void OnOrphans(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    // The counts are otherwise renewed by PartEdUpdate, which skips that while a menu is open.
    // Without this call the two Remove items could be enabled or greyed by old numbers.
    PartEdCountOrphans();
    eduiMenu* m = Sub(from, "Instance Orphans/Dupes");
    char text[48];
    for (int k = 0; k < PART_MODELS; ++k) {
        if (t->modelIndex[k] != PART_MODEL_MISSING) continue;
        char name[PART_NAME_SIZE + 1];
        Name16(name, t->modelNames[k]);
        std::snprintf(text, sizeof text, "Remove - %s", name);
        Plain(m, (u32)k, OnRemoveOrphan, text);
    }
    Plain(m, 0, OnRemoveOrphans, "Remove All Orphans", E().orphans > 0);
    Plain(m, 0, OnRemoveDuplicates, "Remove Duplicates", E().duplicates > 0);
}

void OnDistribution(eduiMenu*, eduiItem* item, u32) {
    if (PartType* t = HighlightType()) t->distribution = (u8)item->id;
}

void OnInstanceSelect(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    // Ticking models in a submenu changes the slots while the per-frame count is suspended, so it
    // is taken again for the Orphans/Dupes item below.
    PartEdCountOrphans();
    eduiMenu* m = Sub(from, "Instance Select");
    Toggle(m, 0, t->modelIndex[0] == PART_MODEL_NULL, OnNullInstance, PART_NULL_INSTANCE);
    // Types of the general list can take models from the things scene alone, the scene
    // PartEdLoadAll loads that list against. Level types may use both.
    Plain(m, 0, OnWorldScene, "World Scene...", t->list == PART_LIST_LEVEL);
    Plain(m, 0, OnThingsScene, "Things Scene...");
    Plain(m, 0, OnOrphans, "Instance Orphans/Dupes...", E().orphans > 0 || E().duplicates > 0);
    Radio(m, 0, t->distribution == 0, 2, OnDistribution, "Random Distribution");
    Radio(m, 1, t->distribution == 1, 2, OnDistribution, "Sequential Distribution");
}

// ---- flags

struct FlagLabel {
    u32 bit;
    const char* label;
};
// The labels for the flag bits. FlagToggle finds an entry by its bit and adds nothing for a bit
// that is not in the table.
const FlagLabel kFlags[] = {
    {PART_DIE_WHEN_STOPPED, "Die when stopped"}, {PART_COLLIDE_CHARACTERS, "Collide with Characters"},
    {PART_ACTIVE_CHARS_ONLY, "Interact only with Active Chars"}, {PART_DAMAGE_CHARACTERS, "Damage Characters"},
    {PART_KEEP_OFF_SCREEN, "Don't die when off-screen"}, {PART_COLLECTIBLE, "Is a Collectible"},
    {PART_ROTATE_RANDOMLY, "Rotate Randomly"}, {PART_NO_BOUNCE, "No Bounce"},
    {PART_SLOT_PROTECTED, "Slot Cannot be Stolen"}, {PART_IGNORE_TERRAIN, "Ignore Terrain"},
    {PART_FACE_MOVEMENT, "Face Direction of Movement"}, {PART_DISABLE_DRAW, "Disable Draw"},
    {PART_REAL_TIME_LIGHTING, "Real Time Lighting"}, {PART_IGNORE_CREATURE, "Ignore Creature"},
    {PART_THROWN, "Thrown"}, {PART_DAMAGE_OWNER, "Can Damage Owner"},
    {PART_ORDERED_ROTATE, "Ordered Rotate Randomly"}, {PART_DEBRIS_STOPS, "Debris stops when Part stops"},
    {PART_TRIGGER_INSIDE_CUTOFF, "Trigger effect inside cutoff"},
};

// The item id is the flag bit itself.
void OnFlag(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    if (Ticked(item)) t->flags |= item->id;
    else t->flags &= ~item->id;
}

void FlagToggle(eduiMenu* m, const PartType& t, u32 bit) {
    for (const FlagLabel& f : kFlags)
        if (f.bit == bit) Toggle(m, bit, (t.flags & bit) != 0, OnFlag, f.label);
}

void OnFlags(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Instance Flags");
    for (const FlagLabel& f : kFlags) {
        // These two are offered where they apply: PART_DEBRIS_STOPS in Debris Settings and
        // PART_TRIGGER_INSIDE_CUTOFF in Emitter Timing.
        if (f.bit == PART_DEBRIS_STOPS || f.bit == PART_TRIGGER_INSIDE_CUTOFF) continue;
        if (f.bit == PART_KEEP_OFF_SCREEN && t->modelIndex[0] == PART_MODEL_NULL) continue;
        FlagToggle(m, *t, f.bit);
    }
}

// ---- settings menus

void OnLife(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Max Instance Life", {PARTED_BASE_LIFE, PARTED_RANDOM_LIFE}); }
void OnOrientation(eduiMenu* m, eduiItem*, u32) {
    ValueMenu(m, "Instance Orientation",
              {PARTED_ROT_X, PARTED_ROT_Y, PARTED_ROT_Z, PARTED_VAR_X, PARTED_VAR_Y, PARTED_VAR_Z});
}
void OnTint(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Instance Tint", {PARTED_TINT_R, PARTED_TINT_G, PARTED_TINT_B}); }
void OnScale(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Instance Scale", {PARTED_INSTANCE_SCALE}); }
void OnVelocity(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Emitter Vel", {PARTED_EMITTER_VEL}); }
void OnGravity(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Gravity", {PARTED_GRAVITY, PARTED_BOUNCE}); }
void OnStart(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Random Start", {PARTED_START_X, PARTED_START_Y, PARTED_START_Z}); }
void OnEmit(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Emitter Variation", {PARTED_EMIT_X, PARTED_EMIT_Y, PARTED_EMIT_Z}); }
void OnEmits(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Emits per Second", {PARTED_EMITS}); }
void OnTiming(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Emitter Timing");
    // Written out instead of calling ValueMenu, because the flag toggle has to go into the same
    // menu after the values.
    for (int f : {PARTED_ON, PARTED_RANDOM_ON, PARTED_OFF, PARTED_RANDOM_OFF}) ValueItem(m, f);
    FlagToggle(m, *t, PART_TRIGGER_INSIDE_CUTOFF);
}
void OnRadii(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Radii", {PARTED_CUTOFF}); }
void OnDebrisScale(eduiMenu* m, eduiItem*, u32) { ValueMenu(m, "Debris Scale", {PARTED_DEBRIS_SCALE}); }

void OnInstanceSettings(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Instance Settings");
    Plain(m, 0, OnLife, "Max Instance Life...");
    Plain(m, 0, OnOrientation, "Instance Orientation...");
    Plain(m, 0, OnFlags, "Instance Flags...");
    Plain(m, 0, OnTint, "Instance Tint...");
    Plain(m, 0, OnScale, "Instance Scale...");
}

void OnEmitterSettings(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Emitter Settings");
    Plain(m, 0, OnVelocity, "Emitter Vel...");
    Plain(m, 0, OnGravity, "Gravity...");
    Plain(m, 0, OnStart, "Random Start...");
    Plain(m, 0, OnEmit, "Random Emit...");
    Plain(m, 0, OnEmits, "Emits per Sec...");
    Plain(m, 0, OnTiming, "Emitter Timing...");
    Plain(m, 0, OnRadii, "Radii...");
}

// ---- debris

enum DebrisField : int { kTrail1, kTrail2, kEmitterDebris, kImpactDebris, kDieDebris };

// The field the debris lists read and write. Callers must not bring a negative field here, as it
// would fall through to dieDebris; OnDebrisGeneral and OnDebrisLevel divert that case to
// PartTypeList.
s32* DebrisOf(PartType* t, int field) {
    switch (field) {
    case kTrail1: return &t->trail1;
    case kTrail2: return &t->trail2;
    case kEmitterDebris: return &t->emitterDebris;
    case kImpactDebris: return &t->impactDebris;
    default: return &t->dieDebris;
    }
}

// The "None" item has the id (u32)-1, which the cast turns back into -1, the value for no debris.
void OnDebrisType(eduiMenu*, eduiItem* item, u32) {
    if (PartType* t = HighlightType()) *DebrisOf(t, E().debrisField) = (s32)item->id;
}

void DebrisList(eduiMenu* from, s32 list) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Debris Type");
    const s32 current = *DebrisOf(t, E().debrisField);
    Radio(m, (u32)-1, current < 0, 3, OnDebrisType, "None");
    const s32 n = g_partServices.particleCount ? g_partServices.particleCount() : 0;
    // Starts at 1, so particle 0 is not offered. Particles without a name, or belonging to the
    // other list, are passed over.
    for (s32 i = 1; i < n; ++i) {
        const char* name = g_partServices.particleName ? g_partServices.particleName(i) : nullptr;
        if (!name || !name[0] || !g_partServices.particleList || g_partServices.particleList(i) != list) continue;
        char text[PART_NAME_SIZE + 1];
        Name16(text, name);
        Radio(m, (u32)i, current == i, 3, OnDebrisType, text);
    }
}

void OnImpactPartType(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    // Index and name are set together: the index serves the running game and the name has to agree
    // with it. Choosing "None" stores -1 and leaves the name zeroed.
    t->impactPart = (s32)item->id;
    const PartType* p = PartTypeGet(t->impactPart);
    std::memset(t->impactPartName, 0, PART_NAME_SIZE);
    if (p) std::memcpy(t->impactPartName, p->name, PART_NAME_SIZE);
}

void PartTypeList(eduiMenu* from, u8 list) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Part Type");
    Radio(m, (u32)-1, t->impactPart < 0, 4, OnImpactPartType, "None");
    // The highlighted emitter's own type is shown greyed in the list, so a type cannot be made its
    // own impact part here.
    const s32 own = Highlight() ? Highlight()->type : -1;
    char name[PART_NAME_SIZE + 1];
    for (s32 i = 0; i < PART_TYPES; ++i) {
        const PartType& p = g_parts.types[i];
        if (!p.name[0] || p.list != list) continue;
        Name16(name, p.name);
        Radio(m, (u32)i, t->impactPart == i, 4, OnImpactPartType, name, i != own);
    }
}

void OnDebrisGeneral(eduiMenu* m, eduiItem*, u32) {
    // A negative debrisField means the impact part, which is a PART type; the other values are
    // particle effects picked through DebrisOf.
    if (E().debrisField < 0) PartTypeList(m, PART_LIST_GENERAL);
    else DebrisList(m, PART_LIST_GENERAL);
}
void OnDebrisLevel(eduiMenu* m, eduiItem*, u32) {
    if (E().debrisField < 0) PartTypeList(m, PART_LIST_LEVEL);
    else DebrisList(m, PART_LIST_LEVEL);
}

void DebrisMenu(eduiMenu* from, const char* title, int field) {
    if (!HighlightType()) return;
    // Stored before the submenu opens, because the list callbacks receive the chosen id but not
    // which debris it is for. The two trails also get their rate item in the same menu.
    E().debrisField = field;
    eduiMenu* m = Sub(from, title);
    Plain(m, 0, OnDebrisGeneral, "General List...");
    Plain(m, 0, OnDebrisLevel, "Level List...");
    if (field == kTrail1) ValueItem(m, PARTED_TRAIL1_RATE);
    if (field == kTrail2) ValueItem(m, PARTED_TRAIL2_RATE);
}

void OnTrail1(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Trail 1 Debris", kTrail1); }
void OnTrail2(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Trail 2 Debris", kTrail2); }
void OnEmitterDebris(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Emitter Debris", kEmitterDebris); }
void OnImpactDebris(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Impact Debris", kImpactDebris); }
void OnDieDebris(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Die Debris", kDieDebris); }
void OnImpactPart(eduiMenu* m, eduiItem*, u32) { DebrisMenu(m, "Impact Part", -1); }

void OnDebrisSettings(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    eduiMenu* m = Sub(from, "Debris Settings");
    Plain(m, 0, OnTrail1, "Trail 1 Debris...");
    Plain(m, 0, OnTrail2, "Trail 2 Debris...");
    Plain(m, 0, OnEmitterDebris, "Emitter Debris...");
    Plain(m, 0, OnImpactDebris, "Impact Debris...");
    Plain(m, 0, OnDieDebris, "Die Debris...");
    Plain(m, 0, OnImpactPart, "Impact Part...");
    if (t) FlagToggle(m, *t, PART_DEBRIS_STOPS);
    Plain(m, 0, OnDebrisScale, "Debris Scale...");
}

// ---- sounds

void OnSoundId(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    // soundSlot outlives the menu that set it, so it is checked before it is used as an index for
    // writing.
    if (!t || E().soundSlot < 0 || E().soundSlot >= PART_SOUNDS) return;
    t->sounds[E().soundSlot] = (s32)item->id;
    // Emitters keep their own note of whether their type has sounds, so it has to follow a change
    // to the type.
    PartEdRefreshSounds();
}
void OnSoundControl(eduiMenu*, eduiItem* item, u32) {
    PartType* t = HighlightType();
    if (!t || E().soundSlot < 0 || E().soundSlot >= PART_SOUNDS) return;
    t->soundControl[E().soundSlot] = (u8)item->id;
    PartEdRefreshSounds();
}

void OnSoundIds(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Sound ID");
    // soundSlot was set by OnSoundSlot, the menu this one opens from; the same holds for
    // OnSoundControls.
    const s32 current = t->sounds[E().soundSlot];
    Radio(m, (u32)-1, current < 0, 5, OnSoundId, "NONE");
    const s32 n = g_partServices.soundCount ? g_partServices.soundCount() : 0;
    for (s32 i = 0; i < n; ++i) {
        const char* name = g_partServices.soundName ? g_partServices.soundName(i) : nullptr;
        if (name && name[0]) Radio(m, (u32)i, current == i, 5, OnSoundId, name);
    }
}

void OnSoundControls(eduiMenu* from, eduiItem*, u32) {
    PartType* t = HighlightType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Sound Control");
    const char* labels[] = {"Off", "On Edge", "Off Edge", "Per PART", "Continuous"};
    // The item id is stored as the control value, so the order of the labels must match the
    // numbering of the sound control values.
    for (u32 c = 0; c < 5; ++c) Radio(m, c, t->soundControl[E().soundSlot] == c, 6, OnSoundControl, labels[c]);
}

void OnSoundSlot(eduiMenu* from, eduiItem* item, u32) {
    if (!HighlightType()) return;
    // The slot is kept from 0 while the title counts from 1: id 0 opens "Sound 1 Menu".
    E().soundSlot = (s32)item->id;
    char title[32];
    std::snprintf(title, sizeof title, "Sound %d Menu", (int)item->id + 1);
    eduiMenu* m = Sub(from, title);
    Plain(m, 0, OnSoundIds, "Sound ID...");
    Plain(m, 0, OnSoundControls, "Sound Control...");
}

void OnSounds(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Attached Sounds");
    char label[32];
    for (int s = 0; s < PART_SOUNDS; ++s) {
        std::snprintf(label, sizeof label, "Sound %d...", s + 1);
        Plain(m, (u32)s, OnSoundSlot, label);
    }
}

// ---- switch, scale, super scale, filter

void OnSwitchType(eduiMenu*, eduiItem* item, u32) {
    // The switch belongs to the emitter and not to its type, so this changes the highlighted
    // emitter alone.
    if (PartEmitter* e = Highlight()) e->switchType = (u16)item->id;
}
void OnSwitchId(eduiMenu*, eduiItem* item, u32) {
    if (PartEmitter* e = Highlight()) e->switchId = (u16)ValueOf(item);
}
void OnSwitchTypes(eduiMenu* from, eduiItem*, u32) {
    PartEmitter* e = Highlight();
    if (!e) return;
    eduiMenu* m = Sub(from, "Switch Type");
    Radio(m, PART_SWITCH_NONE, e->switchType == PART_SWITCH_NONE, 7, OnSwitchType, "None");
    Radio(m, PART_SWITCH_GLOBAL, e->switchType == PART_SWITCH_GLOBAL, 7, OnSwitchType, "Global Switch");
}
void OnSwitchMenu(eduiMenu* from, eduiItem*, u32) {
    PartEmitter* e = Highlight();
    if (!e) return;
    eduiMenu* m = Sub(from, "Switch Menu");
    Plain(m, 0, OnSwitchTypes, "Switch Type...");
    // Lowest value 0 and span PART_SWITCHES - 1, so the highest id is the last valid switch.
    Add(m, eduiItemCreateInt(0, kColours, 0, OnSwitchId, 0, PART_SWITCHES - 1, e->switchId, "Switch ID"));
}

void OnScaleFactor(eduiMenu*, eduiItem* item, u32) { E().scaleFactor = ValueOf(item); }
void OnApplyScale(eduiMenu*, eduiItem*, u32) {
    if (PartType* t = HighlightType()) PartTypeScaleLengths(t, E().scaleFactor);
}
void OnScaleType(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Scale Type");
    // Lowest value 0.1 and span 9.9, so the factor runs from 0.1 to 10. Changing it does nothing
    // to the type until "Apply Scale to Type" is chosen.
    Add(m, eduiItemCreateFloat(0, kColours, 0, OnScaleFactor, 0.1f, 9.9f, E().scaleFactor, "Scale Factor"));
    Plain(m, 0, OnApplyScale, "Apply Scale to Type", HighlightType() != nullptr);
}

void OnSuperScaleValue(eduiMenu*, eduiItem* item, u32) {
    const s32 v = (s32)ValueOf(item);
    // Kept within 1 to 100, since PartEdFieldRange multiplies by it: 0 would collapse the scaled
    // ranges to nothing.
    E().superScale = v < 1 ? 1 : v > 100 ? 100 : v;
}
void OnSuperScale(eduiMenu* from, eduiItem*, u32) {
    eduiMenu* m = Sub(from, "Super Scale");
    Add(m, eduiItemCreateInt(0, kColours, 0, OnSuperScaleValue, 1, 99, E().superScale, "Super Scale"));
}

void OnFilter(eduiMenu*, eduiItem* item, u32) { E().filterOn = Ticked(item) ? 1 : 0; }
void OnFilterString(eduiMenu*, eduiItem* item, u32) {
    const eduiItemText* t = reinterpret_cast<const eduiItemText*>(item);
    std::memset(E().filter, 0, sizeof E().filter);
    // One byte less than the name size, so the zeroed buffer keeps a terminator and can be shown
    // and edited as a string.
    std::memcpy(E().filter, t->text, strnlen(t->text, PART_NAME_SIZE - 1));
}

// ---- the Data Menu

void OnRename(eduiMenu*, eduiItem* item, u32) { PartEdRenameType(reinterpret_cast<const eduiItemText*>(item)->text); }

// A text item limited to PART_NAME_SIZE - 1 characters, which leaves room for the terminator in
// the fields it is copied to.
eduiItem* TextEntry(eduiMenu* m, const char* label, const char* initial, eduiItemFunc accept) {
    eduiItem* i = Add(m, eduiItemCreateText(0, kColours, accept, label));
    if (i) {
        eduiItemText* t = reinterpret_cast<eduiItemText*>(i);
        t->maxLength = PART_NAME_SIZE - 1;
        Name16(t->text, initial);
    }
    return i;
}

void OnTypeName(eduiMenu* from, eduiItem*, u32) {
    PartType* t = CurrentType();
    if (!t) return;
    eduiMenu* m = Sub(from, "Type Name");
    TextEntry(m, "Name: ", t->name, OnRename);
}

void Message(eduiMenu* from, const char* text, int ok) { eduiMessageBox(from, text, ok ? 1 : 0); }

void OnCopy(eduiMenu*, eduiItem*, u32) { PartEdCopyType(); }
// The menu closes after a delete because its items were enabled and labelled for a type that is
// now gone. OnMove closes it for the same reason: the label names the opposite list.
void OnDelete(eduiMenu* m, eduiItem*, u32) {
    PartEdDeleteType();
    CloseFrom(m);
}
void OnMove(eduiMenu* m, eduiItem*, u32) {
    PartEdMoveType();
    CloseFrom(m);
}
// The three save callbacks differ in the lists they pass to PartEdSave, which supplies both the
// text and the success flag for the message box.
void OnSaveGeneral(eduiMenu* m, eduiItem*, u32) {
    int ok = 0;
    const char* text = PartEdSave(1, 0, &ok);
    Message(m, text, ok);
}
void OnSaveLevel(eduiMenu* m, eduiItem*, u32) {
    int ok = 0;
    const char* text = PartEdSave(0, 1, &ok);
    Message(m, text, ok);
}
void OnSaveAll(eduiMenu* m, eduiItem*, u32) {
    int ok = 0;
    const char* text = PartEdSave(1, 1, &ok);
    Message(m, text, ok);
}
void OnLoadAll(eduiMenu* m, eduiItem*, u32) {
    PartEdLoadAll();
    Message(m, "Loaded OK", 1);
}

// Works on the current type, so it stays usable with no emitter highlighted. Copying also needs a
// free type slot.
void OnDataMenu(eduiMenu* from, eduiItem*, u32) {
    const PartType* t = CurrentType();
    eduiMenu* m = Sub(from, "Data Menu");
    Plain(m, 0, OnTypeName, "Type Name...", t != nullptr);
    Plain(m, 0, OnCopy, "Copy Type", t != nullptr && g_parts.typesInUse < PART_TYPES);
    Plain(m, 0, OnDelete, "Delete Type", t != nullptr);
    if (t && t->list == PART_LIST_LEVEL) Plain(m, 0, OnMove, "Move Type to General List");
    else Plain(m, 0, OnMove, "Move Type to Level List", t != nullptr);
    Plain(m, 0, OnSaveGeneral, "Save General List");
    Plain(m, 0, OnSaveLevel, "Save Level List");
    Plain(m, 0, OnSaveAll, "Save All");
    Plain(m, 0, OnLoadAll, "Load All");
}

void OpenMainMenu() {
    // One chain at a time: a second main menu would lose the pointer to the first.
    if (E().mainMenu) return;
    eduiMenu* m = eduiMenuCreate(kMenuX, kMenuY, kMenuWidth, kMenuHeight, 0, MainBack, "PART Editor");
    if (!m) return;
    E().mainMenu = m;
    // Taken once when the menu is built. The items stay enabled if the emitter ends while the menu
    // is open, and the callbacks then find no highlight.
    const bool h = Highlight() != nullptr;
    Plain(m, 0, OnEmitterType, "Emitter Type...");
    Plain(m, 0, OnInstanceSelect, "Instance Select...", h);
    Plain(m, 0, OnInstanceSettings, "Instance Settings...", h);
    Plain(m, 0, OnEmitterSettings, "Emitter Settings...", h);
    Plain(m, 0, OnDebrisSettings, "Debris Settings...", h);
    Plain(m, 0, OnSounds, "Attached Sounds...", h);
    Plain(m, 0, OnSwitchMenu, "Switch Menu...", h);
    Plain(m, 0, OnScaleType, "Scale Type...");
    Plain(m, 0, OnDataMenu, "Data Menu...");
    Plain(m, 0, OnSuperScale, "Super Scale...");
    Toggle(m, 0, E().filterOn != 0, OnFilter, "Instance Filter");
    TextEntry(m, "Filter String: ", E().filter, OnFilterString);
}

// ---- controls

s32 Pair(const VxPad* pad, int first) { return (s32)pad->pressure[first] - (s32)pad->pressure[first + 1]; }

// Takes over the emitter's rotation as the editing angles, so that a following Follow does not
// snap it to the angles of the emitter edited before. The current type follows as well, ready for
// placing another.
void TakeHighlight(s32 index) {
    E().highlighted = index;
    if (PartEmitter* e = Highlight()) {
        for (int k = 0; k < 3; ++k) E().angles[k] = e->rotation[k];
        E().currentType = e->type;
        E().currentList = g_parts.types[e->type].list;
    }
}

void StepHighlight(int direction) {
    if (!Highlight()) {
        // A negative limit picks the nearest emitter at whatever distance, giving the stepping a
        // place to start.
        PartEdPickEmitter(-1.0f);
        TakeHighlight(E().highlighted);
        return;
    }
    s32 i = E().highlighted;
    for (int n = 0; n < PART_EMITTERS; ++n) {
        // PART_EMITTERS is added before the modulo so that stepping back from 0 gives
        // PART_EMITTERS - 1 and not a negative index. The loop makes at most one full round, which
        // ends on the same emitter if no other is live.
        i = (i + direction + PART_EMITTERS) % PART_EMITTERS;
        if (PartEmitterGet(i)) break;
    }
    TakeHighlight(i);
}

// Puts the highlighted emitter exactly on the cursor. PartEdPickEmitter compares the positions for
// equality and keeps the highlight in that case, so a dragged emitter is not swapped for another
// one it passes.
void Follow() {
    PartEmitter* e = Highlight();
    if (!e) return;
    PartEmitterSetPosition(E().highlighted, E().cursor.x, E().cursor.y, E().cursor.z);
    // The cast wraps negative angles into 16 bits: -16384, a quarter turn back, becomes 49152.
    PartEmitterSetRotation(E().highlighted, (u16)E().angles[0], (u16)E().angles[1], (u16)E().angles[2]);
}

void Controls(f32 frameTime, VxPad* pad) {
    const u32 held = pad->buttons, pressed = pad->pressed;
    // SELECT keeps the camera still, since the buttons it is combined with would otherwise move
    // it. The pivot is read after the move so that placing and dragging use this frame's cursor.
    if (!(held & PARTED_PAD_SELECT) && g_shellEditor.cameraPadMove) g_shellEditor.cameraPadMove(frameTime, pad);
    if (g_shellEditor.cameraGetPivot) g_shellEditor.cameraGetPivot(&E().cursor);
    if (held & PARTED_PAD_SELECT) {
        if (pressed & PARTED_PAD_NEXT) StepHighlight(1);
        else if (pressed & PARTED_PAD_PREVIOUS) StepHighlight(-1);
    }
    if (pressed & PARTED_PAD_MENU) OpenMainMenu();
    // The new emitter sits at distance 0 from the cursor, so the PartEdPickEmitter call later in
    // the same update can highlight it.
    if ((pressed & PARTED_PAD_PLACE) && E().currentType >= 0) PartEmitterCreate(E().currentType, &E().cursor);
    if (held & PARTED_PAD_DRAG) Follow();
    if (held & PARTED_PAD_TURN_X) {
        // angles[2] is the turn about x and angles[0] the one about z, as PartEdDraw applies them.
        // This one wraps at 65536.
        E().angles[2] = (u16)(E().angles[2] + Pair(pad, 0));
        Follow();
    } else {
        s32 z = E().angles[0] + Pair(pad, 2);
        // Limited to half a turn either way instead of wrapping, unlike the other two angles.
        E().angles[0] = z < -32768 ? -32768 : z > 32768 ? 32768 : z;
        E().angles[1] = (u16)(E().angles[1] + Pair(pad, 0));
    }
    if (held & PARTED_PAD_ZERO_ANGLES) E().angles[0] = E().angles[1] = E().angles[2] = 0;
    if ((pressed & PARTED_PAD_DELETE) && Highlight()) {
        PartEmitterRemove(E().highlighted);
        // The slot may be given to a new emitter later, so the index is dropped together with the
        // emitter.
        E().highlighted = -1;
    }
}

}  // namespace

// Sets the starting values of a type but not its name, model slots, tint, list or set;
// PartEdAddType fills those in afterwards. The references to debris, impact part, sounds and base
// type are -1 for none.
void PartEdTypeDefaults(PartType* t) {
    t->emitterVelocity = 1.0f;
    t->emitsPerSecond = 1.0f;
    t->onTime = 1.0f;
    t->variantScale = 1.0f;
    t->modelCount = 0;
    t->baseMaxLife = 0.0f;
    t->gravity = 0.0f;
    t->randomOnTime = t->offTime = t->randomOffTime = 0.0f;
    for (s32& r : t->baseRotation) r = 0;
    t->flags = 0;
    t->trail1 = t->trail2 = t->emitterDebris = t->impactDebris = t->impactPart = t->dieDebris = -1;
    std::memset(t->impactPartName, 0, PART_NAME_SIZE);
    t->lastEmission = 0.0f;
    for (int s = 0; s < PART_SOUNDS; ++s) t->sounds[s] = -1, t->soundControl[s] = PART_SOUND_OFF;
    t->baseType = -1;
}

// Makes a type in the first free slot and returns its index, or -1 when the table is full. The new
// type becomes the current one.
s32 PartEdAddType(u8 list) {
    if (g_parts.typesInUse >= PART_TYPES) return -1;
    for (s32 i = 0; i < PART_TYPES; ++i) {
        PartType& t = g_parts.types[i];
        if (t.name[0]) continue;
        PartEdTypeDefaults(&t);
        std::memset(t.name, 0, PART_NAME_SIZE);
        // Named after its slot, such as "New7" for slot 7. The name must not be empty, or the slot
        // would still count as free.
        std::snprintf(t.name, PART_NAME_SIZE, "New%d", (int)i);
        EmptySlots(&t);
        t.tint[0] = t.tint[1] = t.tint[2] = 1.0f;
        const s32 set = list == PART_LIST_GENERAL ? 0 : 1;
        t.list = list == PART_LIST_GENERAL ? PART_LIST_GENERAL : PART_LIST_LEVEL;
        t.set = (u8)set;
        // General types live in set 0 with the things scene, level types in set 1 with the world
        // scene. Both sets are marked loaded and active, so that new types work in a level that
        // had no PART file.
        if (set == 0) g_parts.scenes[0] = {0, g_parts.thingsScene};
        else g_parts.scenes[1] = {1, g_parts.worldScene};
        g_parts.sets[0].loaded = g_parts.sets[0].active = 1;
        g_parts.sets[1].loaded = g_parts.sets[1].active = 1;
        ++g_parts.typesInUse;
        E().currentType = i;
        E().currentList = t.list;
        return i;
    }
    return -1;
}

s32 PartEdCopyType() {
    const PartType* from = CurrentType();
    if (!from || g_parts.typesInUse >= PART_TYPES) return -1;
    for (s32 i = 0; i < PART_TYPES; ++i) {
        PartType& t = g_parts.types[i];
        if (t.name[0]) continue;
        t = *from;
        char name[PART_NAME_SIZE + 8];
        // The first 12 characters of the source name plus the slot index in at least three digits:
        // "BuildRubble" copied to slot 7 becomes "BuildRubble007". The precision also bounds the
        // read when the source name has no terminator.
        std::snprintf(name, sizeof name, "%.12s%03d", from->name, (int)i);
        std::memset(t.name, 0, PART_NAME_SIZE);
        std::memcpy(t.name, name, strnlen(name, PART_NAME_SIZE));
        ++g_parts.typesInUse;
        E().currentType = i;
        return i;
    }
    return -1;
}

void PartEdDeleteType() {
    if (!CurrentType()) return;
    // Freed while currentType still holds the index. Both indexes are then cleared before picking,
    // so neither goes on pointing at something that went with the type.
    PartTypeFree(E().currentType);
    E().currentType = -1;
    E().highlighted = -1;
    PartEdPickEmitter(1.0f);
}

void PartEdMoveType() {
    PartType* t = CurrentType();
    if (!t) return;
    // List and set change together, because PairOf looks up the world scene by the type's set.
    if (t->list == PART_LIST_GENERAL) t->list = PART_LIST_LEVEL, t->set = 1;
    else t->list = PART_LIST_GENERAL, t->set = 0;
    E().currentList = t->list;
}

void PartEdRenameType(const char* name) {
    PartType* t = CurrentType();
    if (!t || !name || !name[0]) return;
    std::memset(t->name, 0, PART_NAME_SIZE);
    std::memcpy(t->name, name, strnlen(name, PART_NAME_SIZE - 1));
    // Emitters carry a copy of their type's name, so the copies are renewed with it.
    for (PartEmitter& e : g_parts.emitters)
        if (e.type == E().currentType) std::memcpy(e.typeName, t->name, PART_NAME_SIZE);
}

// Builds "folder\name.ext" from three consecutive path ids starting at base. A part that is not
// given falls back to a default; with none given the result is ".\part.par".
void PartEdFileName(char* out, int size, int general) {
    const int base = general ? VX_PARTICLE_GENERAL_FOLDER : VX_PARTICLE_LEVEL_FOLDER;
    const char* folder = VxParticleDataPathGiven(base);
    const char* name = VxParticleDataPathGiven(base + 1);
    const char* ext = VxParticleDataPathGiven(base + 2);
    std::snprintf(out, (size_t)size, "%s\\%s.%s", folder && *folder ? folder : ".", name && *name ? name : "part",
                  ext && *ext ? ext : "par");
}

namespace {

// 1 written; *backedUp 1 when the old file was copied first.
int SaveList(int general, int* backedUp) {
    // backup has 8 bytes more than path, so ".bak" and the terminator fit behind the longest path.
    // The copy is made before writing, and its failure does not stop the write but is reported
    // through backedUp.
    char path[512], backup[520];
    PartEdFileName(path, sizeof path, general);
    std::snprintf(backup, sizeof backup, "%s.bak", path);
    *backedUp = eduiFileCopy(path, backup) ? 1 : 0;
    return PartFileWrite(path, general ? PART_LIST_GENERAL : PART_LIST_LEVEL);
}

}  // namespace

// Saves the lists asked for and returns the text for the message box. general and level must be 0
// or 1, as they are compared with each other. *ok reflects the writes alone; a failed backup still
// counts as saved.
const char* PartEdSave(int general, int level, int* ok) {
    int gb = 0, lb = 0, gw = 0, lw = 0;
    if (general) gw = SaveList(1, &gb);
    if (level) lw = SaveList(0, &lb);
    if (ok) *ok = (!general || gw) && (!level || lw);
    if (general != level) {
        const int w = general ? gw : lw, b = general ? gb : lb;
        return !w ? "Save Failed" : b ? "Saved OK" : "Saved OK - Backup Failed";
    }
    if (gw && lw) {
        // For example, both lists written but only the general one backed up gives gb = 1 and lb =
        // 0, hence "Saved OK - Level Backup Failed".
        if (gb && lb) return "Saved OK";
        if (lb) return "Saved OK - General Backup Failed";
        if (gb) return "Saved OK - Level Backup Failed";
        return "Saved OK - Both Backups Failed";
    }
    if (gw) return "Level Save Failed";
    if (lw) return "General Save Failed";
    return "Both Saves Failed";
}

void PartEdLoadAll() {
    // Held across the reset and put back at the end, so the scene lists keep their scenes whatever
    // the calls between do to g_parts.
    VxScene* things = g_parts.thingsScene;
    VxScene* world = g_parts.worldScene;
    // Emitters refer to types by index, so the instances go before the type tables are cleared.
    PartResetInstances();
    PartTablesClear();
    char path[512];
    PartEdFileName(path, sizeof path, 1);
    PartFileLoadForScene(path, PART_LIST_GENERAL, things);
    PartEdFileName(path, sizeof path, 0);
    // The level list loads as its own set, which is enabled only when the load returned one.
    const s32 set = PartFileLoadForScene(path, PART_LIST_LEVEL, world);
    if (set >= 0) PartSetEnable(set);
    g_parts.thingsScene = things;
    g_parts.worldScene = world;
    // The indexes belonged to the old tables and could now name a different emitter or type.
    E().highlighted = -1;
    E().currentType = -1;
}

// Counts for the highlighted type. A duplicate is a slot equal to an earlier one in index and
// scene, so three equal slots count as two duplicates, the number of slots to remove. Empty,
// missing and null slots are not compared.
void PartEdCountOrphans() {
    E().orphans = E().duplicates = 0;
    const PartType* t = HighlightType();
    for (int k = 0; t && k < PART_MODELS; ++k) {
        if (t->modelIndex[k] == PART_MODEL_MISSING) ++E().orphans;
        if (t->modelIndex[k] == PART_MODEL_EMPTY || t->modelIndex[k] == PART_MODEL_MISSING ||
            t->modelIndex[k] == PART_MODEL_NULL)
            continue;
        for (int j = 0; j < k; ++j)
            if (t->modelIndex[j] == t->modelIndex[k] && t->modelScene[j] == t->modelScene[k]) {
                ++E().duplicates;
                break;
            }
    }
}

// Range of a field under the super scale. At scale 3, Base Max Life runs 0 to 30, Gravity -30 to
// 30, and a tint stays 0 to 2. For On Time the maximum is a span above the fixed minimum: 0.01 to
// 15.01.
void PartEdFieldRange(int field, f32* lo, f32* hi) {
    const FieldSpec& s = kFields[field];
    const f32 S = (f32)E().superScale;
    *lo = s.scaleMinimum ? s.minimum * S : s.minimum;
    *hi = s.scaleMaximum ? (field == PARTED_ON ? s.minimum + s.maximum * S : s.maximum * S) : s.maximum;
    if (field == PARTED_ON && !s.scaleMaximum) *hi = s.minimum + s.maximum;
}

f32 PartEdFieldShown(const PartType& type, int field) {
    // The const is cast away so that FloatField and AngleField can be shared with PartEdFieldSet;
    // nothing is written through it here.
    PartType& t = const_cast<PartType&>(type);
    if (const s32* a = AngleField(&t, field)) return (f32)*a * kDegrees;
    const f32* f = FloatField(&t, field);
    if (!f) return 0.0f;
    // Gravity is shown at half its stored value and doubled again in PartEdFieldSet: 4.9 on the
    // menu is 9.8 in the type. The two must change together.
    return field == PARTED_GRAVITY ? *f * 0.5f : *f;
}

// The inverse of PartEdFieldShown. Angles are rounded to the nearest step and not wrapped: 90
// degrees is stored as 16384, and 540, reachable at super scale 3, as 98304.
void PartEdFieldSet(PartType* t, int field, f32 shown) {
    if (!t) return;
    if (s32* a = AngleField(t, field)) {
        *a = (s32)std::lround(shown / kDegrees);
        return;
    }
    f32* f = FloatField(t, field);
    if (!f) return;
    // Rates are kept whole by rounding down, so 12.7 becomes 12; the remaining fields are stored
    // as shown.
    if (field == PARTED_GRAVITY) *f = shown * 2.0f;
    else if (field == PARTED_EMITS || field == PARTED_TRAIL1_RATE || field == PARTED_TRAIL2_RATE) *f = std::floor(shown);
    else *f = shown;
}

void PartEdRefreshSounds() {
    const PartEmitter* h = Highlight();
    if (!h) return;
    // Worked out once for the type and then written to each emitter that uses it, not just the
    // highlighted one.
    const u8 has = (u8)PartTypeHasSounds(&g_parts.types[h->type]);
    const s32 type = h->type;
    for (PartEmitter& e : g_parts.emitters)
        if (e.type == type) e.hasSounds = has;
}

// Highlights the emitter nearest the cursor, or none. limit is compared with the squared distance:
// 1 means one unit and 4 would mean two. A negative limit means no limit.
void PartEdPickEmitter(f32 limit) {
    PartEditorState& e = E();
    if (const PartEmitter* h = Highlight())
        if (h->position[0] == e.cursor.x && h->position[1] == e.cursor.y && h->position[2] == e.cursor.z) return;
    s32 best = -1;
    f32 bestDistance = 0.0f;
    for (s32 i = 0; i < PART_EMITTERS; ++i) {
        const PartEmitter* m = PartEmitterGet(i);
        if (!m) continue;
        const f32 dx = m->position[0] - e.cursor.x, dy = m->position[1] - e.cursor.y, dz = m->position[2] - e.cursor.z;
        const f32 d = dx * dx + dy * dy + dz * dz;
        // The strict comparison leaves the lowest index in front when two emitters are equally
        // near.
        if ((limit < 0.0f || d < limit) && (best < 0 || d < bestDistance)) best = i, bestDistance = d;
    }
    e.highlighted = best;
}

void PartEdInit() {
    PartEditorState& e = E();
    const char filter[PART_NAME_SIZE] = "PART";
    // Clears the whole state, including the menu pointer, so an open menu has to be closed through
    // PartEdShutdown first. The assignments below give the fields their starting values.
    e = PartEditorState{};
    std::memcpy(e.filter, filter, sizeof filter);
    e.highlighted = -1;
    e.currentType = -1;
    e.superScale = 1;
    e.scaleFactor = 1.0f;
    e.soundSlot = 0;
    e.debrisField = 0;
    e.cameraPlaced = 0;
}

void PartEdEnter() {
    PartEditorState& e = E();
    // The camera is placed on the first entry after PartEdInit; later entries keep the view and
    // cursor where they were left.
    if (!e.cameraPlaced) {
        e.cameraPlaced = 1;
        const VxVec origin{0.0f, 0.0f, 0.0f};
        if (g_shellEditor.cameraSet) g_shellEditor.cameraSet(&origin, 0, 0);
        e.cursor = origin;
    }
    e.highlighted = -1;
}

void PartEdShutdown() {
    // CloseAll only queues the menus, so the queue has to be emptied right after it.
    CloseAll();
    FreePending();
}

int PartEdUpdate(f32 frameTime, VxPad* pad) {
    FreePending();
    // While a menu is open it owns the pad: camera, placing and picking stand still, so the menu
    // keeps working on the same highlighted emitter.
    if (E().mainMenu) {
        eduiMenuProcess(E().mainMenu, frameTime, pad);
        // Destroys the menus closed by callbacks during the call above, now that the toolkit has
        // finished with them.
        FreePending();
        return 0;
    }
    if (!pad) return 0;
    Controls(frameTime, pad);
    // Picking comes after the controls have moved the cursor, and counting after picking, because
    // the counts belong to the highlighted type.
    PartEdPickEmitter(1.0f);
    PartEdCountOrphans();
    // Returns 1 in the frame the leave button is pressed, otherwise 0.
    return (pad->pressed & PARTED_PAD_LEAVE) ? 1 : 0;
}

// Draws an unrotated box around a point. Elements 12 to 14 of the matrix hold the position.
void PartEdDrawSelection(const VxVec* at, f32 halfSize) {
    if (!at || !g_shellEditor.drawBox) return;
    VuMtx m = VxMtxIdentity;
    m.m[12] = at->x, m.m[13] = at->y, m.m[14] = at->z;
    g_shellEditor.drawBox(&m, halfSize, kMarker);
}

void PartEdDraw() {
    PartEditorState& e = E();
    if (g_shellEditor.cameraApply) g_shellEditor.cameraApply();
    if (g_shellEditor.drawBegin) g_shellEditor.drawBegin(0);
    if (g_shellEditor.drawCross) g_shellEditor.drawCross(&e.cursor, 0.5f, kMarker);
    if (const PartType* t = HighlightType(); t && g_shellEditor.drawBox) {
        // The random start box, turned by the editing angles.
        VuMtx m = VxMtxIdentity;
        // The editing angles are in the order z, y, x, so index 0 goes to the turn about z.
        VxMtxRotateZ(&m, e.angles[0]);
        VxMtxRotateY(&m, e.angles[1]);
        VxMtxRotateX(&m, e.angles[2]);
        // An axis without random start gets a half size of 0.01, as a zero scale would flatten the
        // box.
        const VxVec half{t->randomStart[0] > 0.0f ? t->randomStart[0] : 0.01f,
                         t->randomStart[1] > 0.0f ? t->randomStart[1] : 0.01f,
                         t->randomStart[2] > 0.0f ? t->randomStart[2] : 0.01f};
        VxMtxPreScale(&m, &half);
        // Written after the turns and the scale, so neither of them affects the position.
        m.m[12] = e.cursor.x, m.m[13] = e.cursor.y, m.m[14] = e.cursor.z;
        g_shellEditor.drawBox(&m, 1.0f, kMarker);
    }
    if (const PartEmitter* h = Highlight()) {
        const VxVec at{h->position[0], h->position[1], h->position[2]};
        PartEdDrawSelection(&at, 0.5f);
    }
    if (g_shellEditor.drawEnd) g_shellEditor.drawEnd();

    // The Info Box.
    VxFont* font = VxFontGetCurrent();
    // Screen positions are in sixteenths of a pixel, hence the factor 16. The panel is drawn even
    // without a font, which the text below needs.
    VxRndrRect2DFixed(16 * 400, 16 * 300, 16 * 230, 16 * 110, 0x80404040u, nullptr);
    if (font) {
        VxFontPushCoordMode(1);
        char name[PART_NAME_SIZE + 1];
        const PartType* c = CurrentType();
        const PartType* h = HighlightType();
        s32 y = 16 * 304;
        // Prints a line and moves down 15 pixels, so the order of the calls is the order on
        // screen. Passing the text through "%s" keeps a percent sign in a type name from being
        // read as a format.
        const auto line = [&](u32 colour, const char* text) {
            VxFontSetColour(font, colour);
            VxFontPrintf(font, 16 * 404, y, VX_TEXT_LEFT, "%s", text);
            y += 16 * 15;
        };
        char text[96];
        line(0x80000000u, "Info Box");
        // name is filled only when there is a type, and the conditional below does not read it
        // otherwise. The same buffer serves the highlight line, so the text is formatted before it
        // is reused.
        if (c) Name16(name, c->name);
        std::snprintf(text, sizeof text, "Current Type: %s", c ? name : "<none>");
        line(0x80000000u, text);
        line(0x80000000u, !c ? "Current List: <none>"
                             : c->list == PART_LIST_GENERAL ? "Current List: General" : "Current List: Level");
        if (h) Name16(name, h->name);
        std::snprintf(text, sizeof text, "Highlight: %s", h ? name : "<none>");
        line(0x80000000u, text);
        const int models = h ? h->modelCount : 0;
        // A different colour and the two counts draw attention to missing or repeated models, as
        // counted by PartEdCountOrphans.
        if (e.orphans || e.duplicates) {
            std::snprintf(text, sizeof text, "Instances: %d of %d (Or = %d, Du = %d)", models, PART_MODELS, (int)e.orphans,
                          (int)e.duplicates);
            line(0x80000080u, text);
        } else {
            std::snprintf(text, sizeof text, "Instances: %d of %d", models, PART_MODELS);
            line(0x80000000u, text);
        }
        std::snprintf(text, sizeof text, "Types: %d/%d; Emits: %d/%d", (int)g_parts.typesInUse, PART_TYPES,
                      (int)g_parts.emittersLive, PART_EMITTERS);
        line(0x80000000u, text);
        // Must match the push above on the path with a font, or the coordinate mode would carry
        // over into later text.
        VxFontPopCoordMode();
    }
    // Drawn last so that the menu lies over the Info Box and the scene markers.
    if (e.mainMenu) eduiMenuDraw(e.mainMenu);
}
