// The drone spawner's drones as the creature manager keeps them.
//
// A spawner's drone is a drone vehicle record of the manager's pool. Its
// behaviour bits are the record's flag word; its remove byte is the AI
// body's finished mark, so the manager releases it (and the spawner hears
// of its vehicle) at the end of the frame's drone pass; its arrival range
// is its follow distance. A target point the spawner hands over is copied
// into the drone (as the anchor of its chase speed, which the spawner
// turns on with it), so the point lives as long as the drone does.
#include "game/missions/missiondroneglue.h"

#include "game/creatures/manager/creatman.h"
#include "game/creatures/forms/creatureform.h"
#include "game/missions/events/missiondronespawner.h"
#include "game/vehicles/actors/vehicleweapon.h"

namespace {

DroneVehicle* Of(Drone* d) { return reinterpret_cast<DroneVehicle*>(d); }

Drone* Spawn(const VuMtx* m, s32 driveType, s32 weaponSet) {
    if (!g_creatMan || !m) return nullptr;
    return reinterpret_cast<Drone*>(g_creatMan->CreateDrone(*m, driveType, weaponSet));
}

bool Position(Drone* d, VxVec* out) {
    if (!d || !out || !CreatureGetDroneVehicle(Of(d))) return false;
    const VuVec p = CreatureDroneVehiclePosition(Of(d));
    *out = VxVec{p.x, p.y, p.z};
    return true;
}

void SetBit(Drone* d, u32 bit, bool on) {
    if (!d) return;
    DroneVehicle* v = Of(d);
    v->flags = on ? v->flags | bit : v->flags & ~bit;
}

void TargetPoint(Drone* d, const VuVec* point) {
    if (!d || !point) return;
    DroneVehicle* v = Of(d);
    v->chaseAnchor = VuVec(point->x, point->y, point->z);
    v->chaseAnchor.w = 0.0f;
    CreatureDroneSetTarget(v, &v->chaseAnchor, v);
}

void RandomiseWeapons(Drone* d) {
    if (d && Of(d)->weaponSet) Of(d)->weaponSet->RandomiseStartDelays();
}

}  // namespace

void MissionDroneGlueInstall() {
    MissionDroneHooks h{};
    h.spawn = Spawn;
    h.vehicle = [](Drone* d) { return d ? CreatureGetDroneVehicle(Of(d)) : nullptr; };
    h.position = Position;
    h.remove = [](Drone* d) {
        if (d) Of(d)->aiBody.noAreaTest = 1;
    };
    h.bits = [](Drone* d) { return d ? Of(d)->flags : 0u; };
    h.setBit = SetBit;
    h.followPlayer = [](Drone* d) {
        if (d) CreatureDroneSetFollowPlayer(Of(d), 1);
    };
    // The path-state block stands as the owner of the followed point.
    h.followTarget = [](Drone* d, const VuVec* point, void* pathState) {
        if (d) CreatureDroneSetTarget(Of(d), point, pathState);
    };
    h.followPath = [](Drone* d, const SpecialEntry* path) {
        if (d) CreatureDroneSetSpline(Of(d), path);
    };
    h.targetPoint = TargetPoint;
    h.goalRange = [](Drone* d, f32 range) {
        if (d && range == range) Of(d)->followDistance = range;
    };
    h.randomiseWeapons = RandomiseWeapons;
    g_missionDroneHooks = h;
}
