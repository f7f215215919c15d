// The GUI's table of renderer operations.
//
// The GUI and the console never call the renderer directly: every texture,
// material, font and 2D call goes through one table, so that tests can
// record the draws, the script reader can be fuzzed without a device, and
// the renderer's glue is one file. The table starts as the glue's; a test
// may install its own.
#include "gameapi/gui/guirender.h"

namespace {

GuiRenderOps g_ops;
bool g_set;

}  // namespace

const GuiRenderOps* GuiRender() {
    if (!g_set) {
        const GuiRenderOps* engine = GuiRenderOpsEngine();
        g_ops = engine ? *engine : GuiRenderOps{};
        g_set = true;
    }
    return &g_ops;
}

void GuiSetRenderOps(const GuiRenderOps* ops) {
    if (!ops) ops = GuiRenderOpsEngine();
    g_ops = ops ? *ops : GuiRenderOps{};
    g_set = true;
}
