// buildings: the building tables from the names of the building scene's
// objects (see buildings.h).
#include "game/world/records/buildings.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/recordutil.h"
#include "game/shell/worldhooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxfpar.h"

// Shared by the whole file: SetupBuildingsFrom fills it, while type building, interior lookup and
// instance reset read it, so they see only what has been filled in so far.
BuildingSet g_buildings{};

// Keep copies one kind of handle into the other byte by byte and Handle reinterprets it in place;
// both need the sizes to be equal.
static_assert(sizeof(BuildingHandle) == sizeof(VxHSpecial), "a building's handle is the renderer's");

namespace {

BuildingHandle Keep(const VxHSpecial& h) {
    BuildingHandle k;
    std::memcpy(&k, &h, sizeof k);
    return k;
}
VxHSpecial* Handle(BuildingHandle* k) { return reinterpret_cast<VxHSpecial*>(k); }

s32 g_damageTable[BUILDING_DAMAGE_ENTRIES] = {0, 4, 8, 12};

constexpr u32 kTypeNumbersAt = 10;      // "BUILDTYPE_"
constexpr u32 kInteriorNumbersAt = 13;  // "BUILDINTTYPE_"
constexpr u32 kSwapNumbersAt = 13;      // "BUILDMATSWAP_"
constexpr u32 kSkinNumbersAt = 11;      // "BUILD_SKIN_"
constexpr u32 kWindowNumbersAt = 10;    // "BUILD_WIN_"
// Room for the four leading numbers, one slot number for each material group, and the interior
// variant at the end.
constexpr s32 kSkinNumbersMost = 4 + BUILDING_MATERIAL_GROUPS + 1;

// Ignores case and takes null as no match. A name shorter than the prefix fails at its terminator,
// before anything past it is read.
bool HasPrefix(const char* name, const char* prefix) {
    if (!name) return false;
    for (; *prefix; ++prefix, ++name)
        if (!*name || std::toupper((unsigned char)*name) != std::toupper((unsigned char)*prefix)) return false;
    return true;
}

// Also leaves the object's handle in h, which the callers go on to use once the name has matched.
const char* NameAt(VxScene* scene, s32 i, VxHSpecial* h) {
    VxSpecialGetByIndex(h, scene, i);
    return VxSpecialGetName(h);
}

f32 RowLength(const VuMtx& m, int row) {
    const f32* r = &m.m[row * 4];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// Uses only the rotation and scale rows and leaves out the translation, so the result is the
// length of a placed offset and does not depend on where the building stands.
f32 AppliedLength(const VuMtx& m, const VuVec& v) {
    const f32 x = v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8];
    const f32 y = v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9];
    const f32 z = v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10];
    return std::sqrt(x * x + y * y + z * z);
}

// Clamps before the cast, since converting a float outside the range of s16 is undefined. The
// comparisons are negated so that a NaN fails the first one and becomes -32768.
s16 Packed(f32 v) {
    if (!(v > -32768.0f)) return -32768;
    if (!(v < 32767.0f)) return 32767;
    return (s16)v;
}

template <typename T>
T* Take(u8** cursor, u8* limit, s32 count, bool clear) {
    if (count <= 0) return nullptr;
    return static_cast<T*>(LevelHeapAllocAt(cursor, limit, (u32)(sizeof(T) * (u32)count), clear));
}

}  // namespace

// Sections cover only the outer walls. With x 4, z 3 and y 2, one storey is a ring of (4 + 3 - 2)
// * 2 = 10 and the count is 2 * 2 * 4 + 2 * 1 * 2 = 20. A depth of 1 is a single wall of x * y. A
// size of zero counts as 1.
bool BuildingTypeFromNumbers(BuildingType* t, const u32* n, u8** cursor, u8* limit, const char* name) {
    // n: type, x, z, y, interior, three unused, damage class.
    const u32 sx = n[1] ? n[1] : 1, sz = n[2] ? n[2] : 1, sy = n[3] ? n[3] : 1;
    const u32 count = sz == 1 ? sy * sx : 2 * sy * sx + 2 * (sz > 2 ? sz - 2 : 0) * sy;
    // The sides are tested before the count, so a product that wrapped from huge numbers in a name
    // cannot pass.
    if (sx > 255 || sy > 255 || sz > 255 || count > VX_BYTE_ARRAY_MAX) {
        VX_WARNING("building type %s has more sections than a building may hold: left out", name);
        return false;
    }
    t->sectionsX = (u8)sx;
    t->sectionsY = (u8)sy;
    t->sectionsZ = (u8)sz;
    t->interior = (u16)(n[4] ? n[4] - 1 : 0);
    t->rubbleEffect = g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind("BuildRubble") : -1;
    t->glassEffect = g_shellWorld.partTypeFind ? g_shellWorld.partTypeFind("BuildGlass") : -1;
    t->dustEffect = ParticleFindInSet("LargeBuildDust", 0);
    t->ringSections = (u8)(sz == 1 ? sx : (sx + sz - 2) * 2);
    t->sectionCount = (u16)(count ? count : 1);
    t->sections = Take<BuildingSection>(cursor, limit, t->sectionCount, true);
    const u32 cls = n[8] > 3 ? 3 : n[8];
    t->damageLevels = 0;
    // Packs the four table entries into the low nibbles and the entry of the type's own class into
    // bits 16-19. The starting table with class 2 gives 0x8C840. The values are copied, so a later
    // change of the table does not reach this type.
    for (int i = 0; i < BUILDING_DAMAGE_ENTRIES; ++i) t->damageLevels |= (u32)(g_damageTable[i] & 0xF) << (4 * i);
    t->damageLevels |= (u32)(g_damageTable[cls] & 0xF) << 16;
    s32 at = 0;
    VxVec lo{0.0f, 0.0f, 0.0f}, hi{0.0f, 0.0f, 0.0f};
    // The size comes from the box of the interior's variant 0, so the interiors must be read
    // before the types. Without a match the box stays zero, and so do the extents.
    if (BuildingInteriorFind(t->interior, 0, &at)) VxSpecialGetBoundingBox(Handle(&g_buildings.interiors[at].special), &lo, &hi);
    // Width and depth are measured across the box, but the height runs from 0 to hi.y, so the
    // interior's base is taken to be at height zero.
    t->halfExtents = VuVec((hi.x - lo.x) * 0.5f, hi.y * 0.5f, (hi.z - lo.z) * 0.5f);
    t->sectionHalf = VuVec(t->halfExtents.x / (f32)sx, t->halfExtents.y / (f32)sy, t->halfExtents.z / (f32)sz);
    t->depthRatio = t->halfExtents.x != 0.0f ? t->halfExtents.z / t->halfExtents.x : 0.0f;
    t->sectionRadius = t->sectionHalf.Length();
    BuildingLayoutSections(t, 0.0f);
    return t->sections != nullptr;
}

// Eight sections share a word, four bits each: section 10 is in word 1 at shift 8. The index is
// not checked against the section count, so callers must keep it in range.
u32 BuildingInstance::SectionDamage(u32 section) const {
    return damage ? (damage[section / 8] >> ((section % 8) * 4)) & 0xF : 0;
}

void BuildingInstance::SetSectionDamage(u32 section, u32 level) {
    if (!damage) return;
    const u32 shift = (section % 8) * 4;
    damage[section / 8] = (damage[section / 8] & ~(0xFu << shift)) | ((level & 0xF) << shift);
}

// Reads digits, then skips exactly one character, whatever it is. "4_12__3" gives 4, 12, 0, 3, and
// numbers past the end of the name are 0.
s32 BuildingNameNumbers(const char* name, u32 start, u32* out, s32 count) {
    const size_t len = name ? std::strlen(name) : 0;
    size_t i = start;
    for (s32 k = 0; k < count; ++k) {
        u32 v = 0;
        while (i < len && name[i] >= '0' && name[i] <= '9') {
            // Digits stop counting once nine significant ones are held, so the value is at most
            // 999999999 and the casts to s32 elsewhere keep it positive.
            if (v < 100000000u) v = v * 10 + (u32)(name[i] - '0');
            ++i;
        }
        out[k] = v;
        if (i < len) ++i;  // the one separator
    }
    return count;
}

s32 BuildingDamageTableEntry(int index) {
    return index >= 0 && index < BUILDING_DAMAGE_ENTRIES ? g_damageTable[index] : 0;
}

void BuildingDamageTableReset() {
    const s32 defaults[BUILDING_DAMAGE_ENTRIES] = {0, 4, 8, 12};
    for (int i = 0; i < BUILDING_DAMAGE_ENTRIES; ++i) g_damageTable[i] = defaults[i];
}

// Both numbers are read before the index is checked, so a refused line still uses up its value.
// The value is stored whole and cut to four bits when a type is built.
void GameCfgBuildingDamage(VxFPar* p, void*) {
    const s32 index = VxFParGetInt(p);
    const s32 value = VxFParGetInt(p);
    if (index < 0 || index >= BUILDING_DAMAGE_ENTRIES) {
        VX_WARNING("BuildingDamage %d: the damage table has entries 0 to 3", (int)index);
        return;
    }
    g_damageTable[index] = value;
}

bool BuildingInteriorFind(u32 interior, u32 variant, s32* position) {
    const BuildingSet& b = g_buildings;
    for (s32 i = 0; i < b.interiorCount; ++i)
        if (b.interiors[i].interior == interior && b.interiors[i].variant == variant) {
            if (position) *position = i;
            return true;
        }
    // On a miss the position is one past the last interior, so callers must test the result before
    // using it as an index.
    if (position) *position = b.interiorCount;
    return false;
}

// Section centres lie at odd multiples of the half size. With half extent 10 and four sections the
// half size is 2.5 and x runs -7.5, -2.5, 2.5, 7.5. A section's index follows from the loop order:
// x outermost, then y, then z.
void BuildingLayoutSections(BuildingType* t, f32 base) {
    if (!t || !t->sections) return;
    u32 k = 0;
    const VuVec& s = t->sectionHalf;
    for (u32 x = 0; x < t->sectionsX; ++x)
        for (u32 y = 0; y < t->sectionsY; ++y)
            for (u32 z = 0; z < t->sectionsZ; ++z) {
                // Skips cells that touch neither an x face nor a z face. With a depth of 1, z is
                // always 0 and nothing is skipped.
                if (x != 0 && x + 1 != t->sectionsX && z != 0 && z + 1 != t->sectionsZ) continue;
                if (k >= t->sectionCount) return;
                t->sections[k++] = BuildingSection{-t->halfExtents.x + s.x * (f32)(1 + 2 * x), base + s.y * (f32)(1 + 2 * y),
                                                   -t->halfExtents.z + s.z * (f32)(1 + 2 * z), 0};
            }
}

// The section count comes from the type, so the type must be set first; an unknown type leaves the
// damage words untouched. Each section gets the lowest nibble of damageLevels, which is entry 0 of
// the damage table.
u8* BuildingInstanceReset(BuildingInstance* in) {
    if (!in) return nullptr;
    const BuildingType* t = in->type < g_buildings.typeCount ? &g_buildings.types[in->type] : nullptr;
    const u32 count = t ? t->sectionCount : 0;
    for (u32 s = 0; s < count; ++s) in->SetSectionDamage(s, t->damageLevels & 0xF);
    for (VxByteArray* a : {in->windowPieces, in->sectionPieces})
        if (a)
            for (s32 i = 0; i < a->count; ++i) VxByteArraySet(a, i, 1);
    // Clears the two low flag bits before setting the intact one; the six upper bits survive a
    // reset.
    in->flags = (u8)((in->flags & 0xFC) | BUILDING_FLAG_INTACT);
    for (u8& r : in->recentExplosions) r = BUILDING_NO_EXPLOSION;
    return in->recentExplosions;
}

// One placed building from its scene object, reset to whole.
static void BuildingInstanceInit(BuildingInstance* in, u8 type, u8 interior, const VxHSpecial& model, VxMaterial** materials,
                                 u8 materialCount, const VxHSpecial& lod, u8** cursor, u8* limit,
                                 std::vector<VxHSpecial>* hide) {
    const BuildingType& t = g_buildings.types[type];
    in->type = type;
    in->interior = interior;
    in->materialCount = materialCount;
    in->materials = materials;
    in->model = Keep(model);
    in->lod = Keep(lod);
    // The building code draws the model itself; the LOD object is hidden when
    // the level says so.
    hide->push_back(model);
    if (VxSpecialExists(&lod) && g_currentLevel && g_currentLevel->lodMaterialSwap) hide->push_back(lod);
    const VuMtx* m = VxSpecialGetMatrix(&model);
    const VuMtx placed = m ? *m : VxMtxIdentity;
    for (int r = 0; r < 3; ++r) in->scale[r] = RowLength(placed, r);
    // Half extents pass through the placing matrix, so the radius includes the scale of the scene
    // object.
    in->radius = AppliedLength(placed, t.halfExtents);
    in->sectionRadius = AppliedLength(placed, t.sectionHalf);
    in->windowPieces = nullptr;
    in->sectionPieces = VxByteArrayCreate(cursor, t.sectionCount, limit);
    // One word for every eight sections, rounded up: 20 sections take 3 words. Both this array and
    // sectionPieces must exist before the reset below, which fills them.
    in->damage = Take<u32>(cursor, limit, (t.sectionCount + 7) / 8, true);
    BuildingInstanceReset(in);
}

void BuildingsClear() { g_buildings = BuildingSet{}; }

void SetupBuildings(u8** cursor, u8* limit) {
    SetupBuildingsFrom(g_currentLevel ? g_currentLevel->buildingScene : nullptr, cursor, limit);
}

// Counts the objects by name prefix, allocates the tables from those counts, then reads the scene
// again for each kind. The order matters: types measure interiors, instances need types and
// material sets, and windows need instances.
void SetupBuildingsFrom(VxScene* scene, u8** cursor, u8* limit) {
    BuildingsClear();
    BuildingSet& b = g_buildings;
    if (!scene || !cursor) return;
    const s32 specials = VxSceneGetSpecialCount(scene);
    s32 first = -1, last = -1, skins = 0, types = 0, interiors = 0, sets = 0;
    VxHSpecial h;
    for (s32 i = 0; i < specials; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILD")) continue;
        // The later passes look only between the first and last object whose name starts with
        // BUILD.
        if (first < 0) first = i;
        last = i;
        if (HasPrefix(name, "BUILD_SKIN_"))
            ++skins;
        else if (HasPrefix(name, "BUILDTYPE_"))
            ++types;
        else if (HasPrefix(name, "BUILDINTTYPE_"))
            ++interiors;
        else if (HasPrefix(name, "BUILDMATSWAP_")) {
            u32 s;
            BuildingNameNumbers(name, kSwapNumbersAt, &s, 1);
            // The highest set number found sizes the table, not the number of swap objects, since
            // many swaps may fill one set.
            if ((s32)s > sets && s <= 255) sets = (s32)s;
        }
    }
    // One object of each of these kinds is required; otherwise the set stays cleared and the level
    // has no buildings.
    if (!skins || !types || !interiors || !sets) return;
    std::vector<VxHSpecial> hidden;
    b.types = Take<BuildingType>(cursor, limit, types, true);
    b.interiors = Take<BuildingInteriorType>(cursor, limit, interiors, true);
    b.instances = Take<BuildingInstance>(cursor, limit, skins, true);
    b.bounds = Take<BuildingBounds>(cursor, limit, skins, true);
    b.materialSets = Take<BuildingMaterialSet>(cursor, limit, sets, true);
    b.runtimeA = Take<u16>(cursor, limit, skins, false);
    b.runtimeB = Take<u32>(cursor, limit, skins, false);
    b.runtimeC = Take<u16>(cursor, limit, skins, false);
    if (!b.types || !b.interiors || !b.instances || !b.bounds || !b.materialSets || !b.runtimeA || !b.runtimeB ||
        !b.runtimeC) {
        VX_WARNING("no room for the level's buildings in the level's memory");
        BuildingsClear();
        return;
    }
    // Counts are set only after every table was allocated, so a nonzero count means its table
    // exists. interiorCount instead grows as interiors are read, which keeps lookups to filled
    // entries.
    b.typeCount = types;
    b.instanceCount = skins;
    b.materialSetCount = sets;
    // Interiors, in order.
    for (s32 i = first; i <= last && b.interiorCount < interiors; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILDINTTYPE_")) continue;
        u32 n[2];
        BuildingNameNumbers(name, kInteriorNumbersAt, n, 2);
        BuildingInteriorType& it = b.interiors[b.interiorCount++];
        it.special = Keep(h);
        hidden.push_back(h);
        // Names count from 1 and the tables from 0, with a missing number taken as 1. Interior 3,
        // variant 2 is stored as 2 and 1, with key 2 * 4 + 1 = 9.
        it.interior = (u8)(n[0] ? n[0] - 1 : 0);
        it.variant = (u8)(n[1] ? n[1] - 1 : 0);
        it.key = (u8)(it.interior * 4 + it.variant);
    }
    // Types.
    s32 typesRead = 0;
    for (s32 i = first; i <= last && typesRead < types; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILDTYPE_")) continue;
        ++typesRead;
        u32 n[9];
        BuildingNameNumbers(name, kTypeNumbersAt, n, 9);
        if (n[0] < 1 || (s32)n[0] > types) {
            VX_WARNING("building type %s: no type %u among the level's %d", name, n[0], (int)types);
            continue;
        }
        // The result can be ignored here: a type that was left out or found no memory has null
        // sections, and the instance pass refuses buildings of such a type.
        BuildingTypeFromNumbers(&b.types[n[0] - 1], n, cursor, limit, name);
    }
    // Material swaps.
    for (s32 i = first; i <= last; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILDMATSWAP_")) continue;
        u32 n[3];
        BuildingNameNumbers(name, kSwapNumbersAt, n, 3);
        if (n[0] < 1 || (s32)n[0] > sets || n[1] < 1 || n[1] > BUILDING_MATERIAL_GROUPS || n[2] < 1 ||
            n[2] > BUILDING_MATERIAL_SLOTS) {
            VX_WARNING("material swap %s names no set, group or slot the buildings have", name);
            continue;
        }
        b.materialSets[n[0] - 1].slots[n[1] - 1][n[2] - 1] = VxSpecialGetMaterial(&h, 0);
    }
    // Instances.
    s32 skinsRead = 0;
    for (s32 i = first; i <= last && skinsRead < skins; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILD_SKIN_")) continue;
        ++skinsRead;
        u32 n[kSkinNumbersMost] = {};
        // The fourth number tells how many slot numbers follow, so the name is read twice.
        // BUILD_SKIN_2_1_1_1_3_2 is instance 2, type 1, set 1, one group with slot 3, then variant
        // 2 at n[5]. The group count is clamped so that the second read fits n.
        BuildingNameNumbers(name, kSkinNumbersAt, n, 4);
        const u32 k = n[3] > BUILDING_MATERIAL_GROUPS ? BUILDING_MATERIAL_GROUPS : n[3];
        BuildingNameNumbers(name, kSkinNumbersAt, n, (s32)(4 + k + 1));
        const u32 inst = n[0], t = n[1], set = n[2], variant = n[4 + k];
        // The material set is checked only when the building has groups; with none, its number is
        // never used as an index.
        if (inst < 1 || (s32)inst > skins || t < 1 || (s32)t > types || !b.types[t - 1].sections ||
            (k > 0 && (set < 1 || (s32)set > sets))) {
            VX_WARNING("building %s names no instance, type or material set the level has", name);
            continue;
        }
        BuildingInstance& in = b.instances[inst - 1];
        BuildingType& type = b.types[t - 1];
        const std::string lodName = std::string("LOD_") + name;
        VxHSpecial lod;
        if (!VxSpecialFind(scene, &lod, lodName.c_str())) VxSpecialClear(&lod);
        VxMaterial** materials = nullptr;
        if (k >= 1) {
            // Groups start at entry 1 and entry 0 repeats the first group's material. A slot
            // number out of range leaves its entry null.
            materials = Take<VxMaterial*>(cursor, limit, (s32)k + 1, true);
            if (!materials) continue;
            for (u32 j = 0; j < k; ++j) {
                const u32 slot = n[4 + j];
                materials[j + 1] = slot >= 1 && slot <= BUILDING_MATERIAL_SLOTS ? b.materialSets[set - 1].slots[j][slot - 1] : nullptr;
            }
            materials[0] = materials[1];
        }
        s32 at = 0;
        // Stores the position in the interiors table, not the number from the name; an unknown
        // variant falls back to position 0.
        const u8 interior = BuildingInteriorFind(type.interior, variant ? variant - 1 : 0, &at) ? (u8)at : 0;
        BuildingInstanceInit(&in, (u8)(t - 1), interior, h, materials, (u8)(k ? k + 1 : 0), lod, cursor, limit, &hidden);
        VxVec base{0.0f, 0.0f, 0.0f};
        VxSpecialGetBasePosition(&h, &base);
        // Positions are kept in tenths and the radius in hundredths, cut toward zero: 12.34
        // becomes 123 and a radius of 5.5 becomes 550. Packed clamps positions beyond about 3276
        // units and radii beyond about 327.
        b.bounds[inst - 1] = BuildingBounds{Packed(base.x * 10.0f), Packed(base.y * 10.0f), Packed(base.z * 10.0f),
                                            Packed(in.radius * 100.0f)};
    }
    // Windows.
    for (s32 i = first; i <= last; ++i) {
        const char* name = NameAt(scene, i, &h);
        if (!HasPrefix(name, "BUILD_WIN_")) continue;
        u32 n;
        BuildingNameNumbers(name, kWindowNumbersAt, &n, 1);
        // A null sectionPieces marks an instance that was never set up, whose type could not be
        // relied on for the section count below.
        if (n < 1 || (s32)n > skins || !b.instances[n - 1].sectionPieces) {
            VX_WARNING("windows %s belong to no building of the level", name);
            continue;
        }
        BuildingInstance& in = b.instances[n - 1];
        in.window = Keep(h);
        hidden.push_back(h);
        in.windowPieces = VxByteArrayCreate(cursor, b.types[in.type].sectionCount, limit);
        // The reset during instance setup ran before this array existed, so its pieces are set to
        // 1 here.
        if (in.windowPieces)
            for (s32 j = 0; j < in.windowPieces->count; ++j) VxByteArraySet(in.windowPieces, j, 1);
    }
    for (BuildingCurve& c : b.curves) {
        for (VuVec& p : c.points) p = VuVec(0.0f, 0.0f, 0.0f);
        c.points[2].y = c.points[3].y = 0.5f;
    }
    // The scene's display flags are the drawing frame's: the objects the
    // building code draws itself leave the scene's own drawing there.
    VxBGOnMainThread([&] {
        for (const VxHSpecial& x : hidden) VxSpecialSetVisible(&x, 0);
    });
}
