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

class GuiWindow;
class GuiStyle;
struct VxMaterial;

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

class HubTextWindow : public HudScreenWindow {
public:
    HubTextWindow();
    u8 secondByte = 0;
};

class ChapterCompleteWindow : public HudScreenWindow {
public:
    ChapterCompleteWindow();
};

class MissionFailedWindow : public HudScreenWindow {
public:
    MissionFailedWindow();
    GuiWindow* continueWindow = nullptr;
    s32 variant = 0;  // 0 game over, 1 mission failed
};

// The picture word's frame counter (low five bits) and its flag for the
// lower left place of the continue prompt.
constexpr u32 kChapterPictureFrames = 0x1f;
constexpr u32 kChapterPictureLowLeft = 0x400;

class ChapterTextWindow : public HudScreenWindow {
public:
    ChapterTextWindow();
    // The chapter's picture over the whole 2D screen at the given alpha
    // (0 to 1), the continue prompt blinking over it; nothing before the
    // chapter screen has given it a picture.
    void DrawCard(f32 alpha, s32 unused) const;
    // Gone at once: the title and the HUD's fade window (back to its 2 s)
    // hidden without their animations.
    void Reset(GuiWindowFader* hudFade);

    VxMaterial* pictureMaterial = nullptr;
    u32 pictureWord = 0;
};

class SubMissionCompleteWindow : public HudScreenWindow {
public:
    SubMissionCompleteWindow();
};

class LevelCompleteWindow : public HUDWindow {
public:
    LevelCompleteWindow();
    // Two words and two bytes cleared, the started byte set.
    void Reset();

    u8 active = 0;
    s32 step = 0;
    s32 words[2] = {};
    u8 bytes[2] = {};
    u8 started = 0;
};

class PauseWindow : public HUDWindow {
public:
    PauseWindow();

    s32 page = 1;
    s32 quitStep = 0;
    u8 open = 0;
    f32 transition = 0.1f;
};

// The reticle's aim point in GUI units and its hint rectangle.
constexpr f32 kReticleHintLeft = 48.0f;
constexpr f32 kReticleHintTop = 33.0f;
constexpr f32 kReticleHintWidth = 544.0f;
constexpr f32 kReticleHintHeight = 380.0f;

class ReticleWindow : public HUDWindow {
public:
    ReticleWindow();

    GuiWindow* window = nullptr;
    GuiStyle* styles[2] = {};
    f32 point[2] = {320.0f, 240.0f};
    u8 hint = 0;
    s32 mode = 0;
};
