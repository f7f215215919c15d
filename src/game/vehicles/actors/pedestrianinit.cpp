// pedestrianinit: how a pedestrian sets out: at a node of the footpaths,
// out of a stopped vehicle's seat, or as a roadblock's guard (pedestrian.h).
#include <cmath>

#include "game/vehicles/actors/pedestrian.h"
#include "game/vehicles/base/routenetwork.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

bool ZeroPoint(const VuVec& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

// Fails only before flags, position and zone are written, though the follower may already be
// attached by then.
bool Pedestrian::InitAtNode(PedCrowd& crowd, s16 s, const RouteNode* node, const VuVec& point, u32 state,
                            u32 zoneKindCode, s16 inZone) {
    if (!node || !follower.AttachToNode(node) || ZeroPoint(follower.toPoint)) return false;
    s32 type = crowd.PedPickCharacterType(zoneKindCode);
    // A zone whose kind yields no type falls back to the mixed code 2; only if that is empty too
    // does the spawn fail.
    if (type < 0) type = crowd.PedPickCharacterType(2);
    if (type < 0) return false;
    // A type of -1 must be turned away before this mask, which would make it 63, one past the last
    // possible index of 62.
    flags = (flags & ~PED_TYPE_MASK) | ((u32)type & PED_TYPE_MASK);
    position = drawnPosition = point;
    flags &= ~PED_OFF_NETWORK;
    ResetForSpawn(crowd, s);
    PlaceOnRoute(crowd, nullptr);
    SetState(crowd, state);
    zone = inZone;
    // Some set out on a neighbouring footpath out of sight instead.
    if (100.0f * VxRandFloat() < 40.0f) {
        // The search runs on a copy, so a failed attach or a point within draw distance leaves the
        // route set up above as it was.
        RouteFollower other;
        other.CopyFrom(follower);
        if (other.Attach(&position, true)) {
            const f32 dx = other.toPoint.x - crowd.camera.x, dz = other.toPoint.z - crowd.camera.z;
            if (dx * dx + dz * dz > crowd.drawDistance * crowd.drawDistance) {
                follower.CopyFrom(other);
                position = drawnPosition = other.toPoint;
                SteerFree(crowd, false, nullptr);
            }
        }
    }
    return true;
}

bool Pedestrian::InitAsOccupant(PedCrowd& crowd, s16 s, const VuMtx& matrix, u32 state, const PedSeat& seat) {
    // Seat offsets are in hundredths of a unit in the matrix's space: an x of 150 becomes 1.5
    // before the transform.
    VuVec point = VuVec((f32)seat.x * 0.01f, (f32)seat.y * 0.01f, (f32)seat.z * 0.01f).TransformedBy(matrix);
    VuVec ground;
    if (PedGroundProbe(point, &ground, nullptr)) point = ground;
    VuMtx facing = matrix;
    // A full turn is 65536, so the seat's quadrant gives quarter turns and the random part -5461
    // to 5461, about 30 degrees either way. Quadrant 1 thus yields 10923 to 21845, or 60 to 120
    // degrees.
    const s32 turn = (s32)(seat.Quadrant() * 0x4000u) + (s32)((VxRand() >> 16) % 10923u) - 5461;
    VxMtxPreRotateY(&facing, (VxAngle)turn);
    VuVec ahead(facing.m[8], facing.m[9], facing.m[10]);
    const VuVec walkTo = point.Add(ahead.Scale(4.0f));
    if (!follower.Attach(&walkTo, false) || ZeroPoint(follower.toPoint)) return false;
    const u32 kind = seat.Kind();
    // The range test must come first, since kind indexes listCounts.
    if (kind >= PED_KIND_LISTS || !crowd.listCounts[kind]) return false;
    const s32 type = crowd.PickFromList(kind);
    if (type < 0) return false;
    flags = (flags & ~PED_TYPE_MASK) | ((u32)type & PED_TYPE_MASK);
    position = drawnPosition = point;
    flags |= PED_OFF_NETWORK;
    ResetForSpawn(crowd, s);
    PlaceOnRoute(crowd, &ahead);
    repathDelay = PED_REPATH_DELAY;
    SetState(crowd, state);
    // Same direction and length as walkTo, the point the follower was attached by.
    StartSegmentToward(ahead, 4.0f);
    flags |= PED_FLEES_VEHICLE | PED_FACE_ON_RUN;
    return true;
}

bool Pedestrian::InitAsGuard(PedCrowd& crowd, s16 s, const VuVec& point, u32 state) {
    if (!follower.Attach(&point, false) || ZeroPoint(follower.toPoint)) return false;
    const s32 type = crowd.PickFromList(PED_KIND_POLICE);
    if (type < 0) return false;
    flags = (flags & ~PED_TYPE_MASK) | ((u32)type & PED_TYPE_MASK);
    position = drawnPosition = point;
    flags |= PED_OFF_NETWORK;
    ResetForSpawn(crowd, s);
    PlaceOnRoute(crowd, nullptr);
    // Setting both headings together leaves no turn between the drawn and the goal heading.
    if (crowd.playerPresent) goalHeading = drawnHeading = PedHeadingOf(crowd.player.Sub(point));
    SetState(crowd, state);
    flags |= PED_ALERT | PED_ARMED;
    return true;
}
