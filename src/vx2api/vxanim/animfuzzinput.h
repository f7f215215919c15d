/*
 * Turns one byte string into a load and, if the loader takes it, a run through the samplers.
 * AnimFuzzRun owns the image from copy to free and hands it to the tagged, curve or event track
 * routine. Those judge no sampled value; they only have to finish, while AnimFuzzOracle aborts on
 * a failed recheck. The skeletons and output matrices are static and rewritten by each input, so
 * runs must not overlap.
 */
#pragma once
// One input of the animation fuzzer, shared by the fuzz target and the test
// that replays its corpus. Byte 0 chooses what the rest is: bit 0 an event
// track image (the track 4 bytes in) instead of an animation image; bits 1-3
// spread the sample times; bit 4 turns the held-key switch on. The image is
// copied into low memory and loaded as the loaders do. A block the loader
// accepts must pass the same checks again once relocated (the oracle), and
// is then sampled through every sampler at edge times.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxanim/vxanimcheck.h"
#include "vx2api/vxanim/vxeventtrack.h"
#include "vx2api/vxanim/vxhierarchy.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

constexpr int ANIM_FUZZ_JOINTS = 64;

// The static initialiser does the work on the first call only. Its block is never freed, since it
// has to outlast every input.
inline void AnimFuzzSetUp() {
    static bool done = [] {
        VxSineTableInit();
        static u8* memory = static_cast<u8*>(VxLowHeapAlloc(32 * 1024));
        u8* cursor = memory;
        VxAnimInit(160, &cursor);
        return true;
    }();
    (void)done;
}

// A chain skeleton of n joints (parent i - 1) with an identity map.
struct AnimFuzzSkeleton {
    VxSkelJoint joints[ANIM_FUZZ_JOINTS];
    u8 map[ANIM_FUZZ_JOINTS];
    VxSkeleton skeleton;
    // All 64 joints are filled whatever n is, so callers may change jointCount later without
    // rebuilding. The skeleton points into this same object, so a copy would still refer to the
    // original's joints and map.
    explicit AnimFuzzSkeleton(int n) {
        std::memset(joints, 0, sizeof joints);
        for (int i = 0; i < ANIM_FUZZ_JOINTS; ++i) {
            VxMtxSetIdentity(&joints[i].matrix);
            joints[i].parent = i == 0 ? VX_SKEL_NO_PARENT : (u8)(i - 1);
            // Odd joints carry the pivot flag and even ones do not, so one chain covers both
            // cases.
            joints[i].flags = (i & 1) ? VX_SKEL_HAS_PIVOT : 0;
            joints[i].pivot[0] = 0.5f;
            map[i] = (u8)i;
        }
        skeleton = {n, joints, nullptr, map, ANIM_FUZZ_JOINTS};
    }
};

inline void AnimFuzzOracle(bool ok, const char* why) {
    if (ok) return;
    // Accepted once, refused once relocated: a fault of the checks.
    std::fprintf(stderr, "relocated block fails its check: %s\n", why ? why : "?");
    // Aborting makes the input count as a crash for the fuzzer, where a return value would go
    // unnoticed.
    std::abort();
}

// Reads every float of the matrices. Callers add the sum to a volatile, so the sampling cannot be
// optimised away.
inline f32 AnimFuzzSink(const VuMtx* m, int n) {
    f32 s = 0.0f;
    for (int i = 0; i < n; ++i)
        for (f32 v : m[i].m) s += v;
    return s;
}

inline void AnimFuzzSampleTagged(const void* anim, u8 control, const VxSpan& r) {
    vxanim::Span spans[vxanim::kTaggedSpans];
    const char* why = nullptr;
    AnimFuzzOracle(vxanim::CheckTaggedBlock(static_cast<const u8*>(anim), r, vxanim::kWordAbsolute, 0, spans, &why), why);
    const VxAnimBlock* b = static_cast<const VxAnimBlock*>(anim);
    // Keeps n within the fixed arrays and above zero: 200 joints give 64, and none give 1.
    int n = b->jointCount < ANIM_FUZZ_JOINTS ? b->jointCount : ANIM_FUZZ_JOINTS;
    if (n == 0) n = 1;
    static AnimFuzzSkeleton skel(ANIM_FUZZ_JOINTS);
    skel.skeleton.jointCount = n;
    const f32 length = VxAnimLength(anim);
    const f32 spread = (f32)((control >> 1) & 7);
    // The times lie before the start, inside, at the end, past it and at NaN. A control byte of
    // 0x16 gives a spread of 3, so the fourth time is 4.5.
    const f32 times[] = {-3.0f, 0.0f, 1.0f, 1.5f + spread, length * 0.5f, length - 1.0f, length, length + 7.0f, NAN};
    static VuMtx out[ANIM_FUZZ_JOINTS];
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    volatile f32 sink = 0.0f;
    for (f32 t : times) {
        VxVec root;
        // The three calls share one pose with no reset between them, so the later two work on what
        // the earlier ones left.
        VxAnimSample(&pose, anim, t, 1, 0.0f, 0, &skel.skeleton, &root);
        VxAnimSample(&pose, anim, t + 0.25f, 0, 0.4f, 0, &skel.skeleton, &root);
        VxAnimSample(&pose, anim, t, 0, 0.6f, n > 2 ? 1 : 0, &skel.skeleton, nullptr);
        VxAnimPoseToMatrices(&pose, &skel.skeleton, out, anim, nullptr, nullptr, nullptr);
        sink = sink + AnimFuzzSink(out, n);
        VxSceneAnimUpdate(&skel.skeleton, anim, t, 0, nullptr, out);
        // Bit 4 affects only the per-object calls below. The old mode is put back after them, or
        // it would leak into the next time and the next input.
        const u8 held = VxAnimSetHeldKeyMode((control >> 4) & 1);
        f32 channels[16];
        for (int o = 0; o < b->jointCount && o < 4; ++o) {
            static const s32 kFirst[] = {0, 2, 5, 0x7FFFFFFF};
            VxAnimSampleChannels(anim, t, channels, o, kFirst);
            VuMtx m;
            VxAnimObjectMatrix(anim, o, t, &m);
            sink = sink + AnimFuzzSink(&m, 1);
            if (f32* shared = VxAnimSampleShared(anim, o, t, nullptr)) sink = sink + shared[0];
        }
        VxAnimSetHeldKeyMode(held);
        VxAnimSeekRec seek;
        VxAnimSeek(anim, t, &seek);
    }
    // Euler poses take the other route to matrices.
    pose.quatForm = 0;
    // The pose still holds the result of the last time, NaN, and its work memory must stay
    // allocated until this call is done.
    VxAnimPoseToMatrices(&pose, &skel.skeleton, out, anim, nullptr, nullptr, nullptr);
    VxAnimWorkFree(&pose);
    (void)sink;
}

inline void AnimFuzzSampleCurves(const void* anim, u8 control, const VxSpan& r) {
    const char* why = nullptr;
    AnimFuzzOracle(vxanim::CheckCurveAnim(static_cast<u8*>(const_cast<void*>(anim)), r, vxanim::kWordAbsolute, 0, 0, &why), why);
    const VxAnimCurveHeader* h = static_cast<const VxAnimCurveHeader*>(anim);
    const f32 length = VxAnimLength(anim);
    const f32 spread = (f32)((control >> 1) & 7);
    const f32 times[] = {-1.0f, 1.0f, 2.5f + spread, 32.0f, 33.0f, length * 0.5f, length, length + 40.0f};
    volatile f32 sink = 0.0f;
    // One budget covers all the times together, to bound the cost of large headers. With 100
    // objects of 10 channels, four times run in full, the fifth stops after 96 channels, and the
    // rest skip this loop but still make the calls below it.
    int budget = 4096;
    for (f32 t : times) {
        VxAnimSeekRec seek;
        VxAnimSeek(anim, t, &seek);
        for (int o = 0; o < h->objectCount && budget > 0; ++o)
            for (int c = 0; c < h->channelsPerObject && budget > 0; ++c, --budget)
                sink = sink + VxAnimCurveChannel(h, o, c, &seek);
        // The list includes a negative index, and 3 is past the end when the image has fewer than
        // four objects.
        const s32 list[] = {0, 1, -1, 3};
        VxAnimSampleObjects(4, list, anim, t);
        VxAnimBlendObjects(4, list, anim, t, anim, t + 3.0f, 0.3f);
        // Nothing returned by the two calls above is kept, so their frame memory can be given back
        // on each round.
        VxAnimFrameMemoryReset();
        int n = h->objectCount < 16 ? (h->objectCount > 0 ? h->objectCount : 1) : 16;
        static AnimFuzzSkeleton skel(ANIM_FUZZ_JOINTS);
        skel.skeleton.jointCount = n;
        VxHierarchyChannel channel = {};
        channel.flags = VX_HCHAN_ROTATE | VX_HCHAN_SCALE | VX_HCHAN_TRANSLATE | VX_HCHAN_CLAMP_X;
        channel.rotation[0] = 1.0f;
        channel.maxAngle[0] = 100;
        channel.minAngle[0] = -100;
        static VuMtx out[ANIM_FUZZ_JOINTS];
        VxSceneAnimUpdate(&skel.skeleton, anim, t, 1, &channel, out);
        sink = sink + AnimFuzzSink(out, n);
    }
    (void)sink;
}

inline void AnimFuzzEventTrack(u8* image, u32 size) {
    // The track is passed as the offset 4 with the image as its base, so it resolves to image + 4.
    VxEventTrack* t = VxEventTrackFixup(reinterpret_cast<void*>(4), (intptr_t)image, image, size);
    if (!t) return;
    u8 cursor = 0, value = 0;
    // Time jumps backwards as well as forwards while cursor and value carry over, so the step must
    // cope with a cursor left by a later time.
    for (f32 time : {0.0f, 3.0f, 100.0f, -5.0f, 2.0f, 1e9f, NAN}) VxEventTrackStep(t, &cursor, &value, time);
    VxSceneAnimState s = {};
    s.rate = 1.0f;
    s.flags = VX_SCENEANIM_PLAYING | VX_SCENEANIM_LOOPING | VX_SCENEANIM_INTRO;
    s.introLength = 2.0f;
    s.time = 1.0f;
    s.endHold = 1.0f;
    for (int i = 0; i < 8; ++i) VxEventTrackStep(t, &cursor, &value, VxSceneAnimAdvance(&s, t->length, 1.7f));
}

// Returns 1 when the image was accepted.
inline int AnimFuzzRun(const u8* data, size_t size) {
    AnimFuzzSetUp();
    if (size < 1 || size > (1u << 20)) return 0;
    const u8 control = data[0];
    const u32 n = (u32)(size - 1);
    // The 16 spare bytes also keep the request above zero when the input is only a control byte.
    u8* image = static_cast<u8*>(VxLowHeapAlloc(n + 16));
    if (!image) return 0;
    if (n) std::memcpy(image, data + 1, n);
    int accepted = 0;
    if (control & 1) {
        AnimFuzzEventTrack(image, n);
    } else {
        void* at = image;
        // Self-relocating files keep their tables behind the fix-up word,
        // wrapped images behind their three words.
        u32 first = 0, second = 0;
        // Both words are read before the load, which may rewrite them. They decide where the
        // checked span starts: for n = 100 it is 96 bytes after a skip of 4, 88 after a skip of
        // 12, and all 100 for a bare ANI4 image.
        if (n >= 8) std::memcpy(&first, image, 4), std::memcpy(&second, image + 4, 4);
        uintptr_t lo = (uintptr_t)image;
        if ((s32)second >= (s32)VX_ANIM_TAG_ANI5) lo += 4;
        else if (first != VX_ANIM_TAG_ANI4) lo += 12;
        void* anim = VxAnimFromMemory(n, &at);
        if (anim) {
            accepted = 1;
            const VxSpan r = vxanim::ImageSpan(reinterpret_cast<const void*>(lo), (uintptr_t)image + n - lo);
            if (VxAnimIsTagged(anim)) AnimFuzzSampleTagged(anim, control, r);
            else AnimFuzzSampleCurves(anim, control, r);
        }
    }
    VxLowHeapFree(image);
    return accepted;
}
