/*
 * Tests the scene loader on scene images built by hand in memory. A test adds bodies, geoms and
 * placements through the image's helpers, loads the image into a scene and looks at where things
 * ended up: in the scene, in loadedBodies, in the platform list or in the static world. A fake
 * scene object, reached through replaced object operations, gives platforms something to follow.
 * The last test spoils a good image with one fault per case and expects nothing to be loaded and
 * one warning.
 */
#include <cmath>
#include <cstring>

#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/engine/rigosceneload.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/compoundgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

// A scene image in low memory: the block, then its arrays at fixed offsets.
struct SceneImage {
    static constexpr size_t kSize = 64 * 1024;
    // The gaps bound what a test can add: (2048 - 256) / 32 gives 56 bodies and (8192 - 2048) / 20
    // gives 307 geoms before one array runs into the next.
    static constexpr size_t kBodies = 256, kGeoms = 2048, kPlaces = 8192, kNames = 16384;

    SceneImage() {
        // The block stores its pointers as 32 bit words, so the image has to lie where such a word
        // can reach it.
        base = static_cast<u8*>(OsLowMemReserve(kSize));
        // Counts start at zero and the pointers not set below stay null, so the edge and level
        // terrain data count as absent.
        std::memset(base, 0, kSize);
        block = reinterpret_cast<RigoPhysicsBlock*>(base);
        block->version = 15;
        block->bodies = reinterpret_cast<const RigoBodyRecord*>(base + kBodies);
        block->geoms = reinterpret_cast<const RigoGeomRecord*>(base + kGeoms);
        block->placements = reinterpret_cast<const VuMtx*>(base + kPlaces);
    }
    ~SceneImage() { OsLowMemRelease(base, kSize); }

    // Appends a record with no scene object and no placement and returns it for further changes.
    // The count has already gone up when the name is placed, so the first name lies at kNames +
    // 32; a name may have 31 characters before it runs into the next.
    RigoBodyRecord& Body(const char* name, u8 flags, f32 mass = 1.0f) {
        RigoBodyRecord& r = reinterpret_cast<RigoBodyRecord*>(base + kBodies)[block->bodyCount++];
        char* text = reinterpret_cast<char*>(base + kNames + 32 * block->bodyCount);
        std::strcpy(text, name);
        r.name = text;
        r.flags = flags;
        r.mass = mass;
        r.special = -1;
        r.placement = -1;
        return r;
    }
    RigoGeomRecord& Geom(s8 kind, s16 owner, f32 a, f32 b, f32 c, s16 placement = -1) {
        RigoGeomRecord& g = reinterpret_cast<RigoGeomRecord*>(base + kGeoms)[block->geomCount++];
        g = RigoGeomRecord{kind, 0, owner, placement, 0, a, b, c};
        return g;
    }
    s16 Place(f32 x, f32 y, f32 z) {
        VuMtx* m = reinterpret_cast<VuMtx*>(base + kPlaces) + places;
        VxMtxSetTranslation(m, VxVecTemp(x, y, z));
        return (s16)places++;
    }
    // The objects member only supplies an address for the render scene; the fake lookup ignores
    // it.
    RigoSceneSource Source() const { return RigoSceneSource{nullptr, block, base, (u32)kSize, &objects}; }

    u8* base;
    RigoPhysicsBlock* block;
    int places = 0;
    int objects = 0;
};

// One fake scene object for platforms.
struct FakeObject {
    VuMtx matrix;
    s32 enabled = 0;
};
FakeObject g_object;

const RigoSpecialOps kObjectOps = {
    [](VxHSpecial h) { return h == &g_object; },
    [](VxHSpecial h) { return h == &g_object ? &g_object.matrix : nullptr; },
    [](VxHSpecial) -> const char* { return "lift"; },
    [](VxHSpecial h) { return h == &g_object ? g_object.enabled : 0; },
    [](VxHSpecial h, s32 f) {
        if (h == &g_object) g_object.enabled = f;
    },
    [](const void*, s32 index) -> VxHSpecial { return index == 0 ? &g_object : nullptr; },
};

class SceneLoadTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        scene = new RigoScene(64);
        RigoSpecialSetOps(&kObjectOps);
        // The object is global, so its state is put back before each test.
        VxMtxSetTranslation(&g_object.matrix, VxVecTemp(0.0f, 2.0f, 0.0f));
        g_object.enabled = 0;
    }
    void TearDown() override {
        RigoSpecialSetOps(nullptr);
        RigoKitTest::TearDown();
    }
    int Count(RigidBody* list) const {
        int n = 0;
        for (; list; list = list->islandNext) ++n;
        return n;
    }
    RigoScene* scene = nullptr;
    SceneImage image;
};

TEST_F(SceneLoadTest, BodiesStaticGeomsAndTheirShapes) {
    image.Body("crate", RIGO_BODY_DYNAMIC);  // not added: no flag 16
    image.Geom(RIGO_GEOM_BOX, 0, 0.5f, 0.5f, 0.5f);
    RigoBodyRecord& placed = image.Body("barrel", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD);
    placed.placement = image.Place(0.0f, 5.0f, 0.0f);
    image.Geom(RIGO_GEOM_BOX, 1, 0.5f, 0.5f, 0.5f, image.Place(0.0f, 0.5f, 0.0f));
    image.Body("pole", RIGO_BODY_ADD);  // static
    image.Geom(RIGO_GEOM_CAPSULE, 2, 0.5f, 2.0f, 0.6f);
    image.Geom(RIGO_GEOM_BOX, -1, 10.0f, 0.5f, 10.0f, image.Place(0.0f, -0.5f, 0.0f));
    image.Geom(RIGO_GEOM_SPHERE, -1, 1.0f, 0.0f, 0.0f, image.Place(20.0f, 0.0f, 0.0f));
    image.Geom(9, -1, 1.0f, 1.0f, 1.0f);  // unknown kind: skipped
    scene->LoadScene(image.Source());

    ASSERT_EQ(Count(scene->loadedBodies), 1);
    RigidBody* crate = scene->loadedBodies;
    EXPECT_STREQ(crate->name, "crate");
    ASSERT_NE(crate->geom, nullptr);
    EXPECT_EQ(crate->geom->shape, GEOM_BOX);
    EXPECT_NE(crate->mass, nullptr);

    EXPECT_EQ(scene->bodyCount, 2);
    // The lookup ignores case, so BARREL finds barrel.
    RigidBody* barrel = scene->FindBody("BARREL");
    ASSERT_NE(barrel, nullptr);
    // One box, but with a placement, so it is wrapped in a compound.
    EXPECT_EQ(barrel->geom->shape, GEOM_COMPOUND);
    EXPECT_FLOAT_EQ(barrel->transform.m[13], 5.0f);
    RigidBody* pole = scene->FindBody("pole");
    ASSERT_NE(pole, nullptr);
    EXPECT_TRUE(pole->IsStatic());
    ASSERT_EQ(pole->geom->shape, GEOM_CAPSULE);
    EXPECT_FLOAT_EQ(static_cast<CapsuleGeom*>(pole->geom)->radius, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<CapsuleGeom*>(pole->geom)->halfLength, 1.5f);

    EXPECT_EQ(scene->GetStaticWorld()->count, 2);
    EXPECT_EQ(scene->worldBody.geom, scene->GetStaticWorld());
    // The floor's top is at -0.5 + 0.5 = 0, three units below the ray's start. At z = 3 the ray
    // misses the pole, which reaches no further than 1.5 + 0.5 = 2 from the origin.
    RigoRay ray{VuVec(0.0f, 3.0f, 3.0f), VuVec(0.0f, -1.0f, 0.0f), 10.0f, 0.0f, 10.0f, 0.0f};
    RigoRayHit hit{};
    EXPECT_EQ(scene->RayCast(ray, &hit, RIGO_CAST_NORMAL, 0xFFFF), &scene->worldBody);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
}

TEST_F(SceneLoadTest, OldFlagsMakePlatformsThatFollowTheirObject) {
    image.block->version = 14;
    // At version 14 this 1 is read as a frozen platform, and special 0 is the one index the fake
    // lookup knows.
    RigoBodyRecord& lift = image.Body("lift", 1);
    lift.special = 0;
    image.Geom(RIGO_GEOM_BOX, 0, 1.0f, 0.1f, 1.0f);
    // A platform with no scene object: it gives the warning and does not join the list.
    image.Body("orphan", RIGO_BODY_PLATFORM);
    image.Geom(RIGO_GEOM_BOX, 1, 1.0f, 0.1f, 1.0f);
    scene->LoadScene(image.Source());
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Platform Without Special Object"), 1);
    ASSERT_NE(scene->platforms, nullptr);
    RigidBody* body = scene->platforms->body;
    EXPECT_EQ(scene->platforms->next, nullptr);
    EXPECT_TRUE(body->flags & BODY_FROZEN);
    EXPECT_EQ(g_object.enabled, 1);
    EXPECT_FALSE(body->flags & BODY_IN_SCENE);

    // The platform pass adds it and makes it follow the object.
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    EXPECT_TRUE(body->flags & BODY_IN_SCENE);
    VxMtxSetTranslation(&g_object.matrix, VxVecTemp(0.0f, 2.5f, 0.0f));
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    EXPECT_FLOAT_EQ(body->transform.m[13], 2.5f);
    // The object rose from 2.0 to 2.5 in one step of 1/60, which is 0.5 * 60 = 30 units a second.
    EXPECT_NEAR(body->mass->linearVelocity.y, 30.0f, 1e-3f);

    // Membership follows the object's enabled state at the next step, in both directions.
    g_object.enabled = 0;
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    EXPECT_FALSE(body->flags & BODY_IN_SCENE);
    g_object.enabled = 1;
    scene->Step(1.0f / 60.0f, 1.0f / 30.0f, 2);
    EXPECT_TRUE(body->flags & BODY_IN_SCENE);
}

TEST_F(SceneLoadTest, VersionFifteenFlagsOneIsADynamicBodyLeftOut) {
    image.Body("crate", 1);
    image.Geom(RIGO_GEOM_BOX, 0, 0.5f, 0.5f, 0.5f);
    scene->LoadScene(image.Source());
    EXPECT_EQ(scene->platforms, nullptr);
    ASSERT_EQ(Count(scene->loadedBodies), 1);
    EXPECT_FALSE(scene->loadedBodies->IsStatic());

    // Below version 10 nothing is read, silently.
    RigoScene* other = new RigoScene(8);
    image.block->version = 9;
    // A million bodies could not fit in the 64 KB image, so the silence shows that the count is
    // not looked at.
    image.block->bodyCount = 1000000;
    other->LoadScene(image.Source());
    EXPECT_EQ(other->loadedBodies, nullptr);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Physics Block refused"), 0);
}

TEST_F(SceneLoadTest, BadBlocksAreRefusedWhole) {
    struct Case {
        const char* what;
        void (*spoil)(SceneImage* im);
    } cases[] = {
        {"body count", [](SceneImage* im) { im->block->bodyCount = 100000; }},
        {"negative count", [](SceneImage* im) { im->block->geomCount = -1; }},
        {"geom owner", [](SceneImage* im) { const_cast<RigoGeomRecord&>(im->block->geoms.Get()[0]).owner = 5; }},
        {"geom placement", [](SceneImage* im) { const_cast<RigoGeomRecord&>(im->block->geoms.Get()[0]).placement = 2000; }},
        {"body placement", [](SceneImage* im) { const_cast<RigoBodyRecord&>(im->block->bodies.Get()[0]).placement = -7; }},
        {"records outside", [](SceneImage* im) { im->block->geoms = reinterpret_cast<const RigoGeomRecord*>(im->base + SceneImage::kSize - 8); }},
        {"name outside", [](SceneImage* im) { const_cast<RigoBodyRecord&>(im->block->bodies.Get()[0]).name = reinterpret_cast<const char*>(im->base + SceneImage::kSize); }},
        {"convex index", [](SceneImage* im) { im->Geom(RIGO_GEOM_CONVEX, 0, 0, 0, 0).index = 3; }},
        {"terrain index", [](SceneImage* im) { im->Geom(RIGO_GEOM_TERRAIN, -1, 0, 0, 0).index = -2; }},
        {"size not a number", [](SceneImage* im) { const_cast<RigoGeomRecord&>(im->block->geoms.Get()[1]).b = std::nanf(""); }},
        {"negative size", [](SceneImage* im) { const_cast<RigoGeomRecord&>(im->block->geoms.Get()[0]).a = -1.0f; }},
        {"mass too large", [](SceneImage* im) { const_cast<RigoBodyRecord&>(im->block->bodies.Get()[0]).mass = 1.0e30f; }},
        {"placement not finite", [](SceneImage* im) {
             // The first call to Place fills matrix 0, which the next line then spoils. Element 13
             // is part of the translation, so the axis rows stay good and the range test is what
             // refuses it.
             const_cast<RigoGeomRecord&>(im->block->geoms.Get()[1]).placement = im->Place(0, 0, 0);
             reinterpret_cast<VuMtx*>(im->base + SceneImage::kPlaces)[0].m[13] = INFINITY;
         }},
    };
    for (const Case& c : cases) {
        // Damage is written into the image itself, so each case gets its own.
        SceneImage im;
        // Undamaged, this image would put one body in the scene and one geom in the static world,
        // so the zeros below can only come from the refusal.
        im.Body("crate", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD);
        im.Geom(RIGO_GEOM_BOX, 0, 0.5f, 0.5f, 0.5f);
        im.Geom(RIGO_GEOM_BOX, -1, 5.0f, 0.5f, 5.0f);
        c.spoil(&im);
        // Cleared so that the count of one belongs to this case alone.
        RigoReports().clear();
        RigoScene* s = new RigoScene(8);
        s->LoadScene(im.Source());
        EXPECT_EQ(s->bodyCount, 0) << c.what;
        EXPECT_EQ(s->loadedBodies, nullptr) << c.what;
        EXPECT_EQ(s->GetStaticWorld()->count, 0) << c.what;
        EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Physics Block refused"), 1) << c.what;
    }
}

}  // namespace
