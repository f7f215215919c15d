// Particles drawn through the renderer onto the OpenGL device (SDL's
// offscreen driver, Mesa's software renderer): an emitter in front of the
// camera shows its red quads where it stands and nothing elsewhere, a
// second one beyond its draw radius shows nothing, and the pixels read back
// say so. With BM_PARTICLE_SHOT set to a file name, a PNG of the frame is
// written there to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gameapi/particle/particle_system_testkit.h"
#include "platform/d3d9/d3d9gl_testkit.h"
#include "testsupport/ddswriter.h"
#include "testsupport/pakwriter.h"
#include "testsupport/pngwriter.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxgl2d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr u32 kWidth = 320, kHeight = 240;

void Flat(VxParticlePoint* p, f32 v) {
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) p[i] = {(f32)i / (VX_PARTICLE_POINTS - 1), v};
}

// A type of opaque red quads 4 units across that live 10 s and do not move.
VxParticleType* RedType(s32 slot) {
    VxParticleType* t = VxParticleTypeStorage(slot);
    *t = *VxParticleTemplate();
    t->name[0] = 'R';
    t->name[1] = (char)('0' + slot);
    t->name[2] = 0;
    t->life = 10.0f;
    t->particlesPerSecond = 60;
    t->particleCount = 64;
    t->cutOffRadius = 0.0f;
    t->emitterVelocity = 0.0f;
    Flat(t->width, 4.0f * 4.0f * 2048.0f / 2.0f);
    Flat(t->height, 4.0f * 4.0f * 2048.0f / 2.0f);
    Flat(t->alpha, 255.0f);
    for (int i = 0; i < VX_PARTICLE_POINTS; ++i) t->colour[i] = {(f32)i / 7, 128, 0, 0, 0};
    VxParticleTypes[slot] = t;
    ++VxParticleTypeCount;
    return t;
}

TEST(ParticleDrawGl, EmittersInViewShowTheirParticlesWhereTheyStand) {
    VxLowDeviceObjects low;
    GL_DEVICE_OR_SKIP(g, kWidth, kHeight);
    char tmpl[] = "/tmp/bmparticleXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // The particle texture: white and opaque, so the quads take the curves' colour.
    testsupport::DdsOptions white;
    white.argb = 0xFFFFFFFFu;
    OsDirCreateChain((dir + "/misc").c_str());
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/misc/particle_PC.dds", testsupport::DdsImage(white)));
    {
        VxGl2DStage stage;
        ASSERT_TRUE(stage.Start(g, dir, kWidth, kHeight));
        VxSineTableInit();
        VxRndrViewportReset();
        VxRndrSetScreenSize(kWidth, kHeight);
        VxRndrResetSubWindow();
        VxViewport view{};
        view.width = VX_VIRTUAL_WIDTH;
        view.height = VX_VIRTUAL_HEIGHT;
        VxRndrSetViewport(&view);  // the whole screen
        VxCameraSystemInit();
        VxCamera camera;
        VxCameraSetDefaults(&camera);
        VxCameraSet(&camera);  // at the origin, looking along +z
        VxVertexRingSetPoolSize(VX_RING_VERTEX_SIZE * 4096);
        ASSERT_EQ(VxVertexRingInit(&stage.arena.cursor, stage.arena.End()), 1);

        VxParticleSystemReset();
        VxParticleRenderInit();
        u8* cursor = particletest::Memory();
        ASSERT_EQ(VxParticleSystemInit(&cursor, cursor + particletest::kMemoryBytes, "misc\\particle", 64, 4,
                                       VX_PARTICLE_MAX_EMITTERS, VX_PARTICLE_MAX_TYPES),
                  1);
        // The materials are dynamic: the dynamic-material display gives each
        // a list that binds it first; here the stage's list stands in for the
        // one of material 0, which the red type draws with.
        VxMaterial* material = VxParticleMaterial(0);
        ASSERT_NE(material, nullptr);
        material->batch = &stage.list->batch;
        VxDListItemSet(&stage.list->items[0], VX_OP_MTL, VX_DLIST_CALL, material);
        EXPECT_GT(VxParticleMaterial(0)->texture, 0);
        VxParticleSets[0].used = 1;
        RedType(1);
        VxParticleType* far = RedType(2);
        far->drawCutOffRadius = 20.0f;
        const VxVec listener = {0, 0, 0};
        VxParticleSetListener(&listener);
        VxParticleSetFrameTime(1.0f / 60.0f);
        u32 shown = VX_PARTICLE_NO_HANDLE, hidden = VX_PARTICLE_NO_HANDLE;
        const VxVec left = {-2.5f, 0.0f, 10.0f}, beyond = {5.0f, 0.0f, 25.0f};
        for (int i = 0; i < 3; ++i) {
            VxParticleEmitEx(&shown, 1, &left, nullptr, nullptr, 0);
            VxParticleEmitEx(&hidden, 2, &beyond, nullptr, nullptr, 0);
            VxParticleUpdate(0);
        }
        ASSERT_GT(particletest::SystemTest::Written(VxParticleEmitterGet(shown)), 0);

        // The frame: the particle pass fills the ring and the material's
        // list; the frame draw unlocks the ring and draws the list, whose
        // camera item brings the current camera's view and projection.
        VxVertexRingBeginFrame();
        VxParticleDraw(0, 0);
        EXPECT_EQ(VxRing.used, 3u * 6u);  // three particles of the one emitter in view, six vertices each
        VxVertexRingBeginFrame();          // the frame draw unlocks what was written
        D3dViewport vp{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        g.dev->SetViewport(&vp);
        g.dev->BeginScene();
        g.dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        VxRndrDrawHandlersReset();
        const f32 tint[4] = {1, 1, 1, 1};
        VxRndrGetHooks()->loadTint(tint);
        VxDisplayListRun(stage.list->items, VxRndrDListTable(VX_DLIST_MODE_NORMAL));
        g.dev->EndScene();

        std::vector<u32> pixels;
        ASSERT_TRUE(gltest::ReadTarget(g.dev, &pixels));
        // A world point's pixel through the camera's perspective.
        auto at = [&](f32 x, f32 y, f32 z) {
            const s32 px = (s32)((x / (z * VxCam.tanH) + 1.0f) * 0.5f * kWidth);
            const s32 py = (s32)((1.0f - y / (z * VxCam.tanV)) * 0.5f * kHeight);
            return pixels[(size_t)py * kWidth + (size_t)px];
        };
        auto red = [](u32 c) { return (s32)((c >> 16) & 0xFF); };
        auto blue = [](u32 c) { return (s32)(c & 0xFF); };
        for (f32 x : {-4.0f, -2.5f, -1.0f}) {  // across the quads
            const u32 c = at(x, 0.0f, 10.0f);
            EXPECT_GT(red(c), 0xC0) << x << " " << std::hex << c;
            EXPECT_LT(blue(c), 0x20) << x << " " << std::hex << c;
        }
        for (f32 x : {-5.0f, 0.0f, 2.5f}) EXPECT_EQ(red(at(x, 0.0f, 10.0f)), 0) << x;  // beside them
        EXPECT_EQ(red(at(-2.5f, 2.5f, 10.0f)), 0);
        EXPECT_EQ(red(at(5.0f, 0.0f, 25.0f)), 0);  // the one beyond its draw radius
        const char* keep = std::getenv("BM_PARTICLE_SHOT");
        if (keep && keep[0]) {
            EXPECT_TRUE(testsupport::PngWrite(keep, kWidth, kHeight, pixels));
        }
        VxParticleSetListener(nullptr);
        VxParticleSystemReset();
        VxVertexRingRelease();
        VxVertexRingSetPoolSize(VX_RING_DEFAULT_POOL_BYTES);
    }
    std::string rm = "rm -rf " + dir;
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

}  // namespace
