// recordutil: the game's small record utilities.
//
// ParticleFind notes a missing effect on the debug console's "Visuals"
// channel, opened on the first miss; a kept channel number of 0 counts as not
// opened, so when the first open answers 0 it is asked once more.
//
// A camera shake keeps eight component slots; a new component takes the slot
// nearest its end (a finished one at once), slot 0 when none qualifies. A
// slot that never ran (elapsed and duration both 0) has no place in that
// order and is never chosen by it.
//
// Creature masks are indexed by pool slot: the creature manager names its
// pool, and an address that is not one of its slots is refused with a
// warning rather than setting a bit somewhere else.
#include "game/shell/recordutil.h"

#include <cmath>

#include <cstdio>
#include <cstring>

#include "game/shell/editorshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/thing.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxrand.h"

s32 g_particleConsoleChannel = 0;
void* g_selectedRecord = nullptr;
// The heads of three free lists, null when empty. The links are kept inside the freed blocks
// themselves.
void* PhysFreeList[3] = {nullptr, nullptr, nullptr};

namespace {

// The first slot's address is kept beside the pool because CreatureSlotIndex works out a slot from
// its distance to it.
struct Pool {
    VxFreeList* pool;
    const u8* first;
};
Pool g_creaturePool = {nullptr, nullptr};
VxFreeList* g_objectPool = nullptr;

// Above any remaining share, which lies between 0 and 1, so the first slot with a valid share is
// always taken as a candidate.
constexpr f32 kShakeBest = 2.0f;

s32 NoteMissing(s32 index, const char* name) {
    // A found index passes through untouched, and an empty name is not reported.
    if (index != -1 || !name || !name[0]) return index;
    const ShellEditorHooks& e = g_shellEditor;
    if (!e.consoleOpenChannel || !e.consoleMessage) return -1;
    if (g_particleConsoleChannel == 0) {
        g_particleConsoleChannel = e.consoleOpenChannel("Visuals");
        if (g_particleConsoleChannel == 0) g_particleConsoleChannel = e.consoleOpenChannel("Visuals");
    }
    char text[160];
    // A long name is cut to fit the buffer.
    std::snprintf(text, sizeof text, "Error missing particle %s", name);
    e.consoleMessage(g_particleConsoleChannel, CONSOLE_PRIORITY_PARTICLE, text);
    return -1;
}

void SetValues(ShakeSlot* slot, f32 p, f32 q, f32 lo, f32 hi) {
    if (!slot) return;
    // Straight blends: q from 0 to 1 runs from 10000 to 100000, and p from 0 to 1 runs from 1 down
    // to -200, so p = 0.5 gives -99.5. Neither is clamped, so values beyond 1 go on past those
    // ends.
    slot->second = 10000.0f + (100000.0f - 10000.0f) * q;
    slot->first = 1.0f + (-200.0f - 1.0f) * p;
    // Two separate draws, so the two values vary independently. Swapping these lines would change
    // which random number each one gets.
    slot->second *= RandRange(lo, hi);
    slot->first *= RandRange(lo, hi);
}

void Push(int list, void* p) {
    if (!p) return;
    // The old head goes into the first bytes of the block, so the block must have room for a
    // pointer and loses what it held there. The last block pushed becomes the new head.
    std::memcpy(p, &PhysFreeList[list], sizeof(void*));
    PhysFreeList[list] = p;
}

}  // namespace

// ---- particles, names, scenes ----------------------------------------------------------

s32 ParticleFind(const char* name) {
    // Without the hook the name counts as missing and is reported too.
    s32 index = g_shellFx.particleTypeFind ? g_shellFx.particleTypeFind(name) : -1;
    return NoteMissing(index, name);
}

s32 ParticleFindInSet(const char* name, s32 set) {
    s32 index = g_shellFx.particleTypeFindInSet ? g_shellFx.particleTypeFindInSet(name, set) : -1;
    return NoteMissing(index, name);
}

s32 NameTableLookup(const NameTableEntry* table, const char* name) {
    // The table must end with an entry whose name is null. The first match wins, without regard to
    // case.
    for (; table && table->name; ++table)
        if (VxStrICmp(table->name, name) == 0) return table->value;
    return -1;
}

void SceneRelease(VxScene** scene) {
    if (!scene || !*scene) return;
    // The caller's pointer is cleared even when there is no hook to free the scene, so a second
    // call does nothing.
    if (g_shellRender.sceneFree) g_shellRender.sceneFree(*scene);
    *scene = nullptr;
}

// ---- camera shake ------------------------------------------------------------------------------

void ShakeAdd(ShakeRecord* shake, f32 a, f32 b, f32 c, f32 d) {
    if (!shake) return;
    ShakeSlotStart(shake, a * 1.5f, b * 1.5f, c * 2.5f, 0);
    // The extra component grows with d in its duration as well as its strength, and its p value
    // takes the current sign.
    if (d > 0.0f) ShakeSlotStart(shake, a * 2.0f * d, b * 8.0f * shake->sign * d, c * 0.5f * d, 1);
    // Flipped on each call, with or without the extra component, so that successive shakes
    // alternate.
    shake->sign = -shake->sign;
}

void CameraShakeStart(ShakeRecord* shake, f32 amount, f32 strength, f32 rate, f32 roll) {
    // Written as a negated comparison so that NaN is refused too; isfinite then stops infinity.
    if (!shake || !(amount > 0.0f) || !std::isfinite(amount)) return;
    ShakeAdd(shake, amount / SHAKE_AMOUNT_UNIT, strength, rate, roll);
}

ShakeSlot* ShakeSlotStart(ShakeRecord* shake, f32 duration, f32 p, f32 q, u32 kind) {
    if (!shake) return nullptr;
    int chosen = -1;
    f32 best = kShakeBest;
    for (int i = 0; i < SHAKE_SLOTS; ++i) {
        const ShakeSlot& s = shake->slots[i];
        // For a slot that never ran this is 0 / 0, a NaN. It fails both clamps and the comparison
        // below, which is how such a slot is passed over. A slot 3 into a duration of 4 has 0.25
        // remaining.
        f32 f = s.elapsed / s.duration;
        if (f < 0.0f) f = 0.0f;
        if (f > 1.0f) f = 1.0f;
        f32 remaining = 1.0f - f;
        // Equal shares keep the lower index. A finished slot cannot be bettered, so the search
        // stops there.
        if (remaining < best) {
            best = remaining;
            chosen = i;
            if (remaining <= 0.0f) break;
        }
    }
    ShakeSlot* slot = &shake->slots[chosen < 0 ? 0 : chosen];
    slot->elapsed = 0.0f;
    slot->duration = duration;
    slot->phase = 0;
    slot->kind = kind;
    // For another kind the slot keeps the first and second values of its previous use.
    if (kind == 0)
        ShakeSetValues(slot, p, q);
    else if (kind == 1)
        ShakeSetValuesWide(slot, p, q);
    return slot;
}

// The two variants differ in their random spread alone: 10 percent either way here, 25 percent in
// the wide one.
void ShakeSetValues(ShakeSlot* slot, f32 p, f32 q) { SetValues(slot, p, q, 0.9f, 1.1f); }
void ShakeSetValuesWide(ShakeSlot* slot, f32 p, f32 q) { SetValues(slot, p, q, 0.75f, 1.25f); }

// ---- views ------------------------------------------------------------------------------------------

void ViewSetLookAt(GameView* view, const VxVec* start, const VxVec* end, const VxVec* up) {
    if (!view || !start || !end || !up) return;
    view->eye = VuVec(start->x, start->y, start->z);
    VxVec d;
    VxVecSub(&d, end, start);
    VxVecNormalise(&view->direction, &d);
    // Set after the normalising so that w is 1 whatever that call does with it.
    view->direction.w = 1.0f;
    VxMtxViewLookAt(&view->worldToView, start, end, up);
}

void ViewSetLatch(GameView* view, u32 on) {
    if (!view) return;
    // The copy is made just on the change from 0 to non-zero. Setting the latch again while it is
    // on keeps the values first saved.
    if (view->latch == 0 && on != 0 && view->entries)
        for (s32 i = 0; i < view->entryCount; ++i) {
            view->entries[i].previous[0] = view->entries[i].current[0];
            view->entries[i].previous[1] = view->entries[i].current[1];
        }
    view->latch = on;
}

// ---- frame stamps -------------------------------------------------------------------------------------

u32 EngineFrameCounter() { return VxSys.frameCounter; }
u32 GameFrameCounterNow() { return g_gameState.frameCounter; }

// ---- creatures -----------------------------------------------------------------------------------------

void CreaturePoolSet(VxFreeList* pool, void* firstSlot) { g_creaturePool = {pool, static_cast<const u8*>(firstSlot)}; }

s32 CreatureSlotIndex(const void* creature) {
    const Pool& p = g_creaturePool;
    const u8* c = static_cast<const u8*>(creature);
    // The address must be tested against the first slot before the subtraction, or the unsigned
    // offset would wrap to a huge number. A zero element size would make the division below fail.
    if (!p.pool || !p.first || !c || p.pool->elementSize == 0 || c < p.first) {
        VX_WARNING("%p is not a creature of the pool", creature);
        return -1;
    }
    uintptr_t offset = (uintptr_t)(c - p.first);
    // Refuses addresses inside a slot and past the last one. With 256-byte slots, offset 512 is
    // slot 2, while offset 384 leaves a remainder and is refused.
    if (offset % p.pool->elementSize || offset / p.pool->elementSize >= p.pool->elementCount) {
        VX_WARNING("%p is not a creature of the pool", creature);
        return -1;
    }
    return (s32)(offset / p.pool->elementSize);
}

void MaskBitSet(u32* mask, s32 index, bool on) {
    // The -1 that CreatureSlotIndex gives for a bad address is ignored here. There is no upper
    // check, so the mask must have enough words for the index.
    if (!mask || index < 0) return;
    // Each 64 indices use two words, low half first: index 40 is bit 8 of word 1, and index 70 is
    // bit 6 of word 2. MaskBitTest must use the same layout.
    u32* word = &mask[(index / 64) * 2 + ((index % 64) >= 32 ? 1 : 0)];
    u32 bit = 1u << (index % 32);
    if (on)
        *word |= bit;
    else
        *word &= ~bit;
}

bool MaskBitTest(const u32* mask, s32 index) {
    if (!mask || index < 0) return false;
    return (mask[(index / 64) * 2 + ((index % 64) >= 32 ? 1 : 0)] >> (index % 32)) & 1u;
}

void CreatureRecordInit(CreatureSubRecord* rec) {
    if (!rec) return;
    rec->lead = VuVec(0.0f, 0.0f, 0.0f);
    for (CreatureSubBlock& b : rec->blocks) {
        b.vector = VuVec(0.0f, 0.0f, 0.0f);
        // The three-value constructor sets w to 1, so it has to be cleared separately.
        b.vector.w = 0.0f;
        b.scale[0] = b.scale[1] = 1.0f;
        // Just the lowest flag is cleared; the others keep what the memory held before.
        b.flags &= ~1u;
    }
    rec->range = 10000.0f;
    rec->factor = 2.5f;
    rec->unit = 1.0f;
    for (s32& h : rec->handles) h = -1;
    for (u32& w : rec->words) w = 0;
    rec->byte = 0;
    rec->half = -1;
}

void NineBitPairSet(u32* word, u32 v) {
    if (!word) return;
    v &= 0x1FFu;
    u32 w = (*word & ~0x1FFu) | v;
    // The upper nine-bit field may not exceed the lower one. With 100 below and 80 above, setting
    // 50 makes both 50, while setting 90 leaves 80 above. Bits from 18 up are kept.
    if (((w >> 9) & 0x1FFu) > v) w = (w & ~(0x1FFu << 9)) | (v << 9);
    *word = w;
}

// ---- traffic ---------------------------------------------------------------------------------------------

VxVec* RouteDirectionOfHeading(u16 heading, VxVec* out) {
    if (!out) return out;
    const VxVec forward = {0.0f, 0.0f, 1.0f};
    // 49152 is three quarters of a 65536-unit turn, so heading 16384 wraps to 0 and gives +z
    // unchanged.
    VxVecRotateY(out, &forward, (VxAngle)(((u32)heading + 49152u) & 0xFFFFu));
    return out;
}

void VehicleRecordInit(VehicleInitRecord* rec) {
    if (!rec) return;
    for (VuVec& v : rec->vectors) v = VuVec(0.0f, 0.0f, 0.0f);
    // Clears the two lowest flags and keeps the other six.
    rec->flags &= (u8)~3u;
    rec->grip = 0.5f;
    rec->mass = 2.0f;
    rec->height = 1.75f;
    for (u32& w : rec->words) w = 0;
}

// ---- world objects --------------------------------------------------------------------------------------

void PackedNormalDecode(const s8* bytes, VuVec* out) {
    if (!bytes || !out) return;
    *out = VuVec(bytes[0] * PACKED_UNIT, bytes[1] * PACKED_UNIT, bytes[2] * PACKED_UNIT);
}

void PackedQuatDecode(const s8* bytes, f32 out[4]) {
    if (!bytes || !out) return;
    // The components are scaled in their stored order and not normalised again.
    for (int i = 0; i < 4; ++i) out[i] = bytes[i] * PACKED_UNIT;
}

void SetDefault65_35_40(VuVec* v) {
    if (!v) return;
    *v = VuVec(65.0f, 35.0f, 40.0f);
    v->w = 0.0f;
}

// Both bits 2 and 3 must be set: 0xC gives 0x10, but 0x4 or 0x8 alone gives 0.
u32 AbilityBitsCheck(u32 word) { return (word & 0xCu) == 0xCu ? 0x10u : 0u; }

thing* ThingDtor(thing* t) {
    // The qualified call skips virtual dispatch, so just the thing part is destroyed, not a
    // derived class. The memory is not freed; the pointer is returned for the caller to deal with.
    if (t) t->thing::~thing();
    return t;
}

void GeomDestroyBase(Geom* g) {
    // Not virtual either, and the memory stays allocated.
    if (g) g->Geom::~Geom();
}

u32 RecordAnswerOne(const void*) { return 1; }
u32 RecordAnswer34(const void*) { return 34; }

void* RecordClearFirstByteAndFifthWord(void* rec) {
    if (!rec) return rec;
    static_cast<u8*>(rec)[0] = 0;
    u32 zero = 0;
    // Offset 16 is the fifth 32-bit word, so the record needs at least 20 bytes. Bytes 1 to 15 are
    // kept, and memcpy avoids any demand on alignment.
    std::memcpy(static_cast<u8*>(rec) + 16, &zero, sizeof zero);
    return rec;
}

void* RecordSetFirstWord767(void* rec) {
    if (!rec) return rec;
    u32 v = 767;
    std::memcpy(rec, &v, sizeof v);
    return rec;
}

// The size comes before the pointer, the other way round from memset.
void* MemZero(u32 n, void* p) {
    if (p && n) std::memset(p, 0, n);
    return p;
}

void PhysPoolPushA(void* p) { Push(0, p); }
void PhysPoolPushB(void* p) { Push(1, p); }
void PhysPoolPushC(void* p) { Push(2, p); }

void ObjectPoolSet(VxFreeList* pool) { g_objectPool = pool; }

void CreaturePoolFree(void* p) {
    if (!p) return;
    // With no pool set the creature is not freed, just reported. The address is not checked
    // against the pool's slots here, so the caller must pass one that came from it.
    if (!g_creaturePool.pool) {
        VX_WARNING("creature %p freed with no creature pool", p);
        return;
    }
    VxFreeListFree(g_creaturePool.pool, p);
}

void ObjectPoolFree(void* p) {
    if (!p) return;
    // The object pool has to be set through ObjectPoolSet before the first object is freed, or its
    // slot is never given back.
    if (!g_objectPool) {
        VX_WARNING("object %p freed with no object pool", p);
        return;
    }
    VxFreeListFree(g_objectPool, p);
}
