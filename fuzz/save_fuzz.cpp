// libFuzzer target: the save payload reader (see save_harness.h).
#include "save_harness.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

// The static's initializer runs on the first call only, so Setup's levels and bonus items are in
// place before the first RunOne.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        savefuzz::Setup();
        return true;
    }();
    (void)ready;
    savefuzz::RunOne(data, size);
    return 0;
}
