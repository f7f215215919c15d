#pragma once
// Falls, placement and spawning. The fall watch runs every frame for every
// creature: it notices a creature that has left the world (too low, too far
// out) or touched a deadly surface, times it for one second and then asks
// for a reset (flags 0x4000), and while the creature stands upright on solid
// ground it keeps a safe position to come back to. Placement puts a
// creature, or its active vehicle, at a matrix and may drop it onto the
// ground below. Spawning readies a new creature at a position and heading.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
class AttackSlots;
struct AiPlacement;
struct AiPath;
struct AiConnection;

// The play flag of a reset asked for (the fall watch's, the world edge's).
constexpr u32 PLAY_FLAG_EDGE_RESET = 0x4000;
constexpr f32 CREATURE_FALL_FLOOR = -170.0f;
constexpr f32 CREATURE_WORLD_LIMIT = 1000000.0f;
constexpr f32 CREATURE_SAFE_MOVE_SQ = 1000.0f;
constexpr u16 SURFACE_DEADLY_ON_FOOT = 16;  // deadly except to aircraft
constexpr u16 SURFACE_DEADLY = 8;

// The terrain surface mask the fall probe uses.
extern u16 g_creatureFallProbeMask;
// Whether a vehicle form flies; null: none does.
extern bool (*g_creatureFormIsAircraft)(const Creature* c);
// The creature manager's attack rings while a manager lives (it sets them):
// a creature spawned anew leaves the ring it held.
extern AttackSlots* g_creatureAttackSlots;

void CreatureFallWatch(Creature* c);
void CreatureTeleport(Creature* c, const VuMtx& m, u8 drop, u8 setSafe);
void CreatureTeleportTo(Creature* c, const VuVec& position, const VuVec& direction, u8 drop, u8 setSafe);
u16 CreatureGetHeading(const Creature* c);

struct CreaturePathPlacement {
    AiPath* path;
    AiConnection* connection;
    u8 direction;
};
// False, with a warning, when the position is not finite: nothing changes.
bool CreatureSpawnAt(Creature* c, const VuVec& position, u16 heading, const char* script,
                     const CreaturePathPlacement* placement, AiPlacement* record, u8 probe);
