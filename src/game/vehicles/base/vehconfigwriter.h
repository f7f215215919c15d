#pragma once
// The writer beside the LevelLocal vehicle block readers: each block written
// with every field its record holds, so that a text read back fills the
// records as they were. The tests, the fuzz seeds and the sample data build
// their blocks with it.
#include <vector>

#include "game/shell/configwriter.h"
#include "game/vehicles/base/vehconfig.h"

// One RESPONSEVEHICLE or TRAFFICVEHICLE line: a configuration and the number
// of copies of it the level holds.
struct VehicleConfigLine {
    VehicleConfig config;
    u32 count = 1;
};

void PatrolBlockWrite(ConfigTextWriter* w, const PatrolConfig& c);
// A RESPONSELEVEL or TRAFFICLEVEL block (table VEH_TABLE_RESPONSE or
// VEH_TABLE_TRAFFIC) of file level n; a limit of 0 writes no LIMITACTIVE.
void VehicleLevelBlockWrite(ConfigTextWriter* w, int table, s32 n, u32 limit,
                            const std::vector<VehicleConfigLine>& vehicles, s32 word = 0);
// RESPONSESCORING with the eleven values in block order.
void ResponseScoringBlockWrite(ConfigTextWriter* w, const f32 values[11]);
// OBJECTSKIN kind with its models (name and switch distance).
struct ObjectSkinModel {
    const char* name;
    f32 distance;
};
void ObjectSkinBlockWrite(ConfigTextWriter* w, const char* kind, const std::vector<ObjectSkinModel>& models);
