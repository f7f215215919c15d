// The sound manager.
//
// Made once at the global initialisation, it sets up the music manager from
// "audio\music.cfg" on the heap cursor, hands its stream list to the effect
// table, reads the effect table "Audio\Audio_ng.cfg", gives the game menus
// their sounds and reads the level sound lists (levelsounds.cpp).
//
// Music. Each pre-process copies the requested music state and kind into the
// current ones. Once a level's music hold is released (its introduction has
// ended), free-roaming music plays outside missions: the quiet track while
// the GABI meter is at level 0 or off (10), the action track from level 1 on
// or when the album has no quiet track, the alternate soundtrack in place of
// both when it is chosen and the album has one. In a mission only the
// scripts' music commands choose; a mission holds the free-roaming choice
// off for 0.4 s after it ends. The command language (MusicCommand) is a text
// of words read left to right: ACTION and QUIET name the tracks, PLAY and
// PLAYONCE start one, STOP and STOPSOFT stop, INMISSION and OUTMISSION,
// HUBHOLDOFF (an expression), CLEARFADE and SETFADE; other words are passed
// over.
//
// Ducking. Anyone who wants quiet (menus, screens, the pause, the loading
// screens) ORs a bit into the effects or the music duck request every frame;
// each request holds its volume falling for 0.2 s, and it comes back at 2.0
// a second. Requests made during a frame count at the next pre-process.
//
// Time is the game's frame time; everything here runs on the main thread.
// The loader makes the manager and enters each level on the worker while
// the loading screen ducks the sound every frame and updates the voices:
// both are handed to the main thread (VxBGOnMainThread), between frames.
//
// One concept in two files with levelsounds.cpp, which holds the level's
// sound lists and emitters.
#include "game/shell/soundmgr.h"

#include <new>

#include "game/shell/creatureshooks.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelsounds.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/options.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhooks.h"
#include "pc/audio.h"
#include "pc/musicmanager.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vxcore/vxexpr.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxvec.h"

SoundMgr* g_soundMgr = nullptr;
u32 g_musicHold = 1;

namespace {

MusicManager g_musicManager;
VuMtx g_listener = VxMtxIdentity;
VuMtx g_cameraMatrix = VxMtxIdentity;
bool g_listenerSet = false;
const LevelSoundRecord* g_levelEntry = nullptr;
const char* g_commandCursor = nullptr;
bool g_wasPaused = false;

constexpr int kCommandWord = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// A duck volume one frame on: falling while its timer runs, else rising.
void DuckStep(f32* volume, f32* timer, f32 dt, f32 rate) {
    if (*timer > 0.0f) {
        *timer -= dt;
        *volume = Clamp01(*volume - dt * rate);
    } else {
        *volume = Clamp01(*volume + dt * rate);
    }
}

u32 AlternateOr(const SoundMgr& s, u32 kind) {
    return s.alternateSoundtrack && MusicFindTrack(MUSIC_KIND_ALTERNATE, nullptr) >= 0 ? MUSIC_KIND_ALTERNATE : kind;
}

}  // namespace

const char* MusicCommandNextWord(const char** cursor, char* out, int size) {
    out[0] = 0;
    const char* s = cursor ? *cursor : nullptr;
    if (!s) return out;
    while (*s && IsBlank(*s)) ++s;
    int n = 0;
    while (*s && !IsBlank(*s)) {
        if (n < size - 1) out[n++] = *s;
        ++s;
    }
    out[n] = 0;
    *cursor = s;
    return out;
}

SoundMgr::SoundMgr(u8** cursor, u8** end) {
    type = QL_SOUNDMANAGER;
    skipFlags = 0;
    g_soundMgr = this;
    u8* limit = end ? *end : nullptr;
    MusicManagerConstruct(&g_musicManager);
    MusicManagerInit(&g_musicManager, "audio\\music.cfg", LevelStateLanguageFolder(0), cursor, 0);
    VxSoundSampleRec* streams = nullptr;
    MusicManagerGetStreamList(&g_musicManager, &streams, nullptr);
    AudioSetSampleList(streams);
    // The PC suffix table already names ".mib" as the stream extension.
    AudioInit(cursor, limit, "Audio\\Audio_ng.cfg");
    InitMenuSounds();
    if (g_shellCreature.soundIdsLookup) g_shellCreature.soundIdsLookup();
    musicEnabled = 0;
    EnableMusic();
    AudioSetModeWord(0);
    LevelSoundsRead("audio\\levelsounds.cfg", cursor, limit);
}

void SoundMgr::InitMenuSounds() {
    markingBitmap = nullptr;
    levelSamples[0] = -1;
    levelSampleCount = 0;
    if (g_shellFrontend.menuSetSounds)
        g_shellFrontend.menuSetSounds(AudioFindSound("SFX_MENUMOVE"), AudioFindSound("SFX_MENUSELECT"),
                                 AudioFindSound("SFX_MENUBACK"), AudioFindSound("SFX_MENUNOENTRY"));
}

void SoundMgr::AddLevelSample(s32 id) {
    if (id == -1 || levelSampleCount >= SOUND_LEVEL_SAMPLES) return;
    for (s32 i = 0; i < levelSampleCount; ++i)
        if (levelSamples[i] == id) return;
    levelSamples[levelSampleCount++] = id;
}

void SoundMgr::Duck(u32 effectsBits, u32 musicBits) {
    SoundMgr* s = g_soundMgr;
    if (!s) return;
    s->effectsDuckRequest |= effectsBits;
    s->musicDuckRequest |= musicBits;
}

void SoundMgr::EnableMusic() {
    if (!musicEnabled && !g_levelState.noMusic) musicEnabled = 1;
}

void SoundMgr::EnterLevel(LevelRecord* record, u8** cursor, u8** end) {
    (void)cursor, (void)end;
    if (VxBGIsWorkerThread()) {
        // The loading duck writes the same fields every frame.
        VxBGOnMainThread([&] { EnterLevel(record, cursor, end); });
        return;
    }
    SoundEmittersReset();
    LevelStateMemMarkStart();
    hubHoldOff = 0.0f;
    effectsDuckTimer = musicDuckTimer = 0.0f;
    effectsDuckRequest = musicDuckRequest = 0;
    effectsDuckVolume = musicFadeVolume = 0.0f;
    speechPaused = 0;
    g_musicHold = 1;
    g_listenerSet = false;
    const char* name = record ? record->name : nullptr;
    if (name) MusicSelectAlbum(name);
    MusicSelectTrackByName(MUSIC_KIND_QUIET, "generic");
    MusicSelectTrackByName(MUSIC_KIND_ACTION, "generic");
    g_levelEntry = LevelSoundsFind(name);
    musicState = musicStateRequested = MUSIC_STATE_PLAY;
    musicKind = musicKindRequested = 0;
    playOnce = inMission = 0;
    LevelStateMemMarkEnd("SoundMgr EnterLevel");
}

void SoundMgr::ExitLevel(LevelRecord* record, int flag) {
    (void)record, (void)flag;
    MusicStop();
    AudioStopAll();
    for (u16& w : levelBitmap) w = 0;
    for (u16& w : characterBitmap) w = 0;
    levelSamples[0] = -1;
    levelSampleCount = 0;
}

void SoundMgr::Process(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    if (MusicKindStatus(MUSIC_KIND_SPEECH) & 4)
        g_gameState.flags |= PLAY_FLAG_SPEECH_MUSIC;
    else
        g_gameState.flags &= ~PLAY_FLAG_SPEECH_MUSIC;
}

void SoundMgr::PreProcess(ThingContext* context, VxPad** pads) {
    (void)context, (void)pads;
    const f32 dt = GameFrameTime;
    g_listenerSet = false;
    if (g_shellHud.pauseState && g_shellHud.pauseState()) {
        Duck(1, 1);
        if (!speechPaused) {
            MusicPauseKind(MUSIC_KIND_SPEECH);
            speechPaused = 1;
        }
    } else if (speechPaused) {
        MusicResumeKind(MUSIC_KIND_SPEECH);
        speechPaused = 0;
    }

    const s32 level = g_gameState.gabi.GetLevel();
    musicState = musicStateRequested;
    musicKind = musicKindRequested;
    if (inMission) hubHoldOff = SOUND_HUB_HOLD_OFF;
    hubHoldOff -= dt;
    if (hubHoldOff < 0.0f) hubHoldOff = 0.0f;
    if (!g_musicHold) {
        if (!inMission && hubHoldOff == 0.0f) {
            bool quiet = MusicFindTrack(MUSIC_KIND_QUIET, nullptr) >= 0 && (level == 0 || level == GABI_METER_LEVEL_OFF);
            MusicPlayKind(AlternateOr(*this, quiet ? MUSIC_KIND_QUIET : MUSIC_KIND_ACTION));
        } else if (inMission && musicState == MUSIC_STATE_PLAY) {
            MusicPlayKind(AlternateOr(*this, (u32)musicKind));
            if (playOnce) {
                musicStateRequested = MUSIC_STATE_STOPPED;
                playOnce = 0;
            }
        }
    }

    if (GameMenuCount() > 0) Duck(1, 1);
    if (effectsDuckRequest) effectsDuckTimer = SOUND_DUCK_HOLD;
    if (musicDuckRequest) musicDuckTimer = SOUND_DUCK_HOLD;
    DuckStep(&effectsDuckVolume, &effectsDuckTimer, dt, duckRate);
    effectsDuckRequest = 0;
    DuckStep(&musicFadeVolume, &musicDuckTimer, dt, duckRate);
    musicDuckRequest = 0;

    MusicSetFadeLevel(musicFadeVolume, 1);
    MusicSetKindVolume(MUSIC_KIND_ALTERNATE, effectsVolume);
    AudioSetEffectsVolume(effectsVolume);
    AudioSetEffectsDuck(effectsDuckVolume);
    AudioRequestSampleSet(levelBitmap);
    AudioRequestSampleSet(characterBitmap);
    SoundEmittersUpdate(dt);
    AudioUpdate();
    MusicUpdate(dt);

    const bool paused = g_levelState.paused != 0;
    if (paused && !g_wasPaused) effectsDuckRequest |= 1;
    g_wasPaused = paused;

    // While paused the loader keeps the samples it was asked for; it is
    // woken either way. The wanted mask then starts again from the
    // always-resident samples.
    if (!paused) AudioContinueLoading();
    VxSoundWakeLoader();
    AudioResetWanted();

    MusicSetMasterVolume((g_levelState.debugBits & SOUND_MUSIC_OFF_BIT) ? 0.0f : musicVolume);
    if (g_levelEntry) {
        const u16* ids = LevelSoundIds(g_levelEntry);
        for (u16 i = 0; i < g_levelEntry->count; ++i) AudioRequestSound(ids[i]);
    }
}

void SoundMgr::MusicCommand(const char* text) {
    g_commandCursor = text;
    char word[kCommandWord], operand[kCommandWord];
    for (;;) {
        MusicCommandNextWord(&g_commandCursor, word, (int)sizeof word);
        if (!word[0]) break;
        if (VxStrICmp(word, "ACTION") == 0 || VxStrICmp(word, "QUIET") == 0) {
            u32 kind = VxStrICmp(word, "ACTION") == 0 ? MUSIC_KIND_ACTION : MUSIC_KIND_QUIET;
            MusicSelectTrackByName(kind, MusicCommandNextWord(&g_commandCursor, operand, (int)sizeof operand));
        } else if (VxStrICmp(word, "PLAY") == 0 || VxStrICmp(word, "PLAYONCE") == 0) {
            playOnce = VxStrICmp(word, "PLAYONCE") == 0 ? 1 : 0;
            MusicCommandNextWord(&g_commandCursor, operand, (int)sizeof operand);
            s32 kind = VxStrICmp(operand, "ACTION") == 0 ? MUSIC_PLAY_ACTION
                       : VxStrICmp(operand, "QUIET") == 0 ? MUSIC_PLAY_QUIET
                                                          : 0;
            if (kind) {
                musicKindRequested = kind;
                musicStateRequested = MUSIC_STATE_PLAY;
            }
        } else if (VxStrICmp(word, "STOP") == 0) {
            musicStateRequested = MUSIC_STATE_STOPPED;
            MusicStop();
        } else if (VxStrICmp(word, "STOPSOFT") == 0) {
            musicStateRequested = MUSIC_STATE_STOPPED;
            MusicFadeOut(-1);
        } else if (VxStrICmp(word, "INMISSION") == 0) {
            inMission = 1;
        } else if (VxStrICmp(word, "OUTMISSION") == 0) {
            inMission = 0;
        } else if (VxStrICmp(word, "HUBHOLDOFF") == 0) {
            hubHoldOff = VxExprEvalFloat(MusicCommandNextWord(&g_commandCursor, operand, (int)sizeof operand));
        } else if (VxStrICmp(word, "CLEARFADE") == 0) {
            musicDuckRequest = 0;
            musicDuckTimer = 0.0f;
            musicFadeVolume = 1.0f;
        } else if (VxStrICmp(word, "SETFADE") == 0) {
            musicDuckRequest = 1;
            musicDuckTimer = SOUND_DUCK_HOLD;
            musicFadeVolume = 0.0f;
        }
    }
}

void SoundMgr::UpdateListener() {
    VuMtx camera = VxMtxIdentity;
    if (!(g_shellFx.gameCameraMatrix && g_shellFx.gameCameraMatrix(&camera)) && g_shellRender.cameraCopyCurrent)
        g_shellRender.cameraCopyCurrent(&camera);
    g_listener = camera;
    VxVec player;
    const f32 offset = g_soundListenerOffset;
    if (g_gameState.player && offset != 0.0f && g_shellCreature.position &&
        g_shellCreature.position(g_gameState.player, &player)) {
        VxVec toward = {player.x - camera.m[12], player.y - camera.m[13], player.z - camera.m[14]};
        VxVecNormalise(&toward, &toward);
        g_listener.m[12] += toward.x * offset;
        g_listener.m[13] += toward.y * offset;
        g_listener.m[14] += toward.z * offset;
    }
    g_listenerSet = true;
    AudioSetListener(&g_listener);
}

// The bitmaps and the listener are the frame's: a creature made by the
// level load on the worker hands these over to the main thread.
void SoundPreloadCharacter(const void* character) {
    VxBGOnMainThread([&] {
        if (g_soundMgr) g_soundMgr->MarkCharacterSounds(character);
    });
}

void SoundPlayerReset() {
    VxBGOnMainThread([] { g_listenerSet = false; });
}

void MusicReleaseHold() { g_musicHold = 0; }

void MusicSetHold() {
    if (!g_levelState.noMusic) g_musicHold = 1;
}

void SoundMgrMarkSample(s32 id) {
    SoundMgr* s = g_soundMgr;
    if (s && s->markingBitmap) AudioMarkSample(s->markingBitmap, AudioSoundSample(id));
}

const VuMtx* GetListenerMatrix() {
    if (g_listenerSet) return &g_listener;
    if (g_shellRender.cameraCopyCurrent) {
        g_shellRender.cameraCopyCurrent(&g_cameraMatrix);
        return &g_cameraMatrix;
    }
    return &g_listener;
}

void SoundMgrInstall() {
    ThingFactoryRegister(MODULE_SOUND_MANAGER, sizeof(SoundMgr), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        // The sound device, its listener and the voice update are the
        // frame's: made on the main thread.
        thing* made = nullptr;
        VxBGOnMainThread([&] { made = new (memory) SoundMgr(cursor, end); });
        return made;
    });
    ShellSoundHooks h = g_shellSound;
    if (!h.loadingDuck)
        h.loadingDuck = [] {
            SoundMgr* s = g_soundMgr;
            if (!s) return;
            SoundMgr::Duck(1, 1);
            s->effectsDuckTimer = s->musicDuckTimer = SOUND_DUCK_HOLD;
            s->effectsDuckVolume = s->musicFadeVolume = 0.0f;
        };
    if (!h.loadingDuckStep)
        h.loadingDuckStep = [] {
            SoundMgr::Duck(1, 1);
        };
    if (!h.setEffectsDuck) h.setEffectsDuck = AudioSetEffectsDuck;
    if (!h.setMusicFadeLevel) h.setMusicFadeLevel = MusicSetFadeLevel;
    if (!h.setMusicVolume) h.setMusicVolume = [](f32 volume, int) { MusicSetMasterVolume(volume); };
    if (!h.musicSelectAlbum) h.musicSelectAlbum = MusicSelectAlbum;
    if (!h.musicFindTrack) h.musicFindTrack = MusicFindTrack;
    if (!h.musicSelectTrack) h.musicSelectTrack = MusicSelectTrack;
    if (!h.musicPlayKind) h.musicPlayKind = MusicPlayKind;
    ShellSetSoundHooks(&h);
}
