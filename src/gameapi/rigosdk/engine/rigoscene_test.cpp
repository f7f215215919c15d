#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "gameapi/rigosdk/agents/staticworldagent.h"
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/scenecontroller.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/joints/vehiclejoint.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

class SceneTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        MakeScene();
    }
    // The game's configuration.
    void MakeScene() {
        scene = new RigoScene(400);
        ASSERT_NE(scene, nullptr);
        scene->SetIterations(4);
        scene->SetGravity(-14.715f);
        RigoSetContactSlop(0.05f);
    }
    RigidBody* Floor() {
        RigidBody* b = new RigidBody();
        b->SetGeom(new BoxGeom(50.0f, 0.5f, 50.0f));
        b->SetTransform(At(0.0f, -0.5f, 0.0f));
        EXPECT_TRUE(scene->AddBody(b));
        return b;
    }
    RigidBody* Box(f32 x, f32 y, f32 z, bool add = true) {
        RigidBody* b = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
        b->SetTransform(At(x, y, z));
        if (add) {
            EXPECT_TRUE(scene->AddBody(b));
        }
        return b;
    }
    int IslandCount() const {
        int n = 0;
        for (Island* i = scene->islands; i; i = i->next) ++n;
        return n;
    }
    RigoScene* scene = nullptr;
};

// Counts the passes of its body's island and their lengths.
class PassCounter final : public SceneController {
public:
    void Update(RigoScene*, f32 h) override { passes.push_back(h); }
    std::vector<f32> passes;
};

TEST_F(SceneTest, BodiesGoInOnceAndIslandsFollowContacts) {
    RigidBody* floor = Floor();
    EXPECT_EQ(floor->island, nullptr);
    EXPECT_NE(floor->collider, nullptr);
    EXPECT_FALSE(scene->AddBody(floor));
    EXPECT_FALSE(scene->AddBody(nullptr));

    RigidBody* a = Box(0.0f, 3.0f, 0.0f);
    ASSERT_NE(a->island, nullptr);
    EXPECT_EQ(scene->bodyCount, 2);
    RigidBody* b = Box(5.0f, 3.0f, 0.0f);
    EXPECT_NE(a->island, b->island);
    EXPECT_EQ(IslandCount(), 2);

    // Overlapping: one island after the pairing.
    RigidBody* c = Box(0.0f, 3.9f, 0.0f);
    EXPECT_EQ(a->island, c->island);
    EXPECT_EQ(IslandCount(), 2);

    // Moved far away: the island splits at the next sub-step.
    c->SetTransform(At(-20.0f, 3.0f, 0.0f));
    scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_NE(a->island, c->island);
    EXPECT_EQ(IslandCount(), 3);

    RigidBody* never = Box(9.0f, 9.0f, 9.0f, false);
    scene->RemoveBody(never);
    EXPECT_EQ(scene->bodyCount, 4);

    scene->RemoveBody(b);
    EXPECT_EQ(IslandCount(), 2);
    EXPECT_EQ(b->island, nullptr);
    EXPECT_EQ(b->collider, nullptr);
    EXPECT_EQ(scene->bodyCount, 3);
    delete b;
    delete never;
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 0);
}

// Joining and merging keep every list in its order (merged lists go to the
// tail), and a pair's agent is found in either order, only in its island.
TEST_F(SceneTest, JoinedIslandsKeepListOrderAndFindTheirAgents) {
    RigidBody* x[6];
    for (int i = 0; i < 6; ++i) x[i] = Box(10.0f * i, 5.0f, 0.0f);
    auto join = [&](int i, int j) {
        Agent* g = CreateAgent(x[i]->geom, x[j]->geom);
        scene->JoinAgent(g);
        return g;
    };
    auto agents = [](const Island* island) {
        std::vector<const Agent*> out;
        for (const Agent* g = island->agents; g; g = g->next) out.push_back(g);
        return out;
    };
    auto s = [&](int i) -> const Agent* { return x[i]->staticAgent; };
    Agent* ab = join(0, 1);
    Agent* bc = join(1, 2);
    Island* island = x[0]->island;
    EXPECT_EQ(agents(island), (std::vector<const Agent*>{bc, ab, s(0), s(1), s(2)}));
    Agent* de = join(3, 4);
    EXPECT_EQ(island->FindAgent(x[3]->geom, x[4]->geom), nullptr);
    EXPECT_EQ(x[3]->island->FindAgent(x[4]->geom, x[3]->geom), de);
    Agent* cd = join(2, 3);
    EXPECT_EQ(agents(island),
              (std::vector<const Agent*>{cd, bc, ab, s(0), s(1), s(2), de, s(3), s(4)}));

    // Take the last agent out, then merge again: the tail follows.
    island->RemoveAgent(x[4]->staticAgent);
    Agent* ef = join(4, 5);
    EXPECT_EQ(agents(island),
              (std::vector<const Agent*>{ef, cd, bc, ab, s(0), s(1), s(2), de, s(3), s(5)}));
    std::vector<const RigidBody*> bodies;
    for (const RigidBody* b = island->bodies; b; b = b->islandNext) bodies.push_back(b);
    EXPECT_EQ(bodies, (std::vector<const RigidBody*>{x[0], x[1], x[2], x[3], x[4], x[5]}));

    EXPECT_EQ(island->FindAgent(x[0]->geom, x[1]->geom), ab);
    EXPECT_EQ(island->FindAgent(x[1]->geom, x[0]->geom), ab);
    EXPECT_EQ(island->FindAgent(x[5]->geom, x[4]->geom), ef);
    EXPECT_EQ(island->FindAgent(x[0]->geom, x[2]->geom), nullptr);
    EXPECT_EQ(island->FindAgent(scene->GetStaticWorld(), x[5]->geom), s(5));
    // Out of the island, the agent is not its agent any more.
    EXPECT_EQ(island->FindAgent(scene->GetStaticWorld(), x[4]->geom), nullptr);
    delete x[4]->staticAgent;
    x[4]->staticAgent = nullptr;
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 0);
}

// Rebuilding splits an island only where its agents and joints parted: an
// island still whole keeps itself and its order, a parted one gives each
// group an island, and a big island is not cut short.
TEST_F(SceneTest, RebuildSplitsOnlyWhatParted) {
    std::vector<RigidBody*> x;
    for (int i = 0; i < 6; ++i) x.push_back(Box(10.0f * i, 5.0f, 0.0f));
    auto join = [&](int i, int j) {
        Agent* g = CreateAgent(x[i]->geom, x[j]->geom);
        scene->JoinAgent(g);
        return g;
    };
    auto part = [&](Agent* g) {
        Island* island = g->island;
        island->flags |= ISLAND_REBUILD;
        island->RemoveAgent(g);
        delete g;
        scene->RebuildIslands();
    };
    auto bodies = [](const Island* island) {
        std::vector<const RigidBody*> out;
        for (const RigidBody* b = island->bodies; b; b = b->islandNext) out.push_back(b);
        return out;
    };
    join(0, 1);
    Agent* bc = join(1, 2);
    Agent* ac = join(0, 2);
    Island* island = x[0]->island;
    const std::vector<const RigidBody*> order = bodies(island);
    const int before = IslandCount();
    part(ac);  // still a chain
    EXPECT_EQ(x[0]->island, island);
    EXPECT_EQ(bodies(island), order);
    EXPECT_EQ(IslandCount(), before);
    EXPECT_FALSE(island->flags & ISLAND_REBUILD);
    part(bc);  // box 2 goes its own way, with its static-world agent
    ASSERT_NE(x[2]->island, x[0]->island);
    std::vector<const RigidBody*> pair = bodies(x[0]->island);
    std::sort(pair.begin(), pair.end());
    std::vector<const RigidBody*> expected{x[0], x[1]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pair, expected);
    EXPECT_EQ(bodies(x[2]->island), (std::vector<const RigidBody*>{x[2]}));
    for (int i : {0, 1, 2}) EXPECT_EQ(x[i]->staticAgent->island, x[i]->island) << i;
    EXPECT_EQ(x[2]->island->agents, x[2]->staticAgent);
    EXPECT_EQ(x[2]->staticAgent->next, nullptr);
    EXPECT_TRUE(x[0]->island->IsAwake());
    EXPECT_TRUE(x[2]->island->IsAwake());
    EXPECT_EQ(IslandCount(), before + 1);

    // A joint holds its bodies together when their agent goes.
    VehicleJoint joint;
    joint.body1 = x[3];
    joint.body2 = x[4];
    scene->AddJoint(&joint);
    part(join(4, 5));
    EXPECT_EQ(x[3]->island, x[4]->island);
    EXPECT_EQ(x[3]->island->joints, &joint);
    EXPECT_NE(x[5]->island, x[4]->island);
    scene->RemoveJoint(&joint);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 0);
}

class BigIslandTest : public SceneTest {
protected:
    size_t HeapBytes() const override { return 8 << 20; }
};

TEST_F(BigIslandTest, ASplitOfSixHundredBodiesLosesNone) {
    scene = new RigoScene(700);
    std::vector<RigidBody*> x;
    std::vector<Agent*> chain;
    for (int i = 0; i < 600; ++i) {
        x.push_back(Box(10.0f * (i % 30), 5.0f, 10.0f * (i / 30)));
        if (i) {
            chain.push_back(CreateAgent(x[i - 1]->geom, x[i]->geom));
            scene->JoinAgent(chain.back());
        }
    }
    Island* island = x[0]->island;
    for (RigidBody* b : x) ASSERT_EQ(b->island, island);
    Agent* middle = chain[299];  // between bodies 299 and 300
    island->flags |= ISLAND_REBUILD;
    island->RemoveAgent(middle);
    delete middle;
    scene->RebuildIslands();
    EXPECT_EQ(IslandCount(), 2);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(x[i]->island, x[i < 300 ? 0 : 599]->island) << i;
    EXPECT_NE(x[0]->island, x[599]->island);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 0);
}

TEST_F(SceneTest, GroupsAndIgnoredPairsKeepAgentsAway) {
    scene->DisableGroupPair(3, 5);
    EXPECT_FALSE(scene->GroupsCollide(5, 3));
    EXPECT_FALSE(scene->GroupsCollide(3, 5));
    scene->groupMasks[1] &= ~(1u << 2);
    EXPECT_FALSE(scene->GroupsCollide(1, 2));
    EXPECT_TRUE(scene->GroupsCollide(2, 1));
    scene->EnableAllGroups();
    EXPECT_TRUE(scene->GroupsCollide(1, 2));

    RigidBody* a = Box(0.0f, 3.0f, 0.0f, false);
    RigidBody* b = Box(0.0f, 3.5f, 0.0f, false);
    VxSetEntry* e = scene->IgnorePair(a->geom, b->geom);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(scene->ignoredPairs.Find(*e), scene->ignoredPairs.Find(VxSetEntry{0, e->keyA, e->keyB}));
    EXPECT_TRUE(scene->IsIgnoredPair(b->geom, a->geom));
    EXPECT_EQ(a->ignoredPairs, 1);
    scene->AddBody(a);
    scene->AddBody(b);
    EXPECT_NE(a->island, b->island);
    scene->RemoveBody(a);
    EXPECT_EQ(scene->ignoredPairs.count, 0);

    RigidBody* c = Box(0.0f, 3.2f, 0.0f, false);
    c->geom->group = 3;
    b->geom->group = 5;
    scene->DisableGroupPair(3, 5);
    scene->AddBody(c);
    EXPECT_NE(c->island, b->island);
}

TEST_F(SceneTest, BodyListsNamesAndCallbacks) {
    static int added, removed, touching;
    added = removed = touching = 0;
    scene->contactAdded = [](Agent*, ContactPoint** list) {
        if (*list) ++added;
    };
    scene->bodyRemoved = [](RigidBody*, s32 count, const Encounter*) {
        ++removed;
        touching = count;
    };
    RigidBody* floor = Floor();
    floor->name = "floor";
    RigidBody* a = Box(0.0f, 0.45f, 0.0f);
    a->name = "Crate";
    Box(5.0f, 0.45f, 0.0f);
    EXPECT_EQ(scene->FindBody("crate"), a);
    EXPECT_EQ(scene->FindBody("FLOOR"), floor);
    EXPECT_EQ(scene->FindBody("none"), nullptr);

    RigidBody* storage[4];
    Array<RigidBody*> none(storage, 0);
    scene->GetBodies(&none);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 1);
    Array<RigidBody*> one(storage, 1);
    scene->GetBodies(&one);
    EXPECT_EQ(one.count, 1);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Array Overflow"), 1);
    Array<RigidBody*> all(storage, 4);
    scene->GetBodies(&all);
    EXPECT_EQ(all.count, 2);  // the moving bodies only

    scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_GT(added, 0);
    scene->RemoveBody(a);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(touching, 1);  // the floor
    EXPECT_EQ(scene->FindBody("crate"), nullptr);
    delete a;
}

TEST_F(SceneTest, StepCutsFramesIntoSubSteps) {
    struct Case {
        f32 dt, largest;
        s32 most;
        std::vector<f32> passes;
    } cases[] = {
        {0.001f, 1.0f / 30.0f, 2, {}},
        {0.0011f, 1.0f / 30.0f, 2, {0.0011f}},
        {1.0f / 60.0f, 1.0f / 30.0f, 2, {1.0f / 60.0f}},
        {0.05f, 1.0f / 30.0f, 2, {1.0f / 30.0f, 0.05f - 1.0f / 30.0f}},
        {0.1f, 1.0f / 30.0f, 2, {1.0f / 30.0f, 1.0f / 30.0f}},
        {0.1f, 1.0f / 30.0f, 0, {}},
    };
    RigidBody* body = Box(0.0f, 100.0f, 0.0f);
    PassCounter counter;
    body->controller = &counter;
    for (const Case& c : cases) {
        counter.passes.clear();
        scene->Step(c.dt, c.largest, c.most);
        ASSERT_EQ(counter.passes.size(), c.passes.size()) << c.dt;
        for (size_t i = 0; i < c.passes.size(); ++i) EXPECT_FLOAT_EQ(counter.passes[i], c.passes[i]);
    }
    body->controller = nullptr;
}

// The sleeping rule counts every slow pass, and the body falls asleep on the
// pass that takes the counter above a quarter second of passes.
TEST_F(SceneTest, DroppedBoxRestsOnThePlaneAndFallsAsleep) {
    Floor();
    RigidBody* box = Box(0.0f, 2.0f, 0.0f);
    int slowPasses = 0;
    int asleepAt = -1;
    for (int frame = 0; frame < 300 && asleepAt < 0; ++frame) {
        scene->Step(kFrame, 1.0f / 30.0f, 2);
        const f32 L = box->mass->linearVelocity.LengthSq();
        const f32 A = box->mass->angularVelocity.LengthSq();
        if (box->IsAsleep()) {
            asleepAt = frame;
            ++slowPasses;
        } else if (L < 0.002f && A < 0.001f) {
            ++slowPasses;
        }

    }
    ASSERT_GE(asleepAt, 0);
    // 1 / h for h = 1/60 in floats is just below 60, so the limit is 14.
    EXPECT_EQ(slowPasses, (int)((1.0f / kFrame) * 0.25f) + 1);
    EXPECT_FALSE(box->island->IsAwake());
    // Resting with the slop and the allowed penetration taken out of the gap.
    const f32 y = box->transform.m[13];
    EXPECT_NEAR(y, 0.5f - 0.05f - 0.01f, 0.01f);
    EXPECT_NEAR(box->transform.m[12], 0.0f, 1e-3f);
    EXPECT_NEAR(box->transform.m[5], 1.0f, 1e-4f);

    // Asleep: nothing moves and the island is skipped.
    VuMtx before = box->transform;
    for (int i = 0; i < 30; ++i) scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_EQ(std::memcmp(&before, &box->transform, sizeof(VuMtx)), 0);
    box->Wake();
    EXPECT_TRUE(box->island->IsAwake());
}

// What a user expects of crates stacked in a level, at the game's settings:
// the stack stands where it was put (boxes placed touching, so each settles
// into the one below by the slop) and is asleep well before ten seconds.
TEST_F(SceneTest, StacksStandStillAndFallAsleep) {
    for (int height : {5, 10}) {
        m_cursor = m_block;
        ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
        MakeScene();
        Floor();
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < height; ++i) boxes.push_back(Box(0.0f, 0.5f + i * 1.0f, 0.0f));
        f32 drift = 0.0f;
        for (int frame = 0; frame < 600; ++frame) {
            scene->Step(kFrame, 1.0f / 30.0f, 2);
            for (RigidBody* b : boxes) {
                const VuMtx& t = b->transform;
                drift = std::max(drift, std::sqrt(t.m[12] * t.m[12] + t.m[14] * t.m[14]));
            }
        }
        EXPECT_LT(drift, 0.01f) << height;
        f32 below = 0.0f;
        for (int i = 0; i < height; ++i) {
            const VuMtx& t = boxes[i]->transform;
            EXPECT_GT(t.m[5], 0.9999f) << height << " box " << i;
            EXPECT_TRUE(boxes[i]->IsAsleep()) << height << " box " << i;
            // Each box rests in the one below by about the slop.
            const f32 overlap = (below + (i ? 1.0f : 0.5f)) - t.m[13];
            EXPECT_GT(overlap, 0.05f - 0.005f) << height << " box " << i;
            EXPECT_LT(overlap, 0.05f + 0.02f) << height << " box " << i;
            below = t.m[13];
        }
        RecordProperty(height == 5 ? "drift_5_um" : "drift_10_um", (int)(drift * 1e6f));
    }
}

// A box on a 20 degree slope: friction 0.8 holds it (tan 20 is 0.36), 0.1
// lets it slide with about g (sin 20 - 0.1 cos 20).
TEST_F(SceneTest, SlopeHoldsOrLetsGoByFriction) {
    struct Case {
        f32 friction;
        bool slides;
    } cases[] = {{0.8f, false}, {0.1f, true}};
    const f32 angle = 20.0f * 3.14159265f / 180.0f;
    for (const Case& c : cases) {
        m_cursor = m_block;
        ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
        MakeScene();
        scene->defaultMaterial.SetFriction(c.friction);
        VuMtx tilt;
        VxMtxSetIdentity(&tilt);
        VxMtxPreRotateZ(&tilt, (VxAngle)(20.0f / 360.0f * 65536.0f));
        const VuVec up(tilt.m[4], tilt.m[5], tilt.m[6]);
        RigidBody* slope = new RigidBody();
        slope->SetGeom(new BoxGeom(20.0f, 0.5f, 20.0f));
        VuMtx m = tilt;  // its top face through the origin
        m.m[12] = -0.5f * up.x;
        m.m[13] = -0.5f * up.y;
        ASSERT_TRUE(scene->AddBody(slope));
        slope->SetTransform(m);
        RigidBody* box = Box(0.0f, 0.0f, 0.0f, false);
        m = tilt;  // resting in the slope by the slop, as it would settle
        m.m[12] = (0.5f - 0.055f) * up.x;
        m.m[13] = (0.5f - 0.055f) * up.y;
        box->SetTransform(m);
        ASSERT_TRUE(scene->AddBody(box));
        const VuVec down(-up.y, up.x, 0.0f);  // along the slope, downhill
        const VuVec start(m.m[12], m.m[13], m.m[14]);
        auto along = [&] {
            const VuVec p(box->transform.m[12], box->transform.m[13], box->transform.m[14]);
            const VuVec d = p.Sub(start);
            return VxVecDot(&d, &down);
        };
        if (c.slides) {
            for (int frame = 0; frame < 60; ++frame) scene->Step(kFrame, 1.0f / 30.0f, 2);
            const f32 expected = 0.5f * 14.715f * (std::sin(angle) - 0.1f * std::cos(angle));
            EXPECT_GT(along(), 0.8f * expected);
            EXPECT_LT(along(), 1.2f * expected);
        } else {
            f32 worst = 0.0f;
            for (int frame = 0; frame < 600; ++frame) {
                scene->Step(kFrame, 1.0f / 30.0f, 2);
                worst = std::max(worst, std::fabs(along()));
            }
            EXPECT_LT(worst, 0.01f);
            EXPECT_TRUE(box->IsAsleep());
        }
    }
}

// The controller of a body hears of every pair its body begins and ends, once.
class EncounterLog final : public SceneController {
public:
    void OnEncounter(RigidBody* other, u32 flag) override { seen.push_back({other, flag}); }
    std::vector<std::pair<RigidBody*, u32>> seen;
};

TEST_F(SceneTest, ControllerHearsEachPairOnce) {
    Floor();
    RigidBody* mover = Box(0.0f, 5.0f, 0.0f);
    EncounterLog log;
    log.body = mover;
    mover->controller = &log;
    mover->SetFrozen(true);  // moved by hand below
    RigidBody* a = Box(0.9f, 5.0f, 0.0f);
    RigidBody* b = Box(-0.9f, 5.0f, 0.0f);
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[0], std::make_pair(a, ENCOUNTER_BEGIN));
    EXPECT_EQ(log.seen[1], std::make_pair(b, ENCOUNTER_BEGIN));
    a->SetFrozen(true);
    b->SetFrozen(true);
    for (int frame = 0; frame < 30; ++frame) scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_EQ(log.seen.size(), 2u);  // still overlapping: nothing new
    mover->SetTransform(At(0.0f, 20.0f, 0.0f));
    scene->Step(kFrame, 1.0f / 30.0f, 2);
    ASSERT_EQ(log.seen.size(), 4u);
    std::set<std::pair<RigidBody*, u32>> ended(log.seen.begin() + 2, log.seen.end());
    EXPECT_EQ(ended, (std::set<std::pair<RigidBody*, u32>>{{a, ENCOUNTER_END}, {b, ENCOUNTER_END}}));
    mover->controller = nullptr;
}

// The game's scene: capacity 400 in the game's kit heap. It takes 400
// bodies; the next is refused with a warning and leaves the scene as it was.
class GameSceneTest : public SceneTest {
protected:
    size_t HeapBytes() const override { return 1292288; }
};

TEST_F(GameSceneTest, FullSceneRefusesTheNextBody) {
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 400; ++i) {
        RigidBody* b = Box(3.0f * (i % 20), 1.0f, 3.0f * (i / 20), false);
        ASSERT_NE(b, nullptr) << i;
        ASSERT_TRUE(scene->AddBody(b)) << i;
        bodies.push_back(b);
    }
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 0);
    RigidBody* extra = Box(-10.0f, 1.0f, 0.0f, false);
    ASSERT_NE(extra, nullptr);
    const int islands = IslandCount();
    EXPECT_FALSE(scene->AddBody(extra));
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Scene full"), 1);
    EXPECT_EQ(scene->bodyCount, 400);
    EXPECT_EQ(IslandCount(), islands);
    EXPECT_EQ(extra->scene, nullptr);
    EXPECT_EQ(extra->collider, nullptr);
    EXPECT_EQ(extra->island, nullptr);
    EXPECT_FALSE(extra->flags & BODY_IN_SCENE);
    // Room again once one leaves.
    scene->RemoveBody(bodies.back());
    EXPECT_TRUE(scene->AddBody(extra));
    EXPECT_NE(extra->collider, nullptr);
}

// Four layers of a hundred boxes, each layer turned and shifted so that
// they fall onto each other, sleep well within ten seconds.
class PileTest : public SceneTest {
protected:
    size_t HeapBytes() const override { return 16 << 20; }
};

TEST_F(PileTest, FourHundredDroppedBoxesFallAsleep) {
    scene = new RigoScene(401);
    scene->SetIterations(4);
    scene->SetGravity(-14.715f);
    Floor();
    std::vector<RigidBody*> boxes;
    for (int y = 0; y < 4; ++y) {
        for (int z = 0; z < 10; ++z) {
            for (int x = 0; x < 10; ++x) {
                const f32 shift = (y % 2) * 0.5f;
                VuMtx m = At((x - 4.5f) * 1.05f + shift, 0.55f + y * 1.05f, (z - 4.5f) * 1.05f + shift);
                VxMtxPreRotateY(&m, (VxAngle)(x * 1000 + z * 777 + y * 5000));
                RigidBody* b = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
                b->SetTransform(m);
                ASSERT_TRUE(scene->AddBody(b));
                boxes.push_back(b);
            }
        }
    }
    int frame = 0;
    auto asleep = [&] { return std::all_of(boxes.begin(), boxes.end(), [](RigidBody* b) { return b->IsAsleep(); }); };
    for (; frame < 600 && !asleep(); ++frame) scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_TRUE(asleep());
    RecordProperty("asleep_after_frames", frame);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, ""), 0);
}

void RunPile(RigoScene* scene, std::vector<VuMtx>* out) {
    RigidBody* floor = new RigidBody();
    floor->SetGeom(new BoxGeom(50.0f, 0.5f, 50.0f));
    floor->SetTransform(At(0.0f, -0.5f, 0.0f));
    scene->AddBody(floor);
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 12; ++i) {
        RigidBody* b = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
        VuMtx m = At((i % 3) * 0.7f, 0.6f + i * 0.9f, (i % 2) * 0.3f);
        VxMtxPreRotateY(&m, (VxAngle)(i * 3000));
        b->SetTransform(m);
        scene->AddBody(b);
        bodies.push_back(b);
    }
    for (int f = 0; f < 240; ++f) scene->Step(f % 3 ? 1.0f / 60.0f : 0.05f, 1.0f / 30.0f, 2);
    for (RigidBody* b : bodies) out->push_back(b->transform);
}

TEST_F(SceneTest, TwoRunsAreBitIdentical) {
    std::vector<VuMtx> first, second;
    RunPile(scene, &first);
    m_cursor = m_block;
    ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
    MakeScene();
    RunPile(scene, &second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(VuMtx)), 0);
}

TEST_F(SceneTest, ContactJointDepthsTangentsAndRows) {
    ContactJoint j(nullptr, nullptr, 0.5f, 7);
    struct {
        f32 depth, e;
    } depths[] = {{0.005f, 0.0f}, {0.015f, 0.005f}, {1.0f, 0.01f}};
    for (auto d : depths) {
        j.Set(VuVec(0.0f, 0.0f, 0.0f), VuVec(0.0f, 1.0f, 0.0f), d.depth);
        EXPECT_NEAR(j.point.w, d.e, 1e-6f);
    }
    ConstraintRow rows[3];
    ASSERT_EQ(j.GetRows(rows), 3);
    EXPECT_EQ(rows[1].linear1[0], 1.0f);  // -t1 with t1 = (-1, 0, 0)
    EXPECT_EQ(rows[2].linear2[2], 1.0f);  // t2 = (0, 0, 1)
    EXPECT_EQ(rows[1].normalRow, &rows[0]);
    EXPECT_EQ(rows[0].mass1, nullptr);
    j.Set(VuVec(0.0f, 0.0f, 0.0f), VuVec(0.0f, 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Negative Depth"), 1);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Bad Normal"), 1);
}

TEST_F(SceneTest, SolverRowsWithoutMovableBodiesChangeNothing) {
    RigidBody* box = Box(0.0f, 10.0f, 0.0f);
    box->SetFrozen(true);
    ConstraintRow row{};
    row.linear1[1] = 1.0f;
    row.error = 1.0f;
    row.lower = -ROW_UNBOUNDED;
    row.upper = ROW_UNBOUNDED;
    row.mass1 = box->mass;  // no world inverse inertia: immovable
    u32 bytes;
    RowArea one{&row, 1, 1};
    (void)bytes;
    RigoSolve(&one, scene->iterations, kFrame);
    EXPECT_EQ(row.invEffMass, 1.0f);
    EXPECT_EQ(row.mass1, nullptr);
    EXPECT_EQ(box->mass->force.y, 0.0f);

    // A friction row under a normal row of impulse 0 gets bounds 0.
    ConstraintRow rows[2] = {};
    rows[1].normalRow = &rows[0];
    rows[1].friction = 0.5f;
    rows[1].error = 1.0f;
    RowArea two{rows, 2, 2};
    RigoSolve(&two, scene->iterations, kFrame);
    EXPECT_EQ(rows[1].impulse, 0.0f);
}

// Stacks whose boxes are woken before every frame (so the solver and the
// support sweep work on them all the time, as in a level that keeps them
// awake) still stand where they were put after twenty seconds: a tall one
// sways by a centimetre or two while it settles in, then holds.
TEST_F(SceneTest, WokenStacksStandForTwentySeconds) {
    struct {
        int height;
        f32 drift;
    } cases[] = {{5, 0.005f}, {10, 0.04f}};
    for (auto c : cases) {
        m_cursor = m_block;
        ASSERT_EQ(RigoHeapInit(&m_cursor, &m_end), 0);
        MakeScene();
        Floor();
        std::vector<RigidBody*> boxes;
        for (int i = 0; i < c.height; ++i) boxes.push_back(Box(0.0f, 0.5f + i * 1.0f, 0.0f));
        f32 drift = 0.0f, late = 0.0f;  // late: the last ten seconds
        for (int frame = 0; frame < 1200; ++frame) {
            for (RigidBody* b : boxes) b->Wake();
            VuMtx top = boxes.back()->transform;
            scene->Step(kFrame, 1.0f / 30.0f, 2);
            for (RigidBody* b : boxes) {
                const VuMtx& t = b->transform;
                drift = std::max(drift, std::sqrt(t.m[12] * t.m[12] + t.m[14] * t.m[14]));
            }
            const VuMtx& t = boxes.back()->transform;
            if (frame >= 600) late += std::fabs(t.m[12] - top.m[12]) + std::fabs(t.m[14] - top.m[14]);
        }
        EXPECT_LT(drift, c.drift) << c.height;
        EXPECT_LT(late, 0.001f) << c.height;
        f32 below = 0.0f;
        for (int i = 0; i < c.height; ++i) {
            const VuMtx& t = boxes[i]->transform;
            EXPECT_GT(t.m[5], 0.9999f) << c.height << " box " << i;
            const f32 overlap = (below + (i ? 1.0f : 0.5f)) - t.m[13];
            EXPECT_GT(overlap, 0.05f - 0.005f) << c.height << " box " << i;
            EXPECT_LT(overlap, 0.05f + 0.02f) << c.height << " box " << i;
            below = t.m[13];
        }
        RecordProperty(c.height == 5 ? "drift_5_um" : "drift_10_um", (int)(drift * 1e6f));
    }
}

// A row's Jacobians applied to two bodies' velocity changes (null: no
// body), with the solver's sums in the solver's order: each lane's
// products, then (x + z) + y.
f32 RowChangeOf(const ConstraintRow& r, const VuVec* f1, const VuVec* t1, const VuVec* f2, const VuVec* t2) {
    f32 p[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = 0.0f;
        if (f1) p[k] = r.linear1[k] * (&f1->x)[k] + r.angular1[k] * (&t1->x)[k];
        if (f2) p[k] = p[k] + (r.linear2[k] * (&f2->x)[k] + r.angular2[k] * (&t2->x)[k]);
    }
    return (p[0] + p[2]) + p[1];
}

// A row's impulse plus delta within its bounds (a friction row's from its
// normal row; the lower bound wins), and the change made.
f32 AddWithinBounds(ConstraintRow* r, f32 delta) {
    if (r->normalRow) {
        r->upper = std::fabs(r->normalRow->impulse * r->friction);
        r->lower = -r->upper;
    }
    const f32 old = r->impulse;
    r->impulse = std::max(r->lower, std::min(r->upper, old + delta));
    return r->impulse - old;
}

// Plain projected Gauss-Seidel over set-up rows, row by row through the mass
// records.
void SolveRowByRow(ConstraintRow* rows, int n, int iterations) {
    for (int it = 0; it < iterations; ++it) {
        for (int i = 0; i < n; ++i) {
            ConstraintRow& r = rows[i];
            const RigidMass* a = r.mass1;
            const RigidMass* b = r.mass2;
            const f32 delta = (r.rhs - RowChangeOf(r, a ? &a->force : nullptr, a ? &a->torque : nullptr,
                                                   b ? &b->force : nullptr, b ? &b->torque : nullptr)) *
                              r.invEffMass;
            const f32 change = AddWithinBounds(&r, delta);
            for (int side = 0; side < 2; ++side) {
                RigidMass* m = side ? r.mass2 : r.mass1;
                if (!m) continue;
                const f32* ml = side ? r.mLinear2 : r.mLinear1;
                const f32* ma = side ? r.mAngular2 : r.mAngular1;
                for (int k = 0; k < 3; ++k) {
                    (&m->force.x)[k] += ml[k] * change;
                    (&m->torque.x)[k] += ma[k] * change;
                }
            }
        }
    }
}

// Solving runs of rows with the same two bodies in registers, and two runs
// that share no body side by side, gives to the bit what row-by-row
// Gauss-Seidel gives, with room for the plan in the row area and without.
TEST_F(SceneTest, SolverRunsSideBySideMatchRowByRow) {
    constexpr int kBodies = 5;
    RigidBody* body[kBodies];
    VuMtx inertia[kBodies];
    for (int i = 0; i < kBodies; ++i) {
        body[i] = Box(i * 3.0f, 5.0f, 0.0f, false);
        VuMtx m = At(i * 3.0f, 5.0f, 0.0f);
        VxMtxPreRotateY(&m, (VxAngle)(i * 2000));
        body[i]->SetTransform(m);
        body[i]->mass->ComputeWorldInverseInertia(&inertia[i]);
        body[i]->mass->worldInvInertia = &inertia[i];
        body[i]->mass->linearVelocity = VuVec(0.1f * i, -0.25f, 0.05f);
        body[i]->mass->angularVelocity = VuVec(0.0f, 0.2f * i, 0.1f);
    }
    u32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (f32)((seed >> 8) & 0xFFFF) / 65536.0f - 0.5f;
    };
    // Contact-like triples (a normal row and two friction rows bounded by
    // it) and single rows: pairs apart, pairs sharing a body, a pair twice
    // over, a side without a body and a row with one body on both sides.
    std::vector<ConstraintRow> rows;
    auto triple = [&](int a, int b) {
        const size_t first = rows.size();
        for (int k = 0; k < 3; ++k) {
            ConstraintRow r{};
            for (int c = 0; c < 3; ++c) {
                r.linear1[c] = next();
                r.angular1[c] = next();
                r.linear2[c] = -r.linear1[c];
                r.angular2[c] = next();
            }
            r.mass1 = a >= 0 ? body[a]->mass : nullptr;
            r.mass2 = b >= 0 ? body[b]->mass : nullptr;
            r.error = k ? 0.0f : 0.01f + 0.01f * next();
            r.impulse = k ? 0.1f * next() : 0.5f + next();
            r.friction = 0.5f;
            r.lower = k ? -ROW_UNBOUNDED : 0.0f;
            r.upper = ROW_UNBOUNDED;
            rows.push_back(r);
        }
        return first;
    };
    // Then runs that may change places (the third shares no body with the
    // two before it), and the same where the middle one's friction row, or
    // the third's, is bounded by the other's normal row, so they may not.
    std::vector<size_t> normals;
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 1},  {2, 3}, {3, 4}, {0, 1}, {0, 1}, {4, -1},
                                                        {2, 1},  {1, 1}, {-1, 3}, {0, 4}, {2, 3}, {0, 1},
                                                        {0, 2},  {3, 4}, {1, 2}, {1, 3}, {4, -1}, {2, 0},
                                                        {2, 1},  {3, 4}})
        normals.push_back(triple(a, b));
    const std::pair<int, int> across[] = {{15, 16}, {19, 18}};  // triple whose friction row, triple of its normal row
    const int n = (int)rows.size();
    auto link = [&](std::vector<ConstraintRow>* v) {
        for (size_t f : normals) (*v)[f + 1].normalRow = (*v)[f + 2].normalRow = &(*v)[f];
        for (auto [from, to] : across) (*v)[normals[from] + 1].normalRow = &(*v)[normals[to]];
    };
    struct Velocities {
        VuVec force[kBodies], torque[kBodies];
    };
    auto takeVelocities = [&] {
        Velocities v;
        for (int i = 0; i < kBodies; ++i) {
            v.force[i] = body[i]->mass->force;
            v.torque[i] = body[i]->mass->torque;
            body[i]->mass->force = VuVec(0.0f, 0.0f, 0.0f);
            body[i]->mass->torque = VuVec(0.0f, 0.0f, 0.0f);
        }
        return v;
    };
    takeVelocities();

    // The reference: the set-up alone, then the iterations row by row.
    std::vector<ConstraintRow> reference = rows;
    link(&reference);
    RowArea area{reference.data(), n, n};
    RigoSolve(&area, 0, kFrame);
    SolveRowByRow(reference.data(), n, 4);
    const Velocities expected = takeVelocities();

    for (int room : {64, 0}) {
        std::vector<ConstraintRow> solved = rows;
        solved.resize(n + room);
        link(&solved);
        RowArea a{solved.data(), n, n + room};
        RigoSolve(&a, 4, kFrame);
        const Velocities got = takeVelocities();
        for (int i = 0; i < n; ++i) EXPECT_EQ(solved[i].impulse, reference[i].impulse) << "room " << room << " row " << i;
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof(got)), 0) << "room " << room;
    }
    for (RigidBody* b : body) b->mass->worldInvInertia = nullptr;
}

// The support sweep works out each row's effective mass for its upper body
// once, before the repeats (with the held side's term and the couplings of
// its chain); the impulses and velocity changes it leaves are, to rounding,
// those of working everything out row by row in every repeat.
TEST_F(SceneTest, SupportSweepMatchesRowsSolvedPerRepeat) {
    RigidBody* floor = Floor();
    RigidBody* box[3];
    for (int i = 0; i < 3; ++i) box[i] = Box(0.0f, 0.45f + i * 0.95f, 0.0f);
    for (int f = 0; f < 3; ++f) scene->Step(kFrame, 1.0f / 30.0f, 2);
    Island* island = box[0]->island;
    ASSERT_NE(island, nullptr);
    ASSERT_TRUE(box[1]->island == island && box[2]->island == island);

    // One pass laid out as the island pass lays it, falling at a frame of
    // gravity.
    VuMtx inertia[3];
    for (int i = 0; i < 3; ++i) {
        RigidMass* m = box[i]->mass;
        m->ComputeWorldInverseInertia(&inertia[i]);
        m->worldInvInertia = &inertia[i];
        m->linearVelocity = VuVec(0.0f, -14.715f * kFrame, 0.0f);
        m->force = m->torque = VuVec(0.0f, 0.0f, 0.0f);
    }
    std::vector<ConstraintRow> area(256);
    RowArea rows{area.data(), 0, (s32)area.size()};
    island->BeginSupport();
    for (Agent* a = island->agents; a; a = a->next) {
        a->FillConstraintRows(&rows);
        island->LinkSupport(a);
    }
    ASSERT_GT(rows.used, 0);
    RigoSolve(&rows, 4, kFrame);
    std::vector<ConstraintRow> reference(area.begin(), area.begin() + rows.used);
    for (ConstraintRow& r : reference) {
        if (r.normalRow) r.normalRow = reference.data() + (r.normalRow - area.data());
    }
    VuVec force[3], torque[3];
    for (int i = 0; i < 3; ++i) force[i] = box[i]->mass->force, torque[i] = box[i]->mass->torque;
    std::vector<f32> solved;
    for (int r = 0; r < rows.used; ++r) solved.push_back(area[r].impulse);

    island->PropagateSupport(rows.base, 4);

    // The reference, bottom up: each box's rows with the body under it,
    // solved for the box alone in every repeat.
    VuVec refForce[3], refTorque[3];
    const Geom* under[3] = {floor->geom, box[0]->geom, box[1]->geom};
    for (int i = 0; i < 3; ++i) {
        refForce[i] = force[i];
        refTorque[i] = torque[i];
    }
    for (int i = 0; i < 3; ++i) {
        const Agent* a = island->FindAgent(under[i], box[i]->geom);
        ASSERT_NE(a, nullptr) << i;
        ASSERT_GT(a->rowCount, 0) << i;
        RigidMass* upper = box[i]->mass;
        auto velocity = [&](const RigidMass* m, VuVec** f, VuVec** t) {
            for (int k = 0; k < 3; ++k) {
                if (box[k]->mass == m) *f = &refForce[k], *t = &refTorque[k];
            }
            ASSERT_NE(*f, nullptr);  // the floor never gets a row side
        };
        for (int it = 0; it < 4; ++it) {
            for (int r = a->firstRow; r < a->firstRow + a->rowCount; ++r) {
                ConstraintRow& row = reference[r];
                const bool first = row.mass1 == upper;
                const f32* lin = first ? row.linear1 : row.linear2;
                const f32* ang = first ? row.angular1 : row.angular2;
                const f32* ml = first ? row.mLinear1 : row.mLinear2;
                const f32* ma = first ? row.mAngular1 : row.mAngular2;
                const f32 d = rigovec::Dot3(lin, ml) + rigovec::Dot3(ang, ma) + row.softness;
                if (!(d > 0.0f)) continue;
                VuVec *f1 = nullptr, *t1 = nullptr, *f2 = nullptr, *t2 = nullptr;
                if (row.mass1) velocity(row.mass1, &f1, &t1);
                if (row.mass2) velocity(row.mass2, &f2, &t2);
                const f32 dv = RowChangeOf(row, f1, t1, f2, t2);
                const f32 change = AddWithinBounds(&row, (row.rhs - dv) / d);
                rigovec::AddScaled(&refForce[i], ml, change);
                rigovec::AddScaled(&refTorque[i], ma, change);
            }
        }
    }
    int moved = 0;  // rows the sweep changed: something to compare
    for (int r = 0; r < rows.used; ++r) {
        EXPECT_NEAR(area[r].impulse, reference[r].impulse, 1e-5f * std::max(1.0f, std::fabs(reference[r].impulse)))
            << "row " << r;
        if (area[r].impulse != solved[r]) ++moved;
    }
    EXPECT_GT(moved, rows.used / 2);
    for (int i = 0; i < 3; ++i) {
        const RigidMass* m = box[i]->mass;
        EXPECT_LT(m->force.Sub(refForce[i]).Length(), 1e-5f) << i;
        EXPECT_LT(m->torque.Sub(refTorque[i]).Length(), 1e-5f) << i;
        box[i]->mass->worldInvInertia = nullptr;
    }
}

TEST_F(SceneTest, VehicleJointHoldsABodyAtItsAnchor) {
    RigidBody* box = Box(1.0f, 5.0f, 0.0f);
    VehicleJoint joint;
    joint.body1 = box;
    joint.anchor1 = VuVec(-1.0f, 0.0f, 0.0f);  // the world point (0, 5, 0)
    joint.worldAnchor2 = VuVec(0.0f, 5.0f, 0.0f);
    joint.enabled = 1;
    scene->AddJoint(&joint);
    EXPECT_EQ(box->island->joints, &joint);
    for (int f = 0; f < 120; ++f) scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_LT(joint.worldAnchor1.Sub(joint.worldAnchor2).Length(), 0.05f);
    EXPECT_LT(box->transform.m[13], 5.0f);  // swung down
    EXPECT_EQ(joint.rowCount, 3);
    EXPECT_EQ(joint.impulses[3], 0.0f);
    scene->RemoveJoint(&joint);
    EXPECT_EQ(box->island->joints, nullptr);

    // Disabled: no rows, the body falls freely.
    joint.enabled = 0;
    joint.impulses[0] = 99.0f;
    scene->AddJoint(&joint);
    scene->Step(kFrame, 1.0f / 30.0f, 2);
    EXPECT_EQ(joint.impulses[0], 99.0f);
    scene->RemoveJoint(&joint);
}

}  // namespace
