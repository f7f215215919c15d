// libFuzzer target: any bytes as a "VFX.cfg" script (the first byte says
// how it is read), through the reader's checks and, when accepted, a play of
// every sequence, a write and a read of what was written (see
// vfxfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/fx/vfxfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        // Inside the build folder the target runs from (tools/fuzz: the checkout).
        const std::filesystem::path scratch = std::filesystem::current_path() / "build/fuzz/scratch";
        std::string dir = scratch.string() + "/vfx_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        VxFileSetDataPath((dir + "/").c_str());
        return dir;
    }();
    if (VfxFuzzRun(data, size, folder) < 0) std::abort();
    return 0;
}
