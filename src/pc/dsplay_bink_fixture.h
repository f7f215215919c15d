#pragma once
// Shared by the movie player's tests: a data folder with clips written by
// the clip writer, the window, the PC device (headless unless a test brings
// its own), and a fake clock that the player's sleeps move, so movies play
// in no time and the same way on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/d3dcore.h"
#include "pc/dsplay_bink.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/pctest_fixture.h"
#include "platform/bink/binkclip.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtime.h"

namespace movietest {

// Every sleep of the player takes exactly as long as asked, plus this.
inline u32 g_oversleepUs = 0;
inline u64 g_slept = 0;  // microseconds, since the fixture started
inline void FakeSleep(u32 ms) {
    OsPerfAdvance((u64)ms * 1000 + g_oversleepUs);
    g_slept += (u64)ms * 1000 + g_oversleepUs;
}

// Four coloured quarters, with the frame number in the blue of the top left.
inline void Quarters(uint32_t frame, uint32_t w, uint32_t h, uint8_t* p, void*) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x, p += 4) {
            bool right = x >= w / 2, low = y >= h / 2;
            uint32_t c = !right && !low ? 0xFF2000u | (frame & 0xFF) : right && !low ? 0x20C040u
                         : !right      ? 0x3050E0u                   : 0xE0E0E0u;
            p[0] = (uint8_t)c;
            p[1] = (uint8_t)(c >> 8);
            p[2] = (uint8_t)(c >> 16);
            p[3] = 255;
        }
}

inline uint32_t QuarterColour(uint32_t frame, bool right, bool low) {
    uint32_t c = !right && !low ? 0xFF2000u | (frame & 0xFF) : right && !low ? 0x20C040u : !right ? 0x3050E0u : 0xE0E0E0u;
    return 0xFF000000u | c;
}

class MovieTest : public PcTest {
protected:
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();

    void SetUp() override {
        PcTest::SetUp();
        g_oversleepUs = 0;
        g_slept = 0;
        OsPerfSetFake(1, 1000, 1000000);
        MovieSetSleep(FakeSleep);
        MoviePaceReset();
        data_ = root_ / "data";
        std::filesystem::create_directories(data_ / "movies");
        VxFileInit();
        VxFileSetDataPath((data_.string() + "/").c_str());
        VxSetLanguage(1);
        PcConfig::SetDefaults();
        VxPcConfig.path[0] = 0;
        SetBackBuffer(640, 480);
    }
    void TearDown() override {
        CloseDevice();
        MovieSetSleep(nullptr);
        OsPerfSetFake(0, 0, 0);
        VxFileSetDataPath("");
        PcTest::TearDown();
    }
    void SetBackBuffer(u32 w, u32 h) {
        desc.desktop = {w, h, 60, D3DFMT_X8R8G8B8};
        desc.modeCount = 1;
        desc.modes[0] = desc.desktop;
    }
    // The window and a windowed headless device with a back buffer of the desktop's size.
    void OpenDevice() {
        OsWindowClassRegister("MovieTest", VxPcWindowProc);
        VxPc.mainWindow = OsWindowCreate("MovieTest", "movie", (int)desc.desktop.width, (int)desc.desktop.height);
        VxPc.windowActive = 1;
        VxPcDev = VxPcDevice{};
        VxPcShaderLevel = 4;
        D3dHeadlessSetDesc(&desc);
        ASSERT_EQ(VxPcDeviceInit(), 1);
        PcConfig::SetDefaults();
        VxPcConfig.path[0] = 0;
        VxPcConfig.ScreenWidth = (s32)desc.desktop.width;
        VxPcConfig.ScreenHeight = (s32)desc.desktop.height;
        VxPcConfig.Widescreen = widescreen_;
        VxPcDev.windowedSetting = 1;
        VxPcDeviceCreate();
        ASSERT_NE(VxPcDev.device, nullptr);
    }
    void CloseDevice() {
        if (VxPcDev.d3d) {
            VxPcReleaseDeviceResources();
            VxPcDeviceRelease();
        }
        D3dHeadlessSetDesc(nullptr);
        if (VxPc.mainWindow) OsWindowDestroy(VxPc.mainWindow);
        VxPc.mainWindow = nullptr;
    }
    // Writes a clip as data\movies\<name>.bik.
    std::string WriteClip(const BinkClipDesc& d, const char* name = "intro") {
        std::string path = (data_ / "movies" / (std::string(name) + ".bik")).string();
        char error[256] = {};
        EXPECT_EQ(BinkClipWrite(path.c_str(), &d, error), 1) << error;
        return path;
    }
    BinkClipDesc Clip(u32 w, u32 h, u32 frames) { return BinkClipDefaults(w, h, frames, Quarters); }
    u32 Presents() { return VxPcDev.device ? D3dHeadlessGetStats(VxPcDev.device).presents : 0; }

    std::filesystem::path data_;
    int widescreen_ = 0;
};

}  // namespace movietest
