/*
 * Checks the contact generators and the feature clipping by the count, normals, depths, points and
 * ids of the contacts they make. Some tests go through CollideGeoms, in both argument orders where
 * the sense of the normal matters; others call one generator or clipping function directly to pin
 * down its own rules. The fixture sets up the tables and the slop before each test. Small builders
 * allocate geoms and place them, and the test that asked for them deletes them and empties its
 * contact lists with ContactFreeList. Expected warnings and errors are counted through
 * RigoReportCount.
 */
#include <cmath>
#include <algorithm>
#include <functional>
#include <vector>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

class ContactTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        InitContactGenerators();
        InitAgentTable();
        // The slop is a global that outlives a test, so it is set again here.
        // ConvexPairThroughPenetrationDepth relies on an overlap of 0.005 falling below it.
        RigoSetContactSlop(0.01f);
    }
};

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}
// Rotated a quarter turn about Z (local Y becomes world -X), then placed.
VuMtx AtTurnedZ(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetRotateZ(&m, 16384);
    // The placement goes into elements 12 to 14 after the rotation has been set, so the turn is
    // about the geom's own origin and does not move it.
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// Angles are in units of which 16384 make a quarter turn, so 8192 is 45 degrees.
VuMtx AtRotZ(VxAngle a, f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetRotateZ(&m, a);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// Hands the same pointer back so that a builder can allocate and place in one expression. The
// caller owns the geom.
Geom* Place(Geom* g, const VuMtx& m) {
    g->SetTransform(m);
    return g;
}
Geom* Sphere(f32 r, f32 x, f32 y, f32 z) { return Place(new SphereGeom(r), At(x, y, z)); }
Geom* Box(f32 hx, f32 hy, f32 hz, const VuMtx& m) { return Place(new BoxGeom(hx, hy, hz), m); }
Geom* Capsule(f32 r, f32 half, const VuMtx& m) { return Place(new CapsuleGeom(r, half), m); }

// The order is that of the list, so the contact pushed last comes first. The pointers are borrowed
// and end with ContactFreeList.
std::vector<ContactPoint*> ToVector(ContactPoint* c) {
    std::vector<ContactPoint*> v;
    for (; c; c = c->next) v.push_back(c);
    return v;
}

// One row of the pair table. The geoms are given as functions so that a row allocates nothing
// until its turn comes. One normal and one depth stand for all the contacts of the row, and
// neither is looked at when no contact appears.
struct PairCase {
    const char* name;
    std::function<Geom*()> a, b;
    int count;
    VuVec normal;  // from b towards a
    f32 depth;
};

// Runs one pair through CollideGeoms and compares each contact with the row. A sense of -1 turns
// the expected normal round for swapped arguments; count and depth must not depend on the order.
void CheckPair(Geom* a, Geom* b, const PairCase& k, f32 sense) {
    ContactPoint* list = nullptr;
    CollideGeoms(a, b, &list);
    std::vector<ContactPoint*> v = ToVector(list);
    EXPECT_EQ((int)v.size(), k.count) << k.name << (sense < 0 ? " swapped" : "");
    for (ContactPoint* c : v) {
        EXPECT_NEAR(c->normal.x, sense * k.normal.x, 1e-4f) << k.name;
        EXPECT_NEAR(c->normal.y, sense * k.normal.y, 1e-4f) << k.name;
        EXPECT_NEAR(c->normal.z, sense * k.normal.z, 1e-4f) << k.name;
        EXPECT_EQ(c->normal.w, 1.0f) << k.name;
        // The tolerance is wider than that of the normals, 0.002 against 0.0001.
        EXPECT_NEAR(c->depth, k.depth, 2e-3f) << k.name;
    }
    ContactFreeList(&list);
}

TEST_F(ContactTest, PairTableBothOrders) {
    // Directions run from b towards a: with a at the origin and b at positive x, the expected
    // normal is left.
    const VuVec up(0, 1, 0), down(0, -1, 0), left(-1, 0, 0), right(1, 0, 0), none(0, 0, 0);
    // The rows also fix the limits: touching spheres and touching boxes give depth 0, while a
    // sphere touching a box face gives nothing. For the capsule half off the box, the core runs
    // from x = 0.3 to 2.3 at y = 1.3; the box side cuts it at x = 1, leaving two contacts of depth
    // 0.5 - 0.3 = 0.2. For a sphere centre inside the box, the depth is the way out plus the
    // radius: 0.2 + 0.5 = 0.7 near +x.
    const PairCase cases[] = {
        {"spheres overlapping", [] { return Sphere(1, 0, 0, 0); }, [] { return Sphere(1, 1.5f, 0, 0); }, 1, left, 0.5f},
        {"spheres touching", [] { return Sphere(1, 0, 0, 0); }, [] { return Sphere(1, 2, 0, 0); }, 1, left, 0.0f},
        {"spheres apart", [] { return Sphere(1, 0, 0, 0); }, [] { return Sphere(1, 2.5f, 0, 0); }, 0, none, 0},
        {"sphere beside capsule", [] { return Sphere(0.5f, 1, 0, 0); }, [] { return Capsule(0.6f, 1, At(0, 0, 0)); }, 1, right, 0.1f},
        {"sphere centre on capsule core", [] { return Sphere(0.5f, 0, 0.5f, 0); }, [] { return Capsule(0.6f, 1, At(0, 0, 0)); }, 0, none, 0},
        {"sphere over capsule end", [] { return Sphere(0.5f, 0, 2.0f, 0); }, [] { return Capsule(0.6f, 1, At(0, 0, 0)); }, 1, up, 0.1f},
        {"parallel capsules", [] { return Capsule(0.5f, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, At(0.9f, 0, 0)); }, 1, left, 0.1f},
        {"crossing capsule cores", [] { return Capsule(0.5f, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, AtTurnedZ(0, 0, 0)); }, 0, none, 0},
        {"sphere on box face", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Sphere(0.5f, 0.2f, 1.3f, 0); }, 1, down, 0.2f},
        {"sphere touching box face", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Sphere(0.5f, 0, 1.5f, 0); }, 0, none, 0},
        {"sphere centre inside near +x", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Sphere(0.5f, 0.8f, 0.1f, 0); }, 1, left, 0.7f},
        {"sphere centre at box centre", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Sphere(0.5f, 0, 0, 0); }, 1, right, 1.5f},
        {"capsule flat on box", [] { return Box(2, 1, 2, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, AtTurnedZ(0, 1.4f, 0)); }, 2, down, 0.1f},
        {"capsule half off box", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, AtTurnedZ(1.3f, 1.3f, 0)); }, 2, down, 0.2f},
        {"capsule standing on box", [] { return Box(2, 1, 2, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, At(0.3f, 2.4f, 0)); }, 1, down, 0.1f},
        {"capsule across box edge", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 2, AtRotZ(8192, 1.3f, 1.3f, 0)); }, 1, VuVec(-0.70710677f, -0.70710677f, 0), 0.5f - (std::sqrt(2.0f) * 0.3f)},
        {"capsule end at box corner", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, At(1.2f, 2.2f, 1.2f)); }, 1, VuVec(-0.57735f, -0.57735f, -0.57735f), 0.5f - std::sqrt(0.12f)},
        {"capsule apart from box", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Capsule(0.5f, 1, At(0, 3, 0)); }, 0, none, 0},
        {"boxes stacked", [] { return Box(1, 1, 1, At(0, 1.9f, 0)); }, [] { return Box(1, 1, 1, At(0, 0, 0)); }, 4, up, 0.1f},
        {"boxes touching", [] { return Box(1, 1, 1, At(0, 2, 0)); }, [] { return Box(1, 1, 1, At(0, 0, 0)); }, 4, up, 0.0f},
        {"boxes same centre", [] { return Box(1, 1, 1, At(0, 0, 0)); }, [] { return Box(1, 1, 1, At(0, 0, 0)); }, 0, none, 0},
        {"boxes apart", [] { return Box(1, 1, 1, At(0, 2.1f, 0)); }, [] { return Box(1, 1, 1, At(0, 0, 0)); }, 0, none, 0},
    };
    for (const PairCase& k : cases) {
        Geom* a = k.a();
        Geom* b = k.b();
        CheckPair(a, b, k, 1.0f);
        // The row is used unchanged for the swapped order; the sense argument alone reverses the
        // normal.
        PairCase swapped = k;
        CheckPair(b, a, swapped, -1.0f);
        delete a;
        delete b;
    }
}

TEST_F(ContactTest, ConcentricSpheresWarnAndMakeNothing) {
    Geom* a = Sphere(1, 0, 0, 0);
    // The radii differ to show that equal centres are enough to stop the contact, whatever the
    // sizes.
    Geom* b = Sphere(0.5f, 0, 0, 0);
    ContactPoint* list = nullptr;
    CollideGeoms(a, b, &list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Two Concentric Spheres!!"), 1);
    delete a;
    delete b;
}

TEST_F(ContactTest, StackedBoxesGiveFourFaceContactsWithIds) {
    Geom* a = Box(1, 1, 1, At(0, 1.9f, 0));
    Geom* b = Box(1, 1, 1, At(0, 0, 0));
    ContactPoint* list = nullptr;
    // Called directly rather than through CollideGeoms, so a and b are known to arrive in this
    // order when geomA and geomB are checked.
    CollideBoxBox(a, b, &list);
    std::vector<u32> ids;
    for (ContactPoint* c : ToVector(list)) {
        ids.push_back(c->featureId);
        EXPECT_EQ(c->geomA, a);
        EXPECT_EQ(c->geomB, b);
        EXPECT_NEAR(c->point.y, 0.9f, 1e-4f);  // on A's bottom face
        // The boxes line up, so clipping must leave the corners at x = 1 and x = -1 where they
        // are.
        EXPECT_NEAR(std::fabs(c->point.x), 1.0f, 1e-4f);
    }
    // Sorted because the test fixes the set of ids and not the order in which the contacts were
    // pushed.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<u32>{1, 2, 3, 4}));
    ContactFreeList(&list);
    delete a;
    delete b;
}

TEST_F(ContactTest, BoxPairsOnlySeparatedByAnEdgeAxisMakeNothing) {
    // Two cubes turned 45 degrees about different axes, edge to edge: the
    // face axes all overlap but an edge axis separates them.
    VuMtx ma, mb;
    VxMtxSetRotateX(&ma, 8192);
    VxMtxSetRotateZ(&mb, 8192);
    // A cube turned 45 degrees reaches sqrt(2) along y, so this height leaves a gap of 0.05
    // between the edges. On a tilted face axis the centres are about 2.03 apart while the half
    // extents add up to 1 + 1.71 = 2.71, so face axes alone would report an overlap.
    mb.m[12] = 0.0f, mb.m[13] = 2.0f * std::sqrt(2.0f) + 0.05f;
    Geom* a = Box(1, 1, 1, ma);
    Geom* b = Box(1, 1, 1, mb);
    ContactPoint* list = nullptr;
    CollideGeoms(a, b, &list);
    EXPECT_EQ(list, nullptr);
    delete a;
    delete b;
}

TEST_F(ContactTest, CompoundOfTwoSpheresAgainstBox) {
    CompoundGeom* c = new CompoundGeom(2);
    // AddChild takes the matrices by address; static storage keeps them valid for longer than the
    // compound lives.
    static VuMtx left = At(-1.5f, 0, 0), right = At(1.5f, 0, 0);
    c->AddChild(new SphereGeom(0.5f), &left);
    c->AddChild(new SphereGeom(0.5f), &right);
    // The child spheres reach down to 1.4 - 0.5 = 0.9, which is 0.1 below the box's top at y = 1.
    c->SetTransform(At(0, 1.4f, 0));
    Geom* box = Box(3, 1, 3, At(0, 0, 0));
    for (int order = 0; order < 2; ++order) {
        ContactPoint* list = nullptr;
        if (order == 0) CollideGeoms(box, c, &list);
        else CollideGeoms(c, box, &list);
        std::vector<ContactPoint*> v = ToVector(list);
        ASSERT_EQ(v.size(), 2u);
        for (ContactPoint* p : v) {
            EXPECT_NEAR(p->normal.y, order == 0 ? -1.0f : 1.0f, 1e-4f);
            EXPECT_NEAR(p->depth, 0.1f, 1e-4f);
        }
        // The points lie as far apart as the children, which shows that each sphere made one of
        // the two contacts.
        EXPECT_NEAR(std::fabs(v[0]->point.x - v[1]->point.x), 3.0f, 1e-4f);
        ContactFreeList(&list);
    }
    // Compound against compound: every child pair.
    CompoundGeom* d = static_cast<CompoundGeom*>(c->Clone());
    // Spheres one above the other are 2.3 - 1.4 = 0.9 apart, less than the radii's sum of 1. The
    // diagonal pairs are more than 3 apart.
    d->SetTransform(At(0, 2.3f, 0));
    ContactPoint* list = nullptr;
    CollideGeoms(c, d, &list);
    EXPECT_EQ(ContactCount(list), 2);  // only the spheres one above the other touch
    ContactFreeList(&list);
    delete c;
    delete d;
    delete box;
}

TEST_F(ContactTest, ConvexPairThroughPenetrationDepth) {
    // The convex generator works on any primitives: boxes stacked 0.1 deep.
    Geom* a = Box(1, 1, 1, At(0.2f, 1.9f, 0.1f));
    // The lower box is wide enough that the upper one's footprint, x from -0.8 to 1.2 and z from
    // -0.9 to 1.1, lies wholly inside its face. No corner is clipped away, so four contacts
    // remain.
    Geom* b = Box(1.5f, 1, 1.5f, At(0, 0, 0));
    ContactPoint* list = nullptr;
    CollideConvexPair(a, b, &list);
    std::vector<ContactPoint*> v = ToVector(list);
    ASSERT_EQ(v.size(), 4u);
    for (ContactPoint* c : v) {
        EXPECT_NEAR(c->normal.y, 1.0f, 1e-3f);
        EXPECT_NEAR(c->depth, 0.1f, 2e-3f);
    }
    ContactFreeList(&list);
    // Touching within the slop: nothing.
    a->SetTransform(At(0, 1.995f, 0));
    // The overlap is now 1 - 0.995 = 0.005. Its square, 0.000025, is below the squared slop of
    // 0.0001, so the generator returns before it looks for features.
    CollideConvexPair(a, b, &list);
    EXPECT_EQ(list, nullptr);
    delete a;
    delete b;
}

TEST_F(ContactTest, ConvexCapsuleShallowUsesTheCoreSegment) {
    Geom* box = Box(2, 1, 2, At(0, 0, 0));
    // Lying flat 0.1 deep: the segment's two ends clipped by the top face.
    Geom* cap = Capsule(0.5f, 1, AtTurnedZ(0, 1.4f, 0));
    ContactPoint* list = nullptr;
    // The core lies 0.4 above the box's top. The squared distance 0.16 is between the touching
    // limit 0.001 and the squared radius 0.25, so the generator works from the core and does not
    // hand over to CollideConvexPair.
    CollideConvexCapsule(box, cap, &list);
    std::vector<ContactPoint*> v = ToVector(list);
    ASSERT_EQ(v.size(), 2u);
    for (ContactPoint* c : v) {
        EXPECT_NEAR(c->normal.y, -1.0f, 1e-3f);
        EXPECT_NEAR(c->depth, 0.1f, 2e-3f);
        // The capsule is the second argument but comes out as geomA, because ClipSegmentToFace
        // names the segment's source first.
        EXPECT_EQ(c->geomA, cap);
    }
    ContactFreeList(&list);
    // Across a box edge only: the single fallback contact.
    cap->SetTransform(AtTurnedZ(0, 1.35f, 2.35f));
    // The core is 0.35 beyond the edge in both y and z. Its squared distance 0.245 is just under
    // 0.25, so the core path still applies, but clipping keeps no part of the segment.
    CollideConvexCapsule(box, cap, &list);
    v = ToVector(list);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->featureId, 1u);
    // This tells the fallback from a clipped contact: the first clipped vertex would also have id
    // 1, but would name the capsule as geomA.
    EXPECT_EQ(v[0]->geomA, box);
    EXPECT_NEAR(v[0]->normal.y, -0.70710677f, 1e-3f);
    EXPECT_NEAR(v[0]->normal.z, -0.70710677f, 1e-3f);
    ContactFreeList(&list);
    delete box;
    delete cap;
}

TEST_F(ContactTest, BoxCapsuleCrossAxisOfAParallelCapsule) {
    const f32 h[3] = {1, 1, 1};
    VuVec axis;
    f32 extent;
    // Along box axis y through the box's cross-section: no cross axis.
    EXPECT_FALSE(BoxCapsuleCrossAxis(1, h, VuVec(0.5f, 3, 2), VuVec(0, 1, 0), &axis, &extent));
    // Beyond the edge on both other axes: from the nearest edge to the end.
    ASSERT_TRUE(BoxCapsuleCrossAxis(1, h, VuVec(2, 3, -2), VuVec(0, 1, 0), &axis, &extent));
    // The nearest edge runs through x = 1, z = -1 and the given point is at x = 2, z = -2. The
    // difference (1, 0, -1) is scaled to unit length, and the part along y is left out.
    EXPECT_NEAR(axis.x, 0.70710677f, 1e-5f);
    EXPECT_EQ(axis.y, 0.0f);
    EXPECT_NEAR(axis.z, -0.70710677f, 1e-5f);
    // The box's half extents projected on the axis: 0.7071 + 0.7071.
    EXPECT_NEAR(extent, std::sqrt(2.0f), 1e-5f);
    // Not parallel: the plain cross product.
    ASSERT_TRUE(BoxCapsuleCrossAxis(0, h, VuVec(0, 3, 0), VuVec(0, 0, 1), &axis, &extent));
    // The cross product of the box's x axis with (0, 0, 1) is (0, -1, 0), on which the box reaches
    // its half extent of 1.
    EXPECT_NEAR(axis.y, -1.0f, 1e-6f);
    EXPECT_NEAR(extent, 1.0f, 1e-6f);
}

// Clipping --------------------------------------------------------------------

VuVec Plane(f32 x, f32 y, f32 z, f32 d) {
    VuVec p(x, y, z);
    p.w = d;
    return p;
}

TEST_F(ContactTest, ClipSquareBySidesOfLargerSquareKeepsIt) {
    VuVec sq[4] = {VuVec(1, 0, 1), VuVec(1, 0, -1), VuVec(-1, 0, -1), VuVec(-1, 0, 1)};
    // Together the planes keep x and z strictly between -2 and 2, so the corners at 1 and -1 all
    // lie inside.
    VuVec planes[4] = {Plane(1, 0, 0, 2), Plane(-1, 0, 0, 2), Plane(0, 0, 1, 2), Plane(0, 0, -1, 2)};
    VuVec out[CLIP_MAX_VERTICES];
    u32 flags[CLIP_MAX_VERTICES];
    ASSERT_EQ(ClipPolygon(4, 4, sq, planes, out, flags), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].x, sq[i].x);
        EXPECT_EQ(out[i].z, sq[i].z);
        // With no crossing the plane bits stay clear and the flag is just the corner's index in
        // the top byte.
        EXPECT_EQ(flags[i], (u32)i << 24);
    }
}

TEST_F(ContactTest, ClipSquareByDiagonalPlaneFlagsTheCorners) {
    VuVec sq[4] = {VuVec(1, 0, 1), VuVec(1, 0, -1), VuVec(-1, 0, -1), VuVec(-1, 0, 1)};
    // Through corners 0 and 2 (x = z); corner 1 (x > z) inside.
    VuVec planes[1] = {Plane(-1, 0, 1, 0)};
    VuVec out[CLIP_MAX_VERTICES];
    u32 flags[CLIP_MAX_VERTICES];
    // The distances of corners 0 to 3 are 0, -2, 0 and 2. A corner on the plane does not count as
    // inside, so corners 0 and 2 come back as crossings of the edges next to corner 1, at t = 0
    // and t = 1. Corner 3 is dropped.
    ASSERT_EQ(ClipPolygon(1, 4, sq, planes, out, flags), 3);
    EXPECT_EQ(out[0].x, 1.0f);
    EXPECT_EQ(out[0].z, 1.0f);
    EXPECT_EQ(flags[0], 1u);  // corner 0 as an intersection, plane bit 0
    EXPECT_EQ(out[1].z, -1.0f);
    EXPECT_EQ(flags[1], 1u << 24);
    EXPECT_EQ(out[2].x, -1.0f);
    // A crossing carries the index of the vertex its edge starts from, so the point at corner 2 is
    // marked with index 1.
    EXPECT_EQ(flags[2], (1u << 24) | 1u);
}

TEST_F(ContactTest, ClipPolygonRefusesTooManyFlaggedPlanes) {
    VuVec sq[3] = {VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 0, 1)};
    VuVec planes[30];
    for (VuVec& p : planes) p = Plane(1, 0, 0, 5);
    VuVec out[CLIP_MAX_VERTICES];
    u32 flags[CLIP_MAX_VERTICES];
    // Flags have room for 24 plane bits below the index byte, so the count is reported and cut to
    // 24. The planes all keep x below 5, so the triangle still comes through whole.
    EXPECT_EQ(ClipPolygon(30, 3, sq, planes, out, flags), 3);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Feature Flag overflow: Too many planes!"), 1);
}

// Builds a square face at height y with radius 0. The witness is not filled in, so such a face
// must not be the incident feature where ClipFeatures makes its single contact from the witness.
ContactFeature Face(f32 y, f32 half, const void* src, f32 ny) {
    ContactFeature f;
    ContactFeatureClear(&f);
    f.vertexCount = 4;
    // The winding of a box's +y face.
    f.vertices[0] = VuVec(half, y, half);
    f.vertices[1] = VuVec(-half, y, half);
    f.vertices[2] = VuVec(-half, y, -half);
    f.vertices[3] = VuVec(half, y, -half);
    f.normal = VuVec(0, ny, 0);
    // The vertex order is the same for both normals, so side has to tell BuildSidePlanes which way
    // the edges run round the face. With the wrong value the side planes would keep the outside.
    f.side = ny < 0 ? 1 : 0;
    f.source = src;
    return f;
}

TEST_F(ContactTest, ClipFeaturesDepthZeroAndParallelFaces) {
    // Only the addresses are used, as two distinct sources.
    int a = 0, b = 0;
    // Incident face exactly on the reference face: contacts of depth 0.
    ContactFeature inc = Face(1, 0.5f, &a, -1);
    ContactFeature ref = Face(1, 1, &b, 1);
    VuVec n(0, -1, 0);
    ContactPoint* list = nullptr;
    // Both faces have four vertices, so the first stays the incident one and the normal is not
    // negated. Its corners at 0.5 lie inside the reference square, and ClipFeatures keeps a depth
    // of exactly 0.
    ClipFeatures(&list, &inc, &ref, &n, 0.0f);
    EXPECT_EQ(ContactCount(list), 4);
    for (ContactPoint* c = list; c; c = c->next) EXPECT_EQ(c->depth, 0.0f);
    ContactFreeList(&list);
    // The same as a segment against the face: zero depth gives nothing.
    ContactFeature seg = inc;
    // The face's first two vertices become the segment; the other two are ignored.
    seg.vertexCount = 2;
    ClipSegmentToFace(&list, &seg, &ref, VuVec(0, -1, 0));
    EXPECT_EQ(list, nullptr);
    // A reference face parallel to the normal: nothing.
    ref.normal = VuVec(1, 0, 0);
    n = VuVec(0, -1, 0);
    // The depth is divided by the dot product of the face normal and the contact normal. Here that
    // is 0, so the function returns without pushing anything.
    ClipFeatures(&list, &inc, &ref, &n, 0.0f);
    EXPECT_EQ(list, nullptr);
}

TEST_F(ContactTest, ClipFeaturesOneVertexAndSwap) {
    int a = 0, b = 0;
    ContactFeature sphere;
    ContactFeatureClear(&sphere);
    sphere.vertexCount = 1;
    sphere.vertices[0] = VuVec(0, 2, 0);
    sphere.witness = VuVec(0, 2, 0);
    sphere.radius = 0.5f;
    sphere.source = &a;
    ContactFeature face = Face(1, 1, &b, 1);
    // The face first: it has more vertices, so the normal is negated.
    VuVec n(0, 1, 0);
    ContactPoint* list = nullptr;
    // The depth of 7 fits none of the geometry on purpose: with a single incident vertex the
    // caller's depth is passed on and not measured.
    ClipFeatures(&list, &face, &sphere, &n, 7.0f);
    ASSERT_EQ(ContactCount(list), 1);
    EXPECT_EQ(n.y, -1.0f);
    // The sphere was the second feature but becomes geomA, since contacts name the incident
    // feature first.
    EXPECT_EQ(list->geomA, &a);
    EXPECT_EQ(list->geomB, &b);
    EXPECT_NEAR(list->point.y, 1.5f, 1e-6f);  // witness moved by the radius along n'
    EXPECT_EQ(list->normal.y, -1.0f);          // -n of the caller's normal
    EXPECT_EQ(list->depth, 7.0f);
    EXPECT_EQ(list->featureId, 0u);
    ContactFreeList(&list);
}

TEST_F(ContactTest, ZeroNormalIsReported) {
    ContactPoint* list = nullptr;
    // The constructor reports the zero normal but still completes, so the contact is linked into
    // the list and has to be freed like any other.
    ContactPush(&list, nullptr, nullptr, VuVec(0, 0, 0), VuVec(0, 0, 0), 0.1f, 0, 0, 0);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Bad Normal"), 1);
    EXPECT_EQ(ContactCount(list), 1);
    ContactFreeList(&list);
}

}  // namespace
