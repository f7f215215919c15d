/*
 * Tests the scene manager against a real physics world built from a small in-memory physics block.
 * Each test first adds bodies to the block, then calls Make(), whose constructor asks the
 * scenePhysics hook for the block and builds the world, so a body must be added before Make() and
 * can be looked up only after it. From there a test steps the world, or calls the pre-step,
 * contact or loose-body code directly to check one rule without the rest of the frame. The hook
 * reaches the block through a global, and the fixture sets and clears that global around each
 * test.
 */
#include "game/world/managers/scenemanager.h"

#include <cstring>
#include <utility>

#include "game/shell/creatureshooks.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "game/shell/renderhooks.h"
#include "game/world/managers/physbreak.h"
#include "game/world/managers/physbreak_testkit.h"
#include "game/world/records/impactdefs.h"
#include "game/world/state/physquery.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/engine/rigosceneload.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/staticworld.h"

namespace {

// A converted scene's physics block in low memory: a ground slab of the
// static world and the bodies a test adds.
struct PhysicsImage {
    // One allocation holds the block's header and its arrays, each at a fixed byte offset. The
    // counts must stay small enough that no array reaches the next; body records, for example,
    // have the bytes from 256 up to 2048.
    static constexpr size_t kSize = 64 * 1024;
    static constexpr size_t kBodies = 256, kGeoms = 2048, kPlaces = 8192, kNames = 16384;

    PhysicsImage() {
        base = static_cast<u8*>(OsLowMemReserve(kSize));
        // The zero fill also starts bodyCount and geomCount at 0, and Body and Geom use them as
        // the index of the next free record.
        std::memset(base, 0, kSize);
        block = reinterpret_cast<RigoPhysicsBlock*>(base);
        block->version = 15;
        block->bodies = reinterpret_cast<const RigoBodyRecord*>(base + kBodies);
        block->geoms = reinterpret_cast<const RigoGeomRecord*>(base + kGeoms);
        block->placements = reinterpret_cast<const VuMtx*>(base + kPlaces);
    }
    ~PhysicsImage() { OsLowMemRelease(base, kSize); }

    void Body(const char* name, u8 flags, VuVec at, f32 half) { Body(name, flags, at, VuVec(half, half, half)); }
    void Body(const char* name, u8 flags, VuVec at, VuVec half) {
        RigoBodyRecord& r = reinterpret_cast<RigoBodyRecord*>(base + kBodies)[block->bodyCount];
        // Each name has a slot of 32 bytes, so it may be at most 31 characters and its terminator.
        char* text = reinterpret_cast<char*>(base + kNames + 32 * block->bodyCount);
        std::strcpy(text, name);
        r = RigoBodyRecord{};
        r.name = text;
        r.flags = flags;
        r.mass = 10.0f;
        r.special = -1;
        r.placement = Place(at);
        // The box names its body by index, so it is added while bodyCount is still this body's
        // index; counting up first would tie the box to the next body.
        Geom(RIGO_GEOM_BOX, (s16)block->bodyCount, half.x, half.y, half.z);
        ++block->bodyCount;
    }
    // The owner is a body's index, or -1 for a geom of the static world. A static geom has no body
    // to place it and needs a placement index; a body's box leaves that at -1 and goes where its
    // body is.
    void Geom(s8 kind, s16 owner, f32 a, f32 b, f32 c, s16 placement = -1) {
        reinterpret_cast<RigoGeomRecord*>(base + kGeoms)[block->geomCount++] = RigoGeomRecord{kind, 0, owner, placement, 0, a, b, c};
    }
    s16 Place(VuVec at) {
        VuMtx* m = reinterpret_cast<VuMtx*>(base + kPlaces) + places;
        VxMtxSetTranslation(m, &at);
        return (s16)places++;
    }
    RigoSceneSource Source() const { return RigoSceneSource{nullptr, block, base, (u32)kSize, nullptr}; }

    u8* base;
    RigoPhysicsBlock* block;
    int places = 0;
};

// The scenePhysics hook is a plain function without a context argument, so the current test's
// image reaches it through this pointer.
PhysicsImage* g_image = nullptr;

int ScenePhysics(VxScene*, RigoSceneSource* out) {
    if (!g_image) return 0;
    *out = g_image->Source();
    return 1;
}

class SceneManagerTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        image_ = new PhysicsImage();
        g_image = image_;
        // Copies the hooks in force and changes one, so that whatever the base fixture set up
        // stays in place.
        ShellRenderHooks r = g_shellRender;
        r.scenePhysics = ScenePhysics;
        ShellSetRenderHooks(&r);
        level_ = LevelRecord{};
        // The address is only a non-null mark. ScenePhysics ignores the scene it is asked about,
        // so a second filled slot would bring the same bodies again.
        level_.scenes[0] = reinterpret_cast<VxScene*>(&worldtest::g_sceneMark);
        g_currentLevel = &level_;
        // The ground: a static slab, its top at y 0, and a box of the
        // static world the rays see.
        image_->Body("ground", RIGO_BODY_ADD, VuVec(0.0f, -0.5f, 0.0f), VuVec(50.0f, 0.5f, 50.0f));
        image_->Geom(RIGO_GEOM_BOX, -1, 50.0f, 0.5f, 50.0f, image_->Place(VuVec(0.0f, -0.5f, 0.0f)));
    }
    void TearDown() override {
        // The manager was built by placement new in level-heap memory, so its destructor is called
        // by hand and nothing is deleted. It runs while the image, the level record and the base
        // fixture's state still exist.
        if (manager_) manager_->~SceneManager();
        manager_ = nullptr;
        g_currentLevel = nullptr;
        g_image = nullptr;
        delete image_;
        WorldTest::TearDown();
    }
    // Call it once per test, since TearDown destroys only the manager held in manager_. The object
    // takes its own memory first; the constructor then gets the heap's cursor and end and builds
    // the world in the space that is left.
    SceneManager* Make() {
        void* mem = LevelHeapAlloc(sizeof(SceneManager), true);
        manager_ = new (mem) SceneManager(LevelHeapCursorAddress(), LevelHeapEndAddress());
        return manager_;
    }
    RigidBody* Find(const char* name) { return manager_->world->FindBody(name); }

    PhysicsImage* image_ = nullptr;
    LevelRecord level_{};
    SceneManager* manager_ = nullptr;
};

TEST_F(SceneManagerTest, LevelSceneBecomesStaticWorldAndRecordedBodiesInTheirGroups) {
    image_->Body("crate", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(0.0f, 2.0f, 0.0f), 0.5f);
    image_->Body("barrel", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(5.0f, 2.0f, 0.0f), 0.5f);
    SceneManager* m = Make();
    ASSERT_NE(m->world, nullptr);
    EXPECT_EQ(PhysWorldGet(), m->world);
    EXPECT_EQ(g_sceneManager, m);
    ASSERT_NE(m->GetStaticWorld(), nullptr);
    EXPECT_EQ(m->GetStaticWorld()->group, (s8)SCENE_GROUP_STATIC);
    EXPECT_FLOAT_EQ(m->world->GetGravity(), SCENE_GRAVITY);
    for (const char* name : {"crate", "barrel"}) {
        RigidBody* b = Find(name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->geom->group, (s8)SCENE_GROUP_BODIES) << name;
        PhysObj* r = PhysBodyOwner(b);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->kind, PHYSOBJ_KIND_PLAIN);
        EXPECT_EQ(r->impactSound, SCENE_BODY_SOUND);
        EXPECT_EQ(r->body, b);
        EXPECT_GT(r->radius, 0.0f);
    }
    // Different serials show that each body has a record of its own and does not share
    // g_sceneDefaultRecord.
    EXPECT_NE(PhysBodyOwner(Find("crate"))->serial, PhysBodyOwner(Find("barrel"))->serial);

    // The pairs that never collide, and a few that do.
    const struct {
        int a, b;
        bool collide;
    } pairs[] = {
        {5, 5, false}, {5, 8, false}, {8, 5, false}, {6, 1, false}, {6, 6, false}, {7, 0, false}, {7, 5, false},
        {7, 7, false}, {8, 1, false}, {8, 4, false}, {0, 3, true},  {3, 3, true},  {7, 6, true},  {5, 4, true},
        {6, 0, true},  {8, 8, true},  {0, 0, true},  {6, 7, true},
    };
    // Each pair is asked of the built world and of the predicate, so the two cannot drift apart.
    // 5-8 and 8-5 are both listed because the order of the groups must not matter.
    for (const auto& p : pairs) {
        EXPECT_EQ(m->world->GroupsCollide(p.a, p.b), p.collide) << p.a << "-" << p.b;
        EXPECT_EQ(SceneGroupsCollide((u32)p.a, (u32)p.b), p.collide) << p.a << "-" << p.b;
    }
    // The crate falls onto the ground and stays there.
    for (int i = 0; i < 60; ++i) m->Step();
    // The slab's top is at 0 and the crate's half size is 0.5, so its centre rests at 0.5. The
    // fall of 1.5 takes about 0.45 s at 14.715.
    EXPECT_NEAR(Find("crate")->GetTransform().m[13], 0.5f, 0.1f);
}

TEST_F(SceneManagerTest, LongFrameAdvancesAtMostTwoSubSteps) {
    image_->Body("crate", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(0.0f, 50.0f, 0.0f), 0.5f);
    SceneManager* m = Make();
    RigidBody* b = Find("crate");
    ASSERT_NE(b, nullptr);
    // A frame of 0.1 s would need three sub-steps. Two give a speed of -14.715 x 2/30 = -0.981,
    // while three would give about -1.47, far outside the tolerance. The start at height 50 keeps
    // the ground out of it.
    GameFrameTime = 0.1f;
    m->Step();
    // Free fall for 2/30 s, not 0.1 s.
    EXPECT_NEAR(b->mass->linearVelocity.y, SCENE_GRAVITY * (2.0f / 30.0f), 0.05f);
}

TEST_F(SceneManagerTest, FallenBodiesArePutBack) {
    image_->Body("scenery", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(3.0f, -200.0f, 0.0f), 0.5f);
    image_->Body("robot", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(10.0f, -200.0f, 0.0f), 0.5f);
    // The slab ends at x 50, so nothing lies under this body.
    image_->Body("faraway", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(500.0f, -200.0f, 0.0f), 0.5f);
    SceneManager* m = Make();
    PhysObj* robot = PhysBodyOwner(Find("robot"));
    PhysObj* faraway = PhysBodyOwner(Find("faraway"));
    // The kind selects the recovery: "scenery" keeps the plain kind it was built with and is
    // frozen, while these two are put back on the ground or at the fallback height.
    robot->kind = faraway->kind = PHYSOBJ_KIND_GROUND_VEHICLE;
    robot->flags1 |= PHYSOBJ_F1_THROWN | PHYSOBJ_F1_HELD;
    // Only the pre-step pass runs, so gravity does not move the bodies before their heights are
    // compared.
    m->PreStep();
    // Scenery freezes where it is, 5 higher; others land on the ground
    // under them, or at 50 with nothing below.
    EXPECT_NEAR(Find("scenery")->GetTransform().m[13], -195.0f, 1e-3f);
    EXPECT_TRUE(Find("scenery")->flags & BODY_FROZEN);
    // The ground's top is at 0, so a body resting on it has its centre one radius up.
    EXPECT_NEAR(Find("robot")->GetTransform().m[13], robot->radius, 1e-3f);
    EXPECT_FALSE(robot->IsThrown() || robot->IsHeld());
    EXPECT_TRUE(robot->IsReleased());
    EXPECT_NEAR(Find("faraway")->GetTransform().m[13], 50.0f, 1e-3f);
}

TEST_F(SceneManagerTest, ContactsUnpinAndDamageByClosingSpeedInsideTheCooldown) {
    image_->Body("car", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(0.0f, 1.0f, 0.0f), 0.5f);
    image_->Body("post", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(1.0f, 1.0f, 0.0f), 0.5f);
    SceneManager* m = Make();
    (void)m;
    // Sets the thresholds the speeds below are judged by: 1.5 reaches no level, 3 reaches the
    // first (10 damage), 6 the second (20) and 10 the third (40).
    GetImpactDef(IMPACT_COLLISION_MIN)->impactVelocity = 2.0f;
    GetImpactDef(IMPACT_COLLISION_MED)->impactVelocity = 5.0f;
    GetImpactDef(IMPACT_COLLISION_MAX)->impactVelocity = 9.0f;
    GetImpactDef(IMPACT_COLLISION_MIN)->damage = 10.0f;
    GetImpactDef(IMPACT_COLLISION_MED)->damage = 20.0f;
    GetImpactDef(IMPACT_COLLISION_MAX)->damage = 40.0f;
    RigidBody* car = Find("car");
    RigidBody* post = Find("post");
    PhysObj* p = PhysBodyOwner(post);
    p->maxEnergy = 100;
    p->energy = 100.0f;
    p->SetPinned(50.0f, 0, 0);
    ASSERT_GT(p->pinCount, 0);

    // Below the least impact velocity: no damage, but the speed counts.
    car->mass->linearVelocity = VuVec(1.5f, 0.0f, 0.0f);
    // The boxes meet at x 0.5, where the point lies. The normal runs along the car's line of
    // motion, so the closing speed is the car's whole speed.
    ContactPoint c(car->geom, post->geom, VuVec(0.5f, 1.0f, 0.0f), VuVec(-1.0f, 0.0f, 0.0f), 0.01f, 0, 0, 0);
    c.next = nullptr;
    SceneHandleContact(car, &c, post);
    EXPECT_FLOAT_EQ(p->energy, 100.0f);
    EXPECT_NEAR(p->impactSpeedSum, 1.5f, 1e-4f);
    EXPECT_EQ(p->ContactBody(), car);

    // Level 2, then a smaller hit inside the cooldown is ignored and a larger
    // one replaces the first.
    car->mass->linearVelocity = VuVec(6.0f, 0.0f, 0.0f);
    SceneHandleContact(car, &c, post);
    EXPECT_FLOAT_EQ(p->energy, 80.0f);
    // No time passes between these calls, so the cooldown from the hit at speed 6 still runs.
    car->mass->linearVelocity = VuVec(3.0f, 0.0f, 0.0f);
    SceneHandleContact(car, &c, post);
    EXPECT_FLOAT_EQ(p->energy, 80.0f);
    car->mass->linearVelocity = VuVec(10.0f, 0.0f, 0.0f);
    SceneHandleContact(car, &c, post);
    // The larger hit costs only the difference: 40 replaces the 20 already taken, so the energy is
    // 100 - 40 = 60 and not 80 - 40 = 40.
    EXPECT_FLOAT_EQ(p->energy, 60.0f);
}

TEST_F(SceneManagerTest, MovingBodyUnpinsWhatItTouchesUnlessKeepPinned) {
    image_->Body("car", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(0.0f, 1.0f, 0.0f), 0.5f);
    image_->Body("post", RIGO_BODY_DYNAMIC | RIGO_BODY_ADD, VuVec(1.0f, 1.0f, 0.0f), 0.5f);
    Make();
    RigidBody* car = Find("car");
    PhysObj* p = PhysBodyOwner(Find("post"));
    const struct {
        f32 speed;
        bool keep;
        bool unpinned;
    } cases[] = {{2.0f, false, true}, {0.5f, false, false}, {2.0f, true, false}};
    for (const auto& k : cases) {
        // Pins the post afresh for every case, because the first case unpins it.
        p->SetPinned(50.0f, 0, k.keep ? 1 : 0);
        car->mass->linearVelocity = VuVec(k.speed, 0.0f, 0.0f);
        Agent agent(car->geom, Find("post")->geom);
        // The contact list is null, so the unpinning must come from the agent's two geoms and the
        // car's speed alone.
        SceneOnContact(&agent, nullptr);
        EXPECT_EQ(p->pinCount == 0, k.unpinned) << k.speed << " " << k.keep;
    }
}

TEST_F(SceneManagerTest, LoosePiecesAreBoundedAndTheSmallestLifeGoesFirst) {
    SceneManager* m = Make();
    ASSERT_NE(m->bodies, nullptr);
    BodyList& list = *m->bodies;
    // The count is global, so the test compares against its value at the start.
    const s32 start = g_looseBodyCount;
    // 0.5 x 0.5 x 0.5 makes no piece; 1.0 x 0.5 x 0.5 does.
    EXPECT_EQ(list.AddPiece(nullptr, VxVec{0, 0, 0}, VxVec{0.5f, 0.5f, 0.5f}, VxMtxIdentity, nullptr), nullptr);
    // This box has a volume of 0.25, above the least of 0.2; the one before has 0.125.
    BodyListEntry* first = list.AddPiece(nullptr, VxVec{0, 0, 0}, VxVec{1.0f, 0.5f, 0.5f}, VxMtxIdentity, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_looseBodyCount, start + 1);
    // The timer counts 1/256 s, so 8 to 11 s is 2048 to 2816.
    EXPECT_GE(first->object.detonationTimer, 8 * 256);
    EXPECT_LE(first->object.detonationTimer, 11 * 256);
    EXPECT_GT(first->body->mass->linearVelocity.y, 0.0f);
    EXPECT_EQ(PhysBodyOwner(first->body), &first->object);
    for (int i = 1; i < BODYLIST_LIMIT; ++i)
        ASSERT_NE(list.AddPiece(nullptr, VxVec{0, 0, 0}, VxVec{1, 1, 1}, VxMtxIdentity, nullptr), nullptr);
    EXPECT_EQ(list.Count(), BODYLIST_LIMIT);
    // The shortest life left goes before a new piece comes.
    BodyListEntry* shortest = list.head->next->next;
    // Fresh pieces have at least 2048 left, so 1 is the least. Taking the third entry shows that
    // the choice goes by lifetime and not by place in the list.
    shortest->object.detonationTimer = 1;
    // Keeps the serial and not the pointer: the pool has exactly 33 entries, so the new piece
    // reuses the freed one and its address would match.
    const u32 gone = shortest->object.serial;
    ASSERT_NE(list.AddPiece(nullptr, VxVec{0, 0, 0}, VxVec{1, 1, 1}, VxMtxIdentity, nullptr), nullptr);
    EXPECT_EQ(list.Count(), BODYLIST_LIMIT);
    for (BodyListEntry* e = list.head; e; e = e->next) EXPECT_NE(e->object.serial, gone);
    // Lifetimes run out in the update.
    for (BodyListEntry* e = list.head; e; e = e->next) e->object.detonationTimer = 4;
    list.head->object.detonationTimer = 1000;
    // One frame of 8/256 s uses up the timers of 4 but not the head's 1000. These pieces have no
    // owner, so the timer alone decides.
    FrameTime256 = 8;
    list.Update();
    EXPECT_EQ(list.Count(), 1);
    list.ReleaseAll();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(g_looseBodyCount, start);
}

TEST_F(SceneManagerTest, AJointedModelBreaksIntoAPieceForEachPartAtItsJoint) {
    SceneManager* m = Make();
    ASSERT_NE(m->bodies, nullptr);
    BodyList& list = *m->bodies;
    const physbreaktest::Fixture f;
    VuMtx joints[3] = {VxMtxIdentity, VxMtxIdentity, VxMtxIdentity};
    joints[0].m[12] = 1.0f;
    // Only this joint turns, so it alone proves the order of the matrices; with pure translations,
    // joint then world and world then joint end at the same place.
    VxMtxSetRotateY(&joints[1], 0x4000);
    joints[1].m[13] = 2.0f;
    joints[2].m[12] = -4.0f;
    VuMtx world = VxMtxIdentity;
    world.m[12] = 10.0f, world.m[14] = 5.0f;
    static int ownerMark;
    Creature* owner = reinterpret_cast<Creature*>(&ownerMark);
    const s32 start = g_looseBodyCount;
    const s32 bodiesBefore = m->world->bodyCount;

    // Has room for four, so that one part too many would show in the count.
    BodyModelPart parts[4];
    ASSERT_EQ(PhysModelParts(f.model, joints, parts, 4), 3);
    list.AddModelPieces(parts, 3, world, owner);
    // The small part makes none.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(g_looseBodyCount, start + 2);
    EXPECT_EQ(m->world->bodyCount, bodiesBefore + 2);
    // Set 1 came last, so it heads the list; each box sits at its centre
    // carried by its joint, then by the world matrix.
    const struct {
        ShellSpecial part;
        VxVec centre;
        const VuMtx* joint;
    } want[] = {{f.parts[1][1], {0.5f, 0.5f, 0.5f}, &joints[1]}, {f.parts[0][0], {1.0f, 0.5f, 0.5f}, &joints[0]}};
    const BodyListEntry* e = list.head;
    for (const auto& w : want) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->part, w.part);
        EXPECT_EQ(e->owner, owner);
        EXPECT_FLOAT_EQ(e->offset.x, -w.centre.x);
        VxVec at;
        // For the first part, the centre (1, 0.5, 0.5) moves by its joint to (2, 0.5, 0.5) and by
        // the world matrix to (12, 0.5, 5.5).
        VxVecMtxTransform(&at, &w.centre, w.joint);
        const VuMtx& b = e->body->GetTransform();
        EXPECT_NEAR(b.m[12], at.x + 10.0f, 1e-4f);
        EXPECT_NEAR(b.m[13], at.y, 1e-4f);
        EXPECT_NEAR(b.m[14], at.z + 5.0f, 1e-4f);
        e = e->next;
    }
    EXPECT_EQ(e, nullptr);

    // The pieces live while their owner's break field says broken (3); an
    // owner that left it (its record reused, a revived robot) takes them.
    static u32 ownerWord;
    const ShellCreatureHooks saved = g_shellCreature;
    ShellCreatureHooks h = saved;
    // A lambda converts to a plain function pointer only without captures; it can still read
    // ownerWord because that is static.
    h.secondFlagWord = [](Creature*) { return ownerWord; };
    ShellSetCreatureHooks(&h);
    FrameTime256 = 8;
    // Bits 5 and 6 give 3 for 0x60, so both pieces stay, and 1 for 0x20, so both go. 0x2000 lies
    // outside the field and must not count. The emptying case comes last, as the pieces do not
    // return.
    for (const auto& k : {std::pair<u32, s32>{0x2000u | 0x60u, 2}, {0x2000u | 0x20u, 0}}) {
        ownerWord = k.first;
        list.Update();
        EXPECT_EQ(list.Count(), k.second) << k.first;
    }
    // The hooks are global, so the saved set goes back before other tests run.
    ShellSetCreatureHooks(&saved);

    EXPECT_EQ(g_looseBodyCount, start);
}

}  // namespace
