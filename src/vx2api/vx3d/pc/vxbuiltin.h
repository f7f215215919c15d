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

// The programs, by use. Registers they read:
// - screen programs take the device's quad (position, uv) and add the
//   half-texel offset in vertex c0.xy; tap programs read their offsets in
//   vertex c1..c8 (xy) and their weights in pixel c0..c7 (x);
// - the bloom source keeps what lies above the threshold in pixel c0.x,
//   scaled by c0.y; filters multiply by pixel c0;
// - the bloom pass reads its four parameter vertex registers at 0..3 (level
//   1) or 130, 136, 137, 138 (level 2 and above), its texel offset in the
//   second one's z and w;
// - the shadow programs read the view-projection at c0..c3 and the split
//   matrices at pixel c8..c23, split depths in pixel c0, the map size in c1;
// - the speed blur reads its motion step in vertex c1.xy and its strength
//   in pixel c0.x;
// - the material sets read the view-projection at vertex c0..c3 and the
//   fog word at c48, and add pixel c0.
enum VxBuiltinProgram : int {
    VX_BP_SCREEN_VS,           // bloom source, filters
    VX_BP_BLOOM_SOURCE_PS,
    VX_BP_TAPS7_VS,            // seven-tap blur
    VX_BP_BLUR7_PS,
    VX_BP_FILTER7_VS,
    VX_BP_FILTER_PS,           // shared by both filter pairs
    VX_BP_TAPS4_VS,            // four-tap blur
    VX_BP_BLUR4_PS,
    VX_BP_FILTER4_VS,
    VX_BP_BLOOM_A_VS_1,        // bloom pass, level 1
    VX_BP_BLOOM_B_VS_1,
    VX_BP_BLOOM_A_VS_2,        // bloom pass, level 2 and above
    VX_BP_BLOOM_B_VS_2,
    VX_BP_BLOOM_A_PS_1,
    VX_BP_BLOOM_B_PS_1,
    VX_BP_BLOOM_A_PS_2,
    VX_BP_BLOOM_B_PS_2,
    VX_BP_SHADOW_SCREEN_VS,    // shadow pass
    VX_BP_SHADOW_DEPTH_VS,
    VX_BP_SHADOW_RESOLVE_PS,
    VX_BP_SHADOW_RESOLVE_SOFT_PS,
    VX_BP_SHADOW_DEPTH_PS,
    VX_BP_SHADOW_BLUR_PS,
    VX_BP_SPEED_BLUR_VS_1,     // speed blur, level 1
    VX_BP_SPEED_BLUR_PS_1,
    VX_BP_SPEED_BLUR_VS_2,     // speed blur, level 2 and above
    VX_BP_SPEED_BLUR_PS_2,
    VX_BP_SET1_VS,             // material sets
    VX_BP_SET2_VS,
    VX_BP_SET3_VS,
    VX_BP_SET12_PS,
    VX_BP_SET3_PS,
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
