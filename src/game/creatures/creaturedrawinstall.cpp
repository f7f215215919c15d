// The drawing, the drones and the event actions as the program runs them:
// the creature manager's draw and drone links, the update's weapons step,
// the shell's creature draw and shadow view, the drones' health bars.
#include "game/creatures/creaturedrawinstall.h"

#include "game/creatures/creatman.h"
#include "game/creatures/creaturedraw.h"
#include "game/creatures/creatureevents.h"
#include "game/creatures/creatureform.h"
#include "game/creatures/creatureupdate.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/hudhooks.h"

void CreaturesDrawInstallHooks() {
    g_creatManLinks.draw = [](Creature* c, u32 pass) { CreatureDraw(c, (s32)pass); };
    g_creatManLinks.updateDrones = [] {
        if (g_creatMan) g_creatMan->UpdateDrones();
    };
    g_creatureUpdate.weaponsStep = CreatureWeaponsStep;
    g_droneAddHealthBar = [](const VuVec& at, f32 height, f32 fraction) {
        if (g_shellHud.addStatBar) g_shellHud.addStatBar(&at, height, fraction, 4, 3, 1.0f, 1);
    };
    ShellCreatureHooks h = g_shellCreature;
    h.creatureDraw = [](Creature* c, u32 pass) { CreatureDraw(c, (s32)pass); };
    h.playerShadowViewUpdate = PlayerShadowView;
    ShellSetCreatureHooks(&h);
}
