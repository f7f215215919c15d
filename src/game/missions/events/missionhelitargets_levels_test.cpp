// Helicopter targets across two levels, over a building the damage pass
// hits: a module a script protected stays in its slot when its level ends
// and goes with that level's memory; in the next level it is neither the
// current module nor asked about a building's sections.
#include "game/missions/events/missionhelitargets.h"

#include "game/missions/missionsinstall.h"
#include "game/missions/modules/modules_testkit.h"
#include "game/shell/shell_testkit.h"
#include "game/world/managers/building_testkit.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/state/explosions.h"

namespace {

using namespace moduletest;

// The level's exit releases every module a script did not protect; a
// protected one stays in its slot and goes with the level's memory.
class HeliLevelsTest : public ModuleTest, protected buildingtest::OneBuilding {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        heap_ = std::make_unique<shelltest::Heap>(4u << 20);
        BuildingByteChangesClear();
        Make();
        InstallFakeHud();
        MissionsInstallHooks();
    }
    void TearDown() override {
        BuildingSetDamageHook(nullptr);
        BuildingDamageSetCallback(nullptr);
        BuildingByteChangesClear();
        BuildingsClear();
        ModuleTest::TearDown();
        heap_.reset();
    }
    // An explosion of the kind that counts, at section 4 of the building.
    static ExplosionRequest Blast() {
        ExplosionRequest r;
        r.Reset();
        r.position = Centre(4);
        r.buildingRadiusMin = 0.0f;
        r.buildingRadiusMax = 0.5f;
        r.buildingDamageStart = r.buildingDamageEnd = 0.2f;
        r.serial = ExplosionNextSerial();
        r.sourceKind = 1;
        return r;
    }
    std::unique_ptr<shelltest::Heap> heap_;
};

TEST_F(HeliLevelsTest, AProtectedModuleIsNeitherCurrentNorAskedInTheNextLevel) {
    MissionHeliTargets* m =
        Create<MissionHeliTargets>(MISSION_HELI_TARGETS_TYPE, "Helis", {Key(MISSION_KEY_PROTECT)});
    ASSERT_NE(m, nullptr);
    m->targets[0] = HeliTarget{};
    m->targets[0].building = &instance;
    m->targetCount = 1;
    instance.flags |= BUILDING_CUSTOM_DAMAGE;
    // In its own level the building pass asks it about its target's sections.
    ExplosionRequest r = Blast();
    BuildingExplosionHit(&instance, &r);
    EXPECT_FLOAT_EQ(m->targets[0].parts[4], 0.2f);
    EXPECT_EQ(instance.SectionDamage(4), 3u);

    manager->ExitLevel(nullptr, 0);
    EXPECT_TRUE(m->Live());  // protected: left in its slot
    manager.reset();         // the level's memory goes
    manager = std::make_unique<ModuleManager>();

    EXPECT_EQ(MissionHeliTargetsCurrent(), nullptr);
    // A building this level marks is no longer answered by the old callback:
    // the pass asks the missions' hook in its place.
    static int asked;
    asked = 0;
    BuildingSetDamageHook([](const BuildingType*, s32, f32, u32 current, u32, ExplosionRequest*, s32*) {
        ++asked;
        return (s32)current;
    });
    ExplosionRequest again = Blast();
    BuildingExplosionHit(&instance, &again);
    EXPECT_GT(asked, 0);
    s32 out = -7;
    EXPECT_EQ(MissionHeliTargets::DamageCallback(&instance, 0.5f, 4, &again, &out), 0);
    EXPECT_EQ(out, -7);
}

}  // namespace
