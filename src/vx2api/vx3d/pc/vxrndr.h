#pragma once
// The render-state block, its snapshots in the command stream and the state
// items display lists receive; the device states of a material (see
// vxrndr.cpp).
#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

// The revisions a block carries and a display list last received; the block
// starts with one.
struct VxRenderRevisions {
    u32 word0;          // reset to 0
    s32 word1;          // reset to -1
    u16 tint;
    u16 pad0;
    u32 global;         // bumped by every setter
    u16 lights;
    u16 camera;
    u16 fog;
    u16 vertexGroups;
    u16 cullFlip;
    u16 pad1;
};
static_assert(sizeof(VxRenderRevisions) == 28, "revision record layout");

// Snapshots, written into the stream at a 16-byte boundary.
struct VxLightsSnapshot {          // LIGHTS, 47 floats
    VxVec4 ambient;                // w = 1
    VxVec4 colour[3];
    VxVec4 direction[3];
    VuMtx shine;
    f32 extra[3];
};
static_assert(sizeof(VxLightsSnapshot) == 47 * 4, "lights snapshot layout");

struct VxCameraSnapshot {          // CAMERA, 37 words
    u32 key;
    VuMtx view;
    VuMtx projection;
    f32 viewport[4];               // x, y, width, height in pixels
};
static_assert(sizeof(VxCameraSnapshot) == 37 * 4, "camera snapshot layout");

struct VxFogSnapshot {             // FOG: the enable word alone when it is 0
    u32 enable;
    u32 colour;
    f32 start;
    f32 end;
    f32 fourth;
};
static_assert(sizeof(VxFogSnapshot) == 20, "fog snapshot layout");

// A vertex-group table: n signed bytes and a second byte.
struct VxVertexGroups {
    u8 count;
    u8 second;
    u8 pad[2];
    VxPtr32<const s8> values;
};
static_assert(sizeof(VxVertexGroups) == 8, "vertex-group table layout");

constexpr u32 VX_VERTEX_GROUP_VECTORS = 32;  // the most a draw loads

// The render-state block. One current block is module state; callers copy
// it and hand their copy to the emit operations.
struct VxRenderState {
    VxRenderRevisions rev;
    VxPtr32<VxLightsSnapshot> lightsSnapshot;    // null when stale
    VxVec ambient;                               // half the value given
    VxVec lightDirection[3];                     // view space
    VxVec lightColour[3];                        // half the value given
    f32 ambientLevel;                            // fourth value of the level's ambient
    VuMtx shine;
    f32 shineExtra[3];
    u32 tintEnable;
    f32 tintValue;
    u32 tintThird;
    u32 spareCache;
    VxPtr32<VxCameraSnapshot> cameraSnapshot;
    VuMtx view;
    f32 projection[5];                           // elements 0, 5, 10, 11 and 14
    VxPtr32<VxFogSnapshot> fogSnapshot;
    u32 fogEnable;
    f32 fogStart;
    f32 fogEnd;
    u32 fogColour;                               // packed, red in the lowest byte
    f32 fogFourth;
    VxPtr32<f32> tintSnapshot;
    f32 viewport[4];                             // x, y, width, height in pixels
    u32 cullFlip;
    VxPtr32<u32> cullFlipSnapshot;
    VxPtr32<const VxVertexGroups> vertexGroups;  // null when none is set
};
static_assert(sizeof(VxRenderState) == 89 * 4, "render-state block layout");

// Where the projection terms come from.
constexpr int VX_PROJ_TERMS[5] = {0, 5, 10, 11, 14};

extern VxRenderState VxRndrState;  // the current block

// What the draw handlers keep between items; the material states reset part
// of it, the depth-mode setter remembers its mode here.
struct VxRndrDrawState {
    f32 tint[4];                // current tint, (1, 1, 1, 1) by default
    f32 lastMatrixOpacity;      // -1 when not set
    u32 lastCameraKey;          // all ones at start
    u32 cullFlip;               // set by the cull-flip item
    s32 depthMode;
    u32 maskedStage;            // the stage draws only where the stencil mask bit is set
    u32 stencilByMaterial;      // a mask material set the stencil states
};
extern VxRndrDrawState VxRndrDraw;

// What the block reads of the scene side: the current camera's view and
// projection, and the viewport in units of the virtual screen. Registered by
// the camera module; without it the view and projection read as identity
// and the viewport as empty.
// The stencil states of the stage in progress: a masked stage's test, or
// none; what a mask material leaves is put back by the next material.
void VxRndrSetMaskedStage(u32 masked);

struct VxRndrCameraSource {
    const VuMtx* (*view)();
    const VuMtx* (*projection)();
    void (*viewportPos)(f32* x, f32* y);
    void (*viewportSize)(f32* w, f32* h);
    u32 (*screenWidth)();
    u32 (*screenHeight)();
};
void VxRndrSetCameraSource(const VxRndrCameraSource* source);  // null clears
// The current camera's view matrix through the source (identity without one).
const VuMtx* VxRndrCameraView();

void VxRenderStateInit();
void VxRenderStateCopy(VxRenderState* destination);
void VxRenderStateResetCaches(VxRenderState* record);
void VxRenderStateInvalidate();
void VxRenderStateResetSent(VxRenderRevisions* sent);

void VxRndrEmitStateChanges(VxDisplayBatch* list, VxRenderState* state);
void VxRndrEmitVertexGroupChanges(VxDisplayBatch* list, VxRenderState* state);
void* VxDListAddStateItem(VxDisplayBatch* list, u8 opcode, void* data);

void VxRndrUpdateCameraState();
void VxRndrSetTint(u32 enable, u32 ignored0, f32 value, u32 ignored1, u32 third);
void VxRndrSetFogEnable(u32 value);
// The fog's range (start, end in view depth), its packed colour (red in the
// lowest byte) and its fourth value; the enable is VxRndrSetFogEnable's.
void VxRndrSetFog(f32 start, f32 end, u32 colour, f32 fourth);
void VxRndrSetVertexGroups(const VxVertexGroups* table);
void VxRndrSetDepthMode(s32 mode);

// Settings game code sets around its draws and restores after them: the
// offset table the material handler and the frame draw load (at most 8
// entries of four floats) and the object tint the object drawing applies.
constexpr u32 VX_OFFSET_TABLE_LOADED = 8;
struct VxRndrSettings {
    s32 offsetCount;
    const VxVec4* offsetEntries;
    u32 objectTintEnable;
    f32 objectTintValue;
};
extern VxRndrSettings VxRndrDrawSettings;
void VxRndrSetOffsetTable(s32 count, const VxVec4* entries);
// With enable non-zero both are stored, else the enable is cleared.
void VxRndrSetObjectTint(u32 enable, f32 value);
void VxRndrApplyMaterialStates(const VxMaterial* material);

// Render-flag word of a material.
constexpr u32 VX_RF_BLEND_MASK = 0xF;
constexpr int VX_RF_CULL_SHIFT = 12;
constexpr int VX_RF_DEPTH_SHIFT = 14;
constexpr u32 VX_RF_ALPHA_WRITE = 1u << 19;
constexpr int VX_RF_ALPHATEST_SHIFT = 20;
constexpr int VX_RF_ALPHAREF_SHIFT = 23;
constexpr u32 VX_RF2_FORCE_ALPHATEST = 1u << 20;  // in the second flags word
// The stencil mask of a masked stage (vxstage.h): a material with one of
// these bits draws into the stencil mask bit, the first clearing it, the
// second setting it where the material's pixels pass its alpha test.
constexpr u32 VX_RF2_STENCIL_MASK_CLEAR = 1u << 26;
constexpr u32 VX_RF2_STENCIL_MASK_SET = 1u << 27;
constexpr u32 VX_STENCIL_MASK_BIT = 0x80;  // above every count the shadow volumes leave
