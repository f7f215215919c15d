// libFuzzer target: the compiled configuration's load into heaps of any
// size with the cursor anywhere (see compiledcfg_harness.h).
#include <unistd.h>

#include <string>

#include "compiledcfg_harness.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        compiledcfgfuzz::Setup("/tmp/brindlemark_compiledcfg_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    compiledcfgfuzz::RunOne(data, size);
    return 0;
}
