// The older curve form: per object a set of channels, each a constant or a
// curve. A curve's keys are found through 32-frame blocks: four mask bytes a
// block with a bit for each frame that holds a key, and for each block the
// number of keys before it. The key number at a frame is the block's base
// plus the set bits up to and including the frame's own, counted with the
// 256-entry key-count table. Curves of types 1, 2, 5 and 6 are Hermite
// segments between that key and the next; type 3 holds its key's value;
// type 4 is the frame's own mask bit.
//
// A frame before a curve's first key takes the first key, and the last key
// holds its value to the end: the key after it does not exist.
#include <cmath>
#include <cstring>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxanim/vxanimint.h"

using namespace vxanim;

namespace {

inline f32 Hermite(f32 p0, f32 m0, f32 p1, f32 m1, f32 s) {
    return p0 + m0 * s + (3.0f * (p1 - p0) - 2.0f * m0 - m1) * s * s +
           (2.0f * (p0 - p1) + m0 + m1) * s * s * s;
}

inline s8 LdS8(const u8* p) { return (s8)*p; }
inline s16 LdS16(const u8* p) { return (s16)Ld16(p); }

}  // namespace

void VxAnimSeek(const void* anim, f32 time, VxAnimSeekRec* seek) {
    if (!seek) return;
    std::memset(seek, 0, sizeof *seek);
    if (!anim) return;
    if (VxAnimIsTagged(anim)) {
        const f32 frames = (f32)static_cast<const VxAnimBlock*>(anim)->frameCount;
        if (!(time < frames - 0.01f)) time = frames - 0.01f;
        if (!(time >= 1.0f)) time = 1.0f;
        seek->time = time;
        return;
    }
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(anim);
    const f32 length = h->frameCount;
    seek->blockCount = h->blockCount;
    if (length == 1.0f) {
        seek->time = 1.0f;
        seek->blockTime = 1.0f;
        seek->keyMask = 1;
        return;
    }
    if (!(time < length)) time = length - 0.01f;
    if (!(time >= 1.0f)) time = 1.0f;
    int k = (int)(time - 1.0f);
    int block = k / 32;
    if (block > h->blockCount - 1) block = h->blockCount - 1;
    if (block < 0) block = 0;
    f32 inBlock = time - 32.0f * (f32)block;
    int kk = (int)std::floor(inBlock) - 1;
    // Keeps the mask read inside the block's four bytes whatever the header says.
    if (kk < 0) kk = 0;
    if (kk > 31) kk = 31;
    seek->time = time;
    seek->blockTime = inBlock;
    seek->block = block;
    seek->kk = kk;
    seek->maskByte = kk / 8;
    seek->keyMask = (2u << (kk % 8)) - 1u;
}

f32 VxAnimCurveSample(u32 channelWord, const VxAnimSeekRec* seek, int type) {
    if (!seek || !channelWord || type < 1 || type > 6) return 0.0f;
    const VxAnimCurve* curve = reinterpret_cast<const VxAnimCurve*>((uintptr_t)channelWord);
    const u8* masks = Ptr(curve->masks) + 4 * (size_t)seek->block;
    if (type == 4) return ((Ld32(masks) >> seek->kk) & 1u) ? 1.0f : 0.0f;
    const u8* counts = VxAnimKeyCountTable();
    const u8* keyBase = Ptr(curve->keyBase);
    s64 n = Ld16(keyBase + 2 * (size_t)seek->block);
    for (int b = 0; b < seek->maskByte; ++b) n += counts[masks[b]];
    n += counts[masks[seek->maskByte] & seek->keyMask];
    const int lastBlock = seek->blockCount > 0 ? seek->blockCount - 1 : 0;
    const u8* lastMasks = Ptr(curve->masks) + 4 * (size_t)lastBlock;
    const s64 total = Ld16(keyBase + 2 * (size_t)lastBlock) + counts[lastMasks[0]] + counts[lastMasks[1]] +
                      counts[lastMasks[2]] + counts[lastMasks[3]];
    if (n < 1) n = 1;
    const bool next = n < total;
    const u8* keys = Ptr(curve->keys);
    const f32 time = seek->time;
    switch (type) {
    case 1: {
        const u8* k0 = keys + 16 * (size_t)(n - 1);
        if (!next) return LdF32(k0 + 8);
        const u8* k1 = k0 + 16;
        f32 f0 = LdF32(k0), f1 = LdF32(k1);
        f32 d = f1 - f0;
        f32 s = (time - f0) * LdF32(k0 + 4);
        return Hermite(LdF32(k0 + 8), LdF32(k0 + 12) * d, LdF32(k1 + 8), LdF32(k1 + 12) * d, s);
    }
    case 2: {
        f32 slopeScale = LdF32(keys), valueScale = LdF32(keys + 4);
        const u8* k0 = keys + 4 * (size_t)n + 4;
        f32 p0 = (f32)LdS16(k0) * valueScale;
        if (!next) return p0;
        const u8* k1 = k0 + 4;
        f32 d = (f32)k1[3] - (f32)k0[3];
        f32 s = d == 0.0f ? 0.0f : (time - 1.0f - (f32)k0[3]) / d;
        return Hermite(p0, (f32)LdS8(k0 + 2) * slopeScale * d, (f32)LdS16(k1) * valueScale,
                       (f32)LdS8(k1 + 2) * slopeScale * d, s);
    }
    case 3: return LdF32(keys + 8 * (size_t)(n - 1));
    case 5: {
        f32 slopeScale = LdF32(keys), valueScale = LdF32(keys + 4), valueOffset = LdF32(keys + 8);
        const u8* k0 = keys + 6 * (size_t)n + 12;
        f32 p0 = (f32)LdS16(k0) * valueScale + valueOffset;
        if (!next) return p0;
        const u8* k1 = k0 + 6;
        f32 d = (f32)Ld16(k1 + 4) - (f32)Ld16(k0 + 4);
        f32 s = d == 0.0f ? 0.0f : (time - 1.0f - (f32)Ld16(k0 + 4)) / d;
        return Hermite(p0, (f32)LdS8(k0 + 2) * slopeScale * d, (f32)LdS16(k1) * valueScale + valueOffset,
                       (f32)LdS8(k1 + 2) * slopeScale * d, s);
    }
    case 6: {
        f32 slopeScale = LdF32(keys), valueScale = LdF32(keys + 4), valueOffset = LdF32(keys + 8),
            frameScale = LdF32(keys + 12);
        const u8* k0 = keys + 4 * (size_t)n + 12;
        f32 p0 = (f32)LdS16(k0) * valueScale + valueOffset;
        if (!next) return p0;
        const u8* k1 = k0 + 4;
        f32 f0 = (f32)k0[3] * frameScale, f1 = (f32)k1[3] * frameScale;
        f32 d = f1 == f0 ? 1.0f : f1 - f0;
        f32 s = (time - 1.0f - f0) / d;
        return Hermite(p0, (f32)LdS8(k0 + 2) * slopeScale * d, (f32)LdS16(k1) * valueScale + valueOffset,
                       (f32)LdS8(k1 + 2) * slopeScale * d, s);
    }
    default: return 0.0f;
    }
}

f32 VxAnimCurveChannel(const VxAnimCurveHeader* anim, int object, int channel, const VxAnimSeekRec* seek) {
    if (!anim || VxAnimIsTagged(anim)) return 0.0f;
    if (object < 0 || object >= anim->objectCount || channel < 0 || channel >= anim->channelsPerObject)
        return 0.0f;
    size_t index = (size_t)object * anim->channelsPerObject + channel;
    u8 type = Ptr(anim->types)[index];
    u32 word = Ld32(Ptr(anim->channels) + 4 * index);
    if (type == 0) {
        f32 v;
        std::memcpy(&v, &word, 4);
        return v;
    }
    return VxAnimCurveSample(word, seek, type);
}
