// Camera shake channels: see camshake.h. Channels persist across frames and
// levels; a channel is idle once its elapsed time reached its duration.
#include "game/fx/camshake.h"

#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {
constexpr f32 kScaleDefaults[CAMERA_SHAKE_SCALES] = {1.0f, 0.25f, 1.0f, 1.0f, 1.0f};
}

CameraShake::CameraShake() {
    for (CameraShakeChannel& c : channels.slots) {
        c = CameraShakeChannel{};
        // Equal elapsed and duration make the channel idle: Apply's strict less-than test skips it
        // until a starter writes a shorter elapsed time.
        c.elapsed = c.duration = CAMERA_SHAKE_IDLE;
    }
    ResetScales();
}

void CameraShake::ResetScales() {
    channels.sign = 1.0f;
    for (int i = 0; i < CAMERA_SHAKE_SCALES; ++i) scales[i] = kScaleDefaults[i];
}

void CameraShakeChannelUpdate(CameraShakeChannel* c, f32 dt) {
    // The negated comparison also turns away a NaN time. A channel exactly at its end gets
    // through, but its envelope is zero there.
    if (!c || !(c->elapsed <= c->duration)) return;
    f32 t = c->duration > 0.0f ? c->elapsed / c->duration : 1.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const f32 r = 1.0f - t;
    // The step is cut to whole angle units and wraps at a full turn: 0xFFF0 plus 500 becomes 484.
    // Going through s32 lets a negative rate turn the phase backwards.
    c->phase = (c->phase + (u32)(s32)(dt * c->second)) & 0xFFFFu;
    // The envelope uses the elapsed time from before this step, so a new channel starts at full
    // amplitude.
    c->value = VxAngSin((VxAngle)c->phase) * c->first * r * r * r;
    c->elapsed += dt;
    if (c->elapsed > c->duration) c->elapsed = c->duration;
}

void CameraShake::Apply(VuMtx* matrix, f32 frameTime) {
    f32 pitch = 0.0f, roll = 0.0f;
    for (CameraShakeChannel& c : channels.slots) {
        if (!(c.elapsed < c.duration)) continue;
        CameraShakeChannelUpdate(&c, frameTime);
        (c.kind ? roll : pitch) += c.value;
    }
    // Checked after the loop, so the channels still run down when there is no matrix to turn.
    if (!matrix) return;
    VxMtxPreRotateX(matrix, (VxAngle)pitch);
    VxMtxPreRotateZ(matrix, (VxAngle)roll);
}

void CutSceneShakeKey(void*) {}

const CameraShakeTableRow g_cameraShakeTable[3] = {
    {"shakeBig", 0, nullptr, 0, CutSceneShakeKey},
    {"shakeSmall", 0, nullptr, 0, CutSceneShakeKey},
    {nullptr, 0, nullptr, 0, nullptr},
};

const CameraShakeTableRow* CameraShakeFind(const char* name) {
    if (!name) return nullptr;
    for (const CameraShakeTableRow* r = g_cameraShakeTable; r->name; ++r)
        if (VxStrICmp(r->name, name) == 0) return r;
    return nullptr;
}
