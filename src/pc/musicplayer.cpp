// The music player.
//
// When a cut-scene with a sound starts, the player pauses stream channel 0
// (the music) and plays the cut-scene's track on stream channel 1 at 0.8 of
// its base volume; the game's stop of all music stops both and makes it idle.
// Tracks are indexes into the music part of the sample list. Nothing happens
// while the game's no-sound or no-music switch is set.
#include "pc/musicplayer.h"

#include "pc/audio.h"
#include "pc/vxsound.h"

MusicPlayerState MusicPlayer = {MUSICPLAYER_IDLE, 0, -1, 0, nullptr, 1.0f, MUSICPLAYER_CUTSCENE_LEVEL};

namespace {

MusicPlayerChannelHook g_channelHook = nullptr;

bool Switched() { return AudioGetNoSound() || AudioGetNoMusic(); }

}  // namespace

void MusicPlayerSetChannelHook(MusicPlayerChannelHook hook) { g_channelHook = hook; }

void MusicPlayerStartChannel(s32 channel, s32 track, s32 volume, int prepareOnly) {
    VxSoundStreamStop(channel);
    VxSoundRequestSamples();
    if (prepareOnly)
        VxSoundStartStream(2, channel, 3, track, 6, volume, 12, 1);
    else
        VxSoundStartStream(2, channel, 3, track, 6, volume, 1);
    VxSoundRequestSamples();
    MusicPlayer.lastChannel = static_cast<s16>(channel);
}

int MusicPlayerPlay(s32 track, s32 mode, const void* owner) {
    if (Switched() || track < 0 || track >= AudioGetMusicTrackCount()) return 0;
    MusicPlayer.cutsceneTrack = static_cast<s16>(track);
    const s32 volume = static_cast<s32>(MUSICPLAYER_BASE_VOLUME * MusicPlayer.cutsceneLevel);
    VxSoundStreamPause(MusicPlayer.musicChannel);
    VxSoundStreamSetVolume(MusicPlayer.musicChannel, volume);
    MusicPlayerStartChannel(1, track, volume, 0);
    if (g_channelHook) g_channelHook(1);
    if (mode == MUSICPLAYER_CUTSCENE || mode == MUSICPLAYER_MODE_13)
        MusicPlayer.state = static_cast<s16>(mode);
    else
        MusicPlayer.state = MusicPlayer.state != MUSICPLAYER_IDLE ? MUSICPLAYER_CUTSCENE_OVER_MUSIC : MUSICPLAYER_CUTSCENE;
    MusicPlayer.owner = owner;
    return 1;
}

void MusicPlayerForgetOwner(const void* owner) {
    if (!owner || owner == MusicPlayer.owner) MusicPlayer.owner = nullptr;
}

void AudioStopMusic() {
    if (Switched()) return;
    VxSoundStreamStop(0);
    VxSoundStreamStop(1);
    MusicPlayer.state = MUSICPLAYER_IDLE;
    MusicPlayer.cutsceneTrack = -1;
}

void MusicPlayerSetVolume(f32 v) {
    if (Switched()) return;
    MusicPlayer.musicVolume = v;
}

// The game's once-a-frame request of samples runs here; it needs sound, not music.
void MusicPlayerUpdate(f32) {
    if (!AudioGetNoSound()) VxSoundRequestSamples();
}
