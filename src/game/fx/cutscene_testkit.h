/*
 * Each test gets a fresh temporary folder and one block of low memory, both released when it ends.
 * Descriptions are built with the writer, saved into the folder as real files and read back
 * through the game's loader, so a test covers the file path as well as playback. Loading and
 * creating share one cursor into the block, so results go in one after another up to its end.
 * Console text and warnings are kept in process-wide lists that setup empties.
 */
#pragma once
// Test support for the cut-scenes: a fixture with a data folder of its own,
// a cut-scene area in low memory, the console lines and warnings said, the
// player reset, and small description builders over the writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/fx/cutplayer.h"
#include "game/fx/cuttracks.h"
#include "game/fx/cutwriter.h"
#include "game/shell/editorshooks.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxcore/vxpak.h"

namespace cuttest {

namespace cw = cutwriter;

// The list is a function static because the hook that fills it is a plain function pointer and
// cannot capture the fixture.
inline std::vector<std::string>& Lines() {
    static std::vector<std::string> l;
    return l;
}
inline std::vector<std::string>& Warnings() {
    static std::vector<std::string> w;
    return w;
}
// Counts lines that contain the text, not occurrences: a line holding it twice adds 1, and an
// empty text matches every line.
inline int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
}

constexpr u32 kAreaSize = 0x80000;

class CutsceneTest : public ::testing::Test {
protected:
    std::filesystem::path folder;
    u8* area = nullptr;
    u8* cursor = nullptr;
    u8* end = nullptr;

    void SetUp() override {
        Lines().clear();
        Warnings().clear();
        VxReportSetSink([](VxReportKind, const char* text) { Warnings().push_back(text ? text : ""); });
        // The process id keeps test processes running side by side out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("cutscene_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((folder.string() + "/").c_str());
        area = static_cast<u8*>(VxLowHeapAlloc(kAreaSize));
        cursor = area;
        end = area + kAreaSize;
        // Starts from a copy of the current hooks, so only the two console entries change.
        ShellEditorHooks e = g_shellEditor;
        e.consoleOpenChannel = [](const char*) { return 3; };
        e.consoleMessage = [](int, u32, const char* text) { Lines().push_back(text ? text : ""); };
        ShellSetEditorHooks(&e);
        // Static, so the memory outlasts the fixture; each setup hands it out again from its
        // start.
        static u8 poseMemory[0x4000] __attribute__((aligned(16)));
        u8* poseCursor = poseMemory;
        VxAnimInit(16, &poseCursor);
        CutscenePlayerReset();
        CutsceneSetGameHooks(nullptr);
        CutsceneSetVfxHooks(nullptr, nullptr);
    }
    void TearDown() override {
        // Comes before the area is freed, since the player's instances are made in that memory.
        CutscenePlayerReset();
        ShellSetEditorHooks(nullptr);
        VxLowHeapFree(area);
        VxFileSetDataPath("");
        std::filesystem::remove_all(folder);
        VxReportSetSink(nullptr);
    }

    // The name may hold subfolders, as in "lvl/intro.cu2". The temporary stream closes at the end
    // of its statement, so the bytes are on disk before a load follows.
    void Put(const std::string& name, const std::vector<u8>& bytes) {
        const std::filesystem::path p = folder / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    CutsceneDescription* Load(const cw::Description& d, const std::string& name = "scene.cu2") {
        Put(name, cw::Write(d));
        return CutsceneLoad(name.c_str(), &cursor, end, 0);
    }
    CutsceneInstance* Create(CutsceneDescription* d, const char* name = "test") {
        return CutsceneCreate(d, nullptr, nullptr, name, &cursor, end, 0);
    }
};

// A channel set of one object: translation keys, then constant rotation and
// the rest of the channels.
inline cw::Anim Translation(const std::vector<f32>& x, const std::vector<f32>& y, const std::vector<f32>& z, u16 frames,
                            std::vector<std::vector<f32>> more = {}, u8 mask = 0) {
    std::vector<std::vector<f32>> channels = {x, y, z};
    for (auto& c : more) channels.push_back(c);
    return cw::Channels(channels, frames, mask);
}

// Elements 12 to 14 hold the translation: Translated(1, 2, 3) leaves 2 in m[13].
inline VuMtx Translated(f32 x, f32 y, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}

}  // namespace cuttest
