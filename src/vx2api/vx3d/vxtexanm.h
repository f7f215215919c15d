#pragma once
// The texture-animation module's state: loaded scripts, the scenes whose
// instances run, the trigger word and the registration nodes. Only its reset
// lives here so far.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_TEXANIM_NODES = 64;

// One registration of a scene's instances; free nodes chain through next.
struct VxTexAnimNode {
    VxPtr32<void> instances;
    VxPtr32<VxTexAnimNode> next;
    VxPtr32<void> scene;
};
static_assert(sizeof(VxTexAnimNode) == 12, "registration node layout");

struct VxTexAnimState {
    void* scripts;              // loaded scripts, newest first
    VxTexAnimNode* scenes;      // registered scenes
    u32 externalLabelCount;     // shared external label names
    u32 triggers;
    u32 triggersOn;             // bits that went on this frame
    u32 triggersOff;
    u32 seed;
    VxTexAnimNode* freeNodes;
    VxTexAnimNode nodes[VX_TEXANIM_NODES];
};
extern VxTexAnimState VxTexAnim;

void VxTexAnimReset();
