// The crosshair aim point: the world point under the player's crosshair,
// published as GameCameraAimPoint once the rig has run. The crosshair sits
// on the screen's vertical centre line, higher in robot form than in
// vehicle form; its ray starts a little past the player so that what lies
// between the camera and the player does not catch the aim, and the point
// keeps at least 4 units from the player.
#include <cmath>

#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/gamestate.h"
#include "game/shell/levelstate.h"
#include "game/shell/worldhooks.h"

namespace {
constexpr f32 kRobotCrosshairY = 0.7f;
constexpr f32 kVehicleCrosshairY = 0.535f;
constexpr f32 kNearAlong = 0.31f, kNearScale = 0.215f;
constexpr f32 kFarAlong = 200.31f, kFarScale = 140.0f;
constexpr f32 kVerticalScale = 0.95f;
constexpr f32 kSkipBeyond = 7.5f;
constexpr f32 kMinimumDistance = 4.0f;
constexpr s32 kFirstFilter = 52;
constexpr s32 kSecondFilter = 61;

bool Cast(const VxVec* start, const VxVec* dir, f32* length, s32 filter) {
    return g_shellWorld.rayCastLength && *length > 0.0f && g_shellWorld.rayCastLength(start, dir, length, filter) != 0;
}
}  // namespace

void GameCamera::UpdateAimPoint() {
    ShellCameraTarget pl;
    if (!camera || !CameraPlayerRead(&pl)) return;
    const VuMtx& m = camera->matrix;
    const VxVec X{m.m[0], m.m[1], m.m[2]}, Y{m.m[4], m.m[5], m.m[6]}, Z{m.m[8], m.m[9], m.m[10]};
    const VxVec E{m.m[12], m.m[13], m.m[14]};
    const f32 aspect = camera->aspect != 0.0f ? camera->aspect : 0.75f;
    const f32 f = g_levelState.cameraFieldOfView;

    const f32 xs = 0.0f;
    const f32 ys = (pl.inVehicleForm ? kVehicleCrosshairY : kRobotCrosshairY) - 0.5f;
    f32 cz = (f - 0.75f) * 1.818182f;
    cz = cz < 0.0f ? 0.0f : cz > 1.0f ? 1.0f : cz;
    const f32 zoom = ((f - 0.75f) / (5.5f * cz + 6.5f * (1.0f - cz)) + 1.0f) * f;

    // The crosshair's offset on the screen plane, in camera axes.
    VxVec offset;
    VxVecScale(&offset, &X, xs * (0.75f / aspect));
    VxVecAddScaledIn(&offset, &Y, ys * kVerticalScale);
    VxVec N, Q;
    VxVecAddScaled(&N, &E, &Z, kNearAlong);
    VxVecAddScaledIn(&N, &offset, 2.0f * kNearScale * zoom);
    VxVecAddScaled(&Q, &E, &Z, kFarAlong);
    VxVecAddScaledIn(&Q, &offset, 2.0f * kFarScale * zoom);

    VxVec dir;
    VxVecSub(&dir, &Q, &N);
    const f32 L = VxVecNormalise(&dir, &dir);
    const VxVec chest{pl.position.x, pl.position.y + 0.8f * pl.aimHeight, pl.position.z};
    const f32 skip = VxVecDistNoDiff(&N, &chest) + kSkipBeyond;

    VxVec aim = Q;
    f32 first = skip;
    if (!Cast(&N, &dir, &first, kFirstFilter)) {
        VxVec S;
        VxVecAddScaled(&S, &N, &dir, skip);
        f32 rest = L - skip;
        if (rest > 0.0f && Cast(&S, &dir, &rest, kSecondFilter)) VxVecAddScaled(&aim, &S, &dir, rest);
    }

    // Keep clear of the player, level with its origin.
    const VxVec& O = pl.origin;
    if (VxVecDistNoDiff(&aim, &O) < kMinimumDistance) {
        VxVec h{aim.x - O.x, 0.0f, aim.z - O.z};
        if (std::fabs(h.x) <= 0.01f && std::fabs(h.z) <= 0.01f) h = VxVec{Z.x, 0.0f, Z.z};
        VxVecNormalise(&h, &h);
        VxVecAddScaled(&aim, &O, &h, kMinimumDistance);
    }
    static_cast<VxVec&>(GameCameraAimPoint) = aim;
}
