// The VFX player's table of the cut-scene player (see vfxcutscene.h). It
// is filled once at start-up, before any level loads, and read on the main
// thread.
#include "game/fx/vfxcutscene.h"

VfxCutsceneOps g_vfxCutscene = {};

void VfxSetCutsceneOps(const VfxCutsceneOps* ops) { g_vfxCutscene = ops ? *ops : VfxCutsceneOps{}; }
