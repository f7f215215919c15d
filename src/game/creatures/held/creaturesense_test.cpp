#include "game/creatures/held/creaturesense.h"

#include <cmath>
#include <memory>

#include "chardef/characterdef.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/shell/aihooks.h"

namespace {

using creaturetest::CreatureTest;

class SenseTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        def = std::make_unique<CharacterDef>();
        def->viewCosHalfAngle = 0.5f;  // 60 degrees either side
        def->viewDistanceVehicle = 80;
        def->hearDistanceVehicle = 0;
        watcher = Make(VuVec(0.0f, 1.0f, 0.0f));  // heading 0 faces -Z
        watcher->characterDef = def.get();
        watcher->viewDistance = 50.0f;
        watcher->hearingDistance = 20.0f;
        other = Make(VuVec(0.0f, 1.0f, -10.0f));
    }
    // What the perception pass asks: the direction and distance to a point.
    u8 Senses(VuVec at) {
        const VuVec d = at.Sub(CreatureGetPosition(watcher));
        return CreatureCanSense(watcher, other, d.Length(), d);
    }
    std::unique_ptr<CharacterDef> def;
    Creature* watcher = nullptr;
    Creature* other = nullptr;
};

TEST_F(SenseTest, SeesInsideItsConeAndHearsOnlyTheAudibleBehindIt) {
    struct Case {
        VuVec at;
        u32 moveModeFlags;
        u8 senses;
    } cases[] = {
        {VuVec(0.0f, 1.0f, -10.0f), 0, 1},     // ahead
        {VuVec(5.0f, 1.0f, -10.0f), 0, 1},     // 27 degrees off
        {VuVec(10.0f, 1.0f, -5.0f), 0, 0},     // 63 degrees off
        {VuVec(0.0f, 1.0f, 10.0f), 0, 0},      // behind, silent
        {VuVec(0.0f, 1.0f, 10.0f), 0x200, 1},  // behind, audible, within hearing
        {VuVec(0.0f, 1.0f, 30.0f), 0x200, 0},  // audible but beyond hearing
    };
    for (const Case& k : cases) {
        other->moveModeFlags = k.moveModeFlags;
        EXPECT_EQ(Senses(k.at), k.senses) << k.at.x << " " << k.at.z;
    }
    // At distance 0 the dot product is not divided.
    other->moveModeFlags = 0;
    EXPECT_EQ(CreatureCanSense(watcher, other, 0.0f, VuVec(0.0f, 0.0f, -0.6f)), 1);
    EXPECT_EQ(CreatureCanSense(watcher, other, 0.0f, VuVec(0.0f, 0.0f, -0.4f)), 0);
}

TEST_F(SenseTest, ViewDistanceByFormAndTarget) {
    EXPECT_EQ(CreatureViewDistance(watcher, other), 50.0f);
    watcher->flags |= CREATURE_VEHICLE_FORM;
    EXPECT_EQ(CreatureViewDistance(watcher, other), 80.0f);
    watcher->flags &= ~CREATURE_VEHICLE_FORM;
    watcher->ai.opponent = &other->aiBody;  // attacking it: the larger one
    EXPECT_EQ(CreatureViewDistance(watcher, other), 80.0f);
    watcher->ai.opponent = nullptr;
}

TEST_F(SenseTest, SeparationPushesTheLowerPriorityOnly) {
    VuVec a(0.0f, 0.0f, 0.0f), b(1.0f, 0.0f, 0.0f), c(-1.0f, 0.0f, 0.0f);
    SeparationMover m[3] = {{&a, 1.0f, 0, 0.0f, 2.0f, 5, 0}, {&b, 1.0f, 0, 0.0f, 2.0f, 3, 0},
                            {&c, 1.0f, 0, 0.0f, 2.0f, 5, 0}};
    u8 blocked[3] = {0, 0, 0};
    CreatureSeparationPass(3, m, blocked, 1.0f);
    EXPECT_NEAR(a.x, 0.0f, 1e-6f);  // equal priorities with c: neither moves
    EXPECT_NEAR(c.x, -1.0f, 1e-6f);
    EXPECT_NEAR(b.x, 2.0f, 1e-5f);  // pushed out to the sum of the radii
    EXPECT_EQ(m[1].pushedBy, 5);
    // A blocked mover is never pushed, and the other is not pushed instead.
    VuVec d(0.0f, 0.0f, 0.0f), e(0.5f, 0.0f, 0.0f);
    SeparationMover n[2] = {{&d, 1.0f, 0, 0.0f, 2.0f, 5, 0}, {&e, 1.0f, 0, 0.0f, 2.0f, 3, 0}};
    u8 stuck[2] = {0, 1};
    CreatureSeparationPass(2, n, stuck, 1.0f);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(e.x, 0.5f);
    // Apart in height: no push.
    n[1].bottom = 3.0f, n[1].top = 4.0f, stuck[1] = 0;
    CreatureSeparationPass(2, n, stuck, 1.0f);
    EXPECT_EQ(e.x, 0.5f);
}

// Bit 0x1000 of the AI body's flags is the active AI, as creation and a
// spawn's AI reset set it: the creature update runs that AI (its script
// with it), so the dormant update runs the script of an inactive AI alone
// and keeps the sleeping and the corpses of active ones.
TEST_F(SenseTest, TheDormantUpdateRunsOnlyTheScriptOfAnInactiveAi) {
    alignas(16) static u8 level[64];
    g_shellAi.levelData = [] { return reinterpret_cast<AiLevel*>(level); };
    watcher->aiBody.flags2 = AI_BODY2_CAN_LEAD | CREATURE_AI_ACTIVE;  // as created
    watcher->ai.stateTime = 0.0f;
    EXPECT_EQ(CreatureDormantUpdate(watcher), 0);
    EXPECT_EQ(watcher->ai.stateTime, 0.0f);
    watcher->aiBody.flags2 &= ~CREATURE_AI_ACTIVE;
    EXPECT_EQ(CreatureDormantUpdate(watcher), 0);
    EXPECT_FLOAT_EQ(watcher->ai.stateTime, kDt);
    // An inactive sleeper is not counted down.
    watcher->dormant = 1;
    watcher->dormantTime = 0.5f * kDt;
    EXPECT_EQ(CreatureDormantUpdate(watcher), 0);
    EXPECT_EQ(watcher->dormant, 1);
    g_shellAi.levelData = nullptr;
}

TEST_F(SenseTest, DormantShellsReviveAndCorpsesEndTheirWait) {
    watcher->aiBody.flags2 |= CREATURE_AI_ACTIVE;
    watcher->dormant = 1;
    watcher->dormantTime = 2.0f * kDt;
    CreatureSetEnergy(watcher, 1.0f);
    EXPECT_EQ(CreatureDormantUpdate(watcher), 0);
    EXPECT_EQ(watcher->dormant, 1);
    EXPECT_EQ(CreatureDormantUpdate(watcher), 0);
    EXPECT_EQ(watcher->dormant, 0);
    EXPECT_EQ(CreatureGetEnergy(watcher), watcher->maxEnergy);
    // A corpse whose wait is 0 ends it on its first update.
    watcher->dormant = 1;
    watcher->dormantTime = 0.0f;
    watcher->dieWaitTime = 0.0f;
    EXPECT_EQ(CreatureDormantUpdate(watcher), 1);
    EXPECT_FALSE(watcher->aiBody.flags2 & CREATURE_AI_ACTIVE);
}

TEST_F(SenseTest, HurtFeedbackScalesWithTheShareOfHealthLost) {
    def->energy = 100;
    watcher->damageThisFrame = 10.0f;
    PlayerHurtFeedback(watcher);
    EXPECT_NEAR(watcher->hurtFeedbackTime, 0.09f * 4.1666665f * 4.0f, 1e-5f);
    EXPECT_EQ(watcher->damageThisFrame, 0.0f);
    watcher->damageThisFrame = 90.0f;  // capped at a quarter of the health
    PlayerHurtFeedback(watcher);
    EXPECT_NEAR(watcher->hurtFeedbackTime, 0.24f * 4.1666665f * 4.0f, 1e-5f);
}

}  // namespace
