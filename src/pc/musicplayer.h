#pragma once
// The music player: a cut-scene's sound on stream channel 1 while the music
// channel 0 is held paused.
#include "vx2api/vxcore/vxtypes.h"

constexpr s16 MUSICPLAYER_IDLE = 0;
constexpr s16 MUSICPLAYER_CUTSCENE_OVER_MUSIC = 11;  // started while not idle
constexpr s16 MUSICPLAYER_CUTSCENE = 12;             // started while idle
constexpr s16 MUSICPLAYER_MODE_13 = 13;
constexpr f32 MUSICPLAYER_CUTSCENE_LEVEL = 0.8f;
// Stream volume a track is scaled from; the sample list carries none.
constexpr s32 MUSICPLAYER_BASE_VOLUME = 16383;

struct MusicPlayerState {
    s16 state;
    s16 musicChannel;
    s16 cutsceneTrack;
    s16 lastChannel;
    const void* owner;
    f32 musicVolume;
    f32 cutsceneLevel;
};

extern MusicPlayerState MusicPlayer;

int MusicPlayerPlay(s32 track, s32 mode, const void* owner);
void MusicPlayerStartChannel(s32 channel, s32 track, s32 volume, int prepareOnly);
void MusicPlayerForgetOwner(const void* owner);
void AudioStopMusic();
void MusicPlayerSetVolume(f32 v);
void MusicPlayerUpdate(f32 seconds);

// The game tells the player which stream channel carries a cut-scene's sound
// through this hook (its cut-scene player keeps the channel).
typedef void (*MusicPlayerChannelHook)(s32 channel);
void MusicPlayerSetChannelHook(MusicPlayerChannelHook hook);
