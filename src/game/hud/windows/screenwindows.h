#pragma once
// The in-game screens and the two windows of their own behaviour, as the
// window list builds them: the hub text (slot 14), chapter complete (15),
// mission failed (16), level complete (17), chapter text (19), sub-mission
// complete (30), the pause window (7) and the reticle (22). Each carries
// its GUI bindings, its fader, its active byte and sequence step, which the
// HUD's entry points set and report; the screens' sequences, the pause
// screen's pages and the reticle's aim run in their own steps.
#include "game/hud/base/guiwindowfader.h"
#include "game/hud/base/hudwindow.h"
#include "vx2api/vx3d/vxspecial.h"

class GuiWindow;
class GuiStyle;
struct VxMaterial;

// What the text screens step of the HUD object above them: its fade window,
// its pause, screen, screen-closed and level-done bytes, the requested
// word, and the screen fade. HUD::Init fills it; a null link is passed over.
struct HudScreenLinks {
    GuiWindowFader* hudFade = nullptr;
    u8* pause = nullptr;
    u8* screen = nullptr;
    u8* screenClosed = nullptr;
    u8* levelDone = nullptr;
    u64* requested = nullptr;
    // The screen fade's one-frame hold (held for 0.001 s).
    void (*holdFade)() = nullptr;
    // The screen fade's elapsed time, duration and direction set at once.
    void (*setFade)(f32 elapsed, f32 duration, f32 direction) = nullptr;
    // The HUD's offer byte and level score text; the score routines the
    // screens run (the shown score into the level record with the score
    // cleared, the GABI score into the level record).
    u8* offer = nullptr;
    char* levelScoreText = nullptr;
    int levelScoreTextSize = 0;
    void (*scoreStore)() = nullptr;
    void (*gabiStore)() = nullptr;
    // HUD::SetPause, HUD::CurrentObjectiveIndex, and the screen fade's
    // darkening stopped (the pause screen is not covered).
    void (*setPause)(u8 pause, s32 page) = nullptr;
    s32 (*objectiveIndex)(char* out, int size) = nullptr;
    void (*stopDarkening)() = nullptr;
};
extern HudScreenLinks g_hudScreenLinks;
// Sets or clears bits of the HUD's requested word through the links.
void HudLinkedFlag(u64 bits, bool on);

// A screen that fades its title in and out and runs a sequence.
class HudScreenWindow : public HUDWindow {
public:
    HudScreenWindow(int type, const char* windowName, const char* styleName, f32 seconds, s32 select);
    // Active at step 0.
    void Start();

    GuiWindowFader fader;
    u8 active = 0;
    s32 step = 0;
};

// The title over black that opens a level. The first one shows its title;
// later ones (and every one on the boss and fortress levels) set the short
// byte and only lift the black.
class HubTextWindow : public HudScreenWindow {
public:
    HubTextWindow();
    void Start(s32 fromStep);
    // The hub sequence, every frame while active.
    void Update(int show, u8 hudOff) override;

    f32 timer = 0.0f;
    u8 shortByte = 0;

private:
    // One step; true when the next step runs in the same frame.
    bool StepOnce(f32 dt);
};

// The state machines of the full-screen moments run in their update; a
// state not listed behaves as state 0 (levelscreens.cpp).
class ChapterCompleteWindow : public HudScreenWindow {
public:
    ChapterCompleteWindow();
    void Update(int show, u8 hudOff) override;

    f32 timer = 0.0f;
};

class MissionFailedWindow : public HudScreenWindow {
public:
    MissionFailedWindow();
    // Holds the screen fade while the screen's early states run.
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The title by the play mode: sub-mission, mission, else game over.
    void Setup(s32 kind);

    GuiWindow* continueWindow = nullptr;
    f32 timer = 0.0f;
    const void* titleText = nullptr;  // a localised text
    u8 promptOpen = 0;
    s32 variant = 0;  // 0 game over, 1 mission failed
};

// The picture word's frame counter (low five bits) and its flag for the
// lower left place of the continue prompt.
constexpr u32 kChapterPictureFrames = 0x1f;
constexpr u32 kChapterPictureLowLeft = 0x400;

class ChapterTextWindow : public HudScreenWindow {
public:
    ChapterTextWindow();
    // Holds the screen fade while the chapter text runs.
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The chapter's picture over the whole 2D screen at the given alpha
    // (0 to 1), the continue prompt blinking over it; nothing before the
    // chapter screen has given it a picture.
    void DrawCard(f32 alpha, s32 unused) const;
    // Gone at once: the title and the HUD's fade window (back to its 2 s)
    // hidden without their animations.
    void Reset(GuiWindowFader* hudFade);
    // The picture's material and texture let go.
    void ReleasePicture();

    VxMaterial* pictureMaterial = nullptr;
    s32 pictureTexture = 0;
    u32 pictureWord = 0;
    // 1 while the chapter's picture is up (the shell then draws the card
    // over its loading frames and render step), 0xff once it is let go or
    // was missing, -1 when it had no material; 0 when the shell's picture
    // buffer is free again.
    s32 pictureState = 0;
    u8 pictureTold = 0;  // the continue sound and the unpause given
    f32 timer = 0.0f;
    f32 startTime = 0.0f;
};

class SubMissionCompleteWindow : public HudScreenWindow {
public:
    SubMissionCompleteWindow();
    void Update(int show, u8 hudOff) override;

    f32 timer = 0.0f;
};

class LevelCompleteWindow : public HUDWindow {
public:
    LevelCompleteWindow();
    // Two words and two bytes cleared, the started byte set.
    void Reset();
    void Update(int show, u8 hudOff) override;

    f32 timer = 0.0f;
    u8 scoreShown = 0;
    u8 active = 0;
    s32 step = 0;
    s32 words[2] = {};
    u8 bytes[2] = {};
    u8 started = 0;
};

// The pause screen: drawn in 3D in front of the camera from the things
// scene's pieces, with its texts in the prompt text. Pages: 0 missions, 1
// options, 2 unlocks, 3 the sub-mission offer, 4 the mission replay offer
// (pausewindow.cpp).
enum PausePage : s32 { PAUSE_MISSIONS = 0, PAUSE_OPTIONS, PAUSE_UNLOCKS, PAUSE_OFFER, PAUSE_REPLAY };
constexpr int kPausePieces = 27;
constexpr int kPausePageStack = 8;
constexpr u32 kKindHunt = 0xceb55898, kKindScavenger = 0x5edc611f, kKindAttack = 0xa272902d,
              kKindRace = 0xcefea8e6, kKindSumo = 0xcf081989;

class PauseWindow : public HUDWindow {
public:
    PauseWindow();
    // Operation 0: the pad, the opening and closing, the quit steps.
    void Process(int) override { HandleInput(); }
    void HandleInput();
    // Operation 1.
    void Draw(f32 scale) override;
    void LeaveOffer();
    // The quit to the frontend, one step a frame.
    void QuitStep();
    // Opened by HUD::SetPause: everything an opening resets.
    void Opened(s32 page);
    // The unlock page's row of the level's GABI rewards, achieved ones filled.
    void DrawRewardsRow(f32 scale);
    // The pause screen as the option pages see it.
    struct ShellPauseHost Host();

    VxHSpecial pieces[kPausePieces] = {};
    class GuiIcon* shields[4] = {};
    u32 words[3] = {};
    f32 rewardScroll = 0.0f;
    s32 page = 1;
    s32 quitStep = 0;
    u8 open = 0;
    f32 transition = 0.1f;
    f32 blink = 0.0f;
    f32 elapsed = 0.0f;
    s32 pageDepth = 0;
    s32 offerChoice = 0;  // 0 Decline highlighted, 1 Accept
    u32 offerKind = 0;
    s32 offerCost = 0;
    u8 offerFree = 0;
    u8 offerSecond = 0;
    u32 challengeKinds[4] = {};  // the level's four challenges by kind hash
    u32 quitRequest = 0;         // set by the option pages' quit row
    // The sub-mission counter an offer shows, hidden again when it ends.
    class SubMissionCounterWindow* counter = nullptr;
};
extern const char* const kPausePieceNames[kPausePieces];
