#pragma once
// Shared by the scene side's tests of fonts, text, drawing, time bars,
// screenshots and the dump: a headless device, a temporary data folder the
// file layer reads and writes, the texture table and the material pool, and
// a low arena for the memory cursors.
#include <stdlib.h>

#include <string>

#include <cstring>

#include "platform/os/osfile.h"
#include "testsupport/ddswriter.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontwriter.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxfile.h"

// A small font: the space and the digits at their own index, "A" glyph 1,
// "M" 2, "\u00e9" 3, "?" 63 (unless left out), a filler last; glyphs 8 texels
// apart on rows of 10 in a 64 x 64 texture, widths space 3, "0" 6, "1" 2,
// "A" 7, "M" 9, "?" 4, the others 5; lines of 10, baseline 8, spacing 1.
inline fontwriter::Font VxTestFont(bool withQuestion = true) {
    fontwriter::Font f;
    f.lineHeight = 10;
    f.baseline = 8;
    f.spaceWidth = 3;
    f.spacing = 1;
    f.glyphs.resize(64);
    for (u32 i = 0; i < 64; ++i) f.glyphs[i] = VxFontGlyph{(f32)(i % 8) * 8, (f32)(i / 8 % 6) * 10, 5};
    f.glyphs[32].width = 3;
    f.glyphs['0'].width = 6;
    f.glyphs['1'].width = 2;
    f.glyphs[1].width = 7;
    f.glyphs[2].width = 9;
    f.glyphs[63].width = 4;
    f.codes.push_back({' ', ' '});
    for (u16 c = '0'; c <= '9'; ++c) f.codes.push_back({c, c});
    if (withQuestion) f.codes.push_back({'?', 63});
    f.codes.push_back({'A', 1});
    f.codes.push_back({'M', 2});
    f.codes.push_back({0xE9, 3});
    f.codes.push_back({0xFFFF, 0xFFFF});
    return f;
}

// Its texture: 64 x 64 white texels.
inline testsupport::Bytes VxTestFontTexture() {
    testsupport::DdsOptions o;
    o.width = o.height = 64;
    o.argb = 0xFFFFFFFF;
    return testsupport::DdsImage(o);
}

// A packed image copied to the arena (at 32 bytes) and built there.
inline VxFont* VxTestFontFromImage(VxLowArena* arena, const testsupport::Bytes& image) {
    u8* at = (u8*)(((uintptr_t)arena->cursor + 31) & ~(uintptr_t)31);
    std::memcpy(at, image.data(), image.size());
    arena->cursor = at + image.size();
    return VxFontFromImage(at, (u32)image.size(), &arena->cursor, arena->End());
}

class VxSceneTest : public VxDeviceTest {
protected:
    void SetUp() override {
        VxDeviceTest::SetUp();
        char tmpl[] = "/tmp/vxsceneXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        VxFileInit();
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
        tables_.cursor = tables_.Base();
        VxTexInit(&tables_.cursor, 64, tables_.End());
        VxMaterialSystemInit(&tables_.cursor, 64, tables_.End());
        reports_.clear();
        ClearLog();
    }
    void TearDown() override {
        for (VxTexId id = 1; id <= (VxTexId)VxTexSlotCount(); ++id) {
            VxTexture* r = VxTexGetRecord(id);
            if (r && r->refs >= 0) VxTexDestroyDevice(r);
        }
        VxTexShutdown();
        VxMaterialSystemShutdown();
        VxFileSetDataPath("");
        std::string cmd = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(system(cmd.c_str()), 0);
        VxDeviceTest::TearDown();
    }
    // Writes a file below the data folder (rel with forward slashes).
    void Put(const std::string& rel, const testsupport::Bytes& bytes) {
        std::string path = dir_ + "/" + rel;
        OsDirCreateChain(path.substr(0, path.find_last_of('/')).c_str());
        ASSERT_TRUE(testsupport::WriteFileBytes(path, bytes));
        OsPathCacheFlush();
    }
    // The host path of a file below the data folder, found without regard
    // to case as the file layer names what it writes in its own case.
    std::string Host(const std::string& rel) {
        OsPathCacheFlush();
        char out[OS_PATH_MAX];
        return OsPathResolve((dir_ + "/" + rel).c_str(), out, sizeof out) ? std::string(out) : std::string();
    }
    testsupport::Bytes Get(const std::string& rel) { return testsupport::ReadFileBytes(Host(rel)); }
    bool Exists(const std::string& rel) { return OsFileExists(Host(rel).c_str()) == 1; }
    std::string dir_;
    VxLowArena tables_{128 * 1024};
};

// Drawing on top: a command stream, the render state, a default display
// list with the default 2D and 3D materials, and the primitives a walk of
// that list finds, or the device calls its drawing makes.
#include <vector>

#include "vx2api/vx3d/pc/vxbuiltin.h"
#include "vx2api/vx3d/pc/vxdlist_testkit.h"
#include "vx2api/vx3d/pc/vxdraw.h"
#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxmath/vxtrig.h"

class VxDrawTest : public VxSceneTest {
protected:
    void SetUp() override {
        VxSceneTest::SetUp();
        VxSineTableInit();
        draw_.cursor = draw_.Base();
        ASSERT_EQ(VxStreamInit(512 * 1024, &draw_.cursor, draw_.End()), 1);
        VxRenderStateInit();
        list_ = (VxTestBatch*)(((uintptr_t)draw_.cursor + 15) & ~(uintptr_t)15);
        draw_.cursor = (u8*)(list_ + 1);
        new (list_) VxTestBatch();
        list_->Build();
        plain2D_ = VxMaterialCreate(0, 1, 0);
        plain3D_ = VxMaterialCreate(0, 1, 0);
        VxRndrSetImmediateDefaults(plain2D_, plain3D_, &list_->batch);
        VxRndrSet2DCoordMode(0);
    }
    void TearDown() override {
        VxRndrSetImmediateDefaults(nullptr, nullptr, nullptr);
        VxStreamShutdown();
        VxBuiltinShutdown();
        VxSceneTest::TearDown();
    }
    // The primitives of the default list in the order they were recorded.
    std::vector<const VxGeomPrim*> Prims() {
        VxRecordingTable rec;
        VxRecordingTable::Calls().clear();
        VxDisplayListRun(list_->items, rec.Table());
        std::vector<const VxGeomPrim*> out;
        for (const VxWalkCall& c : VxRecordingTable::Calls())
            if (c.opcode == VX_OP_GEOMCALL2D || c.opcode == VX_OP_GEOMCALL) out.push_back((const VxGeomPrim*)c.data);
        return out;
    }
    // The vertices of a primitive.
    static std::vector<VxImmVertex> Vertices(const VxGeomPrim* p) {
        const VxImmVertex* v = VxGeomPrimVertices(p);
        return std::vector<VxImmVertex>(v, v + p->vertexCount);
    }
    // A screen vertex back in units of the 640 x 224 virtual screen.
    static f32 ScreenX(const VxImmVertex& v) { return (v.x + 1.0f) * 320.0f; }
    static f32 ScreenY(const VxImmVertex& v) { return (1.0f - v.y) * 112.0f; }
    // The device calls that drawing the default list makes with the normal
    // handler table and the built-in material sets (DrawPrimitiveUP only,
    // unless a prefix is given).
    std::vector<std::string> DrawLog(const char* prefix = "DrawPrimitiveUP") {
        VxBuiltinMaterialSetsInit();
        ClearLog();
        VxPcDev.device->BeginScene();
        VxRndrDrawHandlersReset();
        VxDisplayListRun(list_->items, VxRndrDListTable(VX_DLIST_MODE_NORMAL));
        VxPcDev.device->EndScene();
        return Log(prefix);
    }
    VxLowArena draw_{2 * 1024 * 1024};
    VxTestBatch* list_ = nullptr;
    VxMaterial* plain2D_ = nullptr;
    VxMaterial* plain3D_ = nullptr;
};
