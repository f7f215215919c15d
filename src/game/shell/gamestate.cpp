// gamestate: the play state, its resets, its per-frame update, mission
// offers, the player character switch and the level look-ups kept with it.
//
// The update runs once a frame from the level module's process slot, in a
// fixed order: the terrain's ignore mask, the load factor, slow motion, the
// screen pulse, the score display and response level, the mission-offer
// drag, the GABI meter, the prompt switch, and the respawn watch. What it
// needs of later modules (creatures, cameras, HUD, AI scripts, missions)
// comes through the shell's hooks; a missing module is passed over.
//
// One concept in two files with gabimeter.cpp, which holds the play state's
// GABI meter.
#include "game/shell/gamestate.h"

#include <cmath>

#include "game/shell/aihooks.h"
#include "game/shell/characterhooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/missionshooks.h"
#include "game/shell/namehash.h"
#include "game/shell/shellhooks.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "pc/audio.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"

// Keeps the state of play in one global object and drives the other game modules through tables of
// function pointers, testing each pointer before the call. Resets come in three depths: Reset
// after a level cycle, ResetForLoad and then SetupSide before a level, and ResetParts for modules
// picked by a bit mask. A change of player character runs through ResetParts into RecreatePlayer,
// which also writes the new name into the current level record; SwitchPlayerCharacter therefore
// notes the old definition first, for RestorePlayerCharacter. SlowMotionStart and SetOfferTimer
// only set values, which Update then works off frame by frame.
GameState g_gameState;

namespace {

constexpr u32 kPadStartSelect = 0x900;
constexpr u32 kObjectiveDoneBit = 0x4;
constexpr u32 kBeaconRed = 0x4;
constexpr u32 kBeaconTaken = 0x2;
// Indexed by debug option number. The first seven entries are consecutive bits but option 7 jumps
// to 0x8000, so the bit cannot be had by shifting 0x8.
constexpr u32 kDebugOptionBits[8] = {0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x8000};
constexpr f32 kDefaultShadowRange = 1000.0f;

// The progress of one level record as it stood at level entry.
struct ProgressSnapshot {
    s8 objectivesDone;
    LevelUnlockRule unlockRule;
    LevelImageUnlock imageUnlocks[LEVEL_IMAGE_UNLOCKS];
    LevelMovieUnlock movieUnlocks[LEVEL_MOVIE_UNLOCKS];
    LevelCreatureUnlock creatureUnlocks[LEVEL_CREATURE_UNLOCKS];
    GabiRewardBlock rewards;
    u32 progressBits;
    u32 subMissionBits[LEVEL_SUBMISSION_WORDS];
    u32 challengeRatings;
};
// There is one slot: a new snapshot overwrites the last, and nothing in it tells which level it
// came from. A restore must be given the record the snapshot was taken from.
ProgressSnapshot g_progressSnapshot;

Creature* Player() { return g_gameState.player; }

// Answers false both when there is no player and when the flag hook is not filled in, so callers
// cannot tell those cases from a clear bit.
bool PlayerFlag(u32 bits) {
    Creature* p = Player();
    return p && g_shellCreature.flagWord && (g_shellCreature.flagWord(p) & bits) != 0;
}

// The -1 for a missing name or hook is the same value RecreatePlayer takes as "use the level's own
// character".
s32 DefinitionOfName(const char* name) {
    return name && g_shellCharacter.definitionIndex ? g_shellCharacter.definitionIndex(name) : -1;
}

}  // namespace

// ---- construction and resets ---------------------------------------------------

GameState::GameState() { Reset(); }

// Also does the constructor's work, after the default member values are in place. Fields not named
// here or in the helpers it calls, such as the pad and the camera sensitivity, carry over from one
// level to the next.
void GameState::Reset() {
    slowMotion.holdTimer = 0.0f;
    slowMotion.rampTime = 0.0f;
    slowMotion.state = SLOWMO_IDLE;
    playerEventBits &= ~0x7Fu;
    flags &= ~PLAY_FLAG_RESET_CLEAR;
    // Faction A is the standing choice until SetupSide clears the bit and sets it again from its
    // argument.
    flags |= PLAY_FLAG_FACTION_A;
    pauseCooldown = 0.5f;
    // The six words after the cool-down; the pad stays.
    inputTimer = 0.0f;
    activeCamera = nullptr;
    gameCamera = nullptr;
    player = nullptr;
    flowManager = nullptr;
    quickCastManager = nullptr;
    nextObjectSerial = OBJECT_SERIAL_START;
    explosionSerial = 0;
    blockingFlags = 0;
    activityNear = -10.0f;
    activityFar = 100.0f;
    populationDensity = 1.0f;
    ResetGabi();
    ResetOwnPart();
    requestedPlayerDefinition = -1;
    playerDefinition = -1;
    debugOptionMask = 0;
    for (f32& v : screenPulse) v = 0.0f;
    missionValue = 0;
    destructionPoints = 0;
    pulseScale = 1.0f;
    // The same 4 and 2 stand in the member defaults and under RESET_SCRIPTS in ResetParts; change
    // all three together.
    scriptCounts[0] = 4;
    scriptCounts[1] = 2;
    loadFactor = 1.0f;
    inverseDetail = 1.0f;
}

void GameState::ResetOwnPart() {
    // Clearing the two respawn bits arms RespawnStep again, while bits 0x4 and 0x8 are forced on
    // and the others kept: 0x31 becomes 0x0D.
    objectiveFlags = (objectiveFlags & ~(OBJECTIVE_RESPAWN_REQUESTED | OBJECTIVE_RESPAWN_BLOCKED)) | 0x0C;
    objectiveMessageValue = -1.0f;
    flags &= ~PLAY_FLAG_MISSION_PART;
    if (g_shellHud.clearFlag) g_shellHud.clearFlag(0x10);
    responsePositionCaptured = 0;
    responsePosition = VuVec();
    responseLevel = 0;
    previousResponseLevel = 10;
    missionOffer = nullptr;
    for (Beacon*& ring : offerRings) ring = nullptr;
    jumpConversion = 1.0f;
    slideConversion = 1.0f;
    missionTitle[0] = 0;
}

// The modules are reset in the order written here, not in the order of their bits. Slow motion and
// the pause cool-down are reset even for a mask of 0. The definition matters only when the
// creature or the player bit is set.
void GameState::ResetParts(u32 mask, s32 definition) {
    const ShellCreatureHooks& cr = g_shellCreature;
    const ShellWorldHooks& w = g_shellWorld;
    const ShellVehicleHooks& v = g_shellVehicle;
    const ShellFxHooks& fx = g_shellFx;
    slowMotion.holdTimer = 0.0f;
    slowMotion.rampTime = 0.0f;
    slowMotion.state = SLOWMO_IDLE;
    pauseCooldown = 0.5f;
    if (mask & RESET_PLAY_STATE) ResetOwnPart();
    if ((mask & RESET_QUICKCAST) && w.quickCastReset) w.quickCastReset();
    if (mask & RESET_PHYSICS) {
        // Held objects are let go first, so that no creature goes into the physics reload with one
        // still in hand.
        if (cr.dropAllHeld) cr.dropAllHeld();
        if (w.physManReload) w.physManReload(0);
    }
    if ((mask & RESET_PHYSICS_FULL) && w.physManReload) w.physManReload(1);
    if ((mask & RESET_PEDESTRIANS) && v.pedestriansReset) v.pedestriansReset();
    if ((mask & RESET_PROJECTILES) && w.projectilesReset) w.projectilesReset();
    if ((mask & RESET_VEHICLE_SETS) && v.vehicleSetsClear) v.vehicleSetsClear();
    if ((mask & RESET_RADAR) && g_shellHud.radarReset) g_shellHud.radarReset();
    if ((mask & RESET_VEHICLES) && v.vehiclesReset) v.vehiclesReset();
    if ((mask & RESET_BUILDING_FX) && w.buildingFxReset) w.buildingFxReset();
    if ((mask & RESET_CREATURES) && cr.removeAllButPlayer) cr.removeAllButPlayer();
    // Either bit rebuilds the player, but only where one exists already, because the old creature
    // supplies the new one's placement. With RESET_CREATURES the other creatures are gone by this
    // point.
    if ((mask & (RESET_CREATURES | RESET_PLAYER)) && cr.managerExists && cr.managerExists() && player)
        RecreatePlayer(definition);
    if (mask & RESET_SCRIPTS) {
        if (g_shellAi.clearRestart) g_shellAi.clearRestart();
        scriptCounts[0] = 4;
        scriptCounts[1] = 2;
    }
    if ((mask & RESET_GAME_CAMERA) && fx.gameCameraReset) fx.gameCameraReset();
    if ((mask & RESET_HUD_STATE) && HudExists() && g_shellHud.stateDefault) g_shellHud.stateDefault();
    if ((mask & RESET_EFFECT_TRAILS) && fx.effectsTrailReset) fx.effectsTrailReset();
    if ((mask & RESET_CUTSCENES) && fx.cutSceneReset) fx.cutSceneReset();
    if ((mask & RESET_VEHICLES_DD) && v.vehiclesDDReset) v.vehiclesDDReset(1);
    if ((mask & RESET_PLAYER) && g_shellHud.healthWindowBind) g_shellHud.healthWindowBind();
}

// Swaps the player's creature on the spot: copy the old matrix, remove the old creature, load the
// new character, create it and move it to the copied place. The matrix has to be read before the
// removal, after which the old creature can no longer be asked.
void GameState::RecreatePlayer(s32 definition) {
    const ShellCreatureHooks& cr = g_shellCreature;
    LevelRecord* record = g_currentLevel;
    if (definition == -1) definition = DefinitionOfName(record ? record->playerCharacter : nullptr);
    VuMtx kept = VxMtxIdentity;
    if (cr.worldMatrix) cr.worldMatrix(player, &kept);
    // A robot's body faces along the negative of its matrix's third row; the
    // placement turns the matrix it is given half a turn, so the robot's is
    // turned back first (a vehicle's matrix faces along its third row): the
    // new player faces the way the old one did.
    if (!(cr.flagWord && (cr.flagWord(player) & CREATURE_VEHICLE_FORM)))
        for (int i : {0, 1, 2, 8, 9, 10}) kept.m[i] = -kept.m[i];
    if (cr.removePlayer) cr.removePlayer(player);
    // Cleared before the load and the creation, so that anything reading the player meanwhile
    // finds none rather than the removed creature. It stays null if the creation fails.
    player = nullptr;
    const char* name = g_shellCharacter.definitionName ? g_shellCharacter.definitionName(definition) : nullptr;
    // From here on the level record names the new character, so a later rebuild with definition -1
    // brings back this one and not the character the level began with.
    if (record && name) record->playerCharacter = name;
    if (name && g_shellCharacter.loadNow) g_shellCharacter.loadNow(name);
    player = cr.createPlayer ? cr.createPlayer(definition) : nullptr;
    if (player && cr.teleport) cr.teleport(player, &kept, 0);
    if (g_shellFx.gameCameraReset) g_shellFx.gameCameraReset();
}

u32 GameState::PlayMode() const { return (flags.load() & PLAY_MODE_MASK) >> PLAY_MODE_SHIFT; }

// Counts up before returning, so the first serial after a reset is 0x01000102. After 0x7FFFFFFF it
// goes on at 1, which keeps 0 and values with the top bit set from being handed out.
u32 GameState::NextObjectSerial() {
    nextObjectSerial = nextObjectSerial >= 0x7FFFFFFFu ? 1u : nextObjectSerial + 1;
    return nextObjectSerial;
}

// ---- per frame ----------------------------------------------------------------------

void SlowMotionStart(f32 riseRate, f32 holdTime, f32 fallRate, f32 strength) {
    SlowMotion& s = g_gameState.slowMotion;
    s.riseRate = riseRate;
    s.holdTime = holdTime;
    s.fallRate = fallRate;
    s.strength = strength;
    // Only the state is set; the next step zeroes the ramp. A start during a running effect
    // therefore begins a new rise with the new values.
    s.state = SLOWMO_STARTING;
}

void SlowMotionStep(SlowMotion* s, f32 t) {
    // A frame of no time has no rate to slow; the state still moves.
    auto setRate = [t](f32 level, f32 strength) {
        // With a level of 0.9, a strength of 4 and t of 1/30 s this gives 4.6 x 30 = 138, so the
        // game advances 1/138 s in that frame.
        if (t > 0.0f) FixedFrameRate = (level * strength + 1.0f) / t;
    };
    switch (s->state) {
    case SLOWMO_STARTING:
        s->rampTime = 0.0f;
        s->state = SLOWMO_RISING;
        break;
    case SLOWMO_RISING: {
        s->rampTime += t * s->riseRate;
        // The level nears 1 but would not reach it, hence the cut at 0.9, which comes at a ramp of
        // about 3.32. A rise rate of 10 gets there in about a third of a second.
        f32 level = 1.0f - 1.0f / std::exp2(s->rampTime);
        if (level >= SLOWMO_LEVEL_MAX) {
            level = SLOWMO_LEVEL_MAX;
            s->holdTimer = s->holdTime;
            s->state = SLOWMO_HOLDING;
        }
        setRate(level, s->strength);
        break;
    }
    case SLOWMO_HOLDING:
        // The rate is set before the timer is tested, so even a hold time of 0 gives one frame at
        // full strength.
        setRate(SLOWMO_LEVEL_MAX, s->strength);
        s->holdTimer -= t;
        if (s->holdTimer <= 0.0f) {
            s->rampTime = 0.0f;
            s->state = SLOWMO_FALLING;
        }
        break;
    case SLOWMO_FALLING: {
        s->rampTime += t * s->fallRate;
        // The level halves each time the ramp grows by 1 and drops below 0.01 at about 6.64,
        // roughly two thirds of a second at a fall rate of 10.
        f32 level = 1.0f / std::exp2(s->rampTime);
        setRate(level, s->strength);
        if (level < SLOWMO_LEVEL_END) s->state = SLOWMO_ENDING;
        break;
    }
    case SLOWMO_ENDING:
        // The fixed rate stays set until something clears it, so the effect needs this last step
        // of its own; leaving out the state would leave the game slowed.
        FixedFrameRate = 0.0f;
        s->state = SLOWMO_IDLE;
        break;
    default: break;
    }
}

void GameState::Update() {
    const LevelState& ls = g_levelState;
    // Passes every bit but 0x80 on each update, paused or not, so a mask passed earlier by
    // AddCollisionGroups or MaskCollisionGroups is followed by this one.
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask(PLAY_TERRAIN_IGNORE);

    const f32 t = GameFrameTimeRaw;
    if (!ls.paused) {
        // Frames between 1/24 s and 1/21 s leave the factor alone, so it does not flicker around
        // one limit. Quick frames lower it by 1 for each second of play, so 6 takes five seconds
        // to fall to 1. A single slow frame adds at most 1/15, however long it was.
        if (t < LOAD_FAST_FRAME) {
            loadFactor -= t;
            if (loadFactor < LOAD_FACTOR_MIN) loadFactor = LOAD_FACTOR_MIN;
        } else if (t > LOAD_SLOW_FRAME) {
            loadFactor += t < LOAD_STEP_MAX ? t : LOAD_STEP_MAX;
            if (loadFactor > LOAD_FACTOR_MAX) loadFactor = LOAD_FACTOR_MAX;
        }
        detailFactor = 1.0f / loadFactor;
        inverseDetail = loadFactor;
    }

    SlowMotionStep(&slowMotion, t);

    // The screen pulse falls twice as fast as it rises; whoever wants it
    // asks again every frame.
    const f32 dt = GameFrameTime;
    f32& level = screenPulse[0];
    f32& wanted = screenPulse[1];
    const f32 rate = screenPulse[2];
    // A level equal to the request counts as falling. With a rate of 1 and a frame of 1/60 s the
    // level rises by about 0.17 or falls by about 0.33, and the result is held within 0 to 1.
    bool rising = level < wanted;
    f32 step = dt * rate * (rising ? 10.0f : 20.0f);
    f32 next = rising ? level + step : level - step;
    level = next < 0.0f ? 0.0f : (next < 1.0f ? next : 1.0f);
    wanted = 0.0f;

    // Goes back to -1 on every update, so a value has to be set again each frame to last.
    objectiveMessageValue = -1.0f;
    ScoreDisplayStep();

    if (missionOfferTimer > 0.0f) {
        missionOfferTimer -= dt;
        // The factor is the same whatever the frame time, so the drag is applied per frame and not
        // per second.
        if (player && g_shellCreature.scaleVelocity) g_shellCreature.scaleVelocity(player, MISSION_OFFER_DRAG);
    }

    gabi.Update();

    if (player && g_shellHud.setPrompts) {
        // Hooks that can hide the prompts count as not hiding when they are missing, but without
        // the promptsWanted hook the prompts stay off.
        bool on = !(ls.inputBlockTimer > 0.0f) && ls.inputBlockCount == 0 &&
                  !(g_shellFx.gameCameraNoPrompts && g_shellFx.gameCameraNoPrompts()) &&
                  !(g_shellCreature.promptsHidden && g_shellCreature.promptsHidden(player)) &&
                  g_shellHud.promptsWanted && g_shellHud.promptsWanted();
        g_shellHud.setPrompts(on ? 1 : 0);
    }

    RespawnStep();
}

// Works over many frames: it first offers the AI scripts the chance to restore their states, then
// waits for the player to be down, starts the fade, and restarts everything once the screen is
// dark. It holds off while the mission controller is busy.
void GameState::RespawnStep() {
    if (!player || !PlayerFlag(CREATURE_STATE_LOCK)) return;
    if (MissionControllerBusy(g_shellMission.controller ? g_shellMission.controller() : nullptr)) return;
    bool restored = false;
    if (!(objectiveFlags & OBJECTIVE_RESPAWN_BLOCKED))
        restored = g_shellAi.restoreStates && g_shellAi.restoreStates();
    if ((objectiveFlags & OBJECTIVE_RESPAWN_BLOCKED) || restored) {
        // A successful restore bars the restart path on later frames as well, until ResetOwnPart
        // clears the bit.
        objectiveFlags |= OBJECTIVE_RESPAWN_BLOCKED;
        return;
    }
    // Without the energy hook the player counts as having energy left, so no restart is started.
    f32 energy = g_shellCreature.creatureGetEnergy ? g_shellCreature.creatureGetEnergy(player) : 1.0f;
    u32 second = g_shellCreature.secondFlagWord ? g_shellCreature.secondFlagWord(player) : 0;
    if (!(energy <= 0.0f) || !(second & CREATURE_DOWN)) return;
    ShellFadeState fade;
    ShellFadeQuery(&fade);
    if (!ShellFadeActive(fade) && g_shellHud.fadeOut) g_shellHud.fadeOut(RESPAWN_FADE_SECONDS);
    // A fade that has gone fully dark stays darkening until a fade in starts.
    if (HudFadedOut() && !(objectiveFlags & OBJECTIVE_RESPAWN_REQUESTED)) {
        if (g_shellAi.restartAll) g_shellAi.restartAll();
        // The screen stays dark for some frames after the restart call; this bit keeps the call
        // from being repeated in each of them.
        objectiveFlags |= OBJECTIVE_RESPAWN_REQUESTED;
    }
}

// ---- missions -------------------------------------------------------------------------

void GameState::OfferMission(Beacon* beacon) {
    const ShellMissionHooks& m = g_shellMission;
    missionOffer = beacon;
    // A null beacon withdraws the offer but leaves the title and the timer; ClearMissionOffer also
    // stops the timer.
    if (!beacon) return;
    VxStrNCpy(missionTitle, m.beaconTitle ? m.beaconTitle(beacon) : "", MISSION_TITLE_SIZE);
    bool red = m.beaconFlags && (m.beaconFlags(beacon) & kBeaconRed);
    AudioPlayNameAt(red ? "pickup_beacon_red" : "pickup_beacon_green", nullptr);
    // While paused the offer and its title are recorded and the sound is played, but no page
    // opens, nothing is accepted and the timer does not start.
    if (g_levelState.paused) return;
    if (red) {
        if (g_shellHud.openOfferPage) g_shellHud.openOfferPage();
    } else {
        // Any beacon that is not red is accepted at once, which sets missionOffer back to null.
        // The lines below therefore use the parameter and not the member.
        AcceptMissionOffer();
    }
    if (g_shellHud.offerColour) g_shellHud.offerColour(m.beaconKind ? m.beaconKind(beacon) : 0);
    // Zero asks for the default of 3 seconds, during which Update slows the player.
    SetOfferTimer(0.0f);
}

void GameState::AcceptMissionOffer() {
    const ShellMissionHooks& m = g_shellMission;
    // Set even when no offer is pending; only the beacon's own marking depends on there being one.
    flags |= PLAY_FLAG_OFFER_ACCEPTED;
    if (!missionOffer) return;
    // The beacon's present flags are read and written back with the taken bit added, so that its
    // other bits survive.
    if (m.beaconSetFlags) m.beaconSetFlags(missionOffer, (m.beaconFlags ? m.beaconFlags(missionOffer) : 0) | kBeaconTaken);
    if (m.beaconSetFade) m.beaconSetFade(missionOffer, 1.0f);
    missionOffer = nullptr;
    if (g_shellHud.offerDisplayClear) g_shellHud.offerDisplayClear();
}

void GameState::ClearMissionOffer() {
    missionOffer = nullptr;
    missionOfferTimer = 0.0f;
}

u32 GameState::OfferedMissionId() const {
    if (!missionOffer || !g_shellMission.beaconMissionId) return 0;
    return g_shellMission.beaconMissionId(missionOffer);
}

void GameState::SetOfferTimer(f32 seconds) {
    // Negative values stop the timer, 0 stands for the default, and positive values are used as
    // given: -1 gives 0, 0 gives 3 and 5 gives 5.
    if (seconds < 0.0f) seconds = 0.0f;
    else if (seconds == 0.0f) seconds = MISSION_OFFER_SECONDS;
    missionOfferTimer = seconds;
}

bool GameState::ObjectiveDone(s32 i) const {
    if (i < 0 || i >= TRACKED_OBJECTIVES || !trackedObjectives[i] || !g_shellMission.objectiveState) return false;
    return (g_shellMission.objectiveState(trackedObjectives[i]) & kObjectiveDoneBit) != 0;
}

bool MissionControllerBusy(MissionController* controller) {
    if (!controller || !g_shellMission.controllerStates) return false;
    u32 s[3] = {0, 0, 0};
    g_shellMission.controllerStates(controller, s);
    // Each word has two values at rest: 0, and 9, 5 or 3 in turn. The words 9, 0, 3 are not busy,
    // while 9, 2, 3 are.
    return (s[0] != 0 && s[0] != 9) || (s[1] != 0 && s[1] != 5) || (s[2] != 0 && s[2] != 3);
}

// ---- camera, view and physics ---------------------------------------------------

void GameState::SetCameraSensitivity(u32 n) {
    cameraSensitivity = n;
    cameraTurnScale = n == 1 ? 1.0f : n == 2 ? 1.5f : 0.75f;
}

void GameState::AddCollisionGroups(u16 flagBits) {
    u16 current = g_shellWorld.terrainIgnoreMask ? g_shellWorld.terrainIgnoreMask() : 0;
    collisionMask = (u16)(current | flagBits);
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask((u16)~collisionMask);
}

void GameState::MaskCollisionGroups(u16 flagBits) {
    u16 current = g_shellWorld.terrainIgnoreMask ? g_shellWorld.terrainIgnoreMask() : 0;
    collisionMask = (u16)(current & ~flagBits);
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask((u16)~collisionMask);
}

void GameState::LockButtons(f32 seconds) {
    buttonLockTimer = seconds;
    // The timer alone would leave the buttons already read in place, so Start and Select are taken
    // out of the current pad state as well.
    if (pad) {
        pad->buttons &= ~kPadStartSelect;
        pad->pressed &= ~kPadStartSelect;
    }
}

void DebugOptionToggle(s32 n) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, hence the range
    // test. Options 8 to 31 live only in the mask and have no level state bit.
    if (n < 0 || n >= 32) return;
    g_gameState.debugOptionMask ^= 1u << n;
    if (n < 8) g_levelState.debugBits ^= kDebugOptionBits[n];
}

bool DebugOptionTest(s32 n) { return n >= 0 && n < 32 && (g_gameState.debugOptionMask >> n) & 1u; }

// ---- player character --------------------------------------------------------------

const char* AlternateSkinName(const char* name) {
    const char* skin = g_shellPlay.alternateSkinFind ? g_shellPlay.alternateSkinFind(name) : nullptr;
    return skin ? skin : name;
}

namespace {

void CharacterRequest(const char* name, int background, void (*now)(const char*), void (*queued)(const char*)) {
    // Load and unload requests go through the same skin look-up, so that an unload names the skin
    // its load brought in.
    name = AlternateSkinName(name);
    void (*step)(const char*) = background ? queued : now;
    // A missing hook drops the request; a background request does not fall back on the immediate
    // one.
    if (name && step) step(name);
}

}  // namespace

void CharacterRequestLoad(const char* name, int background) {
    CharacterRequest(name, background, g_shellCharacter.loadNow, g_shellCharacter.backgroundLoad);
}

void CharacterRequestUnload(const char* name, int background) {
    CharacterRequest(name, background, g_shellCharacter.unloadNow, g_shellCharacter.backgroundUnload);
}

bool ShellCharacterBGLoadBusy() { return g_shellCharacter.backgroundBusy && g_shellCharacter.backgroundBusy(); }

void GameState::SwitchPlayerCharacter(const char* name, int background) {
    name = AlternateSkinName(name);
    // The background path only queues the replacement and leaves both definition fields as they
    // were.
    if (background) {
        if (name && g_shellCharacter.backgroundReplacePlayer) g_shellCharacter.backgroundReplacePlayer(name);
        return;
    }
    LevelRecord* record = g_currentLevel;
    const char* levelCharacter = record ? record->playerCharacter : nullptr;
    // Has to be read before ResetParts, because RecreatePlayer overwrites the record's character.
    // After a switch from A to B and then to C this holds B, so a restore goes back one step.
    playerDefinition = DefinitionOfName(levelCharacter);
    s32 wanted = DefinitionOfName(name);
    s32 using_ = player && g_shellCreature.definitionIndex ? g_shellCreature.definitionIndex(player) : -1;
    // Both tests are needed: the player may be using another character although the level's own is
    // wanted, and then the swap must still go ahead.
    if (using_ == playerDefinition && wanted == playerDefinition) return;
    if (playerDefinition >= 0 && levelCharacter && g_shellCharacter.unloadNow) g_shellCharacter.unloadNow(levelCharacter);
    requestedPlayerDefinition = wanted;
    // A wanted definition of -1 makes RecreatePlayer take the level's character, which it loads
    // again after the unload above.
    ResetParts(RESET_PLAYER, wanted);
}

void GameState::RestorePlayerCharacter(int background) {
    const char* kept = g_shellCharacter.definitionName ? g_shellCharacter.definitionName(playerDefinition) : nullptr;
    if (background) {
        if (kept && g_shellCharacter.backgroundReplacePlayer) g_shellCharacter.backgroundReplacePlayer(kept);
        return;
    }
    LevelRecord* record = g_currentLevel;
    const char* levelCharacter = record ? record->playerCharacter : nullptr;
    // The record names the character in use after a swap, so equal definitions mean that there is
    // nothing to put back.
    if (DefinitionOfName(levelCharacter) == playerDefinition) return;
    if (levelCharacter && g_shellCharacter.unloadNow) g_shellCharacter.unloadNow(levelCharacter);
    requestedPlayerDefinition = playerDefinition;
    ResetParts(RESET_PLAYER, playerDefinition);
}

// ---- level record look-ups -------------------------------------------------------

f32 LevelDrawRangeScale() {
    const LevelRecord* r = g_currentLevel;
    // A scale of 0 in the record counts as not set. The two shadow ranges below have no such rule:
    // a 0 there is returned as it is.
    if (!r || r->drawRangeScale == 0.0f) return 1.0f;
    return r->drawRangeScale;
}

f32 LevelPedestrianShadowRange() { return g_currentLevel ? g_currentLevel->pedShadowRange : kDefaultShadowRange; }
f32 LevelObjectShadowRange() { return g_currentLevel ? g_currentLevel->physObjShadowRange : kDefaultShadowRange; }

namespace {

// The progress fields have the same names in the record and the snapshot.
template <typename To, typename From>
void CopyProgress(To* to, const From* from) {
    // One template serves both directions. A new progress field needs a line here and a member in
    // the snapshot, or a restart will keep what was gained in the attempt given up.
    to->objectivesDone = from->objectivesDone;
    to->unlockRule = from->unlockRule;
    for (int i = 0; i < LEVEL_IMAGE_UNLOCKS; ++i) to->imageUnlocks[i] = from->imageUnlocks[i];
    for (int i = 0; i < LEVEL_MOVIE_UNLOCKS; ++i) to->movieUnlocks[i] = from->movieUnlocks[i];
    for (int i = 0; i < LEVEL_CREATURE_UNLOCKS; ++i) to->creatureUnlocks[i] = from->creatureUnlocks[i];
    to->rewards = from->rewards;
    to->progressBits = from->progressBits;
    for (int i = 0; i < LEVEL_SUBMISSION_WORDS; ++i) to->subMissionBits[i] = from->subMissionBits[i];
    to->challengeRatings = from->challengeRatings;
}

}  // namespace

void LevelProgressSnapshot(const LevelRecord* r) {
    if (!r) return;
    CopyProgress(&g_progressSnapshot, r);
    if (g_shellSave.bonusCountersSnapshot) g_shellSave.bonusCountersSnapshot(0);
}

void LevelProgressRestore(LevelRecord* r) {
    if (!r) return;
    CopyProgress(r, &g_progressSnapshot);
    // The argument gives the direction: 0 goes with taking the snapshot, 1 with putting it back.
    if (g_shellSave.bonusCountersSnapshot) g_shellSave.bonusCountersSnapshot(1);
}

// ---- the loader's preparations ----------------------------------------------------

void GameState::ResetForLoad() {
    // Among the cleared bits is PLAY_FLAG_SIDE_SET, which SetupSide sets, so SetupSide has to run
    // after this. The flags are atomic, so clearing them in one operation keeps bits that another
    // thread sets meanwhile.
    flags &= ~PLAY_FLAGS_LOAD_CLEAR;
    collisionMask = 0;
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask(collisionMask);
    for (f32& v : cameraTransient) v = 0.0f;
    cameraTransientNext = 0.5f;
    u16 current = g_shellWorld.terrainIgnoreMask ? g_shellWorld.terrainIgnoreMask() : 0;
    collisionMask = (u16)(current & ~0x40u);
    if (g_shellWorld.terrainSetIgnoreMask) g_shellWorld.terrainSetIgnoreMask(collisionMask);
    if (g_shellWorld.targetRecordReset) g_shellWorld.targetRecordReset();
    score = 0;
    if (g_shellPlay.setScore) g_shellPlay.setScore(0);
    cutSceneWord = 0;
}

void GameState::SetupSide(int factionA) {
    flags &= ~(PLAY_FLAG_NO_PAUSE | PLAY_FLAG_FACTION_A);
    flags |= PLAY_FLAG_SIDE_SET;
    if (factionA) flags |= PLAY_FLAG_FACTION_A;
    for (f32& v : cameraTransient) v = 0.0f;
    cameraTransientNext = 0.5f;
    sideWord = 0;
    sideByte &= ~1u;
    // The two records start out alike but for their kind, 2 and 4; the 11 in each and in
    // selectionLast is the "none" value.
    selections[0] = SelectionRecord{{0, 0, 0}, 2, 11};
    selections[1] = SelectionRecord{{0, 0, 0}, 4, 11};
    selectionLast = 11;
}

s32 SubMissionKind() {
    // Compares the mode bits in place, whereas PlayMode shifts them down; PLAY_MODE_SUBMISSION
    // must not be compared with PlayMode's result.
    if ((g_gameState.flags & PLAY_MODE_MASK) != PLAY_MODE_SUBMISSION) return SUBMISSION_KIND_NONE;
    static const char* const kKinds[] = {"Destruction", "Race", "Scavenger", "Sumo", "Hunt", "Attack"};
    // The position in the table is the returned kind, so the order of the names must stay. A hash
    // that matches none of them gives SUBMISSION_KIND_NONE, which is 6, one past the last entry.
    for (s32 i = 0; i < 6; ++i)
        if (NameHash(kKinds[i]) == g_gameState.subMissionHash) return i;
    return SUBMISSION_KIND_NONE;
}
