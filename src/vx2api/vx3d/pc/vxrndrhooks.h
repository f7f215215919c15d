#pragma once
// What the renderer's device side calls in modules that sit beside or above
// it: the shader builder and its runtime constants, the built-in programs,
// the display-scene and display-list code, the frame draw's resources. Each
// module registers its entries at start-up (get the table, fill yours, set
// it back). Every entry may be null: the call is then skipped, and what it
// would have done does not happen.
#include "vx2api/vxcore/vxtypes.h"

struct ShaderRecord;
struct VxMaterial;
struct VxScene;

// The runtime constants the draw handlers set, by their fixed index in the
// shader runtime's uniform table.
enum VxRndrUniform : int {
    VX_UNIFORM_SCENE_AMBIENT_COLOR = 1,
    VX_UNIFORM_LIGHT_COLOR0 = 3,
    VX_UNIFORM_LIGHT_POSITION0 = 6,
    VX_UNIFORM_WORLD = 17,
    VX_UNIFORM_VIEW = 18,
    VX_UNIFORM_VIEW_PROJ = 19,
    VX_UNIFORM_SKIN_MATRIX = 24,
    VX_UNIFORM_LIGHT_PARAMS = 35,
    VX_UNIFORM_K_TINT = 56,
    VX_UNIFORM_SCREEN_SIZE = 62,
    VX_UNIFORM_FOG_COLOR = 68,
    VX_UNIFORM_FOG_PARAMS = 69,
    VX_UNIFORM_PROJECTION_PARAMS = 70,
    VX_UNIFORM_FRUSTUM_PARAMS = 71,
    VX_UNIFORM_PS2_SHINE_MTX = 73,
    VX_UNIFORM_AVERAGE_LIGHT_COLOR = 75,
    VX_UNIFORM_AVERAGE_LIGHT_DIR = 76,
    VX_UNIFORM_OFFSET_TABLE = 78,
    VX_UNIFORM_VERTEX_GROUP_STATES = 79,
    VX_UNIFORM_WORLD_CAM_POS = 90,
};

// What a compiled program says of its outputs (the second and third render
// targets are written only for programs that output to them).
constexpr u32 VX_SHADER_OUT_NORMAL = 1u << 1;
constexpr u32 VX_SHADER_OUT_GLOW = 1u << 2;
constexpr u32 VX_SHADER_OUT_DEPTH = 1u << 3;

struct VxRndrHooks {
    // the frame draw's device resources (screen quad, shadow-volume
    // defaults, overlays), from VxStreamSetup
    void (*createDeviceResources)();
    // the display-scene tables and counters, from VxRndrInitLists
    void (*displayScenesInit)(u8** cursor, u8* end);
    // start-up of the display-list dump and of the dynamic display lists
    void (*dlistDumpInit)();
    void (*dynamicListsInit)();
    // the runtime constant kTint
    void (*loadTint)(const f32* tint);
    // the built-in material sets' declarations and shaders
    void (*builtinMaterialSetsInit)();
    // a material's programs: the old ones released, new ones built for its
    // attribute block (handles into the attribute block, its declaration)
    void (*materialBuildShaders)(VxMaterial* material);
    // a material's programs given back (a freed scene's): its references
    // released and its handles cleared; the programs stay cached by key
    void (*materialReleaseShaders)(VxMaterial* material);
    // the dynamic-material display scene: an addition queued inside the
    // display-list lock (the caller holds it), a removal queued (the callee
    // takes the lock)
    void (*dynamicMaterialAdd)(VxMaterial* material);
    void (*dynamicMaterialRelease)(VxMaterial* material);
    // The draw handlers' reach into the shader runtime. A program is the
    // runtime's record, declared only here: the one a material handle names (null
    // for none), bound (null binds none) or only marked current when a
    // built-in program was bound directly; the material's constants loaded
    // into it; its output flags; whether it reads a constant.
    ShaderRecord* (*shaderFromHandle)(s32 handle);
    void (*shaderBind)(ShaderRecord* shader);
    void (*shaderSetCurrent)(ShaderRecord* shader);
    void (*shaderUploadMaterial)(ShaderRecord* shader, const VxMaterial* material);
    u32 (*shaderOutputFlags)(const ShaderRecord* shader);
    int (*shaderHasUniform)(const ShaderRecord* shader, int uniform);
    // Constants by VxRndrUniform: every register of one; a run of matrices
    // (element first, count); registers as they are (no matrix conversion,
    // for matrices already stored transposed).
    void (*setUniform)(int uniform, const f32* data);
    void (*setUniformMatrices)(int uniform, u32 first, u32 count, const f32* data);
    void (*setUniformRaw)(int uniform, u32 registerOffset, u32 registerCount, const f32* data);
    // the shader time, in seconds
    void (*setShaderTime)(f32 seconds);
    // the draw of a whole loaded scene through its object table
    // (VxSceneDraw: the scene-instance draw)
    void (*sceneDraw)(VxScene* scene);
};

const VxRndrHooks* VxRndrGetHooks();
void VxRndrSetHooks(const VxRndrHooks* hooks);  // null clears
