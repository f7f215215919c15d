// Brindlemark material shader library.
//
// The shader builder walks this text for every material and writes two
// programs from it, one for the vertex stage and one for the fragment
// stage. Lines starting with "#" are the builder's directives, resolved
// before the compiler sees the text: "#if" conditions read the material's
// defines, "#define" lines are copied to the output, and the pragmas declare
// the uniforms, attributes, varyings and locals (vx2_declare), mark them used
// (vx2_use) and say where the builder prints the ones in use
// (vx2_anchorPoint). Plain lines are copied as they stand.
//
// Conventions: positions are rows (mul(v, M)); world space is y up; light
// positions hold w = 0 for a direction, 1 for a point light with its range
// in the colour's w; every colour is linear.

#if defined(_SHADERBUILDER_DEBUG)
#pragma vx2_anchorPoint(attribute)
#pragma vx2_anchorPoint(varying)
#pragma vx2_anchorPoint(vs_local)
#pragma vx2_anchorPoint(fs_local)
struct FragmentOutput {
    float4 color0 : COLOR0;
#if RENDER_TARGET_COUNT > 1
    float4 color1 : COLOR1;
#endif
#if RENDER_TARGET_COUNT > 2
    float4 color2 : COLOR2;
#endif
#if RENDER_TARGET_COUNT > 3
    float4 color3 : COLOR3;
#endif
};
static VertexInput vin;
static VertexOutput vout;
static FragmentOutput fout;
#endif

// ---- symbolic values the material defines name -------------------------
#define DISABLE 0
#define SURFACE_SMOOTH 0
#define SURFACE_NORMAL_MAP 1
#define SURFACE_PARALLAX_MAP 2
#define COMBINE_BASE 1
#define COMBINE_OVER 2
#define COMBINE_ADD 3
#define COMBINE_SUBTRACT 4
#define COMBINE_MULTIPLY 5
#define LIGHTING_LAMBERT 1
#define LIGHTING_PHONG 2
#define LIGHTING_ANISO 3
#define LIGHTING_GOOCH 4
#define LIGHTING_ENVMAP 5
#define ENVMAP_CUBE 1
#define ENVMAP_SPHERE 2
#define PS2_SHINEMAP 3
#define SPECULAR_PHONG 1
#define REFRACTION_DEFAULT 1
#define REFRACTION_WATER 2
#define REFRACTION_GLASS 3
// Kinds that only the builder's conditions read stay out of the programs.
#pragma vx2_showDefine(false)
#define VERTEX_TRANSFORM_DEFAULT 0
#define VERTEX_RAW 1
#define VERTEX_TRANSFORM_SKINNING 2
#define VERTEX_TRANSFORM_WATER 3
#define VERTEX_TRANSFORM_REFRACTED_GLASS 4
#define VERTEX_TRANSFORM_REFRACTED_GLASS_SKINNING 5
#define VERTEX_FETCH_DISPLACEMENT 6
#define VERTEX_TRANSFORM_PLANT 7
#define FOG_LINEAR 1
#define FOG_EXPONENTIAL 2
#define FOG_EXPONENTIAL2 3
#define FOG_VERTEX_LINEAR 4
#define FOG_VERTEX_EXPONENTIAL 5
#define FOG_VERTEX_EXPONENTIAL2 6
#define FOG_VERTEX_CLAMP_EXPONENTIAL 7
#define FOG_VERTEX_CLAMP_EXPONENTIAL2 8
#define UVSET_ANIMATION 1
#define WATERCOEF_AMPLITUDE 1
#define VTF_SURFACE_NORMAL_MAP 1
#pragma vx2_showDefine(true)

// Defaults for what a material may leave unset.
#if !defined(FUNC_pipePosition)
#define FUNC_pipePosition VERTEX_TRANSFORM_DEFAULT
#endif
#if !defined(FUNC_computeNormal)
#define FUNC_computeNormal VERTEX_TRANSFORM_DEFAULT
#endif
#if !defined(FUNC_computeTangent)
#define FUNC_computeTangent VERTEX_TRANSFORM_DEFAULT
#endif
#if !defined(LIGHTING_STAGE)
#define LIGHTING_STAGE DISABLE
#endif
#if !defined(SURFACE_TYPE)
#define SURFACE_TYPE SURFACE_SMOOTH
#endif
#if !defined(SURFACE_TYPE2)
#define SURFACE_TYPE2 SURFACE_SMOOTH
#endif
#if !defined(ENVMAP_STAGE)
#define ENVMAP_STAGE DISABLE
#endif
#if !defined(REFRACTION_STAGE)
#define REFRACTION_STAGE DISABLE
#endif
#if !defined(FOG_STAGE)
#define FOG_STAGE DISABLE
#endif
#if !defined(COMBINE_OP_0)
#define COMBINE_OP_0 DISABLE
#endif
#if !defined(COMBINE_OP_1)
#define COMBINE_OP_1 DISABLE
#endif
#if !defined(COMBINE_OP_2)
#define COMBINE_OP_2 DISABLE
#endif
#if !defined(COMBINE_OP_3)
#define COMBINE_OP_3 DISABLE
#endif
#if !defined(NORMAL_OUTPUT)
#define NORMAL_OUTPUT 0
#endif
#if !defined(GLOW_OUTPUT)
#define GLOW_OUTPUT 0
#endif
#if !defined(MOTION_OUTPUT)
#define MOTION_OUTPUT 0
#endif
#if !defined(FUNC_UVSET_0)
#define FUNC_UVSET_0 DISABLE
#endif
#if !defined(FUNC_UVSET_1)
#define FUNC_UVSET_1 DISABLE
#endif
#if !defined(FUNC_UVSET_2)
#define FUNC_UVSET_2 DISABLE
#endif
#if !defined(FUNC_UVSET_3)
#define FUNC_UVSET_3 DISABLE
#endif

// ---- engine uniforms (registers fixed at shader level 4) ----------------
#pragma vx2_declare(shared uniform, vreg0, float4x4, viewProj, SEMANTIC_MTXVIEWPROJ)
#pragma vx2_declare(shared uniform, vreg12, freg12, float4x4, view, SEMANTIC_MTXVIEW)
#pragma vx2_declare(shared uniform, vreg12, freg12, float4x4, viewInverseTranspose, SEMANTIC_MTXVIEWIT)
#pragma vx2_declare(shared uniform, vreg16, float4x4, world, SEMANTIC_MTXWORLD)
#pragma vx2_declare(shared uniform, vreg16, float4x4, worldParams[3], SEMANTIC_WORLDPARAMS)
#pragma vx2_declare(shared uniform, vreg20, float4x4, worldViewProj, SEMANTIC_MTXWORLDVIEWPROJ)
#pragma vx2_declare(shared uniform, vreg24, float4x4, worldView, SEMANTIC_MTXWORLDVIEW)
#pragma vx2_declare(shared uniform, vreg24, float4x4, worldViewInverseTranspose, SEMANTIC_MTXWORLDVIEWIT)
#pragma vx2_declare(shared uniform, vreg35, float4x4, ps2ShineMtx, SEMANTIC_SHINEMTX)
#pragma vx2_declare(shared uniform, vreg41, float4x4, motion, SEMANTIC_MTXMOTION)
#pragma vx2_declare(shared uniform, vreg67, float4x4, lightRotationMtx, SEMANTIC_LIGHTROTATION)
#pragma vx2_declare(shared uniform, vreg28, freg28, float4, sceneAmbientColor, SEMANTIC_AMBIENT)
#pragma vx2_declare(shared uniform, vreg28, freg28, float4, lightParams[11], SEMANTIC_LIGHTPARAMS)
#pragma vx2_declare(shared uniform, vreg29, freg29, float4, lightColor0, SEMANTIC_LIGHTCOLOR0)
#pragma vx2_declare(shared uniform, vreg30, freg30, float4, lightColor1, SEMANTIC_LIGHTCOLOR1)
#pragma vx2_declare(shared uniform, vreg31, freg31, float4, lightColor2, SEMANTIC_LIGHTCOLOR2)
#pragma vx2_declare(shared uniform, vreg32, freg32, float4, lightPosition0, SEMANTIC_LIGHTPOSITION0)
#pragma vx2_declare(shared uniform, vreg33, freg33, float4, lightPosition1, SEMANTIC_LIGHTPOSITION1)
#pragma vx2_declare(shared uniform, vreg34, freg34, float4, lightPosition2, SEMANTIC_LIGHTPOSITION2)
#pragma vx2_declare(shared uniform, vreg39, float4, worldCamPos, SEMANTIC_CAMERAPOSITION)
#pragma vx2_declare(shared uniform, vreg40, freg40, float4, kTint, SEMANTIC_TINT)
#pragma vx2_declare(shared uniform, vreg45, freg45, float4, screenSize, SEMANTIC_SCREENSIZE)
#pragma vx2_declare(shared uniform, freg46, float4, time, SEMANTIC_TIME)
#pragma vx2_declare(shared uniform, freg47, float4, fog_color, SEMANTIC_FOGCOLOR)
#pragma vx2_declare(shared uniform, vreg48, float4, fog_params, SEMANTIC_FOGPARAMS)
#pragma vx2_declare(shared uniform, vreg49, freg49, float4, projection_params, SEMANTIC_PROJECTION)
#pragma vx2_declare(shared uniform, vreg50, freg50, float4, frustum_params, SEMANTIC_FRUSTUM)
#pragma vx2_declare(shared uniform, vreg55, float4, blendShapesCount, SEMANTIC_BLENDSHAPECOUNT)
#pragma vx2_declare(shared uniform, vreg56, float4, blendShapes[], SEMANTIC_BLENDSHAPES)
#pragma vx2_declare(shared uniform, freg64, float4, noiseTexSize, SEMANTIC_NOISESIZE)
#pragma vx2_declare(shared uniform, freg65, float4, averageLightColor, SEMANTIC_AVERAGELIGHTCOLOR)
#pragma vx2_declare(shared uniform, freg66, float4, averageLightDir, SEMANTIC_AVERAGELIGHTDIR)
#pragma vx2_declare(shared uniform, vreg71, float4, offsetTable[8], SEMANTIC_OFFSETTABLE)
#pragma vx2_declare(shared uniform, vreg79, float4, vertexGroupStates[32], SEMANTIC_VERTEXGROUPS)
#pragma vx2_declare(uniform, float4x4, skinMatrix[], SEMANTIC_SKINMATRICES)

// ---- material uniforms (uploaded per draw) ------------------------------
#pragma vx2_declare(uniform, float4, ambientColor, default)
#pragma vx2_declare(uniform, float4, incandescentGlow, default)
#pragma vx2_declare(uniform, float4, bitangentFlip, default)
#pragma vx2_declare(uniform, float4, surface_params, default)
#pragma vx2_declare(uniform, float4, surface_params2, default)
#pragma vx2_declare(uniform, float4, specular_params, default)
#pragma vx2_declare(uniform, float4, envmap_params, default)
#pragma vx2_declare(uniform, float4, vtf_kHeight, default)
#pragma vx2_declare(uniform, float4, vtf_kNormal, default)
#pragma vx2_declare(uniform, float4, gooch_params, default)
#pragma vx2_declare(uniform, float4, waterTable[32], default)
#pragma vx2_declare(uniform, float4, layer0_diffuse, default)
#pragma vx2_declare(uniform, float4, layer1_diffuse, default)
#pragma vx2_declare(uniform, float4, layer2_diffuse, default)
#pragma vx2_declare(uniform, float4, layer3_diffuse, default)
#pragma vx2_declare(uniform, float4, layer_kOpacities, default)
#pragma vx2_declare(uniform, float4, specular_specular, default)
#pragma vx2_declare(uniform, float4, specular2_specular, default)
#pragma vx2_declare(uniform, float4, refraction_color, default)
#pragma vx2_declare(uniform, float4, refraction_kIndex, default)
#pragma vx2_declare(uniform, float4, uvOffset0, default)
#pragma vx2_declare(uniform, float4, uvOffset1, default)
#pragma vx2_declare(uniform, float4, uvOffset2, default)
#pragma vx2_declare(uniform, float4, uvOffset3, default)
#pragma vx2_declare(uniform, float4, plazo_params, default)
#pragma vx2_declare(uniform, float4, fxAttributes, default)
#pragma vx2_declare(uniform, float4, dappleLimit, default)
#pragma vx2_declare(uniform, float4, carpaint_params, default)
#pragma vx2_declare(uniform, float4, carpaint_tints[4], default)
#pragma vx2_declare(uniform, float4, wind_params, default)
#pragma vx2_declare(uniform, sampler2D, layer0_sampler, default)
#pragma vx2_declare(uniform, sampler2D, layer1_sampler, default)
#pragma vx2_declare(uniform, sampler2D, layer2_sampler, default)
#pragma vx2_declare(uniform, sampler2D, layer3_sampler, default)
#pragma vx2_declare(uniform, sampler2D, specular_sampler, default)
#pragma vx2_declare(uniform, sampler2D, specular2_sampler, default)
#pragma vx2_declare(uniform, sampler2D, surface_sampler, default)
#pragma vx2_declare(uniform, sampler2D, surface2_sampler, default)
#pragma vx2_declare(uniform, sampler2D, detailSurface_sampler, default)
#pragma vx2_declare(uniform, sampler2D, vertexFetch_sampler, default)
#pragma vx2_declare(uniform, samplerCUBE, envmap_samplerCube, default)
#pragma vx2_declare(uniform, sampler2D, envmap_samplerSphere, default)
#pragma vx2_declare(uniform, sampler2D, ps2_shinemap_sampler, default)
#pragma vx2_declare(uniform, sampler2D, vtfNormal_sampler, default)
#pragma vx2_declare(uniform, sampler2D, fragmentUniforms_sampler, default)
#pragma vx2_declare(uniform, sampler2D, backBuffer_sampler, default)
#pragma vx2_declare(uniform, samplerCUBE, diffenvmap_samplerCube, default)
#pragma vx2_declare(uniform, sampler2D, wind_sampler, default)

// ---- vertex attributes ---------------------------------------------------
#pragma vx2_declare(attribute, float3, attr_position, semantic_position)
#pragma vx2_declare(attribute, float3, attr_position1, semantic_position1)
#pragma vx2_declare(attribute, float4, attr_normal, semantic_normal)
#pragma vx2_declare(attribute, float4, attr_tangent, semantic_tangent)
#pragma vx2_declare(attribute, float4, attr_tangent1, semantic_tangent1)
#pragma vx2_declare(attribute, float4, attr_color0, semantic_color0)
#pragma vx2_declare(attribute, float4, attr_color1, semantic_color1)
#pragma vx2_declare(attribute, float4, uvSet01, semantic_texcoord0)
#pragma vx2_declare(attribute, float4, uvSet23, semantic_texcoord1)
#pragma vx2_declare(attribute, float4, attr_blendWeight, semantic_blendWeight0)
#pragma vx2_declare(attribute, float4, attr_blendIndices, semantic_blendIndices0)
#pragma vx2_declare(attribute, float4, attr_extra0, semantic_texcoord6)
#pragma vx2_declare(attribute, float4, attr_extra1, semantic_texcoord7)

// ---- varyings --------------------------------------------------------------
#pragma vx2_declare(varying, float4, varying_position, semantic_position)
#pragma vx2_declare(varying, float, varying_fog, semantic_fog)
#pragma vx2_declare(varying, float4, varying_colorSet0, semantic_colorx)
#pragma vx2_declare(varying, float4, varying_colorSet1, semantic_colorx)
#pragma vx2_declare(varying, float4, varying_screenPos, default)
#pragma vx2_declare(varying, float4, varying_motion, default)
#pragma vx2_declare(varying, float3, varying_worldPos, default)
#pragma vx2_declare(varying, float3, varying_normal, default)
#pragma vx2_declare(varying, float3, varying_tangent, default)
#pragma vx2_declare(varying, float3, varying_bitangent, default)
#pragma vx2_declare(varying, float3, varying_viewDir, default)
#pragma vx2_declare(varying, float2, varying_uvSet0, default)
#pragma vx2_declare(varying, float2, varying_uvSet1, default)
#pragma vx2_declare(varying, float2, varying_uvSet2, default)
#pragma vx2_declare(varying, float2, varying_uvSet3, default)
#pragma vx2_declare(varying, float2, varying_depth, default)
#pragma vx2_declare(varying, float, varying_dapple, default)

// ---- locals ------------------------------------------------------------------
#pragma vx2_declare(vs_local, float4, vs_position, default)
#pragma vx2_declare(vs_local, float4, vs_clip, default)
#pragma vx2_declare(vs_local, float3, vs_normal, default)
#pragma vx2_declare(vs_local, float3, vs_tangent, default)
#pragma vx2_declare(vs_local, float3, vs_bitangent, default)
#pragma vx2_declare(vs_local, float4x4, vs_skin, default)
#pragma vx2_declare(vs_local, float2, vs_uvSet0, default)
#pragma vx2_declare(vs_local, float2, vs_uvSet1, default)
#pragma vx2_declare(vs_local, float2, vs_uvSet2, default)
#pragma vx2_declare(vs_local, float2, vs_uvSet3, default)
#pragma vx2_declare(fs_local, float3, fs_normal, default)
#pragma vx2_declare(fs_local, float3, fs_viewDir, default)
#pragma vx2_declare(fs_local, float4, fs_colour, default)
#pragma vx2_declare(fs_local, float3, fs_diffuseLight, default)
#pragma vx2_declare(fs_local, float3, fs_specularLight, default)
#pragma vx2_declare(fs_local, float3, fs_reflectivity, default)
#pragma vx2_declare(fs_local, float2, fs_surfaceUv, default)
#pragma vx2_declare(fs_local, float, fs_fresnel, default)

#pragma vx2_anchorPoint(uniform)

// ===========================================================================
// Vertex stage
// ===========================================================================
#if defined(BUILD_VERTEX_SHADER)

// Packed vectors arrive as bytes 0..1.
float3 UnpackVector(float4 v) {
#if defined(PACKED_VECTOR)
    return v.xyz * 2.0 - 1.0;
#else
    return v.xyz;
#endif
}

// ---- skinning: up to two bones per vertex, matrices to world space
#if FUNC_pipePosition == VERTEX_TRANSFORM_SKINNING || FUNC_pipePosition == VERTEX_TRANSFORM_REFRACTED_GLASS_SKINNING || FUNC_computeNormal == VERTEX_TRANSFORM_SKINNING
#pragma vx2_use(attribute, attr_blendWeight)
#pragma vx2_use(attribute, attr_blendIndices)
#pragma vx2_use(uniform, skinMatrix)
#pragma vx2_use(vs_local, vs_skin)
void SkinMatrix() {
#if VERTEX_SHADER_VERSION == 11
    float4 index = vin.attr_blendIndices.zyxw * 255.001;
#else
    float4 index = vin.attr_blendIndices;
#endif
    float w0 = vin.attr_blendWeight.x;
    float w1 = 1.0 - w0;
    vs_skin = skinMatrix[(int)index.x] * w0 + skinMatrix[(int)index.y] * w1;
}
#endif

// ---- the position in world space (vs_position) and in clip space (vs_clip)
void PipePosition() {
#pragma vx2_use(attribute, attr_position)
#pragma vx2_use(vs_local, vs_position)
#pragma vx2_use(vs_local, vs_clip)
#pragma vx2_use(vs_local, vs_normal)
    float4 local = float4(vin.attr_position, 1.0);
#if defined(VERTEX_GROUP)
#pragma vx2_use(attribute, attr_normal)
#pragma vx2_use(uniform, vertexGroupStates)
    // The group index rides in the packed normal's fourth byte; a hidden
    // group folds its vertices to the origin.
    local.xyz *= vertexGroupStates[(int)(vin.attr_normal.w * 255.001)].x;
#endif
#if defined(FUNC_WATERCOEF)
#pragma vx2_use(attribute, attr_tangent)
#endif
#if FUNC_pipePosition == VERTEX_TRANSFORM_SKINNING || FUNC_pipePosition == VERTEX_TRANSFORM_REFRACTED_GLASS_SKINNING
#pragma vx2_use(uniform, viewProj)
#pragma vx2_use(attribute, attr_position1)
#pragma vx2_use(uniform, blendShapesCount)
#pragma vx2_use(uniform, blendShapes)
    // A blend shape's offsets come in the second stream; without one it
    // reads zero.
    if (blendShapesCount.x > 0.0) local.xyz += vin.attr_position1 * blendShapes[0].x;
    SkinMatrix();
    vs_position = mul(local, vs_skin);
    vs_clip = mul(vs_position, viewProj);
#elif FUNC_pipePosition == VERTEX_RAW
#pragma vx2_use(uniform, viewProj)
    vs_position = local;
    vs_clip = mul(local, viewProj);
#else
#pragma vx2_use(uniform, world)
#pragma vx2_use(uniform, viewProj)
    vs_position = mul(local, world);
#if FUNC_pipePosition == VERTEX_TRANSFORM_WATER
#pragma vx2_use(uniform, waterTable)
    // Four travelling waves from the per-frame water table; the amplitude
    // fades with the vertex's water coefficient.
    float amplitude = 1.0;
#if defined(FUNC_WATERCOEF)
    amplitude = vin.attr_tangent.w;
#endif
    float3 wave = 0;
    for (int k = 0; k < 4; ++k) {
        float4 w = waterTable[k * 8];
        float phase = dot(vs_position.xz, w.xy) * 0.05 + w.w;
        wave += float3(w.x * cos(phase), w.z * sin(phase), w.y * cos(phase)) * 0.25;
    }
    vs_position.xyz += wave * amplitude;
#elif FUNC_pipePosition == VERTEX_TRANSFORM_PLANT
#pragma vx2_use(uniform, wind_params)
#pragma vx2_use(attribute, attr_extra1)
    // Sway with the wind, more towards the tips (the extra colour's red).
    float sway = vin.attr_extra1.x * wind_params.y;
    vs_position.xz += float2(wind_params.z, wind_params.w) * sway * (1.0 + vs_position.y * 0.1);
#elif FUNC_pipePosition == VERTEX_FETCH_DISPLACEMENT
#pragma vx2_use(uniform, vertexFetch_sampler)
#pragma vx2_use(uniform, vtf_kHeight)
#pragma vx2_use(vs_local, *VERTEX_FETCH_UVSET)
    float height = tex2Dlod(vertexFetch_sampler, float4(VERTEX_FETCH_UVSET, 0, 0)).r;
    vs_position.xyz += vs_normal * height * vtf_kHeight.x;
#endif
    vs_clip = mul(vs_position, viewProj);
#endif
}

// ---- normals and tangents in world space
void ComputeFrame() {
#pragma vx2_use(attribute, attr_normal)
#pragma vx2_use(vs_local, vs_normal)
    float3 n = UnpackVector(vin.attr_normal);
#if FUNC_computeNormal == VERTEX_TRANSFORM_SKINNING
    SkinMatrix();
    vs_normal = normalize(mul(n, (float3x3)vs_skin));
#elif FUNC_pipePosition == VERTEX_RAW
    vs_normal = n;
#else
#pragma vx2_use(uniform, world)
    vs_normal = normalize(mul(n, (float3x3)world));
#endif
#if SURFACE_TYPE != SURFACE_SMOOTH || SURFACE_TYPE2 != SURFACE_SMOOTH || LIGHTING_STAGE == LIGHTING_ANISO || defined(VTF_NORMAL_UVSET)
#pragma vx2_use(attribute, attr_tangent)
#pragma vx2_use(vs_local, vs_tangent)
#pragma vx2_use(vs_local, vs_bitangent)
#pragma vx2_use(uniform, bitangentFlip)
    float3 t = UnpackVector(vin.attr_tangent);
#if FUNC_computeTangent == VERTEX_TRANSFORM_SKINNING
    vs_tangent = normalize(mul(t, (float3x3)vs_skin));
#elif FUNC_pipePosition == VERTEX_RAW
    vs_tangent = t;
#else
    vs_tangent = normalize(mul(t, (float3x3)world));
#endif
    vs_bitangent = cross(vs_normal, vs_tangent) * bitangentFlip.x;
#endif
}

// ---- texture coordinates: the four sets, animated ones scrolled
void ComputeUvSets() {
#if UVSET_COUNT >= 1 || defined(VERTEX_FETCH_UVSET)
#pragma vx2_use(attribute, uvSet01)
#pragma vx2_use(vs_local, vs_uvSet0)
#pragma vx2_use(vs_local, vs_uvSet1)
    vs_uvSet0 = vin.uvSet01.xy;
    vs_uvSet1 = vin.uvSet01.zw;
#endif
#if UVSET_COUNT >= 3
#pragma vx2_use(attribute, uvSet23)
#pragma vx2_use(vs_local, vs_uvSet2)
#pragma vx2_use(vs_local, vs_uvSet3)
    vs_uvSet2 = vin.uvSet23.xy;
    vs_uvSet3 = vin.uvSet23.zw;
#endif
#if FUNC_UVSET_0 == UVSET_ANIMATION
#pragma vx2_use(uniform, uvOffset0)
    vs_uvSet0 += uvOffset0.xy;
#endif
#if FUNC_UVSET_1 == UVSET_ANIMATION
#pragma vx2_use(uniform, uvOffset1)
    vs_uvSet1 += uvOffset1.xy;
#endif
#if FUNC_UVSET_2 == UVSET_ANIMATION
#pragma vx2_use(uniform, uvOffset2)
    vs_uvSet2 += uvOffset2.xy;
#endif
#if FUNC_UVSET_3 == UVSET_ANIMATION
#pragma vx2_use(uniform, uvOffset3)
    vs_uvSet3 += uvOffset3.xy;
#endif
}

// ---- fog: linear or exponential squared in the view distance, clamped
// fog_params: x start, y end, z end - start, w the exponential density
// (all 0 while fog is off). The visibility of a full fog; the fragment
// side scales the fog by the density byte in fog_color.a.
#if FOG_STAGE == FOG_VERTEX_CLAMP_EXPONENTIAL2
float VertexFog(float distance) {
#pragma vx2_use(uniform, fog_params)
    float d = max(distance - fog_params.x, 0.0);
    float ramp = fog_params.z > 0.0 ? d / fog_params.z : 0.0;
    float e = fog_params.w * d;
    float squared = 1.0 - exp2(-e * e);
    return 1.0 - saturate(max(ramp, squared));
}
#endif

#if defined(BUILD_VERTEX_SHADER)
VertexOutput vertexProgram(VertexInput input) {
    vin = input;
    vout = (VertexOutput)0;
#pragma vx2_use(varying, varying_position)
    ComputeUvSets();
#if !defined(RENDER_FOR_SHADOW) || LIGHTING_STAGE != DISABLE
    ComputeFrame();
#endif
    PipePosition();
    varying_position = vs_clip;
#if !defined(RENDER_FOR_SHADOW)
#pragma vx2_use(varying, varying_worldPos)
#pragma vx2_use(varying, varying_normal)
#pragma vx2_use(varying, varying_viewDir)
#pragma vx2_use(uniform, worldCamPos)
    varying_worldPos = vs_position.xyz;
    varying_normal = vs_normal;
    varying_viewDir = worldCamPos.xyz - vs_position.xyz;
#if SURFACE_TYPE != SURFACE_SMOOTH || SURFACE_TYPE2 != SURFACE_SMOOTH || LIGHTING_STAGE == LIGHTING_ANISO || defined(VTF_NORMAL_UVSET)
#pragma vx2_use(varying, varying_tangent)
#pragma vx2_use(varying, varying_bitangent)
    varying_tangent = vs_tangent;
    varying_bitangent = vs_bitangent;
#endif
#endif
#if UVSET_COUNT >= 1
#pragma vx2_use(varying, varying_uvSet0)
    varying_uvSet0 = vs_uvSet0;
#endif
#if UVSET_COUNT >= 2
#pragma vx2_use(varying, varying_uvSet1)
    varying_uvSet1 = vs_uvSet1;
#endif
#if UVSET_COUNT >= 3
#pragma vx2_use(varying, varying_uvSet2)
    varying_uvSet2 = vs_uvSet2;
#endif
#if UVSET_COUNT >= 4
#pragma vx2_use(varying, varying_uvSet3)
    varying_uvSet3 = vs_uvSet3;
#endif
#if defined(LAYER0_COLORSET)
#pragma vx2_use(attribute, attr_color0)
#pragma vx2_use(varying, varying_colorSet0)
    varying_colorSet0 = vin.attr_color0;
#endif
#if defined(LAYER1_COLORSET)
#pragma vx2_use(attribute, attr_color1)
#pragma vx2_use(varying, varying_colorSet1)
    varying_colorSet1 = vin.attr_color1;
#endif
#if REFRACTION_STAGE != DISABLE || defined(DAPPLE)
#pragma vx2_use(varying, varying_screenPos)
    varying_screenPos = vs_clip;
#endif
#if FOG_STAGE == FOG_VERTEX_CLAMP_EXPONENTIAL2
#pragma vx2_use(varying, varying_fog)
    varying_fog = VertexFog(vs_clip.w);
#endif
#if defined(DAPPLE)
#pragma vx2_use(varying, varying_dapple)
#pragma vx2_use(uniform, dappleLimit)
#pragma vx2_use(uniform, wind_params)
    // Light through leaves: a slow interference of two waves over the
    // ground, never darker than the limit.
    float dapple = sin(vs_position.x * 0.7 + wind_params.z * 8.0) * sin(vs_position.z * 0.9 - wind_params.z * 6.0);
    varying_dapple = lerp(dappleLimit.x, 1.0, saturate(dapple * 0.5 + 0.5));
#endif
#if MOTION_OUTPUT != 0
#pragma vx2_use(varying, varying_motion)
#pragma vx2_use(uniform, motion)
#if defined(HACK_MOTION_VECTOR_NULL)
    // Skinned geometry moves under its bones; its old position is not known.
    varying_motion = float4(vs_clip.xy, vs_clip.w, vs_clip.w);
#else
    float4 previous = mul(float4(vin.attr_position, 1.0), motion);
    varying_motion = float4(vs_clip.xy / vs_clip.w - previous.xy / previous.w, 1.0, 1.0);
#endif
#endif
#if defined(DEPTHRT_OUTPUT)
#pragma vx2_use(varying, varying_depth)
    varying_depth = vs_clip.zw;
#endif
    return vout;
}
#endif
#endif

// ===========================================================================
// Fragment stage
// ===========================================================================
#if defined(BUILD_PIXEL_SHADER)

// ---- normal maps: the two channels that survive compression, z rebuilt
float3 DecodeNormal(float4 texel) {
#if defined(SWIZZLE_NORMAL_MAPS)
    float2 xy = texel.ag * 2.0 - 1.0;
#else
    float2 xy = texel.rg * 2.0 - 1.0;
#endif
    return float3(xy, sqrt(saturate(1.0 - dot(xy, xy))));
}

#if SURFACE_TYPE != SURFACE_SMOOTH || SURFACE_TYPE2 != SURFACE_SMOOTH || defined(VTF_NORMAL_UVSET)
float3 TangentToWorld(float3 n) {
#pragma vx2_use(varying, varying_tangent)
#pragma vx2_use(varying, varying_bitangent)
#pragma vx2_use(varying, varying_normal)
    return normalize(n.x * varying_tangent + n.y * varying_bitangent + n.z * varying_normal);
}
#endif

// ---- the surface: the shading normal and the (parallax-shifted) uv
void ComputeSurface() {
#pragma vx2_use(fs_local, fs_normal)
#pragma vx2_use(fs_local, fs_viewDir)
#pragma vx2_use(fs_local, fs_surfaceUv)
#pragma vx2_use(varying, varying_normal)
#pragma vx2_use(varying, varying_viewDir)
    fs_viewDir = normalize(varying_viewDir);
    fs_normal = normalize(varying_normal);
#if SURFACE_TYPE == SURFACE_NORMAL_MAP || SURFACE_TYPE == SURFACE_PARALLAX_MAP
#pragma vx2_use(varying, *SURFACE_UVSET)
#pragma vx2_use(uniform, surface_sampler)
#pragma vx2_use(uniform, surface_params)
    fs_surfaceUv = SURFACE_UVSET;
#if SURFACE_TYPE == SURFACE_PARALLAX_MAP
#pragma vx2_use(varying, varying_tangent)
#pragma vx2_use(varying, varying_bitangent)
    // Height in the map's alpha (red when the map is swizzled): shift the
    // uv along the view direction as seen in the tangent plane.
    float3 eye = float3(dot(fs_viewDir, varying_tangent), dot(fs_viewDir, varying_bitangent),
                        dot(fs_viewDir, varying_normal));
#if defined(SWIZZLE_PARALLAX_MAPS)
    float height = tex2D(surface_sampler, fs_surfaceUv).r;
#else
    float height = tex2D(surface_sampler, fs_surfaceUv).a;
#endif
    fs_surfaceUv += eye.xy * (height * surface_params.z - surface_params.z * 0.5);
#endif
    float3 n = DecodeNormal(tex2D(surface_sampler, fs_surfaceUv));
    n.xy *= surface_params.x;
    fs_normal = TangentToWorld(n);
#endif
#if defined(VTF_NORMAL_UVSET)
#pragma vx2_use(varying, *VTF_NORMAL_UVSET)
#pragma vx2_use(uniform, vtfNormal_sampler)
#pragma vx2_use(uniform, vtf_kNormal)
    float3 wave = DecodeNormal(tex2D(vtfNormal_sampler, VTF_NORMAL_UVSET));
    wave.xy *= vtf_kNormal.x;
    fs_normal = normalize(fs_normal + TangentToWorld(wave) - normalize(varying_normal));
#endif
#if SURFACE_TYPE2 != SURFACE_SMOOTH
#pragma vx2_use(varying, *LAYER1_UVSET)
#pragma vx2_use(uniform, surface2_sampler)
#pragma vx2_use(uniform, surface_params2)
    // The second surface lies over the first by layer 1's coverage.
    float3 n2 = TangentToWorld(DecodeNormal(tex2D(surface2_sampler, LAYER1_UVSET)));
    fs_normal = normalize(lerp(fs_normal, n2, surface_params2.x));
#endif
}

// ---- texture layers: layer 0 is the base, 1 to 3 combine over it
float4 CombineLayer(float4 base, float4 layer, float opacity, int op) {
    float a = saturate(layer.a * opacity);
    if (op == 2) return float4(lerp(base.rgb, layer.rgb, a), base.a);                  // over
    if (op == 3) return float4(base.rgb + layer.rgb * a, base.a);                        // add
    if (op == 4) return float4(base.rgb - layer.rgb * a, base.a);                        // subtract
    if (op == 5) return float4(lerp(base.rgb, base.rgb * layer.rgb, a), base.a);         // multiply
    return base;
}

float4 ComputeLayers() {
    float4 c = float4(1, 1, 1, 1);
#if COMBINE_OP_0 == COMBINE_BASE
#pragma vx2_use(uniform, layer0_diffuse)
#if defined(LAYER0_UVSET)
#pragma vx2_use(uniform, layer0_sampler)
#pragma vx2_use(varying, *LAYER0_UVSET)
    c = tex2D(layer0_sampler, LAYER0_UVSET) * layer0_diffuse;
#else
    c = layer0_diffuse;
#endif
#endif
#if defined(LAYER0_COLORSET)
#pragma vx2_use(varying, varying_colorSet0)
    c *= varying_colorSet0 * float4(COLOR_FACTOR, COLOR_FACTOR, COLOR_FACTOR, 1.0);
#endif
#if COMBINE_OP_1 != DISABLE || COMBINE_OP_2 != DISABLE || COMBINE_OP_3 != DISABLE
#pragma vx2_use(uniform, layer_kOpacities)
#endif
#if COMBINE_OP_1 != DISABLE
#pragma vx2_use(uniform, layer1_diffuse)
    float4 l1 = layer1_diffuse;
#if defined(LAYER1_UVSET) && !defined(LAYER1_DIFFUSEENABLE)
#pragma vx2_use(uniform, layer1_sampler)
#pragma vx2_use(varying, *LAYER1_UVSET)
    l1 *= tex2D(layer1_sampler, LAYER1_UVSET);
#endif
#if defined(LAYER1_ALPHA)
#pragma vx2_use(varying, *LAYER1_COLORSET)
    l1.a *= LAYER1_COLORSET.r;
#endif
    c = CombineLayer(c, l1, layer_kOpacities.y, COMBINE_OP_1);
#endif
#if COMBINE_OP_2 != DISABLE
#pragma vx2_use(uniform, layer2_diffuse)
    float4 l2 = layer2_diffuse;
#if defined(LAYER2_UVSET) && !defined(LAYER2_DIFFUSEENABLE)
#pragma vx2_use(uniform, layer2_sampler)
#pragma vx2_use(varying, *LAYER2_UVSET)
    l2 *= tex2D(layer2_sampler, LAYER2_UVSET);
#endif
#if defined(LAYER2_ALPHA)
#pragma vx2_use(varying, *LAYER1_COLORSET)
    l2.a *= LAYER1_COLORSET.g;
#endif
    c = CombineLayer(c, l2, layer_kOpacities.z, COMBINE_OP_2);
#endif
#if COMBINE_OP_3 != DISABLE
#pragma vx2_use(uniform, layer3_diffuse)
    float4 l3 = layer3_diffuse;
#if defined(LAYER3_UVSET) && !defined(LAYER3_DIFFUSEENABLE)
#pragma vx2_use(uniform, layer3_sampler)
#pragma vx2_use(varying, *LAYER3_UVSET)
    l3 *= tex2D(layer3_sampler, LAYER3_UVSET);
#endif
#if defined(LAYER3_ALPHA)
#pragma vx2_use(varying, *LAYER1_COLORSET)
    l3.a *= LAYER1_COLORSET.b;
#endif
    c = CombineLayer(c, l3, layer_kOpacities.w, COMBINE_OP_3);
#endif
    return c;
}

// ---- reflectivity: how much specular and environment the surface shows
#if defined(REFLECTIVITY_STAGE) || defined(SPECULAR_UVSET) || defined(SPECULAR_SPECULARENABLE)
float3 Reflectivity() {
#pragma vx2_use(uniform, specular_specular)
    float3 r = specular_specular.rgb;
#if defined(SPECULAR_UVSET)
#pragma vx2_use(uniform, specular_sampler)
#pragma vx2_use(varying, *SPECULAR_UVSET)
    r *= tex2D(specular_sampler, SPECULAR_UVSET).rgb;
#endif
#if defined(REFLECTIVITY_STAGE2)
#pragma vx2_use(uniform, specular2_specular)
#if !defined(SPECULAR_SPECULARENABLE2)
#pragma vx2_use(uniform, specular2_sampler)
#pragma vx2_use(varying, *LAYER1_UVSET)
    r = lerp(r, specular2_specular.rgb * tex2D(specular2_sampler, LAYER1_UVSET).rgb, 0.5);
#else
    r = lerp(r, specular2_specular.rgb, 0.5);
#endif
#endif
    return r;
}
#endif

// ---- lights: three, directional (w 0) or point (w 1, range in colour w)
float3 LightDirection(float4 light, float3 position, out float attenuation) {
    float3 d = light.xyz - position * light.w;
    float len = max(length(d), 1e-4);
    attenuation = 1.0;
    return d / len;
}

float PointFade(float4 light, float4 colour, float3 position) {
    float d = length(light.xyz - position) * light.w;
    return saturate(1.0 - d / max(colour.w, 1e-3));
}

#if LIGHTING_STAGE != DISABLE
void AddLight(float4 lightPos, float4 lightCol) {
#pragma vx2_use(fs_local, fs_diffuseLight)
#pragma vx2_use(fs_local, fs_specularLight)
#pragma vx2_use(varying, varying_worldPos)
    float attenuation;
    float3 l = LightDirection(lightPos, varying_worldPos, attenuation);
    float fade = lightPos.w > 0.5 ? PointFade(lightPos, lightCol, varying_worldPos) : 1.0;
    float ndotl = dot(fs_normal, l);
    float3 colour = lightCol.rgb * fade;
#if LIGHTING_STAGE == LIGHTING_GOOCH
#pragma vx2_use(uniform, gooch_params)
    // Warm towards the light, cool away from it.
    float t = ndotl * 0.5 + 0.5;
    float3 warm = float3(0.4, 0.4, 0.0) + colour * gooch_params.x;
    float3 cool = float3(0.0, 0.0, 0.4) + colour * gooch_params.y;
    fs_diffuseLight += lerp(cool, warm, t) * 0.5;
#else
    fs_diffuseLight += colour * saturate(ndotl);
#endif
#if LIGHTING_STAGE == LIGHTING_PHONG || LIGHTING_STAGE == LIGHTING_ANISO || defined(SPECULAR_STAGE)
#pragma vx2_use(uniform, specular_params)
    float3 h = normalize(l + fs_viewDir);
#if LIGHTING_STAGE == LIGHTING_ANISO
#pragma vx2_use(varying, varying_tangent)
    // Highlights stretched along the tangent (hair, brushed metal).
    float3 t = normalize(varying_tangent);
#if defined(ANISO_FLIP)
    t = normalize(cross(fs_normal, t));
#endif
    float th = dot(t, h);
    float spec = pow(saturate(sqrt(saturate(1.0 - th * th))), specular_params.x);
#else
    float spec = pow(saturate(dot(fs_normal, h)), specular_params.x);
#endif
    fs_specularLight += colour * spec * specular_params.y * (ndotl > 0.0);
#endif
}
#endif

void ComputeLighting() {
#pragma vx2_use(fs_local, fs_diffuseLight)
#pragma vx2_use(fs_local, fs_specularLight)
    fs_diffuseLight = 0;
    fs_specularLight = 0;
#if LIGHTING_STAGE == DISABLE
    fs_diffuseLight = 1;
#else
#pragma vx2_use(uniform, sceneAmbientColor)
#pragma vx2_use(uniform, ambientColor)
#pragma vx2_use(uniform, lightColor0)
#pragma vx2_use(uniform, lightColor1)
#pragma vx2_use(uniform, lightColor2)
#pragma vx2_use(uniform, lightPosition0)
#pragma vx2_use(uniform, lightPosition1)
#pragma vx2_use(uniform, lightPosition2)
    fs_diffuseLight = sceneAmbientColor.rgb * ambientColor.rgb;
#if LIGHTING_STAGE == LIGHTING_ENVMAP
#pragma vx2_use(uniform, diffenvmap_samplerCube)
    // The surroundings' blurred light as seen along the normal.
    fs_diffuseLight += texCUBE(diffenvmap_samplerCube, fs_normal).rgb;
#endif
    AddLight(lightPosition0, lightColor0);
    AddLight(lightPosition1, lightColor1);
    AddLight(lightPosition2, lightColor2);
#endif
#if defined(PRELIGHT_FX)
#pragma vx2_use(varying, varying_colorSet0)
    // Prelit colours carry the baked light; the live lights add to them.
    fs_diffuseLight += varying_colorSet0.rgb * COLOR_FACTOR;
#endif
#if defined(PLAZO)
#pragma vx2_use(uniform, plazo_params)
    // Banded shading: light falls in steps.
    float level = dot(fs_diffuseLight, float3(0.3, 0.59, 0.11));
    float band = floor(level / max(plazo_params.w, 0.05) + 0.5) * plazo_params.w;
    fs_diffuseLight *= lerp(1.0, band / max(level, 1e-3), plazo_params.y) + plazo_params.x;
#endif
}

// ---- environment reflections
float3 EnvironmentColour() {
    float3 e = 0;
#if ENVMAP_STAGE == ENVMAP_CUBE
#pragma vx2_use(uniform, envmap_samplerCube)
#pragma vx2_use(uniform, envmap_params)
    float3 r = reflect(-fs_viewDir, fs_normal);
    e = texCUBE(envmap_samplerCube, r).rgb * envmap_params.x;
#elif ENVMAP_STAGE == ENVMAP_SPHERE
#pragma vx2_use(uniform, envmap_samplerSphere)
#pragma vx2_use(uniform, envmap_params)
#pragma vx2_use(uniform, view)
    float3 r = mul(reflect(-fs_viewDir, fs_normal), (float3x3)view);
    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));
    e = tex2D(envmap_samplerSphere, r.xy / max(m, 1e-3) + 0.5).rgb * envmap_params.x;
#elif ENVMAP_STAGE == PS2_SHINEMAP
#pragma vx2_use(uniform, ps2_shinemap_sampler)
#pragma vx2_use(uniform, envmap_params)
#pragma vx2_use(uniform, view)
    float3 vn = mul(fs_normal, (float3x3)view);
    e = tex2D(ps2_shinemap_sampler, vn.xy * float2(0.5, -0.5) + 0.5).rgb * envmap_params.x;
#endif
    return e;
}

// ---- refraction: the scene behind, bent by the normal
#if REFRACTION_STAGE != DISABLE
float3 Refraction() {
#pragma vx2_use(uniform, backBuffer_sampler)
#pragma vx2_use(uniform, refraction_kIndex)
#pragma vx2_use(uniform, refraction_color)
#pragma vx2_use(varying, varying_screenPos)
    float2 screen = varying_screenPos.xy / varying_screenPos.w * float2(0.5, -0.5) + 0.5;
    float2 bend = fs_normal.xz * refraction_kIndex.x;
#if REFRACTION_STAGE == REFRACTION_WATER
    bend *= 2.0;
#endif
    float3 behind = tex2D(backBuffer_sampler, screen + bend).rgb;
#if REFRACTION_STAGE == REFRACTION_GLASS
    behind *= refraction_color.rgb;
#else
    behind = lerp(behind, refraction_color.rgb, refraction_color.a);
#endif
    return behind;
}
#endif

#if defined(BUILD_PIXEL_SHADER)
FragmentOutput fragmentProgram(VertexOutput input) {
    vout = input;
    fout = (FragmentOutput)0;
#if defined(RENDER_FOR_SHADOW)
    // Depth for the shadow maps; textured casters cut their holes.
#if defined(LAYER0_UVSET)
#pragma vx2_use(uniform, layer0_sampler)
#pragma vx2_use(varying, *LAYER0_UVSET)
    clip(tex2D(layer0_sampler, LAYER0_UVSET).a - 0.5);
#endif
#if defined(DEPTHRT_OUTPUT)
#pragma vx2_use(varying, varying_depth)
    fout.color0 = varying_depth.x / varying_depth.y;
#endif
#else
#pragma vx2_use(fs_local, fs_colour)
    ComputeSurface();
    fs_colour = ComputeLayers();
    ComputeLighting();
    float3 colour = fs_colour.rgb * fs_diffuseLight;
#if defined(REFLECTIVITY_STAGE) || defined(SPECULAR_UVSET) || defined(SPECULAR_SPECULARENABLE)
#pragma vx2_use(fs_local, fs_reflectivity)
    fs_reflectivity = Reflectivity();
#endif
#pragma vx2_use(fs_local, fs_fresnel)
    fs_fresnel = 1.0;
#if defined(FRESNEL_STAGE)
#pragma vx2_use(uniform, specular_params)
    fs_fresnel = specular_params.z + (1.0 - specular_params.z) *
                 pow(1.0 - saturate(dot(fs_normal, fs_viewDir)), max(specular_params.w, 1.0));
#endif
#if defined(REFLECTIVITY_STAGE)
    colour += fs_specularLight * fs_reflectivity;
    colour += EnvironmentColour() * fs_reflectivity * fs_fresnel;
#else
    colour += fs_specularLight;
#if ENVMAP_STAGE != DISABLE
    colour += EnvironmentColour() * fs_fresnel;
#endif
#endif
#if defined(CAR_PAINT)
#pragma vx2_use(uniform, carpaint_params)
#pragma vx2_use(uniform, carpaint_tints)
    // Two-tone paint: the tint shifts with the view angle; flakes glint.
    float facing = saturate(dot(fs_normal, fs_viewDir));
    float3 tint = lerp(carpaint_tints[1].rgb, carpaint_tints[0].rgb, facing);
    tint = lerp(tint, carpaint_tints[2].rgb, pow(1.0 - facing, 4.0));
    colour = colour * tint * carpaint_params.x + fs_specularLight * carpaint_tints[3].rgb * carpaint_params.y;
#endif
#if REFRACTION_STAGE != DISABLE
    colour = lerp(Refraction(), colour, saturate(fs_colour.a * (2.0 - fs_fresnel)));
    fs_colour.a = 1.0;
#endif
#if defined(DAPPLE)
#pragma vx2_use(varying, varying_dapple)
    colour *= varying_dapple;
#endif
#if FOG_STAGE == FOG_VERTEX_CLAMP_EXPONENTIAL2
#pragma vx2_use(uniform, fog_color)
#pragma vx2_use(varying, varying_fog)
    // The density byte scales the fog: 128 (of 255) is the most there is.
    float fogAmount = (1.0 - varying_fog) * saturate(fog_color.a * (255.0 / 128.0));
    colour = lerp(colour, fog_color.rgb, fogAmount);
#endif
#pragma vx2_use(uniform, kTint)
    fout.color0 = float4(colour * kTint.rgb, fs_colour.a);
#if GLOW_OUTPUT != 0
#pragma vx2_use(uniform, incandescentGlow)
    float4 glow = float4(incandescentGlow.rgb * incandescentGlow.a * fs_colour.rgb, fs_colour.a);
#endif
#if NORMAL_OUTPUT != 0
#pragma vx2_use(uniform, view)
#if defined(NORMAL_OUTPUT_NOT_NULL)
    float3 viewNormal = mul(fs_normal, (float3x3)view);
#else
    float3 viewNormal = float3(0, 0, 1);
#endif
#if GLOW_OUTPUT != 0
    fout.color1 = float4(viewNormal * 0.5 + 0.5, dot(glow.rgb, float3(0.3, 0.59, 0.11)));
#else
    fout.color1 = float4(viewNormal * 0.5 + 0.5, 1.0);
#endif
#elif GLOW_OUTPUT != 0
    fout.color1 = glow;
#endif
#if MOTION_OUTPUT != 0 && RENDER_TARGET_COUNT > 2
#pragma vx2_use(varying, varying_motion)
    fout.color2 = float4(varying_motion.xy * 0.5 + 0.5, 0.0, 1.0);
#endif
#if defined(DEPTHRT_OUTPUT)
#pragma vx2_use(varying, varying_depth)
#if DEPTHRT_OUTPUT == 3 && RENDER_TARGET_COUNT > 3
    fout.color3 = varying_depth.x / varying_depth.y;
#elif RENDER_TARGET_COUNT > 2
    fout.color2 = varying_depth.x / varying_depth.y;
#endif
#endif
#endif
    return fout;
}
#endif
#endif

#if defined(BUILD_EFFECT) && defined(_SHADERBUILDER_EFFECT_TEXT)
technique Default {
    pass P0 {
        VertexShader = compile vs_3_0 vertexProgram();
        PixelShader = compile ps_3_0 fragmentProgram();
    }
}
#endif
