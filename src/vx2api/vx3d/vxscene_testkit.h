#pragma once
// Scenes for the tests, the fuzz seeds and the benchmark: a small example
// described for the writer (objects with materials, textures of every
// kind, specials, a spline, a texture animation), and the renderer state a
// scene needs to load on a bare device.
#include <cstring>
#include <string>
#include <vector>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "platform/d3d9/d3d9headless.h"
#include "testsupport/ddswriter.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxgscn_dlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscenewriter.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxmem.h"

namespace scenetest {

namespace sw = scenewriter;

// The vertices the example draws: position and colour (0xAARRGGBB).
struct Vertex {
    f32 x, y, z;
    u32 colour;
};

inline void Key(u8* key, const char* text) {
    std::memset(key, 0, VX_TEX_KEY_SIZE);
    std::memcpy(key, text, std::strlen(text) < VX_TEX_KEY_SIZE ? std::strlen(text) : VX_TEX_KEY_SIZE);
}

inline sw::Bytes VertexBytes(const std::vector<Vertex>& v) {
    sw::Bytes b(v.size() * sizeof(Vertex));
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

inline sw::Bytes IndexBytes(const std::vector<u16>& v) {
    sw::Bytes b(v.size() * 2);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

// A quad of two strip triangles at depth z from x0 to x1, y0 to y1.
inline void Quad(std::vector<Vertex>* v, f32 x0, f32 y0, f32 x1, f32 y1, f32 z, u32 colour) {
    for (const Vertex& q : {Vertex{x0, y0, z, colour}, Vertex{x0, y1, z, colour}, Vertex{x1, y0, z, colour},
                            Vertex{x1, y1, z, colour}})
        v->push_back(q);
}

// Four quads side by side in one vertex buffer, one strip index buffer:
// the objects use materials 0 to 3 (textured, plain, shared by a key that
// no texture carries, a second texture). Texture entries: 0 a plain 4 x 4
// texture with a key, 1 a cube map (six slots), 2 a reference-only entry,
// 3 an 8 x 8 DXT1 texture.
inline sw::Scene Example() {
    sw::Scene s;
    sw::Texture wall;
    wall.dds = testsupport::DdsImage({4, 4, 3, testsupport::DdsPixels::kArgb8888, 0xFFC04020u, false});
    Key(wall.key, "wall");
    sw::Texture sky;
    sky.dds = testsupport::DdsImage({4, 4, 1, testsupport::DdsPixels::kArgb8888, 0xFF2040C0u, true});
    sky.cube = true;
    sw::Texture shared;
    Key(shared.key, "nobody has it");
    shared.refs = -1;
    sw::Texture grass;
    grass.dds = testsupport::DdsImage({8, 8, 1, testsupport::DdsPixels::kDxt1, 0xFF20C040u, false});
    s.textures = {wall, sky, shared, grass};

    std::vector<Vertex> v;
    const u32 colours[4] = {0xFF802000u, 0xFF008040u, 0xFF404080u, 0xFF808000u};
    for (int i = 0; i < 4; ++i) Quad(&v, -2.0f + i, -1.0f, -1.2f + i, 1.0f, 5.0f, colours[i]);
    s.vertexBuffers = {VertexBytes(v)};
    s.indexBuffers = {IndexBytes({0, 1, 2, 3})};

    const s32 refs[4] = {0, VX_SCENE_TEX_NONE, VX_TEX_SHARED | 2, 3};
    for (int i = 0; i < 4; ++i) {
        sw::Material m;
        m.texture = refs[i];
        m.klass = i == 3 ? 2 : 0;
        s.materials.push_back(m);
        sw::Object o;
        o.name = "object" + std::to_string(i);
        o.material = (u32)i;
        o.primitive = {0, 0, sizeof(Vertex), (u32)(4 * i), 4, 0, 2};
        o.boxMin = {-2.0f + i, -1.0f, 5.0f};
        o.boxMax = {-1.2f + i, 1.0f, 5.0f};
        s.objects.push_back(o);
    }
    s.specials = {{"door", 1, VxMtxIdentity, VX_SPECIAL_ENABLED}, {"marker", -1, VxMtxIdentity, 0}};
    s.splines = {{"path", {{0, 0, 0}, {1, 0, 2}, {3, 1, 4}}}};
    s.texAnims = {{"flicker", 0, {0, 3, 0}}};
    return s;
}

// The scene's first object drawn count times, each from four vertices of
// its own in one vertex buffer of at least vertexBytes: a scene with as
// many records as a level's, in the order the writer lays them out.
inline sw::Scene ManyObjects(sw::Scene s, u32 count, u32 vertexBytes = 0) {
    const size_t least = (size_t)count * 4 * sizeof(Vertex);
    std::vector<Vertex> v((vertexBytes > least ? vertexBytes : least) / sizeof(Vertex));
    for (size_t i = 0; i < v.size(); ++i) v[i] = {(f32)(i % 97), (f32)(i % 89), 5.0f, 0xFF808080u};
    s.vertexBuffers = {VertexBytes(v)};
    const sw::Object base = s.objects[0];
    s.objects.clear();
    for (u32 i = 0; i < count; ++i) {
        sw::Object o = base;
        o.name = "object" + std::to_string(i);
        o.material = i % (u32)s.materials.size();
        o.primitive.baseVertex = 4 * i;
        s.objects.push_back(o);
    }
    return s;
}

// A bare headless device in VxPcDev of the given back-buffer size, its
// objects in low memory, without the PC start-up (the fuzzer, the
// benchmark). False when none could be made.
inline bool HeadlessDeviceOpen(u32 width, u32 height) {
    static int window = 0;
    VxPcDev = VxPcDevice{};
    VxPcShaderLevel = 4;
    D3dSetBackend(D3D_BACKEND_HEADLESS);
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    D3dHeadlessSetDesc(nullptr);
    VxPcDev.d3d = D3d9Create(D3D_SDK_VERSION);
    D3dPresentParameters pp{};
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    pp.backBufferFormat = D3DFMT_X8R8G8B8;
    pp.swapEffect = D3DSWAPEFFECT_DISCARD;
    pp.windowed = 1;
    if (!VxPcDev.d3d ||
        VxPcDev.d3d->CreateDevice(0, D3DDEVTYPE_HAL, &window, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &VxPcDev.device) !=
            D3D_OK)
        return false;
    VxPcDev.device->GetDeviceCaps(&VxPcDev.caps);
    return true;
}

inline void HeadlessDeviceClose() {
    d3dRelease(&VxPcDev.device);
    d3dRelease(&VxPcDev.d3d);
    VxPcDev = VxPcDevice{};
}

// The renderer parts a scene load reaches, on the device in VxPcDev: the
// texture slots, the display-list lock and the display-scene registry.
class SceneRig {
public:
    explicit SceneRig(u32 textureSlots = 64) : memory_((u8*)VxMemAlloc(kMemory, "scenetest", __LINE__)) {
        u8* c = memory_;
        // As the PC start-up has it: the cube maps come through the file layer.
        const d3dFileHooks files{VxFileSize, VxFileLoad};
        d3dSetFileHooks(&files);
        VxTexInit(&c, textureSlots, memory_ + kMemory);
        VxRndrInitLists(nullptr, nullptr);
        if (!d3dLockId()) d3dLockCreate();
        VxDisplayShutdown();
        VxDisplayRegisterHooks();
        VxDisplayScenesInit(nullptr, nullptr);
        // The game's start-up does this once; scene loading registers the
        // texture animations on its nodes.
        VxTexAnimReset();
    }
    ~SceneRig() {
        VxSceneDevicePartShutdown();
        VxDisplayShutdown();
        VxTexShutdown();
        d3dSetFileHooks(nullptr);
        VxMemFree(memory_, "scenetest", __LINE__);
    }
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

private:
    static constexpr u32 kMemory = 64 * 1024;
    u8* memory_;
};

// Draws one frame of a loaded scene's display on the device in VxPcDev:
// the whole target cleared to clear, an identity view and the given
// projection, and every batch let in as the per-frame fix-up does for a
// display whose every batch is in view. False when no stage could be taken.
inline bool DrawWholeDisplay(VxScene* scene, const VuMtx* projection, u32 width, u32 height, u32 clear) {
    D3d9Device* dev = VxPcDev.device;
    D3dViewport vp{0, 0, width, height, 0.0f, 1.0f};
    dev->SetViewport(&vp);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    VxRndrDrawHandlersReset();
    const f32 tint[4] = {1, 1, 1, 1};
    VxRndrGetHooks()->loadTint(tint);
    VxRndrLoadCamera(&VxMtxIdentity, projection);
    VxDisplayFrameFlip();
    // Each batch's head lets the walk into the batch.
    VxSceneDisplay* d = scene->display;
    for (s32 b = 0; b < d->batchCount; ++b) d->batches[b]->head->kind = VX_DLIST_CALL;
    d->flags |= VX_DISPLAY_CLIPPED;
    const s32 stage = VxDisplayStageSnapshot();
    if (stage < 0) {
        dev->EndScene();
        return false;
    }
    VxDisplayScenesRun(stage);
    dev->EndScene();
    return true;
}

}  // namespace scenetest
