#pragma once
// Shared by the creature tests: the shell as the program starts, a physics
// scene on a kit heap of its own whose ground is a static slab at y = 0, and creatures made the way creation
// makes them (a body of the given size, the default energy and maximum).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturemove.h"
#include "game/shell/gametime.h"
#include "game/shell/shell_testkit.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxmath/vxtrig.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "game/vehicles/actors/ddvehicle_testkit.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidmass.h"

namespace creaturetest {

class CreatureTest : public ::testing::Test {
protected:
    static constexpr f32 kDt = 1.0f / 30.0f;

    void SetUp() override {
        shelltest::ResetShellState();
        VxSineTableInit();
        kit_ = static_cast<u8*>(OsLowMemReserve(kKitHeap));
        ASSERT_NE(kit_, nullptr);
        kitCursor_ = kit_;
        kitEnd_ = kit_ + kKitHeap;
        ASSERT_EQ(RigoHeapInit(&kitCursor_, &kitEnd_), 0);
        scene = new RigoScene(64);
        PhysWorldSet(scene);
        RigidBody* ground = new RigidBody(nullptr, new BoxGeom(50.0f, 1.0f, 50.0f));
        VuMtx m;
        VxMtxSetTranslation(&m, VxVecTemp(0.0f, -1.0f, 0.0f));
        ground->SetTransform(m);
        ASSERT_TRUE(scene->AddBody(ground));
        GameFrameTime = kDt;
        SeekConstantsUpdate();
        g_creatureSetState = nullptr;
    }

    void TearDown() override {
        for (auto& c : creatures) c->body.RemoveFromScene();
        creatures.clear();
        PhysWorldSet(nullptr);
        VX_UNPOISON(kit_, kKitHeap);
        OsLowMemRelease(kit_, kKitHeap);
    }

    // A robot standing at p, in the scene.
    Creature* Make(VuVec p, f32 radius = 1.0f, f32 height = 1.0f, f32 energy = 1000.0f) {
        creatures.push_back(std::make_unique<Creature>());
        Creature* c = creatures.back().get();
        c->body.Init(c, 100.0f, radius, height);
        c->body.PlaceAt(p, 0);
        c->body.AddToScene(scene);
        c->maxEnergy = energy;
        CreatureSetEnergyAllForms(c, energy);
        return c;
    }

    // One frame of the movement step as the creature update runs it.
    void Frame(Creature* c, f32 driveScale = 1.0f) {
        VuVec d;
        CreatureIntegrateVelocity(c, &d, driveScale, 1.0f);
        c->body.displacement = d;
        c->body.Step(scene, kDt);
        CreatureUpdateGroundStatus(c);
        CreatureUpdateFallTimer(c);
        CreatureUpdateImpulseEnd(c);
        scene->Step(kDt, kDt, 1);
    }

    static constexpr size_t kKitHeap = 16u << 20;
    u8* kit_ = nullptr;
    VxPtr32<u8> kitCursor_, kitEnd_;
    RigoScene* scene = nullptr;
    std::vector<std::unique_ptr<Creature>> creatures;
};

// A robot with a vehicle form whose vehicle has a body and record of its own.
class CreatureFormTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        robot = Make(VuVec(0.0f, 0.0f, 0.0f));
        carBody = RigidBody::CreateBox(500.0f, VuVec(1.0f, 0.5f, 2.0f));
        VuMtx m;
        VxMtxSetTranslation(&m, VxVecTemp(10.0f, 0.5f, 0.0f));
        carBody->SetTransform(m);
        carBody->mass->linearVelocity = VuVec(3.0f, 0.0f, 4.0f);
        carRecord.Init(carBody, PHYSOBJ_KIND_VEHICLE_FORM, 217, "CAR");
        carRecord.SetEnergySide(400.0f, 2);
        carVehicle.Bind(carBody);
        form.vehicle = &car;
        robot->vehicleForm1 = &form;
        robot->flags |= CREATURE_HAS_VEHICLE_FORM;
    }
    void TearDown() override {
        delete carBody;
        CreatureTest::TearDown();
    }
    Creature* robot = nullptr;
    RigidBody* carBody = nullptr;
    TestVehicle carVehicle;
    PhysObj& carRecord = carVehicle.record;
    DDVehicle& car = carVehicle.vehicle;
    VehicleForm form;
};

}  // namespace creaturetest
