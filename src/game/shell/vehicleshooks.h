#pragma once
// What the shell asks of the vehicles folder: routes, traffic, pedestrians,
// the vehicle manager. Filled by VehiclesInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Vehicles, traffic and pedestrians.
struct ShellVehicleHooks {
    void (*routeTrafficReset)();  // RouteTrafficReset
    void (*roadNetworkSizeSet)(f32 size);  // RoadNetworkSizeSet
    void (*sfxRequest)(s32 id);             // SfxRequest
    void (*sfxPlay)(s32 id, f32 volume);    // SfxPlay
    int (*responseActive)();                // the vehicle manager's response
    void (*pedestriansReset)();
    void (*vehicleSetsClear)();             // the vehicle manager's sets
    void (*vehiclesReset)();
    void (*vehiclesDDReset)(int value);
    void (*routeNetworkReset)();
    void (*routeNetworkLoad)(const char* name, u8** cursor, u8* limit);  // "%s\%s.rn"
    u32 (*controlMask)(s32 control);        // GetControlMaskTable ()[control]; control 3 the nitro
    // The vehicle manager's response switch word and its traffic set's
    // level override, as mission scripts set them; absent: no manager.
    void (*setResponseSwitch)(s32 value);
    void (*setTrafficOverride)(s32 level);
};

extern ShellVehicleHooks g_shellVehicle;

// Fills the table (null clears it).
void ShellSetVehicleHooks(const ShellVehicleHooks* hooks);
