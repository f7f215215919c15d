// Particle effect types.
//
// An effect type is a fixed record (VxParticleType) in one of 160 slots; the
// pointer table VxParticleTypes names the published ones, and slot 0 always
// holds the built-in template "null", which is never loaded, saved, listed or
// found. Every type belongs to one of eight effect sets (0 general, 1
// character, 2 to 7 level lists); a look-up sees only types of enabled sets.
//
// A scaled variant is a copy of a type with its sizes, speeds and gravity
// multiplied, made on demand in a free slot and named after its base (its
// first 12 characters and the slot number). Asking for a scale within a
// tenth of one already made returns that one, so callers that scale by a
// varying amount do not fill the table; variants left undrawn for a while
// are collected by the frame (vxparticlecore.cpp).
//
// The two particle clocks live here because the records carry times of
// them. Everything runs on the main thread.
#include "gameapi/particle/vxparticle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vxcore/vxstr.h"

// Both hooks may stay null; the code here tests each one before calling it.
VxParticleHooks g_vxParticleHooks = {nullptr, nullptr};
// A null entry means the slot is free, which is what the search for a free slot goes by.
VxParticleType* VxParticleTypes[VX_PARTICLE_MAX_TYPES];
// Starts at 1 because the template in slot 0 is counted.
s32 VxParticleTypeCount = 1;
f32 VxParticleClock = 0.0f;
f32 VxParticlePanelClock = 0.0f;
VxParticleSet VxParticleSets[VX_PARTICLE_SETS];
VxParticleEmitter VxParticleEmitters[VX_PARTICLE_MAX_EMITTERS];
void* g_vxParticlePlacementScene = nullptr;
void* g_vxParticleThingsScene = nullptr;
void* g_vxParticlePhysicsScene = nullptr;

void VxParticleSetCollisionWorld(void* world) { g_vxParticlePhysicsScene = world; }

namespace {

constexpr f32 kCloseScale = 0.1f;   // a variant this near in scale is taken as it is
constexpr f32 kSmallestScale = 0.01f;
constexpr int kVariantNameChars = 12;

// Each slot's record has a fixed address here whether or not it is published, so a type can be
// filled in first and then made visible by setting its pointer.
VxParticleType g_typeStore[VX_PARTICLE_MAX_TYPES];
char g_paths[VX_PARTICLE_PATHS][VX_PARTICLE_PATH_SIZE];
char g_editorFolder[VX_PARTICLE_PATH_SIZE];
// Kept apart from slot 0 so that it can be built and handed out before the first reset.
VxParticleType g_template;

// The second point's time of 1.0 marks the end of the points in use; the rest are zeroed and not
// read as part of the curve.
void SetLine(VxParticlePoint* p, f32 v0, f32 v1) {
    std::memset(p, 0, sizeof(VxParticlePoint) * VX_PARTICLE_POINTS);
    p[0] = {0.0f, v0};
    p[1] = {1.0f, v1};
}

void MakeTemplate(VxParticleType* t) {
    // Fields not set below stay zero, among them gravity, the list slot and the source type.
    std::memset(t, 0, sizeof *t);
    VxStrCpy(t->name, "null");
    t->particleCount = 100;
    t->particlesPerSecond = 60;
    t->onTime = 1.0f;
    t->carriedFloat = 40000.0f;
    t->cutOffRadius = 25.0f;
    t->cameraCutOffRadius = 0.5f;
    t->emitterVelocity = 1.0f;
    t->life = 1.0f;
    t->colour[0] = {0.0f, 64, 64, 64, 0};
    t->colour[1] = {1.0f, 0, 0, 0, 0};
    SetLine(t->alpha, 64.0f, 0.0f);
    t->distortion[0] = t->distortion[1] = 0.125f;
    t->maxSize = 500.0f;
    SetLine(t->width, 500.0f, 500.0f);
    SetLine(t->height, 500.0f, 500.0f);
    t->minRotation = -360.0f;
    t->maxRotation = 360.0f;
    SetLine(t->rotation, 0.0f, 0.0f);
    SetLine(t->carriedEnvelopes[0], 0.0f, 0.0f);
    SetLine(t->carriedEnvelopes[1], 0.0f, 0.0f);
    // The whole texture: (0, 0) to (256, 256) in 1/256 of it.
    t->textureRect[2] = t->textureRect[3] = 256.0f;
    SetLine(t->collision, 0.0f, 0.0f);
    t->damageFlags = 3;
    t->maxThinning = 4.0f;
    t->repeatBox = {1.0f, 1.0f, 1.0f};
    t->torusMajor = 1.0f;
    t->torusMinor = 0.1f;
    SetLine(t->torusMajorEnvelope, 0.0f, 1.0f);
    SetLine(t->torusMinorEnvelope1, 0.0f, 1.0f);
    SetLine(t->torusMinorEnvelope2, 0.0f, 1.0f);
    // Zero would be a real emitter index, so empty entries need their own marker.
    for (u16& e : t->sharedEmitters) e = VX_PARTICLE_NO_EMITTER;
    // An index of -1 marks an empty slot; a zeroed one would be saved as a sound in use.
    for (VxParticleSoundSlot& s : t->sounds) s = {-1, 0, 0};
    t->starPoints = 5;
    t->starRadiusRatio = 0.5f;
    // A scale of exactly 1 is how VxParticleTypeScaled tells a base type from a variant.
    t->scale = 1.0f;
}

bool SetEnabled(s32 set) { return set >= 0 && set < VX_PARTICLE_SETS && VxParticleSets[set].used; }

// Case is ignored. An excluded index of -1 matches no slot, so nothing is left out.
bool NameMatches(s32 i, const char* name, s32 excluded) {
    if (i == excluded || !VxParticleTypes[i]) return false;
    return VxStrICmp(VxParticleTypes[i]->name, name) == 0;
}

// When a set holds the same name twice, the lowest slot wins.
s32 FindInSet(const char* name, s32 set, s32 excluded) {
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (NameMatches(i, name, excluded) && VxParticleTypes[i]->listSlot == set) return i;
    return -1;
}

// Passes (1) and (2) of the look-up.
s32 FindPreferredOrShared(const char* name, s32 preferredSet, s32 excluded) {
    if (!name) return -1;
    if (SetEnabled(preferredSet)) {
        const s32 i = FindInSet(name, preferredSet, excluded);
        if (i > 0) return i;
    }
    // Sets 0 and 1 are shared by all callers and tried in that order. If one of them was the
    // preferred set it is searched again, with the same result.
    for (s32 set = 0; set < 2; ++set) {
        if (!SetEnabled(set)) continue;
        const s32 i = FindInSet(name, set, excluded);
        if (i > 0) return i;
    }
    return -1;
}

// How far a candidate's scale is from the one asked for, as a ratio.
f32 ScaleDeviation(f32 wanted, f32 candidate) {
    // Wanted 2.1 against 2.0 gives 0.05, and wanted 1.8 against 2.0 gives 0.1. The measure is a
    // ratio, so the same tolerance fits small and large scales.
    const f32 r = wanted / candidate;
    return r >= 1.0f ? r - 1.0f : 1.0f - r;
}

}  // namespace

void VxParticleTypesReset() {
    for (int i = 0; i < VX_PARTICLE_MAX_TYPES; ++i) {
        // Must come before the store is cleared, since the hook is given the record that still
        // holds its baked curves.
        if (VxParticleTypes[i] && g_vxParticleHooks.releaseBaked) g_vxParticleHooks.releaseBaked(VxParticleTypes[i]);
        VxParticleTypes[i] = nullptr;
    }
    std::memset(g_typeStore, 0, sizeof g_typeStore);
    MakeTemplate(&g_template);
    g_typeStore[0] = g_template;
    VxParticleTypes[0] = &g_typeStore[0];
    VxParticleTypeCount = 1;
    VxParticleClock = 0.0f;
    VxParticlePanelClock = 0.0f;
    // This disables every set, so look-ups by name find nothing until a set is marked as used
    // again.
    std::memset(VxParticleSets, 0, sizeof VxParticleSets);
    std::memset(g_paths, 0, sizeof g_paths);
    g_editorFolder[0] = 0;
}

const VxParticleType* VxParticleTemplate() {
    // An empty name means the template has not been built yet, as a built one is called "null".
    if (g_template.name[0] == 0) MakeTemplate(&g_template);
    return &g_template;
}

VxParticleType* VxParticleTypeGet(s32 index) {
    if (index < 0 || index >= VX_PARTICLE_MAX_TYPES) return nullptr;
    return VxParticleTypes[index];
}

VxParticleType* VxParticleTypeStorage(s32 index) {
    if (index < 0 || index >= VX_PARTICLE_MAX_TYPES) return nullptr;
    return &g_typeStore[index];
}

// The slot is not reserved: a second call returns the same one until a pointer is stored in the
// table.
s32 VxParticleTypeFreeSlot() {
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (!VxParticleTypes[i]) return i;
    return -1;
}

s32 VxParticleTypeLookup(const char* name, s32 preferredSet, s32 excluded) {
    const s32 found = FindPreferredOrShared(name, preferredSet, excluded);
    if (found > 0 || !name) return found;
    // The last pass takes any enabled set in slot order. With a name in sets 3 and 5 and neither
    // preferred, the lower slot wins, whichever set it belongs to.
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i)
        if (NameMatches(i, name, excluded) && SetEnabled(VxParticleTypes[i]->listSlot)) return i;
    return -1;
}

s32 VxParticleTypeFind(const char* name) { return VxParticleTypeLookup(name, 0, -1); }

s32 VxParticleTypeFindInSet(const char* name, s32 set) { return VxParticleTypeLookup(name, set, -1); }

// Leaves out that last pass, so a type found only in some other level set gives -1 here.
s32 VxParticleTypeFindForPlacement(const char* name, s32 set) { return FindPreferredOrShared(name, set, -1); }

f32 VxParticleTypeCycleTime(s32 index) {
    const VxParticleType* t = index > 0 ? VxParticleTypeGet(index) : nullptr;
    return t ? t->onTime + t->randomOnTime + t->offTime + t->randomOffTime : 0.0f;
}

int VxParticleSortIsPolar(u8 sortType) {
    return sortType == VX_PARTICLE_SORT_RADIAL || sortType == VX_PARTICLE_SORT_RADIAL_ROTOR ||
           sortType == VX_PARTICLE_SORT_IMPROVED_RADIAL || sortType == VX_PARTICLE_SORT_STAR_RADIAL;
}

// Works in place and multiplies what is there: two calls with 2.0 make a type four times as large.
// The template in slot 0 is refused.
void VxParticleTypeScale(s32 index, f32 factor) {
    VxParticleType* t = index > 0 ? VxParticleTypeGet(index) : nullptr;
    if (!t) return;
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) {
        t->width[i].value *= factor;
        t->height[i].value *= factor;
    }
    t->minSize *= factor;
    t->maxSize *= factor;
    t->emitterVelocity *= factor;
    t->gravity *= factor;
    const u8 k = t->sortType;
    const bool cartesian = k == VX_PARTICLE_SORT_NORMAL || k == VX_PARTICLE_SORT_SPHEROID ||
                           k == VX_PARTICLE_SORT_BOUNCE_Y || k == VX_PARTICLE_SORT_BOUNCE_XZ;
    VxVec* vectors[2] = {&t->start, &t->variation};
    for (VxVec* v : vectors) {
        // For the polar sorts only x is a length; y and z are left alone, as scaling an angle
        // would change the shape and not the size. Sort types in neither group keep both vectors.
        if (cartesian || VxParticleSortIsPolar(k)) v->x *= factor;
        if (cartesian) {
            v->y *= factor;
            v->z *= factor;
        }
    }
    t->jibber[1] *= factor;
    t->jibber[3] *= factor;
    // Baked last, so that the hook sees the scaled values.
    VxParticleBakeCurves(t);
}

// The scale is meant relative to the base type, not to the index passed in: asking for 2.0 on a
// variant made at 1.5 gives the base's 2.0 variant, not one at 3.0.
s32 VxParticleTypeScaled(s32 index, f32 scale) {
    if (index < 1 || index >= VX_PARTICLE_MAX_TYPES || !VxParticleTypes[index]) return -1;
    s32 base = index;
    const VxParticleType* t = VxParticleTypes[index];
    // A variant whose source slot is now empty serves as its own base.
    if (t->scale != 1.0f && VxParticleTypeGet(t->sourceType) && t->sourceType > 0) base = t->sourceType;
    if (scale == 1.0f) return base;
    if (!(scale >= kSmallestScale)) scale = kSmallestScale;  // a scale that is no number too
    // The base competes as a candidate of scale 1, so asking for 1.05 returns the base and uses no
    // slot.
    s32 best = base;
    f32 bestDeviation = ScaleDeviation(scale, 1.0f);
    for (s32 i = 1; i < VX_PARTICLE_MAX_TYPES; ++i) {
        const VxParticleType* c = VxParticleTypes[i];
        if (!c || i == base || c->sourceType != base || c->scale == 1.0f) continue;
        const f32 d = ScaleDeviation(scale, c->scale);
        if (d < bestDeviation) {
            bestDeviation = d;
            best = i;
        }
    }
    // With a variant at 2.0, a request for 2.1 deviates by 0.05 and reuses it, while 2.3 deviates
    // by 0.15 and gets a new slot.
    if (bestDeviation < kCloseScale) return best;
    const s32 slot = VxParticleTypeFreeSlot();
    // With the table full the nearest match is returned, however far off, so a valid index never
    // yields -1.
    if (slot < 0) return best;
    VxParticleType* v = &g_typeStore[slot];
    *v = *VxParticleTypes[base];
    // The copied pointer belongs to the base. Dropping it before the bake keeps two records from
    // holding the same curves and both being handed to the release hook.
    v->bakedCurves = nullptr;
    for (u16& e : v->sharedEmitters) e = VX_PARTICLE_NO_EMITTER;
    // Published before scaling, because VxParticleTypeScale looks the type up by index and does
    // nothing for an empty slot.
    VxParticleTypes[slot] = v;
    VxParticleTypeScale(slot, scale);
    // Replaces the time copied from the base, which might be old enough for the new variant to be
    // collected at once.
    v->lastUse = VxParticleTypeClock(v);
    v->scale = scale;
    v->sourceType = base;
    // Twelve characters, three digits and the terminator fill the 16-byte name exactly. Base
    // "smoke" in slot 7 becomes "smoke007"; the slot number keeps variants of one base apart.
    std::snprintf(v->name, sizeof v->name, "%.*s%03d", kVariantNameChars, VxParticleTypes[base]->name, (int)slot);
    ++VxParticleTypeCount;
    return slot;
}

void VxParticleBakeCurves(VxParticleType* type) {
    if (type && g_vxParticleHooks.bakeCurves) g_vxParticleHooks.bakeCurves(type);
}

u16 VxParticlePriorityOfBlend(u8 blendMode) {
    switch (blendMode) {
    case VX_PARTICLE_BLEND_MODULATIVE: return 50000;
    case VX_PARTICLE_BLEND_SUBTRACTIVE: return 40000;
    case VX_PARTICLE_BLEND_GLASS: return 20000;
    default: return 30000;
    }
}

// Unlike VxParticlePriorityOfBlend, which gives 30000 to any mode it does not list, this returns 0
// for an unknown mode, as it does for a missing type.
u16 VxParticlePriorityOfType(s32 typeIndex) {
    const VxParticleType* t = typeIndex > 0 ? VxParticleTypeGet(typeIndex) : nullptr;
    if (!t) return 0;
    const u8 b = t->blendMode;
    if (b == VX_PARTICLE_BLEND_ADDATIVE || b == VX_PARTICLE_BLEND_MODULATIVE || b == VX_PARTICLE_BLEND_SUBTRACTIVE ||
        b == VX_PARTICLE_BLEND_GLASS)
        return VxParticlePriorityOfBlend(b);
    return 0;
}

// Types drawn on the panel run on their own clock, so times stored in a record must be compared
// with the clock returned here. A null type gets the main clock.
f32 VxParticleTypeClock(const VxParticleType* type) {
    return type && type->drawFlag == VX_PARTICLE_DRAW_PANEL ? VxParticlePanelClock : VxParticleClock;
}

void VxParticleSetDataPaths(const char* generalFolder, const char* generalName, const char* characterFolder,
                            const char* levelFolder, const char* levelName, const char* characterName) {
    // The position in this array is the index that VxParticleDataPath takes.
    const char* in[VX_PARTICLE_PATHS] = {generalFolder, generalName, characterFolder, levelFolder, levelName, characterName};
    for (int i = 0; i < VX_PARTICLE_PATHS; ++i) VxStrNCpy(g_paths[i], in[i], VX_PARTICLE_PATH_SIZE);
}

const char* VxParticleDataPath(int which) {
    if (which < 0 || which >= VX_PARTICLE_PATHS) return "";
    if (g_paths[which][0]) return g_paths[which];
    // Defaults for a path left empty: 0 and 3 give ".", 1 and 4 "particle", 2 and 5 "ptl".
    switch (which % 3) {
    case 0: return ".";
    case 1: return "particle";
    default: return "ptl";
    }
}

// Returns the path as it was set, without defaults, so an empty string tells the caller that none
// was given.
const char* VxParticleDataPathGiven(int which) {
    return which < 0 || which >= VX_PARTICLE_PATHS ? "" : g_paths[which];
}

void VxParticleSetEditorFolder(const char* folder) { VxStrNCpy(g_editorFolder, folder, VX_PARTICLE_PATH_SIZE); }

const char* VxParticleEditorFolder() { return g_editorFolder; }
