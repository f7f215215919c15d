// Software sound device.
//
// Records: a device holds every buffer it created, one listener and the
// backend. A secondary buffer points at a shared data block (its original's
// for a duplicate); each buffer has its own cursor, kept as a frame index and
// a 32-bit fraction so that resampling is exact at the output rate.
//
// Threads: the mixer runs on whichever thread pulls output (the SDL audio
// thread, or the caller under the headless backend) while the sound layer's
// threads lock, write and play buffers. One device lock guards every buffer
// field and the data blocks; lock regions hand out a private copy that is
// written back at unlock, so callers never write memory the mixer reads.
// Notification events are set after the device lock is left.
//
// Limits and refusals: volumes -10000..0, pans -10000..10000, frequencies
// 100..200000 Hz (0 = the data's own rate), sizes 4 bytes..DSBSIZE_MAX, PCM
// of 8 or 16 bits in 1 or 2 channels only, at most DS_MAX_NOTIFY
// notifications, one outstanding lock per buffer. A lost buffer refuses play
// and lock until it is restored; its data is then silence.
#include "platform/dsound/dsound.h"
#include "platform/os/ossystem.h"
#include "platform/os/oswindow.h"

#include "platform/os/osthread.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Sample bytes shared by a buffer and its duplicates. refs counts the buffers pointing here and
// changes under the device lock. The vector gets its size at creation and keeps it.
struct DsData {
    std::vector<uint8_t> bytes;
    DsWaveFormat format{};
    int refs = 0;
};

// Each value exists twice: the live one, which Gains3D reads, and the deferred one. Setters write
// the deferred copy in either case, so a later commit cannot bring back a value older than the
// last immediate one.
struct DsListener {
    DsDevice* device = nullptr;
    float pos[3] = {0, 0, 0};
    float front[3] = {0, 0, 1};
    float top[3] = {0, 1, 0};
    float rolloff = 1.0f;
    // deferred copies, applied by a commit
    float dpos[3] = {0, 0, 0};
    float dfront[3] = {0, 0, 1};
    float dtop[3] = {0, 1, 0};
    float drolloff = 1.0f;
    int refs = 0;
};

// The 3D settings of one buffer, made on demand by DsBufferGet3D and owned by that buffer. The
// d-prefixed copies mean something only while deferred is true.
struct Ds3DBuffer {
    DsBuffer* buffer = nullptr;
    float pos[3] = {0, 0, 0};
    float minDist = 1.0f;
    float maxDist = 1.0e9f;
    uint32_t mode = DS3DMODE_NORMAL;
    float dpos[3] = {0, 0, 0};
    float dminDist = 1.0f;
    float dmaxDist = 1.0e9f;
    uint32_t dmode = DS3DMODE_NORMAL;
    // Set while changes wait for DsListenerCommitDeferred. While it is false, Set3D refreshes the
    // copies from the live values before changing one.
    bool deferred = false;
};

// pos and frac together form a 32.32 fixed-point cursor in source frames. The primary buffer has
// no data and is never mixed, so code that reads data has to rule it out or test for null first.
struct DsBuffer {
    DsDevice* device = nullptr;
    bool primary = false;
    uint32_t flags = 0;
    DsData* data = nullptr;
    DsWaveFormat primaryFormat{};
    uint32_t frames = 0;  // whole frames in the data
    uint32_t pos = 0;     // frame index of the play cursor
    uint32_t frac = 0;    // fraction of a frame, 1/2^32
    bool playing = false;
    bool looping = false;
    bool lost = false;
    int32_t volume = 0;
    int32_t pan = 0;
    // 0 means the rate of the data itself, and readers replace it with samplesPerSec.
    uint32_t frequency = 0;
    float gainL = 1.0f, gainR = 1.0f;  // volume and pan
    std::vector<DsPositionNotify> notify;
    Ds3DBuffer* b3d = nullptr;
    // The private copy handed out by DsBufferLock. It is not resized while locked is true, so the
    // pointers the caller holds stay valid until unlock.
    std::vector<uint8_t> scratch;
    bool locked = false;
    uint32_t lockOffset = 0, lockBytes1 = 0, lockBytes2 = 0;
};

// Owns the buffers in the list, the listener and the lock. primary is a second pointer to an entry
// of the list, so only the list is used for freeing.
struct DsDevice {
    DsBackend backend = DS_BACKEND_HEADLESS;
    OsLock* lock = nullptr;
    std::vector<DsBuffer*> buffers;
    DsListener* listener = nullptr;
    DsBuffer* primary = nullptr;
    uint32_t cooperative = 0;
    std::vector<float> mix;
    // headless pump
    uint64_t pumpStart = 0;
    uint64_t pumpFrames = 0;
    // Interleaved stereo samples, so two entries make one frame.
    std::vector<int16_t> captured;
    // SDL
    SDL_AudioDeviceID sdlDevice = 0;
};

namespace {

constexpr uint32_t kCaptureMaxFrames = 1u << 20;  // about 24 s of output

// Holds the device lock for a scope. It keeps the device pointer itself, so a buffer may be
// deleted inside the scope and the lock is still left properly.
struct Guard {
    explicit Guard(DsDevice* d) : dev(d) { OsLockEnter(dev->lock); }
    ~Guard() { OsLockLeave(dev->lock); }
    DsDevice* dev;
};

// Converts hundredths of a decibel to an amplitude factor: -2000 is -20 dB and gives 0.1, -600
// gives about 0.5, and 0 gives 1.
float DbToGain(int32_t hundredths) { return std::pow(10.0f, static_cast<float>(hundredths) / 2000.0f); }

// Recomputes both gains from volume and pan, and must follow each change to either. A pan only
// weakens the far side: volume 0 with pan 600 gives left about 0.5 and right 1. The ends of the
// ranges give exactly 0, where the formula would leave a faint rest.
void UpdateGains(DsBuffer* b) {
    float g = b->volume <= DSBVOLUME_MIN ? 0.0f : DbToGain(b->volume);
    b->gainL = g;
    b->gainR = g;
    if (b->pan > 0) b->gainL *= b->pan >= DSBPAN_RIGHT ? 0.0f : DbToGain(-b->pan);
    if (b->pan < 0) b->gainR *= b->pan <= DSBPAN_LEFT ? 0.0f : DbToGain(b->pan);
}

// Admits just the four layouts MixLoop is built for. blockAlign has to match channels and sample
// size, because sizes and cursors are computed from it while Fetch steps by the layout: 2 channels
// of 16 bits need 4. The byte rate is not checked, as callers work it out again.
bool FormatPlayable(const DsWaveFormat* f) {
    if (!f || f->formatTag != DS_FORMAT_PCM) return false;
    if (f->channels != 1 && f->channels != 2) return false;
    if (f->bitsPerSample != 8 && f->bitsPerSample != 16) return false;
    if (f->blockAlign != f->channels * f->bitsPerSample / 8) return false;
    return f->samplesPerSec >= DSBFREQUENCY_MIN && f->samplesPerSec <= DSBFREQUENCY_MAX;
}

// The primary buffer has no data block, so a nominal 4 bytes stands in and keeps divisions by the
// block size valid.
uint32_t BlockOf(const DsBuffer* b) { return b->data ? b->data->format.blockAlign : 4; }
uint32_t SizeOf(const DsBuffer* b) { return b->data ? static_cast<uint32_t>(b->data->bytes.size()) : 0; }

// Drops one buffer's share and frees the block with the last one. Call it with the device lock
// held, since refs is a plain integer.
void DataRelease(DsData* d) {
    if (d && --d->refs == 0) delete d;
}

// Positional gains: a linear pan across the listener's right axis and the
// inverse-distance roll-off between the buffer's minimum and maximum distance.
void Gains3D(const DsDevice* dev, const DsBuffer* b, float* gl, float* gr) {
    const Ds3DBuffer* s = b->b3d;
    *gl = *gr = 1.0f;
    if (!s || s->mode == DS3DMODE_DISABLE) return;
    const DsListener* L = dev->listener;
    // For a head-relative buffer the position is already measured from the listener, so it is used
    // as it is and its x is the sideways part.
    float rel[3] = {s->pos[0], s->pos[1], s->pos[2]};
    float rolloff = L ? L->rolloff : 1.0f;
    float x = rel[0];
    if (s->mode == DS3DMODE_NORMAL && L) {
        for (int i = 0; i < 3; ++i) rel[i] = s->pos[i] - L->pos[i];
        const float* t = L->top;
        const float* f = L->front;
        // The cross product of top and front points to the listener's right. With the defaults,
        // top (0,1,0) and front (0,0,1), it is (1,0,0), so positive x sounds on the right.
        float right[3] = {t[1] * f[2] - t[2] * f[1], t[2] * f[0] - t[0] * f[2], t[0] * f[1] - t[1] * f[0]};
        x = rel[0] * right[0] + rel[1] * right[1] + rel[2] * right[2];
    }
    float d = std::sqrt(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
    // A source at the listener's own place has no direction. Skipping the division leaves both
    // sides at full gain.
    if (d > 1.0e-6f) {
        // side runs from -1, fully left, to 1, fully right. At 0.5 the left gain is 0.5 and the
        // right stays 1. The clamp also covers orientation vectors that are not of unit length.
        float side = std::clamp(x / d, -1.0f, 1.0f);
        *gl = std::min(1.0f, 1.0f - side);
        *gr = std::min(1.0f, 1.0f + side);
    }
    if (rolloff > 0.0f && s->minDist > 0.0f) {
        // Closer than the minimum gets no louder and farther than the maximum no quieter. The
        // inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires. With minimum 1, distance 4 and roll-off 1 the gain is 0.25.
        float dc = std::clamp(d, s->minDist, std::max(s->minDist, s->maxDist));
        float g = std::pow(s->minDist / dc, rolloff);
        *gl *= g;
        *gr *= g;
    }
}

// Holds only the event, not its buffer, so it can be set after the lock is left even if the buffer
// is deleted by then.
struct Fired {
    OsEvent* event;
};

// Reads one frame as left and right on the 16-bit scale. Being a template, it settles the layout
// at compile time and keeps the test out of the sample loop. Mono fills both sides.
template <int CH, int BITS>
inline void Fetch(const uint8_t* base, uint32_t frame, float* l, float* r) {
    if constexpr (BITS == 16) {
        const uint8_t* p = base + static_cast<size_t>(frame) * (2 * CH);
        int16_t a;
        // Copied bytewise because the data is a byte array, which should not be read through a
        // 16-bit pointer.
        std::memcpy(&a, p, 2);
        *l = a;
        if constexpr (CH == 2) {
            int16_t b;
            std::memcpy(&b, p + 2, 2);
            *r = b;
        } else {
            *r = *l;
        }
    } else {
        // 8-bit samples are unsigned with silence at 128. Taking that off and multiplying by 256
        // maps 0 to -32768, 128 to 0 and 255 to 32512.
        const uint8_t* p = base + static_cast<size_t>(frame) * CH;
        *l = (static_cast<int>(p[0]) - 128) * 256.0f;
        *r = CH == 2 ? (static_cast<int>(p[1]) - 128) * 256.0f : *l;
    }
}

// The inner loop for one format: linear interpolation between the frame at
// the cursor and the next one (the first again when looping, else silence).
// Returns the output frames written; *ended is set when a one-shot ran out.
template <int CH, int BITS>
uint32_t MixLoop(const uint8_t* base, uint32_t count, bool looping, uint64_t* cursorIo, uint64_t step,
                 float gl, float gr, float* acc, uint32_t frames, bool* ended) {
    uint64_t cursor = *cursorIo;
    const uint64_t end = static_cast<uint64_t>(count) << 32;
    uint32_t i = 0;
    while (i < frames) {
        // frames that stay clear of the last source frame need no wrap test
        uint64_t safeEnd = end - (1ull << 32);
        uint32_t run = frames - i;
        if (cursor < safeEnd) {
            // Division rounded up: the number of steps until the cursor reaches the last source
            // frame. With 1000 frames, a cursor at 0 and a step of half a frame it is 999 / 0.5 =
            // 1998, and the last of those reads at 998.5. step must not be 0, which the minimum
            // frequency ensures.
            uint64_t n = (safeEnd - cursor + step - 1) / step;
            if (n < run) run = static_cast<uint32_t>(n);
        } else {
            // On the last source frame each output frame is made singly, so that the end test
            // below runs after each step.
            run = 1;
        }
        for (uint32_t k = 0; k < run; ++k, ++i) {
            uint32_t idx = static_cast<uint32_t>(cursor >> 32);
            float l0, r0;
            Fetch<CH, BITS>(base, idx, &l0, &r0);
            // The cast keeps the low 32 bits, the fraction. When it is 0 the frame is used as it
            // stands and the neighbour is not read.
            uint32_t fr = static_cast<uint32_t>(cursor);
            if (fr) {
                float l1 = 0, r1 = 0;
                if (idx + 1 < count) Fetch<CH, BITS>(base, idx + 1, &l1, &r1);
                else if (looping) Fetch<CH, BITS>(base, 0, &l1, &r1);
                float t = static_cast<float>(fr) * (1.0f / 4294967296.0f);
                l0 += (l1 - l0) * t;
                r0 += (r1 - r0) * t;
            }
            // Adds to what is there, so buffers mix by being run one after another over the same
            // accumulator.
            acc[2 * i] += l0 * gl;
            acc[2 * i + 1] += r0 * gr;
            cursor += step;
        }
        // A one-shot stops here with its cursor back at 0, and the rest of the accumulator keeps
        // what other buffers put there.
        if (cursor >= end) {
            if (!looping) {
                *ended = true;
                *cursorIo = 0;
                return i;
            }
            // A remainder and not a subtraction, because a high rate can step past a very short
            // loop more than once. With 3 frames, a cursor at 2 and a step of 4.5 the sum 6.5
            // becomes 0.5.
            cursor %= end;
        }
    }
    *cursorIo = cursor;
    return i;
}

// All four MixLoop instances share this signature, so MixBuffer picks the layout once for each
// call and not for each sample.
typedef uint32_t (*MixLoopFunc)(const uint8_t*, uint32_t, bool, uint64_t*, uint64_t, float, float, float*,
                                uint32_t, bool*);

// Mixes one buffer into acc, advances its cursor and collects the events of
// the notification positions it passed.
void MixBuffer(DsDevice* dev, DsBuffer* b, float* acc, uint32_t frames, std::vector<Fired>* fired) {
    if (!b->data || b->frames == 0) {
        b->playing = false;
        return;
    }
    const DsWaveFormat& f = b->data->format;
    const uint32_t rate = b->frequency ? b->frequency : f.samplesPerSec;
    // Source frames advanced for each output frame, in 32.32 fixed point. Data at half the output
    // rate gives 0x80000000, so each source frame lasts two output frames. The 64-bit shift comes
    // first to keep the fraction.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / DS_MIX_RATE;
    float p3l, p3r;
    Gains3D(dev, b, &p3l, &p3r);
    const float gl = b->gainL * p3l;
    const float gr = b->gainR * p3r;
    const uint32_t block = f.blockAlign;
    const uint32_t start = b->pos;
    const uint64_t cursor0 = (static_cast<uint64_t>(b->pos) << 32) | b->frac;
    uint64_t cursor = cursor0;
    bool ended = false;
    MixLoopFunc loop = f.bitsPerSample == 16 ? (f.channels == 2 ? MixLoop<2, 16> : MixLoop<1, 16>)
                                             : (f.channels == 2 ? MixLoop<2, 8> : MixLoop<1, 8>);
    uint32_t mixed = loop(b->data->bytes.data(), b->frames, b->looping, &cursor, step, gl, gr, acc, frames, &ended);
    // whole source frames passed, counted as if the buffer never wrapped
    const uint64_t travelled = ((cursor0 + static_cast<uint64_t>(mixed) * step) >> 32) - (cursor0 >> 32);
    b->pos = static_cast<uint32_t>(cursor >> 32);
    b->frac = static_cast<uint32_t>(cursor);
    const uint64_t size = static_cast<uint64_t>(b->frames) * block;
    // A one-shot that ended went exactly from its start to the end of the data. A loop may have
    // gone round several times; capping at the size is enough, as each position is reported at
    // most once for each render.
    const uint64_t moved = ended ? size - static_cast<uint64_t>(start) * block
                                 : std::min<uint64_t>(travelled * block, size);
    for (const DsPositionNotify& n : b->notify) {
        if (n.offset == DSBPN_OFFSETSTOP) {
            if (ended) fired->push_back({n.event});
            continue;
        }
        // Distance in bytes from the old cursor forward to the notification, round the end if
        // needed. With 4000 bytes, 4-byte frames, start frame 900 and offset 400 it is (400 + 4000
        // - 3600) % 4000 = 800, reached after 200 frames.
        uint64_t dist = (n.offset + size - static_cast<uint64_t>(start) * block) % size;
        // A position right at the starting cursor was reported when the cursor arrived there, so
        // it counts as a full turn away and does not fire twice.
        if (dist == 0) dist = size;
        if (moved > 0 && dist <= moved) fired->push_back({n.event});
    }
    if (ended) b->playing = false;
}

// Collects the stop notifications when a buffer is stopped or released from outside. MixBuffer
// handles the natural end itself, so callers use this only when playing was true.
void FireStops(DsBuffer* b, std::vector<Fired>* fired) {
    for (const DsPositionNotify& n : b->notify)
        if (n.offset == DSBPN_OFFSETSTOP) fired->push_back({n.event});
}

// Call this with the device lock left: a thread woken by an event is likely to lock or refill a
// buffer at once and would only wait for the lock again.
void SetEvents(const std::vector<Fired>& fired) {
    for (const Fired& f : fired)
        if (f.event) OsEventSet(f.event);
}

// Runs on SDL's audio thread. A frame is two 16-bit samples, 4 bytes, so 2048 bytes ask for 512
// frames.
void SdlCallback(void* user, Uint8* stream, int len) {
    DsMixerRender(static_cast<DsDevice*>(user), reinterpret_cast<int16_t*>(stream),
                  static_cast<uint32_t>(len) / 4u);
}

// ALSA's library, which SDL loads to look for a card, writes each step of a
// failed search on standard error (eight lines on a machine without sound).
// The search is quietened before SDL runs it: the sound layer says in one
// line that there is no device. The library stays loaded for SDL to share.
void AlsaErrorsQuiet(const char*, int, const char*, int, const char*, ...) {}

void QuietenAlsa() {
    static bool done;
    // The handler is set once for the process, and a missing library or function is simply passed
    // over.
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    typedef int (*SetHandler)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (SetHandler set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(AlsaErrorsQuiet);
}

DsResult SdlOpen(DsDevice* dev) {
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return DSERR_NODRIVER;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = DS_MIX_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = DS_MIX_CHANNELS;
    want.samples = 512;
    want.callback = SdlCallback;
    want.userdata = dev;
    // With 0 for the allowed changes SDL converts to the hardware's format itself, so the callback
    // can count on the format asked for and have needs no look.
    dev->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->sdlDevice == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return DSERR_NODRIVER;
    }
    // SDL opens a device paused. From this call on the callback may run, so the device record, its
    // lock above all, has to be complete before the open.
    SDL_PauseAudioDevice(dev->sdlDevice, 0);
    return DS_OK;
}

void SdlClose(DsDevice* dev) {
    if (!dev->sdlDevice) return;
    // The device lock must not be held here: the callback takes it too, and waiting for the
    // callback while holding it would never end.
    SDL_CloseAudioDevice(dev->sdlDevice);  // waits for the callback to finish
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    dev->sdlDevice = 0;
}

// The headless device has no output: tests pull the mix (DsMixerRender, DsHeadlessPump).
DsResult HeadlessOpen(DsDevice*) { return DS_OK; }
void HeadlessClose(DsDevice*) {}

// One table of operations a backend, as the other stand-ins have them.
struct DsBackendOps {
    DsResult (*open)(DsDevice* dev);
    void (*close)(DsDevice* dev);
};
const DsBackendOps kHeadlessOps = {HeadlessOpen, HeadlessClose};
const DsBackendOps kSdlOps = {SdlOpen, SdlClose};

const DsBackendOps& OpsOf(const DsDevice* dev) { return dev->backend == DS_BACKEND_SDL ? kSdlOps : kHeadlessOps; }

// Consulted only for DS_BACKEND_DEFAULT; a caller that names a backend gets that one whatever the
// host setting.
bool WantsSdl() {
    // One choice for every stand-in: the host layer's (BRINDLEMARK_BACKEND).
    return OsBackendGet() == OS_BACKEND_SDL;
}

}  // namespace

DsResult DsCreate(DsDevice** out) { return DsCreateWithBackend(out, DS_BACKEND_DEFAULT); }

DsResult DsCreateWithBackend(DsDevice** out, DsBackend backend) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (backend == DS_BACKEND_DEFAULT) backend = WantsSdl() ? DS_BACKEND_SDL : DS_BACKEND_HEADLESS;
    DsDevice* dev = new DsDevice;
    dev->backend = backend;
    // The lock is made before the backend opens, because the audio callback may start during open
    // and takes it at once.
    dev->lock = OsLockCreate();
    dev->pumpStart = OsPerfCounter();
    DsResult r = OpsOf(dev).open(dev);
    // A failed open has already undone its own SDL start, so only the lock and the record remain
    // to be freed, and *out stays null.
    if (r != DS_OK) {
        OsLockDestroy(dev->lock);
        delete dev;
        return r;
    }
    *out = dev;
    return DS_OK;
}

void DsRelease(DsDevice* dev) {
    if (!dev) return;
    // Closing comes first so that no callback is left using the buffers. The buffers follow, each
    // taking itself off the list through DsBufferRelease, which needs the lock; so the lock goes
    // after them.
    OpsOf(dev).close(dev);
    while (!dev->buffers.empty()) DsBufferRelease(dev->buffers.back());
    delete dev->listener;
    OsLockDestroy(dev->lock);
    delete dev;
}

DsResult DsSetCooperativeLevel(DsDevice* dev, void*, uint32_t level) {
    if (!dev || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)) return DSERR_INVALIDPARAM;
    dev->cooperative = level;
    return DS_OK;
}

DsResult DsGetCaps(DsDevice* dev, DsCaps* caps) {
    if (!dev || !caps) return DSERR_INVALIDPARAM;
    // What is not set below reads as zero. The rate limits are the ones FormatPlayable and
    // DsBufferSetFrequency enforce.
    std::memset(caps, 0, sizeof(*caps));
    caps->size = sizeof(*caps);
    caps->minSecondaryRate = DSBFREQUENCY_MIN;
    caps->maxSecondaryRate = DSBFREQUENCY_MAX;
    caps->primaryBuffers = 1;
    return DS_OK;
}

DsResult DsGetSpeakerConfig(DsDevice* dev, uint32_t* config) {
    if (!dev || !config) return DSERR_INVALIDPARAM;
    *config = DSSPEAKER_STEREO;
    return DS_OK;
}

DsBackend DsGetBackend(DsDevice* dev) { return dev ? dev->backend : DS_BACKEND_DEFAULT; }

// Builds either the primary buffer, at most one for each device and without size or format, or a
// secondary one with its own data block. The new buffer joins the device's list only after all
// checks, so a refused one leaves no trace there.
DsResult DsCreateBuffer(DsDevice* dev, const DsBufferDesc* desc, DsBuffer** out) {
    if (!dev || !desc || !out || desc->size != sizeof(DsBufferDesc)) return DSERR_INVALIDPARAM;
    *out = nullptr;
    Guard g(dev);
    DsBuffer* b = new DsBuffer;
    b->device = dev;
    b->flags = desc->flags;
    if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
        if (dev->primary || desc->bufferBytes != 0 || desc->format) {
            delete b;
            return DSERR_INVALIDPARAM;
        }
        b->primary = true;
        // Starting format until DsBufferSetFormat replaces it: 16-bit stereo at 22050 Hz, so 4
        // bytes a frame and 22050 * 4 = 88200 bytes a second. It is only stored and reported; the
        // mix rate does not follow it.
        b->primaryFormat = {DS_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
        dev->primary = b;
    } else {
        if (!FormatPlayable(desc->format) || desc->bufferBytes < DSBSIZE_MIN ||
            desc->bufferBytes > DSBSIZE_MAX) {
            delete b;
            return DSERR_INVALIDPARAM;
        }
        b->data = new DsData;
        b->data->refs = 1;
        b->data->format = *desc->format;
        b->data->format.cbSize = 0;
        // Worked out afresh from rate and block size, so a wrong byte rate in the caller's format
        // is not carried along.
        b->data->format.avgBytesPerSec = desc->format->samplesPerSec * desc->format->blockAlign;
        // the size is kept whole blocks, as the mixer plays frames
        uint32_t bytes = desc->bufferBytes - desc->bufferBytes % desc->format->blockAlign;
        if (bytes == 0) {
            DataRelease(b->data);
            delete b;
            return DSERR_INVALIDPARAM;
        }
        // New data is silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
        b->data->bytes.assign(bytes, desc->format->bitsPerSample == 8 ? 0x80 : 0);
        b->frames = bytes / desc->format->blockAlign;
    }
    UpdateGains(b);
    dev->buffers.push_back(b);
    *out = b;
    return DS_OK;
}

// The duplicate shares the samples, so writing through either buffer changes what both play. It
// takes over volume, pan and frequency, but starts stopped at frame 0 without notifications or 3D
// settings.
DsResult DsDuplicateBuffer(DsDevice* dev, DsBuffer* original, DsBuffer** out) {
    if (!dev || !original || !out || original->device != dev || original->primary)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    Guard g(dev);
    if (original->lost) return DSERR_BUFFERLOST;
    DsBuffer* b = new DsBuffer;
    b->device = dev;
    b->flags = original->flags;
    b->data = original->data;
    b->data->refs++;
    b->frames = original->frames;
    b->volume = original->volume;
    b->pan = original->pan;
    b->frequency = original->frequency;
    UpdateGains(b);
    dev->buffers.push_back(b);
    *out = b;
    return DS_OK;
}

// Frees the buffer and its 3D settings, and the data if no duplicate uses it. Stop notifications
// are gathered while the buffer still exists and raised once the lock is left. Pointers from
// DsBufferGet3D and DsBufferLock are dead afterwards.
void DsBufferRelease(DsBuffer* b) {
    if (!b) return;
    DsDevice* dev = b->device;
    std::vector<Fired> fired;
    {
        Guard g(dev);
        if (b->playing) FireStops(b, &fired);
        auto it = std::find(dev->buffers.begin(), dev->buffers.end(), b);
        if (it != dev->buffers.end()) dev->buffers.erase(it);
        if (dev->primary == b) dev->primary = nullptr;
        delete b->b3d;
        DataRelease(b->data);
        delete b;
    }
    SetEvents(fired);
}

// Only the primary buffer takes a new format; the format of a secondary buffer belongs to data
// that duplicates may share.
DsResult DsBufferSetFormat(DsBuffer* b, const DsWaveFormat* f) {
    if (!b || !b->primary || !FormatPlayable(f)) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    b->primaryFormat = *f;
    b->primaryFormat.cbSize = 0;
    b->primaryFormat.avgBytesPerSec = f->samplesPerSec * f->blockAlign;
    return DS_OK;
}

DsResult DsBufferGetFormat(DsBuffer* b, DsWaveFormat* f) {
    if (!b || !f) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    *f = b->primary ? b->primaryFormat : b->data->format;
    return DS_OK;
}

// Takes no lock because the data block and its size are fixed when the buffer is created.
DsResult DsBufferGetSize(DsBuffer* b, uint32_t* bytes) {
    if (!b || !bytes || b->primary) return DSERR_INVALIDPARAM;
    *bytes = SizeOf(b);
    return DS_OK;
}

// Like the other setters, refuses a buffer created without the matching control flag before it
// looks at the value. The mixer uses the new gains from its next render on.
DsResult DsBufferSetVolume(DsBuffer* b, int32_t v) {
    if (!b) return DSERR_INVALIDPARAM;
    if (!(b->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    b->volume = v;
    UpdateGains(b);
    return DS_OK;
}

DsResult DsBufferGetVolume(DsBuffer* b, int32_t* v) {
    if (!b || !v) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    *v = b->volume;
    return DS_OK;
}

// The mixer reads the frequency at the start of each buffer's turn, so a change takes effect with
// the next render and leaves the cursor where it is.
DsResult DsBufferSetFrequency(DsBuffer* b, uint32_t hz) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    if (!(b->flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (hz != DSBFREQUENCY_ORIGINAL && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    Guard g(b->device);
    b->frequency = hz;
    return DS_OK;
}

DsResult DsBufferGetFrequency(DsBuffer* b, uint32_t* hz) {
    if (!b || !hz || b->primary) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    *hz = b->frequency ? b->frequency : b->data->format.samplesPerSec;
    return DS_OK;
}

DsResult DsBufferSetPan(DsBuffer* b, int32_t pan) {
    if (!b) return DSERR_INVALIDPARAM;
    if (!(b->flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    b->pan = pan;
    UpdateGains(b);
    return DS_OK;
}

DsResult DsBufferGetPan(DsBuffer* b, int32_t* pan) {
    if (!b || !pan) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    *pan = b->pan;
    return DS_OK;
}

// Starts from the current cursor without rewinding. On a buffer that is already playing it only
// changes whether it loops.
DsResult DsBufferPlay(DsBuffer* b, uint32_t flags) {
    if (!b) return DSERR_INVALIDPARAM;
    if (b->primary) return DS_OK;  // the mixer always runs
    Guard g(b->device);
    if (b->lost) return DSERR_BUFFERLOST;
    b->playing = true;
    b->looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

// Leaves the cursor in place, so a later play goes on from there. Stopping a buffer that is not
// playing raises no events.
DsResult DsBufferStop(DsBuffer* b) {
    if (!b) return DSERR_INVALIDPARAM;
    std::vector<Fired> fired;
    {
        Guard g(b->device);
        if (b->playing) FireStops(b, &fired);
        b->playing = false;
    }
    SetEvents(fired);
    return DS_OK;
}

DsResult DsBufferGetStatus(DsBuffer* b, uint32_t* status) {
    if (!b || !status) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    *status = 0;
    if (b->playing) *status |= DSBSTATUS_PLAYING | (b->looping ? DSBSTATUS_LOOPING : 0);
    if (b->lost) *status |= DSBSTATUS_BUFFERLOST;
    return DS_OK;
}

// Gives byte offsets, rounded down to whole frames. Either pointer may be null, which DsBufferLock
// uses to ask for the write position alone.
DsResult DsBufferGetCurrentPosition(DsBuffer* b, uint32_t* play, uint32_t* write) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    const uint32_t block = BlockOf(b);
    const uint32_t size = SizeOf(b);
    uint32_t p = b->pos * block;
    if (play) *play = p;
    if (write) {
        // the mixer is about one render chunk ahead of what is heard
        uint32_t lead = (b->playing ? (b->frequency ? b->frequency : b->data->format.samplesPerSec) / 100 : 0) * block;
        *write = size ? static_cast<uint32_t>((static_cast<uint64_t>(p) + lead) % size) : 0;
    }
    return DS_OK;
}

DsResult DsBufferSetCurrentPosition(DsBuffer* b, uint32_t play) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    if (play >= SizeOf(b)) return DSERR_INVALIDPARAM;
    // An offset inside a frame is rounded down: byte 10 with 4-byte frames becomes frame 2.
    b->pos = play / BlockOf(b);
    b->frac = 0;
    return DS_OK;
}

// Hands out a copy of the region, filled with the present data so that bytes the caller leaves
// alone survive the unlock. The mixer plays the old data in the meantime. A region running past
// the end is split in two parts, the second from offset 0.
DsResult DsBufferLock(DsBuffer* b, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                      void** part2, uint32_t* bytes2, uint32_t flags) {
    if (!b || b->primary || !part1 || !bytes1) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    if (b->lost) return DSERR_BUFFERLOST;
    if (b->locked) return DSERR_INVALIDCALL;
    const uint32_t size = SizeOf(b);
    if (flags & DSBLOCK_FROMWRITECURSOR) {
        uint32_t w = 0;
        // This call enters the device lock a second time on the same thread, so the lock has to be
        // re-entrant.
        DsBufferGetCurrentPosition(b, nullptr, &w);
        offset = w;
    }
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    // With a size of 1000, offset 900 and 300 bytes wanted, the first part is 100 bytes and the
    // second the 200 from the start.
    uint32_t n1 = std::min(bytes, size - offset);
    uint32_t n2 = bytes - n1;
    // Checked before anything is stored, so a caller that cannot take the second part leaves the
    // buffer unlocked.
    if (n2 && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    // Both parts lie one behind the other in scratch, the second beginning at n1. DsBufferUnlock
    // recognises its pointers by that layout.
    b->scratch.resize(bytes);
    std::memcpy(b->scratch.data(), b->data->bytes.data() + offset, n1);
    if (n2) std::memcpy(b->scratch.data() + n1, b->data->bytes.data(), n2);
    b->locked = true;
    b->lockOffset = offset;
    b->lockBytes1 = n1;
    b->lockBytes2 = n2;
    *part1 = b->scratch.data();
    *bytes1 = n1;
    if (part2) *part2 = n2 ? b->scratch.data() + n1 : nullptr;
    if (bytes2) *bytes2 = n2;
    return DS_OK;
}

DsResult DsBufferUnlock(DsBuffer* b, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    if (!b || b->primary) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    // The pointers must be the ones the lock gave out, and the counts may be smaller but not
    // larger. After a refusal the buffer is still locked, so the caller can unlock again with the
    // right values.
    if (!b->locked || part1 != b->scratch.data() || bytes1 > b->lockBytes1 ||
        (part2 && (part2 != b->scratch.data() + b->lockBytes1 || bytes2 > b->lockBytes2)))
        return DSERR_INVALIDPARAM;
    b->locked = false;
    if (b->lost) return DS_OK;  // what was written is gone with the buffer
    // Only as many bytes as the caller reports are written back; the rest of the locked region
    // keeps its old contents.
    std::memcpy(b->data->bytes.data() + b->lockOffset, b->scratch.data(), bytes1);
    if (part2 && bytes2) std::memcpy(b->data->bytes.data(), b->scratch.data() + b->lockBytes1, bytes2);
    return DS_OK;
}

// Replaces the whole list, and a count of 0 clears it. The entries are checked before the old list
// is touched, so a refused call changes nothing. The events remain the caller's and have to
// outlive their use here.
DsResult DsBufferSetNotificationPositions(DsBuffer* b, uint32_t count, const DsPositionNotify* positions) {
    if (!b || b->primary || (count && !positions) || count > DS_MAX_NOTIFY) return DSERR_INVALIDPARAM;
    if (!(b->flags & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_CONTROLUNAVAIL;
    Guard g(b->device);
    // Refused while playing, so the positions never change under a running buffer.
    if (b->playing) return DSERR_INVALIDCALL;
    const uint32_t size = SizeOf(b);
    for (uint32_t i = 0; i < count; ++i)
        if ((positions[i].offset != DSBPN_OFFSETSTOP && positions[i].offset >= size) || !positions[i].event)
            return DSERR_INVALIDPARAM;
    b->notify.assign(positions, positions + count);
    return DS_OK;
}

// Clears the lost mark and overwrites the data with silence, but does not start playing again. The
// block is shared with duplicates, so restore all buffers of one sound before writing its samples
// anew.
DsResult DsBufferRestore(DsBuffer* b) {
    if (!b) return DSERR_INVALIDPARAM;
    Guard g(b->device);
    if (b->lost && b->data) {
        std::fill(b->data->bytes.begin(), b->data->bytes.end(), b->data->format.bitsPerSample == 8 ? 0x80 : 0);
    }
    b->lost = false;
    return DS_OK;
}

DsResult DsBufferGetListener(DsBuffer* primary, DsListener** out) {
    if (!primary || !out || !primary->primary) return DSERR_INVALIDPARAM;
    if (!(primary->flags & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
    DsDevice* dev = primary->device;
    Guard g(dev);
    // One listener serves the whole device; later calls return the same record and only raise its
    // count.
    if (!dev->listener) {
        dev->listener = new DsListener;
        dev->listener->device = dev;
    }
    dev->listener->refs++;
    *out = dev->listener;
    return DS_OK;
}

DsResult DsListenerSetPosition(DsListener* l, float x, float y, float z, uint32_t apply) {
    if (!l) return DSERR_INVALIDPARAM;
    Guard g(l->device);
    float v[3] = {x, y, z};
    std::memcpy(l->dpos, v, sizeof v);
    if (apply == DS3D_IMMEDIATE) std::memcpy(l->pos, v, sizeof v);
    return DS_OK;
}

DsResult DsListenerSetOrientation(DsListener* l, float fx, float fy, float fz, float tx, float ty,
                                  float tz, uint32_t apply) {
    if (!l) return DSERR_INVALIDPARAM;
    Guard g(l->device);
    float f[3] = {fx, fy, fz};
    float t[3] = {tx, ty, tz};
    std::memcpy(l->dfront, f, sizeof f);
    std::memcpy(l->dtop, t, sizeof t);
    if (apply == DS3D_IMMEDIATE) {
        std::memcpy(l->front, f, sizeof f);
        std::memcpy(l->top, t, sizeof t);
    }
    return DS_OK;
}

// 0 turns the weakening with distance off, as Gains3D skips that step then.
DsResult DsListenerSetRolloffFactor(DsListener* l, float factor, uint32_t apply) {
    if (!l || factor < 0.0f || factor > 10.0f) return DSERR_INVALIDPARAM;
    Guard g(l->device);
    l->drolloff = factor;
    if (apply == DS3D_IMMEDIATE) l->rolloff = factor;
    return DS_OK;
}

// A commit applies the listener's deferred values and those of every 3D buffer.
DsResult DsListenerCommitDeferred(DsListener* l) {
    if (!l) return DSERR_INVALIDPARAM;
    DsDevice* dev = l->device;
    Guard g(dev);
    std::memcpy(l->pos, l->dpos, sizeof l->pos);
    std::memcpy(l->front, l->dfront, sizeof l->front);
    std::memcpy(l->top, l->dtop, sizeof l->top);
    l->rolloff = l->drolloff;
    // Walks all buffers under one hold of the lock, so no render can see the listener moved and
    // the sources not yet.
    for (DsBuffer* b : dev->buffers) {
        Ds3DBuffer* s = b->b3d;
        if (!s || !s->deferred) continue;
        std::memcpy(s->pos, s->dpos, sizeof s->pos);
        s->minDist = s->dminDist;
        s->maxDist = s->dmaxDist;
        s->mode = s->dmode;
        s->deferred = false;
    }
    return DS_OK;
}

void DsListenerRelease(DsListener* l) {
    if (!l) return;
    Guard g(l->device);
    // Only the count drops. The record and its settings stay for the next DsBufferGetListener,
    // until DsRelease frees them.
    if (l->refs > 0) l->refs--;
}

DsResult DsBufferGet3D(DsBuffer* b, Ds3DBuffer** out) {
    if (!b || !out || b->primary) return DSERR_INVALIDPARAM;
    if (!(b->flags & DSBCAPS_CTRL3D)) return DSERR_CONTROLUNAVAIL;
    Guard g(b->device);
    // Repeated calls return the same record without counting, so a single Ds3DRelease ends it for
    // all who hold the pointer.
    if (!b->b3d) {
        b->b3d = new Ds3DBuffer;
        b->b3d->buffer = b;
    }
    *out = b->b3d;
    return DS_OK;
}

namespace {
// Shared body of the 3D setters: set receives pointers to one group of values and changes the one
// it is about. It runs on the deferred copies, and for an immediate change on the live values as
// well, so it has to give the same result twice.
template <typename F>
DsResult Set3D(Ds3DBuffer* s, uint32_t apply, F&& set) {
    if (!s) return DSERR_INVALIDPARAM;
    Guard g(s->buffer->device);
    // With nothing pending the copies may be out of date, so they start from the live values. With
    // changes pending they are kept: after a deferred position, an immediate minimum distance goes
    // live while the position still waits.
    if (!s->deferred) {
        std::memcpy(s->dpos, s->pos, sizeof s->pos);
        s->dminDist = s->minDist;
        s->dmaxDist = s->maxDist;
        s->dmode = s->mode;
    }
    set(s->dpos, &s->dminDist, &s->dmaxDist, &s->dmode);
    if (apply == DS3D_IMMEDIATE) {
        set(s->pos, &s->minDist, &s->maxDist, &s->mode);
    } else {
        s->deferred = true;
    }
    return DS_OK;
}
}  // namespace

DsResult Ds3DSetPosition(Ds3DBuffer* s, float x, float y, float z, uint32_t apply) {
    return Set3D(s, apply, [&](float* p, float*, float*, uint32_t*) { p[0] = x; p[1] = y; p[2] = z; });
}

// Reports the live position; a deferred one shows up only after the commit.
DsResult Ds3DGetPosition(Ds3DBuffer* s, float* x, float* y, float* z) {
    if (!s || !x || !y || !z) return DSERR_INVALIDPARAM;
    Guard g(s->buffer->device);
    *x = s->pos[0];
    *y = s->pos[1];
    *z = s->pos[2];
    return DS_OK;
}

DsResult Ds3DSetMinDistance(Ds3DBuffer* s, float d, uint32_t apply) {
    // Written as a negated comparison so that a NaN is refused together with zero and negative
    // distances.
    if (!(d > 0.0f)) return DSERR_INVALIDPARAM;
    return Set3D(s, apply, [&](float*, float* mn, float*, uint32_t*) { *mn = d; });
}

DsResult Ds3DSetMaxDistance(Ds3DBuffer* s, float d, uint32_t apply) {
    if (!(d > 0.0f)) return DSERR_INVALIDPARAM;
    return Set3D(s, apply, [&](float*, float*, float* mx, uint32_t*) { *mx = d; });
}

DsResult Ds3DSetMode(Ds3DBuffer* s, uint32_t mode, uint32_t apply) {
    if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    return Set3D(s, apply, [&](float*, float*, float*, uint32_t* m) { *m = mode; });
}

// The buffer itself lives on and is mixed without positional gains from then on. Clearing b3d
// keeps the mixer and DsBufferRelease off the freed record.
void Ds3DRelease(Ds3DBuffer* s) {
    if (!s) return;
    DsBuffer* b = s->buffer;
    Guard g(b->device);
    b->b3d = nullptr;
    delete s;
}

// Produces the next frames of output and moves the cursors on, so each call is time passing for
// the playing buffers. The SDL callback and DsHeadlessPump both come through here. With nothing
// playing the output is silence.
void DsMixerRender(DsDevice* dev, int16_t* out, uint32_t frames) {
    if (!dev || !out || frames == 0) return;
    std::vector<Fired> fired;
    {
        Guard g(dev);
        // Sets the accumulator to zero for both channels; the vector keeps its memory between
        // calls.
        dev->mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
        for (DsBuffer* b : dev->buffers)
            if (b->playing && !b->primary && !b->lost) MixBuffer(dev, b, dev->mix.data(), frames, &fired);
        for (size_t i = 0; i < dev->mix.size(); ++i) {
            // Limiting happens once, on the finished sum: two buffers at 30000 add up to 60000 and
            // come out as 32767. Floats hold the sum meanwhile, so a third buffer at -30000 would
            // still bring it back to 30000.
            float v = std::nearbyint(dev->mix[i]);
            out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
        }
    }
    SetEvents(fired);
}

// Renders what real time calls for since the device was created and stores it for
// DsHeadlessTakeOutput. The result is the number of frames rendered, 0 if none are due yet.
uint32_t DsHeadlessPump(DsDevice* dev) {
    if (!dev || dev->backend != DS_BACKEND_HEADLESS) return 0;
    uint64_t freq = OsPerfFrequency();
    uint64_t now = OsPerfCounter();
    uint64_t elapsed = now > dev->pumpStart ? now - dev->pumpStart : 0;
    // The frames due are counted from the very start and not from the last call, so rounding does
    // not add up over many calls. The product is taken in 128 bits because counter ticks times the
    // rate can exceed 64.
    uint64_t due = static_cast<uint64_t>(static_cast<unsigned __int128>(elapsed) * DS_MIX_RATE / freq);
    if (due <= dev->pumpFrames) return 0;
    uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - dev->pumpFrames, kCaptureMaxFrames));
    // Set to the full amount even when frames was capped, so after a long gap the surplus is
    // skipped and not made up in later calls.
    dev->pumpFrames = due;
    std::vector<int16_t> chunk(static_cast<size_t>(frames) * 2);
    DsMixerRender(dev, chunk.data(), frames);
    Guard g(dev);
    // Free space in samples, two a frame. The inner min keeps the subtraction from going below
    // zero. Once the store is full, new output is rendered but not kept.
    size_t room = static_cast<size_t>(kCaptureMaxFrames) * 2 - std::min(dev->captured.size(), static_cast<size_t>(kCaptureMaxFrames) * 2);
    dev->captured.insert(dev->captured.end(), chunk.begin(), chunk.begin() + std::min(room, chunk.size()));
    return frames;
}

uint32_t DsHeadlessTakeOutput(DsDevice* dev, int16_t* out, uint32_t maxFrames) {
    if (!dev || !out) return 0;
    Guard g(dev);
    uint32_t frames = static_cast<uint32_t>(std::min<size_t>(maxFrames, dev->captured.size() / 2));
    // A frame is 4 bytes for the copy but two entries for the erase below, hence the different
    // factors. What was taken leaves the store, so the next call goes on behind it.
    std::memcpy(out, dev->captured.data(), static_cast<size_t>(frames) * 4);
    dev->captured.erase(dev->captured.begin(), dev->captured.begin() + static_cast<size_t>(frames) * 2);
    return frames;
}

// Puts all secondary buffers in the lost state and stops them. They stay unplayable until
// DsBufferRestore is called on each one; their cursors and settings are kept.
void DsDeviceLoseBuffers(DsDevice* dev) {
    if (!dev) return;
    Guard g(dev);
    for (DsBuffer* b : dev->buffers) {
        if (b->primary) continue;
        b->lost = true;
        b->playing = false;
    }
}

// Counts the primary buffer too, as it stands in the same list.
uint32_t DsGetBufferCount(DsDevice* dev) {
    if (!dev) return 0;
    Guard g(dev);
    return static_cast<uint32_t>(dev->buffers.size());
}

// The primary buffer never counts here, since DsBufferPlay returns for it before playing is set.
uint32_t DsGetPlayingCount(DsDevice* dev) {
    if (!dev) return 0;
    Guard g(dev);
    uint32_t n = 0;
    for (DsBuffer* b : dev->buffers) n += b->playing ? 1 : 0;
    return n;
}
