#pragma once
// What the direct-drive tests stand on: the wheeled-vehicle kit's scene
// published as the level's physics world, the game's frame time at 1/60 s,
// a direct-drive module over a heap block of the test's own, and fakes of
// the world services the vehicles call (quick-cast adds, explosions) that
// record what they were asked.
#include <vector>

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/vehworld.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/vehicles/models/vehicle_testkit.h"
#include "game/world/records/physobjowner.h"
#include "game/world/state/physworld.h"

namespace ddtest {

struct QuickCastAdd {
    VxVec position;
    f32 radius;
    u32 pool, kind, flag;
    RigidBody* owner;
};
inline std::vector<QuickCastAdd> g_adds;
inline std::vector<VehExplosion> g_explosions;
inline int g_blasts = 0;

}  // namespace ddtest

class DDVehicleTest : public VehicleTest {
protected:
    size_t HeapBytes() const override { return 32u << 20; }

    void SetUp() override {
        VehicleTest::SetUp();
        PhysWorldSet(scene);
        GameFrameTime = vehicletest::kFrame;
        FrameTime256 = (s32)(vehicletest::kFrame * 256.0f);
        DDGroundBoostLockReset();
        heap.assign(4u << 20, 0);
        heapCursor = heap.data();
        heapEnd = heap.data() + heap.size();
        dd = new (moduleMemory) Vehicles_DD(&heapCursor, &heapEnd);
        ddtest::g_adds.clear();
        ddtest::g_explosions.clear();
        ddtest::g_blasts = 0;
        PhysObjWorldOps w = {};
        w.quickCastAdd = [](const VxVec* p, f32 r, u32 pool, u32 kind, RigidBody* owner, u32 flag) {
            ddtest::g_adds.push_back({*p, r, pool, kind, flag, owner});
        };
        PhysObjSetWorldOps(&w);
        VehWorldOps ops = {};
        ops.detonate = [](const VehExplosion* e) { ddtest::g_explosions.push_back(*e); };
        ops.blastApply = [](const PhysBlast*) { ++ddtest::g_blasts; };
        VehWorldSetOps(&ops);
    }
    void TearDown() override {
        dd->ClearVehicles(false);
        dd->~Vehicles_DD();
        PhysObjSetWorldOps(nullptr);
        VehWorldSetOps(nullptr);
        PhysWorldSet(nullptr);
        g_gameState.player = nullptr;
        VehicleTest::TearDown();
    }

    // A vehicle of type at (x, 0, z), switched on; its record.
    DDVehicle* Car(u32 type, f32 x = 0.0f, f32 z = 0.0f, bool on = true, bool player = false) {
        const VuMtx at = vehicletest::At(x, 0.0f, z);
        const s32 i = dd->CreateVehicle(type, &at, false);
        EXPECT_GE(i, 0) << g_dDriveTypeNames[type];
        if (i < 0) return nullptr;
        DDVehicle* v = dd->GetVehicle((u32)i);
        if (on) v->SetActive(true, player);
        return v;
    }
    // One game frame: the module's update, the physics step, the second
    // draw pass.
    void Frame() {
        dd->Process(nullptr, nullptr);
        scene->Step(vehicletest::kFrame, 1.0f / 30.0f, 2);
        dd->Draw();
        dd->Draw2();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    alignas(16) u8 moduleMemory[sizeof(Vehicles_DD)];
    Vehicles_DD* dd = nullptr;
    std::vector<u8> heap;
    u8* heapCursor = nullptr;
    u8* heapEnd = nullptr;
};
