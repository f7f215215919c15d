// Secret blocks: the random target as a share of the blocks, the chosen
// block once the target is reached, the first second of silence, the area
// that closes in as blocks are found, and the linked module told where the
// block that completed the count lies.
#include "game/missions/events/missionsecretblocks.h"

#include <set>

#include "game/missions/events/events_testkit.h"
#include "game/shell/worldhooks.h"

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
    Frames(1);
    EXPECT_NEAR(m->shownRadius, 45.0f * (1.0f - (1.0f / 8.0f + 6.0f / 8.0f)), 1e-3f);
    EXPECT_NEAR(m->shownCentre.x, m->chosenPoint[0] + (35.0f - m->chosenPoint[0]) * (1.0f / 8.0f), 1e-3f);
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
