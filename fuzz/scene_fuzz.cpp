// libFuzzer target: any bytes as a scene file, loaded from memory on a
// headless device and, when accepted, copied, walked and freed, with the
// oracle that nothing outlives a refused or a freed scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

// The device and the renderer's modules come up once, before the first
// input, and go at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VxReportSetSink([](VxReportKind, const char*) {});
    SceneFuzzSetUp();
    std::atexit(SceneFuzzTearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SceneFuzzRun(data, size);
    return 0;
}
