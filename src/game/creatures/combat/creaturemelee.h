#pragma once
// Melee hits and animation events. A robot's fists, feet, held pole and
// slams hurt what they touch only in the frames its animations mark: the
// GENERAL points of interest write each event into the creature's record of
// that index and stamp it with the frame (CreatureAnimEvent), running at
// once the few effects that belong to the moment. The weapons step builds
// melee requests from the stamped records; CreatureApplyMeleeHits turns one
// request into blasts against bodies and buildings.
//
// A record counts as current while its stamp is this frame or the next: an
// event fired on consecutive frames keeps its hit id, a gap of a frame or
// more gives the next firing a new one.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct ActivePoi;
struct CreatureEventRecord;

constexpr s32 MELEE_SPHERES = 4;
constexpr s32 MELEE_BUILDING_ROWS = 9;
constexpr u32 MELEE_SPHERE_UNIT_RADIUS = 0x1;

struct MeleeSphere {
    VuVec centre;
    f32 factor;
    u32 flags;
};

struct MeleeHitRequest {
    VuVec push;
    MeleeSphere spheres[MELEE_SPHERES];
    f32 force;
    f32 radius;
    f32 damage;
    s32 attackType;  // 0, 1, 2 MIN MED MAX; 5, 6, 7 the combo levels
    s32 sphereCount;
    s32 swapSides;
    s32 buildingRow;  // -1 none
    s32 buildingHit;
    s32 soundIndex;   // -1 none
    u16 blastFlags;
    u16 hitId;
};

extern const f32 g_meleeBuildingDamage[MELEE_BUILDING_ROWS][3];

// Whether a stamp is this frame's or the next.
bool CreatureEventCurrent(const CreatureEventRecord& r);
void CreatureEventStamp(CreatureEventRecord* r);
// The hit-id counter shared by every creature.
void CreatureSetHitIdCounter(u32 value);
u32 CreatureNextHitId();

// The GENERAL run side for a creature: 1 taken, 0 dropped.
u8 CreatureAnimEvent(Creature* c, const VuMtx* pose, const ActivePoi* activation, const VuMtx* locator);
// The character-library entry: the record's parameter floats, null dropped.
f32* CreatureEventRecordEntry(void* creature, int event, ActivePoi* activation, const VuMtx* pose);
void CreatureApplyMeleeHits(Creature* c, MeleeHitRequest* r);
void CreatureShieldFlash(Creature* c, const VuVec* point);
bool CreatureNearestBodyPoint(const Creature* c, const VuVec* point, VuVec* out);
void CreatureScrapeSparks(Creature* c, const VuVec& side);

// What a blow asks of the world (the folder's install fills them): building
// damage (nonzero when a building took damage) and the impact sounds by
// entry. Null: no building is damaged, no impact sound plays.
extern s32 (*g_creatureDamageBuildingsAt)(const VuVec& point, f32 a, f32 b, f32 c, u8 id, s32 level, u8 byPlayer);
extern const char* (*g_creatureImpactSoundName)(s32 entry);
// A one-shot PFX_ effect along a direction; null: none plays.
extern void (*g_creaturePfxPlayDirected)(s32 row, const VuVec& position, const VuMtx& direction);
