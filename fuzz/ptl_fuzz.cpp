// libFuzzer target: any bytes as a ".ptl" particle file (the first byte
// picks a general or a level list), through the loader's checks and, when
// accepted, a start, a write, a release and a load of what was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "gameapi/particle/parfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxmath/vxtrig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string folder = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxSineTableInit();
        VxFileInit();
        std::string dir = "/tmp/ptl_fuzz_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        VxFileSetDataPath((dir + "/").c_str());
        return dir;
    }();
    if (ParFuzzRun(data, size, folder) < 0) std::abort();
    return 0;
}
