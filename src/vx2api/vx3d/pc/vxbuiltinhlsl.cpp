// The HLSL of the renderer's built-in programs: one text with an entry
// point per program; a define picks the register variant where one entry
// serves two levels.
#include "vx2api/vx3d/pc/vxbuiltin.h"

// One HLSL text serves all the built-in programs: each is compiled from it by its entry, profile
// and optional define in g_vxBuiltinPrograms. A screen program's vertex entry passes the quad on
// at z 0 and w 1 and works out its uvs, rays or tap positions, which the pixel entry takes in the
// same struct, so both sides must change together. Several uniforms share a register, such as
// viewProj, taps4 and edgeRemap at c0, so one entry must not reach two that overlap in its stage.
// In MapShadow a facing of 0.6 gives a slope of 0.8 / 0.6, about 1.33, which widens the depth
// margin.
const char* const g_vxBuiltinHlsl = R"HLSL(
// ---- registers the shadow programs and the material sets read
uniform float4x4 viewProj : register(c0);
uniform float4 fogWord : register(c48);
uniform float4 pixelParams[8] : register(c0);
uniform sampler2D source : register(s0);
uniform sampler2D source1 : register(s1);
uniform sampler2D source2 : register(s2);
uniform sampler2D source3 : register(s3);

// ---- screen programs: the device's quad in clip space with one uv
struct ScreenIn { float3 pos : POSITION; float2 uv : TEXCOORD0; };
struct ScreenOut { float4 pos : POSITION; float2 uv : TEXCOORD0; };
struct Taps4Out { float4 pos : POSITION; float2 t0 : TEXCOORD0; float2 t1 : TEXCOORD1;
                  float2 t2 : TEXCOORD2; float2 t3 : TEXCOORD3; };

ScreenOut screenVertex(ScreenIn i) {
    ScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv;
    return o;
}

// The glow mask lies in the normal buffer's alpha.
float4 bloomSourcePixel(ScreenOut i) : COLOR0 { return tex2D(source, i.uv).aaaa; }

// A plain copy: the blur's edge fill and the trail's accumulation.
float4 filterPixel(ScreenOut i) : COLOR0 { return tex2D(source, i.uv); }

// The edge fill: the quad's uv times xy plus zw, so that a strip beyond the
// destination repeats its last row or column.
#if defined(FILTER_FOUR)
uniform float4 edgeRemap : register(c0);
#else
uniform float4 edgeRemap : register(c128);
#endif
ScreenOut edgeVertex(ScreenIn i) {
    ScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv * edgeRemap.xy + edgeRemap.zw;
    return o;
}

// ---- the seven-tap blur: taps (x, y, weight) in c160..c166, the uv scale
// and offset in c173
uniform float4 blur7Taps[7] : register(c160);
uniform float4 blur7Scale : register(c173);
struct Taps7Out { float4 pos : POSITION; float3 t0 : TEXCOORD0; float3 t1 : TEXCOORD1; float3 t2 : TEXCOORD2;
                  float3 t3 : TEXCOORD3; float3 t4 : TEXCOORD4; float3 t5 : TEXCOORD5; float3 t6 : TEXCOORD6; };
float3 Tap7(float2 base, int k) { return float3(base + blur7Taps[k].xy * blur7Scale.xy, blur7Taps[k].z); }
Taps7Out taps7Vertex(ScreenIn i) {
    Taps7Out o;
    float2 base = i.uv * blur7Scale.xy + blur7Scale.zw;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t0 = Tap7(base, 0);
    o.t1 = Tap7(base, 1);
    o.t2 = Tap7(base, 2);
    o.t3 = Tap7(base, 3);
    o.t4 = Tap7(base, 4);
    o.t5 = Tap7(base, 5);
    o.t6 = Tap7(base, 6);
    return o;
}
float4 blur7Pixel(Taps7Out i) : COLOR0 {
    float4 sum = tex2D(source, i.t0.xy) * i.t0.z;
    sum += tex2D(source, i.t1.xy) * i.t1.z;
    sum += tex2D(source, i.t2.xy) * i.t2.z;
    sum += tex2D(source, i.t3.xy) * i.t3.z;
    sum += tex2D(source, i.t4.xy) * i.t4.z;
    sum += tex2D(source, i.t5.xy) * i.t5.z;
    sum += tex2D(source, i.t6.xy) * i.t6.z;
    return sum;
}

// ---- the four-tap blur: offsets in c0..c3, the uv scale and offset in c4,
// the weights in pixel c0; one tap a stage
uniform float4 taps4[4] : register(c0);
uniform float4 taps4Scale : register(c4);
uniform float4 blur4Weights : register(c0);
Taps4Out taps4Vertex(ScreenIn i) {
    Taps4Out o;
    float2 base = i.uv * taps4Scale.xy + taps4Scale.zw;
    o.pos = float4(i.pos.xy, 0, 1);
    o.t0 = base + taps4[0].xy * taps4Scale.xy;
    o.t1 = base + taps4[1].xy * taps4Scale.xy;
    o.t2 = base + taps4[2].xy * taps4Scale.xy;
    o.t3 = base + taps4[3].xy * taps4Scale.xy;
    return o;
}
float4 blur4Pixel(Taps4Out i) : COLOR0 {
    return tex2D(source, i.t0) * blur4Weights.x + tex2D(source1, i.t1) * blur4Weights.y +
           tex2D(source2, i.t2) * blur4Weights.z + tex2D(source3, i.t3) * blur4Weights.w;
}

// ---- the bloom pass: a strength from the angle of the pixel's view ray to
// the vertical (and, directional, to a direction), the blurred glow at
// stage 3 added to the frame
#if defined(BLOOM_LEVEL2)
uniform float4 bloomFactors : register(c130);
uniform float4 bloomRadian_params : register(c136);
uniform float4 bloomRadian_params2 : register(c137);
uniform float4 bloomRadian_params3 : register(c138);
#else
uniform float4 bloomFactors : register(c0);
uniform float4 bloomRadian_params : register(c1);
uniform float4 bloomRadian_params2 : register(c2);
uniform float4 bloomRadian_params3 : register(c3);
#endif
uniform float4 view[4] : register(c12);         // rows of the camera's matrix
uniform float4 projection_params : register(c49);
uniform float4 frustum_params : register(c50);
#if defined(SHADOW_COMPOSITE)
uniform sampler2D color_tex : register(s4);    // the frame, under direct composition
#else
uniform sampler2D color_tex : register(s0);
#endif
uniform sampler2D blur_tex : register(s3);
struct BloomOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float3 ray : TEXCOORD1; float4 factors : TEXCOORD2;
                  float4 radial : TEXCOORD3; float4 radial2 : TEXCOORD4; float4 direction : TEXCOORD5; };
BloomOut BloomCommon(ScreenIn i) {
    BloomOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv;
    float3 eye = float3(frustum_params.x + i.uv.x * frustum_params.y, frustum_params.z + (1 - i.uv.y) * frustum_params.w,
                        projection_params.x);
    o.ray = eye.x * view[0].xyz + eye.y * view[1].xyz + eye.z * view[2].xyz;
    o.factors = bloomFactors;
    o.radial = bloomRadian_params;
    o.radial2 = float4(0, 0, 0, 1);
    o.direction = float4(0, 1, 0, 0);
    return o;
}
BloomOut bloomVertex(ScreenIn i) { return BloomCommon(i); }
BloomOut bloomDirectionalVertex(ScreenIn i) {
    BloomOut o = BloomCommon(i);
    o.radial2 = bloomRadian_params2;
    o.direction = bloomRadian_params3;
    return o;
}
float3 BloomGlow(BloomOut i) {
    float3 ray = normalize(i.ray + float3(0, 0, 1e-6));
    float t = saturate((acos(clamp(ray.y, -1, 1)) / 3.14159265 - i.radial.z) * i.radial.w);
    float strength = i.factors.x + i.radial.x + i.radial.y * t;
    float t2 = saturate((acos(clamp(dot(ray, normalize(i.direction.xyz + float3(0, 1e-6, 0))), -1, 1)) - i.radial2.z) *
                        i.radial2.w);
    strength += i.direction.w * (i.radial2.x + i.radial2.y * t2);
    float4 blur = tex2D(blur_tex, i.uv);
    return blur.rgb * lerp(1, blur.a, saturate(i.factors.y)) * strength;
}
float4 bloomCompositePixel(BloomOut i) : COLOR0 {
    float4 c = tex2D(color_tex, i.uv);
    return float4(c.rgb + BloomGlow(i), c.a);
}
float4 bloomAdditivePixel(BloomOut i) : COLOR0 { return float4(BloomGlow(i), 0); }

// ---- shadow pass: the screen-space shadow of the maps, blurred down the
// target's mip chain, then laid over the frame. The camera's near plane
// (vertex projection_params, frustum_params) gives each pixel's view ray;
// the frame's depth (z / w) puts the point on it in camera space, and the
// matching map's texture matrix takes it into the map, where it is compared
// with the depth the map holds (shadow_projection_params, the light-view
// depth of a map texel, are loaded for programs that want linear depths).
uniform float4 shadow_light_position : register(c133);
uniform float4 shadowParams : register(c134);      // strength, 1 / softness, 1 - fade, offset
uniform float4 separateShadow : register(c136);    // x: the depth where the second map takes over
uniform float4 shadowTransformA[4] : register(c137);  // columns
uniform float4 shadow_projection_paramsA1 : register(c141);
uniform float4 shadow_projection_paramsA2 : register(c142);
uniform float4 shadowBiasA : register(c143);       // depth bias, 1 - slope, fade start, fade length
uniform float4 shadowTransformB[4] : register(c144);
uniform float4 shadow_projection_paramsB1 : register(c148);
uniform float4 shadow_projection_paramsB2 : register(c149);
uniform float4 shadowBiasB : register(c150);
uniform float4 shadowScreenParams : register(c160);  // blend strength, last blurred level
uniform sampler2D depth_tex : register(s0);
uniform sampler2D shadow_tex : register(s1);
uniform sampler2D normal_tex : register(s2);
uniform sampler2D shadow2_tex : register(s4);
uniform sampler2D luminance_tex : register(s5);

struct ShadowScreenOut { float4 pos : POSITION; float2 uv : TEXCOORD0; float3 ray : TEXCOORD1; float2 depthTerms : TEXCOORD2; };
ShadowScreenOut shadowScreenVertex(ScreenIn i) {
    ShadowScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv;
    float n = max(projection_params.x, 1e-6);
    o.ray = float3((frustum_params.x + i.uv.x * frustum_params.y) / n,
                   (frustum_params.z + (1 - i.uv.y) * frustum_params.w) / n, 1);
    o.depthTerms = float2(projection_params.x, projection_params.w);
    return o;
}
ScreenOut shadowCompositeVertex(ScreenIn i) {
    ScreenOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    o.uv = i.uv;
    return o;
}

// The shadow of a camera-space point (0 lit, 1 in shadow) from one map,
// from rings of four taps: a tap shadows when the map holds a depth nearer
// the light than the point's by more than the bias, which grows as the
// surface turns from the light. The taps stand shadowParams.y (1 / softness)
// map texels apart, ring by ring: the levels' softness of some 47 keeps them
// within a texel, and the screen-space blur down the target's mip chain
// softens the edge.
float MapShadow(float4 p, float3 normal, float second, int rings) {
    float4 t;
    float4 b = lerp(shadowBiasA, shadowBiasB, second);
    t.x = dot(p, lerp(shadowTransformA[0], shadowTransformB[0], second));
    t.y = dot(p, lerp(shadowTransformA[1], shadowTransformB[1], second));
    t.z = dot(p, lerp(shadowTransformA[2], shadowTransformB[2], second));
    t.w = dot(p, lerp(shadowTransformA[3], shadowTransformB[3], second));
    t /= t.w;
    // A point light lies at the position; a sun's register holds the light
    // view's -z axis, which points back at the light.
    float3 toLight = shadow_light_position.w > 0.5 ? normalize(shadow_light_position.xyz - p.xyz)
                                                   : shadow_light_position.xyz;
    float facing = saturate(dot(normal, toLight));
    float slope = sqrt(saturate(1 - facing * facing)) / max(facing, 0.05);
    float margin = b.x + (1 - b.y) * slope;
    float2 spread = float2(1.0 / 640.0, 1.0 / 2048.0) * shadowParams.y;
    float taps = 0;
    float shadowed = 0;
    for (int r = 1; r <= rings; ++r) {
        for (int k = 0; k < 4; ++k) {
            float2 d = float2(k < 2 ? -1 : 1, (k == 0 || k == 2) ? -1 : 1) * spread * r;
            float4 at = float4(t.xy + d, 0, 0);
            float stored = lerp(tex2Dlod(shadow_tex, at).r, tex2Dlod(shadow2_tex, at).r, second);
            shadowed += stored < t.z - margin ? 1 : 0;
            taps += 1;
        }
    }
    float s = saturate(shadowed / taps / max(shadowParams.z, 1e-3));
    // Faded out from the fade start over the fade length.
    float fade = saturate((p.z - b.z) / max(b.w, 1e-3));
    return s * (1 - fade);
}

// Red: the shadow's share of the light lost; blue: what is left lit.
float4 ShadowScreen(ShadowScreenOut i, int rings) {
    float d = tex2D(depth_tex, i.uv).r;
    float z = i.depthTerms.x / max(1 - d * i.depthTerms.y, 1e-6);
    float4 p = float4(i.ray * z, 1);
    float3 normal = tex2D(normal_tex, i.uv).xyz * 2 - 1;
    float second = p.z > separateShadow.x ? 1 : 0;
    float s = saturate(MapShadow(p, normal, second, rings) * shadowParams.x - shadowParams.w);
    return float4(s, 0, 1 - s, 1);
}
float4 shadowScreenPixel(ShadowScreenOut i) : COLOR0 { return ShadowScreen(i, 1); }
float4 shadowScreenSoftPixel(ShadowScreenOut i) : COLOR0 { return ShadowScreen(i, 2); }

// The blurred shadow: the sharper first level and the softest last one.
float CompositeShadow(float2 uv) {
    float near = tex2Dlod(luminance_tex, float4(uv, 0, min(1, shadowScreenParams.y))).r;
    float far = tex2Dlod(luminance_tex, float4(uv, 0, shadowScreenParams.y)).r;
    return saturate((near + far) * 0.5 * shadowScreenParams.x);
}
float4 shadowCompositeDirectPixel(ScreenOut i) : COLOR0 {
    float4 c = tex2D(color_tex, i.uv);
    return float4(c.rgb * (1 - CompositeShadow(i.uv)), c.a);
}
float4 shadowCompositeBlendPixel(ScreenOut i) : COLOR0 { return float4(0, 0, 0, CompositeShadow(i.uv)); }

// ---- speed blur: taps along the screen motion vector, the blur's share in
// alpha (the frame is blended under it)
#if defined(SPEED_LEVEL2)
uniform float4 motionFactors : register(c128);
uniform float4 motionVector : register(c129);
#else
uniform float4 motionFactors : register(c0);
uniform float4 motionVector : register(c1);
#endif
uniform sampler2D small_tex_pc0 : register(s0);
uniform sampler2D small_tex_pc1 : register(s1);
uniform sampler2D small_tex_pc2 : register(s2);
uniform sampler2D small_tex_pc3 : register(s3);
struct SpeedOut { float4 pos : POSITION; float2 t0 : TEXCOORD0; float2 t1 : TEXCOORD1; float2 t2 : TEXCOORD2;
                  float2 t3 : TEXCOORD3; float4 step : TEXCOORD4; };
SpeedOut SpeedCommon(ScreenIn i) {
    SpeedOut o;
    o.pos = float4(i.pos.xy, 0, 1);
    float2 d = motionVector.xy;
    o.t0 = i.uv;
    o.t1 = i.uv + d * 0.333;
    o.t2 = i.uv + d * 0.667;
    o.t3 = i.uv + d;
    o.step = float4(d * 0.125, saturate(length(d) * motionFactors.y), 0);
    return o;
}
SpeedOut speedBlurVertex1(ScreenIn i) { return SpeedCommon(i); }
float4 speedBlurPixel1(SpeedOut i) : COLOR0 {
    float4 sum = tex2D(small_tex_pc0, i.t0) + tex2D(small_tex_pc1, i.t1) + tex2D(small_tex_pc2, i.t2) +
                 tex2D(small_tex_pc3, i.t3);
    return float4(sum.rgb * 0.25, i.step.z);
}
SpeedOut speedBlurVertex2(ScreenIn i) { return SpeedCommon(i); }
float4 speedBlurPixel2(SpeedOut i) : COLOR0 {
    float4 sum = 0;
    for (int k = 0; k < 8; ++k) sum += tex2D(small_tex_pc0, i.t0 + i.step.xy * k);
    return float4(sum.rgb * 0.125, i.step.z);
}

// ---- the two screen filters: radial (seven taps toward the centre) and
// trail (the frame blended into an accumulation)
uniform float4 radialParams : register(c138);
uniform float4 radialOffsets[7] : register(c139);
uniform float4 trailWeight : register(c138);
float4 radialFilterPixel(ScreenOut i) : COLOR0 {
    float4 sum = 0;
    for (int k = 0; k < 7; ++k) sum += tex2D(source, 0.5 + (i.uv - 0.5) * (1 + radialOffsets[k].x));
    float4 c = tex2D(source, i.uv);
    return lerp(c, sum / 7, saturate(radialParams.y));
}
float4 trailPixel(ScreenOut i) : COLOR0 { return float4(tex2D(source, i.uv).rgb, trailWeight.x); }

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

// Rows stand in the order of VxBuiltinProgram, which carries no names to check against:
// VX_BP_FILTER4_VS is 8, so the ninth row must be edgeVertex with FILTER_FOUR. A row left out
// would shift those after it and leave a null entry at the end without a compile error. The define
// only moves registers: FILTER_FOUR takes edgeRemap from c128 to c0, BLOOM_LEVEL2 moves the bloom
// constants from c0..c3 to c130 and c136..c138, and SHADOW_COMPOSITE moves color_tex from s0 to
// s4. The level 2 bloom and speed pixel programs need none, as those constants reach them through
// the vertex output.
const VxBuiltinProgramInfo g_vxBuiltinPrograms[VX_BP_COUNT] = {
    {"screenVertex", "vs_1_1", nullptr},
    {"bloomSourcePixel", "ps_1_1", nullptr},
    {"taps7Vertex", "vs_1_1", nullptr},
    {"blur7Pixel", "ps_2_0", nullptr},
    {"edgeVertex", "vs_1_1", nullptr},
    {"filterPixel", "ps_1_1", nullptr},
    {"taps4Vertex", "vs_1_1", nullptr},
    {"blur4Pixel", "ps_1_1", nullptr},
    {"edgeVertex", "vs_1_1", "FILTER_FOUR"},
    {"bloomVertex", "vs_1_1", nullptr},
    {"bloomDirectionalVertex", "vs_1_1", nullptr},
    {"bloomVertex", "vs_1_1", "BLOOM_LEVEL2"},
    {"bloomDirectionalVertex", "vs_1_1", "BLOOM_LEVEL2"},
    {"bloomCompositePixel", "ps_1_1", nullptr},
    {"bloomAdditivePixel", "ps_1_1", nullptr},
    {"bloomCompositePixel", "ps_2_0", nullptr},
    {"bloomAdditivePixel", "ps_2_0", nullptr},
    {"shadowScreenVertex", "vs_3_0", nullptr},
    {"shadowCompositeVertex", "vs_3_0", nullptr},
    {"shadowScreenPixel", "ps_3_0", nullptr},
    {"shadowScreenSoftPixel", "ps_3_0", nullptr},
    {"shadowCompositeDirectPixel", "ps_3_0", "SHADOW_COMPOSITE"},
    {"shadowCompositeBlendPixel", "ps_3_0", nullptr},
    {"speedBlurVertex1", "vs_1_1", nullptr},
    {"speedBlurPixel1", "ps_1_1", nullptr},
    {"speedBlurVertex2", "vs_2_0", "SPEED_LEVEL2"},
    {"speedBlurPixel2", "ps_2_0", nullptr},
    {"set1Vertex", "vs_1_1", nullptr},
    {"set2Vertex", "vs_1_1", nullptr},
    {"set3Vertex", "vs_1_1", nullptr},
    {"set12Pixel", "ps_1_1", nullptr},
    {"set3Pixel", "ps_1_1", nullptr},
    {"radialFilterPixel", "ps_3_0", nullptr},
    {"trailPixel", "ps_3_0", nullptr},
};
