#pragma once
// The particle system's render buffers: the chained particle blocks the
// renderer reads, the per-type baked curve tables and the quads written
// into the vertex ring each frame (see vxparticlerender.cpp).
#include "gameapi/particle/vxparticle.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

constexpr u32 VX_PARTICLE_BLOCK_SIZE = 2636;
constexpr int VX_PARTICLE_BLOCK_PARTICLES = 32;
constexpr u8 VX_PARTICLE_BLOCK_MORE = 'N';   // another block follows
constexpr u8 VX_PARTICLE_BLOCK_LAST = 'R';
constexpr int VX_PARTICLE_CHAIN_MAX = 257;   // blocks walked in one chain
constexpr int VX_PARTICLE_SAMPLES = 64;      // baked samples over a life
constexpr int VX_PARTICLE_TABLES = 64;       // baked tables in the pool
constexpr u8 VX_PARTICLE_MTL_SKIP = 151;     // material byte 153: drawn by nobody
constexpr u32 VX_PARTICLE_MTL_SKIP_OFFSET = 153;
// The chain-draw mode of glass chunks: only a block's first
// VX_PARTICLE_GLASS_CHUNK particles are the chunk's.
constexpr s32 VX_PARTICLE_DRAW_GLASS_CHUNKS = 4;

struct VxParticle {
    VxVec position;
    f32 birth;
    VxVec velocity;
    f32 rate;        // table samples per time unit
};
static_assert(sizeof(VxParticle) == 32, "particle layout");

struct VxParticleBlock {
    u8 marker;
    u8 pad[3];
    VxPtr32<VxParticleBlock> next;
    u32 words[4];
    VxParticle particles[VX_PARTICLE_BLOCK_PARTICLES];
    u32 zero;
    u8 reserved[VX_PARTICLE_BLOCK_SIZE - 1052];
};
static_assert(sizeof(VxParticleBlock) == VX_PARTICLE_BLOCK_SIZE, "particle block layout");

// One baked sample: three corners of the quad around the particle and the
// colour 0xAARRGGBB.
struct VxParticleSample {
    f32 corner[3][3];
    u32 colour;
};
static_assert(sizeof(VxParticleSample) == 40, "particle sample layout");

struct VxParticleCurveTable {
    f32 gravity;
    f32 lastDraw;
    f32 s0, t0, s1, t1;
    VxParticleSample samples[VX_PARTICLE_SAMPLES];
};
static_assert(sizeof(VxParticleCurveTable) == 24 + 40 * VX_PARTICLE_SAMPLES, "curve table layout");

// The cursor aligned to 16; *size receives the block size.
u8* VxParticleBlockSize(u8* cursor, u32* size);
void VxParticleBlockInit(VxParticleBlock* block, u32* size);
void VxParticleBlockLink(VxParticleBlock* blocks, s32 n);
// The same for blocks held by pointer, in array order (an emitter's chunks).
void VxParticleBlockLinkList(VxParticleBlock* const* blocks, s32 n);
// The renderer's closed form: a particle at age t stands at p + v t +
// (0, gravity x t x t x this, 0).
constexpr f32 VX_PARTICLE_GRAVITY_SCALE = 0.945f;

// Registers the bake and the release with the particle system, and empties
// the table pool (start-up, tests).
void VxParticleRenderInit();
// The table pool: tables handed out, and the one of a type given back.
s32 VxParticleTablesUsed();
void VxParticleReleaseCurves(VxParticleType* type);

// A position moved into the repeating box of the camera-following effects.
void VxParticleWrap(VxVec* position);

// Emits the quads of one chain; a null table only forgets the last one.
// generatorType 6 and 7 wrap the positions into the repeating box;
// VX_PARTICLE_DRAW_GLASS_CHUNKS reads a glass chunk's particles alone.
void VxParticlesDraw(const VxParticleBlock* chain, VxParticleCurveTable* table, VxMaterial* material, f32 time,
                     const VuMtx* emitter, s32 generatorType, f32 nearDistance);
// The render-state items of the record's material list and a vertex-run
// item for the record.
void VxParticleRunBegin(VxVertexRun* record);
