#pragma once
// The PC sound layer: samples played flat, positional one-shots and
// positional loops; the sample loader thread; the two stream channels.
#include "pc/streamplayer.h"
#include "platform/dsound/dsound.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct OsLock;
struct OsEvent;
struct OsThread;
struct VxPak;

constexpr int VXSOUND_VOICES = 64;
constexpr int VXSOUND_ONESHOT_VOICES = 32;  // voices 0..31; 32..63 serve loops
constexpr int VXSOUND_DEFAULT_SLOTS = 64;
constexpr int VXSOUND_SLOT_NAME = 1024;
constexpr s32 VXSOUND_MUSIC_ID_LIMIT = 4096;  // ids below are music tracks
constexpr u32 VXSOUND_KIND_EFFECT = 1882;
constexpr s32 VXSOUND_GLOBAL_ATTENUATION = 600;
constexpr f32 VXSOUND_DEFAULT_NEAR = 2.0f;
constexpr f32 VXSOUND_DEFAULT_FAR = 15.0f;
constexpr s32 VXSOUND_LOOP_HOLD_MS = 133;
constexpr f32 VXSOUND_LOOP_FADE = 3500.0f;  // hundredths of a decibel a second
constexpr s32 VXSOUND_LOOP_STOP = -7000;
constexpr int VXSOUND_VOLUME_STEPS = 16384;
constexpr int VXSOUND_STREAM_PRESET = 6;

// One entry of the sample list; the list ends with id -1.
struct VxSoundSampleRec {
    const char* name;
    u32 kind;
    u32 streamFlag;  // 0: a stream started from it loops
    s32 id;
    u32 spare[3];
};

struct VxSoundSlot {
    DsBuffer* buffer;
    char fileName[VXSOUND_SLOT_NAME];
    u8 loaded;
    u8 failed;
    u8 spare[2];
    u32 sampleRate;
};

struct VxSoundVoice {
    DsBuffer* buffer;
    Ds3DBuffer* buffer3d;
    VxSoundSlot* slot;
    u32 loop;
    s32 sample;
    const void* owner;
    u8 loopAlive;
    u8 stale;
    u8 spare[2];
    f32 nearDist;
    f32 farDist;
    s32 volume;
    u32 stamp;
    s32 holdTime;
    s32 pitch;
};


struct VxSoundState {
    u32 started;
    u8 createArg0;
    u8 createArg1;
    VxSoundVoice voices[VXSOUND_VOICES];
    VxSoundSlot* slots;
    s32 voicesInUse;
    DsDevice* device;
    DsCaps caps;
    u32 speakerConfig;
    DsBuffer* primary;
    DsBufferDesc primaryDesc;
};

extern VxSoundState VxSound;

// Start-up: cursor is the memory cursor the slots are taken from; the tag
// list (tag, value...) ends with 0. Tag 1 the sample list (a pointer), 2 n
// for n + 16 slots, 3 to 6 one value each (unused).
int VxSoundInit(u8** cursor, u8* end, u32 further, ...);
int VxSoundStart(u8** cursor, s32 slotCount, const VxSoundSampleRec* list, u8* end = nullptr);
void VxSoundSetSampleList(const VxSoundSampleRec* list);
void VxSoundSetSampleName(const char* name, s32 slot);
void VxSoundSetWantedMask(const u16* mask, s32 words);
void VxSoundRequestSamples();
// The three steps of VxSoundRequestSamples one by one, for a caller that
// keeps the loader's working mask while the game is paused: the copy of the
// wanted mask into it, the loader woken, and the per-frame voice update.
void VxSoundCopyWantedMask();
void VxSoundWakeLoader();
void VxSoundUpdateVoices();
// 1 once the loader thread has finished a pass that saw every request so far.
int VxSoundLoaderCaughtUp();

void VxSoundPlay(s32 sample, s32 volume, s32 right = 0, s32 pitch = 0, f32 rumbleStrength = 0,
                 s32 rumbleValue = 0, f32 rumbleTime = 0, f32 rumbleFade = 0, s32 pri = 0);
// position: three floats in world space.
void VxSoundPlayAt(const f32* position, s32 sample, s32 volume, s32 ignored, s32 pitch,
                   f32 rumbleStrength = 0, s32 rumbleValue = 0, f32 rumbleTime = 0, f32 rumbleFade = 0,
                   s32 pri = 0);
void VxSoundPlayLoopAt(const f32* position, s32 sample, s32 volume, s32 ignored, s32 pitch,
                       f32 rumbleStrength = 0, s32 rumbleValue = 0, f32 rumbleTime = 0, f32 rumbleFade = 0);
s32 VxSoundDistanceVolume(const f32* position, s32 volume);

void VxSoundStopVoices();
void VxSoundStopAll(int wait);
void VxSoundStopEverything();
void VxSoundPause();
void VxSoundResume();
void VxSoundSetListener(const VuMtx* matrix);
const VuMtx* VxSoundGetListener();
DsDevice* VxSoundGetDirectSound();
void VxSoundSetAudioPak(VxPak* pak);
int VxSoundSetFlag(int value);
void VxSoundClose();
void VxSoundShutdown();
void VxSoundReleaseStreams();

// The module's near and far distances, which the effect table scales per play.
void VxSoundGetDistances(f32* nearDist, f32* farDist);
void VxSoundSetDistances(f32 nearDist, f32 farDist);
// Attenuation in hundredths of a decibel for a volume 0..16383.
f32 VxSoundVolumeToAttenuation(s32 volume);

// Loader, run on its own thread; exposed for the tests' diagnostics.
int VxSoundLoadSample(const char* name, s32 slot);
const VxSoundSlot* VxSoundGetSlot(s32 slot);
s32 VxSoundGetSlotCount();

// Stream channels: channel 0 uses the first player, any other the second.
// The tag list ends with tag 1; tag 10 takes a double.
int VxSoundStartStream(int tag, ...);
struct VxSoundStreamRequest {
    u32 word11;
    s32 minusOne;
    s32 channel;
    s32 sample;
    s32 endSample;
    s32 leftVolume;
    s32 rightVolume;
    s32 playFlag;
    f32 startTime;
};
int VxSoundStreamStart(const VxSoundStreamRequest* request);
void VxSoundStreamStop(s32 channel);
void VxSoundStreamPause(s32 channel);
void VxSoundStreamResume(s32 channel);
void VxSoundStopStereo(s32 channel);
void VxSoundStreamSetVolume(s32 channel, s32 volume);
int VxSoundStreamStatus(s32 channel);
int VxSoundMusicStatus(s32 musicChannel);
StreamPlayer* VxSoundGetStreamPlayer(s32 channel);
