// Headless pads: states and capabilities set by tests.
#include <cstring>

#include "platform/xinput/xinput_backend.h"
#include "platform/xinput/xinput_headless.h"

namespace {

// Disconnecting clears only the connected flag; the other fields stay until the next connect or
// reset wipes them.
struct Pad {
    int connected;
    uint32_t productId;
    XINPUT_CAPABILITIES caps;
    XINPUT_STATE state;
};

Pad g_pads[XUSER_MAX_COUNT];
int g_failQuery = 0;
int g_queries = 0;

uint32_t HGetState(uint32_t user, XINPUT_STATE* state) {
    if (!g_pads[user].connected) {
        // A missing pad hands back a zeroed state with the error, whereas HGetCaps leaves the
        // caller's struct as it was.
        std::memset(state, 0, sizeof *state);
        return ERROR_DEVICE_NOT_CONNECTED;
    }
    *state = g_pads[user].state;
    return ERROR_SUCCESS;
}

uint32_t HGetCaps(uint32_t user, XINPUT_CAPABILITIES* caps) {
    if (!g_pads[user].connected) return ERROR_DEVICE_NOT_CONNECTED;
    *caps = g_pads[user].caps;
    return ERROR_SUCCESS;
}

int HIsProduct(uint32_t productId) {
    // Counted before the failure check, so queries that are made to fail still show in the count.
    g_queries++;
    if (g_failQuery) return 0;
    for (const Pad& p : g_pads)
        if (p.connected && p.productId == productId) return 1;
    return 0;
}

}  // namespace

const XiBackendOps XiHeadlessOps = {HGetState, HGetCaps, HIsProduct};

void XiStandardCaps(XINPUT_CAPABILITIES* caps, uint16_t leftMotor, uint16_t rightMotor) {
    std::memset(caps, 0, sizeof *caps);
    caps->Type = XINPUT_DEVTYPE_GAMEPAD;
    caps->SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    // The fourteen button constants together; 0x0400 and 0x0800 stay clear because no button is
    // defined for them.
    caps->Gamepad.wButtons = 0xF3FF;
    caps->Gamepad.bLeftTrigger = 0xFF;
    caps->Gamepad.bRightTrigger = 0xFF;
    // A mask of set bits, not a stick position: as int16_t, 0xFFC0 reads as -64.
    caps->Gamepad.sThumbLX = caps->Gamepad.sThumbLY = (int16_t)0xFFC0;
    caps->Gamepad.sThumbRX = caps->Gamepad.sThumbRY = (int16_t)0xFFC0;
    caps->Vibration.wLeftMotorSpeed = leftMotor;
    caps->Vibration.wRightMotorSpeed = rightMotor;
}

void XiHeadlessReset() {
    std::memset(g_pads, 0, sizeof g_pads);
    g_failQuery = 0;
    g_queries = 0;
}

void XiHeadlessConnect(uint32_t userIndex, uint32_t productId, const XINPUT_CAPABILITIES* caps) {
    if (userIndex >= XUSER_MAX_COUNT) return;
    Pad& p = g_pads[userIndex];
    // A reconnect starts afresh: the packet number returns to 0 and a state set earlier is lost,
    // so states have to be set after connecting.
    std::memset(&p, 0, sizeof p);
    p.connected = 1;
    p.productId = productId;
    if (caps)
        p.caps = *caps;
    else
        XiStandardCaps(&p.caps, 65535, 65535);
}

void XiHeadlessDisconnect(uint32_t userIndex) {
    if (userIndex < XUSER_MAX_COUNT) g_pads[userIndex].connected = 0;
}

void XiHeadlessSetState(uint32_t userIndex, const XINPUT_GAMEPAD* pad) {
    if (userIndex >= XUSER_MAX_COUNT || !pad) return;
    Pad& p = g_pads[userIndex];
    // The twelve bytes hold no padding, so comparing raw memory compares exactly the fields.
    // Setting the same state again leaves the packet number alone.
    if (std::memcmp(&p.state.Gamepad, pad, sizeof *pad) != 0) p.state.dwPacketNumber++;
    p.state.Gamepad = *pad;
}

void XiHeadlessFailQuery(int fail) { g_failQuery = fail; }
int XiHeadlessQueryCount() { return g_queries; }
