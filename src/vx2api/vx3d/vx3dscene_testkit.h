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
