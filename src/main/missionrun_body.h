#pragma once
// What the mission watch reads of a vehicle's collision geom, apart from the
// watch: the physics kit's scene-object handle and the renderer's do not
// meet in one file.
class DDVehicle;

// The group of the vehicle's body's geom, -1 without one; *worldContacts
// says whether the geom keeps its world-contacts mark.
int MissionRunGeomGroup(DDVehicle* vehicle, int* worldContacts);
