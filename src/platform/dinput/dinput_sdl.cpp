// SDL2 backend: the keyboard and mouse of the game window, and SDL joysticks
// as game controllers.
//
// The window's event pump keeps SDL's keyboard and mouse state current; this
// backend only reads it, translating SDL scan codes into the key codes of
// dikeys.h with the window module's table, the one key messages use. The
// mouse is served in running positions: relative motion is added up here,
// and the wheel (which SDL reports only as events) through an event watch,
// 120 a notch. A controller's instance identifier carries SDL's joystick
// instance id, so a device that was unplugged and plugged in again is a new
// device.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/dinput/dinput_backend.h"
#include "platform/os/oswindow.h"

namespace {

// Bounds the handles SJoystickOpen gives out to 0..15. The keyboard and mouse have no slot here:
// they use DI_HANDLE_KEYBOARD and DI_HANDLE_MOUSE, and SPoll treats negative handles as needing no
// poll.
constexpr int kMaxOpen = 16;
constexpr uint32_t kInstanceTag = 0x53444C4Au;  // "SDLJ"
constexpr int kWheelNotch = 120;

// One slot for each opened controller. A null joystick marks the slot free, so closing has to
// clear that pointer or the handle could never be given out again.
struct Open {
    SDL_Joystick* joystick;
    SDL_JoystickID id;
};

Open g_open[kMaxOpen];
int g_started = 0;
// Sums of all the relative motion read so far. Neither SStart nor SStop resets them, so a reader
// has to work with differences between two reads and not with the values themselves.
int32_t g_mouseX = 0, g_mouseY = 0;
// Atomic because SDL may call an event watch on whichever thread queues the event, while
// SMouseRead loads the sum on the reader's thread.
std::atomic<int32_t> g_wheel{0};

// Adds wheel steps as the events are queued, without taking them from the queue. A flipped wheel
// reports the opposite sign, so y = -2 with SDL_MOUSEWHEEL_FLIPPED becomes 2 and adds 240. SDL
// ignores the return value of a watch.
int SDLCALL EventWatch(void*, SDL_Event* e) {
    switch (e->type) {
    case SDL_MOUSEWHEEL: {
        int y = e->wheel.y;
        if (e->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        g_wheel.fetch_add(y * kWheelNotch);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Packs the id into the first four bytes of data4 and leaves the rest zero. SJoystickOpen undoes
// exactly this layout, so both must change together.
DiGuid InstanceGuid(SDL_JoystickID id) {
    DiGuid g = {};
    g.data1 = kInstanceTag;
    std::memcpy(g.data4, &id, sizeof id);
    return g;
}

// SDL counts subsystem starts itself, so each successful call here needs one SStop. g_started
// exists so that the event watch is added once however many starts there are; twice would count
// each wheel notch double.
int SStart() {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return 0;
    if (g_started++ == 0) {
        std::memset(g_open, 0, sizeof g_open);
        SDL_AddEventWatch(EventWatch, nullptr);
    }
    return 1;
}

// The last stop removes the watch and closes joysticks still open before the subsystem goes down,
// as SDL_JoystickClose needs it running. Calls without a matching start are ignored, which keeps
// SDL's own count balanced.
void SStop() {
    if (g_started <= 0) return;
    if (--g_started == 0) {
        SDL_DelEventWatch(EventWatch, nullptr);
        for (Open& o : g_open) {
            if (o.joystick) SDL_JoystickClose(o.joystick);
            o.joystick = nullptr;
        }
        if (SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

// The keyboard and mouse are the window's: they exist once SDL video runs.
int SKeyboardPresent() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Size and device type are filled in even when the result is 0, so a caller can still describe an
// absent mouse; only DIDC_ATTACHED and the counts are missing then.
int SMousePresent(DIDEVCAPS* caps) {
    std::memset(caps, 0, sizeof *caps);
    caps->size = sizeof(DIDEVCAPS);
    caps->devType = DI8DEVTYPE_MOUSE;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    caps->flags = DIDC_ATTACHED;
    caps->axes = 3;
    caps->buttons = 5;
    return 1;
}

int SJoystickCount() { return SDL_NumJoysticks() > 0 ? SDL_NumJoysticks() : 0; }

int SJoystickInfo(int index, DiJoystickInfo* out) {
    std::memset(out, 0, sizeof *out);
    // The index is only a place in SDL's current list and shifts when devices come and go. The
    // instance id stays with the device, and is negative when the index is out of range.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0) return 0;
    out->instance.guidInstance = InstanceGuid(id);
    out->instance.guidProduct =
        DiMakeProductGuid(SDL_JoystickGetDeviceVendor(index), SDL_JoystickGetDeviceProduct(index));
    out->instance.devType = SDL_IsGameController(index) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
    const char* name = SDL_JoystickNameForIndex(index);
    // The memset above and the limit of DI_NAME_SIZE - 1 together guarantee the terminating zero,
    // which strncpy does not write for a name that is too long.
    std::strncpy(out->instance.instanceName, name ? name : "", DI_NAME_SIZE - 1);
    std::strncpy(out->instance.productName, name ? name : "", DI_NAME_SIZE - 1);
    out->caps.size = sizeof(DIDEVCAPS);
    // The axis, button and hat counts stay zero here, because SDL gives them only for an opened
    // joystick. SJoystickOpen reports them through FillCaps.
    out->caps.flags = DIDC_ATTACHED | DIDC_POLLEDDEVICE;
    out->caps.devType = out->instance.devType;
    return 1;
}

// Cuts the counts down to what DIJOYSTATE2 holds: 8 axes, 128 buttons and 4 hats. SJoystickRead
// uses these counts as its loop bounds, so the limits also keep it inside the arrays. SDL's
// negative error results become 0.
void FillCaps(SDL_Joystick* j, DIDEVCAPS* caps) {
    std::memset(caps, 0, sizeof *caps);
    caps->size = sizeof(DIDEVCAPS);
    caps->flags = DIDC_ATTACHED | DIDC_POLLEDDEVICE;
    caps->devType = DI8DEVTYPE_JOYSTICK;
    int a = SDL_JoystickNumAxes(j), b = SDL_JoystickNumButtons(j), h = SDL_JoystickNumHats(j);
    caps->axes = (uint32_t)(a < 0 ? 0 : a > 8 ? 8 : a);
    caps->buttons = (uint32_t)(b < 0 ? 0 : b > 128 ? 128 : b);
    caps->povs = (uint32_t)(h < 0 ? 0 : h > 4 ? 4 : h);
}

// Looks the device up again by instance id, since its index may have changed after enumeration.
// The result is a slot number, or -1 for a foreign identifier, a device that has gone, a failed
// open or a full table.
int SJoystickOpen(const DiGuid* instance, DIDEVCAPS* caps) {
    if (instance->data1 != kInstanceTag) return -1;
    SDL_JoystickID want;
    std::memcpy(&want, instance->data4, sizeof want);
    int n = SJoystickCount();
    for (int i = 0; i < n; i++) {
        if (SDL_JoystickGetDeviceInstanceID(i) != want) continue;
        for (int h = 0; h < kMaxOpen; h++) {
            if (g_open[h].joystick) continue;
            SDL_Joystick* j = SDL_JoystickOpen(i);
            if (!j) return -1;
            g_open[h] = {j, want};
            FillCaps(j, caps);
            // FillCaps sees only the opened joystick and sets the plain joystick type; the gamepad
            // test needs the device index, which is known here.
            caps->devType = SDL_IsGameController(i) ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
            return h;
        }
        return -1;
    }
    return -1;
}

SDL_Joystick* OpenAt(int handle) {
    if (handle < 0 || handle >= kMaxOpen) return nullptr;
    return g_open[handle].joystick;
}

void SJoystickClose(int handle) {
    if (SDL_Joystick* j = OpenAt(handle)) {
        SDL_JoystickClose(j);
        g_open[handle].joystick = nullptr;
    }
}

DiResult SAcquire(int handle, int exclusive) {
    if (handle == DI_HANDLE_MOUSE) {
        // Exclusive use hides the cursor and keeps the mouse in the window.
        SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE);
        // The call resets SDL's motion counters even with null pointers. Without it the first read
        // after acquiring would jump by everything moved before.
        SDL_GetRelativeMouseState(nullptr, nullptr);  // drop motion from before
        return DI_OK;
    }
    if (handle == DI_HANDLE_KEYBOARD) return DI_OK;
    SDL_Joystick* j = OpenAt(handle);
    return j && SDL_JoystickGetAttached(j) ? DI_OK : DIERR_UNPLUGGED;
}

// Only the mouse holds something to give back, the relative mode set by an exclusive acquire.
void SUnacquire(int handle) {
    if (handle == DI_HANDLE_MOUSE && SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
}

// A controller that was pulled out gives DIERR_INPUTLOST here but DIERR_UNPLUGGED from SAcquire,
// so a caller can tell lost input from a failed attempt to regain it.
DiResult SPoll(int handle) {
    if (handle < 0) return DI_NOEFFECT;
    SDL_Joystick* j = OpenAt(handle);
    return j && SDL_JoystickGetAttached(j) ? DI_OK : DIERR_INPUTLOST;
}

// Angles are hundredths of a degree clockwise from up, so right is 9000 and down-left 22500.
// Combinations that make no direction count as centred.
uint32_t HatToPov(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return DI_POV_CENTRED;
    }
}

DiResult SJoystickRead(int handle, DIJOYSTATE2* state) {
    SDL_Joystick* j = OpenAt(handle);
    if (!j || !SDL_JoystickGetAttached(j)) return DIERR_INPUTLOST;
    DIDEVCAPS caps;
    FillCaps(j, &caps);
    int32_t* axes[8] = {&state->lX, &state->lY, &state->lZ, &state->lRx,
                    &state->lRy, &state->lRz, &state->slider[0], &state->slider[1]};
    for (uint32_t a = 0; a < caps.axes; a++) *axes[a] = SDL_JoystickGetAxis(j, (int)a);
    for (uint32_t b = 0; b < caps.buttons; b++) state->buttons[b] = SDL_JoystickGetButton(j, (int)b) ? 0x80 : 0;
    // A hat the device lacks must be set to centred explicitly, because 0 would mean pressed up.
    // Missing axes and buttons are not written at all and keep what the caller passed in.
    for (int p = 0; p < 4; p++) state->pov[p] = (uint32_t)p < caps.povs ? HatToPov(SDL_JoystickGetHat(j, p)) : DI_POV_CENTRED;
    return DI_OK;
}

DiResult SKeyboardRead(uint8_t keys[256]) {
    int n = 0;
    const Uint8* st = SDL_GetKeyboardState(&n);
    std::memset(keys, 0, 256);
    if (!st) return DIERR_INPUTLOST;
    if (n > SDL_NUM_SCANCODES) n = SDL_NUM_SCANCODES;
    // Scan codes for which the table gives 0 have no key code and are skipped, so keys[0] stays
    // clear.
    for (int sc = 0; sc < n; sc++)
        if (st[sc])
            if (uint32_t key = OsSdlScancodeToKey(sc)) keys[key] = 0x80;
    return DI_OK;
}

DiResult SMouseRead(DIMOUSESTATE2* state) {
    int dx = 0, dy = 0;
    // Returns the motion since the previous call and clears it, so each movement is added once.
    // Any other caller of this function in the program would take motion away from the sums.
    SDL_GetRelativeMouseState(&dx, &dy);
    g_mouseX += dx;
    g_mouseY += dy;
    Uint32 held = SDL_GetMouseState(nullptr, nullptr);
    std::memset(state, 0, sizeof *state);
    state->x = g_mouseX;
    state->y = g_mouseY;
    state->z = g_wheel.load();
    // Our button order: left, right, middle, then the extra buttons.
    static const int order[5] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
    for (int b = 0; b < 5; b++) state->buttons[b] = (held & SDL_BUTTON(order[b])) ? 0x80 : 0;
    return DI_OK;
}

}  // namespace

// The entries are matched to the fields of DiBackendOps by position, so their order must follow
// that declaration.
const DiBackendOps DiSdlOps = {
    SStart, SStop, SKeyboardPresent, SMousePresent, SJoystickCount, SJoystickInfo,
    SJoystickOpen, SJoystickClose, SAcquire, SUnacquire, SPoll, SJoystickRead,
    SKeyboardRead, SMouseRead,
};
