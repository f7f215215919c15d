// The weapon sets by kind: what each kind holds and where its weapons are
// mounted, a set taken from the pool, a set a vehicle carries and gives
// back with its release, and what the vehicle's update and draw do with
// its weapons: placed on it with its motion, stopped by its wreck, their
// turret bones drawn turned with their aim.
#include "game/vehicles/actors/vehicleweaponsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/renderhooks.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/actors/vehicleweaponscreate.h"
#include "game/world/records/physobjowner.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// A level whose one scene holds the turret bones (a bone's handle is its
// name), and the bone draws the renderer is asked for.
struct Drawn {
    std::string bone;
    VuMtx matrix;
};
std::vector<Drawn> g_drawn;

struct BoneLevel {
    ShellRenderHooks saved = g_shellRender;
    explicit BoneLevel(bool withBones) {
        g_drawn.clear();
        ShellRenderHooks r = g_shellRender;
        r.specialFindFlags = withBones ? FindBone : nullptr;
        r.specialDraw = [](ShellSpecial s, const VuMtx* m) {
            g_drawn.push_back({*static_cast<const char* const*>(s), *m});
            return 1;
        };
        g_shellRender = r;
        LevelScenesClear();
        LevelScenesAdd(reinterpret_cast<VxScene*>(&g_drawn));
        g_vehicleWeapons.EnterLevel();
    }
    ~BoneLevel() {
        LevelScenesClear();
        g_shellRender = saved;
    }
    static ShellSpecial FindBone(VxScene*, const char* name, u32) {
        for (const char* const& bone : kVehicleWeaponBoneNames)
            if (VxStrICmp(bone, name) == 0) return &bone;
        return nullptr;
    }
};

VuVec RowOf(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

class VehicleWeaponSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        GameFrameTime = 1.0f / 32.0f;
        g_vehicleWeapons.EnterLevel();
        VehicleWeaponSetsForget();
    }
    void TearDown() override {
        VehicleWeaponSetsForget();
        g_vehicleWeapons.ExitLevel();
    }
    static u32 Count(const VehicleWeaponSet& s) {
        u32 n = 0;
        for (const VehicleWeapon* w : s.weapons) n += w != nullptr;
        return n;
    }
};

}  // namespace

TEST_F(VehicleWeaponSetTest, EachKindHoldsItsWeaponsAtTheirMounts) {
    const struct {
        s32 kind;
        u32 count;
        s32 firstType, lastType;
        f32 lastX, lastZ;  // the last weapon's mount, for the set-ups that mount their own
    } cases[] = {
        {3, 1, 3, 3, 0, 0},      {10, 2, 10, 11, 0, 0},    {13, 2, 12, 13, 0, 0},       {15, 1, 23, 23, 0, 0},
        {16, 4, 24, 27, -3, 1.5f}, {17, 4, 28, 29, -3, 1.25f}, {18, 4, 30, 31, -6.2f, 0}, {23, 1, 35, 35, 0, 0},
        {24, 0, -1, -1, 0, 0},   {-1, 0, -1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        VehicleWeaponSet set{};
        EXPECT_EQ(VehicleWeaponSetBuild(&set, c.kind), c.count) << c.kind;
        ASSERT_EQ(Count(set), c.count) << c.kind;
        if (c.count) {
            EXPECT_EQ(set.weapons[0]->FactoryType(), c.firstType) << c.kind;
            const VehicleWeapon* last = set.weapons[c.count - 1];
            EXPECT_EQ(last->FactoryType(), c.lastType) << c.kind;
            if (c.kind >= 16 && c.kind <= 18) {  // the set-ups with mounts of their own
                EXPECT_EQ(last->mountMatrix.m[12], c.lastX) << c.kind;
                EXPECT_EQ(last->mountMatrix.m[14], c.lastZ) << c.kind;
            }
        }
        set.Release();
    }
}

TEST_F(VehicleWeaponSetTest, ACarriedSetGoesBackWithItsVehiclesRelease) {
    EXPECT_EQ(VehicleWeaponSetTake(&g_vehicleWeapons, -1), nullptr);
    DDVehicle car;
    VehicleWeaponSet* set = VehicleWeaponSetAttach(&g_vehicleWeapons, &car, 19);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->inUse);
    EXPECT_EQ(Count(*set), 1u);
    EXPECT_EQ(VehicleWeaponSetOf(&car), set);
    EXPECT_EQ(VehicleWeaponSetAttach(&g_vehicleWeapons, &car, 19), nullptr);  // one set a vehicle
    ASSERT_NE(car.releaseCallback, nullptr);
    car.releaseCallback(&car);
    EXPECT_FALSE(set->inUse);
    EXPECT_EQ(VehicleWeaponSetOf(&car), nullptr);
    EXPECT_EQ(car.updateCallback, nullptr);
}

TEST_F(VehicleWeaponSetTest, TurretBonesAreDrawnTurnedWithTheirWeapon) {
    // The kind's weapon, turned a quarter turn left and pitched up, on a
    // vehicle at (10, 0, 5): its bones as (base, turret, gun), and how far
    // the gun bone sits out along the barrel.
    const struct {
        s32 kind;
        std::vector<std::string> bones;
        f32 barrel;
    } cases[] = {
        {0, {"TankBase", "TankTurret", "TankGun"}, 1.357f},
        {1, {"ShilkaTurret", "ShilkaGun"}, 1.357f},
        {4, {"jeepWeaponBase", "jeepWeaponGun"}, 0.0f},
        {8, {"SamsitePivot", "SamsiteLauncher"}, -1.0f},  // moved up and back: checked apart
        {9, {"TankTurret", "TankGun"}, 0.0f},
        {20, {}, 0.0f},  // an AA gun's rows name no bones
        {10, {}, 0.0f},  // a jet's gun has no bones
    };
    for (const auto& c : cases) {
        BoneLevel level(true);
        DDVehicle car;
        VehicleWeaponSet* set = VehicleWeaponSetAttach(&g_vehicleWeapons, &car, c.kind);
        ASSERT_NE(set, nullptr) << c.kind;
        ASSERT_NE(car.drawCallback, nullptr) << c.kind;
        VehicleWeapon* w = set->weapons[0];
        w->yaw.angle = 16384;
        w->pitch.angle = 2000;
        VuMtx at = VxMtxIdentity;
        at.SetTrans(VxVec{10.0f, 0.0f, 5.0f});
        w->Place(at, nullptr, VuVec(0.0f, 0.0f, 0.0f));  // still in its start delay: the angles stay
        car.drawCallback(&car);
        ASSERT_EQ(g_drawn.size(), c.bones.size()) << c.kind;
        for (size_t i = 0; i < c.bones.size(); ++i) EXPECT_EQ(g_drawn[i].bone, c.bones[i]) << c.kind;
        if (c.bones.empty()) {
            car.releaseCallback(&car);
            continue;
        }
        const VuMtx& base = g_drawn.size() == 3 ? g_drawn[0].matrix : w->worldMount;
        const VuMtx& turret = g_drawn[g_drawn.size() - 2].matrix;
        const VuMtx& gun = g_drawn.back().matrix;
        // A three-bone gun's base stays with the mount.
        EXPECT_NEAR(RowOf(base, 2).z, 1.0f, 1e-4f) << c.kind;
        EXPECT_NEAR(base.m[12], 10.0f + w->mountMatrix.m[12], 1e-4f) << c.kind;
        // The turret faces along x, level; the gun pitched up out of it.
        EXPECT_NEAR(std::fabs(RowOf(turret, 2).x), 1.0f, 1e-4f) << c.kind;
        EXPECT_NEAR(RowOf(turret, 2).y, 0.0f, 1e-4f) << c.kind;
        EXPECT_GT(std::fabs(RowOf(gun, 2).y), 0.15f) << c.kind;
        const VuVec out = VuVec(gun.m[12], gun.m[13], gun.m[14]).Sub(VuVec(turret.m[12], turret.m[13], turret.m[14]));
        if (c.barrel >= 0.0f) EXPECT_NEAR(out.Length(), c.barrel, 1e-3f) << c.kind;
        else EXPECT_NEAR(out.Length(), std::hypot(1.842f, 0.881f), 1e-3f) << c.kind;
        car.releaseCallback(&car);
        EXPECT_EQ(car.drawCallback, nullptr) << c.kind;
    }
    // A level without the bones draws none of them.
    BoneLevel bare(false);
    DDVehicle tank;
    VehicleWeaponSetAttach(&g_vehicleWeapons, &tank, 0);
    tank.drawCallback(&tank);
    EXPECT_TRUE(g_drawn.empty());
    tank.releaseCallback(&tank);
}

TEST_F(VehicleWeaponSetTest, ArmedVehiclesPlaceTheirWeaponsWithTheirMotionAndStopThemWhenWrecked) {
    // Both ways of arming a vehicle: a carried set by kind and a set by
    // set-up index (a drone's). The tank's gun, ready, on a car driving
    // along +z far from the origin.
    for (const bool carried : {true, false}) {
        g_vehicleWeapons.EnterLevel();
        // The body and its mass live here, outside the physics kit's heap.
        RigidMass mass(1000.0f, VxVec{1.0f, 0.5f, 2.0f});
        RigidBody body(&mass, nullptr);
        VuMtx at = VxMtxIdentity;
        at.SetTrans(VxVec{300.0f, 2.0f, -400.0f});
        body.SetTransform(at);
        mass.linearVelocity = VuVec(0.0f, 0.0f, 12.0f);
        TestVehicle v(&body);
        v.SetActive(true);
        VehicleWeaponSet* set = carried ? VehicleWeaponSetAttach(&g_vehicleWeapons, &v.vehicle, 0)
                                        : VehicleWeaponsCreate(&g_vehicleWeapons, &v.vehicle, 0);
        ASSERT_NE(set, nullptr) << carried;
        VehicleWeapon* w = set->weapons[0];
        w->startDelayCountdown = 0.0f;
        w->weapon.SetClipSize(10);
        w->weapon.SetRounds(10);
        w->typeAndFree |= VW_TYPE_FREE_FIRE;
        std::vector<VuVec> anchors;
        PhysObjWorldOps ops{};
        static std::vector<VuVec>* s_anchors;
        s_anchors = &anchors;
        ops.projectileFireFrom = [](s32, const VuVec*, const VuVec*, u32, const void*, const void*, const VuVec* anchor,
                                    const VuVec*) {
            s_anchors->push_back(anchor ? *anchor : VuVec(-1.0f, -1.0f, -1.0f));
            return 1u;
        };
        PhysObjSetWorldOps(&ops);
        v.vehicle.updateCallback(&v.vehicle);
        // On the vehicle: the mount one up from the body's place.
        EXPECT_NEAR(w->MountPosition().x, 300.0f, 1e-3f) << carried;
        EXPECT_NEAR(w->MountPosition().y, 3.0f, 1e-3f) << carried;
        w->aimPoint = w->MountPosition().Add(VuVec(0.0f, 0.0f, 20.0f));
        w->weaponFlags |= VWF_HAS_AIM;
        EXPECT_NE(set->Fire(0), 0u) << carried;
        // The shot carries the vehicle's motion, not its place.
        ASSERT_EQ(anchors.size(), 1u) << carried;
        EXPECT_NEAR(anchors[0].z, 12.0f, 1e-4f) << carried;
        EXPECT_NEAR(anchors[0].x, 0.0f, 1e-4f) << carried;
        // Wrecked, still driven: the gun is disabled and fires nothing.
        v.SetWrecked(true);
        v.vehicle.updateCallback(&v.vehicle);
        EXPECT_TRUE(w->weaponFlags & VWF_DISABLED) << carried;
        EXPECT_EQ(set->Fire(0), 0u) << carried;
        EXPECT_EQ(anchors.size(), 1u) << carried;
        v.vehicle.releaseCallback(&v.vehicle);
        PhysObjSetWorldOps(nullptr);
        body.mass = nullptr;
    }
}
