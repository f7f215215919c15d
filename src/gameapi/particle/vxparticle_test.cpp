// Effect types: the template, look-ups over the enabled sets, cycle times,
// priorities and the scaled variants.
#include "gameapi/particle/vxparticle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "gameapi/particle/particle_system_testkit.h"

namespace {

using particletest::SystemTest;

// Fixture for the type-table tests. Named gives a slot both a name and an effect set, the two
// things a look-up matches on; the set's used flag is a separate switch that each test sets
// itself.
class TypeTest : public SystemTest {
protected:
    VxParticleType* Named(s32 slot, const char* name, u8 set) {
        VxParticleType* t = Type(slot);
        // Copies at most 15 characters, so the last byte of the 16-byte field stays as Type left
        // it and can hold the terminator.
        std::strncpy(t->name, name, VX_PARTICLE_NAME_SIZE - 1);
        t->listSlot = set;
        return t;
    }
};

TEST_F(TypeTest, TheTemplateHoldsTheNullDefaults) {
    const VxParticleType* t = VxParticleTypeGet(0);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "null");
    EXPECT_EQ(t->particleCount, 100);
    EXPECT_EQ(t->particlesPerSecond, 60);
    EXPECT_EQ(t->cutOffRadius, 25.0f);
    EXPECT_EQ(t->starPoints, 5);
    EXPECT_EQ(t->starRadiusRatio, 0.5f);
    EXPECT_EQ(t->rampTime, 0.0f);
    EXPECT_EQ(t->textureRect[2], 256.0f);
    // Zero would not do as the empty mark here, because 0 is a valid emitter index.
    for (u16 e : t->sharedEmitters) EXPECT_EQ(e, VX_PARTICLE_NO_EMITTER);
    EXPECT_EQ(VxParticleTypeFind("null"), -1);  // slot 0 is never found
}

TEST_F(TypeTest, LookupsPreferTheSetThenTheSharedOnesAndSkipDisabledSets) {
    Named(1, "Smoke", 2);
    Named(2, "smoke", 0);
    Named(3, "Smoke", 5);
    Named(4, "Spark", 6);
    // Sets 3 and 6 stay off, which the rows for set 3 and for "Spark" depend on.
    VxParticleSets[2].used = VxParticleSets[5].used = 1;
    const struct { const char* name; s32 set, excluded, found, forPlacement; } cases[] = {
        {"SMOKE", 2, -1, 1, 1},   // the preferred set
        {"smoke", 5, -1, 3, 3},
        {"Smoke", 3, -1, 2, 2},   // set 3 is off: set 0
        {"Smoke", 2, 1, 2, 2},    // excluded: the shared set
        {"Spark", 0, -1, -1, -1}, // only in a disabled set
        {nullptr, 0, -1, -1, -1},
        {"Fire", 0, -1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(VxParticleTypeLookup(c.name, c.set, c.excluded), c.found) << (c.name ? c.name : "null");
        // These two look-ups take no excluded index, so the row that excludes slot 1 would give
        // them a different answer.
        if (c.excluded < 0) {
            EXPECT_EQ(VxParticleTypeFindInSet(c.name, c.set), c.found);
            EXPECT_EQ(VxParticleTypeFindForPlacement(c.name, c.set), c.forPlacement);
        }
    }
    // Any enabled set, as the last pass: not for placements.
    VxParticleSets[0].used = 0;
    // With set 0 off, slots 1 (set 2) and 3 (set 5) both match in the last pass, and the lower
    // slot is expected.
    EXPECT_EQ(VxParticleTypeFind("smoke"), 1);
    EXPECT_EQ(VxParticleTypeFindForPlacement("smoke", 0), -1);
    VxParticleSets[6].used = 1;
    EXPECT_EQ(VxParticleTypeFind("spark"), 4);
}

TEST_F(TypeTest, CycleTimesAndPriorities) {
    VxParticleType* t = Type(1);
    t->onTime = 1.0f;
    t->randomOnTime = 0.5f;
    t->offTime = 2.0f;
    t->randomOffTime = 0.25f;
    // 1 + 0.5 + 2 + 0.25 = 3.75; every term is exact in binary, so an exact comparison holds.
    EXPECT_EQ(VxParticleTypeCycleTime(1), 3.75f);
    EXPECT_EQ(VxParticleTypeCycleTime(0), 0.0f);
    EXPECT_EQ(VxParticleTypeCycleTime(99), 0.0f);
    // Blend mode 5 separates the two functions: the blend look-up falls back to 30000, while the
    // type look-up gives 0.
    const struct { u8 blend; u16 priority, ofType; } cases[] = {
        {0, 30000, 30000}, {2, 50000, 50000}, {3, 40000, 40000}, {7, 20000, 20000}, {5, 30000, 0}};
    for (const auto& c : cases) {
        t->blendMode = c.blend;
        EXPECT_EQ(VxParticlePriorityOfBlend(c.blend), c.priority) << (int)c.blend;
        EXPECT_EQ(VxParticlePriorityOfType(1), c.ofType) << (int)c.blend;
    }
    EXPECT_EQ(VxParticlePriorityOfType(-1), 0);
}

TEST_F(TypeTest, ScaledVariantsAreMadeOnceAndFoundNearTheirScale) {
    VxParticleType* base = Named(1, "LongSmokeName", 0);  // 13 characters
    base->width[0].value = 100.0f;
    base->gravity = -2.0f;
    base->start = {1.0f, 2.0f, 3.0f};
    base->emitterVelocity = 3.0f;
    EXPECT_EQ(VxParticleTypeScaled(1, 1.0f), 1);
    EXPECT_EQ(VxParticleTypeScaled(1, 1.04f), 1);  // near enough to the base
    const s32 big = VxParticleTypeScaled(1, 1.5f);
    // Stops the test on -1 or on the base slot itself, since the result is dereferenced next.
    ASSERT_GT(big, 1);
    const VxParticleType* v = VxParticleTypeGet(big);
    EXPECT_EQ(v->scale, 1.5f);
    EXPECT_EQ(v->sourceType, 1);
    EXPECT_EQ(v->width[0].value, 150.0f);
    EXPECT_EQ(v->gravity, -3.0f);
    EXPECT_EQ(v->start.z, 4.5f);
    EXPECT_EQ(v->emitterVelocity, 4.5f);
    char name[VX_PARTICLE_NAME_SIZE];
    // 12 characters, three digits and the terminator fill the 16-byte name exactly.
    std::snprintf(name, sizeof name, "LongSmokeNam%03d", (int)big);  // the first 12 and the slot
    EXPECT_STREQ(v->name, name);
    EXPECT_EQ(VxParticleTypeScaled(1, 1.5f), big);
    // The request is measured against the base's scale, not multiplied onto the variant's: 1.55
    // lies 0.05 from the existing 1.5, so that slot is reused.
    EXPECT_EQ(VxParticleTypeScaled(big, 1.55f), big);  // from a variant: its base's variants
    EXPECT_EQ(VxParticleTypeScaled(big, 1.0f), 1);
    // A scale of 0.001 is raised to the floor of 0.01.
    const s32 tiny = VxParticleTypeScaled(1, 0.001f);
    EXPECT_EQ(VxParticleTypeGet(tiny)->scale, 0.01f);
    EXPECT_EQ(VxParticleTypeScaled(0, 2.0f), -1);
    EXPECT_EQ(VxParticleTypeScaled(77, 2.0f), -1);
    // Polar kinds scale only the magnitude.
    base->sortType = VX_PARTICLE_SORT_RADIAL;
    // 3.0 is far from 1.5 and 0.01, so a new variant is made and copies the radial kind just set:
    // start.x goes from 1 to 3, while start.y, an angle here, stays 2.
    const s32 polar = VxParticleTypeScaled(1, 3.0f);
    EXPECT_EQ(VxParticleTypeGet(polar)->start.x, 3.0f);
    EXPECT_EQ(VxParticleTypeGet(polar)->start.y, 2.0f);
    // A full table hands back the nearest there is.
    for (s32 i = 2; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (!VxParticleTypes[i]) Type(i);
    // No slot is left for 2.5, so the candidates are 0.01, 1.0, 1.5 and 3.0; 3.0 is nearest at a
    // distance of 0.5, against 1.0 for the 1.5 variant.
    EXPECT_EQ(VxParticleTypeScaled(1, 2.5f), polar);
}

}  // namespace
