#pragma once
// The light search: the real-time lights that reach one object turned into
// the renderer's ambient colour and three lights, its specular light and its
// shadow light; and the fog zone around a point (see rtlsearch.cpp).
#include "gameapi/rtl/rtllightset.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int RTL_OBJECT_LIGHTS = 3;
// The search's time-bar mark.
constexpr int RTL_SEARCH_TIME_BAR = 0;
constexpr int RTL_SEARCH_TIME_MARK = 6;
// Group word of LightSearch: the group in the low 4 bits, associated lights
// only with this bit; a negative word means no group.
constexpr s32 RTL_GROUP_MASK = 0xF;
constexpr s32 RTL_GROUP_ASSOCIATED_ONLY = 0x10;

// One object's lighting, kept by its object between frames.
struct RtlObjectLight {
    const RtlLight* chosen[RTL_OBJECT_LIGHTS];  // strongest first; null when empty
    f32 weight[RTL_OBJECT_LIGHTS];
    VxVec direction[RTL_OBJECT_LIGHTS];         // what the renderer gets
    VxVec colour[RTL_OBJECT_LIGHTS];
    VxVec ambient;
    const RtlLight* shadowLight;                // null when none
    u16 shadowSerial;                           // the shadow light's serial when it was chosen
    u16 pad;
    f32 shadowWeight;
    VxVec shadowTarget;                         // the direction shadows fall this frame
    VxVec shadowDirection;                      // smoothed towards the target
    f32 shadowSmoothing;                        // share of the way moved each search; 1.0 snaps
    VxVec specularDirection;                    // sum of weight x direction
    f32 specularWeight;                         // sum of the weights
    f32 lightLevel;                             // the largest weight found
    u32 shadowFlag;                             // the caller's
};

// Switches the dynamic lights in and out of every search (on at start).
extern int g_rtlDynamicLightSwitch;
// How far the shadow direction of a flickering shadow light is jittered, per
// axis, before it is normalised.
extern VxVec g_rtlShadowJitter;

// A new record: nothing chosen, no shadow, smoothing 1.0.
void RtlObjectLightInit(RtlObjectLight* record);
// The search's first step, also for a record of a creature that is made
// again: chosen lights, colours and levels cleared, the level's ambient; the
// shadow state is kept, a shadow light whose serial changed is forgotten.
void RtlObjectLightReset(RtlObjectLight* record);

// Fills the record (a temporary one when null, which is returned) for an
// object at a position: the set's lights (the grid cell's, or all) and the
// dynamic lights. The object matrix, when given, turns the light directions
// into the object's space.
RtlObjectLight* LightSearch(const RtlLightSet* set, RtlObjectLight* record, const VxVec* position,
                            const VuMtx* objectMatrix, s32 group, f32 scale);
f32 LightLevel(const RtlObjectLight* record);
void LightSetShadowFlag(RtlObjectLight* record, u32 value);
// The ambient colour, the three lights and the specular light to the
// renderer's lighting state.
void LightApplyToRenderer(const RtlObjectLight* record);
// The smoothed shadow direction to the shadow renderer, or no shadow light.
void LightApplyShadow(const RtlObjectLight* record);

// The index of the smallest fog zone in use that holds the position (on its
// surface counts), or -1.
int FogZoneAt(const RtlLightSet* set, const VxVec* position);
