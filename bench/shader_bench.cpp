// The shader builder: a cache hit, preprocessing one material (both program
// texts from the shipped library) and compiling one material (both programs
// with the real compiler), on the headless device.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shadercompile.h"
#include "vx2api/shaderbuilder/shadermaterial.h"

namespace {

struct Fixture {
    // No real window exists: only this member's address is passed to CreateDevice as the window
    // handle.
    int window = 0;
    std::vector<u8> memory;
    ShaderBuilder* builder = nullptr;
    Fixture() {
        D3dSetBackend(D3D_BACKEND_HEADLESS);
        VxPcDev.d3d = D3d9Create(D3D_SDK_VERSION);
        D3dPresentParameters pp{};
        pp.backBufferWidth = 64;
        pp.backBufferHeight = 64;
        pp.backBufferFormat = D3DFMT_X8R8G8B8;
        pp.swapEffect = D3DSWAPEFFECT_DISCARD;
        pp.windowed = 1;
        VxPcDev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                  &VxPcDev.device);
        VxPcShaderLevel = 4;
        // Binary mode keeps the library's bytes as they are on disk, so the length passed on with
        // the text matches the file.
        std::ifstream in(std::string(BM_DATA_DIR) + "/shaders/vx2shaderlib.hlsl", std::ios::binary);
        std::string library((std::istreambuf_iterator<char>(in)), {});
        // The builder is created through a cursor into this block, bounded by its end, so the
        // vector must not be resized or freed while the builder is in use.
        memory.assign(ShaderBuilderMemorySize(), 0);
        u8* cursor = memory.data();
        builder = ShaderBuilderCreateFromText(&cursor, memory.data() + memory.size(), library.data(),
                                              (s32)library.size(), 4, 0);
    }
};

Fixture& Get() {
    // Built on the first call and then shared, so the setup cost falls outside the timed loops and
    // the device and builder are created once per process.
    static Fixture f;
    return f;
}

// A normal-mapped phong material with two layers, fog and a specular map.
VxMaterialAttributes Material() {
    VxMaterialAttributes a;
    // Attributes not set below stay zero, so each benchmark that calls this gets the same
    // material.
    memset(&a, 0, sizeof a);
    a.vertexFormat = VX_VF_DEFAULT | SHADER_VF_NORMAL | SHADER_VF_TANGENT | (2u << SHADER_VF_UV_SHIFT);
    a.features = SHADER_F_NORMAL_MAP | SHADER_F_PHONG | SHADER_F_LAYER1 | SHADER_F_FRESNEL;
    a.layerTexture[0] = 1;
    a.layerTexture[1] = 2;
    a.specularTexture = 3;
    ShaderAttrSetByte(&a, SHADER_ATTR_COMBINE + 1, SHADER_COMBINE_MULTIPLY);
    return a;
}

void BM_CacheHit(benchmark::State& state) {
    // Called for its setup: ShaderFindOrBuild takes no builder argument, so the fixture must exist
    // before it runs.
    Fixture& f = Get();
    VxMaterialAttributes a = Material();
    // The first lookup does any building before timing starts. Its reference is kept, so the
    // releases in the loop do not give back the last one.
    ShaderRecord* r = ShaderFindOrBuild(&a, nullptr);
    if (!r) state.SkipWithError("no record");
    for (auto _ : state) {
        ShaderRecord* hit = ShaderFindOrBuild(&a, nullptr);
        benchmark::DoNotOptimize(hit);
        // Gives back the reference taken by this pass, so the count does not grow with the
        // iterations; the figure covers lookup and release together.
        ShaderReleaseRef(hit);
    }
    (void)f;
}
BENCHMARK(BM_CacheHit);

void BM_PreprocessMaterial(benchmark::State& state) {
    Fixture& f = Get();
    VxMaterialAttributes a = Material();
    ShaderDesc d;
    // The description is built once outside the loop, which leaves only text generation in the
    // timing.
    ShaderDescBuild(&d, &a, nullptr, 0, 0);
    for (auto _ : state) {
        f.builder->preprocessor->Generate(&d, &f.builder->vertexText, &f.builder->fragmentText);
        benchmark::DoNotOptimize(f.builder->vertexText.data);
    }
    // Both texts are overwritten on every pass, so this is the size of one generated pair, not a
    // total over the iterations.
    state.counters["bytes"] = (double)(f.builder->vertexText.length + f.builder->fragmentText.length);
}
BENCHMARK(BM_PreprocessMaterial);

void BM_CompileMaterial(benchmark::State& state) {
    Fixture& f = Get();
    VxMaterialAttributes a = Material();
    ShaderDesc d;
    ShaderDescBuild(&d, &a, nullptr, 0, 0);
    // Generated once; every pass compiles these same two texts directly, without the lookup that
    // BM_CacheHit times.
    f.builder->preprocessor->Generate(&d, &f.builder->vertexText, &f.builder->fragmentText);
    ShaderRecord r;
    for (auto _ : state) {
        // The record is reused, so each pass clears it before compiling and releases its contents
        // afterwards; both steps are inside the measured time.
        memset(&r, 0, sizeof r);
        bool ok = ShaderCompile(&r, 1, 1, f.builder->vertexText.data, f.builder->vertexText.length,
                                f.builder->fragmentText.data, f.builder->fragmentText.length, 4);
        if (!ok) state.SkipWithError("compile failed");
        ShaderRecordRelease(&r);
    }
}
BENCHMARK(BM_CompileMaterial)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
