/*
 * Checks the light search, its hand-over to the renderer and the fog zone lookup against
 * hand-worked weights, colours and directions. The typical path fills an image with lights, loads
 * it, runs one update so the current colours exist, searches from a point into the fixture's
 * single record and reads that record back. Because the record outlives each search, the shadow
 * tests can follow smoothing from one search to the next. Hook callbacks log into one shared list
 * of strings, which shows which calls were made and in which order.
 */
#include "gameapi/rtl/rtlsearch.h"

#include <cmath>
#include <random>
#include <string>

#include "gameapi/rtl/rtl_testkit.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// The hook lambdas capture nothing, so what they see has to go to a variable at namespace scope.
// SetUp empties it, since it would otherwise carry entries from one test into the next.
std::vector<std::string> g_calls;

class SearchTest : public RtlTest {
protected:
    void SetUp() override {
        RtlTest::SetUp();
        VxRndrSetCameraSource(nullptr);
        VxRenderStateInit();
        VxCameraSystemInit();
        VxRndrLights = VxRndrLighting{};
        g_calls.clear();
        // The record needs a full init here, not just a reset, because a reset keeps the shadow
        // state. Init also sets smoothing to 1.0, so the first shadow direction of a test snaps
        // straight to its target.
        RtlObjectLightInit(&record_);
    }
    void TearDown() override {
        VxRndrSetCameraSource(nullptr);
        RtlTest::TearDown();
    }
    // Loads a set of the given lights (index order).
    RtlLightSet* SetOf(std::initializer_list<RtlLight> lights) {
        RtlLightSet* image = RtlTestSet();
        int i = 0;
        for (const RtlLight& l : lights) image->lights[i++] = l;
        RtlLightSet* s = LoadImage(image);
        // A step of 0.0 fills in the current colours, which the search reads, without moving time
        // on.
        LightSetUpdate(0.0f);  // current colours
        return s;
    }
    // Every call fills and returns the same record, so a reference from an earlier call shows the
    // newest result once Search runs again. Check the old values before searching anew. The
    // default group of -1 means no group.
    const RtlObjectLight& Search(const RtlLightSet* s, VxVec p, s32 group = -1, const VuMtx* m = nullptr,
                                 f32 scale = 1.0f) {
        LightSearch(s, &record_, &p, m, group, scale);
        return record_;
    }
    RtlObjectLight record_;
};

void ExpectVec(const VxVec& v, f32 x, f32 y, f32 z, f32 eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Compares bits, without tolerance. That relies on both searches adding the lights in the same
// order, because float sums change with the order of the additions.
bool SameRecord(const RtlObjectLight& a, const RtlObjectLight& b) {
    for (int k = 0; k < RTL_OBJECT_LIGHTS; ++k) {
        if (a.chosen[k] != b.chosen[k] || a.weight[k] != b.weight[k]) return false;
        if (std::memcmp(&a.colour[k], &b.colour[k], sizeof(VxVec)) || std::memcmp(&a.direction[k], &b.direction[k], sizeof(VxVec)))
            return false;
    }
    return !std::memcmp(&a.ambient, &b.ambient, sizeof(VxVec)) && a.lightLevel == b.lightLevel &&
           a.shadowLight == b.shadowLight && !std::memcmp(&a.specularDirection, &b.specularDirection, sizeof(VxVec));
}

// Many lights of every kind with a reach, some switched off, some in
// groups, against many points: the grid cell under a point lists every light
// that reaches it, and the search through the cell gives what the search
// through all 128 lights gives.
TEST_F(SearchTest, TheGridFindsWhatABruteForceSearchFinds) {
    // A fixed seed lets the same build repeat a failing round. Rounds hold 40, 69, 98 and 127
    // random lights.
    std::mt19937 rng(7);
    std::uniform_real_distribution<f32> place(-60.0f, 60.0f), size(0.5f, 18.0f), unit(0.0f, 1.0f);
    const u8 types[] = {RTL_AMBIENT,    RTL_POINT,     RTL_POINTFLICKER, RTL_DIRECTIONAL,
                        RTL_POINTBLEND, RTL_ANTILIGHT, RTL_WIBFLICKER};
    for (int round = 0; round < 4; ++round) {
        RtlLightSet* image = RtlTestSet();
        const int count = 40 + round * 29;
        for (int i = 0; i < count; ++i) {
            RtlLight l = RtlTestLight(types[rng() % 7], {place(rng), place(rng) * 0.1f, place(rng) * 0.6f}, size(rng),
                                      0.0f, {unit(rng), unit(rng), unit(rng)});
            // A share of the radius, so the fall-off never starts beyond the reach of the light.
            l.falloffStart = l.radius * unit(rng);
            l.flags = (u8)(rng() % 8 == 0 ? RTL_FLAG_OFF : 0) | (u8)(rng() % 3 == 0 ? RTL_FLAG_SHADOW : 0) |
                      (u8)(rng() % 4 == 0 ? RTL_FLAG_SPECULAR : 0);
            l.excludeMask = (u16)(rng() % 5 == 0 ? 1u << (rng() % 4) : 0);
            l.multiplier = 1.0f + unit(rng);
            image->lights[i] = l;
        }
        // The camera light goes into the slot after the random ones. In the last round that is
        // index 127, which fills the set's 128 places.
        image->lights[count] = RtlTestLight(RTL_CAMDIR, {0, 0, 0}, 0.0f, 0.0f, {0.2f, 0.1f, 0.0f});
        RtlLightSet* s = LoadImage(image);
        LightSetUpdate(0.25f);
        RtlLightGrid* grid = LightSetGrid(s);
        ASSERT_EQ(grid->flags, RTL_GRID_BUILT);
        int inside = 0;
        for (int n = 0; n < 1500; ++n) {
            // Points spread 1.2 times as far in x as the lights, up to 72 against 60, and up to 48
            // against 36 in z, so some may fall outside the grid and have no cell.
            VxVec p{place(rng) * 1.2f, place(rng) * 0.1f, place(rng) * 0.8f};
            const u8* cell = LightGridCell(s, &p);
            if (cell) {
                ++inside;
                // A cell holds its count in byte 0 and the light indices after it. The check runs
                // one way only: a cell may list lights that do not reach the point, but must not
                // lack one that does.
                std::vector<bool> listed(RTL_MAX_LIGHTS, false);
                for (int k = 0; k < cell[0]; ++k) listed[cell[1 + k]] = true;
                for (int i = 0; i < RTL_MAX_LIGHTS; ++i) {
                    const RtlLight& l = s->lights[i];
                    if (l.type == RTL_NONE) continue;
                    // A camera light has no place or reach, so every cell must list it whatever
                    // the distance.
                    if (l.type == RTL_CAMDIR || VxVecDistSqNoDiff(&p, &l.position) <= l.radius * l.radius) {
                        ASSERT_TRUE(listed[i]) << "light " << i << " reaches the point but is not in its cell";
                    }
                }
            }
            // Gives -1 to 4. Exclusion masks use bits 0 to 3 only, so -1 and 4 are cases where no
            // random light is excluded.
            const s32 group = (s32)(rng() % 6) - 1;
            RtlObjectLight viaGrid, viaAll;
            RtlObjectLightInit(&viaGrid);
            RtlObjectLightInit(&viaAll);
            LightSearch(s, &viaGrid, &p, nullptr, group, 1.0f);
            // Clearing the built flag makes the search pass over the grid and go through all the
            // lights. The flag is put back before the assertion, so the next point uses the grid
            // again.
            grid->flags = 0;
            LightSearch(s, &viaAll, &p, nullptr, group, 1.0f);
            grid->flags = RTL_GRID_BUILT;
            ASSERT_TRUE(SameRecord(viaGrid, viaAll)) << "point " << n;
        }
        // Guards against an empty pass: without enough points inside the grid, the cell checks
        // above would hardly run.
        EXPECT_GT(inside, 500);
    }
}

TEST_F(SearchTest, APointLightReachesItsRadiusAndWeighsDownFromItsFallOff) {
    RtlLightSet* s = SetOf({RtlTestLight(RTL_POINT, {0, 0, 0}, 10.0f, 4.0f)});
    struct Case {
        f32 x;
        f32 weight;
    } cases[] = {{0.0f, 1.0f}, {4.0f, 1.0f}, {7.0f, 0.5f}, {10.0f, 0.0f}, {11.0f, -1.0f}};
    // With radius 10 and fall-off from 4, the weight at 7 is (10 - 7) / (10 - 4) = 0.5, and at 10
    // it is 0. The -1 in the table is no weight but marks a point beyond the reach.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const RtlObjectLight& r = Search(s, {c.x, 0, 0});
        if (c.weight < 0.0f) {
            EXPECT_EQ(r.chosen[0], nullptr);
            EXPECT_EQ(r.lightLevel, 0.0f);
        } else if (c.weight == 0.0f) {
            EXPECT_EQ(r.chosen[0], nullptr);  // reached, but of weight 0
        } else {
            EXPECT_EQ(r.chosen[0], &s->lights[0]);
            EXPECT_NEAR(r.weight[0], c.weight, 1e-6f);
            EXPECT_NEAR(r.lightLevel, c.weight, 1e-6f);
        }
    }
    // Exactly at the radius with no fall-off: still lit.
    s = SetOf({RtlTestLight(RTL_POINT, {0, 0, 0}, 5.0f, 5.0f)});
    EXPECT_EQ(Search(s, {0, 0, 5}).weight[0], 1.0f);
    EXPECT_EQ(Search(s, {0, 0, 6}).chosen[0], nullptr);
}

TEST_F(SearchTest, GroupsAssociationsAndExclusions) {
    RtlLight plain = RtlTestLight(RTL_POINT, {0, 0, 0}, 10.0f);
    RtlLight excluded = plain;
    excluded.excludeMask = 1 << 3;
    RtlLight anti = RtlTestLight(RTL_ANTILIGHT, {0, 0, 0}, 10.0f);
    anti.excludeMask = 1 << 3;
    RtlLight camdir = RtlTestLight(RTL_CAMDIR, {0, 0, 0}, 0.0f);
    camdir.assocMask = 1 << 2;
    RtlLight associated = plain;
    associated.assocMask = 1 << 3;
    RtlLight off = plain;
    off.flags = RTL_FLAG_OFF;
    RtlLight alternate = plain;
    alternate.parent = 1;
    // Added to a group number: 3 | only is 0x13, which is group 3 with associated lights only.
    // Mask bit n in the lights stands for group n.
    const s32 only = RTL_GROUP_ASSOCIATED_ONLY;
    struct Case {
        const char* what;
        const RtlLight* light;
        s32 group;
        bool lit;
    } cases[] = {
        {"excluded, no group", &excluded, -1, true},
        {"excluded from its group", &excluded, 3, false},
        {"excluded from another group", &excluded, 2, true},
        {"anti-lights ignore exclusions", &anti, 3, true},
        {"anti-lights ignore associations", &anti, 3 | only, true},
        {"camdir, no group", &camdir, -1, true},
        {"camdir for its group", &camdir, 2, true},
        {"camdir not for another group", &camdir, 3, false},
        {"camdir associated only", &camdir, 2 | only, true},
        {"point lights are not limited by associations", &associated, 2, true},
        {"associated only: another group", &associated, 2 | only, false},
        {"associated only: its group", &associated, 3 | only, true},
        {"associated only: no association", &plain, 3 | only, false},
        {"switched off", &off, -1, false},
        {"an alternate setting", &alternate, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The alternate setting names light 1 as its parent, so a real light has to be there at
        // load. Its type is then cleared, or it would light the origin itself and hide whether the
        // light under test does.
        RtlLightSet* s = SetOf({*c.light, plain});  // light 1 is the parent of the alternate setting
        s->lights[1].type = RTL_NONE;
        const RtlObjectLight& r = Search(s, {0, 0, 0}, c.group);
        EXPECT_EQ(r.chosen[0] != nullptr, c.lit);
        EXPECT_EQ(r.lightLevel > 0.0f, c.lit);
    }
}

TEST_F(SearchTest, TheThreeStrongestAreChosenAndTheRestGoIntoTheAmbient) {
    RtlHooks h{};
    h.levelAmbient = [](VxVec* out) { *out = {0.1f, 0.1f, 0.1f}; };
    h.levelLightDirection = [](VxVec* out) { *out = {0.0f, -1.0f, 0.0f}; };
    h.timeBarStart = [](int bar, int mark, const char* label) {
        g_calls.push_back(std::to_string(bar) + "/" + std::to_string(mark) + " " + label);
    };
    h.timeBarStop = [](int bar, int mark) { g_calls.push_back("stop " + std::to_string(bar) + "/" + std::to_string(mark)); };
    RtlSetHooks(&h);
    // Weights at the origin: 0.25, 0.5, 1.0, 0.75 (fall-off from 0 to 8).
    RtlLight a = RtlTestLight(RTL_POINT, {6, 0, 0}, 8.0f, 0.0f, {0.4f, 0.0f, 0.0f});
    RtlLight b = RtlTestLight(RTL_POINT, {0, 4, 0}, 8.0f, 0.0f, {0.0f, 0.2f, 0.0f});
    b.multiplier = 2.0f;
    RtlLight c = RtlTestLight(RTL_DIRECTIONAL, {0, 0, 0}, 8.0f, 0.0f, {0.3f, 0.3f, 0.3f});
    c.direction = {1, 0, 0};
    RtlLight d = RtlTestLight(RTL_POINT, {0, 0, -2}, 8.0f, 0.0f, {0.0f, 0.0f, 0.8f});
    RtlLight ambient = RtlTestLight(RTL_AMBIENT, {0, 0, 0}, 8.0f, 0.0f, {2.0f, 0.0f, 0.0f});
    // At the origin this light has full weight by distance, yet it must take none of the three
    // slots: the light of weight 0.75 still comes second.
    RtlLight black = RtlTestLight(RTL_POINT, {0, 0, 0}, 8.0f, 0.0f, {0.0f, 0.0f, 0.0f});
    RtlLightSet* s = SetOf({a, b, c, d, ambient, black});
    const RtlObjectLight& r = Search(s, {0, 0, 0});
    // Compared after exactly one search, since each search adds its own start and stop.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"0/6 RTL srch", "stop 0/6"}));
    ASSERT_EQ(r.chosen[0], &s->lights[2]);
    ASSERT_EQ(r.chosen[1], &s->lights[3]);
    ASSERT_EQ(r.chosen[2], &s->lights[1]);
    EXPECT_FLOAT_EQ(r.weight[1], 0.75f);
    EXPECT_FLOAT_EQ(r.weight[2], 0.5f);
    ExpectVec(r.direction[0], 1, 0, 0);   // a directional light's own direction
    ExpectVec(r.direction[1], 0, 0, -1);  // towards a point light
    ExpectVec(r.direction[2], 0, 1, 0);
    ExpectVec(r.colour[0], 0.3f, 0.3f, 0.3f);
    // 0.8 x weight 0.75 = 0.6. The multiplier enters the colour but not the weight, which is why
    // the light with multiplier 2 still ranks third with 0.5.
    ExpectVec(r.colour[1], 0.0f, 0.0f, 0.6f);
    ExpectVec(r.colour[2], 0.0f, 0.2f, 0.0f);  // weight 0.5 x multiplier 2
    // Ambient: the level's 0.1, light a (0.25 x 0.4) and the ambient light
    // (1.0 x 2.0), capped at 1.0.
    ExpectVec(r.ambient, 1.0f, 0.1f, 0.1f);
    EXPECT_EQ(r.lightLevel, 1.0f);
    // With a scale: the colours and the capped ambient scale.
    const RtlObjectLight& half = Search(s, {0, 0, 0}, -1, nullptr, 0.5f);
    ExpectVec(half.colour[0], 0.15f, 0.15f, 0.15f);
    // Shows that the cap comes before the scale. Red sums to 0.1 + 0.1 + 2.0 = 2.2, is capped to
    // 1.0 and then halved to 0.5; scaling first would give 1.1 and a capped 1.0.
    ExpectVec(half.ambient, 0.5f, 0.05f, 0.05f);
    // Empty slots take the level's light direction.
    s = SetOf({a});
    const RtlObjectLight& one = Search(s, {0, 0, 0});
    ExpectVec(one.direction[1], 0, -1, 0);
    ExpectVec(one.colour[2], 0, 0, 0);
}

TEST_F(SearchTest, ModifierWeightsScaleLightsWithoutAlternates) {
    // The count must be 2 for index 1 to be in range.
    g_rtlModifierCount = 2;
    g_rtlModifiers[1].weight = 0.5f;
    RtlLight l = RtlTestLight(RTL_POINT, {0, 0, 0}, 4.0f, 4.0f);
    l.modifier = 1;
    RtlLightSet* s = SetOf({l});
    EXPECT_FLOAT_EQ(Search(s, {1, 0, 0}).weight[0], 0.5f);
    // No reload or update follows, so the search has to read the modifier's weight itself each
    // time. A weight of 0 drops the light altogether.
    g_rtlModifiers[1].weight = 0.0f;
    EXPECT_EQ(Search(s, {1, 0, 0}).chosen[0], nullptr);
}

TEST_F(SearchTest, DirectionsTurnIntoObjectSpaceAndCameraLightsFollowTheCamera) {
    VxCamera cam;
    VxCameraSetDefaults(&cam);
    VxMtxSetRotateY(&cam.matrix, 16384);  // a quarter turn
    VxCameraSet(&cam);
    RtlLight camdir = RtlTestLight(RTL_CAMDIR, {0, 0, 0}, 0.0f);
    RtlLight point = RtlTestLight(RTL_POINT, {0, 0, 3}, 10.0f, 10.0f);
    point.colour = point.currentColour = {0.5f, 0.5f, 0.5f};
    RtlLightSet* s = SetOf({camdir, point});
    VxVec forward{0, 0, 1}, expected;
    // The expected direction comes from the same matrix routines, so the test does not depend on
    // which way a positive angle turns.
    VxVecMtxRotate(&expected, &forward, &cam.matrix);
    const RtlObjectLight& r = Search(s, {0, 0, 0});
    ExpectVec(r.direction[0], expected.x, expected.y, expected.z);
    ExpectVec(r.direction[1], 0, 0, 1);
    VuMtx object;
    VxMtxSetRotateY(&object, 16384);
    const RtlObjectLight& turned = Search(s, {0, 0, 0}, -1, &object);
    VxVec inObject;
    // World directions reach object space through the inverse rotation of the object matrix.
    VxVecInvMtxRotate(&inObject, &forward, &object);
    ExpectVec(turned.direction[1], inObject.x, inObject.y, inObject.z);
}

TEST_F(SearchTest, TheHeaviestShadowLightCastsTheShadowAndItsDirectionIsSmoothed) {
    RtlHooks h{};
    h.shadowDirection = [](const VxVec* d) {
        char text[64];
        // Adding 0.0 turns a negative zero into a positive one, which would otherwise print as
        // -0.00 and break the comparison of strings.
        std::snprintf(text, sizeof text, "shadow %.2f %.2f %.2f", d->x + 0.0f, d->y + 0.0f, d->z + 0.0f);
        g_calls.push_back(text);
    };
    h.shadowOff = [] { g_calls.push_back("off"); };
    RtlSetHooks(&h);
    RtlLight weak = RtlTestLight(RTL_POINT, {5, 0, 0}, 10.0f);   // weight 0.5
    weak.flags = RTL_FLAG_SHADOW;
    RtlLight sun = RtlTestLight(RTL_DIRECTIONAL, {0, 0, 0}, 100.0f, 100.0f);
    sun.direction = {0, 1, 0};
    sun.flags = RTL_FLAG_SHADOW;
    RtlLightSet* s = SetOf({weak, sun});
    const RtlObjectLight& r = Search(s, {0, 0, 0});
    EXPECT_EQ(r.shadowLight, &s->lights[1]);
    // Shadows fall away from the light, so this is the opposite of the direction used for
    // lighting.
    ExpectVec(r.shadowDirection, 0, -1, 0);   // the sun's direction reversed
    LightApplyShadow(&r);
    // Only the weak light reaches the next point: half way there with a
    // smoothing factor of 0.5.
    s->lights[1].flags = 0;
    // The search moves from the old direction (0, -1, 0) half way to the weak light's (-1, 0, 0),
    // giving (-0.5, -0.5, 0), which is then normalised to about (-0.71, -0.71, 0).
    record_.shadowSmoothing = 0.5f;
    const RtlObjectLight& moved = Search(s, {0, 0, 0});
    EXPECT_EQ(moved.shadowLight, &s->lights[0]);
    VxVec half{-0.5f, -0.5f, 0.0f};
    VxVecNormalise(&half, &half);
    ExpectVec(moved.shadowDirection, half.x, half.y, half.z);
    // Nothing casts a shadow here.
    const RtlObjectLight& none = Search(s, {30, 0, 0});
    EXPECT_EQ(none.shadowLight, nullptr);
    LightApplyShadow(&none);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"shadow 0.00 -1.00 0.00", "off"}));
    // A record reset after its shadow light's slot was reused forgets it.
    Search(s, {0, 0, 0});
    ASSERT_EQ(record_.shadowLight, &s->lights[0]);
    // The pointer in the record still matches the slot, so only the changed serial tells that
    // another light may live there now.
    s->lights[0].serial = LightSetNextSerial();
    RtlObjectLightReset(&record_);
    EXPECT_EQ(record_.shadowLight, nullptr);
    LightSetShadowFlag(&record_, 7);
    EXPECT_EQ(record_.shadowFlag, 7u);
}

TEST_F(SearchTest, SpecularLightsSumAndEverythingReachesTheRenderer) {
    RtlLight spec = RtlTestLight(RTL_POINT, {0, 4, 0}, 8.0f, 8.0f, {0.4f, 0.6f, 0.8f});
    spec.flags = RTL_FLAG_SPECULAR;
    RtlLightSet* s = SetOf({spec});
    const RtlObjectLight& r = Search(s, {0, 0, 0});
    ExpectVec(r.specularDirection, 0, -1, 0);  // from the light to the point
    EXPECT_EQ(r.specularWeight, 1.0f);
    LightApplyToRenderer(&r);
    // Half of the colour 0.4, 0.6, 0.8, which arrives whole because the distance 4 lies inside the
    // fall-off start of 8.
    ExpectVec(VxRndrState.lightColour[0], 0.2f, 0.3f, 0.4f);  // stored at half
    EXPECT_EQ(VxRndrLights.specular.directionOn, 1u);
    ExpectVec(VxRndrLights.specular.direction, 0, -1, 0);
    // Without specular lights the renderer's specular light goes off.
    s->lights[0].flags = 0;
    LightApplyToRenderer(&Search(s, {0, 0, 0}));
    EXPECT_EQ(VxRndrLights.specular.directionOn, 0u);
    EXPECT_EQ(VxRndrLights.specular.colourOn, 0u);
}

TEST_F(SearchTest, DynamicLightsAreSearchedFirstAndCanBeSwitchedOut) {
    VxLowArena memory(4096);
    ASSERT_EQ(DynamicLightsCreate(memory.Base(), 4096, 2), 1);
    const int a = DynamicLightAdd();
    const int b = DynamicLightAdd();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(DynamicLightAdd(), -1);
    EXPECT_TRUE(Reported("all 2 dynamic lights are in use"));
    RtlLight* l = nullptr;
    ASSERT_EQ(DynamicLightGet(a, &l), 1);
    EXPECT_EQ(l->type, RTL_POINT);
    EXPECT_EQ(l->radius, 2.0f);
    EXPECT_EQ(l->multiplier, 1.0f);
    EXPECT_EQ(l->firstAlternate, RTL_NO_LINK);
    EXPECT_NE(l->serial, 0);
    ExpectVec(l->direction, 0, 0, 1);
    ExpectVec(l->lowColour, 0.5f, 0.5f, 0.5f);
    EXPECT_EQ(l->lowTime, 0.1f);
    VxVec far{100, 0, 0};
    // A new dynamic light has radius 2, so at x = 100 this one cannot reach the origin and only
    // the first competes.
    DynamicLightSetPosition(b, &far);
    LightSetUpdate(0.0f);   // current colours of the dynamic lights too
    RtlLightSet* s = SetOf({RtlTestLight(RTL_POINT, {0, 0, 1}, 2.0f, 2.0f)});
    const RtlObjectLight& r = Search(s, {0, 0, 0});
    EXPECT_EQ(r.chosen[0], l);   // equal weights: the dynamic light came first
    EXPECT_EQ(r.chosen[1], &s->lights[0]);
    g_rtlDynamicLightSwitch = 0;
    EXPECT_EQ(Search(s, {0, 0, 0}).chosen[0], &s->lights[0]);
    // The switch is a global, so it goes back to its starting value.
    g_rtlDynamicLightSwitch = 1;
    DynamicLightRemove(a);
    EXPECT_EQ(DynamicLightCount(), 1);
    EXPECT_EQ(DynamicLightGet(a, &l), 0);
    EXPECT_EQ(l, nullptr);
    DynamicLightRemove(99);
    EXPECT_TRUE(Reported("no dynamic light 99"));
    // Works again because the removal freed one of the two places.
    EXPECT_GE(DynamicLightAdd(), 0);
    DynamicLightsClear();
    EXPECT_EQ(DynamicLightCount(), 0);
    // 100 bytes are too few for two lights. After a failed create there is no pool left to add to,
    // not even the earlier one.
    EXPECT_EQ(DynamicLightsCreate(memory.Base(), 100, 2), 0);
    EXPECT_EQ(DynamicLightAdd(), -1);
}

TEST_F(SearchTest, TheSmallestFogZoneAroundAPointWins) {
    RtlLightSet* image = RtlTestSet();
    auto zone = [&](int i, VxVec centre, f32 radius, u32 type = RTL_FOG_SPHERICAL) {
        image->fogZones[i].zoneType = type;
        image->fogZones[i].centre = centre;
        image->fogZones[i].radius = radius;
    };
    zone(0, {0, 0, 0}, 10.0f);
    zone(1, {2, 0, 0}, 3.0f);
    // Smaller than the others and around the origin, so it would win there if unused zones were
    // not passed over.
    zone(2, {0, 0, 0}, 1.0f, RTL_FOG_UNUSED);
    // Placed after a gap, so the lookup must not stop at the first unused zone.
    zone(5, {0, 0, 20}, 2.0f);
    RtlLightSet* s = LoadImage(image);
    struct Case {
        VxVec p;
        // The points (5, 0, 0), (0, 0, 10) and (0, 0, 22) lie exactly on a surface and count as
        // inside. At (0, 0, 0) zones 0 and 1 overlap, and radius 3 beats radius 10.
        int zone;
    } cases[] = {{{-5, 0, 0}, 0}, {{0, 0, 0}, 1}, {{2, 0, 0}, 1}, {{5, 0, 0}, 1}, {{0, 0, 10}, 0},
                 {{0, 0, 11}, -1}, {{0, 0, 22}, 5}, {{0, 0, 22.5f}, -1}};
    for (const Case& c : cases) EXPECT_EQ(FogZoneAt(s, &c.p), c.zone) << c.p.x << " " << c.p.z;
    EXPECT_EQ(FogZoneAt(nullptr, &cases[0].p), -1);
}

}  // namespace
