#pragma once
// Private to the animation data module: unaligned little-endian loads (tables
// inside a block keep whatever alignment their writer gave them), the column
// widths of the component codes, and the pass settings shared by the
// samplers and the pose step.
#include <cstring>

#include "chardef/vxanim.h"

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

}  // namespace vxanim
