// Hierarchy animation.
//
// A skeleton's joints come parent first. VxHierarchyPose builds each joint
// from its rest matrix, replaced by an override channel's rotation and
// translation where one names the joint. VxSceneHierarchyUpdate poses from
// an animation: a tagged block through a scratch pose and the pose step, an
// older-form animation object by object (VxObjectChannelsToMatrix), with an
// accumulated scale per joint and the channels as offsets and angle limits.
// Value records for the cut-scene code live for one frame.
#include "vx2api/vxanim/vxhierarchy.h"

#include <cstring>

#include "vx2api/vxanim/vxanimint.h"
#include "pc/d3dapicalls.h"
#include "vx2api/vxcore/vxerror.h"

using namespace vxanim;

namespace {

constexpr u8 kNoChannel = 0xFF;
constexpr u32 kFrameArenaBytes = 32 * 1024;

// The 16-byte alignment of the base is what makes the rounded offsets in FrameAlloc give aligned
// addresses.
alignas(16) u8 g_frameArena[kFrameArenaBytes];
u32 g_frameUsed;
VxAnimFrameAllocFunc g_frameAlloc;

// Only an earlier joint counts as a parent; any other index makes the joint a root. The callers
// build matrices in one forward pass, so a later parent's matrix would not be ready when read.
inline int ParentOf(const VxSkeleton* s, int i) {
    u8 p = s->joints[i].parent;
    return p < i ? p : -1;
}

inline VxAngle ToAngle(f32 radians) { return VxAnimRadiansToAngle(radians); }

// Per-joint channel table: joint -> index of the channel naming it.
u8* ChannelTable(const VxSkeleton* s, int channelCount, const VxHierarchyChannel* channels) {
    // The table stays on the scratch stack for the caller, who must pop it if it is not null.
    u8* table = static_cast<u8*>(VxScratchPush((u32)s->jointCount));
    if (!table) return nullptr;
    std::memset(table, kNoChannel, (size_t)s->jointCount);
    if (!channels || !s->jointMap) return table;
    if (channelCount > VX_HIERARCHY_CHANNELS_MAX) channelCount = VX_HIERARCHY_CHANNELS_MAX;
    for (int c = 0; c < channelCount; ++c) {
        u8 id = channels[c].joint;
        if (id >= s->mapLength) continue;
        u8 joint = s->jointMap[id];
        // When two channels name the same joint, the later one wins.
        if (joint != VX_SKEL_UNMAPPED && joint < s->jointCount) table[joint] = (u8)c;
    }
    return table;
}

const VuMtx& RestOf(const VxSkeleton* s, int i) { return s->rest ? s->rest[i] : s->joints[i].matrix; }

// Takes the next 16-byte aligned piece of the arena, or asks the installed allocator instead. With
// 20 bytes used, a request for 40 starts at 32 and leaves 72 used. The sum is made in 64 bits so
// that a huge request cannot wrap round and seem to fit.
void* FrameAlloc(u32 bytes) {
    if (g_frameAlloc) return g_frameAlloc(bytes);
    u32 at = (g_frameUsed + 15) & ~15u;
    if ((u64)at + bytes > kFrameArenaBytes) return nullptr;
    g_frameUsed = at + bytes;
    return g_frameArena + at;
}

const VxAnimCurveHeader* Older(const void* anim) {
    return anim && !VxAnimIsTagged(anim) ? static_cast<const VxAnimCurveHeader*>(anim) : nullptr;
}

// Makes room for the count and at least one value. The values are not cleared, so the caller has
// to fill them.
VxAnimValues* NewRecord(int count) {
    VxAnimValues* r = static_cast<VxAnimValues*>(FrameAlloc((u32)(sizeof(s32) + sizeof(f32) * (count > 0 ? count : 1))));
    if (r) r->count = count;
    return r;
}

}  // namespace

void VxAnimSetFrameAlloc(VxAnimFrameAllocFunc alloc) { g_frameAlloc = alloc; }
// Rewinds the built-in arena only; an installed allocator is not told. Records handed out before
// this are overwritten by later ones, so they must not be kept.
void VxAnimFrameMemoryReset() { g_frameUsed = 0; }

// If the scratch memory for the table runs out, the skeleton is still posed, from its rest
// matrices alone.
void VxHierarchyPose(const VxSkeleton* skeleton, int channelCount, const VxHierarchyChannel* channels,
                     VuMtx* out) {
    if (!skeleton || !out || skeleton->jointCount <= 0) return;
    u8* table = ChannelTable(skeleton, channelCount, channels);
    for (int i = 0; i < skeleton->jointCount; ++i) {
        VuMtx L = RestOf(skeleton, i);
        if (table && table[i] != kNoChannel) {
            const VxHierarchyChannel& c = channels[table[i]];
            VuMtx R;
            VxAngVec a = {ToAngle(c.rotation[0]), ToAngle(c.rotation[1]), ToAngle(c.rotation[2])};
            VxMtxSetRotateXYZ(&R, &a);
            VxVec t = {c.translation[0], c.translation[1], c.translation[2]};
            VxMtxTranslate(&R, &t);
            // The channel is combined with the rest matrix rather than put in its place, so a
            // channel of zeros leaves the rest pose as it was.
            VxMtxMulD3DX(&L, &R, &L);
        }
        int parent = ParentOf(skeleton, i);
        if (parent >= 0) VxMtxMulD3DX(&out[i], &L, &out[parent]);
        else out[i] = L;
    }
    if (table) VxScratchPop();
}

// Channels 0 to 2 hold translation, 3 to 5 rotation and 6 to 8 scale. The order of the steps
// matters: rotation and scale are built first, then translation and pivot, and the mirror comes
// last so that it covers them all.
void VxObjectChannelsToMatrix(VuMtx* out, const VxAnimCurveHeader* anim, int object,
                              const VxAnimSeekRec* seek, const VxSkelJoint* joint,
                              const VxHierarchyChannel* o, const VxVec* parentScale, VxVec* scaleOut,
                              VxVec* rootOut) {
    if (!out) return;
    const VxVec one = {1.0f, 1.0f, 1.0f};
    const VxVec ps = parentScale ? *parentScale : one;
    const u8* flagBytes = anim ? Ptr(anim->objectFlags) : nullptr;
    const u8 f = (flagBytes && object >= 0 && object < anim->objectCount) ? flagBytes[object] : 0;
    const u8 of = o ? o->flags : 0;
    auto channel = [&](int c) { return VxAnimCurveChannel(anim, object, c, seek); };

    VuMtx M;
    if ((f & VX_HOBJ_ROTATION) || (of & VX_HCHAN_ROTATE)) {
        VxAngle ang[3];
        for (int i = 0; i < 3; ++i) {
            f32 a = (f & VX_HOBJ_ROTATION) ? channel(3 + i) : 0.0f;
            if (of & VX_HCHAN_ROTATE) a += o->rotation[i];
            ang[i] = ToAngle(a);
            // The limits act on the sum of animated angle and offset, compared as signed 16-bit
            // angles. Shifting the X flag by the axis number relies on the three clamp flags being
            // neighbouring bits in X, Y, Z order.
            if ((of & VX_HCHAN_ROTATE) && (of & (VX_HCHAN_CLAMP_X << i))) {
                s16 v = (s16)ang[i];
                if (v > o->maxAngle[i]) v = o->maxAngle[i];
                if (v < o->minAngle[i]) v = o->minAngle[i];
                ang[i] = v;
            }
        }
        VxAngVec a = {ang[0], ang[1], ang[2]};
        VxMtxSetRotateXYZ(&M, &a);
    } else {
        VxMtxSetIdentity(&M);
    }
    if ((f & VX_HOBJ_REST_ROTATION) && joint) VxMtxMul3x3(&M, &M, &joint->matrix);

    // A joint without a scale of its own hands its parent's scale on to its children.
    VxVec acc = ps;
    if ((f & VX_HOBJ_SCALE) || (of & VX_HCHAN_SCALE)) {
        // Starting from zero makes a channel's scale the whole scale when the animation has none,
        // and an offset when it has one. An animated 1.0 plus 0.5 gives 1.5, and under a parent
        // scale of 2 the accumulated scale is 3.
        VxVec s = {0.0f, 0.0f, 0.0f};
        if (f & VX_HOBJ_SCALE) s = {channel(6), channel(7), channel(8)};
        if (of & VX_HCHAN_SCALE) s.x += o->scale[0], s.y += o->scale[1], s.z += o->scale[2];
        VxMtxPreScale(&M, &s);
        acc = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    if (f & VX_HOBJ_NO_PARENT_SCALE) UndoParentScale(&M, ps, &acc);
    VxVec t = {channel(0), channel(1), channel(2)};
    // Taken before the channel's offset is added, so it reports the animation's own translation,
    // with z negated.
    if (rootOut) *rootOut = {t.x, t.y, -t.z};
    if (of & VX_HCHAN_TRANSLATE) t.x += o->translation[0], t.y += o->translation[1], t.z += o->translation[2];
    VxMtxTranslate(&M, &t);
    // The pivot and its opposite go on opposite sides of the matrix, so they cancel out when there
    // is no rotation or scale.
    if (joint && (joint->flags & VX_SKEL_HAS_PIVOT)) {
        VxVec pivot = {joint->pivot[0], joint->pivot[1], joint->pivot[2]};
        VxVec back = {-pivot.x, -pivot.y, -pivot.z};
        VxMtxPreTranslate(&M, &pivot);
        VxMtxTranslate(&M, &back);
    }
    VxAnimMirrorZ(&M);
    *out = M;
    if (scaleOut) *scaleOut = acc;
}

// The override channels are read only for older-form animations; a tagged block is posed without
// them.
void VxSceneHierarchyUpdate(const VxSkeleton* skeleton, const void* anim, f32 time, int channelCount,
                            const VxHierarchyChannel* channels, VuMtx* out, VxAnimPassFunc callback,
                            void* arg) {
    if (!skeleton || !anim || !out || skeleton->jointCount <= 0) return;
    if (VxAnimIsTagged(anim)) {
        VxAnimPose pose;
        VxAnimWorkAlloc(&pose);
        pose.jointCount = (u32)(skeleton->jointCount < pose.capacity ? skeleton->jointCount : pose.capacity);
        // Frames count from 1 here, while the sampler is given a time from 0: frame 1 is sampled
        // at 0.
        VxAnimSamplePose(anim, time - 1.0f, &pose, skeleton->jointCount, 0);
        VxAnimPoseToMatrices(&pose, skeleton, out, anim, callback, nullptr, arg);
        VxAnimWorkFree(&pose);
        return;
    }
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(anim);
    VxAnimSeekRec seek;
    VxAnimSeek(anim, time, &seek);
    VxVec* scales = static_cast<VxVec*>(VxScratchPush((u32)skeleton->jointCount * (u32)sizeof(VxVec)));
    if (!scales) return;
    u8* table = ChannelTable(skeleton, channelCount, channels);
    const VxVec one = {1.0f, 1.0f, 1.0f};
    const u8* flagBytes = Ptr(h->objectFlags);
    for (int i = 0; i < skeleton->jointCount; ++i) {
        scales[i] = one;
        // A joint the animation has no object for gets an identity matrix, not its rest pose or
        // its parent's. Its scale was set to one above, so children still read a valid value.
        if (i >= VX_HIERARCHY_JOINTS_MAX || i >= h->objectCount) {
            VxMtxSetIdentity(&out[i]);
            continue;
        }
        const int parent = ParentOf(skeleton, i);
        const VxHierarchyChannel* o = (table && table[i] != kNoChannel) ? &channels[table[i]] : nullptr;
        VuMtx L;
        VxVec raw;
        VxObjectChannelsToMatrix(&L, h, i, &seek, &skeleton->joints[i], o, parent >= 0 ? &scales[parent] : &one,
                                 &scales[i], &raw);
        raw.z = -raw.z;  // the object's own translation
        // The callback sees the joint's local matrix, before the parent's is applied.
        if (callback) callback(&L, arg, &raw, &raw, nullptr, 0);
        if (parent >= 0) {
            VxMtxMulD3DX(&out[i], &L, &out[parent]);
        } else {
            out[i] = L;
            // The root keeps its scale in its own matrix, but its children start again from a
            // scale of one.
            if (flagBytes && (flagBytes[i] & VX_HOBJ_RESET_SCALE)) scales[i] = one;
        }
    }
    // Popped in reverse order of the pushes; a table that failed to allocate was never pushed.
    if (table) VxScratchPop();
    VxScratchPop();
}

void VxSceneAnimUpdate(const VxSkeleton* skeleton, const void* anim, f32 time, int channelCount,
                       const VxHierarchyChannel* channels, VuMtx* out) {
    VxSceneHierarchyUpdate(skeleton, anim, time, channelCount, channels, out, nullptr, nullptr);
}

// The result has n entries, null where the object is out of range. Without a list only object 0 is
// sampled, into the first entry. If frame memory runs out the whole result is null, and what was
// already taken stays used until the reset.
VxAnimValues** VxAnimSampleObjects(int n, const s32* list, const void* anim, f32 time) {
    const VxAnimCurveHeader* h = Older(anim);
    if (!h || n <= 0 || h->objectCount <= 0) return nullptr;
    VxAnimValues** records = static_cast<VxAnimValues**>(FrameAlloc((u32)(sizeof(VxAnimValues*) * (size_t)n)));
    if (!records) return nullptr;
    VxAnimSeekRec seek;
    VxAnimSeek(anim, time, &seek);
    for (int i = 0; i < n; ++i) {
        records[i] = nullptr;
        int object = list ? list[i] : (i == 0 ? 0 : -1);
        if (object < 0 || object >= h->objectCount) continue;
        VxAnimValues* r = NewRecord(h->channelsPerObject);
        if (!r) return nullptr;
        for (int c = 0; c < h->channelsPerObject; ++c) r->values[c] = VxAnimCurveChannel(h, object, c, &seek);
        records[i] = r;
    }
    return records;
}

// Weight 0 gives A and weight 1 gives B: values 4 and 8 at weight 0.25 blend to 5. A null or
// tagged animation counts as absent, and the call fails only if both are.
VxAnimValues** VxAnimBlendObjects(int n, const s32* list, const void* animA, f32 timeA,
                                  const void* animB, f32 timeB, f32 weight) {
    const VxAnimCurveHeader* a = Older(animA);
    const VxAnimCurveHeader* b = Older(animB);
    if ((!a && !b) || n <= 0) return nullptr;
    VxAnimValues** records = static_cast<VxAnimValues**>(FrameAlloc((u32)(sizeof(VxAnimValues*) * (size_t)n)));
    if (!records) return nullptr;
    VxAnimSeekRec seekA, seekB;
    VxAnimSeek(a, timeA, &seekA);
    VxAnimSeek(b, timeB, &seekB);
    for (int i = 0; i < n; ++i) {
        records[i] = nullptr;
        int object = list ? list[i] : (i == 0 ? 0 : -1);
        if (object < 0) continue;
        int ca = (a && object < a->objectCount) ? a->channelsPerObject : 0;
        int cb = (b && object < b->objectCount) ? b->channelsPerObject : 0;
        // The record is as long as the larger channel set, and a channel one side lacks counts as
        // zero. With 9 channels against 6, the last three of A are simply scaled by 1 - weight.
        int count = ca > cb ? ca : cb;
        if (count == 0) continue;
        VxAnimValues* r = NewRecord(count);
        if (!r) return nullptr;
        for (int c = 0; c < count; ++c) {
            f32 va = c < ca ? VxAnimCurveChannel(a, object, c, &seekA) : 0.0f;
            f32 vb = c < cb ? VxAnimCurveChannel(b, object, c, &seekB) : 0.0f;
            r->values[c] = (1.0f - weight) * va + weight * vb;
        }
        records[i] = r;
    }
    return records;
}
