// Scripted camera paths: see campath.h. The path's time runs on the real
// frame time, so slowed game time does not slow a path. There is no blend
// in or out: the camera cuts to the path and back to the rig, which did not
// run meanwhile.
#include "game/fx/campath.h"

#include <cmath>
#include <new>

#include "game/fx/camstate.h"
#include "game/hud/hud/hud.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"

// Flies the camera along level splines for a set time. The start calls go through Begin, which
// ends the running path, finds the eye spline and builds a CameraPath that registers itself in
// g_cameraPath. Evaluate turns elapsed time into a share of the spline's length, writes one matrix
// per call and returns true when time is up; calling End is left to the caller. End gives back the
// HUD requests the constructor saved.
CameraPath* g_cameraPath = nullptr;

namespace {

constexpr f32 kButtonLock = 0.5f;
constexpr f32 kEasedSpeed = 0.00417f;

CameraPath* Begin(const char* eyeSpline, f32 duration, u8 eased, u8 hideHud) {
    // Ending comes before the lookup, so an unknown name still stops the old path. It must also
    // precede the constructor, which would otherwise save a HUD word the old path had already cut
    // down.
    if (g_cameraPath) g_cameraPath->End();
    const SpecialEntry* eye = eyeSpline ? LevelFindSpecialEntry(eyeSpline) : nullptr;
    if (!eye || eye->pointCount == 0) return nullptr;
    void* memory = LevelHeapAlloc(sizeof(CameraPath), true);
    if (!memory) return nullptr;
    CameraPath* path = new (memory) CameraPath(duration, eased, hideHud);
    path->eyePath.Init(eye, 0, nullptr, 0);
    return path;
}

void BindTarget(CameraPath* path, const char* targetSpline) {
    const SpecialEntry* t = targetSpline ? LevelFindSpecialEntry(targetSpline) : nullptr;
    // targetSpline stays null unless Init accepts the spline, and Evaluate then looks ahead along
    // the eye spline.
    if (t && path->targetPath.Init(t, 0, nullptr, 0)) path->targetSpline = t;
}

void PlayerFollow(f32 duration, const char* spline) {
    // Without a player or a hook the camera path still runs, just without moving the player.
    if (g_gameState.player && g_shellCreature.followSpline) g_shellCreature.followSpline(g_gameState.player, duration, spline);
}

}  // namespace

CameraPath::CameraPath(f32 d, u8 eased, u8 hideHud) {
    eyePath.closed = targetPath.closed = 1;
    duration = d;
    elapsed = 0.0f;
    easedFlag = eased;
    speed = targetSpeed;
    g_cameraPath = this;
    if (hideHud) {
        const u64 word = g_hud.Requested();
        savedHudRequest[0] = (u32)word;
        savedHudRequest[1] = (u32)(word >> 32);
        g_hud.SetRequested(word & HUD_PATH_KEEP_LOW);
        g_hud.hudOff = 1;
        flags |= CAMPATH_HID_HUD;
    } else {
        flags &= ~CAMPATH_HID_HUD;
    }
}

void CameraPath::End() {
    if (flags & CAMPATH_HID_HUD) {
        const u64 saved = (u64)savedHudRequest[0] | ((u64)savedHudRequest[1] << 32);
        // Merging with OR keeps windows that were requested while the path ran.
        g_hud.SetRequested(g_hud.Requested() | saved);
        g_hud.hudOff = 0;
    }
    LevelStateRequestPause(0);
    if (g_cameraPath == this) g_cameraPath = nullptr;
}

bool CameraPath::Evaluate(VuMtx* matrix) {
    const f32 dtr = CameraRealFrameTime();
    // A duration of zero or less samples the end, and the first call returns true.
    const f32 at = duration > 0.0f ? elapsed / duration : 1.0f;
    VxVec eye, target;
    if (fixedEyeFlag)
        eye = fixedEye;
    else
        CameraPathSampleSpline(&eyePath, at, &eye);
    ShellCameraTarget pl;
    // The player wins over a fixed point, and that over a target spline. If the player can't be
    // read, the choice falls through to the next.
    if (lookAtPlayerFlag && CameraPlayerRead(&pl)) {
        target = VxVec{pl.body.m[12], pl.body.m[13], pl.body.m[14]};
    } else if (fixedTargetFlag) {
        target = fixedTarget;
    } else if (!targetSpline) {
        // Aims at where the eye will be one frame later, held at the spline's end.
        const f32 ahead = duration > 0.0f ? std::fmin((elapsed + dtr) / duration, 1.0f) : 1.0f;
        CameraPathSampleSpline(&eyePath, ahead, &target);
    } else {
        CameraPathSampleSpline(&targetPath, at, &target);
    }
    const VxVec up{0.0f, 1.0f, 0.0f};
    VxMtxLookAt(matrix, &eye, &target, &up);
    matrix->SetTrans(eye);
    // Kept though nothing reads it: the eased speed value.
    if (easedFlag) SeekFloat(&speed, elapsed < 0.5f * duration ? kEasedSpeed : targetSpeed, SEEK_1_0);
    // Time advances after sampling, so the first frame shows the very start of the spline.
    elapsed += dtr;
    if (elapsed >= duration) return true;
    g_gameState.LockButtons(kButtonLock);
    return false;
}

void CameraPathSampleSpline(const SplinePath* path, f32 fraction, VxVec* out) {
    const s32 count = path ? path->PointCount() : 0;
    if (count <= 0 || !path->lengths) {
        *out = VxVec{0.0f, 0.0f, 0.0f};
        return;
    }
    const s32 n = count - 1;
    const f32 u = fraction * path->totalLength;
    // lengths holds running distances. At fraction 1, i reaches n and lengths[n + 1] is read, so
    // the table needs an entry past the last point.
    s32 i = 0;
    while (i < n && !(path->lengths[i + 1].length > u)) ++i;
    const f32 span = path->lengths[i + 1].length - path->lengths[i].length;
    // The last point's zero-length span samples the point itself.
    const f32 s = span > 0.0f ? (u - path->lengths[i].length) / span : 0.0f;
    auto at = [&](s32 k) { return *SpecialEntryPoint(path->spline, (u32)(k < 0 ? 0 : k > n ? n : k)); };
    const VxVec p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const f32 s2 = s * s, s3 = s2 * s;
    auto axis = [&](f32 a0, f32 a1, f32 a2, f32 a3) {
        // For points at 0, 10, 20 and 30, fraction 0.25 gives u = 7.5, i = 0, s = 0.75; p0 repeats
        // p1, and the result is 7.265625.
        return 0.5f * (2.0f * a1 + (a2 - a0) * s + (2.0f * a0 - 5.0f * a1 + 4.0f * a2 - a3) * s2 +
                       (3.0f * a1 - a0 - 3.0f * a2 + a3) * s3);
    };
    *out = VxVec{axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y), axis(p0.z, p1.z, p2.z, p3.z)};
}

bool CameraPathStart(const char* eye, f32 duration, u8 eased, u8 hideHud) {
    return Begin(eye, duration, eased, hideHud) != nullptr;
}

bool CameraPathStartWithTargetSpline(const char* eye, const char* target, f32 duration, u8 eased, u8 hideHud) {
    CameraPath* p = Begin(eye, duration, eased, hideHud);
    if (p) BindTarget(p, target);
    return p != nullptr;
}

bool CameraPathStartWithTargetPoint(const char* eye, const VuVec* point, f32 duration, u8 eased, u8 hideHud) {
    CameraPath* p = Begin(eye, duration, eased, hideHud);
    // The point is copied, so it need not outlive the call; a null one leaves the path looking
    // ahead.
    if (p && point) {
        p->fixedTarget = *point;
        p->fixedTargetFlag = 1;
    }
    return p != nullptr;
}

bool CameraPathStartWithPlayerSpline(const char* eye, const char* target, const char* player, f32 duration,
                                     u8 hideHud) {
    CameraPath* p = Begin(eye, duration, 0, hideHud);
    if (!p) return false;
    BindTarget(p, target);
    PlayerFollow(duration, player);
    return true;
}

bool CameraPathStartLookAtPlayer(const char* eye, const char* player, f32 duration, u8 hideHud) {
    CameraPath* p = Begin(eye, duration, 0, hideHud);
    if (!p) return false;
    p->lookAtPlayerFlag = 1;
    PlayerFollow(duration, player);
    return true;
}

f32 CameraPathProgress() {
    if (!g_cameraPath) return 1.0f;
    // Not clamped: the last step can carry elapsed past duration until End runs.
    return g_cameraPath->duration > 0.0f ? g_cameraPath->elapsed / g_cameraPath->duration : 1.0f;
}
