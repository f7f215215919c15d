// The grass editor (see grasseditor.h): the pad frame, the Options menu
// and its sub-menus, the drawing and the info box.
#include "game/editors/grasseditor.h"

#include <cmath>
#include <cstring>

#include "game/editors/editorcamera.h"
#include "game/editors/editorhelpers.h"
#include "game/editors/grassgroups.h"
#include "game/editors/placementmenus.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

const u32* const kColours = kPlacementColours;
constexpr u32 kWhite = 0xffffffffu, kRed = 0xff0000ffu, kStar = 0xff80ffffu, kPicked = 0xffff0000u;
// Limits for the d-pad's instance count. Individual clumps are outside them: they start at one
// instance and grow one at a time up to GRASS_PER_SLOT.
constexpr int kCountMin = 4, kCountMax = 256;

// Initialised by position, so the values must stay in the order of the struct's fields.
GrassEditorState g_editor = {-1, 0, 0.5f, 64, 0, 0, GRASS_MODE_WIND, -1, -1, 1, 0};
eduiMenu* g_options = nullptr;
PlacementMaterials g_materials = {nullptr, nullptr};
// The generator's running state, advanced by each new seed drawn for a fresh or reseeded clump.
u32 g_seed = 1;
VxCamera g_camera;

GrassEditorState& E() { return g_editor; }
GrassState& G() { return *Grass(); }
// Tests the range and that the record is in use, since the selected index can outlive its clump.
// Clump() indexes the table unchecked, so callers need this test first.
bool Selected() { return G().selected >= 0 && G().selected < GRASS_CLUMPS && G().clumps[G().selected].count > 0; }
GrassClump& Clump() { return G().clumps[G().selected]; }
// Both parts matter: Entries() indexes by individualSlot, and a slot of -1 would read before the
// array.
bool Individual(const GrassClump& c) { return c.mode == GRASS_MODE_INDIVIDUAL && c.individualSlot >= 0; }
GrassIndividual* Entries(const GrassClump& c) { return G().individual[c.individualSlot]; }

int InUse() {
    int n = 0;
    for (const GrassClump& c : G().clumps)
        if (c.count > 0) n += c.count;
    return n;
}

int ClumpsUsed() {
    int n = 0;
    for (const GrassClump& c : G().clumps) n += c.count > 0;
    return n;
}

// The clump's ground data and transforms to the end of the used data, the
// later clumps' moving down over it, so that its count can change.
void ToEnd(int k) {
    GrassState& s = G();
    GrassClump& c = s.clumps[k];
    const int n = c.count, from = c.first;
    // A free record, or a range that is not wholly inside the used data, is left alone.
    if (n <= 0 || from < 0 || from + n > s.groundCursor) return;
    if (from + n == s.groundCursor) return;
    // The moves below overwrite this range, so its contents are kept aside first.
    std::vector<GrassGround> ground(s.ground + from, s.ground + from + n);
    std::vector<VuMtx> transforms(s.transforms + from, s.transforms + from + n);
    std::memmove(s.ground + from, s.ground + from + n, sizeof(GrassGround) * (size_t)(s.groundCursor - from - n));
    std::memmove(s.transforms + from, s.transforms + from + n, sizeof(VuMtx) * (size_t)(s.groundCursor - from - n));
    // Clumps stored before the moved one keep their place. The moved clump is skipped here and
    // gets its new start below.
    for (GrassClump& o : s.clumps)
        if (o.count > 0 && &o != &c && o.first > from) o.first -= n;
    c.first = s.groundCursor - n;
    std::memcpy(s.ground + c.first, ground.data(), sizeof(GrassGround) * (size_t)n);
    std::memcpy(s.transforms + c.first, transforms.data(), sizeof(VuMtx) * (size_t)n);
    // The transforms travelled with their clumps, so transformsBuilt is not cleared here as
    // GrassEditorRebuild does.
    GrassRebuildAll();
}

// A new count for the clump at the end of the used data; false when the
// total would pass the limit.
bool Resize(GrassClump& c, int count) {
    GrassState& s = G();
    if (c.first + c.count != s.groundCursor) return false;
    if (c.first + count > GRASS_INSTANCES_MAX) return false;
    // Added ground records start at zero rather than with what an earlier clump left there.
    for (int i = c.count; i < count; ++i) s.ground[c.first + i] = GrassGround{0.0f, 0.0f, 0.0f};
    s.groundCursor = c.first + count;
    c.count = count;
    return true;
}

// Gives the clump the editor's current size and tilts as well as the position. The count follows
// if the clump is last in the used data and the total fits; otherwise it keeps its old count. An
// individual clump's count belongs to its entries and is not touched.
void Move(GrassClump& c, const VxVec& to) {
    const GrassEditorState& e = E();
    c.centre[0] = to.x, c.centre[1] = to.y, c.centre[2] = to.z;
    c.size = e.size;
    c.tiltA = e.tiltA;
    c.tiltB = e.tiltB;
    if (c.mode != GRASS_MODE_INDIVIDUAL && c.count != e.count) Resize(c, e.count);
}

// Entries hold offsets from the clump's centre, so moving the centre carries the instances along.
VxVec InstancePosition(const GrassClump& c, int i) {
    const GrassIndividual& g = Entries(c)[i];
    return {c.centre[0] + g.x, c.centre[1] + g.y, c.centre[2] + g.z};
}

// Squared, so limits compared with it are squares too: a limit of 1 is a radius of 1.
f32 DistanceSquared(const VxVec& a, const VxVec& b) {
    const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The nearest instance of the selected individual clump within the limit
// (any distance below 0); a selection at the cursor stays.
void SelectNearestInstance(f32 limit) {
    GrassEditorState& e = E();
    if (!Selected() || !Individual(Clump())) {
        e.selectedInstance = -1;
        return;
    }
    const GrassClump& c = Clump();
    const VxVec cursor = G().cursor;
    // Exact equality holds after the camera has been set onto the instance. Without this, stepping
    // to one of several instances at the same point would fall back to the lowest index among
    // them.
    if (e.selectedInstance >= 0 && e.selectedInstance < c.count &&
        DistanceSquared(InstancePosition(c, e.selectedInstance), cursor) == 0.0f)
        return;
    e.selectedInstance = -1;
    for (int i = 0; i < c.count && i < GRASS_PER_SLOT; ++i) {
        const f32 d = DistanceSquared(InstancePosition(c, i), cursor);
        // The limit shrinks to the best distance so far. From -1 with squared distances 9, 4 and
        // 6, entry 0 is taken, then entry 1, and entry 2 is refused. On a tie the earlier entry
        // stays.
        if (limit < 0.0f || d < limit) {
            e.selectedInstance = i;
            limit = d;
        }
    }
}

void SelectNearestClump() {
    GrassState& s = G();
    // Like the instance search, a selection whose centre is exactly the cursor stays, so stepping
    // through clumps with the same centre is not undone at the end of the frame.
    if (Selected() && s.clumps[s.selected].centre[0] == s.cursor.x && s.clumps[s.selected].centre[1] == s.cursor.y &&
        s.clumps[s.selected].centre[2] == s.cursor.z)
        return;
    GrassSelectNearest(1.0f);
}

void StepClump(int direction) {
    GrassState& s = G();
    int at = s.selected;
    for (int n = 0; n < GRASS_CLUMPS; ++n) {
        // Adding GRASS_CLUMPS keeps the remainder from going negative: stepping back from 0 gives
        // 255. The loop ends on the starting record at the latest, so a lone clump is selected
        // again.
        at = (at + direction + GRASS_CLUMPS) % GRASS_CLUMPS;
        if (s.clumps[at].count > 0) {
            s.selected = at;
            return;
        }
    }
}

// Makes the selected clump the one being edited: its data goes to the end so that Move can change
// its count, the camera goes to its centre, and its values become the editor's, so a following
// Move does not alter them. Requires Selected(). ToEnd returns early when the clump is already
// last, which suits the call made on each frame the select button is held.
void TakeClump() {
    GrassEditorState& e = E();
    GrassClump& c = Clump();
    ToEnd(G().selected);
    const VxVec centre{c.centre[0], c.centre[1], c.centre[2]};
    eduiCameraSetPos(&centre);
    e.mode = c.mode;
    e.object = c.object;
    if (!Individual(c)) {
        e.size = c.size;
        e.count = c.count;
        e.tiltA = c.tiltA;
        e.tiltB = c.tiltB;
    }
}

// ---- menus ---------------------------------------------------------------

void OptionsBack(eduiMenu* menu, eduiMenu*) {
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
    // GrassEditorUpdate processes and GrassEditorDraw draws whatever g_options points at, so it
    // must not keep a destroyed menu.
    if (menu == g_options) g_options = nullptr;
}

// From inside an item: the tree goes after the frame's menu processing.
void CloseOptions() {
    PlacementMenuRetire(g_options);
    g_options = nullptr;
}

// Sets the object for clumps placed from now on, while OnChange replaces the selected clump's.
void OnBase(eduiMenu*, eduiItem* item, u32) { E().object = (s32)item->id; }
void OnChange(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    Clump().object = (s32)item->id;
    GrassEditorRebuild();
}

void OnMode(eduiMenu*, eduiItem* item, u32) {
    // The editor's mode changes even with nothing selected, as it decides what the next placed
    // clump will be.
    E().mode = (u8)item->id;
    if (Selected()) {
        GrassClump& c = Clump();
        // Into or out of individual mode the clump takes or gives back a slot.
        if (item->id == GRASS_MODE_INDIVIDUAL && c.individualSlot < 0) {
            for (int k = 0; k < GRASS_INDIVIDUAL_SLOTS && c.individualSlot < 0; ++k)
                if (!G().slotUsed[k]) c.individualSlot = (s16)k;
            // With no slot free the clump keeps its former mode.
            if (c.individualSlot < 0) return;
            G().slotUsed[c.individualSlot] = 1;
            // The slot may hold a former clump's entries. The new ones start at the centre,
            // unturned and at full scale, until they are moved one by one.
            for (int i = 0; i < c.count && i < GRASS_PER_SLOT; ++i) Entries(c)[i] = GrassIndividual{0, 0, 0, 1.0f, 0, 0};
            if (c.count > GRASS_PER_SLOT) Resize(c, GRASS_PER_SLOT);
        } else if (item->id != GRASS_MODE_INDIVIDUAL && c.individualSlot >= 0) {
            // The slot can go to another clump from here on, so the hand-placed offsets are given
            // up.
            G().slotUsed[c.individualSlot] = 0;
            c.individualSlot = -1;
            E().individual = 0;
        }
        c.mode = (u8)item->id;
        GrassEditorRebuild();
    }
}

// Item ids shared by the property sub-menus and the switch in OnClumpField; a new field needs an
// entry in both.
enum ClumpField : u32 { kWind, kCollide, kMinSize, kMaxSize, kBend, kFadeStart, kFadeEnd, kTerrain, kTilt, kOffset };

// The two fade sliders while their menu is open, kept so that changing one can update the other's
// displayed value.
eduiItem* g_fadeItems[2] = {nullptr, nullptr};

void OnClumpField(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    GrassClump& c = Clump();
    const f32 v = PlacementItemValue(item);
    const bool ticked = (item->flags & EDUI_ITEM_TICKED) != 0;
    switch (item->id) {
    case kWind: c.wind = v; break;
    case kCollide: c.collide = ticked; break;
    case kMinSize: c.minimumSize = v; break;
    case kMaxSize: c.maximumSize = v; break;
    case kBend: c.bendHeight = v; break;
    case kFadeStart:
        c.fadeStart = v;
        // Keeps fadeStart at or below fadeEnd by pushing the other edge along: a start of 30
        // against an end of 25 moves the end to 30 too. The end's case mirrors this.
        if (c.fadeStart > c.fadeEnd) {
            c.fadeEnd = c.fadeStart;
            if (g_fadeItems[1]) eduiItemSetValue(g_fadeItems[1], c.fadeEnd, 0, 0);
        }
        break;
    case kFadeEnd:
        c.fadeEnd = v;
        if (c.fadeEnd < c.fadeStart) {
            c.fadeStart = c.fadeEnd;
            if (g_fadeItems[0]) eduiItemSetValue(g_fadeItems[0], c.fadeStart, 0, 0);
        }
        break;
    case kTerrain: c.terraining = ticked; break;
    case kTilt: c.tilting = ticked; break;
    case kOffset: c.terrainOffset = v; break;
    default: return;
    }
    GrassEditorRebuild();
}

void OnArea(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    Clump().area = (u8)item->id;
    GrassEditorRebuild();
}
void OnDistribution(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    Clump().distribution = (u8)item->id;
    GrassEditorRebuild();
}

void Radios(eduiMenu* m, const char* const* names, const u32* ids, int n, u32 current, eduiItemFunc pick) {
    for (int i = 0; i < n; ++i) {
        eduiItem* item = eduiItemCreateRadio(ids[i], kColours, ids[i] == current, 1, pick, names[i]);
        PlacementAdd(m, item);
        // The menu opens with its cursor on the current choice.
        if (item && ids[i] == current) m->current = item;
    }
}

// Takes a maximum, while the slider wants the span above the minimum: -1 to 1 is passed on as -1
// and 2.
eduiItem* Float(u32 id, f32 minimum, f32 maximum, f32 value, const char* name) {
    return eduiItemCreateFloat(id, kColours, 0, OnClumpField, minimum, maximum - minimum, value, name);
}

void OpenSizes(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    const GrassClump& c = Clump();
    eduiMenu* m = PlacementSubMenu(menu, "Clump Sizes", 250, 300);
    PlacementAdd(m, Float(kMinSize, 0.0f, 5.0f, c.minimumSize, "Min Model Size"));
    PlacementAdd(m, Float(kMaxSize, 0.0f, 5.0f, c.maximumSize, "Max Model Size"));
    PlacementAdd(m, Float(kBend, 0.1f, 10.0f, c.bendHeight, "Bend Height"));
}

void OpenArea(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    static const char* const names[] = {"Legacy", "Circle", "Square", "Grid"};
    // The ids are the GRASS_AREA_ values, which OnArea stores directly; the names must stay in the
    // same order.
    static const u32 ids[] = {1, 2, 3, 4};
    Radios(PlacementSubMenu(menu, "Clump Area Type", 200, 300), names, ids, 4, Clump().area, OnArea);
}

void OpenDistribution(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    static const char* const names[] = {"Legacy", "Random", "Linear", "Bell Curve"};
    static const u32 ids[] = {1, 2, 3, 4};
    Radios(PlacementSubMenu(menu, "Clump Distribution", 200, 300), names, ids, 4, Clump().distribution, OnDistribution);
}

void FadeBack(eduiMenu* menu, eduiMenu*) {
    // Cleared with the menu, so OnClumpField cannot set a value on a slider that is gone.
    g_fadeItems[0] = g_fadeItems[1] = nullptr;
    eduiMenuDestroy(menu);
}

void OpenFading(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    const GrassClump& c = Clump();
    eduiMenu* m = PlacementSubMenu(menu, "Clump Fading", 200, 300);
    if (!m) return;
    m->back = FadeBack;
    // A super scale of 3 gives sliders from 0 to 300. It is read when the menu opens, so a later
    // change shows at the next opening.
    const f32 range = 100.0f * (f32)E().superScale;
    g_fadeItems[0] = Float(kFadeStart, 0.0f, range, c.fadeStart, "Start of Fade");
    g_fadeItems[1] = Float(kFadeEnd, 0.0f, range, c.fadeEnd, "End of Fade");
    for (eduiItem* item : g_fadeItems) {
        if (!item) continue;
        eduiItemSetFormat(item, "(%1.01f)");
        eduiItemSetStep(item, 0.1f);
        PlacementAdd(m, item);
    }
}

void OpenTerraining(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    const GrassClump& c = Clump();
    eduiMenu* m = PlacementSubMenu(menu, "Clump Terraining", 250, 300);
    PlacementAdd(m, eduiItemCreateToggle(kTerrain, kColours, c.terraining, 1, OnClumpField, "Clump Terraining"));
    PlacementAdd(m, eduiItemCreateToggle(kTilt, kColours, c.tilting, 2, OnClumpField, "Clump Tilting"));
    PlacementAdd(m, Float(kOffset, -1.0f, 1.0f, c.terrainOffset, "Terraining Offset"));
}

void OpenProperties(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    const GrassClump& c = Clump();
    const bool individual = c.mode == GRASS_MODE_INDIVIDUAL;
    eduiMenu* m = PlacementSubMenu(menu, "Clump Properties", 220, 300);
    PlacementAddPlain(m, "Clump Sizes...", OpenSizes);
    // An individual clump's instances stand where their entries put them, so its area and
    // distribution are not offered.
    PlacementAddPlain(m, "Clump Area Type...", OpenArea, !individual);
    PlacementAddPlain(m, "Clump Distribution...", OpenDistribution, !individual);
    PlacementAddPlain(m, "Clump Fading...", OpenFading);
    PlacementAddPlain(m, "Clump Terraining...", OpenTerraining);
    PlacementAdd(m, Float(kWind, 0.01f, 2.0f, c.wind, "Wind"));
    PlacementAdd(m, eduiItemCreateToggle(kCollide, kColours, c.collide != 0, 3, OnClumpField, "Collide with Player"));
}

void OpenBase(eduiMenu* menu, eduiItem*, u32) { PlacementObjectMenu(menu, "Base Instance Select", E().object, OnBase, true); }
void OpenChange(eduiMenu* menu, eduiItem*, u32) {
    if (Selected()) PlacementObjectMenu(menu, "Change Instance", Clump().object, OnChange, false);
}

void OpenMode(eduiMenu* menu, eduiItem*, u32) {
    static const char* const names[] = {"Wind Mode", "Faded Static Mode", "Individual FS Mode"};
    static const u32 ids[] = {GRASS_MODE_WIND, GRASS_MODE_FADED, GRASS_MODE_INDIVIDUAL};
    // The mark shows the editor's mode, which TakeClump sets from the clump it takes.
    Radios(PlacementSubMenu(menu, "Clump Mode", 200, 300), names, ids, 3, E().mode, OnMode);
}

void OnDpad(eduiMenu*, eduiItem* item, u32) { E().dpadMode = (int)item->id; }
void OpenDpad(eduiMenu* menu, eduiItem*, u32) {
    static const char* const names[] = {"Clump Size", "Clump Tilt"};
    static const u32 ids[] = {0, 1};
    Radios(PlacementSubMenu(menu, "Dpad Mode", 200, 300), names, ids, 2, (u32)E().dpadMode, OnDpad);
}

void OnSuperScale(eduiMenu*, eduiItem* item, u32) { E().superScale = (int)PlacementItemValue(item); }
void OpenSuperScale(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = PlacementSubMenu(menu, "Super Scale", 180, 300);
    PlacementAdd(m, eduiItemCreateInt(0, kColours, 0, OnSuperScale, 1, 99, E().superScale, "Super Scale"));
}

void OnCopy(eduiMenu*, eduiItem*, u32) {
    // Keeps the record's index, not its contents: GrassEditorAddClump reads the source when
    // placing, so later edits to the source carry over, and a source that has been deleted gives a
    // default clump instead.
    if (Selected()) E().copySource = G().selected;
    CloseOptions();
}
void OnDiscard(eduiMenu*, eduiItem*, u32) {
    E().copySource = -1;
    CloseOptions();
}

int LevelPath(char* out, int size) {
    return GrassFileMakePath(out, size, VxParticleDataPathGiven(VX_PARTICLE_LEVEL_FOLDER),
                             VxParticleDataPathGiven(VX_PARTICLE_LEVEL_NAME),
                             VxParticleDataPathGiven(VX_PARTICLE_LEVEL_EXT));
}

void OnSave(eduiMenu* menu, eduiItem*, u32) {
    char path[512];
    const int ok = LevelPath(path, sizeof path) && GrassFileSave(path);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok ? 1 : 0);
}

void OnLoad(eduiMenu* menu, eduiItem*, u32) {
    char path[512];
    GrassState& s = G();
    // Kept across GrassClear, so that the load can choose its selection by where the user is.
    const VxVec cursor = s.cursor;
    GrassClear();
    s.cursor = cursor;
    // An instance index from the old table means nothing in the loaded one.
    E().selectedInstance = -1;
    E().individual = 0;
    if (LevelPath(path, sizeof path)) GrassFileLoad(path, g_vxParticlePlacementScene);
    GrassEditorRebuild();
    eduiMessageBox(menu, "Loaded OK", 1);
}

void OpenOptions() {
    if (g_options) return;
    g_options = eduiMenuCreate(PLACEMENT_MENU_X, PLACEMENT_MENU_Y, 220, 300, 0, OptionsBack, "Options");
    if (!g_options) return;
    // Taken once at opening. Loading from this menu can change the selection while it stays open,
    // so the handlers test Selected() again.
    const bool selected = Selected();
    PlacementAddPlain(g_options, "Base Instance Select...", OpenBase);
    PlacementAddPlain(g_options, "Change Instance...", OpenChange, selected);
    PlacementAddPlain(g_options, "Clump Mode...", OpenMode);
    PlacementAddPlain(g_options, "Clump Properties...", OpenProperties, selected);
    PlacementAddPlain(g_options, "Dpad Mode...", OpenDpad);
    PlacementAddPlain(g_options, "Copy Clump", OnCopy, selected);
    PlacementAddPlain(g_options, "Discard Copy", OnDiscard, E().copySource >= 0);
    PlacementAddPlain(g_options, "Save Grass", OnSave);
    PlacementAddPlain(g_options, "Load Grass", OnLoad);
    PlacementAddPlain(g_options, "Super Scale...", OpenSuperScale);
}

// ---- the frame -------------------------------------------------------------

void DpadMode(const VxPad* pad) {
    GrassEditorState& e = E();
    const int d0 = pad->extra[0], d1 = pad->extra[1], d2 = pad->extra[2], d3 = pad->extra[3];
    if (e.dpadMode == 1) {
        // The cast lets this angle wrap past 32767 to -32768, so turning can go on round; tiltA
        // below stops at its ends instead.
        e.tiltB = (s16)(e.tiltB + d0 - d1);
        // Worked in int so that the sum cannot wrap before it is limited: 32767 + 255 becomes
        // 32768, and is stored as 32767.
        int a = e.tiltA + d2;
        if (a > 32768) a = 32768;
        a -= d3;
        if (a < -32768) a = -32768;
        e.tiltA = (s16)(a > 32767 ? 32767 : a);
    } else if (e.mode != GRASS_MODE_INDIVIDUAL) {
        // Full pressure of 255 changes the size by about 0.05 a frame.
        e.size += d2 * 0.0002f - d3 * 0.0002f;
        if (e.size < 0.1f) e.size = 0.1f;
        if (e.size > 10.0f) e.size = 10.0f;
        // A light press steps the count once, while full pressure repeats the step on each frame.
        if (d1 == 255 || (pad->pressed & EDUI_PAD_LEFT)) --e.count;
        if (d0 == 255 || (pad->pressed & EDUI_PAD_RIGHT)) ++e.count;
        if (e.count < kCountMin) e.count = kCountMin;
        if (e.count > kCountMax) e.count = kCountMax;
    } else if (e.individual && e.selectedInstance >= 0 && Selected() && Individual(Clump())) {
        GrassIndividual& g = Entries(Clump())[e.selectedInstance];
        g.scale += d2 * 0.0002f - d3 * 0.0002f;
        if (g.scale > 1.0f) g.scale = 1.0f;
        if (g.scale < 0.1f) g.scale = 0.1f;
    }
    if (d2 || d3) GrassEditorRebuild();
}

void Init() {
    GrassState& s = G();
    (void)s;
    PlacementMaterialsMake(&g_materials);
    G().selected = -1;
    E().selectedInstance = -1;
    E().individual = 0;
}
void Shutdown() {
    // CloseOptions just retires the menu tree, so the flush has to follow for it to be freed now.
    CloseOptions();
    PlacementMenusFlush();
}
void Enter() {
    G().selected = -1;
    E().selectedInstance = -1;
    E().individual = 0;
    E().size = 0.5f;
    E().count = 64;
    // The editor flies its own copy, starting from the current view, and leaves the original
    // camera unmoved.
    if (const VxCamera* current = VxCameraGetCurrent()) g_camera = *current;
    eduiSetCamera(&g_camera);
}
void Leave() { eduiSetCamera(nullptr); }

}  // namespace

GrassEditorState* GrassEditor() { return &g_editor; }

// Clears the built mark on the sets' transforms before rebuilding; edits to clump or instance
// values go through here.
void GrassEditorRebuild() {
    for (GrassSet& s : G().sets) s.transformsBuilt = 0;
    GrassRebuildAll();
}

// Returns the new clump's record index, or -1 with nothing changed: the refusals come before a
// slot is claimed or a record written. The clump is not selected here. When it is placed from
// GrassEditorUpdate, the nearest-clump search at the end of the frame can find it at the cursor.
int GrassEditorAddClump(const VxVec& at) {
    GrassState& s = G();
    GrassEditorState& e = E();
    if (e.object < 0) return -1;
    int k = -1;
    for (int i = 0; i < GRASS_CLUMPS && k < 0; ++i)
        if (s.clumps[i].count <= 0) k = i;
    if (k < 0 || s.groundCursor >= GRASS_INSTANCES_MAX) return -1;
    const bool individual = e.mode == GRASS_MODE_INDIVIDUAL;
    int slot = -1;
    if (individual) {
        for (int i = 0; i < GRASS_INDIVIDUAL_SLOTS && slot < 0; ++i)
            if (!s.slotUsed[i]) slot = i;
        if (slot < 0) return -1;
    }
    const int count = individual ? 1 : e.count;
    if (s.groundCursor + count > GRASS_INSTANCES_MAX) return -1;
    GrassClump c{};
    const int source = e.copySource;
    if (source >= 0 && source < GRASS_CLUMPS && s.clumps[source].count > 0) {
        // The whole record is copied, seed included, so the copy starts with the source's layout
        // settings. Fields that belong to the new clump alone are overwritten below, and Move sets
        // its position, size and tilts.
        c = s.clumps[source];
    } else {
        c.collide = 1;
        c.bendHeight = 1.0f;
        c.seed = (s32)VxRandPM(&g_seed);
        c.area = GRASS_AREA_LEGACY;
        c.distribution = GRASS_DIST_LEGACY;
        c.maximumSize = 1.0f;
        c.fadeStart = 15.0f;
        c.fadeEnd = 25.0f;
        c.terraining = 1;
        c.tilting = 1;
        c.mode = e.mode;
    }
    c.object = e.object;
    c.mode = e.mode;
    c.set = 0;
    // A copied slot number would belong to the source: two clumps would share entries, and
    // deleting one would free the other's slot.
    c.individualSlot = -1;
    if (individual) {
        c.individualSlot = (s16)slot;
        s.slotUsed[slot] = 1;
        s.individual[slot][0] = GrassIndividual{0.0f, 0.0f, 0.0f, 1.0f, 0, 0};
    }
    c.first = s.groundCursor;
    // Starting empty at groundCursor meets Resize's condition that the clump ends there, so Resize
    // can then reserve the range.
    c.count = 0;
    s.clumps[k] = c;
    GrassClump& placed = s.clumps[k];
    Resize(placed, count);
    Move(placed, at);
    s.sets[0].active = 1;
    if (!s.sets[0].scene) s.sets[0].scene = g_vxParticlePlacementScene;
    GrassEditorRebuild();
    return k;
}

int GrassEditorAddInstance(const VxVec& at) {
    if (!Selected() || !Individual(Clump())) return 0;
    GrassClump& c = Clump();
    if (c.count >= GRASS_PER_SLOT) return 0;
    // Resize works at the end of the used data only, so the clump is moved there before it grows.
    ToEnd(G().selected);
    if (!Resize(c, c.count + 1)) return 0;
    // Stored relative to the centre, with tiltA as angleZ and tiltB as angleY; GrassEditorUpdate
    // reads them back the same way.
    Entries(c)[c.count - 1] =
        GrassIndividual{at.x - c.centre[0], at.y - c.centre[1], at.z - c.centre[2], 1.0f, E().tiltA, E().tiltB};
    GrassEditorRebuild();
    return 1;
}

// One frame: menus first, then camera or selection, the cursor from the camera, edits at the
// cursor, the d-pad, and last the nearest selection. Returns 1 when start was pressed. While the
// Options menu is open it takes the pad and the rest is skipped.
int GrassEditorUpdate(f32 frameTime, VxPad* pad) {
    if (!pad) return 0;
    GrassState& s = G();
    GrassEditorState& e = E();
    PlacementMenusFlush();
    if (g_options) {
        eduiMenuProcess(g_options, frameTime, pad);
        // Flushed again because an item may have closed the menu during the processing just above.
        PlacementMenusFlush();
        return 0;
    }
    const u32 held = pad->buttons, pressed = pad->pressed;
    const bool select = held & EDUI_PAD_SELECT;
    if (!select) {
        eduiCameraUpdate(pad, frameTime);
    } else {
        if ((pressed & EDUI_PAD_CIRCLE) && Selected()) {
            // From the editor's own generator: clumps that share a seed
            // part ways when reseeded.
            Clump().seed = (s32)VxRandPM(&g_seed);
            GrassEditorRebuild();
        }
        if ((pressed & EDUI_PAD_CROSS) && Selected()) {
            // Switches between editing whole clumps and the instances of one. Entering needs both
            // the editor's mode and a clump with a slot; leaving has no condition.
            if (e.individual) e.individual = 0;
            else if (e.mode == GRASS_MODE_INDIVIDUAL && Individual(Clump())) e.individual = 1;
            e.selectedInstance = -1;
        }
        if (e.individual && Selected() && Individual(Clump())) {
            GrassClump& c = Clump();
            if (e.selectedInstance < 0) SelectNearestInstance(-1.0f);
            if (pressed & EDUI_PAD_R1) e.selectedInstance = (e.selectedInstance + 1) % c.count;
            // Adding the count before subtracting keeps the index positive: from 0 of 5 it goes to
            // 4.
            if (pressed & EDUI_PAD_R2) e.selectedInstance = (e.selectedInstance + c.count - 1) % c.count;
            if (e.selectedInstance >= 0) {
                const VxVec p = InstancePosition(c, e.selectedInstance);
                // Puts the cursor exactly on the instance, which is what lets
                // SelectNearestInstance keep it at the end of the frame.
                eduiCameraSetPos(&p);
                e.tiltA = Entries(c)[e.selectedInstance].angleZ;
                e.tiltB = Entries(c)[e.selectedInstance].angleY;
            }
        } else {
            if (Selected()) {
                if (pressed & EDUI_PAD_R1) StepClump(1);
                if (pressed & EDUI_PAD_R2) StepClump(-1);
            } else {
                GrassSelectNearest(-1.0f);
            }
            // Repeated while select is held, which keeps the camera on the clump until the button
            // is released.
            if (Selected()) TakeClump();
        }
    }
    // Read after the camera has moved and before the edits below, which place things at this
    // position.
    eduiCameraGet(&s.cursor, nullptr, nullptr);
    if (!select) {
        if (pressed & EDUI_PAD_SQUARE) OpenOptions();
        if (pressed & EDUI_PAD_CROSS) {
            if (e.individual) GrassEditorAddInstance(s.cursor);
            else GrassEditorAddClump(s.cursor);
        }
        // Acts on held, not pressed, so the clump or instance follows the cursor frame by frame.
        if (held & EDUI_PAD_CIRCLE) {
            if (e.individual && Selected() && Individual(Clump()) && e.selectedInstance >= 0) {
                GrassClump& c = Clump();
                GrassIndividual& g = Entries(c)[e.selectedInstance];
                g.x = s.cursor.x - c.centre[0], g.y = s.cursor.y - c.centre[1], g.z = s.cursor.z - c.centre[2];
                g.angleZ = e.tiltA;
                g.angleY = e.tiltB;
                GrassEditorRebuild();
            } else if (!e.individual && Selected()) {
                Move(Clump(), s.cursor);
                GrassEditorRebuild();
            }
        }
        if (pressed & EDUI_PAD_TRIANGLE) {
            if (e.individual && Selected() && Individual(Clump())) {
                GrassClump& c = Clump();
                // The last instance cannot be removed this way; deleting the whole clump has to be
                // done outside instance editing.
                if (e.selectedInstance >= 0 && c.count > 1) {
                    GrassIndividual* g = Entries(c);
                    // Closes the gap in the entries: with 5 and index 2 selected, the 2 after it
                    // move down. It must precede Resize, which lowers the count this size is
                    // worked out from.
                    std::memmove(g + e.selectedInstance, g + e.selectedInstance + 1,
                                 sizeof(GrassIndividual) * (size_t)(c.count - e.selectedInstance - 1));
                    ToEnd(s.selected);
                    Resize(c, c.count - 1);
                }
                e.selectedInstance = -1;
            } else if (Selected()) {
                GrassClump& c = Clump();
                ToEnd(s.selected);
                Resize(c, 0);
                // The slot has to be freed before the record is wiped, as the record holds the
                // only number used here to find it.
                if (c.individualSlot >= 0) s.slotUsed[c.individualSlot] = 0;
                c = GrassClump{};
                // Zero would be a valid object and a valid slot, so both are set to -1 by hand
                // after the reset.
                c.object = -1;
                c.individualSlot = -1;
                s.selected = -1;
            }
            GrassEditorRebuild();
        }
    }
    DpadMode(pad);
    // Runs after the edits so that new, moved or deleted items are taken into account. The limit
    // of 1 is a squared distance.
    if (e.individual) SelectNearestInstance(1.0f);
    else SelectNearestClump();
    if (e.individual && !Selected()) e.individual = 0;
    return (pressed & EDUI_PAD_START) ? 1 : 0;
}

eduiMenu* GrassEditorMenu() { return g_options; }

void GrassEditorPanel(PlacementPanel* panel) {
    const GrassState& s = G();
    const GrassEditorState& e = E();
    PlacementPanelStart(panel, 370, 310, 220, 130);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Info Box");
    const char* base = PlacementObjectName(e.object);
    if (e.copySource >= 0) PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Copy Clump Mode");
    else PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Curr Inst: %s", base[0] ? base : "<none>");
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Base Size: %0.2f", e.size);
    if (e.individual && Selected()) PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Clump Size: %d/%d", Clump().count, GRASS_PER_SLOT);
    else if (e.mode == GRASS_MODE_INDIVIDUAL) PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Clump Size: -");
    else PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Clump Size: %d", e.count);
    // Instances in use and their limit, then clumps in use and theirs.
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Used: %d/%d,%d/%d", InUse(), GRASS_INSTANCES_MAX, ClumpsUsed(), GRASS_CLUMPS);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, e.dpadMode ? "Dpad Mode: Tilt" : "Dpad Mode: Size");
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "%5.2f %5.2f %5.2f", s.cursor.x, s.cursor.y, s.cursor.z);
}

void GrassEditorDraw() {
    const GrassState& s = G();
    const GrassEditorState& e = E();
    VxMaterial* m = g_materials.depth;
    eduiCameraApply();
    const VxVec c = s.cursor;
    const eduiLine3D axes[3] = {{{c.x - 0.5f, c.y, c.z}, kWhite, {c.x + 0.5f, c.y, c.z}},
                                {{c.x, c.y - 0.5f, c.z}, kWhite, {c.x, c.y + 0.5f, c.z}},
                                {{c.x, c.y, c.z - 0.5f}, kWhite, {c.x, c.y, c.z + 0.5f}}};
    for (const eduiLine3D& l : axes) eduiDrawLine3D(&l, nullptr);
    const VxVec up{0.0f, 0.5f, 0.0f};
    VxVec a, b;
    // An upright half-unit line turned about Z and then about Y. The order matters: the Y turn
    // alone would leave a vertical line unchanged.
    VxVecRotateZ(&a, &up, (VxAngle)e.tiltA);
    VxVecRotateY(&b, &a, (VxAngle)e.tiltB);
    const eduiLine3D tilt = {c, kRed, {c.x + b.x, c.y + b.y, c.z + b.z}};
    eduiDrawLine3D(&tilt, nullptr);
    if (Selected()) {
        const GrassClump& k = s.clumps[s.selected];
        // Red shows, at the cursor, the size and tilt that Move would give the selected clump; the
        // white circle further down shows what it has now. Individual clumps get a fixed radius of
        // 0.5.
        if (k.mode == GRASS_MODE_INDIVIDUAL) EditorDrawCircle(&c, 0.5f, kRed, m, (VxAngle)e.tiltA, (VxAngle)e.tiltB);
        else if (k.area == GRASS_AREA_SQUARE || k.area == GRASS_AREA_GRID)
            EditorDrawBox(c.x, c.y, c.z, e.size, 0.0f, e.size, 0, 0, 0, (VxAngle)e.tiltA, (VxAngle)e.tiltB, kRed, m);
        else EditorDrawCircle(&c, e.size, kRed, m, (VxAngle)e.tiltA, (VxAngle)e.tiltB);
    }
    for (int i = 0; i < GRASS_CLUMPS; ++i) {
        const GrassClump& k = s.clumps[i];
        if (k.count <= 0) continue;
        const VxVec centre{k.centre[0], k.centre[1], k.centre[2]};
        EditorDrawStar(centre.x, centre.y, centre.z, 0.125f, kStar, m);
        if (i == s.selected) EditorDrawCircle(&centre, k.size, kWhite, m, (VxAngle)k.tiltA, (VxAngle)k.tiltB);
        if (Individual(k))
            for (int j = 0; j < k.count && j < GRASS_PER_SLOT; ++j) {
                const VxVec p = InstancePosition(k, j);
                // The clump is compared too, since the same entry index exists in other individual
                // clumps.
                const bool picked = i == s.selected && e.individual && j == e.selectedInstance;
                EditorDrawCross(p.x, p.y, p.z, 0.1f, picked ? kPicked : kWhite, m);
            }
    }
    PlacementPanel panel;
    GrassEditorPanel(&panel);
    PlacementPanelDraw(&panel, nullptr);
    if (g_options) eduiMenuDraw(g_options);
}

const EditorDescriptor g_grassEditorDescriptor = {
    "Grass Editor", Init, Shutdown, Enter, Leave, {'g', 'r', 'a', 's'}, GrassEditorUpdate, GrassEditorDraw,
    nullptr, 0};
