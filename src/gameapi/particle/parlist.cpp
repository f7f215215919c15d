// Particle lists.
//
// The placement table holds 512 entries shared by every list slot; a free
// entry has the handle -1, a placed but not started one 99999, a started one
// the handle of its running emitter. A level's list comes and goes with the
// level: its file is loaded into the first free level slot, its placements
// start, and at level exit the slot is released (emitters stopped, placements
// kept pending) and discarded (placements and types dropped). The general
// list stays loaded across levels.
#include "gameapi/particle/parlist.h"

#include <cstring>

#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxstr.h"

// Static storage starts with handle 0, which is neither free nor pending and so counts as running.
// VxParticleListsReset has to run before the first use of the table.
ParInstance ParInstances[PAR_MAX_PLACEMENTS];
s32 ParPlacementCount = 0;
s32 ParOrphanCount = 0;
// The last field, lastTaken, starts at the final index so that the first ParPlacementTake gives
// (511 + 1) % 512 = entry 0.
ParEditorState g_parEditor = {{0.0f, 0.0f, 0.0f}, -1, -1, nullptr, PAR_SLOT_GENERAL, PAR_SLOT_CHAR,
                              PAR_SLOT_FIRST_LEVEL, PAR_MAX_PLACEMENTS - 1};

namespace {

bool ValidSlot(s32 slot) { return slot >= 0 && slot < VX_PARTICLE_SETS; }

// Index 0 and negative indexes belong to no slot here, in line with the type loops below, which
// begin at 1.
bool TypeInSlot(s32 typeIndex, s32 slot) {
    const VxParticleType* t = typeIndex > 0 ? VxParticleTypeGet(typeIndex) : nullptr;
    return t && t->listSlot == slot;
}

// Starts the emitter of an entry whose handle is -1 and gives it the entry's
// settings; the detail mask only when asked.
void StartEntry(s32 index, bool detail) {
    // When no emitter comes back, nothing more is set. The callers then find the handle still free
    // and make the entry pending again.
    ParInstance* p = &ParInstances[index];
    VxParticleStart(&p->handle, p->typeIndex, p->position.x, p->position.y, p->position.z);
    VxParticleEmitter* e = VxParticleEmitterGet(p->handle);
    if (!e) return;
    e->visible = 1;
    VxParticleSetRotation(p->handle, (s16)p->rotZ, (s16)p->rotY);
    VxParticleSetEmitRotation(p->handle, (s16)p->emitRotZ, (s16)p->emitRotY, (s16)p->emitRotX);
    VxParticleInitTiming(e, p->startOffset);
    VxParticleSetSwitch(p->handle, p->switchType, p->switchId, p->switchValue);
    VxParticleSetGenParams(p->handle, p->reflectAngle[0], p->reflectAngle[1], p->planeOffset, p->bounceFactor);
    e->groupId = p->groupId;
    // The slot byte indexes VxParticleSets, so a value outside that array leaves the emitter
    // without a zone set.
    if (p->listSlot < VX_PARTICLE_SETS) VxParticleSetVisZone(p->handle, VxParticleSets[p->listSlot].zoneSet);
    if (detail) e->detailMask = p->detailMask;
}

}  // namespace

void VxParticleListsReset() {
    // The handle alone marks an entry as free; the other fields keep their old contents. No
    // emitter is released here, so this belongs with a reset of the particle system itself.
    for (ParInstance& p : ParInstances) p.handle = PAR_HANDLE_FREE;
    for (VxParticleSet& s : VxParticleSets) s.used = s.active = 0;
    ParPlacementCount = 0;
    ParOrphanCount = 0;
}

void ParListResetAll() { VxParticleListsReset(); }

void ParListStartPending(s32 slot) {
    if (!ValidSlot(slot)) return;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        ParInstance* p = &ParInstances[i];
        if (p->listSlot != slot || p->handle != PAR_HANDLE_PENDING) continue;
        // The type is found again by name, since the index stored with a pending entry may be -1
        // or belong to a type that has gone.
        p->typeIndex = VxParticleTypeLookup(p->typeName, slot, -1);
        // ParPlacementStart ignores an entry that isn't free, so the pending mark comes off first.
        // If the start fails, it goes back on: the entry is still counted in ParPlacementCount and
        // can be tried again later.
        p->handle = PAR_HANDLE_FREE;
        ParPlacementStart(i);
        if (p->handle == PAR_HANDLE_FREE) p->handle = PAR_HANDLE_PENDING;
    }
    VxParticleSets[slot].active = 1;
}

void ParListRelease(s32 slot) {
    if (!ValidSlot(slot)) return;
    VxParticleSets[slot].active = 0;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        ParInstance* p = &ParInstances[i];
        if (!ParPlacementRunning(p)) continue;
        // The slot's own placements stay in the table as pending, ready for ParListStartPending. A
        // running placement of another slot that uses one of this slot's types is deleted, because
        // its type is about to lose its chunks.
        if (p->listSlot == slot) {
            VxParticleRelease(&p->handle);
            p->handle = PAR_HANDLE_PENDING;
        } else if (TypeInSlot(p->typeIndex, slot)) {
            ParPlacementDelete(i);
        }
    }
    // Runs after the placements have let go of their emitters. The types stay in the table here;
    // ParListDiscard is what clears their entries.
    for (s32 t = 1; t < VX_PARTICLE_MAX_TYPES; ++t) {
        if (!TypeInSlot(t, slot)) continue;
        VxParticleReleaseType(t);
        VxParticleTypeReleaseChunks(VxParticleTypeGet(t));
    }
}

void ParListDiscard(s32 slot) {
    if (!ValidSlot(slot)) return;
    VxParticleSets[slot].active = 0;
    VxParticleSets[slot].used = 0;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i)
        if (ParInstances[i].handle != PAR_HANDLE_FREE && ParInstances[i].listSlot == slot) ParPlacementDelete(i);
    // Type 0 is left alone, so VxParticleTypeCount falls to 1, not 0, once the last slot with
    // types is discarded.
    for (s32 t = 1; t < VX_PARTICLE_MAX_TYPES; ++t) {
        VxParticleType* type = VxParticleTypeGet(t);
        if (!type || type->listSlot != slot) continue;
        type->discarded = 1;
        VxParticleReleaseType(t);
        VxParticleTypeReleaseChunks(type);
        if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(type);
        type->bakedCurves = nullptr;
        // Cleared last, because the release by index, the chunk release and the hook above all
        // work on the type while its table entry is still set.
        VxParticleTypes[t] = nullptr;
        --VxParticleTypeCount;
    }
    // Scaled variants of the set's types went with them: their slots are free.
    if (g_parEditor.currentType > 0 && !VxParticleTypeGet(g_parEditor.currentType)) g_parEditor.currentType = -1;
    if (g_parEditor.currentPlacement >= 0 && ParInstances[g_parEditor.currentPlacement].handle == PAR_HANDLE_FREE)
        g_parEditor.currentPlacement = -1;
}

s32 ParPlacementTake() {
    // n runs up to the table size, so the entry taken last is itself tried at the end, after a
    // full turn. The entry found isn't marked: the caller must set its handle and raise
    // ParPlacementCount, or it still counts as free.
    for (int n = 1; n <= PAR_MAX_PLACEMENTS; ++n) {
        const s32 i = (g_parEditor.lastTaken + n) % PAR_MAX_PLACEMENTS;
        if (ParInstances[i].handle == PAR_HANDLE_FREE) {
            g_parEditor.lastTaken = i;
            return i;
        }
    }
    return -1;
}

void ParPlacementStart(s32 index) {
    // Only a free handle is accepted, so callers turn a pending entry into a free one first.
    // ParPlacementCount doesn't change here.
    if (index < 0 || index >= PAR_MAX_PLACEMENTS || ParInstances[index].handle != PAR_HANDLE_FREE) return;
    StartEntry(index, true);
}

void ParPlacementDelete(s32 index) {
    if (index < 0 || index >= PAR_MAX_PLACEMENTS) return;
    ParInstance* p = &ParInstances[index];
    if (p->handle == PAR_HANDLE_FREE) return;
    // The pending value 99999 names no emitter and must not be passed to the release.
    if (p->handle != PAR_HANDLE_PENDING) VxParticleRelease(&p->handle);
    // The count drops exactly when a used entry becomes free. A second delete of the same index
    // returns at the check above and can't lower it twice.
    --ParPlacementCount;
    p->handle = PAR_HANDLE_FREE;
    if (g_parEditor.currentPlacement == index) g_parEditor.currentPlacement = -1;
}

void ParPlacementStartAll() {
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        ParInstance* p = &ParInstances[i];
        if (p->handle == PAR_HANDLE_FREE) continue;
        if (p->handle != PAR_HANDLE_PENDING) VxParticleRelease(&p->handle);
        p->handle = PAR_HANDLE_FREE;
        // Each name is looked up with slot 0, not with the entry's own slot as ParListStartPending
        // does. StartEntry is then told to leave the emitter's detail mask as the start set it.
        p->typeIndex = VxParticleTypeLookup(p->typeName, 0, -1);
        StartEntry(i, false);
        if (p->handle == PAR_HANDLE_FREE) p->handle = PAR_HANDLE_PENDING;
        if (p->listSlot < VX_PARTICLE_SETS) VxParticleSets[p->listSlot].active = 1;
    }
    g_parEditor.currentType = -1;
    ParPlacementSelectNearest(1.0f);
}

// The limit is a squared distance: 4.0 reaches 2 units. A negative limit accepts the first running
// placement at any distance, and from then on only nearer ones win. On a tie the lower index stays
// selected.
void ParPlacementSelectNearest(f32 limit) {
    const VxVec c = g_parEditor.cursor;
    auto distSq = [&c](const ParInstance* p) {
        const f32 dx = p->position.x - c.x, dy = p->position.y - c.y, dz = p->position.z - c.z;
        return dx * dx + dy * dy + dz * dz;
    };
    const s32 current = g_parEditor.currentPlacement;
    // A selected placement exactly under the cursor stays selected, even when others share its
    // position.
    if (current >= 0 && current < PAR_MAX_PLACEMENTS && ParPlacementRunning(&ParInstances[current]) &&
        distSq(&ParInstances[current]) == 0.0f)
        return;
    g_parEditor.currentPlacement = -1;
    for (s32 i = 0; i < PAR_MAX_PLACEMENTS; ++i) {
        const ParInstance* p = &ParInstances[i];
        if (!ParPlacementRunning(p)) continue;
        const f32 d = distSq(p);
        if (limit < 0.0f || d < limit) {
            g_parEditor.currentPlacement = i;
            limit = d;
        }
    }
}

// Works in three steps: placements are pointed at the replacement type, emitters are moved or
// released, and only then are the type's chunks, baked curves and table entry dropped.
void ParTypeRemove(s32 typeIndex) {
    VxParticleType* t = typeIndex > 0 ? VxParticleTypeGet(typeIndex) : nullptr;
    if (!t) return;
    const s32 other = VxParticleTypeLookup(t->name, PAR_SLOT_CHAR, typeIndex);
    const VxParticleType* o = VxParticleTypeGet(other);
    for (ParInstance& p : ParInstances) {
        if (p.handle == PAR_HANDLE_FREE || p.typeIndex != typeIndex) continue;
        // Without a replacement the index becomes -1, which makes the entry an orphan that keeps
        // its name and waits as pending.
        p.typeIndex = other;
        if (!o && ParPlacementRunning(&p)) {
            VxParticleRelease(&p.handle);
            p.handle = PAR_HANDLE_PENDING;
        }
    }
    // Emitters keep running on the other type when its particles fit their
    // chunks; shared ones belong to the type's bursts and go.
    const bool sameChunks = o && VxParticlePerChunk(o) == VxParticlePerChunk(t);
    for (u32 i = 0; i < (u32)VX_PARTICLE_MAX_EMITTERS; ++i) {
        VxParticleEmitter* e = VxParticleEmitterGet(i);
        if (!e || e->type != typeIndex) continue;
        if (sameChunks && !VxParticleEmitterIsShared(e)) {
            VxParticleEmitterSetType(e, other);
            // The group keeps its own copy of the type index, which has to agree with the
            // emitter's.
            if (e->group) e->group->type = (u16)other;
            continue;
        }
        // The release gets a copy of the handle, so it can't alter i, which the loop and the
        // search below still need.
        u32 h = i;
        VxParticleRelease(&h);
        // Any placement that named this emitter becomes pending, so no entry keeps the handle of a
        // released one.
        for (ParInstance& p : ParInstances)
            if (p.handle == i) p.handle = PAR_HANDLE_PENDING;
    }
    VxParticleTypeReleaseChunks(t);
    if (g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(t);
    t->bakedCurves = nullptr;
    VxParticleTypes[typeIndex] = nullptr;
    --VxParticleTypeCount;
    if (g_parEditor.currentType == typeIndex) g_parEditor.currentType = -1;
}
