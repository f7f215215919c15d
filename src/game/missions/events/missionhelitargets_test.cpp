// Helicopter targets over buildings the test makes: the damage callback's
// share per section and its refusals (kind, weapon types, the mask), the
// destroyed count and the lower-indexed last destroyed, the groups that
// report only at their own count, and the blips that the mask turns off.
#include "game/missions/events/missionhelitargets.h"

#include "game/missions/modules/modules_testkit.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"

namespace {

using namespace moduletest;

constexpr u32 kPointsPerGroup = 0x7a6b22d2, kRequiredMin = 0x2f101ce, kRequiredMax = 0x63e0e45c;
constexpr u32 kBlips = 0x50aec0ef, kMaskNone = 0xd49a1f83, kWeaponType = 0x14863480;

class HeliTargetsTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        InstallFakeHud();
        saved = g_buildings;
        type = BuildingType{};
        type.sectionCount = 4;
        g_buildings.types = &type;
        g_buildings.typeCount = 1;
        for (BuildingInstance& b : buildings) b = BuildingInstance{};
    }
    void TearDown() override {
        g_buildings = saved;
        ModuleTest::TearDown();
    }
    // Six targets in two groups of three, two of each group to destroy.
    MissionHeliTargets* Targets(std::vector<std::string> more = {}) {
        std::vector<std::string> w = {Key(kPointsPerGroup, "3"), Key(kRequiredMin, "2"), Key(kRequiredMax, "2")};
        w.insert(w.end(), more.begin(), more.end());
        auto* m = Create<MissionHeliTargets>(MISSION_HELI_TARGETS_TYPE, "Helis", w);
        if (!m) return nullptr;
        for (int r = 0; r < 6; ++r) {
            m->targets[r] = HeliTarget{};
            m->targets[r].building = &buildings[r];
            buildings[r].flags |= BUILDING_CUSTOM_DAMAGE;
        }
        m->targetCount = 6;
        m->groupCount = 2;
        m->required[0] = m->required[1] = 2;
        return m;
    }
    static ExplosionRequest Blast(u32 kind, u32 impact = 0, u32 objectType = 0) {
        ExplosionRequest r;
        r.Reset();
        r.sourceKind = kind;
        r.impactType = impact;
        r.physObjType = objectType;
        return r;
    }
    BuildingSet saved;
    BuildingType type;
    BuildingInstance buildings[6];
};

TEST_F(HeliTargetsTest, TheCallbackAddsTheScaledShareUpToTheWholeAndRefusesOtherKinds) {
    MissionHeliTargets* m = Targets();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MissionHeliTargetsCurrent(), m);
    m->targets[2].parts[1] = 0.9f;
    ExplosionRequest r = Blast(1);
    s32 out = 0;
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[2], 0.2f, 1, &r, &out), 15);
    EXPECT_FLOAT_EQ(m->targets[2].parts[1], 1.0f);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[0], 0.2f, 0, &r, &out), 3);  // 0.2 x 15, cut
    ExplosionRequest other = Blast(2);
    out = -7;
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[0], 0.5f, 0, &other, &out), 0);
    EXPECT_EQ(out, -7);  // untouched
    BuildingInstance stranger{};
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&stranger, 0.5f, 0, &r, &out), 0);
    EXPECT_FLOAT_EQ(m->Health(2), 0.75f);  // one of four sections gone
    // The mask off: no damage taken, the level stays where it stood.
    Send(m, {Key(kMaskNone)});
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[0], 0.5f, 0, &r, &out), 3);
    m->Release();
    EXPECT_EQ(MissionHeliTargetsCurrent(), nullptr);
    EXPECT_FALSE(buildings[0].flags & BUILDING_CUSTOM_DAMAGE);
}

TEST_F(HeliTargetsTest, WithWeaponTypesOnlyAHeavySlamOfAListedTypeCounts) {
    MissionHeliTargets* m = Targets({Key(kWeaponType, "NO_SUCH_TYPE")});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->weaponTypes[0], HELI_NO_WEAPON_TYPE);  // an unknown name leaves the slot empty
    m->weaponTypes[0] = 17;
    s32 out = 0;
    ExplosionRequest slam = Blast(1, IMPACT_MELEESLAM_MAX, 17);
    ExplosionRequest blast = Blast(1, 2, 17);
    ExplosionRequest wrongObject = Blast(1, IMPACT_MELEESLAM_MAX, 18);
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[1], 0.4f, 0, &slam, &out), 6);
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[1], 0.4f, 0, &blast, &out), 0);
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&buildings[1], 0.4f, 0, &wrongObject, &out), 0);
    EXPECT_FLOAT_EQ(m->targets[1].parts[0], 0.4f);
}

TEST_F(HeliTargetsTest, GroupsReportAtTheirOwnCountAndTheLowerIndexIsTheLast) {
    MissionHeliTargets* m = Targets({Key(kBlips)});
    ASSERT_NE(m, nullptr);
    Frames(1);
    EXPECT_EQ(g_fakeHud.blips2.size(), 6u);  // every living target
    EXPECT_EQ(g_fakeHud.blips2[0], "39 ff006400 1");
    // One of each group: neither reports.
    buildings[4].flags |= BUILDING_DESTROYED;
    buildings[0].flags |= BUILDING_DESTROYED;
    ClearShown();
    Frames(1);
    EXPECT_EQ(Value(m, {0x746cc7ee}), 1.0f);  // target 0, the lower of the two
    EXPECT_EQ(Value(m, {0x7ba39d24}), 1.0f);
    EXPECT_EQ(Value(m, {0x47c6ed8f}), 0.0f);
    EXPECT_EQ(Value(m, {0xc52a9e1}), 0.0f);
    EXPECT_EQ(g_fakeHud.blips2.size(), 4u);
    EXPECT_FLOAT_EQ(m->progress, 2.0f / 6.0f);
    Send(m, {Key(0x7d2867c9)});
    EXPECT_EQ(Value(m, {0x746cc7ee}), 0.0f);
    // A second of group 0: it reports, group 1 does not.
    buildings[2].flags |= BUILDING_DESTROYED;
    Frames(1);
    EXPECT_EQ(Value(m, {0x746cc7ee}), 3.0f);
    EXPECT_EQ(Value(m, {0x47c6ed8f}), 1.0f);
    EXPECT_EQ(Value(m, {0x732e74c0}), 1.0f);
    EXPECT_EQ(Value(m, {0xc52a9e1}), 0.0f);
    Send(m, {Key(0x7ede658a, "1")});  // group 0's flag cleared, and it does not report again
    buildings[1].flags |= BUILDING_DESTROYED;
    Frames(1);
    EXPECT_EQ(Value(m, {0x47c6ed8f}), 0.0f);
    // The mask off: no blips.
    Send(m, {Key(kMaskNone)});
    ClearShown();
    Frames(1);
    EXPECT_TRUE(g_fakeHud.blips2.empty());
}

}  // namespace
