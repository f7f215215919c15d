// Small geometric helpers (see creaturehelpers.h).
#include "game/shell/hudhooks.h"
#include "game/creatures/base/creaturehelpers.h"

#include <cfloat>
#include <cmath>

#include "game/creatures/base/creature.h"
#include "game/shell/specialentry.h"
#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"

// Builds rays and finds directions and nearest points for creature code, with the scene needed
// only for the ray cast. A ray's direction must already have unit length; the segment form
// normalises its vector and passes the length on to the plain form, which CreatureCastRay also
// uses. The spline search runs the segment search on the pieces it visits and keeps the closest.
void RigoRayInit(RigoRay* ray, const VuVec& origin, const VuVec& unitDirection, f32 length) {
    ray->origin = origin;
    ray->direction = unitDirection;
    ray->length = length;
    ray->minDistance = 0.0f;
    ray->fullLength = length;
    ray->radius = 0.0f;
}

void RigoRayInitSegment(RigoRay* ray, const VuVec& origin, const VuVec& vector) {
    VuVec d = vector;
    const f32 len = d.Length();
    // A zero vector is left alone, giving a ray of no length and no direction.
    if (len > 0.0f) d = d.Scale(1.0f / len);
    RigoRayInit(ray, origin, d, len);
}

// The rows are orthonormal only for a level forward of unit length, since up is fixed. Forward (0,
// 0, 1) gives the identity rotation.
void MatrixFacing(VuMtx* out, const VuVec& position, const VuVec& forward) {
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec x;
    x.Cross(up, forward);
    *out = VxMtxIdentity;
    out->SetRowX(x);
    out->SetRowY(up);
    out->SetRowZ(forward);
    out->SetTrans(position);
}

// The height of from is kept and the distance is not capped at to: from (0, 5, 0) toward (3, 9, 4)
// by 10 gives (6, 5, 8). Points in the same column return from.
VuVec PointToward(const VuVec& from, const VuVec& to, f32 distance) {
    VuVec d(to.x - from.x, 0.0f, to.z - from.z);
    const f32 len = d.Length();
    if (len > 0.0f) d = d.Scale(distance / len);
    return from.Add(d);
}

f32 SegmentNearestPoint(const VuVec& a, const VuVec& b, const VuVec& point, VuVec* nearest) {
    const VuVec ab = b.Sub(a);
    const f32 l2 = ab.LengthSq();
    f32 t = 0.0f;
    if (l2 > 0.0f) {
        const VuVec ap = point.Sub(a);
        t = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / l2;
        // Clamping keeps the point between the ends; a segment of no length keeps t = 0 and yields
        // a.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    *nearest = a.Add(ab.Scale(t));
    return Dist(*nearest, point);
}

f32 SplineNearestPoint(const VuVec& point, VuVec* nearest, const SpecialEntry* spline, s32* segStart, s32* segEnd,
                       s32 nodeStep) {
    if (!spline || spline->pointCount < 2) return -1.0f;
    const s32 step = nodeStep > 0 ? nodeStep : 1;
    f32 best = FLT_MAX;
    // A step above 1 skips whole segments: five points with step 2 test segments 0-1 and 2-3.
    for (s32 i = 0; i + 1 < (s32)spline->pointCount; i += step) {
        const VxVec* p0 = SpecialEntryPoint(spline, (u32)i);
        const VxVec* p1 = SpecialEntryPoint(spline, (u32)(i + 1));
        if (!p0 || !p1) break;
        VuVec n;
        const f32 d = SegmentNearestPoint(VuVec::FromVxVec(*p0), VuVec::FromVxVec(*p1), point, &n);
        // The earlier segment wins a tie. The outputs are written only on an improvement, so they
        // stay untouched when -1 is returned.
        if (d < best) {
            best = d;
            *nearest = n;
            if (segStart) *segStart = i;
            if (segEnd) *segEnd = i + 1;
        }
    }
    return best == FLT_MAX ? -1.0f : best;
}

bool CreatureCastRay(const VuVec& from, const VuVec& unitDirection, f32 length, RigoRayHit* hit) {
    RigoScene* scene = PhysWorldGet();
    if (!scene) return false;
    RigoRay ray;
    RigoRayInit(&ray, from, unitDirection, length);
    // The point and the surface's normal: the wall tests compare normals.
    return scene->RayCast(ray, hit, RIGO_CAST_NORMAL | RIGO_CAST_POINT, 1) != nullptr;
}

VuVec CreatureThrowTarget(const Creature* c) {
    const auto* link = static_cast<const AimTargetRecord*>(c->aimTarget);
    if (link && link->position) return VuVec(link->position[0], link->position[1], link->position[2]);
    return c->aimPoint;
}
