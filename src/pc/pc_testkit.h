/*
 * Rebuilds the process-wide PC state around each test. SetUp points the folder variables into a
 * temporary root, forces the headless backend, empties the window, message and path stores, and
 * only then starts collecting reports. TearDown detaches the sink before it clears the pointer the
 * sink uses.
 */
#pragma once
// Shared by the PC layer's tests: a fresh process state, the headless
// backend, and a private folder that stands in for home, documents and the
// runtime folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/pcapi.h"
#include "platform/os/ossystem.h"
#include "platform/os/osfile.h"
#include "vx2api/vxcore/vxerror.h"

class PcTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("pc_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root_ / "docs").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        unsetenv("BRINDLEMARK_HEADLESS_FRAMES");
        unsetenv("BRINDLEMARK_PROGRAM_CACHE");
        OsBackendForce(OS_BACKEND_HEADLESS);
        OsWindowClassUnregisterAll();
        OsMessageQueueClear();
        OsMessageBoxClearPresets();
        OsMessageBoxClearLog();
        // Comes after the variables are set, so that no path cached under the old values is used.
        OsPathCacheFlush();
        VxPcStateReset();
        reports_.clear();
        current_ = this;
        VxReportSetSink(Capture);
    }
    void TearDown() override {
        VxReportSetSink(nullptr);
        OsWindowClassUnregisterAll();
        OsMessageQueueClear();
        VxPcStateReset();
        OsBackendForce(-1);
        std::filesystem::remove_all(root_);
        current_ = nullptr;
    }
    std::string UserFolder() const { return (root_ / "docs" / "Quillane" / "GameTitle").string(); }

    static void Capture(VxReportKind, const char* text) {
        if (current_) current_->reports_.push_back(text);
    }
    std::filesystem::path root_;
    std::vector<std::string> reports_;
    // The sink is a plain function without a context argument, so it finds the running fixture
    // through this pointer.
    static inline PcTest* current_ = nullptr;
};
