#pragma once
// Private to the animation data module: unaligned little-endian loads (tables
// inside a block keep whatever alignment their writer gave them), the column
// widths of the component codes, and the pass settings shared by the
// samplers and the pose step.
#include <cstring>

#include "vx2api/vxanim/vxanim.h"

namespace vxanim {

inline u16 Ld16(const u8* p) {
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}
inline u32 Ld32(const u8* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline f32 LdF32(const u8* p) {
    f32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void St32(u8* p, u32 v) { std::memcpy(p, &v, 4); }

// Bytes a component of each animated code takes in a key row.
constexpr u8 kColumnWidth[16] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0};

inline bool IsTaggedWord(u32 tag) { return tag == VX_ANIM_TAG_ANI4 || tag == VX_ANIM_TAG_ANI5; }

inline const u8* Ptr(const VxPtr32<u8>& p) { return p.Get(); }

// Components of one joint kind: translation and scale three, rotation three
// or four.
inline int RotationComponents(u8 flags) {
    return (flags & VX_ANIM_FLAG_QUAT) && (flags & VX_ANIM_FLAG_QUAT_W) ? 4 : 3;
}

// Settings of the next pose-to-matrices pass.
struct PassSettings {
    VxAnimJointHookFunc hook;
    const uintptr_t* values;
    const s32* joints;
};
PassSettings& Pass();

u8 HeldKeyMode();

// A joint that does not inherit its parent's scale: M scaled by the
// reciprocal of the parent's accumulated scale (by zero when a component is
// zero), and the joint's own accumulated scale likewise.
inline void UndoParentScale(VuMtx* m, const VxVec& parent, VxVec* acc) {
    if (parent.x != 0.0f && parent.y != 0.0f && parent.z != 0.0f) {
        VxVec inv = {1.0f / parent.x, 1.0f / parent.y, 1.0f / parent.z};
        VxMtxScale(m, &inv);
        *acc = {acc->x * inv.x, acc->y * inv.y, acc->z * inv.z};
    } else {
        VxVec zero = {0.0f, 0.0f, 0.0f};
        VxMtxScale(m, &zero);
        *acc = zero;
    }
}

}  // namespace vxanim
