// gameframe: one frame of play.
//
// The level loop calls GameFrame until the level may be left. The frame
// opens with the engine's frame begin, pumps the window's messages, checks
// the device and runs FrameProcess: the camera cache, timers, input, the
// HUD, the level state's thing passes (with the physics step when a scene
// manager exists), texture animation, the fade, the GUI and the pause that
// takes effect for the next frame. Rendering follows in fixed stages:
// world, queued models, shadow scenes, post effects, deferred pickup and
// VFX draws, particles, the overlay (HUD, GUI, build stamp, debug menus,
// fade) and the controller screen. The frame counter then advances (24
// bits) and the engine's frame end gives the next frame time.
//
// Right Control + End leaves the game at once, except that a save being
// written is let finish first: the frames go on until it is done.
//
// Main thread only; while a level loads the loading screen runs frames of
// its own and shares only FrameInput with this file.
#include "game/shell/gameframe.h"

#include <cstring>

#include "game/shell/creatureshooks.h"
#include "game/shell/editorshooks.h"
#include "game/shell/framestate.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/hudhooks.h"
#include "game/shell/levelcycle.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "game/shell/thing.h"
#include "pc/pcapi.h"
#include "pc/pcconfig.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxvec.h"

u8 g_inFrame = 0;
ThingContext* g_processContext = nullptr;
u32 g_publishedPad = 0;
f32 g_frameTimeConstant = 1.0f / 60.0f;
ShellCameraCache g_cameraCache = {};

namespace {

constexpr u64 kMenuHudBits = 0x800BC540ull;
constexpr u64 kNoPauseHudBits = 0x8000ull | 0x10000ull | 0x20000ull | 0x80000ull | 0x80000000ull;
constexpr f32 kShaderStepScale = 59.999996f;
constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kShakeAngle = 364.0f;
constexpr u32 kShadowColour = 0x17000000;
constexpr s32 kScreenWidth16 = 10240;
constexpr s32 kScreenHeight16 = 3840;
constexpr s32 kStampX16 = 3200;
constexpr s32 kStampY16 = 200;

// Words of a fog record: the start and end distances, the colour bytes
// (red, green, blue, density 0 to 128) and the newer model's density.
constexpr int kFogStartWord = 0;
constexpr int kFogEndWord = 1;
constexpr int kFogColourWord = 2;
constexpr int kFogDensityWord = 11;
constexpr int kFogBlendWords[] = {kFogStartWord, kFogEndWord, kFogDensityWord};
constexpr f32 kFogMinRange = 0.01f;  // the fog's near distance stays this far below its far one

int g_exitPending = 0;

void QuitToDesktop(int code) {
    (void)code;
    VxPcQuitToDesktop();
}

u32 PausedWord() { return g_levelState.paused; }

bool FadeActive(const ShellFadeState& f) { return ShellFadeActive(f); }

bool SaveWriting() { return g_shellSave.writing && g_shellSave.writing(); }

// Right Control + End: leave now, or once a save being written is done.
void ExitKeys() {
    if (VxInputKeyDown(KEY_END) && VxInputKeyDown(KEY_RCONTROL)) g_exitPending = 1;
    if (g_exitPending && !SaveWriting()) {
        g_exitPending = 0;
        g_shellQuit(0);
    }
}

void ClearPadForFade(VxPad* pad) {
    pad->buttons &= PAD_START | PAD_SELECT;
    pad->pressed &= PAD_START | PAD_SELECT;
    std::memset(pad->sticks, 127, sizeof pad->sticks);
    pad->extra[0] = pad->extra[1] = 127;
    std::memset(pad->pressure, 0, sizeof pad->pressure);
    for (s32& v : pad->stickInts) v = 0;
}

}  // namespace

void (*g_shellQuit)(int code) = QuitToDesktop;

bool FrameMenuState() {
    const LevelState& ls = g_levelState;
    return (g_shellHud.testFlag && g_shellHud.testFlag(kMenuHudBits)) ||
           (g_shellHud.pauseWindow && g_shellHud.pauseWindow()) || (ls.gameFlags & GAME_FLAG_LOADING_INPUT) ||
           g_debugPause || FrontEndActive() || (g_shellController.dialogsActive && g_shellController.dialogsActive()) ||
           (g_shellFrontend.frontEndTransition && g_shellFrontend.frontEndTransition()) ||
           // A save or load menu over a level (the pause screen's quit saves
           // through one) takes the menu controls, whatever form the player is in.
           GameMenuCount() > 0;
}

// The pointer is the game's only while a level plays in the window in front:
// there the mouse turns the camera, and a pointer left free would wander off
// the window. Menus, the pause and a window in the background give it back.
namespace {
void FrameMouseGrab(bool menu) { VxInputGrabMouse(!menu && !g_levelState.paused && VxPcWindowActive()); }
}  // namespace

void GameFrame() {
    LevelState& ls = g_levelState;
    ExitKeys();
    if (g_shellRender.setZoneVisibility)
        g_shellRender.setZoneVisibility(g_debugPause == 0 && g_gameState.activeCamera &&
                                        g_gameState.activeCamera == g_gameState.gameCamera);
    ShellFrameBegin();
    g_inFrame = 1;
    // A quit message ends the program through the PC layer's shut-down.
    if (!VxPcPumpMessages()) {
        g_shellQuit(0);
        return;
    }
    VxPcTestDevice();  // the device check (VxPcPresent)
    if (ls.fogAlphaScale > 0.0f && g_shellFx.rainSetAmount) g_shellFx.rainSetAmount(0.0f);

    FrameProcess();

    if (g_shellRender.shaderSetTimeStep)
        g_shellRender.shaderSetTimeStep(ls.paused && !g_debugPause ? 0.0f : g_frameTimeConstant * kShaderStepScale);
    if (g_gameState.activeCamera && g_shellFx.cameraApply) g_shellFx.cameraApply(g_gameState.activeCamera, g_debugPause);

    RenderStageBegin(1, 2, 1);
    if (g_shellCreature.playerShadowViewUpdate) g_shellCreature.playerShadowViewUpdate();
    RenderWorld(1, 2, 0xB00);
    RenderStageEnd();

    LevelStateDrawQueuedModels();
    LevelStateDrawShadowScenes();

    bool menu = FrameMenuState();
    FrameMouseGrab(menu);
    if (g_shellController.schemeUpdate) g_shellController.schemeUpdate(menu, 0);
    if (g_shellAdvert.frame) g_shellAdvert.frame(GameFrameTime, menu);

    PostEffects(1, 2);

    thing* pickups = ThingFind(QL_PICKUPMANAGER);
    if ((ls.pickupDrawPending && pickups) || ls.vfxDrawPending) {
        RenderStageReset();
        if (ls.pickupDrawPending) {
            if (pickups) pickups->Draw();
            ls.pickupDrawPending = 0;
        }
        if (ls.vfxDrawPending) {
            bool editing = g_shellFx.vfxEditorActive && g_shellFx.vfxEditorActive();
            if (g_shellFx.vfxSequencesDraw) g_shellFx.vfxSequencesDraw(ls.paused && !editing);
            ls.vfxDrawPending = 0;
        }
        RenderStageEnd();
    }

    RenderStageBegin(1, 2, 1);
    if (g_shellFx.particleRenderPass) {
        g_shellFx.particleRenderPass(0, 1);
        g_shellFx.particleRenderPass(0, 0);
    }
    RenderStageEnd();
    if (g_shellFx.particleEffectsPass) g_shellFx.particleEffectsPass();

    DrawOverlay(1, 2);

    bool controllerScreen = g_shellController.screenActive && g_shellController.screenActive();
    bool dialogs = g_shellController.dialogsActive && g_shellController.dialogsActive();
    if (controllerScreen || dialogs) {
        u8 shadows = VxPcConfig.ShadowsEnabled;
        RenderStageBegin(1, 2, 1);
        PcConfig::SetShadowsEnabled(0);
        RenderClear(0xA00, 0, 1.0f);
        if (g_shellController.screenDraw) g_shellController.screenDraw(GameFrameTime);
        RenderStageEnd();
        PcConfig::SetShadowsEnabled(shadows);
    }

    g_gameState.frameCounter = (g_gameState.frameCounter + 1) & FRAME_COUNTER_MASK;
    ShellFrameEnd();
    g_inFrame = 0;
}

void FrameProcess() {
    LevelState& ls = g_levelState;
    if (g_shellRender.cameraGetCache) g_shellRender.cameraGetCache(&g_cameraCache);
    if (g_shellRender.materialSetTimeScale) g_shellRender.materialSetTimeScale(ls.paused ? 0.0f : 1.0f);
    if (g_shellFx.particleSetFrameTime) g_shellFx.particleSetFrameTime(GameFrameTime);
    LevelStateUpdateTimers();
    UpdateSunLight();
    if (ls.resetRequest) {
        LevelStateResetTimers();
        ls.resetRequest = 0;
    }
    FrameInput(0);
    if (g_shellHud.shown && g_shellHud.shown() && g_shellHud.update) g_shellHud.update();
    // The editor key starts the debug pause, which runs the editors menu.
    if (!g_debugPause && !(ls.gameFlags & GAME_FLAG_LOADING) && g_shellEditor.editorKeyPressed &&
        g_shellEditor.editorKeyPressed())
        g_debugPause = 1;
    if (g_debugPause) DebugPauseMenu();
    if (g_shellEditor.modulesUpdate) g_shellEditor.modulesUpdate(GameFrameTime, g_padPointers[0]);
    LevelStateProcess(g_processContext, g_padPointers, (ls.paused || g_debugPause) ? 1u : 0u);
    if (g_shellRender.texAnimSetTriggerMask) g_shellRender.texAnimSetTriggerMask(ls.texAnimMask);
    if (g_shellRender.texAnimSetGroupMask)
        g_shellRender.texAnimSetGroupMask(ls.paused && !g_debugPause ? ls.texAnimPausedMask : ls.texAnimRunMask);
    if (g_shellHud.fadeUpdate) g_shellHud.fadeUpdate();
    if (GuiExists() && g_shellGui.process) g_shellGui.process(FrontEndActive() ? GameFrameTime : GameFrameTimeRaw);
    LevelStateApplyPause();
}

void FrameInput(int block) {
    LevelState& ls = g_levelState;
    GameState& gs = g_gameState;
    if (block)
        ls.gameFlags |= GAME_FLAG_LOADING_INPUT;
    else
        ls.gameFlags &= ~GAME_FLAG_LOADING_INPUT;
    for (VxPad* pad : g_padPointers)
        if (pad) VxPadRead(pad);
    VxPad* pad = g_padPointers[0];
    // The first claim of logical pad 0 fixes the primary player (VxPadClaim).
    if (pad && (pad->pressed & PAD_START)) VxPadSetAssigned(0, 1);
    LevelStateBootStep(pad);
    g_publishedPad = pad ? pad->pressed : 0;

    ShellFadeState fade;
    ShellFadeQuery(&fade);
    if (!block && pad &&
        (fade.hold || fade.level > 0.0f || (fade.level < 0.0f && fade.remaining < 0.25f)))
        ClearPadForFade(pad);

    const f32 dt = GameFrameTime;
    bool pauseAllowed = !(HudExists() && g_shellHud.testFlag && g_shellHud.testFlag(kNoPauseHudBits));
    if (!ls.paused && pauseAllowed) {
        if (gs.pauseCooldown > 0.0f) gs.pauseCooldown -= dt;
    } else if (gs.pauseCooldown <= 0.5f) {
        gs.pauseCooldown = 0.5f;
    }
    if (gs.buttonLockTimer > 0.0f) {
        if (!ls.paused) gs.buttonLockTimer -= dt;
        if (pad) {
            pad->buttons &= ~(PAD_START | PAD_SELECT);
            pad->pressed &= ~(PAD_START | PAD_SELECT);
        }
    }
    if (gs.inputTimer > 0.0f && !ls.paused) gs.inputTimer -= dt;

    if (!pad) return;
    bool start = (pad->pressed & PAD_START) != 0;
    bool select = (pad->pressed & PAD_SELECT) && !(ls.debugBits & DEBUG_SELECT_BUTTON);
    if (!(start || select) || (ls.gameFlags & GAME_FLAG_LOADING) || fade.level != 0.0f || g_debugPause ||
        (gs.flags & PLAY_FLAG_NO_PAUSE))
        return;
    if (!ls.paused && (ls.gameFlags & GAME_FLAG_CYCLE) && ls.startScreen && !FadeActive(fade) &&
        g_shellHud.pauseAllowed && g_shellHud.pauseAllowed() && !block && GuiExists()) {
        if (g_shellHud.setPause) g_shellHud.setPause(1, start ? 0 : 1);
    } else if (ls.paused && g_shellHud.pauseState && g_shellHud.pauseState()) {
        if (g_shellHud.setPause) g_shellHud.setPause(0, 0);
    }
}

void UpdateSunLight() {
    const LevelState& ls = g_levelState;
    VxVec sun;
    if (ls.shadow[0].u) {
        VuMtx m;
        VxMtxSetRotateX(&m, (VxAngle)(ls.shadow[2].f * kDegreesToAngle));
        VxMtxRotateY(&m, (VxAngle)(ls.shadow[1].f * kDegreesToAngle));
        sun = VxVec{-m.m[8], -m.m[9], -m.m[10]};
    } else {
        VxVec d{-2.0f, -6.25f, -5.0f};
        VxVecNormalise(&sun, &d);
    }
    VxVec position{sun.x * 6.25f, sun.y * 6.25f, sun.z * 6.25f};
    if (g_shellRender.setShadowLight) g_shellRender.setShadowLight(&position, kShadowColour, 25.0f, 40.0f);
}

void RenderWorld(int a, int b, u32 clearFlags) {
    (void)a;
    (void)b;
    const LevelState& ls = g_levelState;
    RenderClear(clearFlags, ls.backgroundColour, 1.0f);
    if (g_shellLevel.lightingUpdate) g_shellLevel.lightingUpdate();
    // The fog the last blend made: handed on before the scenes take their
    // copy of the render state, or the change would miss this frame's lists
    // and be forgotten when the frame ends.
    LevelFogUpdate();
    DrawWorldScenes();
    ThingsDrawFx();
    // The full-screen pause page covers the world: its things are not drawn.
    bool pausePage = g_shellHud.pauseWindow && g_shellHud.pauseWindow();
    if (!pausePage && g_shellEditor.worldDraw) g_shellEditor.worldDraw();
    if (!pausePage) ThingsDraw();
    if (g_shellCreature.playerDebugReadouts) g_shellCreature.playerDebugReadouts();
    if (!pausePage) LevelStateDraw2Pass();
    if (g_shellFx.particleFrame) g_shellFx.particleFrame(PausedWord());
    if (g_shellRender.worldEffects) g_shellRender.worldEffects(PausedWord());
    if (GuiExists() && g_shellGui.drawElements) g_shellGui.drawElements();
}

void DrawWorldScenes() {
    const LevelState& ls = g_levelState;
    LevelRecord* record = g_currentLevel;
    if (!record) return;
    for (VxScene* scene : record->scenes) {
        if (!scene) continue;
        if (g_shellRender.sceneUpdate) g_shellRender.sceneUpdate(scene, ls.levelTime);
        if (g_shellRender.visibilityUpdate) g_shellRender.visibilityUpdate(scene);
    }
    VuMtx camera = VxMtxIdentity;
    if (g_shellRender.cameraCopyCurrent) g_shellRender.cameraCopyCurrent(&camera);
    if (ls.frameHeld == 0 && ls.screenFlash > 0.0f) {
        f32 s = ls.screenFlash * kShakeAngle;
        VxMtxPreRotateX(&camera, (VxAngle)((2.0f * VxRandFloat() - 1.0f) * s));
        VxMtxPreRotateY(&camera, (VxAngle)((2.0f * VxRandFloat() - 1.0f) * s));
        VxMtxPreRotateZ(&camera, (VxAngle)((2.0f * VxRandFloat() - 1.0f) * s));
    }
    if (g_shellRender.cameraSetMatrix) g_shellRender.cameraSetMatrix(&camera);
    for (VxScene* scene : record->scenes)
        if (scene && g_shellRender.sceneDraw) g_shellRender.sceneDraw(scene);
    if (record->skySpecial && g_shellRender.specialExists && g_shellRender.specialExists(record->skySpecial)) {
        if (g_shellRender.setDrawMode) g_shellRender.setDrawMode(0);
        if (g_shellRender.specialDraw) g_shellRender.specialDraw(record->skySpecial, &VxMtxIdentity);
        if (g_shellRender.setDrawMode) g_shellRender.setDrawMode(1);
    }
}

void FogZoneBlend() {
    GameState& gs = g_gameState;
    if (gs.fogZoneWord == 0) std::memset(gs.defaultFog, 0, sizeof gs.defaultFog);
    const u32* target = nullptr;
    if (g_debugPause)
        target = g_shellRender.fogEditorRecord ? g_shellRender.fogEditorRecord() : nullptr;
    else
        target = g_shellRender.fogZoneAtCamera ? g_shellRender.fogZoneAtCamera() : nullptr;
    if (!target) target = gs.defaultFog;
    if (g_debugPause) {
        gs.fogBlend = 0.99999f;
        std::memcpy(gs.previousFog, gs.currentFog, sizeof gs.previousFog);
        gs.fogTarget = target;
    } else if (target != gs.fogTarget) {
        gs.fogBlend = 0.0f;
        std::memcpy(gs.previousFog, gs.currentFog, sizeof gs.previousFog);
        gs.fogTarget = target;
    }
    if (gs.fogBlend >= 1.0f) return;
    f32 t = gs.fogBlend, u = 1.0f - t;
    u32 colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        f32 to = (f32)((target[kFogColourWord] >> shift) & 0xFF),
            from = (f32)((gs.previousFog[kFogColourWord] >> shift) & 0xFF);
        colour |= ((u32)(to * t + from * u) & 0xFF) << shift;
    }
    gs.currentFog[kFogColourWord] = colour;
    for (int w : kFogBlendWords) {
        f32 to, from, out;
        std::memcpy(&to, &target[w], 4);
        std::memcpy(&from, &gs.previousFog[w], 4);
        out = to * t + from * u;
        std::memcpy(&gs.currentFog[w], &out, 4);
    }
    gs.fogBlend = t + g_frameTimeConstant;
    // The steps stop short of the target (and the bytes truncate): a blend
    // that is over ends on the target's values.
    if (gs.fogBlend >= 1.0f) {
        gs.currentFog[kFogColourWord] = target[kFogColourWord];
        for (int w : kFogBlendWords) gs.currentFog[w] = target[w];
    }
}

void LevelFogUpdate() {
    LevelState& ls = g_levelState;
    GameState& gs = g_gameState;
    const u32* record = gs.currentFog;
    if (g_debugPause) {
        const u32* edited = g_shellRender.fogEditorRecord ? g_shellRender.fogEditorRecord() : nullptr;
        record = edited ? edited : gs.defaultFog;
    }
    f32 start, end, density;
    std::memcpy(&start, &record[kFogStartWord], 4);
    std::memcpy(&end, &record[kFogEndWord], 4);
    std::memcpy(&density, &record[kFogDensityWord], 4);
    // Red, green, blue and the density byte from the lowest byte up.
    const u32 bytes = record[kFogColourWord];
    const u32 densityByte = bytes >> 24;
    ls.fogColour = (densityByte << 24) | ((bytes & 0xFF) << 16) | (bytes & 0xFF00) | ((bytes >> 16) & 0xFF);
    ls.fogFar = end;
    ls.fogNear = start < end ? start : end - kFogMinRange;
    LevelFogSent next{1, (densityByte > 0 || density > 0.0f) ? 1u : 0u, ls.fogNear, ls.fogFar, bytes, density};
    // Display lists take a fog item only when the fog changed.
    if (!g_shellRender.setFog || std::memcmp(&next, &ls.fogSent, sizeof next) == 0) return;
    ls.fogSent = next;
    g_shellRender.setFog(next.enable, next.nearDistance, next.farDistance, next.colour, next.density);
}

void PostEffects(int a, int b) {
    LevelState& ls = g_levelState;
    GameState& gs = g_gameState;
    FogZoneBlend();
    if (g_shellRender.postProcess) g_shellRender.postProcess(PausedWord());
    bool bloom = ls.bloom[0].u && ls.bloom[4].f > 0.0f && ls.bloom[5].f > 0.0f;
    bool screen = ls.screenEffectOn && ls.screenEffect[0] > 0.0f;
    bool saved = ls.savedEffectOn && ls.savedEffectStrength > 0.0f;
    bool pulse = gs.flyCamera == 0 && gs.screenPulse[0] > 0.0f;
    bool shadows = LevelStateShadowMapsOn() && gs.player;
    bool open = bloom || screen || saved || pulse || shadows;
    if (open) RenderStageBegin(a, b, 1);
    if (g_shellRender.setPreviousMatrix) g_shellRender.setPreviousMatrix(&VxMtxIdentity);
    if (pulse && g_shellRender.screenPulse) g_shellRender.screenPulse(PausedWord(), gs.screenPulse[0]);
    if (ls.playerRedraw) {
        if (open) RenderStageEnd();
        RenderStageBegin(a, b, 1);
        if (gs.player && g_shellCreature.creatureDraw) g_shellCreature.creatureDraw(gs.player, 0x80000000u);
        ls.playerRedraw = 0;
        ls.playerRedrawFlags = 0;
        RenderStageEnd();
        if (open) RenderStageBegin(a, b, 1);
    }
    if (shadows) {
        if (g_shellRender.setShadowWord) g_shellRender.setShadowWord(0, ls.shadow[15].u);
        if (g_shellRender.enableShadowComposite) g_shellRender.enableShadowComposite();
    }
    if (bloom && g_shellRender.setBloom) {
        u32 words[LEVEL_BLOOM_WORDS];
        for (int i = 0; i < LEVEL_BLOOM_WORDS; ++i) words[i] = ls.bloom[i].u;
        g_shellRender.setBloom(PausedWord(), words);
    }
    // Every stage begun here is ended here, the screen pulse's alone too.
    if (open) RenderStageEnd();
}

void DrawOverlay(int a, int b) {
    LevelState& ls = g_levelState;
    RenderStageBegin(a, b, 1);
    ShellMaterial tint = g_overlayMaterials[2];
    if (ls.tint[0] && g_shellRender.rect2D) {
        if (tint && g_shellRender.materialGetFlags) {
            u32 flags = g_shellRender.materialGetFlags(tint);
            if ((flags & 0xF) != (ls.tint[2] & 0xF)) {
                if (g_shellRender.materialSetFlags) g_shellRender.materialSetFlags(tint, (flags & ~0xFu) | (ls.tint[2] & 0xF));
                if (g_shellRender.materialUpdate) g_shellRender.materialUpdate(tint);
            }
        }
        g_shellRender.rect2D(0, 0, kScreenWidth16, kScreenHeight16, ls.tint[1], tint);
    }
    if (ls.overlayOn && g_shellRender.rect2D)
        g_shellRender.rect2D(0, 0, kScreenWidth16, kScreenHeight16, ls.overlayColour, g_overlayMaterials[3]);

    bool hudShown = g_shellHud.shown && g_shellHud.shown();
    if (FrontEndActive() && g_shellFrontend.frontEndGuiOnly && g_shellFrontend.frontEndGuiOnly()) {
        if (GuiExists() && g_shellGui.draw) g_shellGui.draw();
    } else {
        if (hudShown && g_shellHud.draw) g_shellHud.draw();
        if (GuiExists() && g_shellGui.draw && (ls.paused || hudShown)) g_shellGui.draw();
        ThingsDrawDisplay();
        if (g_shellHud.textScreenUp && g_shellHud.textScreenUp() && GameMenuCount() == 0 &&
            !(ls.gameFlags & GAME_FLAG_EXIT_HELD) && g_shellHud.drawTextScreen)
            g_shellHud.drawTextScreen(1.0f, 0);
    }
    // The editor modules (the console) draw over the picture and the HUD.
    if (g_shellEditor.modulesDraw) g_shellEditor.modulesDraw();
    RenderStageEnd();

    ShellFadeState fade;
    ShellFadeQuery(&fade);
    bool prompts = (g_shellFrontend.menuHasPrompt && g_shellFrontend.menuHasPrompt() && !LevelStateMenuInputReady(0)) ||
                   GameMenuInputBlocked();
    if (!(ls.discFrameBudget > 0 || g_debugPause || g_timingsSelection || prompts || FadeActive(fade))) return;

    RenderStageBegin(a, b, 1);
    if (ls.discFrameBudget > 0) {
        ls.discFrameBudget--;
        f32 w = 0.0f, h = 0.0f;
        if (g_shellRender.fontMeasure) g_shellRender.fontMeasure(g_debugMenuFont, g_buildStamp, 0.9f, &w, &h);
        if (g_shellRender.rect2D)
            g_shellRender.rect2D(kStampX16, kStampY16, (s32)(w * 16.0f), (s32)(h * 16.0f), 0x80000000, nullptr);
        if (g_shellRender.fontPrint2D)
            g_shellRender.fontPrint2D(g_debugMenuFont, (f32)kStampX16, (f32)kStampY16 + h * 16.0f, 0.9f, 0x80808080,
                                      g_buildStamp);
    }
    if (g_debugPause && g_shellEditor.debugMenuDrawAll) g_shellEditor.debugMenuDrawAll();
    if (g_shellFx.rainUpdate) g_shellFx.rainUpdate(g_debugPause);
    if (g_timingsSelection >= 2 && g_shellRender.timeBarDraw) g_shellRender.timeBarDraw(g_thingTimeBar);
    if (g_timingsSelection == 1 && g_shellRender.timeBarDraw) g_shellRender.timeBarDraw(nullptr);
    if (g_shellRender.timeBarShow) g_shellRender.timeBarShow(g_timingsSelection != 0);
    if (prompts && g_shellFrontend.menuDrawPrompts) g_shellFrontend.menuDrawPrompts(0);
    if (!fade.hold && fade.level == 0.0f) {
        RenderStageEnd();
        return;
    }
    if (GameMenuCount() == 0 && !(ls.gameFlags & GAME_FLAG_EXIT_HELD) && g_shellHud.fadeDraw) g_shellHud.fadeDraw();
    RenderStageEnd();
}

void DebugPauseMenu() {
    if (!g_shellEditor.debugMenuFrame) return;
    if (g_shellEditor.debugMenuFrame(GameFrameTime) == 1) {
        g_debugPause = 0;
        if (g_shellEditor.debugMenuReset) g_shellEditor.debugMenuReset();
        if (g_shellGui.setFlags) g_shellGui.setFlags(0x2000000);
    }
}
