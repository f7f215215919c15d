// Helicopter targets over buildings the test makes: the damage callback's
// share per section and its refusals (kind, weapon types, the mask), the
// destroyed count and the lower-indexed last destroyed, the groups that
// report only at their own count, the blips, bars and explosions that the
// mask turns off, the groups' radar areas, and the module told where the
// last target fell.
#include "game/missions/events/missionhelitargets.h"

#include "game/missions/events/events_testkit.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"

namespace {

using namespace eventtest;

constexpr u32 kPointsPerGroup = 0x7a6b22d2, kRequiredMin = 0x2f101ce, kRequiredMax = 0x63e0e45c;
constexpr u32 kBlips = 0x50aec0ef, kMaskNone = 0xd49a1f83, kWeaponType = 0x14863480;

class HeliTargetsTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        saved = g_buildings;
        type = BuildingType{};
        type.sectionCount = 4;
        g_buildings.types = &type;
        g_buildings.typeCount = 1;
        for (BuildingInstance& b : buildings) b = BuildingInstance{};
    }
    void TearDown() override {
        g_buildings = saved;
        EventTest::TearDown();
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

namespace {

using namespace eventtest;

constexpr u32 kExplosions = 0xc203ef6a, kBars = 0xaf6e9ef2, kAreas = 0x3e812fe8, kLink = 0x2f582893;

TEST_F(HeliTargetsTest, ADestroyedTargetExplodesOnceAndTheMaskKeepsBarsOff) {
    MissionHeliTargets* m = Targets({Key(kExplosions), Key(kBars)});
    ASSERT_NE(m, nullptr);
    buildings[3].flags |= BUILDING_DESTROYED;
    Frames(1);
    EXPECT_EQ(m->damageMask & 0x3Fu, 0x37u);  // target 3 went off, its bit with it
    EXPECT_EQ(m->destroyed, 1u);
    // A living target of the mask keeps its bar up half a second; the
    // destroyed one shows none.
    EXPECT_FLOAT_EQ(m->targets[0].barTimer, 0.5f - kFrame);
    EXPECT_FLOAT_EQ(m->targets[3].barTimer, 0.0f);
    Send(m, {Key(kMaskNone)});
    Run(1.0f);
    for (u32 r = 0; r < 6; ++r) EXPECT_LE(m->targets[r].barTimer, 0.0f) << r;
    buildings[5].flags |= BUILDING_DESTROYED;
    Frames(1);
    EXPECT_EQ(m->destroyed, 2u);  // counted, but it does not go off: no bit to clear
    EXPECT_EQ(m->damageMask, 0u);
}

TEST_F(HeliTargetsTest, EachGroupShowsItsAreaUntilItHasReported) {
    MissionHeliTargets* m = Targets({Key(kAreas)});
    ASSERT_NE(m, nullptr);
    m->groupRadius[0] = 10.0f;
    m->groupRadius[1] = 20.0f;
    Frames(1);
    EXPECT_EQ(g_fakeHud.areas, (std::vector<f32>{10.0f, 20.0f}));
    buildings[0].flags |= BUILDING_DESTROYED;
    buildings[1].flags |= BUILDING_DESTROYED;
    Frames(1);
    g_fakeHud.areas.clear();
    Frames(1);
    EXPECT_EQ(g_fakeHud.areas, (std::vector<f32>{20.0f}));
}

TEST_F(HeliTargetsTest, TheLinkedModuleIsToldWhereTheLastTargetFell) {
    Splines({{"Helis", {{10, 0, 0}, {20, 0, 5}}}});
    ASSERT_NE(Teller("Drop"), nullptr);
    PlacePlayer(20.0f, 0.0f, -5.0f);
    MissionHeliTargets* m = Targets({Key("SPLINE", "Helis")});
    ASSERT_NE(m, nullptr);
    Send(m, {Key(kLink, Key("Drop"))});
    EXPECT_TRUE(g_told.empty());  // nothing has fallen yet
    m->lastDestroyed = 2;
    Send(m, {Key(kLink, Key("Drop"))});
    EXPECT_EQ(g_told, std::vector<std::string>{"spawn 20 5"});
    Send(m, {Key(kLink, Key("Nobody"))});
    EXPECT_EQ(m->linkedModule, nullptr);
}

}  // namespace
