#pragma once
// Test support for the VFX module: a fixture with the particle system of
// the game's size, the VFX state set up in a memory arena, a data folder of
// its own for script files, the warnings and console lines it said, and a
// game function offered to Callback keys that records each call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "game/shell/editorshooks.h"
#include "gameapi/particle/particle_system_testkit.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxpak.h"

namespace vfxtest {

struct Call {
    int frame;
    VuMtx world;
};

inline std::vector<std::string>& Warnings() {
    static std::vector<std::string> w;
    return w;
}
inline std::vector<std::string>& ConsoleLines() {
    static std::vector<std::string> c;
    return c;
}
inline std::vector<Call>& Calls() {
    static std::vector<Call> c;
    return c;
}
inline int& FrameNumber() {
    static int f;
    return f;
}

inline void Mark(const VuMtx* world) { Calls().push_back({FrameNumber(), *world}); }

// One game function, "Mark", offered to Callback keys.
inline VfxHooks MarkHooks() {
    VfxHooks h{};
    h.callbackCount = [] { return 1; };
    h.callbackInfo = [](int, const char** name, VfxCallback* value) {
        *name = "Mark";
        *value = Mark;
    };
    return h;
}

class VfxTest : public particletest::SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        Warnings().clear();
        ConsoleLines().clear();
        Calls().clear();
        FrameNumber() = 0;
        VxReportSetSink([](VxReportKind, const char* text) { Warnings().push_back(text); });
        ShellEditorHooks editor{};
        editor.consoleMessage = [](int, u32, const char* text) { ConsoleLines().push_back(text); };
        ShellSetEditorHooks(&editor);
        dir_ = std::filesystem::temp_directory_path() /
               ("vfx_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
        // Low memory, as the game's heap is: the instance pool's header keeps
        // 32-bit words.
        memory_ = static_cast<u8*>(VxLowHeapAlloc(kArena));
        ASSERT_NE(memory_, nullptr);
        std::memset(memory_, 0, kArena);
        cursor_ = memory_;
        end_ = memory_ + kArena;
        VfxForget();
        VfxInit(&cursor_, end_, 0, 2048, 0);
    }
    void TearDown() override {
        VfxReset();
        VfxForget();
        ShellSetEditorHooks(nullptr);
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        VxReportSetSink(nullptr);
        VxLowHeapFree(memory_);
        SystemTest::TearDown();
    }
    void WriteFile(const std::string& name, const std::string& text) {
        testsupport::WriteFileBytes((dir_ / name).string(), std::vector<u8>(text.begin(), text.end()));
        OsPathCacheFlush();
    }
    // Through the file layer, which finds a name without regard to case as
    // the game does (what it writes lands in its own spelling).
    std::string ReadFile(const std::string& name) {
        OsPathCacheFlush();
        const s64 size = VxFileSize(name.c_str());
        if (size <= 0) return std::string();
        std::string text((size_t)size, '\0');
        if (VxFileLoadBuffer(name.c_str(), text.data(), (int)size) != (int)size) return std::string();
        return text;
    }
    // The text read as "VFX.cfg".
    int Read(const std::string& text, u32 editable = 0) {
        WriteFile("VFX.cfg", text);
        return VfxScriptRead("VFX.cfg", &cursor_, end_, editable);
    }
    // A fresh state and read flags, as a new run has them.
    void Restart() {
        VfxReset();
        VfxForget();
        VfxInit(&cursor_, end_, 0, 2048, 0);
    }
    // Frames of the player on the fixed frame time.
    void Frames(int n, f32 step = kFrame) {
        for (int i = 0; i < n; ++i, ++FrameNumber()) VfxUpdate(step);
    }
    static VfxSequence* Sequence(const char* name) { return VfxSequenceGet(VfxFind(name)); }

    static constexpr size_t kArena = 4u << 20;
    std::filesystem::path dir_;
    u8* memory_ = nullptr;
    u8* cursor_ = nullptr;
    u8* end_ = nullptr;
};

}  // namespace vfxtest
