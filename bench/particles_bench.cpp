// The particle frame with 10,000 live particles: twenty emitters of 500
// particles each (a rate of 500 a second over a life of one second), each
// frame of 1/60 s one update (the emission of the particles that fall due,
// about 170) and the draw pass that writes every live particle's quad into
// the vertex ring, as the game's render step runs them. No device: the ring
// is in system memory, so the figure is the particle system's own and the
// renderer's quad writing, not a driver's. The figure is the time a frame,
// with the quads written counted beside it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr int kEmitters = 20;
constexpr s16 kRate = 500;
constexpr f32 kLife = 1.0f;
constexpr f32 kFrame = 1.0f / 60.0f;
constexpr u32 kMemory = 24u << 20;

u32 g_handles[kEmitters];

bool SetUp() {
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    u8* memory = static_cast<u8*>(VxLowHeapAlloc(kMemory));
    if (!memory) return false;
    u8* cursor = memory;
    u8* end = memory + kMemory;
    VxSineTableInit();
    VxRndrViewportReset();
    if (VxStreamInit(1u << 20, &cursor, end) != 1) return false;
    VxRenderStateInit();
    VxMaterialSystemInit(&cursor, 64, end);
    // Every quad of a frame fits the system buffers: 10,000 x 6 vertices.
    VxVertexRingSetPoolSize(VX_RING_VERTEX_SIZE * 8192);
    if (VxVertexRingInit(&cursor, end) != 1) return false;
    VxCameraSystemInit();
    VxCamera camera;
    VxCameraSetDefaults(&camera);
    VxCameraSet(&camera);
    VxParticleRenderInit();
    if (!VxParticleSystemInit(&cursor, end, nullptr, VX_PARTICLE_NORMAL_CHUNKS, VX_PARTICLE_GLASS_CHUNKS,
                              VX_PARTICLE_MAX_EMITTERS, VX_PARTICLE_MAX_TYPES))
        return false;
    VxParticleSets[0].used = 1;
    VxParticleType* t = VxParticleTypeStorage(1);
    *t = *VxParticleTemplate();
    std::strcpy(t->name, "Bench");
    t->particlesPerSecond = kRate;
    t->life = kLife;
    t->particleCount = (s16)(kRate * kLife);
    t->cutOffRadius = 0.0f;
    t->variation = {0.5f, 0.5f, 0.5f};
    t->start = {0.25f, 0.25f, 0.25f};
    VxParticleTypes[1] = t;
    ++VxParticleTypeCount;
    VxParticleSetFrameTime(kFrame);
    for (int i = 0; i < kEmitters; ++i) {
        g_handles[i] = VX_PARTICLE_NO_HANDLE;
        VxParticleStart(&g_handles[i], 1, (f32)(i % 5) - 2.0f, (f32)(i / 5) - 2.0f, 20.0f);
    }
    // Two seconds of play: every emitter at its steady count.
    for (int i = 0; i < 120; ++i) VxParticleUpdate(0);
    state = 1;
    return true;
}

// The quads a frame wrote: the ring's vertices over all its buffers.
u32 g_quads;

void Frame() {
    VxStreamFlip();
    VxVertexRingBeginFrame();
    VxParticleUpdate(0);
    VxParticleDraw(0, 0);
    VxParticleCheckClocks();
    g_quads = (u32)(VxRing.index * VxRing.capacity + VxRing.used) / 6;
}

void BM_ParticleFrame(benchmark::State& state) {
    if (!SetUp()) {
        state.SkipWithError("the particle system did not start");
        return;
    }
    for (auto _ : state) Frame();
    state.counters["quads"] = (double)g_quads;
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
