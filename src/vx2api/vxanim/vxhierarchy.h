#pragma once
// Hierarchy animation: skeletons posed from an animation of either form with
// per-joint override channels, value records of older-form objects for the
// cut-scene code, and the frame memory those records come from.
#include "vx2api/vxanim/vxanim.h"

// Override flags of a hierarchy channel.
constexpr u8 VX_HCHAN_ROTATE = 0x01;     // rotation (offsets in the scene update)
constexpr u8 VX_HCHAN_TRANSLATE = 0x02;  // translation offsets
constexpr u8 VX_HCHAN_SCALE = 0x04;      // scale offsets
constexpr u8 VX_HCHAN_CLAMP_X = 0x08;    // clamp the X angle to the limits (Y 0x10, Z 0x20)

// Older-form object flags (the byte per object at offset 20 of the animation).
constexpr u8 VX_HOBJ_ROTATION = 0x01;
constexpr u8 VX_HOBJ_SCALE = 0x08;
constexpr u8 VX_HOBJ_NO_PARENT_SCALE = 0x10;
constexpr u8 VX_HOBJ_REST_ROTATION = 0x20;
constexpr u8 VX_HOBJ_RESET_SCALE = 0x40;

// One joint's override, filled by callers.
struct VxHierarchyChannel {
    f32 rotation[3];     // radians
    f32 translation[3];
    f32 scale[3];
    s16 maxAngle[3];     // turn units
    s16 minAngle[3];
    u8 joint;            // identifier, looked up in the skeleton's map
    u8 flags;
    u8 spare[2];
};
static_assert(sizeof(VxHierarchyChannel) == 52, "hierarchy channel layout");

// At most this many channels are seen (an 8-bit count), and an older-form
// hierarchy poses at most this many joints; the rest get the identity.
constexpr int VX_HIERARCHY_CHANNELS_MAX = 255;
constexpr int VX_HIERARCHY_JOINTS_MAX = 255;

// One matrix per skeleton joint from the rest pose and the overrides.
void VxHierarchyPose(const VxSkeleton* skeleton, int channelCount, const VxHierarchyChannel* channels,
                     VuMtx* out);

// Poses a hierarchy from an animation of either form at time (frames from
// 1). The callback is the per-pass callback of the tagged route and is
// called for every joint of the older route, with (matrix, arg, the object's
// raw translation twice, null, 0).
void VxSceneHierarchyUpdate(const VxSkeleton* skeleton, const void* anim, f32 time, int channelCount,
                            const VxHierarchyChannel* channels, VuMtx* out, VxAnimPassFunc callback,
                            void* arg);
void VxSceneAnimUpdate(const VxSkeleton* skeleton, const void* anim, f32 time, int channelCount,
                       const VxHierarchyChannel* channels, VuMtx* out);

// The matrix of one older-form object from its nine channels (translation,
// rotation in radians, scale), its flags byte and an optional override.
// joint (optional) gives the rest rotation and the pivot; scaleOut receives
// the object's accumulated scale; rootOut (optional) its raw translation as
// (x, y, -z).
void VxObjectChannelsToMatrix(VuMtx* out, const VxAnimCurveHeader* anim, int object,
                              const VxAnimSeekRec* seek, const VxSkelJoint* joint,
                              const VxHierarchyChannel* override, const VxVec* parentScale,
                              VxVec* scaleOut, VxVec* rootOut);

// A value record: a channel count and that many floats.
struct VxAnimValues {
    s32 count;
    f32 values[1];
};

// n record pointers for the listed objects (a negative index, or one the
// animation lacks, gives null; without a list, record 0 is object 0). Null
// when the frame memory is exhausted.
VxAnimValues** VxAnimSampleObjects(int n, const s32* list, const void* anim, f32 time);
VxAnimValues** VxAnimBlendObjects(int n, const s32* list, const void* animA, f32 timeA,
                                  const void* animB, f32 timeB, f32 weight);

// Frame memory for the records: a module arena that the engine's frame
// begin resets, unless a caller installs its own here (nothing in the game
// does).
typedef void* (*VxAnimFrameAllocFunc)(u32 bytes);
void VxAnimSetFrameAlloc(VxAnimFrameAllocFunc alloc);
void VxAnimFrameMemoryReset();
