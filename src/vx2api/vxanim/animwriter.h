#pragma once
// Writers of the animation formats the loaders read: tagged blocks ('ANI4'
// blocks and chains, 'ANI5' files with their fix-up table), channel sets,
// the older curve form in its wrapped image, and event tracks. Used by the
// tests, the fuzz seeds and the sample data tool; the bytes are exactly what
// a loader reads.
#include <string>
#include <vector>

#include "vx2api/vxanim/vxanim.h"

namespace animwriter {

using Bytes = std::vector<u8>;

// One component of a joint kind or one channel. For a constant the code is
// VX_ANIM_CODE_CONST + its index in the constant table. For an animated code
// the key rows take, per row, anchors[g] and, per key, fractions[k]:
// code 6 an 8-bit anchor and 6-bit fractions, code 7 a 16-bit anchor and
// 12-bit fractions, code 9 the plain u16 values in fractions, code 8 (channel
// sets) the byte indexes in fractions. Missing entries repeat the last anchor
// and give fraction 0.
struct Component {
    u16 code = VX_ANIM_CODE_CONST;
    f32 scale = 1.0f;
    f32 offset = 0.0f;
    std::vector<u32> anchors;
    std::vector<u32> fractions;
    u8 channelFlags = 0;  // channel sets: bit 0 hold (no interpolation)
};

// Quantises key values into a component of code 6, 7 or 9 (scale and offset
// spanning the values). Lossless for code 9 only up to 16 bits.
Component Encode(const std::vector<f32>& values, u16 code);
// A constant component naming index in the constant table.
Component Constant(u16 index);

struct Joint {
    u8 mask = 0;              // VX_ANIM_HAS_* (and the Euler route's extra bits)
    Component t[3];
    Component r[4];           // three, or four with VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W
    Component s[3];
};

struct Block {
    u32 tag = VX_ANIM_TAG_ANI4;
    u16 keyCount = 1;
    u16 frameCount = 1;
    u16 startFrame = 0;
    u8 flags = 0;
    f32 constOffset = 0.0f;
    f32 constScale = 1.0f;
    std::vector<u16> constants;
    std::vector<Joint> joints;
    // Channel sets: objects x channels components, object masks.
    u16 channelsPerObject = 0;
    u8 heldKey = 0;
    u8 constantBase = 0;
    std::vector<Component> channels;
    std::vector<u8> objectMasks;
    u16 extraStride = 0;      // padding bytes after the columns of each row
};

// The bytes of one block: 'ANI4' alone (pointer words relative to the block),
// 'ANI5' as a file (fix-up table word, block, fix-up table).
Bytes WriteBlock(const Block& block);
// An 'ANI4' chain: each block followed by the next, chain distances set.
Bytes WriteChain(const std::vector<Block>& blocks);

// The older curve form.
struct CurveKey {
    f32 frame = 1.0f;         // from 1
    f32 value = 0.0f;
    f32 slope = 0.0f;         // value per frame
};
struct Curve {
    u8 type = 0;              // 0 constant, 1..6
    f32 constant = 0.0f;
    std::vector<CurveKey> keys;   // ascending whole frames (types 1..6)
    std::vector<u32> maskFrames;  // type 4: frames whose bit is set
    f32 slopeScale = 1.0f / 64.0f;  // packed types
    f32 valueScale = 1.0f / 256.0f;
    f32 valueOffset = 0.0f;
    f32 frameScale = 1.0f;    // type 6
};
struct CurveAnim {
    f32 frameCount = 1.0f;
    s16 objectCount = 0;
    s16 channelsPerObject = 0;
    std::vector<Curve> channels;  // objects x channels
    std::vector<u8> objectFlags;  // empty: no table
};
// A wrapped image: three words (0, the address it is saved at, the
// animation's saved address), then the animation with its pointer words as
// saved addresses.
Bytes WriteCurveImage(const CurveAnim& anim, u32 savedAddress);
// The animation at offset `at` of the bytes (zeros in front), its pointer
// words relative to the bytes' start: VxAnimFixup((void*)at, image address,
// 0, ...) relocates it.
Bytes WriteCurve(const CurveAnim& anim, u32 at);

// An event track at trackOffset inside the bytes (pointer words relative to
// the bytes' start, ready for VxEventTrackFixup).
Bytes WriteEventTrack(const std::vector<f32>& times, const std::vector<u8>& values, u16 length,
                      u32 trackOffset);

}  // namespace animwriter
