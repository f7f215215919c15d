#pragma once
// Agent: one pair of geoms whose broad-phase boxes overlap, for as long as
// they overlap. Each step it generates the pair's contacts, cuts them down
// to a few per direction and keeps one contact joint per contact, matched to
// last step's by feature id so that the solver starts from the old impulses.
// Also the two dispatch tables: agent class and contact generator by the
// pair's shape codes.
#include "gameapi/rigosdk/contacts/contactgen.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"

class ContactJoint;
class Island;
struct Material;
struct RowArea;

// What the agent update reads of its scene.
struct AgentScene {
    const u32* groupMasks;              // bit b of mask a: groups a and b collide; null: all do
    const Material* defaultMaterial;    // for contacts whose geoms name none
    void (*contactAdded)(class Agent* agent, ContactPoint** list);
};
bool AgentGroupsCollide(const AgentScene& scene, int a, int b);

// An agent's contact joints write rows only while the area keeps more than
// this many free.
constexpr s32 AGENT_ROW_RESERVE = 5;
// The reduction's input room: the 256th contact leaves the list unreduced.
constexpr int AGENT_REDUCE_MAX = 256;
// A contact that had a joint last step is kept while it is at most this much
// shallower than the slop (with no error to remove), so that a resting
// contact does not vanish whenever the body bobs up by a hair.
constexpr f32 AGENT_CONTACT_KEEP = 0.01f;
// A contact whose feature id has no joint takes over last step's joint of
// the same two geoms that lies within this distance: the clipper numbers its
// points afresh when the clipped outline changes, though the contact stays.
constexpr f32 AGENT_CONTACT_MATCH = 0.05f;

class Agent : public RigoHeapObject {
public:
    Agent(Geom* a, Geom* b);
    virtual ~Agent();
    virtual void IslandAsleep();
    virtual void Unused();
    virtual void Collide(ContactPoint** list);
    virtual bool TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction);

    void Update(const AgentScene& scene);
    // The solver's rows of every contact joint, and the impulses back in the
    // same order; both stop where the row area keeps too few rows free.
    void FillConstraintRows(RowArea* rows);
    void StoreImpulses(RowArea* rows);
    static void ReduceContacts(ContactPoint** list);
    s32 JointCount() const;
    // A small box at each joint's point and a line along its normal.
    void DrawContacts() const;

    // The joint of last step that stands for this contact, or null.
    ContactJoint* FindJoint(const ContactPoint* c) const;

    Agent* next = nullptr;
    Agent* prev = nullptr;
    Geom* geomA = nullptr;
    Geom* geomB = nullptr;
    u8 swapped = 0;
    Island* island = nullptr;
    ContactJoint* joints = nullptr;
    // Where the agent's rows lie in this pass's row area, and the links of
    // the island's support sweep through the agents of each of its bodies.
    s32 firstRow = 0;
    s32 rowCount = 0;
    Agent* supportLink[2] = {nullptr, nullptr};
    RigidBody* supportBody[2] = {nullptr, nullptr};  // the sweep's two sides: geom A's owner, geom B's
    u8 supportHeld = 0;  // bit k: side k cannot move in this pass; bit 2 + k: side k moves in the island

    // Links in the agent lists of geom A (side 0) and geom B (side 1), so
    // that a pair's agent is found from its geoms instead of by walking a
    // whole island. Kept by the constructor and the destructor.
    Agent* geomNext[2] = {nullptr, nullptr};
    Agent* geomPrev[2] = {nullptr, nullptr};
    u8 geomLinked = 0;  // bit k: linked on side k
    int SideOf(const Geom* g) const { return geomA == g ? 0 : 1; }
    // Called by a geom going away while agents still name it.
    static void DetachGeom(Geom* g);

private:
    void LinkGeom(int side);
    void UnlinkGeom(int side);
};

// The agent of every pair without a special one.
class GenericAgent final : public Agent {
public:
    GenericAgent(Geom* a, Geom* b) : Agent(a, b) {}
};

typedef Agent* (*AgentCreator)(Geom* a, Geom* b);

Agent* CreateAgent(Geom* a, Geom* b);
Agent* CreateGenericAgent(Geom* a, Geom* b);
void CollideGeoms(Geom* a, Geom* b, ContactPoint** list);
ContactGenerator GetContactGenerator(int a, int b);
AgentCreator GetAgentCreator(int a, int b);
void InitAgentTable();
void InitContactGenerators();
