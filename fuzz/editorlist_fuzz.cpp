// libFuzzer target: any bytes as an editor list file (see
// editorlistfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/editors/editorlistfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    if (editorlistfuzz::Run(data, size) < 0) std::abort();
    return 0;
}
