#pragma once
// Casts and pushes through the level's physics world for the things that
// stand in it: a ray with the surface it meets, and the horizontal shove
// of a loose body away from a point. Both do nothing without a world.
#include "vx2api/vxcore/vxtypes.h"

class RigidBody;
struct VuVec;

// 1 when the ray from origin along a unit direction meets the world within
// length, with the hit point and its surface type (the triangle's material
// id, 0 when the hit has no material); 0 otherwise.
int PhysRayWithSurface(const VuVec& origin, const VuVec& direction, f32 length, VuVec* hit, u32* surface);

// Every loose body within radius of centre gets a horizontal impulse along
// the line from centre to it, of its mass x strength x the ramp (distance -
// inner) / (outer - inner) capped at 1.0; nothing for a ramp below 0.01, a
// body without mass, or one right at the centre. (The push of one body from
// a point, with its neighbours, is PhysObjPushFrom of physquery.h.)
void PhysPushBodiesFrom(const VuVec& centre, f32 radius, f32 strength, f32 inner, f32 outer);
