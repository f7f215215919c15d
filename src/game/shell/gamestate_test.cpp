/*
 * Drives the global play state through Update and direct calls, and checks its fields and the
 * outside calls it makes. Each test fills hook tables with lambdas; many of these append a short
 * text to the shared recorder g_rec, so comparing the recorded list checks which calls were made,
 * with what arguments and in what order. Take hands over the texts gathered so far, so a later
 * comparison sees just what the following step added. The lambdas capture nothing, so whatever
 * they read or change lives in globals or function statics. The fixture clears the recorder and
 * the fixed frame rate before a test runs.
 */
#include "game/shell/gamestate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/aihooks.h"
#include "game/shell/characterhooks.h"
#include "game/shell/config_testkit.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/missionshooks.h"
#include "game/shell/playview.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/scorepoints.h"
#include "game/shell/shellhooks.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"
#include "pc/vxpad.h"

namespace {

using shelltest::g_rec;

// One frame of the play state's update with a frame time (raw and game).
void Frame(f32 t) {
    // SeekConstantsUpdate would copy the game time into the raw time and then might limit or
    // replace it. Writing both here gives them the same value, even for steps above the 0.05 s
    // limit.
    GameFrameTimeRaw = t;
    GameFrameTime = t;
    g_gameState.Update();
}

// Puts the frame-rate override and the recorder into a known state around the base fixture's own
// set-up and tear-down.
class PlayStateTest : public configtest::ConfigTest {
protected:
    void SetUp() override {
        configtest::ConfigTest::SetUp();
        // FixedFrameRate is a global that slow motion writes. Left above zero, it would make
        // SeekConstantsUpdate replace the frame time in a later test.
        FixedFrameRate = 0.0f;
        g_rec.Clear();
    }
    void TearDown() override {
        FixedFrameRate = 0.0f;
        configtest::ConfigTest::TearDown();
    }
    // Static, so that lambdas without captures can call it; they have no fixture object to go
    // through.
    static void Note(const std::string& e) { g_rec.Add(e); }
};

// A stand-in player: a record of what the creature hooks report.
struct FakePlayer : Creature {
    VxVec position{0, 0, 0};
    u32 flags = 0;
    u32 second = 0;
    f32 energy = 1.0f;
    s32 definition = 0;
    // Starts at 1 and is multiplied by the scaleVelocity hook, so it ends as the product of the
    // factors applied, which also shows how often the hook ran.
    f32 velocityScale = 1.0f;
};
// Global because the creature hooks ignore the pointer they are given and read this one object.
FakePlayer g_player;

// Starts from a fresh FakePlayer, installs the creature hooks and makes the object the current
// player. Tests change g_player's fields afterwards to steer what the hooks report.
void InstallPlayer() {
    g_player = FakePlayer{};
    ShellCreatureHooks c{};
    c.position = [](Creature*, VxVec* out) {
        *out = g_player.position;
        return 1;
    };
    c.flagWord = [](Creature*) { return g_player.flags; };
    c.secondFlagWord = [](Creature*) { return g_player.second; };
    c.creatureGetEnergy = [](Creature*) { return g_player.energy; };
    c.definitionIndex = [](Creature*) { return g_player.definition; };
    c.scaleVelocity = [](Creature*, f32 f) { g_player.velocityScale *= f; };
    c.managerExists = [] { return 1; };
    c.dropAllHeld = [] { g_rec.Add("drop held"); };
    c.removeAllButPlayer = [] { g_rec.Add("remove others"); };
    c.worldMatrix = [](Creature*, VuMtx* out) {
        *out = VxMtxIdentity;
        // Marks the matrix with a 7 that the teleport hook prints. A recorded "teleport 7" thus
        // proves that the new player was put where the world matrix of the old one said.
        out->m[12] = 7.0f;
    };
    c.removePlayer = [](Creature*) { g_rec.Add("remove player"); };
    // Returns the same object whatever the index and leaves g_player.definition alone, so after a
    // recreation the definition hook still reports the number the test set.
    c.createPlayer = [](s32 d) -> Creature* {
        g_rec.Add("create player " + std::to_string(d));
        return &g_player;
    };
    c.teleport = [](Creature*, const VuMtx* m, int) { g_rec.Add("teleport " + std::to_string((int)m->m[12])); };
    ShellSetCreatureHooks(&c);
    g_gameState.player = &g_player;
}

// Checks the constructed values first, then spoils a range of fields and calls Reset to show which
// ones return to their defaults and which ones survive.
TEST_F(PlayStateTest, ConstructionAndTheCycleReset) {
    GameState& gs = g_gameState;
    EXPECT_EQ(gs.flags & PLAY_FLAG_FACTION_A, PLAY_FLAG_FACTION_A);
    EXPECT_EQ(gs.nextObjectSerial, OBJECT_SERIAL_START);
    EXPECT_EQ(gs.responseScoring[SCORE_RANGE], 100.0f);
    EXPECT_EQ(gs.responseScoring[SCORE_VEHICLEMODE], -1.0f);
    EXPECT_EQ(gs.objectiveFlags, 0x0Cu);
    EXPECT_EQ(gs.gabi.setA.maximumLevel, 2);
    EXPECT_EQ(gs.gabi.setB.forcedLevel, GABI_METER_LEVEL_NONE);
    gs.flags |= 0x200040;
    gs.playerEventBits = 0xFF;
    gs.player = &g_player;
    gs.inputTimer = 4.0f;
    gs.pauseCooldown = 0.0f;
    gs.populationDensity = 0.5f;
    gs.loadFactor = 3.0f;
    gs.detailFactor = 0.33f;
    gs.score = 55;
    gs.destructionPoints = 9;
    gs.activityFar = 5.0f;
    gs.scriptCounts[0] = 0;
    gs.jumpConversion = 2.0f;
    gs.missionTitle[0] = 'x';
    gs.gabi.setB.value = 50.0f;
    // Kept for comparison after Reset, which must leave the pad pointer as it was.
    VxPad* pad = gs.pad;
    gs.Reset();
    EXPECT_EQ(gs.flags & 0x200040, 0u);
    // Of the eight bits set above, the reset keeps bit 7 and drops the lower seven.
    EXPECT_EQ(gs.playerEventBits, 0x80u);
    EXPECT_EQ(gs.player, nullptr);
    EXPECT_EQ(gs.inputTimer, 0.0f);
    EXPECT_EQ(gs.pauseCooldown, 0.5f);
    EXPECT_EQ(gs.populationDensity, 1.0f);
    EXPECT_EQ(gs.loadFactor, 1.0f);
    EXPECT_EQ(gs.inverseDetail, 1.0f);
    EXPECT_EQ(gs.detailFactor, 0.33f);  // not the reset's
    EXPECT_EQ(gs.score, 55);            // the score lives across the level
    EXPECT_EQ(gs.destructionPoints, 0);
    EXPECT_EQ(gs.activityFar, 100.0f);
    EXPECT_EQ(gs.scriptCounts[0], 4);
    EXPECT_EQ(gs.jumpConversion, 1.0f);
    EXPECT_EQ(gs.missionTitle[0], 0);
    EXPECT_EQ(gs.gabi.setB.value, 0.0f);
    EXPECT_EQ(gs.pad, pad);
    // The counter steps before it hands out a number: 0x7FFFFFFE gives 0x7FFFFFFF, and the next
    // call wraps to 1. Serials therefore stay positive as signed numbers and the wrap skips 0.
    gs.nextObjectSerial = 0x7FFFFFFE;
    EXPECT_EQ(gs.NextObjectSerial(), 0x7FFFFFFFu);
    EXPECT_EQ(gs.NextObjectSerial(), 1u);
    EXPECT_EQ(gs.NextObjectSerial(), 2u);
}

TEST_F(PlayStateTest, LoadFactorOverFrames) {
    // The load rises by the frame time on frames longer than 1/21 s, by 1/15 for the 0.2 s frame,
    // and falls by the frame time on frames shorter than 1/24 s. From 1.0 the rows give 1.05,
    // 1.05, 1.05, 1.1167, 1.1067 and 1.0667.
    const struct {
        f32 t;
        f32 load;
    } frames[] = {
        {0.05f, 1.05f},  {0.045f, 1.05f}, {0.042f, 1.05f},  // between 1/24 and 1/21: unchanged
        {0.2f, 1.05f + 1.0f / 15.0f}, {0.01f, 1.05f + 1.0f / 15.0f - 0.01f}, {0.04f, 1.05f + 1.0f / 15.0f - 0.05f},
    };
    for (const auto& f : frames) {
        Frame(f.t);
        EXPECT_NEAR(g_gameState.loadFactor, f.load, 1e-5f) << f.t;
        // The two detail values are opposites: detailFactor is the reciprocal of the load, while
        // inverseDetail equals the load itself.
        EXPECT_NEAR(g_gameState.detailFactor, 1.0f / f.load, 1e-5f);
        EXPECT_EQ(g_gameState.inverseDetail, g_gameState.loadFactor);
    }
    for (int i = 0; i < 200; ++i) Frame(0.5f);
    EXPECT_EQ(g_gameState.loadFactor, LOAD_FACTOR_MAX);
    // A frame of 0.001 s would lower the load if the level were running, so an unchanged maximum
    // shows that the pause stops the adjustment.
    g_levelState.paused = 1;
    Frame(0.001f);
    EXPECT_EQ(g_gameState.loadFactor, LOAD_FACTOR_MAX);  // not while paused
    g_levelState.paused = 0;
    // At 0.03 s a frame the load can fall by up to 6.0 in 200 frames, enough to run into the lower
    // limit.
    for (int i = 0; i < 200; ++i) Frame(0.03f);
    EXPECT_EQ(g_gameState.loadFactor, LOAD_FACTOR_MIN);
}

TEST_F(PlayStateTest, SlowMotionOverFrames) {
    // A power of two, so that sums of frame times are exact in floating point and the frame counts
    // below do not hang on rounding.
    const f32 t = 1.0f / 64.0f;
    // Here 0.5 is the hold time in seconds, 6 sets the speed of the fall and 2 is the strength.
    // The large first value lets the rise finish by the second frame.
    SlowMotionStart(10000.0f, 0.5f, 6.0f, 2.0f);
    SlowMotion& s = g_gameState.slowMotion;
    Frame(t);
    EXPECT_EQ(s.state, SLOWMO_RISING);
    EXPECT_EQ(FixedFrameRate, 0.0f);
    Frame(t);
    ASSERT_EQ(s.state, SLOWMO_HOLDING);
    // With level 0.9 and strength 2 the divisor is 2.8, so the fixed rate is 64 x 2.8 = 179.2
    // frames a second.
    EXPECT_FLOAT_EQ(FixedFrameRate, (0.9f * 2.0f + 1.0f) / t);
    // The game's frame time becomes t / (1 + level x strength).
    GameFrameTime = t;
    SeekConstantsUpdate();
    EXPECT_FLOAT_EQ(GameFrameTime, t / 2.8f);
    int holding = 0;
    // The limit of 100 ends the loop if the state never changes, so a failure shows up in the
    // count instead of hanging the run.
    while (s.state == SLOWMO_HOLDING && holding < 100) {
        Frame(t);
        ++holding;
    }
    EXPECT_EQ(holding, 32);  // half a second of frames
    ASSERT_EQ(s.state, SLOWMO_FALLING);
    // Larger than any rate reached here, so the first comparison in the loop passes and later ones
    // check a strict fall.
    f32 previous = 1e30f;
    int falling = 0;
    while (s.state == SLOWMO_FALLING && falling < 200) {
        Frame(t);
        EXPECT_LT(FixedFrameRate, previous);
        previous = FixedFrameRate;
        ++falling;
    }
    // After 70 frames the expression is about 0.0106, still above the threshold; after 71 it is
    // about 0.0099.
    EXPECT_EQ(falling, 71);  // 1 / 2^(6 t k) is below 0.01 from k = 71 on
    EXPECT_EQ(s.state, SLOWMO_ENDING);
    // The ending state takes one more frame, which sets the fixed rate back to 0. Without that,
    // SeekConstantsUpdate would go on replacing the measured frame time.
    Frame(t);
    EXPECT_EQ(s.state, SLOWMO_IDLE);
    EXPECT_EQ(FixedFrameRate, 0.0f);
}

// pulse[0] is the level shown, pulse[1] the requested target and pulse[2] the step for a frame.
// Five requested frames climb by 0.05 to 0.25, then the level drops by 0.1 a frame and stops at 0.
TEST_F(PlayStateTest, ScreenPulseRisesAndFallsTwiceAsFast) {
    f32* pulse = g_gameState.screenPulse;
    std::vector<f32> seen;
    for (int i = 0; i < 12; ++i) {
        // Update clears the request, so whoever wants the pulse to keep rising has to ask again
        // before each frame.
        if (i < 5) {
            pulse[1] = 1.0f;
            pulse[2] = 0.05f;
        }
        Frame(0.1f);
        seen.push_back(pulse[0]);
        EXPECT_EQ(pulse[1], 0.0f);
    }
    const f32 want[] = {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.15f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(seen[(size_t)i], want[i], 1e-5f) << i;
    pulse[0] = 0.99f;
    pulse[1] = 1.0f;
    pulse[2] = 1.0f;
    Frame(0.1f);
    EXPECT_EQ(pulse[0], 1.0f);  // never above 1
}

// Runs ResetParts with all bits, with single bits, without a player and without hooks. The
// recorded list pins the order of the parts, so moving a part changes the expected texts.
TEST_F(PlayStateTest, ResetPartsInOrderAndOnlyWhatExists) {
    InstallPlayer();
    ShellWorldHooks w{};
    w.quickCastReset = [] { Note("quickcast"); };
    w.physManReload = [](int v) { Note("physman " + std::to_string(v)); };
    w.projectilesReset = [] { Note("projectiles"); };
    w.buildingFxReset = [] { Note("buildingfx"); };
    ShellSetWorldHooks(&w);
    ShellVehicleHooks v{};
    v.pedestriansReset = [] { Note("pedestrians"); };
    v.vehicleSetsClear = [] { Note("vehicle sets"); };
    v.vehiclesReset = [] { Note("vehicles"); };
    v.vehiclesDDReset = [](int x) { Note("vehicles dd " + std::to_string(x)); };
    ShellSetVehicleHooks(&v);
    ShellHudHooks h{};
    h.exists = [] { return 1; };
    h.clearFlag = [](u64 b) { Note("hud clear " + std::to_string(b)); };
    h.radarReset = [] { Note("radar"); };
    h.stateDefault = [] { Note("hud state"); };
    h.healthWindowBind = [] { Note("health window"); };
    ShellSetHudHooks(&h);
    ShellFxHooks fx{};
    fx.gameCameraReset = [] { Note("camera"); };
    fx.effectsTrailReset = [] { Note("trails"); };
    fx.cutSceneReset = [] { Note("cutscenes"); };
    ShellSetFxHooks(&fx);
    ShellAiHooks ai{};
    ai.clearRestart = [] { Note("scripts"); };
    ShellSetAiHooks(&ai);
    ShellCharacterHooks ch{};
    // Forms a pair with definitionName below: Tamber and 4 translate both ways, and 9 comes back
    // as "Other", so the record shows which character a reset chose.
    ch.definitionIndex = [](const char* n) { return std::string(n) == "Tamber" ? 4 : 9; };
    ch.definitionName = [](s32 i) { return i == 4 ? "Tamber" : "Other"; };
    ch.loadNow = [](const char* n) { Note(std::string("load ") + n); };
    ShellSetCharacterHooks(&ch);
    LevelRecord record{};
    record.playerCharacter = "Tamber";
    g_currentLevel = &record;
    GameState& gs = g_gameState;
    gs.slowMotion.state = SLOWMO_HOLDING;
    gs.pauseCooldown = 0.0f;
    gs.objectiveFlags = 0x33;
    gs.scriptCounts[0] = 1;

    // With -1 the character comes from the level record. The fake player reports definition 0,
    // which would be named "Other", yet Tamber is loaded.
    gs.ResetParts(0xFFFFFFFFu, -1);
    // Held objects are dropped before the physics manager is reloaded, and the old player is
    // removed before the new one is loaded, created and moved back. The camera appears twice: once
    // as the tail of the player's reset and once after the scripts.
    const std::vector<std::string> all = {
        "hud clear 16", "quickcast", "drop held", "physman 0", "physman 1", "pedestrians", "projectiles",
        "vehicle sets", "radar", "vehicles", "buildingfx", "remove others", "remove player", "load Tamber",
        "create player 4", "teleport 7", "camera", "scripts", "camera", "hud state", "trails", "cutscenes",
        "vehicles dd 1", "health window"};
    EXPECT_EQ(g_rec.Take(), all);
    EXPECT_EQ(gs.slowMotion.state, (u32)SLOWMO_IDLE);
    EXPECT_EQ(gs.pauseCooldown, 0.5f);
    // From 0x33, bits 4 and 5 are gone, bits 0 and 1 remain, and the 0x0C that a newly constructed
    // state has is set: 0x0F.
    EXPECT_EQ(gs.objectiveFlags, 0x0Fu);
    EXPECT_EQ(gs.scriptCounts[0], 4);
    EXPECT_EQ(gs.player, &g_player);

    // An explicit index wins over the level record, and the record is then updated to the new
    // character's name, so a later reset with -1 would follow it.
    gs.ResetParts(RESET_PLAYER, 9);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"remove player", "load Other", "create player 9", "teleport 7",
                                                         "camera", "health window"}));
    EXPECT_STREQ(record.playerCharacter, "Other");
    // Without a player nobody is recreated.
    gs.player = nullptr;
    gs.ResetParts(RESET_CREATURES, -1);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"remove others"}));
    // Without hooks every part is passed over.
    ShellClearAllHooks();
    gs.ResetParts(0xFFFFFFFFu, -1);
    EXPECT_TRUE(g_rec.Take().empty());
    // The record is a local of this test, so the global pointer must not outlive it.
    g_currentLevel = nullptr;
}

// Follows a switch and the way back. The second argument chooses the route: 0 swaps the player at
// once, 1 hands the name to the background replacement.
TEST_F(PlayStateTest, PlayerCharacterSwitch) {
    InstallPlayer();
    ShellCharacterHooks ch{};
    ch.definitionIndex = [](const char* n) {
        std::string s(n);
        return s == "Tamber" ? 4 : s == "Velkrys" ? 5 : s == "Velkrys_gold" ? 6 : -1;
    };
    ch.definitionName = [](s32 i) { return i == 4 ? "Tamber" : i == 5 ? "Velkrys" : "Velkrys_gold"; };
    ch.loadNow = [](const char* n) { Note(std::string("load ") + n); };
    ch.unloadNow = [](const char* n) { Note(std::string("unload ") + n); };
    ch.backgroundReplacePlayer = [](const char* n) { Note(std::string("bg ") + n); };
    ShellSetCharacterHooks(&ch);
    ShellPlayHooks play{};
    // Velkrys is the one name with an alternate skin, so "Velkrys_gold" in the record shows where
    // the name was translated.
    play.alternateSkinFind = [](const char* n) -> const char* { return std::string(n) == "Velkrys" ? "Velkrys_gold" : nullptr; };
    ShellSetPlayHooks(&play);
    LevelRecord record{};
    record.playerCharacter = "Tamber";
    g_currentLevel = &record;
    GameState& gs = g_gameState;
    g_player.definition = 4;

    gs.SwitchPlayerCharacter("Tamber", 0);  // already that character: nothing
    EXPECT_TRUE(g_rec.Take().empty());
    // The background route records a single request, already with the alternate skin's name;
    // nothing is unloaded or removed by this call.
    gs.SwitchPlayerCharacter("Velkrys", 1);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"bg Velkrys_gold"}));
    gs.SwitchPlayerCharacter("Velkrys", 0);
    // The old character is unloaded and removed before the new one is loaded, and the new player
    // is teleported to the old place.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"unload Tamber", "remove player", "load Velkrys_gold",
                                                         "create player 6", "teleport 7"}));
    // playerDefinition keeps the character to go back to, 4, while requestedPlayerDefinition holds
    // the one switched to, 6. RestorePlayerCharacter depends on this memory.
    EXPECT_EQ(gs.playerDefinition, 4);
    EXPECT_EQ(gs.requestedPlayerDefinition, 6);
    EXPECT_STREQ(record.playerCharacter, "Velkrys_gold");
    gs.RestorePlayerCharacter(0);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"unload Velkrys_gold", "remove player", "load Tamber",
                                                         "create player 4", "teleport 7"}));
    EXPECT_STREQ(record.playerCharacter, "Tamber");
    // g_player.definition has been 4 all along, also during the restore that did work. The
    // creature hook alone therefore cannot be what tells the two calls apart.
    gs.RestorePlayerCharacter(0);  // back already
    EXPECT_TRUE(g_rec.Take().empty());
    // The background route still passes on the name although the original character is back.
    gs.RestorePlayerCharacter(1);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"bg Tamber"}));
    CharacterRequestLoad("Velkrys", 0);
    CharacterRequestUnload("Tamber", 0);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"load Velkrys_gold", "unload Tamber"}));
    // A name without an alternate skin comes back unchanged, so callers need no null check of
    // their own.
    EXPECT_STREQ(AlternateSkinName("Aldrix"), "Aldrix");
    g_currentLevel = nullptr;
}

// Covers both ways an offer can go, then the offer timer with its drag on the player, tracked
// objectives, the quit request and the busy test for mission controllers.
TEST_F(PlayStateTest, MissionOffers) {
    ShellMissionHooks m{};
    m.beaconTitle = [](Beacon*) { return "Stop the convoy, a title longer than sixty-four characters to be cut here"; };
    m.beaconFlags = [](Beacon* b) { return b->flags; };
    m.beaconSetFlags = [](Beacon* b, u32 f) { b->flags = f; };
    m.beaconSetFade = [](Beacon* b, f32 f) { b->fade = f; };
    // 0xABCD is 43981 in decimal, the number in the recorded colour texts.
    m.beaconKind = [](Beacon*) { return 0xABCDu; };
    m.beaconMissionId = [](Beacon*) { return 31u; };
    m.objectiveState = [](MissionObjective* o) { return o->state; };
    ShellSetMissionHooks(&m);
    ShellHudHooks h{};
    h.openOfferPage = [] { Note("offer page"); };
    h.offerColour = [](u32 k) { Note("colour " + std::to_string(k)); };
    h.offerDisplayClear = [] { Note("offer cleared"); };
    ShellSetHudHooks(&h);
    GameState& gs = g_gameState;

    Beacon green{0, 0.0f};
    gs.OfferMission(&green);  // accepted at once
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"offer cleared", "colour 43981"}));
    EXPECT_EQ(gs.missionOffer, nullptr);
    // Accepting sets bit 2 in the beacon's flags. The green beacon goes from 0 to 2; the red one
    // below keeps its 4 and ends at 6.
    EXPECT_EQ(green.flags, 2u);
    EXPECT_EQ(green.fade, 1.0f);
    EXPECT_EQ(gs.flags & PLAY_FLAG_OFFER_ACCEPTED, PLAY_FLAG_OFFER_ACCEPTED);
    EXPECT_EQ(gs.missionOfferTimer, MISSION_OFFER_SECONDS);
    // The title is cut to 63 characters, which leaves room for the terminating zero in 64.
    EXPECT_EQ(std::string(gs.MissionTitle()).size(), 63u);

    // Flag 4 makes the offer wait: the page opens and missionOffer keeps the beacon until
    // AcceptMissionOffer is called.
    Beacon red{4, 0.0f};
    gs.OfferMission(&red);  // the pause menu asks first
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"offer page", "colour 43981"}));
    EXPECT_EQ(gs.missionOffer, &red);
    EXPECT_EQ(gs.OfferedMissionId(), 31u);
    gs.AcceptMissionOffer();
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"offer cleared"}));
    EXPECT_EQ(red.flags, 6u);
    EXPECT_EQ(gs.OfferedMissionId(), 0u);
    g_levelState.paused = 1;
    // Zeroed first, so that the later check can tell whether an offer made during a pause starts
    // the timer.
    gs.missionOfferTimer = 0.0f;
    gs.OfferMission(&red);  // paused: offered, nothing shown yet
    EXPECT_TRUE(g_rec.Take().empty());
    EXPECT_EQ(gs.missionOfferTimer, 0.0f);
    g_levelState.paused = 0;
    gs.ClearMissionOffer();
    EXPECT_EQ(gs.missionOffer, nullptr);

    // A negative time stops the timer, 0 stands for the default of 3 seconds and a positive time
    // is taken as it is.
    const struct {
        f32 in, out;
    } timers[] = {{-1.0f, 0.0f}, {0.0f, 3.0f}, {1.5f, 1.5f}};
    for (const auto& c : timers) {
        gs.SetOfferTimer(c.in);
        EXPECT_EQ(gs.missionOfferTimer, c.out) << c.in;
    }
    // The offer drags the player's body while the timer runs.
    InstallPlayer();
    gs.SetOfferTimer(0.1f);
    Frame(0.05f);
    Frame(0.05f);
    Frame(0.05f);
    // The timer of 0.1 s covers two frames of 0.05 s, each scaling the velocity by 0.85. The third
    // frame finds it run out, so the product stays at 0.7225.
    EXPECT_FLOAT_EQ(g_player.velocityScale, 0.85f * 0.85f);

    // State 4 counts as done and 3 does not. The index that has no objective set by this test also
    // reports not done.
    MissionObjective done{4}, open{3};
    gs.trackedObjectives[0] = &done;
    gs.trackedObjectives[2] = &open;
    EXPECT_TRUE(gs.ObjectiveDone(0));
    EXPECT_FALSE(gs.ObjectiveDone(1));
    EXPECT_FALSE(gs.ObjectiveDone(2));
    EXPECT_FALSE(gs.ObjectiveDone(4));
    gs.RequestQuitMission();
    EXPECT_EQ(gs.flags & PLAY_FLAG_QUIT_MISSION, PLAY_FLAG_QUIT_MISSION);

    // In these rows a controller is idle when its states are 0 or 9, 0 or 5, and 0 or 3, in that
    // order. One state outside its pair is enough for busy: 9, 5, 2 fails on the last alone.
    const struct {
        u32 s[3];
        bool busy;
    } controllers[] = {{{0, 0, 0}, false}, {{9, 5, 3}, false}, {{1, 0, 0}, true}, {{0, 4, 0}, true}, {{9, 5, 2}, true}};
    static u32 s_states[3];
    m.controllerStates = [](MissionController*, u32 out[3]) {
        for (int i = 0; i < 3; ++i) out[i] = s_states[i];
    };
    ShellSetMissionHooks(&m);
    MissionController controller;
    for (const auto& c : controllers) {
        for (int i = 0; i < 3; ++i) s_states[i] = c.s[i];
        EXPECT_EQ(MissionControllerBusy(&controller), c.busy) << c.s[0] << c.s[1] << c.s[2];
    }
    EXPECT_FALSE(MissionControllerBusy(nullptr));
}

// Walks a downed player through fade, wait and script restart a frame at a time, then checks the
// two conditions that stop this.
TEST_F(PlayStateTest, RespawnWatchOverFrames) {
    InstallPlayer();
    static ShellFadeState s_fade;
    static int s_restored;
    // Function statics keep their values when a test is repeated in the same process, so they are
    // set at the start and not just where they are declared.
    s_fade = ShellFadeState{0.0f, 0, 0, 1.0f};
    s_restored = 0;
    ShellHudHooks h{};
    h.fadeState = [](ShellFadeState* out) { *out = s_fade; };
    // Counts as faded out when the fade is darkening and no time remains. The fadeOut hook sets
    // the direction alone, so the fade stays unfinished until the test replaces s_fade.
    h.fadedOut = [] { return s_fade.direction > 0 && s_fade.remaining == 0.0f ? 1 : 0; };
    h.fadeOut = [](f32 s) {
        // Records tenths of a second as a whole number, so "fade 10" means a fade of 1.0 s.
        Note("fade " + std::to_string((int)(s * 10)));
        s_fade.direction = 1;
    };
    ShellSetHudHooks(&h);
    ShellAiHooks ai{};
    ai.restoreStates = [] { return s_restored; };
    ai.restartAll = [] { Note("restart scripts"); };
    ShellSetAiHooks(&ai);
    GameState& gs = g_gameState;
    g_player.flags = CREATURE_STATE_LOCK;
    g_player.energy = 0.0f;
    g_player.second = CREATURE_DOWN;

    Frame(0.02f);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"fade 10"}));
    Frame(0.02f);  // the fade runs
    EXPECT_TRUE(g_rec.Take().empty());
    s_fade = ShellFadeState{1.0f, 0, 1, 0.0f};  // fully out: a dark screen stays darkening
    Frame(0.02f);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"restart scripts"}));
    EXPECT_EQ(gs.objectiveFlags & OBJECTIVE_RESPAWN_REQUESTED, OBJECTIVE_RESPAWN_REQUESTED);
    // The player is still down and the screen still dark, yet the request made on the frame before
    // is not repeated.
    Frame(0.02f);
    EXPECT_TRUE(g_rec.Take().empty());  // once

    // Saved AI states restored: blocked for good.
    gs.objectiveFlags = 0;
    // s_fade still says fully dark here, so the scripts would be due for a restart; the restored
    // states prevent that and set the blocked flag.
    s_restored = 1;
    Frame(0.02f);
    EXPECT_EQ(gs.objectiveFlags, OBJECTIVE_RESPAWN_BLOCKED);
    EXPECT_TRUE(g_rec.Take().empty());
    // A busy mission controller holds the watch off.
    gs.objectiveFlags = 0;
    s_restored = 0;
    // Back to the state of the first frame, which asked for a fade. Silence now must come from the
    // controller.
    s_fade = ShellFadeState{0.0f, 0, 0, 1.0f};
    ShellMissionHooks m{};
    static MissionController s_controller;
    m.controller = []() -> MissionController* { return &s_controller; };
    m.controllerStates = [](MissionController*, u32 out[3]) { out[0] = 2, out[1] = 0, out[2] = 0; };
    ShellSetMissionHooks(&m);
    Frame(0.02f);
    EXPECT_TRUE(g_rec.Take().empty());
    // Unlike the blocked case no flag is left behind, so a busy controller does not rule out a
    // later respawn.
    EXPECT_EQ(gs.objectiveFlags, 0u);
}

// Groups small checks of what a frame passes to the hooks and of the setters for collision groups,
// buttons, camera and debug options.
TEST_F(PlayStateTest, PromptsTerrainButtonsAndOptions) {
    InstallPlayer();
    // Starts at -1, which is neither on nor off, so the first check proves that the hook was
    // called.
    static int s_prompts = -1;
    static u16 s_terrain = 0;
    ShellHudHooks h{};
    h.setPrompts = [](int on) { s_prompts = on; };
    h.promptsWanted = [] { return 1; };
    ShellSetHudHooks(&h);
    ShellWorldHooks w{};
    w.terrainSetIgnoreMask = [](u16 m) { s_terrain = m; };
    w.terrainIgnoreMask = [] { return s_terrain; };
    ShellSetWorldHooks(&w);
    Frame(0.02f);
    EXPECT_EQ(s_prompts, 1);
    EXPECT_EQ(s_terrain, PLAY_TERRAIN_IGNORE);
    // The block timer and the block count each hide the prompts alone, even though promptsWanted
    // keeps answering 1.
    g_levelState.inputBlockTimer = 0.5f;
    Frame(0.02f);
    EXPECT_EQ(s_prompts, 0);
    g_levelState.inputBlockTimer = 0.0f;
    g_levelState.inputBlockCount = 1;
    Frame(0.02f);
    EXPECT_EQ(s_prompts, 0);
    g_levelState.inputBlockCount = 0;

    GameState& gs = g_gameState;
    s_terrain = 0x00F0;
    // The groups are joined to the mask read from the terrain, 0xF0 | 0x03 = 0xF3, and the terrain
    // gets the complement, 0xFF0C.
    gs.AddCollisionGroups(0x0003);
    EXPECT_EQ(gs.collisionMask, 0x00F3);
    EXPECT_EQ(s_terrain, (u16)~0x00F3);
    // Put back to the plain mask because the call above left the complement here; removing 0x10
    // then gives 0xE3.
    s_terrain = 0x00F3;
    gs.MaskCollisionGroups(0x0010);
    EXPECT_EQ(gs.collisionMask, 0x00E3);

    VxPad pad{};
    pad.buttons = 0xFFFF;
    pad.pressed = 0x0900;
    gs.pad = &pad;
    gs.LockButtons(2.0f);
    EXPECT_EQ(gs.buttonLockTimer, 2.0f);
    // Buttons pressed on this frame are taken out of the held ones as well, leaving 0xF6FF, so the
    // press that led to the lock does not go on acting as held.
    EXPECT_EQ(pad.buttons, 0xFFFFu & ~0x900u);
    EXPECT_EQ(pad.pressed, 0u);
    gs.pad = nullptr;

    // A setting of 3 gets the same scale as 0, but the number itself is stored unchanged.
    const struct {
        u32 n;
        f32 scale;
    } sensitivities[] = {{0, 0.75f}, {1, 1.0f}, {2, 1.5f}, {3, 0.75f}};
    for (const auto& c : sensitivities) {
        gs.SetCameraSensitivity(c.n);
        EXPECT_EQ(gs.cameraTurnScale, c.scale) << c.n;
        EXPECT_EQ(gs.cameraSensitivity, c.n);
    }

    // Options 0 to 6 sit at bit n + 3, while option 7 breaks the row and uses bit 15. The
    // exclusive-or below proves that a toggle changes no other bit.
    const u32 bits[] = {0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x8000};
    for (s32 n = 0; n < 8; ++n) {
        u32 before = g_levelState.debugBits;
        DebugOptionToggle(n);
        EXPECT_TRUE(DebugOptionTest(n));
        EXPECT_EQ(g_levelState.debugBits ^ before, bits[n]) << n;
        DebugOptionToggle(n);
        EXPECT_FALSE(DebugOptionTest(n));
        EXPECT_EQ(g_levelState.debugBits, before);
    }
    DebugOptionToggle(9);
    EXPECT_TRUE(DebugOptionTest(9));
    DebugOptionToggle(40);  // outside the mask: nothing
    EXPECT_FALSE(DebugOptionTest(40));
}

// The argument 1 selects wide, 0 selects normal and 2 recalculates with the current setting. Each
// call sets the prompt scale, then the camera projection, then the layout.
TEST_F(PlayStateTest, ScreenAspect) {
    static std::vector<std::string> s_calls;
    s_calls.clear();
    ShellGuiHooks g{};
    g.promptScale = [](f32 x, f32 y) { s_calls.push_back("prompt " + std::to_string(x) + " " + std::to_string(y)); };
    ShellSetGuiHooks(&g);
    ShellFxHooks fx{};
    fx.gameCameraProjection = [] { s_calls.push_back("projection"); };
    ShellSetFxHooks(&fx);
    ShellHudHooks h{};
    h.setAspectLayout = [] { s_calls.push_back("layout"); };
    ShellSetHudHooks(&h);
    GameState& gs = g_gameState;
    LevelState& ls = g_levelState;
    ls.baseViewAspect = 0.75f;
    ShellEngineHooks e{};
    e.displayAspect = [] { return 16.0f / 9.0f; };
    ShellSetEngineHooks(&e);
    const f32 a = 16.0f / 9.0f;
    gs.SetScreenAspect(1);
    EXPECT_EQ(gs.flags & PLAY_FLAG_WIDE, 0x8u);
    // With a base of 0.75 and a 16:9 display this is 1.125 / (0.5625 + 0.75), about 0.857.
    EXPECT_FLOAT_EQ(ls.viewAspectScale, 0.75f * 1.5f / (1.0f / a + 0.75f));
    f32 wide = ls.viewAspectScale;
    gs.SetScreenAspect(2);  // keeps the setting and works it all out again
    EXPECT_EQ(gs.flags & PLAY_FLAG_WIDE, 0x8u);
    // The scale has to be worked out from baseViewAspect and not from its own last value, or
    // repeated calls would drift.
    EXPECT_EQ(ls.viewAspectScale, wide);  // the same each time, not wider and wider
    EXPECT_EQ(s_calls, (std::vector<std::string>{"prompt 0.750000 1.000000", "projection", "layout",
                                                  "prompt 0.750000 1.000000", "projection", "layout"}));
    gs.SetScreenAspect(0);
    EXPECT_EQ(gs.flags & PLAY_FLAG_WIDE, 0u);
    // The normal case averages 0.5625 and 0.75 to about 0.656.
    EXPECT_FLOAT_EQ(ls.viewAspectScale, (0.75f / a * 1.3333334f + 0.75f) * 0.5f);
    // The first two calls left three entries each, so index 6 is the first entry of the third
    // call.
    EXPECT_EQ(s_calls[6], "prompt 1.000000 1.000000");
}

TEST_F(PlayStateTest, LevelRecordLookupsAndProgressSnapshot) {
    // Without a current level the lookups fall back to 1.0 for the draw range and 1000 for both
    // shadow ranges.
    EXPECT_EQ(LevelDrawRangeScale(), 1.0f);
    EXPECT_EQ(LevelPedestrianShadowRange(), 1000.0f);
    EXPECT_EQ(LevelObjectShadowRange(), 1000.0f);
    LevelRecord r{};
    g_currentLevel = &r;
    // A draw range of 0 counts as not set and gives 1.0; other values pass through, negative ones
    // included.
    const struct {
        f32 in, out;
    } ranges[] = {{0.0f, 1.0f}, {2.5f, 2.5f}, {-3.0f, -3.0f}};
    for (const auto& c : ranges) {
        r.drawRangeScale = c.in;
        EXPECT_EQ(LevelDrawRangeScale(), c.out) << c.in;
    }
    r.pedShadowRange = 40.0f;
    r.physObjShadowRange = 60.0f;
    EXPECT_EQ(LevelPedestrianShadowRange(), 40.0f);
    EXPECT_EQ(LevelObjectShadowRange(), 60.0f);

    static std::vector<int> s_bonus;
    ShellSaveHooks save{};
    // The same hook serves both directions: it gets 0 when the snapshot is taken and 1 when it is
    // restored, so the bonus counters follow the record.
    save.bonusCountersSnapshot = [](int restore) { s_bonus.push_back(restore); };
    ShellSetSaveHooks(&save);
    r.progressBits = 0x5;
    r.objectivesDone = 2;
    r.subMissionBits[3] = 7;
    r.imageUnlocks[1].unlocked = 1;
    r.rewards.earned[2] = 1;
    LevelProgressSnapshot(&r);
    // Overwrites the saved fields with different values, so that the checks after the restore
    // cannot pass by chance.
    r.progressBits = 0xFF;
    r.objectivesDone = 4;
    r.subMissionBits[3] = 0;
    r.imageUnlocks[1].unlocked = 0;
    r.rewards.earned[2] = 0;
    r.name = "kept";  // not part of the progress
    LevelProgressRestore(&r);
    EXPECT_EQ(r.progressBits, 0x5u);
    EXPECT_EQ(r.objectivesDone, 2);
    EXPECT_EQ(r.subMissionBits[3], 7u);
    EXPECT_EQ(r.imageUnlocks[1].unlocked, 1u);
    EXPECT_EQ(r.rewards.earned[2], 1);
    EXPECT_STREQ(r.name, "kept");
    EXPECT_EQ(s_bonus, (std::vector<int>{0, 1}));
    // The level-entry extras take the snapshot of the current record.
    PlayStateInstallHooks();
    r.progressBits = 0x9;
    // Replaces the earlier snapshot: the restore below brings back 0x9 and not the 0x5 saved
    // before.
    g_shellPlay.levelEntryExtras();
    r.progressBits = 0;
    LevelProgressRestore(&r);
    EXPECT_EQ(r.progressBits, 0x9u);
    g_currentLevel = nullptr;
}

}  // namespace
