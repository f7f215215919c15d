#pragma once
// The sound manager: the game's sound module, one thing for the whole run.
// It sets up the music manager and the sound-effect table, keeps the sample
// bitmaps that decide which samples the loader keeps resident, picks and
// starts the level's music from the play state (the GABI level, missions,
// the scripts' music commands), ducks effects and music under menus, pauses
// and loading screens, and places the listener each frame.
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct LevelSoundRecord;

constexpr int SOUND_BITMAP_BYTES = 132;
constexpr int SOUND_BITMAP_WORDS = SOUND_BITMAP_BYTES / 2;
constexpr int SOUND_SAMPLE_IDS = 1020;
constexpr int SOUND_LEVEL_SAMPLES = 64;
constexpr f32 SOUND_DUCK_HOLD = 0.2f;
constexpr f32 SOUND_DUCK_RATE = 2.0f;
constexpr f32 SOUND_HUB_HOLD_OFF = 0.4f;
constexpr u32 SOUND_MUSIC_OFF_BIT = 0x1000;  // the level state's debug bit: music off

// Music states and kinds.
constexpr s32 MUSIC_STATE_STOPPED = 1;
constexpr s32 MUSIC_STATE_PLAY = 3;
constexpr s32 MUSIC_PLAY_QUIET = 1;
constexpr s32 MUSIC_PLAY_ACTION = 2;
constexpr u32 MUSIC_KIND_SPEECH = 8;       // the HUD's speech and the overlays
constexpr u32 MUSIC_KIND_ALTERNATE = 0x20;  // the alternate soundtrack

class SoundMgr : public thing {
public:
    u16* markingBitmap = nullptr;
    u16 levelBitmap[SOUND_BITMAP_WORDS] = {};
    u16 characterBitmap[SOUND_BITMAP_WORDS] = {};
    s32 levelSamples[SOUND_LEVEL_SAMPLES] = {};
    s32 levelSampleCount = 0;
    u32 alternateSoundtrack = 0;
    f32 effectsVolume = 1.0f;
    f32 musicVolume = 1.0f;
    u8 musicEnabled = 1;
    s32 musicState = MUSIC_STATE_PLAY;
    s32 musicStateRequested = MUSIC_STATE_PLAY;
    s32 musicKind = 0;
    s32 musicKindRequested = 0;
    u32 playOnce = 0;
    u32 inMission = 0;
    f32 hubHoldOff = 0.0f;
    f32 duckRate = SOUND_DUCK_RATE;
    u32 effectsDuckRequest = 0;
    f32 effectsDuckTimer = 0.0f;
    f32 effectsDuckVolume = 1.0f;
    u32 musicDuckRequest = 0;
    f32 musicDuckTimer = 0.0f;
    f32 musicFadeVolume = 0.0f;
    u32 speechPaused = 0;  // the kind-8 music paused for the HUD's pause mode

    // Sets up the music manager (on the heap cursor), the effect table and
    // the level sound lists.
    SoundMgr(u8** cursor, u8** end);
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;

    void InitMenuSounds();
    void AddLevelSample(s32 id);
    // ORs the bits into the sound manager's duck requests; nothing before
    // the sound manager exists.
    static void Duck(u32 effectsBits, u32 musicBits);
    void SetEffectsVolume(f32 value) { effectsVolume = value; }
    void MusicCommand(const char* text);
    void EnableMusic();
    void UpdateListener();
    // The sample marking (levelsounds.cpp).
    void MarkLevelSamples();
    void MarkCharacterSounds(const void* character);
    void MarkSound(s32 id);
};

// The one sound manager, null before it is made.
extern SoundMgr* g_soundMgr;
// No free-roaming music starts while it is 1 (from each level entry until
// the level's introduction ends).
extern u32 g_musicHold;
void MusicReleaseHold();
// The hold set again (a movie is about to play), unless music is off.
void MusicSetHold();
void SoundMgrMarkSample(s32 id);
// The listener matrix when it was set this frame, else the current camera's.
const VuMtx* GetListenerMatrix();
// The next blank-separated word of a music command text from the cursor,
// cut to size - 1 characters; an empty word at the end.
const char* MusicCommandNextWord(const char** cursor, char* out, int size);

// A character's animation sounds marked to stay resident (its animation
// set's sound events and extra sounds); nothing before the sound manager
// exists.
void SoundPreloadCharacter(const void* character);
// A new player's robot: the listener is placed afresh from the camera and
// the new player instead of where the last one was heard.
void SoundPlayerReset();

// Registers the sound manager's factory and fills the shell's sound hooks;
// entries already filled are kept.
void SoundMgrInstall();
