// The mission item panel and the destruction meter (see itempanels.h).
#include "game/hud/windows/itempanels.h"

#include <cstdio>

#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudlayout.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"

namespace {

// Draws two HUD panels, a mission item counter and a destruction percentage, through one shared
// routine that lays out box, text and icon from the energy-panel layout. Each window formats its
// text when a value changes and keeps it in a fixed buffer, so drawing formats nothing. The item
// panel is set up for a kind, whose number indexes this icon table, while the meter also runs a
// small state machine that makes it grow and settle.
const char* const kItemIcons[kMissionItemKinds] = {"computer",       "car_icon",         "plane_icon", "drone_icon",
                                                   "commtower_icon", "destruction_icon", "clasp_icon", "truck_icon",
                                                   "retfan_icon",    "commtower_icon"};
constexpr const char* kPanelTextStyle = "RETICULE_TEXT";
constexpr f32 kPanelTextSize16 = 16.0f;

bool ShowsPercent(s32 kind) { return kind == 5 || kind == 6; }

// The panel's box, text and icon at the energy-panel placement.
void DrawPanel(f32 hintX, f32 hintY, GuiStyle* style, const char* text, const GuiIcon* icon, f32 scale) {
    if (!g_guiManager) return;
    // Entries 0 and 1 offset the panel from the hint point, 2 is the text's indent, 3 the box
    // width, and 4 both the box height and the icon's side.
    const f32* p = g_hudLayout.energyPanel;
    const HudPanelStyles& panel = HudPanelStylesGet();
    const f32 x = hintX + p[0], y = hintY + p[1];
    HudDrawQuad(x, y, p[3] * scale, p[4] * scale, HudStyleColour(panel.box));
    // Only the indent follows the scale; the letters stay at size 16. Without a style the box and
    // icon are still drawn.
    if (style) HudDrawText(x + p[2] * scale, y, text, style, kPanelTextSize16, style->fontColour);
    HudDrawIcon(icon, x, y, p[4] * scale, p[4] * scale, HudStyleColour(panel.icon));
}

}  // namespace

// ---- the mission item panel ------------------------------------------------------------

MissionItemPanelWindow::MissionItemPanelWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("MissionItemPanel");
    style = HudFindStyle(kPanelTextStyle);
}

void MissionItemPanelWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

// Leaves the maximum as it was, so SetMax(5) before Setup(0) gives "0/5". The kind is stored
// before WriteText, which chooses the format by it.
bool MissionItemPanelWindow::Setup(s32 k) {
    if (k < 0 || k >= kMissionItemKinds) return false;
    kind = k;
    icon = HudFindIcon(kItemIcons[k]);
    count = 0;
    percentage = 0.0f;
    WriteText();
    return true;
}

// Does not rewrite the text; the new maximum shows after the next SetCount or WriteText.
void MissionItemPanelWindow::SetMax(s32 max) { maximum = max; }

void MissionItemPanelWindow::SetCount(s32 n) {
    count = n;
    WriteCountText();
}

void MissionItemPanelWindow::WriteText() {
    // The percentage is cut to a whole number, not rounded: 7.9 gives "07%".
    if (ShowsPercent(kind))
        std::snprintf(text, sizeof text, "%02d%%", (int)percentage);
    else
        WriteCountText();
}

// The longest text, two numbers of 11 characters and the slash, is 23 characters and just fits the
// 24-byte buffer with its terminator.
void MissionItemPanelWindow::WriteCountText() {
    if (maximum == kMissionItemNoMax)
        std::snprintf(text, sizeof text, "%d", count);
    else
        std::snprintf(text, sizeof text, "%d/%d", count, maximum);
}

void MissionItemPanelWindow::Draw(GuiWindow* element, f32 hintX, f32 hintY) {
    if (element) DrawPanel(hintX, hintY, style, text, icon, scales[0]);
}

// ---- the destruction meter -------------------------------------------------------------

DestructionMeterWindow::DestructionMeterWindow() : HUDWindow(kHudNoDescriptor) {
    window = HudFindWindow("DestructionMeter");
    style = HudFindStyle(kPanelTextStyle);
}

void DestructionMeterWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

// Starts in the hold state with scale and target both 1, so the meter rests at normal size until
// Pop.
void DestructionMeterWindow::Reset() {
    icon = HudFindIcon("destruction_icon");
    value = 0.0f;
    scale = scaleTarget = 1.0f;
    state = DESTRUCTION_HOLD;
    SetPercent(0.0f);
}

void DestructionMeterWindow::SetPercent(f32 percent) {
    value = percent;
    // Two decimals are always written: 7.5 gives "7.50%".
    std::snprintf(text, sizeof text, "%02.2f%%", (double)percent);
}

void DestructionMeterWindow::Process(int) {
    const f32 dt = GameFrameTime;
    switch (state) {
    case DESTRUCTION_INIT:
        fade = 0.0f;
        hold = 0.0f;
        state = DESTRUCTION_FADE_IN;
        break;
    case DESTRUCTION_FADE_IN:
        fade += kDestructionFadeRate * dt;
        // Pop does not reset the fade, so once it has reached 1 a later Pop passes through this
        // state in a single call and the growth starts on the next.
        if (fade >= 1.0f) {
            fade = 1.0f;
            state = DESTRUCTION_HOLD;
            hold = 1.0f;
            scaleTarget = kDestructionPopScale;
        }
        break;
    case DESTRUCTION_HOLD:
        // The scale seeks 1.9 while the one-second hold runs, then 1. The state stays here
        // afterwards, which lets the panel finish shrinking.
        SeekFloat(&scale, scaleTarget, SEEK_0_5);
        if (scale < 0.0f) scale = 0.0f;
        if (scale > kDestructionPopScale) scale = kDestructionPopScale;
        hold -= dt;
        if (hold <= 0.0f) {
            hold = 0.0f;
            scaleTarget = 1.0f;
        }
        break;
    case DESTRUCTION_FADE_OUT:
        fade -= kDestructionFadeRate * dt;
        if (fade <= 0.0f) {
            fade = 0.0f;
            state = DESTRUCTION_IDLE;
        }
        break;
    default:
        break;
    }
}

void DestructionMeterWindow::Draw(GuiWindow* element, f32 hintX, f32 hintY) {
    // The element only gates the drawing; the position comes from the hint point.
    if (element) DrawPanel(hintX, hintY, style, text, icon, scale);
}
