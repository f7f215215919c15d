#pragma once
// The headless device: what tests set before the Direct3D object is created
// and what they read back afterwards.
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"

constexpr uint32_t D3D_HEADLESS_MAX_MODES = 64;
constexpr uint32_t D3D_HEADLESS_MAX_CREATE_FAILURES = 4;

struct D3dHeadlessDesc {
    D3dDisplayMode desktop;
    uint32_t modeCount;
    D3dDisplayMode modes[D3D_HEADLESS_MAX_MODES];  // in the order the adapter lists them
    D3dAdapterIdentifier identifier;
    D3dCaps caps;
    // Bit n set: n samples are offered; the quality levels every offered type has.
    uint32_t multisampleMask;
    uint32_t multisampleQualities;
    // CreateDevice returns these results, one per call, before it succeeds.
    uint32_t createFailureCount;
    D3dResult createFailures[D3D_HEADLESS_MAX_CREATE_FAILURES];
};

// A plain shader-model-3 card with the desktop at 1280 x 1024 and a few modes.
D3dHeadlessDesc D3dHeadlessDefaultDesc();
// The description the next D3d9Create uses; null restores the default.
void D3dHeadlessSetDesc(const D3dHeadlessDesc* desc);

struct D3dCallRecord {
    std::string text;  // "Name(arg, arg)": objects by their number "#n", null as "null"
    D3dResult result;
};

// The call log: these take any device and do nothing (or return empty) for
// one that keeps no log (the OpenGL backend's, or a headless one not asked
// to). The calls after them work on a device of any backend.
// The log itself is for a test that makes no calls on another thread
// meanwhile; the clear and the texts take the log's lock, so a frame end
// may use them while the loader makes objects.
const std::vector<D3dCallRecord>* D3dHeadlessCallLog(D3d9Device* device);
void D3dHeadlessClearCallLog(D3d9Device* device);
// Only the call texts, starting with a name prefix filter ("" for all).
std::vector<std::string> D3dHeadlessCallTexts(D3d9Device* device, const char* prefix = "");
// Starts (or stops) recording calls on a device whose backend keeps a log.
void D3dHeadlessSetCallLog(D3d9Device* device, bool on);
// Whether headless devices created from now on record their calls. Off by
// default: formatting every call costs more than the call itself, so only a
// test that reads the log, or the program asked for it, turns it on.
void D3dHeadlessKeepCallLogs(bool on);
// A log kept holds the latest calls, at most this many records: past it the
// oldest half is dropped (and counted), so a log nobody clears stays small.
constexpr size_t D3D_HEADLESS_CALL_LOG_LIMIT = 65536;
// The records dropped that way since the log was last cleared.
size_t D3dHeadlessCallLogDropped(D3d9Device* device);

// Loses the device: TestCooperativeLevel answers DEVICELOST until
// D3dHeadlessRegainDevice, then DEVICENOTRESET until a Reset succeeds.
void D3dHeadlessLoseDevice(D3d9Device* device);
void D3dHeadlessRegainDevice(D3d9Device* device);

struct D3dHeadlessStats {
    uint32_t liveObjects;        // every object not yet destroyed
    uint32_t liveDefaultPool;    // default-pool resources the caller still holds
    uint32_t draws;
    uint32_t presents;
    uint32_t resets;
    uint32_t scenes;
};
D3dHeadlessStats D3dHeadlessGetStats(D3d9Device* device);
// The number of the object as the log writes it, 0 for null.
uint32_t D3dHeadlessObjectId(D3d9Device* device, D3d9Unknown* object);
// The back buffer's current contents (32-bit pixels row by row) for tests.
bool D3dHeadlessReadBackBuffer(D3d9Device* device, std::vector<uint32_t>* pixels,
                               uint32_t* width, uint32_t* height);
