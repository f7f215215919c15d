// playview: the play state's view tests over the current camera, the
// screen aspect, and the play hooks the shell's start-up fills.
#include "game/shell/playview.h"

#include <cmath>

#include "game/shell/enginehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/worldhooks.h"

namespace {

f32 Dot(const VxVec& a, const VxVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

VxVec Sub(const VxVec& a, const VxVec& b) { return VxVec{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The centre in view space and its distances to the four side planes.
void ToView(const ShellViewCamera& c, const VxVec* p, VxVec* view, f32 sides[4]) {
    // Points are row vectors: the translation sits in elements 12 to 14.
    const f32* m = c.worldToView;
    view->x = p->x * m[0] + p->y * m[4] + p->z * m[8] + m[12];
    view->y = p->x * m[1] + p->y * m[5] + p->z * m[9] + m[13];
    view->z = p->x * m[2] + p->y * m[6] + p->z * m[10] + m[14];
    for (int i = 0; i < 4; ++i) {
        const VxPlane& s = c.sides[i];
        // The planes are in view space and positive on the inner side. The result is a true
        // distance only when the plane's normal has unit length, which the radius tests rely on.
        sides[i] = s.a * view->x + s.b * view->y + s.c * view->z + s.d;
    }
}

bool InsideSides(const f32 sides[4], f32 r) {
    for (int i = 0; i < 4; ++i)
        if (sides[i] < -r) return false;
    return true;
}

}  // namespace

void PlayViewCamera(ShellViewCamera* out) {
    *out = ShellViewCamera{};
    // The defaults are written before the hook runs, so whatever the hook leaves alone keeps a
    // usable value.
    out->right = VxVec{1.0f, 0.0f, 0.0f};
    out->forward = VxVec{0.0f, 0.0f, 1.0f};
    out->worldToView[0] = out->worldToView[5] = out->worldToView[10] = out->worldToView[15] = 1.0f;
    if (g_shellRender.cameraView) g_shellRender.cameraView(out);
}

// A slope of 0 shrinks the cone to the line straight ahead.
f32 PlayViewSlope() { return g_shellFx.gameCameraViewSlope ? g_shellFx.gameCameraViewSlope() : 0.0f; }

f32 PlayViewDepth(const VxVec* point) {
    ShellViewCamera c;
    PlayViewCamera(&c);
    return Dot(Sub(*point, c.position), c.forward);
}

bool InViewDepthRange(const VxVec* point, f32 nearDepth, f32 farDepth) {
    f32 d = PlayViewDepth(point);
    // Both ends are included: a range of 5 to 5 accepts a depth of exactly 5.
    return nearDepth <= d && d <= farDepth;
}

bool GameState::PointInDepthRange(const VxVec* point) const {
    return InViewDepthRange(point, activityNear, activityFar);
}

bool GameState::PointInViewCone(const VxVec* point) const {
    ShellViewCamera c;
    PlayViewCamera(&c);
    VxVec off = Sub(*point, c.position);
    f32 d = Dot(off, c.forward);
    // The cone's half width at depth d is d times the slope: with slope 1 and depth 5, a point 5
    // to the side is in and one 6 to the side is out. With a positive slope a point behind the
    // camera fails, even where activityNear is negative. Height is not looked at.
    return activityNear <= d && d <= activityFar && d * PlayViewSlope() >= std::fabs(Dot(off, c.right));
}

bool GameState::SphereInDepthRange(const VxVec* centre, f32 r) const {
    ShellViewCamera c;
    PlayViewCamera(&c);
    VxVec v;
    f32 sides[4];
    ToView(c, centre, &v, sides);
    // Each end is widened by r. With activityFar 100 and r 1, depth 101 gives 0 and passes, while
    // depth 102 gives -1 and fails.
    if (v.z - activityNear + r < 0.0f || activityFar - v.z + r < 0.0f) return false;
    return InsideSides(sides, r);
}

bool GameState::SphereInView(const VxVec* centre, f32 r, f32 nearDepth, f32 farDepth) const {
    ShellViewCamera c;
    PlayViewCamera(&c);
    VxVec v;
    f32 sides[4];
    ToView(c, centre, &v, sides);
    if (v.z - nearDepth + r >= 0.0f && farDepth - v.z + r >= 0.0f && InsideSides(sides, r)) return true;
    // The cone test catches spheres the frustum's side planes leave out.
    VxVec off = Sub(*centre, c.position);
    f32 d = Dot(off, c.forward);
    // The near end and the half width are widened by r, but the far end is not, so a sphere whose
    // centre lies past farDepth can pass by the frustum test alone.
    return nearDepth - r <= d && d <= farDepth && d * PlayViewSlope() >= std::fabs(Dot(off, c.right)) - r;
}

f32 ViewPointWeight(const VxVec* point) {
    ShellViewCamera c;
    PlayViewCamera(&c);
    VxVec off = Sub(*point, c.position);
    f32 d = Dot(off, c.forward);
    // The weight multiplies a distance, so a lower score is better: 10 units out of view scores 30
    // and loses to 20 units in view. There is no far limit.
    return d >= VIEW_WEIGHT_BEHIND && d * PlayViewSlope() >= std::fabs(Dot(off, c.right)) ? VIEW_WEIGHT_IN
                                                                                             : VIEW_WEIGHT_OUT;
}

void NearestPathPointTracker(NearestPathTracker* t) {
    if (!t || !t->enabled || !t->points || t->pointCount < 2) return;
    // Restarts the walk when the index is unset or the list has become shorter, so that points[i +
    // 1] below stays within the list.
    if (t->walkIndex < 0 || t->walkIndex + 1 >= t->pointCount) t->walkIndex = 0;
    VxVec eye;
    // The distance is measured from the game camera when there is one; the weight still comes from
    // PlayViewCamera.
    if (!(g_shellFx.gameCameraPosition && g_shellFx.gameCameraPosition(&eye))) {
        ShellViewCamera c;
        PlayViewCamera(&c);
        eye = c.position;
    }
    // The camera may have moved since the last frame, so the old score is worked out afresh before
    // a new segment is compared with it.
    if (t->bestIndex >= 0) {
        VxVec off = Sub(t->bestPoint, eye);
        t->bestScore = std::sqrt(Dot(off, off)) * ViewPointWeight(&t->bestPoint);
    } else {
        t->bestScore = TRACKER_NO_SCORE;
    }
    const s32 i = t->walkIndex;
    f32 distance = 0.0f;
    bool passed = g_shellWorld.pathSegmentVisible && g_shellWorld.pathSegmentVisible(t, i, &distance);
    // A tie keeps the present best, which stops it flickering between equal segments.
    if (passed && distance * ViewPointWeight(&t->points[i]) < t->bestScore) {
        const VxVec& p = t->points[i];
        const VxVec& q = t->points[i + 1];
        t->bestPoint = VuVec(p.x, p.y, p.z);
        t->bestDirection = VuVec(q.x - p.x, q.y - p.y, q.z - p.z);
        t->bestIndex = i;
        t->bestScore = distance * ViewPointWeight(&p);
    }
    // The best segment is dropped when the walk reaches it and finds it hidden. Until that turn
    // comes it stays the best, even if it is out of sight.
    if (t->bestIndex == i && !passed) {
        t->bestIndex = -1;
        t->bestScore = TRACKER_NO_SCORE;
    }
    // Points are taken in pairs: six points give segments 0, 2 and 4, and the stretch from point 1
    // to point 2 is not examined. An odd last point is left out.
    t->walkIndex += 2;
    if (t->walkIndex + 1 >= t->pointCount) t->walkIndex = 0;
}

u32 ShadowFrustumTestBox(const VxVec* min, const VxVec* max) {
    VxShadowMapSet* view = g_levelState.shadowView;
    if (!view || !min || !max || !g_shellRender.shadowTestBox) return 0;
    return g_shellRender.shadowTestBox(view, min, max);
}

void ShadowFrustumDrawMask(u32 mask) {
    VxShadowMapSet* view = g_levelState.shadowView;
    // A mask of 0 goes through even when shadow maps are off, so casting that was begun can still
    // be ended.
    if (!view || !g_shellRender.shadowDrawCasters || (mask && !LevelStateShadowMapsOn())) return;
    g_shellRender.shadowDrawCasters(view, mask);
}

u32 ShadowFrustumTestBody(const RigidBody* body) {
    VxVec min, max;
    // min and max have no values until bodyBox succeeds, so a failure must return before they are
    // used.
    if (!body || !g_shellWorld.bodyBox || !g_shellWorld.bodyBox(body, &min, &max)) return 0;
    return ShadowFrustumTestBox(&min, &max);
}

void GameState::SetScreenAspect(int mode) {
    LevelState& ls = g_levelState;
    // Mode 2 keeps the wide flag as it is and just works the aspect out again.
    if (mode != 2) flags = (flags & ~PLAY_FLAG_WIDE) | (((u32)mode * 8u) & PLAY_FLAG_WIDE);
    bool wide = (flags & PLAY_FLAG_WIDE) != 0;
    if (g_shellGui.promptScale) g_shellGui.promptScale(wide ? 0.75f : 1.0f, 1.0f);
    // Worked out from the base aspect each time: taken from the working
    // value, every level load in wide screen would widen the view again.
    f32 a = g_shellEngine.displayAspect ? g_shellEngine.displayAspect() : 4.0f / 3.0f;
    // Height over width, with 4:3 assumed when the display gives no positive aspect.
    f32 inv = a > 0.0f ? 1.0f / a : 0.75f;
    f32 base = ls.baseViewAspect;
    // At 4:3 both forms give the base aspect unchanged. At 16:9 inv is 0.5625, so wide gives base
    // * 1.5 / 1.3125, about 1.143 times the base, and the other form gives 0.875 times the base.
    ls.viewAspectScale = wide ? base * 1.5f / (inv + 0.75f) : (base * inv * 1.3333334f + base) * 0.5f;
    // These run last so that they can read the new flag and viewAspectScale.
    if (g_shellFx.gameCameraProjection) g_shellFx.gameCameraProjection();
    if (g_shellHud.setAspectLayout) g_shellHud.setAspectLayout();
}

void PlayStateInstallHooks() {
    // Works on a copy and fills just the empty entries, so hooks set earlier stay and a second
    // call changes nothing.
    ShellPlayHooks h = g_shellPlay;
    if (!h.reset) h.reset = [] { g_gameState.Reset(); };
    if (!h.setScreenAspect) h.setScreenAspect = [](int mode) { g_gameState.SetScreenAspect(mode); };
    if (!h.setScore) h.setScore = [](s32 points) { g_gameState.SetScore(points); };
    if (!h.levelEntryExtras) h.levelEntryExtras = [] { LevelProgressSnapshot(g_currentLevel); };
    if (!h.resetParts) h.resetParts = [](s32 mask, s32 definition) { g_gameState.ResetParts((u32)mask, definition); };
    ShellSetPlayHooks(&h);
}
