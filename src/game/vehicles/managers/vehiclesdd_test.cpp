#include "game/vehicles/managers/vehiclesdd.h"

#include <cmath>
#include <vector>

#include "game/shell/worldhooks.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "game/world/records/effectids.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "game/world/shadow_testkit.h"
#include "gameapi/rigosdk/geometries/geom.h"

namespace {

int g_updates = 0, g_draws = 0, g_releases = 0;
void CountUpdate(DDVehicle*) { ++g_updates; }
void CountDraw(DDVehicle*) { ++g_draws; }
void CountRelease(DDVehicle*) { ++g_releases; }

u32 DrivenWheels(const WheeledVehicle& w, u32 first, u32 count) {
    u32 n = 0;
    for (u32 i = first; i < first + count && i < w.wheelCount; ++i)
        if (w.wheels[i]->flags & WHEEL_DRIVEN) ++n;
    return n;
}

}  // namespace

// Every drive type goes through one record: it is built in its slot class,
// switched off and out of the scene, with 1000 energy; switched on it enters
// the scene, is updated and drawn with its callbacks (a ground vehicle rests
// on the floor, an aircraft holds its height, by its pivot above the
// start), and marked for release it is released in the second draw
// pass, its slot free again.
TEST_F(DDVehicleTest, EveryDriveTypeCreatesUpdatesDrawsAndReleasesThroughOneRecord) {
    u32 built = 0;
    for (u32 type = 1; type < DDRIVETYPE_COUNT; ++type) {
        SCOPED_TRACE(g_dDriveTypeNames[type]);
        const bool air = DDriveTypeIsAir(type);
        const f32 x = 40.0f * (f32)type, y = air ? 30.0f : 0.0f;
        const VuMtx at = vehicletest::At(x, y, 0.0f);
        const s32 i = dd->CreateVehicle(type, &at, false);
        ASSERT_GE(i, 0);
        ++built;
        DDVehicle* v = dd->GetVehicle((u32)i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->air != nullptr, air);
        EXPECT_EQ(v->ground != nullptr, !air);
        EXPECT_EQ(v->slotIndex, (u16)i);
        EXPECT_EQ(v->GetDriveType(), type);
        EXPECT_EQ(dd->slots[i].capacity, VehiclesDDClassCapacity(DDriveTypeSlotClass(type)));
        EXPECT_FALSE(v->IsActive());
        EXPECT_FLOAT_EQ(v->GetEnergy(), 1000.0f);
        ASSERT_NE(v->GetBody(), nullptr);
        EXPECT_FALSE(v->GetBody()->flags & BODY_IN_SCENE);
        EXPECT_EQ(v->GetPhysObj()->vehicle, v);
        EXPECT_EQ(PhysBodyOwner(v->GetBody()), v->GetPhysObj());
        if (!air) {
            EXPECT_EQ(v->ground->wheeled.wheelCount, DirectDriveWheelCount(type));
        }

        v->updateCallback = CountUpdate;
        v->drawCallback = CountDraw;
        v->releaseCallback = CountRelease;
        g_updates = g_draws = g_releases = 0;
        v->SetActive(true, false);
        Frames(30);
        EXPECT_TRUE(v->IsActive());
        EXPECT_TRUE(v->GetBody()->flags & BODY_IN_SCENE);
        EXPECT_EQ(g_updates, 30);
        EXPECT_EQ(g_draws, 30);
        const f32* p = v->GetPosition();
        EXPECT_TRUE(std::isfinite(p[1]));
        EXPECT_NEAR(p[0], x, 0.5f);
        if (air) {
            // It holds its height (a tilt-rotor flies on at its least speed,
            // nose tipped about its pivot).
            EXPECT_NEAR(p[1], y + v->air->aircraft.pivotOffset.y + 1.0f, 0.5f);
        } else {
            EXPECT_GT(p[1], 0.0f);  // above the floor
            EXPECT_LT(p[1], 4.0f);
        }

        dd->SetUntargetable((u32)i);
        EXPECT_TRUE(v->GetPhysObj()->IsInert());
        Frame();  // still updated in this frame's process pass, released in its second draw pass
        EXPECT_EQ(g_updates, 31);
        EXPECT_EQ(g_releases, 1);
        EXPECT_EQ(dd->GetVehicle((u32)i), nullptr);
        EXPECT_EQ(dd->activeCount, 0u);
    }
    EXPECT_EQ(built, 52u);
}

// The drive types' own differences that their tables give: the cement
// mixer's six wheels with only the first pair driven, the static sites the
// same as the moving ones, and a new serial for each vehicle.
TEST_F(DDVehicleTest, TypesKeepTheirOwnSetUps) {
    DDVehicle* mixer = Car(DDRIVETYPE_DRONECEMENTMIXER, 0.0f, 0.0f, false);
    ASSERT_NE(mixer, nullptr);
    const WheeledVehicle& w = mixer->ground->wheeled;
    ASSERT_EQ(w.wheelCount, 6);
    EXPECT_EQ(DrivenWheels(w, 0, 2), 2u);
    EXPECT_EQ(DrivenWheels(w, 2, 4), 0u);

    DDVehicle* site = Car(DDRIVETYPE_SAMSITE, 30.0f, 0.0f, false);
    DDVehicle* fixed = Car(DDRIVETYPE_SAMSITE_STATIC, 60.0f, 0.0f, false);
    EXPECT_EQ(site->ground->wheeled.mass, fixed->ground->wheeled.mass);
    EXPECT_EQ(site->ground->skins[DDG_SKIN_BODY], fixed->ground->skins[DDG_SKIN_BODY]);
    EXPECT_NE(site->GetPhysObj()->serial, fixed->GetPhysObj()->serial);
    EXPECT_NE(site->GetPhysObj()->serial, 0u);

    // A robot car draws no body of its own but keeps its wheels and exhausts.
    DDVehicle* robot = Car(DDRIVETYPE_WEXBOLTCAR, 90.0f, 0.0f, false);
    EXPECT_EQ(robot->ground->skins[DDG_SKIN_BODY], nullptr);
    EXPECT_STREQ(robot->ground->skins[DDG_SKIN_WHEEL], "WEXBOLTWHEEL");
    EXPECT_EQ(robot->ground->exhaustCount, 2);
    EXPECT_FLOAT_EQ(robot->ground->exhaustPoints[0].x, -0.4f);
    EXPECT_EQ(robot->ground->sounds[DDG_SND_HORN], SFX_HORN1);
}

// Slots go by class in rising capacity: a large ground type takes only the
// large slots, an ordinary one a ground slot and then a large one; an air
// vehicle would take an air slot, then a ground one.
TEST_F(DDVehicleTest, SlotsAreTakenClassByClass) {
    for (int i = 0; i < 15; ++i) ASSERT_GE(dd->CreateVehicle(DDRIVETYPE_CONVOYTRUCK, &VxMtxIdentity, false), 45);
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_CONVOYTRUCK, &VxMtxIdentity, false), -1);
    for (int i = 0; i < 30; ++i) {
        const s32 s = dd->CreateVehicle(DDRIVETYPE_SALOON, &VxMtxIdentity, false);
        ASSERT_GE(s, 15);
        ASSERT_LT(s, 45);
    }
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_SALOON, &VxMtxIdentity, false), -1);
    dd->SetUntargetable(50);
    dd->Draw2();
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_SALOON, &VxMtxIdentity, false), 50);  // the freed large slot

    const u32 airNeed = VehiclesDDTypeNeed(DDRIVETYPE_HELI);
    EXPECT_LT(airNeed, VehiclesDDTypeNeed(DDRIVETYPE_SALOON));
    EXPECT_LT(VehiclesDDTypeNeed(DDRIVETYPE_SALOON), VehiclesDDTypeNeed(DDRIVETYPE_CONVOYTRUCK));
    EXPECT_EQ(dd->FindSlot(airNeed), 0);
    dd->SetUntargetable(20);
    dd->Draw2();
    DDVehicle taken;
    for (int i = 0; i < 15; ++i) dd->slots[i].vehicle = &taken;  // every air slot in use
    EXPECT_EQ(dd->FindSlot(airNeed), 20);
    for (int i = 0; i < 15; ++i) dd->slots[i].vehicle = nullptr;
}

// Clearing keeps exactly the persistent vehicles, or none.
TEST_F(DDVehicleTest, ClearingKeepsPersistentVehicles) {
    const s32 a = dd->CreateVehicle(DDRIVETYPE_TAXI, &VxMtxIdentity, true);
    dd->CreateVehicle(DDRIVETYPE_VAN, &VxMtxIdentity, false);
    dd->CreateVehicle(DDRIVETYPE_BUS, &VxMtxIdentity, false);
    const s32 d = dd->CreateVehicle(DDRIVETYPE_JEEP, &VxMtxIdentity, true);
    dd->CreateVehicle(DDRIVETYPE_PICKUP, &VxMtxIdentity, false);
    dd->ClearVehicles(true);
    ASSERT_EQ(dd->activeCount, 2u);
    EXPECT_NE(dd->GetVehicle((u32)a), nullptr);
    EXPECT_NE(dd->GetVehicle((u32)d), nullptr);
    dd->ClearVehicles(false);
    EXPECT_EQ(dd->activeCount, 0u);
    EXPECT_EQ(dd->GetVehicle((u32)a), nullptr);
}

// A type, matrix or slot index from data that is out of range or not a
// number is refused and takes no slot.
TEST_F(DDVehicleTest, BadTypesMatricesAndSlotsAreRefused) {
    VuMtx nan = VxMtxIdentity;
    nan.m[12] = NAN;
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_INVALID, &VxMtxIdentity, false), -1);
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_COUNT, &VxMtxIdentity, false), -1);
    EXPECT_EQ(dd->CreateVehicle(0xFFFFFFFFu, &VxMtxIdentity, false), -1);
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_SALOON, &nan, false), -1);
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_SALOON, nullptr, false), -1);
    EXPECT_EQ(dd->activeCount, 0u);
    EXPECT_EQ(dd->GetVehicle(VEHICLES_DD_SLOTS), nullptr);
    dd->SetUntargetable(1000);  // nothing to mark
    // Without a physics world nothing is built, and the slot stays free.
    PhysWorldSet(nullptr);
    EXPECT_EQ(dd->CreateVehicle(DDRIVETYPE_SALOON, &VxMtxIdentity, false), -1);
    EXPECT_EQ(dd->FindSlot(VehiclesDDTypeNeed(DDRIVETYPE_SALOON)), 15);
}

// The record's accessors answer for whichever kind it holds: the wreck flag
// read apart from whether the vehicle is wrecked (not while active), and
// the collision group put on the body's shape for a car and an aircraft
// alike (a group the physics kit has not leaves the shape as it was).
TEST_F(DDVehicleTest, AccessorsAnswerForEitherKind) {
    DDVehicle* car = Car(DDRIVETYPE_TAXI, 0.0f, 0.0f);
    DDVehicle* heli = Car(DDRIVETYPE_HELI, 40.0f, 0.0f);
    ASSERT_TRUE(car && heli);
    auto setWreck = [](DDVehicle* v, bool on) {
        if (v->air) v->air->aircraft.flags2 = on ? (v->air->aircraft.flags2 | AC2_WRECKED) : (v->air->aircraft.flags2 & ~AC2_WRECKED);
        else v->ground->flags = on ? (u8)(v->ground->flags | DDG_WRECK) : (u8)(v->ground->flags & ~DDG_WRECK);
    };
    const struct { bool active, wreckFlag, hasFlag, wrecked; } states[] = {
        {true, false, false, false}, {true, true, true, false}, {false, true, true, true}, {false, false, false, false}};
    for (DDVehicle* v : {car, heli}) {
        SCOPED_TRACE(v->air ? "air" : "ground");
        for (const auto& s : states) {
            v->SetActive(s.active, false);
            setWreck(v, s.wreckFlag);
            EXPECT_EQ(v->IsActive(), s.active);
            EXPECT_EQ(v->HasWreckFlag(), s.hasFlag) << s.active << s.wreckFlag;
            EXPECT_EQ(v->IsWrecked(), s.wrecked) << s.active << s.wreckFlag;
        }
        setWreck(v, false);
        v->SetActive(true, false);
        ASSERT_NE(v->GetBody()->geom, nullptr);
        v->SetCollisionGroup(6);
        EXPECT_EQ(v->GetBody()->geom->group, 6);
        v->SetCollisionGroup(0x40);
        EXPECT_EQ(v->GetBody()->geom->group, 6);
    }
    // The ground-only orders leave an aircraft as it was.
    const VuVec goal(5.0f, 0.0f, 5.0f);
    const u8 flags2 = heli->air->aircraft.flags2;
    heli->SetRouteGoal(&goal);
    heli->RequestStop(true);
    heli->PlayHorn();
    EXPECT_EQ(heli->air->aircraft.flags2, flags2);
    EXPECT_TRUE(heli->IsActive());
    car->RequestStop(true);
    EXPECT_TRUE(car->ground->flags & DDG_STOP_REQUESTED);
}

// A ground vehicle in view whose chassis touches shadow maps casts into
// exactly those for its body and wheels (the caster mask set before them and
// cleared after); with shadow maps off nothing is handed to the casters.
TEST_F(DDVehicleTest, AGroundVehicleCastsIntoTheShadowMapsItsChassisTouches) {
    DDVehicle* car = Car(DDRIVETYPE_TAXI, 0.0f, 20.0f);  // before the default view
    ASSERT_NE(car, nullptr);
    const ShellWorldHooks savedWorld = g_shellWorld;
    ShellWorldHooks w = savedWorld;
    w.bodyBox = [](const RigidBody*, VxVec* lo, VxVec* hi) {
        *lo = VxVec{-1.0f, 0.0f, 19.0f};
        *hi = VxVec{1.0f, 2.0f, 21.0f};
        return 1;
    };
    ShellSetWorldHooks(&w);
    {
        shadowtest::ShadowMapsOn shadows([](VxShadowMapSet*, const VxVec*, const VxVec*) { return 5u; });
        dd->Draw();
        EXPECT_TRUE(car->ground->flags & DDG_VISIBLE);
        EXPECT_EQ(shadows.masks, (std::vector<u32>{5u, 0u}));
        shadows.masks.clear();
        shadowtest::ShadowMapsOn::Enable(false);
        dd->Draw();
        EXPECT_TRUE(shadows.masks.empty());
    }
    ShellSetWorldHooks(&savedWorld);
}
