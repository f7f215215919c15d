// libFuzzer target: any bytes as a cut-scene description (the first byte
// says how it is read), through the loader's checks and, when accepted, a
// bind, a play forwards and backwards with its draw pass, a compaction and
// a second play (see cutfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "game/fx/cutfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        // Inside the build folder the target runs from (tools/fuzz: the checkout).
        const std::filesystem::path scratch = std::filesystem::current_path() / "build/fuzz/scratch";
        std::string dir = scratch.string() + "/cutscene_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        VxFileSetDataPath((dir + "/").c_str());
        return dir;
    }();
    if (cutfuzz::Run(data, size, folder) < 0) std::abort();
    return 0;
}
