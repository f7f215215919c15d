// Animation data.
//
// Joint animation lives in tagged blocks. A block's header (60 bytes) gives
// the joint count, the key count, the byte stride of its key rows, the frame
// count and start frame, and six pointer words: component scales, the
// constant table, the component codes, the key rows, one mask byte per joint
// and a further table nothing reads. Each joint's mask says which kinds it
// has: translation (0x2), rotation (0x1), scale (0x8), always visited in that
// order, three components each (four for a rotation stored with w). A
// component whose code is 16 or more is a constant from the constant table;
// a smaller code makes it animated: one (scale, offset) pair and one column
// in every key row. A row holds four keys of every animated component, so
// one row read serves four frames; the packed decoders (codes 6, 7 and 9)
// are in vxanimsample.cpp.
//
// The same tag also carries channel sets (cameras, scene and cut-scene
// objects): objects of plain float channels with a code and a flag byte per
// channel. The older curve form (vxanimcurve.cpp) locates keys through
// 32-frame blocks with a bit per frame and a 256-entry key-count table.
//
// Blocks are relocated once after loading (vxanimfixup.cpp). Nothing in a
// block is trusted: every table the samplers can reach, for any time, is
// checked against the image before the relocation writes a word, and a bad
// block is refused whole. The samplers themselves then read only what was
// checked.
//
// Poses: a pose holds a translation, a rotation quaternion and a scale per
// joint plus a mask byte per joint. The default pose is laid out once at
// start-up (VxAnimInit); temporary poses come from the scratch stack
// (VxAnimWorkAlloc/Free, paired in stack order). Sampling writes or blends
// into a pose; VxAnimPoseToMatrices (vxanimpose.cpp) turns it into joint
// matrices for a skeleton.
//
// Threads: the default pose, the switches and the pass settings are module
// state used by one sampling call at a time (the main thread, or a loading
// job that no sampling overlaps).
#include "vx2api/vxanim/vxanim.h"

#include <cstring>

#include "vx2api/vxanim/vxanimint.h"
#include "pc/d3dapicalls.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

u8 g_keyCount[256];
bool g_keyCountBuilt;
VxAnimPose* g_defaultPose;
u8 g_rotationMode;
u8 g_heldKeyMode;
vxanim::PassSettings g_pass;

// Keeps the pose records below 2^16 joints and its blocks 16-aligned.
constexpr int kPoseCapacityMax = 0xFFFF;

u8* AlignUp(u8* p, uintptr_t a) { return reinterpret_cast<u8*>(((uintptr_t)p + a - 1) & ~(a - 1)); }

}  // namespace

namespace vxanim {
PassSettings& Pass() { return g_pass; }
u8 HeldKeyMode() { return g_heldKeyMode; }
}  // namespace vxanim

void VxAnimBuildKeyCountTable() {
    for (int b = 0; b < 256; ++b) g_keyCount[b] = (u8)__builtin_popcount((unsigned)b);
    g_keyCountBuilt = true;
}

const u8* VxAnimKeyCountTable() {
    if (!g_keyCountBuilt) VxAnimBuildKeyCountTable();
    return g_keyCount;
}

void VxAnimInit(int capacity, u8** cursor) {
    VxAnimBuildKeyCountTable();
    g_rotationMode = 1;
    if (!cursor || !*cursor) return;
    if (capacity < 0) capacity = 0;
    if (capacity > kPoseCapacityMax) {
        VX_WARNING("default pose of %d joints cut to %d", capacity, kPoseCapacityMax);
        capacity = kPoseCapacityMax;
    }
    u8* at = AlignUp(*cursor, 16);
    VxAnimPose* pose = reinterpret_cast<VxAnimPose*>(at);
    at += sizeof(VxAnimPose);
    VxAnimJoint* joints = reinterpret_cast<VxAnimJoint*>(AlignUp(at, 16));
    at = reinterpret_cast<u8*>(joints + capacity);
    u8* masks = AlignUp(at, 16);
    at = masks + capacity;
    std::memset(pose, 0, sizeof *pose);
    std::memset(joints, 0, sizeof(VxAnimJoint) * (size_t)capacity);
    std::memset(masks, 0, (size_t)capacity);
    pose->capacity = (u16)capacity;
    pose->joints = joints;
    pose->masks = masks;
    pose->quatForm = 1;
    g_defaultPose = pose;
    *cursor = at;
}

VxAnimPose* VxAnimDefaultPose() { return g_defaultPose; }

u8 VxAnimSetRotationMode(u8 value) {
    u8 previous = g_rotationMode;
    g_rotationMode = value;
    return previous;
}

u8 VxAnimGetRotationMode() { return g_rotationMode; }

u8 VxAnimSetHeldKeyMode(u8 value) {
    u8 previous = g_heldKeyMode;
    g_heldKeyMode = value;
    return previous;
}

void VxAnimWorkAlloc(VxAnimPose* pose) {
    if (!pose) return;
    std::memset(pose, 0, sizeof *pose);
    int capacity = g_defaultPose ? g_defaultPose->capacity : 0;
    if (capacity == 0) return;
    // Room for capacity + 1 records, 16-aligned inside a 4-aligned push.
    u32 recordBytes = (u32)(capacity + 1) * (u32)sizeof(VxAnimJoint) + 16;
    u8* records = static_cast<u8*>(VxScratchPush(recordBytes));
    if (!records) return;
    u8* masks = static_cast<u8*>(VxScratchPush((u32)capacity + 1));
    if (!masks) {
        VxScratchPop();
        return;
    }
    pose->joints = reinterpret_cast<VxAnimJoint*>(AlignUp(records, 16));
    pose->masks = masks;
    pose->capacity = (u16)capacity;
}

void VxAnimWorkFree(VxAnimPose* pose) {
    if (!pose) return;
    if (pose->joints.Get()) {
        VxScratchPop();  // masks, taken last
        VxScratchPop();  // records
    }
    std::memset(pose, 0, sizeof *pose);
}

void VxAnimSetWorkBuffers(VxAnimJointHookFunc hook, const uintptr_t* values, const s32* joints) {
    g_pass.hook = hook;
    g_pass.values = values;
    g_pass.joints = joints;
}

int VxAnimIsTagged(const void* anim) {
    if (!anim) return 0;
    return vxanim::IsTaggedWord(vxanim::Ld32(static_cast<const u8*>(anim))) ? 1 : 0;
}

f32 VxAnimLength(const void* anim) {
    if (!anim) return 0.0f;
    const u8* p = static_cast<const u8*>(anim);
    if (VxAnimIsTagged(anim)) {
        const VxAnimBlock* b = static_cast<const VxAnimBlock*>(anim);
        return (f32)b->startFrame + (f32)b->frameCount;
    }
    return vxanim::LdF32(p);
}

int VxAnimJointCount(const void* anim) {
    if (!anim) return 0;
    if (VxAnimIsTagged(anim)) return static_cast<const VxAnimBlock*>(anim)->jointCount;
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(anim);
    return h->objectCount > 0 ? h->objectCount : 0;
}

int VxAnimSubtreeEnd(const VxSkeleton* skeleton, int joint) {
    if (!skeleton || skeleton->jointCount <= 0) return -1;
    int last = skeleton->jointCount - 1;
    if (joint < 0 || joint > last) return last;
    u8 parent = skeleton->joints[joint].parent;
    for (int i = joint + 1; i <= last; ++i)
        if (skeleton->joints[i].parent == parent) return i - 1;
    return last;
}
