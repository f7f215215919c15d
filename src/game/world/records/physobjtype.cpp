// physobjtype: the type record, the type table and the type file's reader
// (see physobjtype.h).
//
// Each section is read key by key in the order of the key table below: a
// key that is there is converted and stored, one that is not leaves its
// default. Text keys (the global type, the model names, effect names, hold
// type, pick-up mode, flags) take text and every other key a number; a
// number that drives a size, a mass, an energy, a time or a pool is held to
// the range beside it, since the manager turns them into bodies, tick counts
// and 16-bit fields. An odd value (of the wrong form, not a number, out of
// its range, a name too long) costs only itself: one warning names the file,
// the section and the key, the value is clamped into its range or left at
// its default, and the rest of the section and of the file are read. The
// keys the table marks as having no effect are accepted and not read.
#include "game/world/records/physobjtype.h"

#include <cmath>
#include <cstring>

#include "game/shell/gamestate.h"
#include "game/shell/initree.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelfolders.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosionnames.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

PhysObjTypeTable* g_physObjTypes = nullptr;

const char* const g_physObjHoldTypeNames[3] = {"BOX", "POLE", "SMALL"};
const char* const g_physObjPickupModeNames[3] = {"ALWAYS", "NEVER", "UNPINNEDONLY"};
const char* const g_physObjTypeFlagNames[3] = {"ALWAYSAVOID", "NEVERKICK", "TARGETTABLE"};

namespace {

enum Form : u8 { NUMBER, TEXT, NO_EFFECT };

struct KeyRule {
    const char* name;
    Form form;
    f32 lo, hi;  // the range of a number key (inclusive)
};

constexpr f32 kAny = 1.0e6f;          // a finite number of sane size
constexpr f32 kSizeMax = 1000.0f;     // a type's full size on an axis
constexpr f32 kMassMax = 1.0e6f;
constexpr f32 kEnergyMax = 32767.0f;  // the ceiling is kept in 16 bits
constexpr f32 kTimeMax = 100.0f;      // seconds that still fit the 16-bit tick timers
constexpr f32 kRemovalMax = 127.0f;
constexpr f32 kScoreLo = -32768.0f, kScoreHi = 32767.0f;
constexpr f32 kTypeMax = (f32)(PHYSOBJ_TYPE_COUNT - 1);

// The 75 keys, by index (the key of a field is its position here).
const KeyRule kKeys[PHYSOBJ_TYPE_KEYS] = {
    {"GlobalID", TEXT, 0, 0},                    // 0
    {"SpecialName", TEXT, 0, 0},
    {"SpecialNrgy", NUMBER, -kAny, kAny},
    {"SpecialName_DM1", TEXT, 0, 0},
    {"SpecialNrgy_DM1", NUMBER, -kAny, kAny},
    {"SpecialName_DM2", TEXT, 0, 0},             // 5
    {"SpecialNrgy_DM2", NUMBER, -kAny, kAny},
    {"SpecialName_DM3", TEXT, 0, 0},
    {"SpecialNrgy_DM3", NUMBER, -kAny, kAny},
    {"SizeX", NUMBER, 0.0f, kSizeMax},
    {"SizeY", NUMBER, 0.0f, kSizeMax},           // 10
    {"SizeZ", NUMBER, 0.0f, kSizeMax},
    {"Mass", NUMBER, 0.001f, kMassMax},
    {"SFX_Impact", TEXT, 0, 0},
    {"Energy", NUMBER, 0.0f, kEnergyMax},
    {"DamageMin", NO_EFFECT, 0, 0},              // 15
    {"DamageMax", NO_EFFECT, 0, 0},
    {"ExplosionFX", TEXT, 0, 0},
    {"PinRelease", NUMBER, 0.0f, 1000.0f},
    {"PinReleaseFX", TEXT, 0, 0},
    {"DrawDist", NUMBER, 0.0f, kAny},            // 20
    {"WantedPoints", NO_EFFECT, 0, 0},
    {"ComX", NUMBER, -kSizeMax, kSizeMax},
    {"ComY", NUMBER, -kSizeMax, kSizeMax},
    {"ComZ", NUMBER, -kSizeMax, kSizeMax},
    {"InertiaX", NUMBER, -kAny, kAny},           // 25
    {"InertiaY", NUMBER, -kAny, kAny},
    {"InertiaZ", NUMBER, -kAny, kAny},
    {"HoldType", TEXT, 0, 0},
    {"PickupMode", TEXT, 0, 0},
    {"CrossHairOffset", NUMBER, -kSizeMax, kSizeMax},  // 30
    {"PickupRotX", NUMBER, -kAny, kAny},
    {"PickupRotY", NUMBER, -kAny, kAny},
    {"PickupRotZ", NUMBER, -kAny, kAny},
    {"PickupOffsetX", NUMBER, -kSizeMax, kSizeMax},
    {"PickupOffsetY", NUMBER, -kSizeMax, kSizeMax},    // 35
    {"PickupOffsetZ", NUMBER, -kSizeMax, kSizeMax},
    {"Flags", TEXT, 0, 0},
    {"DetonateTime", NUMBER, 0.0f, kTimeMax},
    {"DetonateFX", TEXT, 0, 0},
    {"DetonateTime2", NUMBER, 0.0f, kTimeMax},   // 40
    {"DetonateFX2", TEXT, 0, 0},
    {"IncreaseNumObj", NUMBER, 0.0f, 255.0f},
    {"RemovalTime", NUMBER, 0.0f, kRemovalMax},
    {"BlockAutoUnpin", NUMBER, -kAny, kAny},
    {"NoPlacement", NO_EFFECT, 0, 0},            // 45: its presence is the value
    {"Score_Pickup", NUMBER, kScoreLo, kScoreHi},
    {"Score_Destroy", NUMBER, kScoreLo, kScoreHi},
    {"Score_MinThrowDist", NUMBER, kScoreLo, kScoreHi},
    {"Score_ThrowScale", NUMBER, kScoreLo, kScoreHi},
    {"Score_AttackScale", NUMBER, kScoreLo, kScoreHi},  // 50
    {"Score_Health", NUMBER, kScoreLo, kScoreHi},
    {"Impactscalar_Thrown", NUMBER, -kAny, kAny},
    {"Impactscalar_Collision", NUMBER, -kAny, kAny},
    {"Impactscalar_MeleeNormal", NUMBER, -kAny, kAny},
    {"Impactscalar_MeleeCombo", NUMBER, -kAny, kAny},  // 55
    {"Impactscalar_MeleeSlam", NO_EFFECT, 0, 0},
    {"Impactscalar_MeleeWeapon", NUMBER, -kAny, kAny},
    {"Impactscalar_Projectile", NUMBER, -kAny, kAny},
    {"Impactscalar_Missile", NO_EFFECT, 0, 0},
    {"Impactscalar_ArmourP", NUMBER, -kAny, kAny},     // 60
    {"Impactscalar_Special", NUMBER, -kAny, kAny},
    {"NoKill", NUMBER, -kAny, kAny},
    {"AddQCTarget", NUMBER, -kAny, kAny},
    {"Massive_Variations", NUMBER, 0.0f, 255.0f},
    {"NoHeightCheck", NUMBER, -kAny, kAny},      // 65
    {"PickupForcedWakeupType1", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType2", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType3", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType4", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType5", NUMBER, 0.0f, kTypeMax},  // 70
    {"PickupForcedWakeupType6", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType7", NUMBER, 0.0f, kTypeMax},
    {"PickupForcedWakeupType8", NUMBER, 0.0f, kTypeMax},
    {"NoCreatureTopWalk", NUMBER, -kAny, kAny},
};

constexpr int kKeyNoPlacement = 45;
constexpr int kKeyFirstWakeup = 66;
constexpr int kKeyLastWakeup = 73;

u32 NameIndex(const char* const* names, u32 count, const char* name) {
    for (u32 i = 0; i < count; ++i)
        if (VxStrICmp(names[i], name) == 0) return i;
    return 0;
}

// Where the reader is, for the warnings; memoryOut is set when a model
// name does not fit the level's memory, which fails the whole file.
struct Place {
    const char* file;
    int section;  // 1-based
    bool memoryOut = false;
};

void Odd(const Place& at, const char* key, const char* what) {
    VX_WARNING("%s: PhysObjType %d: %s %s", at.file, at.section, key, what);
}

// A copy of a model name at the cursor (its length + 1 bytes).
const char* CopyName(const char* text, u8** cursor, u8* limit, u32* total) {
    const u32 n = (u32)VxStrLen(text) + 1;
    if (!cursor || !*cursor || *cursor + n > limit) return nullptr;
    char* out = reinterpret_cast<char*>(*cursor);
    std::memcpy(out, text, n);
    *cursor += n;
    *total += n;
    return out;
}

// Converts and stores key k of the current section. A value of the wrong
// form is not converted (the default stands) and one out of its range is
// clamped into it, each with its warning.
void StoreKey(int k, const IniTreeReader* r, PhysObjType* t, u8** cursor, u8* limit, u32* textBytes, Place* at) {
    const KeyRule& rule = kKeys[k];
    const s32 kind = IniTreeKeyType(r, rule.name);
    if (kind < 0) return;  // absent: the default stands
    if (k == kKeyNoPlacement) {
        t->flags |= PHYSOBJTYPE_NO_PLACEMENT;
        return;
    }
    if (rule.form == NO_EFFECT) return;
    if (rule.form == TEXT && kind != (s32)INI_KIND_STRING)
        return Odd(*at, rule.name, k == 0 ? "holds no text: the section is dropped" : "holds no text: its default is kept");
    if (rule.form == NUMBER && kind != (s32)INI_KIND_FLOAT)
        return Odd(*at, rule.name, "holds no number: its default is kept");
    const char* text = rule.form == TEXT ? IniTreeGetString(r, rule.name) : "";
    f32 v = 0.0f;
    if (rule.form == NUMBER) {
        v = IniTreeGetFloat(r, rule.name);
        if (std::isnan(v)) return Odd(*at, rule.name, "is not a number: its default is kept");
        // A linked type outside the global list names no type: clamped, it
        // would name another.
        if ((v < rule.lo || v > rule.hi) && k >= kKeyFirstWakeup && k <= kKeyLastWakeup)
            return Odd(*at, rule.name, "is not a global type: it links none");
        if (v < rule.lo || v > rule.hi) {
            const f32 held = v < rule.lo ? rule.lo : rule.hi;
            VX_WARNING("%s: PhysObjType %d: %s %g is outside %g..%g: %g is used", at->file, at->section, rule.name,
                       (double)v, (double)rule.lo, (double)rule.hi, (double)held);
            v = held;
        }
    }
    switch (k) {
        case 0: t->globalType = PhysObjTypeIndex(text); break;
        case 1: case 3: case 5: case 7: {
            if (VxStrLen(text) > PHYSOBJ_MODEL_NAME_MAX) return Odd(*at, rule.name, "is too long: no model is named");
            const char* copy = CopyName(text, cursor, limit, textBytes);
            if (!copy) {
                at->memoryOut = true;
                return;
            }
            t->modelNames[(k - 1) / 2] = copy;
            break;
        }
        case 2: case 4: case 6: case 8: t->modelEnergies[(k - 2) / 2] = v; break;
        case 9: t->halfSize.x = v; break;
        case 10: t->halfSize.y = v; break;
        case 11: t->halfSize.z = v; break;
        case 12: t->mass = v; break;
        case 13: t->impactSound = SfxFind(text); break;
        case 14:
            t->energy = v;
            t->flags |= PHYSOBJTYPE_ENERGY_GIVEN;
            break;
        case 17: t->destructionEffect = ExplosionTypeIndex(text); break;
        case 18: t->pinRelease = v; break;
        case 19: t->pinReleaseEffect = ExplosionTypeIndex(text); break;
        case 20: t->drawDistance = v * LevelDrawRangeScale(); break;
        case 22: t->centreOfMass.x = v; break;
        case 23: t->centreOfMass.y = v; break;
        case 24: t->centreOfMass.z = v; break;
        case 25: t->inertia.x = v; break;
        case 26: t->inertia.y = v; break;
        case 27: t->inertia.z = v; break;
        case 28: t->holdType = NameIndex(g_physObjHoldTypeNames, 3, text); break;
        case 29: t->pickupMode = NameIndex(g_physObjPickupModeNames, 3, text); break;
        case 30: t->crossHairOffset = v; break;
        case 31: case 32: case 33:
            t->pickupRotation[k - 31] = (u32)(s32)(v * PHYSOBJ_ANGLE_PER_DEGREE);
            t->flags |= PHYSOBJTYPE_PICKUP_GIVEN;
            break;
        case 34: case 35: case 36:
            t->pickupOffset[k - 34] = v;
            t->flags |= PHYSOBJTYPE_PICKUP_GIVEN;
            break;
        case 37:
            for (u32 i = 0; i < 3; ++i)
                if (VxStrICmp(g_physObjTypeFlagNames[i], text) == 0) t->typeFlags |= 1u << i;
            break;
        case 38: t->detonateTime = v; break;
        case 39: t->detonateFx = PfxFind(text); break;
        case 40: t->detonateTime2 = v; break;
        case 41: t->detonateFx2 = PfxFind(text); break;
        case 42: t->extraPool = (s32)v; break;
        case 43: t->removalTime = v; break;
        case 44: if (v > 0.0f) t->flags |= PHYSOBJTYPE_BLOCK_AUTO_UNPIN; break;
        case 46: t->score.pickup = (s16)v; break;
        case 47: t->score.destroy = (s16)v; break;
        case 48: t->score.throwDist = (s16)v; break;
        case 49: t->score.attackScale = (s16)v; break;  // word 4, the throw scale
        case 50: t->score.unnamed2 = (s16)v; break;     // word 5, the attack scale
        case 51: t->score.health = (s16)v; break;
        case 52: t->scalars.SetThrown(v); break;
        case 53: t->scalars.SetCollision(v); break;
        case 54: t->scalars.SetMeleeNormal(v); break;
        case 55: t->scalars.SetMeleeCombo(v); break;
        case 57: t->scalars.SetMeleeWeapon(v); break;
        case 58: t->scalars.SetProjectile(v); break;
        case 60: t->scalars.SetArmourP(v); break;
        case 61: t->scalars.SetSpecial(v); break;
        case 62:
            if (v > 0.0f)
                t->flags |= PHYSOBJTYPE_NO_KILL;
            else
                t->flags &= (u8)~PHYSOBJTYPE_NO_KILL;
            break;
        case 63: if (v > 0.0f) t->flags |= PHYSOBJTYPE_ADD_QC_TARGET; break;
        case 64: t->advertVariations = (u8)v; break;
        case 65: if (v > 0.0f) t->flags |= PHYSOBJTYPE_NO_HEIGHT_CHECK; break;
        case 74: if (v > 0.0f) t->flags |= PHYSOBJTYPE_NO_CREATURE_TOP_WALK; break;
        default:
            if (k >= kKeyFirstWakeup && k <= kKeyLastWakeup) {
                // Each fills the first entry still free; the rest are dropped.
                for (u16& linked : t->linkedTypes)
                    if (linked == PHYSOBJ_TYPE_NONE) {
                        linked = (u16)v;
                        break;
                    }
            }
            break;
    }
}

u32 Fnv(u32 h, const void* data, u32 n) {
    const u8* p = static_cast<const u8*>(data);
    for (u32 i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    return h;
}

}  // namespace

const char* PhysObjTypeKeyName(int index) {
    return index >= 0 && index < PHYSOBJ_TYPE_KEYS ? kKeys[index].name : nullptr;
}

void PhysObjType::SetDefaults() {
    *this = PhysObjType{};
    halfSize = VuVec(1.0f, 1.0f, 1.0f);
    centreOfMass = VuVec(0.0f, 0.0f, 0.0f);
    inertia = VuVec(0.0f, 0.0f, 0.0f);
    mass = 100.0f;
    removalTime = 20.0f;
    energy = 100.0f;
    pinRelease = 0.0f;
    crossHairOffset = 1.0f;
    drawDistance = 100.0f;
    for (u16& l : linkedTypes) l = PHYSOBJ_TYPE_NONE;
    globalType = PHYSOBJ_TYPE_NONE;
    kind = 32;
    impactSound = SFX_IMPACT_OBJECT_SMALL_METAL_SOLID_HARD;
    destructionEffect = EFX_GENERIC_MIN;
    pinReleaseEffect = EFX_NONE;
    models.Clear();
    detonateFx = detonateFx2 = PFX_NONE;
    ScorePointsDefaults(&score);
    scalars.Reset();
    flags = PHYSOBJTYPE_NO_KILL;
}

void PhysObjTypeTable::Clear() {
    count = 0;
    textBytes = 0;
    std::memset(map, 0, sizeof map);
}

PhysObjType* PhysObjTypeTable::Find(u32 globalType) {
    const s32 s = SlotOf(globalType);
    return s >= 0 ? &slots[s] : nullptr;
}

const PhysObjType* PhysObjTypeTable::Find(u32 globalType) const {
    const s32 s = SlotOf(globalType);
    return s >= 0 ? &slots[s] : nullptr;
}

s32 PhysObjTypeTable::SlotOf(u32 globalType) const {
    if (globalType >= PHYSOBJ_TYPE_COUNT) return -1;
    const u32 m = map[globalType];
    return m >= 1 && m <= count ? (s32)m - 1 : -1;
}

bool PhysObjTypesFileName(char* out, int size) {
    const bool nextGen = (g_levelState.gameFlags.load() & GAME_FLAG_NEXTGEN) != 0;
    return LevelDataFileName(out, size, nextGen ? "PhysObjTypes_NG" : "PhysObjTypes");
}

s32 PhysObjTypesFromTree(PhysObjTypeTable* table, const IniTree* tree, const char* file, u8** cursor, u8* limit) {
    if (!table) return 0;
    table->Clear();
    if (!tree) return 0;
    u8* const start = cursor ? *cursor : nullptr;
    IniTreeReader r{tree, nullptr};
    Place at{file ? file : "PhysObjTypes", 0};
    PhysObjType scratch;
    while (IniTreeNextSection(&r, PHYSOBJ_TYPE_SECTION)) {
        ++at.section;
        scratch.SetDefaults();
        for (int k = 0; k < PHYSOBJ_TYPE_KEYS && !at.memoryOut; ++k)
            StoreKey(k, &r, &scratch, cursor, limit, &table->textBytes, &at);
        if (at.memoryOut) {
            VX_WARNING("%s: refused: the model names of PhysObjType %d do not fit the level's memory", at.file,
                       at.section);
            table->Clear();
            if (cursor) *cursor = start;
            return -1;
        }
        if (scratch.globalType >= PHYSOBJ_TYPE_COUNT) {
            // The map has no entry for it: the section cannot be loaded.
            if (IniTreeKeyType(&r, kKeys[0].name) < 0)
                VX_WARNING("%s: PhysObjType %d: GlobalID is missing: the section is dropped", at.file, at.section);
            continue;
        }
        scratch.halfSize = VuVec(scratch.halfSize.x * 0.5f, scratch.halfSize.y * 0.5f, scratch.halfSize.z * 0.5f);
        ShellSpecial model = nullptr;
        if (!scratch.modelNames[0] || !LevelFindSpecial(&model, scratch.modelNames[0], 0, false)) continue;
        if (table->count >= PHYSOBJ_TYPE_SLOTS) {
            VX_WARNING("%s: PhysObjType %d: the table holds %u types: it and the sections after it are dropped",
                       at.file, at.section, PHYSOBJ_TYPE_SLOTS);
            break;
        }
        scratch.models.Clear();
        for (int m = 0; m < PHYSOBJ_TYPE_MODELS; ++m) scratch.models.Add(scratch.modelNames[m], scratch.modelEnergies[m]);
        table->slots[table->count++] = scratch;
        table->map[scratch.globalType] = (u16)table->count;
    }
    return (s32)table->count;
}

s32 ReadPhysObjTypes(PhysObjTypeTable* table, u8** cursor, u8* limit) {
    if (!table) return 0;
    table->Clear();
    char name[VX_FILE_NAME_MAX];
    if (!PhysObjTypesFileName(name, (int)sizeof name)) return 0;
    IniTreeReader r;
    IniTreeInit(&r);
    if (!IniTreeOpen(&r, name, cursor, limit)) return 0;
    // The tree lies at the top of the free memory: the names stay below it.
    return PhysObjTypesFromTree(table, r.tree, name, cursor, reinterpret_cast<u8*>(const_cast<IniTree*>(r.tree)));
}

u32 PhysObjTypesStamp(const PhysObjTypeTable* table) {
    u32 h = 2166136261u;
    if (!table) return h;
    for (u32 i = 0; i < table->count; ++i) {
        const PhysObjType& t = table->slots[i];
        const u32 words[2] = {t.globalType, (u32)(t.flags & PHYSOBJTYPE_NO_PLACEMENT)};
        h = Fnv(h, words, sizeof words);
        const char* name = t.modelNames[0] ? t.modelNames[0] : "";
        for (const char* c = name; *c; ++c) {
            const char u = (*c >= 'a' && *c <= 'z') ? (char)(*c - 32) : *c;
            h = Fnv(h, &u, 1);
        }
        h = Fnv(h, "", 1);
    }
    return h;
}

void PhysObjTypeSize(const PhysObjTypeTable* table, u32 globalType, VuVec* out) {
    if (!out) return;
    const PhysObjType* t = table ? table->Find(globalType) : nullptr;
    *out = t ? VuVec(t->halfSize.x * 2.0f, t->halfSize.y * 2.0f, t->halfSize.z * 2.0f) : VuVec(0.0f, 0.0f, 0.0f);
}

f32 PhysObjTypeCrossHairOffset(const PhysObjTypeTable* table, u32 globalType) {
    const PhysObjType* t = table ? table->Find(globalType) : nullptr;
    return t ? t->crossHairOffset : 0.0f;
}
