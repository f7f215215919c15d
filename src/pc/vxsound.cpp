// The sound layer.
//
// Samples are named in one sample list: the music tracks first (ids below
// 4096, streamed, never loaded whole), then the effect samples (ids 4096 and
// up). Each list entry i has slot i, which holds the sample's buffer once it
// is loaded. Which samples are resident is decided by a wanted mask of 16-bit
// words (bit i mod 16 of word i / 16) that the game fills; the loader thread
// "SpotManager" loads wanted samples and frees unwanted ones whenever it is
// woken by VxSoundRequestSamples, which hands it a copy of the mask.
//
// Voices: 64 duplicates of slot buffers, 0..31 for one-shots and 32..63 for
// positional loops. A loop belongs to the position pointer it was started
// with and must be refreshed every frame; one not refreshed for 133 ms fades
// at 35 dB a second and is stopped below -70 dB. Volumes 0..16383 become
// attenuation through a table of 2000 log10(v / 16383), less a global 6 dB.
//
// Locks: A covers a loader pass, the loader's copy of the wanted mask and the
// release of all slots when the list is replaced; B covers duplicating a slot's buffer and freeing a slot, so a
// buffer is never freed while it is being duplicated.
//
// Refusals: no device, an inactive application, a sample outside the slot
// table or the list, or a slot not loaded: the play is dropped. A sample that
// failed to load is not retried until the list is set again.
#include "pc/vxsound.h"

#include "pc/pcapi.h"
#include "pc/pcwindow.h"
#include "platform/os/osthread.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

VxSoundState VxSound;

namespace {

const VxSoundSampleRec* g_list = nullptr;
s32 g_listCount = 0;
const u16* g_wanted = nullptr;
s32 g_wantedWords = 0;
u16* g_loaderMask = nullptr;
s32 g_loaderMaskWords = 0;
s32 g_slotCount = 0;
StreamPlayer g_players[2];
u32 g_oneShotPlays = 0, g_loopStarts = 0, g_loopRefreshes = 0;
u32 g_refreshStamp = 0;
OsEvent* g_loaderEvent = nullptr;
OsThread* g_loaderThread = nullptr;
std::atomic<u32> g_loaderAlive{0};  // the sound loader runs; read by the close
// Requests made and the last one a finished pass had seen: equal once the
// loader has caught up with every request.
std::atomic<u32> g_loaderRequests{0};
std::atomic<u32> g_loaderHandled{0};
std::atomic<u32> g_loaderQuit{0};   // the close asks the sound loader to end
VxPak* g_audioPak = nullptr;
DsListener* g_listener = nullptr;
const VuMtx* g_listenerMatrix = nullptr;
const VuMtx kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
int g_flag = 0;
OsLock* g_lockA = nullptr;
OsLock* g_lockB = nullptr;
f32 g_near = VXSOUND_DEFAULT_NEAR;
f32 g_far = VXSOUND_DEFAULT_FAR;
f32 g_volumeTable[VXSOUND_VOLUME_STEPS];
bool g_deviceTried = false;

void BuildVolumeTable() {
    g_volumeTable[0] = -10000.0f;
    for (int i = 1; i < VXSOUND_VOLUME_STEPS; ++i)
        g_volumeTable[i] = static_cast<f32>(2000.0 * std::log10(static_cast<double>(i) / 16383.0));
}

s32 ClampAttenuation(s32 v) {
    if (v > 0) return 0;
    if (v < DSBVOLUME_MIN) return DSBVOLUME_MIN;
    return v;
}

void CreateDevice() {
    g_deviceTried = true;
    if (DsCreate(&VxSound.device) != DS_OK) {
        VxSound.device = nullptr;
        VX_WARNING("no audio device could be opened; the game runs without sound");
        return;
    }
    DsSetCooperativeLevel(VxSound.device, nullptr, DSSCL_PRIORITY);
    VxSound.caps.size = sizeof(DsCaps);
    DsGetCaps(VxSound.device, &VxSound.caps);
    DsGetSpeakerConfig(VxSound.device, &VxSound.speakerConfig);
    VxSound.primaryDesc = {sizeof(DsBufferDesc), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr};
    if (DsCreateBuffer(VxSound.device, &VxSound.primaryDesc, &VxSound.primary) == DS_OK) {
        DsWaveFormat f{DS_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        DsBufferSetFormat(VxSound.primary, &f);
        if (DsBufferGetListener(VxSound.primary, &g_listener) == DS_OK) {
            DsListenerSetPosition(g_listener, 0, 0, 0, DS3D_DEFERRED);
            DsListenerSetOrientation(g_listener, 0, 0, 1, 0, 1, 0, DS3D_DEFERRED);
            DsListenerSetRolloffFactor(g_listener, 0.0f, DS3D_DEFERRED);
            DsListenerCommitDeferred(g_listener);
        }
    }
    std::memset(VxSound.voices, 0, sizeof(VxSound.voices));
    for (int i = 0; i < 2; ++i) StreamPlayerCreate(&g_players[i], VXSOUND_STREAM_PRESET, VxSound.device);
}

void FreeSlot(VxSoundSlot* s) {
    OsLockEnter(g_lockB);
    if (s->buffer) DsBufferRelease(s->buffer);
    s->buffer = nullptr;
    s->loaded = 0;
    OsLockLeave(g_lockB);
}

void SpotManagerThread(void*) {
    for (;;) {
        OsEventWait(g_loaderEvent, OS_WAIT_INFINITE);
        if (g_loaderQuit) break;
        const u32 seen = g_loaderRequests.load();
        // The mask is replaced under lock A (VxSoundSetWantedMask).
        OsLockEnter(g_lockA);
        if (!g_loaderMask) {
            OsLockLeave(g_lockA);
            g_loaderHandled.store(seen);
            continue;
        }
        const s32 bits = g_loaderMaskWords * 16;
        for (s32 i = 0; i < g_listCount && i < g_slotCount && !g_loaderQuit; ++i) {
            const bool wanted = i < bits && ((g_loaderMask[i / 16] >> (i % 16)) & 1);
            VxSoundSlot* s = &VxSound.slots[i];
            if (wanted == (s->loaded != 0) || g_list[i].id < VXSOUND_MUSIC_ID_LIMIT) continue;
            if (wanted && !s->failed) VxSoundLoadSample(g_list[i].name, i);
            else if (!wanted) FreeSlot(s);
        }
        OsLockLeave(g_lockA);
        g_loaderHandled.store(seen);
    }
    g_loaderAlive = 0;
}

bool SampleUsable(s32 sample) {
    return VxSound.slots && sample >= 0 && sample < g_slotCount && sample < g_listCount &&
           VxSound.slots[sample].loaded && VxSound.slots[sample].buffer;
}

// Takes the first free voice of a range (0 one-shots, 1 loops); -1 when none.
s32 StartVoice(s32 sample, int range) {
    if (!VxSound.device || !VxPcWindowActive() || !SampleUsable(sample)) return -1;
    const int first = range ? VXSOUND_ONESHOT_VOICES : 0;
    for (int v = first; v < first + VXSOUND_ONESHOT_VOICES; ++v) {
        VxSoundVoice* voice = &VxSound.voices[v];
        if (voice->buffer) continue;
        OsLockEnter(g_lockB);
        VxSoundSlot* slot = &VxSound.slots[sample];
        DsResult r = slot->buffer ? DsDuplicateBuffer(VxSound.device, slot->buffer, &voice->buffer) : DSERR_GENERIC;
        OsLockLeave(g_lockB);
        if (r != DS_OK) {
            voice->buffer = nullptr;
            return -1;
        }
        voice->sample = sample;
        voice->slot = slot;
        VxSound.voicesInUse++;
        return v;
    }
    return -1;
}

void SetVoiceFrequency(VxSoundVoice* voice, s32 pitch) {
    if (pitch == 0) {
        DsBufferSetFrequency(voice->buffer, DSBFREQUENCY_ORIGINAL);
        return;
    }
    const u32 rate = voice->slot->sampleRate;
    const u32 perKhz = rate / 1000;
    if (perKhz == 0) return;
    u32 p = static_cast<u32>(pitch < 0 ? -static_cast<s64>(pitch) : pitch);
    u32 f = static_cast<u32>(((static_cast<u64>(p) * rate) >> 12) * (48 / perKhz));
    DsBufferSetFrequency(voice->buffer, f);
}

void PlayVoice(s32 v, u32 loop, f32 attenuation, s32 pitch) {
    VxSoundVoice* voice = &VxSound.voices[v];
    voice->loop = loop;
    DsBufferSetVolume(voice->buffer, ClampAttenuation(static_cast<s32>(attenuation) - VXSOUND_GLOBAL_ATTENUATION));
    voice->pitch = pitch;
    SetVoiceFrequency(voice, pitch);
    u32 status = 0;
    DsBufferGetStatus(voice->buffer, &status);
    if (!(status & DSBSTATUS_PLAYING)) DsBufferPlay(voice->buffer, loop ? DSBPLAY_LOOPING : 0);
}

void SetVoicePosition(s32 v, const f32* local, bool immediate) {
    VxSoundVoice* voice = &VxSound.voices[v];
    if (!voice->buffer3d) {
        if (DsBufferGet3D(voice->buffer, &voice->buffer3d) != DS_OK) {
            voice->buffer3d = nullptr;
            return;
        }
        Ds3DSetMinDistance(voice->buffer3d, 1.0e9f, DS3D_IMMEDIATE);
        Ds3DSetMaxDistance(voice->buffer3d, 1.0e9f, DS3D_IMMEDIATE);
        Ds3DSetMode(voice->buffer3d, DS3DMODE_HEADRELATIVE, DS3D_IMMEDIATE);
    }
    Ds3DSetPosition(voice->buffer3d, local[0], local[1], local[2], immediate ? DS3D_IMMEDIATE : DS3D_DEFERRED);
}

void StopVoice(s32 v) {
    VxSoundVoice* voice = &VxSound.voices[v];
    if (voice->buffer3d) Ds3DRelease(voice->buffer3d);
    if (voice->buffer) {
        DsBufferStop(voice->buffer);
        DsBufferRelease(voice->buffer);
        VxSound.voicesInUse--;
    }
    std::memset(voice, 0, sizeof(*voice));
}

// The position in the listener's space: the listener matrix is a rotation
// with a translation, so its inverse is the transposed rotation.
void ToListener(f32* out, const f32* p) {
    const VxVec in = {p[0], p[1], p[2]};
    VxVec local;
    VxVecInvMtxTransform(&local, &in, VxSoundGetListener());
    out[0] = local.x;
    out[1] = local.y;
    out[2] = local.z;
}

void UpdateVoices() {
    const u32 stamp = OsTickCount() & 0x7FFFFFFFu;
    g_refreshStamp = stamp;
    const f32 dt = VxGetFrameTime();
    for (int v = VXSOUND_ONESHOT_VOICES; v < VXSOUND_VOICES; ++v) {
        VxSoundVoice* voice = &VxSound.voices[v];
        if (!voice->buffer) continue;
        u32 status = 0;
        DsBufferGetStatus(voice->buffer, &status);
        if (voice->owner && voice->loop) {
            s32 age = static_cast<s32>(stamp - voice->stamp);
            if (age < 0) age += 0x7FFFFFFF, age += 1;
            voice->stale = age > voice->holdTime;
        }
        if (voice->stale) {
            voice->volume += static_cast<s32>(dt * -VXSOUND_LOOP_FADE);
            if (voice->volume < VXSOUND_LOOP_STOP) {
                StopVoice(v);
                continue;
            }
            DsBufferSetVolume(voice->buffer, ClampAttenuation(voice->volume - VXSOUND_GLOBAL_ATTENUATION));
        }
        voice->loopAlive = 0;
    }
    for (int v = 0; v < VXSOUND_ONESHOT_VOICES; ++v) {
        VxSoundVoice* voice = &VxSound.voices[v];
        if (!voice->buffer) continue;
        u32 status = 0;
        DsBufferGetStatus(voice->buffer, &status);
        if (!(status & DSBSTATUS_PLAYING)) StopVoice(v);
    }
}

}  // namespace

f32 VxSoundVolumeToAttenuation(s32 volume) {
    if (volume < 0 || volume >= VXSOUND_VOLUME_STEPS) return g_volumeTable[0];
    return g_volumeTable[volume];
}

int VxSoundInit(u8** cursor, u8* end, u32 further, ...) {
    if (VxSound.started) return 1;
    const VxSoundSampleRec* list = nullptr;
    s32 slots = VXSOUND_DEFAULT_SLOTS;
    va_list ap;
    va_start(ap, further);
    for (;;) {
        int tag = va_arg(ap, int);
        if (tag == 0) break;
        switch (tag) {
            case 1: list = va_arg(ap, const VxSoundSampleRec*); break;
            case 2: slots = va_arg(ap, int) + 16; break;
            case 3: case 4: case 5: case 6: (void)va_arg(ap, int); break;
            default: break;  // a tag not listed takes no value
        }
    }
    va_end(ap);
    return VxSoundStart(cursor, slots, list, end);
}

int VxSoundStart(u8** cursor, s32 slotCount, const VxSoundSampleRec* list, u8* end) {
    if (!cursor || !*cursor || slotCount <= 0) {
        VX_WARNING("VxSoundStart: no memory cursor or no slots");
        return 0;
    }
    // 4-aligned in the 32-bit layout; here the buffer pointer needs its own alignment
    const uintptr_t align = alignof(VxSoundSlot) > 4 ? alignof(VxSoundSlot) : 4;
    uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + align - 1) & ~(align - 1);
    // the slots stay inside the caller's memory when its end is known
    if (end) {
        uintptr_t room = reinterpret_cast<uintptr_t>(end) > at ? reinterpret_cast<uintptr_t>(end) - at : 0;
        s32 fit = static_cast<s32>(room / sizeof(VxSoundSlot));
        if (fit < slotCount) {
            VX_WARNING("VxSoundStart: room for %d of %d sample slots", fit, slotCount);
            slotCount = fit;
        }
        if (slotCount <= 0) return 0;
    }
    VxSound.slots = reinterpret_cast<VxSoundSlot*>(at);
    std::memset(VxSound.slots, 0, sizeof(VxSoundSlot) * static_cast<size_t>(slotCount));
    *cursor = reinterpret_cast<u8*>(at + sizeof(VxSoundSlot) * static_cast<size_t>(slotCount));
    g_slotCount = slotCount;
    g_lockB = OsLockCreate();
    g_lockA = OsLockCreate();
    if (list) VxSoundSetSampleList(list);
    g_loaderEvent = OsEventCreate(0, 0, "SpotManager Event");
    g_loaderQuit = 0;
    g_loaderAlive = 1;
    g_loaderThread = OsThreadCreate(SpotManagerThread, nullptr, 0, 1);
    if (g_loaderThread) {
        OsThreadSetPriority(g_loaderThread, OS_PRIORITY_LOWEST);
        OsThreadResume(g_loaderThread);
    } else {
        g_loaderAlive = 0;
        OsEventDestroy(g_loaderEvent);
        g_loaderEvent = nullptr;
    }
    VxSound.started = 1;
    // The PC shutdown ends the stream players; the process exit ends the
    // rest, the loader's thread first, so none of ours outlives the exit.
    static const VxPcSoundHooks hooks = {VxSoundReleaseStreams};
    VxPcSetSoundHooks(&hooks);
    static bool exitRegistered = false;
    if (!exitRegistered) exitRegistered = std::atexit(VxSoundShutdown) == 0;
    return 1;
}

void VxSoundSetSampleList(const VxSoundSampleRec* list) {
    // Without slots the layer was never started (the sound is off): no
    // device is opened and nothing can play, which is no fault to report.
    if (g_slotCount <= 0) {
    } else if (!g_deviceTried) {
        CreateDevice();
    } else {
        VxSoundStopVoices();
        if (g_lockA) OsLockEnter(g_lockA);
        for (s32 i = 0; i < g_slotCount; ++i) {
            FreeSlot(&VxSound.slots[i]);
            VxSound.slots[i].failed = 0;
        }
        if (g_lockA) OsLockLeave(g_lockA);
    }
    if (g_lockA) OsLockEnter(g_lockA);
    g_list = list;
    g_listCount = 0;
    while (list && list[g_listCount].id != -1) g_listCount++;
    BuildVolumeTable();
    if (g_listCount > g_slotCount && g_slotCount > 0)
        VX_WARNING("VxSoundSetSampleList: %d samples for %d slots; the rest cannot play", g_listCount, g_slotCount);
    for (s32 i = 0; i < g_listCount && i < g_slotCount; ++i)
        if (list[i].id < VXSOUND_MUSIC_ID_LIMIT) VxSoundSetSampleName(list[i].name, i);
    if (g_lockA) OsLockLeave(g_lockA);
}

void VxSoundSetSampleName(const char* name, s32 slot) {
    if (!name || !VxSound.slots || slot < 0 || slot >= g_slotCount) return;
    VxSoundSlot* s = &VxSound.slots[slot];
    s->loaded = 1;
    // room for ".wav" and the terminator
    char* out = s->fileName;
    int n = 0;
    for (; name[n] && n < VXSOUND_SLOT_NAME - 5; ++n) {
        u8 c = static_cast<u8>(name[n]);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF)) c = static_cast<u8>(c + 32);
        out[n] = static_cast<char>(c);
    }
    if (name[n]) VX_WARNING("Sample name %s too long, cut", name);
    if (n >= 2 && out[n - 2] == '_' && out[n - 1] == 'l') n -= 2;
    std::memcpy(out + n, ".wav", 5);
}

void VxSoundSetWantedMask(const u16* mask, s32 words) {
    if (words < 0) words = 0;
    if (words != g_loaderMaskWords) {
        u16* copy = words ? static_cast<u16*>(VX_MEM_ALLOC(sizeof(u16) * static_cast<size_t>(words))) : nullptr;
        if (copy) std::memset(copy, 0, sizeof(u16) * static_cast<size_t>(words));
        if (g_lockA) OsLockEnter(g_lockA);
        u16* old = g_loaderMask;
        g_loaderMask = copy;
        g_loaderMaskWords = copy ? words : 0;
        if (g_lockA) OsLockLeave(g_lockA);
        if (old) VX_MEM_FREE(old);
    }
    g_wanted = mask;
    g_wantedWords = words;
}

void VxSoundCopyWantedMask() {
    if (g_loaderMask && g_wanted) {
        OsLockEnter(g_lockA);
        // Word by word, atomically: the game marks the mask from the level
        // loader's worker as well (AudioMarkSample).
        u16* wanted = const_cast<u16*>(g_wanted);
        for (s32 i = 0; i < g_loaderMaskWords; ++i)
            g_loaderMask[i] = std::atomic_ref<u16>(wanted[i]).load(std::memory_order_relaxed);
        OsLockLeave(g_lockA);
    }
}

void VxSoundWakeLoader() {
    if (g_loaderEvent) {
        g_loaderRequests.fetch_add(1);
        OsEventSet(g_loaderEvent);
    }
}

void VxSoundUpdateVoices() {
    if (g_listener) DsListenerCommitDeferred(g_listener);
    UpdateVoices();
}

void VxSoundRequestSamples() {
    VxSoundCopyWantedMask();
    VxSoundWakeLoader();
    VxSoundUpdateVoices();
}

int VxSoundLoaderCaughtUp() {
    return !g_loaderEvent || g_loaderHandled.load() == g_loaderRequests.load() ? 1 : 0;
}

int VxSoundLoadSample(const char* name, s32 slot) {
    if (!VxSound.slots || slot < 0 || slot >= g_slotCount || !name) return 0;
    VxSoundSlot* s = &VxSound.slots[slot];
    if (!VxSound.device) {
        s->failed = 1;
        return 0;
    }
    WavReader r;
    WavReaderInit(&r);
    DsWaveFormat f{};
    // under the data folder, or inside the audio pack when one is set
    if (WavReaderOpen(&r, g_audioPak, name, &f) != WAV_OK) {
        s->failed = 1;
        return 0;
    }
    DsBufferDesc d{sizeof(DsBufferDesc),
                   DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME,
                   WavReaderSize(&r), 0, &f};
    s->sampleRate = f.samplesPerSec;
    DsBuffer* b = nullptr;
    if (DsCreateBuffer(VxSound.device, &d, &b) != DS_OK) {
        WavReaderClose(&r);
        s->failed = 1;
        return 0;
    }
    OsLockEnter(g_lockB);
    s->buffer = b;
    OsLockLeave(g_lockB);
    void* p1 = nullptr;
    void* p2 = nullptr;
    u32 n1 = 0, n2 = 0;
    u32 size = 0;
    DsBufferGetSize(b, &size);
    bool good = false;
    if (DsBufferLock(b, 0, size, &p1, &n1, &p2, &n2, 0) == DS_OK) {
        u32 got = 0;
        good = WavReaderRead(&r, p1, n1, &got) == WAV_OK && got == n1;
        DsBufferUnlock(b, p1, n1, p2, n2);
    }
    WavReaderClose(&r);
    if (!good) {
        s->failed = 1;  // the buffer stays in the slot until it is freed
        return 0;
    }
    s->loaded = 1;
    return 1;
}

const VxSoundSlot* VxSoundGetSlot(s32 slot) {
    if (!VxSound.slots || slot < 0 || slot >= g_slotCount) return nullptr;
    return &VxSound.slots[slot];
}

s32 VxSoundGetSlotCount() { return g_slotCount; }

s32 VxSoundDistanceVolume(const f32* position, s32 volume) {
    if (!position) return volume;
    f32 n = g_near;
    f32 f = g_far;
    if (f <= n) f = n;
    f32 local[3];
    ToListener(local, position);
    f32 d2 = local[0] * local[0] + local[1] * local[1] + local[2] * local[2];
    if (d2 > f * f) return 0;
    f32 d = std::sqrt(d2);
    if (d <= n) return volume;
    return static_cast<s32>(static_cast<f32>(volume) * (f - d) / (f - n));
}

void VxSoundPlay(s32 sample, s32 volume, s32, s32, f32, s32, f32, f32, s32) {
    if (!SampleUsable(sample)) return;
    s32 v = StartVoice(sample, 0);
    if (v < 0) return;
    PlayVoice(v, 0, VxSoundVolumeToAttenuation(volume), 0);
}

void VxSoundPlayAt(const f32* position, s32 sample, s32 volume, s32, s32 pitch, f32, s32, f32, f32, s32) {
    if (!position || !SampleUsable(sample)) return;
    s32 vol = VxSoundDistanceVolume(position, volume);
    if (vol == 0) return;
    s32 v = StartVoice(sample, 0);
    if (v < 0) return;
    f32 local[3];
    ToListener(local, position);
    SetVoicePosition(v, local, true);
    PlayVoice(v, 0, VxSoundVolumeToAttenuation(vol), pitch);
    g_oneShotPlays++;
}

void VxSoundPlayLoopAt(const f32* position, s32 sample, s32 volume, s32, s32 pitch, f32, s32, f32, f32) {
    if (!position || !SampleUsable(sample)) return;
    s32 vol = VxSoundDistanceVolume(position, volume);
    if (vol == 0) return;
    s32 v = -1;
    for (int i = VXSOUND_ONESHOT_VOICES; i < VXSOUND_VOICES; ++i) {
        const VxSoundVoice& x = VxSound.voices[i];
        if (x.buffer && x.owner == position && x.sample == sample && !x.stale) {
            v = i;
            break;
        }
    }
    const bool fresh = v < 0;
    if (fresh) v = StartVoice(sample, 1);
    if (v < 0) return;
    VxSoundVoice* voice = &VxSound.voices[v];
    voice->owner = position;
    voice->nearDist = g_near;
    voice->farDist = g_far;
    voice->stamp = g_refreshStamp;
    voice->holdTime = VXSOUND_LOOP_HOLD_MS;
    voice->loopAlive = 1;
    f32 att = VxSoundVolumeToAttenuation(vol);
    voice->volume = static_cast<s32>(att);
    f32 local[3];
    ToListener(local, position);
    if (fresh) {
        SetVoicePosition(v, local, true);
        PlayVoice(v, 1, att, pitch);
        g_loopStarts++;
    } else {
        SetVoicePosition(v, local, false);
        DsBufferSetVolume(voice->buffer, ClampAttenuation(static_cast<s32>(att) - VXSOUND_GLOBAL_ATTENUATION));
        if (pitch != voice->pitch && pitch >= 0) {
            voice->pitch = pitch;
            SetVoiceFrequency(voice, pitch);
        }
        g_loopRefreshes++;
    }
}

void VxSoundStopVoices() {
    for (int v = 0; v < VXSOUND_VOICES; ++v) StopVoice(v);
}

void VxSoundStopAll(int wait) {
    VxSoundStopVoices();
    if (!wait) return;
    VxSoundStopStereo(0);
    VxSoundStopStereo(1);
    // A player still playing reports 1 while its stop waits in the ring, so
    // wait for the ring to empty as well as for the busy status.
    auto busy = [](StreamPlayer* p) { return StreamPlayerQueued(p) > 0 || StreamPlayerStatus(p) == 2; };
    while (busy(&g_players[0]) || busy(&g_players[1])) OsSleep(10);
}

void VxSoundStopEverything() {
    StreamPlayerStop(&g_players[0]);
    StreamPlayerStop(&g_players[1]);
    VxSoundStopVoices();
}

void VxSoundPause() {
    if (!VxSound.started) return;
    VxSoundStopVoices();
    StreamPlayerHardPause(&g_players[0]);
    StreamPlayerHardPause(&g_players[1]);
}

void VxSoundResume() {
    if (!VxSound.started) return;
    StreamPlayerHardResume(&g_players[0]);
    StreamPlayerHardResume(&g_players[1]);
}

void VxSoundSetListener(const VuMtx* matrix) { g_listenerMatrix = matrix; }
const VuMtx* VxSoundGetListener() { return g_listenerMatrix ? g_listenerMatrix : &kIdentity; }
DsDevice* VxSoundGetDirectSound() { return VxSound.device; }
void VxSoundSetAudioPak(VxPak* pak) { g_audioPak = pak; }

int VxSoundSetFlag(int value) {
    int old = g_flag;
    g_flag = value;
    return old;
}

void VxSoundGetDistances(f32* n, f32* f) {
    if (n) *n = g_near;
    if (f) *f = g_far;
}

void VxSoundSetDistances(f32 n, f32 f) {
    g_near = n;
    g_far = f;
}

void VxSoundClose() {
    if (!VxSound.started) return;
    StreamPlayerDestroy(&g_players[0]);
    StreamPlayerDestroy(&g_players[1]);
    if (g_loaderThread) {
        g_loaderQuit = 1;
        OsEventSet(g_loaderEvent);
        while (g_loaderAlive) OsSleep(10);
        OsThreadJoin(g_loaderThread);
        g_loaderThread = nullptr;
        OsEventDestroy(g_loaderEvent);
        g_loaderEvent = nullptr;
    }
    if (g_loaderMask) VX_MEM_FREE(g_loaderMask);
    g_loaderMask = nullptr;
    g_loaderMaskWords = 0;
    VxSound.started = 0;
}

void VxSoundShutdown() {
    VxPcSetSoundHooks(nullptr);
    VxSoundClose();
    VxSoundStopVoices();
    for (s32 i = 0; VxSound.slots && i < g_slotCount; ++i) {
        if (VxSound.slots[i].buffer) DsBufferRelease(VxSound.slots[i].buffer);
        VxSound.slots[i].buffer = nullptr;
        VxSound.slots[i].loaded = 0;
    }
    if (g_listener) DsListenerRelease(g_listener);
    g_listener = nullptr;
    if (VxSound.primary) DsBufferRelease(VxSound.primary);
    VxSound.primary = nullptr;
    if (VxSound.device) DsRelease(VxSound.device);
    VxSound.device = nullptr;
    if (g_lockA) OsLockDestroy(g_lockA);
    if (g_lockB) OsLockDestroy(g_lockB);
    g_lockA = g_lockB = nullptr;
    VxSound.slots = nullptr;
    g_slotCount = 0;
    g_list = nullptr;
    g_listCount = 0;
    g_wanted = nullptr;
    g_wantedWords = 0;
    g_deviceTried = false;
    g_near = VXSOUND_DEFAULT_NEAR;
    g_far = VXSOUND_DEFAULT_FAR;
}

void VxSoundReleaseStreams() {
    StreamPlayerDestroy(&g_players[0]);
    StreamPlayerDestroy(&g_players[1]);
}

// ---- stream channels ------------------------------------------------------

StreamPlayer* VxSoundGetStreamPlayer(s32 channel) { return &g_players[channel == 0 ? 0 : 1]; }

int VxSoundStartStream(int tag, ...) {
    if (!VxSound.started) return 0;
    VxSoundStreamRequest r{0, -1, 0, 0, -1, 16383, 16383, -1, 0.0f};
    bool haveEnd = false;
    va_list ap;
    va_start(ap, tag);
    for (; tag != 1; tag = va_arg(ap, int)) {
        switch (tag) {
            case 2: r.channel = va_arg(ap, int); break;
            case 3: r.sample = va_arg(ap, int); r.endSample = r.sample + 1; haveEnd = true; break;
            case 4: r.sample = va_arg(ap, int); break;
            case 5: r.endSample = va_arg(ap, int); haveEnd = true; break;
            case 6: r.leftVolume = r.rightVolume = va_arg(ap, int); break;
            case 7: r.leftVolume = va_arg(ap, int); break;
            case 8: r.rightVolume = va_arg(ap, int); break;
            case 9: r.playFlag = va_arg(ap, int); break;
            case 10: r.startTime = static_cast<f32>(va_arg(ap, double)); break;
            case 11: r.word11 = va_arg(ap, u32); break;
            case 12: r.playFlag = 0; break;
            default: break;  // a tag not listed takes no value
        }
    }
    va_end(ap);
    if (!haveEnd) r.endSample = r.sample + 1;
    VxSoundStreamStart(&r);
    return 1;
}

int VxSoundStreamStart(const VxSoundStreamRequest* r) {
    if (!r) return 0;
    StreamPlayer* p = VxSoundGetStreamPlayer(r->channel);
    if (!p->created) return 0;
    // the sample must be a named slot of the list
    if (!VxSound.slots || r->sample < 0 || r->sample >= g_slotCount || r->sample >= g_listCount ||
        !VxSound.slots[r->sample].fileName[0]) {
        VX_WARNING("VxSoundStreamStart: sample %d has no file", r->sample);
        return 0;
    }
    u32 flags = r->playFlag == 0 ? STREAM_PLAY_PREPARE : 0;
    if (g_list[r->sample].streamFlag == 0) flags |= STREAM_PLAY_LOOP;
    StreamPlayerStop(p);
    StreamPlayerOpen(p, VxSound.slots[r->sample].fileName, r->startTime);
    StreamPlayerPlay(p, flags);
    return 1;
}

void VxSoundStreamStop(s32 c) { StreamPlayerStop(VxSoundGetStreamPlayer(c)); }
void VxSoundStreamPause(s32 c) { StreamPlayerPause(VxSoundGetStreamPlayer(c)); }
void VxSoundStreamResume(s32 c) { StreamPlayerResume(VxSoundGetStreamPlayer(c)); }
void VxSoundStopStereo(s32 c) { StreamPlayerStop(VxSoundGetStreamPlayer(c)); }

void VxSoundStreamSetVolume(s32 c, s32 volume) {
    StreamPlayerSetVolume(VxSoundGetStreamPlayer(c), static_cast<s32>(VxSoundVolumeToAttenuation(volume)));
}

int VxSoundStreamStatus(s32 c) { return StreamPlayerStatus(VxSoundGetStreamPlayer(c)); }
int VxSoundMusicStatus(s32 m) { return StreamPlayerStatus(VxSoundGetStreamPlayer(m)); }
