#pragma once
// Small helpers the mission module classes share: number helpers, the
// placements and locators of the level, an affine product, the HUD portrait
// and the radar blip style of a name hash.
#include "vx2api/vxcore/vxtypes.h"

class Creature;
struct PlacementRecord;
struct VxVec;
struct VuVec;
struct VuMtx;

// a / b, or 0.0 when a or b is 0.0.
f32 SafeDivide(f32 a, f32 b);
// A float as the integer it is cut to, held inside the integers (0 for NaN).
s32 CutToInt(f32 v);
// current + clamp((target - current) x clamp(rate, 0, 1), -maxStep, maxStep).
f32 SeekClamped(f32 current, f32 target, f32 rate, f32 maxStep);

// A placement's position: its three coordinates x 0.1 (w untouched).
void PlacementPosition(const PlacementRecord* placement, VuVec* out);
// Its matrix: the three 9-bit angles (1/511 of a turn) turned X, Y, Z and
// the position as the translation row.
void PackedPlacementToMatrix(const PlacementRecord* placement, VuMtx* out);
// The first locator record whose first word (its name hash) is hash; null
// when none.
const PlacementRecord* LocatorFind(u32 hash);

// out = a x b (row vectors), the fourth column forced to (0, 0, 0, 1).
// out may be a or b.
void VuMtxMulAffine(const VuMtx* a, const VuMtx* b, VuMtx* out);

// A creature's position (CreatureGetPosition); false for none or while
// the creatures do not answer.
bool MissionCreaturePosition(Creature* creature, VxVec* out);

// The portrait index 1..14 of the HUD's portrait bars for a character's
// padded name hash; 0 for any other hash.
s32 PortraitIndexFromHash(u32 hash);

// A radar blip: its kind and its ARGB colour.
struct RadarBlipStyleRecord {
    s32 kind;
    u32 colour;
};
// The blip style of a name hash; kind 7 in white for any hash not listed.
RadarBlipStyleRecord RadarBlipStyle(u32 hash);

// The level's rigid-body scene as the mission controller changes it:
// whether the scene manager has one, its loose pieces of broken characters
// released, and the body that bears a name taken out of it (false when
// there is none). Nothing happens without a scene.
bool MissionSceneExists();
void MissionSceneReleaseLoosePieces();
bool MissionSceneRemoveBody(const char* name);

// The answer of the As... queries of a class that is what it is asked for.
template <typename T>
T* ReturnThis(T* self) {
    return self;
}
