#pragma once
// The renderer's built-in programs: screen copies, blurs and filters of the
// post effects, the programs of the render passes and the shadow maps, and
// the three material sets the material handler falls back to (see
// vxbuiltin.cpp, with their HLSL in vxbuiltinhlsl.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_BUILTIN_PAIRS = 64;
constexpr int VX_BUILTIN_SHADER_CACHE = 64;
constexpr int VX_BUILTIN_MATERIAL_SETS = 3;

// The programs, by use. Registers they read (the post effects load them,
// see vxposteffect.cpp):
// - screen programs take the device's quad (position, uv) as it is;
// - the bloom source copies the normal buffer's alpha (the glow mask);
// - the seven-tap blur reads its taps (x, y, weight) in vertex c160..c166
//   and its uv scale and offset in c173; the four-tap blur its offsets in
//   vertex c0..c3, its uv scale and offset in c4 and its weights in pixel
//   c0, one tap a stage; the edge fill maps the uv by vertex c128 (seven)
//   or c0 (four): uv times xy plus zw;
// - the bloom pass reads bloomFactors, bloomRadian_params, ..2 and ..3 in
//   vertex c0..c3 (level 1) or c130, c136, c137, c138 (level 2 and above),
//   the camera in view (c12..c15), projection_params (c49) and
//   frustum_params (c50); color_tex at stage 0, blur_tex at stage 3;
// - the speed blur reads motionFactors and motionVector in vertex c0, c1
//   (level 1) or c128, c129, small_tex_pc0..3 at stages 0..3;
// - the radial filter reads pixel c138 and its offsets in c139..c145, the
//   trail its weight in pixel c138;
// - the screen-space shadow programs read the camera's projection_params
//   and frustum_params in vertex c49, c50 and, in pixel registers,
//   shadow_light_position c133 (w 1 for a point light), shadowParams c134,
//   separateShadow c136, per map from c137 (A) and c144 (B) the texture
//   matrix's four columns, the two projection columns and the bias;
//   depth_tex, shadow_tex, normal_tex and shadow2_tex at stages 0, 1, 2, 4;
//   the composites shadowScreenParams in pixel c160, luminance_tex at stage
//   5 and, direct, color_tex at stage 4;
// - the material sets read the view-projection at vertex c0..c3 and the
//   fog word at c48, and add pixel c0.
enum VxBuiltinProgram : int {
    VX_BP_SCREEN_VS,           // bloom source, filters
    VX_BP_BLOOM_SOURCE_PS,
    VX_BP_TAPS7_VS,            // seven-tap blur
    VX_BP_BLUR7_PS,
    VX_BP_FILTER7_VS,          // edge fill of the seven-tap blur
    VX_BP_FILTER_PS,           // a plain copy, shared by both edge fills
    VX_BP_TAPS4_VS,            // four-tap blur
    VX_BP_BLUR4_PS,
    VX_BP_FILTER4_VS,          // edge fill of the four-tap blur
    VX_BP_BLOOM_A_VS_1,        // bloom pass, level 1: A plain, B directional
    VX_BP_BLOOM_B_VS_1,
    VX_BP_BLOOM_A_VS_2,        // bloom pass, level 2 and above
    VX_BP_BLOOM_B_VS_2,
    VX_BP_BLOOM_A_PS_1,        // A composite, B additive
    VX_BP_BLOOM_B_PS_1,
    VX_BP_BLOOM_A_PS_2,
    VX_BP_BLOOM_B_PS_2,
    VX_BP_SHADOW_SCREEN_VS,    // shadow pass: the screen-space shadow
    VX_BP_SHADOW_COMPOSITE_VS, // and its composite over the frame
    VX_BP_SHADOW_PS_1,         // set variant 1
    VX_BP_SHADOW_PS_2,         // set variant 2 (softer)
    VX_BP_SHADOW_DIRECT_PS,    // composite that reads the frame
    VX_BP_SHADOW_BLEND_PS,     // composite blended onto the output
    VX_BP_SPEED_BLUR_VS_1,     // speed blur, level 1
    VX_BP_SPEED_BLUR_PS_1,
    VX_BP_SPEED_BLUR_VS_2,     // speed blur, level 2 and above
    VX_BP_SPEED_BLUR_PS_2,
    VX_BP_SET1_VS,             // material sets
    VX_BP_SET2_VS,
    VX_BP_SET3_VS,
    VX_BP_SET12_PS,
    VX_BP_SET3_PS,
    VX_BP_RADIAL_PS,           // the two screen filters
    VX_BP_TRAIL_PS,
    VX_BP_COUNT,
};

struct VxProgramPair {
    D3d9VertexShader* vertexShader;
    D3d9PixelShader* pixelShader;
};
static_assert(sizeof(VxProgramPair) == 16, "program pair record");

struct VxBuiltinMaterialSet {
    D3d9VertexDeclaration* declaration;
    D3d9VertexShader* vertexShader;
    D3d9PixelShader* pixelShader;
};

// The byte code of a program, compiled from its HLSL on first use and kept
// for the run; null (with the compiler's text logged) when it fails.
const u32* VxBuiltinProgramCode(int program, u32* sizeBytes = nullptr);
// A pair for two byte codes: each shader made once per byte code and
// shared; null when either cannot be made or all 64 pair records are taken.
VxProgramPair* VxBuiltinProgramPair(u32 ignored, const u32* vertexCode, const u32* pixelCode);
void VxBuiltinProgramPairRelease(VxProgramPair* pair);
// Start-up: the five start-up pairs (bloom source, seven-tap blur and its
// filter, four-tap blur and its filter).
void VxBuiltinProgramsInit();
enum VxBuiltinStartupPair : int {
    VX_PAIR_BLOOM_SOURCE,
    VX_PAIR_BLUR7,
    VX_PAIR_FILTER7,
    VX_PAIR_BLUR4,
    VX_PAIR_FILTER4,
    VX_PAIR_STARTUP_COUNT,
};
VxProgramPair* VxBuiltinStartupPair(int which);
void VxBuiltinMaterialSetsInit();
const VxBuiltinMaterialSet* VxBuiltinGetMaterialSet(int set);  // 1 to 3
// Everything released and forgotten (shutdown, tests).
void VxBuiltinShutdown();
int VxBuiltinShaderCount();  // device shaders made so far

// The HLSL of the built-in programs and each program's entry and profile.
extern const char* const g_vxBuiltinHlsl;
struct VxBuiltinProgramInfo {
    const char* entry;
    const char* profile;
    const char* macro;  // a define that selects the variant, or null
};
extern const VxBuiltinProgramInfo g_vxBuiltinPrograms[VX_BP_COUNT];
