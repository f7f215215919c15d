/*
 * Drives the grass editor through its public entry points and checks what comes out: the shared
 * grass state, the instance groups, the panel text and the saved file. The fixture installs
 * placement objects, a scene pointer and a temporary data folder and enters the editor; the tests
 * then feed it pad frames, move the cursor and choose menu items by name. Draws go to a sink that
 * appends to one file-level vector, so a test clears it before each draw it measures. Because this
 * state is global, teardown takes back what set-up installed. A last test, outside the fixture,
 * creates groups directly.
 */
#include "game/editors/grasseditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/editors/editorcamera.h"
#include "game/editors/grassgroups.h"
#include "game/editors/placementmenus.h"
#include "game/editors/placementpanel.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// The position in this list is the object number, so "flower" is 1. The file keeps names instead,
// and the save test expects loading to arrive at 0 and 1 again.
const char* const kObjects[] = {"Grass01", "flower"};
int g_scene = 0;  // stands for the placement scene

struct Drawn {
    int object;
    VxVec at;
    f32 opacity;
};
std::vector<Drawn> g_drawn;
// The sink is a plain function pointer without room for a test's own data, which is why the
// results go to a global. Elements 12 to 14 of the matrix are the instance's translation.
void Record(const void*, int object, const VuMtx* m, f32 opacity) {
    g_drawn.push_back({object, {m->m[12], m->m[13], m->m[14]}, opacity});
}

class GrassEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        const PlacementObjectList list{2, kObjects};
        PlacementObjectsOverride(&list);
        g_vxParticlePlacementScene = &g_scene;
        GrassInit();
        eduiCameraReset();
        g_grassEditorDescriptor.init();
        g_grassEditorDescriptor.enter();
        GrassEditorState& e = *GrassEditor();
        // Set after enter, so that each test starts from the same base object, mode and D-pad mode
        // and without a copy source, whatever entering the editor leaves there.
        e.object = 0;
        e.mode = GRASS_MODE_FADED;
        e.dpadMode = 0;
        e.copySource = -1;
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("grasseditor_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir.string() + "/").c_str());
        GrassSetDrawSink(Record);
        g_drawn.clear();
    }
    void TearDown() override {
        // The reverse of set-up: the editor is left before it is shut down, and the sink and
        // overrides go only after that.
        g_grassEditorDescriptor.leave();
        g_grassEditorDescriptor.shutdown();
        GrassSetDrawSink(nullptr);
        PlacementObjectsOverride(nullptr);
        g_vxParticlePlacementScene = nullptr;
        GrassClear();
        VxParticleSetDataPaths("", "", "", "", "", "");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

// Builds one pad state from zeroed memory. The sticks rest at 128, the middle of their byte range,
// and without a dpad array its four pressure bytes stay 0. A pressed button is also reported as
// held, so callers name it once.
VxPad Pad(u32 pressed, u32 held, const u8 dpad[4] = nullptr) {
    VxPad p;
    std::memset(&p, 0, sizeof p);
    p.status = VX_PAD_STATUS_CONNECTED;
    for (u8& s : p.sticks) s = 128;
    if (dpad) std::memcpy(p.extra, dpad, 4);
    p.pressed = pressed;
    p.buttons = held | pressed;
    return p;
}

// Runs one editor frame of a sixtieth of a second. The result is the editor's own: 1 when Start
// leaves, 0 while a menu takes the input.
int Frame(u32 pressed, u32 held = 0, const u8 dpad[4] = nullptr) {
    VxPad p = Pad(pressed, held, dpad);
    return GrassEditorUpdate(1.0f / 60.0f, &p);
}

// Moves the camera pivot, which is the editor's cursor. The editor sees the new position in its
// next update, so a test that needs the selection to follow runs a frame first.
void MoveTo(f32 x, f32 y, f32 z) {
    const VxVec at{x, y, z};
    eduiCameraSetPos(&at);
}

// The item of that name in the open menu chain.
eduiItem* Item(const char* name, eduiMenu** in = nullptr) {
    // The first match along the chain wins, so a name shared by two open menus finds the earlier
    // one. The owning menu is handed back as well because item callbacks take it as an argument.
    for (eduiMenu* m = GrassEditorMenu(); m; m = m->next)
        for (eduiItem* i = m->first; i; i = i->next)
            if (i->name && std::strcmp(i->name, name) == 0) {
                if (in) *in = m;
                return i;
            }
    return nullptr;
}

// Chooses a plain, radio or toggle item, or sets a value item.
bool Choose(const char* name, f32 value = 0.0f) {
    eduiMenu* m = nullptr;
    eduiItem* i = Item(name, &m);
    if (!i) return false;
    if (i->kind == EDUI_KIND_VALUE) {
        eduiItemSetValue(i, value, 0, 1);
        return true;
    }
    eduiItemButton* b = reinterpret_cast<eduiItemButton*>(i);
    if (!b->callback) return false;
    // The tick is flipped before the callback runs, so a callback that reads it finds the new
    // state.
    if (i->kind == EDUI_KIND_TOGGLE) i->flags ^= EDUI_ITEM_TICKED;
    b->callback(m, i, 0);
    return true;
}

TEST_F(GrassEditorTest, ThePadAddsMovesReseedsAndDeletesClumps) {
    GrassState& s = *Grass();
    MoveTo(2, 0, 3);
    Frame(EDUI_PAD_CROSS);
    ASSERT_EQ(s.selected, 0);
    // A reference and not a copy: the checks below read slot 0 as the editor changes it.
    const GrassClump& c = s.clumps[0];
    EXPECT_EQ(c.count, 64);
    EXPECT_EQ(c.object, 0);
    EXPECT_EQ(c.fadeEnd, 25.0f);
    EXPECT_EQ(c.centre[0], 2.0f);
    EXPECT_EQ(s.sets[0].active, 1);
    // The clump is shown: one still group of its 64 instances.
    EXPECT_EQ(GrassGroupCount(0), 1);
    EXPECT_EQ(GrassGroupAt(0, 0)->count, 64);

    // Select with Circle: a new seed once per press, not per frame held.
    const s32 seed = c.seed;
    Frame(EDUI_PAD_CIRCLE, EDUI_PAD_SELECT);
    const s32 reseeded = c.seed;
    EXPECT_NE(reseeded, seed);
    Frame(0, EDUI_PAD_SELECT | EDUI_PAD_CIRCLE);
    EXPECT_EQ(c.seed, reseeded);
    // The new seed comes from the editor's generator, not from the old one:
    // a clump given its old seed back is reseeded to another layout.
    s.clumps[0].seed = seed;
    // An idle frame separates this press from the held Circle before it.
    Frame(0);
    Frame(EDUI_PAD_CIRCLE, EDUI_PAD_SELECT);
    EXPECT_NE(c.seed, seed);
    EXPECT_NE(c.seed, reseeded);

    // Circle held moves the selected clump to the cursor, with the current count.
    GrassEditor()->count = 100;
    MoveTo(2.5f, 0, 3);
    Frame(0, EDUI_PAD_CIRCLE);
    EXPECT_EQ(c.centre[0], 2.5f);
    EXPECT_EQ(c.count, 100);
    // The clump went from 64 to 100 instances. A cursor of 100, not 164, shows that its old block
    // was given back and not left behind.
    EXPECT_EQ(s.groundCursor, 100);

    // A second clump elsewhere; Select with R1 steps back to the first.
    MoveTo(20, 0, 0);
    Frame(EDUI_PAD_CROSS);
    EXPECT_EQ(s.selected, 1);
    Frame(EDUI_PAD_R1, EDUI_PAD_SELECT);
    EXPECT_EQ(s.selected, 0);

    // Triangle deletes it and gives its data back.
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(s.clumps[0].count, 0);
    EXPECT_EQ(s.selected, -1);
    EXPECT_EQ(s.groundCursor, 100);  // the other clump's 100 moved down
    // Deleting closes the gap in the instance data, so this clump's block moves from 100 to 0,
    // while its record stays in slot 1.
    EXPECT_EQ(s.clumps[1].first, 0);
    EXPECT_EQ(GrassGroupCount(0), 1);

    // Without a base object nothing is added.
    GrassEditor()->object = -1;
    MoveTo(-30, 0, 0);
    Frame(EDUI_PAD_CROSS);
    EXPECT_EQ(s.clumps[0].count, 0);
    // Start leaves.
    EXPECT_EQ(Frame(EDUI_PAD_START), 1);
}

TEST_F(GrassEditorTest, TheDpadKeepsCountsSizesAndTiltsWithinLimits) {
    GrassEditorState& e = *GrassEditor();
    const u8 up[4] = {255, 0, 255, 0};
    // Many more frames than either value needs, so what is left is the limit and not the sum of
    // the steps.
    for (int i = 0; i < 400; ++i) Frame(0, 0, up);
    EXPECT_EQ(e.count, 256);
    EXPECT_EQ(e.size, 10.0f);
    const u8 down[4] = {0, 255, 0, 255};
    for (int i = 0; i < 400; ++i) Frame(0, 0, down);
    EXPECT_EQ(e.count, 4);
    EXPECT_FLOAT_EQ(e.size, 0.1f);
    e.dpadMode = 1;
    for (int i = 0; i < 200; ++i) Frame(0, 0, down);
    EXPECT_EQ(e.tiltA, -32768);
    // At full pressure a frame takes 255 off, so 200 frames come to -51000. The first tilt stops
    // at -32768, while this one wraps round: -51000 + 65536 = 14536.
    EXPECT_EQ(e.tiltB, (s16)(-255 * 200));
}

TEST_F(GrassEditorTest, IndividualClumpsEditTheirInstancesOneByOne) {
    GrassState& s = *Grass();
    GrassEditorState& e = *GrassEditor();
    e.mode = GRASS_MODE_INDIVIDUAL;
    MoveTo(0, 0, 0);
    Frame(EDUI_PAD_CROSS);
    ASSERT_EQ(s.selected, 0);
    const GrassClump& c = s.clumps[0];
    ASSERT_GE(c.individualSlot, 0);
    // An individual clump starts with one instance, whatever the current count setting is.
    EXPECT_EQ(c.count, 1);
    // Select with Cross switches individual editing on and off. While it is on, Cross alone adds
    // an instance to the selected clump instead of a new clump.
    Frame(EDUI_PAD_CROSS, EDUI_PAD_SELECT);
    ASSERT_EQ(e.individual, 1);
    // Two more instances at the cursor.
    MoveTo(3, 0, 0);
    Frame(EDUI_PAD_CROSS);
    MoveTo(6, 0, 1);
    Frame(EDUI_PAD_CROSS);
    EXPECT_EQ(c.count, 3);
    EXPECT_EQ(s.individual[c.individualSlot][2].x, 6.0f);
    EXPECT_EQ(s.individual[c.individualSlot][2].z, 1.0f);
    EXPECT_EQ(e.selectedInstance, 2);
    // The D-pad scales the selected instance, within 0.1..1.
    const u8 down[4] = {0, 0, 0, 255};
    for (int i = 0; i < 100; ++i) Frame(0, 0, down);
    EXPECT_FLOAT_EQ(s.individual[c.individualSlot][2].scale, 0.1f);
    // Triangle deletes the selected instance, but never the only one.
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(c.count, 2);
    MoveTo(3, 0, 0);
    // The idle frame lets the editor select the instance at the cursor; Triangle then deletes that
    // one.
    Frame(0);
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(c.count, 1);
    MoveTo(0, 0, 0);
    Frame(0);
    EXPECT_EQ(e.selectedInstance, 0);
    Frame(EDUI_PAD_TRIANGLE);
    EXPECT_EQ(c.count, 1);
    PlacementPanel panel;
    GrassEditorPanel(&panel);
    EXPECT_STREQ(panel.lines[3].text, "Clump Size: 1/256");
}

TEST_F(GrassEditorTest, MenusTuneTheClumpAndFadesDragEachOther) {
    GrassState& s = *Grass();
    MoveTo(1, 0, 1);
    Frame(EDUI_PAD_CROSS);
    Frame(EDUI_PAD_SQUARE);
    ASSERT_NE(GrassEditorMenu(), nullptr);
    // Further input goes to the menus.
    EXPECT_EQ(Frame(EDUI_PAD_START), 0);
    ASSERT_TRUE(Choose("Clump Properties..."));
    ASSERT_TRUE(Choose("Clump Fading..."));
    ASSERT_TRUE(Choose("End of Fade", 5.0f));
    EXPECT_EQ(s.clumps[0].fadeEnd, 5.0f);
    // The editor keeps the start of the fade at or below its end. Pulling the end to 5 drags the
    // start down with it, and raising the start to 40 below pushes the end up.
    EXPECT_EQ(s.clumps[0].fadeStart, 5.0f);
    EXPECT_EQ(PlacementItemValue(Item("Start of Fade")), 5.0f);
    ASSERT_TRUE(Choose("Start of Fade", 40.0f));
    EXPECT_EQ(s.clumps[0].fadeEnd, 40.0f);
    ASSERT_TRUE(Choose("Clump Area Type..."));
    ASSERT_TRUE(Choose("Grid"));
    EXPECT_EQ(s.clumps[0].area, GRASS_AREA_GRID);
    ASSERT_TRUE(Choose("Collide with Player"));
    EXPECT_EQ(s.clumps[0].collide, 0);
    // Copy Clump closes the menus; new clumps take the copy's settings.
    ASSERT_TRUE(Choose("Copy Clump"));
    EXPECT_EQ(GrassEditorMenu(), nullptr);
    MoveTo(30, 0, 0);
    Frame(EDUI_PAD_CROSS);
    ASSERT_EQ(s.selected, 1);
    EXPECT_EQ(s.clumps[1].area, GRASS_AREA_GRID);
    EXPECT_EQ(s.clumps[1].fadeEnd, 40.0f);
    // The copy includes the seed, so both clumps get the same layout and not just the same
    // settings.
    EXPECT_EQ(s.clumps[1].seed, s.clumps[0].seed);
    PlacementPanel panel;
    GrassEditorPanel(&panel);
    EXPECT_STREQ(panel.lines[1].text, "Copy Clump Mode");
    // Two clumps of 64 make 128 instances; the second pair counts clumps.
    EXPECT_STREQ(panel.lines[4].text, "Used: 128/12288,2/256");
}

TEST_F(GrassEditorTest, GrassSavedByTheEditorLoadsBackEqual) {
    VxParticleSetDataPaths("", "", "", "", "Level", "");
    GrassState& s = *Grass();
    MoveTo(1, 2, 3);
    Frame(EDUI_PAD_CROSS);
    GrassEditor()->mode = GRASS_MODE_INDIVIDUAL;
    GrassEditor()->object = 1;
    MoveTo(10, 0, 0);
    Frame(EDUI_PAD_CROSS);
    Frame(EDUI_PAD_CROSS, EDUI_PAD_SELECT);
    MoveTo(11, 0, 0);
    Frame(EDUI_PAD_CROSS);
    Frame(EDUI_PAD_CROSS, EDUI_PAD_SELECT);
    // Copied by value, since loading overwrites the same records.
    const GrassClump a = s.clumps[0], b = s.clumps[1];
    const GrassIndividual second = s.individual[b.individualSlot][1];
    Frame(EDUI_PAD_SQUARE);
    ASSERT_TRUE(Choose("Save Grass"));
    ASSERT_NE(Item("Saved OK"), nullptr);
    // Puts the cursor back on the first clump, whose selection after loading is checked at the
    // end.
    s.cursor = {1, 2, 3};
    ASSERT_TRUE(Choose("Load Grass"));
    ASSERT_NE(Item("Loaded OK"), nullptr);
    const GrassClump& la = s.clumps[0];
    const GrassClump& lb = s.clumps[1];
    EXPECT_EQ(la.count, a.count);
    EXPECT_EQ(la.seed, a.seed);
    EXPECT_EQ(std::memcmp(la.centre, a.centre, sizeof a.centre), 0);
    EXPECT_EQ(la.object, 0);
    EXPECT_EQ(lb.object, 1);
    EXPECT_EQ(lb.mode, GRASS_MODE_INDIVIDUAL);
    // Loading raises a clump below 4 instances to 4.
    EXPECT_EQ(lb.count, 4);
    // The raised count adds instances after the saved ones; the second keeps its index and
    // position.
    EXPECT_EQ(s.individual[lb.individualSlot][1].x, second.x);
    EXPECT_EQ(s.selected, 0);
    EXPECT_EQ(GrassGroupCount(0), 2);
}

TEST_F(GrassEditorTest, GroupsDrawWithinTheirFadeAndTheLevelLoadsItsGrass) {
    GrassState& s = *Grass();
    MoveTo(0, 0, 0);
    Frame(EDUI_PAD_CROSS);
    GrassClump& c = s.clumps[0];
    c.fadeStart = 15.0f;
    c.fadeEnd = 25.0f;
    // Without terraining the instances need no ground below them, and this test has none.
    c.terraining = 0;
    // The fields were written directly, past the editor, so transforms and groups must be built
    // again before drawing.
    GrassEditorRebuild();
    g_drawn.clear();
    GrassDrawGroups({0, 0, 0});
    EXPECT_EQ((int)g_drawn.size(), 64);
    for (const Drawn& d : g_drawn) EXPECT_EQ(d.opacity, 1.0f);
    // From 20 away the instances fade; from 100 away none is drawn.
    g_drawn.clear();
    GrassDrawGroups({20, 0, 0});
    // 20 lies between the fade's 15 and 25. Single instances may be nearer or farther than the
    // clump's centre, so the test asks for some draws and not for all 64.
    ASSERT_FALSE(g_drawn.empty());
    for (const Drawn& d : g_drawn) EXPECT_LT(d.opacity, 1.0f);
    g_drawn.clear();
    GrassDrawGroups({100, 0, 0});
    EXPECT_TRUE(g_drawn.empty());
    // Terraining with no ground below: the instances are not drawn.
    c.terraining = 1;
    GrassEditorRebuild();
    ASSERT_NE(GrassGroupAt(0, 0), nullptr);
    // A height of GRASS_NO_GROUND or more marks an instance whose probe found nothing. The group
    // still exists; its instances are skipped when drawn.
    EXPECT_GE(s.transforms[c.first].m[13], GRASS_NO_GROUND);
    g_drawn.clear();
    GrassDrawGroups({0, 0, 0});
    EXPECT_TRUE(g_drawn.empty());

    // The level names its folder; the next world draw loads its grass.
    c.terraining = 0;
    ASSERT_EQ(GrassFileSave("Level.gra"), 1);
    GrassClear();
    GrassLevelRequest(".");
    // The request only notes the folder; the file is read here, in the draw. A null request
    // likewise empties the grass at the next draw.
    GrassWorldDraw();
    EXPECT_EQ(s.clumps[0].count, 64);
    EXPECT_EQ(GrassGroupCount(0), 1);
    GrassLevelRequest(nullptr);
    GrassWorldDraw();
    EXPECT_EQ(s.clumps[0].count, 0);
    EXPECT_EQ(GrassGroupCount(0), 0);
}

}  // namespace

namespace {

TEST(GrassGroups, NoGroundLeavesTheBoxTopAndAFullPoolMakesNone) {
    GrassInit();
    int scene = 0;
    Grass()->sets[0].scene = &scene;
    VuMtx t[2] = {VxMtxIdentity, VxMtxIdentity};
    t[0].m[12] = -2.0f, t[0].m[13] = 1.0f;
    // The second instance has no ground, so its height must stay out of the box: the centre's y
    // remains 1, while its x still counts and puts the centre midway between -2 and 2.
    t[1].m[12] = 2.0f, t[1].m[13] = GRASS_NO_GROUND + 5.0f;
    GrassClump c{};
    c.count = 2;
    c.object = 0;
    c.fadeEnd = 3.0f;
    const GrassGroup* g = GrassGroupCreate(1, c, t);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->wind, 1);
    EXPECT_EQ(g->centre.y, 1.0f);
    EXPECT_EQ(g->centre.x, 0.0f);
    EXPECT_FLOAT_EQ(g->radiusSquared, 4.0f + 1.0f + 9.0f);
    EXPECT_FLOAT_EQ(g->windConstants[2], 0.000625f);
    // Starts at 1 because the group made above already holds a place in the pool.
    for (int i = 1; i < GRASS_GROUPS; ++i) ASSERT_NE(GrassGroupCreate(1, c, t), nullptr);
    EXPECT_EQ(GrassGroupCreate(1, c, t), nullptr);
    // Groups are counted by set: those of set 1 fill the pool but do not show up in set 0.
    EXPECT_EQ(GrassGroupCount(0), 0);
    GrassGroupsReset(1);
    EXPECT_EQ(GrassGroupCount(1), 0);
    GrassClear();
}

}  // namespace
