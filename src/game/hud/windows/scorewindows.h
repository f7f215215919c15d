#pragma once
// The GABI score display and the response meter (slots 2 and 5).
//
// The score shows the play state's shown score as a positive number while
// its sign suits the player's side (0 otherwise), with a trend read every
// half second that blinks one of two trend styles. The response meter eases
// towards the GABI meter (0 to 100 as 0 to 1) and splits it into five
// blocks; the block of the current level pulses, the others settle, and a
// needle runs between the block edges. When the level changes, the
// responder window of the new level (police, military or the agency, as
// the level record names them) takes over once the old one is gone.
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiStyle;

constexpr int kGabiScoreTextSize = 16;
constexpr f32 kGabiTrendSeconds = 0.5f;
constexpr f32 kGabiBlinkCycle = 0.6f;
constexpr f32 kGabiBoxWidth = 38.0f;
constexpr f32 kGabiBoxHeight = 60.0f;

class GabiScoreWindow : public HUDWindow {
public:
    GabiScoreWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The level's start: no last value, no trend, the box at its rest size.
    void ResetTrend();
    void ClearText();

    s32 value = 0;
    GuiWindow* window = nullptr;
    char text[kGabiScoreTextSize] = {};
    s32 length = 0;
    u8 hasLast = 0;
    s32 last = 0;
    f32 trendTimer = 0.0f;
    s32 trend = 0;
    f32 box[2] = {kGabiBoxWidth, kGabiBoxHeight};
    // The two trend styles (rising, falling), bound with the HUD sprites;
    // each blinks with its phase, and its alpha is kept here for the queries.
    GuiStyle* trendStyles[2] = {};
    f32 blinkPhase[2] = {kGabiBlinkCycle, kGabiBlinkCycle};
    f32 blinkAlpha[2] = {1.0f, 1.0f};

private:
    void Blink(int i, bool blinking);
};

constexpr int kResponseBlocks = 5;
constexpr f32 kResponseBlockUnit = 40.0f;
constexpr f32 kResponsePulseCycle = 0.5f;
constexpr f32 kResponseNeedleMargin = 0.0f;
constexpr f32 kResponseNeedleMax = 200.0f;
constexpr int kResponders = 3;  // police, military, the agency

struct ResponseBlock {
    f32 width;
    f32 alpha;
    f32 phase;
    u8 pulsing;
    u8 settling;
};

class ResponseMeterWindow : public HUDWindow {
public:
    ResponseMeterWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    // The left edge of block i (0..5).
    f32 Edge(int i) const;

    f32 value = 0.5f;
    s32 level = 0;
    s32 shownLevel = 0;
    GuiWindow* meter = nullptr;
    GuiWindow* responders[kResponders] = {};
    GuiWindow* current = nullptr;
    u8 switchPending = 0;
    ResponseBlock blocks[kResponseBlocks] = {};
    f32 fraction = 0.0f;
    f32 needle = 0.0f;
    // The response-level text style (query GetResponseStyle): the style of
    // the current responder's kind.
    GuiStyle* responseStyle = nullptr;
};

// The responder kind of a response level (1..4) of the current level
// record: 0 police, 1 military, 2 the agency (0 without a record).
s32 HudResponderKind(s32 level);
