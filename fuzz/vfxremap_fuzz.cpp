// libFuzzer target: any bytes as "VFXRemap.cfg", read into a level's table
// against a fixed effect set (see vfxremap_harness.h).
#include <unistd.h>

#include <string>

#include "vfxremap_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        vfxremapfuzz::Setup("/tmp/brindlemark_vfxremap_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    vfxremapfuzz::RunOne(data, size);
    return 0;
}
