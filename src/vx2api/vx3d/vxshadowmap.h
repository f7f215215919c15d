#pragma once
// Shadow maps: sets of up to two split shadow maps fitted to the camera and
// the sun each frame, the caster volumes that decide which boxes can cast
// into a map, the light projections and the shader constants of the
// screen-space shadow pass (see vxshadowmap.cpp).
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxCamera;
struct VxScene;

constexpr int VX_SHADOW_SETS = 8;             // sets in the pool, each taken once
constexpr int VX_SHADOW_MAPS = 2;             // maps of a set, one per split
constexpr int VX_SHADOW_PLANES_MAX = 9;       // caster-volume planes built
constexpr int VX_SHADOW_PLANE_ROOM = 12;
constexpr int VX_SHADOW_LISTS_MAX = 8;        // recorded display lists of a map
constexpr f32 VX_SHADOW_CAPSULE_LENGTH = 100.0f;
constexpr f32 VX_SHADOW_FIT_REACH = 200.0f;   // corner 0 moved along and against the light
constexpr u32 VX_SHADOW_CHUNK_ITEMS = 49;     // caster items a chunk takes, its jump included
constexpr u32 VX_SHADOW_GROUP_ITEMS = 3;      // material, matrix and geometry of one caster
constexpr u8 VX_SHADOW_CASTER_FLAGS = 0x21;   // object flags: clipped and casting shadows
constexpr f32 VX_SHADOW_WARP_MIN_TERM = 0.01f;  // least 1 - |cos| the warp distance divides by

// Pixel-shader registers of the shadow shaders.
constexpr u32 VX_SHADOW_REG_LIGHT_POSITION = 133;  // shadow_light_position (w 1: a point light)
constexpr u32 VX_SHADOW_REG_PARAMS = 134;          // shadowParams
constexpr u32 VX_SHADOW_REG_SEPARATE = 136;        // separateShadow
// From 137 seven registers a map: shadowTransformA (four),
// shadow_projection_paramsA1, shadow_projection_paramsA2, shadowBiasA; from
// 144 shadowTransformB, shadow_projection_paramsB1,
// shadow_projection_paramsB2, shadowBiasB.
constexpr u32 VX_SHADOW_REG_MAP = 137;
constexpr u32 VX_SHADOW_REGS_PER_MAP = 7;
constexpr u32 VX_SHADOW_REG_SCREEN_PARAMS = 160;   // shadowScreenParams, of the composite

struct VxShadowMap {
    VuMtx lightView;          // copied from the set at each fit
    VuMtx lightProjection;
    VuMtx lightViewProj;
    VuMtx textureMatrix;      // camera space to shadow-texture coordinates
    VxVec4 corners[8];        // its slice of the camera frustum, world space
    VxPlane planes[VX_SHADOW_PLANE_ROOM];  // inward normals
    s32 planeCount;
    VxVec centre;
    f32 radius;
    VxVec capsuleEnd;         // 100 units from the centre against the light
    f32 depthBias;
    f32 slope;
    f32 warp;
    VxDisplayBatch batch[2];  // the caster batches, chosen by a flag byte of the material
    VxDListItem batchItems[2][4];
    VxRenderRevisions batchSent[2];
    s32 lists[VX_SHADOW_LISTS_MAX];  // recorded display-list handles
    s32 listCount;
};

struct VxShadowMapSet {
    VxShadowMap maps[VX_SHADOW_MAPS];
    f32 split[VX_SHADOW_MAPS + 1];
    s32 maxMaps;
    s32 mapCount;
    VxVec4 cameraPosition;    // w 1
    VxVec4 viewDirection;     // w 0
    f32 cameraNear;
    VuMtx cameraToWorld;      // of the last fit
    VuMtx cameraProjection;
    VxVec4 depthRow[VX_SHADOW_MAPS];  // (0, 0, 1 / far end of the split, -1)
    VxVec lightDirection;     // the direction the light travels
    VuMtx lightMatrix[2];     // the light's view (world to light) and a projection
    s32 pointLight;           // 0: directional along the light matrix's -z
    s32 variant;              // shader variant, 1 or 2
    s32 active;
    f32 strength, softness, fade, offset, fadeStart, fadeEnd;
    u32 batchFlip;            // the stream flip the caster batches belong to
};

VxShadowMapSet* VxShadowMapSetCreate();
// The pool emptied (tests, start-up).
void VxShadowMapPoolReset();
// The per-frame fit of the maps to a camera; distances holds count + 1
// split distances (count 1 or 2).
void VxShadowMapSetFit(VxShadowMapSet* set, const VxCamera* camera, const f32* distances, s32 count);
// The light projection of one map for the current fit (run when the map is
// rendered): the light view-projection and the texture matrix. Returns the
// warp distance used.
f32 VxShadowMapLightFit(VxShadowMapSet* set, s32 map);
// A sphere against a map's caster capsule (its split's sphere drawn 100
// units towards the light): 0 outside, 1 inside, 2 crossing.
s32 VxShadowCapsuleTest(const VxShadowMap* map, const VxVec* centre, f32 radius);
// Bit k set when the box may lie inside map k's caster volume.
u32 VxShadowTestBox(const VxShadowMapSet* set, const VxVec* minimum, const VxVec* maximum);
// A recorded display list for a map; past 8 it is refused with a warning.
void VxShadowMapAddDisplayList(VxShadowMapSet* set, s32 map, s32 handle);
s32 VxShadowMapSetIsActive(const VxShadowMapSet* set);
void VxShadowMapSetActive(VxShadowMapSet* set, s32 active);  // making it active rewinds the batches
s32 VxShadowMapSetCount(const VxShadowMapSet* set);
VxDisplayBatch* VxShadowMapBatch(VxShadowMapSet* set, s32 map, s32 flip);
void VxShadowMapSetResetBatches(VxShadowMapSet* set);
// Loads the pixel-shader constants of the shadow shaders for the set.
void VxShadowSetConstants(VxShadowMapSet* set);
// Appends the casters of a scene instance to the maps' caster batches (the
// first casters of a frame start them again): the display's static objects
// that cast shadows, at their level of detail for the fitted camera, go to
// each map whose capsule
// and caster volume they may touch, in chunks of the frame's stream; then
// every object the instance's caster walk draws goes to each map in use.
// A material whose shadow reads layer 0 takes the map's second batch.
void VxShadowGatherScene(VxShadowMapSet* set, VxScene* instance);
// While a game draw casts (its box touches the maps of the mask, as the
// set's box test gave it), the geometry its object draws make also goes to
// those maps of the active set; a mask of 0 or a null set ends it.
void VxShadowMapSetDrawCasters(VxShadowMapSet* set, u32 mask);
// The shadow clip's box test while a stage captures casters: 2 (crossing)
// when the box may lie in the caster volume of the map the pending stage
// captures into, else 0.
u32 VxShadowClipTest(const VxVec* centre, const VxVec* half);
// Registers the capture entries of the render stages (is-active and the
// recorded list of a stage), the shadow clip's box test and the caster
// gathering of the object draw.
void VxShadowMapRegisterHooks();
