// libFuzzer target: character definition files, creatures.cfg,
// ModCreTypes.cfg, the main configuration's CREATURE, Weapon and
// ForceProjectiles blocks, and character animation packs and loose files
// (see chardeffuzzinput.h).
#include <unistd.h>

#include <string>

#include "chardef/chardeffuzzinput.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxtrig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        VxSineTableInit();
        chardeffuzz::Setup("/tmp/brindlemark_chardef_fuzz_" + std::to_string(getpid()));
        return true;
    }();
    (void)ready;
    chardeffuzz::RunOne(data, size);
    return 0;
}
