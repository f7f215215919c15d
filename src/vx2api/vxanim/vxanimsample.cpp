// Sampling tagged blocks: packed keys into poses, and channel sets into
// floats.
//
// Key position: p = (time0 - start frame) x (key count - 1) / (frame count -
// 1), clamped to the keys; k = its integer part, phi the rest, g = k / 4 the
// row and j = k mod 4 the key in the row. Every animated component is decoded
// at keys k and k + 1 (for j = 3 the second comes from row g + 1):
// - code 6: the row's low byte is the anchor a_g; four 6-bit fractions follow;
//   key 4g + j = a_g + (a_{g+1} - a_g) f_j / 63, a_{g+1} being the anchor of
//   the next row;
// - code 7: a u16 anchor and three u16 words, 12-bit fractions f_0..f_2 in
//   their low bits and f_3 made of their top nibbles (first word lowest);
//   key = a_g + (a_{g+1} - a_g) f_j / 4095;
// - code 9: four plain u16 values;
// then scaled by the component's scale and moved by its offset. Animated
// codes without a decoder decode to 0 (their offset). Translations and
// scales interpolate linearly; a rotation is decoded at both keys into two
// quaternions and blended linearly, on the shorter arc, and normalised.
#include <cmath>
#include <cstring>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxanim/vxanimint.h"
#include "vx2api/vxmath/vxquat.h"
#include "vx2api/vxmath/vxtrig.h"

using namespace vxanim;

namespace {

// The rotation forms a joint sampler can produce.
enum RotForm { kEuler, kQuatXYZ, kQuatXYZW, kEulerRaw };

struct Block {
    const VxAnimBlock* h;
    const u8* scales;
    const u8* constants;
    const u8* codes;
    const u8* rows;
    const u8* masks;
    u32 stride;
    int k;
    f32 phi;
};

// Bookkeeping of a walk over a block's components.
struct Walk {
    u32 code;
    u32 col;
    u32 pair;
};

inline void KeyOf(const VxAnimBlock* h, f32 time0, int* k, f32* phi) {
    *k = 0;
    *phi = 0.0f;
    if (h->keyCount <= 1 || h->frameCount <= 1) return;
    const f32 last = (f32)(h->keyCount - 1);
    f32 p = (time0 - (f32)h->startFrame) * last / (f32)(h->frameCount - 1);
    if (!(p > 0.0f)) p = 0.0f;  // also a time that is not a number
    if (p > last) p = last;
    int ki = (int)p;
    *k = ki;
    *phi = p - (f32)ki;
}

Block Open(const VxAnimBlock* h, f32 time0) {
    Block b;
    b.h = h;
    b.scales = Ptr(h->scales);
    b.constants = Ptr(h->constants);
    b.codes = Ptr(h->codes);
    b.rows = Ptr(h->rows);
    b.masks = Ptr(h->masks);
    b.stride = h->rowStride;
    KeyOf(h, time0, &b.k, &b.phi);
    return b;
}

constexpr f32 kInv63 = 1.0f / 63.0f;
constexpr f32 kInv4095 = 1.0f / 4095.0f;

// Code 6 fraction j of a row word, and the value it gives between anchors.
inline f32 Byte6(const u8* row, u32 stride, int j) {
    u32 w = Ld32(row);
    f32 a = (f32)(w & 0xFF), an = (f32)row[stride];
    return a + (an - a) * ((f32)((w >> (8 + 6 * j)) & 63) * kInv63);
}

inline u32 Fraction12(const u8* row, int j) {
    u16 w0 = Ld16(row + 2), w1 = Ld16(row + 4), w2 = Ld16(row + 6);
    switch (j) {
    case 0: return w0 & 0xFFFu;
    case 1: return w1 & 0xFFFu;
    case 2: return w2 & 0xFFFu;
    default: return (u32)(w0 >> 12) | ((u32)(w1 >> 12) << 4) | ((u32)(w2 >> 12) << 8);
    }
}

inline f32 Word12(const u8* row, u32 stride, int j) {
    f32 a = (f32)Ld16(row), an = (f32)Ld16(row + stride);
    return a + (an - a) * ((f32)Fraction12(row, j) * kInv4095);
}

// Values of an animated component at keys k and k + 1, before its scale.
inline void DecodePair(const u8* rows, u32 stride, u32 col, u16 code, int k, f32* v0, f32* v1) {
    const int j = k & 3;
    const u8* row = rows + (size_t)(k >> 2) * stride + col;
    switch (code) {
    case VX_ANIM_CODE_BYTE6:
        *v0 = Byte6(row, stride, j);
        *v1 = j < 3 ? Byte6(row, stride, j + 1) : Byte6(row + stride, stride, 0);
        return;
    case VX_ANIM_CODE_WORD12:
        *v0 = Word12(row, stride, j);
        *v1 = j < 3 ? Word12(row, stride, j + 1) : Word12(row + stride, stride, 0);
        return;
    case VX_ANIM_CODE_WORD16:
        *v0 = (f32)Ld16(row + 2 * j);
        *v1 = j < 3 ? (f32)Ld16(row + 2 * (j + 1)) : (f32)Ld16(row + stride);
        return;
    default:
        *v0 = *v1 = 0.0f;
        return;
    }
}

// One joint component at keys k and k + 1, scaled.
inline void Component(const Block& b, Walk& w, f32* a, f32* c) {
    u16 code = Ld16(b.codes + 2 * w.code++);
    if (code >= VX_ANIM_CODE_CONST) {
        f32 v = (f32)Ld16(b.constants + 2 * (code - VX_ANIM_CODE_CONST)) * b.h->constScale + b.h->constOffset;
        *a = *c = v;
        return;
    }
    const u8* sp = b.scales + 8 * w.pair++;
    f32 s = LdF32(sp), o = LdF32(sp + 4);
    f32 v0, v1;
    DecodePair(b.rows, b.stride, w.col, code, b.k, &v0, &v1);
    w.col += kColumnWidth[code];
    *a = v0 * s + o;
    *c = v1 * s + o;
}

inline f32 Lerp(f32 a, f32 c, f32 t) { return a + (c - a) * t; }

void Vector3(const Block& b, Walk& w, VxVec4* out) {
    f32 a, c;
    Component(b, w, &a, &c);
    out->x = Lerp(a, c, b.phi);
    Component(b, w, &a, &c);
    out->y = Lerp(a, c, b.phi);
    Component(b, w, &a, &c);
    out->z = Lerp(a, c, b.phi);
    out->w = 0.0f;
}

inline VxAngle ToAngle(f32 radians) { return VxAnimRadiansToAngle(radians); }

void NormaliseOrIdentity(VxQuat* q) {
    f32 l2 = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    if (!(l2 > 0.0f)) {
        *q = {0.0f, 0.0f, 0.0f, 1.0f};
        return;
    }
    f32 k = 1.0f / std::sqrt(l2);
    q->x *= k, q->y *= k, q->z *= k, q->w *= k;
}

void Rotation(const Block& b, Walk& w, RotForm form, VxQuat* out) {
    f32 a[4], c[4];
    int n = form == kQuatXYZW ? 4 : 3;
    for (int i = 0; i < n; ++i) Component(b, w, &a[i], &c[i]);
    if (form == kEulerRaw) {
        *out = {(f32)ToAngle(Lerp(a[0], c[0], b.phi)), (f32)ToAngle(Lerp(a[1], c[1], b.phi)),
                (f32)ToAngle(Lerp(a[2], c[2], b.phi)), 0.0f};
        return;
    }
    VxQuat q0, q1;
    if (form == kEuler) {
        VxQuatFromAngles(&q0, ToAngle(a[0]), ToAngle(a[1]), ToAngle(a[2]));
        VxQuatFromAngles(&q1, ToAngle(c[0]), ToAngle(c[1]), ToAngle(c[2]));
    } else {
        q0 = {a[0], a[1], a[2], 0.0f};
        q1 = {c[0], c[1], c[2], 0.0f};
        if (form == kQuatXYZW) {
            q0.w = a[3];
            q1.w = c[3];
        } else {
            f32 s0 = 1.0f - (a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
            f32 s1 = 1.0f - (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            q0.w = s0 > 0.0f ? std::sqrt(s0) : 0.0f;
            q1.w = s1 > 0.0f ? std::sqrt(s1) : 0.0f;
        }
    }
    if (b.phi == 0.0f) {
        *out = q0;
    } else {
        f32 t = b.phi, u = 1.0f - t;
        if (q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w < 0.0f) t = -t;
        *out = {q0.x * u + q1.x * t, q0.y * u + q1.y * t, q0.z * u + q1.z * t, q0.w * u + q1.w * t};
    }
    NormaliseOrIdentity(out);
}

// Advances a walk past one joint without decoding it.
void SkipJoint(const Block& b, Walk& w, u8 mask, int rotComps) {
    int n = 0;
    if (mask & VX_ANIM_HAS_TRANSLATION) n += 3;
    if (mask & VX_ANIM_HAS_ROTATION) n += rotComps;
    if (mask & VX_ANIM_HAS_SCALE) n += 3;
    for (int i = 0; i < n; ++i) {
        u16 code = Ld16(b.codes + 2 * w.code++);
        if (code < VX_ANIM_CODE_CONST) {
            w.col += kColumnWidth[code];
            w.pair++;
        }
    }
}

RotForm FormOf(const VxAnimBlock* h) {
    if (!(h->flags & VX_ANIM_FLAG_QUAT)) return VxAnimGetRotationMode() ? kEuler : kEulerRaw;
    return (h->flags & VX_ANIM_FLAG_QUAT_W) ? kQuatXYZW : kQuatXYZ;
}

// The joints [first, end) a call may touch: inside the block and the pose.
bool JointRange(const VxAnimBlock* h, const VxAnimPose* pose, int count, int first, int* begin, int* end) {
    if (first < 0) first = 0;
    if (count <= 0 || !pose->joints.Get()) return false;
    s64 e = (s64)first + count;
    if (e > h->jointCount) e = h->jointCount;
    if (e > pose->capacity) e = pose->capacity;
    *begin = first;
    *end = (int)e;
    return first < e;
}

// Opens a block for the joints [begin, end) of a pose and walks past the
// joints before them; false when there is nothing to touch.
bool Prepare(const VxAnimBlock* h, f32 time0, VxAnimPose** pose, int count, int first, Block* b, Walk* w,
             int* begin, int* end) {
    if (!*pose) *pose = VxAnimDefaultPose();
    if (!h || !*pose) return false;
    // A channel set has no joint layout: its codes follow its channels.
    if (h->channelsPerObject) return false;
    if (!JointRange(h, *pose, count, first, begin, end)) return false;
    *b = Open(h, time0);
    *w = {0, 0, 0};
    const int rotComps = RotationComponents(h->flags);
    for (int j = 0; j < *begin; ++j) SkipJoint(*b, *w, b->masks[j], rotComps);
    return true;
}

void Sample(const VxAnimBlock* h, f32 time0, VxAnimPose* pose, int count, int first, RotForm form) {
    int begin, end;
    Block b;
    Walk w;
    if (!Prepare(h, time0, &pose, count, first, &b, &w, &begin, &end)) return;
    VxAnimJoint* joints = pose->joints;
    u8* masks = pose->masks;
    for (int j = begin; j < end; ++j) {
        const u8 m = b.masks[j];
        VxAnimJoint& o = joints[j];
        masks[j] = m;
        if (m & VX_ANIM_HAS_TRANSLATION) Vector3(b, w, &o.t);
        else o.t = {0.0f, 0.0f, 0.0f, 0.0f};
        if (m & VX_ANIM_HAS_ROTATION) Rotation(b, w, form, &o.r);
        else o.r = form == kEulerRaw ? VxQuat{0.0f, 0.0f, 0.0f, 0.0f} : VxQuat{0.0f, 0.0f, 0.0f, 1.0f};
        if (m & VX_ANIM_HAS_SCALE) Vector3(b, w, &o.s);
        else o.s = {1.0f, 1.0f, 1.0f, 0.0f};
    }
    pose->quatForm = form == kEulerRaw ? 0 : 1;
}

void BlendVec(VxVec4* v, const VxVec4& s, f32 w) {
    v->x += (s.x - v->x) * w;
    v->y += (s.y - v->y) * w;
    v->z += (s.z - v->z) * w;
}

void Blend(const VxAnimBlock* h, f32 time0, VxAnimPose* pose, f32 weight, int count, int first,
           RotForm form, VxVec* rootOut) {
    int begin, end;
    Block b;
    Walk w;
    if (!Prepare(h, time0, &pose, count, first, &b, &w, &begin, &end)) return;
    const f32 keep = 1.0f - weight;
    const VxQuat identity = {0.0f, 0.0f, 0.0f, 1.0f};
    VxAnimJoint* joints = pose->joints;
    u8* masks = pose->masks;
    for (int j = begin; j < end; ++j) {
        const u8 m = b.masks[j];
        VxAnimJoint& o = joints[j];
        masks[j] |= m;
        if (m & VX_ANIM_HAS_TRANSLATION) {
            VxVec4 t;
            Vector3(b, w, &t);
            BlendVec(&o.t, t, weight);
            if (j == 0 && first == 0 && rootOut) *rootOut = {t.x, t.y, -t.z};
        } else {
            o.t.x *= keep, o.t.y *= keep, o.t.z *= keep;
            if (j == 0 && first == 0 && rootOut) *rootOut = {0.0f, 0.0f, 0.0f};
        }
        if (form == kEulerRaw) {
            VxQuat r = {0.0f, 0.0f, 0.0f, 0.0f};
            if (m & VX_ANIM_HAS_ROTATION) Rotation(b, w, form, &r);
            o.r.x += (r.x - o.r.x) * weight;
            o.r.y += (r.y - o.r.y) * weight;
            o.r.z += (r.z - o.r.z) * weight;
        } else if (m & VX_ANIM_HAS_ROTATION) {
            VxQuat r;
            Rotation(b, w, form, &r);
            VxQuatSlerpFast(&o.r, &o.r, &r, weight);
        } else {
            // Toward the rotation an absent kind stands for.
            VxQuatSlerpFast(&o.r, &o.r, &identity, weight);
        }
        if (m & VX_ANIM_HAS_SCALE) {
            VxVec4 s;
            Vector3(b, w, &s);
            BlendVec(&o.s, s, weight);
        } else {
            o.s.x = o.s.x * keep + weight;
            o.s.y = o.s.y * keep + weight;
            o.s.z = o.s.z * keep + weight;
        }
    }
    pose->quatForm = form == kEulerRaw ? 0 : 1;
}

const VxAnimBlock* Tagged(const void* block) {
    return VxAnimIsTagged(block) ? static_cast<const VxAnimBlock*>(block) : nullptr;
}

}  // namespace

void VxAnimSampleEuler(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first) {
    Sample(b, time0, pose, count, first, VxAnimGetRotationMode() ? kEuler : kEulerRaw);
}
void VxAnimSampleQuatXYZ(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first) {
    Sample(b, time0, pose, count, first, kQuatXYZ);
}
void VxAnimSampleQuatXYZW(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, int count, int first) {
    Sample(b, time0, pose, count, first, kQuatXYZW);
}
void VxAnimBlendEuler(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count, int first,
                      VxVec* rootOut) {
    Blend(b, time0, pose, w, count, first, VxAnimGetRotationMode() ? kEuler : kEulerRaw, rootOut);
}
void VxAnimBlendQuatXYZ(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count, int first,
                        VxVec* rootOut) {
    Blend(b, time0, pose, w, count, first, kQuatXYZ, rootOut);
}
void VxAnimBlendQuatXYZW(const VxAnimBlock* b, f32 time0, VxAnimPose* pose, f32 w, int count,
                         int first, VxVec* rootOut) {
    Blend(b, time0, pose, w, count, first, kQuatXYZW, rootOut);
}

void VxAnimSamplePose(const void* block, f32 time0, VxAnimPose* pose, int jointCount, int first) {
    const VxAnimBlock* h = Tagged(block);
    if (!h) return;
    Sample(h, time0, pose, jointCount, first, FormOf(h));
}

void VxAnimBlendPose(const void* block, f32 time0, VxAnimPose* pose, f32 weight, int jointCount,
                     int first, VxVec* rootOut) {
    const VxAnimBlock* h = Tagged(block);
    if (!h) return;
    Blend(h, time0, pose, weight, jointCount, first, FormOf(h), rootOut);
}

void VxAnimSample(VxAnimPose* pose, const void* block, f32 time, int mode, f32 weight, int first,
                  const VxSkeleton* skeleton, VxVec* rootOut) {
    if (!pose) pose = VxAnimDefaultPose();
    const VxAnimBlock* h = Tagged(block);
    if (!pose || !h || !skeleton || skeleton->jointCount <= 0) return;
    int joints = skeleton->jointCount < pose->capacity ? skeleton->jointCount : pose->capacity;
    pose->jointCount = (u32)joints;
    if (first < 0 || first >= skeleton->jointCount) first = 0;
    int count = first ? VxAnimSubtreeEnd(skeleton, first) - first + 1 : skeleton->jointCount;
    if (mode) {
        VxAnimSamplePose(h, time - 1.0f, pose, count, first);
        if (rootOut && pose->capacity > 0 && pose->joints.Get()) {
            const VxVec4& t = pose->joints.Get()[0].t;
            *rootOut = {t.x, t.y, -t.z};
        }
    } else {
        VxAnimBlendPose(h, time - 1.0f, pose, weight, count, first, rootOut);
    }
}

// ---------------------------------------------------------------- channel sets

void VxAnimSampleChannels(const void* block, f32 time0, f32* out, int object, const s32* list) {
    const VxAnimBlock* h = Tagged(block);
    if (!h || !out || object < 0 || object >= h->jointCount) return;
    const int channels = h->channelsPerObject;
    if (channels == 0) return;
    Block b = Open(h, time0);
    if (HeldKeyMode() && h->heldKey) {
        // The held key, kept to the keys the block holds.
        int k = (int)h->keyCount + (int)h->heldKey - 4;
        if (k < 0) k = 0;
        if (k > h->keyCount - 1) k = h->keyCount - 1;
        b.k = k;
        b.phi = 0.0f;
    }
    const u8* flags = b.codes + 2 * (size_t)h->jointCount * channels;
    Walk w = {0, 0, 0};
    for (size_t i = 0; i < (size_t)object * channels; ++i) {
        u16 code = Ld16(b.codes + 2 * i);
        if (code >= VX_ANIM_CODE_CONST) continue;
        w.col += kColumnWidth[code];
        if (code != VX_ANIM_CODE_INDEX8) w.pair++;
    }
    const size_t base = (size_t)object * channels;
    for (int c = 0; c < channels; ++c) {
        bool wanted = !list || *list == c;
        if (list && wanted) ++list;
        u16 code = Ld16(b.codes + 2 * (base + c));
        const f32 phi = (flags[base + c] & 1) ? 0.0f : b.phi;
        f32 v;
        if (code >= VX_ANIM_CODE_CONST) {
            if (!wanted) continue;
            v = (f32)Ld16(b.constants + 2 * ((size_t)(code - VX_ANIM_CODE_CONST) + h->constantBase)) *
                    h->constScale +
                h->constOffset;
        } else if (code == VX_ANIM_CODE_INDEX8) {
            const u32 col = w.col;
            w.col += kColumnWidth[code];
            if (!wanted) continue;
            const int j = b.k & 3;
            const u8* row = b.rows + (size_t)(b.k >> 2) * b.stride + col;
            u8 i0 = row[j], i1 = j < 3 ? row[j + 1] : row[b.stride];
            f32 a = (f32)(s16)Ld16(b.constants + 2 * i0), c1 = (f32)(s16)Ld16(b.constants + 2 * i1);
            v = a + (c1 - a) * phi;
        } else {
            const u8* sp = b.scales + 8 * w.pair++;
            const u32 col = w.col;
            w.col += kColumnWidth[code];
            if (!wanted) continue;
            f32 v0, v1;
            DecodePair(b.rows, b.stride, col, code, b.k, &v0, &v1);
            v = (v0 + (v1 - v0) * phi) * LdF32(sp) + LdF32(sp + 4);
        }
        out[c] = v;
    }
}

f32* VxAnimSampleShared(const void* block, int object, f32 frame, const s32* list) {
    VxAnimPose* pose = VxAnimDefaultPose();
    const VxAnimBlock* h = Tagged(block);
    if (!pose || !h || !pose->joints.Get()) return nullptr;
    // The default pose's records hold twelve floats a joint.
    if ((u32)h->channelsPerObject > (u32)pose->capacity * 12u) return nullptr;
    f32* out = reinterpret_cast<f32*>(pose->joints.Get());
    VxAnimSampleChannels(h, frame - 1.0f, out, object, list);
    return out;
}

void VxAnimObjectMatrix(const void* block, int object, f32 frame, VuMtx* out) {
    if (!out) return;
    VxMtxSetIdentity(out);
    const VxAnimBlock* h = Tagged(block);
    if (!h || object < 0 || object >= h->jointCount) return;
    static const s32 kNine[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0x7FFFFFFF};
    f32 v[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    VxAnimSampleChannels(h, frame - 1.0f, v, object, kNine);
    const u8 mask = Ptr(h->masks)[object];
    if (mask & VX_ANIM_HAS_ROTATION) {
        VxAngVec a = {ToAngle(v[3]), ToAngle(v[4]), ToAngle(v[5])};
        VxMtxSetRotateXYZ(out, &a);
    }
    if (mask & VX_ANIM_HAS_SCALE) {
        VxVec s = {v[6], v[7], v[8]};
        VxMtxPreScale(out, &s);
    }
    VxVec t = {v[0], v[1], v[2]};
    VxMtxTranslate(out, &t);
    VxAnimMirrorZ(out);
}
