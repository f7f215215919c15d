// The GABI score display and the response meter (see scorewindows.h).
#include "game/hud/windows/scorewindows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/hud/base/hudview.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelrecord.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guiwindow.h"

namespace {

// Turns the play state's score and GABI value into what two HUD windows show. Each Process works
// out text, eased sizes, alphas or the needle from the global game state, while Update makes the
// windows follow their visibility. The meter's Update also swaps the responder window when the
// level left by its Process changes, which takes at least two calls: one closes the old window, a
// later one opens the new. The window and style tables share the responder kind as their index.
const char* const kResponderWindows[kResponders] = {"police", "Military", "ward9"};
const char* const kResponderStyles[kResponders] = {"lumari_blue", "lumari_amber", "lumari_red"};

f32 Clamp(f32 v, f32 lo, f32 hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// ---- the GABI score ------------------------------------------------------------------------

GabiScoreWindow::GabiScoreWindow() : HUDWindow(kHudNoDescriptor) { window = HudFindWindow("GABI_SCORE_DISPLAY"); }

void GabiScoreWindow::ResetTrend() {
    // With no last value the next Process takes its own as the baseline, so no false trend shows.
    hasLast = 0;
    trendTimer = 0.0f;
    trend = 0;
    box[0] = kGabiBoxWidth;
    box[1] = kGabiBoxHeight;
}

void GabiScoreWindow::ClearText() {
    text[0] = 0;
    length = 0;
}

void GabiScoreWindow::Blink(int i, bool blinking) {
    f32& phase = blinkPhase[i];
    if (blinking) {
        // From rest at 0.6 the first step wraps to just above 0, where alpha is also near full, so
        // a blink starts without a jump.
        phase += GameFrameTime;
        while (phase >= kGabiBlinkCycle) phase -= kGabiBlinkCycle;
    } else if (phase < kGabiBlinkCycle) {
        // Settling runs the phase out to the cycle's end, where the alpha is full.
        phase += GameFrameTime;
        if (phase > kGabiBlinkCycle) phase = kGabiBlinkCycle;
    }
    const f32 half = kGabiBlinkCycle * 0.5f;
    // Full at phase 0, gone at 0.3 and full again at 0.6; phase 0.15 gives 0.5.
    blinkAlpha[i] = phase < half ? 1.0f - phase / half : (phase - half) / half;
    if (trendStyles[i]) HudSetAlphaByte(&trendStyles[i]->fontColour, blinkAlpha[i]);
}

void GabiScoreWindow::Process(int) {
    s32 shown = g_gameState.ShownScore();
    // Faction A scores upwards, the other side downwards: -250 shows as 250 for the latter and as
    // 0 for faction A.
    if (HudFactionA() ? shown < 0 : shown > 0) shown = 0;
    value = std::abs(shown);
    length = std::snprintf(text, sizeof text, "%d", value);
    if (!hasLast) {
        last = value;
        hasLast = 1;
    }
    trendTimer += GameFrameTime;
    if (trendTimer >= kGabiTrendSeconds) {
        // Subtracting keeps the remainder, so late frames do not stretch the interval.
        trendTimer -= kGabiTrendSeconds;
        // Compares amounts without their sign, so 1 means growth for either side.
        trend = value > last ? 1 : (value == last ? 0 : -1);
        last = value;
    }
    // Each digit makes the box narrower and taller: four digits aim for 10 by 88.
    SeekFloat(&box[0], kGabiBoxWidth - 7.0f * (f32)length, SEEK_0_1);
    SeekFloat(&box[1], kGabiBoxHeight + 7.0f * (f32)length, SEEK_0_1);
    Blink(0, trend == 1);
    Blink(1, trend == -1);
}

void GabiScoreWindow::Update(int show, u8 hudOff) { HudFollow(window, show, hudOff); }

// ---- the response meter --------------------------------------------------------------------

s32 HudResponderKind(s32 level) {
    if (!g_currentLevel || level < 1 || level > LEVEL_RESPONSE_LEVELS) return 0;
    const u32 kind = g_currentLevel->responseLevels[level - 1].vehicleKind;
    // An unknown kind falls back to 0, so the result can always index the responder tables.
    return kind < (u32)kResponders ? (s32)kind : 0;
}

ResponseMeterWindow::ResponseMeterWindow() : HUDWindow(kHudNoDescriptor) {
    meter = HudFindWindow("gabi_meter");
    for (int i = 0; i < kResponders; ++i) responders[i] = HudFindWindow(kResponderWindows[i]);
    current = responders[0];
    for (ResponseBlock& b : blocks) b = ResponseBlock{1.0f, 1.0f, 0.0f, 0, 0};
}

f32 ResponseMeterWindow::Edge(int i) const {
    f32 x = 0.0f;
    // With every width at 1, Edge(2) is 80 and Edge(5) is 200.
    for (int j = 0; j < i && j < kResponseBlocks; ++j) x += blocks[j].width * kResponseBlockUnit;
    return x;
}

void ResponseMeterWindow::Process(int) {
    const f32 target = Clamp(g_gameState.gabi.Value() * 0.01f, 0.0f, 1.0f);
    SeekFloat(&value, target, SEEK_0_5);
    // Follows the eased value, not the target: 0.5 gives 2.5, so level 2 and a fraction of 0.5.
    level = (s32)(value * 5.0f);
    if (level < 0) level = 0;
    // A full meter stays in the last block with a fraction of 1, which puts the needle at its
    // right end.
    if (level > kResponseBlocks - 1) level = kResponseBlocks - 1;
    fraction = value * 5.0f - (f32)level;
    for (int i = 0; i < kResponseBlocks; ++i) {
        ResponseBlock& b = blocks[i];
        b.width = 1.0f;
        if (i == level) {
            b.pulsing = 1;
            b.settling = 0;
        } else {
            b.settling = 1;
        }
        if (!b.pulsing) continue;
        b.phase += GameFrameTime;
        while (b.phase >= kResponsePulseCycle) b.phase -= kResponsePulseCycle;
        const f32 half = kResponsePulseCycle * 0.5f;
        if (b.phase < half) {
            // Alpha climbs from 0.4 to 1 in the first half of the cycle and falls back in the
            // second; 0.125 s gives 0.7.
            b.alpha = b.phase / half * 0.6f + 0.4f;
        } else if (b.settling) {
            // A block that lost the level pulses on until it is in the second half, then stops at
            // full alpha.
            b.pulsing = 0;
            b.settling = 0;
            b.alpha = 1.0f;
        } else {
            b.alpha = 1.0f - ((b.phase - half) / half) * 0.6f;
        }
        b.alpha = Clamp(b.alpha, 0.4f, 1.0f);
    }
    // Blends the two edges of the current block: level 2 with fraction 0.5 gives 100, midway
    // between 80 and 120.
    needle = fraction * Edge(level + 1) + (1.0f - fraction) * Edge(level) - kResponseNeedleMargin;
    needle = Clamp(needle, kResponseNeedleMargin, kResponseNeedleMax);
}

void ResponseMeterWindow::Update(int show, u8 hudOff) {
    // The meter itself follows its bit; its responder window changes with
    // the level.
    HudFollow(meter, show, hudOff);
    if (level != shownLevel) {
        HudClose(current, hudOff);
        shownLevel = level;
        switchPending = 1;
        return;
    }
    // While the meter is hidden or the old window reports IsOpening, the switch stays pending and
    // is tried again on the next call.
    if (!show || !switchPending || (current && current->IsOpening())) return;
    // Level 0 has no responder, so the switch ends with nothing opened.
    if (level == 0) {
        switchPending = 0;
        return;
    }
    const s32 kind = HudResponderKind(level);
    current = responders[kind];
    responseStyle = HudFindStyle(kResponderStyles[kind]);
    if (current) current->Open(1);
    switchPending = 0;
}
