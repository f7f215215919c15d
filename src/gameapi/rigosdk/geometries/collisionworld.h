#pragma once
// The current collision world: the static geometry that game code probes
// without going through a scene, the height probe into it, and the
// program-wide cast hit record that the debris runtime reads.
#include "gameapi/rigosdk/toolkit/rigoray.h"

class Geom;

// The probe's answer when no surface was found.
constexpr f32 COLLISION_NO_HEIGHT = 2000000.0f;
constexpr int COLLISION_PROBE_TRIANGLES = 100;

void CollisionSetWorld(Geom* world);
Geom* CollisionGetWorld();

// The height of the surface the point stands on within reach above it (or
// the surface below), COLLISION_NO_HEIGHT when none. The word is not read.
f32 CollisionProbeHeight(const VuVec& p, u32 unused, f32 reach, u32 ignoreMask);
// The normal of the last probe (not of unit length).
const VuVec& CollisionProbeNormal();

RigoRayHit* CollisionGetHit();
f32 CollisionHitClearance();
f32 CollisionHitPenetration();
u32 CollisionHitMaterialId();
// out = v - 2 (n . v) n over x, y and z; out may be v.
void CollisionReflect(const VuVec& n, const VuVec& v, VuVec* out);
