#include "gameapi/rigosdk/engine/rigoscenewrite.h"

#include <cstdint>
#include <cstring>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

// A written block laid into low memory with its pointer words resolved, as
// the renderer's loader leaves it in a scene image.
struct PlacedBlock {
    static constexpr size_t kSize = 64 * 1024;
    explicit PlacedBlock(const RigoPhysicsBytes& w) {
        base = static_cast<u8*>(OsLowMemReserve(kSize));
        std::memset(base, 0, kSize);
        std::memcpy(base, w.bytes.data(), w.bytes.size());
        for (const auto& s : w.slots) {
            const u32 word = (u32)(uintptr_t)(base + s.second);
            std::memcpy(base + s.first, &word, 4);
        }
    }
    ~PlacedBlock() { OsLowMemRelease(base, kSize); }
    RigoSceneSource Source() const {
        return RigoSceneSource{nullptr, reinterpret_cast<const RigoPhysicsBlock*>(base), base, (u32)kSize, nullptr};
    }
    u8* base;
};

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

// A static world of a ground slab (top at y 0) and a wall whose face is at
// x 5, and two dynamic boxes of half size 0.5: one dropped over the ground,
// one over the ground thrown at the wall.
RigoPhysicsDesc Level() {
    RigoPhysicsDesc d;
    d.placements = {At(0, -1, 0), At(7, 2, 0), At(0, 3, 0), At(3, 0.6f, 0)};
    d.geoms = {{RIGO_GEOM_BOX, 0, -1, 0, 0, 50, 1, 50}, {RIGO_GEOM_BOX, 0, -1, 1, 0, 2, 2, 10},
               {RIGO_GEOM_BOX, 0, 0, -1, 0, 0.5f, 0.5f, 0.5f}, {RIGO_GEOM_BOX, 0, 1, -1, 0, 0.5f, 0.5f, 0.5f}};
    d.bodies = {{"dropped", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, 10.0f, -1, 2}, {"thrown", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, 10.0f, -1, 3}};
    return d;
}

class SceneWriteTest : public RigoKitTest {};

TEST_F(SceneWriteTest, WrittenBlockLoadsAndStaticBoxesHoldFallingBodies) {
    PlacedBlock block(RigoPhysicsBlockWrite(Level()));
    RigoScene* scene = new RigoScene(64);
    scene->SetGravity(-9.81f);
    scene->LoadScene(block.Source());
    ASSERT_NE(scene->GetStaticWorld(), nullptr);
    EXPECT_EQ(scene->GetStaticWorld()->count, 2);
    RigidBody* dropped = scene->FindBody("dropped");
    RigidBody* thrown = scene->FindBody("thrown");
    ASSERT_NE(dropped, nullptr);
    ASSERT_NE(thrown, nullptr);
    ASSERT_NE(thrown->mass, nullptr);
    thrown->mass->linearVelocity = VuVec(6.0f, 0.0f, 0.0f);
    for (int i = 0; i < 300; ++i) scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    // Resting on the ground's top, not through it.
    EXPECT_NEAR(dropped->GetTransform().m[13], 0.5f, 0.1f);
    EXPECT_NEAR(dropped->GetTransform().m[12], 0.0f, 0.1f);
    // Stopped at the wall's face, on the ground.
    EXPECT_LT(thrown->GetTransform().m[12], 4.6f);
    EXPECT_GT(thrown->GetTransform().m[12], 3.0f);
    EXPECT_NEAR(thrown->GetTransform().m[13], 0.5f, 0.1f);
}

TEST_F(SceneWriteTest, NamesAndPointersAreSlotsInsideTheBlock) {
    const RigoPhysicsBytes w = RigoPhysicsBlockWrite(Level());
    // bodies, geoms, placements and the two names.
    ASSERT_EQ(w.slots.size(), 5u);
    for (const auto& s : w.slots) {
        EXPECT_LE(s.first + 4, w.bytes.size());
        EXPECT_LT(s.second, w.bytes.size());
    }
    PlacedBlock block(w);
    const RigoPhysicsBlock* b = reinterpret_cast<const RigoPhysicsBlock*>(block.base);
    EXPECT_EQ(b->version, 15);
    ASSERT_EQ(b->bodyCount, 2);
    EXPECT_STREQ(b->bodies.Get()[1].name.Get(), "thrown");
    EXPECT_EQ(b->geoms.Get()[1].placement, 1);
    EXPECT_FLOAT_EQ(b->placements.Get()[1].m[12], 7.0f);
}

}  // namespace
