// The effects folder's glue.
//
// The shell's effects table (game/shell/fxhooks.h) names what the game's
// start-up, frame and level cycle ask of the particle system (set-up, lists,
// frame time, update, the draw of layers 1 and 0, the debris stage, the
// lending of its chunk memory), of the rain driver, the shockwave module,
// the effects manager's trails and the VFX module (its set-up, scene,
// script, player, drawing and editor); this fills it, registers the effects
// manager with the module table, and gives the character library the VFX
// player its animation events and weapons start sequences through.
#include "game/fx/fxinstall.h"

#include "game/fx/campresets.h"
#include "game/fx/cutinstall.h"
#include "game/fx/campath.h"
#include "game/fx/camstate.h"
#include "game/fx/effectsman.h"
#include "game/fx/gamecamera.h"
#include "game/fx/rain.h"
#include "game/fx/shockwaves.h"
#include "game/fx/vfxdraw.h"
#include "game/fx/vfxeditor.h"
#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "chardef/charbasefx.h"
#include "chardef/chargamehooks.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/hud/hud/targetmanager.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/modules.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticle.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

void RenderPass(int reserved, int layer) { VxParticleDraw((u32)reserved, layer); }

// The shell gives the memory back with a cursor it no longer needs: the
// chunks go back where the set-up put them.
void Restart(u8*, int) { VxParticleReturnMemory(); }

// The game camera's services to the shell: apply, level start, reset,
// projection, view slope, position and matrix.
void CameraApply(CameraController* camera, u32 word) {
    if (camera) camera->ApplyCamera(word);
}
void CameraSetLevelStart(CameraController* camera) {
    if (camera) camera->LevelStart();
}
void GameCameraResetHook() {
    if (g_gameCamera) g_gameCamera->Reset();
}
void GameCameraProjectionHook() {
    if (g_gameCamera) g_gameCamera->UpdateProjection();
}
f32 GameCameraViewSlope() {
    if (!g_gameCamera || !g_gameCamera->camera) return 0.0f;
    const VxCamera* c = g_gameCamera->camera;
    const VxAngle half = (VxAngle)(c->fov * 0.5f * VX_RADIANS_TO_ANGLE);
    const f32 cosine = VxAngCos(half);
    return cosine != 0.0f && c->aspect != 0.0f ? VxAngSin(half) / cosine / c->aspect : 0.0f;
}
int GameCameraPosition(VxVec* out) {
    if (!g_gameCamera || !g_gameCamera->camera) return 0;
    const VuMtx& m = g_gameCamera->camera->matrix;
    *out = VxVec{m.m[12], m.m[13], m.m[14]};
    return 1;
}
int GameCameraMatrix(VuMtx* out) {
    if (!g_gameCamera || !g_gameCamera->camera) return 0;
    *out = g_gameCamera->camera->matrix;
    return 1;
}

// What creature and vehicle code write on the game camera.
void SetBlend(f32 target, int snap) {
    if (!g_gameCamera) return;
    g_gameCamera->blendTarget = target;
    if (snap) g_gameCamera->blend = target;
}
void SetTurnState(u32 state) {
    if (!g_gameCamera) return;
    // The end is only asked of a running sequence.
    if (state == 4 && g_gameCamera->turnState == 0) return;
    g_gameCamera->turnState = state;
}
void SetFlags(u32 set, u32 clear) {
    if (g_gameCamera) g_gameCamera->flags = (g_gameCamera->flags & ~clear) | set;
}
void Recentre(f32 heading) {
    if (!g_gameCamera || g_gameState.flyCamera) return;
    g_gameCamera->recentreHeading = heading;
    g_gameCamera->flags |= GAMECAM_RECENTRE;
}
void SetRoll(f32 target) {
    if (g_gameCamera) g_gameCamera->rollTarget = target;
}
void SetFocus(const VxVec* focus) {
    if (g_gameCamera) g_gameCamera->focusOverride = focus;
}
void SetVehicleHeading(f32 heading) {
    if (g_gameCamera) g_gameCamera->vehicleReferenceHeading = heading;
}
void Request(u32 bits) {
    if (g_cameraRequestWord) *g_cameraRequestWord |= bits;
}
f32 LivePitch() { return g_cameraLive ? g_cameraLive->pitch : 0.0f; }
int AimPoint(VxVec* out) {
    if (!g_gameCamera) return 0;
    *out = GameCameraAimPoint;
    return 1;
}
ShakeRecord* Shake() { return g_gameCamera ? &g_gameCamera->shake.channels : nullptr; }
f32 ShakeScale(int index) {
    if (!g_gameCamera || index < 0 || index >= CAMERA_SHAKE_SCALES) return 0.0f;
    return g_gameCamera->shake.scales[index];
}

// What mission modules ask of the game camera: swings, snaps and paths.
void Swing(f32 time, f32 rate, s32 mode) {
    if (g_gameCamera) g_gameCamera->swing = GameCameraSwing{time, rate, (u8)mode};
}
f32 SwingTime() { return g_gameCamera ? g_gameCamera->swing.timeLeft : 0.0f; }
int PathRunning() { return g_cameraPath ? 1 : 0; }
void PathAtPoint(const char* path, f32 seconds, const VxVec* target) {
    if (!target) return;
    VuVec point;
    static_cast<VxVec&>(point) = *target;
    point.w = 1.0f;
    CameraPathStartWithTargetPoint(path, &point, seconds, 0, 0);
}
void PathAtSpline(const char* path, f32 seconds, const char* spline) {
    CameraPathStartWithTargetSpline(path, spline, seconds, 0, 0);
}

thing* GetShockWaves(u8** cursor, u8** end) { return ShockWavesGet(cursor, end); }

void StartShockWave(const VuVec* position) {
    if (ShockWaves* s = ShockWavesGet(nullptr, nullptr)) s->Start(position);
}

void TrailReset() {
    if (g_effectsMan) g_effectsMan->trails.Clear();
}

void TrailAddPoint(const VuVec* edges, f32 width, u32 colour, u32* handle) {
    if (g_effectsMan && edges && handle) g_effectsMan->trails.AddPoint(edges, width, colour, handle, 0, 0);
}

void ScriptRead(const char* name, u8** cursor, u8* end, u32 editable) { VfxScriptRead(name, cursor, end, editable); }

void SetPosition(s32 slot, const VxVec* position) {
    if (!position) return;
    const VuVec at(position->x, position->y, position->z);
    VfxSetPosition(slot, &at);
}

int Find(const char* name) { return VfxFind(name); }
int Play(int sequence, const VuMtx* matrix) { return VfxPlay(sequence, matrix); }
void SetMatrix(int slot, const VuMtx* matrix) { VfxSetMatrix(slot, matrix); }
void Stop(int slot) { VfxStop(slot); }
int IsPlaying(int slot) { return VfxIsPlaying(slot); }

// The character library's particle effects through the particle system: a
// caller-held handle is an emitter index (-1 empty), an effect goes where
// its matrix puts it.
u32* Handle(s32* handle) { return reinterpret_cast<u32*>(handle); }
VxVec PositionOf(const VuMtx* m) { return m ? VxVec{m->m[12], m->m[13], m->m[14]} : VxVec{0.0f, 0.0f, 0.0f}; }
void ParticleEmit(int effect, s32* handle, int count, const VuMtx* matrix) {
    if (!handle) return;
    const VxVec at = PositionOf(matrix);
    VxParticleEmit(Handle(handle), effect, &at, count);
}
void ParticleStart(s32* handle, int effect, f32 x, f32 y, f32 z) {
    if (handle) VxParticleStart(Handle(handle), effect, x, y, z);
}
void ParticleMove(s32 handle, const VuMtx* matrix) {
    if (handle >= 0 && matrix) VxParticleSetTransform((u32)handle, matrix);
}
void ParticleAddTimed(int effect, const VuMtx* matrix, int count) {
    const VxVec at = PositionOf(matrix);
    VxParticleAddEffectTimed(effect, &at, count, 0, 0);
}
void ParticleReleaseFade(s32* handle) {
    if (handle) VxParticleReleaseFade(Handle(handle));
}

// The character library's effects: animation events emit, start, move and
// release particle effects and play and follow sequences; weapons test and
// stop their muzzle effects.
void InstallCharacterVfx() {
    CharEffectHooks e{};
    e.particleFind = [](const char* name) { return (int)VxParticleTypeFind(name); };
    e.particleEmit = ParticleEmit;
    e.particleStart = ParticleStart;
    e.particleMove = ParticleMove;
    e.particleAddTimed = ParticleAddTimed;
    e.particleReleaseFade = ParticleReleaseFade;
    e.vfxFind = Find;
    e.vfxPlay = Play;
    e.vfxSetMatrix = SetMatrix;
    e.vfxStop = Stop;
    charbaseSetEffectHooks(&e);
    CharGameHooks g = *CharGameGetHooks();
    g.vfxIsPlaying = IsPlaying;
    g.vfxStop = Stop;
    CharGameSetHooks(&g);
}

}  // namespace

void FxParticleSystemInit(u8** cursor, u8* end, const char* texture, int normalChunks, int glassChunks, int emitters,
                          int typeSlots) {
    VxParticleRenderInit();
    VxParticleSystemInit(cursor, end, texture, normalChunks, glassChunks, emitters, typeSlots);
    // The listener follows the current camera: its position row.
    VxParticleSetListener(reinterpret_cast<const VxVec*>(&VxCam.camera.matrix.m[12]));
    RainReset();
}

namespace {

// The creature update turns the stick by the heading of the active
// camera's forward row.
u16 CreatureCameraHeading() {
    const CameraController* cam = g_gameState.activeCamera;
    if (!cam || !cam->camera) return 0;
    const VuMtx& m = cam->camera->matrix;
    return (u16)VxAngAtan2(m.m[8], m.m[10]);
}

}  // namespace

void FxInstallHooks() {
    ShellFxHooks h = g_shellFx;
    h.particleSetDataPaths = VxParticleSetDataPaths;
    h.particleSystemInit = FxParticleSystemInit;
    h.particleDebrisSetup = VxParticleDebrisInit;
    h.particleSetEditorFolder = VxParticleSetEditorFolder;
    h.effectTablesReset = VxParticleListsReset;
    h.particleSetFrameTime = VxParticleSetFrameTime;
    h.particleFrame = VxParticleUpdate;
    h.particleRenderPass = RenderPass;
    h.particleEffectsPass = VxParticleDebrisStage;
    h.particleBlock = VxParticleChunkRegion;
    h.particleSystemStop = VxParticleLendMemory;
    h.particleSystemClear = VxParticleDropBakedTables;
    h.particleSystemRestart = Restart;
    h.rainSetAmount = RainSetStrength;
    h.rainUpdate = RainUpdate;
    h.shockWavesGet = GetShockWaves;
    h.shockWaveStart = StartShockWave;
    h.particleTypeFind = VxParticleTypeFind;
    h.particleTypeFindInSet = VxParticleTypeFindInSet;
    h.effectsTrailReset = TrailReset;
    h.streakTrailAddPoint = TrailAddPoint;
    h.vfxSetup = VfxInit;
    h.vfxSetScene = VfxSetScene;
    h.vfxSequenceFind = VfxFind;
    h.vfxPlay = VfxPlay;
    h.vfxIsPlaying = VfxIsPlaying;
    h.vfxScriptRead = ScriptRead;
    h.vfxUpdate = VfxUpdate;
    h.vfxReset = VfxReset;
    h.vfxSetMatrix = VfxSetMatrix;
    h.vfxSetPosition = SetPosition;
    h.vfxSequencesDraw = VfxSequencesDraw;
    h.vfxEditorActive = VfxEditorActive;
    h.cameraApply = CameraApply;
    h.cameraSetLevelStart = CameraSetLevelStart;
    h.gameCameraReset = GameCameraResetHook;
    h.gameCameraProjection = GameCameraProjectionHook;
    h.gameCameraViewSlope = GameCameraViewSlope;
    h.gameCameraPosition = GameCameraPosition;
    h.gameCameraMatrix = GameCameraMatrix;
    h.cameraSwing = Swing;
    h.cameraSwingTime = SwingTime;
    h.cameraSnapBehindPlayer = GameCameraSnapBehindPlayer;
    h.cameraSnapFacingPlayer = GameCameraSnapFacingPlayer;
    h.cameraPathRunning = PathRunning;
    h.cameraPathProgress = CameraPathProgress;
    h.cameraPathStartAtPoint = PathAtPoint;
    h.cameraPathStartAtSpline = PathAtSpline;
    h.gameCameraSetBlend = SetBlend;
    h.gameCameraSetTurnState = SetTurnState;
    h.gameCameraSetFlags = SetFlags;
    h.gameCameraRecentre = Recentre;
    h.gameCameraSetRoll = SetRoll;
    h.gameCameraSetFocus = SetFocus;
    h.gameCameraSetVehicleHeading = SetVehicleHeading;
    h.gameCameraRequest = Request;
    h.gameCameraPitch = LivePitch;
    h.gameCameraBlend = [] { return g_gameCamera ? g_gameCamera->blend : 0.0f; };
    h.gameCameraAimPoint = AimPoint;
    h.gameCameraShake = Shake;
    h.gameCameraShakeScale = ShakeScale;
    // The field of view the frontend sets, and the one the player's step
    // widens while it drives or boosts: it holds over the projection's own.
    h.gameCameraSetFieldOfView = [](f32 fov) {
        if (!g_gameCamera) return;
        g_gameCamera->fieldOfViewOverride = fov > 0.0f ? fov : 0.0f;
        VxCamera* c = g_gameCamera->camera;
        if (c && fov > 0.0f) c->fov = fov;
        else if (c && g_gameCamera->ownFieldOfView > 0.0f) c->fov = g_gameCamera->ownFieldOfView;
    };
    // 0 until the camera's projection has run once.
    h.gameCameraFieldOfView = []() -> f32 { return g_gameCamera ? g_gameCamera->ownFieldOfView : 0.0f; };
    ShellSetFxHooks(&h);
    InstallCharacterVfx();
    ThingFactoryRegister(MODULE_EFFECTS_MANAGER, sizeof(EffectsMan), EffectsManConstruct);
    ThingFactoryRegister(MODULE_GAME_CAMERA, sizeof(GameCamera), GameCameraConstruct);
    CutScenesInstallHooks();

    CreatureUpdateLinks creatureLinks = g_creatureUpdate;
    creatureLinks.cameraHeading = CreatureCameraHeading;
    g_creatureUpdate = creatureLinks;
    // The HUD's target manager reads the game camera's flag word: its
    // look-back and driving views suppress targeting.
    g_targetWorld.cameraFlags = [] { return g_gameCamera ? g_gameCamera->flags : 0u; };
}
