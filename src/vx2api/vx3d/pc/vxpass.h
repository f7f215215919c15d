#pragma once
// Render passes: the full-screen effects run after a render stage's scene,
// created once from the graphics feature mask, asked for per stage and run
// as one chain; the post-effect buffer bindings they read and write (see
// vxpass.cpp; the effects themselves are in vxposteffect.cpp).
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxsurface.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxShadowMapSet;

// Request values; each is also the feature-mask bit that creates its pass
// (the bloom pass is created by either of its two).
constexpr u32 VX_PASS_SCENE_TARGET = 1;     // mask only: the scene target is set up before the final pass
constexpr u32 VX_PASS_BLOOM = 4;
constexpr u32 VX_PASS_BLOOM_SECOND = 8;
constexpr u32 VX_PASS_FILTER = 16;
constexpr u32 VX_PASS_SHADOW = 32;
constexpr u32 VX_PASS_TRAIL = 64;
constexpr u32 VX_PASS_SPEED_BLUR = 128;

constexpr u32 VX_PASS_SHADOW_SETS = 32;     // shadow-map sets queued a frame
constexpr u32 VX_PASS_SHADOW_LEVELS = 4;    // blur levels of the screen-space shadow
constexpr f32 VX_PASS_SHADOW_BLEND = 0.5f;
constexpr f32 VX_BLOOM_INTENSITY = 2.1f;
constexpr int VX_BLOOM_WORDS = 21;          // the stage's bloom block, request first
constexpr int VX_SPEED_BLUR_WORDS = 36;     // the stage's speed-blur block, request first
constexpr u32 VX_TRAIL_DEFAULT_TAPS = 8;
constexpr u32 VX_TRAIL_MAX_TAPS = 16;
constexpr u32 VX_RADIAL_TAPS = 7;

// The pass family. A pass is a record whose first member is the base; its
// operations table holds the base's or the kind's own in slot order.
struct VxRenderPass;
struct VxRenderPassOps {
    void (*Destroy)(VxRenderPass* pass, u32 flags);
    void (*Create)(VxRenderPass* pass);
    void (*Release)(VxRenderPass* pass);
    void (*CreateSized)(VxRenderPass* pass, u32 width, u32 height);
    void (*ReleaseSized)(VxRenderPass* pass);
    void (*Execute)(VxRenderPass* pass);
    void (*EndFrame)(VxRenderPass* pass);
    void (*BeginFrame)(VxRenderPass* pass);
    int (*IsActive)(const VxRenderPass* pass);
    VxTargetSet* (*GetTarget)(const VxRenderPass* pass);
    // the final pass only: its picture, copied to the destination unless held
    VxSurface* (*GetOutputSurface)(VxRenderPass* pass, VxTargetSet* destination);
};

struct VxRenderPass {
    const VxRenderPassOps* ops;
    u8 request;
    VxTargetSet* target;
};

struct VxBloomPassBase {
    VxRenderPass base;
    VxTargetSet* sets[2];
    u8 request2;
    u8 effect;
    u32 requestCount;
    f32 intensity;
};

struct VxBloomPass {
    VxBloomPassBase bloom;
    VxTargetSet* own;                       // its colour view 0 shows pass target B
    VxSurfaceView viewB;
    VxProgramPair* pairs[4];                // plain + composite, plain + additive, directional + both
    u32 registers[4];                       // bloomFactors, bloomRadian_params, ..2, ..3
    const f32* block;                       // the stage's bloom block
    VxSurface* ownBound;                    // the pass target the own set was bound to
};

struct VxFilterPass {
    VxRenderPass base;
    f32 a;                                  // the scale is b / a
    f32 b;
    f32 exponent;
    f32 strength;
    VxProgramPair* pair;
};

struct VxTrailPass {
    VxRenderPass base;
    u32 taps;
    f32 exponent;
    u32 frame;
    VxSurface* accumulation;                // the screen's size, made by CreateSized
    VxTargetSet* accumulationSet;
    VxProgramPair* pair;
    VxProgramPair* copy;
};

struct VxSpeedBlurPass {
    VxRenderPass base;
    VxSurfaceView viewB;
    u32 reg;                                // motionFactors, then motionVector
    VxProgramPair* pair;
    const f32* block;                       // the stage's speed-blur block
};

struct VxShadowPass {
    VxRenderPass base;
    VxShadowMapSet* sets[VX_PASS_SHADOW_SETS];
    u32 setCount;
    u32 levels;
    f32 blend;                              // the stage's parameter word replaces it
    u32 params[2];                          // the stage's request flag and parameter word
};

// The screen-space shadow pass; its drawing is the shadow maps' module's.
struct VxScreenShadowPass {
    VxShadowPass shadow;
    VxProgramPair* shadowPairs[3];          // by the set's variant word; 0 stays empty
    VxProgramPair* composite[2];            // direct, blended
};

struct VxFinalPass {
    VxRenderPass base;
    VxTargetSet* sets[2];                   // the second shows pass target A
    u32 hold;
};

// What the screen-space shadow pass leaves to the shadow maps: its device
// resources, its drawing and the rewind of a queued set's batches. Null
// entries are skipped.
struct VxShadowPassHooks {
    void (*create)(VxScreenShadowPass* pass);
    void (*release)(VxScreenShadowPass* pass);
    void (*createSized)(VxScreenShadowPass* pass, u32 width, u32 height);
    void (*releaseSized)(VxScreenShadowPass* pass);
    void (*execute)(VxScreenShadowPass* pass);
    void (*resetBatches)(VxShadowMapSet* set);
};
void VxShadowPassSetHooks(const VxShadowPassHooks* hooks);  // null clears

// The pass registry.
struct VxRenderPassRegistry {
    VxBloomPass* bloom;
    VxFilterPass* filter;
    VxTrailPass* trail;
    VxSpeedBlurPass* speedBlur;
    VxScreenShadowPass* shadow;
    VxFinalPass* final;
    u32 mask;
    u32 setFlags;                           // bit 5 the filter pass, bit 4 the shadow pass
    u32 runCount;                           // post-effect chains run this frame
    u8 flag;
};
extern VxRenderPassRegistry VxRndrPasses;

// Start-up: each pass the mask asks for (and the final pass) from the
// cursor, then their sized resources, the built-in programs and their own
// resources. No cursor, or no room: the pass stays null.
void VxRenderPassesCreate(u32 mask, u8** cursor, const u8* end);
// Every pass released and forgotten (shutdown, tests).
void VxRenderPassesDestroy();
// The device layer's calls into the passes on device loss and reset, for
// its hook table (the start-up fills it with the surfaces' own).
void VxRenderPassFillDeviceHooks(VxPcRenderHooks* hooks);

int VxRenderPassIsAvailable(u32 value);
void VxRenderPassRequest(u32 value);
void VxRenderPassRunAll(VxTargetSet* destination);
void VxRenderPassBeginAll();
void VxRenderPassClearRunCount();
void VxRenderPassAddShadowMap(VxShadowMapSet* set);
void VxRenderPassSetShadowParams(const u32* words);
void VxRenderPassSetBloomBlock(const f32* block);
void VxRenderPassSetSpeedBlurBlock(const f32* block);

// The post-effect bindings: the frame's buffers, as the passes read them,
// and the output the running pass writes.
enum VxPostEffectBuffer : int {
    VX_POSTFX_COLOUR,
    VX_POSTFX_NORMAL,
    VX_POSTFX_VELOCITY,
    VX_POSTFX_DEPTH_RT,
    VX_POSTFX_DEPTH,
    VX_POSTFX_BUFFERS,
};
struct VxPostEffectBinding {
    VxSurface* surface;
    u32 target;                             // the view of the set it was bound from
    u8 mode;
    u8 applied;
};
extern const char* const VX_POSTFX_OUTPUT_NAME;  // "postEffect.outFramebuffer"
extern const char* const VX_POSTFX_NAMES[VX_POSTFX_BUFFERS];
// Registers the six names in the renderer's named-parameter table (an old
// registration released first) and keeps two render-target sets.
void VxPostEffectBindBuffers();
VxPostEffectBinding* VxPostEffectGetBinding(int buffer);  // null outside the five
VxTargetSet* VxPostEffectGetOutput();
void VxPostEffectSetOutput(VxTargetSet* set);
// The two sets VxPostEffectBindBuffers keeps: 0 the blur's, 1 a spare.
VxTargetSet* VxPostEffectGetSet(int which);
// A pass that wrote its result into a surface hands it on as the colour.
void VxPostEffectSetColour(VxSurface* surface);
// The surface behind a view: its own, or the device layer's record of a
// frame target it shows.
VxSurface* VxPostEffectViewSurface(const VxSurfaceView* view);
// Direct composition: the output is the final set and the frame was drawn
// into a colour surface of its own, which colour view 0 of both default
// sets shows.
int VxPostEffectComposesDirectly(const VxTargetSet* output);
