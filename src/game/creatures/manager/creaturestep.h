#pragma once
// The creature's own steps around the manager's common update: the player's
// and a non-player's step before it, the motion step inside it, the form
// switches, the edge-of-the-world and fall resets, the hit reactions and the
// player's scripted spline run.
#include "game/creatures/forms/creatureplace.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;
struct SpecialEntry;

// The frame steps (creaturestep.cpp).
void CreaturePlayerStep(Creature* player);
void CreatureNpcStep(Creature* c);
void CreatureChooseTarget(Creature* c);
void CreatureTargetGap(Creature* c);
void CreatureAiSteer(Creature* c);
void CreatureCombatMemoryStep(Creature* c);
void CreatureUpdateMotion(Creature* c);
void CreatureVehicleFormStep(Creature* c);
void CreatureRobotFormStep(Creature* c);
void CreatureScrapeStep(Creature* c);
// The player's wall climb of the motion step: clinging, the moves along the
// wall and what stops them.
void CreatureClimbStep(Creature* c);
void CreatureSwitchToVehicle(Creature* c);
void CreatureSwitchToRobot(Creature* c);
void CreaturePlaceInForm(Creature* c, const VuMtx& m, u8 inVehicle, u8 drop);
// The camera's field of view the player step moves (0: not yet set).
// The player's field-of-view factor (0 until its first step) and the game
// camera it last took its own view from, with that view.
extern f32 g_playerFov;
extern const void* g_playerFovCamera;
extern f32 g_playerFovCameraOwn;

// The edge of the world and the resets (creaturereset.cpp).
constexpr u32 PLAY_FLAG_OUTSIDE_EDGE = 0x2000;  // the reset's own flag: PLAY_FLAG_EDGE_RESET (creatureplace.h)
constexpr f32 EDGE_COUNTDOWN = 5.0f;
constexpr f32 EDGE_FAR_SQ = 90000.0f;
// Set: non-players that fall out of the world die instead of coming back.
constexpr u32 PLAY_FLAG_KILL_FALLEN = 0x200000;
void CreatureEdgeCheck(Creature* player);
void CreatureEdgeReset(Creature* c);
bool FindSafeRespawn(const Creature* c, VuVec* position, VuVec* direction);
// The nearest point of a polygon's outline (closed) to p, on the ground plane.
VuVec PolygonNearestPoint(const SpecialEntry* polygon, const VuVec& p);

// The hit reactions (creaturereact.cpp).
void CreatureHitReaction(Creature* c, f32 damage, s32 kind, const VuVec& source);
void CreaturePhysHit(Creature* c, f32 damage, s32 kind, const VuVec& source, s32 impactType, s32 hitLevel,
                     s32 hitterSizeClass, const s32* requestKind);
void CreaturePhysNudge(Creature* c, s32 kind, const VuVec& source, s32 impactType, s32 hitLevel);
void CreatureTakeHit(Creature* c, const VuVec& hitPoint);
void CreatureThrownLandingHit(Creature* c, f32 damage);
// What the current state answers of a hit; null entries: every hit is
// taken (answer 1) and the state hears nothing.
struct CreatureHitStateLinks {
    s32 (*hitResponse)(Creature* c, s32 kind);
    void (*onHit)(Creature* c, s32 kind, s32 nudge);
};
extern CreatureHitStateLinks g_creatureHitState;

// The player's scripted spline run (creaturestep.cpp).
struct SplineFollower {
    f32 timeLeft;
};
extern SplineFollower* g_splineFollower;
SplineFollower* CreatureFollowSplineNew(f32 seconds, const char* splineName);
SplineFollower* CreatureFollowSpline(SplineFollower* follower, const char* splineName);
void CreatureFollowSplineStop(SplineFollower* follower);
// The creature's AI character cleared, still bound to its AI body.
void CreatureClearAi(Creature* c);
