// The VFX Editor's menus.
//
// The main menu ("VFX Editor": save, choose or make a sequence) runs while
// no sequence is open; the "Edit key" menu, opened by SQUARE, holds the
// sequence's name, the key commands (create, copy, paste, delete, the facing
// and hiding flags) and the selected key's settings by its kind, with the
// pickers of what a key fires, the effect scaling and the special-object
// animation menus. Menus change the sequence in place; nothing reaches the
// disc before "Save VFX". Keys can be made or pasted only after an editable
// read of the script (the tables then have room).
//
// A menu closed from inside one of its own items is unlinked at once and
// freed after the frame's menu processing, so that the toolkit never works
// on a freed menu. One concept in two files with vfxeditor.cpp.
#include <cstdio>
#include <cstring>

#include "game/fx/vfxeditor.h"
#include "game/fx/vfxscript.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/parfile.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

const u32 kColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};
constexpr int kRenameLength = 31;
// Bounds both the queue of closed menus and the chain that one VfxEditorCloseMenu call can gather.
constexpr int kPendingMax = 16;
// Upper bound on the indices tried against partTypeName; indices without a name are left out of
// the PART picker.
constexpr int kPartTypes = 64;
constexpr int kNewTries = 10;

// Menus already unlinked but not yet destroyed. VfxEditorCloseMenu fills the array and
// VfxEditorFreeClosedMenus empties it; the first g_pendingCount entries are live.
eduiMenu* g_pending[kPendingMax];
int g_pendingCount = 0;

VfxEditorState& E() { return g_vfxEditor; }

// Resolves the selection afresh on each call, so callbacks cope with a missing sequence, a missing
// key array or a stale index (-1 after a delete). The pointer aims into the key array: deleting an
// earlier key shifts another key under it, so it should not be kept between callbacks.
VfxKey* Selected() {
    VfxEditorState& e = E();
    if (!e.sequence || !e.sequence->keys || e.selectedKey < 0 || e.selectedKey >= e.sequence->keyCount) return nullptr;
    return &e.sequence->keys[e.selectedKey];
}

// The cast holds just for items built through Float, so this belongs in the callbacks of value
// items and not in those of Plain or Radio items.
f32 ValueOf(eduiItem* item) { return reinterpret_cast<eduiItemValue*>(item)->value; }

eduiItem* Plain(eduiMenu* m, u32 id, eduiItemFunc callback, const char* label) {
    return eduiMenuAppendItem(m, eduiItemCreate(id, kColours, 0, 0, callback, label));
}

eduiItem* Radio(eduiMenu* m, u32 id, int checked, u32 group, eduiItemFunc callback, const char* label) {
    return eduiMenuAppendItem(m, eduiItemCreateRadio(id, kColours, checked, group, callback, label));
}

// Callers give a minimum and a maximum, but the toolkit takes a minimum and a range, hence the
// subtraction: -720 to 720 is passed as -720 with a range of 1440. A step of 0 leaves the
// toolkit's own step in place.
eduiItem* Float(eduiMenu* m, u32 id, eduiItemFunc callback, f32 minimum, f32 maximum, f32 value, const char* label,
                f32 step = 0.0f) {
    eduiItem* i = eduiMenuAppendItem(m, eduiItemCreateFloat(id, kColours, 0, callback, minimum, maximum - minimum, value,
                                                            label));
    if (i && step > 0.0f) eduiItemSetStep(i, step);
    return i;
}

// Backing out takes the same route as closing from an item, so the menu is queued for freeing and
// the editor's pointers to it are cleared.
void SubBack(eduiMenu* menu, eduiMenu*) { VfxEditorCloseMenu(menu); }

// Makes a menu with its parent's owner but does not link it. Until Open is called the caller holds
// it, and the result can be null.
eduiMenu* Sub(eduiMenu* parent, s32 x, s32 y, s32 width, s32 height, const char* name) {
    eduiMenu* m = eduiMenuCreate(x, y, width, height, parent ? parent->owner : 0, SubBack, name);
    return m;
}

// Takes over the menu: it is either linked under the parent or destroyed here, so a caller must
// not touch it afterwards. Items therefore have to be added before this call.
void Open(eduiMenu* parent, eduiMenu* m, bool sorted = false) {
    if (!m) return;
    if (sorted) eduiMenuSortItems(m);
    if (!parent || !eduiMenuOpenSub(parent, m)) eduiMenuDestroy(m);
}

// The callers pass kind 1 for success and 0 for failure or refusal.
void Message(const char* text, int kind) { eduiMessageBox(E().mainMenu, text, kind); }

void CloseKeyMenu() {
    if (E().keyMenu) VfxEditorCloseMenu(E().keyMenu);
}

// ---- the main menu

void MainBack(eduiMenu* menu, eduiMenu* previous) {
    E().openMenu = previous;
    eduiMenuClose(menu);
}

void OnReload(eduiMenu*, eduiItem*, u32) { Message("Reload no longer allowed", 0); }

void OnSaveVfx(eduiMenu*, eduiItem*, u32) {
    if (VfxScriptWrite(nullptr)) Message("Saved OK", 1);
    else Message("Save failed", 0);
}

// Saves each particle list that has a slot, skipping negative ones. One failure does not stop the
// others; a single message follows at the end, and if several lists fail it carries the text of
// the last failure.
void OnSaveParticles(eduiMenu*, eduiItem*, u32) {
    const ParEditorState& p = g_parEditor;
    const struct {
        u8 kind;
        s32 slot;
    } lists[] = {{PAR_LIST_GENERAL, p.generalSlot}, {PAR_LIST_CHAR, p.charSlot}, {PAR_LIST_LEVEL, p.levelSlot}};
    const char* text = "Saved OK";
    int ok = 1;
    for (const auto& l : lists) {
        if (l.slot < 0) continue;
        const char* said = nullptr;
        if (!ParFileSaveList(l.kind, &said)) ok = 0, text = said ? said : "Save failed";
    }
    Message(text, ok);
}

void OnSave(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Sub(menu, menu->x + 10, 30, 200, 400, "Save VFX data");
    if (!m) return;
    Plain(m, 0, OnSaveVfx, "Save VFX");
    // Offered once OnScaleEffect has changed a particle type in this editor state; key edits alone
    // do not touch the particle lists.
    if (E().particlesScaled) Plain(m, 0, OnSaveParticles, "Save Particles");
    Open(menu, m);
}

void OnPickSequence(eduiMenu*, eduiItem* item, u32) {
    VfxEditorState& e = E();
    // OnEditVfx numbers its items from 1, so item 1 is sequence 0. The offset keeps id 0 for the
    // "Create new VFX" entry.
    const s32 index = (s32)item->id - 1;
    VfxSequence* q = VfxSequenceGet(index);
    e.sequence = q;
    if (!q) {
        g_vfxEditorOpen = 0;
        return;
    }
    VfxRequestCutscenes(q, 0);
    // The time line shows a fifth more than the sequence's length, with a floor of 0.1 so that an
    // empty sequence still has a usable span. A length of 2.0 gives 2.4, while 0.05 gives 0.06 and
    // is raised to 0.1.
    e.timeSpan = q->time * 1.2f;
    if (e.timeSpan < 0.1f) e.timeSpan = 0.1f;
    g_vfxEditorOpen = 1;
    // VfxEditorKeyMenu refuses to build while this pointer is set, so a leftover value would keep
    // the key menu from opening for the new sequence.
    e.keyMenu = nullptr;
}

// Drops the current sequence first, then tries the names NEW1 to NEW10 until one creation
// succeeds. Without full capacity the loop never runs, and the user gets the failure message with
// no sequence open.
void OnCreateSequence(eduiMenu*, eduiItem*, u32) {
    VfxEditorState& e = E();
    e.sequence = nullptr;
    g_vfxEditorOpen = 0;
    for (int n = 1; g_vfxFullCapacity && n <= kNewTries && !e.sequence; ++n) {
        char name[VFX_NAME_SIZE];
        std::snprintf(name, sizeof name, "NEW%d", n);
        e.sequence = VfxSequenceCreate(name);
    }
    if (!e.sequence) {
        Message("Unable to create", 0);
        return;
    }
    g_vfxEditorOpen = 1;
    Message("Created OK", 1);
}

void OnEditVfx(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Sub(menu, menu->x + 10, 30, 200, 400, "Select VFX");
    if (!m) return;
    const s32 n = g_vfxState ? g_vfxState->sequenceCount : 0;
    for (s32 i = 0; i < n; ++i) Plain(m, (u32)(i + 1), OnPickSequence, VfxGetName(i));
    // Sorting comes before the create entry is prepended, so that entry stays on top instead of
    // being sorted in among the names. The highlight is then moved to it. Sorting does no harm to
    // the choice, since the sequence index travels in the item's id.
    eduiMenuSortItems(m);
    eduiMenuPrependItem(m, eduiItemCreate(0, kColours, 0, 0, OnCreateSequence, "Create new VFX"));
    m->current = m->first;
    Open(menu, m);
}

// ---- keys

void AfterNewKey(VfxKey* k) {
    VfxEditorState& e = E();
    if (k) e.selectedKey = (s16)(k - e.sequence->keys);
    CloseKeyMenu();
}

void OnKeyType(eduiMenu*, eduiItem* item, u32) {
    VfxEditorState& e = E();
    // The item's id is the key kind, and the key is placed at the editor's current time.
    AfterNewKey(VfxKeyCreate(e.sequence, (s8)item->id, e.currentTime));
}

void OnCreateKey(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Sub(menu, 30, 130, 200, 400, "Key type");
    if (!m) return;
    // Each label's position becomes the kind of the created key, so the order here must follow the
    // key kind values that KindItems switches on.
    const char* const labels[VFX_KEY_KINDS] = {"Particle key",    "PART key",      "SFX key",      "VFX key",
                                               "Cutscene key",    "Special Obj key", "Parameter key", "Callback key"};
    for (int k = 0; k < VFX_KEY_KINDS; ++k) Plain(m, (u32)k, OnKeyType, labels[k]);
    Open(menu, m);
}

void OnPaste(eduiMenu*, eduiItem*, u32) {
    VfxEditorState& e = E();
    VfxSequence* q = e.sequence;
    // Appends after the last key, so the array must have room: both the full-capacity flag and the
    // key limit are checked before keyCount grows. If either fails, the paste does nothing beyond
    // closing the menu.
    if (q && q->keys && g_vfxFullCapacity && q->keyCount < VFX_MAX_KEYS) {
        VfxKey& k = q->keys[q->keyCount++];
        k = e.keyClipboard;
        // The copy brings its original time along, so it is moved to the current time. The
        // sequence is lengthened below if that time lies past its end; it is never shortened here.
        k.time = e.currentTime;
        e.selectedKey = (s16)(q->keyCount - 1);
        if (e.currentTime > q->time) q->time = e.currentTime;
    }
    CloseKeyMenu();
}

void OnCopy(eduiMenu*, eduiItem*, u32) {
    if (const VfxKey* k = Selected()) E().keyClipboard = *k;
    CloseKeyMenu();
}

// Serves both answers, told apart by id. "No", or "Yes" with nothing selected, closes just the
// question and leaves the key menu up.
void OnDeleteYes(eduiMenu* menu, eduiItem* item, u32) {
    VfxEditorState& e = E();
    VfxSequence* q = e.sequence;
    if (item->id == 1 && Selected()) {
        // Closes the gap by moving later keys down one place, then clears the vacated last slot.
        // With 5 keys and key 2 selected, keys 3 and 4 move to 2 and 3, slot 4 is zeroed and the
        // count becomes 4.
        for (int i = e.selectedKey; i + 1 < q->keyCount; ++i) q->keys[i] = q->keys[i + 1];
        std::memset(&q->keys[q->keyCount - 1], 0, sizeof(VfxKey));
        --q->keyCount;
        // The old index now names the following key, or none at all, so the selection is dropped
        // rather than passed to a neighbour.
        e.selectedKey = -1;
        // Closing the key menu also queues the menus opened above it, this question included. The
        // return is needed because closing the question again below would queue it a second time,
        // and it would be destroyed twice.
        CloseKeyMenu();
        return;
    }
    VfxEditorCloseMenu(menu);
}

void OnDelete(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Sub(menu, menu->x + 100, menu->y + 10, 200, 400, "Are you sure?");
    if (!m) return;
    Plain(m, 0, OnDeleteYes, "No");
    Plain(m, 1, OnDeleteYes, "Yes");
    Open(menu, m);
}

void OnAdjustCamera(eduiMenu*, eduiItem*, u32) {
    E().mode = VFX_EDIT_CAMERA;
    CloseKeyMenu();
}

void OnRename(eduiMenu*, eduiItem* item, u32) {
    const eduiItemText* t = reinterpret_cast<const eduiItemText*>(item);
    VfxSequence* q = E().sequence;
    // An empty entry is ignored, so the sequence keeps its name. The limit passed is 32: the 31
    // characters the text item accepts plus the terminator.
    if (q && t->text[0]) VxStrNCpy(q->name, t->text, kRenameLength + 1);
}

// Flips the flag in the key and then sets the item's tick from the result, so the tick follows the
// key's data and not the item's earlier state.
void ToggleFlag(eduiItem* item, u8 flag) {
    VfxKey* k = Selected();
    if (!k) return;
    k->flags ^= flag;
    if (k->flags & flag) item->flags |= EDUI_ITEM_TICKED;
    else item->flags &= (u8)~EDUI_ITEM_TICKED;
}

void OnFaceOn(eduiMenu*, eduiItem* item, u32) { ToggleFlag(item, VFX_KEY_FACE_CAMERA); }
void OnFaceY(eduiMenu*, eduiItem* item, u32) { ToggleFlag(item, VFX_KEY_FACE_CAMERA_Y); }
void OnHide(eduiMenu*, eduiItem* item, u32) { ToggleFlag(item, VFX_KEY_HIDDEN); }
void OnBackwards(eduiMenu*, eduiItem* item, u32) { ToggleFlag(item, VFX_KEY_BACKWARDS); }

// The value items write the selected key whenever they change.
void OnValueA(eduiMenu*, eduiItem* item, u32) {
    if (VfxKey* k = Selected()) k->valueA = ValueOf(item);
}
void OnPriority(eduiMenu*, eduiItem* item, u32) {
    if (VfxKey* k = Selected()) k->priority = (s32)ValueOf(item);
}
void OnAlpha(eduiMenu*, eduiItem* item, u32) {
    // Values above 1 are held at 1 here; the lower end relies on the item's own minimum of 0.
    if (VfxKey* k = Selected()) k->alpha = ValueOf(item) > 1.0f ? 1.0f : ValueOf(item);
}
void OnFadeIn(eduiMenu*, eduiItem* item, u32) {
    if (VfxKey* k = Selected()) k->fadeIn = ValueOf(item);
}
void OnFadeOut(eduiMenu*, eduiItem* item, u32) {
    if (VfxKey* k = Selected()) k->fadeOut = ValueOf(item);
}

// ---- pickers

void PickChosen(eduiMenu* menu, VfxKey* k) {
    // A name kept from an earlier pick would no longer match the item just chosen, so it is
    // dropped.
    k->storedName = nullptr;
    VfxEditorCloseMenu(menu);
}

void OnPickIndex(eduiMenu* menu, eduiItem* item, u32) {
    VfxKey* k = Selected();
    if (!k) return VfxEditorCloseMenu(menu);
    k->item.index = (s32)item->id;
    PickChosen(menu, k);
}

// The offered item a picker's item stands for (its id is the index).
template <typename V>
V OfferedAt(const VfxOffers<V>& offers, eduiItem* item, const char** name) {
    *name = nullptr;
    // Starts out as zero or null, so a kind without an info function yields an empty value instead
    // of garbage.
    V value{};
    if (offers.info) offers.info((int)item->id, name, &value);
    return value;
}

// The offer may have a name but no description yet. In that case the name is added to the cutscene
// name table, its index is kept in the key, and the cutscene is requested through the game's hook.
// A null description therefore still counts as a pick.
void OnPickCutscene(eduiMenu* menu, eduiItem* item, u32) {
    VfxKey* k = Selected();
    const VfxOffers<CutsceneDescription*> offers = VfxOfferedCutscenes();
    const VfxHooks* h = g_vfxState ? &g_vfxState->hooks : nullptr;
    if (!k || !h || !offers.info) return VfxEditorCloseMenu(menu);
    const char* name = nullptr;
    CutsceneDescription* value = OfferedAt(offers, item, &name);
    k->item.cutscene = value;
    if (!value && h->cutsceneRequest && name) {
        k->cutsceneName = VfxCutsceneNameAdd(name);
        h->cutsceneRequest(VfxCutsceneNameGet(k->cutsceneName));
    }
    VfxEditorCloseMenu(menu);
    // An unresolved pick keeps a pooled copy of its name, as the key has no description pointer to
    // identify it by. A resolved one clears any older name.
    k->storedName = value ? nullptr : VfxStringPoolAdd(name);
}

void OnPickSpecial(eduiMenu* menu, eduiItem* item, u32) {
    VfxKey* k = Selected();
    VfxState* s = g_vfxState;
    // With the handle table at its limit nothing is written and the picker stays open.
    if (!k || !s || s->specialCount >= VFX_PICKER_SPECIAL_LIMIT) return;
    // The key holds a pointer to its handle, so the handle needs a lasting place in the shared
    // table and cannot be a local. Each pick takes a new entry, even for an object picked before,
    // and counts towards the limit.
    VxHSpecial* h = &s->specials[s->specialCount++];
    // The lookup goes by the item's name; the id set by OnChangeSpecial is not used here.
    VxSpecialFind(s->scene, h, item->name);
    k->item.special = h;
    VfxKeyCheckScreenCopy(k);
    PickChosen(menu, k);
}

template <typename V>
void PickOffered(eduiMenu* menu, eduiItem* item, const VfxOffers<V>& offers, V VfxKeyItem::*field) {
    VfxKey* k = Selected();
    if (!k || !offers.info) return VfxEditorCloseMenu(menu);
    const char* name = nullptr;
    k->item.*field = OfferedAt(offers, item, &name);
    PickChosen(menu, k);
}

void OnPickParam(eduiMenu* menu, eduiItem* item, u32) { PickOffered(menu, item, VfxOfferedParams(), &VfxKeyItem::param); }

void OnPickCallback(eduiMenu* menu, eduiItem* item, u32) {
    PickOffered(menu, item, VfxOfferedCallbacks(), &VfxKeyItem::callback);
}

eduiMenu* Picker(eduiMenu* parent, const char* title) { return Sub(parent, 30, 10, 200, 400, title); }

// A picker's list, with "none" (id 0) when nothing is listed.
void FinishPicker(eduiMenu* parent, eduiMenu* m, bool sorted, eduiItemFunc none) {
    if (sorted) eduiMenuSortItems(m);
    if (!m->first) Plain(m, 0, none, "none");
    Open(parent, m);
}

void OnChangeParticle(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Picker(menu, "Pick Particle");
    if (!m) return;
    // Counting starts at 1, so type 0 is not listed. Sorting by name afterwards is harmless
    // because each item carries its type index as its id.
    for (s32 i = 1; i < VxParticleTypeCount; ++i)
        if (const VxParticleType* t = VxParticleTypeGet(i)) Plain(m, (u32)i, OnPickIndex, t->name);
    FinishPicker(menu, m, true, OnPickIndex);
}

void OnChangePart(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Picker(menu, "Pick PART");
    if (!m) return;
    // Without the partTypeName hook the loop ends at once, and the picker shows just "none".
    for (s32 i = 0; g_shellWorld.partTypeName && i < kPartTypes; ++i)
        if (const char* n = g_shellWorld.partTypeName(i)) Plain(m, (u32)i, OnPickIndex, n);
    FinishPicker(menu, m, true, OnPickIndex);
}

void OnChangeSfx(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Picker(menu, "Pick Sound Effect");
    if (!m) return;
    for (s32 i = 0; i < AudioGetSoundCount(); ++i)
        if (const char* n = AudioGetSoundName(i)) Plain(m, (u32)i, OnPickIndex, n);
    FinishPicker(menu, m, true, OnPickIndex);
}

void OnChangeVfx(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Picker(menu, "Pick VFX");
    if (!m) return;
    // These ids are the plain sequence index, without the offset of 1 used in OnEditVfx, because
    // OnPickIndex stores the id unchanged.
    for (s32 i = 0; g_vfxState && i < g_vfxState->sequenceCount; ++i) Plain(m, (u32)i, OnPickIndex, VfxGetName(i));
    FinishPicker(menu, m, true, OnPickIndex);
}

void CloseOnly(eduiMenu* menu, eduiItem*, u32) { VfxEditorCloseMenu(menu); }

// The picker of what the game offers of a kind, one item per named offer;
// it opens only while the game offers that kind.
template <typename V>
void OfferedPicker(eduiMenu* parent, const VfxOffers<V>& offers, const char* title, bool sorted, eduiItemFunc chosen) {
    if (!offers.Offered()) return;
    eduiMenu* m = Picker(parent, title);
    if (!m) return;
    for (int i = 0, n = offers.count(); i < n; ++i) {
        const char* name = nullptr;
        V value{};
        offers.info(i, &name, &value);
        // The id stays the offer's own index even when unnamed offers are skipped: if 0 and 2 have
        // names, the ids are 0 and 2. OfferedAt depends on this to fetch the right value later.
        if (name) Plain(m, (u32)i, chosen, name);
    }
    FinishPicker(parent, m, sorted, CloseOnly);
}

void OnChangeCutscene(eduiMenu* menu, eduiItem*, u32) {
    OfferedPicker(menu, VfxOfferedCutscenes(), "Pick Cutscene", true, OnPickCutscene);
}

void OnChangeSpecial(eduiMenu* menu, eduiItem*, u32) {
    VfxState* s = g_vfxState;
    VxScene* scene = s ? s->scene : nullptr;
    s32 n = scene ? VxSceneGetSpecialCount(scene) : 0;
    // Capped at the same limit OnPickSpecial applies to the handle table; the title shows the
    // capped number.
    if (n > VFX_PICKER_SPECIAL_LIMIT) n = VFX_PICKER_SPECIAL_LIMIT;
    char title[64];
    std::snprintf(title, sizeof title, "Pick Special Obj (%d)", (int)n);
    eduiMenu* m = Picker(menu, title);
    if (!m) return;
    for (s32 i = 0; i < n; ++i) {
        VxHSpecial h;
        VxSpecialGetByIndex(&h, scene, i);
        if (const char* name = VxSpecialGetName(&h)) Plain(m, (u32)i, OnPickSpecial, name);
    }
    FinishPicker(menu, m, true, CloseOnly);
}

void OnChangeParam(eduiMenu* menu, eduiItem*, u32) {
    OfferedPicker(menu, VfxOfferedParams(), "Pick Parameter", false, OnPickParam);
}

void OnChangeCallback(eduiMenu* menu, eduiItem*, u32) {
    OfferedPicker(menu, VfxOfferedCallbacks(), "Pick Game Function", false, OnPickCallback);
}

// ---- effect scaling

void OnScaleFactor(eduiMenu*, eduiItem* item, u32) { E().scaleFactor = ValueOf(item); }

void OnScaleEffect(eduiMenu* menu, eduiItem*, u32) {
    VfxKey* k = Selected();
    if (k && k->kind == VFX_KEY_PARTICLE) {
        E().particlesScaled = 1;
        // The call takes the particle type's index, so the type itself is scaled, not this key
        // alone. Other keys that fire the same type are affected too, and the flag set above makes
        // "Save Particles" available.
        VxParticleTypeScale(k->item.index, E().scaleFactor);
    }
    VfxEditorCloseMenu(menu);
}

void OnScaleParticle(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = Sub(menu, menu->x + 10, menu->y + 40, 180, 250, "Scale Effect");
    if (!m) return;
    Float(m, 0, OnScaleFactor, 0.1f, 10.0f, E().scaleFactor, "Scale Factor");
    Plain(m, 1, OnScaleEffect, "Scale Effect");
    Open(menu, m);
}

// ---- special-object animation

VfxSpecialAnim* AnimOf() {
    VfxKey* k = Selected();
    return k && k->kind == VFX_KEY_SPECIAL ? k->anim : nullptr;
}

void OnAnimCopy(eduiMenu* menu, eduiItem*, u32) {
    VfxEditorState& e = E();
    if (VfxSpecialAnim* a = AnimOf()) {
        // The fades belong to the key and not to the animation block, so they need their own
        // clipboard fields; OnAnimPaste puts both parts back.
        e.clipFadeIn = Selected()->fadeIn;
        e.clipFadeOut = Selected()->fadeOut;
        e.animClipboard = *a;
    }
    VfxEditorCloseMenu(menu);
}

void OnAnimPaste(eduiMenu* menu, eduiItem*, u32) {
    VfxEditorState& e = E();
    if (VfxSpecialAnim* a = AnimOf()) {
        Selected()->fadeIn = e.clipFadeIn;
        Selected()->fadeOut = e.clipFadeOut;
        *a = e.animClipboard;
    }
    VfxEditorCloseMenu(menu);
}

// The six from and to values of one animation menu, by item id.
f32* AnimValue(eduiItem* item, int first) {
    VfxSpecialAnim* a = AnimOf();
    if (!a || item->id > 5) return nullptr;
    // Treats the floats from scaleFrom onwards as one array. "Rot Y from" has id 2 and first 2, so
    // it is float 4; "Move Z to" has id 5 and first 8, so it is float 13. Reordering or inserting
    // members in that run of VfxSpecialAnim would send edits to the wrong values.
    return &a->scaleFrom + first + (int)item->id;
}

// Offsets in floats from scaleFrom. Each block holds six values, from and to for X, Y and Z, so
// they cover 2 to 7, 8 to 13 and 14 to 19.
constexpr int kRotFirst = 2, kMoveFirst = 8, kScaleFirst = 14;

void OnRotValue(eduiMenu*, eduiItem* item, u32) {
    if (f32* v = AnimValue(item, kRotFirst)) *v = ValueOf(item);
}
void OnMoveValue(eduiMenu*, eduiItem* item, u32) {
    if (f32* v = AnimValue(item, kMoveFirst)) *v = ValueOf(item);
}
void OnScaleValue(eduiMenu*, eduiItem* item, u32) {
    if (f32* v = AnimValue(item, kScaleFirst)) *v = ValueOf(item);
}

// Builds one six-value menu from the current data. Ids run from 0 to 5 in label order, and the
// callback given must use the same first offset in AnimValue, or the menu would show one value and
// write another.
void AnimValues(eduiMenu* parent, const char* title, const char* const labels[6], int first, eduiItemFunc callback,
                f32 minimum, f32 maximum, f32 step) {
    const VfxSpecialAnim* a = AnimOf();
    if (!a) return;
    eduiMenu* m = Sub(parent, 40, 20, 200, 400, title);
    if (!m) return;
    for (int i = 0; i < 6; ++i) Float(m, (u32)i, callback, minimum, maximum, (&a->scaleFrom)[first + i], labels[i], step);
    Open(parent, m);
}

void OnRotation(eduiMenu* menu, eduiItem*, u32) {
    const char* const labels[6] = {"Rot X from ", "Rot X to ", "Rot Y from ", "Rot Y to ", "Rot Z from ", "Rot Z to "};
    AnimValues(menu, "Rotate Special Obj", labels, kRotFirst, OnRotValue, -720.0f, 720.0f, 1.0f);
}

void OnMovement(eduiMenu* menu, eduiItem*, u32) {
    const char* const labels[6] = {"Move X from ", "Move X to ", "Move Y from ", "Move Y to ", "Move Z from ",
                                   "Move Z to "};
    AnimValues(menu, "Move Special Obj", labels, kMoveFirst, OnMoveValue, -10.0f, 10.0f, 0.01f);
}

void OnScale(eduiMenu* menu, eduiItem*, u32) {
    const char* const labels[6] = {"Scale X from ", "Scale X to ", "Scale Y from ", "Scale Y to ", "Scale Z from ",
                                   "Scale Z to "};
    AnimValues(menu, "Scale Special Obj", labels, kScaleFirst, OnScaleValue, -10.0f, 10.0f, 0.01f);
}

void OnAnimFadeIn(eduiMenu*, eduiItem* item, u32) {
    if (AnimOf()) Selected()->fadeIn = ValueOf(item);
}
void OnAnimFadeOut(eduiMenu*, eduiItem* item, u32) {
    if (AnimOf()) Selected()->fadeOut = ValueOf(item);
}
void OnScaleFrom(eduiMenu*, eduiItem* item, u32) {
    if (VfxSpecialAnim* a = AnimOf()) a->scaleFrom = ValueOf(item);
}
void OnScaleTo(eduiMenu*, eduiItem* item, u32) {
    if (VfxSpecialAnim* a = AnimOf()) a->scaleTo = ValueOf(item);
}

void OnAnimTypeChosen(eduiMenu*, eduiItem* item, u32) {
    // The three radio items have ids 0 to 2, which are stored as the type; anything higher falls
    // back to 0, "Linear".
    if (VfxSpecialAnim* a = AnimOf()) a->animType = item->id >= 3 ? 0 : (s32)item->id;
}

void OnAnimType(eduiMenu* menu, eduiItem*, u32) {
    const VfxSpecialAnim* a = AnimOf();
    if (!a) return;
    eduiMenu* m = Sub(menu, 40, 20, 200, 400, "Anim Type");
    if (!m) return;
    const char* const labels[3] = {"Linear", "Accelerate", "Decelerate"};
    for (int i = 0; i < 3; ++i) Radio(m, (u32)i, a->animType == i, 1, OnAnimTypeChosen, labels[i]);
    Open(menu, m);
}

void OnAnimate(eduiMenu* menu, eduiItem*, u32) {
    const VfxSpecialAnim* a = AnimOf();
    if (!a) return;
    const VfxKey* k = Selected();
    eduiMenu* m = Sub(menu, 30, 10, 200, 400, "Animate Special Obj");
    if (!m) return;
    Plain(m, 0, OnAnimCopy, "Copy");
    Plain(m, 1, OnAnimPaste, "Paste");
    Plain(m, 2, nullptr, "-----");
    Plain(m, 3, OnRotation, "Rotation");
    Plain(m, 4, OnMovement, "Movement");
    Plain(m, 5, OnScale, "Scale");
    Float(m, 6, OnAnimFadeIn, 0.0f, 10.0f, k->fadeIn, "Fade in ", 0.05f);
    Float(m, 7, OnAnimFadeOut, 0.0f, 10.0f, k->fadeOut, "Fade out ", 0.05f);
    Float(m, 8, OnScaleFrom, 0.01f, 20.01f, a->scaleFrom, "Scale from ", 0.01f);
    Float(m, 9, OnScaleTo, 0.01f, 20.01f, a->scaleTo, "Scale to ", 0.01f);
    Plain(m, 10, OnAnimType, "Anim type");
    Open(menu, m);
}

// ---- the key menu's kind items

void KindItems(eduiMenu* m, const VfxKey& k) {
    switch (k.kind) {
    case VFX_KEY_PARTICLE:
        Plain(m, 8, OnChangeParticle, "Change particle");
        Plain(m, 9, OnScaleParticle, "Scale particle");
        Float(m, 10, OnValueA, 0.0f, 20.0f, k.valueA, "Shots ", 1.0f);
        Float(m, 11, OnPriority, 0.0f, 60000.0f, (f32)k.priority, "Priority ", 100.0f);
        break;
    case VFX_KEY_PART:
        Plain(m, 8, OnChangePart, "Change PART");
        Float(m, 9, OnValueA, 0.0f, 20.0f, k.valueA, "Shots ", 1.0f);
        break;
    case VFX_KEY_SFX:
        Plain(m, 8, OnChangeSfx, "Change SFX");
        Float(m, 9, OnValueA, 0.0f, 1.0f, k.valueA, "Volume ");
        break;
    case VFX_KEY_VFX: Plain(m, 8, OnChangeVfx, "Change VFX"); break;
    case VFX_KEY_CUTSCENE:
        Plain(m, 8, OnChangeCutscene, "Change cutscene");
        Float(m, 9, OnValueA, 0.0f, 120.0f, k.valueA, "Rate ", 1.0f);
        Radio(m, 10, (k.flags & VFX_KEY_BACKWARDS) != 0, 3, OnBackwards, "Play backwards");
        Float(m, 11, OnAlpha, 0.0f, 1.0f, k.alpha, "Alpha ", 0.01f);
        Float(m, 12, OnFadeIn, 0.0f, 10.0f, k.fadeIn, "Fade in ", 0.1f);
        Float(m, 13, OnFadeOut, 0.0f, 10.0f, k.fadeOut, "Fade out ", 0.1f);
        break;
    case VFX_KEY_SPECIAL:
        Plain(m, 8, OnChangeSpecial, "Change special obj");
        Plain(m, 9, OnAnimate, "Animate special obj");
        Float(m, 10, OnAlpha, 0.0f, 1.0f, k.alpha, "Alpha ", 0.01f);
        Float(m, 11, OnValueA, 0.0f, 100.0f, k.valueA, "Duration ", 0.1f);
        break;
    case VFX_KEY_PARAM:
        Plain(m, 8, OnChangeParam, "Change parameter");
        Float(m, 9, OnValueA, 0.0f, 1.0f, k.valueA, "Value ");
        break;
    case VFX_KEY_CALLBACK:
        Plain(m, 8, OnChangeCallback, "Change callback");
        Float(m, 9, OnValueA, 0.0f, 1.0f, k.valueA, "Value ");
        break;
    default: break;
    }
}

}  // namespace

// Closes a menu together with the menus opened above it. They are unlinked now but normally
// destroyed later by VfxEditorFreeClosedMenus, so an item callback can still read its menu and
// item after this call.
void VfxEditorCloseMenu(eduiMenu* menu) {
    if (!menu) return;
    VfxEditorState& e = E();
    eduiMenu* chain[kPendingMax];
    int n = 0;
    // The chain is recorded before anything is unlinked, since the next pointers cannot be relied
    // on after the close.
    for (eduiMenu* m = menu; m && n < kPendingMax; m = m->next) chain[n++] = m;
    // A menu with one beneath it is closed itself; a bottom menu has just the part above it
    // closed. The whole recorded chain is queued in both cases.
    if (menu->previous) eduiMenuClose(menu);
    else if (menu->next) eduiMenuClose(menu->next);
    for (int i = 0; i < n; ++i) {
        // The editor's own pointers must not outlive the menus. Clearing keyMenu also lets
        // VfxEditorKeyMenu build a new one, and openMenu falls back to the main menu.
        if (chain[i] == e.keyMenu) e.keyMenu = nullptr;
        if (chain[i] == e.openMenu) e.openMenu = e.mainMenu;
        if (g_pendingCount < kPendingMax) g_pending[g_pendingCount++] = chain[i];
        else eduiMenuDestroy(chain[i]);  // cannot wait: nothing should be this deep
    }
}

// Must run after the frame's menu processing, when no callback is still using a queued menu.
// Resetting the count keeps the same entries from being destroyed again on the next call.
void VfxEditorFreeClosedMenus() {
    for (int i = 0; i < g_pendingCount; ++i) eduiMenuDestroy(g_pending[i]);
    g_pendingCount = 0;
}

// Builds the menu and returns it; storing it in the editor state is left to the caller. The items
// share id 1, which is harmless because each has its own callback and none of those reads the id.
eduiMenu* VfxEditorMainMenu() {
    eduiMenu* m = eduiMenuCreate(10, 10, 250, 400, 0, MainBack, "VFX Editor");
    if (!m) return nullptr;
    Plain(m, 1, OnReload, "Reload");
    Plain(m, 1, OnSave, "Save");
    Plain(m, 1, OnEditVfx, "Edit VFX");
    return m;
}

// Builds the key menu for the open sequence, one at a time: a second call does nothing while
// keyMenu is set. The values shown are taken from the selected key at this moment, which is why
// commands that change the selection close the menu.
void VfxEditorKeyMenu() {
    VfxEditorState& e = E();
    VfxSequence* q = e.sequence;
    if (!q || e.keyMenu) return;
    eduiMenu* m = eduiMenuCreate(30, 20, 250, 400, e.mainMenu ? e.mainMenu->owner : 0, SubBack, "Edit key");
    if (!m) return;
    e.keyMenu = m;
    if (eduiItem* rename = eduiMenuAppendItem(m, eduiItemCreateText(0, kColours, OnRename, "Rename "))) {
        eduiItemText* t = reinterpret_cast<eduiItemText*>(rename);
        // The text item starts with the current name, so a rename edits it instead of starting
        // from nothing.
        VxStrNCpy(t->text, q->name, kRenameLength + 1);
        t->maxLength = kRenameLength;
    }
    Plain(m, 0, OnAdjustCamera, "Adjust camera");
    Plain(m, 1, OnCreateKey, "Create new key");
    Plain(m, 2, OnPaste, "Paste copied key");
    const VfxKey* k = Selected();
    // With no key selected the menu ends here, offering rename, camera, create and paste; the rest
    // needs a key to act on.
    if (!k) return;
    Plain(m, 3, OnCopy, "Copy selected key");
    Plain(m, 4, OnDelete, "Delete selected key");
    Radio(m, 5, (k->flags & VFX_KEY_FACE_CAMERA) != 0, 1, OnFaceOn, "Faceon this key");
    Radio(m, 6, (k->flags & VFX_KEY_FACE_CAMERA_Y) != 0, 1, OnFaceY, "Face Y this key");
    Radio(m, 7, (k->flags & VFX_KEY_HIDDEN) != 0, 3, OnHide, "Hide this key");
    KindItems(m, *k);
}
