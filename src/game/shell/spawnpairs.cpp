// spawnpairs: where mission actors put new creatures.
//
// A place is hidden when it lies outside the game camera's view wedge,
// widened by 5.0 on every side so that a creature appearing at the edge of
// the screen is not seen popping in, or when the scene blocks the sight
// line to it. A place scores its camera distance, three times that outside
// the wedge, so the nearest place out of sight wins. Without a camera
// nothing can see a place and every place scores 0.
#include "game/shell/spawnpairs.h"

#include "game/shell/fxhooks.h"
#include "game/shell/specialentry.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

constexpr f32 kRaise = 4.0f;
constexpr f32 kMargin = 5.0f;
constexpr f32 kOutsideWeight = 3.0f;

bool PairValid(const SpawnPairSelector* s, s32 index) {
    return s->spline && index >= 0 && index + 1 < s->pointCount && index + 1 < (s32)s->spline->pointCount;
}

// The weight of a place's camera distance: 1.0 inside the view wedge, 3.0
// outside it; and whether it is hidden.
bool Hidden(const VxVec& p, f32* distance, f32* weight) {
    VuMtx cam;
    *distance = 0.0f;
    *weight = kOutsideWeight;
    if (!g_shellFx.gameCameraMatrix || !g_shellFx.gameCameraMatrix(&cam)) return true;
    const f32 dx = p.x - cam.m[12], dy = p.y + kRaise - cam.m[13], dz = p.z - cam.m[14];
    *distance = VxSqrt(dx * dx + dy * dy + dz * dz);
    const f32 side = dx * cam.m[0] + dy * cam.m[1] + dz * cam.m[2];
    const f32 ahead = dx * cam.m[8] + dy * cam.m[9] + dz * cam.m[10];
    const f32 slope = g_shellFx.gameCameraViewSlope ? g_shellFx.gameCameraViewSlope() : 1.0f;
    const bool inWedge = ahead + kMargin > 0.0f && (side < 0.0f ? -side : side) - kMargin <= (ahead + kMargin) * slope;
    *weight = inWedge ? 1.0f : kOutsideWeight;
    if (!inWedge) return true;
    // In the wedge: hidden only behind something.
    VxVec hit;
    const VxVec from = {cam.m[12], cam.m[13], cam.m[14]};
    const VxVec dir = {*distance > 0.0f ? dx / *distance : 0.0f, *distance > 0.0f ? dy / *distance : 0.0f,
                       *distance > 0.0f ? dz / *distance : 1.0f};
    return g_shellWorld.sceneRayCast && g_shellWorld.sceneRayCast(&from, &dir, *distance, &hit);
}

}  // namespace

void SpawnPairSelectorBind(SpawnPairSelector* s, const SpecialEntry* spline) {
    if (!s) return;
    s->spline = spline;
    s->pointCount = spline ? spline->pointCount : 0;
    s->scanIndex = s->nextIndex = 0;
    s->bestIndex = -1;
    s->bestScore = VX_FLT_MAX;
}

bool SpawnPairSelectorIsHidden(const SpawnPairSelector* s, s32 index, f32* distance) {
    f32 d = 0.0f, w = 1.0f;
    const bool hidden = s && PairValid(s, index) && Hidden(*SpecialEntryPoint(s->spline, (u32)index), &d, &w);
    if (distance) *distance = d;
    return hidden;
}

void SpawnPairSelectorScanBest(SpawnPairSelector* s) {
    if (!s || !s->pending || !PairValid(s, 0)) return;
    f32 d = 0.0f, w = 1.0f;
    if (s->bestIndex >= 0) {
        if (PairValid(s, s->bestIndex) && Hidden(*SpecialEntryPoint(s->spline, (u32)s->bestIndex), &d, &w)) {
            s->bestScore = d * w;
        } else {
            s->bestIndex = -1;
            s->bestScore = VX_FLT_MAX;
        }
    }
    if (PairValid(s, s->scanIndex)) {
        const VxVec* a = SpecialEntryPoint(s->spline, (u32)s->scanIndex);
        if (Hidden(*a, &d, &w) && d * w < s->bestScore) {
            const VxVec* b = SpecialEntryPoint(s->spline, (u32)s->scanIndex + 1);
            s->bestIndex = s->scanIndex;
            s->bestScore = d * w;
            s->place = VuVec(a->x, a->y, a->z);
            s->facing = VuVec(b->x - a->x, b->y - a->y, b->z - a->z);
            s->facing.w = 0.0f;
        }
    }
    s->scanIndex += 2;
    if (s->scanIndex + 1 >= s->pointCount) s->scanIndex = 0;
}

bool SpawnPairSelectorNext(SpawnPairSelector* s) {
    if (!s || !PairValid(s, 0)) return false;
    if (!PairValid(s, s->nextIndex)) s->nextIndex = 0;
    const VxVec* a = SpecialEntryPoint(s->spline, (u32)s->nextIndex);
    const VxVec* b = SpecialEntryPoint(s->spline, (u32)s->nextIndex + 1);
    s->place = VuVec(a->x, a->y, a->z);
    s->facing = VuVec(b->x - a->x, b->y - a->y, b->z - a->z);
    s->facing.w = 0.0f;
    s->nextIndex += 2;
    if (s->nextIndex + 1 >= s->pointCount) s->nextIndex = 0;
    return true;
}
