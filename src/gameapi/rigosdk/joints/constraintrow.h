#pragma once
// ConstraintRow: one row of the solver, through which joints and contacts
// talk to it, and RowArea: the rows of the island being stepped.
#include "vx2api/vxcore/vxtypes.h"

class RigidMass;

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

// The solver's row area: the unclaimed tail of the kit heap, measured at the
// start of each island pass; nothing is allocated for it.
struct RowArea {
    ConstraintRow* base = nullptr;
    s32 used = 0;
    s32 capacity = 0;
};
