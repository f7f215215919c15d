// missiongeneral: the mission controller.
//
// The one module a level script creates to hold what belongs to the whole
// level rather than to one objective: script counters and bits that the
// scripts test, up to five circular zones with their radar rings, an arena
// ring that keeps named actors inside it (creatures that stray towards its
// wall run home, those that cross it drop out), the level's five shield
// pickups, five timed particle switches, pending player teleports and parts
// resets, movie playback behind a darkening overlay, and the five sequences
// that close a level or a mission: the mission screens, level complete, a
// second closing sequence, mission failed and level exit. The sequences
// step once a frame, wait for the HUD screens they open to reach a state,
// ramp the fixed frame rate and swing the camera; the play state reads
// whether one of the end sequences runs. Its commands are in
// missiongeneralcmd.cpp; this file holds its data, its frame (the
// pre-update, which runs before every module's update), its drawing and
// its queries.
//
// While it exists it is the level's current controller. Steps that need
// the player do nothing while there is none; a locator, special, entry or
// module that is not there leaves its field at none and its step skips it.
#include "game/missions/modules/missiongeneral.h"

#include <cmath>
#include <cstdio>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/aihooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/leveldef.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/locator.h"
#include "game/shell/runloop.h"
#include "game/shell/soundmgr.h"
#include "game/shell/specialentry.h"
#include "game/shell/triggers.h"
#include "game/shell/worldhooks.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlemem.h"
#include "pc/audio.h"
#include "vx2api/gamelib/vxbg.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

MISSION_MODULE_CLASS(MissionGeneral, 0xf3a62acd);

// Read by MovieStep when the timer after a movie runs out: nonzero starts a one-second fade-in,
// and the flag is cleared there. The constructor clears it too, so a request does not carry over
// into a new controller.
u8 g_movieFadeInAfter;
// Read by MovieStep on the frame the movie has played; nonzero starts unpauseTimer, and PreUpdate
// takes one input block off when that reaches zero.
u8 g_movieUnpauseAfter;

namespace {

// Set by the constructor and cleared by Release. MissionGeneralCurrent casts what it holds
// straight to MissionGeneral, so no other module type may be set here.
MissionCurrentModule g_current;

constexpr u32 kTypeCreature = 0x35e98724;  // the "Creature" actor class

// Creature words the controller reads and writes.
constexpr u32 kCreatureVehicleMode = 0x1000 | CREATURE_VEHICLE_FORM;  // both set: driving
constexpr u32 kRingDropClear = 0x40;
constexpr u32 kRingDropSet = 0x20;
constexpr s32 kRingDropState = 16;
constexpr f32 kRingHeldEnergy = 32000.0f;
constexpr s32 kKindNoVehicleTeleport = 12;

// Timings and sizes.
constexpr f32 kRingShownAfter = 0.1f;
constexpr f32 kRingCountFrom = 3.0f;
constexpr f32 kRingWallStep = 4.0f;
constexpr f32 kRingWallNear = 3.0f;
constexpr s32 kRingEffectRate = 30;
constexpr s32 kRingLineRate = 10;
constexpr s32 kRingWallRate = 30;
// Also the mark of the first frame after a movie: MovieStep tests movieTimer for equality with it,
// so the timer must be set to exactly this value and tested before it is lowered.
constexpr f32 kMovieAfter = 0.25f;
constexpr f32 kUnpauseAfter = 0.5f;
// Darkness per second: from 1 to 0 takes an eighth of a second, half of kMovieAfter, so the
// overlay has normally gone before the timer that follows a movie ends.
constexpr f32 kMovieClearRate = -8.0f;
constexpr f32 kMovieMusicAt = 0.5f;
constexpr int kLoadingFramesMax = 600;  // a frame's wait for a character load is cut here
constexpr f32 kRearmMax = 4.0f;
constexpr f32 kShieldRaise = 3.5f;
constexpr f32 kShieldReach = 9.0f;
constexpr f32 kSpinSeconds = 3.0f;
constexpr s32 kShieldSound = 211;
constexpr f32 kShieldCollectedTimer = 4.0f;
// Indexed by the phase a shield is leaving: entry 0 is the length of phase 1, entry 1 of phase 2
// and entry 2 of phase 3. DrawShields divides by entries 0 and 2 to get its progress, so both
// places must keep the same indexing.
constexpr f32 kShieldPhaseTimers[3] = {0.7f, 1.2f, 0.4f};
// Pulse per second; a zone ring started near 0 takes about three seconds to grow to its full
// radius.
constexpr f32 kZonePulseRate = 0.333f;
constexpr f32 kFastRate = 240.0f;
constexpr f32 kRateStep = 5.0f;
constexpr f32 kPathSeconds = 8.0f;
constexpr f32 kPathLookHeight = 0.75f;
// Tested in g_gameState.flags: while it is set, the level complete sequence stays at step 4 and
// does not open its next screen.
constexpr u32 kModeNoHubText = 0x40;
constexpr u32 kMissionFlagMovie = 0x2;
constexpr u32 kPlayFlagMovie = 0x20000;
constexpr u32 kGameFlagFadeAfterMovie = 0x10000;

// Sequence steps the HUD's screens report.
constexpr s32 kScreensShown = 8;
constexpr s32 kScreensDone = 10;
constexpr s32 kUnlockReady = 5;
constexpr s32 kUnlockRateOff = 14;
constexpr s32 kUnlockClosed = 25;

// HUD bits and radar blips.
constexpr s32 kRingBlipKind = 12;
constexpr u32 kRingBlipColour = 0x8000ff00;
constexpr s32 kZoneBlipKind = 13;
constexpr u32 kZoneBlipColour = 0xff414141;
constexpr s32 kPlayerBlipKind = 0x18;
constexpr u32 kPlayerBlipColour = 0xffffffff;
constexpr s32 kShieldBlipKind = 15;
constexpr u32 kShieldBlipColour = 0x80654517;
constexpr u32 kDebugShieldMarkers = 0x200;

Creature* Player() { return g_gameState.player; }

// False when the creature or the hook is missing, and then out is left as it was. The camera path
// in SequenceSteps relies on this by filling in a fallback position first.
bool PositionOf(Creature* c, VxVec* out) {
    return c && g_shellCreature.position && g_shellCreature.position(c, out);
}

// Height is left out, so the ring and the circular zones act as upright cylinders of no fixed
// height. The result is squared: compare it with a squared radius.
f32 GroundDistSq(f32 ax, f32 az, f32 bx, f32 bz) {
    const f32 dx = ax - bx, dz = az - bz;
    return dx * dx + dz * dz;
}

u32 CreatureFlags(Creature* c) { return c && g_shellCreature.flagWord ? g_shellCreature.flagWord(c) : 0; }

void DropAllHeld() {
    if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
}

// A burst of the ring's wall effect at a point over this frame, at a rate
// and turned about the vertical.
void Effect(s32 effect, const VxVec& at, s32 rate, s32 heading) {
    if (effect > 0) VxParticleAddEffectRotated(effect, &at, rate, GameFrameTime, 0, (s16)heading, nullptr);
}

void Swing(f32 time, f32 rate, s32 mode) {
    if (g_shellFx.cameraSwing) g_shellFx.cameraSwing(time, rate, mode);
}

void SnapFacingPlayer() {
    if (g_shellFx.cameraSnapFacingPlayer) g_shellFx.cameraSnapFacingPlayer();
}

// Without a game camera the swing has nothing left to run.
bool SwingDone() { return !g_shellFx.cameraSwingTime || g_shellFx.cameraSwingTime() <= 0.0f; }

void ScriptsStateBit() {
    if (g_shellAi.setStateBits) g_shellAi.setStateBits(0x1);
}

// Adds one step for each call, and the sequences call it once a frame: a ramp from 60 to 240 takes
// 36 frames.
void RaiseRate() {
    if (FixedFrameRate < kFastRate) FixedFrameRate += kRateStep;
}

bool PlayerMoveRunning() { return g_missionModuleHooks.playerMoveRunning && g_missionModuleHooks.playerMoveRunning(); }

// Null for a hash that is not in the level's table. Entries with hash 0 are skipped, as 0 also
// means that no movie is requested.
const char* MoviePath(u32 hash) {
    for (const LevelFmvEntry& e : g_levelFmvTable.entries)
        if (e.hash && e.hash == hash) return e.path;
    return nullptr;
}

bool LevelOfFactionA() { return g_currentLevel && (g_currentLevel->levelFlags & LEVEL_FLAG_FACTION_A); }

}  // namespace

MissionGeneral* MissionGeneralCurrent() { return static_cast<MissionGeneral*>(g_current.Get()); }

bool MissionSequenceRunning() {
    const MissionGeneral* g = MissionGeneralCurrent();
    if (!g) return false;
    // A sequence counts from its first step until its final one, so both 0 and the final value
    // read as not running. The mission screens and the level exit are not part of the answer.
    return (g->completeSeq != 0 && g->completeSeq != GENERAL_COMPLETE_FINAL) ||
           (g->secondSeq != 0 && g->secondSeq != GENERAL_SECOND_FINAL) ||
           (g->failSeq != 0 && g->failSeq != GENERAL_FAIL_FINAL);
}

bool MissionGeneralRing(VuVec* centre, f32* radius) {
    const MissionGeneral* g = MissionGeneralCurrent();
    if (!g) return false;
    // Either output may be null. True says that a controller exists, not that its ring is active,
    // so the radius is whatever is stored.
    if (centre) *centre = VuVec(g->ring.x, g->ring.y, g->ring.z);
    if (radius) *radius = g->ring.radius;
    return true;
}

MissionGeneral::MissionGeneral() {
    g_current.Set(this);
    g_movieFadeInAfter = 0;
    g_movieUnpauseAfter = 0;
    MissionHudSetRadar(0);
    LevelFindSpecial(&icon, LevelOfFactionA() ? "lumari_ICON" : "morva_ICON", 0, true);
    shieldEntry = LevelFindSpecialEntry("Shields");
    s32 collected = 0;
    for (int i = 0; i < GENERAL_SHIELDS; ++i) {
        // A shield found on an earlier visit starts in phase 4, which both ShieldStep and
        // DrawShields skip, so it is neither drawn nor collected again.
        if (!LevelProgressTest(i)) continue;
        shields[i].phase = 4;
        shields[i].timer = kShieldCollectedTimer;
        ++collected;
    }
    // Set from the level's progress bits rather than added to, so building the controller again
    // does not count a shield twice. ShieldStep then adds one for each new pickup.
    g_gameState.shieldCount = collected;
    // Switch -1 with negative seconds is the idle entry; SwitchStep puts an entry back to this
    // once its time has run out.
    for (GeneralSwitchTimer& t : switchTimers) t = GeneralSwitchTimer{-1, -1.0f};
    zoneRearm = VxRandFloat() * kRearmMax;
    g_gameState.ConfigureGabiForLevel();
}

void MissionGeneral::Start() {
    MissionHudSetRadar(0);
    timeLeft = time;
}

void MissionGeneral::Release() {
    // Done before the base release, so that MissionGeneralCurrent does not hand out a controller
    // that is being taken down.
    g_current.Clear(this);
    MissionModule::Release();
}

MissionModule* MissionGeneral::LiveZoneActor() const {
    // The slot of a released actor may hold another module by now.
    return zoneActor && zoneActor->Live() && zoneActor->nameHash == zoneActorName ? zoneActor : nullptr;
}

// With activeZone back at -1, SpawnZoneStep looks for the player entering a zone again, after a
// fresh random delay, instead of waiting for them to leave the old one.
void MissionGeneral::RestartZoneActor() {
    MissionModule* actor = LiveZoneActor();
    if (!actor) return;
    actor->Start();
    activeZone = -1;
    zoneRearm = VxRandFloat() * kRearmMax;
}

void MissionGeneral::FadeIn(f32 seconds) {
    const MissionFade f = MissionHudFade();
    // A fade already under way or already over has nothing to start, so the module finishes at
    // once. Otherwise the finish is left to PreUpdate, which watches the fade through fadeWait.
    if (f.FadingIn() || f.Idle()) {
        flags |= MODULE_FINISHED;
        return;
    }
    MissionHudFadeIn(seconds);
    fadeWait |= GENERAL_FADE_IN | GENERAL_FADE_AWAITED;
}

void MissionGeneral::FadeOut(f32 seconds) {
    const MissionFade f = MissionHudFade();
    // Without a screen fade there is nothing to wait for.
    if (f.FadingOut() || f.Dark() || !MissionHudHasFade()) {
        flags |= MODULE_FINISHED;
        return;
    }
    MissionHudFadeOut(seconds);
    // The fade-in bit must go, as PreUpdate uses it to choose what to wait for: a fade direction
    // of 0 with the bit, a dark screen without it.
    fadeWait = (fadeWait & ~GENERAL_FADE_IN) | GENERAL_FADE_AWAITED;
}

// ---- the frame ----

void MissionGeneral::RingRule(MissionModule* actor) {
    ModuleGroup* group = MissionActorGroup(actor);
    if (!group) return;
    const f32 r2 = ring.radius * ring.radius;
    for (Creature* c : group->members) {
        if (!c) continue;
        // A creature without energy is passed over. This also makes the drop below happen once,
        // since it sets the energy to zero. Without the energy hook no member is handled.
        if (!g_shellCreature.creatureGetEnergy || !(g_shellCreature.creatureGetEnergy(c) > 0.0f)) continue;
        if (g_shellCreature.carried && g_shellCreature.carried(c)) continue;
        VxVec p;
        if (!PositionOf(c, &p)) continue;
        const f32 d2 = GroundDistSq(p.x, p.z, ring.x, ring.z);
        const char* script = c->ai.script && c->ai.script->name ? c->ai.script->name : "";
        const char* set = nullptr;
        // The distances are squared, so 0.81 stands for 0.9 of the radius and 0.25 for half of it.
        // With a radius of 20, a creature runs home beyond 18 and fights within 10; in between it
        // keeps the script it has. The name test keeps a script from being restarted on each frame
        // it is already running.
        if (d2 > 0.81f * r2 && VxStrICmp(script, "RunHome") != 0) set = "RunHome";
        if (d2 < 0.25f * r2 && VxStrICmp(script, "Combat") != 0) set = "Combat";
        if (set) CreatureRestartScript(c, set);
        // Past the wall the creature is dropped: flags changed, energy zeroed and state forced. A
        // creature still within the ring gets the held energy value again each frame instead.
        if (d2 > r2) {
            if (g_shellCreature.changeFlags) g_shellCreature.changeFlags(c, kRingDropClear, kRingDropSet);
            if (g_shellCreature.setTimedValue) g_shellCreature.setTimedValue(c, 0.0f);
            if (g_shellCreature.creatureSetEnergy) g_shellCreature.creatureSetEnergy(c, 0.0f);
            if (g_shellCreature.creatureSetState) g_shellCreature.creatureSetState(c, kRingDropState, 0);
        } else if (g_shellCreature.holdEnergy) {
            g_shellCreature.holdEnergy(c, kRingHeldEnergy);
        }
    }
}

void MissionGeneral::RingStep(bool paused) {
    if (!RingActive()) return;
    const f32 dt = GameFrameTime;
    VxVec player;
    // While paused, or with no player, outsideTime stands still: it neither grows nor goes back to
    // zero.
    if (!paused && PositionOf(Player(), &player)) {
        const f32 d2 = GroundDistSq(player.x, player.z, ring.x, ring.z);
        if (d2 > ring.radius * ring.radius) {
            const VxVec raised = {player.x, player.y + 1.0f, player.z};
            Effect(ringParticle, raised, kRingEffectRate, 0);
            // 0x4000 is a quarter of the 65536 units in a full turn, so the two bursts cross at a
            // right angle.
            Effect(ringParticle, raised, kRingEffectRate, 0x4000);
            // Any unpaused frame within the ring sets this back to zero, so it measures one
            // unbroken stay outside. PreUpdate shows the countdown from it and GetValue reports
            // when it reaches three seconds.
            outsideTime += dt;
            // A line of sparks from the player back to the nearest point of the wall.
            const f32 d = VxSqrt(d2);
            // The unit direction from the centre to the player. d cannot be zero here, as the
            // player is farther out than the radius.
            const f32 ux = (player.x - ring.x) / d, uz = (player.z - ring.z) / d;
            const f32 wx = ring.x + ux * ring.radius, wz = ring.z + uz * ring.radius;
            const f32 gap = VxSqrt(GroundDistSq(player.x, player.z, wx, wz));
            // With radius 20 and the player 30 from the centre, the gap is 10 and the bursts lie
            // at 30, 26 and 22. At a gap of 3 or less the line is left out.
            if (gap > kRingWallNear) {
                const VxAngle turn = VxAngAtan2(-ux, -uz);
                for (f32 s = 0.0f; s < gap; s += kRingWallStep)
                    Effect(ringParticle, VxVec{player.x - ux * s, player.y, player.z - uz * s}, kRingLineRate, turn);
            }
        } else {
            outsideTime = 0.0f;
        }
    }
}

void MissionGeneral::ZoneRadarStep() {
    // GENERAL_RADAR_FORCED remembers that this step switched the radar on. Leaving mode 1
    // therefore undoes only its own change, and the HUD is told on a change rather than each
    // frame.
    if (zoneRadarMode != 1) {
        if (state & GENERAL_RADAR_FORCED) {
            state &= ~GENERAL_RADAR_FORCED;
            MissionHudSetRadar(0);
        }
        return;
    }
    VxVec player;
    // With no player position the radar stays as it was last set.
    if (!PositionOf(Player(), &player)) return;
    bool inside = false;
    for (s32 i = 0; i < ZoneCount() && i < GENERAL_ZONES; ++i)
        if (GroundDistSq(player.x, player.z, zones[i].x, zones[i].z) < zones[i].radius * zones[i].radius) inside = true;
    if (!inside && !(state & GENERAL_RADAR_FORCED)) {
        state |= GENERAL_RADAR_FORCED;
        MissionHudSetRadar(1);
    } else if (inside && (state & GENERAL_RADAR_FORCED)) {
        state &= ~GENERAL_RADAR_FORCED;
        MissionHudSetRadar(0);
    }
}

void MissionGeneral::MovieStep() {
    // A movie runs in two stages: while movieHash is set, this part waits for the worker, the
    // darkness and the player's hands; once the movie has played, the hash is cleared and later
    // frames run the timer below.
    if (movieHash) {
        // A worker that never started cannot be parked, and has nothing to
        // hold up the movie with.
        if (VxBGIsStarted() && !VxBGIsParked()) {
            // Behind a fully dark screen, loading frames are drawn here for as long as the
            // character load is busy, up to the limit. The step returns either way, so the worker
            // is looked at again on the next frame.
            for (int i = 0; i < kLoadingFramesMax && ShellCharacterBGLoadBusy() && darken >= 1.0f; ++i) DrawLoadingFrame();
            return;
        }
        // DarkenStep raises darken and stops it at exactly 1. It runs from Draw, so the movie
        // cannot start unless drawing goes on.
        if (darken < 1.0f) return;
        Creature* player = Player();
        if (player && g_shellCreature.heldObject && g_shellCreature.heldObject(player)) {
            // The held object is let go first; the movie waits a frame.
            if (g_shellCreature.dropHeld) g_shellCreature.dropHeld(player);
            return;
        }
        if (closeMissionScreens) {
            MissionHudShowScreen(HUD_SCREEN_MISSION, false, 0);
            closeMissionScreens = 0;
        }
        // A hash without a path plays nothing, but the steps below still run, so the timer, the
        // flags and the input block are settled as after a real movie.
        if (const char* path = MoviePath(movieHash)) PlayLangMovie(path);
        MissionHudFadeSetDark();
        movieState = GENERAL_MOVIE_PLAYED;
        movieHash = 0;
        movieTimer = kMovieAfter;
        if (g_movieUnpauseAfter) unpauseTimer = kUnpauseAfter;
        return;
    }
    if (!(movieTimer > 0.0f)) return;
    // True on the first frame after the movie only, because the timer is lowered further down.
    if (movieTimer == kMovieAfter) VxParticleReleaseStarted();
    if (movieState == GENERAL_MOVIE_PLAYED) darkenRate = kMovieClearRate;
    // Tested while the overlay is still at least half dark, which is in the first frames after the
    // movie.
    if (darken >= kMovieMusicAt) MusicReleaseHold();
    movieTimer -= GameFrameTime;
    if (movieTimer <= 0.0f) {
        g_gameState.flags &= ~kPlayFlagMovie;
        g_gameState.missionWord &= ~kMissionFlagMovie;
        movieState = GENERAL_MOVIE_FINISHED;
        movieTimer = 0.0f;
        VxBGThaw();
        // Either the global or the game flag can ask for the fade-in. Both are cleared, so one
        // request does not cause a second fade after the next movie.
        if (g_movieFadeInAfter || (g_levelState.gameFlags & kGameFlagFadeAfterMovie)) {
            MissionHudFadeIn(1.0f);
            g_movieFadeInAfter = 0;
            g_levelState.gameFlags &= ~kGameFlagFadeAfterMovie;
        }
    }
}

// Five independent step counters, where 0 is idle. Each switch is entered once a frame, so a step
// set here runs on the next frame at the earliest, and the HUD has a frame to react to a screen
// just opened. Several sequences may be under way together, and they share FixedFrameRate.
void MissionGeneral::SequenceSteps() {
    // The mission screens.
    switch (screensSeq) {
    case 1:
        MissionHudShowScreen(HUD_SCREEN_MISSION, true, 0);
        MissionHudScreenByte(true);
        screensSeq = 2;
        break;
    case 2:
    case 3: {
        RaiseRate();
        const s32 s = MissionHudScreenState(HUD_SCREEN_MISSION);
        // Step 3 runs the same code as step 2, so the rate keeps rising and the closing state is
        // still watched for. The separate number is there for GetValue, which answers scripts
        // about steps 3 and 4.
        if (s == kScreensShown) screensSeq = 3;
        if (s == kScreensDone) {
            screensSeq = 4;
            FixedFrameRate = 0.0f;
        }
        break;
    }
    default: break;
    }

    // Level complete.
    switch (completeSeq) {
    case 1:
        MissionHudShowScreen(HUD_SCREEN_UNLOCK, true, 0);
        completeSeq = 2;
        break;
    case 2: {
        // The rate is left alone while a player move is running.
        if (!PlayerMoveRunning()) RaiseRate();
        const s32 s = MissionHudScreenState(HUD_SCREEN_UNLOCK);
        if (s != kUnlockReady) break;
        Creature* player = Player();
        if (player && g_shellCreature.resetMotion) g_shellCreature.resetMotion(player);
        if (!PlayerMoveRunning() && g_missionModuleHooks.playerMoveStart) g_missionModuleHooks.playerMoveStart(0);
        const bool pathRunning = g_shellFx.cameraPathRunning && g_shellFx.cameraPathRunning();
        // Without a placement the player stays put and the camera just swings. With one, the
        // player is moved there and a camera path starts, unless a path is already running; then
        // neither is touched and the sequence goes on.
        if (!placement) {
            FixedFrameRate = kFastRate;
            Swing(1.0f, 2.0f / 3.0f, 1);
        } else if (!pathRunning) {
            FixedFrameRate = kFastRate;
            VuMtx m;
            LocatorPlacementMatrix(placement, &m);
            if (player) {
                if (g_shellCreature.placeInForm) g_shellCreature.placeInForm(player, &m, 0);
                if (g_shellCreature.creatureSetState) g_shellCreature.creatureSetState(player, 0, 0);
                if (g_shellCreature.setAnimRequest) g_shellCreature.setAnimRequest(player, 0, 1, 5);
            }
            // A focus name makes the camera look along a named spline; without one it looks at a
            // fixed point.
            if (focusName[0]) {
                if (g_shellFx.cameraPathStartAtSpline) g_shellFx.cameraPathStartAtSpline(pathName, kPathSeconds, focusName);
            } else if (g_shellFx.cameraPathStartAtPoint) {
                // The placement's position is the fallback for when the player's is not known. The
                // point is then raised by three quarters of the player's height: a height of 4
                // lifts it by 3.
                VxVec look = {m.m[12], m.m[13], m.m[14]};
                PositionOf(player, &look);
                look.y += kPathLookHeight * (player && g_shellCreature.height ? g_shellCreature.height(player) : 0.0f);
                g_shellFx.cameraPathStartAtPoint(pathName, kPathSeconds, &look);
            }
        }
        DropAllHeld();
        completeSeq = 3;
        break;
    }
    case 3: completeSeq = 4; break;
    case 4: {
        const s32 s = MissionHudScreenState(HUD_SCREEN_UNLOCK);
        if (s == kUnlockRateOff) FixedFrameRate = 0.0f;
        if (s == kUnlockClosed) {
            MissionHudScreenByte(false);
            // Stopped only if running, because this block is entered on each frame that the
            // sequence stays at step 4 with the screen closed.
            if (PlayerMoveRunning() && g_missionModuleHooks.playerMoveStop) g_missionModuleHooks.playerMoveStop();
            pathName[0] = 0;
            focusName[0] = 0;
            if (!(g_gameState.flags & kModeNoHubText)) completeSeq = 5;
        }
        break;
    }
    case 5:
        MissionHudShowScreen(HUD_SCREEN_WINDOW14, true, 1);
        completeSeq = 6;
        break;
    case 7: completeSeq = 8; break;
    case 8: {
        const s32 s = MissionHudScreenState(HUD_SCREEN_WINDOW14);
        if (s == 11 || s == 13 || s == 14) {
            completeSeq = GENERAL_COMPLETE_FINAL;
            g_gameState.ResetGabi();
        }
        break;
    }
    default: break;  // 6 waits for the command that sets 7; 9 is final
    }

    // The second closing sequence.
    switch (secondSeq) {
    case 1:
        Swing(1.0f, 1.0f / 15.0f, 1);
        ScriptsStateBit();
        secondSeq = 2;
        break;
    case 2:
        // None of these steps opens the mission failed screen; the sequence follows one opened
        // elsewhere. The comparisons are ranges, so a screen state that passes between two frames
        // is not missed.
        if (MissionHudScreenState(HUD_SCREEN_MISSION_FAILED) >= 2) secondSeq = 3;
        break;
    case 3: secondSeq = 4; break;
    case 4:
        if (MissionHudScreenState(HUD_SCREEN_MISSION_FAILED) >= 9) {
            DropAllHeld();
            secondSeq = GENERAL_SECOND_FINAL;
        }
        break;
    default: break;
    }

    // Mission failed.
    switch (failSeq) {
    case 1:
        MissionHudShowScreen(HUD_SCREEN_MISSION_FAILED, true, 1);
        ScriptsStateBit();
        failSeq = 2;
        break;
    case 2: {
        const s32 s = MissionHudScreenState(HUD_SCREEN_MISSION_FAILED);
        // Three closing states are accepted, and each of them ends the sequence.
        if (s == 9 || s == 11 || s == 12) {
            DropAllHeld();
            failSeq = GENERAL_FAIL_FINAL;
            g_gameState.ResetGabi();
        }
        break;
    }
    default: break;
    }

    // Level exit.
    switch (exitSeq) {
    case 1:
        MissionHudShowScreen(HUD_SCREEN_WINDOW14, true, 1);
        SnapFacingPlayer();
        exitSeq = 2;
        break;
    case 2: {
        // Snapped again on each frame up to the start of the swing, so the view keeps facing the
        // player while the screen opens. Step 4 leaves the snap out and lets the swing have the
        // camera.
        SnapFacingPlayer();
        const s32 s = MissionHudScreenState(HUD_SCREEN_WINDOW14);
        if (s == 8 || s == 9) exitSeq = 3;
        break;
    }
    case 3:
        SnapFacingPlayer();
        Swing(1.1f, 0.2f, 0);
        exitSeq = 4;
        break;
    case 4:
        // The level change is requested after the swing has ended. Step 5 has no case, so the
        // request is made once, and GetValue reports it as the finished exit.
        if (SwingDone()) {
            LevelStateRequestPause(0);
            g_levelState.gameFlags |= GAME_FLAG_LEVEL_REQUESTED;
            exitSeq = 5;
        }
        break;
    default: break;
    }
}

void MissionGeneral::TeleportStep() {
    if (!(state & GENERAL_TELEPORTS)) return;
    Creature* player = Player();
    // The request bits stay set, so the teleport is carried out once there is a player.
    if (!player) return;
    LocatorTransform t;
    LocatorTransformInit(&t);
    VxMtxSetIdentity(&t.matrix);
    // Locator B is used when its bit is set, even if a request for A is pending too; one placement
    // then clears them all.
    LocatorGetTransform(&t, (state & GENERAL_TELEPORT_B) ? locatorB : locatorA);
    // The form request is dropped for one character kind, which is then placed with form 0 at the
    // same locator.
    const bool inForm = (state & GENERAL_TELEPORT_A_FORM) &&
                        !(g_shellCreature.characterKind && g_shellCreature.characterKind(player) == kKindNoVehicleTeleport);
    if (g_shellCreature.placeInForm) g_shellCreature.placeInForm(player, &t.matrix, inForm ? 1 : 0);
    // The camera is reset after the player has been placed, since the snap has to find them at the
    // new position.
    if (g_shellFx.gameCameraReset) g_shellFx.gameCameraReset();
    if (g_shellFx.cameraSnapBehindPlayer) g_shellFx.cameraSnapBehindPlayer();
    if (state & GENERAL_TELEPORT_A_FORM) g_gameState.SetOfferTimer(-1.0f);
    state &= ~GENERAL_TELEPORTS;
    flags |= MODULE_FINISHED;
}

void MissionGeneral::ShieldStep(bool paused) {
    if (!shieldEntry) return;
    Creature* player = Player();
    for (int i = 0; i < GENERAL_SHIELDS && shieldCount > 0; ++i) {
        GeneralShield& s = shields[i];
        if (s.phase >= 4) continue;
        // The progress bit picks the branch: while it is clear the shield can be reached, and once
        // set the shield runs through its collecting phases. Setting it on pickup is all that is
        // needed to start them on the next frame.
        if (!LevelProgressTest(i)) {
            VxVec p;
            const VxVec* point = i < shieldEntry->pointCount ? SpecialEntryPoint(shieldEntry, (u32)i) : nullptr;
            if (!point) continue;
            if (g_levelState.debugBits & kDebugShieldMarkers)
                MissionRadarAdd(&s, VxVec{point->x, point->y + kShieldRaise, point->z}, kShieldBlipKind, 0,
                                kShieldBlipColour, 1.0f);
            if (!PositionOf(player, &p)) continue;
            // A robot reaches with its own collision radius, a vehicle with
            // its active body's.
            const bool vehicle = (CreatureFlags(player) & CREATURE_VEHICLE_FORM) != 0;
            // The player is not null here, because PositionOf has succeeded.
            const f32 radius = !vehicle ? player->body.radius : g_shellCreature.radius ? g_shellCreature.radius(player) : 0.0f;
            f32 dy = p.y - (point->y + kShieldRaise);
            if (!vehicle) {
                const f32 height = g_shellCreature.height ? g_shellCreature.height(player) : 0.0f;
                // Measured in body heights for a robot, so a tall one reaches farther up: a
                // difference of 4 counts as 2 for a height of 2.
                if (height > 0.0f) dy /= height;
            }
            const f32 dx = p.x - point->x, dz = p.z - point->z;
            // The reach is added to the squared radius, not to the radius: a radius of 4 gives 16
            // + 9 = 25, a distance of 5.
            if (dx * dx + dy * dy + dz * dz <= radius * radius + kShieldReach) {
                g_gameState.SetLevelProgressBit(i);
                ++g_gameState.shieldCount;
                if (g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(kShieldSound, 1.0f);
            }
        } else if (CountDown(&s.timer)) {
            // Each end of the timer moves the shield on one phase: 0.7 seconds in phase 1, 1.2 in
            // phase 2 and 0.4 in phase 3, about 2.3 in all before phase 4. The timer is loaded
            // before the phase goes up, and the sound plays on leaving phase 1.
            if (s.phase < 3) s.timer = kShieldPhaseTimers[s.phase];
            if (s.phase == 1) AudioPlayNameAt("UnLock", nullptr);
            ++s.phase;
        }
    }
    // DrawShields turns this into the angle of the icons, so they stand still during a pause.
    if (!paused && CountDown(&spinTimer)) spinTimer = kSpinSeconds;
}

void MissionGeneral::SpawnZoneStep() {
    MissionModule* actor = LiveZoneActor();
    VxVec player;
    if ((state & GENERAL_ZONE_SPAWN_OFF) || !actor || !PositionOf(Player(), &player)) return;
    // This local hides the member array of circular zones; within this method, zones is the number
    // of spawn zones in use, cut to the size of the arrays.
    const s32 zones = spawnZoneCount < GENERAL_SPAWN_ZONES ? spawnZoneCount : GENERAL_SPAWN_ZONES;
    if (activeZone < 0) {
        // Nothing new spawns while the group still has a member or while the player drives. Both
        // bits of the mode must be set to count as driving.
        if (ActorGroupCount(actor) >= 1 || (CreatureFlags(Player()) & kCreatureVehicleMode) == kCreatureVehicleMode ||
            zones < 1)
            return;
        bool inside = false;
        for (s32 i = 0; i < zones; ++i) inside = inside || TriggerContains(zoneMin[i], &player);
        // The order matters: CountDown is reached only with the player inside a zone, so the delay
        // runs on time spent there and not on time spent outside.
        if (!inside || !CountDown(&zoneRearm)) return;
        zoneRearm = VxRandFloat() * kRearmMax;
        for (s32 i = 0; i < zones; ++i) {
            if (!TriggerContains(zoneMin[i], &player)) continue;
            if (g_missionModuleHooks.actorSpawnOne) g_missionModuleHooks.actorSpawnOne(actor, 2 * i);
            activeZone = (s8)i;
        }
    } else if (activeZone < zones && !TriggerContains(zoneMax[activeZone], &player)) {
        // Entering is tested against zoneMin and leaving against zoneMax, so the two borders can
        // differ and a player on the edge need not switch the zone on and off. On leaving, the
        // spawned group is sent away and the next entry is awaited.
        if (g_missionModuleHooks.actorStopSpawning) g_missionModuleHooks.actorStopSpawning(actor);
        if (ModuleGroup* group = MissionActorGroup(actor)) group->SetScript("FlyAwayAndDie");
        activeZone = -1;
    }
}

void MissionGeneral::SwitchStep() {
    for (GeneralSwitchTimer& t : switchTimers) {
        if (t.seconds <= 0.0f) {
            t = GeneralSwitchTimer{-1, -1.0f};
            continue;
        }
        const bool valid = t.sw >= 0 && t.sw < VX_PARTICLE_SWITCHES;
        // Written again each frame while the time lasts, then cleared on the frame the countdown
        // ends. An index outside the table still counts down but touches no switch.
        if (valid) VxParticleSwitches[t.sw] = 1;
        if (CountDown(&t.seconds) && valid) VxParticleSwitches[t.sw] = 0;
    }
    for (int i = 0; i < GENERAL_SPECIALS; ++i) {
        const VxHSpecial* h = static_cast<const VxHSpecial*>(specials[i]);
        // Bit i of specialVisible is the wanted state of special i, applied each frame, so a
        // change of the word shows on the next one.
        if (h && VxSpecialExists(h)) VxSpecialSetVisible(h, (specialVisible >> i) & 1);
    }
}

void MissionGeneral::PreUpdate() {
    const bool paused = LevelStateIsPaused() != 0;
    const f32 dt = GameFrameTime;
    if (!paused) {
        // The message is sent again each frame while its time lasts, and the time stands still
        // during a pause.
        if (messageTime > 0.0f) {
            if (messageText) MissionHudMsg(messageText, 1.0f);
            messageTime -= dt;
        } else {
            messageTime = 0.0f;
        }
    }
    RingStep(paused);
    if (!paused) elapsed += GameFrameTimeRaw;
    if (!paused && timedMessageTime > 0.0f) {
        timedMessageTime -= dt;
        if (timedMessageText) MissionHudMsg(timedMessageText, 1.0f);
        if (state & GENERAL_TIMED_SECONDS) {
            char seconds[16];
            // The fraction is cut off, so 2.9 seconds left reads 2, and the last second reads 0.
            std::snprintf(seconds, sizeof seconds, "%d", (s32)(timedMessageTime > 0.0f ? timedMessageTime : 0.0f));
            MissionHudMsg2(seconds, 1.0f);
        }
    }
    if (RingActive()) {
        if (!paused && outsideTime > kRingShownAfter) {
            // Rounded to the nearest second: 0.2 seconds outside leaves 2.8 and shows 3, and one
            // second outside shows 2. The clamp keeps the number between 0 and 3.
            f32 left = kRingCountFrom - outsideTime;
            left = left < 0.0f ? 0.0f : left > 2.9f ? 2.9f : left;
            char count[16];
            std::snprintf(count, sizeof count, "%d", (s32)(left + 0.5f));
            if (MissionHudUp()) {
                if (GuiWindow* w = g_guiManager ? g_guiManager->FindWindow("HUDMsg2", 1) : nullptr) w->Open(1);
                MissionHudMsg2(count, 1.0f);
            }
            else
                MissionHudMsg2("", 0.0f);
        }
        for (u32 hash : ringActors) {
            if (!hash) continue;
            // Looked up by hash on each frame, so no pointer to an actor is kept that could
            // outlive it. The type is tested before RingRule, which treats the module as a
            // creature group.
            MissionModule* m = ModuleManager::FindModule(hash, owner);
            if (m && m->typeHash == kTypeCreature) RingRule(m);
        }
        MissionHudBlip(&ring.radius, VxVec{ring.x, ring.y, ring.z}, kRingBlipKind, kRingBlipColour, ring.radius);
    }
    ZoneRadarStep();
    MovieStep();
    if (unpauseTimer > 0.0f) {
        unpauseTimer -= dt;
        if (unpauseTimer <= 0.0f) {
            unpauseTimer = 0.0f;
            // The count is shared with other blockers, so just one is taken off, and not below
            // zero.
            if (g_levelState.inputBlockCount > 0) --g_levelState.inputBlockCount;
        }
    }
    SequenceSteps();
    if (fadeWait & GENERAL_FADE_AWAITED) {
        const MissionFade f = MissionHudFade();
        // A fade-in is over when the fade has no direction left; a fade-out must have reached full
        // darkness.
        if ((fadeWait & GENERAL_FADE_IN) ? f.direction == 0 : f.Dark()) flags |= MODULE_FINISHED;
    }
    if (resetParts) {
        g_gameState.ResetParts(resetParts, resetCharacter);
        // Cleared at once, so one request resets the parts a single time.
        resetParts = 0;
        resetCharacter = -1;
        flags |= MODULE_FINISHED;
    }
    TeleportStep();
    // Comes after the steps that set MODULE_FINISHED, so the base update sees the flag in the same
    // frame.
    BaseUpdate();
    ShieldStep(paused);
    SpawnZoneStep();
    SwitchStep();
    VxVec at;
    if ((state & GENERAL_PLAYER_BLIP) && PositionOf(Player(), &at))
        MissionRadarAdd(this, at, kPlayerBlipKind, 0, kPlayerBlipColour, 1.0f);
    levelWord = 0;  // the level-wide word has no writer
}

// ---- drawing ----

void MissionGeneral::DrawShields() {
    if (shieldCount <= 0 || !shieldEntry || !icon) return;
    const VxCamera* camera = VxCameraGetCurrent();
    const VuMtx* cm = camera ? &camera->matrix : nullptr;
    for (int i = 0; i < GENERAL_SHIELDS; ++i) {
        const GeneralShield& s = shields[i];
        if (s.phase >= 4) continue;
        const VxVec* point = i < shieldEntry->pointCount ? SpecialEntryPoint(shieldEntry, (u32)i) : nullptr;
        if (!point) continue;
        // p is the flight from the pickup point to the camera, q the closing shrink. In phase 1
        // with 0.35 seconds left, p is 0.5 and the shield is halfway; from phase 2 on p stays at
        // 1.
        const f32 p = s.phase == 0 ? 0.0f : s.phase == 1 ? 1.0f - s.timer / kShieldPhaseTimers[0] : 1.0f;
        const f32 q = s.phase == 3 ? 1.0f - s.timer / kShieldPhaseTimers[2] : 0.0f;
        VxVec place = {point->x, point->y + kShieldRaise, point->z};
        f32 heading = 0.0f;
        if (cm) {
            VxVec ax = {cm->m[0], cm->m[1], cm->m[2]}, ay = {cm->m[4], cm->m[5], cm->m[6]},
                  az = {cm->m[8], cm->m[9], cm->m[10]};
            // Normalised so that the offsets below are in world units even if the camera matrix
            // carries a scale.
            VxVecNormalise(&ax, &ax);
            VxVecNormalise(&ay, &ay);
            VxVecNormalise(&az, &az);
            const f32 side = LevelOfFactionA() ? -2.65f : 2.65f;
            // The target lies 13.5 units along the camera's third axis and off to one side, which
            // depends on the faction. In phase 3 it climbs from 3.1 to 4.5 while the shield
            // shrinks.
            const f32 up = 3.1f + (s.phase == 3 ? 1.4f * q : 0.0f);
            VxVec collect = {cm->m[12], cm->m[13], cm->m[14]};
            VxVecAddScaledIn(&collect, &ax, side);
            VxVecAddScaledIn(&collect, &ay, up);
            VxVecAddScaledIn(&collect, &az, 13.5f);
            VxVecLerp(&place, &collect, &place, p);
            heading = (f32)VxAngAtan2(az.x, az.z);
        }
        // One run of the spin timer is a full turn of 65536 units: 1.5 of its 3 seconds gives
        // 32768, half a turn. During the flight the angle is blended towards the camera's heading
        // by p.
        f32 turn = spinTimer / kSpinSeconds * 65536.0f;
        if (s.phase >= 1) turn += (heading - turn) * p;
        // From 0.5 at the pickup point to 0.275 at the camera; phase 3 then takes it down to zero.
        f32 scale = 0.5f * (1.0f - 0.45f * p);
        if (s.phase == 3) scale *= 1.0f - q;
        VuMtx m;
        VxMtxSetRotateY(&m, (VxAngle)turn);
        VxMtxScaleAxes(&m, scale);
        m.SetTrans(place);
        VxSpecialDrawFaded(static_cast<const VxHSpecial*>(icon), &m, 1.0f);
    }
}

void MissionGeneral::DrawRingWall() {
    if (!RingActive() || LevelStateIsPaused()) return;
    // The angle between bursts shrinks as the radius grows, which keeps them 8 units apart along
    // the wall. A radius of 40 gives a step of about 2086 and 32 bursts.
    const f32 step = kRingWallStep * 65536.0f / (ring.radius * 3.14159265f);
    for (f32 a = 0.0f; a < 65536.0f; a += step) {
        const VxAngle angle = (VxAngle)a;
        Effect(ringParticle, VxVec{ring.x + VxAngSin(angle) * ring.radius, ring.y, ring.z + VxAngCos(angle) * ring.radius},
               kRingWallRate, 0);
    }
}

void MissionGeneral::DrawZones() {
    for (f32& pulse : zonePulse) {
        // Zero means that the zone's ring is not shown. A started pulse rises to 1 and stays
        // there, so the ring remains drawn at full size.
        if (!(pulse > 0.0f)) continue;
        if (pulse < 1.0f) {
            pulse += GameFrameTime * kZonePulseRate;
            if (pulse > 1.0f) pulse = 1.0f;
        }
        const int i = (int)(&pulse - zonePulse);
        // A sine curve makes the growth slow at both ends: pulse 0.25 gives about 0.15 of the
        // radius, 0.5 gives half and 1 gives all of it.
        const f32 size = (std::sin((pulse - 0.5f) * 3.14159265f) + 1.0f) * 0.5f * zones[i].radius;
        MissionHudBlip(&pulse, VxVec{zones[i].x, zones[i].y, zones[i].z}, kZoneBlipKind, kZoneBlipColour, size);
    }
}

void MissionGeneral::DarkenStep() {
    const f32 dt = GameFrameTime;
    if (darkenRate > 0.0f) {
        darken += dt * darkenRate;
        // If the screen fade is already dark, the overlay jumps to full at once, so a movie
        // waiting for it need not sit through the ramp.
        const bool arrived = MissionHudFade().Dark();
        if (darken > 1.0f || arrived) {
            darken = 1.0f;
            darkenRate = 0.0f;
        }
    } else if (darkenRate < 0.0f) {
        darken += dt * darkenRate;
        if (darken <= 0.0f) {
            darken = darkenRate = 0.0f;
            // Needed here because the last line of this method sends values above zero only;
            // without it the HUD would keep the last small darkness.
            MissionHudFadeSetDarken(0.0f);
        }
    }
    // During a fade-out the overlay value is not sent, so the two do not compete for the screen.
    if (!MissionHudFade().FadingOut() && darken > 0.0f) MissionHudFadeSetDarken(darken);
}

void MissionGeneral::Draw() {
    DrawShields();
    DrawRingWall();
    DrawZones();
    DarkenStep();
}

// ---- queries ----

f32 MissionGeneral::GetValue(const u32* words) {
    if (!words) return 0.0f;
    const u32 w = words[0];
    // Eight consecutive hashes stand for bits 0 to 7 of missionBits: 0x6b190296 reads bit 2.
    if (w >= 0x6b190294u && w <= 0x6b190294u + 7u) return (missionBits >> (w - 0x6b190294u)) & 1 ? 1.0f : 0.0f;
    switch (w) {
    // Each counter answers to two hashes.
    case 0x3b5dc53e:
    case 0xff2c553c: return (f32)counters[0];
    case 0x3232238d:
    case 0x693b13d1: return (f32)counters[1];
    case 0x025f48f2:
    case 0x3239a97c: return (f32)counters[2];
    case 0x32412f6b:
    case 0x9b837e13: return (f32)counters[3];
    case 0x3248b55a:
    case 0x34a7b334: return (f32)counters[4];
    case 0x1d3a5d43: {
        Creature* player = Player();
        return player && g_shellCreature.heldObject && g_shellCreature.heldObject(player) ? 1.0f : 0.0f;
    }
    case 0x1f9c3703: {
        const s32 s = MissionHudScreenState(HUD_SCREEN_WINDOW14);
        return s == 8 || s == 9 ? 1.0f : 0.0f;
    }
    case 0x226f6b53: return MissionHudFade().Dark() ? 1.0f : 0.0f;
    case 0x30b22f7e: return MissionHudScreenState(HUD_SCREEN_MISSION_FAILED) == 0 ? 1.0f : 0.0f;
    case 0x368b6a3b: {
        s32 done = 0;
        for (s32 i = 0; i < TRACKED_OBJECTIVES; ++i) done += g_gameState.ObjectiveDone(i);
        return (f32)done;
    }
    case 0x474bec25: return (g_gameState.playerRestrictionBits & (0x2 | 0x10 | 0x20)) ? 0.0f : 1.0f;
    case 0xe4f1cf7f: return (g_gameState.playerRestrictionBits & 0x40) ? 0.0f : 1.0f;
    case 0x5596c9f7: return failSeq == GENERAL_FAIL_FINAL ? 1.0f : 0.0f;
    case 0x7198b857: return secondSeq == GENERAL_SECOND_FINAL ? 1.0f : 0.0f;
    case 0x84f7426c: return elapsed;
    case 0x9a50f07d: return screensSeq == 4 ? 1.0f : 0.0f;
    case 0xba75e865: return screensSeq == 3 ? 1.0f : 0.0f;
    // True from step 5 to the end, whereas the next query is true at the final step alone.
    case 0x9de45b36: return completeSeq >= 5 ? 1.0f : 0.0f;
    case 0xf998e428: return completeSeq == GENERAL_COMPLETE_FINAL ? 1.0f : 0.0f;
    case 0xd1c18967: return exitSeq == 5 ? 1.0f : 0.0f;
    case 0xaf32f6d1: return outsideTime >= 3.0f ? 1.0f : 0.0f;
    case MISSION_QUERY_END: {
        const MissionFade f = MissionHudFade();
        // With no fade 1, with a dark screen 0, and during a fade the time that remains.
        return f.Idle() ? 1.0f : f.Dark() ? 0.0f : f.remaining;
    }
    case 0xc44c4bb4: return SwingDone() ? 1.0f : 0.0f;
    case 0xc558d648: return movieState == GENERAL_MOVIE_FINISHED ? 1.0f : 0.0f;
    case 0xe72008ea: return MissionHudScreenState(HUD_SCREEN_SUBMISSION_COMPLETE) == 18 ? 1.0f : 0.0f;
    case 0xf99a3a58: return (f32)levelWord;
    default: return BaseGetValue(words);
    }
}

// ---- arguments and commands ----

void MissionGeneral::ParseArg(const char* text) {
    if (!text) return;
    const u32 hash = HashFromAtLiteral(text);
    // The fade time is taken here and not in Command, so it can be given as an argument but not
    // sent as a command later through this class.
    if (hash == 0xcf0e7ae2) {
        ArgReadFloatOrMax(ArgValueAfterLiteral(text), &fadeTime);
        return;
    }
    if (!MissionGeneralCommand(text, hash)) BaseParseArg(text);
}

void MissionGeneral::Command(const char* text, u32 hash, int first) {
    // A text literal takes precedence over the hash passed in. If the command is not one of the
    // controller's, the base gets the arguments as they came.
    const u32 h = text ? HashFromAtLiteral(text) : hash;
    if (!MissionGeneralCommand(text, h)) BaseCommand(text, hash, first);
}
