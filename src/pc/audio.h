#pragma once
// The sound-effect table: named effects read from a text file, grouped,
// looked up by a CRC-32 hash and played flat or at a world position.
#include "pc/vxsound.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int AUDIO_MAX_SOUNDS = 1024;
constexpr int AUDIO_NAME_POOL = 1022;       // 32-byte names; also the entry limit
constexpr int AUDIO_NAME_SIZE = 32;
constexpr int AUDIO_MAX_GROUPS = 128;
constexpr int AUDIO_MAX_MEMBERS = 512;
constexpr int AUDIO_BUCKETS = 256;
constexpr int AUDIO_MAX_SAMPLES = 1024;     // sample list entries, music tracks included
constexpr int AUDIO_SAMPLE_NAME_SIZE = 64;
constexpr int AUDIO_PLAYABLE_SAMPLES = 1020;
constexpr int AUDIO_MASK_WORDS = 64;
constexpr u16 AUDIO_NONE = 0xFFFF;

constexpr u32 AUDIO_SAMPLE_MASK = 0x7FFF;
constexpr u32 AUDIO_FLAG_LOOP = 0x8000;
constexpr u32 AUDIO_FLAG_SEQUENTIAL = 0x10000;
constexpr u32 AUDIO_FLAG_GLOBAL = 0x20000;
constexpr u32 AUDIO_FLAG_DISABLE = 0x40000;
constexpr u32 AUDIO_FLAG_COMMENT = 0x80000;
constexpr u32 AUDIO_FLAG_READ = 0x200000;
constexpr u32 AUDIO_FLAG_NOFADE = 0x400000;

struct AudioSound {
    const char* name;
    u32 flags;
    s32 pitch;  // hertz
    s8 pri;
    u8 spare[3];
    u16 next;   // next entry of the hash bucket
    s16 volume;
    s16 group;  // the group this entry heads, -1 none
    u16 fcat;
    f32 pan;
    f32 pitchRnd;
    f32 volumeRnd;
    f32 nearDist;
    f32 farDist;
    f32 rumbleStrength;
    s32 rumbleValue;
    f32 rumbleTime;
    f32 rumbleFade;
    const char* fileName;
};

struct AudioGroup {
    u16 first;
    u16 count;
    u16 next;
    u16 spare;
};

void AudioSetSampleList(const VxSoundSampleRec* musicTracks);
int AudioInit(u8** cursor, u8* end, const char* fileName);
s32 AudioFindSound(const char* name);
// The first sound whose name equals the name in its first n characters
// without regard to case; -1 when none has it or for an empty name.
s32 AudioSoundIndexByName(const char* name, int n);
s32 AudioFindSoundPrefix(const char* text, int n);
const char* AudioGetSoundName(s32 index);
s32 AudioGetSoundCount();
s32 AudioIsLooped(s32 index);
const AudioSound* AudioGetSound(s32 index);
const AudioGroup* AudioGetGroup(s32 group);
const u16* AudioGetGroupMembers();

void AudioRequestSound(s32 index);
// The sample a sound plays (-1 none); a sample's bit in a wanted mask (samples
// 0..1019, others are passed over).
s32 AudioSoundSample(s32 index);
void AudioMarkSample(u16* mask, s32 sample);
void AudioRequestSoundInMask(u16* mask, s32 index);
void AudioResetWanted();
void AudioAddWanted(const u16* mask);
const u16* AudioGetWantedMask();
typedef void (*AudioVisitFunc)(s32 index);
void AudioVisitSound(s32 index, AudioVisitFunc func);
void AudioVisitSoundList(const s32* list, AudioVisitFunc func);

s32 AudioPickGroupMember(s32 group, int sequential);
void AudioPlay(s32 index, const f32* position, f32 volumeScale, f32 pitchScale);
void AudioPlayAt(s32 index, const f32* position);
void AudioPlayByName(const char* name, const f32* position, f32 volumeScale, f32 pitchScale);
void AudioPlayNameAtVolume(const char* name, const f32* position, f32 volumeScale);
void AudioPlayNameAt(const char* name, const f32* position);
void AudioSetMasterVolume(f32 v);
void AudioSetFadeVolume(f32 v);
u32 AudioCrc32(const void* bytes, u32 length);
u32 AudioNameHash(const char* name);

// The sample list handed to the sound layer and the music part of it.
const VxSoundSampleRec* AudioGetSampleList();
s32 AudioGetSampleCount();
s32 AudioGetMusicTrackCount();

// The game's "NOSOUND" and "NOMUSIC" switch words, registered at start-up.
void AudioSetSwitches(const u32* noSound, const u32* noMusic);
int AudioGetNoSound();
int AudioGetNoMusic();

// The game's calls: effects volume and duck (AudioSetMasterVolume and
// AudioSetFadeVolume), a mask ORed into the wanted mask, every voice and both
// streams stopped, the listener, and the sound layer's mode word (the
// previous value answered). VxSoundRequestSamples hands the loader the
// wanted mask and runs the per-frame voice update at once; the game's frame
// takes the steps one by one (below).
void AudioSetEffectsVolume(f32 v);
void AudioSetEffectsDuck(f32 v);
void AudioRequestSampleSet(const u16* mask);
void AudioStopAll();
void AudioSetListener(const VuMtx* matrix);
int AudioSetModeWord(int value);
// The per-frame voice update, and the wanted mask copied into the sample
// loader's working mask (the game skips the copy while it is paused); the
// loader is woken by VxSoundWakeLoader.
void AudioUpdate();
void AudioContinueLoading();
