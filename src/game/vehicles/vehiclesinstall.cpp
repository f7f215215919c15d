// The vehicles folder's glue. The shell reaches the routes, traffic,
// pedestrians and the vehicle manager through its vehicle table; each entry
// is filled here as the module that answers it comes into the folder.
//
// The wheeled-vehicle model answers nothing of the shell: it is made and
// driven by the ground vehicles that own it, and stepped by the physics
// scene as its chassis body's controller. So the table is set back as it
// was, its entries still null, and the shell does without them.
#include "game/vehicles/vehiclesinstall.h"

#include "game/shell/vehicleshooks.h"

void VehiclesInstallHooks() {
    ShellVehicleHooks hooks = g_shellVehicle;
    ShellSetVehicleHooks(&hooks);
}
