// libFuzzer target: any bytes as a terrain or hull record image, through the
// record checks and, when accepted, through the geoms' queries.
#include <cstddef>
#include <cstdint>

#include "gameapi/rigosdk/geometries/recordfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    RigoRecordFuzzRun(data, size);
    return 0;
}
