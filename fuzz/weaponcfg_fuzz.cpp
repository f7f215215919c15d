// libFuzzer target: the IMPACT, Explosion and Projectile blocks of the main
// configuration (see world_harness.h).
#include "vx2api/vxcore/vxerror.h"
#include "world_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)ready;
    worldfuzz::RunWeaponCfg(data, size);
    return 0;
}
