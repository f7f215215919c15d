// physareas: building the areas from the level's point lists, and the
// placement queries (see physareas.h). Runs on the loader (the build) and
// the main thread (the queries).
#include "game/world/state/physareas.h"

#include <cstdio>
#include <cstring>

#include "game/shell/gamestate.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelheap.h"
#include "game/shell/specialentry.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjtype.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// One placed object takes four consecutive points: its position, then one point for each of its
// three axes.
constexpr int kInstancePoints = 4;
constexpr f32 kPoolReachSq = 122500.0f;  // 350 units

// The loaded type's placement lists: its model's point lists of at least
// four points, "_curve" ones left out.
s32 TypeLists(const PhysObjType& t, const SpecialEntry** out) {
    const char* prefix = t.modelNames[0];
    if (!prefix || !prefix[0] || (t.flags & PHYSOBJTYPE_NO_PLACEMENT)) return 0;
    const s32 n = LevelFindSpecialEntries(prefix, out, PHYS_POINT_LISTS_MAX);
    const int len = VxStrLen(prefix);
    s32 kept = 0;
    for (s32 i = 0; i < n; ++i) {
        const char* name = out[i]->name.Get();
        // A list with fewer than four points cannot describe even one object.
        if (!name || out[i]->pointCount < kInstancePoints) continue;
        // The length test comes first so that name + len stays within the string; the mark is
        // looked for only after the model's name.
        if (VxStrLen(name) >= len && VxStrIStr(name + len, "_curve")) continue;
        // Kept lists move down within the same array; kept never passes i, so no unread entry is
        // overwritten.
        out[kept++] = out[i];
    }
    return kept;
}

// The area that takes a position, -1 for none.
s32 TakingArea(const PhysAreaSet* set, const VxVec& p, f32 scale) {
    s32 best = -1;
    f32 bestD = 0.0f;
    for (s32 i = 0; i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        const f32 dx = p.x - a.centre.x, dz = p.z - a.centre.z;
        const f32 d = dx * dx + dz * dz;
        // Distance is taken on the ground plane, so height plays no part. The scale multiplies the
        // squared radius: a scale of 4 doubles the reach, not quadruples it.
        if (!(d < scale * a.radius * a.radius)) continue;
        // The nearest centre wins where areas overlap; the strict comparison leaves a tie with the
        // lower index.
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

bool Listed(const u16* types, s32 n, u32 type) {
    for (s32 i = 0; i < n; ++i)
        if (types[i] == type) return true;
    return false;
}

}  // namespace

f32 PhysAreaRadiusOfName(const char* name) {
    if (!name) return 0.0f;
    const int len = VxStrLen(PHYS_AREA_PREFIX);
    if (VxStrNICmp(name, PHYS_AREA_PREFIX, len) != 0) return 0.0f;
    s32 n = 0;
    // Stopping once n reaches 100000000 keeps the next n * 10 + digit within s32. A name without
    // digits after the prefix gives radius 0, and such an area takes no objects.
    for (const char* c = name + len; *c >= '0' && *c <= '9' && n < 100000000; ++c) n = n * 10 + (*c - '0');
    return (f32)((f64)n * 0.1 * 0.75);  // exactly 30.0 for 400
}

// Reads the types, makes one area per point of the area lists, then walks the types' point lists
// twice: once to count the objects each area takes, once to store them in blocks of exactly that
// size. Returns the number of placements stored, or 0 when there is nothing to place or the heap
// runs out. The cursor moves on with the allocations, so their order sets the layout in the
// level's memory.
s32 BuildPhysObjAreas(PhysAreaSet* set, PhysObjTypeTable* types, u8** cursor, u8* limit) {
    if (!set || !types) return 0;
    set->Clear();
    // The types are loaded before the area lists are looked at, so a level without areas still
    // gets them.
    ReadPhysObjTypes(types, cursor, limit);
    const SpecialEntry* lists[PHYS_POINT_LISTS_MAX];
    const s32 listCount = LevelFindSpecialEntries(PHYS_AREA_PREFIX, lists, PHYS_POINT_LISTS_MAX);
    s32 areas = 0;
    for (s32 i = 0; i < listCount; ++i) areas += lists[i]->pointCount;
    if (areas > PHYS_AREAS_MAX) {
        VX_WARNING("PhysMan: the level's AREA_ lists hold %d areas; the first %d are used", areas, PHYS_AREAS_MAX);
        areas = PHYS_AREAS_MAX;
    }
    if (areas <= 0) return 0;
    PhysArea* list = static_cast<PhysArea*>(LevelHeapAllocAt(cursor, limit, (u32)areas * (u32)sizeof(PhysArea), true));
    if (!list) return 0;
    s32 made = 0;
    for (s32 i = 0; i < listCount && made < areas; ++i) {
        const f32 r = PhysAreaRadiusOfName(lists[i]->name.Get());
        for (u32 k = 0; k < lists[i]->pointCount && made < areas; ++k) {
            const VxVec* p = SpecialEntryPoint(lists[i], k);
            list[made].centre = VuVec(p->x, p->y, p->z);
            list[made].radius = r;
            ++made;
        }
    }
    // The set must hold the areas before the counting pass, because TakingArea searches through
    // it.
    set->areas = list;
    set->areaCount = areas;
    const f32 scale = LevelDrawRangeScale();
    // Counting pass.
    s32 counts[PHYS_AREAS_MAX] = {};
    bool anyGroups = false;
    const SpecialEntry* objects[PHYS_POINT_LISTS_MAX];
    for (u32 s = 0; s < types->count; ++s) {
        const s32 n = TypeLists(types->slots[s], objects);
        anyGroups = anyGroups || n > 0;
        for (s32 g = 0; g < n; ++g)
            for (u32 k = 0; k + kInstancePoints <= objects[g]->pointCount; k += kInstancePoints) {
                const s32 a = TakingArea(set, *SpecialEntryPoint(objects[g], k), scale);
                // The cap keeps a group's count within s16, the type the loops over placements use
                // for their index.
                if (a >= 0 && counts[a] < 32767) ++counts[a];
            }
    }
    if (!anyGroups) return 0;
    // Every area gets its group; those that take objects are used.
    for (s32 a = 0; a < areas; ++a) {
        PhysArea& area = list[a];
        area.groups = static_cast<PhysObjGroup**>(LevelHeapAllocAt(cursor, limit, sizeof(PhysObjGroup*), true));
        PhysObjGroup* g = static_cast<PhysObjGroup*>(LevelHeapAllocAt(cursor, limit, sizeof(PhysObjGroup), true));
        if (!area.groups || !g) return 0;
        g->kind = PHYS_GROUP_PLACED;
        area.groups[0] = g;
        area.groupCount = 1;
        if (counts[a] > 0) {
            g->placements = static_cast<PhysPlacement*>(
                LevelHeapAllocAt(cursor, limit, (u32)counts[a] * (u32)sizeof(PhysPlacement), true));
            if (!g->placements) return 0;
            if (!set->firstPlacement) set->firstPlacement = g->placements;
            // The mark is set only once the storage exists; the queries and pool sizes skip areas
            // without it.
            area.flags |= PHYS_AREA_USED;
        }
    }
    // Storing pass.
    s32 farOff = 0;
    for (u32 s = 0; s < types->count; ++s) {
        const PhysObjType& t = types->slots[s];
        const s32 n = TypeLists(t, objects);
        for (s32 g = 0; g < n; ++g)
            for (u32 k = 0; k + kInstancePoints <= objects[g]->pointCount; k += kInstancePoints) {
                const VxVec p0 = *SpecialEntryPoint(objects[g], k);
                // The same points, areas and scale as in the counting pass give the same choice,
                // so each object lands in an area that reserved room for it.
                const s32 a = TakingArea(set, p0, scale);
                if (a < 0) continue;
                PhysObjGroup* grp = list[a].groups[0];
                // Objects beyond the counting cap have no storage and are dropped here.
                if (grp->count >= counts[a]) continue;
                VxVec axes[3];
                // The axis points are positions in the level, so the object's own is subtracted:
                // (10, 0, 40) followed by (11, 0, 40) gives the axis (1, 0, 0).
                for (int i = 0; i < 3; ++i) VxVecSub(&axes[i], SpecialEntryPoint(objects[g], k + 1 + (u32)i), &p0);
                PhysPlacement& rec = grp->placements[grp->count];
                // On refusal the count stays put, so the next object reuses this record and the
                // group may end up shorter than its block.
                if (!PhysPlacementSet(&rec, &list[a], p0, axes)) {
                    ++farOff;
                    continue;
                }
                rec.type = (u16)t.globalType;
                rec.handle = PHYSOBJ_HANDLE_NONE;
                rec.flags = PHYS_PLACEMENT_PRESENT;
                rec.savedFraction = PHYS_FRACTION_FULL;
                ++grp->count;
                ++set->totalPlacements;
            }
    }
    if (farOff)
        VX_WARNING("PhysMan: %d placed objects lie farther than %.2f from their area's centre and are left out",
                   farOff, PHYS_PLACEMENT_REACH);
    return set->totalPlacements;
}

// The index runs on across the area's placed groups as if they were one list: with groups of 3 and
// 5, index 4 is entry 1 of the second. Past the end the result is null.
PhysPlacement* PhysAreaPlacement(PhysArea* area, u32 index) {
    if (!area || !area->groups) return nullptr;
    for (s32 g = 0; g < area->groupCount; ++g) {
        PhysObjGroup* grp = area->groups[g];
        if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
        if (index < (u32)grp->count) return &grp->placements[index];
        index -= (u32)grp->count;
    }
    return nullptr;
}

s32 PhysObjQueryPlacements(PhysAreaSet* set, const u16* types, s32 typeCount, bool listedOnly, const VxVec& point,
                           f32 radius, PhysPlacementRef* out, s32 capacity) {
    if (!set) return 0;
    const f32 reach = LevelDrawRangeScale() * radius * radius;
    s32 n = 0;
    for (s32 i = 0; i < set->areaCount; ++i) {
        PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED) || !a.groups) continue;
        for (s32 g = 0; g < a.groupCount; ++g) {
            PhysObjGroup* grp = a.groups[g];
            if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
            for (s16 k = 0; k < grp->count; ++k) {
                PhysPlacement& p = grp->placements[k];
                // listedOnly true keeps the listed types, false keeps all the others; with no list
                // every type passes.
                if (types && typeCount > 0 && Listed(types, typeCount, p.type) != listedOnly) continue;
                const VuVec at = PhysPlacementPosition(&a, &p);
                if (VxVecDistSqNoDiff(&at, &point) > reach) continue;
                if (out) {
                    // The capacity applies only when records are written; a null out counts every
                    // match. A full buffer holds the first matches in area order, not the nearest
                    // ones.
                    if (n >= capacity) return n;
                    out[n] = PhysPlacementRef{&p, &a};
                }
                ++n;
            }
        }
    }
    return n;
}

void PhysObjNearestPlacement(PhysPlacementRef* records, s32* count, const VxVec& point) {
    if (!records || !count) return;
    if (*count <= 0) {
        *count = 0;
        return;
    }
    s32 best = 0;
    f32 bestD = 0.0f;
    for (s32 i = 0; i < *count; ++i) {
        const VuVec at = PhysPlacementPosition(records[i].area, records[i].placement);
        const f32 d = VxVecDistSqNoDiff(&at, &point);
        if (i == 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    // The winner overwrites the first record, so the caller's list is reduced to it in place.
    records[0] = records[best];
    *count = 1;
}

// Sizes each type's pool for the busiest neighbourhood rather than the whole level: around every
// used area it counts the objects of all used areas near enough, and keeps the highest count per
// type. The sizes array needs an entry for each loaded type slot.
void PhysObjPoolSizes(const PhysAreaSet* set, const PhysObjTypeTable* types, s32* sizes) {
    if (!types || !sizes) return;
    for (u32 s = 0; s < types->count; ++s) sizes[s] = 0;
    // One count a global type and a spare for types no slot has.
    static s32 counts[PHYSOBJ_TYPE_COUNT + 1];  // the loader's only
    for (s32 i = 0; set && i < set->areaCount; ++i) {
        const PhysArea& a = set->areas[i];
        if (!(a.flags & PHYS_AREA_USED) || !a.groups) continue;
        std::memset(counts, 0, sizeof counts);
        for (s32 j = 0; j < set->areaCount; ++j) {
            const PhysArea& b = set->areas[j];
            if (!(b.flags & PHYS_AREA_USED) || !b.groups) continue;
            // The squares are added, not the distances: a radius of 30 gives 900 + 122500, a reach
            // of about 351 units. An area always counts its own objects, as its distance to itself
            // is 0.
            if (VxVecDistSqNoDiff(&a.centre, &b.centre) > b.radius * b.radius + kPoolReachSq) continue;
            for (s32 g = 0; g < b.groupCount; ++g) {
                const PhysObjGroup* grp = b.groups[g];
                if (!grp || grp->kind != PHYS_GROUP_PLACED) continue;
                for (s16 k = 0; k < grp->count; ++k) {
                    const u32 t = grp->placements[k].type;
                    // Types without a slot go to the spare entry, which keeps the index inside the
                    // array.
                    ++counts[types->SlotOf(t) >= 0 ? t : PHYSOBJ_TYPE_COUNT];
                }
            }
        }
        for (u32 s = 0; s < types->count; ++s) {
            const s32 c = counts[types->slots[s].globalType];
            if (c > sizes[s]) sizes[s] = c;
        }
    }
    // The extra is added after the maximum, once per type; without a set it is the whole size.
    for (u32 s = 0; s < types->count; ++s) sizes[s] += types->slots[s].extraPool;
}

u32 PhysAreasTypeFromName(const char* name) {
    if (!name) return PHYSOBJ_TYPE_DEFAULT;
    const char* first = std::strchr(name, '_');
    const char* second = first ? std::strchr(first + 1, '_') : nullptr;
    const char* last = std::strrchr(name, '_');
    // The type's name lies between the second and the last underscore, so it may hold underscores
    // itself: "A_B_BIG_BOX_01" gives "BIG_BOX". Fewer than three underscores give the default
    // type.
    if (!second || !last || last <= second) return PHYSOBJ_TYPE_DEFAULT;
    char full[PHYSOBJ_TYPE_PREFIX_LENGTH + PHYSOBJ_TYPE_NAME_MAX];
    const int n = (int)(last - second - 1);
    if (n <= 0 || n >= PHYSOBJ_TYPE_NAME_MAX) return PHYSOBJ_TYPE_DEFAULT;
    std::snprintf(full, sizeof full, "PHYSOBJTYPE_%.*s", n, second + 1);
    return PhysObjTypeIndex(full);
}
