#pragma once
// Building damage: what explosions do to the level's buildings.
//
// Each section of a building carries a 4-bit damage value; its type's
// damage-level word gives the starting value (nibble 0), the thresholds of
// levels 1 to 3 (nibbles 1-3) and the largest value (nibble 4). An
// explosion damages the sections near it with a strength falling off
// linearly between its two building radii; a section that reaches a higher
// level changes the version its scene object shows, throws glass, dust and
// debris, pays points and spreads damage to its grid neighbours. A
// destroyed section is hidden 17 ticks later through the delayed-change
// list; when the last one goes, the building is marked destroyed. One
// explosion (one serial) damages a building once.
//
// Also the point queries (which building and section holds a point) and
// the building draw pass.
//
// Main thread only; the tables are built by the level's load (buildings.h).
#include "game/world/records/buildings.h"
#include "vx2api/vxmath/vxmtx.h"

struct ExplosionRequest;
struct VxByteArray;

constexpr int BUILDING_CHANGES = 64;
constexpr s32 BUILDING_HIDE_TICKS = 17;
constexpr u8 BUILDING_DAMAGED_SINCE_DRAW = 0x1;
constexpr u8 BUILDING_DESTROYED = 0x2;
constexpr u8 BUILDING_CUSTOM_DAMAGE = 0x20;
constexpr f32 BUILDING_INTERIOR_RANGE = 74.0f;
constexpr f32 BUILDING_DRAW_RANGE = 250.0f;

// The missions' say over sections of buildings marked for custom damage:
// the new value of a section; may set the request's level limit.
typedef s32 (*BuildingDamageHookFn)(const BuildingType* type, s32 facing, f32 damage, u32 current, u32 section,
                                    ExplosionRequest* request, s32* levelLimit);
void BuildingSetDamageHook(BuildingDamageHookFn hook);  // null removes it
// The same say with the building itself: the new value (0..15) of one
// section of a marked instance; it may set the request's level limit. When
// installed it is asked in place of the hook above.
typedef s32 (*BuildingDamageCallbackFn)(BuildingInstance* instance, f32 damage, u32 section, ExplosionRequest* request,
                                        s32* levelLimit);
void BuildingDamageSetCallback(BuildingDamageCallbackFn callback);  // null removes it

u32 BuildingDamageLevel(const BuildingType* type, u32 value);
u32 BuildingLevelValue(const BuildingType* type, u32 level);

bool BuildingExplosionHit(BuildingInstance* instance, ExplosionRequest* request);
bool BuildingDamageSection(BuildingInstance* instance, u32 section, u32 newLevel, u32 oldLevel, u32 value,
                           const VuVec& point);
void BuildingSpreadDamage(BuildingInstance* instance, u32 section, u32 level, const VuVec& point, const BuildingType* type);
// The glass, debris, effects and points of a section destroyed or damaged
// (kind 2 for level 1, 3 for level 2).
void BuildingSectionDestroyed(BuildingInstance* instance, u32 section, const VuVec& point);
void BuildingSectionDamaged(BuildingInstance* instance, u32 section, const VuVec& point, int kind);

// What a point query finds.
struct BuildingRecord {
    BuildingInstance* instance;
    BuildingType* type;
    BuildingInteriorType* interior;
    s32 section;
    VuVec offset;  // from the section's centre, in the building's frame
};
BuildingInstance* BuildingAt(const VuVec& point);
bool FindBuildingAt(const VuVec& point, BuildingRecord* out);
bool BuildingContainsPoint(const BuildingInstance* instance, const VuVec& point, s32* section, VuVec* offset);
s32 BuildingNearestSection(const BuildingInstance* instance, const VuVec& point);
BuildingInstance* BuildingNearest(const VuVec& point, f32 radius);
bool BuildingSectionMatrix(const BuildingInstance* instance, u32 section, VuMtx* out);
// Building index: instance, type and interior (the record's section -1).
bool BuildingHandle(s32 index, BuildingRecord* out);
// The placed building's matrix (null without a scene object).
const VuMtx* BuildingMatrix(const BuildingInstance* instance);

// At a level's start, before the buildings are set up (on the loader's
// worker): the tables cleared, the hit dust found and the LOD objects'
// visibility array made at the cursor. The delayed changes, which the
// frame reads, are dropped at the level's entry (BuildingByteChangesClear).
void BuildingsReset(u8** cursor, u8* limit);
void BuildingsResetAll();

// The delayed-change list.
void BuildingQueueByteChange(VxByteArray* array, u32 section, u8 value);
void BuildingTickByteChanges(s32 ticks);
void BuildingByteChangesClear();
s32 BuildingByteChangesPending();

// The level's draw: every building by its distance from the camera, then
// the delayed changes tick.
void BuildingsDrawPass();
void BuildingDraw(BuildingInstance* instance, const VuVec& camera);
