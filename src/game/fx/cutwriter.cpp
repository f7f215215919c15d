// The cut-scene description writer (see cutwriter.h). The image is laid
// out header first, then the string pool, the tables and records, and the
// animations and event tables last, each 16-byte aligned.
#include "game/fx/cutwriter.h"

#include <cstring>

#include "game/fx/cutdesc.h"

namespace cutwriter {

namespace {

// A growing byte buffer addressed by offset. Callers keep offsets rather than pointers because
// Take and Place may resize the buffer and move its storage.
struct Image {
    Bytes bytes;
    u32 saved = 0;

    u32 Take(u32 size, u32 align) {
        // The alignment must be a power of two for this mask to work: at 130 bytes with align 16,
        // (130 + 15) & ~15 gives 144. The padding and the new bytes are zero, so fields never
        // written read as 0.
        u32 at = (u32)((bytes.size() + align - 1) & ~(size_t)(align - 1));
        bytes.resize(at + size, 0);
        return at;
    }
    // The Put functions do not grow the image; their range must have been taken first. The wider
    // ones copy bytes, so the offset need not be aligned, and values keep the host's byte order.
    void Put8(u32 at, u8 v) { bytes[at] = v; }
    void Put16(u32 at, u16 v) { std::memcpy(&bytes[at], &v, 2); }
    void Put32(u32 at, u32 v) { std::memcpy(&bytes[at], &v, 4); }
    void PutF(u32 at, f32 v) { std::memcpy(&bytes[at], &v, 4); }
    void PutMtx(u32 at, const VuMtx& m) { std::memcpy(&bytes[at], m.m, 64); }
    // A main pointer word: the save-time address of an offset.
    void Ptr(u32 at, u32 offset) { Put32(at, saved + offset); }
    // Copies bytes written for offset `at` (zeros before it) into place.
    void Place(u32 at, const Bytes& written) {
        // `written` is indexed from the start of the image, not from `at`, so its first `at` bytes
        // are filler and must not overwrite what is already there.
        if (written.size() <= at) return;
        if (written.size() > bytes.size()) bytes.resize(written.size(), 0);
        std::memcpy(&bytes[at], &written[at], written.size() - at);
    }

    // An animation (its word relative to the image start), 0 when none.
    u32 AnimAt(const Anim& a) {
        // 0 can mean none because the header occupies offset 0, so no animation can start there.
        if (a.kind == 0) return 0;
        if (a.kind == 1) {
            const Bytes block = animwriter::WriteBlock(a.block);
            const u32 at = Take((u32)block.size(), 16);
            std::memcpy(&bytes[at], block.data(), block.size());
            return at;
        }
        // Taking no bytes only aligns the end. The curve writer is told the offset because its
        // size isn't known beforehand and its output is laid out from the image start; Place then
        // grows the image to fit.
        const u32 at = Take(0, 16);
        Place(at, animwriter::WriteCurve(a.curve, at));
        return at;
    }
    u32 TrackAt(const Track& t, u16 length) {
        if (t.times.empty()) return 0;
        const u32 at = Take(0, 16);
        Place(at, animwriter::WriteEventTrack(t.times, t.values, length, at));
        return at;
    }
};

}  // namespace

Anim ChannelSet(const std::vector<std::vector<std::vector<f32>>>& objects, u16 frameCount, const std::vector<u8>& masks) {
    Anim a;
    a.kind = 1;
    animwriter::Block& b = a.block;
    b.tag = VX_ANIM_TAG_ANI4;
    b.frameCount = frameCount;
    // Every channel of the set shares one key count, the longest found, and it is at least 1 so
    // that an empty set still has a key.
    u16 channels = 0, keys = 1;
    for (const auto& o : objects) {
        channels = o.size() > channels ? (u16)o.size() : channels;
        for (const auto& c : o) keys = c.size() > keys ? (u16)c.size() : keys;
    }
    b.keyCount = keys;
    b.channelsPerObject = channels;
    for (size_t i = 0; i < objects.size(); ++i) {
        for (u16 c = 0; c < channels; ++c) {
            // An object with fewer channels than the widest is filled up with zero channels. These
            // count as present when sampled, so a filled scale channel gives 0, not the default of
            // 1.
            std::vector<f32> v = c < objects[i].size() ? objects[i][c] : std::vector<f32>{0.0f};
            // Short channels repeat their last key: with {1, 2, 3} beside {5}, the second is
            // stored as {5, 5, 5}.
            if (v.empty()) v.push_back(0.0f);
            while (v.size() < keys) v.push_back(v.back());
            b.channels.push_back(animwriter::Encode(v, VX_ANIM_CODE_WORD16));
        }
        // An object without a mask gets 0, so its rotation and scale channels are ignored when
        // sampled.
        b.objectMasks.push_back(i < masks.size() ? masks[i] : 0);
    }
    return a;
}

Anim Channels(const std::vector<std::vector<f32>>& channels, u16 frameCount, u8 mask) {
    return ChannelSet({channels}, frameCount, {mask});
}

// Makes a one-object curve animation with one constant per channel. Without the rotation or scale
// flag in objectFlags, those channels are stored but not applied.
Anim CurveConstants(const std::vector<f32>& values, f32 frameCount, u8 objectFlags) {
    Anim a;
    a.kind = 2;
    a.curve.frameCount = frameCount;
    a.curve.objectCount = 1;
    a.curve.channelsPerObject = (s16)values.size();
    for (f32 v : values) {
        animwriter::Curve c;
        c.type = 0;
        c.constant = v;
        a.curve.channels.push_back(c);
    }
    a.curve.objectFlags = {objectFlags};
    return a;
}

// Works in two passes: tables and records are laid out first with their animation words left at 0,
// then the animations and event tracks are appended and their offsets filled in. The record
// offsets are kept between the passes for this.
Bytes Write(const Description& d) {
    Image im;
    // With a saved address of 0, as in versions below 2, Ptr writes plain image offsets.
    im.saved = d.version < 2 ? 0 : d.savedAddress;
    // Must be the first block taken, since the header fields below are written at fixed offsets
    // from 0.
    im.Take(CUT_HEADER_SIZE, 16);
    im.Put32(0x00, d.version);
    im.Put32(0x04, im.saved);
    im.PutF(0x08, d.frameCount);
    im.Put32(0x28, 0);  // animations are relative to the image start
    im.Put32(0x38, d.flags);
    im.Put32(0x3C, d.chunkSize);
    im.Put8(0x40, d.segmentCount);
    // A total of 0 means derive it from the frame count: 101 frames give 100, and 1 or fewer give
    // 0.
    im.Put16(0x42, d.totalFrames ? d.totalFrames : (u16)(d.frameCount > 1.0f ? d.frameCount - 1.0f : 0.0f));
    im.Put32(0x4C, d.residentSize);

    // The string pool: each name's 1-based offset.
    std::vector<std::string> names;
    // Objects, characters, then resources: nameIndex walks the offsets in this same order while
    // the records are written, so changing one order alone would give records the wrong names.
    for (const Object& o : d.objects) names.push_back(o.name);
    for (const Character& c : d.characters) names.push_back(c.name);
    for (const Resource& r : d.resources) names.push_back(r.name);
    std::vector<u32> nameOffsets;
    // Starts at 1 so that 0 is free to mean no name. "cam" and "box" get offsets 1 and 5, and the
    // copy below subtracts the 1 again.
    u32 poolSize = 1;
    for (const std::string& n : names) {
        nameOffsets.push_back(n.empty() ? 0 : poolSize);
        poolSize += n.empty() ? 0 : (u32)n.size() + 1;
    }
    const u32 pool = im.Take(poolSize, 4);
    for (size_t i = 0; i < names.size(); ++i)
        if (nameOffsets[i]) std::memcpy(&im.bytes[pool + nameOffsets[i] - 1], names[i].c_str(), names[i].size() + 1);
    im.Ptr(0x0C, pool);
    size_t nameIndex = 0;

    u32 cameraTrack = 0, cameraRecords = 0;
    if (d.hasCamera) {
        cameraTrack = im.Take(sizeof(CutCameraTrack), 4);
        im.Ptr(0x10, cameraTrack);
        im.Put32(cameraTrack, (u32)d.cameras.size());
        im.Put8(cameraTrack + 0x10, (u8)d.firstCamera);
        if (!d.cameras.empty()) {
            cameraRecords = im.Take((u32)(80 * d.cameras.size()), 4);
            im.Ptr(cameraTrack + 4, cameraRecords);
            for (size_t i = 0; i < d.cameras.size(); ++i) {
                const u32 r = cameraRecords + 80 * (u32)i;
                im.PutMtx(r, d.cameras[i].matrix);
                im.Put8(r + 0x40, d.cameras[i].flags);
                im.Put8(r + 0x42, d.cameras[i].joint);
            }
        }
    }

    u32 objectRecords = 0;
    if (!d.objects.empty()) {
        const u32 list = im.Take(sizeof(CutObjectList), 4);
        im.Ptr(0x14, list);
        objectRecords = im.Take((u32)(92 * d.objects.size()), 4);
        im.Ptr(list, objectRecords);
        im.Put16(list + 4, (u16)d.objects.size());
        for (size_t i = 0; i < d.objects.size(); ++i) {
            const Object& o = d.objects[i];
            const u32 r = objectRecords + 92 * (u32)i;
            im.PutMtx(r, o.matrix);
            im.Put32(r + 0x40, nameOffsets[nameIndex++]);
            im.Put32(r + 0x54, o.firstEffect);
            im.Put8(r + 0x58, o.flags);
            im.Put8(r + 0x59, o.effectCount);
        }
    }

    u32 characterRecords = 0;
    if (!d.characters.empty()) {
        const u32 list = im.Take(sizeof(CutCharacterList), 4);
        im.Ptr(0x18, list);
        characterRecords = im.Take((u32)(100 * d.characters.size()), 4);
        im.Ptr(list, characterRecords);
        im.Put16(list + 4, (u16)d.characters.size());
        for (size_t i = 0; i < d.characters.size(); ++i) {
            const Character& c = d.characters[i];
            const u32 r = characterRecords + 100 * (u32)i;
            im.PutMtx(r, c.matrix);
            im.Put32(r + 0x40, nameOffsets[nameIndex++]);
            im.PutF(r + 0x58, c.extra);
            im.Put8(r + 0x5C, c.flags);
            im.Put8(r + 0x5D, c.selection);
            im.Put8(r + 0x60, 0xFF);
            im.Put8(r + 0x61, c.value8);
            im.Put8(r + 0x63, (u8)c.animTime);
        }
    }

    u32 effectRecords = 0;
    if (!d.effects.empty() || !d.resources.empty()) {
        const u32 list = im.Take(sizeof(CutEffectList), 4);
        im.Ptr(0x1C, list);
        // Both counts are stored in one byte, so a description can hold at most 255 effects and
        // 255 resources.
        im.Put8(list + 8, (u8)d.effects.size());
        im.Put8(list + 9, (u8)d.resources.size());
        if (!d.effects.empty()) {
            effectRecords = im.Take((u32)(100 * d.effects.size()), 4);
            im.Ptr(list, effectRecords);
            for (size_t i = 0; i < d.effects.size(); ++i) {
                const Effect& e = d.effects[i];
                const u32 r = effectRecords + 100 * (u32)i;
                im.PutMtx(r, e.matrix);
                for (int k = 0; k < 3; ++k) im.PutF(r + 0x40 + 4 * k, e.offset[k]);
                im.PutF(r + 0x4C, e.amount);
                im.Put8(r + 0x58, e.flags);
                im.Put8(r + 0x59, e.resource);
            }
        }
        if (!d.resources.empty()) {
            const u32 res = im.Take((u32)(12 * d.resources.size()), 4);
            im.Ptr(list + 4, res);
            for (size_t i = 0; i < d.resources.size(); ++i) {
                im.Put32(res + 12 * (u32)i, nameOffsets[nameIndex++]);
                im.Put8(res + 12 * (u32)i + 4, d.resources[i].kinds);
                // Zero could be taken for a real index, so the entry is marked unresolved; the
                // player skips such particle, shake and VFX resources.
                im.Put16(res + 12 * (u32)i + 6, CUT_UNRESOLVED);
            }
        }
    }

    if (d.hasBounds) {
        const u32 b = im.Take(24, 4);
        im.Ptr(0x20, b);
        for (int k = 0; k < 6; ++k) im.PutF(b + 4 * k, d.bounds[k]);
    }

    // Animations and tables: words relative to the image start (version 1:
    // its saved address is 0, so the same words serve).
    const u16 length = (u16)(d.frameCount > 0.0f && d.frameCount < 65535.0f ? d.frameCount : 0.0f);
    if (d.hasCamera) {
        // AnimAt may move the buffer as it grows, but Put32 looks up its target only once that is
        // done, so the offset stays good.
        im.Put32(cameraTrack + 8, im.AnimAt(d.cameraAnim));
        im.Put32(cameraTrack + 0x0C, im.TrackAt(d.cuts, length));
        if (d.version >= 5) im.Put32(cameraTrack + 0x20, im.TrackAt(d.lookAt, length));
    }
    for (size_t i = 0; i < d.objects.size(); ++i) {
        const u32 r = objectRecords + 92 * (u32)i;
        im.Put32(r + 0x4C, im.AnimAt(d.objects[i].anim));
        im.Put32(r + 0x50, im.TrackAt(d.objects[i].visibility, length));
    }
    for (size_t i = 0; i < d.characters.size(); ++i) {
        const u32 r = characterRecords + 100 * (u32)i;
        im.Put32(r + 0x44, im.AnimAt(d.characters[i].root));
        im.Put32(r + 0x48, im.AnimAt(d.characters[i].body));
    }
    for (size_t i = 0; i < d.effects.size(); ++i) im.Put32(effectRecords + 100 * (u32)i + 0x50, im.AnimAt(d.effects[i].anim));
    // Pads the end with zeros so the image size is a multiple of 16.
    im.Take(0, 16);
    return im.bytes;
}

}  // namespace cutwriter
