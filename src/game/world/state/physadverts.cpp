// physadverts: the advert surfaces of placed objects (see physadverts.h).
// Runs in the level loader's job on the worker: it reads the level's own
// records and the scenes being loaded, and writes only the advert table and
// the surfaces' points; the glue it registers with takes its own lock.
#include "game/world/state/physadverts.h"

#include <cmath>

#include "game/shell/advert.h"
#include "game/shell/leveldata.h"
#include "game/shell/specialentry.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/physobjtype.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"

PhysAdvertTable g_physAdverts;

namespace {

constexpr const char* kAdvertMark = "ADVERT";
constexpr const char* kSurfaceMark = "_curve";

bool Near(const VxVec& a, const VxVec& b, f32 d) {
    return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d && std::fabs(a.z - b.z) <= d;
}

// A surface's points into the model's frame. The points belong to the
// level's scene, loaded into the level's memory, which the loader owns.
void IntoModelFrame(const SpecialEntry* surface, const VuMtx& model) {
    VuMtx inverse = VxMtxIdentity;
    VxMtxInvert(&inverse, &model);
    for (u32 i = 0; i < surface->pointCount; ++i) {
        VxVec* p = const_cast<VxVec*>(SpecialEntryPoint(surface, i));
        const VxVec world = *p;
        VxVecMtxTransform(p, &world, &inverse);
    }
}

}  // namespace

s32 SetupAdvertObjects(const PhysAreaSet* set, const PhysObjTypeTable* types, PhysAdvertRegister reg) {
    PhysAdvertTable& table = g_physAdverts;
    ReadPhysAdvertObjects(&table);
    if (!set || !types) return 0;
    if (!reg) reg = AdvertRegisterSurface;

    // The surfaces: point lists whose names hold both marks.
    static const SpecialEntry* surfaces[PHYS_ADVERT_SURFACES];  // the loader's only
    static bool moved[PHYS_ADVERT_SURFACES];
    s32 surfaceCount = 0;
    for (s32 i = 0; i < LevelSpecialCount() && surfaceCount < PHYS_ADVERT_SURFACES; ++i) {
        const SpecialEntry* e = LevelSpecialByIndex(i);
        const char* name = e ? e->name.Get() : nullptr;
        if (!name || !e->points || !e->pointCount || !VxStrIStr(name, kAdvertMark) || !VxStrIStr(name, kSurfaceMark))
            continue;
        moved[surfaceCount] = false;
        surfaces[surfaceCount++] = e;
    }

    // The surface of each loaded billboard type: the first whose name
    // begins with the type's model name.
    s32 surfaceOf[PHYSOBJ_TYPE_SLOTS];
    for (u32 s = 0; s < types->count; ++s) {
        surfaceOf[s] = -1;
        const char* model = types->slots[s].modelNames[0];
        if (!model || !VxStrIStr(model, kAdvertMark)) continue;
        const int length = VxStrLen(model);
        for (s32 k = 0; k < surfaceCount && surfaceOf[s] < 0; ++k)
            if (VxStrNICmp(surfaces[k]->name.Get(), model, length) == 0) surfaceOf[s] = k;
        const s32 k = surfaceOf[s];
        if (k < 0 || moved[k]) continue;
        ShellSpecial found = nullptr;
        const VuMtx* m = LevelFindSpecial(&found, model, 0, false) ? SceneObjectMatrix(found) : nullptr;
        if (!m) continue;
        const VxVec at{m->m[12], m->m[13], m->m[14]};
        if (!Near(*SpecialEntryPoint(surfaces[k], 0), at, PHYS_ADVERT_SURFACE_NEAR)) continue;
        IntoModelFrame(surfaces[k], *m);
        moved[k] = true;
    }

    // Every placed billboard takes the kept id of its place, or a new one.
    u32 number = 0;
    bool full = false;
    for (s32 a = 0; a < set->areaCount && !full; ++a) {
        const PhysArea& area = set->areas[a];
        if (!(area.flags & PHYS_AREA_USED) || !area.groups) continue;
        for (s32 g = 0; g < area.groupCount && !full; ++g) {
            const PhysObjGroup* grp = area.groups[g];
            if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
            for (s16 i = 0; i < grp->count && !full; ++i, ++number) {
                const PhysPlacement& p = grp->placements[i];
                const s32 slot = types->SlotOf(p.type);
                if (slot < 0 || surfaceOf[slot] < 0 || number > 0xFFFF) continue;
                const VuVec w = PhysPlacementPosition(&area, &p);
                const VxVec at{w.x, w.y, w.z};
                const u16 surface = (u16)(surfaceOf[slot] + 1);
                PhysAdvertEntry* entry = nullptr;
                for (s32 e = 0; e < table.count && !entry; ++e)
                    if (!table.entries[e].surface && Near(table.entries[e].position, at, PHYS_ADVERT_MATCH))
                        entry = &table.entries[e];
                if (!entry) {
                    if (table.count >= PHYS_ADVERT_OBJECTS) {
                        full = true;
                        break;
                    }
                    entry = &table.entries[table.count++];
                    *entry = PhysAdvertEntry{at, table.nextId++, 0, 0, 0};
                }
                entry->placement = (u16)number;
                entry->area = (u16)a;
                entry->surface = surface;
            }
        }
    }

    // Only matched entries stay, in their order.
    s32 kept = 0;
    for (s32 e = 0; e < table.count; ++e)
        if (table.entries[e].surface) table.entries[kept++] = table.entries[e];
    for (s32 e = kept; e < table.count; ++e) table.entries[e] = PhysAdvertEntry{};
    table.count = kept;

    s32 handed = 0;
    for (s32 e = 0; e < table.count; ++e) {
        const PhysAdvertEntry& entry = table.entries[e];
        if (!reg(entry.id, entry.placement, entry.area, surfaces[entry.surface - 1])) break;
        ++handed;
    }
    return handed;
}
