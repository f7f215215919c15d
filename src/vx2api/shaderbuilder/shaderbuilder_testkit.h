#pragma once
// Shared by the shader builder's tests: a headless device behind the call
// layer, the shader library from the data folder, a builder in a block of
// the test's own, and the warnings it reports.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/vxcore/vxerror.h"

inline std::string ShaderTestLibrary() {
    std::ifstream in(std::string(BM_DATA_DIR) + "/shaders/vx2shaderlib.hlsl", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShaderDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        D3dSetBackend(D3D_BACKEND_HEADLESS);
        D3dHeadlessSetDesc(nullptr);
        d3d_ = D3d9Create(D3D_SDK_VERSION);
        D3dPresentParameters pp{};
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 32;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, &window_, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_),
                  D3D_OK);
        VxPcDev.device = device_;
        VxPcDev.d3d = d3d_;
        savedLevel_ = VxPcShaderLevel;
        VxPcShaderLevel = 4;
        ShaderUniformsReset();
        warnings_.clear();
        current_ = this;
        VxReportSetSink(Capture);
    }
    void TearDown() override {
        ShaderBuilderDestroy();
        VxReportSetSink(nullptr);
        current_ = nullptr;
        VxPcShaderLevel = savedLevel_;
        VxPcDev.device = nullptr;
        VxPcDev.d3d = nullptr;
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
        D3dSetBackend(D3D_BACKEND_DEFAULT);
    }
    // A builder over the given library text (the shipped one by default).
    ShaderBuilder* MakeBuilder(s32 level, const std::string& library = ShaderTestLibrary(), u32 restricted = 0) {
        VxPcShaderLevel = level;
        memory_.assign(ShaderBuilderMemorySize(), 0);
        u8* cursor = memory_.data();
        return ShaderBuilderCreateFromText(&cursor, memory_.data() + memory_.size(), library.data(),
                                           (s32)library.size(), level, restricted);
    }
    static void Capture(VxReportKind, const char* text) {
        if (current_) current_->warnings_.push_back(text);
    }
    bool Warned(const char* part) const {
        for (const std::string& w : warnings_)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    D3d9* d3d_ = nullptr;
    D3d9Device* device_ = nullptr;
    int window_ = 0;
    int savedLevel_ = 0;
    std::vector<u8> memory_;
    std::vector<std::string> warnings_;
    static inline ShaderDeviceTest* current_ = nullptr;
};

// A default attribute block as a new material has it.
inline VxMaterialAttributes ShaderTestAttributes() {
    VxMaterialAttributes a;
    memset(&a, 0, sizeof a);
    memset(a.scrollSlot, 0xFF, sizeof a.scrollSlot);
    a.features = VX_ATTR_DEFAULT_FEATURES;
    a.colour = VX_ATTR_DEFAULT_COLOUR;
    a.param36 = 1.0f;
    a.vertexFormat = VX_VF_DEFAULT | SHADER_VF_NORMAL | (1u << SHADER_VF_UV_SHIFT);
    return a;
}
