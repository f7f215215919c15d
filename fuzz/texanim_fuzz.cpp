// libFuzzer target: texture-animation scripts with their list, loose or in a
// bundle, compiled and run (see texanimfuzzinput.h).
#include <unistd.h>

#include <string>

#include "vx2api/vx3d/texanimfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        texanimfuzz::Setup("/tmp/brindlemark_texanim_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    texanimfuzz::RunOne(data, size);
    return 0;
}
