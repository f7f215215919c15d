// libFuzzer target: a level's AI pack and its script list, loaded the way a
// level loads its AI (see ailevelfuzzinput.h).
#include <unistd.h>

#include <string>

#include "ai/ailevelfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        ailevelfuzz::Setup("/tmp/brindlemark_ailevel_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    ailevelfuzz::RunOne(data, size);
    return 0;
}
