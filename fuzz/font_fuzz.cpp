// libFuzzer target: packed font images and GUI table descriptions on a
// headless device (see fontfuzzinput.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "vx2api/vx3d/fontfuzzinput.h"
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
    FontFuzzRun(data, size);
    return 0;
}
