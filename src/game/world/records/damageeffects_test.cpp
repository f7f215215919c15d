#include "game/world/records/damageeffects.h"

#include <string>

#include "game/shell/configfile.h"
#include "game/world/records/effectids.h"
#include "game/world/world_testkit.h"

namespace {

class DamageEffectsTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        block = AllocDamageEffects();
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override {
        DamageEffectsSetCurrent(nullptr);
        WorldTest::TearDown();
    }
    // The three lines as a CREATURE block hands them on.
    void Read(const std::string& text) {
        static const VxFParCmd kLines[] = {{"DAMAGELOCATOR", DamageEffectsReadLocator},
                                           {"DAMAGEEFFECT", DamageEffectsReadEffect},
                                           {"LOWENERGYEFFECT", DamageEffectsReadLowEnergy},
                                           {nullptr, nullptr}};
        ReadConfigMemory(text.data(), (u32)text.size(), kLines);
    }

    DamageEffects* block = nullptr;
};

TEST_F(DamageEffectsTest, LinesFillTheBlockAndLimitsPickByForm) {
    Read("DAMAGELOCATOR 3\nDAMAGELOCATOR 7\n"
         "DAMAGEEFFECT Effect PFX_FIRE 0.5 9 2.0 0.5 Robot\n"
         "DAMAGEEFFECT Effect VFX_ROBOT_IMPACT_RECURRING 1 0 1 1 Vehicle\n"
         "DAMAGEEFFECT Effect PFX_SMOKE 1 0 1 1 Tank\n"  // neither form word: a robot's
         "DAMAGEEFFECT Effect NOSUCHNAME 1 0 1 1 Robot\n"
         "DAMAGEEFFECT ; a comment\n"
         "DAMAGEEFFECT DamageLimit Robot 50 PFX_FIRE\n"
         "DAMAGEEFFECT DamageLimit Robot 10 PFX_SMOKE\n"
         "DAMAGEEFFECT DamageLimit Any 5 NOTANENTRY\n");
    EXPECT_EQ(block->locatorCount, 2);
    EXPECT_EQ(block->GetLocator(1), 7);
    EXPECT_EQ(block->robotCount, 3);
    EXPECT_EQ(block->vehicleCount, 1);
    DamageEffectEntry e{};
    ASSERT_TRUE(block->GetEntry(0, &e));
    EXPECT_EQ(e.effect, PfxFind("PFX_FIRE"));
    EXPECT_EQ(e.isVfx, 0);
    EXPECT_FLOAT_EQ(e.period, 0.5f);
    EXPECT_FLOAT_EQ(e.durationScale, 2.0f);
    ASSERT_TRUE(block->GetEntry(1, &e));
    EXPECT_EQ(e.isVfx, 1);
    ASSERT_TRUE(block->GetEntry(3, &e));
    EXPECT_EQ(e.effect, PFX_NONE);  // an unknown name is still kept
    EXPECT_EQ(block->ScaleAmount(0, 7.0f), 3);
    EXPECT_FLOAT_EQ(block->ScaleDuration(0, 7.0f), 14.0f);
    // Limits sorted lowest first; the pair naming no entry never matches.
    ASSERT_EQ(block->limitCount, 3);
    EXPECT_FLOAT_EQ(block->limits[0].limit, 5.0f);
    EXPECT_EQ(block->limits[0].entry, -1);
    // Below 50 the limit-50 entry plays (scanned from the highest limit).
    EXPECT_EQ(block->PickRobotEffect(8.0f), 0);
    EXPECT_EQ(block->PickRobotEffect(30.0f), 0);
    // Harder hits take a robot entry at random: never the vehicle's.
    for (int i = 0; i < 20; ++i) EXPECT_NE(block->PickRobotEffect(80.0f), 1);
    // Robot limits are not the vehicle's: its one entry at random.
    EXPECT_EQ(block->PickVehicleEffect(8.0f), 1);
    EXPECT_EQ(block->FindEntry("PFX_SMOKE", 0), -1);
    EXPECT_EQ(block->FindEntry("PFX_SMOKE", -1), 2);
}

TEST_F(DamageEffectsTest, LowEnergyRecordsApplyBelowTheirEnergyAndAllExpands) {
    Read("LOWENERGYEFFECT Energy 0.5 HighTime 3 LowTime 1 Effect PFX_SMOKE\n"
         "LOWENERGYEFFECT Energy 0.25 Effect PFX_FIRE ; the rest defaults\n"
         "LOWENERGYEFFECT Energy 0.1\n"
         "DAMAGELOCATOR ALL\n");
    EXPECT_EQ(block->lowEnergyCount, 2);
    EXPECT_EQ(Warnings().size(), 1u);  // the third record has no room
    const struct {
        f32 fraction;
        f32 energy;  // 0 none
    } cases[] = {{0.3f, 0.5f}, {0.1f, 0.25f}, {0.6f, 0.0f}, {0.5f, 0.0f}};
    for (const auto& c : cases) {
        const LowEnergyEffect* r = block->FindLowEnergy(c.fraction);
        EXPECT_EQ(r ? r->Energy : 0.0f, c.energy) << c.fraction;
    }
    EXPECT_FLOAT_EQ(block->FindLowEnergy(0.1f)->HighTime, 1.0f);
    EXPECT_EQ(block->locatorCount, -1);
    block->ExpandAllLocators(12);
    EXPECT_EQ(block->locatorCount, 12);
    EXPECT_EQ(block->GetLocator(11), 11);
    // A model past the block's room keeps the first 24 nodes.
    block->locatorCount = -1;
    block->ExpandAllLocators(40);
    EXPECT_EQ(block->locatorCount, DAMAGE_LOCATORS_MOST);
}

}  // namespace
