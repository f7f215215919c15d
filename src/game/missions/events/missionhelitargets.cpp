// missionhelitargets: targets standing in the level as destructible
// buildings. The module marks each found building for custom damage and
// answers the building damage pass for it: only requests of kind 1 count,
// and with weapon types set only a heavy slam by an object of a listed type;
// each section's damage share adds up to 1.0 and gives its 4-bit value. A
// building the pass destroyed counts as a destroyed target at the next
// update.
//
// The current module is kept with the manager it lives in, so it reads as
// none in the next level; and at level exit the building damage pass's
// callback goes, for a module that a script protected is not released then
// and its slot goes with the level.
#include "game/missions/events/missionhelitargets.h"

#include <cmath>
#include <cstring>

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/levelstate.h"
#include "game/shell/locator.h"
#include "game/shell/specialentry.h"
#include "game/shell/vfxremap.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/physobjtypenames.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Ties a set of level buildings to script-visible progress. ClassCommand stores the settings, and
// the point list, group size and required range must be in place before ApplyArgs, which turns
// them into targets and groups. From then on hits arrive through DamageCallback, which raises the
// section shares in a target; Update reads the buildings' destroyed flags to work out progress and
// group results, and Draw turns the same shares into health bars. Scripts read the results with
// GetValue and clear them through further commands. Targets, mask bits and groups are tied
// together by index, so the order of the targets array must not change during play.
MISSION_MODULE_CLASS(MissionHeliTargets, MISSION_HELI_TARGETS_TYPE);

namespace {

MissionCurrentModule g_current;

constexpr u32 kSpline = 0x3ca47186, kScale = 0x9b03ce8b, kPointsPerGroup = 0x7a6b22d2;
constexpr u32 kRequiredMin = 0x2f101ce, kRequiredMax = 0x63e0e45c, kWeaponType = 0x14863480;
constexpr u32 kBars = 0xaf6e9ef2, kBlips = 0x50aec0ef, kAreas = 0x3e812fe8, kExplosions = 0xc203ef6a;
constexpr u32 kMaskNone = 0xd49a1f83, kMaskBit = 0xd49ad6d1, kClearChanged = 0x7d2867c9, kClearFlag = 0x7ede658a;
constexpr u32 kLink = 0x2f582893, kOneBar = 0xfe238725;
constexpr u32 kQueryLast = 0x746cc7ee, kQueryChanged = 0x7ba39d24;
// One entry more than there are groups: the first two both answer for group 0, and entry i from 1
// up answers for group i - 1.
constexpr u32 kQueryGroup[HELI_GROUPS + 1] = {0x47c6ed8f, 0x732e74c0, 0xc52a9e1, 0xa576df02, 0x3e9b1423, 0xd7bf4944};

constexpr u32 kCountedKind = 1;
constexpr s32 kExplosionVfx = 14;
constexpr s32 kBlipKind = 39;
constexpr u32 kBlipColour = 0xFF006400u;
constexpr f32 kBarTime = 0.5f;

// The range test comes before the integer conversion, so a large number saturates instead of
// wrapping: 300 becomes 127. NaN fails every comparison and therefore has its own case, giving 0.
s8 Small(f32 v) { return (s8)(v != v ? 0 : v < -128.0f ? -128 : v > 127.0f ? 127 : CutToInt(v)); }

const BuildingType* TypeOf(const BuildingInstance* in) {
    return in && g_buildings.types && in->type < g_buildings.typeCount ? &g_buildings.types[in->type] : nullptr;
}
bool Destroyed(const BuildingInstance* in) { return in && (in->flags & BUILDING_DESTROYED); }
// The r < 32 test comes first because shifting a 32-bit value by 32 or more is undefined.
bool MaskBit(u32 mask, u32 r) { return r < 32 && (mask & (1u << r)); }

// The position is the matrix's fourth row, elements 12 to 14. A building without a matrix reads as
// the origin.
VuVec BuildingPosition(const BuildingInstance* in) {
    const VuMtx* m = BuildingMatrix(in);
    return m ? VuVec(m->m[12], m->m[13], m->m[14]) : VuVec(0.0f, 0.0f, 0.0f);
}

VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }
f32 Dot(const VuVec& a, const VuVec& b) { return VxVecDot(&a, &b); }

}  // namespace

// The cast holds because only the MissionHeliTargets constructor puts a module into g_current.
MissionHeliTargets* MissionHeliTargetsCurrent() { return static_cast<MissionHeliTargets*>(g_current.Get()); }

void MissionHeliTargetsInstall() {
    // This assigns the hook, so a levelExit entry set earlier is replaced, not chained.
    g_moduleManagerClassHooks.levelExit = [] {
        BuildingDamageSetCallback(nullptr);
        g_current = MissionCurrentModule{};
    };
}

// The newest module takes over at once: both the current entry and the damage callback are set
// here, before it has any targets. Until ApplyArgs fills them, the callback finds no match and
// returns 0.
MissionHeliTargets::MissionHeliTargets() {
    for (VuVec& c : groupCentre) c = VuVec(0.0f, 0.0f, 0.0f);
    g_current.Set(this);
    BuildingDamageSetCallback(DamageCallback);
}

void MissionHeliTargets::Release() {
    for (u32 r = 0; r < targetCount; ++r)
        if (targets[r].building) targets[r].building->flags &= (u8)~BUILDING_CUSTOM_DAMAGE;
    // A module that has been replaced as current must leave the callback alone, or releasing it
    // would cut off the newer one.
    if (MissionHeliTargetsCurrent() == this) {
        BuildingDamageSetCallback(nullptr);
        g_current.Clear(this);
    }
    MissionModule::Release();
}

void MissionHeliTargets::ApplyArgs() {
    groupCount = 1;
    // At least 1, because the target count is divided by this below.
    if (pointsPerGroup <= 0) pointsPerGroup = 1;
    const s32 points = pointList ? (s32)pointList->pointCount : 0;
    for (s32 k = 0; k < points && targetCount < (u32)HELI_TARGETS; ++k) {
        const VxVec* p = SpecialEntryPoint(pointList, (u32)k);
        BuildingRecord rec;
        // A point with no building is skipped without using up a target slot.
        if (!FindBuildingAt(VuVec(p->x, p->y, p->z), &rec) || !rec.instance) continue;
        HeliTarget& t = targets[targetCount++];
        t = HeliTarget{};
        t.building = rec.instance;
        rec.instance->flags |= BUILDING_CUSTOM_DAMAGE;
    }
    // Whole groups only: 7 targets at 3 per group give 2 groups, and the seventh target belongs to
    // none.
    groupCount = (s32)targetCount / pointsPerGroup;
    if (groupCount > HELI_GROUPS) groupCount = HELI_GROUPS;
    if (groupsEnabled) {
        // A span below 1 draws nothing but the lowest count.
        const s32 span = (s32)requiredMax - (s32)requiredMin + 1;
        for (s32 g = 0; g < groupCount; ++g) {
            // With a minimum of 2 and a maximum of 4 the span is 3, so the remainder is 0 to 2 and
            // the count 2 to 4. The span test also keeps the remainder from dividing by zero when
            // the maximum is one below the minimum.
            s32 n = requiredMin + (span > 0 ? (s32)(VxRand() % (u32)span) : 0);
            n = n < requiredMin ? requiredMin : n > requiredMax && span > 0 ? requiredMax : n;
            required[g] = (s8)n;
        }
    }
    if (heliFlags & HELI_AREAS)
        for (s32 g = 0; g < groupCount; ++g) {
            // Starting from an inverted box lets the first point set both corners. If no point is
            // visited, lo stays above hi, and the test after the loop leaves the group's centre
            // and radius as they were.
            VuVec lo(VX_FLT_MAX, VX_FLT_MAX, VX_FLT_MAX), hi(-VX_FLT_MAX, -VX_FLT_MAX, -VX_FLT_MAX);
            for (s32 k = g * pointsPerGroup; k < (g + 1) * pointsPerGroup && k < points; ++k) {
                const VxVec* p = SpecialEntryPoint(pointList, (u32)k);
                lo = VuVec(std::fmin(lo.x, p->x), std::fmin(lo.y, p->y), std::fmin(lo.z, p->z));
                hi = VuVec(std::fmax(hi.x, p->x), std::fmax(hi.y, p->y), std::fmax(hi.z, p->z));
            }
            if (lo.x > hi.x) continue;
            groupCentre[g] = VuVec((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f);
            // The distance from the centre to a corner, so the circle takes in the whole box:
            // corners (0,0,0) and (6,0,8) give centre (3,0,4) and radius 5.
            groupRadius[g] = hi.Sub(groupCentre[g]).Length();
        }
}

void MissionHeliTargets::Start() {
    for (HeliTarget& t : targets) std::memset(t.parts, 0, sizeof t.parts);
    timeLeft = time;
}

// Every early return gives 0 and leaves *out untouched, so a caller can tell a hit that was not
// counted from a counted one whose value is 0.
s32 MissionHeliTargets::DamageCallback(BuildingInstance* in, f32 damage, u32 part, ExplosionRequest* request, s32* out) {
    MissionHeliTargets* m = MissionHeliTargetsCurrent();
    if (!m || !request || request->sourceKind != kCountedKind) return 0;
    // The first slot alone tells whether the type filter is on, since ClassCommand fills the slots
    // from the front.
    if (m->weaponTypes[0] != HELI_NO_WEAPON_TYPE) {
        bool listed = false;
        for (s32 w : m->weaponTypes) listed = listed || (w != HELI_NO_WEAPON_TYPE && (u32)w == request->physObjType);
        if (request->impactType != IMPACT_MELEESLAM_MAX || !listed) return 0;
    }
    u32 r = 0;
    while (r < m->targetCount && m->targets[r].building != in) ++r;
    if (r >= m->targetCount || part >= (u32)HELI_TARGET_PARTS) return 0;
    f32& d = m->targets[r].parts[part];
    // A target whose mask bit is clear takes no new damage but still answers with its present
    // value. NaN damage is left out because it would pass through the clamp below, whose
    // comparisons would all be false, and stay in the share for good.
    if (MaskBit(m->damageMask, r) && damage == damage) d += damage * m->damageScale;
    d = d > 1.0f ? 1.0f : d < 0.0f ? 0.0f : d;
    if (out) *out = 3;
    // Maps the share 0..1 to 0..15; a share of 0.2 gives 3.
    return CutToInt(d * 15.0f);
}

// The average over the type's sections: with four sections at shares 1.0, 0.5, 0 and 0, the health
// is 1 - 1.5 / 4 = 0.625. The destroyed flag overrides the shares, so a building brought down with
// little recorded damage still reads 0.
f32 MissionHeliTargets::Health(u32 r) const {
    const HeliTarget& t = targets[r];
    const BuildingType* type = TypeOf(t.building);
    if (Destroyed(t.building) || !type || type->sectionCount == 0) return 0.0f;
    const u32 n = type->sectionCount < (u32)HELI_TARGET_PARTS ? type->sectionCount : (u32)HELI_TARGET_PARTS;
    f32 sum = 0.0f;
    for (u32 i = 0; i < n; ++i) sum += t.parts[i];
    return 1.0f - sum / (f32)type->sectionCount;
}

void MissionHeliTargets::Update() {
    // Counted afresh from the building flags each update, so it holds however a building was
    // destroyed.
    destroyed = 0;
    for (u32 r = 0; r < targetCount; ++r) {
        BuildingInstance* b = targets[r].building;
        const VuVec at = BuildingPosition(b);
        if (Destroyed(b)) {
            if (explosionsOn && MaskBit(damageMask, r)) {
                const VxVec p{at.x, at.y, at.z};
                VfxRemapPlayAt(static_cast<const VfxRemapTable*>(g_levelState.vfxRemapTable), kExplosionVfx, &p);
                // Clearing the bit is what makes the explosion play once; the next update finds
                // the building destroyed but no longer in the mask.
                damageMask &= ~(1u << r);
            }
            ++destroyed;
        } else if ((heliFlags & HELI_BLIPS) && MaskBit(damageMask, r)) {
            MissionRadarAdd(&targets[r], VxVec{at.x, at.y, at.z}, kBlipKind, 1, kBlipColour, 1.0f);
        }
    }
    if (targetCount) progress = (f32)destroyed / (f32)targetCount;
    // The group counts and the last destroyed target are worked out only when the total differs
    // from the previous update's.
    if (destroyed != destroyedBefore) {
        changed = 1;
        for (u32 r = 0; r < targetCount; ++r)
            if (Destroyed(targets[r].building) && !(targets[r].wasDestroyed & 1)) {
                // Stored from 1, so 0 can mean none yet. If targets 2 and 5 fall in the same
                // update, the lower index wins and this becomes 3.
                lastDestroyed = r + 1;
                break;
            }
        if (groupsEnabled)
            for (s32 g = 0; g < groupCount; ++g) {
                s32 n = 0;
                for (s32 r = g * pointsPerGroup; r < (g + 1) * pointsPerGroup && r < (s32)targetCount; ++r)
                    n += Destroyed(targets[r].building);
                // groupCounted is the latch and groupDone the report: a script can clear
                // groupDone, but the latch stays, so a group reports once.
                if (n == required[g] && !groupCounted[g]) groupDone[g] = groupCounted[g] = 1;
            }
    }
    destroyedBefore = destroyed;
    if (heliFlags & HELI_AREAS)
        for (s32 g = 0; g < groupCount; ++g)
            if (!groupCounted[g])
                MissionRadarArea(&groupCentre[g], VxVec{groupCentre[g].x, groupCentre[g].y, groupCentre[g].z},
                                 groupRadius[g], 0xFFFFFFFFu);
    // Must come after the search above, which finds a new loss by comparing the building's flag
    // with this bit from the previous update.
    for (u32 r = 0; r < targetCount; ++r)
        targets[r].wasDestroyed = (targets[r].wasDestroyed & ~1u) | (Destroyed(targets[r].building) ? 1u : 0u);
    BaseUpdate();
}

bool MissionHeliTargets::BoxAnchor(const VuMtx& box, const VuVec& half, f32 scale, const VxCamera* camera, VuVec* out) {
    if (!camera || !out) return false;
    const VuVec h(half.x * scale, half.y * scale, half.z * scale);
    const VuVec right = Row(box, 0), up = Row(box, 1), fwd = Row(box, 2);
    const VuVec eye(camera->matrix.m[12], camera->matrix.m[13], camera->matrix.m[14]);
    const VuVec view = Row(camera->matrix, 2);
    // The centre, raised towards the camera by at most the half height.
    VuVec centre = Row(box, 3).Add(up.Scale(h.y));
    f32 dy = eye.y - centre.y;
    // Limits the shift to half the height either way. With a base at height 0 and a half height of
    // 10 the centre starts at 10; a camera at 14 moves it to 14, one at 50 only to 20.
    dy = dy < -h.y ? -h.y : dy > h.y ? h.y : dy;
    centre.y += dy;
    const VuVec toCentre = centre.Sub(eye);
    // Measures depth along the camera's forward row, which also turns away boxes behind the
    // camera.
    if (Dot(toCentre, view) <= camera->zNear) return false;
    // In the box's frame about that centre.
    const VuVec axes[3] = {right, up, fwd};
    *out = EventBoxEntry(axes, centre, h, centre, eye);
    return true;
}

void MissionHeliTargets::Draw() {
    if (!targetCount || !MissionHudShown()) return;
    const VxCamera* camera = VxCameraGetCurrent();
    VuVec at;
    // The single bar takes precedence: it shows the average health of all targets, and the
    // separate bars are not drawn.
    if (heliFlags & HELI_ONE_BAR) {
        if (!BoxAnchor(boxMatrix, boxHalfSize, 1.0f, camera, &at)) return;
        f32 sum = 0.0f;
        for (u32 r = 0; r < targetCount; ++r) sum += Health(r);
        MissionStatBar(VxVec{at.x, at.y, at.z}, 0.0f, sum / (f32)targetCount, 10, 3, 1.0f, 1);
        return;
    }
    if (!(heliFlags & HELI_BARS)) return;
    for (u32 r = 0; r < targetCount; ++r) {
        HeliTarget& t = targets[r];
        // A living target in the mask renews its timer every frame. Once it is destroyed the timer
        // runs down, so its bar stays, at zero health, for about another half second. The
        // countdown happens here, so it pauses while the HUD is hidden.
        if (!Destroyed(t.building) && MaskBit(damageMask, r)) t.barTimer = kBarTime;
        if (t.barTimer <= 0.0f) continue;
        t.barTimer -= GameFrameTime;
        const BuildingType* type = TypeOf(t.building);
        const VuMtx* m = BuildingMatrix(t.building);
        if (!type || !m || !BoxAnchor(*m, type->halfExtents, t.building->scale[0], camera, &at)) continue;
        const s32 g = CutToInt(SafeDivide((f32)r, (f32)targetCount) * (f32)groupCount);
        // Targets placed in a group that has already reported lose their bars.
        if (g >= 0 && g < HELI_GROUPS && groupCounted[g]) continue;
        MissionStatBar(VxVec{at.x, at.y, at.z}, 0.0f, Health(r), 10, 3, 1.0f, 1);
    }
}

// Text goes through the same parser as the module's arguments, so each key in ClassCommand also
// works as a command during play; a bare hash goes to the base class.
void MissionHeliTargets::Command(const char* text, u32 hash, int first) {
    if (text)
        ParseArg(text);
    else
        MissionModule::Command(text, hash, first);
}

// Sends the linked module the point of the last destroyed target with the heading from there to
// the player. Does nothing while no target has fallen, since lastDestroyed is then 0 and has no
// point.
void MissionHeliTargets::TellLinked() {
    if (!linkedModule || !linkedModule->Live() || !pointList || lastDestroyed == 0 ||
        lastDestroyed > pointList->pointCount)
        return;
    const VxVec* p = SpecialEntryPoint(pointList, lastDestroyed - 1);
    // Starts at the point itself, so both differences are zero if no player position is written.
    VxVec player = *p;
    MissionCreaturePosition(g_gameState.player, &player);
    const MissionSpawnAtMessage message(*p, (f32)VxAngAtan2(player.x - p->x, player.z - p->z));
    linkedModule->Command(message.Text(), 0, 1);
}

f32 MissionHeliTargets::GetValue(const u32* words) {
    if (!words) return BaseGetValue(words);
    const u32 q = words[0];
    // Reads 0 once a script has cleared the changed flag, although lastDestroyed itself keeps its
    // value for TellLinked.
    if (q == kQueryLast) return changed ? (f32)lastDestroyed : 0.0f;
    if (q == kQueryChanged) return (f32)changed;
    for (int i = 0; i <= HELI_GROUPS; ++i)
        if (q == kQueryGroup[i]) return groupDone[i == 0 ? 0 : i - 1] ? 1.0f : 0.0f;
    return BaseGetValue(words);
}

// A false result does not mean the key was unknown: several keys are stored and still return
// false, as the default case does.
bool MissionHeliTargets::ClassCommand(const char* text, u32 hash) {
    if (!text || text[0] != NAME_LITERAL_MARK) return false;
    const char* value = text + NAME_LITERAL_SIZE;
    char word[64];
    switch (hash) {
    case kSpline:
        ArgCopyString(value, word, sizeof word);
        pointList = LevelFindSpecialEntry(word);
        return true;
    case kScale: damageScale = ArgFloat(value); return true;
    case kPointsPerGroup: pointsPerGroup = CutToInt(ArgFloat(value)); return false;
    case kRequiredMin:
        requiredMin = Small(ArgFloat(value));
        groupsEnabled = 1;
        return false;
    case kRequiredMax:
        requiredMax = Small(ArgFloat(value));
        groupsEnabled = 1;
        return false;
    case kWeaponType: {
        ArgCopyString(value, word, sizeof word);
        const u32 index = PhysObjTypeIndex(word);
        for (s32& w : weaponTypes)
            if (w == HELI_NO_WEAPON_TYPE) {
                // A name that gives index 0 leaves the slot empty, so the next name takes it. When
                // all four slots are taken, further names are ignored.
                w = index ? (s32)index : HELI_NO_WEAPON_TYPE;
                break;
            }
        return false;
    }
    case kBars: heliFlags |= HELI_BARS; return true;
    case kBlips: heliFlags |= HELI_BLIPS; return true;
    case kAreas: heliFlags |= HELI_AREAS; return true;
    case kExplosions: explosionsOn = 1; return false;
    case kMaskNone: damageMask = 0; return false;
    case kMaskBit: {
        const s32 n = CutToInt(ArgFloat(value));
        // The mask starts with all bits set, so choosing targets means clearing it first and then
        // adding bits: clear, 0, 3 gives 0x9. Clearing last would leave none.
        if (n >= 0 && n < 32) damageMask |= 1u << n;
        return false;
    }
    case kClearChanged: changed = 0; return true;
    case kClearFlag: {
        const s32 n = CutToInt(ArgFloat(value));
        // 0 clears the changed flag and 1 to 5 clear the report of groups 0 to 4; other numbers do
        // nothing.
        if (n == 0) changed = 0;
        else if (n >= 1 && n <= HELI_GROUPS) groupDone[n - 1] = 0;
        return true;
    }
    case kLink:
        linkedModule = ModuleManager::FindModule(HashFromAtLiteral(value), owner);
        // The message goes out with the command itself, not when a target falls, so a script has
        // to send the link key again for each report.
        if (linkedModule) TellLinked();
        return true;
    case kOneBar: {
        LocatorTransform t;
        LocatorTransformInit(&t);
        if (LocatorGetTransform(&t, HashFromAtLiteral(value))) {
            // The yaw is in degrees and is turned into radians here. At 90 degrees the forward row
            // becomes (1, 0, 0).
            const f32 s = std::sin(t.yaw * 0.017453292f), c = std::cos(t.yaw * 0.017453292f);
            boxMatrix = VxMtxIdentity;
            boxMatrix.m[0] = c;
            boxMatrix.m[2] = -s;
            boxMatrix.m[8] = s;
            boxMatrix.m[10] = c;
            const f32 half = t.scale * 0.5f;
            boxHalfSize = VuVec(half, half, half);
            boxMatrix.m[12] = t.matrix.m[12];
            // BoxAnchor expects the base of the box and raises it by the half height. For a
            // locator of scale 8 the base lies 4 below it, and the raise brings the centre back to
            // the locator.
            boxMatrix.m[13] = t.matrix.m[13] - half;
            boxMatrix.m[14] = t.matrix.m[14];
        }
        heliFlags |= HELI_ONE_BAR;
        return true;
    }
    default: return false;
    }
}
