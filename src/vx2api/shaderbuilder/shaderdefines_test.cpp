// Defines from materials: the symbols a request sets, by the rules of the
// material flags, the vertex format, the pass and the level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vx2api/shaderbuilder/shaderbuilder_testkit.h"

namespace {

// Runs the preprocessor's define rules on small hand-made attribute blocks and checks which
// symbols come out, with what value. Each test starts from ShaderTestAttributes, changes a few
// flags or bytes, and calls Defines, which describes the request and refills the table inside pp_.
// Value and Emitted then read that table by name, so they answer for the latest Defines call only.
// The later tests vary one input between calls, such as the level or a pass bit, to show which
// rule a symbol depends on.
class ShaderDefines : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        ShaderUniformsReset();
    }
    // The define table after the rules ran for a request.
    const ShaderDefineTable& Defines(VxMaterialAttributes* a, u32 pass, s32 level, u32 vendor = 0) {
        // Only the level varies here; the other limits stay fixed, so a changed result comes from
        // the block, pass, level or vendor.
        pp_.SetLevelAndLimits(level, 8, 2, 8, 8);
        pp_.vendorId = vendor;
        ShaderDesc d;
        ShaderDescBuild(&d, a, nullptr, pass, 0);
        // A test may call Defines several times on the same pp_. Emptying the table first keeps a
        // symbol of the earlier request from answering for the later one, which the checks for
        // "absent" rely on.
        pp_.table.defineCount = 0;
        pp_.table.defineStringsUsed = 0;
        pp_.GenerateDefines(&d);
        return pp_.table;
    }
    // The value of a define ("" without one), or "absent".
    std::string Value(const char* name) const {
        const ShaderDefine* d = ShaderDefineFind(&pp_.table, name);
        if (!d) return "absent";
        // A null value and an empty one both read as "", so "" proves that the define exists,
        // while a missing one reads "absent".
        return d->value ? d->value : "";
    }
    // False means either a missing define or one present with its emit flag clear; pair it with a
    // Value check to tell them apart.
    bool Emitted(const char* name) const {
        const ShaderDefine* d = ShaderDefineFind(&pp_.table, name);
        return d && d->emit;
    }
    ShaderPreprocessor pp_;
};

TEST_F(ShaderDefines, APlainMaterialIsSmoothLambertAndFogged) {
    VxMaterialAttributes a = ShaderTestAttributes();
    Defines(&a, 0, 2);
    EXPECT_EQ(Value("SURFACE_TYPE"), "SURFACE_SMOOTH");
    EXPECT_EQ(Value("LIGHTING_STAGE"), "LIGHTING_LAMBERT");
    EXPECT_EQ(Value("FOG_STAGE"), "FOG_VERTEX_CLAMP_EXPONENTIAL2");
    EXPECT_EQ(Value("UVSET_COUNT"), "0");
    EXPECT_EQ(Value("VERTEX_SHADER_VERSION"), "20");
    EXPECT_EQ(Value("COMBINE_OP_0"), "COMBINE_BASE");
    EXPECT_EQ(Value("LAYER0_DIFFUSEENABLE"), "");
    EXPECT_EQ(Value("RENDER_TARGET_COUNT"), "1");
    EXPECT_TRUE(Emitted("RENDER_TARGET_COUNT"));
    // The platform builder's factor replaces the generic one.
    EXPECT_EQ(Value("COLOR_FACTOR"), "2.0");
    // The Value check above shows that the define is in the table, so false here can only mean
    // that its emit flag is clear.
    EXPECT_FALSE(Emitted("SURFACE_TYPE"));
    for (const char* always : {"_WINPC", "PACKED_NORMAL", "SKIN_WORLD", "BUILD_VERTEX_SHADER", "HLSL_LANGUAGE"})
        EXPECT_EQ(Value(always), "") << always;
}

TEST_F(ShaderDefines, AShadowPassDrawsDepthOnly) {
    VxMaterialAttributes a = ShaderTestAttributes();
    // Both flags would change a colour pass; here the shadow pass must override them, leaving a
    // smooth surface and no lighting.
    a.features |= SHADER_F_PHONG | SHADER_F_NORMAL_MAP;
    Defines(&a, 1, 4);
    EXPECT_EQ(Value("RENDER_FOR_SHADOW"), "");
    EXPECT_EQ(Value("LIGHTING_STAGE"), "DISABLE");
    // Outputs are numbered from 0, so depth takes the single target counted below.
    EXPECT_EQ(Value("DEPTHRT_OUTPUT"), "0");
    EXPECT_EQ(Value("SURFACE_TYPE"), "SURFACE_SMOOTH");
    EXPECT_EQ(Value("FOG_STAGE"), "absent");
    EXPECT_EQ(Value("RENDER_TARGET_COUNT"), "1");
    // Layer 0 only when the block lets shadows use its texture.
    EXPECT_EQ(Value("COMBINE_OP_0"), "absent");
    a.lastWord = VX_ATTR_SHADOW_LAYER0;
    a.layerTexture[0] = 4;
    Defines(&a, 1, 4);
    EXPECT_EQ(Value("LAYER0_UVSET"), "varying_uvSet0");
}

TEST_F(ShaderDefines, LevelOneDropsReflectivityLayersAndFog) {
    VxMaterialAttributes a = ShaderTestAttributes();
    a.features |= SHADER_F_PHONG | SHADER_F_LAYER1 | SHADER_F_CUBE_ENVMAP;
    ShaderAttrSetByte(&a, SHADER_ATTR_COMBINE + 1, SHADER_COMBINE_ADD);
    Defines(&a, 0, 1);
    EXPECT_EQ(Value("REFLECTIVITY_STAGE"), "absent");
    EXPECT_EQ(Value("COMBINE_OP_1"), "absent");
    EXPECT_EQ(Value("FOG_STAGE"), "absent");
    // The block is unchanged, so whatever appears now was held back by level 1 alone.
    Defines(&a, 0, 3);
    EXPECT_EQ(Value("REFLECTIVITY_STAGE"), "");
    EXPECT_EQ(Value("COMBINE_OP_1"), "COMBINE_ADD");
    EXPECT_TRUE(Emitted("COMBINE_OP_1"));
    EXPECT_EQ(Value("ENVMAP_STAGE"), "ENVMAP_CUBE");
}

TEST_F(ShaderDefines, MapsMarkTheirUvSets) {
    VxMaterialAttributes a = ShaderTestAttributes();
    a.features |= SHADER_F_PHONG | SHADER_F_NORMAL_MAP;
    a.specularTexture = 9;
    // UV bytes count from 1 and the varyings from 0: 2 selects varying_uvSet1 and 3 selects
    // varying_uvSet2.
    ShaderAttrSetByte(&a, SHADER_ATTR_UV_SPECULAR, 2);
    ShaderAttrSetByte(&a, SHADER_ATTR_UV_SURFACE, 3);
    Defines(&a, 0, 4);
    EXPECT_EQ(Value("SPECULAR_UVSET"), "varying_uvSet1");
    EXPECT_EQ(Value("FUNC_UVSET_1"), "UVSET_ANIMATION");
    EXPECT_EQ(Value("SURFACE_UVSET"), "varying_uvSet2");
    EXPECT_EQ(Value("SURFACE_TYPE"), "SURFACE_NORMAL_MAP");
    // The count reaches up to the highest set in use, not the number of maps: two maps on sets 1
    // and 2 give 3, although set 0 has no function.
    EXPECT_EQ(Value("UVSET_COUNT"), "3");
    EXPECT_EQ(Value("FUNC_UVSET_0"), "absent");
}

TEST_F(ShaderDefines, TransformsAndOutputsByTable) {
    // Each row checks one define of one request. Neighbouring rows often differ in a single input
    // to pin a condition: vertex fetch displaces at level 4 with vendor 0x10DE, but not with
    // 0x1002, and its UV set is gone at level 3. Glass with indices is skinned until blend shapes
    // are added.
    struct Case {
        u32 features, format, pass;
        s32 level;
        u32 vendor;
        const char* name;
        const char* value;
    } cases[] = {
        {0, SHADER_VF_RAW, 0, 4, 0, "FUNC_pipePosition", "VERTEX_RAW"},
        {0, SHADER_VF_RAW, 0, 4, 0, "FOG_STAGE", "absent"},
        {SHADER_F_DAPPLE, SHADER_VF_RAW, 0, 4, 0, "DAPPLE", ""},
        {0, SHADER_VF_INDICES, 0, 4, 0, "FUNC_computeNormal", "VERTEX_TRANSFORM_SKINNING"},
        {SHADER_F_GLASS, SHADER_VF_INDICES, 0, 4, 0, "FUNC_pipePosition", "VERTEX_TRANSFORM_REFRACTED_GLASS_SKINNING"},
        {SHADER_F_GLASS, SHADER_VF_INDICES | SHADER_VF_BLEND_SHAPES, 0, 4, 0, "FUNC_pipePosition",
         "VERTEX_TRANSFORM_REFRACTED_GLASS"},
        {SHADER_F_WATER | SHADER_F_REFRACTION, 0, 0, 4, 0, "REFRACTION_STAGE", "REFRACTION_WATER"},
        {SHADER_F_WATER, 0, 1, 4, 0, "FUNC_pipePosition", "absent"},
        {SHADER_F_VERTEX_FETCH, 0, 0, 4, 0x10DE, "FUNC_pipePosition", "VERTEX_FETCH_DISPLACEMENT"},
        {SHADER_F_VERTEX_FETCH, 0, 0, 4, 0x1002, "FUNC_pipePosition", "absent"},
        {SHADER_F_VERTEX_FETCH, 0, 0, 3, 0x10DE, "VERTEX_FETCH_UVSET", "absent"},
        {SHADER_F_PRELIT, 0, 0, 4, 0, "LIGHTING_STAGE", "DISABLE"},
        {SHADER_F_PRELIT | SHADER_F_PRELIGHT_FX | SHADER_F_ANISO | SHADER_F_ANISO_FLIP, 0, 0, 4, 0, "ANISO_FLIP", ""},
        {SHADER_F_GOOCH | SHADER_F_PHONG, 0, 0, 4, 0, "LIGHTING_STAGE", "LIGHTING_GOOCH"},
        {SHADER_F_CUBE_ENVMAP | SHADER_F_SHINE_MAP, 0, 0, 4, 0, "ENVMAP_STAGE", "ENVMAP_SPHERE"},
        {SHADER_F_GLASS, 0, 0, 4, 0, "SPECULAR_STAGE", "SPECULAR_PHONG"},
        {SHADER_F_PLAZO | SHADER_F_SHINE_MAP, 0, 0, 4, 0, "ENVMAP_STAGE", "PS2_SHINEMAP"},
        {SHADER_F_GLOW, 0, 0, 4, 0, "RENDER_TARGET_COUNT", "2"},
        {SHADER_F_GLOW, 0, 0, 4, 0, "GLOW_OUTPUT", "1"},
        {0, 0, SHADER_PASS_NORMAL, 4, 0, "RENDER_TARGET_COUNT", "3"},
        {0, 0, SHADER_PASS_NORMAL, 4, 0, "NORMAL_OUTPUT_NOT_NULL", ""},
        {0, 0, SHADER_PASS_NORMAL | SHADER_PASS_MOTION, 4, 0, "DEPTHRT_OUTPUT", "3"},
        {0, SHADER_VF_INDICES, SHADER_PASS_MOTION, 4, 0, "HACK_MOTION_VECTOR_NULL", ""},
        {0, SHADER_VF_RAW, SHADER_PASS_NORMAL, 4, 0, "NORMAL_OUTPUT", "absent"},
        {0, SHADER_VF_WATER_COEF, 0, 4, 0, "FUNC_WATERCOEF", "WATERCOEF_AMPLITUDE"},
        {0, SHADER_VF_VERTEX_GROUPS, 0, 4, 0, "VERTEX_GROUP", ""},
    };
    for (const Case& c : cases) {
        // A fresh block for each row keeps one row's flags out of the next.
        VxMaterialAttributes a = ShaderTestAttributes();
        a.features |= c.features;
        a.vertexFormat |= c.format;
        Defines(&a, c.pass, c.level, c.vendor);
        EXPECT_EQ(Value(c.name), c.value) << c.name << " features " << std::hex << c.features << " format "
                                          << c.format << " pass " << c.pass << " level " << std::dec << c.level;
    }
}

TEST_F(ShaderDefines, LayersWithColourSetsAndTextures) {
    VxMaterialAttributes a = ShaderTestAttributes();
    a.features |= SHADER_F_LAYER1 | SHADER_F_LAYER2;
    a.vertexFormat |= 2u << SHADER_VF_COLOUR_SETS_SHIFT;
    a.layerTexture[2] = 6;
    // This offset starts at layer 1, so + 1 is layer 2's byte, whereas the combine bytes below are
    // indexed from layer 0. The 4 becomes varying_uvSet3.
    ShaderAttrSetByte(&a, SHADER_ATTR_UV_LAYER1 + 1, 4);
    ShaderAttrSetByte(&a, SHADER_ATTR_COMBINE + 1, SHADER_COMBINE_MULTIPLY);
    ShaderAttrSetByte(&a, SHADER_ATTR_COMBINE + 2, SHADER_COMBINE_ABSENT);  // on but absent
    Defines(&a, 0, 4);
    EXPECT_EQ(Value("COMBINE_OP_1"), "COMBINE_MULTIPLY");
    EXPECT_EQ(Value("LAYER1_ALPHA"), "");
    EXPECT_EQ(Value("LAYER1_COLORSET"), "varying_colorSet1");
    EXPECT_EQ(Value("LAYER1_DIFFUSEENABLE"), "");
    // The feature flag alone does not bring in a layer; its combine byte must name an operation
    // too.
    EXPECT_EQ(Value("COMBINE_OP_2"), "absent");
    ShaderAttrSetByte(&a, SHADER_ATTR_COMBINE + 2, SHADER_COMBINE_OVER);
    Defines(&a, 0, 4);
    EXPECT_EQ(Value("LAYER2_UVSET"), "varying_uvSet3");
    EXPECT_EQ(Value("LAYER2_ALPHA"), "");
    EXPECT_EQ(Value("UVSET_COUNT"), "4");
}

TEST_F(ShaderDefines, BakedConstantsAreTheUploadedValues) {
    VxMaterialAttributes a = ShaderTestAttributes();
    ShaderAttrSetWord(&a, SHADER_ATTR_LAYER_COLOUR, 0xFF0080FF);  // red 255, green 128, blue 0
    ShaderAttrSetFloat(&a, SHADER_ATTR_REFRACTION_INDEX, 1.5f);
    ShaderAttrSetFloat(&a, SHADER_ATTR_SURFACE_A, 2.0f);
    ShaderAttrSetFloat(&a, SHADER_ATTR_SURFACE_B, 10.0f);
    // The bake bit lies outside the pass kind mask, so this is still a colour pass.
    Defines(&a, SHADER_PASS_BAKE, 4);
    // The comparison is on text, so the six decimals matter: green is 128 / 255 = 0.501961.
    EXPECT_EQ(Value("layer0_diffuse"), "float4(1.000000,0.501961,0.000000,1.000000)");
    // Baking writes the converted constant, not the stored attribute: 1.5 gives 0.05, and the 10
    // set above does not show up as 10 in surface_params.
    EXPECT_EQ(Value("refraction_kIndex"), "0.050000");
    EXPECT_EQ(Value("surface_params"), "float4(2.000000,1.000000,0.350000,0.000000)");
    EXPECT_TRUE(Emitted("layer0_diffuse"));
    // Uniforms without the bake bit stay uniforms.
    EXPECT_EQ(Value("specular_params"), "absent");
    EXPECT_EQ(Value("bitangentFlip"), "absent");
    // The same block without the bake bit: the colour is no longer written as a define.
    Defines(&a, 0, 4);
    EXPECT_EQ(Value("layer0_diffuse"), "absent");
}

}  // namespace
