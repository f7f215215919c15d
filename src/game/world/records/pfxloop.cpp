/*
 * Turns effect ids into running emitters, single bursts and rumble values. A play looks its row up
 * in g_pfxTable and goes either to the PART burst hook or to the shared list in g_pfxLoops, where
 * it starts an emitter or refreshes the one its owner already has. The sweep must run once a frame
 * to count entries down and release those no longer played. Rumbles take their values from
 * g_rfxTable and pass them to the output hook, if one is set.
 */
#include "game/world/records/pfxloop.h"

#include <cmath>

#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxmath/vxmtx.h"

PfxLoopList g_pfxLoops = [] {
    PfxLoopList l{};
    for (PfxLoopEntry& e : l.entries) e = PfxLoopEntry{PFX_NONE, VX_PARTICLE_NO_HANDLE, 0, 0};
    return l;
}();

namespace {

RfxOutput g_rfxOutput = nullptr;

constexpr PfxLoopEntry kFree = {PFX_NONE, VX_PARTICLE_NO_HANDLE, 0, 0};

void Place(u32 handle, const VxVec* position, const VuMtx* matrix) {
    VxParticleSetPosition(handle, position->x, position->y, position->z);
    if (matrix) VxParticleSetMatrix(handle, matrix);
}

// PART rows do not enter the list: each play is a burst of its own, the owner is ignored and a
// pause drops it.
void PlayRow(u32 id, const VxVec* position, const VuMtx* matrix, uintptr_t owner) {
    if (id >= PFX_COUNT || !position) return;
    const PfxRow& row = g_pfxTable[id];
    if (row.handle < 0) return;
    if (row.part) {
        if (!LevelStateIsPaused() && g_pfxBursts.part) g_pfxBursts.part(row.handle, position, 1.0f, GameFrameTime, matrix);
        return;
    }
    PfxLoopList::Play(id, position, matrix, owner);
}

}  // namespace

void PfxLoopList::Play(u32 id, const VxVec* position, const VuMtx* matrix, uintptr_t owner) {
    if (id >= PFX_COUNT || !position) return;
    const s32 effect = g_pfxTable[id].handle;
    if (effect < 0) return;
    PfxLoopList& l = g_pfxLoops;
    if (owner == 0) {
        if (LevelStateIsPaused()) return;
        // The handle is thrown away, so a one-shot cannot be moved or released later.
        u32 temporary = VX_PARTICLE_NO_HANDLE;
        VxParticleEmit(&temporary, effect, position, 1);
        return;
    }
    // Searched before the pause and capacity checks, so a running effect is still moved when
    // either would stop a new one.
    for (u32 i = 0; i < l.count; ++i) {
        PfxLoopEntry& e = l.entries[i];
        if (e.id != id || e.owner != owner) continue;
        Place(e.handle, position, matrix);
        e.life = 1;
        return;
    }
    if (l.count >= (u32)PFX_LOOP_ENTRIES || LevelStateIsPaused()) return;
    PfxLoopEntry& e = l.entries[l.count];
    e = kFree;
    VxParticleStart(&e.handle, effect, position->x, position->y, position->z);
    if (matrix) VxParticleSetMatrix(e.handle, matrix);
    e.life = 1;
    e.id = id;
    e.owner = owner;
    ++l.count;
}

void PfxLoopList::Sweep() {
    PfxLoopList& l = g_pfxLoops;
    for (u32 i = 0; i < l.count;) {
        PfxLoopEntry& e = l.entries[i];
        // A play sets life to 1: the first sweep after it gives 0 and keeps the entry, the second
        // gives -1 and releases it.
        if (--e.life >= 0) {
            ++i;
            continue;
        }
        VxParticleRelease(&e.handle);
        e = kFree;
        --l.count;
        // The last entry fills the gap to keep the list dense. The index does not advance, so the
        // moved entry is checked in this same sweep.
        if (i != l.count) {
            e = l.entries[l.count];
            l.entries[l.count] = kFree;
        }
    }
}

// Only forgets the handles; releasing running emitters is up to the caller beforehand.
void PfxLoopList::Reset() {
    for (PfxLoopEntry& e : g_pfxLoops.entries) e = kFree;
    g_pfxLoops.count = 0;
}

void PfxPlay(u32 id, const VxVec* position, uintptr_t owner) { PlayRow(id, position, nullptr, owner); }

void PfxPlayDirected(u32 id, const VxVec* position, const VuMtx* orientation, uintptr_t owner) {
    PlayRow(id, position, orientation, owner);
}

void RfxSetOutput(RfxOutput output) { g_rfxOutput = output; }

void RfxPlay(u32 id) {
    if (id >= RFX_COUNT || g_gameState.rumbleHold > 0.0f) return;
    const RfxRow& r = g_rfxTable[id];
    if (g_rfxOutput) g_rfxOutput(r.duration, r.strength, r.time2, r.time3);
}

u32 RfxStrengthAt(u32 id, f32 distance, f32 scale) {
    if (id == 0 || id >= RFX_COUNT) return 0;
    // At 50 m this is 25 * 0.02 = 0.5, so a strength of 255 at scale 1 gives 127.5, cut to 127.
    f32 f = (distance - 25.0f) * 0.02f;
    f = f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
    const f32 s = (1.0f - f) * (f32)g_rfxTable[id].strength * scale;
    // Negative and non-finite products become 0, because converting them to u32 is undefined.
    return s > 0.0f && std::isfinite(s) ? (u32)s : 0u;
}

void RfxPlayAt(u32 id, const VxVec* position, f32 scale) {
    if (id == 0 || id >= RFX_COUNT || !position || g_gameState.rumbleHold > 0.0f) return;
    // Without a player position the distance stays 0 and the rumble has its full strength.
    f32 d = 0.0f;
    VxVec p;
    if (g_gameState.player && g_shellCreature.position && g_shellCreature.position(g_gameState.player, &p)) {
        const f32 dx = p.x - position->x, dy = p.y - position->y, dz = p.z - position->z;
        d = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    const RfxRow& r = g_rfxTable[id];
    if (g_rfxOutput) g_rfxOutput(r.duration, RfxStrengthAt(id, d, scale), r.time2, r.time3);
}
