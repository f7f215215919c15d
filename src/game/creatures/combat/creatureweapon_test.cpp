#include "game/creatures/combat/creatureweapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "chardef/animinstance.h"
#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/shell/hudhooks.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobjowner.h"

namespace {

using creaturetest::CreatureTest;

struct Shot {
    s32 type;
    VuVec start, direction;
    const void* target;
};
std::vector<Shot> g_shots;
// The events the fake animation has current this frame.
bool g_first = false, g_second = false;
VuMtx g_firstAt, g_secondAt;

// The muzzle events the animation placed this frame, then a shot.
u32 Fire(Creature* c, s32 slot = 0) {
    CreatureEventRecord& first = c->events[EVENT_MISSILEPOS];
    CreatureEventRecord& second = c->events[EVENT_MISSILEPOS2];
    first.matrix = g_firstAt;
    second.matrix = g_secondAt;
    first.stamp = g_first ? g_creatureFrame : g_creatureFrame + 5;
    second.stamp = g_second ? g_creatureFrame : g_creatureFrame + 5;
    return CreatureFireByAnimation(c, slot, 1, 1, 1.0f);
}

class CreatureWeaponTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_shots.clear();
        g_first = g_second = false;
        VxMtxSetTranslation(&g_firstAt, VxVecTemp(1.0f, 2.0f, 0.0f));
        VxMtxSetTranslation(&g_secondAt, VxVecTemp(-1.0f, 2.0f, 0.0f));
        PhysObjWorldOps w{};
        w.projectileFireFrom = [](s32 type, const VuVec* start, const VuVec* dir, u32, const void*, const void* target,
                                  const VuVec*, const VuVec*) {
            g_shots.push_back({type, *start, *dir, target});
            return (u32)g_shots.size();
        };
        PhysObjSetWorldOps(&w);
        def = std::make_unique<CharacterDef>();
        *def = CharacterDef{};
        def->abilities = CREATURE_ABILITY_SHOOT;
        for (int i = 0; i < 2 * CHARACTER_WEAPON_SLOTS; ++i) def->weaponTypes[i] = 6;
        for (f32& s : def->weaponShotScale) s = 1.0f;
        def->animSlots[149] = 7;  // "weapons_fire" plays group 7
    }
    void TearDown() override {
        PhysObjSetWorldOps(nullptr);
        CreatureTest::TearDown();
    }
    // A robot playing its firing animation with weapon 0 loaded.
    Creature* Gunner(u32 clip = 30, f32 delay = 0.0f, f32 reload = 0.0f, f32 fastReload = 0.0f) {
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->characterDef = def.get();
        instance = AnimInstance{};
        instance.current.group = 7;
        c->animInstance = &instance;
        WeaponDef& w = c->weapons[0];
        w.SetDefaults();
        w.SetClipSize(clip);
        w.SetRounds(clip);
        w.SetBulletsPerShot(1);
        w.postFireDelay = delay;
        w.reloadTime = reload;
        w.fastReloadTime = fastReload;
        return c;
    }
    std::unique_ptr<CharacterDef> def;
    AnimInstance instance{};
};

TEST_F(CreatureWeaponTest, RatesClipsAndReloadsFollowTheWeaponOnAFixedFrame) {
    constexpr f32 dt = 0.125f;
    struct Case {
        const char* what;
        u32 clip;
        f32 delay, reload, fastReload;
        int frames;
        size_t shots;
    } cases[] = {
        // A round every other frame: the post-fire delay runs two frames.
        {"delay 0.25", 30, 0.25f, 0.0f, 0.0f, 16, 8},
        // No delay and no reload: a shot every frame.
        {"free", 30, 0.0f, 0.0f, 0.0f, 16, 16},
        // Three rounds, then the empty clip waits out its reload: the first
        // round is back 0.5 s after the last shot, before the fast reload
        // (1.0 s) would fill it whole.
        {"clip 3", 3, 0.125f, 0.5f, 1.0f, 8, 4},
        {"empty", 0, 0.0f, 0.0f, 0.0f, 16, 0},
    };
    g_first = true;
    for (const Case& k : cases) {
        g_shots.clear();
        Creature* c = Gunner(k.clip, k.delay, k.reload, k.fastReload);
        for (int f = 0; f < k.frames; ++f) {
            Fire(c);
            WeaponUpdate(&c->weapons[0], dt);
        }
        EXPECT_EQ(g_shots.size(), k.shots) << k.what;
    }
}

TEST_F(CreatureWeaponTest, NoShotWithoutAbilityEventOrFiringSlot) {
    Creature* c = Gunner();
    EXPECT_EQ(Fire(c), 0u);  // no muzzle event
    g_first = true;
    instance.current.group = 3;  // not a firing animation
    EXPECT_EQ(Fire(c), 0u);
    instance.current.group = 7;
    def->abilities = 0;
    EXPECT_EQ(Fire(c), 0u);
    def->abilities = CREATURE_ABILITY_SHOOT;
    EXPECT_EQ(Fire(c, 4), 0u);  // no such weapon slot
    EXPECT_NE(Fire(c), 0u);
    EXPECT_TRUE(c->flags4 & CREATURE_FIRED);
    EXPECT_EQ(g_shots.size(), 1u);
    // The dug-in kind always counts as charging its shot.
    c->characterKind = KIND_QUILLAX;
    instance.current.group = 3;
    c->weapons[0].fireTimer = 0.0f;
    EXPECT_NE(Fire(c), 0u);
}

TEST_F(CreatureWeaponTest, TwoMuzzleEventsTakeTurns) {
    Creature* c = Gunner();
    g_first = g_second = true;
    for (int i = 0; i < 4; ++i) Fire(c);
    ASSERT_EQ(g_shots.size(), 4u);
    EXPECT_EQ(g_shots[0].start.x, 1.0f);
    EXPECT_EQ(g_shots[1].start.x, -1.0f);
    EXPECT_EQ(g_shots[2].start.x, 1.0f);
    EXPECT_EQ(g_shots[3].start.x, -1.0f);
}

TEST_F(CreatureWeaponTest, LockOnSpreadAndTheCone) {
    Creature* c = Gunner();
    g_first = true;
    // A lock-on record: its first word points at the position, its fifth
    // word's bit 0 marks it valid.
    VxVec ahead = {1.0f, 2.0f, -20.0f};  // straight ahead of the robot
    AimTargetRecord lock{};
    lock.position = &ahead.x;
    lock.flags = AIM_TARGET_VALID;
    c->aimTarget = &lock;
    Fire(c);
    ASSERT_EQ(g_shots.size(), 1u);
    EXPECT_EQ(g_shots[0].target, &lock);
    EXPECT_NEAR(g_shots[0].direction.z, -1.0f, 1e-5f);
    // Off the axis by more than about 45 degrees: the last direction stays;
    // so it does for a lock behind the robot.
    for (VxVec off : {VxVec{21.0f, 2.0f, 0.0f}, VxVec{1.0f, 2.0f, 20.0f}}) {
        ahead = off;
        Fire(c);
        EXPECT_NEAR(g_shots.back().direction.z, -1.0f, 1e-5f);
    }
    // With spread the lock is ignored: no target, a flat direction within
    // spread x 90 degrees of the heading either way.
    c->fireSpread = 0.5f;
    for (int i = 0; i < 20; ++i) Fire(c);
    for (size_t i = 3; i < g_shots.size(); ++i) {
        EXPECT_EQ(g_shots[i].target, nullptr);
        const VuVec& d = g_shots[i].direction;
        const f32 off = std::atan2(std::fabs(d.x), -d.z) * 180.0f / 3.14159265f;
        EXPECT_LE(off, 45.5f) << i;
    }
}

TEST_F(CreatureWeaponTest, RotaryBarrelCirclesTheMuzzle) {
    Creature* c = Gunner();
    g_first = true;
    c->weapons[0].rotaryRadius = 0.5f;
    for (int i = 0; i < 10; ++i) Fire(c);
    ASSERT_EQ(g_shots.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        const VuVec d = g_shots[i].start.Sub(VuVec(1.0f, 2.0f, 0.0f));
        EXPECT_NEAR(d.Length(), 0.5f, 1e-4f) << i;
        for (size_t k = 0; k < i; ++k) EXPECT_GT(g_shots[k].start.Sub(g_shots[i].start).Length(), 0.1f);
    }
}

TEST_F(CreatureWeaponTest, CloseDamageNeverReportsAShot) {
    Creature* c = Gunner();
    g_first = true;
    c->weapons[0].SetCloseDamage(true);
    c->weapons[0].closeDamageRadius = 2.0f;
    VuVec m(0.0f, 1.0f, 0.0f);
    const u32 rounds = c->weapons[0].Rounds();
    EXPECT_EQ(CreatureFireWeapon(c, 0, &m, VuVec(0.0f, 0.0f, -1.0f), nullptr, 1.0f, nullptr, 1, 0, 0, 0), 0u);
    EXPECT_TRUE(g_shots.empty());
    EXPECT_EQ(c->weapons[0].Rounds(), rounds);
}

TEST_F(CreatureWeaponTest, CloseDamageStrikesEachBodyOncePerFiring) {
    GetImpactDef(0)->damage = 5.0f;
    Creature* c = Gunner();
    c->body.physObj.SetSide(1);
    Creature* victim = Make(VuVec(0.0f, 0.0f, -1.5f));
    c->weapons[0].SetCloseDamage(true);
    c->weapons[0].closeDamageRadius = 2.0f;
    c->weapons[0].closeDamageForce = 10.0f;
    CreatureEventRecord& muzzle = c->events[EVENT_MISSILEPOS];
    g_creatureFrame = 40;
    CreatureEventStamp(&muzzle);
    const VuVec dir(0.0f, 0.0f, -1.0f);
    auto strike = [&] {
        victim->body.physObj.lastDamage = 0.0f;
        VuVec m(0.0f, 1.0f, 0.0f);
        CreatureFireWeapon(c, 0, &m, dir, nullptr, 1.0f, nullptr, 1, 0, 0, 0);
        return victim->body.physObj.lastDamage;
    };
    EXPECT_EQ(strike(), 5.0f);
    // The muzzle event goes on into the next frame: the same firing.
    g_creatureFrame = 41;
    CreatureEventStamp(&muzzle);
    EXPECT_EQ(strike(), 0.0f);
    // After a pause the event fires anew and strikes again.
    g_creatureFrame = 45;
    CreatureEventStamp(&muzzle);
    EXPECT_EQ(strike(), 5.0f);
    EXPECT_EQ(c->body.physObj.lastDamage, 0.0f);
    ImpactDefsClear();
}

TEST_F(CreatureWeaponTest, AVehicleFormsShotsTakeTurnsOverItsPlacedMuzzles) {
    Creature* c = Gunner();
    BodyPart part{};
    def->vehicleWeaponPart = &part;
    c->flags |= CREATURE_VEHICLE_FORM;
    c->vehicleMuzzles[0] = VuVec(1.0f, 2.0f, 3.0f);
    c->vehicleMuzzles[1] = VuVec(-1.0f, 2.0f, 3.0f);
    c->vehicleMuzzleCount = 2;  // the model has two barrels
    for (int shot = 0; shot < 4; ++shot) {
        VuVec m(0.0f, 0.0f, 0.0f);
        ASSERT_NE(CreatureFireWeapon(c, 0, &m, VuVec(0.0f, 0.0f, 1.0f), nullptr, 1.0f, nullptr, 1, 0, 0, 0), 0u);
    }
    ASSERT_EQ(g_shots.size(), 4u);
    for (int shot = 0; shot < 4; ++shot) EXPECT_EQ(g_shots[shot].start.x, shot % 2 ? -1.0f : 1.0f) << shot;
    def->vehicleWeaponPart = nullptr;
}

TEST_F(CreatureWeaponTest, TheLockRequestFollowsTheHeldButton) {
    const ShellHudHooks saved = g_shellHud;
    g_shellHud.targetAcquire = [](const VuVec*, const VuVec*, u32, void**, int, int, int, int, int, int) { return 0; };
    Creature* c = Gunner();
    c->padButtons[0] = 0x2, c->padButtons[1] = 0;  // pressed this frame, not held
    CreatureAcquireTarget(c);
    EXPECT_FALSE(c->flags3 & CREATURE_LOCK_REQUEST);
    c->padButtons[0] = 0, c->padButtons[1] = 0x2;  // held from before
    CreatureAcquireTarget(c);
    EXPECT_TRUE(c->flags3 & CREATURE_LOCK_REQUEST);
    g_shellHud = saved;
}

TEST_F(CreatureWeaponTest, FreeAimHeightFollowsTheStickAndStops) {
    Creature* c = Gunner();
    c->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
    g_creatureFreeAimHeight = 0.0f;
    c->padCamera[0] = 1.0f;  // fully up: 50 a second down the aim
    for (int f = 0; f < 6; ++f) CreatureUpdateAimPoint(c);
    EXPECT_NEAR(g_creatureFreeAimHeight, -50.0f * 6 * kDt, 1e-3f);
    for (int f = 0; f < 30; ++f) CreatureUpdateAimPoint(c);
    EXPECT_EQ(g_creatureFreeAimHeight, -CREATURE_FREE_AIM_LIMIT);
    EXPECT_NEAR(c->aimPoint.y, CreatureBodyOrigin(c).y - 20.0f, 1e-4f);
    c->padCamera[0] = -0.4f;  // inside the dead zone
    CreatureUpdateAimPoint(c);
    EXPECT_EQ(g_creatureFreeAimHeight, -CREATURE_FREE_AIM_LIMIT);
    g_creatureFreeAimHeight = 0.0f;
}

}  // namespace
