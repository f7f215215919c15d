// The cut-scenes' glue (see cutinstall.h). The shell's effects table names
// what the frontend, the mission modules, the level cycle, the creature
// manager and the AI scripts ask of the cut-scene manager; the VFX player
// builds its Cutscene keys' instances through its own table of the player.
// Without a manager (before start-up) every entry answers as if no
// cut-scene existed.
#include "game/fx/cutinstall.h"

#include "game/fx/cutscenemanager.h"
#include "game/fx/vfxcutscene.h"
#include "game/fx/vfxstate.h"
#include "game/shell/fxhooks.h"
#include "game/shell/modules.h"

namespace {

CutSceneManager* M() { return g_cutSceneManager; }

int Playing() { return M() && (M()->flags & CUTSCENE_PLAYING) ? 1 : 0; }
void Reset() {
    if (M()) M()->Reset();
}
int Trigger(const char* name, int flag, int sound) { return M() ? M()->Trigger(name, flag, sound) : 0; }
s32 InstanceState(const char* name) {
    CutsceneInstance* in = M() ? M()->GetInstance(name) : nullptr;
    if (!in) return 0;
    return (in->flags & CUTI_PLAYING) ? 1 : 2;
}
void SetWanted(const char* name) {
    if (M()) M()->SetWanted(name);
}
void ClearWanted(const char* name) {
    if (M()) M()->ClearWanted(name);
}
f32 TimeRemaining() { return M() ? M()->TimeRemaining() : 0.0f; }
const char* CurrentName() { return M() && M()->current ? M()->current->name : nullptr; }
void ClearCurrent() {
    if (M()) M()->current = nullptr;
}
f32 Length(const char* name) {
    const CutSceneEntry* e = M() ? M()->FindEntry(name) : nullptr;
    if (!e) return -1.0f;
    if (!e->description || !(e->frameRate > 0.0f)) return 0.0f;
    const f32 frames = CutsceneEndFrame(e->description) - 1.0f;
    return frames > 0.0f ? frames / e->frameRate : 0.0f;
}
void SnapToEnd() {
    if (M() && M()->current) CutsceneFinish(M()->current);
}
void RegisterCreature(const char* name, Creature* creature) {
    if (M()) M()->RegisterCreature(name, creature);
}
void UnbindCreature(Creature* creature) {
    if (M()) M()->UnbindCreature(creature);
}
void BindFromAI() {
    if (M()) M()->BindFromAI();
}

// The VFX player's Cutscene keys: an instance in one of its blocks.
CutsceneInstance* VfxCreate(CutsceneDescription* d, const char* name, u8** cursor) {
    if (!g_vfxState || !cursor || !*cursor) return nullptr;
    u8* end = *cursor + g_vfxState->blockSize;
    return CutsceneCreate(d, nullptr, nullptr, name, cursor, end, 0);
}
void VfxPlayBack(CutsceneInstance* in, int backward) { CutscenePlay(in, backward ? 0 : 1); }
int VfxIsFinished(CutsceneInstance* in) { return CutsceneIsFinished(in); }
f32 VfxTimeRemaining(CutsceneInstance* in) { return CutsceneTimeRemaining(in); }
void VfxSetOpacity(CutsceneInstance* in, f32 opacity) {
    if (in) in->opacity = opacity;
}
void VfxSetRate(CutsceneInstance* in, f32 rate) {
    if (in && rate == rate) in->rate = rate;
}

}  // namespace

void CutScenesInstallHooks() {
    ShellFxHooks h = g_shellFx;
    h.cutScenePlaying = Playing;
    h.cutSceneReset = Reset;
    h.cutSceneTrigger = Trigger;
    h.cutSceneInstanceState = InstanceState;
    h.cutSceneSetWanted = SetWanted;
    h.cutSceneClearWanted = ClearWanted;
    h.cutSceneTimeRemaining = TimeRemaining;
    h.cutSceneCurrentName = CurrentName;
    h.cutSceneClearCurrent = ClearCurrent;
    h.cutSceneLength = Length;
    h.cutSceneSnapToEnd = SnapToEnd;
    h.cutSceneRegisterCreature = RegisterCreature;
    h.cutSceneUnbindCreature = UnbindCreature;
    h.cutSceneBindFromAI = BindFromAI;
    ShellSetFxHooks(&h);
    VfxCutsceneOps ops{};
    ops.create = VfxCreate;
    ops.remove = CutsceneRemove;
    ops.reset = CutsceneReset;
    ops.setPlacement = CutsceneSetPlacement;
    ops.setHold = CutsceneSetHold;
    ops.settleAtEnd = CutsceneSettleAtEnd;
    ops.play = VfxPlayBack;
    ops.isFinished = VfxIsFinished;
    ops.timeRemaining = VfxTimeRemaining;
    ops.setOpacity = VfxSetOpacity;
    ops.setFrameRate = VfxSetRate;
    ops.setVfxFunctions = CutsceneSetVfxHooks;
    VfxSetCutsceneOps(&ops);
    ThingFactoryRegister(MODULE_CUTSCENE_MANAGER, sizeof(CutSceneManager), CutSceneManagerConstruct);
}
