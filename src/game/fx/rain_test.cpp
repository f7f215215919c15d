// The rain driver: drops a frame by strength, drops that move with a camera
// cut, the emitter's coming and going with the strength, and no rain without
// its effect type.
#include "game/fx/rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gameapi/particle/particle_system_testkit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// Steps RainUpdate by hand and reads the drops it leaves in the emitter's chunks. Setup names a
// type so the driver can find it, resets the driver's global state and puts a level camera at the
// origin. A test then sets a strength, moves the camera between updates where needed, and reaches
// the emitter through g_rain.
class RainTest : public particletest::SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        VxSineTableInit();
        VxParticleType* t = Type(1, 0, 0.6f);
        std::strcpy(t->name, RAIN_TYPE_NAME);
        // The reset restores the marker, so the first update adopts the camera set below and sees
        // no jump.
        RainReset();
        Camera(0.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        RainReset();
        SystemTest::TearDown();
    }
    static void Camera(f32 x, f32 y, f32 z) {
        VxCamera c;
        VxCameraSetDefaults(&c);  // looking along +z
        c.matrix.m[12] = x;
        c.matrix.m[13] = y;
        c.matrix.m[14] = z;
        VxCameraSet(&c);
    }
    static VxParticleEmitter* Emitter() {
        return g_rain.emitter >= 0 ? VxParticleEmitterGet((u32)g_rain.emitter) : nullptr;
    }
};

TEST_F(RainTest, DropsAFrameFollowTheStrength) {
    // Strength times 64, cut to a whole number, at least 1, and 16 from 0.25 up: 0.2 gives 12.8,
    // so 12; 0.01 gives 0.64, so 1.
    const struct { f32 strength; int drops; } cases[] = {
        {0.1f, 6}, {0.01f, 1}, {0.5f, 16}, {0.2f, 12}, {1.0f, 16}, {0.25f, 16}};
    for (const auto& c : cases) EXPECT_EQ(RainDropsPerFrame(c.strength), c.drops) << c.strength;
    RainSetStrength(0.1f);
    for (int i = 0; i < 3; ++i) RainUpdate(0);
    const VxParticleEmitter* e = Emitter();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->chunkCount, RAIN_PARTICLES / VX_PARTICLE_CHUNK);
    EXPECT_EQ(e->group, nullptr);  // in no draw list
    EXPECT_EQ(e->startedByHandle, 0);
    EXPECT_EQ(Written(e), 18);
    RainUpdate(1);  // paused: no drops
    EXPECT_EQ(Written(e), 18);
    // In front of the camera, falling, each a 0.6 s life.
    for (const VxParticle& p : e->chunks[0]->particles) {
        if (!Written(p)) continue;
        // The band starts 2 units behind the camera, and the drift while falling takes off about
        // 0.2 more, so the nearest drop lies near -2.2.
        EXPECT_GT(p.position.z, -3.0f);
        EXPECT_LT(p.velocity.y, 0.0f);
        EXPECT_FLOAT_EQ(p.rate, RAIN_LIFE_RATE);
    }
    // Out of range and no number.
    RainSetStrength(7.0f);
    EXPECT_EQ(g_rain.strength, 1.0f);
    RainSetStrength(-1.0f);
    EXPECT_EQ(g_rain.strength, 0.0f);
    RainSetStrength(std::nanf(""));
    EXPECT_EQ(g_rain.strength, 0.0f);
}

TEST_F(RainTest, ACameraCutTakesTheFallingDropsAlong) {
    RainSetStrength(0.5f);
    RainUpdate(0);
    const VxParticleEmitter* e = Emitter();
    ASSERT_NE(e, nullptr);
    const VxVec before = e->chunks[0]->particles[0].position;
    Camera(0.5f, 0.0f, 0.0f);  // a small move: the drops stay
    RainUpdate(0);
    EXPECT_EQ(e->chunks[0]->particles[0].position.x, before.x);
    Camera(40.5f, 0.0f, 10.0f);  // a cut
    RainUpdate(0);
    // The jump is measured from the previous frame, 40.5 - 0.5, and the view direction is
    // unchanged, so it adds nothing. Three frames fill 48 of 640 places, so drop 0 is not
    // overwritten.
    EXPECT_FLOAT_EQ(e->chunks[0]->particles[0].position.x, before.x + 40.0f);
    EXPECT_FLOAT_EQ(e->chunks[0]->particles[0].position.z, before.z + 10.0f);
}

TEST_F(RainTest, StrengthZeroLetsTheDropsDieThenGivesTheEmitterBack) {
    RainSetStrength(0.3f);
    RainUpdate(0);
    ASSERT_NE(Emitter(), nullptr);
    const int free = VxParticleChunksFree(0);
    RainSetStrength(0.0f);
    RainUpdate(0);
    // One update is enough: dropping the count to 0 detaches the chunks at once, though they
    // return to the pool only after their drops have died.
    EXPECT_EQ(g_rain.emitter, -1);
    EXPECT_EQ(g_vxParticleMem.emittersFree, VX_PARTICLE_MAX_EMITTERS);
    Frames(60);  // their life and rests over
    EXPECT_EQ(VxParticleChunksFree(0), free + RAIN_PARTICLES / VX_PARTICLE_CHUNK);
    RainSetStrength(0.3f);
    RainUpdate(0);
    ASSERT_NE(Emitter(), nullptr);
    EXPECT_EQ(Emitter()->chunkCount, RAIN_PARTICLES / VX_PARTICLE_CHUNK);
}

TEST_F(RainTest, WithoutItsTypeThereIsNoRain) {
    VxParticleTypes[1] = nullptr;
    --VxParticleTypeCount;
    RainSetStrength(1.0f);
    for (int i = 0; i < 4; ++i) RainUpdate(0);
    const VxParticleEmitter* e = Emitter();
    ASSERT_NE(e, nullptr);
    // Without a type no particle count is ever requested, and later frames do not retry; the
    // driver writes drops only when there are chunks.
    EXPECT_EQ(e->chunkCount, 0);
    RainSetStrength(0.0f);
    RainUpdate(0);
    EXPECT_EQ(g_rain.emitter, -1);
}

}  // namespace
