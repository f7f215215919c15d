// Sampling a 64-joint skeleton's packed keys into joint matrices: a block
// with translation, rotation (four stored quaternion components) and scale
// per joint across the packed codes, sampled and turned into matrices as a
// character pose does; and the same with a second block blended in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim.h"
#include "vx2api/vxcore/vxlowheap.h"
#include "vx2api/vxmath/vxtrig.h"

namespace aw = animwriter;

namespace {

constexpr int kJoints = 64;
constexpr int kKeys = 60;

aw::Component Keys(u16 code, u32 salt, f32 lo, f32 hi) {
    std::vector<f32> v;
    for (int k = 0; k < kKeys; ++k) v.push_back(lo + (hi - lo) * (f32)((k * 13 + salt * 7) % 29) / 28.0f);
    return aw::Encode(v, code);
}

void* Block(u32 salt) {
    aw::Block b;
    b.tag = VX_ANIM_TAG_ANI5;
    b.flags = VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W;
    b.keyCount = kKeys;
    b.frameCount = 120;
    b.constants = {100};
    b.constScale = 0.01f;
    const u16 codes[3] = {VX_ANIM_CODE_BYTE6, VX_ANIM_CODE_WORD12, VX_ANIM_CODE_WORD16};
    for (int j = 0; j < kJoints; ++j) {
        aw::Joint joint;
        joint.mask = VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE;
        for (int c = 0; c < 3; ++c) {
            joint.t[c] = Keys(VX_ANIM_CODE_BYTE6, salt + (u32)(j * 3 + c), -1.0f, 1.0f);
            joint.s[c] = aw::Constant(0);
        }
        for (int c = 0; c < 4; ++c) joint.r[c] = Keys(codes[(j + c) % 3], salt + (u32)(j + c), -1.0f, 1.0f);
        b.joints.push_back(joint);
    }
    std::vector<u8> bytes = aw::WriteBlock(b);
    u8* image = static_cast<u8*>(VxLowHeapAlloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    void* at = image;
    return VxAnimFromMemory((u32)bytes.size(), &at);
}

struct Fixture {
    void* a;
    void* b;
    VxSkelJoint joints[kJoints];
    VxSkeleton skeleton;
    Fixture() {
        VxSineTableInit();
        static u8* memory = static_cast<u8*>(VxLowHeapAlloc(64 * 1024));
        u8* cursor = memory;
        VxAnimInit(160, &cursor);
        a = Block(1);
        b = Block(2);
        for (int i = 0; i < kJoints; ++i) {
            VxMtxSetIdentity(&joints[i].matrix);
            // A tree: each joint hangs from the one half its index.
            joints[i].parent = i == 0 ? VX_SKEL_NO_PARENT : (u8)(i / 2);
            joints[i].flags = 0;
        }
        skeleton = {kJoints, joints, nullptr, nullptr, 0};
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// One pose a iteration: the first block sampled, the second blended in when
// asked, the matrices built.
void Pose(benchmark::State& state, bool blend) {
    Fixture& f = F();
    if (!f.a || !f.b) {
        state.SkipWithError("block refused");
        return;
    }
    alignas(16) static VuMtx out[kJoints];
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    f32 t = 1.0f;
    VxVec root;
    for (auto _ : state) {
        VxAnimSample(&pose, f.a, t, 1, 0.0f, 0, &f.skeleton, &root);
        if (blend) VxAnimSample(&pose, f.b, t * 0.5f, 0, 0.35f, 0, &f.skeleton, &root);
        VxAnimPoseToMatrices(&pose, &f.skeleton, out, f.a, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(out[kJoints - 1].m[12]);
        t += 0.37f;
        if (t > 120.0f) t -= 119.0f;
    }
    VxAnimWorkFree(&pose);
    state.counters["joints/s"] = benchmark::Counter((double)state.iterations() * kJoints, benchmark::Counter::kIsRate);
}

void SampleToMatrices(benchmark::State& state) { Pose(state, false); }
void BlendTwoToMatrices(benchmark::State& state) { Pose(state, true); }

}  // namespace

BENCHMARK(SampleToMatrices);
BENCHMARK(BlendTwoToMatrices);
