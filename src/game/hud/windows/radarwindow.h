#pragma once
// The radar window (slot 0) as far as the HUD's panels drive it: its
// binding to the GUI window "radar", its mode and hide words, the
// interference that covers the radar while it is jammed, and the zoom that
// widens the radar's range with the player's speed. The radar's own items
// and map are drawn by the radar itself.
//
// Interference rises by half the frame time a second while play flag 0x2000
// forces it or the radar's mode byte is set with the hide word clear, and
// falls the same way otherwise; while above 0 the sixteen cells of a 4 by 4
// grid take new noise values 0 to 7 each step, each drawn from one cell of
// the interference texture's 4 by 2 grid.
#include "game/hud/base/hudwindow.h"

class GuiWindow;
class GuiIcon;

constexpr int kInterferenceCells = 16;
constexpr u32 PLAY_FLAG_RADAR_JAMMED = 0x2000;
constexpr f32 kRadarZoomMax = 1.2f;
constexpr f32 kRadarZoomMin = 0.95f;
constexpr f32 kRadarRangeUnit = 240.0f;

class RadarWindow : public HUDWindow {
public:
    RadarWindow();
    void Process(int argument) override;
    void Update(int show, u8 hudOff) override;
    void InterferenceStep(f32 dt);
    void ZoomStep();
    // The interference over the radar element, unless effects are off.
    void DrawInterference(u8 effectsOff) const;

    GuiWindow* window = nullptr;
    f32 vector[4] = {-2.5f, 0.0f, 0.0f, 1.0f};
    u8 mode = 0;
    u32 hide = 0;
    u32 word = 0;
    // Interference.
    GuiIcon* interference = nullptr;
    f32 interferenceSize[2] = {128.0f, 64.0f};
    f32 amount = 0.0f;
    u8 cells[kInterferenceCells] = {};
    u8 cellsSeeded = 0;
    // Speed zoom and the range it gives the radar.
    f32 zoom = kRadarZoomMax;
    f32 range = kRadarRangeUnit;
};
