#include "game/world/managers/buildingdamage.h"

#include <cstring>

#include "game/shell/levelrecord.h"
#include "game/shell/shell_testkit.h"
#include "game/world/managers/building_testkit.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/state/explosions.h"
#include "game/world/worldinstall.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxvis_testkit.h"

namespace {

// The shared building (building_testkit.h), hit by explosions.
class BuildingDamageTest : public ::testing::Test, protected buildingtest::OneBuilding {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        heap_ = new shelltest::Heap(4u << 20);
        BuildingByteChangesClear();
        ExplosionSetBuildingHit(BuildingExplosionHit);
        Make();
    }
    void TearDown() override {
        ExplosionSetBuildingHit(nullptr);
        BuildingByteChangesClear();
        BuildingsClear();
        delete heap_;
    }
    bool Blast(const VuVec& at, f32 radius, s32 low = -1, s32 high = -1) {
        return DamageBuildingsAt(at, radius, 1.0f, 1.0f, ExplosionNextSerial(), low, high, false);
    }

    shelltest::Heap* heap_ = nullptr;
};

TEST_F(BuildingDamageTest, AHitAtASectionDestroysItAndSpreadsByGridDistance) {
    ASSERT_EQ(type.sectionCount, 12u);
    // Start damage 1.0 gains 15 at once: capped at the largest value 12.
    EXPECT_TRUE(Blast(Centre(0), 0.5f));
    const u32 want[12] = {12, 8, 4, 8, 4, 0, 4, 0, 0, 0, 0, 0};
    for (u32 s = 0; s < 12; ++s) EXPECT_EQ(instance.SectionDamage(s), want[s]) << s;
    EXPECT_EQ(Piece(1), 2);  // level 2 shows its damaged version at once
    EXPECT_EQ(Piece(2), 1);
    // The destroyed section is hidden 17 ticks on, not in the same frame.
    EXPECT_EQ(Piece(0), 1);
    BuildingTickByteChanges(16);
    EXPECT_EQ(Piece(0), 1);
    BuildingTickByteChanges(1);
    EXPECT_EQ(Piece(0), 0);
    EXPECT_EQ(BuildingByteChangesPending(), 0);
    EXPECT_FALSE(instance.flags & BUILDING_DESTROYED);
    // A blast over the whole building takes every section: destroyed.
    EXPECT_TRUE(Blast(VuVec(0.0f, 6.0f, 0.0f), 20.0f));
    EXPECT_TRUE(instance.flags & BUILDING_DESTROYED);
}

TEST_F(BuildingDamageTest, OneExplosionHitsOnceAndLimitsHoldItToALevelAStep) {
    ExplosionRequest r;
    r.Reset();
    r.position = Centre(4);
    r.buildingRadiusMin = 0.0f;
    r.buildingRadiusMax = 0.5f;
    r.buildingDamageStart = r.buildingDamageEnd = 0.2f;  // +3 a hit
    r.serial = ExplosionNextSerial();
    EXPECT_FALSE(BuildingExplosionHit(&instance, &r));  // 3: still level 0
    EXPECT_EQ(instance.SectionDamage(4), 3u);
    // No level changed, so the serial was not kept: the same request hits
    // again, to 6 (level 1).
    EXPECT_TRUE(ExplosionHitBuildings(&r));
    EXPECT_EQ(instance.SectionDamage(4), 6u);
    r.serial = ExplosionNextSerial();
    EXPECT_TRUE(BuildingExplosionHit(&instance, &r));  // 9: level 2
    EXPECT_FALSE(BuildingExplosionHit(&instance, &r));  // the same serial again
    EXPECT_EQ(instance.SectionDamage(4), 9u);
    // Low half 3, high half 1: one level per explosion, 0 to 1 to 2 to 3.
    BuildingInstanceReset(&instance);
    for (u32 level = 1; level <= 3; ++level) {
        EXPECT_TRUE(Blast(Centre(10), 0.5f, 3, 1));
        EXPECT_EQ(instance.SectionDamage(10), BuildingLevelValue(&type, level)) << level;
    }
}

TEST_F(BuildingDamageTest, ExplosionsOutOfReachOrWhollyAroundTheBuildingLeaveIt) {
    ExplosionRequest r;
    r.Reset();
    r.position = VuVec(0.0f, 6.0f, 0.0f);
    r.buildingRadiusMin = 30.0f;  // the building lies inside the inner radius
    r.buildingRadiusMax = 40.0f;
    r.buildingDamageStart = r.buildingDamageEnd = 1.0f;
    r.serial = ExplosionNextSerial();
    EXPECT_FALSE(BuildingExplosionHit(&instance, &r));
    EXPECT_FALSE(Blast(VuVec(100.0f, 0.0f, 0.0f), 5.0f));
    for (u32 s = 0; s < 12; ++s) EXPECT_EQ(instance.SectionDamage(s), 0u);
    // No scene object: nothing is hit and no point is inside.
    std::memset(&instance.model, 0, sizeof instance.model);
    EXPECT_FALSE(Blast(Centre(0), 3.0f));
    EXPECT_EQ(BuildingAt(Centre(0)), nullptr);
}

TEST_F(BuildingDamageTest, PointsFindTheirBuildingAndSection) {
    object->world.m[12] = 100.0f;  // moved: queries follow the placed matrix
    const struct {
        VuVec point;
        s32 section;  // -1 outside
    } cases[] = {
        {VuVec(100.0f - 6.0f, 2.0f, 0.0f), 0},  {VuVec(100.0f + 6.0f, 10.0f, 1.0f), 11},
        {VuVec(100.0f, 6.0f, 3.0f), -1},        {VuVec(100.0f, -1.0f, 0.0f), -1},
        {VuVec(0.0f, 2.0f, 0.0f), -1},
    };
    for (const auto& c : cases) {
        BuildingRecord rec{};
        EXPECT_EQ(FindBuildingAt(c.point, &rec), c.section >= 0) << c.section;
        EXPECT_EQ(BuildingAt(c.point), c.section >= 0 ? &instance : nullptr);
        if (c.section >= 0) {
            EXPECT_EQ(rec.section, c.section);
            EXPECT_EQ(rec.type, &type);
        }
    }
    EXPECT_EQ(BuildingNearestSection(&instance, VuVec(100.0f + 7.0f, 11.0f, 5.0f)), 11);
    VuMtx m;
    ASSERT_TRUE(BuildingSectionMatrix(&instance, 11, &m));
    EXPECT_FLOAT_EQ(m.m[12], 106.0f);
    EXPECT_FLOAT_EQ(m.m[13], 10.0f);
    EXPECT_EQ(BuildingNearest(VuVec(90.0f, 0.0f, 0.0f), 20.0f), &instance);
}

TEST_F(BuildingDamageTest, AFullChangeListCarriesOutTheFirstDueAtOnce) {
    VxByteArray* a = VxByteArrayCreate(LevelHeapCursorAddress(), 65, g_mainHeapEnd);
    for (s32 i = 0; i < 65; ++i) VxByteArraySet(a, i, 1);
    for (u32 i = 0; i < BUILDING_CHANGES; ++i) BuildingQueueByteChange(a, i, 0);
    EXPECT_EQ(BuildingByteChangesPending(), BUILDING_CHANGES);
    BuildingQueueByteChange(a, 64, 0);
    EXPECT_EQ(a->bytes.Get()[0], 0);  // the first queued went at once
    EXPECT_EQ(a->bytes.Get()[1], 1);
    EXPECT_EQ(BuildingByteChangesPending(), BUILDING_CHANGES);
}


// The shared building drawn as the level draws it, through the world's
// installed hook: its model a scene object of three pieces (the three boxes'
// items, one material each), pieces 0 to 2 being sections 0 to 2.
class BuildingDrawTest : public vistest::VisTest, protected buildingtest::OneBuilding {
protected:
    void SetUp() override {
        vistest::VisTest::SetUp();
        shelltest::ResetShellState();
        heap_ = new shelltest::Heap(4u << 20);
        BuildingByteChangesClear();
        WorldInstallHooks();
        Make();
        scene_ = rig_->Load(vistest::Boxes(3, 3.0f, 3));
        ASSERT_NE(scene_, nullptr);
        VxHSpecial h = vistest::ThreePieceModel(scene_);
        ASSERT_TRUE(VxSpecialExists(&h));
        std::memcpy(&instance.model, &h, sizeof h);
        rig_->Look({0, 1, -20}, {0, 0, 0});
    }
    void TearDown() override {
        ExplosionSetBuildingHit(nullptr);
        BuildingByteChangesClear();
        BuildingsClear();
        delete heap_;
        vistest::VisTest::TearDown();
    }
    // The draws of one frame of the level's building pass, per piece.
    std::vector<size_t> DrawFrame() {
        rig_->Frame();
        EXPECT_NE(g_shellWorld.buildingsDraw, nullptr);
        if (g_shellWorld.buildingsDraw) g_shellWorld.buildingsDraw();
        std::vector<size_t> n;
        for (u32 b = 0; b < 3; ++b) n.push_back((size_t)vistest::GeometryDraws(*scene_->display->batches[b].Get()));
        return n;
    }

    bool Blast(const VuVec& at, f32 radius) {
        return DamageBuildingsAt(at, radius, 1.0f, 1.0f, ExplosionNextSerial(), -1, -1, false);
    }

    shelltest::Heap* heap_ = nullptr;
    VxScene* scene_ = nullptr;
};

TEST_F(BuildingDrawTest, ADestroyedSectionsPiecesAreNotDrawnOnceItsHidingComesDue) {
    EXPECT_EQ(DrawFrame(), (std::vector<size_t>{1, 1, 1}));
    // Section 1 destroyed at once, its grid neighbours 0 and 2 left at level
    // 2: they show their damaged pieces; section 1's go after its delay.
    VuMtx m;
    ASSERT_TRUE(BuildingSectionMatrix(&instance, 1, &m));
    EXPECT_TRUE(Blast(VuVec(m.m[12], m.m[13], m.m[14]), 0.5f));
    EXPECT_EQ(Piece(0), 2);
    EXPECT_EQ(Piece(2), 2);
    EXPECT_EQ(DrawFrame(), (std::vector<size_t>{1, 1, 1}));
    BuildingTickByteChanges(17);
    EXPECT_EQ(Piece(1), 0);
    EXPECT_EQ(DrawFrame(), (std::vector<size_t>{1, 0, 1}));
    // Every section gone: nothing of the building is drawn.
    for (u32 s = 0; s < type.sectionCount; ++s) VxByteArraySet(instance.sectionPieces, (s32)s, 0);
    EXPECT_EQ(DrawFrame(), (std::vector<size_t>{0, 0, 0}));
}

TEST_F(BuildingDrawTest, WithTheLevelsLodSwapTheLodObjectIsDrawnInTheInstancesMaterials) {
    LevelRecord level{};
    level.buildingDrawRange = 100.0f;
    g_currentLevel = &level;
    // The LOD object: the same three pieces; piece 0's material has remap id
    // 1, and the instance's word 1 is piece 2's material.
    std::memcpy(&instance.lod, &instance.model, sizeof instance.lod);
    VxMaterial* first = scene_->display->batchMaterials.Get()[0].Get();
    VxMaterial* third = scene_->display->batchMaterials.Get()[2].Get();
    ASSERT_TRUE(first && third);
    const u8 id = first->remap;
    first->remap = 1;
    VxMaterial* materials[2] = {third, third};
    instance.materials = materials;
    instance.materialCount = 2;
    const struct {
        u8 swap;
        f32 drawRange;
        std::vector<size_t> draws;
    } cases[] = {
        {0, 100.0f, {1, 1, 1}},  // the model alone; the scene shows its LOD object
        {0, 5.0f, {0, 0, 0}},    // beyond the range nothing of the pass's
        {1, 100.0f, {1, 2, 3}},  // the model, and the LOD with piece 0 in word 1's material
        {1, 5.0f, {0, 1, 2}},    // the LOD object alone
    };
    for (const auto& c : cases) {
        level.lodMaterialSwap = c.swap;
        level.buildingDrawRange = c.drawRange;
        EXPECT_EQ(DrawFrame(), c.draws) << (int)c.swap << " " << c.drawRange;
        EXPECT_EQ(VxRndrGetMaterialRemap(), nullptr);  // let go after the draw
    }
    first->remap = id;
    g_currentLevel = nullptr;
}

}  // namespace
