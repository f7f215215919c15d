// The mission watch's view of a vehicle's geom (missionrun_body.h).
#include "main/missionrun_body.h"

#include "game/vehicles/actors/ddvehicle.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"

// Walks from vehicle to body to geom, taking null at each step; a missing link returns -1 and
// leaves *worldContacts untouched.
int MissionRunGeomGroup(DDVehicle* vehicle, int* worldContacts) {
    RigidBody* body = vehicle ? vehicle->GetBody() : nullptr;
    const Geom* g = body ? body->geom : nullptr;
    if (!g) return -1;
    // Writes only 1 or 0, so a caller's starting -1 still shows that no geom was read.
    if (worldContacts) *worldContacts = (g->flags & GEOM_WORLD_CONTACTS) ? 1 : 0;
    return g->group;
}
