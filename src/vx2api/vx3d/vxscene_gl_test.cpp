// A written scene loaded onto the OpenGL device (SDL's offscreen driver,
// Mesa's software renderer) and drawn through its display: each object's
// quad covers its own part of the screen and nothing else is touched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxscene.h"
#include "vx2api/vx3d/vxscene_testkit.h"

namespace {

constexpr u32 kWidth = 320, kHeight = 240;
constexpr u32 kClear = 0xFF204060u;

// The example's objects and materials with texture coordinates and lit by
// their vertex colours: position, colour and one (u, v) a vertex.
struct UvVertex {
    f32 x, y, z;
    u32 colour;
    f32 u, v;
};

scenewriter::Scene Drawable() {
    scenewriter::Scene s = scenetest::Example();
    std::vector<UvVertex> v;
    const u32 colours[4] = {0xFFFFFFFFu, 0xFF00C040u, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        const f32 x0 = -2.0f + i, x1 = -1.2f + i;
        for (const UvVertex& q : {UvVertex{x0, -1, 5, colours[i], 0, 1}, UvVertex{x0, 1, 5, colours[i], 0, 0},
                                  UvVertex{x1, -1, 5, colours[i], 1, 1}, UvVertex{x1, 1, 5, colours[i], 1, 0}})
            v.push_back(q);
    }
    scenewriter::Bytes bytes(v.size() * sizeof(UvVertex));
    std::memcpy(bytes.data(), v.data(), bytes.size());
    s.vertexBuffers = {bytes};
    for (scenewriter::Object& o : s.objects) o.primitive.stride = sizeof(UvVertex);
    for (scenewriter::Material& m : s.materials)
        m.attributeWords = {{0, SHADER_F_PRELIT},
                            {offsetof(VxMaterialAttributes, vertexFormat), VX_VF_DEFAULT | 1u << SHADER_VF_UV_SHIFT}};
    return s;
}

TEST(SceneGl, AWrittenSceneDrawsItsObjectsWhereTheyStand) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    VxPcDevUseGl(g);
    VxReportCollector reports;
    {
        VxTestRenderer renderer(16u << 20);
        ASSERT_TRUE(renderer.Start({.library = std::string(BM_TESTDATA_DIR) + "/../data"})) << renderer.why;
        VxLowArena& arena = renderer.arena;
        scenetest::SceneRig rig;
        // Four quads side by side at depth 5 (x from -2 to 1, y from -1 to
        // 1), seen through a projection that maps x by 0.4 and y by 0.8.
        const scenewriter::Bytes file = scenewriter::WriteScene(Drawable());
        u8* const start = arena.cursor;
        VxScene* scene = VxSceneLoadMemory(file.data(), (u32)file.size(), &arena.cursor, arena.End());
        ASSERT_NE(scene, nullptr) << reports.First();
        ASSERT_NE(scene->display.Get(), nullptr);
        for (s32 i = 0; i < scene->materialCount; ++i)
            EXPECT_GT(scene->materials[i]->attributes.vertexProgram, 0) << "material " << i << " has no program";

        VuMtx projection = VxMtxIdentity;
        projection.m[0] = 0.4f;
        projection.m[5] = 0.8f;
        projection.m[10] = 0.1f;
        ASSERT_TRUE(scenetest::DrawWholeDisplay(scene, &projection, kWidth, kHeight, kClear));
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(gltest::ReadTarget(g.dev, &pixels));

        // Quad i spans x from -2 + i to -1.2 + i and y from -1 to 1: on
        // screen x * 0.4 and y * 0.8 of the half sizes from the centre.
        // (The colours follow the lighting state, which the world set-up
        // loads; here only where the quads stand is looked at.)
        auto px = [](f32 x) { return (s32)((x * 0.4f + 1.0f) * 0.5f * kWidth); };
        auto py = [](f32 y) { return (s32)((1.0f - y * 0.8f) * 0.5f * kHeight); };
        auto at = [&](s32 x, s32 y) { return pixels[(size_t)y * kWidth + (size_t)x]; };
        for (int i = 0; i < 4; ++i) {
            const s32 left = px(-2.0f + i), right = px(-1.2f + i), top = py(1.0f), bottom = py(-1.0f);
            int missing = 0;
            for (s32 y = top + 1; y < bottom - 1; y += 4)
                for (s32 x = left + 1; x < right - 1; ++x) missing += at(x, y) == kClear;
            EXPECT_EQ(missing, 0) << "quad " << i << " is not drawn over its whole rectangle";
            EXPECT_EQ(at(left - 2, kHeight / 2), kClear) << "left of quad " << i;
            EXPECT_EQ(at(right + 1, kHeight / 2), kClear) << "right of quad " << i;
            EXPECT_EQ(at((left + right) / 2, top - 2), kClear) << "above quad " << i;
            EXPECT_EQ(at((left + right) / 2, bottom + 1), kClear) << "below quad " << i;
        }
        size_t drawn = 0;
        for (uint32_t p : pixels) drawn += p != kClear;
        const size_t quad = (size_t)(px(-1.2f) - px(-2.0f)) * (size_t)(py(-1.0f) - py(1.0f));
        EXPECT_NEAR((double)drawn, 4.0 * (double)quad, 4.0 * (double)(py(-1.0f) - py(1.0f)) * 2);
        EXPECT_TRUE(reports.texts.empty()) << reports.texts[0];
        VxSceneFree(scene);
        arena.cursor = start;
    }
    VxPcDev = VxPcDevice{};
}

}  // namespace
