#include "game/world/records/lodmodelset.h"

#include <gtest/gtest.h>

#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// A set of the given switch values (models that name nothing: only the
// pick is looked at).
LodModelSet SetOf(std::initializer_list<f32> values) {
    LodModelSet s{};
    for (f32 v : values) {
        s.entries[s.count].loaded = 1;
        s.entries[s.count].switchValue = v;
        ++s.count;
    }
    return s;
}

// Far models first: the first entry but the last whose switch value is at
// most the value, else the last; a set of fewer than two always entry 0.
TEST(LodModelSetTest, PickTakesTheFirstSwitchValueAtMostTheValue) {
    const LodModelSet three = SetOf({50.0f, 20.0f, 0.0f});
    const struct { f32 value; u32 entry; } cases[] = {
        {60.0f, 0}, {50.0f, 0}, {30.0f, 1}, {20.0f, 1}, {10.0f, 2}, {0.0f, 2}, {-5.0f, 2}};
    for (const auto& c : cases) EXPECT_EQ(three.Pick(c.value), c.entry) << c.value;
    EXPECT_EQ(SetOf({50.0f}).Pick(0.0f), 0u);
    EXPECT_EQ(SetOf({}).Pick(100.0f), 0u);
    // Only the last is never tested: with two entries a value below the
    // first gives the second whatever its own switch value.
    EXPECT_EQ(SetOf({10.0f, 99.0f}).Pick(5.0f), 1u);
    // Nothing to draw in an empty set.
    VuMtx m{};
    EXPECT_EQ(SetOf({}).Draw(&m, 1.0f), 0);
    EXPECT_EQ(SetOf({}).DrawFraction(&m, 5.0f, 0.0f), 0);
}

// The highlight pulses with the phase: a quarter turn gives the highlight
// colour itself (each byte over 170), three quarters the default, no phase
// half way; the end puts the default back.
TEST(LodModelSetTest, AmbientFlashPulsesBetweenTheDefaultAndTheHighlight) {
    VxSineTableInit();
    const u32 colour = 0x00AA5500u;  // 0, 85, 170 in bytes 0, 1, 2
    const VxVec highlight{0.0f, 0.5f, 1.0f};
    const struct { f32 phase, towards; } cases[] = {{0.25f, 1.0f}, {1.25f, 1.0f}, {0.75f, 0.0f}, {0.0f, 0.5f}};
    for (const auto& c : cases) {
        AmbientFlashBegin(c.phase, colour);
        const VxVec got = AmbientFlashColour();
        const f32 want[3] = {AMBIENT_FLASH_DEFAULT + (highlight.x - AMBIENT_FLASH_DEFAULT) * c.towards,
                             AMBIENT_FLASH_DEFAULT + (highlight.y - AMBIENT_FLASH_DEFAULT) * c.towards,
                             AMBIENT_FLASH_DEFAULT + (highlight.z - AMBIENT_FLASH_DEFAULT) * c.towards};
        EXPECT_NEAR(got.x, want[0], 2e-3f) << c.phase;
        EXPECT_NEAR(got.y, want[1], 2e-3f) << c.phase;
        EXPECT_NEAR(got.z, want[2], 2e-3f) << c.phase;
    }
    AmbientFlashEnd();
    const VxVec back = AmbientFlashColour();
    EXPECT_FLOAT_EQ(back.x, AMBIENT_FLASH_DEFAULT);
    EXPECT_FLOAT_EQ(back.z, AMBIENT_FLASH_DEFAULT);
}

}  // namespace
