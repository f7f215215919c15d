// The HUD object: its state word, its frame steps and its layout.
//
// Once a frame HUD::Update copies the requested word into the applied one
// and tells every window whether its bit is applied. While the game is
// paused in a level (and no offer, in-game screen, menu or quitting step
// holds the frame otherwise) the applied word is the fixed pause set
// instead: the pause window, the faction heads and the screen border, and
// so the rest of the HUD goes away; with a level exit pending the requested
// word stays in force. HUD::Draw draws what the windows draw themselves
// (3D pieces in front of a fixed HUD camera); their GUI windows are drawn
// by the GUI. Main thread only.
#include "game/hud/hud/hud.h"

#include <new>

#include "game/hud/base/guiwindowfader.h"
#include "game/hud/base/huddescriptor.h"
#include "game/hud/base/huddraw.h"
#include "game/hud/base/hudlayout.h"
#include "game/hud/base/hudpiece.h"
#include "game/hud/base/hudview.h"
#include "game/hud/base/hudwindow.h"
#include "game/hud/hud/hudwindowlist.h"
#include "game/hud/windows/drawpieces.h"
#include "game/hud/windows/pieces.h"
#include "game/hud/windows/radarwindow.h"
#include "game/hud/windows/rewardheads.h"
#include "game/hud/windows/scorewindows.h"
#include "game/hud/windows/screenwindows.h"
#include "game/hud/windows/simplewindows.h"
#include "game/shell/controllerscreen.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/prompttext.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vxcore/vxstr.h"

HUD g_hud;

namespace {

const char* const kSceneObjectNames[HUD_OBJECTS] = {
    "HUD_background",  "blackScreenFadeUp", "LUMARI_headTop", "LUMARI_headRight", "LUMARI_headBot",
    "LUMARI_headLeft", "MORVAI_headTop",    "MORVAI_headRight", "MORVAI_headBot", "MORVAI_headLeft",
    "HUD_loadScreen",  "screenBorder",      "lumrBot_ICON",   "morva_ICON",
};

constexpr u32 DEBUG_QUITTING = 0x400000;
constexpr u32 PLAY_FLAG_SCREEN_ASPECT = 0x18;
constexpr u32 PLAY_SCREEN_WIDE = 0x8;
constexpr f32 kGaugeRefillRate = 0.05f;
constexpr f32 kHudAmbient = 0.7f;
constexpr f32 kHudCameraAspect = 0.75f;
constexpr const char* kPoliceStyle = "lumari_blue";

bool Wide() { return (g_gameState.flags & PLAY_FLAG_SCREEN_ASPECT) == PLAY_SCREEN_WIDE; }

}  // namespace

bool HudLevelFinished(const char* name, s32 progress) {
    const bool single = name && (VxStrIStr(name, "Boss") || VxStrIStr(name, "Hexamar"));
    return progress == (single ? 1 : 4);
}

u64 HUD::Requested() const { return windowList ? windowList->requested : 0; }
u64 HUD::Applied() const { return windowList ? windowList->applied : 0; }
void HUD::SetRequested(u64 word) {
    if (windowList) windowList->requested = word;
}

void HUD::DrawRadarBackground(const HudRadarBox& box) const {
    HudMap& map = g_hudMap;
    if (!map.initialised || !Map::IsReady()) {
        map.extentX = kMapTileExtent;
        map.extentZ = -kMapTileExtent;
        return;
    }
    const HUDWindow* radar = windowList ? windowList->windows[HUD_SLOT_RADAR] : nullptr;
    const VxHSpecial& piece = objects[HUD_OBJECT_BACKGROUND];
    if (radar && radar->descriptor && VxSpecialExists(&piece)) {
        VuMtx m;
        HUDPieceDraw(radar->descriptor->current, 0.0f, 0.0f, &m, 0.0f, nullptr);
        VxSpecialDraw(&piece, &m);
    }
    map.extentX = kMapTileExtent;
    map.extentZ = -kMapTileExtent;
    // Square on the screen: the radius along x, y scaled to the box.
    const f32 r = box.width * 0.5f;
    const f32 aspect = box.width > 0.0f ? box.height / box.width : 1.0f;
    Map::Draw(nullptr, r, box.left, box.top, aspect, map.zoom > 0.0f ? map.zoom : 1.0f, box.alpha);
}

// ---- start-up -----------------------------------------------------------------------------

void HUD::FindSceneObjects() {
    for (int i = 0; i < HUD_OBJECTS; ++i) {
        objects[i] = VxHSpecial{};
        if (g_thingsScene && !VxSpecialFind(g_thingsScene, &objects[i], kSceneObjectNames[i])) objects[i] = VxHSpecial{};
    }
}

void HUD::SetAspectLayout() {
    const bool wide = Wide();
    const f32 aspect = VxPcGetAspectRatio();
    HudLayoutCompute(&g_hudLayout, wide, aspect > 0.0f ? 1.0f / aspect : 0.75f);
    scale = g_hudLayout.hudScale;
    for (int i = 0; i < 3; ++i) scales[i] = g_hudLayout.further[i];
    pieceDepth = g_hudLayout.pieceDepth;
    if (g_guiManager) g_guiManager->SetWidescreen(wide ? 1 : 0);
}

void HUD::Init() {
    FindSceneObjects();
    SetAspectLayout();
    defaultFont = HudFindFont("default");
    HudPanelStylesReset();
    HudDescriptorsReset();
    HudFrameTimesReset();

    if (void* memory = LevelHeapAlloc((u32)sizeof(GuiWindowFader), true)) {
        fadeWindow = new (memory) GuiWindowFader();
        fadeWindow->Bind("FadeScreen", "BLACKFADE", 4.0f, kFaderBackground);
        if (fadeWindow->style) HudSetAlphaByte(&fadeWindow->style->backgroundColour, 0.0f);
    } else {
        fadeWindow = nullptr;
    }
    HUDWindowList* list = nullptr;
    if (void* memory = LevelHeapAlloc((u32)sizeof(HUDWindowList), true)) {
        list = new (memory) HUDWindowList();
        list->Build(&objects[HUD_OBJECT_LUMARI_TOP], &objects[HUD_OBJECT_BORDER]);
        list->requested = list->applied = 0;
    }
    windowList = list;
    g_hudScreenLinks.hudFade = fadeWindow;
    g_hudScreenLinks.pause = &pause;
    g_hudScreenLinks.screen = &screen;
    g_hudScreenLinks.screenClosed = &screenClosed;
    g_hudScreenLinks.levelDone = &levelDone;
    g_hudScreenLinks.requested = list ? &list->requested : nullptr;
    g_hudScreenLinks.offer = &offer;
    g_hudScreenLinks.levelScoreText = levelScoreText;
    g_hudScreenLinks.levelScoreTextSize = (int)sizeof levelScoreText;
    g_hudScreenLinks.scoreStore = [] { g_hud.LevelScoreStore(); };
    g_hudScreenLinks.gabiStore = [] { g_hud.OfferScoreStore(); };
    g_hudScreenLinks.setPause = [](u8 on, s32 page) { g_hud.SetPause(on, page); };
    g_hudScreenLinks.objectiveIndex = [](char* out, int size) { return g_hud.CurrentObjectiveIndex(out, size); };
    active = 1;
    offer = 0;
    secondSet = 1;
    mapTileJobBusy = 0;
    if (windowList && windowList->RewardHeads()) windowList->RewardHeads()->LayoutSlots();
}

// ---- the state word -------------------------------------------------------------------------

void HUD::SetFlag(s32 mask, u8 on) {
    if (!windowList) return;
    if (on)
        windowList->requested |= HudMaskWord((u32)mask);
    else
        windowList->requested &= HudMaskWord(~(u32)mask);
}

bool HUD::TestFlag(s32 mask) const { return (Requested() & HudMaskWord((u32)mask)) != 0; }

void HUD::ReplaceFlags(s32 mask) { SetRequested((Requested() & HUD_BIT_KEPT) | HudMaskWord((u32)mask)); }

void HUD::ResetFlags() { SetRequested((Requested() & HUD_BIT_KEPT) | HUD_DEFAULT_SET); }

void HUD::ResetForLevel() {
    HUDWindowList* l = windowList;
    if (l) {
        if (GabiScoreWindow* w = l->GabiScore()) w->ResetTrend();
        g_comboTexts = HudComboTexts{};
        if (ResponseMeterWindow* w = l->ResponseMeter()) w->value = 0.5f;
        l->requested &= HUD_BIT_KEPT;
        if (HubTextWindow* w = l->HubText()) w->shortByte = 0;
        if (RadarWindow* w = l->Radar()) w->word = 0;
        if (RewardHeadsWindow* w = l->RewardHeads()) {
            w->Reset();
            w->LayoutSlots();
        }
    }
    for (u8& b : rewardDisplay) b = 0;
    screenClosed = 1;
    speech = 0;
    zoneText = 0;
    if (HudPlayer()) hudStyle = HudFindStyle(kPoliceStyle);
    levelEnd = g_currentLevel && HudLevelFinished(g_currentLevel->name, g_currentLevel->objectivesDone) ? 1 : 0;
    g_levelState.debugBits &= ~DEBUG_QUITTING;
}

// ---- the frame ----------------------------------------------------------------------------

void HUD::UpdateGauge() {
    GaugeWindow* gauge = windowList ? windowList->Gauge() : nullptr;
    if (!gauge) return;
    if (HudPlayer() && !HudPlayerInVehicle()) {
        gauge->value += GameFrameTime * kGaugeRefillRate;
        if (gauge->value > 1.0f) gauge->value = 1.0f;
    }
    gaugeValue = gauge->value;
}

bool HUD::PauseSetConsidered() const {
    const LevelState& ls = g_levelState;
    if (ls.debugBits & DEBUG_QUITTING) return true;
    const u32 flags = ls.gameFlags;
    // The level state keeps no unpause countdown, so none holds the pause
    // set back; a scripted camera path does. A game level, not the frontend:
    // the frontend's flag stays set in the levels played from it, so the
    // level itself is asked.
    return LevelStateIsPaused() && !(g_currentLevel && LevelIsFrontEnd(g_currentLevel)) &&
           !(flags & (GAME_FLAG_MENU_PAUSE | GAME_FLAG_MENU_PAUSE_PREV)) && !offer && !screen && !HudCameraPathRunning();
}

void HUD::Update() {
    HudFrameTimesStep();
    UpdateGauge();
    if (active && windowList) {
        HUDWindowList& l = *windowList;
        if (!PauseSetConsidered()) {
            l.applied = l.requested;
            l.ProcessShown();
        } else if (g_levelState.levelExitDelay == 0.0f && !g_levelState.levelExitRequest) {
            l.applied = HUD_PAUSE_SET;
        } else {
            l.applied = l.requested;
        }
        l.ProcessFixed(active);
        const u8 editor = g_guiManager && g_guiManager->editorActive && *g_guiManager->editorActive ? 1 : 0;
        l.Update(hudOff, speech, editor);
    }
    // The frontend's back-out opens its next page once the closing one has
    // closed.
    if (g_shellFrontend.frontEndBackoutStep) g_shellFrontend.frontEndBackoutStep();
    if (hudOff) {
        HudClose(HudFindWindow("HUDMsg"), 1);
        HudClose(HudFindWindow("HUDMsg2"), 1);
    }
}

void HUD::Draw() {
    SetAspectLayout();
    // The HUD camera: a fixed projection at the origin, the menu models'
    // lights, a white specular light along the view and a grey ambient;
    // everything it changes is put back after.
    VxCamera saved;
    VxCameraCopyCurrent(&saved);
    VxCamera camera;
    VxCameraSetDefaults(&camera);
    const f32 aspect = VxPcGetAspectRatio();
    camera.aspect = g_hudLayout.wide && aspect > 0.0f ? 1.0f / aspect : kHudCameraAspect;
    VxCameraSet(&camera);
    f32 promptGlyph = 1.0f, promptPosition = 1.0f;
    PromptTextGetScale(&promptGlyph, &promptPosition);
    if (g_hudLayout.wide) PromptTextSetScale(0.75f, 0.75f);
    VxVec lights[6];
    for (int i = 0; i < 6; ++i) lights[i] = g_menuModelLights[i];
    SetMenuModelLights(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const VxVec ambientSaved = VxRndrLights.currentAmbient;
    const VxVec ambient{kHudAmbient, kHudAmbient, kHudAmbient};
    VxRndrSetAmbientColour(&ambient);
    const VxSpecularLight specularSaved = VxRndrLights.specular;
    const VxVec specularDirection{0.0f, 0.0f, -1.0f};
    const VxVec4 white{1.0f, 1.0f, 1.0f, 1.0f};
    VxRndrSetSpecularLight(&specularDirection, &white);

    if (active && windowList) windowList->Draw(active, 0);

    VxRndrSetAmbientColour(&ambientSaved);
    VxRndrLights.specular = specularSaved;
    SetMenuModelLights(&lights[0], &lights[1], &lights[2], &lights[3], &lights[4], &lights[5]);
    PromptTextSetScale(promptGlyph, promptPosition);
    VxCameraSet(&saved);
    if (debugOutline) {
        debugColour += 0x010305;
        VxRndrRectOutline2DFixed(0, 0, 10240, 3584, debugColour | 0x80000000u, nullptr);
    }
}
