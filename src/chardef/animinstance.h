#pragma once
// The animation state of one drawn character and the per-pose joint hooks.
// The library's set-up sizes their pools; playing, switching, posing and
// drawing them work on these records.
#include "chardef/animset.h"
#include "vx2api/vxanim/vxanim.h"

struct AnimInstance;

// Called after every full pose with the joint matrices.
typedef void (*CharPoseFunc)(AnimInstance* instance, VuMtx* joints);
// Sees a pose between sampling and the matrices: (user word, work pose,
// current animation, incoming animation, the current and the incoming
// playback's root positions before this sampling, instance).
typedef void (*CharSampleFunc)(uintptr_t user, VxAnimPose* pose, const void* current, const void* incoming,
                               const f32* currentRoot, const f32* incomingRoot, AnimInstance* instance);
// A joint hook: (instance, the joint matrix being built, user word, the
// sampler's third word).
typedef void (*CharJointHookFunc)(AnimInstance* instance, VuMtx* joint, uintptr_t user, const VxQuat* world);

constexpr int CB_RATE_INPUTS = 8;
constexpr u32 CB_PLAYBACK_HOLD_AT_END = 0x2;

struct AnimPlayback {
    s32 group;                // -1 none
    const AnimGroup* groupRecord;
    const AnimEntry* entry;
    f32 accumulator;          // frames from 1.0
    f32 frame;
    f32 phase;
    f32 rate;
    f32 root[3];
    f32 velocity[3];
    f32 sinA;
    f32 sinB;
    s32 sinAxes;
    f32 blendVel[3];
    f32 blendTime;
    f32 lock;
    u32 flags;
    s32 loops;
    u32 firedFuncs;
    u32 activePois;
};

struct JointHook {
    JointHook* next;
    JointHook* prev;
    s32 joint;
    CharJointHookFunc hook;
    uintptr_t user;
};

// A request node of the locator callbacks (no operation queues one).
struct CharLocatorRequest {
    CharLocatorRequest* next;
    s32 locator;
    uintptr_t user;
};

struct alignas(16) AnimInstance {
    VuMtx matrix;
    VuMtx attach;
    AnimSet* set;
    AnimPlayback current;
    AnimPlayback incoming;
    f32 blend;
    f32 velocity[3];
    f32 rateInputs[CB_RATE_INPUTS];
    f32 lastPosition[3];
    s32 pendingGroup;
    s32 pendingFlags;
    f32 terrainA;
    f32 terrainB;
    f32 terrainY;
    f32 terrainVec[3];
    CharLocatorRequest* requestHead;
    CharLocatorRequest* requestTail;
    JointHook* hookHead;
    JointHook* hookTail;
    CharPoseFunc poseCallback;
    f32 boundsCentre[3];
    f32 tbrScale[3];
    u32 wideBounds;
    u32 word0;
    u32 word1;
    f32 boundsMin[3];
    f32 boundsMax[3];
    uintptr_t poiUser;
    VxAnimPassFunc rootMotion;
    CharSampleFunc sampleCallback;
    uintptr_t callbackUser;
    u32 modeFlags;            // bit 0 distance mode, bit 1 draw flag
    f32 distanceScale;
    uintptr_t functionUser;
    u16 layersOn;
    u16 layersOff;
    u32 animFlags;
    u32 animFlagsSet;
    u32 animFlagsCleared;
    AnimInstance* firstChild;
    AnimInstance* parent;
    AnimInstance* prevSibling;
    AnimInstance* nextSibling;
    s32 parentLocator;        // -1 none
    s32 priority;
    s32 lod;
    s32 forcedLod;            // -1: by camera distance
};
