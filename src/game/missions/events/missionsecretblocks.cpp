// missionsecretblocks: secret blocks.
//
// For its first second the module does nothing. Then a block breaks when
// the building part that holds it is wrecked: its scene object is hidden
// and, unless explosions must find it, it is counted. Once the target count
// is reached a random block among those still hidden is chosen; the radar
// area closes in on it as the count rises. A point list longer than 48
// keeps its first 48 blocks.
#include "game/missions/events/missionsecretblocks.h"

#include <cstddef>

#include "game/creatures/held/creatureadvice.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/records/buildings.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Tracks a set of blocks placed at the points of a list, each tied to the building part around it
// and to the nearest scene object. The argument keys set the point list, the limits and the mode
// flags, from which ApplyArgs builds the blocks and draws the target count. Update then polls the
// building parts, hides the objects of wrecked ones and drives the count, the chosen block, the
// radar area and the damage bars. In quick-cast mode wrecking only uncovers a block; QuickCast
// offers it as a target, and the explosion callback counts it through the same CountBlock.
MISSION_MODULE_CLASS(MissionSecretBlocks, 0xd1ecf849);

namespace {

constexpr u32 kKeySpline = 0x3ca47186;
constexpr u32 kKeyRadius = 0x464db1c7;
constexpr u32 kKeyMin = 0x02f101ce;
constexpr u32 kKeyMax = 0x63e0e45c;
constexpr u32 kKeyArea = 0x3e812fe8;
constexpr u32 kKeyMarkers = 0xcd341db2;
constexpr u32 kKeyQuickCast = 0xfb8c1c32;
constexpr u32 kKeySight = 0xaf6e9ef2;
constexpr u32 kKeyLink = 0x2f582893;
constexpr u32 kKeyNothing = 0x7ede658a;
constexpr u32 kQueryChosenA = 0x47c6ed8f;
constexpr u32 kQueryChosenB = 0xed0513de;
constexpr u32 kQueryCounted = 0xc5356373;

const VxHSpecial* H(ShellSpecial s) { return static_cast<const VxHSpecial*>(s); }

}  // namespace

bool MissionSecretBlocks::PartWrecked(const SecretBlock& b) const {
    return EventBuildingPartWrecked(b.building, b.face);
}

bool MissionSecretBlocks::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kKeySpline: {
        char name[64];
        ArgCopyString(value, name, sizeof name);
        pointList = LevelFindSpecialEntry(name);
        return true;
    }
    case kKeyRadius: ArgReadFloatOrMax(value, &radius); return true;
    case kKeyMin: ArgReadFloatOrMax(value, &minCount); return true;
    case kKeyMax: ArgReadFloatOrMax(value, &maxCount); return true;
    case kKeyArea:
        ArgReadFloatOrMax(value, &areaRadius);
        // Giving a radius also switches the radar area on.
        secretFlags |= SECRET_AREA;
        return true;
    case kKeyMarkers: secretFlags |= SECRET_MARKERS; return true;
    case kKeyQuickCast: secretFlags |= SECRET_QUICKCAST; return true;
    case kKeySight: secretFlags |= SECRET_SIGHT; return true;
    case kKeyLink:
        linked = ModuleManager::FindModule(HashFromAtLiteral(value), owner);
        // The message is built at once, from the point list and the last counted block as they
        // stand when this key is read.
        if (linked) TellLinked();
        return true;
    // Accepted without effect, so that it is not reported as an unknown key.
    case kKeyNothing: return true;
    default: return false;
    }
}

void MissionSecretBlocks::TellLinked() {
    const VxVec* b = EventPoint(pointList, lastCounted);
    VxVec p;
    if (!linked || !b || !linked->Live()) return;
    // The linked module is told the block's position and the heading from the block to the player.
    // Without a player both differences are 0.
    if (!EventPlayerPosition(&p)) p = *b;
    const MissionSpawnAtMessage message(*b, (f32)VxAngAtan2(p.x - b->x, p.z - b->z));
    linked->Command(message.Text(), 0, 1);
}

void MissionSecretBlocks::ApplyArgs() {
    // Holds the full length of the list, while Count() caps it at the 48 blocks the array can
    // hold. Loops over the blocks must use Count().
    count = (u16)EventPointCount(pointList);
    ShellSpecial found[SECRET_SPECIALS] = {};
    const s32 n = LevelFindSpecials(found, "SecretBlock", SECRET_SPECIALS, 0, false);
    LevelFindSpecial(&markerModel, "HUDobject_destroy", 0, false);
    for (s32 k = 0; k < Count(); ++k) {
        SecretBlock& b = blocks[k];
        // The owner and index must be filled in here, since the explosion callback finds the
        // module and the block through them.
        b = SecretBlock{nullptr, -1, 0, this, (u32)k, nullptr};
        const VxVec* p = EventPoint(pointList, k);
        f32 best = 0.0f;
        for (s32 i = 0; i < n; ++i) {
            VxVec at;
            if (!found[i] || !VxSpecialGetBasePosition(H(found[i]), &at)) continue;
            const f32 d = EventDistSq(at, *p);
            // Keeps the nearest object by squared distance. The first usable one is taken whatever
            // best holds, so starting best at 0 is harmless. There is no distance limit, and two
            // blocks may share an object.
            if (!b.special || d < best) b.special = found[i], best = d;
        }
        // The building lookup is an optional hook; without it the block has no building.
        b.building = g_shellWorld.buildingAt ? g_shellWorld.buildingAt(p) : nullptr;
        b.face = EventBuildingPart(b.building, *p);
    }
    f32 lo = minCount, hi = maxCount;
    // Limits of this size are shares of the list: 0.25 and 0.5 with 20 points become 5 and 10.
    // Larger limits are taken as block counts.
    if (minCount < 1.0f && maxCount <= 1.0f) lo *= (f32)count, hi *= (f32)count;
    // Adding a half before the cut rounds to the nearest whole number: 4.6 becomes 5.1 and then 5.
    target = (u16)CutToInt(RandRange(lo, hi) + 0.5f);
    chosen = -1;
    if ((secretFlags & SECRET_AREA) && Count() > 0) {
        VxVec mn = *EventPoint(pointList, 0), mx = mn;
        for (s32 k = 1; k < Count(); ++k) {
            VxVecMin(&mn, &mn, EventPoint(pointList, k));
            VxVecMax(&mx, &mx, EventPoint(pointList, k));
        }
        areaCentre = VuVec((mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, (mn.z + mx.z) * 0.5f);
        // The given radius is a margin on top of half the diagonal of the box around the points.
        // Points spanning (0, 0, 0) to (60, 0, 80) have their centre at (30, 0, 40), 50 from the
        // corner, so a radius of 20 becomes 70.
        areaRadius += VxVecDistNoDiff(&areaCentre, &mn);
    }
}

void MissionSecretBlocks::Start() {
    for (s32 k = 0; k < Count(); ++k) {
        if (blocks[k].special) VxSpecialSetVisible(H(blocks[k].special), 1);
        blocks[k].blockFlags &= ~(SECRET_COUNTED | SECRET_BROKEN);
    }
    counted = 0;
    timeLeft = time;
}

void MissionSecretBlocks::CountBlock(MissionSecretBlocks* m, u32 index) {
    // Wrecking and explosions both arrive here, and the flag keeps a block from counting twice.
    // The unsigned comparison also rejects any index past the blocks in use.
    if (!m || index >= (u32)m->Count() || (m->blocks[index].blockFlags & SECRET_COUNTED)) return;
    m->blocks[index].blockFlags |= SECRET_COUNTED;
    ++m->counted;
    // The share of the whole list: 3 counted out of 12 gives 0.25.
    m->progress = SafeDivide((f32)m->counted, (f32)m->count);
}

// A pool-11 entry's owner is the block's owner word, its number right
// behind it: the block is found back from it.
void MissionTargetDestroyed(const void* target) {
    if (!target) return;
    // QuickCast registers the address of the owner field inside the block, so stepping back by
    // that field's offset gives the block itself. Any other pointer would make this read unrelated
    // memory.
    const auto* b = reinterpret_cast<const SecretBlock*>(static_cast<const u8*>(target) - offsetof(SecretBlock, owner));
    MissionSecretBlocks::CountBlock(b->owner, b->index);
}

void MissionSecretBlocks::Update() {
    elapsed += GameFrameTime;
    // The early return skips the base update as well.
    if (elapsed < 1.0f) return;
    for (s32 k = 0; k < Count(); ++k) {
        SecretBlock& b = blocks[k];
        // The broken flag makes the wrecking of a part take effect once, although the part stays
        // wrecked on later frames.
        if ((b.blockFlags & SECRET_BROKEN) || !PartWrecked(b)) continue;
        b.blockFlags |= SECRET_BROKEN;
        if (b.special) VxSpecialSetVisible(H(b.special), 0);
        // In quick-cast mode the block is only uncovered here; it counts when an explosion reaches
        // it.
        if (!(secretFlags & SECRET_QUICKCAST)) {
            const u16 before = counted;
            CountBlock(this, (u32)k);
            // Remembers the block that carried the count over the target: with a target of 3, the
            // one that moved it from 2 to 3.
            if (before < target && counted >= target) lastCounted = (u16)k;
        }
    }
    // Chosen once, and only while a block is left uncounted, which also keeps the modulo below
    // from dividing by zero.
    if (chosen == -1 && counted >= target && counted < Count()) {
        const u32 left = (u32)(Count() - counted);
        u32 r = VxRand() % left;
        for (s32 k = 0; k < Count(); ++k) {
            if (blocks[k].blockFlags & SECRET_COUNTED) continue;
            // r counts down over the uncounted blocks only, so each of them can be picked: with r
            // at 2 the third uncounted block is taken.
            if (r-- == 0) {
                chosen = (s16)k;
                const VxVec* p = EventPoint(pointList, k);
                chosenPoint[0] = p->x, chosenPoint[1] = p->y, chosenPoint[2] = p->z;
                break;
            }
        }
    }
    if (secretFlags & SECRET_AREA) {
        // The share left after the counted blocks and one more. With 10 blocks and 4 counted, f is
        // 1 - (0.1 + 0.4) = 0.5, and at 9 counted it reaches 0, where the area has closed on the
        // chosen point.
        f32 f = 1.0f - (SafeDivide(1.0f, (f32)count) + progress);
        // Written as a negated comparison so that a NaN becomes 0 too.
        if (!(f >= 0.0f)) f = 0.0f;
        if (f > 1.0f) f = 1.0f;
        if (chosen >= 0) {
            shownRadius = f * areaRadius;
            // Slides the centre from the middle of all blocks at f = 1 to the chosen block at f =
            // 0, in step with the radius.
            shownCentre = VuVec(chosenPoint[0] * (1.0f - f) + areaCentre.x * f,
                                chosenPoint[1] * (1.0f - f) + areaCentre.y * f,
                                chosenPoint[2] * (1.0f - f) + areaCentre.z * f);
        } else {
            shownRadius = areaRadius;
            shownCentre = areaCentre;
        }
        MissionRadarArea(&areaCentre, VxVec{shownCentre.x, shownCentre.y, shownCentre.z}, shownRadius, 0xFFFFFFFF);
    }
    if (Count() > 0) {
        if (secretFlags & SECRET_SIGHT) {
            // One block is tested per frame, in turn, so with 20 blocks each sight flag is
            // refreshed every 20 frames and holds its last result in between.
            SecretBlock& b = blocks[sightIndex % Count()];
            const VxVec* p = EventPoint(pointList, sightIndex % Count());
            VxVec e;
            VxCameraGetPosition(&e);
            VxVec u{e.x - p->x, e.y - p->y, e.z - p->z};
            VxVecNormalise(&u, &u);
            // The point tested lies towards the camera by the building's radius plus 5, not at the
            // block itself, which sits inside the building.
            const f32 reach = (b.building ? b.building->radius : 0.0f) + 5.0f;
            const VuVec probe(p->x + u.x * reach, p->y + u.y * reach, p->z + u.z * reach);
            if (PointVisibleToPlayer(probe, 1)) b.blockFlags |= SECRET_IN_SIGHT;
            else b.blockFlags &= ~SECRET_IN_SIGHT;
        }
        sightIndex = (u16)((sightIndex + 1) % Count());
    }
    if (secretFlags & SECRET_SIGHT)
        for (s32 k = 0; k < Count(); ++k) {
            const SecretBlock& b = blocks[k];
            if (!(b.blockFlags & SECRET_IN_SIGHT)) continue;
            // A block counted while its part still stands gets no damage bar.
            if ((b.blockFlags & SECRET_COUNTED) && !(b.blockFlags & SECRET_BROKEN)) continue;
            const f32 s = (f32)EventBuildingPartStage(b.building, b.face);
            const f32 t = (f32)EventBuildingWreckedStage(b.building);
            // The bar shows what is left of the part: stage 1 of 4 gives 0.75, and the wrecked
            // stage gives 0, which draws nothing. Testing t for 0 also avoids the division by
            // zero.
            const f32 bar = s == 0.0f || t == 0.0f ? 1.0f : 1.0f - s / t;
            if (bar > 0.0f) MissionStatBar(*EventPoint(pointList, k), 0.0f, bar, 10, 3, 1.0f, 1);
        }
    BaseUpdate();
}

void MissionSecretBlocks::QuickCast() {
    if (!(secretFlags & SECRET_QUICKCAST)) return;
    for (s32 k = 0; k < Count(); ++k) {
        const SecretBlock& b = blocks[k];
        // Only uncounted blocks whose object is hidden, or that have no object, are offered as
        // targets.
        if ((b.blockFlags & SECRET_COUNTED) || (b.special && VxSpecialIsVisible(H(b.special)))) continue;
        // The owner field's address is the handle that MissionTargetDestroyed turns back into the
        // block, so the blocks must not move while an entry is registered.
        EventQuickCast(*EventPoint(pointList, k), radius, 11, 10, &blocks[k].owner, 0);
    }
}

bool MissionSecretBlocks::MarkerMatrix(const VuMtx& building, const VuVec& half, const VxCamera& camera, VuMtx* out) {
    const VuVec eye(camera.matrix.m[12], camera.matrix.m[13], camera.matrix.m[14]);
    VuVec forward(camera.matrix.m[8], camera.matrix.m[9], camera.matrix.m[10]);
    forward.Normalise();
    const VuVec base(building.m[12], building.m[13], building.m[14]);
    const VuVec toBase = base.Sub(eye);
    // Distance along the view direction, measured from the near plane rather than from the eye.
    const f32 depth = VxVecDot(&toBase, &forward) - camera.zNear;
    // Behind the near plane, or at the far one (where the scale would have
    // no bound): not drawn.
    const f32 room = camera.zFar - camera.zNear - depth;
    if (depth <= 0.0f || room <= 0.0f) return false;
    // Seen from above, the marker rides up the building as far as its half
    // height.
    VuVec t = base;
    // The height is held between the base and half the building's height: with a base at 0 and
    // half.y at 10, an eye at 6 gives 6 and one at 40 gives 10. An eye below the base leaves the
    // base height.
    if (eye.y > base.y) t.y = eye.y <= base.y + half.y ? eye.y : base.y + half.y;
    // The building's frame without its scale: its half extents carry that.
    VuVec axes[3];
    for (int r = 0; r < 3; ++r) {
        axes[r] = VuVec(building.m[r * 4], building.m[r * 4 + 1], building.m[r * 4 + 2]);
        // A row of zero length is left alone, as it has no direction to normalise.
        if (axes[r].LengthSq() > 0.0f) axes[r].Normalise();
    }
    // The building stands on its base, twice its half height tall.
    const VuVec centre = base.Add(axes[1].Scale(half.y));
    const VuVec at = EventBoxEntry(axes, centre, half, t, eye);
    // Turned to the camera about the world's up axis.
    VuVec z = eye.Sub(t);
    // With the eye exactly on the aimed point there is no direction to face, so nothing is drawn.
    if (z.LengthSq() <= 0.0f) return false;
    z.Normalise();
    const VuVec up(0.0f, 1.0f, 0.0f);
    VuVec x, y;
    x.Cross(up, z);
    if (x.LengthSq() <= 0.0f) x = VuVec(1.0f, 0.0f, 0.0f);  // looking straight down
    x.Normalise();
    y.Cross(z, x);
    y.Normalise();
    // room is the distance left to the far plane, so the scale grows as the building recedes: 3000
    // left gives 4, while 10000 left would give 1.2 and is raised to 2.
    const f32 scale = 12000.0f / room > 2.0f ? 12000.0f / room : 2.0f;
    *out = VxMtxIdentity;
    out->SetRowX(x.Scale(scale));
    out->SetRowY(y.Scale(scale));
    out->SetRowZ(z.Scale(scale));
    out->SetTrans(at);
    return true;
}

void MissionSecretBlocks::Draw() {
    if (!markerModel || !(secretFlags & SECRET_MARKERS) || !MissionHudShown()) return;
    const VxCamera* camera = VxCameraGetCurrent();
    if (!camera) return;
    for (s32 k = 0; k < Count(); ++k) {
        BuildingInstance* in = blocks[k].building;
        // A building that has collapsed hides nothing any more.
        if (!in || (in->flags & BUILDING_DESTROYED)) continue;
        const VuMtx* m = BuildingMatrix(in);
        // The type is checked against the table's size before it is used as an index below.
        if (!m || !g_buildings.types || in->type >= g_buildings.typeCount) continue;
        const VuVec& h = g_buildings.types[in->type].halfExtents;
        // MarkerMatrix strips the scale from the building's axes, so the instance's scale has to
        // be applied to the half extents here.
        const VuVec half(h.x * in->scale[0], h.y * in->scale[1], h.z * in->scale[2]);
        // One matrix member serves all markers, so each is drawn before the next building
        // overwrites it.
        if (MarkerMatrix(*m, half, *camera, &markerMatrix)) VxSpecialDraw(H(markerModel), &markerMatrix);
    }
}

void MissionSecretBlocks::Release() {
    // Brings back the objects that were hidden during play, so they do not stay invisible once the
    // module is gone.
    for (s32 k = 0; k < Count(); ++k)
        if (blocks[k].special) VxSpecialSetVisible(H(blocks[k].special), 1);
    MissionModule::Release();
}

f32 MissionSecretBlocks::GetValue(const u32* words) {
    // A missing query counts as 0, which matches no key here and goes to the base class.
    switch (words ? words[0] : 0) {
    case kQueryChosenA:
    case kQueryChosenB: {
        if (elapsed < 1.0f) return 0.0f;
        const bool chosenCounted = chosen >= 0 && (blocks[chosen].blockFlags & SECRET_COUNTED);
        // Answers 1 once the chosen block is counted, or once the count has reached the length of
        // the list even if none was chosen.
        return chosenCounted || counted >= count ? 1.0f : 0.0f;
    }
    case kQueryCounted: return elapsed > 1.0f ? (f32)counted : 0.0f;
    default: return BaseGetValue(words);
    }
}
