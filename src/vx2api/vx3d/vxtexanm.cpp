// Texture-animation module state. The game resets it once, at its one-time
// global initialisation, before any script is loaded: no scripts, no
// registered scenes, no shared label names, triggers and seed 0, and the 64
// registration nodes chained free in array order.
#include "vx2api/vx3d/vxtexanm.h"

VxTexAnimState VxTexAnim;

void VxTexAnimReset() {
    VxTexAnimState& s = VxTexAnim;
    s.scripts = nullptr;
    s.scenes = nullptr;
    s.externalLabelCount = 0;
    s.triggers = 0;
    s.triggersOn = 0;
    s.triggersOff = 0;
    s.seed = 0;
    for (int i = 0; i < VX_TEXANIM_NODES; ++i) {
        s.nodes[i].instances = nullptr;
        s.nodes[i].scene = nullptr;
        s.nodes[i].next = i + 1 < VX_TEXANIM_NODES ? &s.nodes[i + 1] : nullptr;
    }
    s.freeNodes = &s.nodes[0];
}
