#pragma once
// Shared by the real-time lights' tests: a fixture with captured reports, a
// data folder of its own, a low arena for the sets, and light builders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gameapi/rtl/rtldynamic.h"
#include "gameapi/rtl/rtlhooks.h"
#include "gameapi/rtl/rtllightset.h"
#include "gameapi/rtl/rtlsearch.h"
#include "gameapi/rtl/rtlwriter.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// A light in use of a type at a point, steady, with no links.
inline RtlLight RtlTestLight(u8 type, VxVec position, f32 radius, f32 falloffStart = 0.0f,
                             VxVec colour = {1.0f, 1.0f, 1.0f}) {
    RtlLight l;
    std::memset(&l, 0, sizeof l);
    l.type = type;
    l.position = position;
    l.radius = radius;
    l.falloffStart = falloffStart;
    l.colour = colour;
    l.currentColour = colour;
    l.lowColour = {0.5f, 0.5f, 0.5f};
    l.direction = {0.0f, 0.0f, 1.0f};
    l.multiplier = 1.0f;
    l.firstAlternate = RTL_NO_LINK;
    l.parent = RTL_NO_LINK;
    return l;
}

// A cleared set image with every link empty, for tests to fill.
inline RtlLightSet* RtlTestSet() {
    static RtlLightSet set;
    std::memset(&set, 0, sizeof set);
    set.version = RTL_VERSION;
    for (RtlLight& l : set.lights) l.firstAlternate = l.parent = RTL_NO_LINK;
    return &set;
}

class RtlTest : public VxReportTest {
protected:
    void SetUp() override {
        VxReportTest::SetUp();
        VxSineTableInit();
        VxRandSetSeed(1);
        dir_ = std::filesystem::temp_directory_path() /
               ("rtl_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
        RtlSetHooks(nullptr);
        LightSetForget();
        DynamicLightsCreate(nullptr, 0, 0);
        g_rtlModifierCount = 1;
        g_rtlModifiers[0].weight = 1.0f;
        g_rtlDynamicLightSwitch = 1;
        g_rtlTime = 0.0f;
    }
    void TearDown() override {
        RtlSetHooks(nullptr);
        LightSetForget();
        DynamicLightsCreate(nullptr, 0, 0);
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        VxReportTest::TearDown();
    }
    // A host file in the data folder.
    void Put(const char* name, const void* bytes, size_t size) {
        std::ofstream(dir_ / name, std::ios::binary).write(static_cast<const char*>(bytes), (std::streamsize)size);
        OsPathCacheFlush();
    }
    // The set written as a file of a version.
    void PutVersion(const char* name, const RtlLightSet* set, u32 version) {
        std::vector<u8> bytes(sizeof(RtlLightSet));
        const u32 size = LightSetWriteImage(set, version, bytes.data(), (u32)bytes.size());
        ASSERT_GT(size, 0u);
        Put(name, bytes.data(), size);
    }
    // Loads at the start of the arena (again) unless keep is set.
    RtlLightSet* Load(const char* name, bool keep = false) {
        if (!keep) arena_.cursor = arena_.Base();
        return LightSetLoad(name, &arena_.cursor, arena_.End());
    }
    RtlLightSet* LoadImage(const RtlLightSet* set) {
        arena_.cursor = arena_.Base();
        return LightSetLoadImage(set, sizeof *set, &arena_.cursor, arena_.End());
    }
    std::filesystem::path dir_;
    VxLowArena arena_{1u << 20};
};

inline int RtlLightsInUse(const RtlLightSet* set) {
    int n = 0;
    for (const RtlLight& l : set->lights) n += l.type != RTL_NONE;
    return n;
}
