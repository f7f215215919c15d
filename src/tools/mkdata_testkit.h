#pragma once
// The sample folder written by the tool to a folder of its own, made the
// data path, on the headless device with the scene rig's tables: the
// fixture of the tests that read the folder back through the game's readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "tools/mkdata.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/vxscene_testkit.h"
#include "vx2api/vxcore/vxfile.h"

class SampleFolderTest : public VxDeviceTest {
protected:
    // prefix names the folder under the test's temporary folder.
    explicit SampleFolderTest(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        VxDeviceTest::SetUp();
        dir_ = ::testing::TempDir() + prefix_ + std::to_string(getpid());
        std::filesystem::remove_all(dir_);
        mkdata::Options o;
        o.sourceData = BM_DATA_DIR;
        std::vector<mkdata::File> files;
        std::string why;
        ASSERT_EQ(mkdata::Build(o, &files, &why), 1) << why;
        ASSERT_EQ(mkdata::Write(dir_, files, &why), 1) << why;
        VxFileSetDataPath((dir_ + "/").c_str());
        OsPathCacheFlush();
        rig_ = new scenetest::SceneRig();
        reports_.clear();
    }
    void TearDown() override {
        delete rig_;
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        VxDeviceTest::TearDown();
    }
    std::string prefix_;
    std::string dir_;
    scenetest::SceneRig* rig_ = nullptr;
    VxLowArena arena_{8u << 20};
};
