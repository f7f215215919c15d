// Particle pools.
//
// Particles live in chunks: 32 to a chunk, or 12 for the glass blend mode,
// in the renderer's particle blocks. Two stacks hold the free chunks of each
// kind; a chunk handed out has every particle unborn (birth 0, a rate that
// puts it past its life at once) and one given back is marked dead (born far
// in the future), so a chunk the renderer still walks draws nothing.
//
// A render group is one chain of chunks that is drawn: an emitter's own, or
// one its particles were left with when the emitter went away or shrank.
// The five draw lists (one per draw layer) keep their groups sorted by
// priority, highest first. A group record changes its serial each time it
// is taken, so an event that names a group it outlived does nothing.
//
// Events are timed records on two lists, one per particle clock, sorted by
// time (an equal time goes after those already there): the expiry of a
// chunk or of a group's chain, the rests before a chunk is used again, and
// the bounces of particles. Each chunk has at most one expiry-or-rest event
// at a time, and bounces never take the records that leaves for the chunks,
// so a chunk always finds the record that returns it to its stack.
//
// The emitter pool is a free stack of indexes; the started list links the
// emitters that handles own, the ones the per-frame update walks. Exhausted
// pools fail quietly: the caller drops what it could not do. Main thread
// only.
#include "gameapi/particle/vxparticlemem.h"

#include <cstring>

#include "vx2api/vxmath/vxvec.h"

VxParticleSettings g_vxParticle;
VxParticleMemory g_vxParticleMem;
u8 VxParticleSwitches[VX_PARTICLE_SWITCHES];

namespace {

VxParticleMemory& M() { return g_vxParticleMem; }

void MarkUnborn(VxParticleBlock* c) {
    c->marker = VX_PARTICLE_BLOCK_LAST;
    c->next = nullptr;
    for (VxParticle& p : c->particles) p = {{0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}, VX_PARTICLE_UNBORN_RATE};
}

void MarkDead(VxParticleBlock* c) {
    c->marker = VX_PARTICLE_BLOCK_LAST;
    c->next = nullptr;
    for (VxParticle& p : c->particles) {
        p.birth = VX_PARTICLE_DEAD_BIRTH;
        p.rate = VX_PARTICLE_DEAD_RATE;
    }
}

// Takes an event off its list (it must be on one).
void EventUnlink(VxParticleEvent* e) {
    VxParticleEvent** at = &M().eventHead[e->clock];
    VxParticleEvent* prev = nullptr;
    while (*at && *at != e) {
        prev = *at;
        at = &(*at)->next;
    }
    if (!*at) return;
    *at = e->next;
    if (M().eventTail[e->clock] == e) M().eventTail[e->clock] = prev;
    e->next = nullptr;
}

int ChunkIndex(const VxParticleEmitter* e, const VxParticleBlock* c) {
    for (int i = 0; i < e->chunkCount; ++i)
        if (e->chunks[i] == c) return i;
    return -1;
}

f32 DyingEnd(const VxParticleType* t, f32 clock) {
    return clock + t->life + (f32)t->ghosts * t->ghostSeparation;
}

s32 DelayKind(const VxParticleBlock* c) { return VxParticleChunkIsGlass(c) ? VX_PEV_GLASS_DELAY : VX_PEV_DELAY; }
s32 ExpireKind(const VxParticleBlock* c) {
    return VxParticleChunkIsGlass(c) ? VX_PEV_GLASS_GROUP_EXPIRE : VX_PEV_GROUP_EXPIRE;
}

// Re-times an event that is on a list.
void EventRequeue(VxParticleEvent* e, s32 kind, f32 time) {
    const int clock = e->clock;
    EventUnlink(e);
    e->kind = kind;
    VxParticleEventQueue(e, clock, time);
}

// The chunk's expiry-or-rest event, null when it has none.
VxParticleEvent* ChunkEvent(const VxParticleBlock* c) {
    for (int k = 0; k < VX_PARTICLE_CLOCKS; ++k)
        for (VxParticleEvent* e = M().eventHead[k]; e; e = e->next)
            if (e->chunk == c && e->kind != VX_PEV_FLOOR && e->kind != VX_PEV_WALL) return e;
    return nullptr;
}

// Hands a chunk that leaves at once to a rest: its own event when it has
// one, a new one otherwise; with neither it goes straight back.
void RestNow(VxParticleBlock* c, int clock, f32 now) {
    VxParticleEvent* e = ChunkEvent(c);
    if (e) {
        e->owner = nullptr;
        e->group = nullptr;
        EventRequeue(e, DelayKind(c), now);
        return;
    }
    if (!VxParticleEventExpire(c, DelayKind(c), clock, now, nullptr, nullptr)) VxParticleChunkGive(c);
}

}  // namespace

void VxParticleMemReset() {
    g_vxParticle = VxParticleSettings{};
    g_vxParticle.enabled = 1;
    g_vxParticle.updateEnabled = 1;
    g_vxParticle.thinningLevel = 1.0f;
    g_vxParticle.detailMask = 4;
    g_vxParticle.skipEmitter = -1;
    g_vxParticle.frameTime = 1.0f / 60.0f;
    std::memset(VxParticleSwitches, 0, sizeof VxParticleSwitches);
    g_vxParticleMem = VxParticleMemory{};
}

void VxParticleSetListener(const VxVec* point) { g_vxParticle.listener = point; }

f32 VxParticleListenerDistance(const VxVec* point) {
    if (!g_vxParticle.listener || !point) return 0.0f;
    return VxVecDist(g_vxParticle.listener, point, nullptr);
}

void VxParticleSetFrameTime(f32 seconds) {
    // A frame time that is no number, or below zero, runs nothing.
    g_vxParticle.frameTime = seconds >= 0.0f ? seconds : 0.0f;
}

int VxParticleClockOf(const VxParticleType* type) {
    return type && type->drawFlag == VX_PARTICLE_DRAW_PANEL ? 1 : 0;
}

f32 VxParticleEmitterClock(const VxParticleEmitter* e) {
    return VxParticleTypeClock(e ? VxParticleTypeGet(e->type) : nullptr);
}

int VxParticlePerChunk(const VxParticleType* type) {
    return type && type->blendMode == VX_PARTICLE_BLEND_GLASS ? VX_PARTICLE_GLASS_CHUNK : VX_PARTICLE_CHUNK;
}

int VxParticleLayerOf(const VxParticleType* type) {
    return type && type->drawFlag < VX_PARTICLE_LAYERS ? type->drawFlag : 0;
}

// ---- chunks -------------------------------------------------------------------

VxParticleBlock* VxParticleChunkTake(int glass) {
    VxParticleMemory& m = M();
    VxParticleBlock* c = nullptr;
    if (glass && m.glassFree > 0) c = m.glassStack[--m.glassFree];
    if (!glass && m.normalFree > 0) c = m.normalStack[--m.normalFree];
    if (c) MarkUnborn(c);
    return c;
}

void VxParticleChunkGive(VxParticleBlock* c) {
    if (!c) return;
    VxParticleMemory& m = M();
    MarkDead(c);
    if (VxParticleChunkIsGlass(c)) {
        if (m.glassFree < m.glassCount) m.glassStack[m.glassFree++] = c;
    } else if (m.normalFree < m.normalCount) {
        m.normalStack[m.normalFree++] = c;
    }
}

int VxParticleChunksFree(int glass) { return glass ? M().glassFree : M().normalFree; }

int VxParticleChunkIsGlass(const VxParticleBlock* c) {
    const VxParticleMemory& m = M();
    return m.glassBase && c >= m.glassBase && c < m.glassBase + m.glassCount;
}

// ---- render groups ------------------------------------------------------------

VxParticleGroup* VxParticleGroupTake(u16 type, VxParticleEmitter* emitter, u16 priority) {
    VxParticleMemory& m = M();
    if (m.groupsFree <= 0) return nullptr;
    VxParticleGroup* g = m.groupStack[--m.groupsFree];
    *g = VxParticleGroup{};
    g->type = type;
    g->emitter = emitter;
    g->priority = priority;
    g->layer = (u8)VxParticleLayerOf(VxParticleTypeGet(type));
    g->used = 1;
    g->serial = ++m.groupSerial;
    VxMtxSetIdentity(&g->orientation);
    return g;
}

void VxParticleGroupInsert(VxParticleGroup* g) {
    if (!g || g->inList) return;
    const VxParticleType* t = VxParticleTypeGet(g->type);
    const u8 blend = t ? t->blendMode : 0;
    VxParticleGroup** at = &M().drawList[g->layer];
    VxParticleGroup* prev = nullptr;
    for (; *at; prev = *at, at = &(*at)->next) {
        const VxParticleGroup* o = *at;
        const VxParticleType* ot = VxParticleTypeGet(o->type);
        if (o->priority < g->priority || (o->priority == g->priority && (ot ? ot->blendMode : 0) >= blend)) break;
    }
    g->prev = prev;
    g->next = *at;
    if (*at) (*at)->prev = g;
    *at = g;
    g->inList = 1;
}

void VxParticleGroupRemove(VxParticleGroup* g) {
    if (!g || !g->inList) return;
    if (g->prev) g->prev->next = g->next;
    else M().drawList[g->layer] = g->next;
    if (g->next) g->next->prev = g->prev;
    g->prev = g->next = nullptr;
    g->inList = 0;
}

void VxParticleGroupGive(VxParticleGroup* g) {
    if (!g || !g->used) return;
    VxParticleGroupRemove(g);
    if (g->emitter && g->emitter->group == g) g->emitter->group = nullptr;
    g->used = 0;
    g->first = nullptr;
    g->emitter = nullptr;
    VxParticleMemory& m = M();
    if (m.groupsFree < m.groupCount) m.groupStack[m.groupsFree++] = g;
}

void VxParticleGroupOrphan(VxParticleGroup* g) {
    if (!g || !g->emitter) return;
    VxParticleEmitter* e = g->emitter;
    g->orientation = e->orientation;
    g->position = e->position;
    if (e->group == g) e->group = nullptr;
    g->emitter = nullptr;
}

// ---- events -------------------------------------------------------------------

VxParticleEvent* VxParticleEventTake() {
    VxParticleMemory& m = M();
    if (m.eventsFree <= 0) return nullptr;
    VxParticleEvent* e = m.eventStack[--m.eventsFree];
    *e = VxParticleEvent{};
    return e;
}

void VxParticleEventGive(VxParticleEvent* e) {
    VxParticleMemory& m = M();
    if (e && m.eventsFree < m.eventCount) m.eventStack[m.eventsFree++] = e;
}

void VxParticleEventQueue(VxParticleEvent* e, int clock, f32 time) {
    if (!e) return;
    VxParticleMemory& m = M();
    e->time = time;
    e->clock = (u16)(clock ? 1 : 0);
    e->next = nullptr;
    VxParticleEvent*& head = m.eventHead[e->clock];
    VxParticleEvent*& tail = m.eventTail[e->clock];
    if (!head) {
        head = tail = e;
        return;
    }
    if (tail->time <= time) {  // the usual case: later than everything queued
        tail->next = e;
        tail = e;
        return;
    }
    VxParticleEvent** at = &head;
    while (*at && (*at)->time <= time) at = &(*at)->next;
    e->next = *at;
    *at = e;
}

VxParticleEvent* VxParticleEventExpire(VxParticleBlock* chunk, s32 kind, int clock, f32 time,
                                       VxParticleEmitter* owner, VxParticleGroup* group) {
    VxParticleEvent* e = VxParticleEventTake();
    if (!e) return nullptr;
    e->chunk = chunk;
    e->kind = kind;
    e->owner = owner;
    e->group = group;
    e->groupSerial = group ? group->serial : 0;
    VxParticleEventQueue(e, clock, time);
    return e;
}

int VxParticleEventRoomForBounce() {
    const VxParticleMemory& m = M();
    return m.eventsFree > m.normalCount + m.glassCount;
}

// ---- emitters -----------------------------------------------------------------

u16 VxParticleAllocEmitter() {
    VxParticleMemory& m = M();
    if (m.emittersFree <= 0) return VX_PARTICLE_NO_EMITTER;
    const u16 index = m.emitterStack[--m.emittersFree];
    VxParticleEmitter* e = &VxParticleEmitters[index];
    *e = VxParticleEmitter{};
    e->ownIndex = index;
    VxMtxSetIdentity(&e->orientation);
    VxMtxSetIdentity(&e->emission);
    e->forcedState = 1;
    e->inDrawList = 1;
    e->visible = 1;
    e->detailMask = 7;
    e->switchId = -1;
    e->bounceFactor = 0.9f;
    e->zone = 0xffff;
    e->listenerDistance = 999999.0f;
    for (VxParticleSphere& s : e->spheres) s.time = -1.0f;
    return index;
}

void VxParticleEmitterFree(VxParticleEmitter* e) {
    if (!e || e->ownIndex == VX_PARTICLE_NO_EMITTER) return;
    VxParticleMemory& m = M();
    const u16 index = (u16)(e - VxParticleEmitters);
    if (e->group) VxParticleGroupGive(e->group);
    *e = VxParticleEmitter{};
    e->ownIndex = VX_PARTICLE_NO_EMITTER;
    if (m.emittersFree < m.emitterCount) m.emitterStack[m.emittersFree++] = index;
}

int VxParticleEmitterIsShared(const VxParticleEmitter* e) {
    const VxParticleType* t = e ? VxParticleTypeGet(e->type) : nullptr;
    if (!t || e->ownIndex == VX_PARTICLE_NO_EMITTER) return 0;
    for (u16 s : t->sharedEmitters)
        if (s == e->ownIndex) return 1;
    return 0;
}

void VxParticleStartedLink(VxParticleEmitter* e) {
    VxParticleMemory& m = M();
    e->prevStarted = nullptr;
    e->nextStarted = m.started;
    if (m.started) m.started->prevStarted = e;
    m.started = e;
}

void VxParticleStartedUnlink(VxParticleEmitter* e) {
    VxParticleMemory& m = M();
    if (m.started != e && !e->prevStarted) return;  // not on the list
    if (e->prevStarted) e->prevStarted->nextStarted = e->nextStarted;
    else m.started = e->nextStarted;
    if (e->nextStarted) e->nextStarted->prevStarted = e->prevStarted;
    e->prevStarted = e->nextStarted = nullptr;
}

void VxParticleEmitterUnlink(VxParticleEmitter* e) {
    VxParticleType* t = VxParticleTypeGet(e->type);
    if (t)
        for (u16& s : t->sharedEmitters)
            if (s == e->ownIndex) {
                s = VX_PARTICLE_NO_EMITTER;
                return;
            }
    VxParticleStartedUnlink(e);
}

// ---- chunk moves --------------------------------------------------------------

void VxParticleEmitterRelink(VxParticleEmitter* e) {
    VxParticleBlockLinkList(e->chunks, e->chunkCount);
    if (e->group) e->group->first = e->chunkCount > 0 ? e->chunks[0] : nullptr;
}

int VxParticleGrowBy(VxParticleEmitter* e, int n) {
    const VxParticleType* t = VxParticleTypeGet(e->type);
    if (!t || n <= 0) return 0;
    const int glass = VxParticlePerChunk(t) == VX_PARTICLE_GLASS_CHUNK;
    if (e->chunkCount + n > VX_PARTICLE_MAX_CHUNKS || VxParticleChunksFree(glass) < n) return 0;
    const bool hadNone = e->chunkCount == 0;
    for (int i = 0; i < n; ++i) e->chunks[e->chunkCount++] = VxParticleChunkTake(glass);
    if (hadNone && e->inDrawList && !e->group) {
        e->group = VxParticleGroupTake(e->type, e, e->basePriority);
        VxParticleGroupInsert(e->group);
    }
    VxParticleEmitterRelink(e);
    return 1;
}

void VxParticleResize(VxParticleEmitter* e) {
    const VxParticleType* t = VxParticleTypeGet(e->type);
    if (!t) return;
    const int per = VxParticlePerChunk(t);
    int wanted = e->chunksWanted < 0 ? 0 : e->chunksWanted;
    if (wanted > VX_PARTICLE_MAX_CHUNKS) wanted = VX_PARTICLE_MAX_CHUNKS;
    const int held = e->chunkCount;
    if (wanted > held) {
        if (VxParticleGrowBy(e, wanted - held)) e->capacity = e->particlesWanted;
        return;
    }
    if (wanted == held) {
        e->capacity = e->particlesWanted;
        return;
    }
    // Shrinking: the chunks beyond the wanted count leave with their
    // particles, which die on their own. A chunk that finds no event record
    // stays until the next try.
    const int clock = VxParticleClockOf(t);
    const f32 now = VxParticleTypeClock(t);
    int leaving = held - wanted;
    if (leaving > g_vxParticleMem.eventsFree) leaving = g_vxParticleMem.eventsFree;
    if (leaving <= 0) return;
    const int keep = held - leaving;
    VxParticleBlock* departing[VX_PARTICLE_MAX_CHUNKS];
    for (int i = 0; i < leaving; ++i) departing[i] = e->chunks[keep + i];
    VxParticleGroup* g = nullptr;
    if (keep == 0) {
        g = e->group;
        VxParticleGroupOrphan(g);
    } else if (e->inDrawList) {
        g = VxParticleGroupTake(e->type, nullptr, e->basePriority);
        if (g) {
            g->orientation = e->orientation;
            g->position = e->position;
            VxParticleGroupInsert(g);
        }
    }
    VxParticleBlockLinkList(departing, leaving);
    if (g) g->first = departing[0];
    for (int i = 0; i < leaving; ++i)
        VxParticleEventExpire(departing[i], ExpireKind(departing[i]), clock, DyingEnd(t, now), nullptr, g);
    for (int i = keep; i < held; ++i) e->chunks[i] = nullptr;
    e->chunkCount = (s16)keep;
    if (e->expiryCount > keep) e->expiryCount = (u16)keep;
    e->capacity = keep == wanted ? e->particlesWanted : (u16)(keep * per);
    VxParticleEmitterRelink(e);
}

void VxParticleEmitterForgetChunks(VxParticleEmitter* e) {
    for (VxParticleBlock*& c : e->chunks) c = nullptr;
    e->group = nullptr;
    e->chunkCount = 0;
    e->chunksWanted = 0;
    e->capacity = 0;
    e->particlesWanted = 0;
    e->expiryCount = 0;
    e->ringIndex = 0;
}

void VxParticleDropChunks(VxParticleEmitter* e) {
    const VxParticleType* t = VxParticleTypeGet(e->type);
    const int clock = VxParticleClockOf(t);
    const f32 now = VxParticleTypeClock(t);
    for (int i = 0; i < e->chunkCount; ++i) RestNow(e->chunks[i], clock, now);
    if (e->group) VxParticleGroupGive(e->group);
    VxParticleEmitterForgetChunks(e);
}

void VxParticleOrphanChunks(VxParticleEmitter* e) {
    const VxParticleType* t = VxParticleTypeGet(e->type);
    if (!t) {
        VxParticleDropChunks(e);
        return;
    }
    const int clock = VxParticleClockOf(t);
    const f32 end = DyingEnd(t, VxParticleTypeClock(t));
    VxParticleGroup* g = e->group;
    VxParticleGroupOrphan(g);
    for (int i = 0; i < e->chunkCount; ++i) {
        VxParticleBlock* c = e->chunks[i];
        VxParticleEvent* ev = ChunkEvent(c);
        if (ev) {
            ev->owner = nullptr;
            ev->group = g;
            ev->groupSerial = g ? g->serial : 0;
            EventRequeue(ev, ExpireKind(c), end);
        } else if (!VxParticleEventExpire(c, ExpireKind(c), clock, end, nullptr, g)) {
            VxParticleChunkGive(c);  // no record at all: gone now rather than never
        }
    }
    VxParticleEmitterForgetChunks(e);
    e->dying = 1;
}

void VxParticleTypeReleaseChunks(VxParticleType* type) {
    VxParticleMemory& m = M();
    s32 index = type ? (s32)(type - VxParticleTypeStorage(0)) : -1;
    if (type && (index <= 0 || index >= VX_PARTICLE_MAX_TYPES)) return;
    for (s32 i = 0; i < m.groupCount; ++i) {
        VxParticleGroup* g = &m.groups[i];
        if (!g->used || g->emitter || (index >= 0 && g->type != index)) continue;
        const VxParticleType* t = VxParticleTypeGet(g->type);
        const int clock = VxParticleClockOf(t);
        const f32 now = VxParticleTypeClock(t);
        VxParticleBlock* c = g->first;
        for (int n = 0; c && n < VX_PARTICLE_MAX_CHUNKS; ++n) {
            VxParticleBlock* next = c->marker == VX_PARTICLE_BLOCK_MORE ? c->next.Get() : nullptr;
            RestNow(c, clock, now);
            c = next;
        }
        VxParticleGroupGive(g);
    }
}

int VxParticleChunkIndexOf(const VxParticleEmitter* e, const VxParticleBlock* c) { return ChunkIndex(e, c); }
