// A scene written by the scene writer, loaded, and drawn through the
// renderer's scene path (world set-up, display clip, fix-up, display
// scenes) onto the OpenGL device from two cameras: the objects each camera
// should see are on screen where the camera puts them, and the others are
// not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/shaderbuilder/shaderdraw_testkit.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxvisscenes_testkit.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

namespace sw = scenewriter;

constexpr int kSize = 64;

struct Thing {
    const char* name;
    VxVec at;
    f32 half;
    u32 colour;   // as the vertices give it
    u32 seen;     // as it comes out (the library doubles colours)
};
const Thing kThings[] = {
    {"red", {-1.5f, 0, 6}, 0.6f, 0xFF800000u, 0xFFFF0000u},
    {"green", {1.5f, 0, 6}, 0.6f, 0xFF008000u, 0xFF00FF00u},
    {"blue", {0, 0, 10}, 1.0f, 0xFF000080u, 0xFF0000FFu},
};

// Three squares facing the camera's start, one material each; a box tree
// over them.
sw::Scene Squares() {
    sw::Scene s;
    std::vector<scenetest::Vertex> v;
    for (const Thing& t : kThings) scenetest::Quad(&v, -t.half, -t.half, t.half, t.half, 0.0f, t.colour);
    s.vertexBuffers = {scenetest::VertexBytes(v)};
    s.indexBuffers = {scenetest::IndexBytes({0, 1, 2, 3})};
    for (u32 i = 0; i < 3; ++i) {
        s.materials.push_back(sw::Material{});
        sw::Object o;
        o.name = kThings[i].name;
        o.material = i;
        o.primitive = {0, 0, sizeof(scenetest::Vertex), 4 * i, 4, 0, 2};
        o.matrix.m[12] = kThings[i].at.x, o.matrix.m[13] = kThings[i].at.y, o.matrix.m[14] = kThings[i].at.z;
        const f32 h = kThings[i].half;
        o.boxMin = {kThings[i].at.x - h, kThings[i].at.y - h, kThings[i].at.z - 0.05f};
        o.boxMax = {kThings[i].at.x + h, kThings[i].at.y + h, kThings[i].at.z + 0.05f};
        s.objects.push_back(o);
    }
    return s;
}

// Where a world point lands on the target, in pixels from the top left;
// false behind the camera or off the target.
bool Project(const VxVec& p, int* x, int* y) {
    const VuMtx& m = VxCam.viewProj;
    const f32 cx = p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12];
    const f32 cy = p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13];
    const f32 cw = p.x * m.m[3] + p.y * m.m[7] + p.z * m.m[11] + m.m[15];
    if (cw <= 0.0f) return false;
    *x = (int)((cx / cw + 1.0f) * 0.5f * kSize);
    *y = (int)((1.0f - cy / cw) * 0.5f * kSize);
    return *x >= 0 && *x < kSize && *y >= 0 && *y < kSize;
}

TEST(SceneDrawGl, AWrittenSceneFromTwoCameras) {
    D3dSetObjectMemory(VxLowHeapAlloc, VxLowHeapFree);
    GL_DEVICE_OR_SKIP(gl, kSize, kSize);
    VxPcDevUseGl(gl);
    {
        VxRenderRig rig;
        ASSERT_TRUE(rig.Start(4, kSize, kSize)) << rig.why;
        VxLowArena& mem = rig.Memory();
        VxTexInit(&mem.cursor, 16, mem.End());
        VxSetPortalVisibility(1);
        VxBoxTreeResetPlanes();
        VxBoxTreeSetCulling(1);
        const sw::Bytes file = sw::WriteScene(Squares());
        VxScene* s = VxSceneLoadMemory(file.data(), (u32)file.size(), &mem.cursor, mem.End());
        ASSERT_NE(s, nullptr);
        for (s32 i = 0; i < s->materialCount; ++i) {
            // Layer 0 in white, so the vertex colours show as they are.
            ShaderAttrSetWord(&s->materials[i]->attributes, SHADER_ATTR_LAYER_COLOUR, 0xFFFFFFFFu);
            VxMaterialUpdate(s->materials[i]);
        }
        struct View {
            const char* what;
            VxVec eye, target;
            std::vector<int> shown;  // which things the camera keeps
        };
        const View views[] = {
            {"from the start", {0, 0, 0}, {0, 0, 1}, {0, 1, 2}},
            {"nearer, turned right", {0, 0, 3}, {2, 0, 10}, {1, 2}},  // red out of view on the left
        };
        for (const View& v : views) {
            VxCamera camera;
            VxCameraSetDefaults(&camera);
            camera.matrix = vistest::LookAt(v.eye, v.target);
            std::vector<u32> pixels;
            // A few frames, each ended as the engine ends it (the frame
            // counter enters the camera's key): the first frame after the
            // load runs every entry, and the camera reaches the device in
            // a frame's chunks, after the first batch's static items.
            for (int frame = 0; frame < 3; ++frame) {
                ++VxSys.frameCounter;
                VxStreamFlip();
                VxClipSetsReset();
                VxDisplayFrameFlip();
                VxCameraSet(&camera);
                VxSceneInstanceDraw(s);
                VxDisplayFixup();
                VxRenderStageReset(1);
                const s32 stage = VxDisplayStageSnapshot();
                ASSERT_GE(stage, 0);
                VxPcDev.device->BeginScene();
                d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
                VxDisplayScenesRun(stage);
                VxPcDev.device->EndScene();
            }
            ASSERT_TRUE(gltest::ReadTarget(gl.dev, &pixels));
            ASSERT_EQ(pixels.size(), (size_t)kSize * kSize);
            auto at = [&](int x, int y) { return pixels[(size_t)y * kSize + x] | 0xFF000000u; };
            // The clip kept the things in view and dropped the others.
            const VxSceneDisplay* d = s->display.Get();
            for (int i = 0; i < 3; ++i) {
                const bool kept = (d->codes[VxSceneDisplayBuffer(d)][0] >> (2 * i)) & 3;
                const bool want = std::find(v.shown.begin(), v.shown.end(), i) != v.shown.end();
                EXPECT_EQ(kept, want) << v.what << ": " << kThings[i].name;
            }
            // Each thing the camera keeps shows its colour at its centre.
            for (int i : v.shown) {
                int x, y;
                ASSERT_TRUE(Project(kThings[i].at, &x, &y)) << v.what << ": " << kThings[i].name;
                char seen[16];
                std::snprintf(seen, sizeof seen, "%08X", at(x, y));
                EXPECT_TRUE(gltest::Near(at(x, y), kThings[i].seen, 3))
                    << v.what << ": " << kThings[i].name << " at " << x << "," << y << " reads " << seen;
            }
            // The background stays clear: a corner, and a point just above
            // the nearest square.
            EXPECT_TRUE(gltest::Near(at(1, 1), 0xFF000000u, 3)) << v.what;
            int x, y;
            const Thing& t = kThings[v.shown[0]];
            ASSERT_TRUE(Project({t.at.x, t.at.y + t.half + 0.4f, t.at.z}, &x, &y));
            EXPECT_TRUE(gltest::Near(at(x, y), 0xFF000000u, 3)) << v.what << " above " << t.name;
        }
        VxSceneFree(s);
        VxTexShutdown();
        VxSys.frameCounter = 0;
    }
    VxPcDev = VxPcDevice{};
}

}  // namespace
