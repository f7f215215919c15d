// The HLSL of the renderer's built-in programs: one text with an entry
// point per program; a define picks the register variant where one entry
// serves two levels.
#include "vx2api/vx3d/pc/vxbuiltin.h"

const char* const g_vxBuiltinHlsl = R"HLSL(
// ---- screen programs: the device's quad in clip space with one uv
uniform float4 texelOffset : register(c0);
uniform float4 tapOffsets[8] : register(c1);
uniform float4x4 viewProj : register(c0);
uniform float4 fogWord : register(c48);
uniform float4 splitMatrixRows[16] : register(c8);
uniform float4 pixelParams[8] : register(c0);
uniform sampler2D source : register(s0);
uniform sampler2D source1 : register(s1);
#if defined(BLOOM_LEVEL2)
uniform float4 bloomParam0 : register(c130);
uniform float4 bloomParam1 : register(c136);
uniform float4 bloomParam2 : register(c137);
uniform float4 bloomParam3 : register(c138);
#else
uniform float4 bloomParam0 : register(c0);
uniform float4 bloomParam1 : register(c1);
uniform float4 bloomParam2 : register(c2);
uniform float4 bloomParam3 : register(c3);
#endif

struct ScreenIn { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct ScreenOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
struct Taps4Out { float4 pos : POSITION; float2 t0 : TEXCOORD0; float2 t1 : TEXCOORD1;
                  float2 t2 : TEXCOORD2; float2 t3 : TEXCOORD3; };
struct Taps8Out { float4 pos : POSITION; float4 t01 : TEXCOORD0; float4 t23 : TEXCOORD1;
                  float4 t45 : TEXCOORD2; float4 t67 : TEXCOORD3; };

ScreenOut screenVertex(ScreenIn i) {
    ScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv + texelOffset.xy;
    return o;
}

Taps4Out taps4Vertex(ScreenIn i) {
    Taps4Out o;
    float2 uv = i.uv + texelOffset.xy;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t0 = uv + tapOffsets[0].xy;
    o.t1 = uv + tapOffsets[1].xy;
    o.t2 = uv + tapOffsets[2].xy;
    o.t3 = uv + tapOffsets[3].xy;
    return o;
}

Taps8Out taps8Vertex(ScreenIn i) {
    Taps8Out o;
    float2 uv = i.uv + texelOffset.xy;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t01 = float4(uv + tapOffsets[0].xy, uv + tapOffsets[1].xy);
    o.t23 = float4(uv + tapOffsets[2].xy, uv + tapOffsets[3].xy);
    o.t45 = float4(uv + tapOffsets[4].xy, uv + tapOffsets[5].xy);
    o.t67 = float4(uv + tapOffsets[6].xy, uv + tapOffsets[7].xy);
    return o;
}

float4 bloomSourcePixel(ScreenOut i) : COLOR0 {
    float4 c = tex2D(source, i.uv);
    return saturate((c - pixelParams[0].x) * pixelParams[0].y);
}

float4 filterPixel(ScreenOut i) : COLOR0 { return tex2D(source, i.uv) * pixelParams[0]; }

float4 blur4Pixel(Taps4Out i) : COLOR0 {
    return tex2D(source, i.t0) * pixelParams[0].x + tex2D(source, i.t1) * pixelParams[1].x +
           tex2D(source, i.t2) * pixelParams[2].x + tex2D(source, i.t3) * pixelParams[3].x;
}

// Seven taps around the centre, offsets from the vertex program.
float4 blur7Pixel(Taps8Out i) : COLOR0 {
    float4 sum = tex2D(source, i.t01.xy) * pixelParams[0].x;
    sum += tex2D(source, i.t01.zw) * pixelParams[1].x;
    sum += tex2D(source, i.t23.xy) * pixelParams[2].x;
    sum += tex2D(source, i.t23.zw) * pixelParams[3].x;
    sum += tex2D(source, i.t45.xy) * pixelParams[4].x;
    sum += tex2D(source, i.t45.zw) * pixelParams[5].x;
    sum += tex2D(source, i.t67.xy) * pixelParams[6].x;
    return sum;
}

// ---- bloom pass: four taps of the blurred image scaled by the parameters
// The bloom pass's parameters take the first registers at level 1: its
// texel offset comes in the parameters' z and w.
Taps4Out bloomVertexA(ScreenIn i) {
    Taps4Out o;
    float2 uv = i.uv + bloomParam1.zw;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t0 = uv + bloomParam0.xy;
    o.t1 = uv - bloomParam0.xy;
    o.t2 = uv + bloomParam0.zw;
    o.t3 = uv - bloomParam0.zw;
    return o;
}

Taps8Out bloomVertexB(ScreenIn i) {
    Taps8Out o;
    float2 uv = i.uv + bloomParam1.zw;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t01 = float4(uv + bloomParam0.xy, uv - bloomParam0.xy);
    o.t23 = float4(uv + bloomParam1.xy, uv - bloomParam1.xy);
    o.t45 = float4(uv + bloomParam2.xy, uv - bloomParam2.xy);
    o.t67 = float4(uv, uv) + bloomParam3.xyxy * float4(1, 1, -1, -1);
    return o;
}

float4 bloomPixelA(Taps4Out i) : COLOR0 {
    float4 sum = tex2D(source, i.t0) + tex2D(source, i.t1) + tex2D(source, i.t2) + tex2D(source, i.t3);
    return sum * pixelParams[0] + tex2D(source1, i.t0) * pixelParams[1];
}

float4 bloomPixelB(Taps8Out i) : COLOR0 {
    float4 sum = tex2D(source, i.t01.xy) + tex2D(source, i.t01.zw) + tex2D(source, i.t23.xy) +
                 tex2D(source, i.t23.zw);
    sum += tex2D(source, i.t45.xy) + tex2D(source, i.t45.zw) + tex2D(source, i.t67.xy) +
           tex2D(source, i.t67.zw);
    return sum * 0.125 * pixelParams[0];
}

// ---- shadow pass
struct ShadowScreenOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float4 ray : TEXCOORD1; };
ShadowScreenOut shadowScreenVertex(ScreenIn i) {
    ShadowScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv + texelOffset.xy;
    o.ray = float4(i.pos.xy, 1, 1);
    return o;
}

struct DepthOut { float4 pos : POSITION; float2 depth : TEXCOORD0; };
DepthOut shadowDepthVertex(float3 pos : POSITION) {
    DepthOut o;
    o.pos = mul(float4(pos, 1), viewProj);
    o.depth = o.pos.zw;
    return o;
}

float4 shadowDepthPixel(DepthOut i) : COLOR0 { return i.depth.x / i.depth.y; }

// The scene depth in source, the split maps in source1: the matching
// split's matrix projects the point into its map.
float ShadowSample(float4 world, float softness) {
    float4 split = float4(world.z > pixelParams[0].x, world.z > pixelParams[0].y,
                          world.z > pixelParams[0].z, world.z > pixelParams[0].w);
    float index = dot(split, 1);
    float4 p = world;
    if (index < 0.5) p = mul(world, float4x4(splitMatrixRows[0], splitMatrixRows[1], splitMatrixRows[2], splitMatrixRows[3]));
    else if (index < 1.5) p = mul(world, float4x4(splitMatrixRows[4], splitMatrixRows[5], splitMatrixRows[6], splitMatrixRows[7]));
    else if (index < 2.5) p = mul(world, float4x4(splitMatrixRows[8], splitMatrixRows[9], splitMatrixRows[10], splitMatrixRows[11]));
    else p = mul(world, float4x4(splitMatrixRows[12], splitMatrixRows[13], splitMatrixRows[14], splitMatrixRows[15]));
    float2 uv = p.xy / p.w * float2(0.5, -0.5) + 0.5;
    float depth = p.z / p.w;
    float texel = pixelParams[1].x * softness;
    float lit = 0;
    lit += tex2Dlod(source1, float4(uv + float2(-texel, -texel), 0, 0)).r >= depth;
    lit += tex2Dlod(source1, float4(uv + float2(texel, -texel), 0, 0)).r >= depth;
    lit += tex2Dlod(source1, float4(uv + float2(-texel, texel), 0, 0)).r >= depth;
    lit += tex2Dlod(source1, float4(uv + float2(texel, texel), 0, 0)).r >= depth;
    return lit * 0.25;
}

float4 shadowResolvePixel(ShadowScreenOut i) : COLOR0 {
    float z = tex2D(source, i.uv).r;
    return ShadowSample(float4(i.ray.xy * z, z, 1), 1.0);
}

float4 shadowResolveSoftPixel(ShadowScreenOut i) : COLOR0 {
    float z = tex2D(source, i.uv).r;
    float4 world = float4(i.ray.xy * z, z, 1);
    return (ShadowSample(world, 1.0) + ShadowSample(world, 2.5)) * 0.5;
}

float4 shadowBlurPixel(Taps4Out i) : COLOR0 {
    return (tex2D(source, i.t0) + tex2D(source, i.t1) + tex2D(source, i.t2) + tex2D(source, i.t3)) * 0.25;
}

// ---- speed blur: taps along the motion step
Taps4Out speedBlurVertex1(ScreenIn i) {
    Taps4Out o;
    float2 uv = i.uv + texelOffset.xy;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t0 = uv;
    o.t1 = uv + tapOffsets[0].xy;
    o.t2 = uv + tapOffsets[0].xy * 2;
    o.t3 = uv + tapOffsets[0].xy * 3;
    return o;
}

float4 speedBlurPixel1(Taps4Out i) : COLOR0 {
    float4 sum = tex2D(source, i.t0) + tex2D(source, i.t1) + tex2D(source, i.t2) + tex2D(source, i.t3);
    return lerp(tex2D(source, i.t0), sum * 0.25, pixelParams[0].x);
}

ScreenOut speedBlurVertex2(ScreenIn i) { return screenVertex(i); }

float4 speedBlurPixel2(ScreenOut i) : COLOR0 {
    float4 sum = 0;
    for (int k = 0; k < 8; ++k) sum += tex2D(source, i.uv + pixelParams[1].xy * k);
    return lerp(tex2D(source, i.uv), sum * 0.125, pixelParams[0].x);
}

// ---- material sets
struct SetIn { float3 pos : POSITION; float4 colour : COLOR0; float2 uv0 : TEXCOORD0; float2 uv1 : TEXCOORD1; };
struct SetOut { float4 pos : POSITION; float4 colour : COLOR0; float2 uv0 : TEXCOORD0; float fog : FOG; };

SetOut set1Vertex(SetIn i) {
    SetOut o;
    o.pos = mul(float4(i.pos, 1), viewProj);
    o.colour = i.colour;
    o.uv0 = i.uv0;
    o.fog = saturate(1 - o.pos.w * fogWord.x);
    return o;
}

SetOut set2Vertex(float3 pos : POSITION, float4 colour : COLOR0, float2 uv0 : TEXCOORD0) {
    SetOut o;
    o.pos = mul(float4(pos, 1), viewProj);
    o.colour = colour;
    o.uv0 = uv0;
    o.fog = saturate(1 - o.pos.w * fogWord.x);
    return o;
}

struct Set3Out { float4 pos : POSITION; float4 colour : COLOR0; };
Set3Out set3Vertex(float3 pos : POSITION, float4 colour : COLOR0) {
    Set3Out o;
    o.pos = mul(float4(pos, 1), viewProj);
    o.colour = colour;
    return o;
}

float4 set12Pixel(SetOut i) : COLOR0 { return tex2D(source, i.uv0) * i.colour + pixelParams[0]; }
float4 set3Pixel(Set3Out i) : COLOR0 { return i.colour + pixelParams[0]; }
)HLSL";

const VxBuiltinProgramInfo g_vxBuiltinPrograms[VX_BP_COUNT] = {
    {"screenVertex", "vs_1_1", nullptr},
    {"bloomSourcePixel", "ps_1_1", nullptr},
    {"taps8Vertex", "vs_1_1", nullptr},
    {"blur7Pixel", "ps_2_0", nullptr},
    {"screenVertex", "vs_1_1", "FILTER_SEVEN"},
    {"filterPixel", "ps_1_1", nullptr},
    {"taps4Vertex", "vs_1_1", nullptr},
    {"blur4Pixel", "ps_1_1", nullptr},
    {"screenVertex", "vs_1_1", "FILTER_FOUR"},
    {"bloomVertexA", "vs_1_1", nullptr},
    {"bloomVertexB", "vs_1_1", nullptr},
    {"bloomVertexA", "vs_1_1", "BLOOM_LEVEL2"},
    {"bloomVertexB", "vs_1_1", "BLOOM_LEVEL2"},
    {"bloomPixelA", "ps_1_1", nullptr},
    {"bloomPixelB", "ps_1_1", nullptr},
    {"bloomPixelA", "ps_2_0", nullptr},
    {"bloomPixelB", "ps_2_0", nullptr},
    {"shadowScreenVertex", "vs_3_0", nullptr},
    {"shadowDepthVertex", "vs_3_0", nullptr},
    {"shadowResolvePixel", "ps_3_0", nullptr},
    {"shadowResolveSoftPixel", "ps_3_0", nullptr},
    {"shadowDepthPixel", "ps_3_0", nullptr},
    {"shadowBlurPixel", "ps_3_0", nullptr},
    {"speedBlurVertex1", "vs_1_1", nullptr},
    {"speedBlurPixel1", "ps_1_1", nullptr},
    {"speedBlurVertex2", "vs_2_0", nullptr},
    {"speedBlurPixel2", "ps_2_0", nullptr},
    {"set1Vertex", "vs_1_1", nullptr},
    {"set2Vertex", "vs_1_1", nullptr},
    {"set3Vertex", "vs_1_1", nullptr},
    {"set12Pixel", "ps_1_1", nullptr},
    {"set3Pixel", "ps_1_1", nullptr},
};
