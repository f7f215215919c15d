// libFuzzer target: the level data readers, the ini tree and "\Spline.dat"
// (see leveldata_harness.h).
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "leveldata_harness.h"
#include "vx2api/vxcore/vxerror.h"

namespace {
std::string g_folder;
void RemoveFolder() { std::filesystem::remove_all(g_folder); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        // Memory-backed when the machine has it: the loaders' files are
        // rewritten on every run.
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        g_folder = base + "/brindlemark_leveldata_fuzz_" + std::to_string(getpid());
        leveldatafuzz::Setup(g_folder);
        std::atexit(RemoveFolder);
        return true;
    }();
    (void)ready;
    leveldatafuzz::RunOne(data, size);
    return 0;
}
