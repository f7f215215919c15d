// damageeffects: a character type's damage-effects block, its line readers
// and what hits and low energy play (see damageeffects.h).
#include "game/world/records/damageeffects.h"

#include <cstring>

#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/shell/vfxremap.h"
#include "game/world/records/effectids.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

// The block that the line readers fill: the one allocated last, or the one given to
// DamageEffectsSetCurrent. It is not owned here, as its memory comes from the level heap.
DamageEffects* g_current = nullptr;
// Remap indices from 0 up to 174 count as VFX; this first value past them also serves as the index
// of a null name.
constexpr s32 kVfxNone = 175;
constexpr f32 kLowTimeDefault = 1.0f;
constexpr s32 kTimedBurst = 50;

// The next word of the line into buf, null at its end.
const char* Next(VxFPar* p, char* buf, int size) {
    // The result points into buf, so reading another word into the same buffer replaces the
    // earlier one.
    if (!p || !VxFParGetWord(p)) return nullptr;
    VxFParWordAnsi(p, buf, size);
    return buf;
}

// A null word matches nothing, so callers can pass the result of Next without a check of their
// own.
bool Is(const char* a, const char* b) { return a && VxStrICmp(a, b) == 0; }

// Stable insertion of the last element by key, lowest first.
template <typename T, typename Key>
void SortLast(T* items, s32 count, Key key) {
    // The items before the last must already be in order. Only a strictly lower key moves forward,
    // so equal keys keep the order they were added in: 0.3 added to 0.2, 0.5 gives 0.2, 0.3, 0.5.
    for (s32 i = count - 1; i > 0 && key(items[i]) < key(items[i - 1]); --i) {
        const T t = items[i];
        items[i] = items[i - 1];
        items[i - 1] = t;
    }
}

}  // namespace

// Tries the name as a VFX first and as a particle effect only if that fails, so a name in both
// tables is a VFX. The returned number does not tell which table it belongs to; callers needing
// that must take out, which may be null.
u32 EffectRefResolve(const char* name, EffectRef* out) {
    const s32 vfx = name ? VfxRemapIndex(name) : kVfxNone;
    EffectRef r{};
    if (vfx >= 0 && vfx < kVfxNone) {
        r.id = (u32)vfx;
        r.isVfx = 1;
    } else {
        r.id = name ? PfxFind(name) : PFX_NONE;
        r.isVfx = 0;
    }
    if (out) *out = r;
    return r.id;
}

int DamageEffectsVfxIndex(const char* name) { return (int)VfxRemapIndex(name); }
int DamageEffectsPfxIndex(const char* name) { return (int)PfxFind(name); }

// Adds the record and moves it to its place by rising Energy, the order FindLowEnergy depends on.
// A full list is left unchanged and gives false.
bool DamageEffects::AddLowEnergy(const LowEnergyEffect& record) {
    if (lowEnergyCount < 0 || lowEnergyCount >= DAMAGE_LOW_ENERGY_MOST) return false;
    lowEnergy[lowEnergyCount++] = record;
    SortLast(lowEnergy, lowEnergyCount, [](const LowEnergyEffect& e) { return e.Energy; });
    return true;
}

// Because the list rises, the first Energy above the fraction is the closest one: with 0.25 and
// 0.5, a fraction of 0.3 or of exactly 0.25 gives the 0.5 record, and 0.6 gives null. The pointer
// is into the list, whose records a later AddLowEnergy can shift.
const LowEnergyEffect* DamageEffects::FindLowEnergy(f32 fraction) const {
    for (s32 i = 0; i < lowEnergyCount && i < DAMAGE_LOW_ENERGY_MOST; ++i)
        if (lowEnergy[i].Energy > fraction) return &lowEnergy[i];
    return nullptr;
}

// A count of -1 stands for every node, since the model's node count is not known when the line is
// read. This turns it into the list 0, 1, 2 and so on; a list given by number, or one already
// expanded, stays as it is.
void DamageEffects::ExpandAllLocators(s32 nodeCount) {
    if (locatorCount != -1) return;
    locatorCount = 0;
    if (nodeCount > DAMAGE_LOCATORS_MOST) {
        VX_WARNING("damage locators: a model of %d nodes has room for %d", (int)nodeCount, DAMAGE_LOCATORS_MOST);
        nodeCount = DAMAGE_LOCATORS_MOST;
    }
    for (s32 i = 0; i < nodeCount; ++i) locators[locatorCount++] = i;
}

// While the count is still -1 this gives -1 for any index, so ExpandAllLocators has to come first.
s32 DamageEffects::GetLocator(s32 i) const { return i >= 0 && i < locatorCount ? locators[i] : -1; }

// Entries of both forms share one array in the order added, with a count for each form. Pick draws
// from those counts, so they must match the forms stored.
bool DamageEffects::AddEntry(const DamageEffectEntry& entry) {
    const s32 n = EntryCount();
    if (n < 0 || n >= DAMAGE_ENTRIES_MOST) return false;
    entries[n] = entry;
    (entry.form == DAMAGE_FORM_ROBOT ? robotCount : vehicleCount) += 1;
    return true;
}

bool DamageEffects::GetEntry(s32 i, DamageEffectEntry* out) const {
    if (i < 0 || i >= EntryCount() || !out) return false;
    *out = entries[i];
    return true;
}

f32 DamageEffects::GetPeriod(s32 i) const { return i >= 0 && i < EntryCount() ? entries[i].period : 0.0f; }

f32 DamageEffects::ScaleDuration(s32 i, f32 damage) const {
    return i >= 0 && i < EntryCount() ? damage * entries[i].durationScale : 0.0f;
}

// The product is cut toward zero: damage 7 with a scale of 0.5 gives 3.
s32 DamageEffects::ScaleAmount(s32 i, f32 damage) const {
    return i >= 0 && i < EntryCount() ? (s32)(damage * entries[i].amountScale) : 0;
}

// A pair whose entry is -1 is accepted and takes up room; Pick passes over it.
bool DamageEffects::AddLimit(const DamageLimitPair& pair) {
    if (limitCount < 0 || limitCount >= DAMAGE_LIMITS_MOST) return false;
    limits[limitCount++] = pair;
    SortLast(limits, limitCount, [](const DamageLimitPair& p) { return p.limit; });
    return true;
}

// The table and the number must both match, as the same number can occur among the VFX and the
// particle effects. A form of -1 accepts either form, and the first match wins.
s32 DamageEffects::FindEntry(const char* name, s32 form) const {
    EffectRef r;
    EffectRefResolve(name, &r);
    // A name of no effect finds nothing, not the entries of other unknown names.
    if (!r.isVfx && r.id == PFX_NONE) return -1;
    for (s32 i = 0; i < EntryCount(); ++i) {
        const DamageEffectEntry& e = entries[i];
        if (e.isVfx == r.isVfx && e.effect == r.id && (form == -1 || (s32)e.form == form)) return i;
    }
    return -1;
}

// Limits come first: from the highest down, the first one above the damage whose entry has the
// wanted form decides. With limits 10 and 50 for the same form, damage 5 gives the entry of 50. If
// none fits, one of the form's entries is drawn at random.
s32 DamageEffects::Pick(f32 damage, u8 form, s32 formCount) const {
    if (EntryCount() <= 0 || formCount <= 0) return -1;
    for (s32 i = limitCount - 1; i >= 0; --i) {
        const DamageLimitPair& p = limits[i];
        if (p.limit > damage && p.entry >= 0 && p.entry < EntryCount() && entries[p.entry].form == form) return p.entry;
    }
    s32 k = (s32)(VxRandFloat() * (f32)formCount);
    // Keeps the draw in range should the random number reach 1.
    if (k >= formCount) k = formCount - 1;
    // k counts down only on entries of the wanted form. With three of them, a random 0.7 gives k =
    // 2, the third one, wherever it lies in the array.
    for (s32 i = 0; i < EntryCount(); ++i)
        if (entries[i].form == form && k-- == 0) return i;
    return -1;
}

s32 DamageEffects::PickRobotEffect(f32 damage) const { return Pick(damage, DAMAGE_FORM_ROBOT, robotCount); }
s32 DamageEffects::PickVehicleEffect(f32 damage) const { return Pick(damage, DAMAGE_FORM_VEHICLE, vehicleCount); }

namespace {
// Both allocators hand over uncleared memory, so the block is zeroed here, which makes its lists
// empty. A failed allocation returns null and leaves the current block as it was.
DamageEffects* Made(void* m) {
    if (!m) return nullptr;
    std::memset(m, 0, sizeof(DamageEffects));
    g_current = static_cast<DamageEffects*>(m);
    return g_current;
}
}  // namespace

DamageEffects* AllocDamageEffects() { return Made(LevelHeapAllocUncleared(sizeof(DamageEffects))); }

DamageEffects* AllocDamageEffectsAt(u8** cursor, u8* end) {
    return Made(cursor ? LevelHeapAllocAt(cursor, end, sizeof(DamageEffects), false) : nullptr);
}

DamageEffects* DamageEffectsCurrent() { return g_current; }
// With null set, the line readers ignore their lines.
void DamageEffectsSetCurrent(DamageEffects* block) { g_current = block; }

void DamageEffectsReadLocator(VxFPar* p, void*) {
    DamageEffects* d = g_current;
    char w[VX_FPAR_WORD_SIZE];
    const char* word = Next(p, w, sizeof w);
    if (!d || !word) return;
    if (Is(word, "ALL")) {
        // This drops the locators listed so far, and later locator lines then have no effect.
        d->locatorCount = -1;
        return;
    }
    if (d->locatorCount < 0) return;  // every node already
    if (d->locatorCount >= DAMAGE_LOCATORS_MOST) {
        VX_WARNING("DAMAGELOCATOR %s: a character has room for %d locators", word, DAMAGE_LOCATORS_MOST);
        return;
    }
    d->locators[d->locatorCount++] = VxAtoI(word);
}

// Handles two kinds of line, told apart by the first word. A DamageLimit line looks its effect up
// among the entries already added, so it has to follow the Effect line it refers to.
void DamageEffectsReadEffect(VxFPar* p, void*) {
    DamageEffects* d = g_current;
    char w[VX_FPAR_WORD_SIZE], name[VX_FPAR_WORD_SIZE];
    const char* first = Next(p, w, sizeof w);
    if (!d || !first || first[0] == ';') return;
    if (Is(first, "Effect")) {
        if (!Next(p, name, sizeof name)) return;
        DamageEffectEntry e{};
        EffectRef r;
        EffectRefResolve(name, &r);
        e.effect = r.id;
        e.isVfx = r.isVfx;
        e.period = VxFParGetFloat(p);
        // Read and kept although unused, because the two scales come after it on the line.
        e.unused = VxFParGetFloat(p);
        e.durationScale = VxFParGetFloat(p);
        e.amountScale = VxFParGetFloat(p);
        const char* form = Next(p, w, sizeof w);
        // Anything but "Vehicle", even a missing word, makes a robot entry.
        e.form = Is(form, "Vehicle") ? DAMAGE_FORM_VEHICLE : DAMAGE_FORM_ROBOT;
        if (!d->AddEntry(e)) VX_WARNING("DAMAGEEFFECT Effect %s: a character has room for %d", name, DAMAGE_ENTRIES_MOST);
    } else if (Is(first, "DamageLimit")) {
        const char* formWord = Next(p, w, sizeof w);
        // Without a known form word the limit may refer to an entry of either form.
        const s32 form = Is(formWord, "Robot") ? 1 : Is(formWord, "Vehicle") ? 0 : -1;
        DamageLimitPair pair{};
        pair.limit = VxFParGetFloat(p);
        pair.entry = Next(p, name, sizeof name) ? d->FindEntry(name, form) : -1;
        if (!d->AddLimit(pair)) VX_WARNING("DAMAGEEFFECT DamageLimit: a character has room for %d", DAMAGE_LIMITS_MOST);
    }
}

// Takes keyword and value pairs in any order until the line ends or a word starts with a
// semicolon; unknown words are skipped. The record is added even when no Effect was given, with
// PFX_NONE as its effect.
void DamageEffectsReadLowEnergy(VxFPar* p, void*) {
    DamageEffects* d = g_current;
    if (!d) return;
    LowEnergyEffect e{};
    e.effect = PFX_NONE;
    e.HighTime = e.LowTime = kLowTimeDefault;
    char w[VX_FPAR_WORD_SIZE], name[VX_FPAR_WORD_SIZE];
    while (const char* word = Next(p, w, sizeof w)) {
        if (word[0] == ';') break;
        if (Is(word, "Energy"))
            e.Energy = VxFParGetFloat(p);
        else if (Is(word, "HighTime"))
            e.HighTime = VxFParGetFloat(p);
        else if (Is(word, "LowTime"))
            e.LowTime = VxFParGetFloat(p);
        else if (Is(word, "Effect") && Next(p, name, sizeof name)) {
            EffectRef r;
            EffectRefResolve(name, &r);
            e.effect = r.id;
            e.isVfx = r.isVfx;
        }
    }
    if (!d->AddLowEnergy(e)) VX_WARNING("LOWENERGYEFFECT: a character has room for %d", DAMAGE_LOW_ENERGY_MOST);
}

s32 DamageEffectPlay(const EffectRef& effect, const VuVec& position) {
    if (effect.isVfx)
        return VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), (s32)effect.id, &position);
    // The range check has to come first, as the id indexes the table in the checks after it.
    if (effect.id >= PFX_COUNT || g_pfxTable[effect.id].handle < 0 || g_pfxTable[effect.id].part) return -1;
    // Emitting may leave the handle untouched; starting from the no-handle value lets that case be
    // returned as -1.
    u32 handle = VX_PARTICLE_NO_HANDLE;
    VxParticleEmit(&handle, g_pfxTable[effect.id].handle, &position, 1);
    return handle == VX_PARTICLE_NO_HANDLE ? -1 : (s32)handle;
}

// Only a VFX can give a handle back. A particle effect is started as a timed burst and the result
// is -1 whether or not it played, so -1 does not mean failure here.
s32 LowEnergyEffectPlay(const LowEnergyEffect& record, const VuVec& position) {
    if (record.isVfx)
        return VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), (s32)record.effect, &position);
    if (record.effect < PFX_COUNT && g_pfxTable[record.effect].handle >= 0 && !g_pfxTable[record.effect].part)
        VxParticleAddEffectTimed(g_pfxTable[record.effect].handle, &position, kTimedBurst, 0, 0);
    return -1;
}
