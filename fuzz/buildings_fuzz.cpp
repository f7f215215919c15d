// libFuzzer target: the names of a building scene's objects, one a line,
// set up as the level's buildings (see buildingsfuzzinput.h).
#include <cstdlib>

#include "game/world/records/buildingsfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VxReportSetSink([](VxReportKind, const char*) {});
    SceneFuzzSetUp();
    std::atexit(SceneFuzzTearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (buildingsfuzz::Run(data, size) < 0) std::abort();
    return 0;
}
