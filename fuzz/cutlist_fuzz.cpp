// libFuzzer target: a level's cut-scene list, its pack and loose files,
// loaded, played, compacted and released by the cut-scene manager (see
// cutlistfuzzinput.h).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "game/fx/cutlistfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    cutlistfuzz::Setup("/tmp/brindlemark_cutlist_fuzz_" + std::to_string(getpid()));
    std::atexit(SceneFuzzTearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cutlistfuzz::RunOne(data, size);
    return 0;
}
