// The older curve form from the writer: seeking through 32-frame blocks and
// every curve type against a reference evaluation.
#include <cmath>

#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim_testkit.h"
#include "vx2api/vxanim/vxanim.h"

using namespace animtest;
namespace aw = animwriter;

namespace {

// Builds one object whose channel c has curve type c, so the tests can use a channel index as a
// type. The keys fall in three 32-frame blocks: frames 3 and 10 in block 0, 40 and 41 in block 1,
// 70 in block 2.
aw::CurveAnim SevenCurves() {
    aw::CurveAnim a;
    a.frameCount = 80.0f;
    a.objectCount = 1;
    a.channelsPerObject = 7;
    const std::vector<aw::CurveKey> keys = {
        {3, 1.5f, 0.25f}, {10, -2.0f, 0.0f}, {40, 4.0f, -0.5f}, {41, 4.25f, 0.125f}, {70, 0.5f, 1.0f}};
    a.channels.resize(7);
    a.channels[0].type = 0;
    a.channels[0].constant = 6.5f;
    for (int t = 1; t <= 6; ++t) {
        a.channels[t].type = (u8)t;
        a.channels[t].keys = keys;
        // Reference never reads valueOffset, so types 5 and 6 must give back the key values
        // themselves, not values shifted by 1.
        a.channels[t].valueOffset = t == 5 || t == 6 ? 1.0f : 0.0f;
    }
    // Type 4 has no keyed values: it is 1 on the listed frames and 0 on the others. Frames 33 and
    // 34 sit at the start of block 1.
    a.channels[4].keys.clear();
    a.channels[4].maskFrames = {5, 33, 34};
    return a;
}

// The curve's value at time t, evaluated plainly from its keys.
double Reference(const aw::Curve& c, double t) {
    if (c.type == 0) return c.constant;
    if (c.type == 4) {
        int frame = (int)std::floor(t);
        for (u32 f : c.maskFrames)
            if ((int)f == frame) return 1.0;
        return 0.0;
    }
    const auto& k = c.keys;
    int n = 0;
    // Counts the keys at or before the whole frame, which relies on the keys being in ascending
    // frame order.
    for (const aw::CurveKey& key : k)
        if (key.frame <= std::floor(t)) ++n;
    // Before the first key the first segment is still used, so s goes negative and the cubic is
    // extrapolated: at t = 1, s = (1 - 3) / 7.
    if (n < 1) n = 1;
    const aw::CurveKey& a = k[n - 1];
    if (c.type == 3 || n == (int)k.size()) return a.value;
    const aw::CurveKey& b = k[n];
    double d = b.frame - a.frame, s = (t - a.frame) / d;
    // Slopes are per frame; multiplying by the segment length turns them into tangents over s from
    // 0 to 1.
    double m0 = a.slope * d, m1 = b.slope * d;
    // Cubic Hermite in powers of s. At t = 25, between frames 10 and 40, s = 0.5, m0 = 0 and m1 =
    // -15, giving -2 + 33 * 0.25 - 27 * 0.125 = 2.875.
    return a.value + m0 * s + (3 * (b.value - a.value) - 2 * m0 - m1) * s * s + (2 * (a.value - b.value) + m0 + m1) * s * s * s;
}

}  // namespace

TEST(AnimCurve, SeekingFindsTheBlockTheFrameBitAndTheMask) {
    aw::CurveAnim one;
    one.frameCount = 1.0f;
    LoadedAnim single(aw::WriteCurveImage(one, 0x2000));
    aw::CurveAnim long_;
    long_.frameCount = 100.0f;
    LoadedAnim hundred(aw::WriteCurveImage(long_, 0x2000));
    ASSERT_NE(single.anim, nullptr);
    ASSERT_NE(hundred.anim, nullptr);
    struct Case {
        const void* anim;
        f32 time;
        f32 wantTime;
        // Frames count from 1, so frame 33 is bit 0 of block 1 and frame 32 is bit 31 of block 0.
        s32 block, kk, maskByte;
        // The bits of the mask byte up to and including the frame's own: 12.5 gives kk 11, which
        // is bit 3 of byte 1, hence 0x0F.
        u32 keyMask;
    } cases[] = {
        {single.anim, 57.0f, 1.0f, 0, 0, 0, 1},
        {single.anim, -3.0f, 1.0f, 0, 0, 0, 1},
        {hundred.anim, 33.0f, 33.0f, 1, 0, 0, 1},
        {hundred.anim, 32.0f, 32.0f, 0, 31, 3, 0xFF},
        {hundred.anim, 0.25f, 1.0f, 0, 0, 0, 1},
        {hundred.anim, 12.5f, 12.5f, 0, 11, 1, 0x0F},
        {hundred.anim, 500.0f, 99.99f, 3, 2, 0, 0x07},
    };
    for (const Case& c : cases) {
        VxAnimSeekRec s;
        VxAnimSeek(c.anim, c.time, &s);
        EXPECT_NEAR(s.time, c.wantTime, 1e-4) << c.time;
        EXPECT_EQ(s.block, c.block) << c.time;
        EXPECT_EQ(s.kk, c.kk) << c.time;
        EXPECT_EQ(s.maskByte, c.maskByte) << c.time;
        EXPECT_EQ(s.keyMask, c.keyMask) << c.time;
    }
}

TEST(AnimCurve, EveryCurveTypeEvaluatesAsTheReference) {
    aw::CurveAnim spec = SevenCurves();
    // An address the image claims it was saved at; its pointer words only become usable once moved
    // by the distance to the present address.
    const u32 saved = 0x00400000;
    LoadedAnim loaded(aw::WriteCurveImage(spec, saved));
    ASSERT_NE(loaded.anim, nullptr);
    // The wrapper's words: the size, the present address, the animation.
    u32 words[3];
    std::memcpy(words, loaded.bytes.data(), 12);
    EXPECT_EQ(words[0], loaded.bytes.size());
    EXPECT_EQ(words[1], (u32)(uintptr_t)loaded.bytes.data());
    EXPECT_EQ(words[2], (u32)(uintptr_t)loaded.anim);
    EXPECT_FLOAT_EQ(VxAnimLength(loaded.anim), 80.0f);
    EXPECT_EQ(VxAnimJointCount(loaded.anim), 1);
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(loaded.anim);
    // Before the first key, on keys, inside segments of every block, across a
    // block boundary, after the last key.
    for (double t : {1.0, 2.5, 3.0, 6.75, 10.0, 25.0, 33.0, 33.5, 40.0, 40.5, 41.0, 55.25, 70.0, 79.9}) {
        // One seek record serves all seven channels at this time.
        VxAnimSeekRec seek;
        VxAnimSeek(loaded.anim, (f32)t, &seek);
        for (int c = 0; c < 7; ++c) {
            double tol = c == 1 || c == 3 || c == 0 || c == 4 ? 1e-4 : 2e-3;
            EXPECT_NEAR(VxAnimCurveChannel(h, 0, c, &seek), Reference(spec.channels[c], t), tol)
                << "type " << (int)spec.channels[c].type << " at " << t;
        }
    }
    VxAnimSeekRec seek;
    VxAnimSeek(loaded.anim, 5.0f, &seek);
    EXPECT_EQ(VxAnimCurveChannel(h, 0, 7, &seek), 0.0f);  // no such channel
    EXPECT_EQ(VxAnimCurveChannel(h, 1, 0, &seek), 0.0f);  // no such object
}

TEST(AnimCurve, CurvesRelocateOnceAndBadOnesAreRefused) {
    aw::CurveAnim spec = SevenCurves();
    // Inside a bigger image, its words relative to the image.
    LowBytes image(aw::WriteCurve(spec, 16));
    EXPECT_EQ(VxAnimFixup(nullptr, (intptr_t)image.data(), 0, image.data(), image.size()), nullptr);
    // The base is the animation's offset in the image and the image address is the distance, so
    // the same amount that locates the animation is added to its words. The null call above
    // returns before writing, leaving the words still unmoved here.
    void* anim = VxAnimFixup(reinterpret_cast<void*>(16), (intptr_t)image.data(), 0, image.data(), image.size());
    ASSERT_EQ(anim, image.data() + 16);
    // The words are now taken as addresses, and the size shrinks by 16 because the checked span
    // starts at the animation.
    EXPECT_EQ(VxAnimCheckRelocated(anim, image.size() - 16), 1);

    // Key masks claiming more keys than the data holds; a curve record outside.
    struct Case {
        const char* why;
        std::vector<u8> bytes;
    };
    std::vector<Case> cases;
    std::vector<u8> good = aw::WriteCurveImage(spec, 0x1000);
    {
        std::vector<u8> b = good;
        // The last channel's record (its data ends the image): eight keys
        // more in block 2.
        u32 chan;
        // The wrapper takes 12 bytes, and the word 12 bytes into the animation leads to the
        // channel table. Subtracting the saved address 0x1000 turns a stored word into an image
        // offset.
        std::memcpy(&chan, &b[12 + 12], 4);
        u32 rec;
        std::memcpy(&rec, &b[chan - 0x1000 + 4 * 6], 4);
        u32 masks;
        std::memcpy(&masks, &b[rec - 0x1000], 4);
        // With four mask bytes a block, byte 8 covers frames 65 to 72, where only frame 70 has a
        // key behind it.
        b[masks - 0x1000 + 8] = 0xFF;
        cases.push_back({"key data outside the image", b});
    }
    {
        std::vector<u8> b = good;
        u32 chan;
        std::memcpy(&chan, &b[12 + 12], 4);
        u32 far = 0x00F00000;
        std::memcpy(&b[chan - 0x1000 + 4 * 1], &far, 4);
        cases.push_back({"curve record outside the image", b});
    }
    {
        std::vector<u8> b = good;
        f32 half = 0.5f;
        std::memcpy(&b[12], &half, 4);
        cases.push_back({"length below one frame", b});
    }
    for (const Case& c : cases) {
        CaptureReports();
        LowBytes bytes(c.bytes);
        void* at = bytes.data();
        EXPECT_EQ(VxAnimFromMemory(bytes.size(), &at), nullptr) << c.why;
        // A refused image must keep every byte, so the checks have to finish before the first word
        // is relocated.
        EXPECT_EQ(bytes.Copy(), c.bytes) << c.why;
        EXPECT_EQ(ReportsWith(c.why), 1) << c.why;
        ReleaseReports();
    }

    // Two channels sharing one curve record: the record is raised once.
    std::vector<u8> shared = good;
    u32 chan;
    std::memcpy(&chan, &shared[12 + 12], 4);
    // Both table entries now name one record; adding the distance to its words twice would send
    // them astray.
    std::memcpy(&shared[chan - 0x1000 + 4 * 2], &shared[chan - 0x1000 + 4 * 1], 4);
    LoadedAnim both(shared);
    ASSERT_NE(both.anim, nullptr);
    VxAnimSeekRec seek;
    VxAnimSeek(both.anim, 20.0f, &seek);
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(both.anim);
    // Channel 2 now reads channel 1's curve with its own type (2).
    EXPECT_NEAR(VxAnimCurveChannel(h, 0, 1, &seek), Reference(spec.channels[1], 20.0), 1e-4);
    // Only finiteness is checked, since type 2 is reading a record written for type 1 and
    // Reference has no value for that.
    EXPECT_TRUE(std::isfinite(VxAnimCurveChannel(h, 0, 2, &seek)));
}
