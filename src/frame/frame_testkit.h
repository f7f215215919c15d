#pragma once
// The engine brought up headless for the start-up and frame tests: private
// folders (the PC tests' fixture), the headless device, a fake performance
// counter that only the test and the test thread's sleeps move, and low memory
// for the start-up's cursor. Everything the start-up made is released again.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "frame/vxframe.h"
#include "frame/vxpcinit.h"
#include "pc/d3dcore.h"
#include "pc/pc_testkit.h"
#include "pc/pcdiag.h"
#include "pc/pcstartup.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "pc/vxsound.h"
#include "platform/d3d9/d3d9headless.h"
#include "platform/os/osthread.h"
#include "vx2api/vx3d/pc/vx3d_testkit.h"
#include "vx2api/vx3d/vxoccluder.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vxcore/vxtime.h"

namespace frametest {

constexpr u64 kTicksPerSecond = 1000000;  // the fake counter counts microseconds
constexpr u32 kArenaBytes = 40u << 20;

inline std::vector<u32> g_sleeps;
inline void (*g_onSleep)(u32 ms) = nullptr;

inline void FakeSleep(u32 ms) {
    g_sleeps.push_back(ms);
    OsPerfAdvance((u64)ms * (kTicksPerSecond / 1000));
    if (g_onSleep) g_onSleep(ms);
}

inline void AdvanceSeconds(double seconds) { OsPerfAdvance((u64)(seconds * (double)kTicksPerSecond + 0.5)); }

class EngineTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        OsPerfSetFake(1, 1000, kTicksPerSecond);
        g_sleeps.clear();
        g_onSleep = nullptr;
        OsSleepSetHook(FakeSleep);
        D3dHeadlessSetDesc(&desc);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", "en_GB.UTF-8", 1);
    }
    void TearDown() override {
        if (VxPc.device.release) VxPc.device.release();
        VxInputClose();
        VxPcLogClose();
        VxSoundShutdown();
        VxPcSetRenderHooks(nullptr);
        VxPcStartupReset();
        VxPcInitSetStepHook(nullptr);
        VxOccludersShutdown();
        VxOccluderShutdown();
        VxSetPreDrawHook(nullptr);
        VxPadRecordSetup(VX_PAD_RECORD_OFF, nullptr, 0, nullptr, 0);
        VxSysMessageClear();
        OsSleepSetHook(nullptr);
        D3dHeadlessSetDesc(nullptr);
        OsPerfSetFake(0, 0, 0);
        PcTest::TearDown();
    }
    D3dHeadlessDesc desc = D3dHeadlessDefaultDesc();
    VxLowArena arena_{kArenaBytes};
    // The start-up's memory: VxPcInit(&cursor_, &end_, 0, tags..., 0).
    u8* cursor_ = arena_.Base();
    u8* end_ = arena_.End();
};

// Reads a tag list the way the start-up does.
inline VxPcInitTags ReadTags(int dummy, ...) {
    VxPcInitTags tags = VxPcInitDefaultTags();
    va_list list;
    va_start(list, dummy);
    VxPcInitReadTags(&tags, list);
    va_end(list);
    return tags;
}

}  // namespace frametest
