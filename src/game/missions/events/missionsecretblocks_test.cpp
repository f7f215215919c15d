// Secret blocks: the random target as a share of the blocks, the chosen
// block once the target is reached, the first second of silence, the area
// that closes in as blocks are found, and the linked module told where the
// block that completed the count lies.
#include "game/missions/events/missionsecretblocks.h"

#include <set>

#include "game/missions/events/events_testkit.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xd1ecf849;
s32 g_stages[4];  // the damage stages of the test tower's four parts

class SecretBlocksTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        std::vector<VxVec> points;
        for (int i = 0; i < 8; ++i) points.push_back(VxVec{(f32)i * 10.0f, 0.0f, 0.0f});
        Splines({{"Blocks", points}});
        PlacePlayer(0.0f, 0.0f, 100.0f);
    }
    MissionSecretBlocks* Blocks(std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {Key(0x3ca47186, "Blocks")};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionSecretBlocks>(kType, "Secret", words);
    }
};

TEST_F(SecretBlocksTest, TheTargetIsAShareOfTheBlocksRoundedHalfUp) {
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        MissionSecretBlocks* m = Blocks({Key(0x02f101ce, "0.5"), Key(0x63e0e45c, "0.75")});
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->count, 8);
        seen.insert(m->target);
        m->Release();
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6}));
}

TEST_F(SecretBlocksTest, AfterTheFirstSecondABlockIsChosenAndItsCountAnswers) {
    MissionSecretBlocks* m = Blocks();
    EXPECT_EQ(m->target, 0);
    Run(1.0f);  // exactly one second
    EXPECT_GE(m->chosen, 0);
    EXPECT_FLOAT_EQ(Value(m, {0xc5356373}), 0.0f);
    EXPECT_FLOAT_EQ(Value(m, {0x47c6ed8f}), 0.0f);
    MissionSecretBlocks::CountBlock(m, (u32)m->chosen);
    EXPECT_FLOAT_EQ(Value(m, {0x47c6ed8f}), 1.0f);
    EXPECT_FLOAT_EQ(Value(m, {0xed0513de}), 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Value(m, {0xc5356373}), 1.0f);
    EXPECT_FLOAT_EQ(m->progress, 1.0f / 8.0f);
    MissionSecretBlocks::CountBlock(m, (u32)m->chosen);  // counted once
    EXPECT_EQ(m->counted, 1);
}

TEST_F(SecretBlocksTest, TheAreaClosesInOnTheChosenBlock) {
    MissionSecretBlocks* m = Blocks({Key(0x3e812fe8, "10")});
    EXPECT_FLOAT_EQ(m->areaCentre.x, 35.0f);
    EXPECT_NEAR(m->areaRadius, 45.0f, 1e-3f);
    Run(1.1f);
    ASSERT_GE(m->chosen, 0);
    const f32 before = m->shownRadius;
    EXPECT_NEAR(before, (1.0f - 1.0f / 8.0f) * 45.0f, 1e-3f);
    for (u32 k = 0; k < 8; ++k)
        if ((s32)k != m->chosen && m->counted < 6) MissionSecretBlocks::CountBlock(m, k);
    g_fakeHud.areas.clear();
    ClearShown();
    Frames(1);
    EXPECT_NEAR(m->shownRadius, 45.0f * (1.0f - (1.0f / 8.0f + 6.0f / 8.0f)), 1e-3f);
    EXPECT_NEAR(m->shownCentre.x, m->chosenPoint[0] + (35.0f - m->chosenPoint[0]) * (1.0f / 8.0f), 1e-3f);
    // Shown as the radar's area of that radius, not as a blip.
    ASSERT_EQ(g_fakeHud.areas.size(), 1u);
    EXPECT_NEAR(g_fakeHud.areas[0], m->shownRadius, 1e-3f);
    EXPECT_TRUE(g_fakeHud.blips2.empty());
}

// The marker over a building as the camera sees it: where the line from the
// camera enters the building's box, facing the camera, at least 2.0 large
// and larger with depth; nothing behind the near plane or at the far one.
TEST_F(SecretBlocksTest, TheBuildingMarkerStandsOnTheBoxFacingTheCameraAndGrowsWithDepth) {
    VxCamera camera{};
    camera.matrix = VxMtxIdentity;  // at the origin looking down +z
    camera.zNear = 1.0f;
    camera.zFar = 10000.0f;
    VuMtx building = VxMtxIdentity;  // a building 10 wide, 20 high, 10 deep
    const VuVec half(5.0f, 10.0f, 5.0f);
    struct Case {
        f32 z;
        bool shown;
        f32 scale, atZ;
    };
    const Case cases[] = {
        {100.0f, true, 2.0f, 95.0f},                    // near: the floor of 2.0
        {9000.0f, true, 12000.0f / (9999.0f - 8999.0f), 8995.0f},  // deep: 12000 / what is left to the far plane
        {-50.0f, false, 0, 0},                          // behind the camera
        {10000.0f, false, 0, 0},                        // at the far plane
    };
    for (const Case& c : cases) {
        building.SetTrans(VxVec{0.0f, 0.0f, c.z});
        VuMtx m;
        ASSERT_EQ(MissionSecretBlocks::MarkerMatrix(building, half, camera, &m), c.shown) << c.z;
        if (!c.shown) continue;
        const VuVec x(m.m[0], m.m[1], m.m[2]), z(m.m[8], m.m[9], m.m[10]);
        EXPECT_NEAR(x.Length(), c.scale, 1e-2f) << c.z;
        EXPECT_NEAR(z.z / z.Length(), -1.0f, 1e-3f) << c.z;  // facing back at the camera
        EXPECT_NEAR(m.m[14], c.atZ, 1e-2f) << c.z;         // on the box's near face
        EXPECT_NEAR(m.m[13], 0.0f, 1e-3f) << c.z;          // the camera no higher than the base
    }
    // Seen from above, the marker's point rides up to half the building's
    // height (10) and the line from the camera, at 30, meets the near face
    // a little above it.
    camera.matrix.SetTrans(VxVec{0.0f, 30.0f, 0.0f});
    building.SetTrans(VxVec{0.0f, 0.0f, 100.0f});
    VuMtx m;
    ASSERT_TRUE(MissionSecretBlocks::MarkerMatrix(building, half, camera, &m));
    EXPECT_NEAR(m.m[13], 10.0f + 20.0f * 0.05f, 1e-3f);
    EXPECT_NEAR(m.m[14], 95.0f, 1e-2f);
}

TEST_F(SecretBlocksTest, TheLinkedModuleIsToldWhereTheLastCountedBlockLies) {
    ASSERT_NE(Teller("Drop"), nullptr);
    MissionSecretBlocks* m = Blocks();
    m->lastCounted = 3;
    Send(m, {Key(0x2f582893, Key("Drop"))});
    EXPECT_EQ(g_told, std::vector<std::string>{"spawn 30 0"});
    Send(m, {Key(0x2f582893, Key("Nobody"))});
    EXPECT_EQ(m->linked, nullptr);
    EXPECT_EQ(g_told.size(), 1u);
}

TEST_F(SecretBlocksTest, ABlockBreaksWithTheBuildingPartThatHoldsItAndCountsUnlessExplosionsMust) {
    static BuildingInstance* tower = reinterpret_cast<BuildingInstance*>(&g_stages);
    ShellWorldHooks w = g_shellWorld;
    w.buildingAt = [](const VxVec* p) { return p->x < 35.0f ? tower : nullptr; };
    w.buildingNearestSection = [](BuildingInstance*, const VxVec* p) { return (s32)(p->x / 10.0f); };
    w.buildingSectionStage = [](BuildingInstance*, s32 s) { return s >= 0 && s < 4 ? g_stages[s] : 0; };
    w.buildingDestroyedStage = [](BuildingInstance*) { return 3; };
    ShellSetWorldHooks(&w);
    for (s32& st : g_stages) st = 0;
    MissionSecretBlocks* direct = Blocks({Key(0x02f101ce, "2"), Key(0x63e0e45c, "2")});
    MissionSecretBlocks* blasted = Blocks({Key(0xfb8c1c32)});
    EXPECT_EQ(direct->blocks[2].building, tower);
    EXPECT_EQ(direct->blocks[2].face, 2);
    EXPECT_EQ(direct->blocks[5].building, nullptr);
    g_stages[2] = 3;
    Run(0.5f);
    EXPECT_EQ(direct->counted, 0);  // nothing in the first second
    Run(0.6f);
    EXPECT_TRUE(direct->blocks[2].blockFlags & SECRET_BROKEN);
    EXPECT_EQ(direct->counted, 1);
    EXPECT_EQ(direct->chosen, -1);  // one of two found
    EXPECT_TRUE(blasted->blocks[2].blockFlags & SECRET_BROKEN);
    EXPECT_EQ(blasted->counted, 0);
    g_stages[1] = 3;
    Frames(1);
    EXPECT_EQ(direct->counted, 2);
    EXPECT_EQ(direct->lastCounted, 1);  // the block that reached the target
    EXPECT_GE(direct->chosen, 0);
    EXPECT_FALSE(direct->blocks[direct->chosen].blockFlags & SECRET_COUNTED);
}

}  // namespace

namespace {

TEST_F(SecretBlocksTest, AnExplosionReachingABlocksTargetEntryCountsThatBlockOnce) {
    MissionSecretBlocks* m = Blocks({Key(0xfb8c1c32)});
    // What the block registers as the owner of its quick-cast entry.
    MissionTargetDestroyed(&m->blocks[5].owner);
    EXPECT_TRUE(m->blocks[5].blockFlags & SECRET_COUNTED);
    EXPECT_EQ(m->counted, 1);
    EXPECT_FLOAT_EQ(m->progress, 1.0f / 8.0f);
    MissionTargetDestroyed(&m->blocks[5].owner);
    MissionTargetDestroyed(nullptr);
    EXPECT_EQ(m->counted, 1);
}

}  // namespace
