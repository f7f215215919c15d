// The bridge editor: places rope bridges at the editor camera's pivot, with
// an Options menu of object choices, counts, the D-pad mode, the selected
// bridge's rope properties and colour, and the level's bridge file.
#include <cstdio>

#include "game/editors/bridge.h"
#include "game/editors/editorcamera.h"
#include "game/editors/editorhelpers.h"
#include "game/editors/editorservices.h"
#include "game/editors/placementmenus.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduidraw.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// Red sits in the low byte and alpha in the high one.
constexpr u32 kWhite = 0x80ffffffu, kRed = 0x800000ffu;

const u32* const kColours = kPlacementColours;
// While this is set the menu takes the pad and the rest of the editor's frame is skipped.
// OptionsBack clears it.
eduiMenu* g_options = nullptr;
PlacementMaterials g_materials = {nullptr, nullptr};

BridgeEditorState& E() { return *BridgeEditor(); }
// The index is tested first, since -1 would read before the array. The set is tested too, because
// the selected definition may have been freed.
bool Selected() { return E().selected >= 0 && E().defs[E().selected].set != BRIDGE_FREE; }

// Serves both as the menu's back callback and as the way Shutdown closes it. g_options has to be
// cleared along with the menu, or the next frame would process a destroyed one.
void OptionsBack(eduiMenu* menu, eduiMenu*) {
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
    if (menu == g_options) g_options = nullptr;
}

eduiMenu* SubMenu(eduiMenu* from, const char* name, s32 width, s32 height) {
    return PlacementSubMenu(from, name, width, height);
}
void Add(eduiMenu* m, eduiItem* item) { PlacementAdd(m, item); }
void ObjectMenu(eduiMenu* from, const char* name, s32 current, eduiItemFunc pick) {
    PlacementObjectMenu(from, name, current, pick, true);
}

// The item's id is the object number. Picking one changes the setting for bridges added later, not
// those already placed.
void OnPlank(eduiMenu*, eduiItem* item, u32) { E().plankObject = (s32)item->id; }
void OnPost(eduiMenu*, eduiItem* item, u32) { E().postObject = (s32)item->id; }

f32 ValueOf(eduiItem* item) { return PlacementItemValue(item); }

void OnCount(eduiMenu*, eduiItem* item, u32) {
    const int v = (int)ValueOf(item);
    if (item->id == 0) E().plankCount = v;
    else E().postInterval = v;
}

// The values are the item ids of the properties menu and also index the pointer table in
// OnProperty, so both must keep the same order.
enum Property : u32 { kTension, kDamp, kGravity, kWeight, kRopeHeight, kStability };

void OnProperty(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    BridgeDefinition& d = E().defs[E().selected];
    f32* fields[] = {&d.tension, &d.damping, &d.gravity, &d.playerWeight, &d.ropeHeight, &d.stability};
    // The id picks the field, for example 2 for gravity. The test against the last property keeps
    // a larger id from indexing past the table.
    if (item->id <= kStability) *fields[item->id] = ValueOf(item);
    // The laid-out instance has its own copies of these properties, so it has to be built again
    // for the change to show.
    BridgeBuild(E().selected);
}

void OnRopeColour(eduiMenu*, eduiItem* item, u32) {
    if (!Selected()) return;
    // The cast holds because OpenRopeColour gives this callback to a colour field item and to no
    // other kind.
    const eduiItemColourField* f = reinterpret_cast<const eduiItemColourField*>(item);
    BridgeDefinition& d = E().defs[E().selected];
    // Channels from 0 to 1 become bytes with the fraction dropped: 0.5 gives 127.5, stored as 127.
    // Alpha is left as it was.
    d.colour[0] = (u8)(f->red * 255.0f);
    d.colour[1] = (u8)(f->green * 255.0f);
    d.colour[2] = (u8)(f->blue * 255.0f);
    BridgeBuild(E().selected);
}

void OpenRopeColour(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    eduiMenu* m = SubMenu(menu, "Rope Colour", 180, 250);
    eduiItem* field = eduiItemCreateColourField(0, kColours, OnRopeColour, "Rope Colour");
    const u8* c = E().defs[E().selected].colour;
    if (field) eduiItemSetColourFieldRgb(field, c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
    Add(m, field);
}

void OpenPlank(eduiMenu* menu, eduiItem*, u32) { ObjectMenu(menu, "Plank Select", E().plankObject, OnPlank); }
void OpenPost(eduiMenu* menu, eduiItem*, u32) { ObjectMenu(menu, "Post Select", E().postObject, OnPost); }

void OpenCounts(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = SubMenu(menu, "Plank Count", 200, 300);
    // Ids 0 and 1 are how OnCount tells the plank count from the post interval.
    Add(m, eduiItemCreateInt(0, kColours, 0, OnCount, 1, 23, E().plankCount, "Plank Count"));
    Add(m, eduiItemCreateInt(1, kColours, 0, OnCount, 1, 23, E().postInterval, "Post Interval"));
}

void OnDpadMode(eduiMenu*, eduiItem* item, u32) { E().dpadMode = (int)item->id; }

void OpenDpad(eduiMenu* menu, eduiItem*, u32) {
    eduiMenu* m = SubMenu(menu, "Dpad Mode", 200, 300);
    // The ids are the dpadMode values themselves: 0 orients, 1 sizes.
    Add(m, eduiItemCreateRadio(0, kColours, E().dpadMode == 0, 1, OnDpadMode, "Bridge Orient"));
    Add(m, eduiItemCreateRadio(1, kColours, E().dpadMode == 1, 1, OnDpadMode, "Bridge Size"));
}

void OpenProperties(eduiMenu* menu, eduiItem*, u32) {
    if (!Selected()) return;
    const BridgeDefinition& d = E().defs[E().selected];
    eduiMenu* m = SubMenu(menu, "Bridge Properties", 220, 300);
    struct Row {
        Property id;
        const char* name;
        f32 minimum, range, value;
    } rows[] = {{kTension, "Tension", 0.0f, 1.0f, d.tension},         {kDamp, "Damp", 0.0f, 1.0f, d.damping},
                {kGravity, "Gravity", -0.1f, 0.2f, d.gravity},        {kWeight, "Plrweight", 0.0f, 10.0f, d.playerWeight},
                {kRopeHeight, "Rope Height", 0.0f, 2.0f, d.ropeHeight}, {kStability, "Stability", 0.0f, 10.0f, d.stability}};
    // The row's id becomes the item's id, by which OnProperty finds the field to write. The
    // starting values are read from the definition once, when the menu opens.
    for (const Row& r : rows) Add(m, eduiItemCreateFloat(r.id, kColours, 0, OnProperty, r.minimum, r.range, r.value, r.name));
    // This id equals kTension, but the item has its own callback, so OnProperty does not see it.
    Add(m, eduiItemCreate(0, kColours, 0, 0, OpenRopeColour, "Rope Colour..."));
}

int LevelPath(char* out, int size) {
    return BridgeFileMakePath(out, size, VxParticleDataPathGiven(VX_PARTICLE_LEVEL_FOLDER),
                              VxParticleDataPathGiven(VX_PARTICLE_LEVEL_NAME),
                              VxParticleDataPathGiven(VX_PARTICLE_LEVEL_EXT));
}

void OnSave(eduiMenu* menu, eduiItem*, u32) {
    char path[512];
    // When the path does not fit, the save is skipped and the buffer is not used; the user then
    // gets the same error as for a failed write.
    const int ok = LevelPath(path, sizeof path) && BridgeSave(path);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok ? 1 : 0);
}

void OnLoad(eduiMenu* menu, eduiItem*, u32) {
    char path[512];
    if (LevelPath(path, sizeof path)) BridgeLoad(path);
    eduiMessageBox(menu, "Loaded OK", 1);
}

void OpenOptions() {
    // A second menu would overwrite the pointer and leave the first with no way to be closed.
    if (g_options) return;
    g_options = eduiMenuCreate(PLACEMENT_MENU_X, PLACEMENT_MENU_Y, 220, 300, 0, OptionsBack, "Options");
    if (!g_options) return;
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OpenPlank, "Plank Instance..."));
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OpenPost, "Post Instance..."));
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OpenCounts, "Plank Counts..."));
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OpenDpad, "Dpad Mode..."));
    // The selection is read when the menu is built. OpenProperties tests it again, since loading
    // bridges from this menu can change it.
    PlacementAddPlain(g_options, "Bridge Properties...", OpenProperties, Selected());
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OnSave, "Save Bridges"));
    Add(g_options, eduiItemCreate(0, kColours, 0, 0, OnLoad, "Load Bridges"));
}

// Makes the given bridge the pattern for the next one: its shape, counts and objects become the
// editor's settings, and the camera pivot moves to its end A. Rope properties and colour are not
// taken.
void TakeSettings(const BridgeDefinition& d) {
    BridgeEditorState& e = E();
    eduiCameraSetPos(&d.endA);
    e.pitch = d.pitch;
    e.heading = d.heading;
    e.length = d.length;
    e.width = d.width;
    e.plankCount = d.plankCount;
    e.postInterval = d.postInterval;
    e.plankObject = d.plankObject;
    e.postObject = d.postObject;
}

void Step(int direction) {
    BridgeEditorState& e = E();
    int at = e.selected;
    // At most 64 steps, the last of which returns to the start, so a lone bridge stays selected.
    // With none in use the selection does not change.
    for (int n = 0; n < BRIDGE_DEFINITIONS; ++n) {
        // Adding the size first keeps the remainder from going negative: stepping back from 0
        // gives (0 - 1 + 64) % 64 = 63. This relies on the caller having a selection.
        at = (at + direction + BRIDGE_DEFINITIONS) % BRIDGE_DEFINITIONS;
        if (e.defs[at].set != BRIDGE_FREE) {
            e.selected = at;
            return;
        }
    }
}

// Turns or sizes the bridge to be placed next by how hard the D-pad directions are pressed. The
// steps are per frame and not scaled by the frame time.
void DpadMode(const VxPad* pad) {
    BridgeEditorState& e = E();
    const int d0 = pad->extra[0], d1 = pad->extra[1], d2 = pad->extra[2], d3 = pad->extra[3];
    if (e.dpadMode == 0) {
        // The cast wraps the heading round: 32767 + 255 becomes -32514, so turning can go on
        // without a limit.
        e.heading = (s16)(e.heading + d0 - d1);
        // Summed as an int so that the limit is tested before narrowing. Going past 16384 drops
        // back to 8192: 16320 + 255 = 16575 becomes 8192. The other direction mirrors this.
        int pitch = e.pitch + d2;
        if (pitch > 16384) pitch = 8192;
        pitch -= d3;
        if (pitch < -16384) pitch = -8192;
        e.pitch = (s16)pitch;
    } else {
        // A full press of 255 changes the length by 0.102 a frame, held between 0.1 and 20.
        e.length += d2 * 0.0004f - d3 * 0.0004f;
        if (e.length < 0.1f) e.length = 0.1f;
        if (e.length > 20.0f) e.length = 20.0f;
        e.width += d0 * 0.0002f - d1 * 0.0002f;
        if (e.width < 0.1f) e.width = 0.1f;
        if (e.width > 20.0f) e.width = 5.0f;
    }
}

void Init() {
    BridgeEditorReset();
    PlacementMaterialsMake(&g_materials);
    // BridgeAdd refuses to place anything without a plank object, so one has to be picked in the
    // Options menu first.
    E().plankObject = E().postObject = -1;
}
void Shutdown() {
    if (g_options) OptionsBack(g_options, nullptr);
}
// The editor looks through a camera of its own, started from the game's.
VxCamera g_camera;
void Enter() {
    E().selected = -1;
    // Copying means flying the editor's view about leaves the game's camera alone. With no current
    // camera, the copy keeps what it last held.
    if (const VxCamera* current = VxCameraGetCurrent()) g_camera = *current;
    eduiSetCamera(&g_camera);
}
void Leave() { eduiSetCamera(nullptr); }

}  // namespace

// Runs one frame in a fixed order: an open menu takes everything; otherwise the camera or the
// selection moves, the cursor is read from the camera, the buttons act at the cursor, the D-pad
// changes the settings, and the selection follows the cursor.
int BridgeEditorUpdate(f32 frameTime, VxPad* pad) {
    if (!pad) return 0;
    BridgeEditorState& e = E();
    if (g_options) {
        // Processing can close and destroy the menu through OptionsBack, so g_options must not be
        // used as a menu after this call. Returning 0 means Start cannot leave the editor while a
        // menu is open.
        eduiMenuProcess(g_options, frameTime, pad);
        return 0;
    }
    const u32 held = pad->buttons, pressed = pad->pressed;
    const bool select = held & EDUI_PAD_SELECT;
    // With Select held the camera stays still, which leaves R1 and R2 free for stepping through
    // the bridges.
    if (!select) eduiCameraUpdate(pad, frameTime);
    if (select) {
        if (Selected()) {
            if (pressed & EDUI_PAD_R1) Step(1);
            if (pressed & EDUI_PAD_R2) Step(-1);
        } else {
            // With nothing selected, Select first takes the nearest bridge at any distance; R1 and
            // R2 step from it in later frames.
            BridgeSelectNearest(-1.0f);
        }
        if (Selected()) TakeSettings(e.defs[e.selected]);
    }
    // Read after TakeSettings, which may have moved the pivot to a bridge. The cursor then lies on
    // that bridge's end A, and the selection at the end of the frame keeps it.
    eduiCameraGet(&e.cursor, nullptr, nullptr);
    if (!select) {
        if (pressed & EDUI_PAD_SQUARE) OpenOptions();
        if (pressed & EDUI_PAD_CROSS) BridgeAdd(&e.cursor);
        if ((held & EDUI_PAD_CIRCLE) && Selected()) BridgeMove(e.selected, &e.cursor);
        // Called without a selection as well, when it gets -1 and deletes nothing.
        if (pressed & EDUI_PAD_TRIANGLE) BridgeDelete(e.selected);
    }
    DpadMode(pad);
    // The limit is a squared distance, so a bridge within 1 unit of the cursor is selected and
    // flying further away drops the selection.
    BridgeSelectNearest(1.0f);
    return (pressed & EDUI_PAD_START) ? 1 : 0;
}

eduiMenu* BridgeEditorMenu() { return g_options; }

void BridgeEditorPanel(PlacementPanel* panel) {
    const BridgeEditorState& e = E();
    PlacementPanelStart(panel, 370, 310, 220, 130);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Info Box");
    const char* plank = PlacementObjectName(e.plankObject);
    const char* post = PlacementObjectName(e.postObject);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Plank Inst: %s", plank[0] ? plank : "<none>");
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Post Inst: %s", post[0] ? post : "<none>");
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Planks (Interval): %d (%d)", e.plankCount, e.postInterval);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "Used: %d/%d", e.used, BRIDGE_DEFINITIONS);
    PlacementPanelAdd(panel, PLACEMENT_PANEL_INK, "%5.2f %5.2f %5.2f", e.cursor.x, e.cursor.y, e.cursor.z);
}

void BridgeEditorDraw() {
    BridgeEditorState& e = E();
    eduiCameraApply();
    EditorDrawBegin(0);
    const VxVec c = e.cursor;
    EditorDrawLine({c.x - 0.5f, c.y, c.z}, {c.x + 0.5f, c.y, c.z}, kWhite);
    EditorDrawLine({c.x, c.y - 0.5f, c.z}, {c.x, c.y + 0.5f, c.z}, kWhite);
    EditorDrawLine({c.x, c.y, c.z - 0.5f}, {c.x, c.y, c.z + 0.5f}, kWhite);
    // BridgeEndB works on a definition, so the current settings go into a temporary one. The red
    // line then ends where the far end of a bridge placed now would be.
    BridgeDefinition probe{};
    probe.endA = c;
    probe.length = e.length;
    probe.pitch = e.pitch;
    probe.heading = e.heading;
    const VxVec b = BridgeEndB(probe);
    EditorDrawLine(c, b, kRed);
    // Half the width along Z, turned by the heading alone, so the line stays level whatever the
    // pitch. At heading 0 a width of 2 gives a line from z - 1 to z + 1.
    const VxVec across{0.0f, 0.0f, e.width * 0.5f};
    VxVec side;
    VxVecRotateY(&side, &across, (VxAngle)e.heading);
    EditorDrawLine({c.x - side.x, c.y, c.z - side.z}, {c.x + side.x, c.y, c.z + side.z}, kRed);
    EditorDrawEnd();
    PlacementPanel panel;
    BridgeEditorPanel(&panel);
    PlacementPanelDraw(&panel, nullptr);
    if (Selected()) {
        const VxVec& a = e.defs[e.selected].endA;
        EditorDrawStar(a.x, a.y, a.z, 0.125f, kWhite, g_materials.depth);
    }
    // Drawn last so that the menu lies over the info box and the scene lines.
    if (g_options) eduiMenuDraw(g_options);
}

// A const at namespace scope would be private to this source file; the extern declaration in
// bridge.h makes it visible to others.
const EditorDescriptor g_bridgeEditorDescriptor = {
    "Bridge Editor", Init, Shutdown, Enter, Leave, {'b', 'r', 'i', 'd'}, BridgeEditorUpdate, BridgeEditorDraw,
    nullptr, 0};
