// Poses to joint matrices.
//
// Joints are visited in skeleton order, parents first; n = the smaller of the
// skeleton's and the block's joint counts (and the pose's capacity); joints n
// and above get the identity. Quaternion poses (what every sampler leaves)
// compose world rotations as quaternions, so a joint's axes carry only its
// own scale; Euler poses compose matrices with an accumulated scale per
// joint. Either way the finished matrices are mirrored in Z, the engine's
// handedness. A per-pass callback sees the first joint's matrix (root
// motion); the joint hook set by VxAnimSetWorkBuffers sees each joint that
// was given a value, and the settings are cleared after every pass.
#include <cstring>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxanim/vxanimint.h"
#include "pc/d3dapicalls.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxquat.h"

using namespace vxanim;

namespace {

// A parent index that does not come before its child counts as none, so a
// malformed skeleton never reads a matrix that is not finished.
inline int ParentOf(const VxSkeleton* s, int i) {
    u8 p = s->joints[i].parent;
    return p < i ? p : -1;
}

// The value the pass settings give joint i (0 none); the last match wins.
uintptr_t JointValue(const VxSkeleton* s, int i) {
    const PassSettings& pass = Pass();
    if (!pass.hook || !pass.values || !pass.joints) return 0;
    uintptr_t value = 0;
    for (int k = 0; pass.values[k]; ++k) {
        s32 number = pass.joints[k];
        if (number < 0 || number >= s->mapLength || !s->jointMap) continue;
        u8 mapped = s->jointMap[number];
        if (mapped != VX_SKEL_UNMAPPED && mapped == i) value = pass.values[k];
    }
    return value;
}

VxVec RootOf(const VxAnimPose* pose) {
    const VxAnimJoint& j = pose->joints.Get()[0];
    if (!(pose->masks.Get()[0] & VX_ANIM_HAS_TRANSLATION)) return {0.0f, 0.0f, 0.0f};
    return {j.t.x, j.t.y, -j.t.z};
}

const VuMtx& RestOf(const VxSkeleton* s, int i) { return s->rest ? s->rest[i] : s->joints[i].matrix; }

}  // namespace

void VxAnimMirrorZ(VuMtx* m) {
    static const int kMirror[6] = {2, 6, 8, 9, 11, 14};
    for (int e : kMirror) m->m[e] = -m->m[e];
}

void VxAnimPoseToMatrices(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out,
                          const void* block, VxAnimPassFunc pass, void* arg1, void* arg2) {
    if (!pose) pose = VxAnimDefaultPose();
    if (!skeleton || !out || skeleton->jointCount <= 0) {
        VxAnimSetWorkBuffers(nullptr, nullptr, nullptr);
        return;
    }
    int n = skeleton->jointCount;
    if (block && VxAnimJointCount(block) < n) n = VxAnimJointCount(block);
    if (!pose || !pose->joints.Get()) n = 0;
    else if (n > pose->capacity) n = pose->capacity;
    if (n > 0) {
        if (pose->quatForm) VxAnimPoseToMatricesQuat(pose, skeleton, out, n, pass, arg1, arg2);
        else VxAnimPoseToMatricesEuler(pose, skeleton, out, n, pass, arg1, arg2);
    }
    for (int i = n; i < skeleton->jointCount; ++i) VxMtxSetIdentity(&out[i]);
    VxAnimSetWorkBuffers(nullptr, nullptr, nullptr);
}

void VxAnimPoseToMatricesQuat(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out, int n,
                              VxAnimPassFunc pass, void* arg1, void* arg2) {
    u8* scratch = static_cast<u8*>(VxScratchPush((u32)n * (u32)sizeof(VxQuat) + 16));
    if (!scratch) {
        for (int i = 0; i < n; ++i) VxMtxSetIdentity(&out[i]);
        return;
    }
    VxQuat* world = reinterpret_cast<VxQuat*>(((uintptr_t)scratch + 15) & ~(uintptr_t)15);
    const VxAnimJoint* joints = pose->joints;
    const u8* masks = pose->masks;
    const VxAnimJointHookFunc hook = Pass().hook;
    for (int i = 0; i < n; ++i) {
        const u8 m = masks[i];
        const int parent = ParentOf(skeleton, i);
        VxQuat q = (m & VX_ANIM_HAS_ROTATION) ? joints[i].r : VxQuat{0.0f, 0.0f, 0.0f, 1.0f};
        // The parent's world rotation on the left: local first, then parent.
        if (parent >= 0) VxQuatMul(&q, &q, &world[parent]);
        world[i] = q;
        VuMtx& M = out[i];
        VxQuatToMtx(&q, &M);
        if (m & VX_ANIM_HAS_SCALE) {
            VxVec s = {joints[i].s.x, joints[i].s.y, joints[i].s.z};
            VxMtxPreScale(&M, &s);
        }
        VxVec t = {0.0f, 0.0f, 0.0f};
        if (m & VX_ANIM_HAS_TRANSLATION) {
            t = {joints[i].t.x, joints[i].t.y, joints[i].t.z};
            if (parent >= 0) VxVecMtxTransform(&t, &t, &out[parent]);
        } else if (parent >= 0) {
            t = {out[parent].m[12], out[parent].m[13], out[parent].m[14]};
        }
        M.m[12] = t.x, M.m[13] = t.y, M.m[14] = t.z;
        if (i == 0 && pass) {
            VxVec root = RootOf(pose);
            pass(&M, arg2, &root, &root, arg1, 0);
        }
        if (hook) {
            uintptr_t value = JointValue(skeleton, i);
            if (value) hook(&M, value, &world[i]);
        }
    }
    for (int i = 0; i < n; ++i) VxAnimMirrorZ(&out[i]);
    VxScratchPop();
}

void VxAnimPoseToMatricesEuler(const VxAnimPose* pose, const VxSkeleton* skeleton, VuMtx* out, int n,
                               VxAnimPassFunc pass, void* arg1, void* arg2) {
    VxVec* scales = static_cast<VxVec*>(VxScratchPush((u32)n * (u32)sizeof(VxVec)));
    if (!scales) {
        for (int i = 0; i < n; ++i) VxMtxSetIdentity(&out[i]);
        return;
    }
    VxVec rootScale = {1.0f, 1.0f, 1.0f};
    const VxAnimJoint* joints = pose->joints;
    const u8* masks = pose->masks;
    const VxAnimJointHookFunc hook = Pass().hook;
    for (int i = 0; i < n; ++i) {
        const u8 m = masks[i];
        const int parent = ParentOf(skeleton, i);
        const VxVec parentScale = parent >= 0 ? scales[parent] : rootScale;
        VuMtx M;
        if (m & VX_ANIM_HAS_ROTATION) {
            VxAngVec a = {VxAnimTurnsToAngle(joints[i].r.x), VxAnimTurnsToAngle(joints[i].r.y), VxAnimTurnsToAngle(joints[i].r.z)};
            VxMtxSetRotateXYZ(&M, &a);
            if (m & VX_ANIM_REST_ROTATION) VxMtxMul3x3(&M, &M, &RestOf(skeleton, i));
        } else if (m & VX_ANIM_REST_ROTATION) {
            M = RestOf(skeleton, i);
        } else {
            VxMtxSetIdentity(&M);
        }
        VxVec acc = parentScale;
        if (m & VX_ANIM_HAS_SCALE) {
            VxVec s = {joints[i].s.x, joints[i].s.y, joints[i].s.z};
            VxMtxPreScale(&M, &s);
            acc = {s.x * parentScale.x, s.y * parentScale.y, s.z * parentScale.z};
        }
        if (m & VX_ANIM_KEEP_PARENT_SCALE_OFF) UndoParentScale(&M, parentScale, &acc);
        if (m & VX_ANIM_HAS_TRANSLATION) {
            VxVec t = {joints[i].t.x, joints[i].t.y, joints[i].t.z};
            VxMtxTranslate(&M, &t);
        }
        VxAnimMirrorZ(&M);
        if (i == 0 && pass) {
            VxVec root = RootOf(pose);
            pass(&M, arg2, &root, &root, arg1, 0);
        }
        if (parent >= 0) VxMtxMulD3DX(&M, &M, &out[parent]);
        else if (m & VX_ANIM_RESET_SCALE) acc = {1.0f, 1.0f, 1.0f};
        scales[i] = acc;
        if (hook) {
            uintptr_t value = JointValue(skeleton, i);
            if (value) hook(&M, value, nullptr);
        }
        out[i] = M;
    }
    VxScratchPop();
}
