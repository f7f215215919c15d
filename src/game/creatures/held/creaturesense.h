#pragma once
// A creature's senses and the small services around them: how far it sees
// and hears another, the pairwise separation of crowded movers, the blocked
// timer, the dormant-shell wake-up, the player's scripted prompts and hurt
// feedback, the camera tuning table, the body-part modes and the queries
// other subsystems ask of a creature record.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct AiLevel;
struct SpecialEntry;

// The level's AI data the creatures run their scripts on (the Scripts
// module's); null without one.
AiLevel* CreatureAiLevel();

f32 CreatureViewDistance(const Creature* c, const Creature* other);
u8 CreatureCanSense(const Creature* c, const Creature* other, f32 distance, const VuVec& direction);
void CreatureUpdateBlocked(Creature* c);

// One mover of a separation pass.
struct SeparationMover {
    VuVec* position;  // x and z are moved
    f32 radius;
    s8 group;         // the sign bit marks a group
    f32 bottom, top;
    u16 priority;
    u16 pushedBy;     // the highest priority that pushed it this pass
};
void CreatureSeparationPass(s32 count, SeparationMover* movers, const u8* blocked, f32 sameGroupFactor);

u8 CreatureDormantUpdate(Creature* c);
void CreatureRequestPathJump(Creature* c);

// The scripted prompts of the tutorial: the switch that hands the player's
// controls to them (the creature update then runs PlayerScriptedInput for
// the player), mode 1..5 and the one-frame trigger.
extern u8 g_playerScriptedInput;
extern s32 g_playerPromptMode;
extern u8 g_playerPromptTrigger;
struct PromptTimedEffect {
    f32 time;  // -1 used
    s32 vfx;
    VuVec point;
};
constexpr s32 PROMPT_TIMED_EFFECTS = 8;
extern PromptTimedEffect g_playerPromptEffects[PROMPT_TIMED_EFFECTS];
extern s32 g_playerPromptEffectCount;
void PlayerScriptedInput(Creature* c, f32 elapsed);
void PlayerHurtFeedback(Creature* c);
extern s32 g_creatureCountedTotal;
void CreatureMarkCounted(Creature* c);
u8 CreatureSpecialMoveReady(const Creature* c);
f32 CreatureChargeLevel(const Creature* c);
f32 CreatureHeldSize(Creature* c);

struct TimedValue {
    f32 value;
    f32 timer;
};
void SetValueWithTimer(TimedValue* record, f32 value);

void CreatureSetBodyPartMode(Creature* c, s32 kind, s32 mode);
bool CreatureHasBodyPartLayer(const Creature* c, s32 kind, s32 mode);
f32 CreatureGuardAllowance(const Creature* c);
s32 MissionContextType();
// The zone polygons of the level (up to five) and their outlines.
constexpr s32 CREATURE_ZONES = 5;
extern const SpecialEntry* g_creatureZones[CREATURE_ZONES];
extern const SpecialEntry* g_creatureZoneOutlines[CREATURE_ZONES];
void CreatureNearestZoneEdge(const Creature* c, VuVec* point, VuVec* normal);
void CreatureSetTargetPoint(Creature* c, const VuVec& point);
bool IsFollowSplineVehicle(const char* name);
void SplineCameraOffset(VuVec* out, s32 mode);

// The camera tuning rows, by cameraClass: on foot, and the other case.
constexpr s32 CAMERA_TUNING_ROWS = 10;
extern const f32 g_cameraTuning[CAMERA_TUNING_ROWS][6];
