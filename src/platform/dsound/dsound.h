#pragma once
// Sample and streaming buffers for the PC sound layer, mixed in software.
//
// A device owns one primary buffer (the output format and the 3D listener)
// and any number of secondary buffers holding PCM data. Duplicates share the
// data of their original and keep their own cursor, volume, frequency, pan and
// 3D settings. One mixer sums every playing buffer into 44,100 Hz stereo 16-bit
// output; the headless backend renders only when a caller pulls, the SDL
// backend pulls from SDL's audio thread.
//
// Results are DS_OK (0) or a negative DSERR_ code. Handles are plain pointers
// that stay valid until released; every call checks them for null.
#include <cstdint>

struct OsEvent;
struct DsDevice;
struct DsBuffer;
struct DsListener;
struct Ds3DBuffer;

typedef int32_t DsResult;
constexpr DsResult DS_OK = 0;
constexpr DsResult DSERR_GENERIC = -1;
constexpr DsResult DSERR_INVALIDPARAM = -2;
constexpr DsResult DSERR_OUTOFMEMORY = -3;
constexpr DsResult DSERR_BUFFERLOST = -4;
constexpr DsResult DSERR_UNSUPPORTED = -5;
constexpr DsResult DSERR_INVALIDCALL = -6;
constexpr DsResult DSERR_NODRIVER = -7;
constexpr DsResult DSERR_CONTROLUNAVAIL = -8;

// Output of the mixer, whatever the primary format says.
constexpr uint32_t DS_MIX_RATE = 44100;
constexpr uint32_t DS_MIX_CHANNELS = 2;

constexpr uint16_t DS_FORMAT_PCM = 1;
struct DsWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t cbSize;
};
static_assert(sizeof(DsWaveFormat) == 20, "wave format layout");

// Buffer description flags.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

struct DsBufferDesc {
    uint32_t size;       // sizeof(DsBufferDesc)
    uint32_t flags;
    uint32_t bufferBytes;  // 0 for the primary buffer
    uint32_t reserved;
    const DsWaveFormat* format;  // null for the primary buffer
};

constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;

// Play flags and status bits.
constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;
constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

// Lock flags.
constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;

// Cooperative levels (recorded only).
constexpr uint32_t DSSCL_NORMAL = 1;
constexpr uint32_t DSSCL_PRIORITY = 2;

// A notification at DSBPN_OFFSETSTOP fires when the buffer stops.
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;
struct DsPositionNotify {
    uint32_t offset;
    OsEvent* event;
};
constexpr uint32_t DS_MAX_NOTIFY = 64;

struct DsCaps {
    uint32_t size;
    uint32_t flags;
    uint32_t minSecondaryRate;
    uint32_t maxSecondaryRate;
    uint32_t primaryBuffers;
    uint32_t maxHwMixingAllBuffers;
    uint32_t freeHwMixingAllBuffers;
    uint32_t reserved[17];
};
static_assert(sizeof(DsCaps) == 96, "caps record size");
constexpr uint32_t DSSPEAKER_STEREO = 4;

// 3D: deferred settings wait for DsListenerCommitDeferred.
constexpr uint32_t DS3D_IMMEDIATE = 0;
constexpr uint32_t DS3D_DEFERRED = 1;
constexpr uint32_t DS3DMODE_NORMAL = 0;
constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
constexpr uint32_t DS3DMODE_DISABLE = 2;

// Backends: the environment variable BRINDLEMARK_BACKEND picks one for
// DsCreate ("sdl" for the SDL2 audio device, anything else headless).
enum DsBackend : int { DS_BACKEND_DEFAULT = 0, DS_BACKEND_HEADLESS = 1, DS_BACKEND_SDL = 2 };

DsResult DsCreate(DsDevice** out);
DsResult DsCreateWithBackend(DsDevice** out, DsBackend backend);
void DsRelease(DsDevice* device);  // releases every buffer still held
DsResult DsSetCooperativeLevel(DsDevice* device, void* window, uint32_t level);
DsResult DsGetCaps(DsDevice* device, DsCaps* caps);
DsResult DsGetSpeakerConfig(DsDevice* device, uint32_t* config);
DsBackend DsGetBackend(DsDevice* device);

DsResult DsCreateBuffer(DsDevice* device, const DsBufferDesc* desc, DsBuffer** out);
DsResult DsDuplicateBuffer(DsDevice* device, DsBuffer* original, DsBuffer** out);
void DsBufferRelease(DsBuffer* buffer);

DsResult DsBufferSetFormat(DsBuffer* primary, const DsWaveFormat* format);
DsResult DsBufferGetFormat(DsBuffer* buffer, DsWaveFormat* format);
DsResult DsBufferGetSize(DsBuffer* buffer, uint32_t* bytes);
DsResult DsBufferSetVolume(DsBuffer* buffer, int32_t hundredthsDb);
DsResult DsBufferGetVolume(DsBuffer* buffer, int32_t* hundredthsDb);
DsResult DsBufferSetFrequency(DsBuffer* buffer, uint32_t hertz);  // 0: the format's rate
DsResult DsBufferGetFrequency(DsBuffer* buffer, uint32_t* hertz);
DsResult DsBufferSetPan(DsBuffer* buffer, int32_t pan);
DsResult DsBufferGetPan(DsBuffer* buffer, int32_t* pan);
DsResult DsBufferPlay(DsBuffer* buffer, uint32_t flags);
DsResult DsBufferStop(DsBuffer* buffer);
DsResult DsBufferGetStatus(DsBuffer* buffer, uint32_t* status);
DsResult DsBufferGetCurrentPosition(DsBuffer* buffer, uint32_t* play, uint32_t* write);
DsResult DsBufferSetCurrentPosition(DsBuffer* buffer, uint32_t play);
// Two regions: the second is non-null only when the range wraps past the end.
// Written data reaches the mixer at unlock.
DsResult DsBufferLock(DsBuffer* buffer, uint32_t offset, uint32_t bytes, void** part1,
                      uint32_t* bytes1, void** part2, uint32_t* bytes2, uint32_t flags);
DsResult DsBufferUnlock(DsBuffer* buffer, void* part1, uint32_t bytes1, void* part2,
                        uint32_t bytes2);
DsResult DsBufferSetNotificationPositions(DsBuffer* buffer, uint32_t count,
                                          const DsPositionNotify* positions);
DsResult DsBufferRestore(DsBuffer* buffer);

DsResult DsBufferGetListener(DsBuffer* primary, DsListener** out);
DsResult DsListenerSetPosition(DsListener* l, float x, float y, float z, uint32_t apply);
DsResult DsListenerSetOrientation(DsListener* l, float fx, float fy, float fz, float tx,
                                  float ty, float tz, uint32_t apply);
DsResult DsListenerSetRolloffFactor(DsListener* l, float factor, uint32_t apply);
DsResult DsListenerCommitDeferred(DsListener* l);
void DsListenerRelease(DsListener* l);

DsResult DsBufferGet3D(DsBuffer* buffer, Ds3DBuffer** out);
DsResult Ds3DSetPosition(Ds3DBuffer* b, float x, float y, float z, uint32_t apply);
DsResult Ds3DGetPosition(Ds3DBuffer* b, float* x, float* y, float* z);
DsResult Ds3DSetMinDistance(Ds3DBuffer* b, float d, uint32_t apply);
DsResult Ds3DSetMaxDistance(Ds3DBuffer* b, float d, uint32_t apply);
DsResult Ds3DSetMode(Ds3DBuffer* b, uint32_t mode, uint32_t apply);
void Ds3DRelease(Ds3DBuffer* b);

// The mixer: renders frames of interleaved stereo into out, advancing every
// playing buffer and firing the notifications it passes. Under the SDL backend
// the audio thread calls it; tests call it directly on a headless device.
void DsMixerRender(DsDevice* device, int16_t* out, uint32_t frames);
// Headless: renders the frames due since the last pump by the performance
// counter (the fake one under tests) and keeps them for DsHeadlessTakeOutput.
uint32_t DsHeadlessPump(DsDevice* device);
uint32_t DsHeadlessTakeOutput(DsDevice* device, int16_t* out, uint32_t maxFrames);
// Test hook: marks every buffer of the device lost, as a device reset would.
void DsDeviceLoseBuffers(DsDevice* device);
// Diagnostics: buffers alive and buffers playing.
uint32_t DsGetBufferCount(DsDevice* device);
uint32_t DsGetPlayingCount(DsDevice* device);
