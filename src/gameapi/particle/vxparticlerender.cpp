// Particle render buffers.
//
// Live particles lie in blocks of 32, chained by a marker byte ('N': another
// block follows, 'R': the last) and a next word; a chain is walked for at
// most 257 blocks. Each effect type's curves (width, height, rotation,
// alpha, colour, wobble) are baked once into a table of 64 samples over the
// particle's life, taken from a pool of 64 (a type that finds the pool used
// up is not baked and draws nothing). Each frame a particle costs one table
// look-up, one interpolation between two samples of corners the draw turned
// to face the camera once for the whole table, and one transform; its quad
// goes straight into the locked buffer of the vertex ring, and a
// vertex-run record in the material's display list names the run. When the
// ring's buffers are used up the rest of the frame's particles are not
// drawn; nothing fails.
#include "gameapi/particle/vxparticlerender.h"

#include <cmath>
#include <cstring>

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr u32 kFacingBits = 7u << 16;
constexpr u32 kFacingWanted = 6u << 16;  // bit 16 clear, bits 17 and 18 set
constexpr f32 kGravityScale = VX_PARTICLE_GRAVITY_SCALE;
constexpr int kLastSample = VX_PARTICLE_SAMPLES - 1;

VxParticleCurveTable g_tables[VX_PARTICLE_TABLES];
u8 g_tableUsed[VX_PARTICLE_TABLES];

// The draw in progress: its facing matrix, cull plane and open record, and
// the current table's three corners of each sample already turned by the
// facing matrix (the turn is linear, so interpolating turned corners gives
// the turned interpolation, and a frame turns 192 corners a table instead of
// four a particle).
struct Draw {
    VuMtx facing;
    VxVec planePoint;
    VxVec planeNormal;
    VxVertexRun* record;
    u32 pending;  // vertices written into the open record, not yet counted
    f32 turned[VX_PARTICLE_SAMPLES][3][3];
};
Draw g_draw;

void TurnCorners(const VxParticleCurveTable* t) {
    for (int i = 0; i < VX_PARTICLE_SAMPLES; ++i)
        for (int k = 0; k < 3; ++k) {
            const VxVec c = {t->samples[i].corner[k][0], t->samples[i].corner[k][1], t->samples[i].corner[k][2]};
            VxVec v;
            VxVecMtxRotate(&v, &c, &g_draw.facing);
            g_draw.turned[i][k][0] = v.x;
            g_draw.turned[i][k][1] = v.y;
            g_draw.turned[i][k][2] = v.z;
        }
}

// A float as an angle, 0 where a 32-bit angle cannot hold it.
VxAngle ToAngle(f32 v) { return (v > -2147483520.0f && v < 2147483520.0f) ? (VxAngle)v : 0; }

// The value of an 8-point curve at a: the first segment holding a.
f32 Curve(const VxParticlePoint* p, f32 a) {
    for (int i = 0; i + 1 < VX_PARTICLE_POINTS; ++i) {
        if (p[i].time > a || p[i + 1].time < a) continue;
        if (a == p[i].time) return p[i].value;
        return p[i].value + (p[i + 1].value - p[i].value) * (a - p[i].time) / (p[i + 1].time - p[i].time);
    }
    return 0.0f;
}

f32 ColourCurve(const VxParticleColourPoint* p, f32 a, int channel) {
    auto byte = [&](int i) { return (f32)(channel == 0 ? p[i].red : channel == 1 ? p[i].green : p[i].blue); };
    for (int i = 0; i + 1 < VX_PARTICLE_POINTS; ++i) {
        if (p[i].time > a || p[i + 1].time < a) continue;
        if (a == p[i].time) return byte(i);
        return byte(i) + (byte(i + 1) - byte(i)) * (a - p[i].time) / (p[i + 1].time - p[i].time);
    }
    return 0.0f;
}

u32 Channel(f32 v) {
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255u : (u32)v;
}

f32 TexCoord(f32 v) { return (f32)(ToAngle(v) & 511) / 255.0f; }

void Bake(VxParticleType* type) {
    if (!type) return;
    VxParticleCurveTable* t = (VxParticleCurveTable*)type->bakedCurves;
    if (!t) {
        for (int i = 0; i < VX_PARTICLE_TABLES && !t; ++i)
            if (!g_tableUsed[i]) {
                g_tableUsed[i] = 1;
                t = &g_tables[i];
            }
        if (!t) return;  // pool used up: the type stays unbaked
        type->bakedCurves = t;
    }
    t->gravity = type->gravity;
    t->s0 = TexCoord(type->textureRect[0]);
    t->t0 = TexCoord(type->textureRect[1]);
    t->s1 = TexCoord(type->textureRect[2]);
    t->t1 = TexCoord(type->textureRect[3]);
    for (int i = 0; i < VX_PARTICLE_SAMPLES; ++i) {
        const f32 a = (f32)i / VX_PARTICLE_SAMPLES;
        const f32 w = Curve(type->width, a), h = Curve(type->height, a);
        const VxAngle r = ToAngle(Curve(type->rotation, a));
        const f32 alpha = Curve(type->alpha, a);
        const f32 cx = VxAngSin(ToAngle(a * type->jibber[0] * 65536.0f)) * type->jibber[1];
        const f32 cy = VxAngSin(ToAngle(a * type->jibber[2] * 65536.0f)) * type->jibber[3];
        const f32 s = VxAngSin(r), k = VxAngSin(r + 16384);
        const f32 hw = w / 4.0f, hh = h / 4.0f;
        const f32 px = k, py = -s, qx = s, qy = k;
        const f32 sx[3] = {-hw, hw, hw}, sy[3] = {-hh, -hh, hh};
        VxParticleSample& out = t->samples[i];
        for (int c = 0; c < 3; ++c) {
            out.corner[c][0] = (cx + sx[c] * px + sy[c] * qx) / 2048.0f;
            out.corner[c][1] = (cy + sx[c] * py + sy[c] * qy) / 2048.0f;
            out.corner[c][2] = 0.0f;
        }
        const u32 red = Channel(ColourCurve(type->colour, a, 0) * 2.0f);
        const u32 green = Channel(ColourCurve(type->colour, a, 1) * 2.0f);
        const u32 blue = Channel(ColourCurve(type->colour, a, 2) * 2.0f);
        const u32 al = (u32)ToAngle(alpha) & 0xFF;
        out.colour = al << 24 | red << 16 | green << 8 | blue;
    }
}

void Release(VxParticleType* type) { VxParticleReleaseCurves(type); }

// Closes the open record: its vertices are counted in it and in the ring.
void CloseRecord() {
    if (g_draw.record) g_draw.record->vertexCount += g_draw.pending;
    VxRing.used += g_draw.pending;
    g_draw.pending = 0;
}

// A record at the ring's current buffer and first free vertex, added to the
// material's list; null when the stream is full or the ring has no memory.
VxVertexRun* OpenRecord(VxMaterial* material) {
    g_draw.pending = 0;
    g_draw.record = nullptr;
    if (!VxVertexRingLock()) return nullptr;
    VxVertexRun* r = (VxVertexRun*)VxStreamTake(sizeof(VxVertexRun));
    if (!r) return nullptr;
    r->ring = (u32)VxRing.index;
    r->systemMemory = (u32)VxRing.systemMode;
    r->firstVertex = VxRing.used;
    r->vertexCount = 0;
    r->material = material;
    VxParticleRunBegin(r);
    g_draw.record = r;
    return r;
}

void Lerp3(f32* out, const f32* a, const f32* b, f32 t) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + (b[i] - a[i]) * t;
}

// 0 when the ring is used up for the frame.
int EmitBlock(const VxParticleBlock* b, const VxParticleCurveTable* t, VxMaterial* material, f32 time,
              const VuMtx* emitter, s32 generatorType, f32 nearDistance) {
    const f32* m = emitter->m;
    const bool wrap = generatorType == 6 || generatorType == 7;
    const f32 gravity = t->gravity * kGravityScale;
    const f32 us[4] = {t->s0, t->s1, t->s1, t->s0}, vs[4] = {t->t1, t->t1, t->t0, t->t0};
    const VxVec n = g_draw.planeNormal;
    const f32 planeD = VxVecDot(&g_draw.planePoint, &n) + nearDistance;
    const int count = generatorType == VX_PARTICLE_DRAW_GLASS_CHUNKS ? VX_PARTICLE_GLASS_CHUNK : VX_PARTICLE_BLOCK_PARTICLES;
    for (int i = 0; i < count; ++i) {
        const VxParticle& p = b->particles[i];
        const f32 age = time - p.birth;
        const f32 at = age * p.rate;
        // Not yet born (or a rate below zero) has no sample: skipped with
        // the particles at the end of their life.
        if (!(at >= 0.0f) || at >= (f32)kLastSample) continue;
        const int index = (int)at;
        const f32 frac = at - (f32)index;
        const f32 lx = p.position.x + p.velocity.x * age;
        const f32 ly = p.position.y + p.velocity.y * age + gravity * age * age;
        const f32 lz = p.position.z + p.velocity.z * age;
        VxVec world = {lx * m[0] + ly * m[4] + lz * m[8] + m[12], lx * m[1] + ly * m[5] + lz * m[9] + m[13],
                       lx * m[2] + ly * m[6] + lz * m[10] + m[14]};
        if (wrap) VxParticleWrap(&world);
        if (world.x * n.x + world.y * n.y + world.z * n.z < planeD) continue;
        if (!VxRing.write || VxRing.capacity - VxRing.used - g_draw.pending < 6) {
            CloseRecord();
            if (!VxVertexRingNext()) return 0;
            if (!OpenRecord(material)) return 0;
        }
        const f32(*c0)[3] = g_draw.turned[index];
        const f32(*c1)[3] = g_draw.turned[index + 1];
        f32 c[4][3];
        for (int k = 0; k < 3; ++k) Lerp3(c[k], c0[k], c1[k], frac);
        for (int i = 0; i < 3; ++i) c[3][i] = c[2][i] - c[1][i] + c[0][i];
        const u32 colour = t->samples[index].colour;
        VxImmVertex q[4];
        for (int k = 0; k < 4; ++k) q[k] = {world.x + c[k][0], world.y + c[k][1], world.z + c[k][2], colour, us[k], vs[k]};
        VxImmVertex* out = (VxImmVertex*)(VxRing.write + (size_t)(VxRing.used + g_draw.pending) * VX_RING_VERTEX_SIZE);
        out[0] = q[0];
        out[1] = q[1];
        out[2] = q[2];
        out[3] = q[0];
        out[4] = q[2];
        out[5] = q[3];
        g_draw.pending += 6;
    }
    return 1;
}

}  // namespace

u8* VxParticleBlockSize(u8* cursor, u32* size) {
    if (size) *size = VX_PARTICLE_BLOCK_SIZE;
    return (u8*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
}

void VxParticleBlockInit(VxParticleBlock* block, u32* size) {
    if (size) *size = VX_PARTICLE_BLOCK_SIZE;
    if (!block) return;
    std::memset(block, 0, sizeof *block);
    block->marker = VX_PARTICLE_BLOCK_LAST;
    for (VxParticle& p : block->particles) p = {{1, 2, 3}, -1.0f, {4, 5, 6}, 128.0f};
}

void VxParticleBlockLink(VxParticleBlock* blocks, s32 n) {
    if (!blocks || n <= 0) return;
    for (s32 i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        blocks[i].marker = last ? VX_PARTICLE_BLOCK_LAST : VX_PARTICLE_BLOCK_MORE;
        blocks[i].next = last ? nullptr : &blocks[i + 1];
    }
}

void VxParticleBlockLinkList(VxParticleBlock* const* blocks, s32 n) {
    if (!blocks || n <= 0) return;
    for (s32 i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        blocks[i]->marker = last ? VX_PARTICLE_BLOCK_LAST : VX_PARTICLE_BLOCK_MORE;
        blocks[i]->next = last ? nullptr : blocks[i + 1];
    }
}

void VxParticleRenderInit() {
    std::memset(g_tableUsed, 0, sizeof g_tableUsed);
    g_draw = Draw{};
    g_vxParticleHooks.bakeCurves = Bake;
    g_vxParticleHooks.releaseBaked = Release;
}

s32 VxParticleTablesUsed() {
    s32 n = 0;
    for (u8 u : g_tableUsed) n += u;
    return n;
}

void VxParticleReleaseCurves(VxParticleType* type) {
    if (!type || !type->bakedCurves) return;
    const VxParticleCurveTable* t = (const VxParticleCurveTable*)type->bakedCurves;
    const ptrdiff_t i = t - g_tables;
    if (i >= 0 && i < VX_PARTICLE_TABLES) g_tableUsed[i] = 0;
    if (VxRing.lastList == t) VxRing.lastList = nullptr;
    type->bakedCurves = nullptr;
}

void VxParticleWrap(VxVec* position) {
    if (!position) return;
    f32* c = &position->x;
    const f32* o = &VxRndrWrapBox.origin.x;
    const f32* size = &VxRndrWrapBox.size.x;
    for (int i = 0; i < 3; ++i) {
        if (size[i] == 0.0f) continue;  // no box along this axis
        const f32 r = (c[i] - o[i]) / size[i];
        if (!(r > -65536.0f && r < 65536.0f)) continue;
        const f32 fl = (f32)(s32)(r + 65536.0f) - 65536.0f;
        c[i] = o[i] + size[i] * (r - fl);
    }
}

void VxParticleRunBegin(VxVertexRun* record) {
    if (!record) return;
    VxMaterial* m = record->material.Get();
    VxDisplayBatch* list = m ? m->batch.Get() : nullptr;
    if (!list) return;
    VxRndrEmitStateChanges(list, &VxRndrState);
    // The quads are in world space: the run draws under the identity, not
    // under whatever matrix the list loaded last.
    VxDListItem* items = VxDListReserve(list, 2);
    VuMtx* world = items ? VxRndrCopyMatrixTransposed(&VxMtxIdentity) : nullptr;
    if (!world) return;
    VxDListItemSet(&items[0], VX_OP_TRANSFORM_REF, VX_DLIST_CALL, world);
    VxDListItemSet(&items[1], VX_OP_VERTEX_RUN, VX_DLIST_CALL, record);
    VxSceneDisplayMarkDrawn(list);
}

void VxParticlesDraw(const VxParticleBlock* chain, VxParticleCurveTable* table, VxMaterial* material, f32 time,
                     const VuMtx* emitter, s32 generatorType, f32 nearDistance) {
    if (!table) {
        VxRing.lastList = nullptr;
        g_draw.record = nullptr;
        return;
    }
    if (!material || ((const u8*)material)[VX_PARTICLE_MTL_SKIP_OFFSET] == VX_PARTICLE_MTL_SKIP || !chain ||
        !emitter)
        return;
    if (VxRing.lastList != table || !g_draw.record) {
        if ((material->renderFlags & kFacingBits) != kFacingWanted) {
            material->renderFlags = (material->renderFlags & ~kFacingBits) | kFacingWanted;
            VxMaterialUpdate(material);
        }
        VxCameraFacingMatrix(&g_draw.facing, nullptr);
        VxMtxGetZAxis(&VxCam.camera.matrix, &g_draw.planeNormal);
        VxMtxGetTranslation(&VxCam.camera.matrix, &g_draw.planePoint);
        TurnCorners(table);
        table->lastDraw = time;
        VxRing.lastList = table;
        if (!OpenRecord(material)) return;
    }
    const VxParticleBlock* b = chain;
    for (int n = 0; b && n < VX_PARTICLE_CHAIN_MAX; ++n) {
        if (!EmitBlock(b, table, material, time, emitter, generatorType, nearDistance)) {
            g_draw.pending = 0;
            g_draw.record = nullptr;
            return;
        }
        if (b->marker != VX_PARTICLE_BLOCK_MORE) break;
        b = b->next.Get();
    }
    CloseRecord();
}
