// DirectInput stand-in: device objects over a backend.
//
// One DiInput object at a time owns the backend. A DiDevice is one of three
// kinds (the system keyboard, the system mouse, a game controller) and keeps
// what a caller set on it: the data format, the cooperative level, the axis
// ranges and whether it is acquired. Reads are refused until the format is
// set and the device acquired (DIERR_NOTACQUIRED), as callers expect; a
// state buffer whose size does not match the format is refused with
// DIERR_INVALIDPARAM. Controller axes come from the backend in the full
// signed 16-bit range and are scaled here into each axis' set range.
#include "platform/dinput/dinput.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/dinput/dinput_backend.h"

// The two system identifiers differ only in the last digit of data1, so a comparison has to cover
// that field. DiCreateDevice matches them by value, which lets a caller pass its own copy.
const DiGuid GUID_SysKeyboard = {0x6F1D2B61u, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const DiGuid GUID_SysMouse = {0x6F1D2B60u, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

enum DiKind : int { DI_KIND_KEYBOARD = 1, DI_KIND_MOUSE = 2, DI_KIND_JOYSTICK = 3 };

// DI_BACKEND_DEFAULT here means no override is set, and ResolveBackend then asks the host layer at
// each call.
DiBackend g_backend = DI_BACKEND_DEFAULT;

const DiBackendOps* BackendOps(DiBackend backend) {
    return backend == DI_BACKEND_SDL ? &DiSdlOps : &DiHeadlessOps;
}

DiBackend ResolveBackend() {
    if (g_backend != DI_BACKEND_DEFAULT) return g_backend;
    // One choice for every stand-in: the host layer's (BRINDLEMARK_BACKEND).
    return OsBackendGet() == OS_BACKEND_SDL ? DI_BACKEND_SDL : DI_BACKEND_HEADLESS;
}

}  // namespace

// The operations table is fixed at creation, so a later DiSetBackend does not move an existing
// object or its devices to another backend.
struct DiInput {
    const DiBackendOps* ops;
};

// owner is a plain pointer with no reference count: the DiInput must outlive its devices, because
// even DiDeviceRelease reaches the backend through it. The handle is a backend slot for
// controllers and a fixed negative constant for the keyboard and mouse.
struct DiDevice {
    DiInput* owner;
    DiKind kind;
    int handle;
    DiDataFormat format;
    uint32_t coopFlags;
    int acquired;
    // Snapshot taken at creation; it is not refreshed when the hardware changes.
    DIDEVCAPS caps;
    int32_t rangeMin[DI_JOY_AXIS_COUNT];
    int32_t rangeMax[DI_JOY_AXIS_COUNT];
};

void DiSetBackend(DiBackend backend) { g_backend = backend; }
DiBackend DiGetBackend() { return ResolveBackend(); }

DiGuid DiMakeProductGuid(uint16_t vendor, uint16_t product) {
    DiGuid g = {};
    // For example, vendor 0x1234 and product 0xABCD give data1 = 0xABCD1234. The cast widens
    // product before the shift, so the high bit does not land in a signed int.
    g.data1 = ((uint32_t)product << 16) | vendor;
    const uint8_t tail[8] = {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    std::memcpy(g.data4, tail, 8);
    return g;
}

uint32_t DiJoyAxisOffset(int axis) {
    if (axis < 0 || axis >= DI_JOY_AXIS_COUNT) return 0xFFFFFFFFu;
    // Axes 0..7 sit before the povs and buttons; 8..31 after them.
    if (axis < 8) return (uint32_t)axis * 4;
    // The povs take bytes 32 to 47 and the buttons 48 to 175, so axis 8 is at 176 and axis 31 at
    // 176 + 23 * 4 = 268, the last four bytes of the 272-byte state.
    return (uint32_t)offsetof(DIJOYSTATE2, lVX) + (uint32_t)(axis - 8) * 4;
}

DiResult DirectInput8Create(uint32_t version, DiInput** out) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION) return DIERR_INVALIDPARAM;
    const DiBackendOps* ops = BackendOps(ResolveBackend());
    // A successful start is paired with one stop: here if the allocation fails, otherwise in
    // DiRelease.
    if (!ops->start()) return DIERR_NOTINITIALIZED;
    DiInput* di = new (std::nothrow) DiInput{ops};
    if (!di) {
        ops->stop();
        return DIERR_OUTOFMEMORY;
    }
    *out = di;
    return DI_OK;
}

void DiRelease(DiInput* di) {
    if (!di) return;
    di->ops->stop();
    delete di;
}

// Reports the keyboard, then the mouse, then controllers, and a DIENUM_STOP from the callback ends
// the whole walk. That still counts as success, as does a class that matches nothing. The instance
// passed to the callback is a local, valid only during the call.
DiResult DiEnumDevices(DiInput* di, uint32_t devClass, DiEnumCallback callback, void* user, uint32_t flags) {
    (void)flags;  // only attached devices exist here
    if (!di || !callback) return DIERR_INVALIDPARAM;
    const DiBackendOps* ops = di->ops;
    if ((devClass == DI8DEVCLASS_KEYBOARD || devClass == DI8DEVCLASS_ALL) && ops->keyboardPresent()) {
        DIDEVICEINSTANCE inst = {};
        inst.guidInstance = GUID_SysKeyboard;
        inst.guidProduct = GUID_SysKeyboard;
        inst.devType = DI8DEVTYPE_KEYBOARD;
        std::strcpy(inst.instanceName, "Keyboard");
        std::strcpy(inst.productName, "Keyboard");
        if (callback(&inst, user) == DIENUM_STOP) return DI_OK;
    }
    // mousePresent fills a caps block even when the mouse is absent, so it needs somewhere to
    // write although enumeration ignores the result.
    DIDEVCAPS mouseCaps = {};
    if ((devClass == DI8DEVCLASS_POINTER || devClass == DI8DEVCLASS_ALL) && ops->mousePresent(&mouseCaps)) {
        DIDEVICEINSTANCE inst = {};
        inst.guidInstance = GUID_SysMouse;
        inst.guidProduct = GUID_SysMouse;
        inst.devType = DI8DEVTYPE_MOUSE;
        std::strcpy(inst.instanceName, "Mouse");
        std::strcpy(inst.productName, "Mouse");
        if (callback(&inst, user) == DIENUM_STOP) return DI_OK;
    }
    if (devClass == DI8DEVCLASS_GAMECTRL || devClass == DI8DEVCLASS_ALL) {
        int n = ops->joystickCount();
        for (int i = 0; i < n; i++) {
            DiJoystickInfo info = {};
            // The count may include empty slots, so a failed lookup skips that index and does not
            // end the walk.
            if (!ops->joystickInfo(i, &info)) continue;
            if (callback(&info.instance, user) == DIENUM_STOP) return DI_OK;
        }
    }
    return DI_OK;
}

// Builds the device on the stack first, so each refusal can return without freeing memory. The
// heap copy is made last, and *out stays null unless everything succeeds. The zeroed start leaves
// the format at DI_FORMAT_NONE, which blocks DiDeviceAcquire until a format is set.
DiResult DiCreateDevice(DiInput* di, const DiGuid* instance, DiDevice** out) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (!di || !instance) return DIERR_INVALIDPARAM;
    DiDevice dev = {};
    dev.owner = di;
    dev.caps.size = sizeof(DIDEVCAPS);
    if (DiGuidEqual(*instance, GUID_SysKeyboard)) {
        if (!di->ops->keyboardPresent()) return DIERR_DEVICENOTREG;
        dev.kind = DI_KIND_KEYBOARD;
        dev.handle = DI_HANDLE_KEYBOARD;
        dev.caps.flags = DIDC_ATTACHED;
        dev.caps.devType = DI8DEVTYPE_KEYBOARD;
        dev.caps.buttons = 128;
    } else if (DiGuidEqual(*instance, GUID_SysMouse)) {
        // The system mouse always exists; an absent one reports itself not attached.
        dev.kind = DI_KIND_MOUSE;
        dev.handle = DI_HANDLE_MOUSE;
        di->ops->mousePresent(&dev.caps);
        // The size is written again after the backend has filled caps, so the stored block carries
        // the right size whatever the backend put there.
        dev.caps.size = sizeof(DIDEVCAPS);
    } else {
        int h = di->ops->joystickOpen(instance, &dev.caps);
        if (h < 0) return DIERR_DEVICENOTREG;
        dev.kind = DI_KIND_JOYSTICK;
        dev.handle = h;
        dev.caps.size = sizeof(DIDEVCAPS);
    }
    for (int a = 0; a < DI_JOY_AXIS_COUNT; a++) {
        // The default range equals the backend's own, which ScaleAxis passes through unchanged.
        dev.rangeMin[a] = -32768;
        dev.rangeMax[a] = 32767;
    }
    DiDevice* d = new (std::nothrow) DiDevice(dev);
    if (!d) {
        // The controller was already opened above, so its handle must be given back; the keyboard
        // and mouse have nothing to close.
        if (dev.kind == DI_KIND_JOYSTICK) di->ops->joystickClose(dev.handle);
        return DIERR_OUTOFMEMORY;
    }
    *out = d;
    return DI_OK;
}

// Unacquires before closing, while the handle is still open in the backend, and frees the object
// last because both steps read it.
void DiDeviceRelease(DiDevice* device) {
    if (!device) return;
    if (device->acquired) DiDeviceUnacquire(device);
    if (device->kind == DI_KIND_JOYSTICK) device->owner->ops->joystickClose(device->handle);
    delete device;
}

DiResult DiDeviceGetCapabilities(DiDevice* device, DIDEVCAPS* caps) {
    // The caller must set caps->size before the call; it is checked before the block is
    // overwritten.
    if (!device || !caps || caps->size != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    *caps = device->caps;
    return DI_OK;
}

static DiDataFormat NativeFormat(DiKind kind) {
    switch (kind) {
    case DI_KIND_KEYBOARD: return DI_FORMAT_KEYBOARD;
    case DI_KIND_MOUSE: return DI_FORMAT_MOUSE2;
    default: return DI_FORMAT_JOYSTICK2;
    }
}

DiResult DiDeviceSetDataFormat(DiDevice* device, DiDataFormat format) {
    if (!device) return DIERR_INVALIDPARAM;
    // Only each kind's own layout is served; there is no format translation.
    if (format != NativeFormat(device->kind)) return DIERR_INVALIDPARAM;
    // The format cannot change while the device is acquired; a caller must unacquire it first.
    if (device->acquired) return DIERR_INVALIDPARAM;
    device->format = format;
    return DI_OK;
}

DiResult DiDeviceSetCooperativeLevel(DiDevice* device, void* window, uint32_t flags) {
    (void)window;
    if (!device) return DIERR_INVALIDPARAM;
    // Each flag is reduced to 0 or 1 so that equality means both or neither. Flags 0x05
    // (exclusive, foreground) pass, while 0x03 fails twice: both sharing modes are set and neither
    // focus mode is.
    int excl = (flags & DISCL_EXCLUSIVE) != 0, nonExcl = (flags & DISCL_NONEXCLUSIVE) != 0;
    int fg = (flags & DISCL_FOREGROUND) != 0, bg = (flags & DISCL_BACKGROUND) != 0;
    if (excl == nonExcl || fg == bg) return DIERR_INVALIDPARAM;
    // An exclusive background keyboard is refused; the same pair is accepted for a mouse or
    // controller.
    if (device->kind == DI_KIND_KEYBOARD && excl && bg) return DIERR_INVALIDPARAM;
    device->coopFlags = flags;
    return DI_OK;
}

DiResult DiDeviceSetRange(DiDevice* device, uint32_t axisOffset, int32_t minimum, int32_t maximum) {
    // An empty or reversed range is refused, so ScaleAxis always works with a positive span.
    if (!device || device->kind != DI_KIND_JOYSTICK || minimum >= maximum) return DIERR_INVALIDPARAM;
    // Searching the offsets, rather than dividing by four, rejects misaligned values and those
    // that fall on povs or buttons.
    for (int a = 0; a < DI_JOY_AXIS_COUNT; a++) {
        if (DiJoyAxisOffset(a) == axisOffset) {
            device->rangeMin[a] = minimum;
            device->rangeMax[a] = maximum;
            return DI_OK;
        }
    }
    return DIERR_INVALIDPARAM;
}

DiResult DiDeviceSetAbsoluteAxes(DiDevice* device, int absolute) {
    if (!device || device->kind != DI_KIND_MOUSE) return DIERR_INVALIDPARAM;
    // The mouse state is always kept in running positions; relative mode is not served.
    return absolute ? DI_OK : DIERR_INVALIDPARAM;
}

DiResult DiDeviceSetBufferSize(DiDevice* device, uint32_t size) {
    (void)size;  // buffered data is not served; immediate state only
    return device ? DI_OK : DIERR_INVALIDPARAM;
}

DiResult DiDeviceAcquire(DiDevice* device) {
    if (!device) return DIERR_INVALIDPARAM;
    if (device->format == DI_FORMAT_NONE) return DIERR_INVALIDPARAM;
    // Tests the flag recorded at creation, so a device object made while the mouse was absent
    // keeps failing here even if one appears later.
    if (device->kind == DI_KIND_MOUSE && !(device->caps.flags & DIDC_ATTACHED)) return DIERR_INPUTLOST;
    // Without a call to DiDeviceSetCooperativeLevel the flags are zero and the device is acquired
    // as non-exclusive.
    DiResult r = device->owner->ops->acquire(device->handle, (device->coopFlags & DISCL_EXCLUSIVE) != 0);
    if (DiFailed(r)) return r;
    device->acquired = 1;
    return DI_OK;
}

DiResult DiDeviceUnacquire(DiDevice* device) {
    if (!device) return DIERR_INVALIDPARAM;
    if (!device->acquired) return DI_NOEFFECT;
    device->owner->ops->unacquire(device->handle);
    device->acquired = 0;
    return DI_OK;
}

// DI_NOEFFECT from the backend is positive, so it is passed on as a success and the device stays
// acquired.
DiResult DiDevicePoll(DiDevice* device) {
    if (!device) return DIERR_INVALIDPARAM;
    if (!device->acquired) return DIERR_NOTACQUIRED;
    DiResult r = device->owner->ops->poll(device->handle);
    // A device that lost its input must be acquired again.
    if (DiFailed(r)) device->acquired = 0;
    return r;
}

// Maps -32768..32767 linearly onto lo..hi, hitting both ends exactly. With -1000..1000 the span is
// 2000: v = -32768 gives -1000, v = 32767 gives 1000, and v = 0 gives -1000 + 65536000 / 65535 = 0
// after truncation. The 64-bit arithmetic is needed because both the span of a wide range and the
// product can exceed 32 bits.
static int32_t ScaleAxis(int32_t v, int32_t lo, int32_t hi) {
    if (lo == -32768 && hi == 32767) return v;
    int64_t span = (int64_t)hi - lo;
    return (int32_t)(lo + ((int64_t)v + 32768) * span / 65535);
}

// Checks run from cheapest to most specific, and a refused argument or size leaves the acquired
// flag alone. Only a failure reported by the backend clears it, after which the caller must
// acquire again.
DiResult DiDeviceGetState(DiDevice* device, uint32_t size, void* data) {
    if (!device || !data) return DIERR_INVALIDPARAM;
    if (!device->acquired) return DIERR_NOTACQUIRED;
    const DiBackendOps* ops = device->owner->ops;
    DiResult r = DIERR_INVALIDPARAM;
    switch (device->kind) {
    case DI_KIND_KEYBOARD:
        if (size != 256) return DIERR_INVALIDPARAM;
        r = ops->keyboardRead((uint8_t*)data);
        break;
    case DI_KIND_MOUSE:
        if (size != sizeof(DIMOUSESTATE2)) return DIERR_INVALIDPARAM;
        r = ops->mouseRead((DIMOUSESTATE2*)data);
        break;
    case DI_KIND_JOYSTICK: {
        if (size != sizeof(DIJOYSTATE2)) return DIERR_INVALIDPARAM;
        // The state is read into a local and scaled there, so the caller's buffer is untouched
        // when the read fails.
        DIJOYSTATE2 st;
        std::memset(&st, 0, sizeof st);
        r = ops->joystickRead(device->handle, &st);
        if (!DiFailed(r)) {
            uint8_t* bytes = (uint8_t*)&st;
            for (int a = 0; a < DI_JOY_AXIS_COUNT; a++) {
                int32_t v;
                // Axes are reached by byte offset, and memcpy moves the values without aliasing
                // the byte buffer as integers.
                std::memcpy(&v, bytes + DiJoyAxisOffset(a), 4);
                v = ScaleAxis(v, device->rangeMin[a], device->rangeMax[a]);
                std::memcpy(bytes + DiJoyAxisOffset(a), &v, 4);
            }
            std::memcpy(data, &st, sizeof st);
        }
        break;
    }
    }
    if (DiFailed(r)) device->acquired = 0;
    return r;
}
