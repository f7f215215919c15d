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

#include "game/fx/effectsman.h"
#include "game/fx/rain.h"
#include "game/fx/shockwaves.h"
#include "game/fx/vfxdraw.h"
#include "game/fx/vfxeditor.h"
#include "game/fx/vfxplayer.h"
#include "game/fx/vfxscript.h"
#include "chardef/charbasefx.h"
#include "chardef/chargamehooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/modules.h"
#include "gameapi/particle/parlist.h"
#include "gameapi/particle/vxparticlecore.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/particle/vxparticlerender.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

void RenderPass(int reserved, int layer) { VxParticleDraw((u32)reserved, layer); }

// The shell gives the memory back with a cursor it no longer needs: the
// chunks go back where the set-up put them.
void Restart(u8*, int) { VxParticleReturnMemory(); }

thing* GetShockWaves(u8** cursor, u8** end) { return ShockWavesGet(cursor, end); }

void TrailReset() {
    if (g_effectsMan) g_effectsMan->trails.Clear();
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

// The character library's VFX: animation events play and follow sequences,
// weapons test and stop their muzzle effects.
void InstallCharacterVfx() {
    CharEffectHooks e{};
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
    h.particleTypeFind = VxParticleTypeFind;
    h.particleTypeFindInSet = VxParticleTypeFindInSet;
    h.effectsTrailReset = TrailReset;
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
    ShellSetFxHooks(&h);
    InstallCharacterVfx();
    ThingFactoryRegister(MODULE_EFFECTS_MANAGER, sizeof(EffectsMan), EffectsManConstruct);
}
