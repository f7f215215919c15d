// Vehicle-form and drone helpers (see creatureform.h).
#include "game/creatures/forms/creatureform.h"

#include <algorithm>
#include <cmath>

#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturesense.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/specialentry.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physquery.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "vx2api/vxmath/vxrand.h"

// The fallback of CreatureLookPoint for a player without a valid aim target.
VuVec g_creatureDefaultLookPoint;
// Once set, this table replaces the vehicle manager entirely for drones: an index at or past the
// count gives null and is not looked up in the manager.
DDVehicle** g_droneVehicleTable = nullptr;
s32 g_droneVehicleCount = 0;
void (*g_droneAddHealthBar)(const VuVec& position, f32 height, f32 fraction) = nullptr;

namespace {

constexpr u32 kDriveShift = 6;
// Remembers what the HUD was last told, so it is called on a change and not at each mode switch.
// One flag suffices because it is touched for the player alone.
u8 g_speedometerShown = 0;

// Null when the creature has no vehicle form, so callers must test the result.
PhysObj* VehicleRecord(const Creature* c) {
    const VehicleForm* f = CreatureGetVehicleForm(c);
    return f ? f->GetPhysObj() : nullptr;
}

// Elements 12 to 14 of the transform are the position. A missing body gives the origin, which a
// caller cannot tell from a body really standing there.
VuVec BodyPosition(const RigidBody* b) {
    return b ? VuVec(b->transform.m[12], b->transform.m[13], b->transform.m[14]) : VuVec(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Stores the mode in its bits of the flags, then does the work of entering modes 1 and 2. Other
// values store the bits and do nothing more. Mode 1 makes sure the robot's body has an id; mode 2
// clears the body-part layers and makes sure the vehicle has one.
void CreatureSetDriveMode(Creature* c, u32 mode) {
    // Mode 2 becomes 0x80 after the shift by 6. Masking the shifted value keeps a mode too large
    // for the field from spilling into neighbouring flags.
    c->flags = (c->flags & ~CREATURE_DRIVE_MODE) | ((mode << kDriveShift) & CREATURE_DRIVE_MODE);
    const bool player = c == g_gameState.player;
    if (mode == 1) {
        c->flags3 |= CREATURE_DRIVE_FORM;
        if (player && g_speedometerShown) HudShowSpeedometer(false, false), g_speedometerShown = 0;
        // An id already given is kept, since an aim link may refer to it.
        if (c->body.uniqueId == 0) c->body.uniqueId = CreatureNextUniqueId();
    } else if (mode == 2) {
        if (player && !g_speedometerShown) HudShowSpeedometer(true, false), g_speedometerShown = 1;
        // The layers are zeroed before the mode calls for parts 0 and 1, so nothing those calls
        // leave in a layer is wiped.
        for (s32 i = 0; i < CHARACTER_BODY_PARTS_MAX; ++i) c->bodyParts[i].state = 0, c->bodyParts[i].pending = 0;
        CreatureSetBodyPartMode(c, 0, 6);
        CreatureSetBodyPartMode(c, 1, 6);
        PhysObj* v = VehicleRecord(c);
        // Both 0 and 0xFFFFFFFF count as having no id here.
        if (v && (v->serial == 0 || v->serial == 0xFFFFFFFFu)) v->serial = CreatureNextUniqueId();
    }
}

u32 CreatureGetDriveMode(const Creature* c) { return (c->flags & CREATURE_DRIVE_MODE) >> kDriveShift; }

// Moves the id of the aim link between the robot's body and its vehicle, so whoever aims at the
// creature keeps following it through a change of form. The link's number stays the same while its
// pointers and the owner change. With id 12, the robot's 12 becomes the vehicle's serial and the
// robot gets 0; a repeated call then stops, because 0 no longer matches 12.
void CreatureHandIdToVehicle(Creature* c, u8 toVehicle) {
    auto* link = static_cast<AimTargetRecord*>(c->aimTarget);
    if (!link) return;
    PhysObj* v = VehicleRecord(c);
    RigidBody* robot = c->body.rigidBody();
    if (!toVehicle) {
        if (!v || v->serial != (u32)link->id || !robot) return;
        // The link gets pointers into the body and not copies, so it follows the movement without
        // updates. The body must therefore outlive the link or be replaced in it first.
        link->position = &robot->transform.m[12];
        link->velocity = robot->mass ? &robot->mass->linearVelocity : nullptr;
        link->idRef = &c->body.uniqueId;
        c->body.uniqueId = (u32)link->id;
        v->serial = 0;
    } else {
        if (!(c->flags & CREATURE_HAS_VEHICLE_FORM) || !v || !v->body || c->body.uniqueId != (u32)link->id) return;
        link->position = &v->body->transform.m[12];
        // A body without mass data has no velocity to point at, and readers of the link must
        // expect null.
        link->velocity = v->body->mass ? &v->body->mass->linearVelocity : nullptr;
        link->idRef = &v->serial;
        v->serial = (u32)link->id;
        c->body.uniqueId = 0;
    }
}

void CreatureClearIds(Creature* c) {
    c->body.uniqueId = 0;
    if (PhysObj* v = VehicleRecord(c)) v->serial = 0;
    c->flags2 &= ~CREATURE_IDS_LINKED;
}

// The class takes the top two bits of the byte, so 3 becomes 0xC0, and a value of 5 is cut to 1
// and becomes 0x40. The robot's and the vehicle's records are written together so they agree
// whichever form is active.
void CreatureSetWeightClass(Creature* c, u32 weightClass) {
    const u8 bits = (u8)((weightClass & 3u) << 6);
    c->body.physObj.flags3 = (u8)((c->body.physObj.flags3 & ~PHYSOBJ_F3_WEIGHT_CLASS) | bits);
    if (PhysObj* v = VehicleRecord(c)) v->flags3 = (u8)((v->flags3 & ~PHYSOBJ_F3_WEIGHT_CLASS) | bits);
}

// This can set the immunity flag but does not clear it; a vehicle that is not immune leaves the
// flag as it was.
void CreatureCheckVehicleImmunity(Creature* c) {
    if (!(c->flags & CREATURE_VEHICLE_FORM)) return;
    const PhysObj* v = VehicleRecord(c);
    if (v && v->kind == PHYSOBJ_KIND_GROUND_VEHICLE && v->scalars.IsRangedImmune()) c->flags3 |= CREATURE_RANGED_IMMUNE;
}

bool CreatureVehicleHasNoSpecialWheels(const Creature* c) {
    // A wheel's type is the surface it stands on: no wheel of a ground form
    // may stand on ground of types 6 or 7 (as no robot turns on type 6).
    const VehicleForm* f = CreatureGetVehicleForm(c);
    // A creature without a vehicle form and an aircraft both pass, as neither has wheels to test.
    if (!f || f->IsAircraft()) return true;
    for (u32 i = 0, n = f->GetWheelCount(); i < n; ++i) {
        const u32 type = f->GetWheelSurface(i);
        if (type == 6 || type == 7) return false;
    }
    return true;
}

s32 CreatureCacheWheelCount(Creature* c) {
    // A negative count means not counted yet. A creature without a form stores 0, and that answer
    // then stands until the field is made negative again.
    if (c->wheelCount < 0) {
        const VehicleForm* f = CreatureGetVehicleForm(c);
        c->wheelCount = f ? (s32)f->GetWheelCount() : 0;
    }
    return c->wheelCount;
}

// Expects one call per frame, since it subtracts the frame time. When the first timer has dropped
// below zero, the next call frees the taken slots and starts another 10 seconds. The second timer
// is not restarted here: once it is negative, each call sets flag bit 0.
void CreatureUpdatePursuitSlots(Creature* c) {
    CreaturePursuitSlots& s = c->pursuitSlots;
    if (s.refreshTime < 0.0f) {
        for (s32 i = 0; i < CREATURE_PURSUIT_SLOTS; ++i) {
            if (!(s.taken[i] & 1)) continue;
            // The claimant is told through its own word that its slot is gone. This has to happen
            // before the pointer is cleared below.
            if (s.claimants[i]) *s.claimants[i] = -1;
            s.taken[i] = 0;
            s.claimants[i] = nullptr;
        }
        s.refreshTime = 10.0f;
    } else {
        s.refreshTime -= GameFrameTime;
    }
    if (s.secondTime >= 0.0f)
        s.secondTime -= GameFrameTime;
    else
        s.flags |= 1;
}

// Gives out the lowest free slot. The address of the caller's word is kept until the slots are
// refreshed, so that word must stay alive until then; null is accepted for a caller that needs no
// notice. When all slots are taken the result is -1 and the word is left unchanged.
s32 CreaturePursuitSlotClaim(Creature* c, s32* indexWord) {
    CreaturePursuitSlots& s = c->pursuitSlots;
    for (s32 i = 0; i < CREATURE_PURSUIT_SLOTS; ++i) {
        if (s.taken[i] & 1) continue;
        s.taken[i] = 1;
        s.claimants[i] = indexWord;
        if (indexWord) *indexWord = i;
        return i;
    }
    return -1;
}

VuVec CreatureLookPoint(const Creature* c) {
    if (c != g_gameState.player) return c->aimPoint;
    const auto* link = static_cast<const AimTargetRecord*>(c->aimTarget);
    if (link && link->position && (link->flags & AIM_TARGET_VALID))
        return VuVec(link->position[0], link->position[1], link->position[2]);
    return g_creatureDefaultLookPoint;
}

void CreatureVehicleResetAt(DDVehicle* vehicle, const VuMtx& m) {
    RigidBody* body = vehicle ? vehicle->GetBody() : nullptr;
    if (!body) return;
    // The vehicle's own reset: its body at rest there, and its wheels, drive
    // input, route and boost started afresh.
    if (vehicle->air || vehicle->ground) {
        vehicle->Reset(&m);
        return;
    }
    // A vehicle without a model of its own has only its body to place.
    body->SetTransform(m);
    // Placing the body does not stop it, so its velocities are zeroed as well; otherwise it would
    // drift or spin away from the new place.
    if (body->mass) {
        body->mass->linearVelocity = VuVec(0.0f, 0.0f, 0.0f);
        body->mass->angularVelocity = VuVec(0.0f, 0.0f, 0.0f);
    }
}

// The sum goes through SetEnergy and not straight into the field, so the setter's handling
// applies. A negative amount takes energy away.
void PhysObjAddEnergy(PhysObj* obj, f32 amount) {
    if (obj) obj->SetEnergy(obj->energy + amount);
}

DDVehicle* CreatureGetDroneVehicle(const DroneVehicle* d) {
    if (!d || d->vehicle < 0) return nullptr;
    if (g_droneVehicleTable) return d->vehicle < g_droneVehicleCount ? g_droneVehicleTable[d->vehicle] : nullptr;
    return g_vehiclesDD ? g_vehiclesDD->GetVehicle((u32)d->vehicle) : nullptr;
}

VuVec CreatureDroneVehiclePosition(const DroneVehicle* d) {
    const DDVehicle* v = CreatureGetDroneVehicle(d);
    return v ? BodyPosition(v->GetBody()) : VuVec(0.0f, 0.0f, 0.0f);
}

void CreatureDroneResetVehicle(DroneVehicle* d, const VuMtx& m) {
    DDVehicle* v = CreatureGetDroneVehicle(d);
    if (!v) return;
    CreatureVehicleResetAt(v, m);
    // The home is read from the body after the reset, so it is the place where the vehicle really
    // ended up.
    CreatureDroneSetHome(d, BodyPosition(v->GetBody()));
    d->checkTime = d->movedDistance = d->respawnTime = 0.0f;
}

// The drone's AI records and its box must share one centre. The box reaches 1 unit each way, so x
// = 10 gives 9 to 11.
void CreatureDroneSetHome(DroneVehicle* d, const VuVec& p) {
    d->aiBody.position = VxVec{p.x, p.y, p.z};
    d->boxMin = VuVec(p.x - 1.0f, p.y - 1.0f, p.z - 1.0f);
    d->boxMax = VuVec(p.x + 1.0f, p.y + 1.0f, p.z + 1.0f);
    d->ai.position = VxVec{p.x, p.y, p.z};
}

void CreatureDroneSetSpline(DroneVehicle* d, const SpecialEntry* spline) {
    d->spline = spline;
    d->node = -1;
    d->flags &= ~DRONE_SPLINE_END;
}

void CreatureDroneNodePoint(const DroneVehicle* d, VuVec* out) {
    *out = VuVec(0.0f, 0.0f, 0.0f);
    const AiConnection* link = d->ai.connection;
    const AiPath* path = d->ai.path;
    if (!link || !path || !path->nodes) return;
    // The direction flag picks which end of the connection counts as the target node. The index is
    // checked against the path's node count before use, and the origin set above stands if it is
    // out of range.
    const u8 n = d->ai.connectionDir ? link->a : link->b;
    if (n < path->nodeCount) *out = VuVec::FromVxVec(path->nodes[n].position);
}

// Following the player and having a target exclude each other, so turning it on drops the target.
// Turning it off does not bring the old one back.
void CreatureDroneSetFollowPlayer(DroneVehicle* d, u8 follow) {
    d->flags = follow ? d->flags | DRONE_FOLLOW_PLAYER : d->flags & ~DRONE_FOLLOW_PLAYER;
    if (follow) d->targetOwner = nullptr, d->targetPoint = nullptr;
}

void CreatureDroneSetTarget(DroneVehicle* d, const VuVec* point, void* owner) {
    d->targetPoint = point;
    d->targetOwner = owner;
    // Both the point and the owner are needed to end the following; clearing the target with nulls
    // leaves that flag alone.
    if (point && owner) d->flags &= ~DRONE_FOLLOW_PLAYER;
}

void CreatureDroneWeaponsUpdate(DroneVehicle* d) {
    if (d->weapons && (d->weapons->flags & 1) && d->weapons->update) d->weapons->update(d->weapons);
}

void CreatureDroneHealthBar(DroneVehicle* d) {
    const DDVehicle* v = CreatureGetDroneVehicle(d);
    if (!(d->flags & DRONE_HEALTH_BAR) || !g_droneAddHealthBar || !v || !v->GetPhysObj()) return;
    const PhysObj* o = v->GetPhysObj();
    // A maximum of 0 gives a fraction of 0, which avoids the division and shows no bar. Energy of
    // 120 out of 100 is clamped to a full bar.
    const f32 f = o->maxEnergy > 0 ? o->energy / (f32)o->maxEnergy : 0.0f;
    if (f > 0.0f) g_droneAddHealthBar(VuVec::FromVxVec(d->aiBody.position), d->barHeight, std::clamp(f, 0.0f, 1.0f));
}

void CreatureDroneFollow(DroneVehicle* d) {
    DDVehicle* v = CreatureGetDroneVehicle(d);
    if (d->aiBody.noAreaTest || !v || !v->GetBody() || !d->spline || d->spline->pointCount == 0) return;
    const VuVec at = BodyPosition(v->GetBody());
    VuVec keep;
    if (d->node == 0) {
        keep = VuVec::FromVxVec(*SpecialEntryPoint(d->spline, 0));
    } else if (SplineNearestPoint(at, &keep, d->spline, nullptr, nullptr, (s32)std::lround(d->dwellTime * 0.1f)) <
               0.0f) {
        return;
    }
    // Pushed horizontally relative to the point, ramped between 3 and 8 away.
    const f32 strength = v->GetPhysObj() ? v->GetPhysObj()->ClassScale() : 1.0f;
    PhysObjPushFrom(keep, at, v->GetBody(), strength, 3.0f, 8.0f);
}

void CreatureDroneFire(DroneVehicle* d, f32 d2) {
    const bool armed = d->weapons && d->weapons->count > 0;
    if (d->fireCooldown == 0.0f && armed) {
        d->flags |= DRONE_FIRING;
        d->burstTime = d->pauseTime = 0.0f;
        // The conditions are tested in order: the weapon fires first, and the random draw happens
        // after a successful shot by a drone with the burst-chance flag. A draw below 0.4 then
        // starts a cooldown of 10 seconds.
        if (d2 < 1600.0f && d->weapons->fire && d->weapons->fire(d->weapons) && (d->flags & DRONE_BURST_CHANCE) &&
            VxRandFloat() < 0.4f)
            d->fireCooldown = 10.0f;
    } else if (d->fireCooldown > 0.0f) {
        d->burstTime = d->pauseTime = 0.0f;
        // Stopping at exactly zero matters, because the first branch compares with 0.0f. At 30
        // frames a second the full 10 seconds last about 300 calls.
        d->fireCooldown = std::max(d->fireCooldown - GameFrameTime, 0.0f);
    } else if (d->flags & DRONE_FIRING) {
        d->fireCooldown = 0.0f;
        if (d->burstTime == 0.0f && d->pauseTime == 0.0f) d->burstTime = 6.0f;
        if (d->burstTime > 0.0f) {
            d->burstTime -= GameFrameTime;
            if (d->burstTime <= 0.0f) d->burstTime = 0.0f, d->pauseTime = 6.0f;
        } else if (d->pauseTime > 0.0f) {
            d->pauseTime = std::max(d->pauseTime - GameFrameTime, 0.0f);
        }
    }
}
