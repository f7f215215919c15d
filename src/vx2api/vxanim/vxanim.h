#pragma once
// Animation data: tagged joint blocks ('ANI4', 'ANI5') with packed keys, the
// channel sets that share their tag, the older curve form, their relocation
// after loading, the pose work area and the samplers that fill it, and the
// step that turns a pose into joint matrices (see vxanim.cpp).
//
// Engine code over plain records and module state, below the renderer: the
// renderer, the PC start-up and the character library all call it.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr u32 VX_ANIM_TAG_ANI3 = 0x414E4933u;
constexpr u32 VX_ANIM_TAG_ANI4 = 0x414E4934u;
constexpr u32 VX_ANIM_TAG_ANI5 = 0x414E4935u;

// Header flags.
constexpr u8 VX_ANIM_FLAG_QUAT = 0x01;      // rotations are quaternion components
constexpr u8 VX_ANIM_FLAG_QUAT_W = 0x02;    // with QUAT: all four are stored

// Joint mask bits (also the channel-set object masks).
constexpr u8 VX_ANIM_HAS_ROTATION = 0x01;
constexpr u8 VX_ANIM_HAS_TRANSLATION = 0x02;
constexpr u8 VX_ANIM_HAS_SCALE = 0x08;
constexpr u8 VX_ANIM_KEEP_PARENT_SCALE_OFF = 0x10;  // Euler route: do not inherit scale
constexpr u8 VX_ANIM_REST_ROTATION = 0x20;          // Euler route: times the rest rotation
constexpr u8 VX_ANIM_RESET_SCALE = 0x40;            // Euler route: a root restarts the scale

// Component codes: below 16 animated (a column in every key row), 16 and
// above a constant from the constant table.
constexpr u16 VX_ANIM_CODE_BYTE6 = 6;    // byte anchor, four 6-bit fractions
constexpr u16 VX_ANIM_CODE_WORD12 = 7;   // u16 anchor, four 12-bit fractions
constexpr u16 VX_ANIM_CODE_INDEX8 = 8;   // channel sets: four byte indexes into the constants
constexpr u16 VX_ANIM_CODE_WORD16 = 9;   // four plain u16 values
constexpr u16 VX_ANIM_CODE_CONST = 16;

constexpr f32 VX_ANIM_RAD_TO_ANGLE = 10430.378f;  // radians to 1/65536 turns

// A float of turn units as an angle, truncated. Values a 32-bit angle cannot
// hold (and values that are not numbers) give 0 rather than an undefined
// conversion.
inline VxAngle VxAnimTurnsToAngle(f32 turns) {
    return (turns > -2147483520.0f && turns < 2147483520.0f) ? (VxAngle)turns : 0;
}
inline VxAngle VxAnimRadiansToAngle(f32 radians) { return VxAnimTurnsToAngle(radians * VX_ANIM_RAD_TO_ANGLE); }
constexpr int VX_ANIM_HEADER_SIZE = 0x3C;

// A tagged block as it lies in memory. Before relocation the pointer words
// hold offsets ('ANI4': from the block, 'ANI5': from the word itself); after
// it, addresses.
struct VxAnimBlock {
    u32 tag;
    u16 jointCount;         // joints, or objects of a channel set
    u16 keyCount;           // 1 = a single pose
    u16 rowStride;          // bytes from one key row to the next
    u16 frameCount;
    u16 channelsPerObject;  // channel sets only
    u16 startFrame;
    u8 heldKey;             // channel sets only
    u8 constantBase;        // channel sets only
    u8 spare12;
    u8 flags;
    u16 chainDistance;      // 'ANI4': bytes to the next block of a chain, 0 ends it
    u8 spare16[6];
    f32 constOffset;
    f32 constScale;
    VxPtr32<u8> scales;     // (f32 scale, f32 offset) per animated component
    VxPtr32<u8> constants;  // u16 values
    VxPtr32<u8> codes;      // u16 per component (channel sets: then a flag byte per channel)
    VxPtr32<u8> rows;       // key rows
    VxPtr32<u8> masks;      // one byte per joint or object
    VxPtr32<u8> extra;      // relocated, never read
};
static_assert(sizeof(VxAnimBlock) == VX_ANIM_HEADER_SIZE, "tagged block header layout");

// The older curve form's header and curve records.
struct VxAnimCurveHeader {
    f32 frameCount;
    s16 objectCount;
    s16 channelsPerObject;
    s16 blockCount;         // 32-frame blocks
    s16 spare;
    VxPtr32<u8> channels;   // u32 per channel: a constant (type 0) or a curve record
    VxPtr32<u8> types;      // curve type byte per channel
    VxPtr32<u8> objectFlags;  // one byte per object (hierarchy flags)
};
static_assert(sizeof(VxAnimCurveHeader) == 24, "curve header layout");

struct VxAnimCurve {
    VxPtr32<u8> masks;      // four bytes per 32-frame block, a bit per frame
    VxPtr32<u8> keyBase;    // u16 per block: keys before it
    VxPtr32<u8> keys;
};
static_assert(sizeof(VxAnimCurve) == 12, "curve record layout");

// Where a time falls in the older form (VxAnimSeek).
struct VxAnimSeekRec {
    f32 time;
    f32 blockTime;
    s32 block;
    u32 keyMask;
    s32 maskByte;
    s32 kk;
    s32 blockCount;  // of the animation sought, so a curve knows its last key
};

// One joint of a pose: three 16-byte vectors.
struct alignas(16) VxAnimJoint {
    VxVec4 t;   // translation (w unused)
    VxQuat r;   // rotation; Euler form: angles in turn units in x, y, z
    VxVec4 s;   // scale (w unused)
};
static_assert(sizeof(VxAnimJoint) == 48, "pose joint layout");

struct VxAnimPose {
    u32 jointCount;               // joints written
    u16 capacity;
    u8 quatForm;                  // 1 when the rotations are quaternions
    u8 spare;
    VxPtr32<VxAnimJoint> joints;
    VxPtr32<u8> masks;
};
static_assert(sizeof(VxAnimPose) == 16, "pose header layout");

// A skeleton as the samplers see it: the hierarchy of a character model or a
// scene. Joint records come parent first.
constexpr u8 VX_SKEL_NO_PARENT = 255;
constexpr u8 VX_SKEL_UNMAPPED = 255;
constexpr u8 VX_SKEL_HAS_PIVOT = 0x08;
struct VxSkelJoint {
    VuMtx matrix;
    f32 pivot[3];
    u8 parent;     // 255 none
    u8 flags;
    u8 spare[2];
};
static_assert(sizeof(VxSkelJoint) == 80, "skeleton joint layout");

struct VxSkeleton {
    s32 jointCount;
    const VxSkelJoint* joints;
    const VuMtx* rest;       // one per joint; null: the joint records' matrices
    const u8* jointMap;      // joint identifier to joint index, 255 none
    s32 mapLength;
};

// Per-pass callback of VxAnimPoseToMatrices (the root-motion function):
// (matrix of the first joint, second argument, root translation twice,
// first argument, 0).
typedef void (*VxAnimPassFunc)(VuMtx* m, void* arg2, const VxVec* root, const VxVec* root2,
                               void* arg1, int zero);
// Joint hook: (joint matrix being built, the joint's value, a third word: the
// joint's world quaternion on the quaternion route, null on the Euler route).
typedef void (*VxAnimJointHookFunc)(VuMtx* m, uintptr_t value, const VxQuat* world);

// ---- set-up and module switches

// Builds the default pose for capacity joints at the cursor (16-aligned),
// the key-count table, and turns the rotation-form switch on.
void VxAnimInit(int capacity, u8** cursor);
void VxAnimBuildKeyCountTable();
const u8* VxAnimKeyCountTable();
VxAnimPose* VxAnimDefaultPose();
u8 VxAnimSetRotationMode(u8 value);
u8 VxAnimGetRotationMode();
u8 VxAnimSetHeldKeyMode(u8 value);  // the cut-scene player's held-key switch

// ---- work poses (scratch stack; pairs in stack order)
void VxAnimWorkAlloc(VxAnimPose* pose);
void VxAnimWorkFree(VxAnimPose* pose);

// Settings for the next VxAnimPoseToMatrices pass only: values (non-zero,
// ended by 0) for the matching joint numbers; hook null disables the calls.
void VxAnimSetWorkBuffers(VxAnimJointHookFunc hook, const uintptr_t* values, const s32* joints);

// ---- loading and relocation (vxanimfixup.cpp)

// Relocates the animation at base + offset inside an image of imageSize
// bytes at image, and returns it (null for a null base or a refused block).
// Tagged blocks go to VxAnimFixupTagged with base + offset as the amount
// (offset alone with flag set); older-form pointer words are raised by
// offset. Every pointer, count and stride is checked against the image
// before anything is written; a bad animation is refused whole.
void* VxAnimFixup(void* base, intptr_t offset, int flag, const void* image, u32 imageSize);
// 'ANI4': adds amount to every non-zero pointer word of the block and of each
// block chained to it (the amount rising by each chain distance). Other tags
// are left unchanged. Returns 1, or 0 when the chain was refused.
int VxAnimFixupTagged(void* block, intptr_t amount, const void* image, u32 imageSize);
// Makes an animation image of size bytes ready in place; *image may be
// updated (wrapped images). Returns the animation or null.
void* VxAnimFromMemory(u32 size, void** image);
// Loads an animation file at the cursor (16-aligned) and relocates it. The
// cursor moves to the end when the file does not fit. rawOut (optional)
// receives the start of the loaded block.
void* VxAnimLoadFile(const char* name, u8** cursor, u8* end, void** rawOut);

// The checks the relocation makes, for callers holding an already relocated
// block (tests, tools): 1 when every table the samplers read lies inside
// [block, block + size).
int VxAnimCheckRelocated(const void* block, u32 size);

// ---- queries
int VxAnimIsTagged(const void* anim);
f32 VxAnimLength(const void* anim);
int VxAnimJointCount(const void* anim);
int VxAnimSubtreeEnd(const VxSkeleton* skeleton, int joint);

// ---- joint sampling (vxanimsample.cpp); times in frames from 1, time0 from 0
void VxAnimSample(VxAnimPose* pose, const void* block, f32 time, int mode, f32 weight, int first,
                  const VxSkeleton* skeleton, VxVec* rootOut);
void VxAnimSamplePose(const void* block, f32 time0, VxAnimPose* pose, int jointCount, int first);
void VxAnimBlendPose(const void* block, f32 time0, VxAnimPose* pose, f32 weight, int jointCount,
                     int first, VxVec* rootOut);
void VxAnimSampleEuler(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first);
void VxAnimSampleQuatXYZ(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first);
void VxAnimSampleQuatXYZW(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first);
void VxAnimBlendEuler(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count, int first,
                      VxVec* rootOut);
void VxAnimBlendQuatXYZ(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count, int first,
                        VxVec* rootOut);
void VxAnimBlendQuatXYZW(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count,
                         int first, VxVec* rootOut);

// ---- channel sets
// Channels of one object at time0 into consecutive floats; with a channel
// list (ascending, ended by a value above the last channel) only those.
void VxAnimSampleChannels(const void* block, f32 time0, f32* out, int object, const s32* list);
f32* VxAnimSampleShared(const void* block, int object, f32 frame, const s32* list);
void VxAnimObjectMatrix(const void* block, int object, f32 frame, VuMtx* out);

// ---- pose to matrices (vxanimpose.cpp)
void VxAnimPoseToMatrices(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out,
                          const void* block, VxAnimPassFunc pass, void* arg1, void* arg2);
void VxAnimPoseToMatricesQuat(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out, int n,
                              VxAnimPassFunc pass, void* arg1, void* arg2);
void VxAnimPoseToMatricesEuler(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out, int n,
                               VxAnimPassFunc pass, void* arg1, void* arg2);
// Negates elements 2, 6, 8, 9, 11 and 14: the engine's Z mirror.
void VxAnimMirrorZ(VuMtx* m);

// ---- the older curve form (vxanimcurve.cpp)
void VxAnimSeek(const void* anim, f32 time, VxAnimSeekRec* seek);
f32 VxAnimCurveSample(u32 channelWord, const VxAnimSeekRec* seek, int type);
// The value of one channel of an older-form animation: its constant or its
// curve (0 for a channel beyond the object's channels).
f32 VxAnimCurveChannel(const VxAnimCurveHeader* anim, int object, int channel,
                       const VxAnimSeekRec* seek);
