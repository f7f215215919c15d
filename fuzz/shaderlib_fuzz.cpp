// libFuzzer target: the shader library's text and its includes, parsed and
// made into both programs (see shaderlibfuzzinput.h).
#include <unistd.h>

#include <string>

#include "vx2api/shaderbuilder/shaderlibfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        shaderlibfuzz::Setup("/tmp/brindlemark_shaderlib_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    shaderlibfuzz::RunOne(data, size);
    return 0;
}
