// The sample level's physics: its own file because the physics kit and the
// renderer each name a scene-object handle of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "platform/os/osfile.h"
#include "tools/mkdata_testkit.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vxcore/vxasan.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

// The sample data written to a folder and its level scene loaded on the
// headless device.
class MkDataPhysics : public SampleFolderTest {
protected:
    MkDataPhysics() : SampleFolderTest("mkdata_physics_") {}
};

// The level's static world as the scene manager builds it from the loaded
// scene: boxes dropped over the ground rest on it, and one thrown at the
// brick building's wall (its face at x -14) stops there.
TEST_F(MkDataPhysics, TheLevelsGroundAndBuildingsHoldBodies) {
    VxScene* scene = VxSceneLoadNamed("levels\\sample\\sample.gsc", &arena_.cursor, arena_.End());
    ASSERT_NE(scene, nullptr);
    const void *terrain = nullptr, *physics = nullptr, *image = nullptr;
    u32 size = 0;
    ASSERT_EQ(VxSceneGetPhysics(scene, &terrain, &physics, &image, &size), 1);
    const size_t heapBytes = 1u << 20;
    u8* heap = static_cast<u8*>(OsLowMemReserve(heapBytes));
    ASSERT_NE(heap, nullptr);
    VxPtr32<u8> cursor = heap, end = heap + heapBytes;
    ASSERT_EQ(RigoHeapInit(&cursor, &end), 0);
    RigoScene* world = new RigoScene(32);
    world->SetGravity(-9.81f);
    world->LoadScene(RigoSceneSource{static_cast<const KdTerrainRecord*>(terrain),
                                     static_cast<const RigoPhysicsBlock*>(physics), image, size, scene});
    ASSERT_NE(world->GetStaticWorld(), nullptr);
    EXPECT_EQ(world->GetStaticWorld()->count, 4);  // the ground and three buildings
    auto drop = [&](f32 x, f32 y, f32 z) {
        RigidBody* b = RigidBody::CreateBox(10.0f, VuVec(0.5f, 0.5f, 0.5f));
        VuMtx m = VxMtxIdentity;
        VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
        b->SetTransform(m);
        EXPECT_TRUE(world->AddBody(b));
        return b;
    };
    RigidBody* dropped = drop(0, 4, 0);
    RigidBody* high = drop(40, 20, -40);
    RigidBody* thrown = drop(-10, 0.6f, 38);
    thrown->mass->linearVelocity = VuVec(-6.0f, 0.0f, 0.0f);
    for (int i = 0; i < 400; ++i) world->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    for (RigidBody* b : {dropped, high, thrown}) EXPECT_NEAR(b->GetTransform().m[13], 0.5f, 0.1f);
    EXPECT_NEAR(high->GetTransform().m[12], 40.0f, 0.5f);
    EXPECT_GT(thrown->GetTransform().m[12], -13.6f);
    EXPECT_LT(thrown->GetTransform().m[12], -11.0f);
    VX_UNPOISON(heap, heapBytes);
    OsLowMemRelease(heap, heapBytes);
    VxSceneFree(scene);
}

}  // namespace
