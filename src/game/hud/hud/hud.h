#pragma once
// The HUD: the one object that owns the HUD's windows, its state word, its
// layout and the fade window of the hub and chapter texts, and the entry
// points through which game code puts things on the HUD.
//
// How game code reaches the HUD:
// - Folders above the HUD (fx, missions, frontend, ai, editors) include
//   this header (game/hud/hud/hud.h) and call the one object, g_hud:
//       g_hud.ShowTimer(90.0f, 0, 1);          // a 90 s count-down in m:ss:hh
//       g_hud.SetFlag(HUD_BIT_RETICLE, 1);     // the bits of base/hudbits.h
//       g_hud.ShowMissionItem(3);              // then SetMissionItemCount (n)
//   and beside it the message lines and the fade:
//       ShowHUDMsg("Reach the tower", 1.0f);   // game/hud/hud/hudmessages.h
//       g_screenFade.FadeOut(1.0f);            // game/hud/hud/screenfade.h
// - The shell and the folders below the HUD (world, vehicles, creatures)
//   cannot include it; they call the Hud... wrappers of
//   game/shell/hudhooks.h, which do nothing while the HUD is absent:
//       HudShowMsg(text, 1.0f);  HudFadeOut(1.0f);  HudFadeIn(4.0f);
//       HudFadedOut();  HudSetGauge(fraction);  HudSetWeaponSlot(slot);
//       HudShowSpeedometer(inVehicle, atOnce);  HudShowMissionFailed(0, true);
//       HudSetFlag(bits, on);  HudTestFlag(bits);
//   An entry point they need that has no wrapper yet gets one there, with
//   its entry in the HUD's table filled by game/hud/hudinstall.cpp.
// Nothing opens a HUD GUI window itself: an entry point sets the fields of
// one HUD window and its bit in the requested word, and the window shows
// itself at the next HUD::Update. All of it runs on the main thread.
//
// The object lives for the whole run. HUD::Init builds the window list once
// at the global initialisation, after the global GUI file is loaded: every
// window binds its GUI window, style and icon by name then, and a name the
// GUI files lack leaves a null binding that its window tolerates. The state
// word and the frame steps are in hud.cpp; the entry points in hudentry.cpp.
#include "game/hud/base/hudbits.h"
#include "game/hud/windows/hudmap.h"
#include "game/shell/hudhooks.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class HUDWindowList;
class GuiWindowFader;

// The handles of the things scene's HUD objects, in this order.
enum HudSceneObject : int {
    HUD_OBJECT_BACKGROUND = 0,
    HUD_OBJECT_FADE_UP,
    HUD_OBJECT_LUMARI_TOP,
    HUD_OBJECT_LUMARI_RIGHT,
    HUD_OBJECT_LUMARI_BOTTOM,
    HUD_OBJECT_LUMARI_LEFT,
    HUD_OBJECT_MORVAI_TOP,
    HUD_OBJECT_MORVAI_RIGHT,
    HUD_OBJECT_MORVAI_BOTTOM,
    HUD_OBJECT_MORVAI_LEFT,
    HUD_OBJECT_LOAD_SCREEN,
    HUD_OBJECT_BORDER,
    HUD_OBJECT_LUMARI_ICON,
    HUD_OBJECT_MORVAI_ICON,
    HUD_OBJECTS,
};

// The four consecutive kind hashes of an offered sub-mission.
constexpr u32 kHudOfferKindFirst = 0x7fb046c9;
constexpr int kHudOfferKinds = 4;
constexpr f32 kHudAllyPanelStep = 70.0f;
constexpr int kHudLevelScoreTextSize = 16;

class HUD {
public:
    // ---- the object, its state word and its frame (hud.cpp) ----
    void Init();
    void FindSceneObjects();
    void SetAspectLayout();
    // Bits of the requested word; a mask with bit 31 covers the upper half.
    void SetFlag(s32 mask, u8 on);
    bool TestFlag(s32 mask) const;
    // requested = (requested AND 0x400) OR mask (the level modules).
    void ReplaceFlags(s32 mask);
    // The default set, bit 0x400 kept.
    void ResetFlags();
    void ResetForLevel();
    void Update();
    void UpdateGauge();
    void Draw();
    // Whether the pause set would be applied this frame.
    bool PauseSetConsidered() const;

    // ---- the entry points for game code (hudentry.cpp) ----
    // Sub-missions and offers.
    void SetOfferKind(u32 kindHash);
    void EndSubMissionOffer();
    void ShowSubMissionCounter(u8 on, u8 hold);
    s32 SubMissionCompleteStep() const;
    // Timer, ammo, gauge, radar.
    void ShowTimer(f32 seconds, u8 countUp, u8 showHundredths);
    void AddTimerTime(f32 seconds);
    void SetWeaponSlot(s32 slot);
    void SetWeaponFlag(s32 flag);
    void SetGauge(f32 value);
    void SetRadar(u8 mode);
    void ResetRadar();
    // Text screens.
    bool ShowLevelZoneText(u8 on);
    void ShowHubText(u8 on, s32 step);
    bool IsHubTextActive() const;
    s32 HubTextStep() const;
    s32 ChapterTextStep() const;
    s32 ChapterCompleteStep() const;
    s32 MissionFailedStep() const;
    s32 LevelCompleteStep() const;
    void ShowChapterText(u8 on);
    void ShowChapterComplete(u8 on);
    void ShowSubMissionComplete(u8 on);
    void ShowLevelComplete(u8 on);
    void ShowMissionFailed(s32 reason, u8 on);
    void TakeDownLevelZoneText();
    // Speech.
    void ShowSpeechHead(s32 character, const void* text, s32 unused, f32 resumeTime);
    // Ally health and mission panels.
    void ShowAllyHealth(s32 character, s32 panel);
    void SetAllyHealth(f32 health, s32 panel);
    void HitAllyHealth(s32 panel);
    s32 AllyHealthCharacter(s32 panel) const;
    u8 AllyHealthVisible(s32 panel) const;
    f32 AllyHealthValue(s32 panel) const;
    f32 AllyHealthFlash(s32 panel) const;
    void SetDestructionPercent(f32 percent);
    void PopDestructionMeter();
    void ShowDestructionMeter(u8 on);
    void ShowMissionItem(s32 kind);
    void SetMissionItemMax(s32 max);
    void SetMissionItemCount(s32 count);
    void ShowSpeedometer(u8 on, u8 atOnce);
    void SetIndicatorTarget(const VuVec& position);
    // Reticle and target hint.
    void SetReticleHint(u8 on);
    s32 ReticleMode() const;
    VuVec* TargetHintPosition(VuVec* out);
    // The screen point of a world position through the active camera.
    VuVec* ProjectToScreen(VuVec* out, const VuVec& world) const;
    // The pause screen: open on a page (1 missions, 2 the sub-mission
    // offer, 3 the replay offer, else options) or closed; the replay offer.
    void SetPause(u8 pause, s32 page);
    void OfferReplay();
    // Other.
    s32 CurrentObjectiveIndex(char* out, int size);
    s32 PauseStateWord() const;
    // The radar's background piece and its map in the radar box, or, while
    // no map is up, the map's tile extents put back (DrawRadarMap).
    void DrawRadarBackground(const HudRadarBox& box) const;
    // The chapter's picture card (the loading frames and the render step).
    void DrawChapterTextCard(f32 alpha, s32 unused) const;
    // The level-complete and chapter screens' score texts.
    void LevelScoreZero();
    void LevelScoreStore();
    void OfferScoreStore();

    // ---- fields ----
    s32 offerKind = 0;
    f32 missionItemOffset = 0.0f;
    u8 speech = 0;
    u8 hudOff = 0;
    u8 zoneText = 0;
    u8 screenClosed = 1;
    HUDWindowList* windowList = nullptr;
    f32 gaugeValue = 1.0f;
    // Written by the Vehicles draw slot while the player drives.
    HudVehicleHeading vehicleHeading{};
    class GuiFont* defaultFont = nullptr;  // the GUI font "default"
    GuiWindowFader* fadeWindow = nullptr;
    u8 active = 0;
    f32 pieceDepth = 0.65f;
    f32 scale = 1.0f;
    f32 scales[3] = {1.0f, 1.0f, 1.0f};
    u8 offer = 0;
    u8 screen = 0;
    u8 levelDone = 0;
    u8 storyFactionA = 0;
    u8 storyAllFinished = 0;
    u8 scoreSide = 0;
    u8 pause = 0;
    u8 effectsOff = 0;
    u8 levelEnd = 0;
    u8 secondSet = 0;
    u8 mapTileJobBusy = 0;
    u8 rewardDisplay[3] = {};
    u8 debugOutline = 0;  // draws a cycling outline round the 2D screen
    u32 debugColour = 0;
    VxHSpecial objects[HUD_OBJECTS] = {};
    // The default HUD style (query GetHUDStyle) and the level's GABI score
    // text (query GetLevelGABIScoreText).
    class GuiStyle* hudStyle = nullptr;
    char levelScoreText[kHudLevelScoreTextSize] = {};

    // The requested and applied words (0 before Init).
    u64 Requested() const;
    u64 Applied() const;
    void SetRequested(u64 word);
};

extern HUD g_hud;

// Whether the level counts as finished: progress byte 1 for a level whose
// name holds "Boss" or "Hexamar", 4 for any other.
bool HudLevelFinished(const char* name, s32 progress);
