// SDL2 pads: the game controllers SDL recognises, in SDL's device order, are
// user indexes 0 to 3. The controller behind an index is looked up on every
// call, so a pad that is unplugged stops answering at once and the next one
// moves up, as a re-enumeration expects.
#include <SDL.h>

#include <cstring>

#include "platform/xinput/xinput_backend.h"

namespace {

// A slot owns its open handle. The last reading and the packet count belong to that one pad and
// are cleared along with the handle.
struct Slot {
    SDL_GameController* controller;
    SDL_JoystickID id;
    XINPUT_GAMEPAD last;
    uint32_t packet;
};

Slot g_slots[XUSER_MAX_COUNT];

// Started on first use; a controller subsystem shut down behind our back
// leaves no handle worth closing.
bool Start() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return true;
    for (Slot& s : g_slots) s = Slot{};
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Device index of the user's pad, or -1.
int DeviceIndex(uint32_t user) {
    int n = SDL_NumJoysticks();
    uint32_t seen = 0;
    for (int i = 0; i < n; i++) {
        if (!SDL_IsGameController(i)) continue;
        // User indexes count only game controllers. With a plain joystick at device 0 and
        // controllers at 1 and 2, user 1 gets device 2.
        if (seen++ == user) return i;
    }
    return -1;
}

// Keeps the slot in step with SDL's device list: closes the handle when the index has no pad,
// replaces it when another pad has moved in, and otherwise returns the one already open.
SDL_GameController* Controller(uint32_t user) {
    if (!Start()) return nullptr;
    Slot& s = g_slots[user];
    int index = DeviceIndex(user);
    if (index < 0) {
        if (s.controller) SDL_GameControllerClose(s.controller);
        s = Slot{};
        return nullptr;
    }
    // Device indexes shift as pads come and go, while an instance id stays with one attachment, so
    // the id is what shows that the pad has changed.
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (s.controller && s.id != id) {
        SDL_GameControllerClose(s.controller);
        s = Slot{};
    }
    if (!s.controller) {
        // If opening fails, the handle stays null, the caller reports no pad and the next call
        // tries again.
        s.controller = SDL_GameControllerOpen(index);
        s.id = id;
    }
    return s.controller;
}

// Negating -32768 gives 32768, one more than int16_t holds, so that value becomes 32767.
int16_t FlipY(int16_t v) { return v == -32768 ? 32767 : (int16_t)-v; }
// Maps 0..32767 onto 0..255 by dropping seven bits: 127 gives 0, 128 gives 1 and 32767 gives 255.
uint8_t Trigger(int16_t v) { return v <= 0 ? 0 : (uint8_t)(v >> 7); }

uint32_t SGetState(uint32_t user, XINPUT_STATE* state) {
    std::memset(state, 0, sizeof *state);
    SDL_GameController* c = Controller(user);
    if (!c || !SDL_GameControllerGetAttached(c)) return ERROR_DEVICE_NOT_CONNECTED;
    static const struct { SDL_GameControllerButton b; uint16_t bit; } buttons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
        {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
        {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
        {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
        {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
        {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
        {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
    };
    XINPUT_GAMEPAD pad = {};
    // Buttons and axes come from SDL's last controller update; this function does not run one
    // itself.
    for (const auto& b : buttons)
        if (SDL_GameControllerGetButton(c, b.b)) pad.wButtons |= b.bit;
    pad.bLeftTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.bRightTrigger = Trigger(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // SDL's y axes grow downwards, these pads' upwards.
    pad.sThumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    pad.sThumbLY = FlipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    pad.sThumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    pad.sThumbRY = FlipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    Slot& s = g_slots[user];
    // Counts differences between reads, so a button pressed and released between two calls leaves
    // the number unchanged.
    if (std::memcmp(&s.last, &pad, sizeof pad) != 0) s.packet++;
    s.last = pad;
    state->dwPacketNumber = s.packet;
    state->Gamepad = pad;
    return ERROR_SUCCESS;
}

uint32_t SGetCaps(uint32_t user, XINPUT_CAPABILITIES* caps) {
    SDL_GameController* c = Controller(user);
    if (!c || !SDL_GameControllerGetAttached(c)) return ERROR_DEVICE_NOT_CONNECTED;
    // SDL only says whether the pad can rumble, so both motors report either full resolution or
    // none.
    uint16_t motor = SDL_GameControllerHasRumble(c) ? 65535 : 0;
    XiStandardCaps(caps, motor, motor);
    return ERROR_SUCCESS;
}

int SIsProduct(uint32_t productId) {
    if (!Start()) return 0;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n; i++) {
        if (!SDL_IsGameController(i)) continue;
        // Product 0x5678 and vendor 0x1234 give 0x56781234. The cast comes before the shift
        // because a 16-bit id would otherwise be shifted as a signed int.
        uint32_t id = ((uint32_t)SDL_JoystickGetDeviceProduct(i) << 16) | SDL_JoystickGetDeviceVendor(i);
        if (id == productId) return 1;
    }
    return 0;
}

}  // namespace

const XiBackendOps XiSdlOps = {SGetState, SGetCaps, SIsProduct};
