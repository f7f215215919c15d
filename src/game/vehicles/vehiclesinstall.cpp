// The vehicles folder's glue. The shell reaches the routes, traffic,
// pedestrians and the vehicle manager through its vehicle table; each entry
// is filled here as the module that answers it comes into the folder.
//
// The route networks answer the level's load: the reset before it, the
// world size from the level-local file, the two networks by name (on the
// loader's worker, from its cursor), and the reset of the route and traffic
// globals at the end of each level cycle. The traffic settings that
// mission scripts set are kept for the vehicle manager (trafficsettings). The flow manager is made by its
// module name, and so is the direct-drive module that owns the level's
// vehicles; the shell's partial reset clears its vehicles but the persistent
// ones, and the shell reads the pad masks of the controls here. The
// Vehicles module, made by its name after the direct-drive module, holds
// the robots' vehicle forms. The
// wheeled-vehicle model answers nothing of the shell: it is
// made and driven by the ground vehicles that own it, and stepped by the
// physics scene as its chassis body's controller. What the world folder is
// to answer (base/vehworld.h) stays null until its modules stand.
#include "game/vehicles/vehiclesinstall.h"

#include "game/shell/vehicleshooks.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/managers/flowmanager.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/vehicles/base/ddrivetype.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

void RouteTrafficReset() { RouteNetworksReset(); }

void RouteNetworkLoad(const char* name, u8** cursor, u8* limit) {
    if (!name) return;
    if (VxStrICmp(name, "PSpline") == 0)
        RouteNetwork::Load(name, &g_pedestrianNetwork, false, cursor, limit);
    else if (VxStrICmp(name, "VSpline") == 0)
        RouteNetwork::Load(name, &g_vehicleNetwork, false, cursor, limit);
}

// The direct-drive module's clear of a partial reset keeps the persistent
// vehicles; a control number outside the table has no button.
void VehiclesDDReset(int keepPersistent) {
    if (g_vehiclesDD) g_vehiclesDD->ClearVehicles(keepPersistent != 0);
}

u32 ControlMask(s32 control) { return control >= 0 && control < CONTROL_MASKS ? GetControlMaskTable()[control] : 0u; }

}  // namespace

void VehiclesInstallHooks() {
    ShellVehicleHooks hooks = g_shellVehicle;
    hooks.routeTrafficReset = RouteTrafficReset;
    hooks.roadNetworkSizeSet = RouteNetwork::SetWorldSize;
    hooks.routeNetworkReset = RouteNetworksReset;
    hooks.routeNetworkLoad = RouteNetworkLoad;
    hooks.setResponseSwitch = VehicleSetResponseSwitch;
    hooks.setTrafficOverride = VehicleSetTrafficOverride;
    hooks.vehiclesDDReset = VehiclesDDReset;
    hooks.controlMask = ControlMask;
    ShellSetVehicleHooks(&hooks);
    FlowManagerRegister();
    VehiclesDDRegister();
    VehiclesModuleRegister();
}
