#pragma once
// What the shell asks of the vehicles folder: routes, traffic, pedestrians,
// the vehicle manager. Filled by VehiclesInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct LodModelSet;
struct PhysObj;
struct VuMtx;

// Vehicles, traffic and pedestrians.
struct ShellVehicleHooks {
    void (*routeTrafficReset)();  // RouteTrafficReset
    void (*roadNetworkSizeSet)(f32 size);  // RoadNetworkSizeSet
    int (*responseActive)();                // the vehicle manager's response
    void (*pedestriansReset)();
    void (*vehicleSetsClear)();             // the vehicle manager's sets
    void (*vehiclesReset)();
    void (*vehiclesDDReset)(int value);
    void (*routeNetworkReset)();
    void (*routeNetworkLoad)(const char* name, u8** cursor, u8* limit);  // "%s\%s.rn"
    u32 (*controlMask)(s32 control);        // GetControlMaskTable ()[control]; control 3 the nitro
    // VehicleSpeedStreaks: the speed streaks of a fast object near the
    // player; absent, a flying object draws none.
    void (*speedStreaks)(PhysObj* object);
    // ObjectSkinApply: the material remap of the level's object skin of
    // that number for the next draw, 1 when one applied; the clear after
    // the draw. Absent, placed objects draw with their own materials.
    int (*objectSkinApply)(s32 skin);
    void (*objectSkinClear)();
    // The vehicle manager's response switch word and its traffic set's
    // level override, as mission scripts set them; absent: no manager.
    void (*setResponseSwitch)(s32 value);
    void (*setTrafficOverride)(s32 level);
    // PedestriansAddPanic: a danger source the pedestrians flee, from an
    // explosion at a position (radius x scale, for the seconds given);
    // absent: no pedestrian module.
    void (*addPanic)(const VxVec* position, f32 radius, u32 kind, f32 seconds, f32 scale);
    // ObjectSkinGet and ObjectSkinDraw: the level's object-skin record of a
    // number (null none) and its model drawn at a matrix; absent, a mission
    // object drawn by skin shows nothing.
    const LodModelSet* (*objectSkinGet)(s32 skin);
    void (*objectSkinDraw)(const LodModelSet* skin, const VuMtx* matrix);
};

extern ShellVehicleHooks g_shellVehicle;

// Fills the table (null clears it).
void ShellSetVehicleHooks(const ShellVehicleHooks* hooks);
