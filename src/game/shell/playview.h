#pragma once
// The play state's view tests: whether points and spheres lie within the
// activity depth range or the view cone of the current camera, the weight
// of a point by whether it is in view, the nearest-segment tracker that
// mission modules step over a point list each frame, and the shadow-map
// tests. d is the depth of a point along the camera's view direction; the
// view cone's slope k is the tangent of half the game camera's horizontal
// field of view (0 without a game camera).
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"
class RigidBody;

constexpr f32 VIEW_WEIGHT_IN = 1.0f;
constexpr f32 VIEW_WEIGHT_OUT = 3.0f;
constexpr f32 VIEW_WEIGHT_BEHIND = -5.0f;  // depths from here on may count as in view
constexpr f32 TRACKER_NO_SCORE = 3.4028235e38f;

// A nearest-segment tracker over a list of points (three floats each).
struct NearestPathTracker {
    VuVec bestPoint;      // w 1.0
    VuVec bestDirection;  // the next point minus the best one, w 1.0
    const VxVec* points;
    s32 pointCount;
    s32 walkIndex;
    s32 bestIndex;        // -1 none
    f32 bestScore;
    u8 enabled;
};

// The current camera: the renderer's, or one at the origin looking along
// +z with no side planes when there is no renderer.
void PlayViewCamera(ShellViewCamera* out);
f32 PlayViewSlope();
// The depth of a point along the current camera's view direction.
f32 PlayViewDepth(const VxVec* point);

bool InViewDepthRange(const VxVec* point, f32 nearDepth, f32 farDepth);
f32 ViewPointWeight(const VxVec* point);
// One frame of a tracker: re-scores the best segment and examines one more.
void NearestPathPointTracker(NearestPathTracker* tracker);
// The shadow maps of the level state's shadow view that a body's bounding
// box, or a box, touches.
u32 ShadowFrustumTestBody(const RigidBody* body);
u32 ShadowFrustumTestBox(const VxVec* min, const VxVec* max);
// What is drawn from now on casts into the shadow maps of the mask (a test
// result above) while shadow maps are on; 0 ends it.
void ShadowFrustumDrawMask(u32 mask);
