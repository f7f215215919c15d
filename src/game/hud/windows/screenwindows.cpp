// The in-game screens as the window list builds them (see screenwindows.h).
#include "game/hud/windows/screenwindows.h"

#include "gameapi/gui/guielements.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vxcore/vxtext.h"

// Builds the full-screen windows and sets their starting state. The fading screens hand a GUI
// window name, a style name and a fade time to a shared base constructor, which binds them to the
// fader; their sequences run later, in Update. The reset methods bring a screen to a known state,
// and DrawCard paints the chapter picture with its blinking prompt.
HudScreenWindow::HudScreenWindow(int type, const char* windowName, const char* styleName, f32 seconds, s32 select)
    : HUDWindow(type) {
    fader.Bind(windowName, styleName, seconds, select);
}

void HudScreenWindow::Start() {
    active = 1;
    step = 0;
}

HubTextWindow::HubTextWindow()
    : HudScreenWindow(kHudNoDescriptor, "HubTextScreen", "HUBTEXTWHITE3", 2.0f, kFaderFont) {}

ChapterCompleteWindow::ChapterCompleteWindow()
    : HudScreenWindow(kHudNoDescriptor, "ChapterCompleteInitial", "HUBTEXTWHITE2", 2.0f, kFaderFont) {}

MissionFailedWindow::MissionFailedWindow()
    : HudScreenWindow(kHudNoDescriptor, "MissionFailedTitleScreen", "HUBTEXTWHITE2", 2.0f, kFaderFont) {
    continueWindow = HudFindWindow("ContinueWindow");
}

ChapterTextWindow::ChapterTextWindow()
    : HudScreenWindow(kHudNoDescriptor, "ChapterTextScreen", "HUBTEXTWHITE2", 2.0f, kFaderFont) {}

void ChapterTextWindow::Reset(GuiWindowFader* hudFade) {
    active = 0;
    fader.HideNow();
    if (hudFade) {
        // HubTextWindow::Start can leave this shared fade at 5 s, so the 2 s is put back before
        // hiding.
        hudFade->duration = 2.0f;
        hudFade->HideNow();
    }
}

void ChapterTextWindow::DrawCard(f32 alpha, s32) const {
    if (!pictureMaterial) return;
    // Clamped so that the alpha byte stays within 0 to 128: an alpha of 0.5 gives 64 and the
    // colour 0x40808080, while 3.0 still gives 128.
    const f32 a = alpha > 1.0f ? 1.0f : (alpha > 0.0f ? alpha : 0.0f);
    VxRndrRect2DUV(0.0f, 0.0f, 0.0f, 640.0f, 224.0f, 0.0f, 0.0f, 1.0f, 1.0f, ((u32)(int)(128.0f * a) << 24) | 0x808080u,
                   pictureMaterial);
    // The prompt shows 24 frames of every 32.
    if ((pictureWord & kChapterPictureFrames) >= 24) return;
    const bool lowLeft = (pictureWord & kChapterPictureLowLeft) != 0;
    PromptTextDrawWithShadow(static_cast<const char*>(VxTextGet("XtoContinue")), lowLeft ? -0.65f : -0.18f,
                             lowLeft ? -0.7f : -0.66f, 0.0f, 0.55f, 0.55f, 1, 2, 128, 128, 128, lowLeft ? 0.75f : 0.9f,
                             1, nullptr, 0, 128);
}

SubMissionCompleteWindow::SubMissionCompleteWindow()
    : HudScreenWindow(kHudNoDescriptor, "SubMissionCompleteTitle", "HUBTEXTWHITE", 1.0f, kFaderFont) {
    // The title starts invisible.
    if (fader.style) {
        HudSetAlphaByte(&fader.style->fontColour, 0.0f);
        fader.style->backgroundColour = 0;
    }
}

LevelCompleteWindow::LevelCompleteWindow() : HUDWindow(17) {}

void LevelCompleteWindow::Reset() {
    words[0] = words[1] = 0;
    bytes[0] = bytes[1] = 0;
    started = 1;
    // Unlike ChapterTextWindow::Reset, which clears the active byte, this leaves the screen active
    // at step 0.
    active = 1;
    step = 0;
    timer = 0.0f;
    scoreShown = 0;
}


