#pragma once
// Islands: groups of moving bodies tied together by agents or joints, the
// unit of stepping and of sleep. Also the constraint row through which joints
// and contacts talk to the solver, and the solver itself.
#include "gameapi/rigosdk/engine/rigoheap.h"
#include "vx2api/vxmath/vxvec.h"

class Agent;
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

constexpr f32 ROW_UNBOUNDED = 3.4028235e38f;

// One row of the solver, laid in the unclaimed tail of the kit heap. The
// fourth float of each vector group carries no meaning. Scratch only, so the
// mass and row words are plain pointers.
struct ConstraintRow {
    f32 linear1[3];
    f32 lower;
    f32 angular1[3];
    f32 upper;
    f32 linear2[3];
    f32 invEffMass;    // solver
    f32 angular2[3];
    f32 friction;      // read only with a normal row
    f32 mLinear1[4];   // solver: inverse mass x linear 1
    f32 mAngular1[4];  // solver: world inverse inertia x angular 1
    f32 mLinear2[4];
    f32 mAngular2[4];
    f32 rhs;           // solver
    f32 error;         // distance to remove in one pass
    f32 impulse;       // warm start in, accumulated impulse out
    f32 softness;
    RigidMass* mass1;
    RigidMass* mass2;
    ConstraintRow* normalRow;  // friction rows: the row whose impulse bounds them
};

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
    void Merge(Island* other, RigoScene* scene);
    // Splits the island into the groups that its agents and joints still
    // connect; a group that is whole again keeps its order and costs no
    // allocation.
    void Rebuild(RigoScene* scene);
    void Step(RigoScene* scene, f32 h);
    // The support sweep after the solver's iterations (see island.cpp).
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
    // The last entry of each list, so that a merge appends without walking.
    RigidBody* bodiesTail = nullptr;
    Joint* jointsTail = nullptr;
    Agent* agentsTail = nullptr;
    Island(const Island&) = delete;
    Island& operator=(const Island&) = delete;
};

void RigoSolve(RigoScene* scene, f32 h);

// The continuous pass: rewinds the fast pairs' bodies to their first impact
// and hands back in *h the time left (0 without a fast pair).
void IslandImpactPass(Island* island, RigoScene* scene, f32* h);
// The box of the island's bodies, blue while awake, red asleep.
void IslandDrawBox(const Island* island);
