#pragma once
// The HUD's window list: one window a slot, the applied and the requested
// state words, and the draw scale. Build makes every window once (from the
// memory of the global initialisation, never freed) and binds it by name;
// a window whose memory was refused stays null and its slot does nothing.
// Update tells each window whether its bit is applied, ProcessShown and
// ProcessFixed run their per-frame work, Draw their own drawing: each in
// the fixed order below, so that the windows step in a stable sequence.
#include "game/hud/base/hudbits.h"
#include "vx2api/vxcore/vxtypes.h"

class HUDWindow;
class RadarWindow;
class PlayerHealthWindow;
class GabiScoreWindow;
class MissionTimerWindow;
class SpeechHeadWindow;
class ResponseMeterWindow;
class AmmoCountWindow;
class PauseWindow;
class MissionPanelWindow;
class FactionHeadsWindow;
class DialogWindow;
class SpeedometerWindow;
class AllyHealthWindow;
class GaugeWindow;
class HubTextWindow;
class ChapterCompleteWindow;
class MissionFailedWindow;
class LevelCompleteWindow;
class ScreenBorderWindow;
class ChapterTextWindow;
class MissionItemPanelWindow;
class ReticleWindow;
class ComboCounterWindow;
class LevelZoneTextWindow;
class RewardHeadsWindow;
class DestructionMeterWindow;
class OnScreenIndicatorWindow;
class SubMissionCounterWindow;
class SubMissionScreenWindow;
class SubMissionCompleteWindow;
struct VxHSpecial;

class HUDWindowList {
public:
    // heads: the HUD's eight head handles; border: its border handle.
    void Build(const VxHSpecial* heads, const VxHSpecial* border);
    // Operation 2 of every window (not while the level is being left).
    void Update(u8 hudOff, u8 speech, u8 editorActive);
    void ProcessShown();
    void ProcessFixed(u8 active);
    // mapActive: the radar's own draw runs only while its map is active.
    void Draw(u8 active, u8 mapActive);

    HUDWindow* windows[HUD_SLOTS] = {};
    u64 applied = 0;
    u64 requested = 0;
    f32 drawScale = 1.0f;

    RadarWindow* Radar() const;
    PlayerHealthWindow* PlayerHealth() const;
    GabiScoreWindow* GabiScore() const;
    MissionTimerWindow* Timer() const;
    SpeechHeadWindow* SpeechHead() const;
    ResponseMeterWindow* ResponseMeter() const;
    AmmoCountWindow* Ammo() const;
    PauseWindow* Pause() const;
    MissionPanelWindow* MissionPanel() const;
    FactionHeadsWindow* FactionHeads() const;
    DialogWindow* Dialog() const;
    SpeedometerWindow* Speedometer() const;
    AllyHealthWindow* Ally(int panel) const;  // panel 1 or 2, else null
    GaugeWindow* Gauge() const;
    HubTextWindow* HubText() const;
    ChapterCompleteWindow* ChapterComplete() const;
    MissionFailedWindow* MissionFailed() const;
    LevelCompleteWindow* LevelComplete() const;
    ScreenBorderWindow* ScreenBorder() const;
    ChapterTextWindow* ChapterText() const;
    MissionItemPanelWindow* MissionItem() const;
    ReticleWindow* Reticle() const;
    ComboCounterWindow* Combo() const;
    LevelZoneTextWindow* LevelZoneText() const;
    RewardHeadsWindow* RewardHeads() const;
    DestructionMeterWindow* Destruction() const;
    OnScreenIndicatorWindow* Indicator() const;
    SubMissionCounterWindow* SubMissionCounter() const;
    SubMissionScreenWindow* SubMissionScreen() const;
    SubMissionCompleteWindow* SubMissionComplete() const;
};
