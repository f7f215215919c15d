#pragma once
// The records of the game folders above the shell, as the shell's tests
// stand them in. The shell only holds pointers to them (its hook tables
// are typed with forward declarations), so a test's fake is one of these
// or derives from one.
#include "vx2api/vxcore/vxtypes.h"

class Creature {};
struct PhysObj {};
class BuildingInstance {};
class CameraController {};
class MissionController {};
class MissionObjective {
public:
    u32 state;
};
class Beacon {
public:
    u32 flags;
    f32 fade;
};
