#pragma once
// The play state: the state of play inside one level. The player's
// creature and the active camera, the score and its display, the GABI meter
// (gabimeter.h) with the response scoring values, the pending mission offer,
// the tracked objectives, the player character switch, slow motion, the
// screen pulse, the frame-load factor, the activity depth range and the view
// tests built on it, and the play flags.
//
// One static object; the run loop resets it at the end of every level cycle
// (Reset, through g_shellPlay) and the loader prepares it for each load
// (ResetForLoad, SetupSide). ResetParts resets chosen game modules on
// request (restarts, debug menus, mission scripts, player swaps). Its
// per-frame update runs from the level module's process slot. Everything
// it asks of the modules built after the shell goes through the shell's
// hook tables; a module that is not there is passed over.
#include <atomic>

#include "game/shell/gabimeter.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

struct LevelRecord;

struct VxPad;
class Creature;
class CameraController;
class MissionController;
class MissionObjective;
class Beacon;
struct PhysObj;

constexpr int FOG_RECORD_WORDS = 19;
constexpr u32 FRAME_COUNTER_MASK = 0xFFFFFF;

// Play flags the shell reads or changes.
constexpr u32 PLAY_FLAG_FACTION_A = 0x2;
constexpr u32 PLAY_FLAG_SIDE_SET = 0x4;
constexpr u32 PLAY_FLAG_NO_PAUSE = 0x20000;     // the pause button is ignored
constexpr u32 PLAY_FLAGS_LOAD_CLEAR = 0x220004;
constexpr u32 PLAY_FLAG_RESET_CLEAR = 0x200040;     // cleared by the cycle's reset
constexpr u32 PLAY_FLAG_WIDE = 0x18;                // either bit: wide screen
constexpr u32 PLAY_FLAG_OFFER_ACCEPTED = 0x80;
constexpr u32 PLAY_FLAG_QUIT_MISSION = 0x400;
constexpr u32 PLAY_FLAG_SPEECH_MUSIC = 0x1000;      // music of kind 8 plays
constexpr u32 PLAY_FLAG_MISSION_PART = 0x4000;      // cleared with the play state's own part
constexpr u32 PLAY_FLAG_TARGET_HINT = 0x40000;
constexpr u32 PLAY_FLAG_NITRO_HINT = 0x80000;
constexpr u32 PLAY_FLAG_BLOCK_HINT = 0x100000;
constexpr u32 PLAY_MODE_SHIFT = 22;                 // the play mode: bits 22-24 (PLAY_MODE_MASK)
constexpr u32 PLAY_MODE_SET_A = 2;                  // the meter's first set and its level-2 cap

constexpr int TRACKED_OBJECTIVES = 4;
constexpr int MISSION_TITLE_SIZE = 64;
constexpr int RESPONSE_SCORING_VALUES = 11;
constexpr u32 OBJECT_SERIAL_START = 0x01000101;

// Response scoring values, in the order of the RESPONSESCORING block.
enum ResponseScoring : int {
    SCORE_RANGE = 0,
    SCORE_SCALE,
    SCORE_DESTRUCTION_SCALE,
    SCORE_ROBOTMODE,
    SCORE_ROBOTMODE_DAMAGE,
    SCORE_VEHICLEMODE,
    SCORE_VEHICLEMODE_DAMAGE,
    SCORE_SPEEDY,
    SCORE_SLIDE,
    SCORE_JUMP,
    SCORE_THROWN,
};

// Objective flags.
constexpr u32 OBJECTIVE_RESPAWN_REQUESTED = 0x10;
constexpr u32 OBJECTIVE_RESPAWN_BLOCKED = 0x20;

// Creature flag bits the play state tests.
constexpr u32 CREATURE_VEHICLE_FORM = 0x40000;
constexpr u32 CREATURE_TRANSFORMING = 0x20000;
constexpr u32 CREATURE_STATE_LOCK = 0x2000000;
constexpr u32 CREATURE_DOWN = 0x400;  // second flag word

// ResetParts bits.
constexpr u32 RESET_PLAY_STATE = 0x1;
constexpr u32 RESET_QUICKCAST = 0x4;
constexpr u32 RESET_PHYSICS = 0x8;
constexpr u32 RESET_PEDESTRIANS = 0x10;
constexpr u32 RESET_PROJECTILES = 0x20;
constexpr u32 RESET_VEHICLES = 0x80;
constexpr u32 RESET_BUILDING_FX = 0x100;
constexpr u32 RESET_CREATURES = 0x200;
constexpr u32 RESET_SCRIPTS = 0x400;
constexpr u32 RESET_GAME_CAMERA = 0x800;
constexpr u32 RESET_HUD_STATE = 0x1000;
constexpr u32 RESET_EFFECT_TRAILS = 0x2000;
constexpr u32 RESET_CUTSCENES = 0x4000;
constexpr u32 RESET_VEHICLES_DD = 0x8000;
constexpr u32 RESET_PLAYER = 0x10000;
constexpr u32 RESET_VEHICLE_SETS = 0x20000;
constexpr u32 RESET_RADAR = 0x40000;
constexpr u32 RESET_PHYSICS_FULL = 0x80000;

// Load factor limits: frames slower than 1/21 s raise it, faster than 1/24 s
// lower it.
constexpr f32 LOAD_FACTOR_MIN = 1.0f;
constexpr f32 LOAD_FACTOR_MAX = 6.0f;
constexpr f32 LOAD_FAST_FRAME = 1.0f / 24.0f;
constexpr f32 LOAD_SLOW_FRAME = 1.0f / 21.0f;
constexpr f32 LOAD_STEP_MAX = 1.0f / 15.0f;

constexpr f32 MISSION_OFFER_SECONDS = 3.0f;
constexpr f32 MISSION_OFFER_DRAG = 0.85f;
constexpr f32 RESPAWN_FADE_SECONDS = 1.0f;
constexpr u16 PLAY_TERRAIN_IGNORE = 0xFF7F;

// A target-choice record: three words, a kind and a "none" word (11).
struct SelectionRecord {
    u32 words[3];
    u32 kind;
    u32 none;
};

// The slow-motion effect: it works by setting the game's fixed frame rate,
// so the frame time becomes t / (1 + level x strength).
enum SlowMotionState : u32 {
    SLOWMO_IDLE = 0,
    SLOWMO_STARTING,
    SLOWMO_RISING,
    SLOWMO_HOLDING,
    SLOWMO_FALLING,
    SLOWMO_ENDING,
};
constexpr f32 SLOWMO_LEVEL_MAX = 0.9f;
constexpr f32 SLOWMO_LEVEL_END = 0.01f;

struct SlowMotion {
    f32 riseRate = 0.0f;
    f32 fallRate = 0.0f;
    f32 holdTime = 0.0f;
    f32 holdTimer = 0.0f;
    f32 rampTime = 0.0f;
    f32 strength = 0.0f;
    u32 state = SLOWMO_IDLE;
};

struct GameState {
    MissionObjective* trackedObjectives[TRACKED_OBJECTIVES] = {};  // shown by the HUD
    SlowMotion slowMotion;
    u32 playerEventBits = 0;
    f32 buttonLockTimer = 0.0f;  // Start and Select are stripped from pad 0 while above 0
    f32 pauseCooldown = 0.5f;
    f32 rumbleHold = 0.0f;       // no pad rumble plays while above 0
    f32 inputTimer = 0.0f;
    CameraController* activeCamera = nullptr;  // the camera controller driving the view
    void* gameCamera = nullptr;
    Creature* player = nullptr;        // the player's creature
    void* flowManager = nullptr;
    void* quickCastManager = nullptr;
    VxPad* pad = nullptr;          // the player's pad; kept across resets
    u32 frameCounter = 0;          // 24 bits
    u32 physObjBuildFlags = 0;
    u32 nextObjectSerial = OBJECT_SERIAL_START;
    u32 debugOptionMask = 0;
    u32 missionWords[3] = {};
    u32 missionWord = 0;
    s32 destructionPoints = 0;
    s32 score = 0;
    s32 clampedScore = 0;
    f32 previousShownScore = 0.0f;
    f32 shownScore = 0.0f;
    f32 floatScore = 0.0f;
    f32 scoreTickTimer = 0.0f;
    f32 jumpConversion = 1.0f;   // JumpConversion of LevelLocal.cfg
    f32 slideConversion = 1.0f;  // SlideConversion
    s32 previousResponseLevel = 10;
    s32 responseLevel = 0;
    u8 responsePositionCaptured = 0;
    VuVec responsePosition;
    f32 responseScoring[RESPONSE_SCORING_VALUES] = {100.0f, 1.0f, 0.1f, 1.0f, 2.0f, -1.0f,
                                                    0.0f,   -1.0f, 0.0f, 0.0f, 0.0f};
    GabiMeter gabi;
    f32 screenPulse[3] = {0.0f, 0.0f, 0.0f};  // level, requested level, rise rate
    f32 detailFactor = 1.0f;
    f32 loadFactor = 1.0f;
    f32 inverseDetail = 1.0f;
    f32 missionOfferTimer = 0.0f;
    s32 missionValue = 0;
    f32 objectiveMessageValue = -1.0f;
    f32 activityNear = -10.0f;
    f32 activityFar = 100.0f;
    f32 creatureTuning = 0.0f;
    f32 playerHealthDisplay[2] = {0.0f, 0.0f};
    u8 blockingFlags = 0;
    u32 objectiveFlags = 0;
    u32 explosionSerial = 0;
    std::atomic<u32> flags{0};     // play flags; the loader changes them while the screen runs
    u32 subMissionHash = 0;        // NameHash of the running sub-mission's type
    Beacon* missionOffer = nullptr;  // the mission beacon offered to the player
    Beacon* offerRings[4] = {};      // the ring actor's four ring records (their titles and flags)
    char missionTitle[MISSION_TITLE_SIZE] = {};
    u32 playerRestrictionBits = 0;
    u32 flyCamera = 0;
    // The level's collected Vyrium cubes (out of 100) that pay for
    // sub-missions, and the challenge states: 2 bits a challenge, challenge i
    // in bits 2i and 2i + 1 (3 completed, 2 attempted). Missions keep them;
    // the HUD shows them.
    s32 collectedCubes = 0;
    u32 challengeStates = 0;
    u16 collisionMask = 0;         // the terrain's surface-ignore mask as last set
    u32 cameraSensitivity = 0;
    f32 cameraTurnScale = 0.75f;
    s32 requestedPlayerDefinition = -1;
    s32 playerDefinition = -1;
    s32 levelZoneTextIndex = -1;   // the zone whose name the HUD shows
    s32 scriptCounts[2] = {4, 2};
    f32 scriptValues[3] = {};      // the mission scripts' three stage values
    s32 shieldCount = 0;           // the level's shields collected (the mission controller counts them)
    f32 pulseScale = 1.0f;
    PhysObj* lockOnTarget = nullptr;  // valid in the frame whose counter is stamped beside it
    u32 lockOnFrameStamp = 0;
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
    VuMtx postEffectMatrix = VxMtxIdentity;
    u32 postEffectFlag = 0;
    u16 fogZoneWord = 0;
    // A point AI vehicles drive toward instead of the player while the flag
    // is set.
    VuVec routeGoalPoint;
    u8 routeGoalOverride = 0;
    // The alternative control: aircraft steer and throttle from the pad's
    // two extra analogue bytes instead of the left stick.
    u8 alternativeControl = 0;
    // The population density factor: traffic keeps to its active limit
    // times it, the pedestrians to 310 times it; 1.0 after every reset.
    f32 populationDensity = 1.0f;
    // The game clock of the player's last hit, and the word that, while not
    // 0, switches the player's edge test and fall detection off and makes
    // its hits harmless.
    f32 playerLastHitTime = 0.0f;
    u32 playerSwitchOff = 0;
    // How many of the robots round the player may strike at once: the
    // attack tokens the player's ring of attackers hands out each frame.
    u32 ringTokens = 2;

    GameState();

    // The loader's preparation before a level is set up.
    void ResetForLoad();
    // The loader's preparation for the side the level is played from.
    void SetupSide(int factionA);
    // The run loop's reset at the end of every level cycle.
    void Reset();
    void ResetParts(u32 mask, s32 definition);
    void Update();

    // Score and GABI meter (gabimeter.cpp).
    void AwardPoints(s32 kind, f32 amount, s32 count);
    s32 Score() const { return score; }
    s32 ShownScore() const;
    void SetScore(s32 points);
    void ClearScoreTarget() { clampedScore = 0; }
    void AddGabi(f32 amount);
    void ResetGabi();
    void ConfigureGabiForLevel();
    void SetGabiLevel(s32 level);
    void ScoreDisplayStep();
    void AddDestructionPoints(s32 points) { destructionPoints += points; }
    void ClearDestructionPoints() { destructionPoints = 0; }
    void SetJumpConversion(f32 factor) { jumpConversion = factor; }
    void SetSlideConversion(f32 factor) { slideConversion = factor; }

    // Missions.
    void OfferMission(Beacon* beacon);
    void AcceptMissionOffer();
    void ClearMissionOffer();
    void RequestQuitMission() { flags |= PLAY_FLAG_QUIT_MISSION; }
    const char* MissionTitle() const { return missionTitle; }
    u32 OfferedMissionId() const;
    void SetOfferTimer(f32 seconds);
    bool ObjectiveDone(s32 i) const;

    // Camera, view and physics.
    void SetScreenAspect(int mode);
    void SetCameraSensitivity(u32 n);
    void AddCollisionGroups(u16 flagBits);
    void MaskCollisionGroups(u16 flagBits);
    bool PointInDepthRange(const VxVec* point) const;
    bool PointInViewCone(const VxVec* point) const;
    bool SphereInDepthRange(const VxVec* centre, f32 r) const;
    bool SphereInView(const VxVec* centre, f32 r, f32 nearDepth, f32 farDepth) const;
    void LockButtons(f32 seconds);
    void SetInputTimer(f32 seconds) { inputTimer = seconds; }

    // Player character.
    void SwitchPlayerCharacter(const char* name, int background);
    void RestorePlayerCharacter(int background);

    // The object serial each new creature, vehicle or object takes.
    u32 NextObjectSerial();
    u32 PlayMode() const;
    // A collectible's progress mark n (0..31) on the current level (levelprogress.cpp).
    void SetLevelProgressBit(int n);

private:
    void ResetOwnPart();
    void RecreatePlayer(s32 definition);
    void RespawnStep();
};

extern GameState g_gameState;

// Slow motion.
void SlowMotionStart(f32 riseRate, f32 holdTime, f32 fallRate, f32 strength);
void SlowMotionStep(SlowMotion* s, f32 t);

// Debug options 0..7 switch the level state's debug bits 0x8, 0x10, 0x20,
// 0x40, 0x80, 0x100, 0x200 and 0x8000.
void DebugOptionToggle(s32 n);
bool DebugOptionTest(s32 n);

// The character memory slots and the background loader, by name after the
// alternate skin is applied.
void CharacterRequestLoad(const char* name, int background);
void CharacterRequestUnload(const char* name, int background);
// The background character loader is busy (the character hook); named apart
// from the loader's own query so that both link into one program.
bool ShellCharacterBGLoadBusy();
const char* AlternateSkinName(const char* name);

// Look-ups on the current level record.
f32 LevelDrawRangeScale();
f32 LevelPedestrianShadowRange();
f32 LevelObjectShadowRange();
// Whether any of the mission controller's three state words is busy.
bool MissionControllerBusy(MissionController* controller);

// The current record's progress at level entry; a restart puts it back.
void LevelProgressSnapshot(const LevelRecord* record);
void LevelProgressRestore(LevelRecord* record);

// Fills the shell's play hooks (reset, screen aspect, score, level entry)
// unless something took their place already.
// The kind of sub-mission being played (Destruction, Race, Scavenger, Sumo,
// Hunt, Attack: 0..5), SUBMISSION_KIND_NONE outside a sub-mission.
constexpr s32 SUBMISSION_KIND_NONE = 6;
s32 SubMissionKind();
void PlayStateInstallHooks();
