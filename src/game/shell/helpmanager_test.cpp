#include "game/shell/helpmanager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelstate.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/vehicleshooks.h"
#include "game/shell/worldhooks.h"

namespace {

using shelltest::g_rec;

// What the hooks answer about the player, his target and the HUD.
struct World {
    u32 creatureFlags = 0;
    bool aircraft = false;
    u32 pressed = 0;
    PhysObj* candidate = nullptr;
    u32 candidateStamp = 0, candidateSource = 0;
    bool lockHeld = false;
    int targeting = 1;
    bool hudShown = true;
    s32 action = 0, state = 0;
    PhysObj* carried = nullptr;
};
World g_world;
// Only the addresses matter: they pass as window handles, are compared in WindowKind and are not
// read as a GuiWindow.
int g_windows[HINT_COUNT];
Creature g_player;

// Maps a handle back to its hint kind by address. The recording hooks index g_hintWindowNames with
// the result unchecked, so a handle that did not come from findWindow would give -1 and read
// outside the table.
int WindowKind(GuiWindow* w) {
    for (int k = 0; k < HINT_COUNT; ++k)
        if (w == reinterpret_cast<GuiWindow*>(&g_windows[k])) return k;
    return -1;
}

class HelpManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_world = World{};
        g_rec.Clear();
        // Must be set before SeekConstantsUpdate, which derives its factors from it.
        GameFrameTime = 1.0f / 30.0f;
        SeekConstantsUpdate();  // the fades' seek factors for that frame time

        // The hooks are plain function pointers, so these lambdas cannot capture; what they need
        // to know lives in the globals g_world, g_windows and g_rec.
        ShellGuiHooks gui = {};
        gui.exists = [] { return 1; };
        gui.findWindow = [](const char* name) -> GuiWindow* {
            for (int k = 0; k < HINT_COUNT; ++k)
                if (std::string(name) == g_hintWindowNames[k]) return k == HINT_BLOCK ? nullptr : reinterpret_cast<GuiWindow*>(&g_windows[k]);
            return nullptr;  // no "ButtonBlockHint" in this GUI
        };
        gui.windowOpen = [](GuiWindow* w, int open) {
            g_rec.Add("open " + std::string(g_hintWindowNames[WindowKind(w)]) + " " + std::to_string(open));
            return 1;
        };
        gui.windowShow = [](GuiWindow* w, int show) {
            g_rec.Add("show " + std::string(g_hintWindowNames[WindowKind(w)]) + " " + std::to_string(show));
            return 1;
        };
        ShellSetGuiHooks(&gui);
        ShellHudHooks hud = {};
        hud.shown = [] { return g_world.hudShown ? 1 : 0; };
        hud.targetingState = [] { return g_world.targeting; };
        hud.targetLockHeld = [] { return g_world.lockHeld ? 1 : 0; };
        ShellSetHudHooks(&hud);
        ShellFxHooks fx = {};
        fx.gameCameraPosition = [](VxVec* out) {
            *out = VxVec{0, 10, -10};
            return 1;
        };
        ShellSetFxHooks(&fx);
        ShellCreatureHooks c = {};
        c.flagWord = [](Creature*) { return g_world.creatureFlags; };
        c.vehicleFormIsAircraft = [](Creature*) { return g_world.aircraft ? 1 : 0; };
        c.pressedButtons = [](Creature*) { return g_world.pressed; };
        c.targetCandidate = [](Creature*, u32* stamp, u32* source) {
            *stamp = g_world.candidateStamp;
            *source = g_world.candidateSource;
            return g_world.candidate;
        };
        c.actionValue = [](Creature*) { return g_world.action; };
        c.stateId = [](Creature*) { return g_world.state; };
        c.carriedObject = [](Creature*) { return g_world.carried; };
        ShellSetCreatureHooks(&c);
        ShellVehicleHooks v = {};
        // The nitro control maps to bit 0x200, so a test presses nitro by putting 0x200 in
        // g_world.pressed.
        v.controlMask = [](s32 control) { return control == HELP_CONTROL_NITRO ? 0x200u : 0u; };
        ShellSetVehicleHooks(&v);
        ShellWorldHooks w = {};
        // Any object stands at (1, 2, 3), so a marker placed one unit above it has y = 3.
        w.objectPosition = [](PhysObj*, VxVec* out) {
            *out = VxVec{1, 2, 3};
            return 1;
        };
        ShellSetWorldHooks(&w);

        heap_ = std::make_unique<shelltest::Heap>(1u << 16);  // the pool's pointers are 32-bit words
        u8* cursor = heap_->base();
        // Placement new into the fixture's own buffer: nothing frees the manager, and TearDown has
        // to run its destructor by hand.
        hm_ = new (manager_) HelpManager(&cursor, heap_->base() + heap_->size());
        ASSERT_NE(hm_->pool, nullptr);
        // The record and both cursors are null, so this holds only while EnterLevel does not read
        // through them.
        hm_->EnterLevel(nullptr, nullptr, nullptr);
        // Without a player the hints count as hidden and no window would open.
        g_gameState.player = &g_player;
    }
    // The manager goes before the heap because its pool lies in that heap. The global pointer is
    // cleared so that it cannot outlive the object.
    void TearDown() override {
        hm_->~HelpManager();
        g_helpManager = nullptr;
        heap_.reset();
        shelltest::ResetShellState();
    }
    void Frame() {
        hm_->Process(nullptr, nullptr);
        hm_->Draw();
    }
    // Lists the openings since g_rec was last cleared, so a window opened twice would appear
    // twice.
    std::vector<std::string> Opened() { return shelltest::Only(g_rec.Copy(), "open"); }

    std::unique_ptr<shelltest::Heap> heap_;
    alignas(16) u8 manager_[sizeof(HelpManager)];
    HelpManager* hm_ = nullptr;
};

TEST_F(HelpManagerTest, TheHintMaskDecidesWhichWindowsMayOpen) {
    // Kinds 0 nitro, 1 block (no window here), 2 target, 3 throw, 4 pick up.
    struct Case {
        u32 mask;
        const char* opens;  // one character a kind
    };
    const Case cases[] = {
        {0, "10111"},
        {1u << HINT_BLOCK, "00011"},
        {1u << HINT_TARGET, "00000"},  // only the block hint, which this GUI lacks
        {(1u << HINT_BLOCK) | (1u << HINT_TARGET), "00011"},
        {1u << HINT_NITRO, "00000"},
    };
    for (const Case& c : cases) {
        hm_->hintMask = c.mask;
        for (int k = 0; k < HINT_COUNT; ++k) {
            SCOPED_TRACE(std::to_string(c.mask) + " kind " + std::to_string(k));
            // Cleared for each kind, since one opening blocks the others until the next frame and
            // would turn later '1' entries into failures.
            g_hintWindowOpened = 0;
            g_rec.Clear();
            hm_->OpenHintWindow(k);
            EXPECT_EQ(Opened().size(), c.opens[k] == '1' ? 1u : 0u);
        }
    }
    // Two wanted in one frame: the first only, the other on a later frame.
    hm_->hintMask = 0;
    g_hintWindowOpened = 0;
    g_rec.Clear();
    hm_->OpenHintWindow(HINT_THROW);
    hm_->OpenHintWindow(HINT_PICKUP);
    EXPECT_EQ(Opened(), std::vector<std::string>{"open ButtonThrowHint 1"});
    hm_->Process(nullptr, nullptr);  // the frame ends
    hm_->OpenHintWindow(HINT_PICKUP);
    EXPECT_EQ(Opened().back(), "open ButtonPickupHint 1");

    hm_->ShowHint(HINT_TARGET);
    hm_->ShowHint(HINT_NITRO);
    // ShowHint adds bits to the mask without dropping earlier ones: 4 for target and 1 for nitro
    // give 5.
    EXPECT_EQ(hm_->hintMask, (1u << HINT_TARGET) | (1u << HINT_NITRO));
}

TEST_F(HelpManagerTest, TheNitroHintShowsInAGroundVehicleUntilTheNitroIsUsed) {
    g_world.creatureFlags = CREATURE_VEHICLE_FORM;
    g_world.aircraft = true;  // a jet: never
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(hm_->CountMarkers(HELP_MARKER_NITRO), 0);
    EXPECT_TRUE(Opened().empty());

    g_world.aircraft = false;
    Frame();
    ASSERT_EQ(hm_->CountMarkers(HELP_MARKER_NITRO), 1);
    EXPECT_EQ(Opened(), std::vector<std::string>{"open ButtonNitroHint 1"});
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(hm_->CountMarkers(HELP_MARKER_NITRO), 1);  // one marker, kept while wanted
    const HelpMarker* m = hm_->markers[0];
    EXPECT_GT(m->alpha, 0.5f);

    // The nitro: learned, and the marker fades out and goes.
    g_world.pressed = 0x200;
    // A single frame with the button down is enough to learn the hint.
    Frame();
    g_world.pressed = 0;
    EXPECT_NE(g_gameState.flags & PLAY_FLAG_NITRO_HINT, 0u);
    EXPECT_NE(g_gameState.playerEventBits & HELP_EVENT_NITRO, 0u);
    int frames = 0;
    // The cap of 30 frames ends the loop if a marker fails to go. At 1/30 s a frame, 0.3 s is 9
    // frames, so the limit of 11 leaves two to spare.
    while (hm_->markerCount > 0 && frames < 30) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(hm_->markerCount, 0);
    EXPECT_LE(frames, 11);  // gone within about 0.3 s
    // The player is still in a ground vehicle, so only the learned flag keeps the marker from
    // coming back.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(hm_->CountMarkers(HELP_MARKER_NITRO), 0);

    // Hidden by the HUD: the window is taken down, nothing opens.
    g_gameState.flags &= ~PLAY_FLAG_NITRO_HINT;
    g_world.hudShown = false;
    g_rec.Clear();
    Frame();
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "show"), std::vector<std::string>{"show ButtonNitroHint 0"});
}

TEST_F(HelpManagerTest, TheTargetHintEndsForGoodAfterAHalfSecondLock) {
    static PhysObj candidate;
    g_world.candidate = &candidate;
    Frame();  // no lock yet: the candidate is stored and marked
    ASSERT_EQ(hm_->CountMarkers(HELP_MARKER_TARGET), 1);
    EXPECT_EQ(hm_->FindMarker(&candidate)->position.y, 3.0f);  // one unit above it
    EXPECT_EQ(Opened(), std::vector<std::string>{"open ButtonTargetHint 1"});
    g_world.lockHeld = true;
    int frames = 0;
    // The cap is two seconds of lock, four times what the hint needs.
    while (!(g_gameState.flags & PLAY_FLAG_TARGET_HINT) && frames < 60) {
        Frame();
        ++frames;
    }
    EXPECT_NE(g_gameState.flags & PLAY_FLAG_TARGET_HINT, 0u);
    // 0.5 s divided by 1/30 s is 15 frames; the summed float time may fall just short of the half
    // second, which is why 16 is accepted too.
    EXPECT_GE(frames, 15);  // half a second at 1/30 s
    EXPECT_LE(frames, 16);
    EXPECT_EQ(hm_->lastTaught, &candidate);
    // Learned: no new marker for any candidate.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(hm_->markerCount, 0);
    static PhysObj other;
    g_world.candidate = &other;
    g_world.lockHeld = false;
    Frame();
    EXPECT_EQ(hm_->markerCount, 0);

    // A candidate that is out of date or seen in a vehicle is not marked.
    g_gameState.flags &= ~PLAY_FLAG_TARGET_HINT;
    // The earlier frames were marked with stamp 0, so 1 no longer matches and the candidate is
    // ignored.
    g_world.candidateStamp = 1;
    Frame();
    EXPECT_EQ(hm_->markerCount, 0);
    g_world.candidateStamp = 0;
    g_world.creatureFlags = CREATURE_VEHICLE_FORM;
    // An aircraft keeps the nitro hint out of this check.
    g_world.aircraft = true;
    Frame();
    EXPECT_EQ(hm_->CountMarkers(HELP_MARKER_TARGET), 0);
}

TEST_F(HelpManagerTest, ThePickupHintAfterTheBlockHintOnceArmed) {
    // 28 lies inside the arming range of 27 to 29.
    g_world.action = 28;
    Frame();  // the block hint not shown yet: nothing is armed
    EXPECT_EQ(g_pickupArmed, 0);
    // Sets the block bit, which allows arming; a mask with that bit alone also lets the throw and
    // pickup windows open.
    hm_->ShowHint(HINT_BLOCK);
    Frame();
    EXPECT_EQ(g_pickupArmed, 1);
    EXPECT_TRUE(Opened().empty());
    g_world.action = 0;
    g_world.state = HELP_STATE_FLY_BACK;  // knocked back: not now
    Frame();
    EXPECT_TRUE(Opened().empty());
    g_world.state = 0;
    // Armed, with the action over and the state no longer 15, the pickup window finally opens.
    Frame();
    EXPECT_EQ(Opened(), std::vector<std::string>{"open ButtonPickupHint 1"});
    static PhysObj crate;
    g_world.carried = &crate;
    Frame();
    EXPECT_EQ(Opened().back(), "open ButtonThrowHint 1");
    // Paused: both taken down.
    g_levelState.paused = 1;
    g_rec.Clear();
    Frame();
    // The comparison includes the order: throw is taken down before pickup.
    EXPECT_EQ(shelltest::Only(g_rec.Copy(), "show"),
              (std::vector<std::string>{"show ButtonThrowHint 0", "show ButtonPickupHint 0"}));
    g_levelState.paused = 0;
    // Showing the block hint again disarms.
    hm_->ShowHint(HINT_BLOCK);
    EXPECT_EQ(g_pickupArmed, 0);
}

TEST_F(HelpManagerTest, TenMarkersAtMostAndResetReturnsThemAll) {
    // One owner more than there are marker slots; the addresses serve as lookup keys.
    static int owners[11];
    const VuVec at(0, 0, 0);
    // Kinds run from 1 to 3. The refused 0 and 4 must use up no slot, or the ten additions below
    // would not fit.
    EXPECT_EQ(hm_->AddMarker(0, &at, &owners[0]), nullptr);
    EXPECT_EQ(hm_->AddMarker(4, &at, &owners[0]), nullptr);
    // 1 + i % 3 cycles through the kinds: i = 0, 3, 6 and 9 give the four lift markers, and i = 7
    // gives kind 2.
    for (int i = 0; i < HELP_MARKERS; ++i) EXPECT_NE(hm_->AddMarker(1 + i % 3, &at, &owners[i]), nullptr) << i;
    EXPECT_EQ(hm_->AddMarker(HELP_MARKER_LIFT, &at, &owners[10]), nullptr);
    EXPECT_EQ(hm_->markerCount, HELP_MARKERS);
    EXPECT_EQ(hm_->CountMarkers(HELP_MARKER_LIFT), 4);
    EXPECT_EQ(hm_->FindMarker(&owners[7])->kind, 2);
    EXPECT_EQ(hm_->FindMarker(&owners[10]), nullptr);
    hm_->Reset();
    EXPECT_EQ(hm_->markerCount, 0);
    // Ten further additions succeed only if Reset gave the elements back to the pool; clearing the
    // count alone would not be enough.
    for (int i = 0; i < HELP_MARKERS; ++i) EXPECT_NE(hm_->AddMarker(3, &at, &owners[i]), nullptr) << i;
}

}  // namespace
