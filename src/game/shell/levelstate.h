#pragma once
// The level state: the one object that carries the game's run state across
// levels (pause words, game flags, the options and debug bits, timers, the
// look of the level being played, the memory marks) and the per-frame steps
// around the thing passes. The steps of the start-up and the level cycle
// that create things and read the level record are levelcycle.h's.
#include <atomic>

#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct LevelRecord;
struct LevelsAvailRecord;
struct VxPad;
struct VxFPar;
struct VxShadowMapSet;
struct ThingContext;

constexpr int LEVEL_MARK_MAX = 80;
constexpr int LEVEL_MARK_NAME_SIZE = 16;  // 15 characters and the terminator
constexpr int LEVEL_QUEUED_MODELS = 64;
constexpr u32 LEVEL_QUEUED_MATRIX_BYTES = 4096;
constexpr u32 LEVEL_QUEUED_MODEL_BYTES = 5376;
constexpr int LEVEL_BLOOM_WORDS = 21;
constexpr int LEVEL_SHADOW_WORDS = 16;
constexpr int LEVEL_AWARD_FLAGS = 44;

// Game flags.
constexpr u32 GAME_FLAG_STRINGS_LOADED = 0x1;
constexpr u32 GAME_FLAG_LOADING_INPUT = 0x2;
constexpr u32 GAME_FLAG_EXIT_HELD = 0x4;
constexpr u32 GAME_FLAG_SAVED = 0x8;
constexpr u32 GAME_FLAG_LEVEL_REQUESTED = 0x10;
constexpr u32 GAME_FLAG_FRONTEND = 0x20;
constexpr u32 GAME_FLAG_GLOBAL_INIT_DONE = 0x40;
constexpr u32 GAME_FLAG_LOADING = 0x80;
constexpr u32 GAME_FLAG_CYCLE = 0x100;
constexpr u32 GAME_FLAG_NEXTGEN = 0x200;
constexpr u32 GAME_FLAG_HOMEWORLD = 0x400;
constexpr u32 GAME_FLAG_MENU_PAUSE = 0x800;
constexpr u32 GAME_FLAG_MENU_PAUSE_PREV = 0x1000;
constexpr u32 GAME_FLAG_FRONTEND_KEPT = 0x2000;
constexpr u32 GAME_FLAG_FRONTEND_REQUESTED = 0x4000;
constexpr u32 GAME_FLAG_FIRST_BOOT = 0x8000;

// Debug bits (the debug options menu switches some through DebugOptionToggle).
constexpr u32 DEBUG_NO_AI = 0x1;
constexpr u32 DEBUG_GOD_MODE = 0x2;
constexpr u32 DEBUG_VIBRATION = 0x4;
constexpr u32 DEBUG_UNLOCK_ALL = 0x20;
constexpr u32 DEBUG_UNLIMITED_AMMO = 0x40;  // "4. Unlimited Ammo": weapons use up no rounds
constexpr u32 DEBUG_ASYNC = 0x2000;
constexpr u32 DEBUG_NO_PACK = 0x10000;
constexpr u32 DEBUG_FORCE_PACK = 0x20000;
constexpr u32 DEBUG_COMPILED_CFG = 0x80000;
constexpr u32 DEBUG_NO_MEMCARD = 0x200000;
constexpr u32 DEBUG_SELECT_BUTTON = 0x800000;

// One word of a settings block: the blocks mix switches and floats.
union LevelWord {
    u32 u;
    f32 f;
};

struct LevelStateMemMark {
    char name[LEVEL_MARK_NAME_SIZE];
    u32 used;
    uintptr_t start;
    uintptr_t stop;
};

// A queued model: level-of-detail entries {object, factor, word}; the first
// entry whose factor is at most 1.0 is drawn, the last when none is.
struct QueuedModelEntry {
    const void* special;
    f32 factor;
    u32 further;
};
struct QueuedModelList {
    s32 count;
    const QueuedModelEntry* entries;
};

// What the level's fog update last handed the renderer; sent 0 until the
// first hand-off.
struct LevelFogSent {
    u32 sent;
    u32 enable;
    f32 nearDistance;
    f32 farDistance;
    u32 colour;
    f32 density;
};

struct LevelState {
    u32 paused = 0;
    u32 requestedPause = 0;
    u8 inputBlockCount = 0;
    VuMtx* queuedMatrices = nullptr;
    const QueuedModelList** queuedModels = nullptr;
    s32 queuedModelCount = 0;
    char loadGameName[256] = {};
    s32 loadGameSlot = -1;
    // The save mode words: a new game or a load started from the menus sets
    // them to 1 and 0; nothing in the game reads them back.
    u32 saveMode[2] = {0, 0};
    // Set once the player has picked a language on the language screen.
    u32 languageChosen = 0;
    LevelsAvailRecord* levelList = nullptr;
    std::atomic<u32> gameFlags{0};  // also changed by the loader while the screen runs
    u32 defaultFontApplied = 0;
    f32 inputBlockTimer = 0.0f;
    s32 bootStep = 0;
    void* vfxRemapTable = nullptr;
    u32 resetRequest = 0;
    const char* configFileName = nullptr;
    const char* startLevelName = nullptr;
    char languageFolder[8] = {};
    u32 editors = 0;
    u32 creatureEditor = 0;
    u32 vfxEditor = 0;
    u32 vfxEditorTargets = 0;
    u32 nextGenParticles = 0;
    u32 debugBits = DEBUG_VIBRATION;
    u32 soakTest = 0;
    u32 frameHeld = 0;
    u32 startScreen = 0;
    f32 levelExitDelay = 0.0f;
    u32 levelExitRequest = 0;
    std::atomic<s32> currentLevelIndex{0};  // set by the first load while the screen reads it
    f32 fogAlphaScale = 1.0f;
    const char* startPositionName = "StartPos";
    u32 texAnimMask = 0;
    u16 texAnimRunMask = 0;
    u16 texAnimPausedMask = 0;
    u32 discMode = 0;
    LevelWord bloom[LEVEL_BLOOM_WORDS] = {};
    LevelWord bloomDefaults[LEVEL_BLOOM_WORDS] = {};
    LevelWord shadow[LEVEL_SHADOW_WORDS] = {};
    LevelWord shadowDefaults[LEVEL_SHADOW_WORDS] = {};
    f32 textureFilter = 0.0f;  // the TEXTUREFILTERING pair
    u32 textureFilterMode = 1;
    f32 textureFilterDefault = 0.0f;
    u32 textureFilterModeDefault = 1;
    u32 screenEffectOn = 1;
    f32 screenEffect[3] = {15.0f, 0.5f, 20.0f};
    u32 savedEffectOn = 0;
    f32 savedEffectStrength = 0.0f;
    VuMtx matrices[2] = {VxMtxIdentity, VxMtxIdentity};
    VxShadowMapSet* shadowView = nullptr;
    VxShadowMapSet* shadowPassView = nullptr;
    s32 shadowPassSplit = 0;
    u8 playerRedraw = 0;
    u32 playerRedrawFlags = 0;
    u8 vfxDrawPending = 0;
    u8 pickupDrawPending = 0;
    f32 screenFlash = 0.0f;
    u32 backgroundColour = 0x80000000;
    u32 tint[3] = {0, 0, 1};          // TINT switch, colour, TINTMODE
    u32 tintDefaults[3] = {0, 0, 1};
    u32 noSound = 0;
    u32 noMusic = 0;
    u32 noMovies = 0;
    u32 fogColour = 0;  // ARGB, the density byte as alpha
    f32 fogNear = 0.0f;
    f32 fogFar = 0.0f;
    LevelFogSent fogSent = {};
    f32 viewAspectScale = 0.75f;
    f32 baseViewAspect = 0.75f;
    u32 guiSourceMode = 0;
    u32 discFrameBudget = 0;
    f32 levelTime = 0.0f;
    f32 totalTime = 0.0f;
    u32 tickCount = 0;
    s32 memMarkCount = 0;
    s32 persistentMarkCount = 0;
    LevelStateMemMark marks[LEVEL_MARK_MAX] = {};
    uintptr_t openMarkStart = 0;
    // The colour overlay and the tint material's state.
    u32 overlayOn = 0;
    u32 overlayColour = 0;
    // The loading model's colour switch and colour.
    u32 loadingModelColourOn = 0;
    f32 loadingModelColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    u32 globalGui = 0;        // 1 once the global GUI file is loaded
    u32 globalDrawBlock = 0;  // while set the second-draw pass does nothing
    s32 sortPriorities[3] = {0, 0, 0};  // GLOBAL: sky dome, horizon, specular
    // What the game camera reads and writes: its field of view (0 not set)
    // and the fly camera's, and the word set to 10 while a camera stick acts.
    f32 cameraFieldOfView = 0.0f;
    f32 flyCameraFieldOfView = 0.0f;
    u32 cameraInput = 0;

    LevelState();
};

extern LevelState g_levelState;

// The frame-step hold: after holdFrame running frames the game holds as if
// paused until the next reset.
struct FrameStepHold {
    u32 count;
    u32 holdFrame;  // 0 no hold
    u32 hold;
};
extern FrameStepHold g_frameStepHold;
u32 FrameStepQuery(u32 pausedOrCutScene);
void FrameStepReset();

// Start-up.
void LevelStateGameInit(u8** cursor, u8* end);

// Per frame.
void LevelStateBootStep(VxPad* pad);
void LevelStateBootBegin();
void LevelStateApplyPause();
void LevelStateDrawQueuedModels();
// Queues a model draw for this frame; a 65th request in a frame is dropped.
void LevelStateQueueModel(const VuMtx* matrix, const QueuedModelList* model);

// Queries and small operations.
u32 LevelStateRequestPause(u32 value);
u32 LevelStateIsPaused();
bool LevelStateShadowMapsOn();
void LevelStateApplyShadowSettings(const LevelWord* block);
const char* LanguageCode(int usa);
const char* LevelStateLanguageFolder(int usa);
void LevelStateMemMarkStart();
void LevelStateMemMarkEnd(const char* name);
void LevelStateSetControlsFlag(int on);
void PadButtonsWithStick(const VxPad* pad, u32* buttons, u32* pressed);
bool LevelStateMenuInputReady(int test);
s32 AwardFlagSet(s32 n);
s32 LevelStateSetFlagOption(const char* text);

// Keyword handlers of the configuration files: blocks for one data
// generation or one language.
void PLATFORM(VxFPar* parser, void* arg);
void ENDPLATFORM(VxFPar* parser, void* arg);
void LANGUAGE(VxFPar* parser, void* arg);
void ENDLANGUAGE(VxFPar* parser, void* arg);
