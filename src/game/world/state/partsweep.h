#pragma once
// The sphere cast under a PART's predicted flight: the physics scene and
// collision mask the scene manager registers, and one cast through it. See
// partsweep.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class RigoScene;

constexpr int PART_SWEEP_AHEAD = 1;       // a hit ahead
constexpr int PART_SWEEP_IN_CONTACT = 17;  // the sphere starts in contact

// The scene and mask every sweep uses; null: sweeps hit nothing.
void PartSetPhysicsScene(RigoScene* scene, u16 mask);
RigoScene* PartPhysicsScene();
// A sphere of a radius swept from the origin along the displacement: 0 no
// hit; a hit gives its normal, and either its fraction of the displacement
// (PART_SWEEP_AHEAD) or, starting in contact, fraction 0 with a penetration
// of -0.1 x the radius (PART_SWEEP_IN_CONTACT).
int PartSweep(const VxVec* origin, const VxVec* displacement, f32 radius, f32* fraction, VxVec* normal,
              f32* penetration);
