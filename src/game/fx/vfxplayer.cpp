// The VFX player.
//
// A caller plays a sequence at a matrix and gets one of 40 slots. Each frame
// the player fires the keys whose time the slot's clock passes (slot time <=
// key time < slot time + step), at world = key matrix x slot matrix:
// particle emitters, PART emitters, sounds, other sequences, cut-scene
// instances, special objects and game functions. Then it looks after what
// the keys started: it fades cut-scene instances, ends special objects after
// their duration, releases particle and PART emitters once spent (a particle
// emitter has 0.2 s of grace after its key fires), moves it all with a
// moving slot, and frees the slot once nothing of it runs and its clock has
// passed the sequence's length. A Particle key lengthens the sequence to its
// key time plus the effect's cycle time, so the slot lives until the
// emitter is spent; a VFX key naming its own sequence restarts the slot,
// which then never ends on its own.
//
// A slot given a new matrix or position is attached: when its sequence ends
// it stops playing but stays taken until its owner calls VfxStop.
//
// Pools are fixed: 16 entries of each kind per slot, the instance blocks of
// the state; a key with no free entry starts nothing (a Cutscene key says
// so on the console). Nothing is allocated while playing. Main thread only.
#include "game/fx/vfxplayer.h"

#include <cstring>

#include "game/fx/vfxcutscene.h"
#include "game/fx/vfxmatrix.h"
#include "game/shell/worldhooks.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "pc/audio.h"
#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

constexpr uintptr_t kAlign = 16;
constexpr f32 kParticleGrace = 0.2f;
constexpr f32 kFadeMinimum = 0.0001f;

u8* AlignUp(u8* p) { return (u8*)(((uintptr_t)p + kAlign - 1) & ~(kAlign - 1)); }

// The room left from the 16-aligned cursor.
uintptr_t Remaining(u8* cursor, u8* end) {
    u8* at = AlignUp(cursor);
    return end > at ? (uintptr_t)(end - at) : 0;
}

// The overlay material: a grey 2D material, blended, drawn early.
void MakeOverlayMaterial() {
    g_vfxOverlayMaterial = nullptr;
    if (!VxMaterialPoolBase()) return;  // no renderer: no overlays
    VxMaterial* m = VxMaterialAlloc(1);
    if (!m) return;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 0.5f;
    m->alpha = 1.0f;
    m->renderFlags = (m->renderFlags & ~(0x1000u | 0xEu)) | 0x2000u | 0xC000u | 0x1u;
    m->flags2 |= 0x100u;
    m->sort = -100;
    reinterpret_cast<u8*>(m)[VFX_MATERIAL_KIND_BYTE] = 0;
    VxMaterialUpdate(m);
    g_vfxOverlayMaterial = m;
}

// A free slot: nothing started, nothing to release.
void MakeFree(VfxSlot* s) {
    s->matrix = VxMtxIdentity;
    s->sequence = -1;
    s->time = 0.0f;
    s->flags = 0;
    for (int i = 0; i < VFX_SLOT_ENTRIES; ++i) {
        s->cutscenes[i] = nullptr;
        s->cutsceneKeys[i] = -1;
        s->cutsceneBlocks[i] = nullptr;
        s->particles[i] = VX_PARTICLE_NO_HANDLE;
        s->particleKeys[i] = -1;
        s->parts[i] = -1;
        s->partKeys[i] = -1;
        s->specials[i] = nullptr;
        s->specialKeys[i] = -1;
    }
}

VfxSequence* SequenceOf(const VfxSlot* s) { return VfxSequenceGet(s->sequence); }

bool Running(const VfxSlot* s) { return (s->flags & VFX_SLOT_PLAYING) && s->sequence >= 0; }

VxVec Translation(const VuMtx& m) { return VxVec{m.m[12], m.m[13], m.m[14]}; }

VuMtx World(const VfxKey& key, const VfxSlot& slot) {
    VuMtx w;
    VfxMtxMul(&w, &key.matrix, &slot.matrix);
    return w;
}

// The emission matrix of a particle key: the axes unit length.
VuMtx EmissionMatrix(const VuMtx& world) {
    VuMtx m = world;
    for (int r = 0; r < 3; ++r) {
        VxVec row{m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]};
        VxVecNormalise(&row, &row);
        m.m[4 * r] = row.x, m.m[4 * r + 1] = row.y, m.m[4 * r + 2] = row.z, m.m[4 * r + 3] = 0.0f;
    }
    return m;
}

int FreeParticle(const VfxSlot& s) {
    for (int i = 0; i < VFX_SLOT_ENTRIES; ++i)
        if (s.particles[i] == VX_PARTICLE_NO_HANDLE) return i;
    return -1;
}

int FreePart(const VfxSlot& s) {
    for (int i = 0; i < VFX_SLOT_ENTRIES; ++i)
        if (s.parts[i] < 0) return i;
    return -1;
}

int FreeCutscene(const VfxSlot& s) {
    for (int i = 0; i < VFX_SLOT_ENTRIES; ++i)
        if (!s.cutscenes[i]) return i;
    return -1;
}

int FreeSpecial(const VfxSlot& s) {
    for (int i = 0; i < VFX_SLOT_ENTRIES; ++i)
        if (!s.specials[i]) return i;
    return -1;
}

void FireParticle(VfxSlot& s, VfxSequence& q, const VfxKey& key, int k, const VuMtx& world) {
    const int e = FreeParticle(s);
    if (key.item.index < 0 || e < 0) return;
    const VxVec at = Translation(world);
    VxParticleEmitScaled(&s.particles[e], key.item.index, &at, nullptr, nullptr, -1, VfxMatrixScale(&world));
    if (s.particles[e] != VX_PARTICLE_NO_HANDLE) {
        s.particleKeys[e] = (s8)k;
        VxParticleSetPriority(s.particles[e], (u16)key.priority, 0);
        const VuMtx emission = EmissionMatrix(world);
        VxParticleSetEmitMatrix(s.particles[e], &emission);
    }
    const f32 end = key.time + VxParticleTypeCycleTime(key.item.index);
    if (end > q.time) q.time = end;
}

void FirePart(VfxSlot& s, const VfxKey& key, int k, const VuMtx& world) {
    const ShellWorldHooks& w = g_shellWorld;
    const int e = FreePart(s);
    if (key.item.index < 0 || e < 0) return;
    const VxVec at = Translation(world);
    const f32 scale = VfxMatrixScale(&world);
    s32 handle = -1;
    if (w.partTypeOffTimeMax && w.partTypeOffTimeMax(key.item.index) > 0.0f) {
        if (w.partStartEmitterScaled) handle = w.partStartEmitterScaled(key.item.index, &at, 1, scale);
    } else if (w.partEmitterCreate && w.partTypeScaled) {
        handle = w.partEmitterCreate(w.partTypeScaled(key.item.index, scale), &at);
    }
    if (handle < 0) return;
    if (w.partEmitterSetPosition) w.partEmitterSetPosition(handle, at.x, at.y, at.z);
    s.parts[e] = handle;
    s.partKeys[e] = (s8)k;
}

void FireCutscene(VfxSlot& s, const VfxSequence& q, const VfxKey& key, int k, VuMtx world) {
    if (!key.item.cutscene) return;
    const int e = FreeCutscene(s);
    if (e < 0) {
        VfxConsoleMessage("VFX '%s' out of local icut slots", q.name);
        return;
    }
    const VfxCutsceneOps& c = g_vfxCutscene;
    VfxState* st = g_vfxState;
    if (!c.create || !st->blocks) return;
    const char* name = VfxHookCutsceneName(key.item.cutscene);
    void* block = VxFreeListAlloc(st->blocks);
    if (!block) return;
    u8* cursor = static_cast<u8*>(block);
    CutsceneInstance* instance = c.create(key.item.cutscene, name, &cursor);
    if (!instance) {
        VxFreeListFree(st->blocks, block);
        return;
    }
    if (key.flags & VFX_KEY_FACE_CAMERA) VfxFaceCamera(&world);
    if (c.setOpacity) c.setOpacity(instance, 0.0f);
    if (c.setFrameRate) c.setFrameRate(instance, key.valueA);
    if (c.reset) c.reset(instance);
    if (c.setPlacement) c.setPlacement(instance, &world);
    if (c.setHold) c.setHold(instance, 0);
    if (key.flags & VFX_KEY_BACKWARDS) {
        if (c.settleAtEnd) c.settleAtEnd(instance);
        if (c.play) c.play(instance, 1);
    } else if (c.play) {
        c.play(instance, 0);
    }
    s.cutscenes[e] = instance;
    s.cutsceneKeys[e] = (s8)k;
    s.cutsceneBlocks[e] = block;
}

// The instance goes, and its block back to the pool.
void RemoveCutscene(VfxSlot& s, int e) {
    if (g_vfxCutscene.remove) g_vfxCutscene.remove(s.cutscenes[e]);
    if (g_vfxState && g_vfxState->blocks && s.cutsceneBlocks[e])
        VxFreeListFree(g_vfxState->blocks, s.cutsceneBlocks[e]);
    s.cutscenes[e] = nullptr;
    s.cutsceneBlocks[e] = nullptr;
    s.cutsceneKeys[e] = -1;
}

void ReleasePart(VfxSlot& s, int e) {
    if (g_shellWorld.partEmitterRelease) g_shellWorld.partEmitterRelease(s.parts[e]);
    s.parts[e] = -1;
}

void FireKeys(VfxSlot& s, f32 step) {
    VfxSequence* q = SequenceOf(&s);
    if (!q || !q->keys) return;
    for (int k = 0; k < q->keyCount; ++k) {
        const VfxKey& key = q->keys[k];
        if (g_vfxEditorOpen && (key.flags & VFX_KEY_HIDDEN)) continue;
        if (!(s.time <= key.time && key.time < s.time + step)) continue;
        const VuMtx world = World(key, s);
        switch (key.kind) {
        case VFX_KEY_PARTICLE: FireParticle(s, *q, key, k, world); break;
        case VFX_KEY_PART: FirePart(s, key, k, world); break;
        case VFX_KEY_SFX:
            if (key.item.index >= 0) AudioPlayAt(key.item.index, &world.m[12]);
            break;
        case VFX_KEY_VFX:
            if (key.item.index < 0) break;
            // Its own sequence: after this frame's advance the clock is at 0.
            if (key.item.index == s.sequence) s.time = -step;
            else VfxPlay(key.item.index, &world);
            break;
        case VFX_KEY_CUTSCENE: FireCutscene(s, *q, key, k, world); break;
        case VFX_KEY_SPECIAL: {
            const int e = FreeSpecial(s);
            if (!key.item.special || e < 0) break;
            s.specials[e] = key.item.special;
            s.specialKeys[e] = (s8)k;
            break;
        }
        case VFX_KEY_CALLBACK:
            if (key.item.callback) key.item.callback(&world);
            break;
        default: break;  // Param keys do nothing when they fire
        }
    }
    s.time += step;
}

void RunSlot(VfxSlot& s) {
    VfxSequence* q = SequenceOf(&s);
    if (!q) return;
    const bool moved = (s.flags & VFX_SLOT_MOVED) != 0;
    bool active = false;
    const VfxCutsceneOps& c = g_vfxCutscene;
    auto keyOf = [&](s8 k) -> const VfxKey* { return q->keys && k >= 0 && k < q->keyCount ? &q->keys[k] : nullptr; };
    for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
        if (!s.cutscenes[e]) continue;
        const VfxKey* key = keyOf(s.cutsceneKeys[e]);
        if (key) {
            const f32 elapsed = s.time - key->time;
            const f32 in = key->fadeIn > kFadeMinimum ? key->fadeIn : kFadeMinimum;
            const f32 out = key->fadeOut > kFadeMinimum ? key->fadeOut : kFadeMinimum;
            f32 a = elapsed / in;
            if (a > 1.0f) a = 1.0f;
            const f32 b = (c.timeRemaining ? c.timeRemaining(s.cutscenes[e]) : 0.0f) / out;
            if (c.setOpacity) c.setOpacity(s.cutscenes[e], (a < b ? a : b) * key->alpha);
        }
        if (!c.isFinished || c.isFinished(s.cutscenes[e])) {
            RemoveCutscene(s, e);
            continue;
        }
        if (key && (moved || (key->flags & VFX_KEY_FACE_CAMERA) || g_vfxEditorOpen)) {
            VuMtx world = World(*key, s);
            if (key->flags & VFX_KEY_FACE_CAMERA) VfxFaceCamera(&world);
            if (c.setPlacement) c.setPlacement(s.cutscenes[e], &world);
        }
        active = true;
    }
    for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
        if (!s.specials[e] || s.specialKeys[e] < 0) continue;
        const VfxKey* key = keyOf(s.specialKeys[e]);
        if (!key || s.time - key->time > key->valueA) {
            s.specials[e] = nullptr;
            s.specialKeys[e] = -1;
        }
        active = true;
    }
    for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
        if (s.particles[e] == VX_PARTICLE_NO_HANDLE) continue;
        const VfxKey* key = keyOf(s.particleKeys[e]);
        const f32 t = key ? key->time : 0.0f;
        // Grace after the key fired, also after the slot restarted itself.
        const bool grace = (t <= s.time && s.time <= t + kParticleGrace) || (s.time < t && t <= kParticleGrace);
        if (!grace && VxParticleGetChunkCount(s.particles[e]) == 0) {
            VxParticleRelease(&s.particles[e]);
            s.particleKeys[e] = -1;
            continue;
        }
        if (moved && key) {
            const VuMtx world = World(*key, s);
            VxParticleSetEmitMatrix(s.particles[e], &world);
        }
        active = true;
    }
    const ShellWorldHooks& w = g_shellWorld;
    for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
        if (s.parts[e] < 0) continue;
        const VfxKey* key = keyOf(s.partKeys[e]);
        const s32 type = key ? key->item.index : -1;
        const f32 off = w.partTypeOffTimeMax ? w.partTypeOffTimeMax(type) : 0.0f;
        const f32 on = w.partTypeOnTimeMax ? w.partTypeOnTimeMax(type) : 0.0f;
        if (off == 0.0f && !active) {
            ReleasePart(s, e);
        } else if ((key ? key->time : 0.0f) + on < s.time) {
            ReleasePart(s, e);
        } else {
            if (moved && key && w.partEmitterSetPosition) {
                const VuMtx world = World(*key, s);
                w.partEmitterSetPosition(s.parts[e], world.m[12], world.m[13], world.m[14]);
            }
            active = true;
        }
    }
    if (!active && s.time > q->time) {
        if (s.flags & VFX_SLOT_ATTACHED) VfxRelease((s32)(&s - g_vfxState->slots));
        else VfxStop((s32)(&s - g_vfxState->slots));
    }
    s.flags &= (u16)~VFX_SLOT_MOVED;
}

}  // namespace

void VfxInit(u8** cursor, u8* end, int blockCount, int blockSize, u32 editable) {
    MakeOverlayMaterial();
    g_vfxState = nullptr;
    if (!cursor || !*cursor || !end) return;
    if (Remaining(*cursor, end) <= sizeof(VfxState)) return;
    u8* at = AlignUp(*cursor);
    VfxState* s = reinterpret_cast<VfxState*>(at);
    std::memset(s, 0, sizeof *s);
    *cursor = at + sizeof(VfxState);
    if (blockCount >= 0 && blockSize > 0) {
        const u32 size = VxFreeListSize((u32)blockSize, (u32)blockCount, (u32)kAlign - 1);
        if (size < Remaining(*cursor, end)) {
            u8* block = AlignUp(*cursor);
            s->blocks = VxFreeListInit((u32)blockSize, (u32)blockCount, (u32)kAlign - 1, block);
            if (s->blocks) {
                s->blockSize = (u32)blockSize;
                s->blockCount = (u32)blockCount;
                *cursor = block + size;
            }
        }
    }
    if (end > *cursor && (uintptr_t)(end - *cursor) > VFX_STRING_POOL_SIZE) {
        s->poolBase = s->poolCursor = reinterpret_cast<char*>(*cursor);
        *cursor += VFX_STRING_POOL_SIZE;
    }
    s->flags = editable ? VFX_STATE_EDITABLE : 0;
    // Free from the start: a cleared slot names emitter 0, which is not its.
    for (VfxSlot& slot : s->slots) MakeFree(&slot);
    g_vfxState = s;
    if (g_vfxCutscene.setVfxFunctions) g_vfxCutscene.setVfxFunctions(VfxFind, VfxPlay);
}

VfxSlot* VfxSlotGet(s32 slot) {
    if (!g_vfxState || slot < 0 || slot >= VFX_SLOTS) return nullptr;
    return &g_vfxState->slots[slot];
}

s32 VfxPlay(s32 sequence, const VuMtx* matrix) {
    const VfxSequence* q = VfxSequenceGet(sequence);
    if (!q || q->keyCount <= 0 || !q->keys) return -1;
    for (s32 i = 0; i < VFX_SLOTS; ++i) {
        VfxSlot& s = g_vfxState->slots[i];
        if (s.sequence >= 0) continue;
        s.sequence = sequence;
        s.time = 0.0f;
        s.matrix = matrix ? *matrix : VxMtxIdentity;
        for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
            s.particles[e] = VX_PARTICLE_NO_HANDLE;
            s.particleKeys[e] = -1;
            s.cutscenes[e] = nullptr;
            s.cutsceneKeys[e] = -1;
            s.cutsceneBlocks[e] = nullptr;
        }
        s.flags = VFX_SLOT_PLAYING;
        return i;
    }
    return -1;
}

s32 VfxPlayByName(const char* name, const VuMtx* matrix) {
    const s32 q = VfxFind(name);
    return q < 0 ? -1 : VfxPlay(q, matrix);
}

void VfxSetMatrix(s32 slot, const VuMtx* matrix) {
    VfxSlot* s = VfxSlotGet(slot);
    if (!s || s->sequence < 0 || !matrix) return;
    s->matrix = *matrix;
    s->flags |= VFX_SLOT_ATTACHED | VFX_SLOT_MOVED;
}

void VfxSetPosition(s32 slot, const VuVec* position) {
    VfxSlot* s = VfxSlotGet(slot);
    if (!s || s->sequence < 0 || !position) return;
    s->matrix.m[12] = position->x;
    s->matrix.m[13] = position->y;
    s->matrix.m[14] = position->z;
    s->matrix.m[15] = position->w;
    s->flags |= VFX_SLOT_ATTACHED | VFX_SLOT_MOVED;
}

int VfxIsPlaying(s32 slot) {
    const VfxSlot* s = VfxSlotGet(slot);
    return s && (s->flags & VFX_SLOT_PLAYING) ? -1 : 0;
}

void VfxRelease(s32 slot) {
    VfxSlot* s = VfxSlotGet(slot);
    if (!s || s->sequence < 0) return;
    for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
        if (s->particles[e] != VX_PARTICLE_NO_HANDLE) VxParticleRelease(&s->particles[e]);
        s->particleKeys[e] = -1;
        if (s->cutscenes[e]) RemoveCutscene(*s, e);
        if (s->parts[e] >= 0) ReleasePart(*s, e);
        s->partKeys[e] = -1;
        s->specials[e] = nullptr;
        s->specialKeys[e] = -1;
    }
    s->flags &= (u16)~VFX_SLOT_PLAYING;
}

void VfxStop(s32 slot) {
    VfxSlot* s = VfxSlotGet(slot);
    if (!s || s->sequence < 0) return;
    VfxRelease(slot);
    s->sequence = -1;
    s->time = 0.0f;
    s->matrix = VxMtxIdentity;
    s->flags = 0;
}

void VfxReset() {
    for (s32 i = 0; g_vfxState && i < VFX_SLOTS; ++i) VfxStop(i);
}

void VfxUpdate(f32 step) {
    if (!g_vfxState) return;
    for (VfxSlot& s : g_vfxState->slots)
        if (Running(&s)) FireKeys(s, step);
    VfxUpdateRunning(step);
}

void VfxUpdateRunning(f32) {
    if (!g_vfxState) return;
    for (VfxSlot& s : g_vfxState->slots)
        if (Running(&s)) RunSlot(s);
}
