// Headless backend: deterministic devices that tests set frame by frame.
#include <cstring>

#include "platform/dinput/dinput_backend.h"
#include "platform/dinput/dinput_headless.h"

namespace {

// One controller slot, whose index serves as both the public id and the backend handle. attached
// and openCount are independent: a removed controller may still be held open, and its slot stays
// reserved until the last close.
struct Joy {
    int attached;
    int openCount;
    DiHeadlessJoystick desc;
    // Own copy of the name. desc.name points here after an attach, so copying a Joy elsewhere
    // would leave the copy pointing at this slot.
    char name[DI_NAME_SIZE];
    DIJOYSTATE2 state;
    // Number of coming calls still to be failed on purpose; TakeFailure counts it down.
    int failPolls;
    int failAcquires;
};

// Kept as plain data because DiHeadlessReset clears it with memset; a member with a constructor
// would break that.
struct Headless {
    int keyboardPresent;
    int mousePresent;
    uint32_t mouseAxes, mouseButtons;
    uint8_t keys[256];
    DIMOUSESTATE2 mouse;
    Joy joys[DI_HEADLESS_MAX_JOYSTICKS];
    int keyboardFailPolls, keyboardFailAcquires;
    int mouseFailPolls, mouseFailAcquires;
    int mouseExclusive;
};

Headless g;
bool g_init = false;

// Sets the defaults on first use, so a test may configure devices before any DiInput exists and
// HStart will not wipe them.
void EnsureInit() {
    if (!g_init) DiHeadlessReset();
}

// InstanceId reverses this: slot 2 becomes data1 = 0x48450002 and is read back from the low 16
// bits. The slot number must therefore fit in 16 bits.
DiGuid InstanceGuid(int id) {
    DiGuid guid = {};
    guid.data1 = 0x48450000u | (uint32_t)id;  // "HE" + slot
    guid.data2 = 0x4144;
    guid.data3 = 0x4C53;
    return guid;
}

// Returns -1 for a foreign identifier or a slot beyond the table. The parameter g hides the global
// of the same name in this function.
int InstanceId(const DiGuid* g) {
    if ((g->data1 & 0xFFFF0000u) != 0x48450000u || g->data2 != 0x4144 || g->data3 != 0x4C53) return -1;
    int id = (int)(g->data1 & 0xFFFF);
    return id < DI_HEADLESS_MAX_JOYSTICKS ? id : -1;
}

Joy* JoyAt(int id) {
    if (id < 0 || id >= DI_HEADLESS_MAX_JOYSTICKS) return nullptr;
    return &g.joys[id];
}

// Null for a device that is neither the keyboard, the mouse nor a valid slot; TakeFailure reads
// that as no failure pending.
int* FailCounter(int device, bool polls) {
    if (device == DI_HEADLESS_KEYBOARD) return polls ? &g.keyboardFailPolls : &g.keyboardFailAcquires;
    if (device == DI_HEADLESS_MOUSE) return polls ? &g.mouseFailPolls : &g.mouseFailAcquires;
    Joy* j = JoyAt(device);
    if (!j) return nullptr;
    return polls ? &j->failPolls : &j->failAcquires;
}

// Uses up one forced failure per call: a count of 2 fails two calls and lets the third through.
bool TakeFailure(int* counter) {
    if (!counter || *counter <= 0) return false;
    (*counter)--;
    return true;
}

int HStart() {
    EnsureInit();
    return 1;
}
void HStop() {}
int HKeyboardPresent() {
    EnsureInit();
    return g.keyboardPresent;
}
int HMousePresent(DIDEVCAPS* caps) {
    EnsureInit();
    // Filled before the presence test, so an absent mouse still reports its size and type, with no
    // attached flag.
    std::memset(caps, 0, sizeof *caps);
    caps->size = sizeof(DIDEVCAPS);
    caps->devType = DI8DEVTYPE_MOUSE;
    if (!g.mousePresent) return 0;
    caps->flags = DIDC_ATTACHED;
    caps->axes = g.mouseAxes;
    caps->buttons = g.mouseButtons;
    return 1;
}
// This is the number of slots, not of attached controllers; HJoystickInfo returns 0 for the empty
// ones.
int HJoystickCount() { return DI_HEADLESS_MAX_JOYSTICKS; }
int HJoystickInfo(int index, DiJoystickInfo* out) {
    Joy* j = JoyAt(index);
    if (!j || !j->attached) return 0;
    std::memset(out, 0, sizeof *out);
    out->instance.guidInstance = InstanceGuid(index);
    out->instance.guidProduct = DiMakeProductGuid(j->desc.vendor, j->desc.product);
    out->instance.devType = j->desc.devType;
    // The block was zeroed and the copy stops one byte short, so a long name is cut but still
    // terminated.
    std::strncpy(out->instance.instanceName, j->name, DI_NAME_SIZE - 1);
    std::strncpy(out->instance.productName, j->name, DI_NAME_SIZE - 1);
    out->caps.size = sizeof(DIDEVCAPS);
    out->caps.flags = DIDC_ATTACHED | DIDC_POLLEDDEVICE;
    out->caps.devType = j->desc.devType;
    out->caps.axes = j->desc.axes;
    out->caps.buttons = j->desc.buttons;
    out->caps.povs = j->desc.povs;
    return 1;
}
int HJoystickOpen(const DiGuid* instance, DIDEVCAPS* caps) {
    int id = InstanceId(instance);
    DiJoystickInfo info;
    // info is filled only on success, so it must not be read before this test passes.
    if (id < 0 || !HJoystickInfo(id, &info)) return -1;
    *caps = info.caps;
    g.joys[id].openCount++;
    return id;
}
void HJoystickClose(int handle) {
    Joy* j = JoyAt(handle);
    // The guard matters after a DiHeadlessReset, which zeroes the count while a device may still
    // hold the handle.
    if (j && j->openCount > 0) j->openCount--;
}
DiResult HAcquire(int handle, int exclusive) {
    if (handle == DI_HEADLESS_KEYBOARD) {
        if (!g.keyboardPresent) return DIERR_UNPLUGGED;
    } else if (handle == DI_HEADLESS_MOUSE) {
        if (!g.mousePresent) return DIERR_UNPLUGGED;
    } else {
        Joy* j = JoyAt(handle);
        if (!j || !j->attached) return DIERR_UNPLUGGED;
    }
    // Presence is tested first, so an absent device does not use up a forced failure. A forced
    // failure also returns before the mouse's exclusive flag changes.
    if (TakeFailure(FailCounter(handle, false))) return DIERR_INPUTLOST;
    if (handle == DI_HEADLESS_MOUSE) g.mouseExclusive = exclusive;
    return DI_OK;
}
void HUnacquire(int handle) {
    if (handle == DI_HEADLESS_MOUSE) g.mouseExclusive = 0;
}
// Only controllers are tested for presence here. The keyboard and mouse answer DI_NOEFFECT unless
// a failure is forced, and their absence shows up in the read calls.
DiResult HPoll(int handle) {
    if (handle >= 0) {
        Joy* j = JoyAt(handle);
        if (!j || !j->attached) return DIERR_INPUTLOST;
    }
    if (TakeFailure(FailCounter(handle, true))) return DIERR_INPUTLOST;
    return handle >= 0 ? DI_OK : DI_NOEFFECT;
}
DiResult HJoystickRead(int handle, DIJOYSTATE2* state) {
    Joy* j = JoyAt(handle);
    if (!j || !j->attached) return DIERR_INPUTLOST;
    *state = j->state;
    return DI_OK;
}
DiResult HKeyboardRead(uint8_t keys[256]) {
    if (!g.keyboardPresent) return DIERR_INPUTLOST;
    std::memcpy(keys, g.keys, 256);
    return DI_OK;
}
DiResult HMouseRead(DIMOUSESTATE2* state) {
    if (!g.mousePresent) return DIERR_INPUTLOST;
    *state = g.mouse;
    return DI_OK;
}

}  // namespace

// Filled by position, so the order must follow DiBackendOps. Several entries share a signature,
// and swapping those would still compile.
const DiBackendOps DiHeadlessOps = {
    HStart, HStop, HKeyboardPresent, HMousePresent, HJoystickCount, HJoystickInfo,
    HJoystickOpen, HJoystickClose, HAcquire, HUnacquire, HPoll, HJoystickRead,
    HKeyboardRead, HMouseRead,
};

void DiHeadlessReset() {
    // Also drops attached controllers, open counts, pending failures and held keys.
    std::memset(&g, 0, sizeof g);
    g.keyboardPresent = 1;
    g.mousePresent = 1;
    g.mouseAxes = 3;
    g.mouseButtons = 5;
    // A zeroed pov would mean pointing straight up, so each one has to be set to centred
    // explicitly.
    for (Joy& j : g.joys)
        for (uint32_t& p : j.state.pov) p = DI_POV_CENTRED;
    g_init = true;
}

void DiHeadlessSetKeyboardPresent(int present) {
    EnsureInit();
    g.keyboardPresent = present != 0;
}

void DiHeadlessSetMousePresent(int present, uint32_t axes, uint32_t buttons) {
    EnsureInit();
    g.mousePresent = present != 0;
    g.mouseAxes = axes;
    // Capped at the eight button bytes DIMOUSESTATE2 holds.
    g.mouseButtons = buttons > 8 ? 8 : buttons;
}

// Takes the lowest free slot and returns its id, or -1 for a null description or a full table.
int DiHeadlessAttach(const DiHeadlessJoystick* joystick) {
    EnsureInit();
    if (!joystick) return -1;
    for (int id = 0; id < DI_HEADLESS_MAX_JOYSTICKS; id++) {
        Joy& j = g.joys[id];
        if (j.attached || j.openCount > 0) continue;  // a slot still held open is not reused
        std::memset(&j, 0, sizeof j);
        j.attached = 1;
        j.desc = *joystick;
        std::strncpy(j.name, joystick->name ? joystick->name : "", DI_NAME_SIZE - 1);
        // The copied description still holds the caller's pointer; redirecting it lets the caller
        // free its string.
        j.desc.name = j.name;
        if (j.desc.axes > 8) j.desc.axes = 8;
        if (j.desc.buttons > 128) j.desc.buttons = 128;
        if (j.desc.povs > 4) j.desc.povs = 4;
        for (uint32_t& p : j.state.pov) p = DI_POV_CENTRED;
        return id;
    }
    return -1;
}

// State and open count are kept. Handles still open now get DIERR_INPUTLOST from polls and reads.
void DiHeadlessRemove(int id) {
    Joy* j = JoyAt(id);
    if (!j || !j->attached) return;
    j->attached = 0;
}

// Replaces the whole state, povs included, so a zeroed struct does not mean centred. Axis values
// are full-range; DiDeviceGetState applies the set ranges.
void DiHeadlessSetJoyState(int id, const DIJOYSTATE2* state) {
    Joy* j = JoyAt(id);
    if (j && state) j->state = *state;
}

void DiHeadlessSetKey(int code, int down) {
    EnsureInit();
    if (code < 0 || code > 255) return;
    g.keys[code] = down ? 0x80 : 0;
}

void DiHeadlessClearKeys() {
    EnsureInit();
    std::memset(g.keys, 0, sizeof g.keys);
}

// Positions are stored as given, not added to the old ones. Bit b of the mask drives button b, so
// 0x05 holds buttons 0 and 2.
void DiHeadlessSetMouse(int32_t x, int32_t y, int32_t z, uint8_t buttonMask) {
    EnsureInit();
    g.mouse.x = x;
    g.mouse.y = y;
    g.mouse.z = z;
    for (int b = 0; b < 8; b++) g.mouse.buttons[b] = (buttonMask >> b) & 1 ? 0x80 : 0;
}

// Sets the counter rather than adding to it; zero cancels what is pending, and an unknown device
// is ignored.
void DiHeadlessFailPolls(int device, int count) {
    EnsureInit();
    if (int* c = FailCounter(device, true)) *c = count;
}

void DiHeadlessFailAcquires(int device, int count) {
    EnsureInit();
    if (int* c = FailCounter(device, false)) *c = count;
}

int DiHeadlessMouseExclusive() { return g.mouseExclusive; }
