// PART types, sets and emitters: the tables and the operations game code,
// the VFX player, the file loader and the editor call on them.
//
// Set-up clears everything; the general list loads into set 0, a level list
// into the first free set of 1..7, and the module's level set follows the
// last level list loaded (emitters made at run time belong to it). Scaled
// variants of a type are made on demand in free type slots and collected
// by the per-frame pass 5 s after their last emission (state/partemitters).
// Every operation checks its index and does nothing or answers -1.
#include "game/world/records/parttypes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "vx2api/vxmath/vxrand.h"

PartSystem g_parts;
u8 GlobalEffectSwitch[PART_SWITCHES];

namespace {

constexpr u32 kSeed = 0x5C0999;
constexpr int kLeapfrogMost = 64;  // a schedule with no length cannot run away

// Set 0, the general list, counts as valid here, so callers that mean level sets only must test
// for that themselves.
bool SetValid(s32 set) { return set >= 0 && set < PART_SETS; }

// Compares at most 16 characters, because a name that fills its field has no closing NUL.
int NameEquals(const char* a, const char* b, bool caseBlind) {
    return caseBlind ? strncasecmp(a, b, PART_NAME_SIZE) == 0 : std::strncmp(a, b, PART_NAME_SIZE) == 0;
}

// Counts afresh from the names instead of adjusting a counter, so the total stays right however
// many slots the caller has just cleared or filled.
void RecountTypes() {
    s32 n = 0;
    for (const PartType& t : g_parts.types) n += t.name[0] ? 1 : 0;
    g_parts.typesInUse = n;
}

// Seconds between emissions: a rate of 4 gives 0.25. A rate of 0 or less gives 0, which
// PartEmitterResetTiming tests for before it divides by the interval.
f32 Interval(const PartType& t) { return t.emitsPerSecond > 0.0f ? 1.0f / t.emitsPerSecond : 0.0f; }

}  // namespace

// Zero is a usable index, so the index fields need their own empty values after the memset. A
// variantScale of exactly 1 marks a type that is not a scaled copy, and PartTypeScaled relies on
// that.
void PartTypeClear(PartType* t) {
    std::memset(t, 0, sizeof *t);
    for (int m = 0; m < PART_MODELS; ++m) {
        t->modelIndex[m] = PART_MODEL_EMPTY;
        t->modelScene[m] = PART_SCENE_UNSET;
    }
    t->trail1 = t->trail2 = t->emitterDebris = t->impactDebris = t->impactPart = t->dieDebris = -1;
    for (s32& s : t->sounds) s = -1;
    t->variantScale = 1.0f;
    t->baseType = -1;
}

// The memset alone would leave every emitter live with type 0 and every scene pair claimed by set
// 0, hence the loops after it. GlobalEffectSwitch lies outside g_parts and keeps its values.
void PartTablesClear() {
    std::memset(&g_parts, 0, sizeof g_parts);
    for (PartType& t : g_parts.types) PartTypeClear(&t);
    for (PartEmitter& e : g_parts.emitters) e.type = -1;
    for (PartSceneSlot& s : g_parts.scenes) s = {-1, nullptr};
    g_parts.seed = kSeed;
    g_parts.levelSet = 1;
}

// All draws advance the one seed in g_parts, so adding or removing a call changes the values that
// later callers get.
f32 PartRandom() { return VxRandFloatSeed(&g_parts.seed); }

// Stricter than PartTypeGet, which asks only for a name: a named type whose first model slot is
// empty can be fetched and edited, but not emitted or scaled.
int PartTypeInUse(s32 i) {
    return i >= 0 && i < PART_TYPES && g_parts.types[i].name[0] && g_parts.types[i].modelIndex[0] != PART_MODEL_EMPTY;
}

int PartTypeHasSounds(const PartType* t) {
    for (int s = 0; t && s < PART_SOUNDS; ++s)
        if (t->sounds[s] >= 0 && t->soundControl[s] != PART_SOUND_OFF) return 1;
    return 0;
}

// A model that was named but not found still counts, since only the empty and NULL markers are
// left out. Call this again after changing modelIndex.
void PartTypeCountModels(PartType* t) {
    u8 n = 0;
    for (u16 m : t->modelIndex) n += (m != PART_MODEL_EMPTY && m != PART_MODEL_NULL) ? 1 : 0;
    t->modelCount = n;
}

// Works in place and accumulates: two calls with 2 give a factor of 4. Times, rates and lifetimes
// are left as they are.
void PartTypeScaleLengths(PartType* t, f32 s) {
    t->instanceScale *= s;
    t->debrisScale *= s;
    t->emitterVelocity *= s;
    t->gravity *= s;
    for (int k = 0; k < 3; ++k) t->randomStart[k] *= s, t->randomEmit[k] *= s;
    t->cutoffRadius *= s;
}

void PartTypeFree(s32 index) {
    if (index < 0 || index >= PART_TYPES) return;
    // Emitters go first, while their type index still means this type; left alive, they would
    // throw whatever type is next loaded into the slot.
    for (s32 e = 0; e < PART_EMITTERS; ++e)
        if (g_parts.emitters[e].type == index) PartEmitterRemove(e);
    PartTypeClear(&g_parts.types[index]);
    RecountTypes();
}

// Searches all sets and ignores case; when several sets hold the name, the lowest slot wins.
s32 PartTypeFind(const char* name) {
    if (!name || !*name) return -1;
    for (s32 i = 0; i < PART_TYPES; ++i)
        if (g_parts.types[i].name[0] && NameEquals(g_parts.types[i].name, name, true)) return i;
    return -1;
}

// A level set is searched first, ignoring case, so its types hide general ones of the same name.
// The fallback to set 0 is case-sensitive: "rock" finds "Rock" in a level set but not in the
// general list. Set 0 or an invalid set goes straight to the fallback.
s32 PartTypeFindInSet(const char* name, s32 set) {
    if (!name || !*name) return -1;
    if (set >= 1 && set < PART_SETS)
        for (s32 i = 0; i < PART_TYPES; ++i) {
            const PartType& t = g_parts.types[i];
            if (t.name[0] && t.set == set && NameEquals(t.name, name, true)) return i;
        }
    for (s32 i = 0; i < PART_TYPES; ++i) {
        const PartType& t = g_parts.types[i];
        if (t.name[0] && t.set == 0 && NameEquals(t.name, name, false)) return i;
    }
    return -1;
}

s32 PartTypeCapacity() { return PART_TYPES; }

PartType* PartTypeGet(s32 i) { return i >= 0 && i < PART_TYPES && g_parts.types[i].name[0] ? &g_parts.types[i] : nullptr; }

// PartRandom stays below 1, so this is a bound that a drawn window does not go past: onTime 2 with
// randomOnTime 1 gives 3.
f32 PartTypeMaxOnTime(s32 i) {
    const PartType* t = PartTypeGet(i);
    return t ? t->onTime + t->randomOnTime : 0.0f;
}

f32 PartTypeMaxOffTime(s32 i) {
    const PartType* t = PartTypeGet(i);
    return t ? t->offTime + t->randomOffTime : 0.0f;
}

// Finds or makes a copy of a type at a scale that is measured against the base type, even when the
// index passed in is itself a variant. Type 0 is refused. The result can be the base, an existing
// variant or a new one, so callers must use the returned index.
s32 PartTypeScaled(s32 t, f32 s) {
    if (t < 1 || t >= PART_TYPES || !PartTypeInUse(t)) return -1;
    if (g_parts.types[t].variantScale != 1.0f) {
        t = g_parts.types[t].baseType;
        // PartTypeFree does not touch the variants of the type it frees, so the base may be gone
        // by now.
        if (!PartTypeInUse(t)) return -1;
    }
    if (s == 1.0f) return t;
    // Written as a negated test so that NaN also ends up at 0.01.
    if (!(s >= 0.01f)) s = 0.01f;
    s32 best = t;
    // The base competes as a variant of scale 1. A request for 2 has error 1 and gets the base; a
    // request for 3 has error 2 and makes a variant; a later request for 4 finds that one with
    // |4/3 - 1| = 0.33 and reuses it.
    f32 error = std::fabs(s - 1.0f);
    for (s32 i = 0; i < PART_TYPES; ++i) {
        const PartType& v = g_parts.types[i];
        if (i == t || !PartTypeInUse(i) || v.baseType != t || v.variantScale == 1.0f) continue;
        const f32 e = std::fabs(s / v.variantScale - 1.0f);
        if (e < error) best = i, error = e;
    }
    if (error < 1.1f) return best;
    for (s32 i = 0; i < PART_TYPES; ++i) {
        if (g_parts.types[i].name[0]) continue;
        PartType& v = g_parts.types[i];
        const PartType& b = g_parts.types[t];
        // Copies from the base, not from the nearest variant, so the factor is applied once. The
        // copy also takes over the set, which lets PartSetUnload clear variants together with
        // their base.
        v = b;
        PartTypeScaleLengths(&v, s);
        v.variantScale = s;
        v.baseType = t;
        // The copied stamp is the base's and may be old; stamping the variant now gives it the
        // full idle time before collection.
        v.lastEmission = g_parts.clock;
        char name[PART_NAME_SIZE + 8];
        // Twelve characters of the base name and three digits of the slot make 15, which leaves
        // room for the NUL. The slot number keeps variants of one base apart.
        std::snprintf(name, sizeof name, "%.12s%03d", b.name, (int)i);
        std::memset(v.name, 0, sizeof v.name);
        std::memcpy(v.name, name, std::strlen(name) < (size_t)PART_NAME_SIZE ? std::strlen(name) : PART_NAME_SIZE);
        RecountTypes();
        return i;
    }
    return -1;
}

s32 PartSceneSlotAdd(s32 set, VxScene* scene) {
    // An existing pair is reused, so adding the same set and scene again does not use up slots.
    for (s32 i = 0; i < PART_SCENE_SLOTS; ++i) {
        PartSceneSlot& p = g_parts.scenes[i];
        if (p.set == set && p.scene == scene) return i;
    }
    for (s32 i = 0; i < PART_SCENE_SLOTS; ++i) {
        PartSceneSlot& p = g_parts.scenes[i];
        if (p.scene || p.set != -1) continue;
        p = {set, scene};
        return i;
    }
    return -1;
}

PartEmitter* PartEmitterGet(s32 i) {
    return i >= 0 && i < PART_EMITTERS && g_parts.emitters[i].type >= 0 ? &g_parts.emitters[i] : nullptr;
}

// Puts an emitter on its schedule at the current clock. With fixed times the windows are computed
// from clock 0, so emitters of one type and offset run in step whenever they were made. With
// random times, or no period, a window simply opens now.
void PartEmitterResetTiming(PartEmitter* e, f32 offset) {
    if (!e || e->type < 0 || e->type >= PART_TYPES) return;
    const PartType& t = g_parts.types[e->type];
    const f32 clock = g_parts.clock, interval = Interval(t), period = t.onTime + t.offTime;
    if (t.randomOnTime == 0.0f && t.randomOffTime == 0.0f && period > 0.0f) {
        e->windowStart = period * std::trunc(clock / period) + offset;
        e->windowEnd = e->windowStart + t.onTime;
        // The two ends leapfrog until one lies at or ahead of the clock. With 2 s on, 3 s off and
        // clock 13, the window 10 to 12 has passed, so the start moves to 15 and the end stays at
        // 12: a start beyond the end means the emitter is in its off time.
        for (int n = 0; n < kLeapfrogMost && clock > e->windowStart && clock > e->windowEnd; ++n) {
            if (e->windowStart < e->windowEnd) e->windowStart = e->windowEnd + t.offTime;
            else e->windowEnd = e->windowStart + t.onTime;
        }
    } else {
        e->windowStart = clock;
        e->windowEnd = clock + PartRandom() * t.randomOnTime + t.onTime;
    }
    if (interval <= 0.0f) e->lastEmission = e->windowStart;
    else if (e->windowEnd < clock) e->lastEmission = e->windowStart - interval;
    else e->lastEmission = interval * std::trunc(clock / interval);
    e->processTime = clock;
}

// Takes the first free slot and puts the emitter into the current level set. burstsLeft stays 0,
// so it runs until removed; PartStartEmitter sets a limit afterwards.
s32 PartEmitterCreate(s32 type, const VxVec* position) {
    if (g_parts.emittersLive >= PART_EMITTERS || !PartTypeInUse(type)) return -1;
    for (s32 i = 0; i < PART_EMITTERS; ++i) {
        PartEmitter& e = g_parts.emitters[i];
        if (e.type >= 0) continue;
        const PartType& t = g_parts.types[type];
        e = PartEmitter{};
        if (position) e.position[0] = position->x, e.position[1] = position->y, e.position[2] = position->z;
        // Must be set before PartEmitterResetTiming, which reads the schedule through it.
        e.type = type;
        std::memcpy(e.typeName, t.name, PART_NAME_SIZE);
        const s32 set = SetValid(g_parts.levelSet) ? g_parts.levelSet : 1;
        e.set = (u8)set;
        e.state = PART_EMITTER_ON;
        e.cameraDistance = PART_FAR_CAMERA;
        // Run-time emitters play their type's sounds like placed ones.
        e.hasSounds = (u8)PartTypeHasSounds(&t);
        ++g_parts.emittersLive;
        PartEmitterResetTiming(&e, 0.0f);
        g_parts.sets[set].loaded = g_parts.sets[set].active = 1;
        g_parts.scenes[1] = {set, g_parts.worldScene};
        return i;
    }
    return -1;
}

// Replaces the schedule that PartEmitterCreate worked out: the window opens now, and the last
// emission is put one interval back so the first is due at once.
s32 PartStartEmitter(s32 type, const VxVec* position, u32 bursts) {
    if (type < 0 || type >= PART_TYPES || !PartTypeInUse(type)) return -1;
    const s32 i = PartEmitterCreate(type, position);
    if (i < 0) return -1;
    PartEmitter& e = g_parts.emitters[i];
    const PartType& t = g_parts.types[type];
    const f32 clock = g_parts.clock;
    e.burstsLeft = bursts;
    e.windowStart = clock;
    e.windowEnd = clock + t.onTime + PartRandom() * t.randomOnTime;
    e.lastEmission = clock - Interval(t);
    return i;
}

s32 PartStartScaledEmitter(s32 type, const VxVec* position, u32 bursts, f32 scale) {
    const s32 variant = PartTypeScaled(type, scale);
    return variant < 0 ? -1 : PartStartEmitter(variant, position, bursts);
}

// PartEmitterGet rejects free slots, so removing an emitter twice does not lower the live count
// twice.
void PartEmitterRemove(s32 i) {
    PartEmitter* e = PartEmitterGet(i);
    if (!e) return;
    e->type = -1;
    --g_parts.emittersLive;
}

void PartEmitterSetPosition(s32 i, f32 x, f32 y, f32 z) {
    if (PartEmitter* e = PartEmitterGet(i)) e->position[0] = x, e->position[1] = y, e->position[2] = z;
}

void PartEmitterSetRotation(s32 i, u16 aboutZ, u16 aboutY, u16 aboutX) {
    if (PartEmitter* e = PartEmitterGet(i)) e->rotation[0] = aboutZ, e->rotation[1] = aboutY, e->rotation[2] = aboutX;
}

// Camera distances from before are discarded; the emitters start out far away, as new ones do.
void PartSetEnable(s32 set) {
    if (!SetValid(set)) return;
    g_parts.sets[set].active = 1;
    for (PartEmitter& e : g_parts.emitters)
        if (e.type >= 0 && e.set == set) e.cameraDistance = PART_FAR_CAMERA;
}

// Types and emitters stay in their slots, so PartSetEnable can resume the set; PartSetUnload is
// what frees them.
void PartSetDisable(s32 set) {
    if (SetValid(set)) g_parts.sets[set].active = 0;
}

void PartSetUnload(s32 set) {
    if (!SetValid(set)) return;
    g_parts.sets[set].active = 0;
    // Removal goes through PartEmitterRemove to keep emittersLive in step with the slots.
    for (s32 i = 0; i < PART_EMITTERS; ++i)
        if (g_parts.emitters[i].type >= 0 && g_parts.emitters[i].set == set) PartEmitterRemove(i);
    for (PartType& t : g_parts.types)
        if (t.name[0] && t.set == set) PartTypeClear(&t);
    for (PartSceneSlot& p : g_parts.scenes)
        if (p.set == set) p = {-1, nullptr};
    g_parts.sets[set].loaded = 0;
    RecountTypes();
}
