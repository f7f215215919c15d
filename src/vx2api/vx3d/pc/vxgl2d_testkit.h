#pragma once
// Shared by the pixel tests of 2D drawing: the renderer as far as a 2D
// stage needs it (textures, materials, the command stream, render states,
// the shader builder over the program library, the built-in material sets
// and one display list that immediate primitives go to) on an OpenGL
// device, frames of that list as the frame draw would draw them, and the
// frame captured by the screenshot module; the renderer's parts come from
// vxrenderer_testkit.h. The test defines BM_DATA_DIR.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9gl_testkit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrenderer_testkit.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxscreenshot.h"
#include "vx2api/vxcore/vxfile.h"

class VxGl2DStage {
public:
    static constexpr u32 kArenaBytes = 8u << 20;
    // The depth each frame starts with, and the camera's projection: a
    // cleared depth below the one the projection gives 2D stands for a
    // picture already drawn in front of it, which 2D must still cover.
    f32 clearDepth = 1.0f;
    VuMtx view = VxMtxIdentity;
    VuMtx projection = VxMtxIdentity;

    // The renderer on the opened device g, with dir as the data folder.
    // Fails the test (and answers false) when a part cannot start.
    bool Start(gltest::GlDevice& g, const std::string& dir, u32 width, u32 height) {
        g_ = &g;
        width_ = width;
        height_ = height;
        dir_ = dir;
        VxPcDevUseGl(g);
        OsDirCreateChain(dir.c_str());
        VxFileInit();
        started_ = true;
        if (!renderer_.Start({.library = BM_DATA_DIR, .dataPath = dir, .textureSlots = 64})) {
            ADD_FAILURE() << renderer_.why;
            return false;
        }
        list = (VxTestBatch*)(((uintptr_t)arena.cursor + 15) & ~(uintptr_t)15);
        arena.cursor = (u8*)(list + 1);
        new (list) VxTestBatch();
        list->Build();
        VxRndrSetImmediateDefaults(VxMaterialCreate(0, 1, 0), VxMaterialCreate(0, 1, 0), &list->batch);
        VxRndrSet2DCoordMode(0);
        return true;
    }

    // One frame as the frame draw would draw a 2D stage: clear to black, the
    // camera (the identity unless a test gives another view or projection),
    // the list.
    void Frame() {
        D3dViewport vp{0, 0, width_, height_, 0.0f, 1.0f};
        g_->dev->SetViewport(&vp);
        g_->dev->BeginScene();
        g_->dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, clearDepth, 0);
        VxRndrDrawHandlersReset();
        const f32 tint[4] = {1, 1, 1, 1};  // the frame draw's starting tint
        VxRndrGetHooks()->loadTint(tint);
        VxRndrLoadCamera(&view, &projection);
        VxDisplayListRun(list->items, VxRndrDListTable(VX_DLIST_MODE_NORMAL));
        g_->dev->EndScene();
    }

    // Frames until the screenshot module has read every tile; the shot's
    // pixels (0xFFRRGGBB, top row first), empty on failure. The BMP is
    // "<name>0.bmp" in the data folder.
    std::vector<u32> Shot(const char* name) {
        std::vector<u32> pixels;
        const std::string file = dir_ + "/" + name + "0.bmp";
        char old[OS_PATH_MAX];
        OsPathCacheFlush();
        if (OsPathResolve(file.c_str(), old, sizeof old)) OsFileDelete(old);
        int calls = 0;
        do {
            Frame();
            ++calls;
        } while (VxScreenshot(name, 1.0f, 0, 0, 0, 0) && calls < 100);
        if (calls >= 100) return pixels;
        OsPathCacheFlush();
        char host[OS_PATH_MAX];
        if (!OsPathResolve(file.c_str(), host, sizeof host)) return pixels;
        const testsupport::Bytes bmp = testsupport::ReadFileBytes(host);
        if (bmp.size() != 54u + (size_t)width_ * 3 * height_) return pixels;
        pixels.resize((size_t)width_ * height_);
        for (u32 y = 0; y < height_; ++y)
            for (u32 x = 0; x < width_; ++x) {
                const u8* p = bmp.data() + 54 + (size_t)(height_ - 1 - y) * width_ * 3 + x * 3;
                pixels[(size_t)y * width_ + x] = 0xFF000000u | (u32)p[2] << 16 | (u32)p[1] << 8 | p[0];
            }
        return pixels;
    }

    ~VxGl2DStage() {
        if (started_) {
            VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
            VxFontShutdown();
            renderer_.Stop();
        }
        VxPcDev = VxPcDevice{};
    }

private:
    VxTestRenderer renderer_{kArenaBytes};  // before arena, which is its arena

public:
    VxLowArena& arena = renderer_.arena;
    VxTestBatch* list = nullptr;

private:
    gltest::GlDevice* g_ = nullptr;
    u32 width_ = 0, height_ = 0;
    std::string dir_;
    bool started_ = false;
};
