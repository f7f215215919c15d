// libFuzzer target: the configuration reader over the main file's and the
// level-local files' keyword tables (see config_harness.h).
#include <unistd.h>

#include <string>

#include "config_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        configfuzz::Setup("/tmp/brindlemark_config_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    configfuzz::RunOne(data, size);
    return 0;
}
