// buildingdamage: the damage runtime, point queries and draw of the level's
// buildings (see buildingdamage.h).
#include "game/world/managers/buildingdamage.h"

#include <cmath>

#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelmodule.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/playview.h"
#include "game/shell/recordutil.h"
#include "game/shell/scorepoints.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/buildingfx.h"
#include "game/world/managers/physdebris.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/physblast.h"
#include "game/world/state/physquery.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxoccluder.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

// One byte write that waits for its time. A slot is free when array is null, and that is the only
// mark of it, so a finished slot must be cleared as a whole. The array is not owned.
struct ByteChange {
    VxByteArray* array;
    u16 section;
    u8 value;
    s32 timer;  // ticks
};

BuildingDamageHookFn g_damageHook = nullptr;
BuildingDamageCallbackFn g_damageCallback = nullptr;
ByteChange g_changes[BUILDING_CHANGES];
// Where the search for a free slot in g_changes starts; kept in 0..BUILDING_CHANGES - 1.
s32 g_changeCursor = 0;
s32 g_hitDust = -1;
// Piece visibility bytes shared by the LOD draws; null when the level was reset without a heap
// cursor.
VxByteArray* g_lodVisibility = nullptr;
bool g_side1 = false;  // whether the explosion being applied is the player's

constexpr f32 kBlastForce = 50000.0f;
constexpr f32 kBlastRadiusScale = 1.2f;
constexpr u32 kScoreClassBuildings = 1;
constexpr f32 kOccluderDrop = 100.0f;

// The record's handle is read in place as the library's special, so the two structs must keep the
// same layout. The struct keyword is needed because a function further down is also called
// BuildingHandle.
const VxHSpecial* Special(const struct BuildingHandle& h) { return reinterpret_cast<const VxHSpecial*>(&h); }
bool HasModel(const BuildingInstance* in) { return in && VxSpecialExists(Special(in->model)); }
// Null for a null instance, a type index past the table, or no table at all. Callers test this
// before they use the type.
const BuildingType* TypeOf(const BuildingInstance* in) {
    return in && in->type < g_buildings.typeCount && g_buildings.types ? &g_buildings.types[in->type] : nullptr;
}
// Damage values are packed four bits each: 1 to 3 are the lowest values of those levels, 4 is the
// highest value a section may hold. With 0xCC840, value 1 is 4, value 2 is 8, and values 3 and 4
// are 12.
u32 Nibble(const BuildingType* t, int n) { return (t->damageLevels >> (4 * n)) & 0xF; }

// Rows 0 to 2 are the matrix's axes and still carry its scale, so their lengths need not be 1.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
// A world point in the building's own units: the placed matrix undone,
// its scale with it.
VuVec Local(const VuMtx& m, const VuVec& p) {
    const VuVec d = p.Sub(VuVec(m.m[12], m.m[13], m.m[14]));
    f32 out[3];
    for (int r = 0; r < 3; ++r) {
        const VuVec row = Row(m, r);
        const f32 l2 = row.LengthSq();
        // Dividing by the squared length takes out the scale twice: once from the row, once from
        // the offset. At scale 2 a local x of 3 is 6 units away, the dot product is 12, and 12 / 4
        // gives 3 again. This needs perpendicular rows; a zero row gives 0.
        out[r] = l2 > 0.0f ? VxVecDot(&row, &d) / l2 : 0.0f;
    }
    return VuVec(out[0], out[1], out[2]);
}
f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The grid place of each section, in the order the sections were laid.
bool GridOf(const BuildingType* t, u32 section, u32* gx, u32* gy, u32* gz) {
    // Counts only the cells that hold a section, so k must advance in the same x, y, z order as
    // the layout. In a grid 4 wide, 3 high and 1 deep, section 5 is at x 1, y 2, z 0.
    u32 k = 0;
    for (u32 x = 0; x < t->sectionsX; ++x)
        for (u32 y = 0; y < t->sectionsY; ++y)
            for (u32 z = 0; z < t->sectionsZ; ++z) {
                // Cells away from the edge in both x and z have no section: a building is a ring
                // of sections on each floor. A 4 x 1 x 4 grid has 12, not 16.
                if (x != 0 && x + 1 != t->sectionsX && z != 0 && z + 1 != t->sectionsZ) continue;
                if (k == section) {
                    *gx = x, *gy = y, *gz = z;
                    return true;
                }
                ++k;
            }
    return false;
}

void PayPoints(const VuVec& point, f32 share) {
    const f32 points = (f32)g_scorePointClasses[kScoreClassBuildings].destroy * share;
    (void)point;
    // The player's share goes through AwardPoints as a fraction; otherwise it is rounded to whole
    // destruction points first.
    if (g_side1)
        g_gameState.AwardPoints(AWARD_DESTRUCTION, points, 1);
    else
        g_gameState.AddDestructionPoints((s32)std::lround(points));
}

// The glass and debris of the section's walls that face outwards, the
// building-effects module's share, the points.
void SectionEffects(BuildingInstance* in, u32 s, const VuVec& point, int kind, f32 share) {
    const BuildingType* t = TypeOf(in);
    VuMtx M;
    // M has unit axes, without the building's scale, which is why the sizes below are multiplied
    // by the instance's scale.
    if (!t || !BuildingSectionMatrix(in, s, &M)) return;
    // One bit per side, in the order of offsets: +z, +x, -z, -x. Without the effects module the
    // mask is 0, so no glass or debris appears, but the points are still paid.
    const u8 mask = g_buildingFx ? g_buildingFx->FaceMask(in->type, s) : 0;
    const VuVec half(t->sectionHalf.x * in->scale[0], t->sectionHalf.y * in->scale[1], t->sectionHalf.z * in->scale[2]);
    const VuVec offsets[4] = {VuVec(0.0f, 0.0f, half.z), VuVec(half.x, 0.0f, 0.0f), VuVec(0.0f, 0.0f, -half.z),
                              VuVec(-half.x, 0.0f, 0.0f)};
    // Turns about y that match offsets, with 0x4000 as a quarter turn. Both tables and the mask
    // bits must keep the same order.
    static const s32 kAngles[4] = {0, 0x4000, -0x8000, -0x4000};
    BuildingDebrisSource src;
    src.halfSize = VuVec(t->halfExtents.x * in->scale[0], t->halfExtents.y * in->scale[1], t->halfExtents.z * in->scale[2]);
    src.materialClass = g_buildingFx ? g_buildingFx->DestructionClass(in->type) : 0;
    src.hasSceneObject = HasModel(in) ? 1 : 0;
    for (int side = 0; side < 4; ++side) {
        if (!(mask & (1u << side))) continue;
        VuMtx turn, sideM;
        VxMtxSetRotateY(&turn, kAngles[side]);
        // The turn is applied in the section's own space, then M places it. The product still has
        // the section's centre as its position, so the wall's middle is written over it.
        VxMtxMul(&sideM, &turn, &M);
        const VuVec at = offsets[side].TransformedBy(M);
        sideM.m[12] = at.x, sideM.m[13] = at.y, sideM.m[14] = at.z;
        if (t->glassEffect >= 0) PartStartEmitterOrNone(t->glassEffect, &at);
        if (g_physDebris) BuildingSpawnDebris(g_physDebris, src, sideM, kAngles[side], kind);
    }
    if (kind == 4 && g_buildingFx) g_buildingFx->SectionDestroyed(in, M, s);
    PayPoints(point, share);
}

}  // namespace

void BuildingSetDamageHook(BuildingDamageHookFn hook) { g_damageHook = hook; }
void BuildingDamageSetCallback(BuildingDamageCallbackFn callback) { g_damageCallback = callback; }

// Tested from the highest level down, so the first match is the right one. With lowest values 4, 8
// and 12, damage 7 is level 1, 8 is level 2 and 12 is level 3.
u32 BuildingDamageLevel(const BuildingType* t, u32 v) {
    if (!t) return 0;
    return v >= Nibble(t, 3) ? 3 : v >= Nibble(t, 2) ? 2 : v >= Nibble(t, 1) ? 1 : 0;
}

// The lowest damage value of a level, so that BuildingDamageLevel gives the level back when the
// values rise. A level above 3 gives 0.
u32 BuildingLevelValue(const BuildingType* t, u32 level) { return t && level <= 3 ? Nibble(t, (int)level) : 0; }

const VuMtx* BuildingMatrix(const BuildingInstance* in) { return HasModel(in) ? VxSpecialGetMatrix(Special(in->model)) : nullptr; }

// Applies one explosion to a building. Cheap tests in world space come first, then each section's
// distance is taken in the building's own units and turned into a damage value and a level.
// BuildingDamageSection stores the result and plays the effects, and BuildingSpreadDamage reaches
// the neighbours. Returns whether a section it hit directly changed level.
bool BuildingExplosionHit(BuildingInstance* in, ExplosionRequest* r) {
    if (!in || !r) return false;
    // Set before any section is damaged, because PayPoints reads it deep inside the calls below.
    g_side1 = r->side == 1;
    // Only the low byte is compared and stored, so serials 5 and 261 count as the same explosion.
    const u8 serial = (u8)(r->serial & 0xFF);
    for (u8 b : in->recentExplosions)
        if (b == serial) return false;
    const BuildingType* t = TypeOf(in);
    const VuMtx* pm = BuildingMatrix(in);
    if (!t || !pm || !t->sections) return false;
    const VuMtx& M = *pm;
    const f32 maxR = r->buildingRadiusMax, minR = r->buildingRadiusMin;
    const VuVec up = Row(M, 1);
    const VuVec base(M.m[12], M.m[13], M.m[14]);
    // The matrix sits at the base, so the middle is half a height up. The up axis still has its
    // scale, which scales the half height too.
    const VuVec centre = base.Add(up.Scale(t->halfExtents.y));
    const f32 dist = centre.Sub(r->position).Length();
    if (dist > maxR + in->radius) return false;
    // A building that lies wholly within the minimum radius is left alone.
    if (in->radius < minR && dist < minR - in->radius) return false;
    const VuVec p = Local(M, r->position);
    const VuVec& h = t->halfExtents;
    // The building spans 0 to twice its half height above its base.
    if (std::fabs(p.x) > h.x + maxR || p.y < -maxR || p.y > 2.0f * h.y + maxR || std::fabs(p.z) > h.z + maxR) return false;
    // The face towards the explosion and the nearest point of the box.
    const f32 fx = h.x > 0.0f ? p.x / h.x : 0.0f, fz = h.z > 0.0f ? p.z / h.z : 0.0f;
    const s32 facing = std::fabs(fx) > std::fabs(fz) ? (fx > 0.0f ? 16384 : -16384) : (fz > 0.0f ? 0 : -32768);
    // Clamping to the box gives its nearest point, which is then put back into world space for the
    // effects and the blast.
    const VuVec hit = VuVec(Clamp(p.x, -h.x, h.x), Clamp(p.y, 0.0f, 2.0f * h.y), Clamp(p.z, -h.z, h.z)).TransformedBy(M);
    const f32 start = r->buildingDamageStart, end = r->buildingDamageEnd;
    const f32 slope = maxR > minR ? (end - start) / (maxR - minR) : 0.0f;
    // Turns world radii into the type's units, in which the sections are laid out. If the
    // instance's section radius is twice the type's, k is 0.5 and a radius of 10 becomes 5.
    const f32 k = in->sectionRadius > 0.0f ? t->sectionRadius / in->sectionRadius : 1.0f;
    const f32 maxL = maxR * k, minL = minR * k;
    const f32 outer = (maxL + t->sectionRadius) * (maxL + t->sectionRadius);
    const f32 innerEdge = minL - t->sectionRadius;
    // Squared bounds for a quick test on section centres. With a minimum of 10 and a section
    // radius of 3, centres nearer than 7 are skipped (inner is 49). When the hollow is too small
    // to hold a section, -1 lets every distance pass.
    const f32 inner = innerEdge > 0.0f ? innerEdge * innerEdge : -1.0f;
    const bool custom = (in->flags & BUILDING_CUSTOM_DAMAGE) != 0;
    const u32 top = Nibble(t, 3);
    bool changed = false, destroyed = false;
    for (u32 s = 0; s < t->sectionCount; ++s) {
        const BuildingSection& c = t->sections[s];
        const VuVec d3 = p.Sub(VuVec(c.x, c.y, c.z));
        const f32 d2 = d3.LengthSq();
        if (d2 < inner || d2 > outer) continue;
        // The distance to the section's box on each axis, 0 within its span. With half sizes of 2
        // and an offset of 5, 6, 0 the parts are 3, 4 and 0, so d is 5.
        const f32 ex = std::fmax(0.0f, std::fabs(d3.x) - t->sectionHalf.x);
        const f32 ey = std::fmax(0.0f, std::fabs(d3.y) - t->sectionHalf.y);
        const f32 ez = std::fmax(0.0f, std::fabs(d3.z) - t->sectionHalf.z);
        const f32 d = std::sqrt(ex * ex + ey * ey + ez * ez);
        if (d > maxL) continue;
        const f32 dmg = start + std::fmax(0.0f, (d - minL) * slope);
        if (!(dmg > 0.0f)) continue;
        const u32 current = in->SectionDamage(s);
        s32 value;
        if (custom && g_damageCallback) {
            // The callback goes before the hook. Both get the address of the request's limits and
            // may change them, so the limits are read only after this call; a change also holds
            // for the sections that follow.
            value = g_damageCallback(in, dmg, s, r, &r->maxBuildingDamage);
        } else if (custom && g_damageHook) {
            value = g_damageHook(t, facing, dmg, current, s, r, &r->maxBuildingDamage);
        } else if (custom) {
            continue;  // a custom building without its hook takes nothing
        } else {
            const f32 add = 15.0f * dmg;
            // Capped at 255 before the conversion, as a float too large for an s32 has no defined
            // result. Damage of 0.3 adds 4 (4.5 cut down), taking a section from 4 to 8.
            value = (s32)current + (add < 255.0f ? (s32)add : 255);
        }
        value = value < 0 ? 0 : (value > 255 ? 255 : value);
        const u32 oldLevel = BuildingDamageLevel(t, current);
        u32 newLevel = BuildingDamageLevel(t, (u32)value);
        // Two limits in one word: the low half is the highest level this explosion may cause, the
        // high half how many levels it may add at once; 0xFFFF means no limit. With 0x00010002 a
        // fresh section that would reach level 3 is held to 2, then to 1.
        const u32 low = (u32)r->maxBuildingDamage & 0xFFFF, high = ((u32)r->maxBuildingDamage >> 16) & 0xFFFF;
        if (low != 0xFFFF && newLevel > low) {
            // A section already past the limit keeps its level; the limit stops a rise and never
            // repairs.
            newLevel = oldLevel > low ? oldLevel : low;
            // The value must follow the lowered level, or the stored damage would read back as the
            // higher one.
            value = (s32)BuildingLevelValue(t, newLevel);
        }
        if (high != 0xFFFF && newLevel > oldLevel + high) {
            newLevel = oldLevel + high;
            value = (s32)BuildingLevelValue(t, newLevel);
        }
        if ((u32)value > top) value = (s32)top;
        // The hit section is stored before it spreads. Sections reached only by the spread do not
        // count for destroyed or changed.
        if (BuildingDamageSection(in, s, newLevel, oldLevel, (u32)value, hit)) destroyed = true;
        // Once one section of the building changed level, every later
        // damaged one spreads too.
        if ((newLevel != oldLevel || changed) && !custom) BuildingSpreadDamage(in, s, newLevel, hit, t);
        if (newLevel != oldLevel) changed = true;
    }
    // Counts sections still short of level 3's value. The flag is set before the level is told, so
    // the building is reported once until the flag is cleared.
    u32 below = 0;
    for (u32 s = 0; s < t->sectionCount; ++s) below += in->SectionDamage(s) < top;
    if (below == 0 && !(in->flags & BUILDING_DESTROYED)) {
        in->flags |= BUILDING_DESTROYED;
        LevelBuildingDestroyed(in);
    }
    // One blast per explosion however many sections fell, placed half a building height above the
    // nearest point, with no damage and no side of its own.
    if (destroyed && !(g_currentLevel && g_currentLevel->noBuildingExplosions)) {
        PhysBlast b;
        b.Init();
        b.position = hit.Add(VuVec(0.0f, t->halfExtents.y * in->scale[1], 0.0f));
        b.radius = in->radius * kBlastRadiusScale;
        b.force = kBlastForce;
        b.damageScale = 0.0f;
        b.impactType = 0;
        b.side = 0;
        b.Apply();
    }
    if (changed) {
        // Newest first; the oldest serial drops out. An explosion that changed no level is not
        // remembered, so a later call with its serial is worked out again.
        for (int i = BUILDING_DAMAGE_ENTRIES - 1; i > 0; --i) in->recentExplosions[i] = in->recentExplosions[i - 1];
        in->recentExplosions[0] = serial;
    }
    return changed;
}

// Takes one section from level o to level n with damage value v. Only the reached level's step
// runs: a jump from 0 to 3 skips the effects and points of 1 and 2. True only when the section
// falls to level 3 from a lower one.
bool BuildingDamageSection(BuildingInstance* in, u32 s, u32 n, u32 o, u32 v, const VuVec& point) {
    const BuildingType* t = TypeOf(in);
    if (!t || s >= t->sectionCount) return false;
    // The type's cap wins over the caller, and the level has to be worked out again. With lowest
    // values 4, 8, 12 and a cap of 10, damage 12 becomes 10 and level 2, so such a section cannot
    // be destroyed here.
    if (v > Nibble(t, 4)) {
        v = Nibble(t, 4);
        n = BuildingDamageLevel(t, v);
    }
    bool destroyed = false;
    if (n == 3 && o == 3) {
        // A section already destroyed only reports the further hit; it pays no more points and
        // makes no more debris.
        if (g_buildingFx) g_buildingFx->NotifyStage(in, 4);
    } else if (n != o) {
        if (g_buildingFx && n >= 1) g_buildingFx->NotifyStage(in, (int)n);
        if (n == 1) {
            if (in->sectionPieces) VxByteArraySet(in->sectionPieces, (s32)s, 1);
            if (in->windowPieces) VxByteArraySet(in->windowPieces, (s32)s, 2);
            BuildingSectionDamaged(in, s, point, 2);
        } else if (n == 2) {
            if (in->sectionPieces) VxByteArraySet(in->sectionPieces, (s32)s, 2);
            if (in->windowPieces) VxByteArraySet(in->windowPieces, (s32)s, 0);
            BuildingSectionDamaged(in, s, point, 3);
        } else if (n == 3) {
            // The hiding is queued, so the section stays in view for BUILDING_HIDE_TICKS while its
            // debris starts. The window pieces go at once.
            if (in->sectionPieces) BuildingQueueByteChange(in->sectionPieces, s, 0);
            BuildingSectionDestroyed(in, s, point);
            if (in->windowPieces) VxByteArraySet(in->windowPieces, (s32)s, 0);
            destroyed = true;
        }
    }
    // Stored damage only rises here, so a value lowered by a limit cannot undo earlier damage.
    if (in->SectionDamage(s) < v) {
        in->SetSectionDamage(s, v);
        in->flags |= BUILDING_DAMAGED_SINCE_DRAW;
    }
    return destroyed;
}

// Pays two thirds of the class's points, and each damaged step one third: a class worth 30 gives
// 20 here and 10 for each step before.
void BuildingSectionDestroyed(BuildingInstance* in, u32 s, const VuVec& point) { SectionEffects(in, s, point, 4, 2.0f / 3.0f); }

void BuildingSectionDamaged(BuildingInstance* in, u32 s, const VuVec& point, int kind) {
    SectionEffects(in, s, point, kind, 1.0f / 3.0f);
}

// Raises the other sections to the level less their grid distance, counted in steps along x, y and
// z. From level 3, sections one step away reach level 2, those two away level 1, and three away
// nothing. The spread does not run on from the sections it raises, and as the distance is at least
// 1 it never destroys one. Types without ringSections do not spread.
void BuildingSpreadDamage(BuildingInstance* in, u32 s, u32 level, const VuVec& point, const BuildingType* t) {
    if (!in || !t || !t->ringSections || !t->sections) return;
    u32 x, y, z;
    if (!GridOf(t, s, &x, &y, &z)) return;
    for (u32 j = 0; j < t->sectionCount; ++j) {
        u32 jx, jy, jz;
        if (j == s || !GridOf(t, j, &jx, &jy, &jz)) continue;
        const u32 d = (u32)(std::abs((s32)jx - (s32)x) + std::abs((s32)jy - (s32)y) + std::abs((s32)jz - (s32)z));
        if (d >= level) continue;
        const u32 spread = level - d;
        const u32 current = BuildingDamageLevel(t, in->SectionDamage(j));
        if (current < spread) BuildingDamageSection(in, j, spread, current, BuildingLevelValue(t, spread), point);
    }
}

// Finds the section that holds a world point. The optional results are written only on success;
// offset is from the section's centre in the type's units. A point in the building's hollow core
// lies in the box but in no section, so it gives false.
bool BuildingContainsPoint(const BuildingInstance* in, const VuVec& point, s32* section, VuVec* offset) {
    const BuildingType* t = TypeOf(in);
    const VuMtx* m = BuildingMatrix(in);
    if (!t || !m || !t->sections) return false;
    // The radius is the half diagonal: measured from the building's middle,
    // so that its top floors are inside it.
    const VuVec middle = VuVec(m->m[12], m->m[13], m->m[14]).Add(Row(*m, 1).Scale(t->halfExtents.y));
    // A cheap test in world units, before the point is brought into the building's own space.
    if (point.Sub(middle).Length() > in->radius) return false;
    const VuVec p = Local(*m, point);
    const VuVec& h = t->halfExtents;
    if (std::fabs(p.x) > h.x || p.y < 0.0f || p.y > 2.0f * h.y || std::fabs(p.z) > h.z) return false;
    for (u32 s = 0; s < t->sectionCount; ++s) {
        const BuildingSection& c = t->sections[s];
        const VuVec d = p.Sub(VuVec(c.x, c.y, c.z));
        // A point on the face between two sections belongs to the one with the lower index.
        if (std::fabs(d.x) > t->sectionHalf.x || std::fabs(d.y) > t->sectionHalf.y || std::fabs(d.z) > t->sectionHalf.z)
            continue;
        if (section) *section = (s32)s;
        if (offset) *offset = d;
        return true;
    }
    return false;
}

// Where buildings overlap, the first in the table is given.
BuildingInstance* BuildingAt(const VuVec& point) {
    for (s32 i = 0; i < g_buildings.instanceCount; ++i)
        if (BuildingContainsPoint(&g_buildings.instances[i], point, nullptr, nullptr)) return &g_buildings.instances[i];
    return nullptr;
}

bool FindBuildingAt(const VuVec& point, BuildingRecord* out) {
    for (s32 i = 0; i < g_buildings.instanceCount; ++i) {
        BuildingInstance* in = &g_buildings.instances[i];
        s32 s = -1;
        VuVec offset;
        if (!BuildingContainsPoint(in, point, &s, &offset)) continue;
        if (out) {
            // Must come first: it resets section to -1 and the offset to zero, which the next two
            // lines then fill.
            BuildingHandle(i, out);
            out->section = s;
            out->offset = offset;
        }
        return true;
    }
    return false;
}

// Nearest by section centre in the building's own units, whether or not the point is inside. A tie
// keeps the lower index; -1 without a model or sections.
s32 BuildingNearestSection(const BuildingInstance* in, const VuVec& point) {
    const BuildingType* t = TypeOf(in);
    const VuMtx* m = BuildingMatrix(in);
    if (!t || !m || !t->sections) return -1;
    const VuVec p = Local(*m, point);
    s32 best = -1;
    f32 bestD = 0.0f;
    for (u32 s = 0; s < t->sectionCount; ++s) {
        const BuildingSection& c = t->sections[s];
        const f32 d = p.Sub(VuVec(c.x, c.y, c.z)).LengthSq();
        if (best < 0 || d < bestD) best = (s32)s, bestD = d;
    }
    return best;
}

// Measured to the building's base, not its middle. When none is nearer than radius, the first
// building of the table is given, so a result does not mean one is close. Null only when the level
// has no buildings.
BuildingInstance* BuildingNearest(const VuVec& point, f32 radius) {
    BuildingInstance* best = nullptr;
    f32 bestD = radius;
    for (s32 i = 0; i < g_buildings.instanceCount; ++i) {
        BuildingInstance* in = &g_buildings.instances[i];
        const VuMtx* m = BuildingMatrix(in);
        if (!m) continue;
        const f32 d = point.Sub(VuVec(m->m[12], m->m[13], m->m[14])).Length();
        if (d < bestD) best = in, bestD = d;
    }
    return best ? best : (g_buildings.instanceCount > 0 ? &g_buildings.instances[0] : nullptr);
}

bool BuildingSectionMatrix(const BuildingInstance* in, u32 s, VuMtx* out) {
    const BuildingType* t = TypeOf(in);
    const VuMtx* m = BuildingMatrix(in);
    if (!t || !m || !out || !t->sections || s >= t->sectionCount) return false;
    const BuildingSection& c = t->sections[s];
    // The position uses the full matrix, scale included; only the axes are then brought to unit
    // length. Callers that need sizes must apply the instance's scale themselves.
    const VuVec at = VuVec(c.x, c.y, c.z).TransformedBy(*m);
    *out = *m;
    for (int r = 0; r < 3; ++r) {
        const f32 l = Row(*m, r).Length();
        const f32 inv = l > 0.0f ? 1.0f / l : 0.0f;
        for (int k = 0; k < 3; ++k) out->m[r * 4 + k] *= inv;
    }
    out->m[12] = at.x, out->m[13] = at.y, out->m[14] = at.z;
    return true;
}

bool BuildingHandle(s32 index, BuildingRecord* out) {
    if (!out || index < 0 || index >= g_buildings.instanceCount) return false;
    BuildingInstance* in = &g_buildings.instances[index];
    out->instance = in;
    // An index past its table gives null for the type or the interior, and the call still
    // succeeds.
    out->type = in->type < g_buildings.typeCount ? &g_buildings.types[in->type] : nullptr;
    out->interior = in->interior < g_buildings.interiorCount ? &g_buildings.interiors[in->interior] : nullptr;
    out->section = -1;
    out->offset = VuVec();
    return true;
}

void BuildingsReset(u8** cursor, u8* limit) {
    BuildingsClear();
    g_hitDust = ParticleFind("BuildHitDust");
    g_lodVisibility = cursor ? VxByteArrayCreate(cursor, 128, limit) : nullptr;
    // Set to 1 so that the LOD draws leave no piece out.
    if (g_lodVisibility)
        for (s32 i = 0; i < g_lodVisibility->count; ++i) VxByteArraySet(g_lodVisibility, i, 1);
}

void BuildingsResetAll() {
    for (s32 i = 0; i < g_buildings.instanceCount; ++i) BuildingInstanceReset(&g_buildings.instances[i]);
}

// Books a byte to be written after BUILDING_HIDE_TICKS. The search starts at the cursor and wraps
// round, and the cursor then moves past the slot taken. A full queue loses no write: one is
// carried out early instead.
void BuildingQueueByteChange(VxByteArray* array, u32 section, u8 value) {
    if (!array) return;
    for (int k = 0; k < BUILDING_CHANGES; ++k) {
        ByteChange& c = g_changes[(g_changeCursor + k) % BUILDING_CHANGES];
        if (c.array) continue;
        c = ByteChange{array, (u16)section, value, BUILDING_HIDE_TICKS};
        g_changeCursor = (g_changeCursor + k + 1) % BUILDING_CHANGES;
        return;
    }
    // All taken: the nearest to its time is carried out now and reused.
    int soonest = 0;
    for (int k = 1; k < BUILDING_CHANGES; ++k)
        if (g_changes[k].timer < g_changes[soonest].timer) soonest = k;
    ByteChange& c = g_changes[soonest];
    VxByteArraySet(c.array, c.section, c.value);
    c = ByteChange{array, (u16)section, value, BUILDING_HIDE_TICKS};
}

// Carries out the writes whose time has come and frees their slots. A call counts at least one
// tick, so very short frames still bring the queue forward.
void BuildingTickByteChanges(s32 ticks) {
    if (ticks < 1) ticks = 1;
    for (ByteChange& c : g_changes) {
        if (!c.array) continue;
        c.timer -= ticks;
        if (c.timer > 0) continue;
        VxByteArraySet(c.array, c.section, c.value);
        c = ByteChange{};
    }
}

// Drops the waiting writes without carrying them out. The queue holds bare pointers, so it must be
// emptied before the arrays' memory is used for something else.
void BuildingByteChangesClear() {
    for (ByteChange& c : g_changes) c = ByteChange{};
    g_changeCursor = 0;
}

s32 BuildingByteChangesPending() {
    s32 n = 0;
    for (const ByteChange& c : g_changes) n += c.array != nullptr;
    return n;
}

// The shadow maps a building casts into: its box (its base's middle at the
// matrix, as high as twice its half height) placed by the matrix.
static u32 BuildingShadowMaps(const BuildingType* t, const VuMtx* m) {
    if (!LevelStateShadowMapsOn()) return 0;
    const VuVec& h = t->halfExtents;
    // Starts inside out, so that the first corner sets both ends.
    VxVec lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one end of an axis: i of 3 is +x, the top and -z. All eight corners
        // are needed, as a turned building's world box can reach its ends at any of them.
        const VxVec c{(i & 1) ? h.x : -h.x, (i & 2) ? 2.0f * h.y : 0.0f, (i & 4) ? h.z : -h.z};
        VxVec w;
        VxVecMtxTransform(&w, &c, m);
        VxVecMin(&lo, &lo, &w);
        VxVecMax(&hi, &hi, &w);
    }
    return ShadowFrustumTestBox(&lo, &hi);
}

static void BuildingDrawModels(BuildingInstance* in, const VuVec& eye);

void BuildingDraw(BuildingInstance* in, const VuVec& eye) {
    const VuMtx* m = BuildingMatrix(in);
    const BuildingType* t = TypeOf(in);
    if (!m || !t) return;
    // What it draws casts the sun's shadow into the maps its box touches.
    const u32 casts = BuildingShadowMaps(t, m);
    if (casts) ShadowFrustumDrawMask(casts);
    // Kept in its own function so that its early returns still come back here, where the mask is
    // put back to 0 and later draws do not cast.
    BuildingDrawModels(in, eye);
    if (casts) ShadowFrustumDrawMask(0);
}

static void BuildingDrawModels(BuildingInstance* in, const VuVec& eye) {
    const VuMtx* m = BuildingMatrix(in);
    const BuildingType* t = TypeOf(in);
    if (!m || !t) return;
    // A level's own draw range counts only when above zero.
    const f32 range = g_currentLevel && g_currentLevel->buildingDrawRange > 0.0f ? g_currentLevel->buildingDrawRange
                                                                                 : BUILDING_DRAW_RANGE;
    const f32 d2 = eye.Sub(VuVec(m->m[12], m->m[13], m->m[14])).LengthSq();
    // The interior is drawn only while the building is whole: the low two flag bits clear and the
    // intact flag set.
    const bool intact = !(in->flags & 3) && (in->flags & BUILDING_FLAG_INTACT);
    if (intact && d2 < BUILDING_INTERIOR_RANGE * BUILDING_INTERIOR_RANGE && in->interior < g_buildings.interiorCount)
        VxSpecialDraw(reinterpret_cast<const VxHSpecial*>(&g_buildings.interiors[in->interior].special), m);
    // Beyond the range the level's scene shows the LOD object (or, with the
    // level's LOD material swap, the pass draws it).
    if (d2 > range * range) return;
    // Each section's pieces show by its byte: a destroyed section's are
    // left out once its hiding comes due, the rest of the building stays.
    VxSpecialDrawPieces(Special(in->model), m, in->sectionPieces);
    if (VxSpecialExists(Special(in->window)) && in->windowPieces) VxSpecialDrawPieces(Special(in->window), m, in->windowPieces);
    // Reached only when the building was drawn in range, so damage done out of sight keeps the
    // flag until then.
    in->flags &= (u8)~BUILDING_DAMAGED_SINCE_DRAW;
}

// A building's LOD object, which the level hid from its scene, drawn with
// the instance's materials: word j of its list stands for remap id j (word
// 0, a copy of word 1, is never looked up). The table covers every remap id,
// so a LOD material whose id lies past the instance's list keeps its own.
static void BuildingDrawLod(const BuildingInstance* in) {
    const VxHSpecial* lod = Special(in->lod);
    if (!VxSpecialExists(lod)) return;
    const VuMtx* placed = VxSpecialGetMatrix(lod);
    const VuMtx* m = placed ? placed : BuildingMatrix(in);
    if (!m) return;
    // Static, so the table handed to the renderer is not on the stack. Each call fills it anew, so
    // no entry of the building before is left.
    static VxMaterial* table[256];
    bool any = false;
    for (u32 j = 0; j < 256; ++j) {
        table[j] = in->materials && j > 0 && j < in->materialCount ? in->materials[j] : nullptr;
        any = any || table[j];
    }
    // The remap in force is kept and put back after the draw, or switched off if there was none.
    // With no material to swap it is not touched.
    VxMaterial* const* before = VxRndrGetMaterialRemap();
    if (any) VxRndrSetMaterialRemap(1, table);
    VxSpecialDrawPieces(lod, m, g_lodVisibility);
    if (any) VxRndrSetMaterialRemap(before ? 1 : 0, before);
}

void BuildingsDrawPass() {
    const VxCamera* c = VxCameraGetCurrent();
    const VuVec eye = c ? VuVec(c->matrix.m[12], c->matrix.m[13], c->matrix.m[14]) : VuVec();
    const bool occlude = !(g_currentLevel && g_currentLevel->noBuildingOcclusion);
    for (s32 i = 0; i < g_buildings.instanceCount; ++i) {
        BuildingInstance* in = &g_buildings.instances[i];
        const BuildingType* t = TypeOf(in);
        const VuMtx* m = BuildingMatrix(in);
        if (!t || !m) continue;
        // Without the effects module the factor is 1, so the building still occludes; a factor of
        // 0 keeps it out of the occluders.
        const f32 light = g_buildingFx ? BuildingDebrisFactor(g_buildingFx->DebrisGrade(in->type)) : 1.0f;
        if (occlude && !(in->flags & 3) && light > 0.0f) {
            // The box stays inside the walls and goes below the base. Half extents of 8, 6 and 2
            // give x of -3.6 to 3.6, y of -100 to 12 and z of -1 to 1.
            const VxVec lo{-t->halfExtents.x * 0.45f, -kOccluderDrop, -t->halfExtents.z * 0.5f};
            const VxVec hi{t->halfExtents.x * 0.45f, 2.0f * t->halfExtents.y, t->halfExtents.z * 0.5f};
            VxOccluderAddBox(&lo, &hi, m);
        }
        BuildingDraw(in, eye);
    }
    if (g_currentLevel && g_currentLevel->lodMaterialSwap)
        for (s32 i = 0; i < g_buildings.instanceCount; ++i) BuildingDrawLod(&g_buildings.instances[i]);
    // The hiding queue runs from the draw pass, at 256 ticks a second, and stands still while
    // paused. A frame of 1/60 second gives 4 ticks. It runs after the draws, so a byte that comes
    // due shows in the next pass.
    if (!LevelStateIsPaused()) BuildingTickByteChanges((s32)(GameFrameTime * 256.0f));
}
