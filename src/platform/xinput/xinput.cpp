// XInput stand-in: four pads by user index over the headless or SDL2 backend.
//
// The plug-and-play question stands in for a query of the system's device
// list for entries marked as these pads ("IG_" in the device id, with the
// vendor and product in it); here the backend answers from its own pads.
#include "platform/xinput/xinput.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

#include <cstdlib>
#include <cstring>

#include "platform/xinput/xinput_backend.h"

namespace {
XiBackend g_backend = XI_BACKEND_DEFAULT;

const XiBackendOps* Ops() {
    return XiGetBackend() == XI_BACKEND_SDL ? &XiSdlOps : &XiHeadlessOps;
}
}  // namespace

void XiSetBackend(XiBackend backend) { g_backend = backend; }

XiBackend XiGetBackend() {
    if (g_backend != XI_BACKEND_DEFAULT) return g_backend;
    // One choice for every stand-in: the host layer's (BRINDLEMARK_BACKEND).
    return OsBackendGet() == OS_BACKEND_SDL ? XI_BACKEND_SDL : XI_BACKEND_HEADLESS;
}

uint32_t XInputGetState(uint32_t userIndex, XINPUT_STATE* state) {
    if (userIndex >= XUSER_MAX_COUNT || !state) return ERROR_BAD_ARGUMENTS;
    return Ops()->getState(userIndex, state);
}

uint32_t XInputGetCapabilities(uint32_t userIndex, uint32_t flags, XINPUT_CAPABILITIES* caps) {
    if (userIndex >= XUSER_MAX_COUNT || !caps || (flags & ~XINPUT_FLAG_GAMEPAD)) return ERROR_BAD_ARGUMENTS;
    return Ops()->getCapabilities(userIndex, caps);
}

int XiIsXInputProduct(uint32_t productId) { return Ops()->isProduct(productId); }
