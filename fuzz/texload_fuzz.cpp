// libFuzzer target: any bytes as a texture file loaded by name on a headless
// device, with the room its record gets (see texloadfuzzinput.h).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "vx2api/vx3d/texloadfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VxReportSetSink([](VxReportKind, const char*) {});
    VxFileInit();
    texloadfuzz::Setup("/tmp/brindlemark_texload_fuzz_" + std::to_string(getpid()));
    std::atexit(SceneFuzzTearDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    texloadfuzz::RunOne(data, size);
    return 0;
}
