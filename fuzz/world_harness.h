#pragma once
// The world folder's readers over arbitrary bytes, shared by the libFuzzer
// targets and the corpus replay test:
// - RunTypes: the bytes as the text of a level's type file ("PhysObjTypes"),
//   its tree read at the cursor or (first byte's bit 0) at the top of the
//   memory; every loaded type is asked its size, aim offset and models, and
//   the table's stamp is taken.
// - RunCache: the bytes as an area cache ("newphysobj.dat"); every read
//   placement is turned into its position and matrix, and a read cache is
//   written again and must read back whole (with the same placements when
//   every group holds placed objects, the only kind the writer writes the
//   placements of).
// - RunAdverts: the bytes as a level's advert-object file
//   ("physadobjects.dat"); a read table is written again and must read back
//   the same.
// - RunBuildFx: the bytes as a level's building-effects file ("buildfx.dat");
//   a read file is written again by its writer and must read back with the
//   same records, lists and class bytes.
// - RunWeaponCfg: the bytes as main-configuration text with the IMPACT,
//   Explosion, Projectile and BuildingDamage blocks; every impact,
//   explosion and projectile record read is written out again by the block
//   writer and read back, and must come back the same; every explosion type
//   is made into a request.
// Models are found for any name that starts with a lower-case letter, so
// both found and missing models are reached.
#include <cstdlib>
#include <string>
#include <vector>

#include <cstring>

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/initree.h"
#include "game/shell/leveldata.h"
#include "game/shell/renderhooks.h"
#include "game/world/records/buildfxfile.h"
#include "game/world/records/buildings.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physadobjects.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/records/weaponcfgwriter.h"
#include "game/world/records/physarea.h"
#include "game/world/records/physobjcache.h"
#include "game/world/records/physobjtype.h"
#include "game/world/records/physobjtypenames.h"
#include "game/world/records/physobjtypewriter.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxtrig.h"

namespace worldfuzz {

constexpr u32 kHeapSize = 1u << 22;
alignas(64) inline u8 g_heap[kHeapSize];
alignas(16) inline u8 g_model[16];
inline int g_scene;
inline s64 g_sink = 0;
inline PhysObjTypeTable g_types;  // what RunTypes reads into
inline std::vector<u8> g_rewrite;

inline ShellSpecial FindModel(VxScene*, const char* name, u32) {
    return name && name[0] >= 'a' && name[0] <= 'z' ? static_cast<ShellSpecial>(g_model) : nullptr;
}

// Once before the first run: the level's scene for the model look-ups.
inline void Setup() {
    VxSineTableInit();
    LevelScenesClear();
    LevelScenesAdd(reinterpret_cast<VxScene*>(&g_scene));
    ShellRenderHooks r{};
    r.specialFindFlags = FindModel;
    ShellSetRenderHooks(&r);
}

inline void RunTypes(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return;
    const bool atTop = (data[0] & 1) != 0;
    ++data;
    --size;
    u8* cursor = g_heap;
    u8* limit = g_heap + kHeapSize;
    IniTree* tree = IniTreeFromText(data, (u32)size, &cursor, limit, atTop);
    if (!tree) return;
    const s32 n = PhysObjTypesFromTree(&g_types, tree, "fuzz", &cursor, limit);
    g_sink += n + (s64)PhysObjTypesStamp(&g_types);
    for (u32 s = 0; s < g_types.count; ++s) {
        const PhysObjType& t = g_types.slots[s];
        VuVec half;
        PhysObjTypeSize(&g_types, t.globalType, &half);
        g_sink += (s64)(half.x + half.y + half.z + PhysObjTypeCrossHairOffset(&g_types, t.globalType));
        g_sink += t.models.GetFirst() != nullptr;
        if (const char* name = t.models.GetFirstName()) g_sink += name[0];
        // The map names the type's last slot.
        const PhysObjType* last = g_types.Find(t.globalType);
        if (!last || last->globalType != t.globalType || last < &t) std::abort();
    }
}

inline void RunCache(const u8* data, size_t size) {
    if (size > (1u << 20)) return;
    u8* cursor = g_heap;
    u8* limit = g_heap + kHeapSize;
    PhysAreaSet set{};
    if (PhysObjCacheFromImage(&set, data, (u32)size, "fuzz", &cursor, limit) != PHYS_CACHE_READ) return;
    bool placedOnly = true;
    for (s32 a = 0; a < set.areaCount; ++a) {
        const PhysArea& area = set.areas[a];
        for (s32 g = 0; g < area.groupCount; ++g) {
            const PhysObjGroup* grp = area.groups[g];
            if (!grp || grp->kind != PHYS_GROUP_PLACED) placedOnly = false;
            for (s16 k = 0; grp && k < grp->count; ++k) {
                VuMtx m;
                PhysPlacementMatrix(&area, &grp->placements[k], &m);
                const VuVec p = PhysPlacementPosition(&area, &grp->placements[k]);
                g_sink += (s64)(p.x + m.m[0] + m.m[5]) + grp->placements[k].type;
            }
        }
    }
    // What was read is written as it stands and reads back whole.
    g_rewrite.assign(PhysObjCacheImageSize(&set), 0);
    if (PhysObjCacheImage(&set, g_rewrite.data(), (u32)g_rewrite.size()) != g_rewrite.size()) std::abort();
    PhysAreaSet again{};
    const PhysCacheResult back =
        PhysObjCacheFromImage(&again, g_rewrite.data(), (u32)g_rewrite.size(), "rewrite", &cursor, limit);
    if (placedOnly && (back != PHYS_CACHE_READ || again.totalPlacements != set.totalPlacements ||
                       again.areaCount != set.areaCount))
        std::abort();
}

inline void RunAdverts(const u8* data, size_t size) {
    if (size > (1u << 16)) return;
    static PhysAdvertTable table, again;
    if (!PhysAdvertTableFromImage(&table, data, (u32)size, "fuzz")) return;
    g_rewrite.assign(PhysAdvertTableImage(&table, nullptr, 0), 0);
    if (PhysAdvertTableImage(&table, g_rewrite.data(), (u32)g_rewrite.size()) != g_rewrite.size()) std::abort();
    if (!PhysAdvertTableFromImage(&again, g_rewrite.data(), (u32)g_rewrite.size(), "rewrite") ||
        again.count != table.count || again.nextId != table.nextId)
        std::abort();
    for (s32 i = 0; i < table.count; ++i) {
        if (again.entries[i].id != table.entries[i].id) std::abort();
        g_sink += (s64)table.entries[i].position.x;
    }
}

inline void ReadWeaponText(const std::string& text) {
    ConfigClearReaders();
    ConfigSetReader(CONFIG_READERS_MAIN, "IMPACT", GameCfgImpact);
    ConfigSetReader(CONFIG_READERS_MAIN, "Explosion", GameCfgExplosion);
    ConfigSetReader(CONFIG_READERS_MAIN, "Projectile", GameCfgProjectile);
    ConfigSetReader(CONFIG_READERS_MAIN, "BuildingDamage", GameCfgBuildingDamage);
    ReadConfigMemory(text.data(), (u32)text.size(), ConfigTopTable());
    ConfigClearReaders();
}

inline void RunWeaponCfg(const u8* data, size_t size) {
    if (size > (1u << 18)) return;
    static ExplosionDef explosionDefaults[EXPLOSION_TYPE_COUNT];
    static ProjectileDef shotDefaults[PROJECTILE_TYPE_COUNT];
    static bool defaultsKept = false;
    ImpactDefsClear();
    ExplosionDefsReset();
    ProjectileDefsClear();
    BuildingDamageTableReset();
    if (!defaultsKept) {
        for (u32 t = 0; t < EXPLOSION_TYPE_COUNT; ++t) explosionDefaults[t] = *GetExplosionDef(t);
        for (u32 t = 0; t < PROJECTILE_TYPE_COUNT; ++t) shotDefaults[t] = *GetProjectileDef(t);
        defaultsKept = true;
    }
    ReadWeaponText(std::string(reinterpret_cast<const char*>(data), size));
    // What was read (the records a block changed), written and read again,
    // comes back the same.
    static ExplosionDef explosions[EXPLOSION_TYPE_COUNT];
    static ProjectileDef shots[PROJECTILE_TYPE_COUNT];
    static ImpactDef impacts[IMPACT_TYPE_COUNT];
    static bool changed[EXPLOSION_TYPE_COUNT + PROJECTILE_TYPE_COUNT];
    ConfigTextWriter w;
    for (u32 t = 0; t < IMPACT_TYPE_COUNT; ++t) {
        impacts[t] = *GetImpactDef(t);
        ImpactBlockWrite(&w, t, impacts[t]);
    }
    for (u32 t = 0; t < EXPLOSION_TYPE_COUNT; ++t) {
        explosions[t] = *GetExplosionDef(t);
        changed[t] = std::memcmp(&explosions[t], &explosionDefaults[t], sizeof(ExplosionDef)) != 0;
        if (changed[t]) ExplosionBlockWrite(&w, t, explosions[t]);
        ExplosionRequest r;
        r.Reset();
        r.SetType(t);
        g_sink += (s64)r.particleCount + (s64)r.vfxCount + (s64)(r.radius > 0.0f);
    }
    for (u32 t = 0; t < PROJECTILE_TYPE_COUNT; ++t) {
        shots[t] = *GetProjectileDef(t);
        bool& c = changed[EXPLOSION_TYPE_COUNT + t];
        c = std::memcmp(&shots[t], &shotDefaults[t], sizeof(ProjectileDef)) != 0;
        if (c) ProjectileBlockWrite(&w, t, shots[t]);
    }
    ImpactDefsClear();
    ExplosionDefsReset();
    ProjectileDefsClear();
    ReadWeaponText(w.Text());
    for (u32 t = 0; t < IMPACT_TYPE_COUNT; ++t) {
        const ImpactDef& a = impacts[t];
        const ImpactDef& b = *GetImpactDef(t);
        if (a.hitParam != b.hitParam || a.recoilType != b.recoilType || a.flags != b.flags) std::abort();
    }
    for (u32 t = 0; t < EXPLOSION_TYPE_COUNT; ++t) {
        if (!changed[t]) continue;
        const ExplosionDef& a = explosions[t];
        const ExplosionDef& b = *GetExplosionDef(t);
        if (a.particleCount != b.particleCount || a.vfxCount != b.vfxCount || a.chainTo != b.chainTo ||
            a.impactType != b.impactType || a.maxBuildingDamage != b.maxBuildingDamage)
            std::abort();
    }
    for (u32 t = 0; t < PROJECTILE_TYPE_COUNT; ++t) {
        if (!changed[EXPLOSION_TYPE_COUNT + t]) continue;
        const ProjectileDef& a = shots[t];
        const ProjectileDef& b = *GetProjectileDef(t);
        if (a.flags != b.flags || a.trail != b.trail || a.explosion != b.explosion || a.debugColour != b.debugColour)
            std::abort();
        // A name the writer can put on a line (no double quote) reads back.
        if (!std::strchr(a.modelName, '"') && std::strcmp(a.modelName, b.modelName) != 0) std::abort();
    }
}

inline void RunBuildFx(const u8* data, size_t size) {
    if (size > (1u << 20)) return;
    static BuildFxFile file, again;
    u8* cursor = g_heap;
    u8* limit = g_heap + kHeapSize;
    if (!BuildFxFromImage(&file, data, (u32)size, "fuzz", &cursor, limit)) return;
    // Every list lies inside the records.
    for (const BuildFxList& l : file.lists)
        if (l.count && (l.first < 0 || l.first + (s64)l.count > file.recordCount)) std::abort();
    const BuildFxSource source = BuildFxSourceOf(file);
    const std::vector<u8> image = BuildFxImage(source);
    if (!BuildFxFromImage(&again, image.data(), (u32)image.size(), "rewrite", &cursor, limit)) std::abort();
    const BuildFxSource back = BuildFxSourceOf(again);
    if (back.entries.size() != source.entries.size() || std::memcmp(again.classes, file.classes, sizeof file.classes) != 0)
        std::abort();
    for (size_t i = 0; i < source.entries.size(); ++i)
        if (std::memcmp(&back.entries[i], &source.entries[i], sizeof(BuildFxEntry)) != 0) std::abort();
    g_sink += file.recordCount;
}

}  // namespace worldfuzz
