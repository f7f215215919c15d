// The PART Editor: value ranges and conversions, the type commands, saving
// and loading with their messages, and the pad controls.
#include "game/world/managers/parteditor.h"

#include <filesystem>
#include <strings.h>
#include <fstream>
#include <iterator>

#include "game/shell/editorshooks.h"
#include "game/world/part_testkit.h"
#include "game/world/records/partfuzzinput.h"
#include "game/world/world_testkit.h"
#include "gameapi/particle/vxparticle.h"
#include "pc/vxpad.h"

namespace {

using namespace parttest;

VxVec g_pivot{0, 0, 0};

class PartEditorTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        PartSetup(&memory_);
        std::filesystem::create_directories(dir_ / "misc");
        OsPathCacheFlush();
        VxParticleSetDataPaths("misc", "general", nullptr, "lvl", "Level", nullptr);
        g_parts.worldScene = WorldScene();
        g_parts.thingsScene = ThingsScene();
        ShellEditorHooks h{};
        h.cameraGetPivot = [](VxVec* out) { *out = g_pivot; };
        ShellSetEditorHooks(&h);
        g_pivot = {0, 0, 0};
        PartEdInit();
        PartEdEnter();
    }
    void TearDown() override {
        PartEdShutdown();
        ShellSetEditorHooks(nullptr);
        PartTeardown();
        WorldTest::TearDown();
    }
    // A file the game wrote (the native device names new files in upper case).
    std::vector<u8> Get(const char* name) {
        std::filesystem::path at = dir_;
        for (const auto& part : std::filesystem::path(name)) {
            std::filesystem::path next = at / part;
            if (std::filesystem::is_directory(at))
                for (const auto& e : std::filesystem::directory_iterator(at))
                    if (strcasecmp(e.path().filename().c_str(), part.c_str()) == 0) next = e.path();
            at = next;
        }
        std::ifstream in(at, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    int Press(u32 pressed, u32 held = 0) {
        static VxPad pad;
        pad = VxPad{};
        pad.pressed = pressed;
        pad.buttons = held | pressed;
        return PartEdUpdate(1.0f / 30.0f, &pad);
    }
    // A level type with a model, current, and an emitter of it highlighted.
    s32 Placed(const char* name, VxVec at) {
        const s32 t = PartEdAddType(PART_LIST_LEVEL);
        std::memset(g_parts.types[t].name, 0, PART_NAME_SIZE);
        std::strcpy(g_parts.types[t].name, name);
        PartType& p = g_parts.types[t];
        std::strcpy(p.modelNames[0], "crate");
        p.modelIndex[0] = 0;
        p.modelScene[0] = PART_SCENE_WORLD;
        p.modelSlot[0] = 1;
        PartTypeCountModels(&p);
        g_pivot = at;
        Press(PARTED_PAD_PLACE);
        return t;
    }
    std::vector<u8> memory_;
};

TEST_F(PartEditorTest, SuperScaleWidensRangesAndGravityShowsHalf) {
    struct Case {
        int field;
        s32 superScale;
        f32 lo, hi;
    } cases[] = {
        {PARTED_EMITTER_VEL, 1, -10, 10}, {PARTED_EMITTER_VEL, 2, -20, 20}, {PARTED_ON, 2, 0.01f, 10.01f},
        {PARTED_TINT_R, 2, 0, 2},         {PARTED_ROT_X, 2, -360, 360},     {PARTED_EMITS, 3, 0, 3600},
    };
    for (const Case& c : cases) {
        g_partEditor.superScale = c.superScale;
        f32 lo, hi;
        PartEdFieldRange(c.field, &lo, &hi);
        EXPECT_FLOAT_EQ(lo, c.lo) << c.field;
        EXPECT_FLOAT_EQ(hi, c.hi) << c.field;
    }
    PartType t{};
    PartTypeClear(&t);
    t.emitterVelocity = 3.0f;
    EXPECT_FLOAT_EQ(PartEdFieldShown(t, PARTED_EMITTER_VEL), 3.0f);  // the scale leaves values alone
    PartEdFieldSet(&t, PARTED_GRAVITY, 2.0f);
    EXPECT_FLOAT_EQ(t.gravity, 4.0f);
    EXPECT_FLOAT_EQ(PartEdFieldShown(t, PARTED_GRAVITY), 2.0f);
    PartEdFieldSet(&t, PARTED_ROT_Y, 90.0f);
    EXPECT_EQ(t.baseRotation[1], 16384);
    EXPECT_NEAR(PartEdFieldShown(t, PARTED_ROT_Y), 90.0f, 0.01f);
    PartEdFieldSet(&t, PARTED_EMITS, 12.7f);
    EXPECT_FLOAT_EQ(t.emitsPerSecond, 12.0f);
}

TEST_F(PartEditorTest, ThePadPlacesHighlightsAndDeletesEmitters) {
    const s32 t = Placed("Crates", {1, 2, 3});
    ASSERT_EQ(g_parts.emittersLive, 1);
    EXPECT_EQ(g_parts.emitters[0].type, t);
    EXPECT_EQ(g_parts.emitters[0].position[1], 2.0f);
    EXPECT_EQ(g_partEditor.highlighted, 0);  // the emitter at the cursor
    g_pivot = {5, 2, 3};
    Press(0, PARTED_PAD_DRAG);  // it follows the cursor while held
    EXPECT_EQ(g_parts.emitters[0].position[0], 5.0f);
    g_pivot = {50, 0, 0};
    Press(0);
    EXPECT_EQ(g_partEditor.highlighted, -1);  // too far
    g_pivot = {5.5f, 2, 3};
    Press(0);
    EXPECT_EQ(g_partEditor.highlighted, 0);
    Press(PARTED_PAD_DELETE);
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_EQ(Press(PARTED_PAD_LEAVE), 1);
    // The menu takes the input while it is open.
    EXPECT_EQ(Press(PARTED_PAD_MENU), 0);
    ASSERT_NE(g_partEditor.mainMenu, nullptr);
    EXPECT_EQ(Press(PARTED_PAD_PLACE | PARTED_PAD_LEAVE), 0);
    EXPECT_EQ(g_parts.emittersLive, 0);
}

TEST_F(PartEditorTest, TypeCommandsKeepTablesAndEmittersInStep) {
    const s32 t = Placed("Crates", {0, 0, 0});
    g_pivot = {3, 0, 0};
    Press(PARTED_PAD_PLACE);
    EXPECT_EQ(g_parts.emittersLive, 2);
    EXPECT_STREQ(g_parts.types[PartEdAddType(PART_LIST_GENERAL)].name, "New1");
    EXPECT_EQ(g_parts.typesInUse, 2);

    g_partEditor.currentType = t;
    const s32 copy = PartEdCopyType();
    char expected[16];
    std::snprintf(expected, sizeof expected, "Crates%03d", (int)copy);
    EXPECT_STREQ(g_parts.types[copy].name, expected);
    EXPECT_EQ(g_partEditor.currentType, copy);

    g_partEditor.currentType = t;
    PartEdRenameType("Boxes");
    EXPECT_STREQ(g_parts.emitters[1].typeName, "Boxes");

    g_parts.types[copy].set = 3;  // a level list loaded into another set
    g_partEditor.currentType = copy;
    PartEdMoveType();
    EXPECT_EQ(g_parts.types[copy].list, PART_LIST_GENERAL);
    PartEdMoveType();
    EXPECT_EQ(g_parts.types[copy].list, PART_LIST_LEVEL);
    EXPECT_EQ(g_parts.types[copy].set, 1);

    g_partEditor.currentType = t;
    PartEdDeleteType();
    EXPECT_EQ(g_parts.emittersLive, 0);
    EXPECT_EQ(g_parts.typesInUse, 2);
    EXPECT_EQ(g_partEditor.currentType, -1);
}

TEST_F(PartEditorTest, SavedListsLoadBackEqualByteForByte) {
    const s32 t = Placed("Crates", {1, 0, 0});
    g_parts.types[t].sounds[0] = 1;
    g_parts.types[t].soundControl[0] = PART_SOUND_ON_EDGE;
    g_parts.types[t].trail1 = 2;
    g_pivot = {4, 0, 0};
    Press(PARTED_PAD_PLACE);
    PartEdAddType(PART_LIST_GENERAL);
    const VxVec at{9, 9, 9};
    ASSERT_GE(PartStartEmitter(t, &at, 1), 0);  // game code's: not saved

    int ok = 0;
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Saved OK - Both Backups Failed");  // nothing to back up yet
    EXPECT_EQ(ok, 1);
    EXPECT_STREQ(PartEdSave(0, 1, &ok), "Saved OK");
    const std::vector<u8> general = Get("misc/general.par"), level = Get("lvl/Level.par");
    EXPECT_EQ(Get("lvl/Level.par.bak"), level);
    PartFileImage image;
    ASSERT_EQ(PartFileParse(level.data(), level.size(), "Level.par", &image), 1) << level.size() << (PartWarnings().empty() ? "" : PartWarnings().back());
    EXPECT_EQ(image.emitters.size(), 2u);

    PartEdLoadAll();
    EXPECT_EQ(g_parts.typesInUse, 2);
    EXPECT_EQ(g_parts.emittersLive, 2);
    EXPECT_TRUE(g_parts.sets[1].active);
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Saved OK");
    EXPECT_EQ(Get("misc/general.par"), general);
    EXPECT_EQ(Get("lvl/Level.par"), level);

    // Failures are told apart.
    VxParticleSetDataPaths("nowhere", "general", nullptr, "lvl", "Level", nullptr);
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "General Save Failed");
    EXPECT_EQ(ok, 0);
    EXPECT_STREQ(PartEdSave(1, 0, &ok), "Save Failed");
    VxParticleSetDataPaths("nowhere", "general", nullptr, "nowhere", "Level", nullptr);
    EXPECT_STREQ(PartEdSave(1, 1, &ok), "Both Saves Failed");
    char name[64];
    VxParticleSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    PartEdFileName(name, sizeof name, 1);
    EXPECT_STREQ(name, ".\\part.par");
}

}  // namespace
