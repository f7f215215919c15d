// Walking a display list on the headless device: 20,000 items as a scene
// display holds them (groups of a material item and draw pairs of a
// transposed world matrix and an indexed strip, one pair in fifty switched
// off), run through the normal handler table with generated programs at
// shader level 4. The figure is items per second. The draws of a group
// share their buffers (a scene has few); a second list changes buffers at
// every draw; the device's call log is off (its text formatting is a test
// aid), and a last run shows the cost with it on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "vx2api/shaderbuilder/shaderbuilder.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr int kItems = 20000;
constexpr int kGroup = 100;      // a material item and 49 pairs, then one off pair's worth
constexpr int kMaterials = 4;

constexpr int kBuffers = 4;

struct Scene {
    VxDListItem* items[2];  // draws sharing their buffers, draws changing them
    int window;
};
Scene g_scene;

bool SetUp() {
    static int state = 0;
    if (state) return state == 1;
    state = 2;
    VxPcShaderLevel = 4;
    // The walk is measured on the headless device whatever the environment
    // names: the OpenGL one would time the driver.
    D3dSetBackend(D3D_BACKEND_HEADLESS);
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    VxPcDev.d3d = D3d9Create(D3D_SDK_VERSION);
    D3dPresentParameters pp{};
    pp.backBufferWidth = 640;
    pp.backBufferHeight = 480;
    pp.backBufferFormat = D3DFMT_X8R8G8B8;
    pp.swapEffect = D3DSWAPEFFECT_DISCARD;
    pp.windowed = 1;
    pp.enableAutoDepthStencil = 1;
    pp.autoDepthStencilFormat = D3DFMT_D24S8;
    if (!VxPcDev.d3d || VxPcDev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, &g_scene.window, D3DCREATE_MIXED_VERTEXPROCESSING,
                                                  &pp, &VxPcDev.device) != D3D_OK)
        return false;
    VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);

    std::ifstream in(std::string(BM_DATA_DIR) + "/shaders/vx2shaderlib.hlsl", std::ios::binary);
    static std::string library((std::istreambuf_iterator<char>(in)), {});
    static std::vector<u8> builder(ShaderBuilderMemorySize());
    u8* b = builder.data();
    if (!ShaderBuilderCreateFromText(&b, builder.data() + builder.size(), library.data(), (s32)library.size(), 4, 0))
        return false;
    u8* memory = (u8*)VxMemAlloc(8u << 20, "bench", __LINE__);
    u8* cursor = memory;
    u8* end = memory + (8u << 20);
    VxStreamInit(1u << 20, &cursor, end);
    VxRenderStateInit();
    VxMaterialSystemInit(&cursor, 16, end);

    // Four quads' buffers; a scene's draws share its few buffers.
    struct Vertex {
        f32 x, y, z;
        u32 colour;
    } v[4] = {{0, 0, 5, ~0u}, {0, 1, 5, ~0u}, {1, 0, 5, ~0u}, {1, 1, 5, ~0u}};
    const u16 idx[4] = {0, 1, 2, 3};
    D3d9VertexBuffer* vb[kBuffers] = {};
    D3d9IndexBuffer* ib[kBuffers] = {};
    for (int i = 0; i < kBuffers; ++i) {
        void* p = nullptr;
        d3dCreateVertexBuffer(sizeof v, 0, 0, D3DPOOL_MANAGED, &vb[i]);
        d3dLockBuffer(vb[i], 0, 0, &p, 0);
        std::memcpy(p, v, sizeof v);
        d3dUnlockBuffer(vb[i]);
        d3dCreateIndexBuffer(sizeof idx, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib[i]);
        d3dLockBuffer(ib[i], 0, 0, &p, 0);
        std::memcpy(p, idx, sizeof idx);
        d3dUnlockBuffer(ib[i]);
    }

    // A display's materials (each with its batch): world transform and fog,
    // four different programs.
    VxSceneDisplay* display = (VxSceneDisplay*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    cursor = (u8*)(display + 1);
    if (!VxSceneDisplayBuild(display, &cursor, end, 0, kMaterials, 0, 1)) return false;
    VxMaterial* materials[kMaterials];
    for (int i = 0; i < kMaterials; ++i) {
        materials[i] = display->batchMaterials[i];
        materials[i]->attributes.features = (i & 1 ? SHADER_F_PHONG : 0) | (i & 2 ? SHADER_F_FRESNEL : 0);
        ShaderAttrSetWord(&materials[i]->attributes, SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu);
        VxMaterialUpdate(materials[i]);
        if (materials[i]->attributes.vertexProgram <= 0) return false;
    }
    VxGeomPrim* prims = (VxGeomPrim*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    cursor = (u8*)(prims + kBuffers);
    for (int i = 0; i < kBuffers; ++i) {
        VxGeomPrim* prim = &prims[i];
        std::memset(prim, 0, sizeof *prim);
        prim->type = VX_PRIM_STRIP_A;
        prim->stride = sizeof(Vertex);
        prim->primCountLow = 2;
        prim->vertexCount = 4;
        prim->vertexBufferCount = 1;
        prim->vertexBuffer[0] = vb[i];
        prim->indexBuffer = ib[i];
    }
    VuMtx* world = (VuMtx*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
    *world = VxMtxIdentity;
    cursor = (u8*)(world + 1);

    // Two lists: draws of a group share their buffers, or every draw
    // changes them (the worst case for the walk).
    for (int list = 0; list < 2; ++list) {
        VxDListItem* it = (VxDListItem*)(((uintptr_t)cursor + 15) & ~(uintptr_t)15);
        cursor = (u8*)(it + kItems + 1);
        for (int g = 0; g < kItems / kGroup; ++g) {
            VxDListItem* group = it + g * kGroup;
            VxDListSetMaterial(&group[0], materials[g % kMaterials]);
            for (int k = 1; k + 1 < kGroup; k += 2) {
                const u8 kind = (k % 50 == 25) ? VX_DLIST_SKIP : VX_DLIST_CALL;  // switched off by visibility
                VxGeomPrim* prim = &prims[list ? (k / 2) % kBuffers : g % kBuffers];
                VxDListItemSet(&group[k], VX_OP_TRANSFORM_REF, kind, world);
                VxDListItemSet(&group[k + 1], VX_OP_GEOMCALL, kind, prim);
            }
            VxDListSetDummy(&group[kGroup - 1]);
        }
        VxDListItemSet(&it[kItems], VX_OP_TERMINATE, VX_DLIST_END, nullptr);
        g_scene.items[list] = it;
    }
    state = 1;
    return true;
}

void Walk(benchmark::State& state, int list, bool log) {
    if (!SetUp()) {
        state.SkipWithError("no device or no programs");
        return;
    }
    D3dHeadlessSetCallLog(VxPcDev.device, log);
    VxPcDev.device->BeginScene();
    for (auto _ : state) {
        VxDListRun(g_scene.items[list]);
        if (log) D3dHeadlessClearCallLog(VxPcDev.device);
    }
    VxPcDev.device->EndScene();
    state.SetItemsProcessed(state.iterations() * kItems);
    D3dHeadlessSetCallLog(VxPcDev.device, true);
}

void BM_WalkDisplayList(benchmark::State& state) { Walk(state, 0, false); }
void BM_WalkDisplayListEveryDrawNewBuffers(benchmark::State& state) { Walk(state, 1, false); }
void BM_WalkDisplayListLogged(benchmark::State& state) { Walk(state, 0, true); }

}  // namespace

BENCHMARK(BM_WalkDisplayList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkDisplayListEveryDrawNewBuffers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkDisplayListLogged)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
