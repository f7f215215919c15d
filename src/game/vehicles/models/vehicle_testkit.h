#pragma once
// What the wheeled-vehicle tests drive on: a physics scene with the game's
// settings (gravity -14.715, four solver iterations, frames of 1/60 s in
// sub-steps of at most 1/30 s), a flat floor whose top is at y = 0, static
// boxes for walls, and memory for the vehicles' wheel blocks.
#include <memory>
#include <vector>

#include "game/vehicles/models/wheeledvehicle.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace vehicletest {

constexpr f32 kFrame = 1.0f / 60.0f;
constexpr f32 kGravity = -14.715f;
// The unit of the tyres' grip: a friction of 1 decelerates by this.
constexpr f32 kGripUnit = 1.0f / 0.101833f;

inline VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

inline VuVec Position(const WheeledVehicle& v) {
    const VuMtx& t = v.GetChassis()->transform;
    return VuVec(t.m[12], t.m[13], t.m[14]);
}

// The chassis speed and forward speed now (the vehicle's own fields hold
// them as its last update saw them, before that frame's step).
inline f32 Speed(const WheeledVehicle& v) { return v.chassisMass->linearVelocity.Length(); }
inline f32 ForwardSpeed(const WheeledVehicle& v) {
    const VuMtx& t = v.GetChassis()->transform;
    const VuVec& u = v.chassisMass->linearVelocity;
    return u.x * t.m[8] + u.y * t.m[9] + u.z * t.m[10];
}

// A driver's input: active, with the given control flags and steer.
inline DriveInput Driver(u32 controls, f32 steer = 0.0f) {
    DriveInput in;
    in.controlFlags = DRIVE_ACTIVE | controls;
    in.steer = steer;
    return in;
}

}  // namespace vehicletest

class VehicleTest : public RigoKitTest {
protected:
    static constexpr size_t kMemory = 64 * 1024;
    size_t HeapBytes() const override { return 8u << 20; }

    void SetUp() override {
        RigoKitTest::SetUp();
        VxSineTableInit();
        scene = new RigoScene(256);
        ASSERT_NE(scene, nullptr);
        scene->SetIterations(4);
        scene->SetGravity(vehicletest::kGravity);
        RigoSetContactSlop(0.05f);
        floor = AddBox(VuVec(0.0f, -0.5f, 0.0f), VuVec(4000.0f, 0.5f, 4000.0f));
        memory.assign(kMemory, 0);
        cursor = memory.data();  // the blocks are aligned as they are taken
        end = memory.data() + kMemory;
    }
    void TearDown() override {
        for (auto& v : vehicles) v->Release();
        vehicles.clear();
        RigoKitTest::TearDown();
    }

    // A static box of the scene (group 0, the static world's).
    RigidBody* AddBox(const VuVec& centre, const VuVec& half) {
        RigidBody* b = new RigidBody();
        b->SetGeom(new BoxGeom(half.x, half.y, half.z));
        b->SetTransform(vehicletest::At(centre.x, centre.y, centre.z));
        EXPECT_TRUE(scene->AddBody(b));
        return b;
    }

    // A vehicle set up from desc at m (null: the description's placement).
    WheeledVehicle* Make(const WheeledVehicleDesc& desc, const VuMtx* m = nullptr) {
        vehicles.emplace_back(new WheeledVehicle());
        WheeledVehicle* v = vehicles.back().get();
        EXPECT_TRUE(v->Setup(scene, &cursor, end, &desc, m));
        return v;
    }

    // One game frame: the vehicle's update, then the physics step.
    void Frame(WheeledVehicle* v, DriveInput* in) {
        v->Update(vehicletest::kFrame, in);
        scene->Step(vehicletest::kFrame, 1.0f / 30.0f, 2);
    }
    // Frames until done(frame) says so or n have run; the frames run.
    template <typename Done>
    int FramesUntil(WheeledVehicle* v, DriveInput* in, int n, Done done) {
        for (int i = 0; i < n; ++i) {
            Frame(v, in);
            if (done(i)) return i + 1;
        }
        return n;
    }
    void Frames(WheeledVehicle* v, DriveInput* in, int n) {
        FramesUntil(v, in, n, [](int) { return false; });
    }

    RigoScene* scene = nullptr;
    RigidBody* floor = nullptr;
    std::vector<std::unique_ptr<WheeledVehicle>> vehicles;
    std::vector<u8> memory;
    u8* cursor = nullptr;
    u8* end = nullptr;
};
