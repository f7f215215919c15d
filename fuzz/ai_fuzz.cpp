// libFuzzer target: any bytes as a level AI image or a level script, through
// the AI loaders and, when they load, a few frames of the run time on them.
#include <cstddef>
#include <cstdint>

#include "ai/aifuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    AiFuzzRun(data, size);
    return 0;
}
