// Writes the seed inputs of the world folder's targets: type files made
// with the type file's writer (behind the mode byte RunTypes reads first)
// and a few hand-made faults; area caches made with the cache's image
// writer, in the game's schema and in others the format allows, and cut
// short; advert-object files made with their writer, cut short, with too
// many entries and with a position that is no number; building-effects
// files (see BuildFxSeeds).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "game/world/records/buildingsfuzzinput.h"
#include "world_harness.h"

namespace {

bool Put(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return (bool)out;
}

std::string Types(char mode, const std::vector<PhysObjTypeSpec>& types) { return mode + PhysObjTypesText(types); }

// A type with every key of the file, each with a value its rule takes.
PhysObjTypeSpec EveryKey() {
    PhysObjTypeSpec t(PHYSOBJ_TYPE_CRATE, "crate");
    for (int k = 2; const char* key = PhysObjTypeKeyName(k); ++k) {
        const std::string name = key;
        if (name.rfind("SpecialName", 0) == 0)
            t.Text(name, "crate_dm");
        else if (name == "SFX_Impact")
            t.Text(name, "SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_HARD");
        else if (name == "HoldType")
            t.Text(name, "POLE");
        else if (name == "PickupMode")
            t.Text(name, "UNPINNEDONLY");
        else if (name == "Flags")
            t.Text(name, "ALWAYSAVOID|TARGETTABLE");
        else if (name.find("FX") != std::string::npos)
            t.Text(name, "EFX_EXPLOSION_SMALL");
        else if (name.rfind("PickupForcedWakeupType", 0) == 0)
            t.Number(name, (f32)PHYSOBJ_TYPE_BARREL);
        else
            t.Number(name, 1.5f);
    }
    return t;
}

bool TypeSeeds(const std::string& out) {
    std::vector<PhysObjTypeSpec> many;
    for (u32 i = 0; i < 260; ++i) many.push_back(PhysObjTypeSpec(i + 1, "m" + std::to_string(i)));
    return Put(out + "/sample", Types(0, {PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "prop_red")
                                              .Number("SizeX", 2).Number("Mass", 60).Number("Energy", 100)
                                              .Text("SFX_Impact", "SFX_IMPACT_OBJECT_MED_METAL_HOLLOW_HARD"),
                                          PhysObjTypeSpec(PHYSOBJ_TYPE_BARREL, "prop_blue").Number("PinRelease", 0.25f)})) &&
           Put(out + "/every_key_top", Types(1, {EveryKey()})) &&
           Put(out + "/missing_model", Types(0, {PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "Absent"),
                                                 PhysObjTypeSpec(PHYSOBJ_TYPE_BARREL)})) &&
           Put(out + "/twice", Types(0, {PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "a"), PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "b")})) &&
           Put(out + "/too_many", Types(0, many)) &&
           Put(out + "/out_of_range", Types(0, {PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "a").Number("SizeX", 1e30f),
                                                PhysObjTypeSpec(PHYSOBJ_TYPE_BARREL, "b").Number("Mass", -1)})) &&
           Put(out + "/odd_values", Types(0, {PhysObjTypeSpec(PHYSOBJ_TYPE_CRATE, "a")
                                                  .Number("Energy", 40000).Number("RemovalTime", 200)
                                                  .Number("DetonateTime", 500).Number("PickupForcedWakeupType1", 5000),
                                              PhysObjTypeSpec(PHYSOBJ_TYPE_BARREL, "b")
                                                  .Text("Energy", "lots").Number("ExplosionFX", 3)
                                                  .Text("SpecialName_DM1", std::string(300, 'x'))})) &&
           Put(out + "/faults", std::string(1, '\0') +
                                    "PhysObjType { SpecialName = \"crate\" SizeX = 2 }\n"
                                    "PhysObjType { GlobalID = \"PHYSOBJTYPE_NOTATYPE\" }\n"
                                    "PhysObjType { GlobalID = 12 Flags = \"NOTAFLAG\" HoldType = 3 }\n"
                                    "PhysObjType { GlobalID = \"PHYSOBJTYPE_CRATE\" SizeX = \"two\" ");
}

// Two used areas of the harness's crates and barrels.
struct Areas {
    PhysArea areas[2] = {};
    PhysObjGroup groups[2] = {};
    PhysObjGroup* lists[2] = {&groups[0], &groups[1]};
    PhysPlacement placements[5] = {};
    PhysAreaSet set{};

    Areas() {
        const VxVec centres[2] = {{10, 0, 20}, {-300, 4, 5}};
        const s16 counts[2] = {3, 2};
        PhysPlacement* next = placements;
        for (int a = 0; a < 2; ++a) {
            PhysArea& area = areas[a];
            area.centre = VuVec(centres[a].x, centres[a].y, centres[a].z);
            area.radius = 30.0f;
            area.flags = PHYS_AREA_USED;
            area.groups = &lists[a];
            area.groupCount = 1;
            groups[a] = PhysObjGroup{next, PHYS_GROUP_PLACED, counts[a]};
            for (s16 k = 0; k < counts[a]; ++k, ++next) {
                const VxVec axes[3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
                PhysPlacementSet(next, &area, VxVec{centres[a].x + 3 * k, centres[a].y, centres[a].z - 2}, axes);
                next->type = (u16)(k == 1 ? PHYSOBJ_TYPE_BARREL : PHYSOBJ_TYPE_CRATE);
            }
        }
        set.areaCount = 2;
        set.areas = areas;
        set.totalPlacements = 5;
        set.firstPlacement = placements;
    }
};

std::string Image(const PhysAreaSet& set, const PhysCacheSchema& schema = PhysObjCacheGameSchema()) {
    std::string image(PhysObjCacheImageAs(&set, schema, nullptr, 0), '\0');
    PhysObjCacheImageAs(&set, schema, reinterpret_cast<u8*>(image.data()), (u32)image.size());
    return image;
}

bool CacheSeeds(const std::string& out) {
    Areas a;
    const std::string image = Image(a.set);
    Areas one;
    one.set.areaCount = 1;
    one.set.totalPlacements = 3;
    Areas marker;
    marker.placements[0].type = PHYSOBJ_TYPE_MARKER_FIRST;  // a type no level places: read as it stands
    // The format's other cases: a field the reader does not know, a known
    // field given another size, a group of another kind with its placements.
    PhysCacheSchema unknown = PhysObjCacheGameSchema();
    unknown.fields[2][unknown.fieldCount[2]++] = {6, 99};
    PhysCacheSchema resized = PhysObjCacheGameSchema();
    resized.fields[0][1].size = 6;
    Areas other;
    other.groups[1].kind = 2;
    PhysCacheSchema every = PhysObjCacheGameSchema();
    every.everyGroup = true;
    return !image.empty() && Put(out + "/two_areas", image) && Put(out + "/one_area", Image(one.set)) &&
           Put(out + "/unplaced_type", Image(marker.set)) && Put(out + "/unknown_field", Image(a.set, unknown)) &&
           Put(out + "/resized_field", Image(a.set, resized)) && Put(out + "/other_kind", Image(other.set, every)) &&
           Put(out + "/truncated", image.substr(0, image.size() * 2 / 3)) && Put(out + "/header_only", image.substr(0, 8));
}

std::string Adverts(const PhysAdvertTable& t) {
    std::string image(PhysAdvertTableImage(&t, nullptr, 0), '\0');
    PhysAdvertTableImage(&t, reinterpret_cast<u8*>(image.data()), (u32)image.size());
    return image;
}

bool AdvertSeeds(const std::string& out) {
    PhysAdvertTable empty;
    empty.Clear();
    PhysAdvertTable three = empty;
    three.count = 3;
    three.nextId = 9;
    for (s32 i = 0; i < 3; ++i) three.entries[i] = {{(f32)i * 10.0f, 1.0f, -5.5f}, (u32)(6 + i), 0, 0, 0};
    const std::string image = Adverts(three);
    std::string tooMany = image, noNumber = image;
    const s32 many = PHYS_ADVERT_OBJECTS + 1;
    std::memcpy(&tooMany[4], &many, 4);
    const u32 nan = 0x7FC00000u;
    std::memcpy(&noNumber[PHYS_ADVERT_HEADER + PHYS_ADVERT_ENTRY], &nan, 4);
    return Put(out + "/empty", Adverts(empty)) && Put(out + "/three", image) &&
           Put(out + "/cut", image.substr(0, image.size() - 5)) && Put(out + "/too_many", tooMany) &&
           Put(out + "/no_number", noNumber);
}

// Weapon blocks made with the block writer: the sample data's few, every
// record of a fresh table, and hand-made faults.
bool WeaponSeeds(const std::string& out) {
    ConfigTextWriter few;
    ImpactDef hit{};
    hit.damage = 5.0f;
    hit.impactVelocity = 6.0f;
    hit.flags = IMPACT_DEF_INSTANT_DETONATE;
    ImpactBlockWrite(&few, IMPACT_COLLISION_MIN, hit);
    ExplosionDefsReset();
    ExplosionDef blast = *GetExplosionDef(EFX_GENERIC_MED);
    blast.chainTo = EFX_BOMB;
    blast.chainTime = 0.5f;
    blast.particleCount = 2;
    blast.particles[0] = {PFX_UNPIN, VuVec(0.0f, 1.0f, 0.0f)};
    blast.particles[1] = {3, VuVec(1.0f, 0.0f, 0.0f)};
    blast.vfxCount = 1;
    blast.vfx[0] = {9, VuVec()};
    ExplosionBlockWrite(&few, EFX_GENERIC_MED, blast);
    ProjectileDefsClear();
    ProjectileDef shot = *GetProjectileDef(PROJ_MISSILE);
    std::snprintf(shot.modelName, sizeof shot.modelName, "rocket");
    shot.flags = PROJ_FLAG_EXPLODE_WHEN_DEAD | PROJ_FLAG_TRACK_ON_LAUNCH;
    shot.homingRate = 0.8f;
    shot.trail = 1;
    shot.debugColour = 0x01020304u;
    ProjectileBlockWrite(&few, PROJ_MISSILE, shot);
    ProjectileDef physics = *GetProjectileDef(PROJ_BOMB);
    physics.flags = PROJ_FLAG_PHYSICS | PROJ_FLAG_BOUNCE;
    physics.physObjType = PHYSOBJ_TYPE_CRATE;
    physics.spin = VuVec(90.0f, 0.0f, -10.0f);
    ProjectileBlockWrite(&few, PROJ_BOMB, physics);
    ConfigTextWriter all;
    for (u32 t = 0; t < EXPLOSION_TYPE_COUNT; t += 7) ExplosionBlockWrite(&all, t, *GetExplosionDef(t));
    for (u32 t = 0; t < PROJECTILE_TYPE_COUNT; t += 5) ProjectileBlockWrite(&all, t, *GetProjectileDef(t));
    const std::string text = few.Text();
    return Put(out + "/few", text) && Put(out + "/tables", all.Text()) &&
           Put(out + "/cut", text.substr(0, text.size() / 2)) &&
           Put(out + "/unknown_names", "IMPACT NOPE\nDAMAGE x\nIMPACTEND\nExplosion NOPE\nParticleEffect NOPE\n"
                                       "VFX NOPE 1\nEndExplosion\nProjectile NOPE\nRange 3\nEndProjectile\n") &&
           Put(out + "/unended", "Explosion EFX_BOMB\nRadius 9\nProjectile GRENADE\nSpin -1 -2 -3\n") &&
           Put(out + "/building_damage", "BuildingDamage 1 20\nBuildingDamage -4 3\nBuildingDamage 99999999 1\n");
}

// Building-effects files made with their writer in each of the three
// versions, and hand-made faults: a skipped field, dropped records, a cut
// file, too many fields, a kind before any building type, a split type.
bool BuildFxSeeds(const std::string& out) {
    BuildFxSource s;
    s.entries = {{1, BUILDFX_KIND_PARTICLE, 9, 0, 0, 128, 255, 16, 0},
                 {1, BUILDFX_KIND_PART, 5, 2, 10, 20, 30, 0, 0},
                 {3, BUILDFX_KIND_PARTICLE, 44, 1, 128, 128, 128, 64, 30},
                 {3, BUILDFX_KIND_PARTICLE, 45, 1, 128, 128, 128, 64, 30},
                 {3, BUILDFX_KIND_OCCUPANT, 2, 1, 0, 0, 0, 0, 0},
                 {3, BUILDFX_KIND_NONE, 2, 1, 0, 0, 0, 0, 0}};
    for (int t = 0; t < BUILDFX_TYPES; ++t) s.classes[t] = (u8)(t % 16), s.grades[t] = (u8)(t % 4);
    const std::vector<u8> both = BuildFxImage(s);
    BuildFxSource classes = s, none = s;
    classes.version = BUILDFX_VERSION_CLASSES;
    none.version = BUILDFX_VERSION_CLASSES - 1;
    auto text = [](const std::vector<u8>& v) { return std::string(v.begin(), v.end()); };
    auto word = [](std::string* b, size_t at, u32 v) { std::memcpy(&(*b)[at], &v, 4); };
    // A field of type 11, four bytes long, in place of the lifetime: each
    // record's last byte becomes four the reader skips.
    const std::string plain = text(BuildFxImage(none));
    const size_t records = 8 + 10 * 8;
    std::string skipped = plain.substr(0, records);
    word(&skipped, 8 + 8 * 8, 4);
    word(&skipped, 8 + 8 * 8 + 4, 11);
    for (size_t r = 0; r < s.entries.size(); ++r) skipped += plain.substr(records + r * 9, 8) + "\xEE\xEE\xEE\xEE";
    // Twelve fields: the type field twice more at the front.
    std::string twelve = text(both);
    twelve.insert(8, std::string("\1\0\0\0\2\0\0\0\1\0\0\0\2\0\0\0\1\0\0\0\2\0\0\0", 24));
    // The kind field ahead of the building type field.
    std::string kindFirst = text(both);
    word(&kindFirst, 8, 1);
    word(&kindFirst, 12, BUILDFX_FIELD_KIND);
    word(&kindFirst, 16, 1);
    word(&kindFirst, 20, BUILDFX_FIELD_TYPE);
    // Type 1 again after type 3.
    BuildFxSource split = s;
    std::vector<u8> splitImage = BuildFxImage(split);
    const size_t lastRecord = 8 + 10 * 8 + 5 * 9;
    splitImage[lastRecord] = 1;
    return Put(out + "/both_tables", text(both)) && Put(out + "/classes_only", text(BuildFxImage(classes))) &&
           Put(out + "/no_tables", text(BuildFxImage(none))) && Put(out + "/skipped_field", skipped) &&
           Put(out + "/cut", text(both).substr(0, both.size() - 100)) && Put(out + "/twelve_fields", twelve) &&
           Put(out + "/kind_first", kindFirst) && Put(out + "/split_type", text(splitImage)) &&
           Put(out + "/empty", text(BuildFxImage(BuildFxSource{})));
}

// Building scenes' names, one a line: a level's set as the sample writes
// them (three buildings with their windows, types, interiors and a material
// swap), with material swaps on a skin, and the faults the set-up refuses or
// passes over: numbers past the counts, a repeated type, a grid too large
// for a building's byte arrays, two separators, windows of no building, a
// kind missing.
bool BuildingSeeds(const std::string& out) {
    const std::string sample =
        "BUILD_SKIN_1_1_1_0_1\nBUILD_WIN_1\nBUILDTYPE_1_2_2_2_1_0_0_0_3\nBUILDINTTYPE_1_1\n"
        "BUILD_SKIN_2_2_1_0_1\nBUILD_WIN_2\nBUILDTYPE_2_2_2_3_2_0_0_0_3\nBUILDINTTYPE_2_1\n"
        "BUILD_SKIN_3_3_1_0_1\nBUILD_WIN_3\nBUILDTYPE_3_1_1_4_3_0_0_0_3\nBUILDINTTYPE_3_1\n"
        "BUILDMATSWAP_1_1_1\nground\n";
    return Put(out + "/sample", sample) &&
           Put(out + "/swaps", "BUILDMATSWAP_2_1_3\nBUILDMATSWAP_2_2_1\nBUILD_SKIN_1_1_2_2_3_1_2\n"
                               "BUILDTYPE_1_4_3_3_1_0_0_0_1\nBUILDINTTYPE_1_1\nBUILDINTTYPE_1_2\n") &&
           Put(out + "/out_of_range", "BUILD_SKIN_9_1_1_0_1\nBUILD_SKIN_1_7_1_0_1\nBUILDTYPE_5_2_2_2_1_0_0_0_9\n"
                                      "BUILDINTTYPE_0_0\nBUILDMATSWAP_1_9_99\nBUILD_WIN_4\n") &&
           Put(out + "/repeated", "BUILD_SKIN_1_1_1_0_1\nBUILD_SKIN_1_1_1_0_1\nBUILDTYPE_1_2_2_2_1_0_0_0_3\n"
                                  "BUILDTYPE_1_3_3_3_1_0_0_0_3\nBUILDINTTYPE_1_1\nBUILDMATSWAP_1_1_1\n") &&
           Put(out + "/huge_grid", "BUILD_SKIN_1_1_1_0_1\nBUILDTYPE_1_200_200_200_1_0_0_0_3\nBUILDINTTYPE_1_1\n"
                                   "BUILDMATSWAP_1_1_1\n") &&
           Put(out + "/separators", "BUILD_SKIN_1__1_1_0_1\nBUILDTYPE_1_2__2_2_1\nBUILDINTTYPE_1__1\nBUILDMATSWAP_1_1_1\n") &&
           Put(out + "/no_interiors", "BUILD_SKIN_1_1_1_0_1\nBUILDTYPE_1_2_2_2_1_0_0_0_3\nBUILDMATSWAP_1_1_1\n") &&
           Put(out + "/empty", "");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr,
                     "usage: make_world_seeds TYPES_DIR CACHE_DIR ADVERTS_DIR WEAPONS_DIR BUILDFX_DIR BUILDINGS_DIR\n");
        return 2;
    }
    worldfuzz::Setup();
    return TypeSeeds(argv[1]) && CacheSeeds(argv[2]) && AdvertSeeds(argv[3]) && WeaponSeeds(argv[4]) &&
                   BuildFxSeeds(argv[5]) && BuildingSeeds(argv[6])
               ? 0
               : 1;
}
