// The drawing, the drones and the event actions as the program runs them:
// the creature manager's draw and drone links, the update's weapons step,
// the shell's creature draw and shadow view, the drones' health bars, the
// ground shadow blob.
#include "game/creatures/creaturedrawinstall.h"

#include "chardef/animset.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/draw/creaturedraw.h"
#include "game/creatures/states/creatureevents.h"
#include "game/creatures/forms/creatureform.h"
#include "game/creatures/states/creatureupdate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/hudhooks.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/world/records/damageeffects.h"
#include "game/world/state/blobshadow.h"

namespace {

// A weapon copy's muzzle effects ride the robot's weapon mount: its
// "weapon1" point of interest in the current pose, in the world. Nothing
// keeps a matrix of a vehicle form's parts or of a strike point: those
// effects stay where they started.
int MountMatrix(Creature* c, int where, int, VuMtx* out) {
    const CharacterDef* d = c ? c->characterDef : nullptr;
    const AnimSet* set = d ? d->animSet : nullptr;
    if (where != CREATURE_MOUNT_WEAPON || !set || !c->animInstance) return 0;
    const s32 poi = d->poiSlots[1];
    if (poi < 0 || poi >= set->poiDefCount) return 0;
    VuMtx l;
    if (!charbaseInstanceLocator(c->animInstance, set->poiDefs[poi].number, &l)) return 0;
    VxMtxMul(out, &l, &c->modelMatrix);
    return 1;
}

const DamageEffects* Block(const void* b) { return static_cast<const DamageEffects*>(b); }

// A damage locator shows the block's effect the hit chose; only a VFX
// sequence is followed, a particle burst stays where it was let go.
s32 StartDamageEffect(const void* b, u32 effect, const VuVec& point) {
    DamageEffectEntry e;
    if (!Block(b)->GetEntry((s32)effect, &e)) return -1;
    const s32 slot = DamageEffectPlay(EffectRef{e.effect, e.isVfx}, point);
    return e.isVfx ? slot : -1;
}

int LowEnergyFor(const void* b, f32 fraction, CreatureLowEnergyEntry* out) {
    const LowEnergyEffect* e = Block(b)->FindLowEnergy(fraction);
    if (!e) return 0;
    *out = CreatureLowEnergyEntry{e->Energy, e->HighTime, e->LowTime, e};
    return 1;
}

}  // namespace

void CreaturesDrawInstallHooks() {
    g_creatureMountMatrix = MountMatrix;
    g_creatManLinks.draw = [](Creature* c, u32 pass) { CreatureDraw(c, (s32)pass); };
    g_creatManLinks.updateDrones = [] {
        if (g_creatMan) g_creatMan->UpdateDrones();
    };
    g_creatureUpdate.weaponsStep = CreatureWeaponsStep;
    // The ground shadow a creature asks for is the world's round decal.
    g_creatureDrawBlobShadow = DrawBlobShadow;
    // The player as the crowd avoids it.
    g_creaturePedestrianPlayer = [](const VuVec& at, f32 speed, const f32 size[3], u16 heading) {
        PedestriansSetAvoidance(at, speed, size[0], size[1], size[2], heading);
    };
    // The damage locators' effects and the low-energy puffs, from the
    // character's damage-effects block.
    g_creatureDamageFx.locatorCount = [](const void* b) { return Block(b)->locatorCount > 0 ? Block(b)->locatorCount : 0; };
    g_creatureDamageFx.period = [](const void* b, u32 effect) { return Block(b)->GetPeriod((s32)effect); };
    g_creatureDamageFx.start = StartDamageEffect;
    g_creatureDamageFx.lowEnergy = LowEnergyFor;
    g_creatureDamageFx.emitLowEnergy = [](const void* e, const VuVec& point) {
        LowEnergyEffectPlay(*static_cast<const LowEnergyEffect*>(e), point);
    };
    g_droneAddHealthBar = [](const VuVec& at, f32 height, f32 fraction) {
        if (g_shellHud.addStatBar) g_shellHud.addStatBar(&at, height, fraction, 4, 3, 1.0f, 1);
    };
    ShellCreatureHooks h = g_shellCreature;
    h.creatureDraw = [](Creature* c, u32 pass) { CreatureDraw(c, (s32)pass); };
    h.playerShadowViewUpdate = PlayerShadowView;
    ShellSetCreatureHooks(&h);
}
