/*
 * Detonates explosions in a small physics scene and checks what they leave behind: body energy and
 * velocity, camera shake, mission targets, rumble, panic and queued chains. The fixture resets the
 * explosion definitions and the shared ring before and after each test, and its Blast helper
 * supplies a plain forceful request to vary. Effects that leave the physics world are observed
 * through hooks that write to the globals and containers declared here, so those are reset before
 * each case that reads them.
 */
#include "game/world/state/explosions.h"

#include <memory>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/recordutil.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/effectids.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/pfxloop.h"
#include "game/world/records/physobjowner.h"
#include "game/world/state/physworld.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace {

ShakeRecord g_shake;
VxVec g_player;
ShakeRecord* ShakeHook() { return &g_shake; }
// Stands in for the creature position hook and ignores which creature is asked about, so a test
// moves the player by writing g_player.
int PlayerPosition(Creature*, VxVec* out) {
    *out = g_player;
    return 1;
}

class ExplosionTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world_ = MakeWorld();
        PublishScene();
        ExplosionDefsReset();
        g_explosionRing.Clear();
        // One hit of this impact takes 10 energy, so the tests read a body's energy of 100, 90, 80
        // as a count of hits.
        GetImpactDef(IMPACT_EXPLOSION_MED)->damage = 10.0f;
    }
    void TearDown() override {
        // Hooks installed by a test are withdrawn here, so a test that fails halfway does not
        // leave its world, effect or creature hooks to the next.
        ShellSetWorldHooks(nullptr);
        ShellSetFxHooks(nullptr);
        ShellSetCreatureHooks(nullptr);
        g_gameState.player = nullptr;
        g_explosionRing.Clear();
        ExplosionDefsReset();
        WorldTest::TearDown();
    }
    RigidBody* Box(VuVec at, f32 half) { return AddBox(world_, at, half); }
    // The building radius is 0, which keeps the building pass out of tests that are only about
    // bodies; the mission target test sets its own.
    ExplosionRequest Blast(VuVec at, f32 radius) {
        ExplosionRequest r;
        r.Reset();
        r.position = at;
        r.radius = radius;
        r.force = 1000.0f;
        r.buildingRadiusMax = 0.0f;
        r.impactType = IMPACT_EXPLOSION_MED;
        r.side = 1;
        return r;
    }
    RigoScene* world_ = nullptr;
};

TEST_F(ExplosionTest, BlastPushesByFalloffAndDamagesOnlyInsideItsReach) {
    // Unit boxes of radius sqrt(0.75): reach = radius + 5.
    RigidBody* nearBox = Box(VuVec(2.5f, 0.0f, 0.0f), 0.5f);
    RigidBody* farBox = Box(VuVec(0.0f, 0.0f, 4.5f), 0.5f);
    RigidBody* outside = Box(VuVec(0.0f, 0.0f, -12.0f), 0.5f);
    RigidBody* onCentre = Box(VuVec(0.0f, 0.0f, 0.0f), 0.5f);
    // The box radius is about 0.866, so the reach is about 5.866. The nearest faces lie 2 and 4
    // away for the two boxes hit, and 11.5 away for the one outside.
    const f32 reach = PhysBodyOwner(nearBox)->radius + 5.0f;
    ExplosionRequest r = Blast(VuVec(0.0f, 0.0f, 0.0f), 5.0f);
    DetonateExplosion(&g_explosionRing, &r);
    for (RigidBody* b : {nearBox, farBox}) EXPECT_FLOAT_EQ(PhysBodyOwner(b)->energy, 90.0f);
    EXPECT_FLOAT_EQ(PhysBodyOwner(outside)->energy, 100.0f);
    EXPECT_FLOAT_EQ(PhysBodyOwner(onCentre)->energy, 100.0f);  // surface on the centre: left alone
    // The body at the centre is not pushed either: with its surface on the blast point there is no
    // direction to push it in.
    EXPECT_FLOAT_EQ(onCentre->mass->linearVelocity.Length(), 0.0f);
    // The impulse falls off with the distance of the nearest surface point.
    const f32 fNear = 1.0f - 2.0f / reach, fFar = 1.0f - 4.0f / reach;
    // Comparing the two speeds cancels force and mass, leaving only the falloff: about 0.659 /
    // 0.318, or 2.07.
    EXPECT_NEAR(nearBox->mass->linearVelocity.x / farBox->mass->linearVelocity.z, fNear / fFar, 1e-3f);
    EXPECT_GT(nearBox->mass->linearVelocity.x, 0.0f);
    // A small blast still finds a large body by its surface.
    RigidBody* big = Box(VuVec(40.0f, 0.0f, 0.0f), 12.0f);
    // The box spans x from 28 to 52, so its face is 2 from the blast while its centre is 14 away,
    // far outside the radius of 3.
    ExplosionRequest small = Blast(VuVec(26.0f, 0.0f, 0.0f), 3.0f);
    DetonateExplosion(&g_explosionRing, &small);
    EXPECT_FLOAT_EQ(PhysBodyOwner(big)->energy, 90.0f);
    // The masks: an object kind left out of the damage mask keeps its energy.
    RigidBody* spared = Box(VuVec(60.0f, 0.0f, 0.0f), 0.5f);
    ExplosionRequest masked = Blast(VuVec(61.0f, 0.0f, 0.0f), 3.0f);
    masked.damageMask = PHYSOBJ_KIND_CREATURE;
    DetonateExplosion(&g_explosionRing, &masked);
    EXPECT_FLOAT_EQ(PhysBodyOwner(spared)->energy, 100.0f);
    // The masks work apart: the spared box takes no damage but is still pushed, towards negative x
    // because the blast is on its other side.
    EXPECT_LT(spared->mass->linearVelocity.x, 0.0f);
}

TEST_F(ExplosionTest, ShakeFadesWithThePlayersDistance) {
    ShellFxHooks fx{};
    fx.gameCameraShake = ShakeHook;
    ShellSetFxHooks(&fx);
    ShellCreatureHooks c{};
    c.position = PlayerPosition;
    ShellSetCreatureHooks(&c);
    // Only the address matters, as a player that is not null; the position hook never looks at it.
    static int creature;
    g_gameState.player = reinterpret_cast<Creature*>(&creature);
    // The full range ends at 25 and the fade takes 50 more: 10 is inside it, 50 gives 1 - 25 *
    // 0.02 = 0.5, and 80 is past the end at 75.
    const struct {
        f32 distance, scale;
    } cases[] = {{10.0f, 1.0f}, {50.0f, 0.5f}, {80.0f, 0.0f}};
    for (const auto& k : cases) {
        g_shake = ShakeRecord{};
        // Finished slots are free to take a new shake. The duration of 1 left in them also shows,
        // in the far case, that nothing was added.
        for (ShakeSlot& s : g_shake.slots) s.elapsed = s.duration = 1.0f;  // all finished
        g_shake.sign = 1.0f;
        g_player = VxVec{k.distance, 0.0f, 0.0f};
        ExplosionRequest r;
        r.Reset();
        // No force means no blast, so the shake is tested alone.
        r.force = 0.0f;
        r.shakeTime = 1.0f;
        r.shakeAmplitude = 4.0f;
        r.shakeFrequency = 2.0f;
        DetonateExplosion(&g_explosionRing, &r);
        // The first slot takes the amplitude x 1.5 as the shake record
        // keeps it (1 - 201 p, give or take a tenth).
        const ShakeSlot& s = g_shake.slots[0];
        if (k.scale == 0.0f) {
            EXPECT_FLOAT_EQ(s.duration, 1.0f) << k.distance;
        } else {
            EXPECT_FLOAT_EQ(s.duration, 1.5f) << k.distance;
            // The expected value is negative, -1205 at full scale, so 1.1 times it is the lower
            // bound and 0.9 times it the upper.
            const f32 e = 1.0f - 201.0f * 1.5f * 4.0f * k.scale;
            EXPECT_GE(s.first, 1.1f * e) << k.distance;
            EXPECT_LE(s.first, 0.9f * e) << k.distance;
        }
    }
}

struct TargetWords {
    int module;
    u32 number;
} g_targets[2] = {{1, 0}, {1, 1}};
std::vector<const void*> g_destroyed;
f32 g_askedRadius = -1.0f;
u32 g_askedPools = 0;
int g_rumbles = 0;
// Records what it was asked and returns both targets whatever the position, keeping to the
// caller's array size.
u32 TargetsNear(const VuVec*, f32 radius, u32 pools, const void** owners, u32 most) {
    g_askedRadius = radius;
    g_askedPools = pools;
    u32 n = 0;
    for (const TargetWords& t : g_targets)
        if (n < most) owners[n++] = &t;
    return n;
}
void TargetDestroyed(const void* target) { g_destroyed.push_back(target); }
void Rumble(f32, u32, f32, f32) { ++g_rumbles; }

TEST_F(ExplosionTest, ForcefulBlastDestroysMissionTargetsInBuildingReachAndRumbles) {
    // Starts from the operations in place, so only the owner query is replaced and the rest of the
    // physics world keeps working.
    PhysObjWorldOps ops = g_physObjWorld;
    ops.quickCastOwners = TargetsNear;
    PhysObjSetWorldOps(&ops);
    ShellMissionHooks m{};
    m.targetDestroyed = TargetDestroyed;
    ShellSetMissionHooks(&m);
    RfxSetOutput(Rumble);
    struct Case {
        f32 force;
        u32 rumble;
        size_t destroyed;
        // The first case sets off both effects, the second loses only the rumble, and the third,
        // without force, loses both although its rumble is set.
        int rumbles;
    } cases[] = {{1000.0f, RFX_HELI_ROCKETLAUNCHER, 2, 1}, {1000.0f, RFX_NONE, 2, 0}, {0.0f, RFX_HELI_ROCKETLAUNCHER, 0, 0}};
    for (const Case& k : cases) {
        g_destroyed.clear();
        g_rumbles = 0;
        // No real radius is negative, so a value left over from the case before cannot satisfy the
        // check.
        g_askedRadius = -1.0f;
        ExplosionRequest r = Blast(VuVec(0.0f, 0.0f, 0.0f), 5.0f);
        r.force = k.force;
        r.buildingRadiusMax = 7.5f;
        r.rumble = k.rumble;
        DetonateExplosion(&g_explosionRing, &r);
        EXPECT_EQ(g_destroyed.size(), k.destroyed) << k.force;
        EXPECT_EQ(g_rumbles, k.rumbles) << k.force << " " << k.rumble;
        if (k.destroyed) {
            EXPECT_EQ(g_destroyed[0], &g_targets[0]);
            EXPECT_EQ(g_destroyed[1], &g_targets[1]);
            EXPECT_FLOAT_EQ(g_askedRadius, 7.5f);  // the building reach, before the buildings zero their minimum
            EXPECT_EQ(g_askedPools, 0x800u);
        }
    }
    RfxSetOutput(nullptr);
    ShellSetMissionHooks(nullptr);
    ops.quickCastOwners = nullptr;
    PhysObjSetWorldOps(&ops);
}

// Every explosion with a radius gives the pedestrians a panic source, with
// or without a blast: the panic volume, which has no force, exists for it.
TEST_F(ExplosionTest, EveryExplosionWithARadiusAddsPanicBlastOrNot) {
    // Static, because the hook is a plain function pointer: the lambda may not capture, but it can
    // reach a static local.
    static std::vector<f32> radii;
    radii.clear();
    ShellVehicleHooks v{};
    v.addPanic = [](const VxVec*, f32 radius, u32 kind, f32 seconds, f32 scale) {
        EXPECT_EQ(kind, 9u);
        EXPECT_FLOAT_EQ(seconds, 1.0f);
        EXPECT_FLOAT_EQ(scale, 2.5f);
        radii.push_back(radius);
    };
    ShellSetVehicleHooks(&v);
    const VuVec at(0.0f, 0.0f, 0.0f);
    ExplodeAt(&g_explosionRing, 1, &at, EFX_ADD_PANIC_VOLUME);
    ASSERT_EQ(radii.size(), 1u);
    EXPECT_FLOAT_EQ(radii[0], 2.0f);
    // Force and radius vary apart: a radius without force still adds panic, and force without a
    // radius adds none.
    const struct { f32 force, radius; size_t calls; } cases[] = {{1000.0f, 5.0f, 1}, {0.0f, 3.0f, 1}, {1000.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        radii.clear();
        ExplosionRequest r = Blast(at, c.radius);
        r.force = c.force;
        DetonateExplosion(&g_explosionRing, &r);
        ASSERT_EQ(radii.size(), c.calls) << c.force << " " << c.radius;
        if (c.calls) {
            EXPECT_FLOAT_EQ(radii[0], c.radius);
        }
    }
    ShellSetVehicleHooks(nullptr);
}

TEST_F(ExplosionTest, ChainsWaitTheirTimeAndCannotLoopInAFrame) {
    RigidBody* target = Box(VuVec(0.0f, 0.0f, 0.0f), 0.5f);
    ExplosionDef* a = GetExplosionDef(EFX_GENERIC_MIN);
    ExplosionDef* b = GetExplosionDef(EFX_GENERIC_MED);
    for (ExplosionDef* d : {a, b}) {
        d->force = 10.0f;
        d->radius = 5.0f;
        d->buildingRadiusMax = 0.0f;
        d->impactType = IMPACT_EXPLOSION_MED;
    }
    // Two that set each other off at once, and one more with a later time.
    a->chainTo = EFX_GENERIC_MED;
    b->chainTo = EFX_GENERIC_MIN;
    a->chainTime = b->chainTime = 0.0f;
    GameFrameTime = 0.1f;
    ExplosionRequest r;
    r.Reset();
    r.position = VuVec(0.0f, 0.0f, 2.0f);
    r.SetType(EFX_GENERIC_MIN);
    r.side = 1;
    DetonateExplosion(&g_explosionRing, &r);
    // At 0.1 a frame this entry runs out on the third pass. Its countdown must go on beside the
    // chain, which uses the same ring.
    g_explosionRing.Push(VuVec(0.0f, 0.0f, 2.0f), 0.25f, EFX_GENERIC_3);
    EXPECT_FLOAT_EQ(PhysBodyOwner(target)->energy, 90.0f);
    for (int frame = 1; frame <= 3; ++frame) {
        // Process is called directly, without the once-a-frame guard, so each call is one pass.
        // The target goes from 90 to 80, 70 and 60.
        g_explosionRing.Process();
        // One link of the chain a frame, however fast they trigger.
        EXPECT_FLOAT_EQ(PhysBodyOwner(target)->energy, 90.0f - 10.0f * (f32)frame) << frame;
        // Each link leaves the ring before it queues the next, so there is at most one link and
        // the later entry waiting.
        EXPECT_LE(g_explosionRing.pending, 2);
    }
    // The later one fired in its own time as well (its type has no impact).
    bool later = false;
    for (const ExplosionRingEntry& e : g_explosionRing.entries) later |= e.inUse && e.type == EFX_GENERIC_3;
    EXPECT_FALSE(later);
}

TEST_F(ExplosionTest, RingOverwritesItsOldestWhenFull) {
    // Eleven pushes into eight slots: the last three take the places of entries 0, 1 and 2, which
    // leaves 3 to 10.
    for (int i = 0; i < EXPLOSION_RING_SIZE + 3; ++i) g_explosionRing.Push(VuVec((f32)i, 0, 0), 10.0f, EFX_BOMB);
    EXPECT_EQ(g_explosionRing.pending, EXPLOSION_RING_SIZE);
    for (const ExplosionRingEntry& e : g_explosionRing.entries) EXPECT_GE(e.position.x, 3.0f);
}

}  // namespace
