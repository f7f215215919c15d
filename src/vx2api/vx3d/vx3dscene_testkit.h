#pragma once
// Shared by the scene side's tests of fonts, text, drawing, time bars,
// screenshots and the dump: a headless device, a temporary data folder the
// file layer reads and writes, the texture table and the material pool, and
// a low arena for the memory cursors.
#include <stdlib.h>

#include <string>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxfile.h"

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
