/*
 * Exercises the agents that turn the contacts of two geoms into lasting contact joints, from the
 * choice of agent down to contact reduction. The fixture sets up both lookup tables, the slop and
 * a scene of group masks. Box and sphere agents run on real shapes whose depths can be worked out
 * by hand, while a scripted agent feeds chosen contacts into Update so that joint matching can be
 * followed. The joint tests depend on their order of steps, since each Update compares its
 * contacts with the joints left by the one before.
 */
#include <vector>

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/agents/boxagents.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/rigotestkit.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

namespace {

// The scene refers to the masks and the material held here, so a test can clear a mask between two
// updates and the next Update sees it.
class AgentTest : public RigoKitTest {
protected:
    void SetUp() override {
        RigoKitTest::SetUp();
        InitContactGenerators();
        InitAgentTable();
        // The tests count on this value: 0.01 deep makes a joint and 0.0099 does not.
        RigoSetContactSlop(0.01f);
        // All bits set lets every group meet every other.
        for (u32& m : masks) m = 0xFFFFFFFFu;
        scene = AgentScene{masks, &defaultMaterial, nullptr};
    }
    u32 masks[32];
    Material defaultMaterial;
    AgentScene scene;
};

VuMtx At(f32 x, f32 y, f32 z) {
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(x, y, z));
    return m;
}

// An agent whose contacts the test scripts.
struct Scripted {
    VuVec point, normal;
    f32 depth;
    u32 id;
    uintptr_t matA, matB;
};
// Replays its script on each Collide. A test edits the script between two Update calls to move,
// renumber or remove a contact without having to place real shapes.
class ScriptedAgent final : public Agent {
public:
    ScriptedAgent(Geom* a, Geom* b) : Agent(a, b) {}
    void Collide(ContactPoint** list) override {
        for (const Scripted& s : script)
            ContactPush(list, geomA, geomB, s.point, s.normal, s.depth, s.id, s.matA, s.matB);
    }
    std::vector<Scripted> script;
};

// Copies the pointers, not the joints. A joint that a later Update drops must not be read through
// an older copy, so the tests compare such vectors by address.
std::vector<ContactJoint*> Joints(const Agent& a) {
    std::vector<ContactJoint*> v;
    for (ContactJoint* j = a.joints; j; j = j->Next()) v.push_back(j);
    return v;
}

// Checks both tables by shape pair. The agent table answers for either order of box and sphere;
// the contact generator table is tested for pairs that have an entry in one order only.
TEST_F(AgentTest, TablesChooseAgentsAndGenerators) {
    Geom* box = new BoxGeom(1, 1, 1);
    Geom* box2 = new BoxGeom(1, 1, 1);
    Geom* sphere = new SphereGeom(1);
    Agent* bb = CreateAgent(box, box2);
    Agent* bs = CreateAgent(box, sphere);
    Agent* sb = CreateAgent(sphere, box);
    Agent* ss = CreateAgent(sphere, new SphereGeom(1));
    EXPECT_EQ(GetAgentCreator(GEOM_BOX, GEOM_BOX), CreateBoxBoxAgent);
    EXPECT_EQ(GetAgentCreator(GEOM_SPHERE, GEOM_BOX), CreateSphereBoxAgent);
    EXPECT_EQ(GetAgentCreator(GEOM_SPHERE, GEOM_SPHERE), CreateGenericAgent);
    // The box-sphere agent always holds the box first.
    for (Agent* a : {bs, sb}) {
        EXPECT_EQ(a->geomA, box);
        EXPECT_EQ(a->geomB, sphere);
        EXPECT_EQ(a->swapped, 1);
    }
    EXPECT_EQ(bb->swapped, 0);
    EXPECT_EQ(GetContactGenerator(GEOM_BOX, GEOM_CAPSULE), CollideBoxCapsule);
    // Box-capsule has a generator but capsule-box has none: the caller must ask in the stored
    // order.
    EXPECT_EQ(GetContactGenerator(GEOM_CAPSULE, GEOM_BOX), nullptr);
    EXPECT_EQ(GetContactGenerator(GEOM_STATIC_WORLD, GEOM_BOX), nullptr);
    EXPECT_EQ(GetContactGenerator(GEOM_TRIANGLE, GEOM_TRIANGLE), nullptr);
    EXPECT_EQ(GetContactGenerator(GEOM_KD_TERRAIN, GEOM_SPHERE), CollideTerrainPrimitive);
    EXPECT_EQ(GetContactGenerator(GEOM_TRIANGLE, GEOM_COMPOUND), CollideWithCompound);
    EXPECT_EQ(GetContactGenerator(10, 0), nullptr);
    Agent* self = CreateAgent(box, box);
    EXPECT_EQ(RigoReportCount(VX_REPORT_ERROR, "Can't collide an object against itself!"), 1);
    delete self;
    delete bb;
    delete bs;
    delete sb;
    delete ss;
}

// Both boxes have half size 1. With A raised to 1.9 the faces overlap by 1 + 1 - 1.9 = 0.1, and
// the four corners of the shared face become the contacts, with the normal pointing from B up to
// A.
TEST_F(AgentTest, BoxAgentsMatchTheirGenerators) {
    RigidBody* a = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* s = RigidBody::CreateSphere(1, 0.5f);
    a->SetTransform(At(0, 1.9f, 0));
    s->SetTransform(At(0.3f, 1.3f, 0));
    Agent* bb = CreateAgent(a->geom, b->geom);
    ContactPoint* list = nullptr;
    bb->Collide(&list);
    EXPECT_EQ(ContactCount(list), 4);
    for (ContactPoint* c = list; c; c = c->next) {
        EXPECT_NEAR(c->normal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(c->depth, 0.1f, 1e-4f);
    }
    ContactFreeList(&list);
    // Same centre: no contacts.
    a->SetTransform(At(0, 0, 0));
    bb->Collide(&list);
    EXPECT_EQ(list, nullptr);

    // The sphere is passed first but ends up as geom B, so the normal, from B towards A, points
    // down. Its lowest point is 1.3 - 0.5 = 0.8 against the box top at 1.0, which gives a depth of
    // 0.2.
    Agent* sb = CreateAgent(s->geom, b->geom);
    sb->Collide(&list);
    ASSERT_EQ(ContactCount(list), 1);
    EXPECT_EQ(list->geomA, b->geom);
    EXPECT_NEAR(list->normal.y, -1.0f, 1e-5f);
    EXPECT_NEAR(list->depth, 0.2f, 1e-5f);
    EXPECT_NEAR(list->point.x, 0.3f, 1e-5f);
    EXPECT_NEAR(list->point.y, 1.0f, 1e-5f);
    ContactFreeList(&list);
    // Exactly at distance r: nothing.
    s->SetTransform(At(0, 1.5f, 0));
    sb->Collide(&list);
    EXPECT_EQ(list, nullptr);
    delete bb;
    delete sb;
    delete a;
    delete b;
    delete s;
}

// A sits at 1.9 on both x and y, so either axis overlaps by 0.1 and z by 2. The tie must fall to
// x, or the normal could jump between equal axes.
TEST_F(AgentTest, EqualFaceOverlapsPickTheFirstAxis) {
    BoxGeom* a = new BoxGeom(1, 1, 1);
    BoxGeom* b = new BoxGeom(1, 1, 1);
    VuMtx m;
    VxMtxSetRotateZ(&m, 16384);  // B's x axis along A's y
    b->SetTransform(m);
    a->SetTransform(At(1.9f, 1.9f, 0));
    Agent* agent = CreateAgent(a, b);
    VuVec n;
    ASSERT_TRUE(BoxBoxSeparatingAxis(agent, &n));
    EXPECT_NEAR(n.x, 1.0f, 1e-5f);  // A's x, pointing from B towards A
    EXPECT_NEAR(n.y, 0.0f, 1e-5f);
    delete agent;
    delete a;
    delete b;
}

// The near faces stand at -4 and -1, a gap of 3, which a motion of 10 closes at 0.3. Each box is
// first shrunk by 0.5 * 0.01 + 0.05 = 0.055, so the cast meets at about 3.11 / 10 = 0.311, inside
// the tolerance of 0.02.
TEST_F(AgentTest, BoxTimeOfImpactRestoresTheBoxes) {
    BoxGeom* a = new BoxGeom(1, 1, 1);
    BoxGeom* b = new BoxGeom(1, 2, 3);
    a->SetTransform(At(-5, 0, 0));
    Agent* agent = CreateAgent(a, b);
    for (f32 dx : {10.0f, 0.0f}) {  // a hit, then no motion and no hit
        f32 fraction = 1.0f;
        bool hit = agent->TimeOfImpact(VuVec(dx, 0, 0), VuVec(0, 0, 0), &fraction);
        EXPECT_EQ(hit, dx > 0.0f);
        if (hit) {
            EXPECT_NEAR(fraction, 0.3f, 0.02f);
        }
        // The shrink changes the geoms themselves, so the sizes are checked after the miss as well
        // as after the hit.
        EXPECT_EQ(a->half[0], 1.0f);
        EXPECT_EQ(b->half[1], 2.0f);
        EXPECT_EQ(b->half[2], 3.0f);
    }
    delete agent;
    delete a;
    delete b;
}

// Follows one agent through a run of updates. Impulses written by hand stand for the solver's, and
// show whether a joint was kept or made anew.
TEST_F(AgentTest, JointsPersistByFeatureAndGeoms) {
    RigidBody* a = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    ScriptedAgent* agent = new ScriptedAgent(a->geom, b->geom);
    const VuVec up(0, 1, 0);
    agent->script = {{VuVec(0, 0, 0), up, 0.05f, 7, 0, 0}, {VuVec(1, 0, 0), up, 0.05f, 8, 0, 0}};
    agent->Update(scene);
    std::vector<ContactJoint*> first = Joints(*agent);
    ASSERT_EQ(first.size(), 2u);
    first[0]->impulses[0] = 3.0f;  // what the solver left
    EXPECT_EQ(first[0]->body1, a);
    EXPECT_EQ(first[0]->body2, b);

    // Same features: the same joints, impulses kept, refreshed.
    agent->script[0].point = VuVec(0.1f, 0, 0);
    agent->Update(scene);
    std::vector<ContactJoint*> second = Joints(*agent);
    ASSERT_EQ(second.size(), 2u);
    // The joints may come back in either order; only their identity counts.
    EXPECT_TRUE((second[0] == first[0] && second[1] == first[1]) ||
                (second[0] == first[1] && second[1] == first[0]));
    ContactJoint* j7 = first[0]->featureId == 7 ? first[0] : first[1];
    EXPECT_EQ(j7->point.x, 0.1f);
    EXPECT_EQ(first[0]->impulses[0], 3.0f);

    // Drawing: a box and a normal line per joint.
    static int boxes, lines;
    // The counters are static because the lambdas below capture nothing, so they are cleared here
    // in case the test runs again in the same process.
    boxes = lines = 0;
    RigoDrawSink sink{};
    sink.box = [](const VuVec& mn, const VuVec&, u32 colour) {
        ++boxes;
        EXPECT_EQ(colour, 0xFFFFFFFFu);
        // The contacts lie at y = 0, so a lower corner at -0.1 means a marker reaching 0.1 below
        // the point.
        EXPECT_NEAR(mn.y, -0.1f, 1e-6f);
    };
    sink.line = [](const VuVec& a, const VuVec& b, u32 colour) {
        ++lines;
        EXPECT_EQ(colour, 0xFF0000FFu);
        EXPECT_NEAR(b.y - a.y, 1.0f, 1e-6f);
    };
    RigoDrawSetSink(&sink);
    agent->DrawContacts();
    // The sink is a local, so it is unhooked as soon as the drawing is done.
    RigoDrawSetSink(nullptr);
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(lines, 2);

    // Feature 8 becomes 9 elsewhere: a new joint, the old one deleted.
    ContactJoint* j8 = first[0] == j7 ? first[1] : first[0];
    // A nonzero impulse on the joint about to go would show up in its successor if it were wrongly
    // carried over.
    j8->impulses[0] = 5.0f;
    agent->script[1].id = 9;
    agent->script[1].point = VuVec(1, 0, 0.5f);
    agent->Update(scene);
    std::vector<ContactJoint*> third = Joints(*agent);
    ASSERT_EQ(third.size(), 2u);
    int kept = 0;
    for (ContactJoint* j : third) {
        if (j == j7) {
            ++kept;
        } else {
            EXPECT_EQ(j->featureId, 9u);
            EXPECT_EQ(j->impulses[0], 0.0f);  // nothing carried over
        }
    }
    EXPECT_EQ(kept, 1);
    // Renumbered in place (the clipper's outline changed): the same joint,
    // which takes the new number and keeps its impulses.
    ContactJoint* j9 = third[0] == j7 ? third[1] : third[0];
    j9->impulses[0] = 4.0f;
    agent->script[1].id = 12;
    // Half the match distance from its last place: the number no longer matches, so only the
    // position can tie the contact to its joint.
    agent->script[1].point = VuVec(1, 0, 0.5f + 0.5f * AGENT_CONTACT_MATCH);
    agent->Update(scene);
    std::vector<ContactJoint*> fourth = Joints(*agent);
    ASSERT_EQ(fourth.size(), 2u);
    EXPECT_TRUE(fourth[0] == j9 || fourth[1] == j9);
    EXPECT_EQ(j9->featureId, 12u);
    EXPECT_EQ(j9->impulses[0], 4.0f);

    // Asleep on both sides: nothing changes, joints kept.
    a->Sleep();
    b->Sleep();
    // With the script empty, an update that did run would drop both joints; a count of 2 shows
    // that the sleeping pair was skipped.
    agent->script.clear();
    agent->Update(scene);
    EXPECT_EQ(agent->JointCount(), 2);
    // One body awake is enough for the pair to be collided again, and the empty script then
    // removes the joints.
    b->Wake();
    agent->Update(scene);
    EXPECT_EQ(agent->JointCount(), 0);
    delete agent;
    delete a;
    delete b;
}

// The first contact lies exactly at the slop of 0.01 and gets a joint, the second just below it
// and does not.
TEST_F(AgentTest, SlopFrictionGroupsAndCallback) {
    RigidBody* a = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    ScriptedAgent* agent = new ScriptedAgent(a->geom, b->geom);
    Material m5, m2;
    m5.SetFriction(0.5f);
    m2.SetFriction(0.2f);
    const VuVec up(0, 1, 0);
    agent->script = {{VuVec(0, 0, 0), up, 0.01f, 1, (uintptr_t)&m5, (uintptr_t)&m2},
                     {VuVec(1, 0, 0), up, 0.0099f, 2, 0, 0}};
    static int calls;
    static int seen;
    calls = seen = 0;
    scene.contactAdded = [](Agent*, ContactPoint** list) {
        ++calls;
        seen = ContactCount(*list);
    };
    agent->Update(scene);
    std::vector<ContactJoint*> j = Joints(*agent);
    ASSERT_EQ(j.size(), 1u);  // the one just below the slop is dropped
    EXPECT_EQ(j[0]->featureId, 1u);
    EXPECT_EQ(j[0]->point.w, 0.0f);
    // The pair takes the lower of 0.5 and 0.2; a product would give 0.1 and a mean 0.35.
    EXPECT_FLOAT_EQ(j[0]->friction, 0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, 2);  // the callback sees the contacts, not the joints
    // The groups stop colliding: joints go, no callback.
    a->geom->SetGroup(3);
    // With the whole row of group 3 cleared, the pair is refused whatever group B is in.
    masks[3] = 0;
    agent->Update(scene);
    EXPECT_EQ(agent->JointCount(), 0);
    EXPECT_EQ(calls, 1);
    delete agent;
    delete a;
    delete b;
}

// A new contact needs the slop's overlap; one that had a joint last step
// keeps it, with no error to remove, until it rises clear of the margin.
TEST_F(AgentTest, RestingContactsOutlastTheSlopByAMargin) {
    RigidBody* a = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    RigidBody* b = RigidBody::CreateBox(1, VuVec(1, 1, 1));
    ScriptedAgent* agent = new ScriptedAgent(a->geom, b->geom);
    const VuVec up(0, 1, 0);
    const f32 slop = RigoGetContactSlop();
    // The rows form one sequence and cannot be reordered. The third and the last have the same
    // depth but opposite results, because only the third follows a step that left a joint.
    struct Step {
        f32 depth;
        bool joint;  // whether contact 1 has a joint afterwards
        const char* why;
    } steps[] = {
        {slop - 0.001f, false, "new and shallower than the slop"},
        {slop + 0.02f, true, "new and deep enough"},
        {slop - 0.5f * AGENT_CONTACT_KEEP, true, "resting, within the margin"},
        {slop - 0.9f * AGENT_CONTACT_KEEP, true, "still within the margin"},
        {slop - 1.5f * AGENT_CONTACT_KEEP, false, "risen clear of the margin"},
        {slop - 0.5f * AGENT_CONTACT_KEEP, false, "new again: needs the slop"},
    };
    ContactJoint* joint = nullptr;
    for (const Step& s : steps) {
        agent->script = {{VuVec(0, 0, 0), up, s.depth, 1, 0, 0}};
        agent->Update(scene);
        ASSERT_EQ(agent->JointCount(), s.joint ? 1 : 0) << s.why;
        if (!s.joint) {
            // The joint is gone, so its pointer is dropped before the next row could read through
            // it.
            joint = nullptr;
            continue;
        }
        if (joint) {
            EXPECT_EQ(agent->joints, joint) << s.why;  // the same joint, impulses kept
            EXPECT_EQ(joint->impulses[0], 2.0f) << s.why;
        }
        joint = agent->joints;
        // The mark that the next row looks for if the joint is to survive.
        joint->impulses[0] = 2.0f;
        if (s.depth < slop) {
            EXPECT_EQ(joint->point.w, 0.0f) << s.why;
        }
    }
    delete agent;
    delete a;
    delete b;
}

TEST_F(AgentTest, ReductionKeepsFivePerDirectionCell) {
    // Lays n contacts on a grid three wide with depth growing by 0.01 each, so the last one is the
    // deepest. Number 7, with spread 1, lies at x = 0, z = 2 and is 0.08 deep.
    auto make = [](int n, const VuVec& normal, f32 spread) {
        ContactPoint* list = nullptr;
        for (int i = 0; i < n; ++i) {
            f32 x = spread * (f32)(i % 3) - spread, z = spread * (f32)(i / 3);
            ContactPush(&list, nullptr, nullptr, VuVec(x, 0, z), normal, 0.01f * (f32)(i + 1), (u32)i, 0, 0);
        }
        return list;
    };
    const VuVec up(0, 1, 0);
    ContactPoint* four = make(4, up, 1.0f);
    Agent::ReduceContacts(&four);
    EXPECT_EQ(ContactCount(four), 4);
    ContactFreeList(&four);

    ContactPoint* nine = make(9, up, 1.0f);
    Agent::ReduceContacts(&nine);
    int n = ContactCount(nine);
    EXPECT_LE(n, 5);
    EXPECT_GE(n, 3);
    bool deepest = false;
    // Number 8, at 0.09 the deepest of the nine, must survive whichever others are dropped.
    for (ContactPoint* c = nine; c; c = c->next) deepest |= c->featureId == 8;
    EXPECT_TRUE(deepest);
    ContactFreeList(&nine);

    // Two cells of four each: all eight survive.
    ContactPoint* mixed = make(4, up, 1.0f);
    ContactPoint* side = make(4, VuVec(1, 0, 0), 1.0f);
    ContactPoint* tail = side;
    while (tail->next) tail = tail->next;
    // Joins the two lists into one, so side then holds all eight and is the only one freed.
    tail->next = mixed;
    Agent::ReduceContacts(&side);
    EXPECT_EQ(ContactCount(side), 8);
    ContactFreeList(&side);

    // Too many for the reduction: the list comes back whole, with one warning.
    ContactPoint* many = make(300, up, 0.01f);
    Agent::ReduceContacts(&many);
    EXPECT_EQ(ContactCount(many), 300);
    EXPECT_EQ(RigoReportCount(VX_REPORT_WARNING, "Too Many Contact Points for Reduction!"), 1);
    ContactFreeList(&many);
}

}  // namespace
