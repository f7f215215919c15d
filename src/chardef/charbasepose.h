#pragma once
// Posing and drawing animation instances: the level of detail, the drawn
// layers, joint hooks and root motion, the points of interest and anim
// flags after each pose, instances hanging from locators of others, and the
// draw through the renderer's jointed scene objects (see charbasepose.cpp).
#include "chardef/animinstance.h"
#include "vx2api/vxanim/vxhierarchy.h"

// What posing reads of the jointed object of a LOD scene: its skeleton (the
// joint count, the joint records, rest matrices and the joint map), its
// locator count and its bounds.
struct CharJointObj {
    VxSkeleton skeleton;
    s32 locatorCount;
    f32 boundsMin[3];
    f32 boundsMax[3];
};

// The renderer's jointed scene objects, registered by the renderer at
// start-up (null entries: the call is skipped; without describe a LOD scene
// has no jointed object, so nothing is sampled or drawn for it).
struct CharJointObjHooks {
    // The jointed object of a loaded LOD scene: 1 and out filled, else 0.
    int (*describe)(void* scene, CharJointObj* out);
    // VxJointObjGetLocatorMatrix: a locator's matrix (its own times its
    // joint's) with a pose's joint matrices.
    void (*locatorMatrix)(void* scene, int locator, const VuMtx* joints, VuMtx* out);
    // The object's one-byte draw flag.
    void (*setDrawFlag)(void* scene, u8 flag);
    // VxJointObjDraw: non-zero when it drew.
    int (*draw)(void* scene, const VuMtx* matrix, int layerCount, const s32* layers, const VuMtx* joints,
                VxAnimValues** secondAnim);
};
void charbaseSetJointObjHooks(const CharJointObjHooks* hooks);  // null clears

// Flags of posing and drawing.
constexpr int CB_POSE_SAMPLE_ONLY = 0x1;   // nothing after the sampling
constexpr int CB_POSE_CURRENT_ONLY = 0x4;  // the current playback alone, even during a blend

// Most joint hooks handed to the sampler in one pose.
constexpr int CB_POSE_HOOKS_MAX = 31;

// Joints written (the instance's and its attached instances'). A null buffer
// is the shared one (256 joints); capacity -1 is unbounded.
int charbasePoseInstance(AnimInstance* instance, const VuMtx* matrix, VuMtx* joints, u32* layerMask, int flags,
                         int capacity);
int charbasePoseRootJoint(AnimInstance* instance, VuMtx* joint, u32* layerMask, int flags);
// Non-zero when the instance or one of its attached instances drew.
int charbaseDrawInstance(AnimInstance* instance, const VuMtx* matrix, VuMtx* joints, const u32* layerMask,
                         int flags, int* jointCount);

int charbaseAttachInstance(AnimInstance* parent, AnimInstance* child, int locator, int priority);
int charbaseDetachInstance(AnimInstance* instance);

int charbaseAddJointHook(AnimInstance* instance, int jointDef, CharJointHookFunc hook, uintptr_t user);
// Hooks with a function, in list order, each list ended by an end mark (0,
// -1): the lists hold capacity + 1 words.
int charbaseListJointHooks(const AnimInstance* instance, uintptr_t* hooks, s32* joints, int capacity);
void charbaseClearJointHooks(AnimInstance* instance);

// A model drawn outside any instance (a cut-scene's character): the jointed
// object of a LOD scene posed by an animation at a frame (its rest pose
// without one) into the shared joint buffer and drawn with the layers.
// Non-zero when it drew.
int charbaseDrawModel(void* scene, const void* anim, f32 frame, const VuMtx* matrix, int layerCount, const s32* layers,
                      VxAnimValues** secondAnim = nullptr);

// The jointed object of the LOD an instance's last pose chose (0 none).
int charbaseInstanceJointObj(const AnimInstance* instance, void** scene, CharJointObj* out);
// A locator of an instance's object at its current pose, in the object's
// own space: the instance is sampled into the shared joint buffer (nothing
// after the sampling runs: no points of interest fire). 0, out untouched,
// for a locator the object lacks or an instance that is not loaded.
int charbaseInstanceLocator(AnimInstance* instance, int locator, VuMtx* out);
