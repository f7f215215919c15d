// libFuzzer target: the save slots' reader (see saveslot_harness.h).
#include "saveslot_harness.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"

// The static's initializer runs on the first call only, so the levels and bonus items from
// savefuzz::Setup are ready before any slot is read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        saveslotfuzz::Setup();
        return true;
    }();
    (void)ready;
    saveslotfuzz::RunOne(data, size);
    return 0;
}
