#pragma once
// What the VFX player asks of the cut-scene player: the instances its
// Cutscene keys build in the instance blocks, and the hand-over of the
// sequence lookup and play through which cut-scene events start sequences.
// The cut-scene player fills the table when it is set up; a null entry means
// it is absent: Cutscene keys then start nothing and VfxInit hands nothing
// over. See vfxcutscene.cpp.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct CutsceneDescription;
struct CutsceneInstance;

struct VfxCutsceneOps {
    // CutsceneCreate (description, 0, 0, name, memory cursor at the block, 0):
    // null when none was built.
    CutsceneInstance* (*create)(CutsceneDescription* description, const char* name, u8** cursor);
    void (*remove)(CutsceneInstance* instance);                      // CutsceneRemove
    void (*reset)(CutsceneInstance* instance);                       // CutsceneReset
    void (*setPlacement)(CutsceneInstance* instance, const VuMtx* matrix);  // CutsceneSetPlacement
    void (*setHold)(CutsceneInstance* instance, int hold);           // CutsceneSetHold
    void (*settleAtEnd)(CutsceneInstance* instance);                 // CutsceneSettleAtEnd
    void (*play)(CutsceneInstance* instance, int backward);          // CutscenePlay
    int (*isFinished)(CutsceneInstance* instance);                   // CutsceneIsFinished
    f32 (*timeRemaining)(CutsceneInstance* instance);                // CutsceneTimeRemaining, seconds
    void (*setOpacity)(CutsceneInstance* instance, f32 opacity);
    void (*setFrameRate)(CutsceneInstance* instance, f32 framesPerSecond);
    // The cut-scene player's VFX functions: the sequence of a name (-1 none)
    // and a play at a matrix (the slot, -1 refused).
    void (*setVfxFunctions)(s32 (*find)(const char* name), s32 (*play)(s32 sequence, const VuMtx* matrix));
};

extern VfxCutsceneOps g_vfxCutscene;

// Fills the table (null clears it): get it, fill yours, set it back.
void VfxSetCutsceneOps(const VfxCutsceneOps* ops);
