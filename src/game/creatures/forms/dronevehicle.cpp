// Drone vehicles (see dronevehicle.h).
#include "game/creatures/forms/dronevehicle.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "ai/ailevel.h"
#include "ai/ainav.h"
#include "ai/airun.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/missionshooks.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/actors/aircraft.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponscreate.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kBodyFlags = 0x4400;
// AI_BODY2_CAN_LEAD and CREATURE_AI_ACTIVE are or-ed into flags2 at creation; DroneAiStep does
// nothing for a body without the second.
constexpr u32 kBodyFlags2 = AI_BODY2_CAN_LEAD | CREATURE_AI_ACTIVE;
constexpr u32 kDroneMoveFlag = 1u << 17;
constexpr f32 kStop = 10.0f;

VuVec V(const VxVec& v) { return VuVec(v.x, v.y, v.z); }

// The unit direction from a to b in the ground plane; zero when they stand
// one above the other.
VuVec Flat(const VuVec& a, const VuVec& b) {
    // The height difference is dropped before the length is taken, so a steep offset still gives a
    // full unit vector along the ground.
    VuVec d(b.x - a.x, 0.0f, b.z - a.z);
    const f32 l = d.Length();
    return l > 0.0f ? d.Scale(1.0f / l) : VuVec(0.0f, 0.0f, 0.0f);
}

VuVec DronePoint(const DroneVehicle* d, s32 i) { return V(*SpecialEntryPoint(d->spline, (u32)i)); }
s32 SplineCount(const DroneVehicle* d) { return d->spline ? (s32)d->spline->pointCount : 0; }

// Gathers the path fields scattered over an AiCharacter into one AiPathPos, so a move request
// aimed at the player can carry the player's place on the path network as well as a point.
AiPathPos PathPosOf(const AiCharacter& ch) {
    AiPathPos p{};
    p.path = ch.path;
    p.connection = ch.connection;
    p.direction = ch.connectionDir;
    p.pathCursor = ch.pathCursor;
    p.nodeCursor = ch.nodeCursor;
    p.flags = ch.pathFlags;
    p.t = ch.pathT;
    p.offset = ch.pathOffset;
    return p;
}

Creature* Player() { return g_gameState.player; }

void Request(DroneVehicle* d, const VxVec& at, const AiPathPos* place, u32 mode, f32 distance) {
    aiSetMoveRequest(&d->ai, &at, kStop, place, mode, distance);
}

// The place is cleared before aiMoveTo gets its address, so with no level loaded it stays empty
// instead of keeping the last point's place. DroneAiStep passes this same place to Request.
void PlaceAt(DroneVehicle* d, const VuVec& p) {
    d->ai.scratch.actionPlace = AiPathPos{};
    AiLevel* level = CreatureAiLevel();
    if (level) aiMoveTo(level, &p, &d->ai.scratch.actionPlace, d->ai.path, 255);
}

// The weapon link knows its set as a plain user pointer; DroneVehicleInit puts the
// VehicleWeaponSet there, which is what makes this cast valid.
bool LinkFire(DroneWeapons* w) { return VehicleWeaponsFire(static_cast<VehicleWeaponSet*>(w->user)); }

}  // namespace

// Sets up the AI body and character first and the vehicle afterwards, so a drone whose vehicle
// can't be made still comes back as a usable record with vehicle at -1. The steps below test for
// that case through CreatureGetDroneVehicle. The flags are changed with or and and-not, so the
// caller must pass a record that has been cleared.
DroneVehicle* DroneVehicleInit(DroneVehicle* d, s32 driveType, s32 weaponType, s32 slot) {
    d->next = d->prev = nullptr;
    AiBody& b = d->aiBody;
    b.owner = d;
    b.ai = &d->ai;
    b.radius = DRONE_BODY_RADIUS;
    b.position = VxVec{0.0f, 0.0f, 0.0f};
    b.flags = kBodyFlags;
    b.flags2 |= kBodyFlags2;
    b.index = 255;
    b.slot = (u8)slot;
    b.attachWord = (u16)slot;
    d->ai.body = &b;
    d->ai.moveRadius = DRONE_MOVE_RADIUS;
    d->ai.placementIndex = 255;
    d->ai.moveFlags |= kDroneMoveFlag;
    d->flags = (d->flags & ~(DRONE_SPLINE_END | DRONE_ONE_WAY)) | DRONE_BURST_CHANCE;
    // -1 means no node chosen yet; DroneAiStep picks the first one when it finds a spline together
    // with this value.
    d->node = d->lastNode = d->nextNode = -1;
    d->vehicle = -1;
    if (AiLevel* level = CreatureAiLevel()) aiUpdatePathPosition(level, &b, &d->ai, 255, 0);
    if (!g_vehiclesDD) return d;
    d->vehicle = g_vehiclesDD->CreateVehicle((u32)driveType, &VxMtxIdentity, false);
    DDVehicle* v = CreatureGetDroneVehicle(d);
    if (!v) {
        d->vehicle = -1;
        return d;
    }
    v->SetActive(true, false);
    d->weaponSet = weaponType >= 0 ? VehicleWeaponsCreate(&g_vehicleWeapons, v, weaponType) : nullptr;
    if (d->weaponSet) {
        // The link lives inside the drone and weapons points at it, so a record that has weapons
        // can't be copied or moved in memory without setting that pointer again.
        d->weaponLink = DroneWeapons{1u, VehicleWeaponsCount(d->weaponSet), LinkFire, nullptr, d->weaponSet};
        d->weapons = &d->weaponLink;
    }
    if (RigidBody* body = v->GetBody(); body && body->geom) {
        body->UpdateTransform();
        VuVec lo, hi;
        body->GetAABB(&lo, &hi);
        // The height of the body's world box, taken after its transform has been brought up to
        // date. Without a body or its geometry barHeight keeps the value it had.
        d->barHeight = hi.y - lo.y;
    }
    return d;
}

// Decides where the drone wants to go and leaves the answer in ai.moveOutput, which DroneDriveStep
// turns into steering later in the frame. With a usable spline it works through the nodes;
// otherwise it follows the player or heads for targetPoint. FOLLOW_PLAYER is tested first, so it
// wins when both are set.
void DroneAiStep(DroneVehicle* d) {
    // Cleared before the early return, so DroneDriveStep can't look ahead to a node left over from
    // an earlier frame.
    d->nextNode = -1;
    if (!(d->aiBody.flags2 & CREATURE_AI_ACTIVE) || d->aiBody.noAreaTest) return;
    const VuVec at = V(d->aiBody.position);
    const s32 count = SplineCount(d);
    if (d->spline && d->node == -1) {
        if (d->flags & DRONE_KEEP_ON_SPLINE) {
            // A drone kept on its spline begins at point 0 wherever it stands; others join at the
            // nearest point.
            d->node = 0;
        } else if (count > 0) {
            f32 best = FLT_MAX;
            for (s32 i = 0; i < count; ++i) {
                const f32 q = DronePoint(d, i).Sub(at).LengthSq();
                // The strict comparison keeps the lower index when two points are equally near.
                if (q < best) best = q, d->node = i;
            }
            PlaceAt(d, DronePoint(d, d->node));
        }
    }
    Creature* player = Player();
    if (!d->spline || d->node == -1 || count == 0) {
        const AiPathPos playerPlace = player ? PathPosOf(player->ai) : AiPathPos{};
        const VuVec pp = player ? CreatureGetPosition(player) : VuVec(0.0f, 0.0f, 0.0f);
        if (d->flags & DRONE_FOLLOW_PLAYER) {
            if (player) {
                // The cooldown is tested before the burst, so it decides when both timers run:
                // keep 200 away while cooling down, 20 during a burst, and otherwise close in to
                // followDistance.
                if (d->fireCooldown != 0.0f) Request(d, pp, &playerPlace, AI_MODE_AWAY, DRONE_COOLDOWN_KEEP);
                else if (d->burstTime != 0.0f) Request(d, pp, &playerPlace, AI_MODE_AWAY, DRONE_BURST_KEEP);
                else Request(d, pp, &playerPlace, AI_MODE_PATH, d->followDistance);
            }
        } else if (d->targetPoint) {
            // With the player within 100 of the vehicle and the target within 200 of it, the drone
            // keeps its distance from the player instead of driving on to the point.
            const VuVec car = CreatureDroneVehiclePosition(d);
            if (player && pp.Sub(car).LengthSq() < 100.0f * 100.0f && d->targetPoint->Sub(car).LengthSq() < 200.0f * 200.0f)
                Request(d, pp, &playerPlace, AI_MODE_AWAY, DRONE_BURST_KEEP);
            else
                Request(d, *d->targetPoint, &d->ai.scratch.actionPlace, AI_MODE_PATH, 1.0f);
        }
    } else {
        VuVec p = DronePoint(d, d->node);
        // Arrival is judged at twice the body radius: with the default 8 that is 16 units,
        // compared as 256 squared. Height counts too, since the full distance is used.
        const f32 reach = 2.0f * d->aiBody.radius;
        if (p.Sub(at).LengthSq() <= reach * reach) {
            if (d->flags & DRONE_ONE_WAY) {
                // At the last point itself the spline is done.
                if (d->node < count - 1) ++d->node;
                else d->flags |= DRONE_SPLINE_END;
            } else {
                d->node = (d->node + 1) % count;
            }
            p = DronePoint(d, d->node);
            // Direct steering writes the point straight into moveOutput and skips the path request
            // and aiProcessCharacter below, so the path network plays no part in it.
            if (d->flags & DRONE_DIRECT_STEER) d->ai.moveOutput = p;
            else PlaceAt(d, p);
        } else if (d->flags & DRONE_DIRECT_STEER) {
            d->ai.moveOutput = p;
        }
        // dwellTime measures how long the same node has been the goal, so lastNode may be updated
        // only after this comparison.
        if (d->node == d->lastNode) d->dwellTime += GameFrameTime;
        else d->dwellTime = 0.0f;
        d->lastNode = d->node;
        d->nextNode = (d->node + 1) % count;
        if (!(d->flags & DRONE_DIRECT_STEER)) {
            // A finished one-way drone asks to move to its own position, which holds it where it
            // stands.
            const bool held = (d->flags & DRONE_ONE_WAY) && (d->flags & DRONE_SPLINE_END);
            Request(d, held ? at : p, &d->ai.scratch.actionPlace, AI_MODE_PATH, 1.0f);
        }
    }
    if (!(d->flags & DRONE_DIRECT_STEER))
        if (AiLevel* level = CreatureAiLevel())
            aiProcessCharacter(level, &d->aiBody, &d->ai, 1, GameFrameTime, 1, 1);
}

// Turns the AI's move point into a drive target, or a stop request for a ground vehicle, and then
// brings the AI body back into step with the vehicle. The stuck check comes before
// CreatureDroneSetHome because it compares the body's old position with the vehicle's new one.
void DroneDriveStep(DroneVehicle* d) {
    DDVehicle* v = CreatureGetDroneVehicle(d);
    if (!v) return;
    const VuVec p = V(d->aiBody.position);
    VuVec t = V(d->ai.moveOutput);
    // The target is pushed 35 units past the move point along the ground: from the origin, a point
    // at x 10 becomes x 45. A body standing right on the point gets no push.
    t = t.Add(Flat(p, t).Scale(DRONE_LOOK_AHEAD));
    VuVec look;
    VxVec n;
    if (aiNextNodePosition(&d->ai, &n)) {
        look = V(n).Add(Flat(p, V(n)).Scale(DRONE_LOOK_AHEAD));
    } else if (d->nextNode != -1 && d->nextNode < SplineCount(d)) {
        const VuVec q = DronePoint(d, d->nextNode);
        look = q.Add(Flat(p, q).Scale(DRONE_LOOK_AHEAD));
    } else {
        look = t.Add(Flat(p, t));
    }
    Creature* player = Player();
    if ((d->flags & DRONE_CHASE_SPEED) && player) {
        const VuVec a = CreatureGetPosition(player).Sub(d->chaseAnchor);
        const VuVec b = p.Sub(d->chaseAnchor);
        const f32 step = 0.25f * GameFrameTime;
        // Squared distances from chaseAnchor are compared, so the lead that counts shrinks with
        // distance: with the drone at 0 the player must be 100 out, with the drone at 200 about
        // 224. The factor moves 0.25 a second within 0 to 1, giving a speed scale of 1 to 2.
        if (a.LengthSq() >= b.LengthSq() + 10000.0f) {
            if (d->chaseFactor > 0.0f) d->chaseFactor = std::fmax(d->chaseFactor - step, 0.0f);
        } else if (d->chaseFactor < 1.0f) {
            d->chaseFactor = std::fmin(d->chaseFactor + step, 1.0f);
        }
        v->SetSpeedScale(1.0f + d->chaseFactor);
        if (v->air) v->air->aircraft.params.topSpeed = DRONE_AIR_TOP_SPEED;
    }
    if (DDGroundVehicle* g = v->ground; g && !v->air) {
        g->flags |= DDG_AI_DRIVING;
        g->input.targetFlags &= ~0x40u;
        g->input.controlFlags = 0;
        g->flags2 |= DDG2_RAM;
    }
    const VuVec car = CreatureDroneVehiclePosition(d);
    const s32 count = SplineCount(d);
    // With no goal to measure, d2 stays at FLT_MAX and the halt test below fails, so the vehicle
    // keeps driving.
    f32 d2 = FLT_MAX;
    if (d->spline && count > 0 && d->node == count - 1)
        d2 = DronePoint(d, d->node).Sub(car).LengthSq();
    else if (((d->flags & DRONE_FOLLOW_PLAYER) || d->targetPoint) && player)
        d2 = CreatureGetPosition(player).Sub(car).LengthSq();
    if (d2 < d->followDistance * d->followDistance && d->burstTime == 0.0f && d->fireCooldown == 0.0f) {
        if (v->ground && !v->air) v->ground->flags |= DDG_STOP_REQUESTED;
    } else {
        if (v->ground && !v->air) v->ground->flags &= (u8)~DDG_STOP_REQUESTED;
        if (v->air) v->air->aircraft.SetDriveTarget(&t, &look, DRONE_DRIVE_SPEED, DRONE_DRIVE_SPEED);
        else if (v->ground) v->ground->SetDriveTarget(&t, &look, DRONE_DRIVE_SPEED, 6, DRONE_DRIVE_SPEED);
    }
    DroneStuckCheck(d, car);
    CreatureDroneSetHome(d, car);
    if (const VuMtx* m = v->GetMatrix()) d->aiBody.yaw = (u16)VxAngAtan2(m->m[8], m->m[10]);
    if (d->flags & DRONE_FIRE_AT_PLAYER) CreatureDroneFire(d, d2);
    if (d->flags & DRONE_KEEP_ON_SPLINE) CreatureDroneFollow(d);
}

// Adds up the distance moved over windows of at least one second. A window with under one unit
// starts the respawn countdown, and one with more cancels it. When the countdown ends the vehicle
// is put at the node point, unless the player is too near.
void DroneStuckCheck(DroneVehicle* d, const VuVec& car) {
    if (d->flags & DRONE_SPLINE_END) return;
    d->movedDistance += V(d->aiBody.position).Sub(car).Length();
    d->checkTime += GameFrameTime;
    if (d->checkTime >= 1.0f) {
        if (d->movedDistance < 1.0f && d->respawnTime == 0.0f) {
            VuVec node;
            CreatureDroneNodePoint(d, &node);
            // Five seconds plus a share of the distance to the node point: 100 units away gives
            // about 6.33 seconds. The first frame is taken off in this same call.
            d->respawnTime = 5.0f + 0.01f * 1.3333334f * node.Sub(car).Length();
        }
        if (d->movedDistance >= 1.0f) d->respawnTime = 0.0f;
        d->checkTime = d->movedDistance = 0.0f;
    }
    if (d->respawnTime == 0.0f) return;
    d->respawnTime -= GameFrameTime;
    if (d->respawnTime > 0.0f) return;
    // Zero also means no countdown, so a jump refused because of the player can be timed afresh
    // after the next still window.
    d->respawnTime = 0.0f;
    Creature* player = Player();
    if (player && CreatureGetPosition(player).Sub(car).LengthSq() <= DRONE_RESPAWN_RANGE_SQ) return;
    VuVec node;
    CreatureDroneNodePoint(d, &node);
    VuMtx m = VxMtxIdentity;
    m.SetTrans(node);
    CreatureDroneResetVehicle(d, m);
}

// Switches the vehicle off, tells the mission module if there is one, and makes it untargetable.
// The drone record itself isn't freed here, and a drone without a vehicle has nothing to undo.
void DroneRelease(DroneVehicle* d) {
    DDVehicle* v = CreatureGetDroneVehicle(d);
    if (!v) return;
    v->SetActive(false, false);
    if (g_shellMission.moduleManagerExists && g_shellMission.moduleManagerExists() && g_shellMission.vehicleRemoved)
        g_shellMission.vehicleRemoved(v);
    if (g_vehiclesDD) g_vehiclesDD->SetUntargetable((u32)d->vehicle);
}
