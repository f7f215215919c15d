// The rain driver.
//
// Rain is not emitted by a generator: this driver takes one emitter from the
// particle pool while the strength the shell sets is above 0, gives it the
// effect type "GORV_RAIN" of the general set and 640 particles, and writes a
// few drops into its ring each frame in a band in front of the current
// camera, spread more widely the more the camera looks down. The emitter is
// on no started list and in no draw list: the per-frame emitter pass never
// touches it. When the camera jumps (a cut), the drops already falling move
// with it instead of being left behind. At strength 0 its chunks are left to
// die and the emitter goes back to the pool. Without the effect type in the
// data there is an emitter with no chunks, and no rain. Main thread.
#include "game/fx/rain.h"

#include <cmath>

#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

RainState g_rain = {-1, 1, 0.0f, {{RAIN_MARKER}}};

namespace {

constexpr f32 kAnglePerRadian = 65536.0f / 6.2831853f;
constexpr f32 kSpreadScale = 7.629511e-6f;
constexpr f32 kCameraSpeed = 60.0f;     // a frame's camera move as a velocity
constexpr f32 kCutLead = 3.5f;          // a cut moves the drops with the new view
constexpr int kTimeBarMark = 13;
constexpr s32 kTimeBarSet = 0;  // the engine's set of 16 marks

VxAngle Atan2(f32 y, f32 x) { return (VxAngle)(std::atan2(y, x) * kAnglePerRadian); }

VxVec Row(const VuMtx& m, int r) { return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]}; }

VxParticleEmitter* Emitter() { return g_rain.emitter >= 0 ? VxParticleEmitterGet((u32)g_rain.emitter) : nullptr; }

void TakeEmitter() {
    const u16 index = VxParticleAllocEmitter();
    if (index == VX_PARTICLE_NO_EMITTER) return;
    g_rain.emitter = index;
    VxParticleEmitter* e = &VxParticleEmitters[index];
    e->inDrawList = 0;
    const s32 type = VxParticleTypeFindInSet(RAIN_TYPE_NAME, 0);
    if (type <= 0) return;
    VxParticleEmitterSetType(e, type);
    VxParticleSetCount(e, RAIN_PARTICLES);
    e->ringIndex = 0;
    VxParticleBakeCurves(VxParticleTypeGet(type));
}

void MoveDrops(VxParticleEmitter* e, const VxVec& by) {
    for (int c = 0; c < e->chunkCount; ++c)
        for (VxParticle& p : e->chunks[c]->particles) {
            p.position.x += by.x;
            p.position.y += by.y;
            p.position.z += by.z;
        }
}

void WriteDrops(VxParticleEmitter* e, int n, const VuMtx& camera) {
    const VxVec up = Row(camera, 1), forward = Row(camera, 2), at = Row(camera, 3);
    const VxVec last = Row(g_rain.lastCamera, 3);
    const VxAngle pitch = 16384 - Atan2(up.y, forward.y);
    const VxAngle yaw = Atan2(-forward.x, -forward.z) - 32768;
    VxAngle a = (pitch * 15) / 8;
    a = a < -16384 ? -16384 : a > 16384 ? 16384 : a;
    const f32 cosA = VxAngCos(a), sinA = VxAngSin(a), cosP = VxAngCos(pitch);
    const f32 k = (1.0f - cosA) * 3.0f + 1.0f;
    const f32 b = 2.0f * (0.75f * cosA + 0.25f);
    const u32 ring = (u32)e->chunkCount * VX_PARTICLE_CHUNK;
    const f32 birth = VxParticleClock + g_vxParticle.frameTime;
    for (int i = 0; i < n; ++i) {
        if (e->ringIndex >= ring) e->ringIndex = 0;
        VxParticle& p = e->chunks[e->ringIndex / VX_PARTICLE_CHUNK]->particles[e->ringIndex % VX_PARTICLE_CHUNK];
        ++e->ringIndex;
        const VxAngle spread = (VxAngle)((f32)VxRand16() * k * 0.125f - k * 4096.0f);
        const f32 d0 = (f32)VxRand16() / k / 32768.0f;
        const f32 d = (cosA * 0.25f + 0.75f) * (d0 + 8.0f) * d0;
        const f32 h = d * 0.25f + sinA + 1.0f;
        VxVec v = {(f32)VxRand16() * kSpreadScale + 3.0f * cosP - 0.25f, RAIN_FALL, 0.0f};
        v.z = (f32)VxRand16() * kSpreadScale + 3.0f * cosP - 0.25f;
        p.position = {at.x + d * VxAngSin(yaw + spread) - b * VxAngSin(yaw) + h * v.x / v.y, at.y + h,
                      at.z + d * VxAngCos(yaw + spread) - b * VxAngCos(yaw) + h * v.z / v.y};
        v.x += (at.x - last.x) * kCameraSpeed;
        v.y += (at.y - last.y) * kCameraSpeed;
        v.z += (at.z - last.z) * kCameraSpeed;
        p.velocity = v;
        p.birth = birth;
        p.rate = RAIN_LIFE_RATE;
    }
}

}  // namespace

void RainReset() {
    g_rain = RainState{-1, 1, 0.0f, {}};
    g_rain.lastCamera.m[0] = RAIN_MARKER;
}

void RainSetStrength(f32 strength) {
    if (!(strength == strength)) strength = 0.0f;  // no number
    g_rain.strength = strength < 0.0f ? 0.0f : strength > 1.0f ? 1.0f : strength;
}

int RainDropsPerFrame(f32 strength) {
    if (strength >= 0.25f) return 16;
    const int n = (int)(strength * 64.0f);
    return n < 1 ? 1 : n;
}

void RainUpdate(u32 paused) {
    if (!g_rain.enabled) return;
    VxTimeBarStart(kTimeBarSet, kTimeBarMark, "Rain");
    const VuMtx camera = VxCameraGetCurrent() ? VxCameraGetCurrent()->matrix : VxMtxIdentity;
    if (g_rain.lastCamera.m[0] == RAIN_MARKER) g_rain.lastCamera = camera;
    VxParticleEmitter* e = Emitter();
    if (!e && g_rain.strength > 0.0f) {
        TakeEmitter();
        e = Emitter();
    }
    if (e && g_rain.strength <= 0.0f) {
        // Its chunks leave to die as they are; then the emitter goes back.
        VxParticleSetCount(e, 0);
        if (e->chunkCount > e->chunksWanted) VxParticleResize(e);
        if (e->chunkCount == 0) {
            VxParticleEmitterFree(e);
            g_rain.emitter = -1;
        }
        e = nullptr;
    }
    if (e) {
        // Chunks dropped while the shell had the memory are asked for again.
        if (e->type && e->chunksWanted == 0) VxParticleSetCount(e, RAIN_PARTICLES);
        if (e->chunkCount > e->chunksWanted) VxParticleResize(e);
        const VxVec at = Row(camera, 3), last = Row(g_rain.lastCamera, 3);
        if (std::fabs(at.x - last.x) > RAIN_JUMP || std::fabs(at.y - last.y) > RAIN_JUMP ||
            std::fabs(at.z - last.z) > RAIN_JUMP) {
            const VxVec f = Row(camera, 2), lf = Row(g_rain.lastCamera, 2);
            MoveDrops(e, {at.x - last.x + kCutLead * (f.x - lf.x), at.y - last.y + kCutLead * (f.y - lf.y),
                          at.z - last.z + kCutLead * (f.z - lf.z)});
            g_rain.lastCamera.m[12] = at.x;
            g_rain.lastCamera.m[13] = at.y;
            g_rain.lastCamera.m[14] = at.z;
        }
        if (e->chunkCount > 0 && !paused) WriteDrops(e, RainDropsPerFrame(g_rain.strength), camera);
    }
    g_rain.lastCamera = camera;
    VxTimeBarStop(kTimeBarSet, kTimeBarMark);
}
