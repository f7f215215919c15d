#pragma once
// Shared by the shader builder's tests: the renderer's headless device
// fixture, the shader library from the data folder, and a builder in a block
// of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vxcore/vxerror.h"

inline std::string ShaderTestLibrary() {
    std::ifstream in(std::string(BM_DATA_DIR) + "/shaders/vx2shaderlib.hlsl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The renderer's device fixture with the runtime uniforms reset and the
// builder destroyed after each test.
class ShaderDeviceTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        ShaderUniformsReset();
    }
    void TearDown() override {
        ShaderBuilderDestroy();
        VertexDeclarationReset();  // cached declarations hold the device: released before it
        VxDeviceTest::TearDown();
    }
    // A builder over the given library text (the shipped one by default).
    ShaderBuilder* MakeBuilder(s32 level, const std::string& library = ShaderTestLibrary(), u32 restricted = 0) {
        ShaderBuilderDestroy();
        VxPcShaderLevel = level;
        memory_.assign(ShaderBuilderMemorySize(), 0);
        u8* cursor = memory_.data();
        return ShaderBuilderCreateFromText(&cursor, memory_.data() + memory_.size(), library.data(),
                                           (s32)library.size(), level, restricted);
    }
    std::vector<u8> memory_;
};

// An attribute block as a new material has it, but lit (a new material's
// feature word is "prelit").
inline VxMaterialAttributes ShaderTestAttributes() {
    VxMaterialAttributes a;
    memset(&a, 0, sizeof a);
    memset(a.scrollSlot, 0xFF, sizeof a.scrollSlot);
    a.features = 0;
    a.colour = VX_ATTR_DEFAULT_COLOUR;
    a.param36 = 1.0f;
    a.vertexFormat = VX_VF_DEFAULT | SHADER_VF_NORMAL | (1u << SHADER_VF_UV_SHIFT);
    return a;
}
