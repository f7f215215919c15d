// The light and fog editors' menus, clipboards and light history.
//
// Every menu is built once, at the editor's first init, and lives for the
// run; "Light Editor Options" and "Fog Editor Options" are the two main
// menus, opened by the scheme's menu button, the others open beside the
// entries that lead to them. Entries that need a selection are greyed
// without one; the refresh brings the entries up to date whenever a main
// menu opens and after every entry that changes what they show.
//
// The history keeps the 128 lights (with the cursor, the selection, the
// lock and the alternate parent) in a ring of snapshots taken before each
// change; undo stores the present state in the current slot first, so that
// redo can come back to it.
//
// Saves go through the atomic writer: a failed save leaves the old file as
// it was and is reported to the designer in a message box, as the burnout
// editor does.
#include "gameapi/rtl/edrtlmenu.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/rtl/edrtl.h"
#include "gameapi/rtl/edrtlfog.h"
#include "gameapi/rtl/rtlhooks.h"
#include "gameapi/rtl/rtlwriter.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxptr32.h"

// Builds the light and fog editors' menus and carries out what their entries do. The build
// functions create the menus once and keep the entries in M; entry callbacks then write straight
// into the selected light or zone in E, and edrtl_menu_refresh copies the state back into ticks,
// values and greyed entries. Operations that change lights call edrtl_history_push before the
// change, so that undo has the earlier state. Copy and paste go through two global clipboards,
// while load replaces the set in its own memory and clears the selections and history that
// referred to it.
const u32 g_edrtlMenuColours[4] = {0x80000000u, 0x800000FFu, 0x80808080u, 0x80F0F0F0u};

// The starting depth has to be a power of two, or 0 for no history, because slots wrap with a mask
// of depth - 1.
EdrtlHistory g_edrtlHistory = {EDRTL_HISTORY_DEFAULT, 0, 0, 0, {}};
EdrtlMenus g_edrtlMenus;
RtlLight g_edrtlLightClipboard;
RtlFogZone g_edrtlFogClipboard;
RtlLight g_edrtlPropertiesCopy;

namespace {

EdrtlEditor& E = g_edrtl;
EdrtlMenus& M = g_edrtlMenus;
EdrtlHistory& H = g_edrtlHistory;
const u32* const kColours = g_edrtlMenuColours;

// While the menus are built, creating a value entry runs its callback with
// the entry's start value; that must not reach a light or a zone.
bool g_building;

// The four times of flickering lights, by entry id.
f32 RtlLight::* const kTimes[4] = {&RtlLight::highTime, &RtlLight::randomHighTime, &RtlLight::lowTime,
                                   &RtlLight::randomLowTime};

// The type serves as the entry's id, which OnType writes to the light, and as its index in
// M.typeItem.
struct TypeEntry {
    const char* name;
    u8 type;
};
const TypeEntry kTypeMenu[] = {{"Point", RTL_POINT},         {"Wib Flicker", RTL_WIBFLICKER},
                               {"Point Flicker", RTL_POINTFLICKER}, {"Point Blend", RTL_POINTBLEND},
                               {"Ambient", RTL_AMBIENT},     {"Directional", RTL_DIRECTIONAL},
                               {"Antilight", RTL_ANTILIGHT}, {"Camdir", RTL_CAMDIR}};

struct HideEntry {
    const char* name;
    u8 type;
    u32 group;
};
const HideEntry kHideMenu[] = {{"Point", RTL_POINT, 1},          {"Point Flicker", RTL_POINTFLICKER, 2},
                               {"Point Blend", RTL_POINTBLEND, 2}, {"Ambient", RTL_AMBIENT, 3},
                               {"Directional", RTL_DIRECTIONAL, 4}, {"Antilight", RTL_ANTILIGHT, 4},
                               {"Camdir", RTL_CAMDIR, 4}};

// The control-scheme entries: ids 1 and 0.
const char* const kSchemeNames[2] = {"Controls: X=ADD", "Controls: SQR=ADD"};
// The position is the order in the menu and the id is the value stored: choosing the first entry
// sets E.scheme to 1.
const u32 kSchemeIds[2] = {1, 0};

// Fog settings entries by id.
enum FogField : u32 {
    // The id alone tells OnFogField which field an entry edits, so each entry built with that
    // callback needs its own value here.
    FOG_DENSITY = 1, FOG_DENSITY_NEW, FOG_START, FOG_END, FOG_START2, FOG_END2, FOG_HAZE_DENSITY, FOG_BLUR,
    FOG_STOP
};

// The kind is checked before the cast, as plain and toggle entries have no value part. Null covers
// a missing entry too, so callers can use entries that are not built yet.
eduiItemValue* Value(eduiItem* item) {
    return item && item->kind == EDUI_KIND_VALUE ? reinterpret_cast<eduiItemValue*>(item) : nullptr;
}

f32 ValueOf(const eduiItem* item) {
    return item && item->kind == EDUI_KIND_VALUE ? reinterpret_cast<const eduiItemValue*>(item)->value : 0.0f;
}

// The range is a span, not a maximum: a value of 4 with minimum 0 and range 1000 sits at position
// 0.004. The value itself is neither changed nor clamped, and a zero range puts the position at 0
// instead of dividing by it.
void SetRange(eduiItem* item, f32 minimum, f32 range) {
    eduiItemValue* v = Value(item);
    if (!v) return;
    v->minimum = minimum;
    v->range = range;
    v->position = range != 0.0f ? (v->value - minimum) / range : 0.0f;
}

void Show(eduiItem* item, f32 value) { eduiItemSetValue(item, value, 0, 0); }

// Accepts null, since the history functions grey Undo and Redo whether or not the menus exist.
void Grey(eduiItem* item, bool grey) {
    if (!item) return;
    if (grey) item->flags |= EDUI_ITEM_DISABLED;
    else item->flags &= (u8)~EDUI_ITEM_DISABLED;
}

// Sets the flag directly without running the entry's callback, so a refresh does not write back to
// the light it is showing.
void Tick(eduiItem* item, bool on) {
    if (!item) return;
    if (on) item->flags |= EDUI_ITEM_TICKED;
    else item->flags &= (u8)~EDUI_ITEM_TICKED;
}

bool Ticked(const eduiItem* item) { return item && (item->flags & EDUI_ITEM_TICKED); }

// A sub-menu entry carries its menu's address in its 32-bit id, so the address has to fit in 32
// bits; null, or one that does not fit, gives 0.
u32 MenuWord(eduiMenu* menu) {
    return menu && VxPtr32Fits(menu) ? (u32)(uintptr_t)menu : 0;
}

eduiMenu* NewMenu(const char* name, eduiBackFunc back = nullptr) {
    return eduiMenuCreate(EDRTL_MENU_X, EDRTL_MENU_Y, EDRTL_MENU_WIDTH, EDRTL_MENU_HEIGHT, 0, back, name);
}

eduiItem* Add(eduiMenu* menu, eduiItem* item) { return menu && item ? eduiMenuAppendItem(menu, item) : item; }

eduiItem* Plain(eduiMenu* menu, const char* name, eduiItemFunc callback, u32 id = 0) {
    return Add(menu, eduiItemCreate(id, kColours, 0, 0, callback, name));
}

eduiItem* Sub(eduiMenu* menu, const char* name, eduiMenu* sub) {
    return Add(menu, eduiItemCreate(MenuWord(sub), kColours, 0, 0, eduiItemOpenSubMenu, name));
}

eduiItem* Toggle(eduiMenu* menu, const char* name, u32 id, u32 group, eduiItemFunc callback) {
    return Add(menu, eduiItemCreateToggle(id, kColours, 0, group, callback, name));
}

eduiItem* Radio(eduiMenu* menu, const char* name, u32 id, u32 group, int ticked, eduiItemFunc callback) {
    return Add(menu, eduiItemCreateRadio(id, kColours, ticked, group, callback, name));
}

// The largest value is minimum plus range, so "Multiplier" with 0.5 and 127 ends at 127.5. A step
// of 0 or a null format leaves what the entry was created with.
eduiItem* Float(eduiMenu* menu, const char* name, u32 id, eduiItemFunc callback, f32 minimum, f32 range, f32 value,
                f32 step = 0.0f, const char* format = nullptr) {
    eduiItem* item = eduiItemCreateFloat(id, kColours, 0, callback, minimum, range, value, name);
    if (item && step > 0.0f) eduiItemSetStep(item, step);
    if (item && format) eduiItemSetFormat(item, format);
    return Add(menu, item);
}

void Layout(eduiMenu* menu) {
    if (menu) eduiMenuLayout(menu, EDRTL_MENU_EXTRA_WIDTH);
}

// Value callbacks fetch their target through these two functions, so start values written during
// the build find null and change nothing.
RtlLight* Selected() { return g_building ? nullptr : E.selected; }
RtlFogZone* SelectedFog() { return g_building ? nullptr : E.selectedFog; }
bool ClipboardHoldsLight() { return g_edrtlLightClipboard.type != RTL_NONE; }
bool ClipboardHoldsZone() { return g_edrtlFogClipboard.zoneType != RTL_FOG_UNUSED; }

// ---- light menu entries ----

void OnProperties(eduiMenu* menu, eduiItem* item, u32 held) {
    if (!E.selected) return;
    // Kept before the menu opens, so that PropertiesBack can tell on closing whether the light was
    // edited.
    g_edrtlPropertiesCopy = *E.selected;
    eduiItemOpenSubMenu(menu, item, held);
}

void OnCopy(eduiMenu*, eduiItem*, u32) {
    if (E.selected) g_edrtlLightClipboard = *E.selected;
}

void OnPasteNew(eduiMenu*, eduiItem*, u32) { edrtl_paste_new(); }
void OnPasteInto(eduiMenu*, eduiItem*, u32) { edrtl_paste_into(); }
void OnCopyToGroup(eduiMenu*, eduiItem*, u32) { edrtl_copy_to_group(); }
void OnUndo(eduiMenu*, eduiItem*, u32) { edrtl_undo(); }
void OnRedo(eduiMenu*, eduiItem*, u32) { edrtl_redo(); }
void OnNoZBuffer(eduiMenu*, eduiItem* item, u32) { E.noZBuffer = Ticked(item); }
void OnNearClipAtCursor(eduiMenu*, eduiItem* item, u32) { E.nearClipAtCursor = Ticked(item); }
void OnSave(eduiMenu* menu, eduiItem*, u32) { edrtl_save_lights(menu); }

void OnScheme(eduiMenu*, eduiItem* item, u32) {
    E.scheme = (int)(item->id & 1);
    // Both main menus show the one shared scheme, so a choice in either has to move the tick in
    // both.
    for (int i = 0; i < 2; ++i) {
        Tick(M.lightScheme[i], kSchemeIds[i] == item->id);
        Tick(M.fogScheme[i], kSchemeIds[i] == item->id);
    }
}

void LightMenuBack(eduiMenu*, eduiMenu*) { E.mainMenuOpen = 0; }

// ---- "Light Properties" ----

void PropertiesBack(eduiMenu*, eduiMenu*) {
    RtlLight* l = E.selected;
    // A visit that changed nothing leaves no undo step.
    if (!l || !edrtl_lights_differ(l, &g_edrtlPropertiesCopy)) return;
    // The history has to hold the light as it was before the visit, but the callbacks have already
    // written to it. The old copy is put back for the length of the push and the edits are then
    // restored, so one undo takes back the whole visit.
    const RtlLight edited = *l;
    *l = g_edrtlPropertiesCopy;
    edrtl_history_push();
    *l = edited;
}

void OnColour(eduiMenu* menu, eduiItem* item, u32) {
    // Lights pass the addresses of three separate colour components; fog zones pass their byte
    // array in the last argument instead.
    if (RtlLight* l = E.selected) eduiColourPickerOpen(menu, item, &l->colour.x, &l->colour.y, &l->colour.z, nullptr);
}

void OnLowColour(eduiMenu* menu, eduiItem* item, u32) {
    if (RtlLight* l = E.selected)
        eduiColourPickerOpen(menu, item, &l->lowColour.x, &l->lowColour.y, &l->lowColour.z, nullptr);
}

void OnMultiplier(eduiMenu*, eduiItem* item, u32) {
    if (RtlLight* l = Selected()) l->multiplier = ValueOf(item);
}

void OnGroupId(eduiMenu*, eduiItem* item, u32) {
    // The entry runs from 0 to 255, so the whole part fits the byte; group 0 means no group to
    // edrtl_copy_to_group.
    if (RtlLight* l = Selected()) l->groupId = (u8)(s32)ValueOf(item);
}

void OnFlag(eduiMenu*, eduiItem* item, u32) {
    RtlLight* l = Selected();
    if (!l) return;
    // The entry's id is the flag bit itself.
    if (Ticked(item)) l->flags |= (u8)item->id;
    else l->flags &= (u8)~item->id;
}

void OnType(eduiMenu*, eduiItem* item, u32) {
    if (RtlLight* l = Selected()) l->type = (u8)item->id;
    // The new type decides whether the flicker entry is greyed and which of the two flicker menus
    // it opens.
    edrtl_menu_refresh();
}

void OnTime(eduiMenu*, eduiItem* item, u32) {
    // The id picks one of the four time fields. The Wib Flicker menu reuses the first three:
    // "Step" edits highTime, "Random Step" randomHighTime and "Duration" lowTime.
    if (RtlLight* l = Selected()) l->*kTimes[item->id & 3] = ValueOf(item);
}

void OnMask(eduiMenu* menu, eduiItem* item, u32) {
    RtlLight* l = Selected();
    if (!l) return;
    // Both id menus share this callback, and the menu it came from tells which mask is being
    // edited.
    const bool assoc = menu == M.assoc;
    u16& mine = assoc ? l->assocMask : l->excludeMask;
    u16& other = assoc ? l->excludeMask : l->assocMask;
    const u16 bit = (u16)(1u << (item->id & 15));
    if (Ticked(item)) mine |= bit;
    else mine &= (u16)~bit;
    // An id cannot be associated and excluded at once. With ids 1 and 2 excluded (binary 110),
    // ticking associate ID 1 gives associate 010 and leaves exclude at 100; the refresh then
    // clears the tick in the other menu.
    other &= (u16)~mine;
    edrtl_menu_refresh();
}

void OnUserId(eduiMenu*, eduiItem* item, u32) {
    if (RtlLight* l = Selected()) l->userId = (u16)item->id;
    edrtl_menu_refresh();
}

void OnModifier(eduiMenu*, eduiItem* item, u32) {
    if (RtlLight* l = Selected()) l->modifier = (u8)item->id;
    edrtl_menu_refresh();
}

void OnWeight(eduiMenu*, eduiItem* item, u32) {
    // Weights belong to the global modifier table and not to a light, so history snapshots do not
    // hold them and undo leaves them alone.
    if (item->id < RTL_MAX_MODIFIERS) g_rtlModifiers[item->id].weight = ValueOf(item);
}

void OnHide(eduiMenu*, eduiItem* item, u32) {
    // The id is the light type, used as the index into E.hidden.
    if (item->id < RTL_TYPE_COUNT) E.hidden[item->id] = Ticked(item) ? 1 : 0;
}

void OpenChangeApplied(eduiMenu* menu) {
    if (!menu || !M.changeApplied) return;
    // A set previous pointer means the box is already in a menu chain; scaling twice in a row must
    // not link it a second time.
    if (!M.changeApplied->previous) eduiMenuOpenSub(menu, M.changeApplied);
    M.changeApplied->x = menu->x + 10;
    M.changeApplied->y = menu->y + 10;
}

void OnScaleUp(eduiMenu* menu, eduiItem*, u32) {
    edrtl_scale_multipliers(1);
    OpenChangeApplied(menu);
}

void OnScaleDown(eduiMenu* menu, eduiItem*, u32) {
    edrtl_scale_multipliers(0);
    OpenChangeApplied(menu);
}

void OnClose(eduiMenu* menu, eduiItem*, u32) { eduiMenuPop(menu); }

void DeleteBack(eduiMenu*, eduiMenu*) { E.deleteQuestionOpen = 0; }

void OnDeleteYes(eduiMenu*, eduiItem*, u32) {
    if (E.selected) {
        // The push comes first so that undo can bring the light back; the lock is dropped as it
        // may point at the deleted record.
        edrtl_history_push();
        edrtl_delete_light(E.selected);
        E.locked = nullptr;
    }
    E.deleteQuestionOpen = 0;
}

void OnDeleteNo(eduiMenu*, eduiItem*, u32) { E.deleteQuestionOpen = 0; }

void OnReload(eduiMenu*, eduiItem*, u32) { edrtl_reload_lights(); }

// ---- fog menu entries ----

void FogMenuBack(eduiMenu*, eduiMenu*) { E.mainMenuOpen = 0; }

void OnFogCopy(eduiMenu*, eduiItem*, u32) {
    if (E.selectedFog) g_edrtlFogClipboard = *E.selectedFog;
}

void OnFogPasteNew(eduiMenu*, eduiItem*, u32) { edrtl_fog_paste_new(); }
void OnFogPasteInto(eduiMenu*, eduiItem*, u32) { edrtl_fog_paste_into(); }

void OnFogColour(eduiMenu* menu, eduiItem* item, u32) {
    // Zone colours are bytes, so the three float addresses are null and the byte array is passed.
    if (RtlFogZone* z = E.selectedFog) eduiColourPickerOpen(menu, item, nullptr, nullptr, nullptr, z->fogColour);
}

void OnHazeColour(eduiMenu* menu, eduiItem* item, u32) {
    if (RtlFogZone* z = E.selectedFog) eduiColourPickerOpen(menu, item, nullptr, nullptr, nullptr, z->hazeColour);
}

void OnFogField(eduiMenu*, eduiItem* item, u32) {
    RtlFogZone* z = SelectedFog();
    if (!z) return;
    const f32 v = ValueOf(item);
    // Undoes the scaling that edrtl_menu_refresh applies for display, so the two must be changed
    // together. The casts to whole numbers drop the fraction.
    switch (item->id) {
    case FOG_DENSITY: z->fogDensity = (u8)(s32)v; break;
    case FOG_DENSITY_NEW: z->density = v; break;
    case FOG_START: z->fogStart = v; break;
    case FOG_END: z->fogEnd = v; break;
    case FOG_START2: z->fogStart2 = v; break;
    case FOG_END2: z->fogEnd2 = v; break;
    case FOG_HAZE_DENSITY: z->hazeDensity = (u8)(s32)v; break;
    // Shown as 0 to 1 and stored as 0 to 128: 0.5 becomes 64.
    case FOG_BLUR: z->blurDensity = (s32)(v * 128.0f); break;
    // Stored in tenths: 5.5 becomes 55. The entry ends at 22, which gives 220 and still fits the
    // byte.
    case FOG_STOP: z->fStop = (u8)(s32)(v * 10.0f); break;
    default: break;
    }
}

void OnFogDistanceRange(eduiMenu*, eduiItem* item, u32) {
    const f32 range = ValueOf(item);
    // Rescales the four distance entries while keeping their minimums. The zone's own distances
    // are not touched.
    for (eduiItem* entry : M.fogRange) SetRange(entry, Value(entry) ? Value(entry)->minimum : 0.0f, range);
}

void OnNearClip(eduiMenu*, eduiItem* item, u32) {
    const f32 n = ValueOf(item);
    E.nearClip = n;
    // Null while the near entry is being built, because the far entry is created after it; the
    // near clip is then stored without adjusting the far one.
    if (eduiItemValue* far = Value(M.farClip)) {
        SetRange(M.farClip, 2.0f * n, far->range);
        // Keeps the far clip beyond the near one: with near at 600 and far at 500, far becomes
        // 601.
        if (!(E.farClip > n + 1.0f)) E.farClip = n + 1.0f;
        Show(M.farClip, E.farClip);
    }
}

void OnFarClip(eduiMenu*, eduiItem* item, u32) {
    const f32 f = ValueOf(item);
    E.farClip = f;
    if (eduiItemValue* near = Value(M.nearClip)) {
        // The near entry now ends exactly at the far clip, and a near clip beyond it is pulled
        // back to it.
        SetRange(M.nearClip, near->minimum, f - near->minimum);
        if (E.nearClip > f) E.nearClip = f;
        Show(M.nearClip, E.nearClip);
    }
}

// ---- building ----

eduiMenu* BuildIdMenu(const char* name, eduiItem** items, bool radios) {
    eduiMenu* m = NewMenu(name);
    char label[16];
    for (int n = 0; n < EDRTL_IDS; ++n) {
        if (radios) {
            // User ids are a single choice, with entry 0 for none, so the radio entries share one
            // group. The mask menus tick ids independently and give each toggle a group of its
            // own.
            if (n == 0) std::snprintf(label, sizeof label, "NO ID");
            else std::snprintf(label, sizeof label, "ID %d", n);
            items[n] = Radio(m, label, (u32)n, 1, 0, OnUserId);
        } else {
            std::snprintf(label, sizeof label, "ID %d", n);
            // The id is a bit number in a 16-bit mask. OnMask wraps it at 16, so raising EDRTL_IDS
            // above that would make two entries share a bit.
            items[n] = Toggle(m, label, (u32)n, (u32)n + 1, OnMask);
        }
    }
    Layout(m);
    return m;
}

void BuildLightMenus() {
    // Sub-menus are built before the menus that lead to them, because Sub stores the address of a
    // menu that must already exist.
    M.type = NewMenu("Light Type");
    // Slots of types that are not in the table stay null, which Tick accepts.
    for (const TypeEntry& t : kTypeMenu) M.typeItem[t.type] = Radio(M.type, t.name, t.type, 2, 0, OnType);
    Layout(M.type);

    M.flickerMenu[0] = NewMenu("Flicker Light Options");
    Plain(M.flickerMenu[0], "Low Colour...", OnLowColour);
    const char* const timeNames[4] = {"High Time", "Random High Time", "Low Time", "Random Low Time"};
    for (u32 i = 0; i < 4; ++i) M.times[i] = Float(M.flickerMenu[0], timeNames[i], i, OnTime, 0.0f, 4.0f, 4.0f);
    Layout(M.flickerMenu[0]);
    // Same title as the menu above but for Wib Flicker lights; edrtl_menu_refresh switches the
    // "Flicker Light Options..." entry between the two.
    M.flickerMenu[1] = NewMenu("Flicker Light Options");
    Plain(M.flickerMenu[1], "Low Colour...", OnLowColour);
    M.wibTimes[0] = Float(M.flickerMenu[1], "Step", 0, OnTime, 0.0f, 10.0f, 4.0f);
    M.wibTimes[1] = Float(M.flickerMenu[1], "Random Step", 1, OnTime, 0.0f, 10.0f, 4.0f);
    M.wibTimes[2] = Float(M.flickerMenu[1], "Duration", 2, OnTime, 0.0f, 4.0f, 4.0f);
    Layout(M.flickerMenu[1]);

    M.assoc = BuildIdMenu("Assoc ID", M.assocItem, false);
    M.exclude = BuildIdMenu("Exclude ID", M.excludeItem, false);
    M.userId = BuildIdMenu("User ID", M.userIdItem, true);

    M.modifiers = NewMenu("Modifiers");
    // Bounded by the array size as well as by the table's count, since modifierItem is indexed
    // with i.
    for (int i = 0; i < g_rtlModifierCount && i < RTL_MAX_MODIFIERS; ++i)
        M.modifierItem[i] = Radio(M.modifiers, g_rtlModifiers[i].name, (u32)i, 2, 0, OnModifier);
    Layout(M.modifiers);

    M.props = NewMenu("Light Properties", PropertiesBack);
    Sub(M.props, "Type...", M.type);
    M.colour = Plain(M.props, "Colour...", OnColour);
    M.flicker = Sub(M.props, "Flicker Light Options...", M.flickerMenu[0]);
    Sub(M.props, "Associate ID(s)...", M.assoc);
    Sub(M.props, "Exclude ID(s)...", M.exclude);
    Sub(M.props, "User ID...", M.userId);
    M.multiplier = Float(M.props, "Multiplier", 0, OnMultiplier, 0.5f, 127.0f, 1.0f, 0.1f, "%.1f");
    M.groupId = Add(M.props, eduiItemCreateInt(0, kColours, 0, OnGroupId, 0, 255, 0, "Group ID"));
    Sub(M.props, "Modifier...", M.modifiers);
    M.castShadow = Toggle(M.props, "Cast Shadow", RTL_FLAG_SHADOW, 2, OnFlag);
    M.specular = Toggle(M.props, "Has Specular", RTL_FLAG_SPECULAR, 3, OnFlag);
    Layout(M.props);

    M.adjustModifiers = NewMenu("Adjust Modifiers");
    for (int i = 0; i < g_rtlModifierCount && i < RTL_MAX_MODIFIERS; ++i)
        M.weightItem[i] = Float(M.adjustModifiers, g_rtlModifiers[i].name, (u32)i, OnWeight, 0.0f, 1.0f, 1.0f, 0.1f);
    Layout(M.adjustModifiers);

    M.hide = NewMenu("Hide Lights");
    for (const HideEntry& h : kHideMenu) Toggle(M.hide, h.name, h.type, h.group, OnHide);
    Layout(M.hide);

    M.changeApplied = NewMenu("Global Change Applied");
    Plain(M.changeApplied, "Okay", OnClose);
    Layout(M.changeApplied);

    M.global = NewMenu("Global Adjustments");
    // Has no callback: edrtl_scale_multipliers reads the amount, 2 to 10, when a scale entry is
    // chosen.
    M.scaleAmount = Float(M.global, "Scale Amount", 0, nullptr, 2.0f, 8.0f, 2.0f, 1.0f, "%.0f");
    Plain(M.global, "Scale All Multipliers Up", OnScaleUp);
    Plain(M.global, "Scale All Multipliers Down", OnScaleDown);
    Layout(M.global);

    // No entry leads to this menu, so it forms a chain of its own, which edrtl_free_menus closes
    // separately.
    M.deleteQuestion = NewMenu("Delete Light?", DeleteBack);
    Plain(M.deleteQuestion, "Yes", OnDeleteYes);
    Plain(M.deleteQuestion, "No", OnDeleteNo);
    Layout(M.deleteQuestion);

    M.loadQuestion = NewMenu("Load lights?");
    Plain(M.loadQuestion, "Yes", OnReload);
    Plain(M.loadQuestion, "No", OnClose);
    Layout(M.loadQuestion);

    M.light = NewMenu("Light Editor Options", LightMenuBack);
    // Holds the menu's address like a Sub entry, but goes through OnProperties so that the light
    // is copied before the menu opens.
    M.properties = Add(M.light, eduiItemCreate(MenuWord(M.props), kColours, 0, 0, OnProperties, "Light Properties..."));
    M.copy = Plain(M.light, "Copy", OnCopy);
    M.pasteNew = Plain(M.light, "Paste New", OnPasteNew);
    M.pasteInto = Plain(M.light, "Paste Into", OnPasteInto);
    M.copyToGroup = Plain(M.light, "Copy To Group", OnCopyToGroup);
    M.undo = Plain(M.light, "Undo", OnUndo);
    M.redo = Plain(M.light, "Redo", OnRedo);
    // The history starts empty. A refresh does not touch these two entries; the history functions
    // keep them up to date.
    Grey(M.undo, true);
    Grey(M.redo, true);
    M.noZBuffer = Toggle(M.light, "No Z Buffer", 0, 2, OnNoZBuffer);
    M.nearClipAtCursor = Toggle(M.light, "Near Clip At Cursor", 0, 3, OnNearClipAtCursor);
    Sub(M.light, "Adjust Modifiers...", M.adjustModifiers);
    Sub(M.light, "Hide Lights...", M.hide);
    Sub(M.light, "Global Adjustments...", M.global);
    Plain(M.light, "Save Lights/Fog", OnSave);
    Sub(M.light, "Load Lights/Fog", M.loadQuestion);
    for (int i = 0; i < 2; ++i)
        M.lightScheme[i] = Radio(M.light, kSchemeNames[i], kSchemeIds[i], 4, (int)kSchemeIds[i] == E.scheme, OnScheme);
    Layout(M.light);
}

void BuildFogMenus() {
    M.fogSettings = NewMenu("Fog Settings");
    Plain(M.fogSettings, "Fog Colour...", OnFogColour);
    M.fogDensity = Float(M.fogSettings, "Fog Density (alpha)", FOG_DENSITY, OnFogField, 0.0f, 128.0f, 1.0f);
    M.fogDensityNew =
        Float(M.fogSettings, "Fog Density (new)", FOG_DENSITY_NEW, OnFogField, 0.0f, 4.0f, 1.0f, 0.00002f);
    M.fogRange[0] = Float(M.fogSettings, "Fog Start (PS2)", FOG_START, OnFogField, 0.0f, 2000.0f, 4.0f, 0.125f);
    M.fogRange[1] = Float(M.fogSettings, "Fog End (PS2)", FOG_END, OnFogField, 0.0f, 2000.0f, 4.0f, 10.0f);
    M.fogRange[2] = Float(M.fogSettings, "Fog Start (PSP)", FOG_START2, OnFogField, 0.0f, 2000.0f, 4.0f, 0.125f);
    M.fogRange[3] = Float(M.fogSettings, "Fog End (PSP)", FOG_END2, OnFogField, 0.0f, 2000.0f, 4.0f, 10.0f);
    Plain(M.fogSettings, "Haze Colour...", OnHazeColour);
    M.hazeDensity = Float(M.fogSettings, "Haze Density", FOG_HAZE_DENSITY, OnFogField, 0.0f, 128.0f, 1.0f);
    M.blurDensity = Float(M.fogSettings, "Blur Density", FOG_BLUR, OnFogField, 0.0f, 1.0f, 1.0f);
    // Built after the four distance entries on purpose: creating a value entry runs its callback,
    // so the start value of 1000 replaces the range of 2000 they were created with.
    M.fogDistanceRange = Float(M.fogSettings, "Fog Distance Range", 0, OnFogDistanceRange, 0.0f, 2000.0f, 1000.0f);
    M.nearClip = Float(M.fogSettings, "Near Clip (editor only)", 0, OnNearClip, 0.001f, 2000.0f, 0.1f);
    M.farClip = Float(M.fogSettings, "Far Clip (editor only)", 0, OnFarClip, 0.001f, 5000.0f, 1000.0f);
    M.fStop = Float(M.fogSettings, "DOF - F-Stop", FOG_STOP, OnFogField, 1.0f, 21.0f, 1.0f, 0.1f);
    Layout(M.fogSettings);

    M.fog = NewMenu("Fog Editor Options", FogMenuBack);
    M.fogSettingsEntry = Sub(M.fog, "Fog Settings...", M.fogSettings);
    M.fogCopy = Plain(M.fog, "Copy", OnFogCopy);
    M.fogPasteNew = Plain(M.fog, "Paste New", OnFogPasteNew);
    M.fogPasteInto = Plain(M.fog, "Paste Into", OnFogPasteInto);
    Plain(M.fog, "Save Lights/Fog", OnSave);
    // Loads at once, whereas the light menu asks first through "Load lights?".
    Plain(M.fog, "Load Lights/Fog", OnReload);
    for (int i = 0; i < 2; ++i)
        M.fogScheme[i] = Radio(M.fog, kSchemeNames[i], kSchemeIds[i], 4, (int)kSchemeIds[i] == E.scheme, OnScheme);
    Layout(M.fog);
}

// ---- history ----

void Store(EdrtlSnapshot* s) {
    // Fog zones are not part of a snapshot, so undo and redo leave them as they are.
    std::memcpy(s->lights, E.set->lights, sizeof s->lights);
    s->cursor = E.cursor;
    // Lights are kept as indices, which Restore turns back into pointers into the current set.
    s->selected = edrtl_light_index(E.selected);
    s->locked = edrtl_light_index(E.locked);
    s->altParent = edrtl_light_index(E.altParent);
}

void Restore(const EdrtlSnapshot* s) {
    std::memcpy(E.set->lights, s->lights, sizeof s->lights);
    // The pivot moves along with the cursor, since the editor camera's pivot is where the cursor
    // is read from.
    edrtl_set_pivot(&s->cursor);
    E.cursor = s->cursor;
    E.selected = edrtl_light_at(s->selected);
    E.locked = edrtl_light_at(s->locked);
    E.altParent = edrtl_light_at(s->altParent);
    // A grab in progress ends, as the record it held may now contain another light.
    E.adjusting = 0;
    E.adjusted = nullptr;
}

void PasteNewLight() {
    RtlLight* l = edrtl_free_light();
    // Null when no record is free, which also clears the selection.
    E.selected = l;
    if (!l) return;
    *l = g_edrtlLightClipboard;
    // The clipboard outlives a reload, so the pointer copied with it may not belong to the current
    // set.
    l->set = &E.set->lights[0];
    if (E.altParent) {
        // With an alternate parent chosen, the pasted light joins its chain. Otherwise the copied
        // links are cleared, as they describe the chain of the light that was copied.
        edrtl_link_alternate(l);
    } else {
        l->firstAlternate = RTL_NO_LINK;
        l->parent = RTL_NO_LINK;
    }
    l->position = E.cursor;
}

// Menus opened after a root that are none of the editor's: message boxes.
bool OwnMenu(const eduiMenu* m) {
    // The colour picker is listed here but not in edrtl_free_menus, so closing a chain leaves it
    // undestroyed.
    const eduiMenu* own[] = {M.light, M.props, M.type, M.flickerMenu[0], M.flickerMenu[1], M.assoc, M.exclude,
                             M.userId, M.modifiers, M.adjustModifiers, M.hide, M.global, M.changeApplied,
                             M.deleteQuestion, M.loadQuestion, M.fog, M.fogSettings, eduiColourPicker()};
    for (const eduiMenu* o : own)
        if (o == m) return true;
    return false;
}

void CloseChain(eduiMenu* root) {
    // Closes from the end of the chain back to the root, which itself stays. Message boxes have no
    // other owner here, so they are destroyed; the editor's own menus are kept for
    // edrtl_free_menus.
    while (root && root->next) {
        eduiMenu* last = eduiMenuLast(root);
        eduiMenuClose(last);
        if (!OwnMenu(last)) eduiMenuDestroy(last);
    }
}

}  // namespace

void edrtl_build_menus() {
    // A second call does nothing until edrtl_free_menus has run.
    if (M.built) return;
    eduiColourPickerInit();
    VxFontPushCoordMode(VX_TEXT_MODE_SIXTEENTHS);
    if (VxFont* font = VxFontGetCurrent()) VxFontSetScale(font, 1.0f, 1.0f);
    // A light or zone may already be selected, so the flag has to be up before the first value
    // entry is created and stay up until the last.
    g_building = true;
    BuildLightMenus();
    BuildFogMenus();
    g_building = false;
    VxFontPopCoordMode();
    M.built = 1;
}

void edrtl_free_menus() {
    if (!M.built) return;
    // Chains are closed before the menus are destroyed, so that no open menu still links to a
    // freed one.
    CloseChain(M.light);
    CloseChain(M.fog);
    CloseChain(M.deleteQuestion);
    eduiMenu* own[] = {M.light, M.props, M.type, M.flickerMenu[0], M.flickerMenu[1], M.assoc, M.exclude,
                       M.userId, M.modifiers, M.adjustModifiers, M.hide, M.global, M.changeApplied,
                       M.deleteQuestion, M.loadQuestion, M.fog, M.fogSettings};
    for (eduiMenu* m : own) eduiMenuDestroy(m);
    // Clears the entry pointers along with the built flag, so later calls see null entries and the
    // menus can be built again.
    std::memset(&M, 0, sizeof M);
}

void edrtl_menu_enter_clips() {
    if (!M.built) return;
    // Ranges are set before the values are shown. With near at 0.1 and far at 1000, the far entry
    // runs from 0.1 to 2000.1, and the near entry ends at 1000.
    SetRange(M.farClip, E.nearClip, 2.0f * E.farClip);
    Show(M.farClip, E.farClip);
    if (eduiItemValue* near = Value(M.nearClip)) SetRange(M.nearClip, near->minimum, E.farClip - near->minimum);
    Show(M.nearClip, E.nearClip);
}

void edrtl_menu_refresh() {
    if (!M.built) return;
    RtlLight* l = E.selected;
    const bool clip = ClipboardHoldsLight();
    // Entries start greyed and are released below when the selection allows it, so without a
    // selected light they stay that way.
    Grey(M.properties, true);
    Grey(M.copy, true);
    Grey(M.flicker, true);
    Grey(M.pasteNew, !clip);
    Grey(M.pasteInto, !(clip && l));
    Grey(M.copyToGroup, !(l && l->groupId != 0));
    if (l) {
        Grey(M.properties, false);
        Grey(M.copy, false);
        // A light with alternates but no parent heads a chain, and its colour cannot be opened
        // from here.
        Grey(M.colour, l->parent == RTL_NO_LINK && l->firstAlternate != RTL_NO_LINK);
        for (int t = 0; t < RTL_TYPE_COUNT; ++t) Tick(M.typeItem[t], t == l->type);
        if (l->type == RTL_POINTFLICKER || l->type == RTL_POINTBLEND) {
            Grey(M.flicker, false);
            // Points the one entry at the menu that suits the type: the four times for Point
            // Flicker and Point Blend, the step names for Wib Flicker.
            M.flicker->id = MenuWord(M.flickerMenu[0]);
        } else if (l->type == RTL_WIBFLICKER) {
            Grey(M.flicker, false);
            M.flicker->id = MenuWord(M.flickerMenu[1]);
        }
        Tick(M.castShadow, (l->flags & RTL_FLAG_SHADOW) != 0);
        Tick(M.specular, (l->flags & RTL_FLAG_SPECULAR) != 0);
        // A modifier beyond the table shows as the last one: with 4 modifiers, 9 ticks entry 3.
        // The light's own value is left as it is.
        int m = l->modifier < g_rtlModifierCount ? l->modifier : g_rtlModifierCount - 1;
        for (int i = 0; i < RTL_MAX_MODIFIERS; ++i) Tick(M.modifierItem[i], i == m);
        for (int n = 0; n < EDRTL_IDS; ++n) {
            // Flips the tick where it differs from the mask bit, so entries that already match are
            // not written.
            if (Ticked(M.assocItem[n]) != ((l->assocMask >> n) & 1)) M.assocItem[n]->flags ^= EDUI_ITEM_TICKED;
            if (Ticked(M.excludeItem[n]) != ((l->excludeMask >> n) & 1)) M.excludeItem[n]->flags ^= EDUI_ITEM_TICKED;
        }
        // An id too large for the menu leaves the ticks as they were.
        if (l->userId < EDRTL_IDS)
            for (int n = 0; n < EDRTL_IDS; ++n) Tick(M.userIdItem[n], n == l->userId);
        Show(M.multiplier, l->multiplier);
        Show(M.groupId, (f32)l->groupId);
        for (int i = 0; i < 4; ++i) Show(M.times[i], l->*kTimes[i]);
        for (int i = 0; i < 3; ++i) Show(M.wibTimes[i], l->*kTimes[i]);
    }
    if (clip) {
        const u32 c = edrtl_colour_word(&g_edrtlLightClipboard.colour);
        // The paste entries take on the colour of the light they would paste.
        M.pasteNew->colours[2] = c;
        M.pasteInto->colours[2] = c;
    }
    RtlFogZone* z = E.selectedFog;
    const bool fogClip = ClipboardHoldsZone();
    Grey(M.fogCopy, true);
    Grey(M.fogSettingsEntry, true);
    Grey(M.fogPasteNew, !fogClip);
    Grey(M.fogPasteInto, !(fogClip && z));
    if (z) {
        Show(M.fogDensity, (f32)z->fogDensity);
        Show(M.fogDensityNew, z->density);
        Show(M.fogRange[0], z->fogStart);
        Show(M.fogRange[1], z->fogEnd);
        Show(M.fogRange[2], z->fogStart2);
        Show(M.fogRange[3], z->fogEnd2);
        Show(M.hazeDensity, (f32)z->hazeDensity);
        // The inverse of OnFogField's scaling: a stored 64 shows as 0.5, and an F-stop of 55 as
        // 5.5.
        Show(M.blurDensity, (f32)z->blurDensity / 128.0f);
        Show(M.fStop, (f32)z->fStop * 0.1f);
        Grey(M.fogSettingsEntry, false);
        Grey(M.fogCopy, false);
    }
    for (int i = 0; i < g_rtlModifierCount && i < RTL_MAX_MODIFIERS; ++i)
        Show(M.weightItem[i], g_rtlModifiers[i].weight);
}

// ---- history ----

void edrtl_history_set_depth(int depth) {
    // The loop that follows clears the lowest set bit until one is left: 100 becomes 96, then 64.
    // A depth of 0 turns the history off.
    if (depth < 0) depth = 0;
    if (depth > EDRTL_HISTORY_MAX) depth = EDRTL_HISTORY_MAX;
    while (depth & (depth - 1)) depth &= depth - 1;  // down to a power of two
    H.depth = depth;
    // Slots recorded under another depth wrap differently, so the old snapshots cannot be kept.
    edrtl_history_clear();
}

void edrtl_history_clear() {
    H.slot = H.undoCount = H.redoLimit = 0;
    Grey(M.undo, true);
    Grey(M.redo, true);
}

void edrtl_history_push() {
    if (H.depth == 0 || !E.set) return;
    // Must run before the change, as the snapshot is what undo returns to.
    Store(&H.ring[H.slot]);
    H.slot = (H.slot + 1) & (H.depth - 1);
    // Stops at depth - 1, because undo needs one slot for the present state. With a depth of 8,
    // ten pushes from empty leave slot 2 and an undo count of 7; the older snapshots are
    // overwritten.
    H.undoCount = H.undoCount + 1 < H.depth - 1 ? H.undoCount + 1 : H.depth - 1;
    // A new change drops the states that could still be redone.
    H.redoLimit = H.undoCount;
    Grey(M.undo, false);
    Grey(M.redo, true);
}

void edrtl_undo() {
    if (H.depth == 0 || !E.set || H.undoCount == 0) return;
    // Saves the present state where redo will look for it. From slot 3 with three undos left, the
    // present goes into slot 3 and slot 2 is restored; redoLimit stays 3, so one redo leads back.
    Store(&H.ring[H.slot]);
    // The mask also wraps backwards: with a depth of 8, slot 0 steps to 7.
    H.slot = (H.slot - 1) & (H.depth - 1);
    --H.undoCount;
    Restore(&H.ring[H.slot]);
    Grey(M.redo, false);
    Grey(M.undo, H.undoCount == 0);
    edrtl_menu_refresh();
}

void edrtl_redo() {
    // Equal counts mean no undo is waiting to be reversed.
    if (H.depth == 0 || !E.set || H.undoCount >= H.redoLimit) return;
    // Nothing is stored here, as the slot being left still holds the snapshot that undo restored.
    H.slot = (H.slot + 1) & (H.depth - 1);
    ++H.undoCount;
    Restore(&H.ring[H.slot]);
    Grey(M.undo, false);
    Grey(M.redo, H.undoCount >= H.redoLimit);
    edrtl_menu_refresh();
}

// ---- operations ----

void edrtl_paste_new() {
    if (!ClipboardHoldsLight() || !E.set) return;
    edrtl_history_push();
    PasteNewLight();
}

void edrtl_paste_into() {
    if (!ClipboardHoldsLight() || !E.set) return;
    edrtl_history_push();
    RtlLight* l = E.selected;
    // With no light selected this acts as a paste of a new one, under the push already made.
    if (!l) {
        PasteNewLight();
        return;
    }
    const VxVec position = l->position;
    // The place and the links belong to this record and its chain, so they survive the overwrite.
    const u8 first = l->firstAlternate, parent = l->parent;
    *l = g_edrtlLightClipboard;
    l->set = &E.set->lights[0];
    l->position = position;
    l->firstAlternate = first;
    l->parent = parent;
}

void edrtl_copy_to_group() {
    const RtlLight* s = E.selected;
    if (!s || !E.set || s->groupId == 0) return;
    bool pushed = false;
    for (RtlLight& l : E.set->lights) {
        // Skips the source itself, free records and other groups.
        if (&l == s || l.type == RTL_NONE || l.groupId != s->groupId) continue;
        // One push covers the whole group, and a group without other members leaves the history
        // alone.
        if (!pushed) {
            edrtl_history_push();
            pushed = true;
        }
        // Position, serial, user id and links stay with each member; the remaining fields come
        // from the selected light.
        const VxVec position = l.position;
        const u16 serial = l.serial, userId = l.userId;
        const u8 first = l.firstAlternate, parent = l.parent;
        l = *s;
        l.position = position;
        l.serial = serial;
        l.userId = userId;
        l.firstAlternate = first;
        l.parent = parent;
    }
}

void edrtl_scale_multipliers(int up) {
    if (!E.set) return;
    edrtl_history_push();
    const f32 amount = ValueOf(M.scaleAmount);
    for (RtlLight& l : E.set->lights) {
        // Scaling by 2 takes a multiplier of 1.5 up to 3 or down to 0.75; the division is skipped
        // for an amount of 0.
        if (up) l.multiplier *= amount;
        else if (amount != 0.0f) l.multiplier /= amount;
    }
    edrtl_menu_refresh();
}

int edrtl_reload_lights() {
    if (!E.set) return 0;
    char path[VX_FILE_NAME_MAX];
    if (!LightSetLevelPath(path, sizeof path)) {
        VX_WARNING("Light editor: no level to reload the light set from");
        return 0;
    }
    // Into the set's own memory, never past what the level gave it.
    u8* cursor = reinterpret_cast<u8*>(E.set);
    // E.setEnd limits how far the load may write, and null comes back when the file cannot be
    // loaded within it.
    RtlLightSet* set = LightSetLoad(path, &cursor, E.setEnd);
    if (!set) {
        VX_WARNING("Light editor: %s does not fit the level's light-set memory", path);
        return 0;
    }
    // Lights moved and added from now on must still be found.
    LightSetGrid(set)->flags = 0;
    E.set = set;
    E.setEndOf = set;
    // The pointers into the old lights and zones go; a lock too, as its
    // place may now hold another light or none.
    edrtl_clear_selections();
    // Snapshots hold lights of the set before the load, so undo must not bring them back into the
    // new one.
    edrtl_history_clear();
    edrtl_menu_refresh();
    return 1;
}

int edrtl_save_lights(eduiMenu* menu) {
    // Without a set the save counts as failed and is reported like a failed write.
    const int ok = E.set ? LightSetSaveSet(E.set) : 0;
    if (!ok) VX_WARNING("Light editor: the light set was not saved");
    // A null menu saves without a message box, leaving the return value to tell the caller.
    if (menu) eduiMessageBox(menu, ok ? EDRTL_SAVED_TEXT : EDRTL_SAVE_ERROR_TEXT, ok ? 1 : 0);
    return ok;
}

void edrtl_fog_paste_new() {
    if (!ClipboardHoldsZone()) return;
    RtlFogZone* z = edrtl_free_fog_zone();
    // With all 32 zones in use this is null, and the paste just clears the selection.
    E.selectedFog = z;
    if (!z) return;
    *z = g_edrtlFogClipboard;
    z->centre = E.cursor;
}

void edrtl_fog_paste_into() {
    if (!ClipboardHoldsZone()) return;
    RtlFogZone* z = E.selectedFog;
    if (!z) {
        edrtl_fog_paste_new();
        return;
    }
    // Pasting into a zone replaces its radius, distances and colours but leaves it where it
    // stands.
    const VxVec centre = z->centre;
    *z = g_edrtlFogClipboard;
    z->centre = centre;
}
