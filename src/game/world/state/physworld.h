#pragma once
// The level's physics world, as the scene manager publishes it: the one
// RigoScene of the level, null while there is none (no scene manager, or
// before it has built its world). The scene manager sets it when it builds
// the world and clears it when it goes; everything that makes or finds
// bodies asks here first, and without a world makes none.
//
// Set on the loader while the level loads (the frame does not step or read
// the world then) and read on the main thread afterwards.
#include "vx2api/vxcore/vxtypes.h"

class RigoScene;
class RigidBody;
struct DecalPolygons;
struct VuMtx;
struct VuVec;

RigoScene* PhysWorldGet();
void PhysWorldSet(RigoScene* world);

// The bodies of the world whose position lies within radius of point, at
// most most of them; 0 without a world.
s32 PhysBodiesInRadius(const VuVec& point, f32 radius, RigidBody** out, s32 most);
// The static world's polygons clipped to a decal's box (RigoBuildDecal's
// box); false, and none, without a world or a static world.
bool PhysStaticDecal(const VuMtx& box, DecalPolygons* out);
