#pragma once
// The music manager: albums of tracks read from "audio\music.cfg", played on
// the two stream channels with crossfades, overlays, start points, ducking
// and per-frame volumes.
#include "pc/vxsound.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 MUSIC_KIND_QUIET = 1;
constexpr u32 MUSIC_KIND_ACTION = 2;
constexpr u32 MUSIC_KIND_SIGNATURE = 4;
constexpr u32 MUSIC_KIND_OVERLAY = 8;
constexpr u32 MUSIC_KIND_CUTSCENE = 16;
constexpr u32 MUSIC_KIND_NOMUSIC = 32;
constexpr int MUSIC_KINDS = 6;

constexpr int MUSIC_POOL_SIZE = 65536;
constexpr int MUSIC_MAX_ALBUMS = 512;
constexpr int MUSIC_MAX_TRACKS = 2048;
constexpr int MUSIC_MAX_START_POINTS = 2048;
constexpr int MUSIC_FILE_NAME_MAX = 255;
constexpr s32 MUSIC_ALBUM_HANDLE_BASE = 0x12345678;
constexpr int MUSIC_TRACK_BITS = 11;
constexpr u32 MUSIC_DEFAULT_PLAY_WORD = 4096;
constexpr f32 MUSIC_SEEK_TIMEOUT = 0.25f;

constexpr u32 MUSIC_TRACK_NODUCK = 1;
constexpr u32 MUSIC_TRACK_LOOPING = 2;

constexpr u32 MUSIC_CHANNEL_STOP = 1;
constexpr u32 MUSIC_CHANNEL_PAUSED = 2;

enum MusicChannelState : s32 {
    IDLE_PENDING = 0,
    IDLE = 1,
    PAUSED_PENDING = 2,
    PAUSED = 3,
    SEEKING_PENDING = 4,
    SEEKING = 5,
    PLAYPENDING = 6,
    PLAYING = 7,
};

struct MusicTrack {
    const char* file;
    const char* altFile;
    const char* ident;
    s32 sampleId;
    s32 altSampleId;
    u32 kind;
    f32* startPoints;
    s32 startCount;
    s32 startIndex;
    f32 nextStart;
    u32 playWord;
    f32 duckLevel;
    f32 duckTime;
    f32 attenuation;
    u32 flags;
};

struct MusicAlbum {
    const char* name;
    MusicTrack* first;
    s32 count;
    MusicTrack* current[MUSIC_KINDS];
};

struct MusicChannel {
    s32 number;
    MusicTrack* slot[2];
    s32 choice[2];
    s32 depth;
    s32 state;
    f32 level;
    f32 volume;
    f32 lastSent;
    f32 fadeRate;
    f32 timeInState;
    u32 flags;
};

struct MusicManager {
    MusicAlbum* albums;
    s32 albumCount;
    MusicTrack* tracks;
    s32 trackCount;
    f32* startPoints;
    s32 startCount;
    u32 defaultPlayWord;
    MusicAlbum* readAlbum;
    MusicTrack* readTrack;
    char* poolStart;
    char* poolEnd;
    MusicChannel channels[2];
    f32 master;
    f32 fadeLevel;
    f32 fadeTarget;
    f32 fadeRate;
    f32 duckTarget;
    f32 duckLevel;
    f32 duckRate;
    f32 kindVolume[MUSIC_KINDS];
    f32 globalAttenuation;
    u32 fileChoice;
    const char* languageFolder;
    MusicAlbum* currentAlbum;
    VxSoundSampleRec* streamList;
    u32 streamWord;
};

void MusicManagerConstruct(MusicManager* m);
int MusicManagerInit(MusicManager* m, const char* fileName, const char* languageFolder, u8** cursor, u32 further);
void MusicManagerGetStreamList(MusicManager* m, VxSoundSampleRec** list, u32* word);
s32 MusicManagerFindAlbum(MusicManager* m, const char* name);
int MusicManagerSelectAlbum(MusicManager* m, s32 handle);
s32 MusicManagerSelectAlbumByName(MusicManager* m, const char* name);
s32 MusicManagerFindTrack(MusicManager* m, u32 kind, const char* ident);
int MusicManagerSetTrack(MusicManager* m, u32 kind, s32 handle);
int MusicManagerSelectTrack(MusicManager* m, u32 kind, const char* ident);
int MusicManagerPlay(MusicManager* m, u32 kind);
int MusicManagerStop(MusicManager* m, s32 kindMask, int soft);
int MusicManagerStopAll(MusicManager* m);
int MusicManagerPause(MusicManager* m, s32 kindMask);
int MusicManagerResume(MusicManager* m, s32 kindMask);
u32 MusicManagerKindStatus(MusicManager* m, s32 kindMask, u32* perKind);
void MusicManagerSetVolume(MusicManager* m, f32 v);
void MusicManagerSetFade(MusicManager* m, f32 target, f32 seconds);
void MusicManagerSetKindVolume(MusicManager* m, s32 kindMask, f32 v);
// Whether a fade runs: the scripted fade level on its way to its target, or
// a playing channel fading in or out (a crossfade, a soft stop).
int MusicManagerFading(const MusicManager* m);
f32 MusicManagerGetDuckLevel();
void MusicManagerUpdate(MusicManager* m, f32 dt);
f32 VxSoundDecibelsToGain(f32 db);
// The active manager (the one last set up), null before.
MusicManager* MusicManagerGetActive();

// The game's music calls: the operations above on the active manager, each
// passed over while no manager is set up. Kinds are MUSIC_KIND_ bits; a
// track handle is (album << 11) | track.
int MusicSelectAlbum(const char* name);                     // 0 when there is no album of the name
int MusicSelectTrackByName(u32 kind, const char* name);     // 1 when the current album has it
s32 MusicFindTrack(u32 kind, const char* name);             // null name: the kind's current track; -1 absent
int MusicSelectTrack(u32 kind, s32 handle);                 // 1 when the handle is of the current album
int MusicPlayKind(u32 kind);                                // 1 when the kind's track started
void MusicStop();                                           // both channels at once
void MusicFadeOut(s32 kindMask);                            // -1 every kind
u32 MusicKindStatus(s32 kindMask);                          // 4 playing, 2 paused, 1 changing
void MusicPauseKind(s32 kindMask);
void MusicResumeKind(s32 kindMask);
void MusicSetFadeLevel(f32 level, int atOnce);              // otherwise over a second
int MusicFading();                                          // MusicManagerFading; 0 without a manager
void MusicSetKindVolume(s32 kindMask, f32 volume);
void MusicSetMasterVolume(f32 volume);
void MusicUpdate(f32 dt);
