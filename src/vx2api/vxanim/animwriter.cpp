// Writers of the animation formats (see animwriter.h). Layout of a written
// tagged block: the header, the mask bytes, the codes (and a channel set's
// flag bytes), the scale pairs, the constants and the key rows, each on a
// 4-byte boundary; the rows run to row g + 2 of the last key group, as the
// loaders require.
#include "vx2api/vxanim/animwriter.h"

#include <cmath>
#include <cstring>

#include "vx2api/vxanim/vxeventtrack.h"

namespace animwriter {

namespace {

// Bytes one column takes in a key row, indexed by component code. Entries 6 to 9 must match what
// PackColumn writes: 4, 8, 4 and 8 bytes. Codes 0 to 5 still reserve their width, which stays
// zero, and 10 to 15 take no room.
constexpr u32 kWidths[16] = {3, 4, 4, 3, 4, 3, 4, 8, 4, 8, 0, 0, 0, 0, 0, 0};

// The Put helpers copy bytes in host order and do not grow the vector, so the caller must size it
// first. Copying lets a field sit at any byte offset.
void Put16(Bytes& b, size_t at, u16 v) { std::memcpy(&b[at], &v, 2); }
void Put32(Bytes& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }
void PutF(Bytes& b, size_t at, f32 v) { std::memcpy(&b[at], &v, 4); }
size_t Align4(size_t n) { return (n + 3) & ~(size_t)3; }

// Bytes of body behind `front` zero bytes.
Bytes Behind(size_t front, const Bytes& body) {
    Bytes out(front + body.size(), 0);
    if (!body.empty()) std::memcpy(out.data() + front, body.data(), body.size());
    return out;
}


// Past the end of the list, anchors are read with repeatLast, which holds the last anchor through
// the trailing rows; fractions are read without it and give 0.
u32 At(const std::vector<u32>& v, size_t i, bool repeatLast) {
    if (i < v.size()) return v[i];
    return (repeatLast && !v.empty()) ? v.back() : 0;
}

// One animated column of row g.
void PackColumn(Bytes& out, size_t at, const Component& c, u32 g) {
    // Row g carries keys 4g to 4g + 3, so row 2 takes fractions 8 to 11.
    auto f = [&](int j) { return At(c.fractions, 4 * (size_t)g + j, false); };
    switch (c.code) {
    case VX_ANIM_CODE_BYTE6: {
        u32 w = (At(c.anchors, g, true) & 0xFF);
        // The anchor fills bits 0 to 7 and the four fractions start at bits 8, 14, 20 and 26,
        // which uses up the 32 bits exactly. Masking each to 6 bits keeps an oversized fraction
        // out of its neighbour.
        for (int j = 0; j < 4; ++j) w |= (f(j) & 63u) << (8 + 6 * j);
        Put32(out, at, w);
        break;
    }
    case VX_ANIM_CODE_WORD12: {
        // Three 12-bit fractions leave the top 4 bits of their words free, and the fourth is split
        // across them, lowest part first. A fourth fraction of 0xABC puts C in the word at +2, B
        // in the one at +4 and A in the one at +6.
        u32 f3 = f(3) & 0xFFF;
        Put16(out, at, (u16)At(c.anchors, g, true));
        Put16(out, at + 2, (u16)((f(0) & 0xFFF) | ((f3 & 0xF) << 12)));
        Put16(out, at + 4, (u16)((f(1) & 0xFFF) | (((f3 >> 4) & 0xF) << 12)));
        Put16(out, at + 6, (u16)((f(2) & 0xFFF) | (((f3 >> 8) & 0xF) << 12)));
        break;
    }
    case VX_ANIM_CODE_WORD16:
        for (int j = 0; j < 4; ++j) Put16(out, at + 2 * j, (u16)f(j));
        break;
    case VX_ANIM_CODE_INDEX8:
        for (int j = 0; j < 4; ++j) out[at + j] = (u8)f(j);
        break;
    default: break;  // no decoder: the column stays zero
    }
}

// Block bytes with pointer words as offsets from the block's start (fields
// is filled with the header offsets of the non-zero ones).
Bytes Layout(const Block& spec) {
    const bool channelSet = !spec.channels.empty();
    std::vector<const Component*> comps;
    std::vector<u8> masks;
    if (channelSet) {
        for (const Component& c : spec.channels) comps.push_back(&c);
        masks = spec.objectMasks;
        // The object count comes from the channel list, and the masks are padded with 0 or cut to
        // it. Zero channels per object gives no objects instead of a division by zero.
        const size_t objects = spec.channelsPerObject ? spec.channels.size() / spec.channelsPerObject : 0;
        masks.resize(objects, 0);
    } else {
        const int rot = (spec.flags & VX_ANIM_FLAG_QUAT) && (spec.flags & VX_ANIM_FLAG_QUAT_W) ? 4 : 3;
        // Components are collected in the order translation, rotation, scale for each joint.
        // Codes, scale pairs and columns all follow this list, so its order is part of the format.
        for (const Joint& j : spec.joints) {
            masks.push_back(j.mask);
            if (j.mask & VX_ANIM_HAS_TRANSLATION)
                for (int i = 0; i < 3; ++i) comps.push_back(&j.t[i]);
            if (j.mask & VX_ANIM_HAS_ROTATION)
                for (int i = 0; i < rot; ++i) comps.push_back(&j.r[i]);
            if (j.mask & VX_ANIM_HAS_SCALE)
                for (int i = 0; i < 3; ++i) comps.push_back(&j.s[i]);
        }
    }
    size_t pairs = 0, columns = 0;
    for (const Component* c : comps) {
        if (c->code >= VX_ANIM_CODE_CONST) continue;
        columns += kWidths[c->code];
        // Byte indexes in a channel set select entries of the constant table, so they need no
        // scale and offset. They still take a column.
        if (!(channelSet && c->code == VX_ANIM_CODE_INDEX8)) pairs++;
    }
    const u32 stride = (u32)(columns + spec.extraStride);
    const u32 keys = spec.keyCount ? spec.keyCount : 1;
    // The last key group is (keys - 1) / 4, and two more rows follow it. Nine keys end in group 2,
    // so rows 0 to 4 are written, five in all.
    const u32 rowsNeeded = (keys - 1) / 4 + 3;

    const size_t maskAt = VX_ANIM_HEADER_SIZE;
    const size_t codeAt = Align4(maskAt + masks.size());
    // A channel set needs three bytes per component: all the u16 codes first, then one flag byte
    // for each.
    const size_t codeBytes = 2 * comps.size() + (channelSet ? comps.size() : 0);
    const size_t scaleAt = Align4(codeAt + codeBytes);
    const size_t constAt = Align4(scaleAt + 8 * pairs);
    const size_t rowAt = Align4(constAt + 2 * spec.constants.size());
    const size_t end = Align4(rowAt + (columns ? (size_t)rowsNeeded * stride : 0));
    Bytes out(end, 0);

    Put32(out, 0x00, spec.tag);
    Put16(out, 0x04, (u16)masks.size());
    Put16(out, 0x06, spec.keyCount);
    Put16(out, 0x08, (u16)stride);
    Put16(out, 0x0A, spec.frameCount);
    Put16(out, 0x0C, channelSet ? spec.channelsPerObject : 0);
    Put16(out, 0x0E, spec.startFrame);
    out[0x10] = spec.heldKey;
    out[0x11] = spec.constantBase;
    out[0x13] = spec.flags;
    PutF(out, 0x1C, spec.constOffset);
    PutF(out, 0x20, spec.constScale);
    // A pointer word is written only when its table exists. Zero means absent, which cannot clash
    // with a real offset because the tables start behind the 60-byte header. The sixth word, at
    // 0x38, is left zero.
    if (pairs) Put32(out, 0x24, (u32)scaleAt);
    if (!spec.constants.empty()) Put32(out, 0x28, (u32)constAt);
    if (!comps.empty()) Put32(out, 0x2C, (u32)codeAt);
    if (columns) Put32(out, 0x30, (u32)rowAt);
    if (!masks.empty()) Put32(out, 0x34, (u32)maskAt);

    std::memcpy(&out[maskAt], masks.data(), masks.size());
    for (size_t i = 0; i < spec.constants.size(); ++i) Put16(out, constAt + 2 * i, spec.constants[i]);
    size_t pair = 0, col = 0;
    for (size_t i = 0; i < comps.size(); ++i) {
        const Component& c = *comps[i];
        Put16(out, codeAt + 2 * i, c.code);
        if (channelSet) out[codeAt + 2 * comps.size() + i] = c.channelFlags;
        if (c.code >= VX_ANIM_CODE_CONST) continue;
        if (!(channelSet && c.code == VX_ANIM_CODE_INDEX8)) {
            PutF(out, scaleAt + 8 * pair, c.scale);
            PutF(out, scaleAt + 8 * pair + 4, c.offset);
            ++pair;
        }
        // A column keeps the same byte offset in every row, so the rows of one component lie a
        // stride apart. Rows past the last key get the repeated anchor and zero fractions.
        for (u32 g = 0; g < rowsNeeded; ++g) PackColumn(out, rowAt + (size_t)g * stride + col, c, g);
        col += kWidths[c.code];
    }
    return out;
}

}  // namespace

Component Constant(u16 index) {
    Component c;
    c.code = (u16)(VX_ANIM_CODE_CONST + index);
    return c;
}

// Maps the range of the values onto the integer steps of the code, then stores them directly (code
// 9) or as anchors with fractions between them. An empty list returns a component with only its
// code set.
Component Encode(const std::vector<f32>& values, u16 code) {
    Component c;
    c.code = code;
    if (values.empty()) return c;
    f32 lo = values[0], hi = values[0];
    for (f32 v : values) lo = v < lo ? v : lo, hi = v > hi ? v : hi;
    const f32 top = code == VX_ANIM_CODE_BYTE6 ? 255.0f : 65535.0f;
    c.offset = lo;
    // With code 6, values from 0 to 510 give scale 2 and offset 0, so 100 becomes step 50. When
    // all values are equal the scale is 0, each step is 0 and the offset alone carries the value.
    c.scale = hi > lo ? (hi - lo) / top : 0.0f;
    auto quant = [&](f32 v) -> u32 {
        if (!(c.scale > 0.0f)) return 0;
        f32 q = std::round((v - lo) / c.scale);
        return (u32)(q < 0.0f ? 0.0f : (q > top ? top : q));
    };
    const size_t keys = values.size();
    if (code == VX_ANIM_CODE_WORD16) {
        for (f32 v : values) c.fractions.push_back(quant(v));
        return c;
    }
    const f32 steps = code == VX_ANIM_CODE_BYTE6 ? 63.0f : 4095.0f;
    // The same row count as in Layout, provided the block's keyCount equals the number of values.
    const size_t rows = (keys - 1) / 4 + 3;
    // An anchor is every fourth key, with the last key repeated past the end. Six keys give four
    // rows, anchored on keys 0, 4, 5 and 5.
    for (size_t g = 0; g < rows; ++g) c.anchors.push_back(quant(values[4 * g < keys ? 4 * g : keys - 1]));
    for (size_t k = 0; k < keys; ++k) {
        f32 a = (f32)c.anchors[k / 4], b = (f32)c.anchors[k / 4 + 1];
        f32 q = (f32)quant(values[k]);
        // The fraction is the key's position between its row's anchor and the next one. Between
        // anchors 10 and 40, step 20 in code 6 gives 10 / 30 * 63 = 21. A key outside the two
        // anchors is clamped to the nearer one, and equal anchors give 0, which also avoids
        // dividing by zero.
        f32 f = b != a ? std::round((q - a) / (b - a) * steps) : 0.0f;
        c.fractions.push_back((u32)(f < 0.0f ? 0.0f : (f > steps ? steps : f)));
    }
    return c;
}

Bytes WriteBlock(const Block& spec) {
    Bytes block = Layout(spec);
    if (spec.tag != VX_ANIM_TAG_ANI5) return block;
    // Self-relative words behind a fix-up table word, and the table at the end.
    Bytes file = Behind(4, block);
    std::vector<u32> slots;
    // The six pointer words lie at 0x24 to 0x38. Zero words stay zero and get no fix-up entry.
    for (u32 f = 0; f < 6; ++f) {
        u32 field = 0x24 + 4 * f;
        u32 target;
        std::memcpy(&target, &block[field], 4);
        if (!target) continue;
        // Word and target both move by the 4 bytes in front, so their distance can be taken from
        // the block's own offsets. The mask word at 0x34 with target 60 becomes 60 - 52 = 8.
        Put32(file, 4 + field, target - field);
        slots.push_back(4 + field);
    }
    const size_t table = file.size();
    file.resize(table + 4 + 4 * slots.size(), 0);
    Put32(file, 0, (u32)table);
    Put32(file, table, (u32)slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        size_t entry = table + 4 + 4 * i;
        // Entries are relative to their own position too. The slots lie before the table, so the
        // difference is negative and is stored as its 32-bit two's complement: slot 40 seen from
        // entry 200 is -160.
        Put32(file, entry, (u32)((s64)slots[i] - (s64)entry));
    }
    return file;
}

Bytes WriteChain(const std::vector<Block>& blocks) {
    Bytes out;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Block b = blocks[i];
        b.tag = VX_ANIM_TAG_ANI4;
        Bytes one = Layout(b);
        // The distance is the block's own size, as the next one follows directly. The last block
        // keeps 0, which ends the chain. The field has 16 bits, so every block but the last must
        // be smaller than 65536 bytes.
        if (i + 1 < blocks.size()) Put16(one, 0x14, (u16)one.size());
        const size_t at = out.size();
        out.resize(at + one.size());
        std::memcpy(out.data() + at, one.data(), one.size());
    }
    return out;
}

// ---------------------------------------------------------------- curves

namespace {

s32 Round(f32 v) { return (s32)std::lround(v); }
s16 Clamp16(s32 v) { return (s16)(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
s8 Clamp8(s32 v) { return (s8)(v < -128 ? -128 : (v > 127 ? 127 : v)); }

// Counts the 32-frame blocks, at least one. 33 frames give 31 after truncation and so one block;
// 34 give 32 and so two.
int BlockCount(f32 frames) {
    int k = (int)(frames - 1.01f);
    return (k > 0 ? k / 32 : 0) + 1;
}

// Writes the curve data of every channel after `at`; pointer words hold
// offsets from the animation start plus base.
Bytes LayoutCurve(const CurveAnim& spec, u32 base) {
    const size_t count = (size_t)spec.objectCount * (size_t)spec.channelsPerObject;
    const int blocks = BlockCount(spec.frameCount);
    const size_t chanAt = sizeof(VxAnimCurveHeader);
    const size_t typeAt = chanAt + 4 * count;
    const size_t flagAt = Align4(typeAt + count);
    size_t at = Align4(flagAt + spec.objectFlags.size());
    Bytes out(at, 0);
    PutF(out, 0, spec.frameCount);
    Put16(out, 4, (u16)spec.objectCount);
    Put16(out, 6, (u16)spec.channelsPerObject);
    Put16(out, 8, (u16)blocks);
    if (count) {
        Put32(out, 12, base + (u32)chanAt);
        Put32(out, 16, base + (u32)typeAt);
    }
    if (!spec.objectFlags.empty()) {
        Put32(out, 20, base + (u32)flagAt);
        std::memcpy(&out[flagAt], spec.objectFlags.data(), spec.objectFlags.size());
    }
    // Channels missing from the list keep type 0 and a zero word, which reads as the constant 0.
    for (size_t c = 0; c < count && c < spec.channels.size(); ++c) {
        const Curve& cv = spec.channels[c];
        out[typeAt + c] = cv.type;
        if (cv.type == 0) {
            // A type 0 channel holds its float in the channel word itself, so there is no record
            // and nothing to relocate.
            PutF(out, chanAt + 4 * c, cv.constant);
            continue;
        }
        // Record, masks, key bases, keys.
        const size_t rec = out.size();
        const size_t maskAt = rec + sizeof(VxAnimCurve);
        const size_t baseAt = maskAt + 4 * (size_t)blocks;
        const size_t keyAt = Align4(baseAt + 2 * (size_t)blocks);
        size_t keyBytes = 0;
        const size_t n = cv.keys.size();
        switch (cv.type) {
        case 1: keyBytes = 16 * n; break;
        case 2: keyBytes = 4 * n + 8; break;
        case 3: keyBytes = 8 * n; break;
        // Three floats come first, then 6 zero bytes, so key i lies at 6 * (i + 1) + 12 and the
        // first one at 18. Type 4 takes the default: it has only mask bits, and its key pointer
        // stays zero.
        case 5: keyBytes = 6 * n + 18; break;
        case 6: keyBytes = 4 * n + 16; break;
        default: keyBytes = 0; break;
        }
        out.resize(Align4(keyAt + keyBytes), 0);
        Put32(out, chanAt + 4 * c, base + (u32)rec);
        Put32(out, rec, base + (u32)maskAt);
        Put32(out, rec + 4, base + (u32)baseAt);
        if (keyBytes) Put32(out, rec + 8, base + (u32)keyAt);
        std::vector<u32> masks((size_t)blocks, 0);
        // Frames count from 1: frame 40 sets bit 7 of word 1. Frame 0 and frames beyond the last
        // block are ignored.
        auto mark = [&](u32 frame) {
            if (frame < 1) return;
            u32 b = (frame - 1) / 32;
            if (b < (u32)blocks) masks[b] |= 1u << ((frame - 1) % 32);
        };
        if (cv.type == 4)
            for (u32 f : cv.maskFrames) mark(f);
        else
            for (const CurveKey& k : cv.keys) mark((u32)k.frame);
        // The key base is the number of bits set in earlier blocks, so three keys in block 0 give
        // block 1 a base of 3. It counts bits, not keys, so each key needs its own whole frame
        // inside the blocks for the two to agree.
        u32 before = 0;
        for (int b = 0; b < blocks; ++b) {
            Put32(out, maskAt + 4 * b, masks[b]);
            Put16(out, baseAt + 2 * b, (u16)before);
            before += (u32)__builtin_popcount(masks[b]);
        }
        switch (cv.type) {
        case 1:
            for (size_t i = 0; i < n; ++i) {
                const CurveKey& k = cv.keys[i];
                // Stores one over the distance to the next key, 0.25 for keys at frames 1 and 5.
                // The last key, or a next key on the same frame, gets 0.
                f32 recip = i + 1 < n && cv.keys[i + 1].frame != k.frame ? 1.0f / (cv.keys[i + 1].frame - k.frame) : 0.0f;
                PutF(out, keyAt + 16 * i, k.frame);
                PutF(out, keyAt + 16 * i + 4, recip);
                PutF(out, keyAt + 16 * i + 8, k.value);
                PutF(out, keyAt + 16 * i + 12, k.slope);
            }
            break;
        case 2:
            PutF(out, keyAt, cv.slopeScale);
            PutF(out, keyAt + 4, cv.valueScale);
            for (size_t i = 0; i < n; ++i) {
                size_t kat = keyAt + 4 * (i + 1) + 4;
                // Values are stored in units of valueScale: 1.5 at 1/256 becomes 384. Rounding and
                // clamping come before the narrowing, so a large value saturates instead of
                // wrapping. The scales must not be zero.
                Put16(out, kat, (u16)Clamp16(Round(cv.keys[i].value / cv.valueScale)));
                out[kat + 2] = (u8)Clamp8(Round(cv.keys[i].slope / cv.slopeScale));
                // One byte holds the frame counted from 0, so this type reaches frames 1 to 256.
                out[kat + 3] = (u8)(cv.keys[i].frame - 1.0f);
            }
            break;
        case 3:
            // Keys are 8 bytes apart, but only the value is written; the second word stays zero.
            for (size_t i = 0; i < n; ++i) PutF(out, keyAt + 8 * i, cv.keys[i].value);
            break;
        case 5:
            PutF(out, keyAt, cv.slopeScale);
            PutF(out, keyAt + 4, cv.valueScale);
            PutF(out, keyAt + 8, cv.valueOffset);
            for (size_t i = 0; i < n; ++i) {
                size_t kat = keyAt + 6 * (i + 1) + 12;
                Put16(out, kat, (u16)Clamp16(Round((cv.keys[i].value - cv.valueOffset) / cv.valueScale)));
                out[kat + 2] = (u8)Clamp8(Round(cv.keys[i].slope / cv.slopeScale));
                Put16(out, kat + 4, (u16)(cv.keys[i].frame - 1.0f));
            }
            break;
        case 6:
            PutF(out, keyAt, cv.slopeScale);
            PutF(out, keyAt + 4, cv.valueScale);
            PutF(out, keyAt + 8, cv.valueOffset);
            PutF(out, keyAt + 12, cv.frameScale);
            for (size_t i = 0; i < n; ++i) {
                size_t kat = keyAt + 4 * (i + 1) + 12;
                Put16(out, kat, (u16)Clamp16(Round((cv.keys[i].value - cv.valueOffset) / cv.valueScale)));
                out[kat + 2] = (u8)Clamp8(Round(cv.keys[i].slope / cv.slopeScale));
                // The frame is stored in steps of frameScale: frame 21 with a scale of 4 gives 5.
                // Frames that are not whole steps from frame 1 are rounded to the nearest, and the
                // step must fit a byte.
                out[kat + 3] = (u8)Round((cv.keys[i].frame - 1.0f) / cv.frameScale);
            }
            break;
        default: break;
        }
    }
    return out;
}

}  // namespace

// Using the same number as front padding and as base makes the pointer words count from the start
// of the returned bytes.
Bytes WriteCurve(const CurveAnim& anim, u32 at) { return Behind(at, LayoutCurve(anim, at)); }

Bytes WriteCurveImage(const CurveAnim& anim, u32 savedAddress) {
    const u32 animAt = 12;
    // The animation follows the three leading words, so its pointer words are based on the saved
    // address plus 12. The first word stays zero from the padding.
    Bytes out = Behind(animAt, LayoutCurve(anim, savedAddress + animAt));
    Put32(out, 4, savedAddress);
    Put32(out, 8, savedAddress + animAt);
    return out;
}

Bytes WriteEventTrack(const std::vector<f32>& times, const std::vector<u8>& values, u16 length,
                      u32 trackOffset) {
    // Entries are paired by index, and the surplus of the longer list is dropped.
    const size_t n = times.size() < values.size() ? times.size() : values.size();
    const size_t timesAt = trackOffset + sizeof(VxEventTrack);
    const size_t valuesAt = timesAt + 4 * n;
    Bytes out(Align4(valuesAt + n), 0);
    Put16(out, trackOffset, (u16)n);
    Put16(out, trackOffset + 2, length);
    // An empty track keeps both pointer words zero.
    if (n) {
        Put32(out, trackOffset + 4, (u32)timesAt);
        Put32(out, trackOffset + 8, (u32)valuesAt);
    }
    for (size_t i = 0; i < n; ++i) {
        PutF(out, timesAt + 4 * i, times[i]);
        out[valuesAt + i] = values[i];
    }
    return out;
}

}  // namespace animwriter
