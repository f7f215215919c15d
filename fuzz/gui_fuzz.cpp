// libFuzzer target: any bytes as a ".GUI" script, read into a databank,
// loaded, opened, processed and drawn for a few frames (see
// src/gameapi/gui/guifuzzinput.h).
#include <cstddef>
#include <cstdint>

#include "gameapi/gui/guifuzzinput.h"
#include "gameapi/gui/guipartkeys.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vxcore/vxerror.h"

// The renderer's glue is not built here.
const GuiRenderOps* GuiRenderOpsEngine() { return nullptr; }
// Nor the engine's side of the window parts and the prompt text.
const PromptFontOps* PromptFontOpsEngine() { return nullptr; }
GuiSoundFn GuiSoundFnEngine() { return nullptr; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        VxReportSetSink([](VxReportKind, const char*) {});
        return true;
    }();
    (void)quiet;
    GuiFuzzRun(data, size);
    return 0;
}
