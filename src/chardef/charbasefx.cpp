// The optional handler sets "SFX", "PTL" and "VFX".
//
// Each is a handler set whose init registers its point-of-interest data
// handler. The parse functions take their data from the allocator of tag 28
// and resolve the named sound, effect or sequence when the line is read.
// Each set keeps per-instance slots, one per (effect, POI) pair, in the
// instance's handler-set data: an attached or looping effect claims a slot
// the first time it runs and refreshes it at every later run; at each
// instance update a slot that was not refreshed since the last one is freed
// (its emitter left to fade, its sequence stopped).
#include "chardef/charbasefx.h"

#include <cstring>

#include "chardef/charbaseinstance.h"
#include "chardef/charbaseint.h"
#include "pc/audio.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

using namespace charbase;

namespace {

// Effect names are looked up through these hooks while a set is parsed, so they must be filled
// before parsing; a missing find hook leaves the index at -1.
CharEffectHooks g_fx;

// Slot state. An all-zero flags byte means a free slot, which is what the zeroed instance data
// starts as.
constexpr u8 kInUse = 0x1;
constexpr u8 kTouched = 0x2;
// Copied from ONCE when a slot is claimed. For PTL it selects particleEmit over particleStart; for
// VFX it keeps a running sequence at the matrix it started with.
constexpr u8 kOneShot = 0x4;

// Options of a parsed line, kept in EffectData::flags; they are separate from the slot bits above
// although the values overlap.
constexpr u8 kAttached = 0x1;
constexpr u8 kLooping = 0x2;
constexpr u8 kOnce = 0x4;
constexpr u8 kUpright = 0x8;

struct SfxSlot {
    f32 position[3];
    s16 sound;
    u8 key;
    u8 flags;
};
static_assert(sizeof(SfxSlot) == 16, "SFX slot layout");

struct PtlSlot {
    s32 handle;
    s16 effect;
    u8 key;
    u8 flags;
};
static_assert(sizeof(PtlSlot) == 8, "PTL slot layout");

struct VfxSlot {
    VuMtx matrix;
    s32 handle;
    s16 sequence;
    u8 key;
    u8 flags;
};
static_assert(sizeof(VfxSlot) == 72, "VFX slot layout");

// What a parsed line leaves in ActivePoi::data for the run handler to read back.
struct EffectData {
    s32 index;  // sound, effect type or sequence; -1 unknown
    u16 count;
    u8 flags;
};

// Each init stores its set's index here because the captureless run handlers have no other way to
// find their slots through charbaseInstanceData.
int g_sfxSet = -1, g_ptlSet = -1, g_vfxSet = -1;

// Starts with index -1 and count 1, so a line without a usable name does nothing when run. With no
// allocator, or when it fails, the POI's data becomes 0 and the run handlers return early.
EffectData* NewData(ActivePoi* a) {
    const State& s = S();
    EffectData* d = s.poiAlloc ? static_cast<EffectData*>(s.poiAlloc(sizeof(EffectData), 4)) : nullptr;
    if (d) {
        std::memset(d, 0, sizeof *d);
        d->index = -1;
        d->count = 1;
    }
    if (a) a->data = (uintptr_t)d;
    return d;
}

// Returns null at the end of the words, on an empty word or on one that starts with a semicolon,
// so the rest of such a line is ignored.
const char* NextWord(VxFPar* p, char* out, int size) {
    if (!VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, out, size);
    return out[0] && out[0] != ';' ? out : nullptr;
}

// The locator in world space (identity orientation for a null locator).
VuMtx WorldOf(const AnimInstance* in, const VuMtx* locator) {
    VuMtx m;
    // The locator is relative to the instance, so it is combined with the instance matrix. Without
    // a locator the effect takes the instance matrix as it is, orientation included.
    if (locator) VxMtxMulD3DX(&m, locator, &in->matrix);
    else m = in->matrix;
    return m;
}

bool Matches(const SfxSlot& s, s16 i) { return s.sound == i; }
bool Matches(const PtlSlot& s, s16 i) { return s.effect == i; }
bool Matches(const VfxSlot& s, s16 i) { return s.sequence == i; }

// The slot of (effect, POI key), else the first free one, else null.
template <typename Slot>
Slot* Claim(Slot* slots, int n, s16 index, u8 key) {
    // Covers charbaseInstanceData returning null for an index that is out of range.
    if (!slots) return nullptr;
    Slot* free = nullptr;
    for (int i = 0; i < n; ++i) {
        Slot& s = slots[i];
        // The scan goes on past a free slot, since the pair may sit further along: with slot 0
        // free and the pair in slot 2, slot 2 is returned. Stopping early would start the effect
        // twice.
        if ((s.flags & kInUse) && s.key == key && Matches(s, index)) return &s;
        if (!(s.flags & kInUse) && !free) free = &s;
    }
    return free;
}

// ---- SFX
void SfxInit(int index, u8**, u8*) {
    g_sfxSet = index;
    charbaseAddHandlerSet("SFX", [](VxFPar* p, ActivePoi* a) {
        char w[VX_FPAR_WORD_SIZE];
        EffectData* d = NewData(a);
        if (d && NextWord(p, w, sizeof w)) d->index = AudioFindSound(w);
    }, [](AnimInstance* in, const VuMtx* locator, uintptr_t, ActivePoi* a) {
        const EffectData* d = reinterpret_cast<const EffectData*>(a->data);
        // Unlike the particle and VFX handlers, this one plays nothing without a locator.
        if (!d || d->index < 0 || !locator) return;
        VxVec at = {locator->m[12], locator->m[13], locator->m[14]};
        VxVecMtxTransform(&at, &at, &in->matrix);
        const f32 position[3] = {at.x, at.y, at.z};
        // A sound that does not loop needs no tracking, so it plays at once and claims no slot.
        if (!AudioIsLooped(d->index)) {
            AudioPlayAt(d->index, position);
            return;
        }
        // There is one slot per instance. While it holds one sound and POI pair, a different
        // looping pair gets null and is skipped until the slot is freed.
        SfxSlot* s = Claim(static_cast<SfxSlot*>(charbaseInstanceData(in, g_sfxSet)), 1, (s16)d->index, (u8)a->poi);
        if (!s) return;
        s->sound = (s16)d->index;
        s->key = (u8)a->poi;
        s->flags |= kInUse | kTouched;
        std::memcpy(s->position, position, sizeof position);
        AudioPlayAt(s->sound, s->position);
    });
}

void SfxUpdate(AnimInstance*, void* data) {
    SfxSlot* s = static_cast<SfxSlot*>(data);
    // A slot touched since the last update only loses its mark here. If no run sets the mark
    // again, the next update frees the slot.
    if (!(s->flags & kTouched)) s->flags = 0;
    s->flags &= (u8)~kTouched;
}

// ---- PTL
void PtlInit(int index, u8**, u8*) {
    g_ptlSet = index;
    charbaseAddHandlerSet("PTL", [](VxFPar* p, ActivePoi* a) {
        char w[VX_FPAR_WORD_SIZE];
        EffectData* d = NewData(a);
        if (!d) return;
        // Options and name may come in any order. A word that is no option is taken as the effect
        // name, and the last such word wins.
        while (NextWord(p, w, sizeof w)) {
            if (VxStrICmp(w, "ATTACHED") == 0) d->flags |= kAttached;
            else if (VxStrICmp(w, "LOOPING") == 0) d->flags |= kLooping;
            else if (VxStrICmp(w, "ONCE") == 0) d->flags |= kOnce;
            else if (VxStrICmp(w, "COUNT") == 0) d->count = (u16)VxFParGetInt(p);
            else d->index = g_fx.particleFind ? g_fx.particleFind(w) : -1;
        }
    }, [](AnimInstance* in, const VuMtx* locator, uintptr_t, ActivePoi* a) {
        const EffectData* d = reinterpret_cast<const EffectData*>(a->data);
        if (!d || d->index < 0) return;
        const VuMtx m = WorldOf(in, locator);
        if (!(d->flags & kAttached)) {
            // The handle is local and dropped on return, so an unattached emitter is never moved
            // or faded from here.
            s32 handle = -1;
            if (d->flags & (kOnce | kLooping)) {
                // ONCE overrides COUNT: with COUNT 5, ONCE emits 1 and LOOPING alone emits 5. With
                // neither option the count goes to particleAddTimed.
                if (g_fx.particleEmit) g_fx.particleEmit(d->index, &handle, (d->flags & kOnce) ? 1 : d->count, &m);
            } else if (g_fx.particleAddTimed) {
                g_fx.particleAddTimed(d->index, &m, d->count);
            }
            return;
        }
        PtlSlot* slots = static_cast<PtlSlot*>(charbaseInstanceData(in, g_ptlSet));
        PtlSlot* s = Claim(slots, CB_PTL_SLOTS, (s16)d->index, (u8)a->poi);
        if (!s) return;
        // A newly claimed slot must not keep an old handle, or the code below would move an
        // emitter instead of starting one.
        if (!(s->flags & kInUse)) s->handle = -1;
        s->effect = (s16)d->index;
        s->key = (u8)a->poi;
        s->flags |= kInUse | kTouched | ((d->flags & kOnce) ? kOneShot : 0);
        // The handle stays negative if the hook is null or starts nothing, so the start is tried
        // again at the next run.
        if (s->handle < 0) {
            if (s->flags & kOneShot) {
                if (g_fx.particleEmit) g_fx.particleEmit(s->effect, &s->handle, -1, &m);
            } else if (g_fx.particleStart) {
                g_fx.particleStart(&s->handle, s->effect, m.m[12], m.m[13], m.m[14]);
            }
        } else if (g_fx.particleMove) {
            g_fx.particleMove(s->handle, &m);
        }
    });
}

// Zeroed memory would read as handle 0, which counts as a live emitter here, so the slots are
// reset to -1.
void PtlCreate(AnimInstance*, void* data) {
    PtlSlot* s = static_cast<PtlSlot*>(data);
    for (int i = 0; i < CB_PTL_SLOTS; ++i) s[i] = {-1, -1, 0, 0};
}

// The fade hook is called only for a handle that was really given out; the slot is reset either
// way and can be claimed again.
void PtlFree(PtlSlot* s) {
    if (s->handle >= 0 && g_fx.particleReleaseFade) g_fx.particleReleaseFade(&s->handle);
    *s = {-1, -1, 0, 0};
}

// Runs when the instance is released, before its memory goes back to the pool, so emitters still
// attached are left to fade.
void PtlRelease(AnimInstance*, void* data) {
    PtlSlot* s = static_cast<PtlSlot*>(data);
    for (int i = 0; i < CB_PTL_SLOTS; ++i)
        if (s[i].flags & kInUse) PtlFree(&s[i]);
}

void PtlUpdate(AnimInstance*, void* data) {
    PtlSlot* s = static_cast<PtlSlot*>(data);
    for (int i = 0; i < CB_PTL_SLOTS; ++i) {
        if ((s[i].flags & kInUse) && !(s[i].flags & kTouched)) PtlFree(&s[i]);
        s[i].flags &= (u8)~kTouched;
    }
}

// ---- VFX
void VfxInit(int index, u8**, u8*) {
    g_vfxSet = index;
    charbaseAddHandlerSet("VFX", [](VxFPar* p, ActivePoi* a) {
        char w[VX_FPAR_WORD_SIZE];
        EffectData* d = NewData(a);
        if (!d) return;
        while (NextWord(p, w, sizeof w)) {
            if (VxStrICmp(w, "ATTACHED") == 0) d->flags |= kAttached;
            else if (VxStrICmp(w, "ONCE") == 0) d->flags |= kOnce;
            else if (VxStrICmp(w, "UPRIGHT") == 0) d->flags |= kUpright;
            else d->index = g_fx.vfxFind ? g_fx.vfxFind(w) : -1;
        }
    }, [](AnimInstance* in, const VuMtx* locator, uintptr_t, ActivePoi* a) {
        const EffectData* d = reinterpret_cast<const EffectData*>(a->data);
        if (!d || d->index < 0) return;
        VuMtx m = WorldOf(in, locator);
        if (d->flags & kUpright) {
            const VxVec at = {m.m[12], m.m[13], m.m[14]};
            VxMtxSetTranslation(&m, &at);
        }
        // An unattached sequence is played anew at every run and its returned slot number is not
        // kept.
        if (!(d->flags & kAttached)) {
            if (g_fx.vfxPlay) g_fx.vfxPlay(d->index, &m);
            return;
        }
        VfxSlot* s = Claim(static_cast<VfxSlot*>(charbaseInstanceData(in, g_vfxSet)), CB_VFX_SLOTS, (s16)d->index,
                           (u8)a->poi);
        if (!s) return;
        // VFX has no create callback, so a zeroed slot still reads as handle 0 and must be set to
        // -1 before the test below.
        if (!(s->flags & kInUse)) s->handle = -1;
        s->sequence = (s16)d->index;
        s->key = (u8)a->poi;
        s->flags |= kInUse | kTouched | ((d->flags & kOnce) ? kOneShot : 0);
        s->matrix = m;
        // The sequence is played only while no handle is held; later runs just pass on the new
        // matrix, and not even that for ONCE.
        if (s->handle < 0) s->handle = g_fx.vfxPlay ? g_fx.vfxPlay(s->sequence, &m) : -1;
        else if (!(s->flags & kOneShot) && g_fx.vfxSetMatrix) g_fx.vfxSetMatrix(s->handle, &m);
    });
}

void VfxUpdate(AnimInstance*, void* data) {
    VfxSlot* s = static_cast<VfxSlot*>(data);
    for (int i = 0; i < CB_VFX_SLOTS; ++i) {
        if ((s[i].flags & kInUse) && !(s[i].flags & kTouched)) {
            // The stop call must come before the handle is overwritten, as the slot holds the only
            // copy of it.
            if (s[i].handle >= 0 && g_fx.vfxStop) g_fx.vfxStop(s[i].handle);
            s[i].handle = -1;
            s[i].flags = 0;
        }
        s[i].flags &= (u8)~kTouched;
    }
}

// The size is the per-instance data reserved for the set. Null callbacks are skipped by the
// instance code, and SFX and VFX can do without create because the data is zeroed on creation.
const CharHandlerSet kSfx = {"SFX", sizeof(SfxSlot), 3, SfxInit, nullptr, nullptr, SfxUpdate, 0, 0};
const CharHandlerSet kPtl = {"PTL", sizeof(PtlSlot) * CB_PTL_SLOTS, 3, PtlInit, PtlCreate, PtlRelease, PtlUpdate, 0, 0};
const CharHandlerSet kVfx = {"VFX", sizeof(VfxSlot) * CB_VFX_SLOTS, 15, VfxInit, nullptr, nullptr, VfxUpdate, 0, 0};

}  // namespace

// The table is copied, so the caller's struct need not outlive the call.
void charbaseSetEffectHooks(const CharEffectHooks* hooks) {
    if (hooks) g_fx = *hooks;
    else g_fx = CharEffectHooks{};
}

const CharHandlerSet* charbaseSfxHandlerSet() { return &kSfx; }
const CharHandlerSet* charbasePtlHandlerSet() { return &kPtl; }
const CharHandlerSet* charbaseVfxHandlerSet() { return &kVfx; }
