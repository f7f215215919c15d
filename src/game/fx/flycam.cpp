// The fly camera: a free camera for looking over a level. While the play
// state's fly-camera word is on, the game camera runs its rig on the fly
// preset, and this moves the preset's fly point from the player's pad: the
// left stick across and along the view, two pressure buttons up and down,
// one fast and one slow. The rig then keeps the camera 5 units from the
// point and turns it with the camera sticks.
#include "game/fx/campresets.h"
#include "game/fx/camstate.h"
#include "game/fx/gamecamera.h"
#include "game/shell/gamestate.h"
#include "pc/vxpad.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {
constexpr f32 kStickDeadZone = 0.1f;
constexpr f32 kPressureScale = 0.003921569f;  // a pressure byte to 0..1
constexpr u32 kToPlayer = 0x10;     // first button word
constexpr u32 kPlacePlayer = 0x40;  // second button word
constexpr u32 kResetParts = 0x80;
constexpr u32 kResetMask = 0x2108;

// (x - 0.1)^2 past the dead zone, with the stick's sign.
f32 Axis(f32 x) {
    if (x > kStickDeadZone) return (x - kStickDeadZone) * (x - kStickDeadZone);
    if (x < -kStickDeadZone) return -(x + kStickDeadZone) * (x + kStickDeadZone);
    return 0.0f;
}
f32 Squared(f32 p) { return (p - 0.1f) * (p - 0.1f); }
}  // namespace

void GameCamera::UpdateFlyCamera(ThingContext*, VxPad**) {
    FlyCameraPreset& F = g_flyCameraPreset;
    const VuMtx& m = F.matrix;
    const VxVec X{m.m[0], m.m[1], m.m[2]}, Y{m.m[4], m.m[5], m.m[6]}, Z{m.m[8], m.m[9], m.m[10]};
    if (g_gameState.flyCamera == 1) {
        g_gameState.flyCamera = 2;
        if (camera) {
            const VuMtx& cm = camera->matrix;
            F.flyPoint.x = cm.m[12];
            F.flyPoint.y = cm.m[13];
            F.flyPoint.z = cm.m[14];
            F.targetHeading = (f32)VxAngAtan2(cm.m[8], cm.m[10]);
        }
        F.pitch = 0.0f;
    }
    const VxPad* pad = g_gameState.pad;
    f32 mx = 0.0f, my = 0.0f, mz = 0.0f, s = 1.0f, b = 1.0f;
    if (pad) {
        mx = Axis(pad->stickFloats[0]);
        mz = Axis(pad->stickFloats[1]);
        const f32 up = pad->pressure[0] * kPressureScale, fast = pad->pressure[1] * kPressureScale;
        const f32 down = pad->pressure[2] * kPressureScale, slow = pad->pressure[3] * kPressureScale;
        if (down > 0.1f)
            my = -Squared(down);
        else if (up > 0.1f)
            my = Squared(up);
        s = slow > 0.1f ? (1.0f - Squared(slow)) * 0.25f : 1.0f;
        b = fast > 0.1f ? (Squared(fast) + 1.0f) * 2.0f : s;
        ShellCameraTarget pl;
        const bool player = CameraPlayerRead(&pl);
        if ((pad->buttons & kToPlayer) && player) {
            VxVec at;
            VxVecAddScaled(&at, &pl.position, &Z, -6.0f);
            static_cast<VxVec&>(F.flyPoint) = at;
        }
        if ((pad->pressed & kPlacePlayer) && player && g_shellCreature.placeInForm) {
            VuMtx place = VxMtxIdentity;
            VxVec at;
            VxVecAddScaled(&at, &F.flyPoint, &Z, 4.0f);
            place.SetTrans(at);
            g_shellCreature.placeInForm(g_gameState.player, &place, 0);
        }
        if (pad->pressed & kResetParts) g_gameState.ResetParts(kResetMask, -1);
    }
    VxVec move;
    VxVecScale(&move, &X, mx);
    VxVecAddScaledIn(&move, &Y, my);
    VxVecAddScaledIn(&move, &Z, mz);
    VxVecAddScaledIn(&F.flyPoint, &move, F.flySpeed * b);
    F.yawSpeed = s * F.savedYawSpeed;
    F.pitchSpeed = s * F.savedPitchSpeed;
}
