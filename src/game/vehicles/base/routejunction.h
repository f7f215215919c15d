#pragma once
// A junction of the vehicle route network: the links its traffic lights
// switch, its approaches, and the light poles found around it when the
// network loads.
//
// Kind 0 is a crossroads with four approaches, kind 1 a T-junction with
// three, kind 2 a junction without lights. A controlled entry names one link
// (spline index, index into that spline's links) whose red flag the phases
// set and clear. A pole is a placed physics object of the traffic-light type;
// at load each one is given the approach it faces against, and the phase
// masks say which poles show green in which phase (bit i for pole i). The
// phase, timers and masks belong to the lights (actors/trafficlights); the
// file gives kind, entries, approaches and radius.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct PhysPlacement;

constexpr int JUNCTION_ENTRIES = 8;
constexpr int JUNCTION_APPROACHES = 4;
constexpr int JUNCTION_PHASES_MAX = 6;
constexpr int JUNCTION_LIGHTS_MAX = 16;
constexpr u16 JUNCTION_POLE_TYPE = 19;     // the global physics-object type of a light pole
constexpr f32 JUNCTION_RADIUS_SCALE = 1.25f;  // of the farthest approach, when the file gives none

enum JunctionKind : u8 { JUNCTION_CROSSROADS = 0, JUNCTION_T = 1, JUNCTION_UNLIT = 2, JUNCTION_KINDS = 3 };

struct RouteJunctionEntry {
    u16 spline;
    u16 link;
};

struct RouteJunction {
    u8 kind = JUNCTION_CROSSROADS;
    u8 phase = 0;
    u8 previousPhase = 0;
    u8 lightCount = 0;
    f32 phaseTimer = 0.0f;
    f32 amberTimer = 0.0f;
    RouteJunctionEntry entries[JUNCTION_ENTRIES] = {};
    VuVec approachPoints[JUNCTION_APPROACHES] = {VuVec(0, 0, 0), VuVec(0, 0, 0), VuVec(0, 0, 0), VuVec(0, 0, 0)};
    VuVec approachDirections[JUNCTION_APPROACHES] = {VuVec(0, 0, 1), VuVec(0, 0, 1), VuVec(0, 0, 1),
                                                     VuVec(0, 0, 1)};
    f32 radius = 0.0f;
    u16 phaseMasks[JUNCTION_PHASES_MAX] = {};
    PhysPlacement* lights[JUNCTION_LIGHTS_MAX] = {};

    // Approaches that have points: 4 for a crossroads, 3 for a T-junction
    // (and 4 for a junction without lights, whose approach points the
    // lights still watch).
    int ApproachCount() const { return kind == JUNCTION_T ? 3 : 4; }
    // Controlled entries: 8, 2 or none.
    int EntryCount() const;
    // Finds the junction's poles (only with the physics-object manager, and
    // not for kind 2), gives each the approach it faces against and builds
    // the phase masks from them.
    void SetupLights();
};

// The approach a pole faces against: the one (of the first n) whose
// direction has the smallest product with the pole's forward axis, starting
// from 1.0; 0 when no product lies below 1.0.
int JunctionPoleApproach(const RouteJunction* junction, int n, const VuVec& forward);
// The phase masks of a kind from the approach of each of count poles.
void JunctionBuildMasks(RouteJunction* junction, const u8* approaches, int count);
