#pragma once
// The traffic lights of a junction (base/routejunction.h): a fixed table of
// phases per kind, each setting or clearing the red flag of the junction's
// controlled links. A near junction steps its phase every 7.5 s, jumping to
// the approach with the most waiting vehicles when the quick-cast manager can
// count them; a far one lets all its traffic through. A phase change opens
// an amber window of 0.495 s in which poles that turn red show amber and
// poles that turn green still show red.
#include "game/vehicles/base/routenetwork.h"

constexpr f32 LIGHTS_PHASE_TIME = 7.5f;
constexpr f32 LIGHTS_AMBER_TIME = 0.5f;     // the amber timer stops here
constexpr f32 LIGHTS_AMBER_WINDOW = 0.99f;  // twice the amber timer, below which a changed pole shows amber or red
constexpr f32 LIGHTS_RANGE = 110.0f;        // of the camera, for update and drawing
constexpr u32 LIGHTS_POOL_PEOPLE = 2;       // quick-cast pool mask: who waits at an unlit junction
constexpr u32 LIGHTS_POOL_VEHICLES = 16;    // quick-cast pool mask: the vehicles waiting at an approach
constexpr s32 LIGHTS_ENTRY_VEHICLE = 4;     // quick-cast entry kind of a vehicle

enum LampState : u8 { LAMP_GREEN = 0, LAMP_AMBER = 1, LAMP_RED = 2 };

// A phase of a kind: how many phases and demand groups the kind has, how
// many entries it controls, which groups demand may choose next, and which
// entries are red.
struct JunctionPhase {
    u8 phaseCount = 1;
    u8 groupCount = 1;
    u8 entryCount = 0;
    u8 candidate[JUNCTION_APPROACHES] = {1, 1, 1, 1};
    u8 entryRed[JUNCTION_ENTRIES] = {1, 1, 1, 1, 1, 1, 1, 1};
};

JunctionPhase JunctionPhaseOf(u8 kind, u8 phase);

// Whether one of the junction's approach points lies within range of the
// camera (distance at most range).
bool JunctionNear(const RouteJunction* junction, const VxVec* camera, f32 range);
// One frame of a near junction: its timers, and on a phase change the red
// flags of its entries' links. dt is the frame time.
void JunctionUpdateLights(RouteJunction* junction, RouteNetwork* net, f32 duration, f32 dt);
// The next phase, by demand or in turn.
void JunctionAdvancePhase(RouteJunction* junction, RouteNetwork* net);
// A far junction: the links of its entries all green.
void JunctionOpen(RouteJunction* junction, RouteNetwork* net);
// The lamp pole i shows now.
LampState JunctionLamp(const RouteJunction* junction, int pole);
