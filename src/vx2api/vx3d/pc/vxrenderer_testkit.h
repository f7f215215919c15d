#pragma once
// Shared by the renderer's pixel tests: the OpenGL test device as the
// renderer's device, the renderer's drawing parts over the device in VxPcDev
// (device caps, shader level and uniforms, the shader builder over the
// program library, textures, materials, the command stream, render states
// and the built-in material sets), the reports raised meanwhile, and the
// built-in font started on a low arena. The GL device itself, with its
// conventions (LP_NUM_THREADS=0, no shader disk cache, the leak check
// before the driver's exit),
// comes from d3d9gl_testkit.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/osfile.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shaderuniforms.h"
#include "vx2api/shaderbuilder/vertexdecl.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

// The opened OpenGL test device as the renderer's device, its caps read.
inline void VxPcDevUseGl(const gltest::GlDevice& g) {
    VxPcDev = VxPcDevice{};
    VxPcDev.d3d = g.d3d;
    VxPcDev.device = g.dev;
    g.dev->GetDeviceCaps(&VxPcDev.caps);
}

// Reports raised while it lives, kept in texts instead of going to standard
// error.
class VxReportCollector {
public:
    VxReportCollector() {
        current_ = this;
        VxReportSetSink([](VxReportKind, const char* text) {
            if (current_) current_->texts.push_back(text);
        });
    }
    ~VxReportCollector() {
        VxReportSetSink(nullptr);
        current_ = nullptr;
    }
    VxReportCollector(const VxReportCollector&) = delete;
    VxReportCollector& operator=(const VxReportCollector&) = delete;
    // The first report, or "" when there was none.
    std::string First() const { return texts.empty() ? std::string() : texts[0]; }
    std::vector<std::string> texts;

private:
    static inline VxReportCollector* current_ = nullptr;
};

// Every texture slot's device texture released (they hold the device), then
// the slots.
inline void VxTestTexturesShutdown() {
    for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
        VxTexture* t = VxTexGetRecord(id);
        if (t && t->refs >= 0) VxTexDestroyDevice(t);
    }
    VxTexShutdown();
}

// The built-in font started afresh from the arena as the current font; null
// when it could not be.
inline VxFont* VxTestFontStart(VxLowArena& arena) {
    VxFontShutdown();
    VxFontPrintReset();
    VxFontInit(&arena.cursor, arena.End());
    return VxFontGetCurrent();
}

// What a test renderer starts with.
struct VxTestRendererOptions {
    std::string library{};   // the data folder holding shaders/vx2shaderlib.hlsl
    std::string dataPath{};  // when given, the folder the file layer reads (cleared at the end)
    u32 textureSlots = 0;  // when above 0, the texture slots (their device textures released at the end)
};

// The renderer's drawing parts on the device in VxPcDev (the OpenGL test
// device or a headless one), in the engine's start-up order, memory from
// its own low arena. Made after the device, torn down (Stop, or the
// destructor) before it; VxPcDev itself stays the caller's.
class VxTestRenderer {
public:
    static constexpr s32 kShaderLevel = 4;
    static constexpr u32 kMaterials = 64;
    static constexpr u32 kStreamBytes = 256 * 1024;

    explicit VxTestRenderer(u32 arenaBytes) : arena(arenaBytes) {}
    ~VxTestRenderer() { Stop(); }
    VxTestRenderer(const VxTestRenderer&) = delete;
    VxTestRenderer& operator=(const VxTestRenderer&) = delete;

    // False (with the reason in why) when a part could not start; what did
    // start is still torn down by Stop.
    bool Start(const VxTestRendererOptions& options) {
        options_ = options;
        started_ = true;
        if (!options.dataPath.empty()) {
            VxFileSetDataPath((options.dataPath + "/").c_str());
            OsPathCacheFlush();
        }
        VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);
        VxPcShaderLevel = kShaderLevel;
        ShaderUniformsReset();
        const std::string library = VxShaderLibraryText(options.library);
        if (library.empty()) return Fail("no shader library in " + options.library);
        builderMemory_.assign(ShaderBuilderMemorySize(), 0);
        u8* bc = builderMemory_.data();
        if (!ShaderBuilderCreateFromText(&bc, bc + builderMemory_.size(), library.data(), (s32)library.size(),
                                         kShaderLevel, 0))
            return Fail("no shader builder");
        if (options.textureSlots > 0) VxTexInit(&arena.cursor, options.textureSlots, arena.End());
        VxMaterialSystemInit(&arena.cursor, kMaterials, arena.End());
        if (VxStreamInit(kStreamBytes, &arena.cursor, arena.End()) != 1) return Fail("no command stream");
        VxRenderStateInit();
        VxBuiltinMaterialSetsInit();
        return true;
    }

    void Stop() {
        if (!started_) return;
        started_ = false;
        VxStreamShutdown();
        ShaderBuilderDestroy();
        VertexDeclarationReset();
        VxBuiltinShutdown();
        if (options_.textureSlots > 0) VxTestTexturesShutdown();
        VxMaterialSystemShutdown();
        if (!options_.dataPath.empty()) VxFileSetDataPath("");
    }

    VxLowArena arena;
    std::string why;

private:
    bool Fail(const std::string& what) {
        why = what;
        return false;
    }
    VxTestRendererOptions options_;
    std::vector<u8> builderMemory_;
    bool started_ = false;
};
