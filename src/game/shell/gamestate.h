#pragma once
// The play state: the state of play inside one level. This holds the fields
// that the level cycle, the frame and the options reach, and the two
// preparations the level loader runs (ResetForLoad, SetupSide); the play
// state's own per-frame update, score and reset are reached through
// g_shellPlay (shellhooks.h).
#include <atomic>

#include "vx2api/vxcore/vxtypes.h"

struct VxPad;

constexpr int FOG_RECORD_WORDS = 19;
constexpr u32 FRAME_COUNTER_MASK = 0xFFFFFF;

// Play flags the shell reads or changes.
constexpr u32 PLAY_FLAG_FACTION_A = 0x2;
constexpr u32 PLAY_FLAG_SIDE_SET = 0x4;
constexpr u32 PLAY_FLAG_NO_PAUSE = 0x20000;     // the pause button is ignored
constexpr u32 PLAY_FLAGS_LOAD_CLEAR = 0x220004;

// A target-choice record: three words, a kind and a "none" word (11).
struct SelectionRecord {
    u32 words[3];
    u32 kind;
    u32 none;
};

struct GameState {
    f32 buttonLockTimer = 0.0f;  // Start and Select are stripped from pad 0 while above 0
    f32 pauseCooldown = 0.5f;
    f32 inputTimer = 0.0f;
    void* activeCamera = nullptr;  // the camera controller driving the view
    void* gameCamera = nullptr;
    void* player = nullptr;        // the player's creature
    VxPad* pad = nullptr;          // the player's pad; kept across resets
    u32 frameCounter = 0;          // 24 bits
    u32 physObjBuildFlags = 0;
    s32 score = 0;
    f32 screenPulse[3] = {0.0f, 0.0f, 0.0f};  // level, requested level, rise rate
    std::atomic<u32> flags{0};     // play flags; the loader changes them while the screen runs
    u32 flyCamera = 0;
    u16 collisionMask = 0;         // the terrain's surface-ignore mask as last set
    u32 cameraInvert = 0;          // bit 1: the camera's vertical axis inverted
    f32 pauseButtonDelay = 0.0f;
    f32 cameraTransient[3] = {0.0f, 0.0f, 0.0f};
    f32 cameraTransientNext = 0.5f;
    u32 cutSceneWord = 0;
    u32 sideWord = 0;
    u8 sideByte = 0;
    SelectionRecord selections[2] = {};
    u32 selectionLast = 11;
    // The fog-zone blend of the frame.
    u32 previousFog[FOG_RECORD_WORDS] = {};
    u32 currentFog[FOG_RECORD_WORDS] = {};
    const u32* fogTarget = nullptr;
    f32 fogBlend = 1.0f;
    u32 defaultFog[FOG_RECORD_WORDS] = {};
    u16 fogZoneWord = 0;
    f32 jumpConversion = 1.0f;   // JumpConversion of LevelLocal.cfg
    f32 slideConversion = 1.0f;  // SlideConversion
    u32 subMissionHash = 0;      // NameHash of the running sub-mission's type

    // The loader's preparation before a level is set up.
    void ResetForLoad();
    // The loader's preparation for the side the level is played from.
    void SetupSide(int factionA);
};

extern GameState g_gameState;
