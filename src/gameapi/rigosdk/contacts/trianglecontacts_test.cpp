#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/agents/staticworldagent.h"
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/geometries/trianglegeom.h"
#include "gameapi/rigosdk/geometries/trilistgeom.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

class TriangleContactTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        InitContactGenerators();
        RigoSetContactSlop(0.01f);
        img = std::make_unique<LowImage>(1 << 14);
        ASSERT_NE(img->base(), nullptr);
    }
    void TearDown() override {
        KdTerrain::SetIgnoreFlags(0);
        img.reset();
        RigoKitTest::TearDown();
    }
    // One flat 4 x 4 quad at y = 0, facing up; single-triangle when asked.
    KdTerrain* FlatTerrain(bool single) {
        TerrainLayout s;
        s.vertices = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
        s.quads = {{{0, 1, 2, (u16)(single ? 2 : 3)}, 0}};
        s.materials = {{1, 0, 0}};
        s.materialIndex = {0};
        s.nodes = {{0, 0, 0, KD_AXIS_LEAF, 0}};
        s.leaves = {{0, 1}};
        TerrainImage t = LayOutTerrain(img.get(), s);
        EXPECT_TRUE(KdTerrainCheckRecord(t.record, t.edgeFlags, img->base(), img->size()));
        return new KdTerrain(t.record, t.edgeFlags);
    }
    std::unique_ptr<LowImage> img;
};

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}
VuMtx AtTurnedZ(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetRotateZ(&m, 16384);
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

// A large triangle in y = 0 facing up, covering z <= x around (3, -3).
TriangleGeom* Ground() {
    TriangleGeom* t = new TriangleGeom();
    t->Set(VuVec(10, 0, 10), VuVec(10, 0, -10), VuVec(-10, 0, -10), 0);
    t->source = 5;
    return t;
}

struct TriCase {
    const char* name;
    Geom* (*make)();
    int count;
    f32 ny;  // normal y, from the shape towards the triangle
    f32 depth;
};

Geom* Placed(Geom* g, const VuMtx& m) {
    g->SetTransform(m);
    return g;
}

TEST_F(TriangleContactTest, PairTableBothOrders) {
    const TriCase cases[] = {
        {"box resting flat", [] { return Placed(new BoxGeom(1, 1, 1), At(3, 0.95f, -3)); }, 4, -1, 0.05f},
        {"box behind the plane", [] { return Placed(new BoxGeom(1, 1, 1), At(3, -0.5f, -3)); }, 0, 0, 0},
        {"box touching the plane", [] { return Placed(new BoxGeom(1, 1, 1), At(3, 1.0f, -3)); }, 0, 0, 0},
        {"sphere in front", [] { return Placed(new SphereGeom(0.5f), At(3, 0.4f, -3)); }, 1, -1, 0.1f},
        {"sphere touching", [] { return Placed(new SphereGeom(0.5f), At(3, 0.5f, -3)); }, 1, -1, 0.0f},
        {"sphere centre on the triangle", [] { return Placed(new SphereGeom(0.5f), At(3, 0, -3)); }, 0, 0, 0},
        {"sphere from behind", [] { return Placed(new SphereGeom(0.5f), At(3, -0.4f, -3)); }, 1, 1, 0.1f},
        {"capsule lying flat", [] { return Placed(new CapsuleGeom(0.5f, 1), AtTurnedZ(3, 0.4f, -3)); }, 2, -1, 0.1f},
        {"capsule behind", [] { return Placed(new CapsuleGeom(0.5f, 1), AtTurnedZ(3, -0.4f, -3)); }, 0, 0, 0},
        {"capsule barely touching", [] { return Placed(new CapsuleGeom(0.5f, 1), AtTurnedZ(3, 0.495f, -3)); }, 0, 0, 0},
    };
    for (const TriCase& k : cases) {
        TriangleGeom* tri = Ground();
        Geom* g = k.make();
        for (int order = 0; order < 2; ++order) {
            ContactPoint* list = nullptr;
            if (order == 0) CollideGeoms(tri, g, &list);
            else CollideGeoms(g, tri, &list);
            f32 sense = order == 0 ? 1.0f : -1.0f;
            EXPECT_EQ(ContactCount(list), k.count) << k.name << " order " << order;
            for (ContactPoint* c = list; c; c = c->next) {
                EXPECT_NEAR(c->normal.y, sense * k.ny, 1e-4f) << k.name;
                EXPECT_NEAR(c->depth, k.depth, 1e-3f) << k.name;
            }
            ContactFreeList(&list);
        }
        delete g;
        delete tri;
    }
}

TEST_F(TriangleContactTest, SphereContactNamesTheSource) {
    TriangleGeom* tri = Ground();
    Geom* s = Placed(new SphereGeom(0.5f), At(3, 0.4f, -3));
    ContactPoint* list = nullptr;
    CollideTriangleSphere(tri, s, &list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geomA, (const void*)(uintptr_t)5);
    EXPECT_EQ(list->featureId, 5u);
    EXPECT_NEAR(list->point.y, 0.0f, 1e-6f);  // on the triangle
    ContactFreeList(&list);
    delete s;
    delete tri;
}

TEST_F(TriangleContactTest, FastBoxUsesItsCore) {
    TriangleGeom* tri = Ground();
    BoxGeom* box = new BoxGeom(1, 1, 1);
    box->flags |= GEOM_FAST;
    // Core (half 0.2) 0.75 above the plane, within s = 0.8: shallow contacts
    // under the core's footprint, and the box keeps its size.
    box->SetTransform(At(3, 0.95f, -3));
    ContactPoint* list = nullptr;
    EXPECT_TRUE(CollideTriangleFastBox(tri, box, &list));
    EXPECT_EQ(ContactCount(list), 4);
    for (ContactPoint* c = list; c; c = c->next) {
        EXPECT_NEAR(c->normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(c->depth, 0.05f, 1e-3f);
        EXPECT_NEAR(std::fabs(c->point.x - 3.0f), 0.2f, 1e-3f);
    }
    ContactFreeList(&list);
    EXPECT_EQ(box->half[0], 1.0f);
    // Far away core: handled, no contact.
    box->SetTransform(At(3, 1.5f, -3));
    EXPECT_TRUE(CollideTriangleFastBox(tri, box, &list));
    EXPECT_EQ(list, nullptr);
    // Core touching the triangle: left to the separating-axis path.
    box->SetTransform(At(3, 0.2f, -3));
    EXPECT_FALSE(CollideTriangleFastBox(tri, box, &list));
    EXPECT_EQ(list, nullptr);
    delete box;
    delete tri;
}

TEST_F(TriangleContactTest, CapsuleEdgeMemory) {
    TriangleGeom* tri = new TriangleGeom();
    tri->Set(VuVec(1, 0, 1), VuVec(1, 0, -1), VuVec(-1, 0, -1), 0);
    tri->source = 0x47;  // slot 7
    // Beyond the long edge (edge 2) only.
    Geom* cap = Placed(new CapsuleGeom(0.3f, 0.01f), At(-0.6f, 0.1f, 0.6f));
    ContactPoint* list = nullptr;
    CollideTriangleCapsule(tri, cap, &list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(TriangleCapsuleEdgeMemory(0x27), 2);  // the slot is shared by low five bits
    // Beyond the corner where edges 0 and 2 meet: both separate, and the
    // test starts with the remembered edge 2.
    cap->SetTransform(At(1.6f, 0.1f, 1.6f));
    CollideTriangleCapsule(tri, cap, &list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(TriangleCapsuleEdgeMemory(0x47), 2);
    delete cap;
    delete tri;
}

TEST_F(TriangleContactTest, TerrainQuadsBecomeTriangles) {
    KdTerrain* t = FlatTerrain(false);
    Geom* box = Placed(new BoxGeom(0.5f, 0.5f, 0.5f), At(2.2f, 0.45f, 1.9f));
    ContactPoint* list = nullptr;
    CollideGeoms(t, box, &list);
    std::set<const void*> sources;
    for (ContactPoint* c = list; c; c = c->next) {
        sources.insert(c->geomA);
        EXPECT_NEAR(c->normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(c->depth, 0.05f, 1e-3f);
    }
    // The box's bottom face cut by the diagonal: five corners in one
    // triangle, three in the other.
    EXPECT_EQ(ContactCount(list), 8);
    EXPECT_EQ(sources, (std::set<const void*>{(const void*)0, (const void*)(uintptr_t)0x20000}));
    ContactFreeList(&list);

    // A sphere on the diagonal touches both triangles.
    Geom* s = Placed(new SphereGeom(0.5f), At(2, 0.4f, 2));
    CollideGeoms(s, t, &list);
    ASSERT_EQ(ContactCount(list), 2);
    EXPECT_EQ(list->featureId ^ list->next->featureId, 0x20000u);
    EXPECT_NEAR(list->normal.y, 1.0f, 1e-4f);  // swapped order: from the terrain towards the sphere
    ContactFreeList(&list);

    // A shape with no triangle generator gets nothing.
    TriangleGeom other;
    other.Set(VuVec(0, 0, 0), VuVec(1, 0, 0), VuVec(0, 0, 1), 0);
    ArrayBuffer<s32, 4> quads;
    quads.Add(0);
    CollideTerrainQuads(t, &other, quads, &list);
    EXPECT_EQ(list, nullptr);
    delete s;
    delete box;
    delete t;

    KdTerrain* single = FlatTerrain(true);
    Geom* s2 = Placed(new SphereGeom(0.5f), At(3, 0.4f, 1));
    CollideGeoms(single, s2, &list);
    EXPECT_EQ(ContactCount(list), 1);
    ContactFreeList(&list);
    delete s2;
    delete single;
}

TEST_F(TriangleContactTest, StaticWorldAgentCollidesThroughItsCache) {
    StaticWorld* world = new StaticWorld();
    KdTerrain* t = FlatTerrain(false);
    world->AddGeom(t);
    SphereGeom* s = new SphereGeom(0.5f);
    s->SetTransform(At(3, 0.4f, 1));
    StaticWorldAgent* agent = new StaticWorldAgent(world, s);
    EXPECT_EQ(agent->geomA, world);
    ContactPoint* list = nullptr;
    agent->Collide(&list);
    ASSERT_EQ(ContactCount(list), 1);
    EXPECT_NEAR(list->normal.y, -1.0f, 1e-4f);
    EXPECT_NEAR(list->depth, 0.1f, 1e-4f);
    ContactFreeList(&list);
    EXPECT_EQ(agent->cache, nullptr);  // dropped after each use

    // Kept: gathered once for a grown box, reused while the sphere stays inside.
    agent->keepCache = 1;
    agent->Collide(&list);
    ContactFreeList(&list);
    ASSERT_NE(agent->cache, nullptr);
    TriangleGeom* first = agent->cache->triangles;
    EXPECT_NEAR(agent->cacheMin.x, 3 - 0.5f - STATIC_CACHE_MARGIN, 1e-5f);
    s->SetTransform(At(3.5f, 0.4f, 1));
    agent->Collide(&list);
    EXPECT_EQ(ContactCount(list), 1);
    ContactFreeList(&list);
    EXPECT_EQ(agent->cache->triangles, first);
    agent->IslandAsleep();
    EXPECT_EQ(agent->cache, nullptr);

    // Time of impact only for a primitive marked for it, against the cached
    // triangles (the kept cache reaches 2.0 beyond the box); the geom keeps
    // its size.
    s->SetTransform(At(3, 2, 1));
    f32 fraction = 1.0f;
    EXPECT_FALSE(agent->TimeOfImpact(VuVec(0, 0, 0), VuVec(0, -4, 0), &fraction));
    s->flags |= GEOM_FAST | GEOM_WORLD_TOI;
    EXPECT_TRUE(agent->TimeOfImpact(VuVec(0, 0, 0), VuVec(0, -4, 0), &fraction));
    EXPECT_NEAR(fraction, (2.0f - (0.5f - 0.021f)) / 4.0f, 0.01f);
    EXPECT_EQ(s->GetRadius(), 0.5f);
    delete agent;
    delete s;
}

}  // namespace
