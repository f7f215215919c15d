#pragma once
// Small geometric helpers the creature code places and aims with: rays of a
// length or along a segment, a matrix that faces a direction, a point toward
// another, the nearest point of a segment or of a level spline, and the
// target link a creature aims and throws at.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct RigoRay;
struct RigoRayHit;
struct SpecialEntry;

// The target a creature aims at is the target manager's record
// (AimTargetRecord, game/shell/hudhooks.h).

void RigoRayInit(RigoRay* ray, const VuVec& origin, const VuVec& unitDirection, f32 length);
void RigoRayInitSegment(RigoRay* ray, const VuVec& origin, const VuVec& vector);
// Row 0 = up x forward, row 1 = up, row 2 = forward, row 3 = position.
void MatrixFacing(VuMtx* out, const VuVec& position, const VuVec& forward);
// The point at distance from from toward to, in the ground plane.
VuVec PointToward(const VuVec& from, const VuVec& to, f32 distance);
// The nearest point of segment ab to point; the distance.
f32 SegmentNearestPoint(const VuVec& a, const VuVec& b, const VuVec& point, VuVec* nearest);
// The nearest point of a polyline spline, visiting every nodeStep-th
// segment start; the indexes of that segment's ends. The distance, or -1
// for a spline without two points.
f32 SplineNearestPoint(const VuVec& point, VuVec* nearest, const SpecialEntry* spline, s32* segStart, s32* segEnd,
                       s32 nodeStep);
// A ray through the level's physics world (cast flags 2, group mask 1);
// false without a world or a hit.
bool CreatureCastRay(const VuVec& from, const VuVec& unitDirection, f32 length, RigoRayHit* hit);
// Where a throw or a look goes: the position aimTarget points at when it
// is set, else aimPoint.
VuVec CreatureThrowTarget(const Creature* c);
