// Particle system core.
//
// The set-up carves every pool once from the game's memory: event records
// (twice the chunks), their stack, the two chunk stacks, the render groups
// (one per chunk) and the chunks themselves, laid out as the renderer's
// particle blocks in one region that the shell may borrow for a large load
// (while it is lent nothing is emitted, updated or drawn, and its return lays
// the chunks out afresh). Nothing is allocated afterwards.
//
// Two clocks run: the main clock, which stops while the game is paused, and
// the panel clock of draw layer 4, which does not. Each frame the update
// advances them, runs the events that fell due (chunk expiries and rests,
// bounces), the particle switches, the resizes of emitters whose particle
// count changed and the emission of every started emitter: the particles
// whose emission times fall before the end of the coming frame, at most 100
// an emitter, walking its on/off cycle on the way. Particles are written once
// and drawn from their age, so a frame costs what it emits, not what lives.
//
// A clock that passes 900 s is rebased by 800 s at the frame end (every time
// stored on it moves with it), so float precision never runs out and nothing
// visible jumps.
//
// Drawing hands each render group of a layer's list (sorted by priority) to
// the renderer with its type's baked curve table and the material of its
// blend mode, skipping what lies beyond the type's draw radius, outside the
// visible zones or outside the view. Baked tables come from a pool of 64 and
// go back after 5 s undrawn; a type that finds the pool empty takes the
// table used longest ago. Scaled variants left undrawn that long go too.
//
// Main thread only: the update and the draw from the shell's render step,
// the clock check from the engine's frame end. The set-up, the lending and
// the loading of lists may run on the loader's worker: no frame walks the
// records then, as the draw and the update belong to the game's frames and
// the clock check acts only after an update.
#include "gameapi/particle/vxparticlecore.h"

#include <cmath>
#include <cstring>

#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlegen.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxstage.h"
#include "vx2api/vx3d/vxtimebar.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr u32 kAlphaWord = 0x3F7FBE77u;  // the particle materials' alpha
constexpr int kTimeBarMark = 12;
constexpr s32 kTimeBarSet = 0;  // the engine's set of 16 marks
constexpr int kDebrisMaterialClass = 14;
constexpr u32 kGlassClear = 0x1000 | 0x8000 | 0x30 | 0x10000 | 0x200 | 0x800 | 0xE;
constexpr u32 kGlassSet = 0x2000 | 0x4000 | 0x20000 | 0x40000 | 0x100 | 0x400 | 0x1;

f32 g_shadow[VX_PARTICLE_CLOCKS];
// Set by an update, cleared by the frame-end clock check: frames without an
// update (the loading screen's, while the loader fills the tables on the
// worker) leave the particle records untouched. Main thread only.
bool g_updatedSinceCheck;
VxMaterial* g_materials[VX_PARTICLE_MATERIALS];
VxMaterial* g_debrisMaterial;
f32 g_debrisScale[2];
u32 g_collectCalls;
s32 g_collectSlot;
s32 g_normalCount, g_glassCount;  // as the set-up was given them

f32& ClockRef(int k) { return k ? VxParticlePanelClock : VxParticleClock; }

u8* Align16(u8* p) { return (u8*)(((uintptr_t)p + 15) & ~(uintptr_t)15); }

f32 AlphaFromWord() {
    f32 a;
    std::memcpy(&a, &kAlphaWord, sizeof a);
    return a;
}

// The second flag word: value 2 cleared and value 1 set.
void SecondWordOne(VxMaterial* m) { m->flags2 = (m->flags2 & ~2u) | 1u; }

VxMaterial* NewDynamic(s32 texture) {
    VxMaterial* m = VxMaterialPoolBase() ? VxMaterialAllocDynamic(1) : nullptr;
    if (!m) return nullptr;
    // Colour (1, 1, 1): the base layer in white, so the texture and the
    // particles' own colours show as they are.
    ShaderAttrSetWord(&m->attributes, SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu);
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = AlphaFromWord();
    m->texture = (s16)texture;
    return m;
}

void MakeMaterials(const char* texture, u8** cursor, u8* end) {
    for (VxMaterial*& m : g_materials) m = nullptr;
    if (!VxMaterialPoolBase()) return;  // no renderer: nothing is drawn
    const s32 tex = texture ? VxTexLoad(texture, cursor, end) : 0;
    VxMaterial* base = NewDynamic(tex);
    if (!base) return;
    base->renderFlags = (base->renderFlags & ~VX_RF_BLEND_MASK) | 2u;
    base->renderFlags = (base->renderFlags & ~(0x8000u | 0x600000u)) | 0x4000u | 0x100000u;
    VxMaterialUpdate(base);
    g_materials[0] = base;
    struct Change {
        int index;
        u32 clear, set;
    };
    const Change changes[] = {{1, 0x1A3F, 0xE500}, {4, 0x9A2E, 0x6511}, {5, 0x9A2D, 0x6512},
                              {6, 0xDA2F, 0x2510}, {8, 0xDA29, 0x2516}};
    for (const Change& c : changes) {
        VxMaterial* m = NewDynamic(tex);
        if (!m) continue;
        m->renderFlags = (base->renderFlags & ~c.clear) | c.set;
        SecondWordOne(m);
        VxMaterialUpdate(m);
        g_materials[c.index] = m;
    }
    g_materials[2] = VxParticleMakeMaterial(base, 1, 1, 1, 1);
    g_materials[3] = VxParticleMakeMaterial(base, 1, 3, 1, 1);
    if (VxMaterial* glass = NewDynamic(1)) {
        glass->renderFlags = (glass->renderFlags & ~kGlassClear) | kGlassSet;
        SecondWordOne(glass);
        VxMaterialUpdate(glass);
        g_materials[VX_PARTICLE_BLEND_GLASS] = glass;
    }
}

void EventPop(int k) {
    VxParticleMemory& m = g_vxParticleMem;
    VxParticleEvent* e = m.eventHead[k];
    m.eventHead[k] = e->next;
    if (m.eventTail[k] == e) m.eventTail[k] = nullptr;
    e->next = nullptr;
}

// A chunk of an emitter expires: it leaves the emitter's chunks.
void ChunkExpire(VxParticleEvent* ev) {
    VxParticleEmitter* e = ev->owner;
    const int k = e && e->ownIndex != VX_PARTICLE_NO_EMITTER ? VxParticleChunkIndexOf(e, ev->chunk) : -1;
    if (k < 0) return;
    const int per = VxParticlePerChunk(VxParticleTypeGet(e->type));
    for (int i = k; i + 1 < e->chunkCount; ++i) e->chunks[i] = e->chunks[i + 1];
    e->chunks[--e->chunkCount] = nullptr;
    if (e->chunksWanted > 0) --e->chunksWanted;
    if (e->expiryCount > 0) --e->expiryCount;
    e->capacity = e->capacity > per ? (u16)(e->capacity - per) : 0;
    e->particlesWanted = e->particlesWanted > per ? (u16)(e->particlesWanted - per) : 0;
    if (e->ringIndex > k * per) e->ringIndex = e->ringIndex > per ? (u16)(e->ringIndex - per) : 0;
    if (e->chunkCount > 0) {
        VxParticleEmitterRelink(e);
        return;
    }
    const bool shared = VxParticleEmitterIsShared(e);
    if (e->group) VxParticleGroupGive(e->group);
    VxParticleEmitterForgetChunks(e);
    if (shared) {
        VxParticleEmitterUnlink(e);
        VxParticleEmitterFree(e);
    }
}

void EventPass(int k) {
    VxParticleMemory& m = g_vxParticleMem;
    const f32 clock = ClockRef(k);
    for (int guard = 0; guard < 4 * m.eventCount + 16; ++guard) {
        VxParticleEvent* ev = m.eventHead[k];
        if (!ev || ev->time > clock) return;
        EventPop(k);
        const bool glass = VxParticleChunkIsGlass(ev->chunk);
        switch (ev->kind) {
        case VX_PEV_GROUP_EXPIRE:
        case VX_PEV_GLASS_GROUP_EXPIRE:
            if (ev->group && ev->group->used && ev->group->serial == ev->groupSerial && !ev->group->emitter)
                VxParticleGroupGive(ev->group);
            ev->group = nullptr;
            ev->kind = glass ? VX_PEV_GLASS_DELAY : VX_PEV_DELAY;
            VxParticleEventQueue(ev, k, ev->time + VX_PARTICLE_CHUNK_DELAY);
            break;
        case VX_PEV_CHUNK_EXPIRE:
            ChunkExpire(ev);
            ev->owner = nullptr;
            ev->kind = glass ? VX_PEV_GLASS_DELAY : VX_PEV_DELAY;
            VxParticleEventQueue(ev, k, ev->time + VX_PARTICLE_CHUNK_DELAY);
            break;
        case VX_PEV_DELAY:
        case VX_PEV_GLASS_DELAY:
            VxParticleBlockLinkList(&ev->chunk, 1);
            ev->kind = glass ? VX_PEV_GLASS_FREE : VX_PEV_FREE;
            VxParticleEventQueue(ev, k, ev->time + VX_PARTICLE_CHUNK_DELAY);
            break;
        case VX_PEV_FREE:
        case VX_PEV_GLASS_FREE:
            VxParticleChunkGive(ev->chunk);
            VxParticleEventGive(ev);
            break;
        case VX_PEV_FLOOR:
            if (!VxParticleBounceFloor(ev)) VxParticleEventGive(ev);
            break;
        case VX_PEV_WALL:
            VxParticleBounceWall(ev);
            VxParticleEventGive(ev);
            break;
        default: VxParticleEventGive(ev); break;
        }
    }
}

bool RadiusOff(const VxParticleType* t, f32 d) {
    if (t->repeatFlag || t->drawFlag == VX_PARTICLE_DRAW_PANEL) return false;
    return d < t->cutOnRadius || (t->cutOffRadius > 0.0f && d > t->cutOffRadius);
}

bool TestSwitchOff(const VxParticleEmitter* e) {
    const s16 master = g_vxParticle.masterTestSwitch;
    return master != 0 && e->groupId != 0 && (s16)e->groupId != master;
}

bool DetailOff(const VxParticleEmitter* e) { return (e->detailMask & g_vxParticle.detailMask) == 0; }

// Step 8 of the emitter pass: the emission times up to and including the
// clock, which this frame's update has already moved on by the frame time. So
// an effect refreshed every frame from the clock it was called at gets
// exactly the particles of one frame, and one left running gets each time
// once. False when the emitter was released in it.
bool Emit(VxParticleEmitter* e, const VxParticleType* t, f32 clock, f32 interval) {
    const f32 end = clock;
    f32 next = e->lastEmission + interval;
    for (int n = 0; n < VX_PARTICLE_MAX_EMISSIONS && next <= end; ++n) {
        bool off = false;
        f32 offLength = 0.0f;
        for (int s = 0; s < VX_PARTICLE_MAX_CYCLE_STEPS && !(next < e->phaseEnd); ++s) {
            if (e->phaseStart < e->phaseEnd) {  // the on-period has just ended
                e->previousPhaseStart = e->phaseStart;
                offLength = t->offTime + VxParticleRandom() * t->randomOffTime;
                off = true;
                e->phaseStart = e->phaseEnd + offLength;
                if (e->active == 2) e->active = 0;
                VxParticlePlaySounds(e, VX_PARTICLE_SOUND_OFF_EDGE, 0);
                continue;
            }
            // The off-period has ended.
            e->phaseEnd = e->phaseStart + t->onTime + VxParticleRandom() * t->randomOnTime;
            if (e->cyclesLeft > 0 && --e->cyclesLeft == 0) {
                e->hasSound = 0;
                u32 h = e->ownIndex;
                VxParticleReleaseFade(&h);
                return false;
            }
            if (e->cyclesLeft < 0 && ++e->cyclesLeft == 0) e->forcedState = e->active = 0;
            VxParticlePlaySounds(e, VX_PARTICLE_SOUND_ON_EDGE, 0);
        }
        if (off) {
            next += offLength;
        } else if (e->chunkCount > 0 && e->active) {
            const VxParticle* p = VxParticleGenerate(e, next, nullptr);
            if (n == 0) VxParticleRecordSphere(e, p, next, 0);
            VxParticlePlaySounds(e, VX_PARTICLE_SOUND_PER_PARTICLE, 0);
        }
        e->lastEmission = next;
        next += interval;
    }
    return true;
}

void EmitterPass() {
    for (VxParticleEmitter *e = g_vxParticleMem.started, *next = nullptr; e; e = next) {
        next = e->nextStarted;
        const VxParticleType* t = VxParticleTypeGet(e->type);
        if (!t || e->hold) continue;
        const f32 clock = VxParticleTypeClock(t);
        const f32 d = VxParticleListenerDistance(&e->position);
        e->listenerDistance = d;
        if (e->active && (RadiusOff(t, d) || TestSwitchOff(e) || DetailOff(e))) e->active = 0;
        const f32 r = VxParticleSoundRadius(t);
        if (e->hasSound && r > 0.0f && d < r)
            VxParticlePlaySounds(e, e->active ? VX_PARTICLE_SOUND_CONTINUOUS : -1, 1);
        if (e->forcedState == 0) e->active = 0;
        else if (e->forcedState == 2) e->active = 1;
        const f32 thin = VxParticleThinning(t);
        if (e->active && e->chunksWanted == 0)
            VxParticleSetCount(e, thin > 0.0f ? (s32)((f32)t->particleCount / thin) : 0);
        VxVecScale(&e->driftOffset, &e->driftVelocity, clock - e->startTime);
        const f32 perSecond = thin > 0.0f ? (f32)t->particlesPerSecond / thin : 0.0f;
        const f32 interval = t->particlesPerSecond > 0 && perSecond > 0.0f ? 1.0f / perSecond : 0.0f;
        if (interval > 0.0f && !Emit(e, t, clock, interval)) continue;
        if (!e->active && e->forcedState != 0 && e->switchType != 1 && !RadiusOff(t, d) && !TestSwitchOff(e) &&
            !DetailOff(e))
            e->active = 1;
        if (!e->active && e->chunksWanted > 0) VxParticleSetCount(e, 0);
    }
}

// Gives back the table used longest ago; 0 when no type holds one.
int StealBakedTable() {
    VxParticleType* oldest = nullptr;
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        VxParticleType* t = VxParticleTypes[i];
        if (t && t->bakedCurves && (!oldest || t->lastUse < oldest->lastUse)) oldest = t;
    }
    if (!oldest) return 0;
    if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(oldest);
    oldest->bakedCurves = nullptr;
    return 1;
}

void CollectBaked() {
    if (++g_collectCalls % VX_PARTICLE_COLLECT_EVERY != 0) return;
    if (++g_collectSlot >= VX_PARTICLE_MAX_TYPES || g_collectSlot < 1) g_collectSlot = 1;
    VxParticleType* t = VxParticleTypes[g_collectSlot];
    if (!t || !t->bakedCurves || !(t->lastUse < VxParticleTypeClock(t) - VX_PARTICLE_BAKED_IDLE)) return;
    if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(t);
    t->bakedCurves = nullptr;
    if (t->scale != 1.0f) ParTypeRemove(g_collectSlot);
}

void ShiftBirths(VxParticleBlock* c, f32 by) {
    for (VxParticle& p : c->particles)
        if (p.birth != VX_PARTICLE_DEAD_BIRTH) p.birth -= by;
}

void Rebase(int k) {
    const f32 by = VX_PARTICLE_CLOCK_REBASE;
    ClockRef(k) = g_shadow[k];
    VxParticleMemory& m = g_vxParticleMem;
    for (VxParticleEvent* ev = m.eventHead[k]; ev; ev = ev->next) {
        ev->time -= by;
        ev->birth -= by;
    }
    for (VxParticleEmitter& e : VxParticleEmitters) {
        if (e.ownIndex == VX_PARTICLE_NO_EMITTER || VxParticleClockOf(VxParticleTypeGet(e.type)) != k) continue;
        e.startTime -= by;
        e.lastEmission -= by;
        e.phaseStart -= by;
        e.phaseEnd -= by;
        e.previousPhaseStart -= by;
        e.nextSphereTime -= by;
        for (VxParticleSphere& s : e.spheres)
            if (s.time >= 0.0f) s.time -= by;
        for (int i = 0; i < e.chunkCount; ++i) ShiftBirths(e.chunks[i], by);
    }
    // The particles left to die move with their clock too.
    for (s32 i = 0; i < m.groupCount; ++i) {
        VxParticleGroup& g = m.groups[i];
        if (!g.used || g.emitter || VxParticleClockOf(VxParticleTypeGet(g.type)) != k) continue;
        VxParticleBlock* c = g.first;
        for (int n = 0; c && n < VX_PARTICLE_MAX_CHUNKS; ++n) {
            ShiftBirths(c, by);
            c = c->marker == VX_PARTICLE_BLOCK_MORE ? c->next.Get() : nullptr;
        }
    }
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        VxParticleType* t = VxParticleTypes[i];
        if (!t || VxParticleClockOf(t) != k) continue;
        t->lastUse -= by;
        if (t->bakedCurves) static_cast<VxParticleCurveTable*>(t->bakedCurves)->lastDraw -= by;
    }
}

bool Bake(VxParticleType* t) {
    if (!t->bakedCurves) VxParticleBakeCurves(t);
    if (!t->bakedCurves && StealBakedTable()) VxParticleBakeCurves(t);
    return t->bakedCurves != nullptr;
}

// Whether an emitter's group is seen (the tests of the draw's step 4).
bool EmitterSeen(VxParticleEmitter* e, const VxParticleType* t, int layer, const VuMtx* matrix) {
    const bool shared = VxParticleEmitterIsShared(e);
    if (!shared && t->drawCutOffRadius > 0.0f && !t->repeatFlag && e->listenerDistance > t->drawCutOffRadius)
        return false;
    if (!e->visible) return false;
    if (layer == VX_PARTICLE_DRAW_PANEL || t->sortType != VX_PARTICLE_SORT_NORMAL || t->repeatFlag || shared)
        return true;
    if (e->boundRadius == 0.0f || g_vxParticle.boundsAlways) VxParticleEmitterBounds(e);
    if (e->zone != 0xffff && e->zoneSet &&
        !VxZoneSphereVisible(static_cast<const VxScene*>(e->zoneSet), &e->position, e->boundRadius, e->zone))
        return false;
    const VxVec lo = {e->bounds[0], e->bounds[1], e->bounds[2]};
    const VxVec hi = {e->bounds[3], e->bounds[4], e->bounds[5]};
    return VxCameraTestBox(&lo, &hi, matrix, 0.0f, 0) != 0;
}

}  // namespace

void VxParticleSystemReset() {
    VxParticleMemReset();
    VxParticleTypesReset();
    VxParticleGenReset();
    for (VxParticleEmitter& e : VxParticleEmitters) {
        e = VxParticleEmitter{};
        e.ownIndex = VX_PARTICLE_NO_EMITTER;
    }
    for (VxMaterial*& m : g_materials) m = nullptr;
    g_debrisMaterial = nullptr;
    g_shadow[0] = g_shadow[1] = 0.0f;
    g_updatedSinceCheck = false;
    g_collectCalls = 0;
    g_collectSlot = 0;
    g_normalCount = g_glassCount = 0;
    VxParticleSetDataPaths(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    VxParticleSetEditorFolder(nullptr);
}

int VxParticleSystemInit(u8** cursor, u8* end, const char* texture, s32 normalChunks, s32 glassChunks,
                         s32 emitters, s32 typeSlots) {
    if (!cursor || !*cursor || normalChunks < 0 || glassChunks < 0 || normalChunks + glassChunks > 0xFFFF) {
        VX_WARNING("VxParticleSystemInit: %d and %d chunks refused", normalChunks, glassChunks);
        return 0;
    }
    if (emitters < 0 || emitters > VX_PARTICLE_MAX_EMITTERS) emitters = VX_PARTICLE_MAX_EMITTERS;
    (void)typeSlots;  // the type table is fixed at VX_PARTICLE_MAX_TYPES
    const s32 chunks = normalChunks + glassChunks;
    const s32 events = 2 * chunks;
    u8* at = Align16(*cursor);
    const u64 need = 16 + (u64)events * sizeof(VxParticleEvent) + (u64)events * sizeof(void*) +
                     (u64)chunks * sizeof(void*) + 16 + (u64)chunks * sizeof(VxParticleGroup) +
                     (u64)chunks * sizeof(void*) + 16 + (u64)chunks * VX_PARTICLE_BLOCK_SIZE;
    if (end && (at > end || need > (u64)(end - at))) {
        VX_WARNING("VxParticleSystemInit: the particle pools do not fit the memory given");
        return 0;
    }
    const VxVec* listener = g_vxParticle.listener;
    const u32 lent = g_vxParticle.memoryLent;
    VxParticleMemReset();
    g_vxParticle.listener = listener;
    g_vxParticle.memoryLent = lent;
    VxParticleTypesReset();
    VxParticleGenReset();
    VxParticleMemory& m = g_vxParticleMem;
    m.events = (VxParticleEvent*)at;
    at += (size_t)events * sizeof(VxParticleEvent);
    m.eventStack = (VxParticleEvent**)at;
    at += (size_t)events * sizeof(void*);
    m.eventCount = events;
    m.normalStack = (VxParticleBlock**)at;
    at += (size_t)normalChunks * sizeof(void*);
    m.glassStack = (VxParticleBlock**)at;
    at += (size_t)glassChunks * sizeof(void*);
    m.normalCount = normalChunks;
    m.glassCount = glassChunks;
    at = Align16(at);
    m.groups = (VxParticleGroup*)at;
    at += (size_t)chunks * sizeof(VxParticleGroup);
    m.groupStack = (VxParticleGroup**)at;
    at += (size_t)chunks * sizeof(void*);
    m.groupCount = chunks;
    m.emitterCount = emitters;
    for (VxParticleEmitter& e : VxParticleEmitters) {
        e = VxParticleEmitter{};
        e.ownIndex = VX_PARTICLE_NO_EMITTER;
    }
    m.emittersFree = 0;
    for (s32 i = emitters - 1; i >= 0; --i) m.emitterStack[m.emittersFree++] = (u16)i;
    g_normalCount = normalChunks;
    g_glassCount = glassChunks;
    *cursor = at;
    MakeMaterials(texture, cursor, end);
    g_shadow[0] = g_shadow[1] = 0.0f;
    if (!g_vxParticle.memoryLent) VxParticleInitChunks(cursor);
    m.setUp = 1;
    // Last: the set-up may run on the loader's worker while the main thread
    // ends loading-screen frames; the check does nothing until an update.
    VxSetFrameEndCallback(VxParticleCheckClocks);
    return 1;
}

void VxParticleInitChunks(u8** cursor) {
    VxParticleMemory& m = g_vxParticleMem;
    const s32 chunks = g_normalCount + g_glassCount;
    if (cursor && *cursor) {
        u8* at = Align16(*cursor);
        m.chunkRegion = at;
        m.chunkRegionSize = (u32)chunks * VX_PARTICLE_BLOCK_SIZE;
        *cursor = at + m.chunkRegionSize;
    }
    if (!m.chunkRegion && chunks > 0) return;
    for (s32 i = 0; i < m.groupCount; ++i) {
        m.groups[i] = VxParticleGroup{};
        m.groupStack[i] = &m.groups[m.groupCount - 1 - i];
    }
    m.groupsFree = m.groupCount;
    for (s32 i = 0; i < m.eventCount; ++i) {
        m.events[i] = VxParticleEvent{};
        m.eventStack[i] = &m.events[m.eventCount - 1 - i];
    }
    m.eventsFree = m.eventCount;
    for (int k = 0; k < VX_PARTICLE_CLOCKS; ++k) m.eventHead[k] = m.eventTail[k] = nullptr;
    for (VxParticleGroup*& list : m.drawList) list = nullptr;
    VxParticleBlock* blocks = (VxParticleBlock*)m.chunkRegion;
    m.normalBase = blocks;
    m.glassBase = blocks ? blocks + g_normalCount : nullptr;
    m.normalFree = m.glassFree = 0;
    for (s32 i = chunks - 1; i >= 0; --i) {
        VxParticleBlockInit(&blocks[i], nullptr);
        VxParticleChunkGive(&blocks[i]);  // marked dead onto its kind's stack
    }
    for (VxParticleEmitter& e : VxParticleEmitters) VxParticleEmitterForgetChunks(&e);
}

u8* VxParticleChunkRegion(u32* size) {
    if (size) *size = g_vxParticleMem.chunkRegionSize;
    return g_vxParticleMem.chunkRegion;
}

void VxParticleLendMemory() {
    if (g_vxParticle.memoryLent) return;
    VxParticleDropAll();
    VxParticleDropBakedTables();
    g_vxParticle.memoryLent = 1;
}

void VxParticleReturnMemory() {
    if (!g_vxParticle.memoryLent) return;
    VxParticleInitChunks(nullptr);
    g_vxParticle.memoryLent = 0;
}

void VxParticleDropBakedTables() {
    for (s32 i = 0; i < VX_PARTICLE_MAX_TYPES; ++i) {
        VxParticleType* t = VxParticleTypes[i];
        if (!t || !t->bakedCurves) continue;
        if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(t);
        t->bakedCurves = nullptr;
    }
}

VxMaterial* VxParticleMakeMaterial(VxMaterial* base, u32 secondWordFlag, u32 blendCode, u32 a, u32 b) {
    if (!base) return nullptr;
    VxMaterial* m = NewDynamic(base->texture);
    if (!m) return nullptr;
    u32 f = (base->renderFlags & ~0xD03Fu) | (blendCode & 15u) | ((a & 3u) << 14) | ((b & 3u) << 4) | 0x2000u;
    m->renderFlags = (f & ~0xA00u) | 0x500u;
    if (secondWordFlag) {
        m->flags2 |= 4u;
        SecondWordOne(m);
    }
    VxMaterialUpdate(m);
    return m;
}

VxMaterial* VxParticleMaterial(int blendMode) {
    return blendMode >= 0 && blendMode < VX_PARTICLE_MATERIALS ? g_materials[blendMode] : nullptr;
}

void VxParticleUpdate(u32 paused) {
    if (!g_vxParticle.enabled || !g_vxParticle.updateEnabled || g_vxParticle.memoryLent || !g_vxParticleMem.setUp)
        return;
    g_updatedSinceCheck = true;
    const f32 ft = g_vxParticle.frameTime;
    VxParticlePanelClock += ft;
    g_shadow[1] += ft;
    EventPass(1);
    if (paused) return;
    ++g_vxParticle.frameCounter;
    VxParticleClock += ft;
    g_shadow[0] += ft;
    CollectBaked();
    VxParticleSwitchPass();
    for (VxParticleEmitter* e = g_vxParticleMem.started; e; e = e->nextStarted)
        if (e->particlesWanted != e->capacity) VxParticleResize(e);
    EmitterPass();
    EventPass(0);
}

void VxParticleCheckClocks() {
    if (!g_updatedSinceCheck) return;
    g_updatedSinceCheck = false;
    if (!g_vxParticleMem.setUp) return;
    for (int k = 0; k < VX_PARTICLE_CLOCKS; ++k) {
        if (ClockRef(k) - 1.0f > g_shadow[k]) Rebase(k);
        else if (ClockRef(k) > VX_PARTICLE_CLOCK_LIMIT) g_shadow[k] -= VX_PARTICLE_CLOCK_REBASE;
    }
}

void VxParticleEmitterBounds(VxParticleEmitter* e) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t) return;
    const f32 life = t->life, on = t->onTime + t->randomOnTime;
    VxVec h = {std::fabs(t->variation.x) * life + on * std::fabs(t->velocity.x) + t->start.x,
               (std::fabs(t->emitterVelocity) + t->variation.y) * life + on * std::fabs(t->velocity.y) + t->start.y,
               t->variation.z * life + on * std::fabs(t->velocity.z) + t->start.z};
    VxVecMtxRotate(&h, &h, &e->emission);
    const f32 grow = t->maxSize * 0.0001f + 0.2f;
    h = {std::fabs(h.x) + grow, std::fabs(h.y) + grow, std::fabs(h.z) + grow};
    e->bounds[0] = -h.x;
    e->bounds[1] = -h.y;
    e->bounds[2] = -h.z;
    e->bounds[3] = h.x;
    e->bounds[4] = h.y;
    e->bounds[5] = h.z;
    const f32 fall = t->gravity * life * life;
    if (fall > 0.0f) e->bounds[4] += fall;
    else e->bounds[1] += fall;
    f32 r = h.x > h.y ? h.x : h.y;
    e->boundRadius = r > h.z ? r : h.z;
}

s32 VxParticleDrawMode(const VxParticleType* t) {
    if (t->repeatFlag) return VX_PARTICLE_SORT_RADIAL;  // the renderer's wrapping mode
    return t->blendMode == VX_PARTICLE_BLEND_GLASS ? VX_PARTICLE_DRAW_GLASS_CHUNKS : 0;
}

void VxParticleDraw(u32 reserved, s32 layer) {
    (void)reserved;
    if (g_vxParticle.memoryLent || !g_vxParticleMem.setUp || layer < 0 || layer >= VX_PARTICLE_LAYERS) return;
    VxTimeBarStart(kTimeBarSet, kTimeBarMark, "Particles");
    VxParticlesDraw(nullptr, nullptr, nullptr, 0.0f, nullptr, 0, 0.0f);  // a fresh record for this list
    bool drew = false;
    for (VxParticleGroup* g = g_vxParticleMem.drawList[layer]; g; g = g->next) {
        VxParticleType* t = VxParticleTypeGet(g->type);
        if (!t || !g->first) continue;
        if (t->disableInCutScenes && g_vxParticle.disabledInCutScenes) continue;
        VxParticleEmitter* e = g->emitter;
        if (e && g_vxParticle.skipEmitter >= 0 && e->switchId == g_vxParticle.skipEmitter) continue;
        if (!Bake(t)) continue;
        VuMtx matrix = e ? e->orientation : g->orientation;
        const VxVec position = e ? e->position : g->position;
        matrix.m[12] = position.x;
        matrix.m[13] = position.y;
        matrix.m[14] = position.z;
        if (!e) {
            if (t->drawCutOffRadius > 0.0f && !t->repeatFlag &&
                VxParticleListenerDistance(&position) > t->drawCutOffRadius)
                continue;
        } else if (!EmitterSeen(e, t, layer, &matrix)) {
            continue;
        }
        if (layer == VX_PARTICLE_DRAW_PANEL) {
            const VuMtx local = matrix;
            VxMtxMul(&matrix, &local, &VxCam.camera.matrix);
        }
        const f32 clock = VxParticleTypeClock(t);
        t->lastUse = clock;
        const s32 mode = VxParticleDrawMode(t);
        if (t->repeatFlag) VxParticleWrapBoxUpdate(&t->repeatBox);
        VxMaterial* material = VxParticleMaterial(t->blendMode < VX_PARTICLE_MATERIALS ? t->blendMode : 0);
        VxParticlesDraw(g->first, static_cast<VxParticleCurveTable*>(t->bakedCurves), material, clock, &matrix, mode,
                        t->cameraCutOffRadius);
        drew = true;
    }
    if (drew) g_vxParticle.frameParity ^= 1u;
    VxTimeBarStop(kTimeBarSet, kTimeBarMark);
}

void VxParticleDebrisInit() {
    g_debrisScale[0] = (f32)VxRndrScreen.width / 640.0f;
    g_debrisScale[1] = (f32)VxRndrScreen.height / 480.0f;
    if (!VxMaterialPoolBase()) return;
    g_debrisMaterial = VxMaterialAllocOfClass(1, kDebrisMaterialClass);
}

void VxParticleDebrisStage() {
    if (!g_debrisMaterial) return;
    VxRenderStageBegin(0, 0, 0);
    VxRenderStageEnd();
}
