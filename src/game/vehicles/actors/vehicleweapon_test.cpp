#include "game/vehicles/actors/vehicleweapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/actors/weaponfire.h"
#include "game/world/records/physobjowner.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

struct Launched {
    s32 type;
    VuVec start;
    const void* target;
};
std::vector<Launched> g_launched;

class VehicleWeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        GameFrameTime = 1.0f / 32.0f;
        g_launched.clear();
        PhysObjWorldOps w{};
        w.projectileFireFrom = [](s32 type, const VuVec* start, const VuVec*, u32, const void*, const void* target,
                                  const VuVec*, const VuVec*) {
            g_launched.push_back({type, *start, target});
            return (u32)g_launched.size();
        };
        PhysObjSetWorldOps(&w);
        g_vehicleWeapons.EnterLevel();
    }
    void TearDown() override {
        g_vehicleWeapons.ExitLevel();
        PhysObjSetWorldOps(nullptr);
    }
    // A weapon of a type, loaded, past its start delay, placed at the origin
    // with its aim straight ahead along +Z.
    VehicleWeapon* Ready(s32 type) {
        const s32 slot = g_vehicleWeapons.Alloc(type);
        EXPECT_GE(slot, 0);
        VehicleWeapon* w = g_vehicleWeapons.Get(slot);
        w->weapon.SetClipSize(10);
        w->weapon.SetRounds(10);
        w->startDelayCountdown = 0.0f;
        w->weaponFlags &= ~VWF_SELF_FIRE;
        w->Place(VxMtxIdentity, nullptr, VuVec(0.0f, 0.0f, 0.0f));
        w->gunMatrix = w->worldMount;
        w->aimPoint = w->MountPosition().Add(VuVec(0.0f, 0.0f, 10.0f));
        w->weaponFlags |= VWF_HAS_AIM;
        return w;
    }
};

TEST_F(VehicleWeaponTest, PoolAndSets) {
    EXPECT_EQ(g_vehicleWeapons.Alloc(37), VEHICLE_WEAPON_NONE);  // no such type
    EXPECT_EQ(g_vehicleWeapons.Alloc(-1), VEHICLE_WEAPON_NONE);
    for (int i = 0; i < VEHICLE_WEAPONS; ++i) ASSERT_EQ(g_vehicleWeapons.Alloc(i % VEHICLE_WEAPON_TYPES), i);
    EXPECT_EQ(g_vehicleWeapons.Alloc(0), VEHICLE_WEAPON_NONE);  // full
    VehicleWeapon* a = g_vehicleWeapons.Get(0);
    VehicleWeapon* b = g_vehicleWeapons.Get(36);
    EXPECT_EQ(a->PoolSlot(), 0u);
    EXPECT_EQ(b->FactoryType(), 36);
    // Two weapons made together wait the same 7 s unless randomised.
    EXPECT_EQ(a->startDelayCountdown, 7.0f);
    EXPECT_EQ(g_vehicleWeapons.Get(4)->startDelayCountdown, 7.0f);
    VehicleWeaponSet* set = g_vehicleWeapons.AllocSet();
    ASSERT_NE(set, nullptr);
    set->weapons[0] = a;
    set->weapons[1] = g_vehicleWeapons.Get(4);
    set->RandomiseStartDelays();
    EXPECT_LT(a->startDelayCountdown, 0.8f);
    // Released: their slots are free again and say so.
    set->Release();
    EXPECT_EQ(a->PoolSlot(), VEHICLE_WEAPON_SLOT_NONE);
    EXPECT_EQ(g_vehicleWeapons.Alloc(5), 0);
    EXPECT_EQ(VehicleWeaponTypeFor("weapon_f22", 1), 11);
    EXPECT_EQ(VehicleWeaponTypeFor("WEAPON_NONE", 0), -1);
}

TEST_F(VehicleWeaponTest, AnEmptySlotFiresWeaponZero) {
    VehicleWeapon* w = Ready(6);  // humvee gun: LASERBOLT
    VehicleWeaponSet* set = g_vehicleWeapons.AllocSet();
    set->weapons[0] = w;
    EXPECT_NE(set->Fire(3), 0u);
    ASSERT_EQ(g_launched.size(), 1u);
    EXPECT_EQ(g_launched[0].type, 6);
    EXPECT_EQ(w->weapon.Rounds(), 9u);
    // The fire timer and the clip gate the next shot.
    w->weapon.fireTimer = 0.5f;
    EXPECT_EQ(set->Fire(0), 0u);
    w->weapon.fireTimer = 0.0f;
    w->weapon.SetRounds(0);
    EXPECT_EQ(set->Fire(0), 0u);
    // A wrecked vehicle's weapons are disabled and fire nothing.
    w->weapon.SetRounds(5);
    set->Update(VxMtxIdentity, nullptr, VuVec(0.0f, 0.0f, 0.0f), true);
    EXPECT_EQ(w->Fire(), 0u);
}

TEST_F(VehicleWeaponTest, OutsideTheConeNoRoundIsSpent) {
    VehicleWeapon* w = Ready(6);
    w->aimPoint = w->MountPosition().Add(VuVec(10.0f, 0.0f, 0.0f));  // square to the barrel
    EXPECT_EQ(w->Fire(), 0u);
    EXPECT_EQ(w->weapon.Rounds(), 10u);
    EXPECT_TRUE(g_launched.empty());
}

TEST_F(VehicleWeaponTest, TwoMuzzlesOneRound) {
    for (s32 type : {14, 15, 19}) {
        g_launched.clear();
        VehicleWeapon* w = Ready(type);
        EXPECT_NE(w->Fire(), 0u) << type;
        EXPECT_EQ(g_launched.size(), 2u) << type;
        EXPECT_EQ(w->weapon.Rounds(), 9u) << type;
        ASSERT_EQ(g_launched.size(), 2u);
        EXPECT_EQ(g_launched[0].start.x, -g_launched[1].start.x) << type;
    }
}

TEST_F(VehicleWeaponTest, SamSiteTubesFormItsGrid) {
    VehicleWeapon* w = Ready(8);
    std::set<int> xs, ys;
    for (int i = 0; i < 400; ++i) {
        w->weapon.SetRounds(10);
        w->weapon.fireTimer = 0.0f;
        g_launched.clear();
        ASSERT_NE(w->Fire(), 0u);
        const VuVec p = g_launched[0].start.Sub(w->MountPosition());
        const f32 k = (1.65f - p.x) / 0.4125f;
        EXPECT_NEAR(k, std::round(k), 1e-3f);
        xs.insert((int)std::lround(k));
        ys.insert((int)std::lround((1.2f - p.y) / 0.5f));
    }
    EXPECT_EQ(xs, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ys, (std::set<int>{0, 1, 2}));
}

TEST_F(VehicleWeaponTest, TurretStopsAtItsYawLimit) {
    for (u32 mode : {0u, 1u}) {
        VehicleWeapon* w = Ready(10);  // the jet's gun: no yaw at all
        w->yaw.limitAbove = w->yaw.limitBelow = 4000;
        w->targetRow.turningMode = mode;
        int frames = 0;
        for (; frames < 200 && w->yaw.angle < 3984; ++frames) w->Steer(0, 12000);
        if (mode == 1) {
            EXPECT_EQ(frames, 1);  // direct: there at once
            EXPECT_EQ(w->yaw.angle, 4000);
        } else {
            EXPECT_GT(frames, 10);  // smooth: it slows into the limit
        }
        for (int f = 0; f < 100; ++f) w->Steer(0, 12000);
        // Never past the limit; the smooth channel's whole steps run out a
        // hair (under 0.1 degree) before it.
        EXPECT_LE(w->yaw.angle, 4000) << mode;
        EXPECT_GE(w->yaw.angle, 3984) << mode;
    }
}

TEST_F(VehicleWeaponTest, EachTypeTurnsWithinItsRowsLimits) {
    struct Case {
        s32 type;
        s32 pitchUp, pitchDown, yaw, top;
    } cases[] = {
        {0, 5461, 1092, 32768, 5461},   // tank
        {8, 6734, 1092, 32768, 9100},   // SAM site
        {9, 13653, 0, 32768, 5461},     // artillery
        {10, 182, 32768, 0, 5461},      // the jet's gun: yaw fixed
        {20, 5461, 5461, 5461, 5461},   // the helicopter's gun: every limit 30 degrees
        {22, 5461, 5461, 5461, 5461},
        {23, 32768, 32768, 32768, 5461},
        {32, 65536, 65536, 65536, 65536},
    };
    for (const Case& k : cases) {
        VehicleWeapon* w = Ready(k.type);
        EXPECT_EQ(w->pitch.limitAbove, k.pitchUp) << k.type;
        EXPECT_EQ(w->pitch.limitBelow, k.pitchDown) << k.type;
        EXPECT_EQ(w->yaw.limitAbove, k.yaw) << k.type;
        EXPECT_EQ(w->yaw.limitBelow, k.yaw) << k.type;
        EXPECT_EQ(w->yaw.topSpeed, k.top) << k.type;
    }
}

TEST_F(VehicleWeaponTest, FiringHelpersPickTheTypeAndTheTarget) {
    WeaponDef w{};
    w.SetDefaults();
    int target = 0;
    const VuVec at(0.0f, 0.0f, 0.0f), dir(0.0f, 0.0f, 1.0f);
    // The copy's own projectile wins; the target goes with a single one.
    w.projectile = 13;
    EXPECT_NE(WeaponFireProjectile(&w, 6, at, dir, 2, &target, 1.0f, 1.0f, nullptr, nullptr, 1, 0, 0.0f), 0u);
    w.projectile = WEAPON_PROJECTILE_NONE;
    EXPECT_NE(WeaponFireProjectile(&w, 6, at, dir, 2, &target, 1.0f, 1.0f, nullptr, nullptr, 3, 0, 0.0f), 0u);
    ASSERT_EQ(g_launched.size(), 4u);
    EXPECT_EQ(g_launched[0].type, 13);
    EXPECT_EQ(g_launched[0].target, &target);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(g_launched[i].type, 6);
        EXPECT_EQ(g_launched[i].target, nullptr);
    }
    // Nothing for no type, or for a start that is no number.
    EXPECT_EQ(WeaponFireProjectile(&w, WEAPON_PROJECTILE_NONE, at, dir, 2, nullptr, 1, 1, nullptr, nullptr, 1, 0, 0), 0u);
    EXPECT_EQ(WeaponFireProjectile(&w, 6, VuVec(NAN, 0, 0), dir, 2, nullptr, 1, 1, nullptr, nullptr, 1, 0, 0), 0u);
    // Without a projectile manager nothing flies.
    PhysObjSetWorldOps(nullptr);
    EXPECT_EQ(WeaponFireProjectile(&w, 6, at, dir, 2, nullptr, 1, 1, nullptr, nullptr, 1, 0, 0), 0u);
}

TEST_F(VehicleWeaponTest, TheMagGunDrawsFadingTracerLines) {
    VxRndrLightningReset();
    VehicleWeapon* w = Ready(36);
    const u32 before = w->weapon.Rounds();
    EXPECT_EQ(w->Fire(), 0u);  // lines only, no projectile
    EXPECT_TRUE(g_launched.empty());
    EXPECT_EQ(w->weapon.Rounds(), before - 1);
    s32 count = 0, previous = 0;
    g_vehicleWeapons.DrawTracers();
    const VxLightningBolt* bolts = VxRndrLightningBolts(&count, &previous);
    ASSERT_EQ(count, 2);  // each line twice
    EXPECT_EQ(bolts[0].type, 1);
    EXPECT_EQ(bolts[0].colour >> 24, 0u);  // age 0: not yet faded in
    // The line ends once its age reaches its duration (at most 0.5 s).
    int frames = 0;
    while (g_vehicleWeapons.tracers[0].inUse && frames < 100) {
        g_vehicleWeapons.DrawTracers();
        ++frames;
    }
    EXPECT_FALSE(g_vehicleWeapons.tracers[0].inUse);
    EXPECT_LE(frames, 17);
}

// The weapon whose slot has the pool's turn asks the target manager for its
// lock with its position, its mount's forward, its row copy and its two
// masks (the artillery apart), and takes back whatever record it is given:
// the one it held, a new one, or none once the manager gave it back.
struct LockAsk {
    VuVec position, aim;
    f32 range;
    u32 first, second;
    int artillery;
    void* held;
};
std::vector<LockAsk> g_asks;
AimTargetRecord g_locked;
void* g_answer;

TEST_F(VehicleWeaponTest, ThePoolsTurnAsksForALockWithTheWeaponsRowAndMasks) {
    const ShellHudHooks before = g_shellHud;
    ShellHudHooks h = g_shellHud;
    h.targetLockForWeapon = [](const VuVec* at, const VuVec* aim, const f32 row[7], u32 first, u32 second,
                               int artillery, void** target) -> int {
        g_asks.push_back({*at, *aim, row[0], first, second, artillery, *target});
        *target = g_answer;
        return g_answer ? 1 : 0;
    };
    ShellSetHudHooks(&h);
    const f32 position[3] = {4.0f, 0.0f, 9.0f};
    g_locked.position = position;
    struct Case {
        s32 type;
        u32 first, second;
        int artillery;
    };
    for (const Case& c : {Case{0, 0x04, 0x12, 0}, Case{9, 0x05, 0x1A, 1}}) {
        g_vehicleWeapons.cursor = -1;
        VehicleWeapon* w = Ready(c.type);
        g_asks.clear();
        w->weaponFlags &= ~VWF_HAS_AIM;
        g_vehicleWeapons.cursor = (s32)w->PoolSlot();
        g_answer = &g_locked;
        w->Place(VxMtxIdentity, nullptr, VuVec(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(g_asks.size(), 1u) << c.type;
        const LockAsk& a = g_asks[0];
        EXPECT_EQ(a.first, c.first) << c.type;
        EXPECT_EQ(a.second, c.second) << c.type;
        EXPECT_EQ(a.artillery, c.artillery) << c.type;
        EXPECT_FLOAT_EQ(a.range, w->targetRow.range) << c.type;
        EXPECT_FLOAT_EQ(a.aim.z, 1.0f) << c.type;
        EXPECT_EQ(a.held, nullptr) << c.type;
        EXPECT_EQ(w->target, &g_locked) << c.type;
        EXPECT_TRUE(w->weaponFlags & VWF_HAS_AIM) << c.type;
        EXPECT_FLOAT_EQ(w->aimPoint.x, 4.0f) << c.type;
        // Next turn it hands in what it holds; the manager lets it go.
        g_answer = nullptr;
        w->Place(VxMtxIdentity, nullptr, VuVec(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(g_asks.size(), 2u) << c.type;
        EXPECT_EQ(g_asks[1].held, &g_locked) << c.type;
        EXPECT_EQ(w->target, nullptr) << c.type;
        EXPECT_FALSE(w->weaponFlags & VWF_HAS_AIM) << c.type;
        // Not its turn: no question.
        g_vehicleWeapons.cursor = -1;
        w->Place(VxMtxIdentity, nullptr, VuVec(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(g_asks.size(), 2u) << c.type;
    }
    ShellSetHudHooks(&before);
}

}  // namespace
