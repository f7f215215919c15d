#pragma once
// Islands: groups of moving bodies tied together by agents or joints, the
// unit of stepping and of sleep, and the solver over their rows.
#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/joints/constraintrow.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "vx2api/vxmath/vxvec.h"

class Geom;
class Joint;
class RigidBody;
class RigidMass;
class RigoScene;

// Island flag bits.
constexpr u16 ISLAND_AWAKE = 1;
constexpr u16 ISLAND_REBUILD = 2;
constexpr u16 ISLAND_FAST = 4;

// Passes of one island step (the time-of-impact repeats included).
constexpr int ISLAND_MAX_PASSES = 3;

// What an island pass reads of its scene. The scene is handed on to the
// body controllers only; the island itself never looks into it.
struct IslandStep {
    RigoScene* scene;
    s32 iterations;
    f32 gravity;
    AgentScene agents;
    RowArea* rows;  // the scene's row area, written by the pass
};

// The scene's list of islands, newest first.
Island* IslandListNew(Island** head);
void IslandListUnlink(Island** head, Island* island);
void IslandListFree(Island** head, Island* island);

class Island : public RigoHeapObject {
public:
    Island() = default;

    void AddBody(RigidBody* body);
    void RemoveBody(RigidBody* body);
    void AddAgent(Agent* agent);
    void RemoveAgent(Agent* agent);
    void AddJoint(Joint* joint);
    void RemoveJoint(Joint* joint);
    Agent* FindAgent(const Geom* a, const Geom* b) const;
    void RemoveAgentsOf(const Geom* geom);
    void Merge(Island* other, Island** list);
    // Splits the island into the groups that its agents and joints still
    // connect; a group that is whole again keeps its order and costs no
    // allocation.
    void Rebuild(Island** list);
    void Step(const IslandStep& step, f32 h);
    // The support sweep after the solver's iterations (see island.cpp): its
    // links are begun before the agents write their rows and laid for each
    // agent after it wrote them.
    void BeginSupport();
    void LinkSupport(Agent* agent);
    void PropagateSupport(ConstraintRow* rows, s32 iterations);
    bool IsAwake() const { return (flags & ISLAND_AWAKE) != 0; }

    Island* next = nullptr;
    Island* prev = nullptr;
    RigidBody* bodies = nullptr;
    Joint* joints = nullptr;
    Agent* agents = nullptr;
    u16 flags = 0;

private:
    void RefreshFlags();
    // The body pairs whose agents left since the last rebuild, so that the
    // rebuild can first look near them; -1: look at the whole island.
    void NoteParted(RigidBody* a, RigidBody* b);
    // Searches from a for b through the island's agents, the bodies met in
    // group[0 .. *count): 1 reached, 0 not (group is then a's whole group),
    // -1 gave up after kSearchBodies.
    int Search(RigidBody* a, const RigidBody* b, RigidBody** group, int* count) const;
    // Moves a group found by Search, with its agents, to a new island.
    void SplitOff(RigidBody** group, int count, Island** list);
    void UnlinkBody(RigidBody* body);
    void UnlinkAgent(Agent* agent);
    static constexpr int kPartedPairs = 16;
    static constexpr int kSearchBodies = 64;
    RigidBody* parted[kPartedPairs][2] = {};
    s8 partedCount = 0;
    // The last entry of each list, so that a merge appends without walking.
    RigidBody* bodiesTail = nullptr;
    Joint* jointsTail = nullptr;
    Agent* agentsTail = nullptr;
    Island(const Island&) = delete;
    Island& operator=(const Island&) = delete;
};

void RigoSolve(RowArea* rows, s32 iterations, f32 h);

// The continuous pass: rewinds the fast pairs' bodies to their first impact
// and hands back in *h the time left (0 without a fast pair).
void IslandImpactPass(Island* island, f32* h);
// The box of the island's bodies, blue while awake, red asleep.
void IslandDrawBox(const Island* island);
