#pragma once
// How a creature is drawn and what it shows each frame: which of its models
// (robot, vehicle form, transformation), at which matrix and whether at all
// (its draw range), the posing hooks that twist its upper body, the slam
// joint's point the landing slam reads, the player's record in the
// pedestrian system, the drawn-this-frame bit, the transform-meter bar, the
// egg shield and the ground shadow blob. The effects step runs the timed
// smoke and drop a mission sets, the damage locators' effects, the
// low-energy puffs and the charge glow of the charging kind.
//
// The shadow view that follows the player is aimed once per game frame.
#include "vx2api/vxcore/vxtypes.h"
#include "game/creatures/base/creature.h"
#include "vx2api/vxmath/vxmtx.h"

class Creature;

constexpr f32 CREATURE_AIR_DRAW_RANGE = 550.0f;
constexpr f32 CREATURE_SHADOW_MIN = 1.0f;
constexpr f32 CREATURE_SHADOW_MAX = 20.0f;
constexpr u32 CREATURE_DRAWN = 0x10000;        // flags2: on screen at the last draw
constexpr u32 CREATURE_HIDDEN = 0x60;          // flags2: both bits hide it
constexpr u32 CREATURE_KIND_POSING = CREATURE_STRAFING;  // flags2: the kind's posing hooks (the aiming twist)
constexpr u32 CREATURE_FORM_AT_DRAW = 0x80000; // flags: vehicle form at the last draw
constexpr u32 CREATURE_DRAW_FORCE_VISIBLE = 1u << 26;

// Draws one creature (pass flags: bit 0 to every model draw, bit 26 forces
// the visibility result, a negative word skips the shadow-map test).
void CreatureDraw(Creature* c, s32 passFlags);
void CreatureDrawEggShield(Creature* c);
// Where the vehicle form's shots leave, as its draw at the model matrix
// feeds them back: the vehicle weapon part's first two locators.
void CreatureVehicleMuzzles(Creature* c, const VuMtx& model);
// Once per frame from the creature update.
void CreatureEffectsStep(Creature* c);
// Once per game frame: the player's shadow view (see the source).
void PlayerShadowView();

// The egg-shield specials of the level (red for side 1, blue for the
// others), looked up as the level is entered; null: none is drawn.
void CreatureEggShieldsLookUp();
// The last velocity of a moving creature the drawing saw.
extern VuVec g_creatureLastMovingVelocity;
// Off: no creature twists its upper body with its aim.
extern u8 g_creatureTwistOn;
// The blob shadow on the ground below a point (size, opacity, its two
// ranges; the world's DrawBlobShadow once installed) and the pedestrian
// system's record of the player (position, speed value, three size values,
// heading). Null: no blob, no record.
extern void (*g_creatureDrawBlobShadow)(const VuVec& position, f32 reach, const VuVec& size, f32 opacity, f32 a, f32 b);
extern void (*g_creaturePedestrianPlayer)(const VuVec& position, f32 speed, const f32 size[3], u16 heading);
// The shadow maps the last drawn creature's body touches.
extern u32 g_creatureDrawShadowMaps;

// A character's damage-effects block, as the world's character effects
// read it: its locator count, the period of an effect, starting an effect
// at a point, the first low-energy entry above an energy fraction (its
// energy scale and its high and low times) and emitting it. Null entries:
// the character shows no damage effects and no puffs.
struct CreatureLowEnergyEntry {
    f32 energy, highTime, lowTime;
    const void* entry;
};
struct CreatureDamageFxLinks {
    s32 (*locatorCount)(const void* block);
    f32 (*period)(const void* block, u32 effect);
    s32 (*start)(const void* block, u32 effect, const VuVec& point);  // the VFX slot to follow, -1 none
    int (*lowEnergy)(const void* block, f32 fraction, CreatureLowEnergyEntry* out);
    void (*emitLowEnergy)(const void* entry, const VuVec& point);
};
extern CreatureDamageFxLinks g_creatureDamageFx;

// The shadow view aimed at the player: eye and target, the orthographic
// projection's half sizes and depth, the camera's shadow range. Pure, for
// the renderer link below and the tests.
struct PlayerShadowAim {
    VuVec eye, target;
    VuMtx projection;
    f32 rangeNear, rangeFar;  // the camera's shadow range: |light offset| + 20, and the reach
};
// light pitch and yaw in degrees, the player's height above the ground,
// the four screen-corner rays of the camera (direction words), the camera's
// far value.
void PlayerShadowViewCompute(const VuVec& player, f32 pitchDegrees, f32 yawDegrees, f32 heightAboveGround,
                             const VuVec corners[4], f32 cameraFar, PlayerShadowAim* out);
