// Tagged blocks from the writer, relocated and sampled, against values the
// test decodes and composes itself.
#include <random>

#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim_testkit.h"
#include "vx2api/vxanim/vxanim.h"
#include "pc/d3dapicalls.h"
#include "vx2api/vxmath/vxtrig.h"

using namespace animtest;
namespace aw = animwriter;

namespace {

// Prepares the shared runtime state before the first test: the sine table, then the animation
// module's work memory. gtest calls SetUp ahead of the tests, so the tests below can allocate
// poses and sample without any setup of their own.
class AnimEnv : public ::testing::Environment {
public:
    void SetUp() override {
        VxSineTableInit();
        // The static local is allocated once per process, so running SetUp again, as gtest may do
        // for repeated runs, reuses the same 64 KiB. The cursor is a separate variable because
        // VxAnimInit takes its address; it starts again at the beginning of the memory on each
        // run.
        static u8* memory = static_cast<u8*>(VxLowHeapAlloc(64 * 1024));
        u8* cursor = memory;
        VxAnimInit(160, &cursor);
    }
};
// Registration happens during static initialisation, so the environment is in place before main
// runs the tests. gtest takes ownership of the object, and nothing here may delete it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new AnimEnv);

// Reference decoder: the value of key k of a written component, before its
// scale.
double RefKey(const aw::Component& c, int k) {
    // A key past the last fraction reads as 0. RefValue relies on this when it asks for key k + 1
    // at the final key, where phi is 0 and the value has no weight.
    auto frac = [&](int i) { return i < (int)c.fractions.size() ? (double)c.fractions[i] : 0.0; };
    // An anchor past the end repeats the last one, so the final group of keys becomes flat instead
    // of reading outside the vector. A component with no anchors decodes from 0.
    auto anchor = [&](int g) {
        if (c.anchors.empty()) return 0.0;
        return (double)(g < (int)c.anchors.size() ? c.anchors[g] : c.anchors.back());
    };
    // Four keys share one pair of neighbouring anchors: keys 0 to 3 lie between anchors 0 and 1,
    // keys 4 to 7 between anchors 1 and 2.
    int g = k / 4;
    switch (c.code) {
    // The fraction runs from 0 to 63 and says how far the key lies from its anchor to the next.
    // With anchors 0 and 63 a fraction of 21 gives 0 + 63 * 21 / 63 = 21, and 63 lands on the next
    // anchor. Code 7 works the same way with 4095 steps.
    case 6: return anchor(g) + (anchor(g + 1) - anchor(g)) * frac(k) / 63.0;
    case 7: return anchor(g) + (anchor(g + 1) - anchor(g)) * frac(k) / 4095.0;
    // Code 9 has no anchors: the stored 16-bit number is the value itself, and range and sign come
    // from the component's scale and offset.
    case 9: return frac(k);
    default: return 0.0;
    }
}

// Key position of a block at time0, written out plainly.
void RefPosition(int keys, int frames, int start, double time0, int* k, double* phi) {
    // Maps frames onto keys so that the first frame meets key 0 and the last frame meets the last
    // key. With 9 keys, 17 frames and start 2, time 5 gives 3 * 8 / 16 = 1.5, so k is 1 and phi is
    // 0.5. A single key or a single frame gives position 0, which also keeps the division away
    // from zero.
    double p = keys > 1 && frames > 1 ? (time0 - start) * (keys - 1) / (frames - 1) : 0.0;
    if (p < 0) p = 0;
    // Clamping to keys - 1 makes phi 0 at and after the last frame. In the example above, time 40
    // gives 19, which becomes 8.
    if (p > keys - 1) p = keys - 1;
    *k = (int)p;
    *phi = p - *k;
}

// Gives the full value of a component between two keys: both keys are decoded, mixed linearly by
// phi, and then scaled and offset. constants is read just for codes from 16 up, so callers with
// packed codes can pass an empty list.
double RefValue(const aw::Component& c, const std::vector<u16>& constants, double cScale, double cOffset,
                int k, double phi) {
    // Codes from 16 up name an entry of the constant table, 16 being entry 0. They ignore the time
    // and use the table's scale and offset, not the component's own.
    if (c.code >= 16) return constants[c.code - 16] * cScale + cOffset;
    double v0 = RefKey(c, k), v1 = RefKey(c, k + 1);
    return (v0 + (v1 - v0) * phi) * c.scale + c.offset;
}

// Fills a component with random stored numbers that fit its code. Each call advances rng, so
// adding or reordering calls changes the data of the components made after it.
aw::Component Random(u16 code, int keys, std::mt19937& rng, f32 scale, f32 offset) {
    aw::Component c;
    c.code = code;
    c.scale = scale;
    c.offset = offset;
    // The largest number each field can hold: 8-bit anchors and 6-bit fractions for code 6, 16-bit
    // anchors and 12-bit fractions for code 7, 16-bit fractions for code 9. A larger number would
    // not survive packing, and the reference would then disagree with the block.
    u32 anchorTop = code == 6 ? 255 : 65535, fracTop = code == 6 ? 63 : (code == 7 ? 4095 : 65535);
    // The last key's group needs its own anchor and the following one. Nine keys end in group 2,
    // which reads anchors 2 and 3; 9 / 4 + 3 gives five, so RefKey does not fall back on repeating
    // the last.
    for (int g = 0; g < keys / 4 + 3; ++g) c.anchors.push_back(rng() % (anchorTop + 1));
    for (int k = 0; k < keys; ++k) c.fractions.push_back(rng() % (fracTop + 1));
    return c;
}

// Builds a skeleton from a list of parent numbers, with identity joint matrices; 255 marks a joint
// without a parent. The skeleton points into the caller's vector, so that vector must outlive it
// and must not be resized while it is in use.
VxSkeleton Chain(std::vector<VxSkelJoint>& joints, const std::vector<u8>& parents) {
    joints.assign(parents.size(), VxSkelJoint{});
    for (size_t i = 0; i < parents.size(); ++i) {
        VxMtxSetIdentity(&joints[i].matrix);
        joints[i].parent = parents[i];
    }
    return VxSkeleton{(s32)joints.size(), joints.data(), nullptr, nullptr, 0};
}

aw::Component Plain(f32 value) {
    // Code 9 holding value exactly: u16 1 times value.
    aw::Component c;
    c.code = 9;
    c.scale = value;
    c.offset = 0.0f;
    // Eight equal keys make the value independent of time, and key k + 1 exists for k up to 6, so
    // interpolation cannot drift toward a missing key.
    c.fractions = {1, 1, 1, 1, 1, 1, 1, 1};
    return c;
}

}  // namespace

// Samples three packed codes in one translation and compares them with RefValue, for both tags.
// The 9 keys over 17 frames put a key on every second frame, so odd frame offsets fall half-way
// between keys.
TEST(AnimKeys, PackedCodesDecodeAtEdgeTimesAsTheReferenceDoes) {
    std::mt19937 rng(7);
    aw::Block spec;
    spec.keyCount = 9;
    spec.frameCount = 17;
    spec.startFrame = 2;
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    j.t[0] = Random(6, 9, rng, 0.5f, -2.0f);
    j.t[1] = Random(7, 9, rng, 0.01f, 1.0f);
    j.t[2] = Random(9, 9, rng, 0.001f, 0.0f);
    spec.joints = {j};
    for (u32 tag : {VX_ANIM_TAG_ANI4, VX_ANIM_TAG_ANI5}) {
        spec.tag = tag;
        LoadedAnim block(aw::WriteBlock(spec));
        ASSERT_NE(block.anim, nullptr);
        // The length counts the offset of the block as well: start frame 2 plus 17 frames is 19.
        EXPECT_FLOAT_EQ(VxAnimLength(block.anim), 19.0f);
        VxAnimPose pose;
        VxAnimWorkAlloc(&pose);
        // Before the start, on keys, between keys, the last key of a row
        // half-way into the next row, the last frame and past it.
        for (double t0 : {-5.0, 2.0, 4.0, 5.0, 9.0, 9.5, 12.25, 17.0, 18.0, 40.0}) {
            VxAnimSamplePose(block.anim, (f32)t0, &pose, 1, 0);
            int k;
            double phi;
            RefPosition(9, 17, 2, t0, &k, &phi);
            const VxAnimJoint& got = pose.joints.Get()[0];
            EXPECT_NEAR(got.t.x, RefValue(j.t[0], {}, 1, 0, k, phi), 2e-4) << "code 6 at " << t0;
            // The looser tolerance follows the size of the numbers. Code 7 here reaches about
            // 65535 * 0.01 + 1 = 656, where neighbouring floats are some 6e-5 apart, while the
            // code 9 values stay below 66.
            EXPECT_NEAR(got.t.y, RefValue(j.t[1], {}, 1, 0, k, phi), 2e-3) << "code 7 at " << t0;
            EXPECT_NEAR(got.t.z, RefValue(j.t[2], {}, 1, 0, k, phi), 1e-4) << "code 9 at " << t0;
            // The mask has translation alone, so rotation must come out as the identity and scale
            // as one.
            EXPECT_EQ(got.r.w, 1.0f);
            EXPECT_EQ(got.s.x, 1.0f);
        }
        VxAnimWorkFree(&pose);
    }
}

TEST(AnimKeys, ByteAnchorsAndFractionsGiveTheValuesTheyName) {
    // Anchors 0 and 63 with fractions 0, 21, 42, 63 give 0, 21, 42, 63; the
    // last key of the row half-way into the next row's first key.
    aw::Block spec;
    // Equal key and frame counts make the time equal to the key number, so the loop below can use
    // k as the time.
    spec.keyCount = 5;
    spec.frameCount = 5;
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    j.t[0].code = 6;
    j.t[0].anchors = {0, 63, 10};
    // Key 4 opens group 1, between anchors 63 and 10. Its fraction of 63 takes it all the way: 63
    // + (10 - 63) * 63 / 63 = 10.
    j.t[0].fractions = {0, 21, 42, 63, 63};
    j.t[1] = aw::Constant(0);
    j.t[2] = aw::Constant(0);
    spec.constants = {5};
    spec.constScale = 2.0f;
    spec.constOffset = 1.0f;
    spec.joints = {j};
    LoadedAnim block(aw::WriteBlock(spec));
    ASSERT_NE(block.anim, nullptr);
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    const f32 want[] = {0, 21, 42, 63};
    for (int k = 0; k < 4; ++k) {
        VxAnimSamplePose(block.anim, (f32)k, &pose, 1, 0);
        EXPECT_NEAR(pose.joints.Get()[0].t.x, want[k], 1e-4);
        EXPECT_FLOAT_EQ(pose.joints.Get()[0].t.y, 11.0f);  // constant 5 x 2 + 1
    }
    // Time 3.5 lies between key 3 of the first group, value 63, and key 4 of the second, value 10,
    // so the result is 36.5. A decoder that used one group's anchors for both keys would miss it.
    VxAnimSamplePose(block.anim, 3.5f, &pose, 1, 0);
    EXPECT_NEAR(pose.joints.Get()[0].t.x, (63.0 + 10.0) / 2, 1e-4);
    VxAnimWorkFree(&pose);
}

TEST(AnimKeys, RotationFormsDecodeToTheReferenceQuaternion) {
    // Code 9 values spanning -1..1 (or -pi..pi for Euler angles).
    std::mt19937 rng(11);
    // One way of storing rotation: the block flags, how many components are stored, and the span
    // each component covers on either side of zero. The span of 0.5 for three-component
    // quaternions keeps the sum of squares at or below 0.75, so the rebuilt w is real and at least
    // 0.5.
    struct Form {
        u8 flags;
        int comps;
        f32 range;
    } forms[] = {{0, 3, 3.14159f}, {VX_ANIM_FLAG_QUAT, 3, 0.5f}, {VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W, 4, 1.0f}};
    for (const Form& f : forms) {
        aw::Block spec;
        spec.keyCount = 6;
        spec.frameCount = 6;
        spec.flags = f.flags;
        aw::Joint j;
        j.mask = VX_ANIM_HAS_ROTATION;
        // Maps the 16-bit numbers onto -range to range: 0 gives -range, and 65535 gives 65535 * 2
        // * range / 65535 - range = range.
        for (int i = 0; i < f.comps; ++i) j.r[i] = Random(9, 6, rng, 2 * f.range / 65535.0f, -f.range);
        spec.joints = {j};
        LoadedAnim block(aw::WriteBlock(spec));
        ASSERT_NE(block.anim, nullptr);
        VxAnimPose pose;
        VxAnimWorkAlloc(&pose);
        // Decodes one key to a quaternion in doubles. Four components are taken as stored, three
        // quaternion components get w from the unit length, and three angles go through TurnUnits
        // to FromEuler. Only the first comps entries of v are set, so each branch must stay within
        // them.
        auto keyQuat = [&](int k) {
            double v[4];
            for (int i = 0; i < f.comps; ++i) v[i] = RefKey(j.r[i], k) * j.r[i].scale + j.r[i].offset;
            if (f.comps == 4) return Q{v[0], v[1], v[2], v[3]};
            if (f.flags & VX_ANIM_FLAG_QUAT) {
                // With x, y, z and w of unit length, w is the square root of what the other three
                // leave. Rounding could push the remainder below zero, so that case gives 0 rather
                // than a NaN.
                double s = 1 - (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                return Q{v[0], v[1], v[2], s > 0 ? std::sqrt(s) : 0.0};
            }
            return FromEuler(TurnUnits(v[0]), TurnUnits(v[1]), TurnUnits(v[2]));
        };
        for (double t0 : {0.0, 1.25, 3.5, 4.75, 5.0}) {
            VxAnimSamplePose(block.anim, (f32)t0, &pose, 1, 0);
            int k = (int)t0;
            double phi = t0 - k;
            // Keys are turned into quaternions first and blended afterwards; blending raw angles
            // would give other values. At time 5 there is no key 6, so the last key is blended
            // with itself.
            Q want = Nlerp(keyQuat(k), k + 1 < 6 ? keyQuat(k + 1) : keyQuat(k), phi);
            const VxQuat& got = pose.joints.Get()[0].r;
            // q and -q are the same rotation, so the sampled result is flipped to the reference's
            // side before the components are compared.
            double sign = Dot(want, {got.x, got.y, got.z, got.w}) < 0 ? -1 : 1;
            // Euler blocks get a wider tolerance than quaternion blocks, whose stored components
            // need no conversion from angles.
            double tol = (f.flags & VX_ANIM_FLAG_QUAT) ? 1e-4 : 2e-3;
            EXPECT_NEAR(got.x * sign, want.x, tol) << (int)f.flags << " at " << t0;
            EXPECT_NEAR(got.y * sign, want.y, tol) << (int)f.flags << " at " << t0;
            EXPECT_NEAR(got.z * sign, want.z, tol) << (int)f.flags << " at " << t0;
            EXPECT_NEAR(got.w * sign, want.w, tol) << (int)f.flags << " at " << t0;
            // The pose is in quaternion form for the Euler blocks too: the sampler converts while
            // decoding.
            EXPECT_EQ(pose.quatForm, 1);
        }
        VxAnimWorkFree(&pose);
    }
}

// Two keys hold the same rotation with opposite signs. A plain linear mix half-way would be (q -
// q) / 2 = 0, with no direction to normalise; with one key flipped first, the mix is the same
// rotation again.
TEST(AnimKeys, KeysOfOppositeSignBlendOnTheShorterArc) {
    aw::Block spec;
    spec.keyCount = 2;
    spec.frameCount = 2;
    spec.flags = VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W;
    const f32 q[4] = {0.2f, 0.3f, 0.1f, 0.927362f};
    aw::Joint j;
    j.mask = VX_ANIM_HAS_ROTATION;
    for (int i = 0; i < 4; ++i) {
        j.r[i].code = 9;
        j.r[i].scale = q[i];
        // With scale q and offset -q, the stored 2 gives 2q - q = q and the stored 0 gives -q.
        j.r[i].offset = -q[i];
        j.r[i].fractions = {2, 0};  // q, then -q
    }
    spec.joints = {j};
    LoadedAnim block(aw::WriteBlock(spec));
    ASSERT_NE(block.anim, nullptr);
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    VxAnimSamplePose(block.anim, 0.5f, &pose, 1, 0);
    const VxQuat& r = pose.joints.Get()[0].r;
    // The absolute dot product of unit quaternions is 1 exactly when they are the same rotation,
    // whichever sign the sampler returns.
    EXPECT_NEAR(std::fabs(r.x * q[0] + r.y * q[1] + r.z * q[2] + r.w * q[3]), 1.0, 1e-5);
    VxAnimWorkFree(&pose);
}

// Block a has scale 3 and no translation, block b has translation 4 and no scale. Sampling them in
// turn into one pose shows which defaults fill the gaps, both when a sample replaces the pose and
// when it is blended in.
TEST(AnimPose, MissingScaleIsOneAndBlendsTowardIt) {
    aw::Block withScale, without;
    withScale.constants = {3};
    aw::Joint a;
    a.mask = VX_ANIM_HAS_SCALE;
    for (int i = 0; i < 3; ++i) a.s[i] = aw::Constant(0);
    withScale.joints = {a};
    aw::Joint b;
    b.mask = VX_ANIM_HAS_TRANSLATION;
    for (int i = 0; i < 3; ++i) b.t[i] = Plain(4.0f);
    without.joints = {b};
    LoadedAnim la(aw::WriteBlock(withScale)), lb(aw::WriteBlock(without));
    std::vector<VxSkelJoint> joints;
    VxSkeleton skel = Chain(joints, {255});
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    // Here the fourth argument 1 makes the sample replace the pose. With 0 and a weight, as
    // further down, it is blended over what the pose already holds, so the order of these calls
    // matters.
    VxAnimSample(&pose, lb.anim, 1.0f, 1, 0.0f, 0, &skel, nullptr);
    EXPECT_EQ(pose.joints.Get()[0].s.x, 1.0f);
    EXPECT_EQ(pose.joints.Get()[0].s.z, 1.0f);
    VxAnimSample(&pose, la.anim, 1.0f, 1, 0.0f, 0, &skel, nullptr);
    EXPECT_EQ(pose.joints.Get()[0].s.y, 3.0f);
    // Starts at 9 so that a root left unwritten by the sampler would show.
    VxVec root = {9, 9, 9};
    VxAnimSample(&pose, lb.anim, 1.0f, 0, 0.25f, 0, &skel, &root);
    // The pose holds scale 3 and the block counts as 1, so a quarter of the way is 3 + (1 - 3) *
    // 0.25 = 2.5.
    EXPECT_FLOAT_EQ(pose.joints.Get()[0].s.x, 2.5f);
    EXPECT_FLOAT_EQ(pose.joints.Get()[0].t.x, 1.0f);  // 0 toward 4 by a quarter
    // After a blend the mask is the union of both sources: scale from the first block, translation
    // from the second.
    EXPECT_EQ(pose.masks.Get()[0], VX_ANIM_HAS_SCALE | VX_ANIM_HAS_TRANSLATION);
    // Root motion is the sampled block's own translation, 4, not the blended 1 in the pose. Its z
    // comes back negated.
    EXPECT_FLOAT_EQ(root.x, 4.0f);
    EXPECT_FLOAT_EQ(root.z, -4.0f);
    // A block without translation for joint 0 gives no root motion.
    VxAnimSample(&pose, la.anim, 1.0f, 0, 0.5f, 0, &skel, &root);
    EXPECT_EQ(root.x, 0.0f);
    EXPECT_EQ(root.z, 0.0f);
    VxAnimWorkFree(&pose);
}

namespace {

// A three-joint chain whose joints each carry translation, rotation and
// scale as plain values that change with the key.
struct ChainBlock {
    aw::Block spec;
    // Copies of the values written into spec, from which Reference computes. Code that changes a
    // component in spec must change it here too, or the reference describes another block.
    f32 t[3][3], r[3][4], s[3][3];
    // Joint 0 has all three parts; the arguments choose the parts of joints 1 and 2. Values are
    // filled in whatever the mask says, and the mask decides which of them count.
    ChainBlock(u8 mask1, u8 mask2) {
        spec.keyCount = 1;
        spec.frameCount = 1;
        spec.flags = VX_ANIM_FLAG_QUAT | VX_ANIM_FLAG_QUAT_W;
        u8 masks[3] = {VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE, mask1, mask2};
        // The fixed seed gives two ChainBlocks the same values, whatever their masks. The blend
        // test builds on this to keep its two blocks close together.
        std::mt19937 rng(3);
        std::uniform_real_distribution<f32> u(-1.0f, 1.0f);
        for (int i = 0; i < 3; ++i) {
            aw::Joint j;
            j.mask = masks[i];
            // Adding 2 keeps w between 1 and 3 before normalising, so the length cannot be zero
            // and w stays positive.
            Q q = Normalised({u(rng), u(rng), u(rng), u(rng) + 2.0});
            const f32 qv[4] = {(f32)q.x, (f32)q.y, (f32)q.z, (f32)q.w};
            for (int c = 0; c < 3; ++c) {
                t[i][c] = u(rng) * 3;
                // Scales lie between 0.5 and 1.5, so no axis collapses or flips.
                s[i][c] = 1.0f + u(rng) * 0.5f;
                j.t[c] = Plain(t[i][c]);
                j.s[c] = Plain(s[i][c]);
            }
            for (int c = 0; c < 4; ++c) {
                r[i][c] = qv[c];
                j.r[c] = Plain(qv[c]);
            }
            spec.joints.push_back(j);
        }
    }
    // The joint matrices the quaternion route gives, composed plainly.
    std::vector<M4> Reference(const u8* parents) const {
        // Works through the joints in order, so a parent's number must be lower than its child's:
        // out[p] and world[p] are read while the child is built. Rotations accumulate in world
        // without scale.
        std::vector<M4> out(3);
        std::vector<Q> world(3);
        for (int i = 0; i < 3; ++i) {
            u8 m = spec.joints[i].mask;
            Q q = (m & VX_ANIM_HAS_ROTATION) ? Normalised({r[i][0], r[i][1], r[i][2], r[i][3]}) : Q{0, 0, 0, 1};
            int p = parents[i] == 255 ? -1 : parents[i];
            if (p >= 0) q = Mul(world[p], q);
            world[i] = q;
            M4 M = FromQuat(q);
            // A joint's own scale multiplies the rows of its matrix, and the parent's scale does
            // not enter them. It does reach the child's position, because the translation below
            // goes through the parent's scaled matrix.
            if (m & VX_ANIM_HAS_SCALE)
                for (int row = 0; row < 3; ++row)
                    for (int c = 0; c < 3; ++c) M.m[4 * row + c] *= s[i][row];
            double tv[3] = {0, 0, 0};
            if (m & VX_ANIM_HAS_TRANSLATION) {
                for (int c = 0; c < 3; ++c) tv[c] = t[i][c];
                if (p >= 0) {
                    // The results go to a second array because each output component needs the
                    // three original inputs.
                    double o[3];
                    for (int c = 0; c < 3; ++c)
                        o[c] = tv[0] * out[p].m[c] + tv[1] * out[p].m[4 + c] + tv[2] * out[p].m[8 + c] + out[p].m[12 + c];
                    for (int c = 0; c < 3; ++c) tv[c] = o[c];
                }
            } else if (p >= 0) {
                // Without a translation of its own the joint sits at its parent's origin.
                for (int c = 0; c < 3; ++c) tv[c] = out[p].m[12 + c];
            }
            for (int c = 0; c < 3; ++c) M.m[12 + c] = tv[c];
            out[i] = M;
        }
        // Mirroring waits until the whole chain is composed, since children read their parent's
        // matrix in its unmirrored form.
        for (M4& m : out) Mirror(&m);
        return out;
    }
};

// The callbacks in the next test are lambdas without captures, so they record their calls in these
// globals. Clear them before a pass whose calls are counted.
std::vector<VxVec> g_passRoots;
std::vector<std::pair<uintptr_t, f32>> g_hookCalls;

}  // namespace

TEST(AnimPose, QuaternionRouteComposesJointsAsTheReference) {
    const u8 parents[3] = {255, 0, 1};
    // Joint 1 without translation takes its parent's; joint 2 without scale.
    ChainBlock chain(VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE, VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION);
    LoadedAnim block(aw::WriteBlock(chain.spec));
    ASSERT_NE(block.anim, nullptr);
    std::vector<VxSkelJoint> joints;
    VxSkeleton skel = Chain(joints, {parents[0], parents[1], parents[2]});
    // Indexed by joint number, giving the joint's place in the skeleton: number 0 is joint 2,
    // number 2 is joint 0, number 3 is joint 1, and 255 means no joint.
    const u8 map[4] = {2, 255, 0, 1};
    skel.jointMap = map;
    skel.mapLength = 4;
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    VxAnimSample(&pose, block.anim, 1.0f, 1, 0.0f, 0, &skel, nullptr);
    VuMtx out[4];
    g_passRoots.clear();
    g_hookCalls.clear();
    // Joint numbers 0, 1 and 3 map to joints 2, none and 1.
    static const uintptr_t values[] = {0x51, 0x52, 0x53, 0};
    // Number 1 maps to 255, so its value 0x52 reaches no joint. The hook runs in skeleton order
    // and not in list order, which puts 0x53 ahead of 0x51.
    static const s32 numbers[] = {0, 1, 3, 0};
    // The hook may be given no quaternion, so 9 stands in for w then. The checks below look at the
    // value and the number of calls.
    VxAnimSetWorkBuffers([](VuMtx* m, uintptr_t v, const VxQuat* q) { g_hookCalls.push_back({v, m->m[12] + (q ? q->w : 9)}); },
                         values, numbers);
    // The two distinct pointers show the order in which the callback gets them: the last argument
    // arrives as its second parameter, the one before it as its fifth.
    VxAnimPoseToMatrices(&pose, &skel, out, block.anim,
                         [](VuMtx*, void* a2, const VxVec* root, const VxVec*, void* a1, int zero) {
                             EXPECT_EQ(a1, (void*)0x1);
                             EXPECT_EQ(a2, (void*)0x2);
                             EXPECT_EQ(zero, 0);
                             g_passRoots.push_back(*root);
                         },
                         (void*)0x1, (void*)0x2);
    std::vector<M4> want = chain.Reference(parents);
    for (int i = 0; i < 3; ++i) ExpectMatrix(out[i], want[i], 2e-4, "joint " + std::to_string(i));
    ASSERT_EQ(g_passRoots.size(), 1u);
    // The callback ran once for the pass, and its root carries joint 0's translation with z
    // negated.
    EXPECT_NEAR(g_passRoots[0].z, -chain.t[0][2], 1e-5);
    ASSERT_EQ(g_hookCalls.size(), 2u);  // joint 1 (number 3) then joint 2 (number 0)
    EXPECT_EQ(g_hookCalls[0].first, 0x53u);
    EXPECT_EQ(g_hookCalls[1].first, 0x51u);
    // The settings last one pass.
    VxAnimPoseToMatrices(&pose, &skel, out, block.anim, nullptr, nullptr, nullptr);
    EXPECT_EQ(g_hookCalls.size(), 2u);
    // A skeleton longer than the block gets the identity past the block.
    std::vector<VxSkelJoint> four;
    VxSkeleton longer = Chain(four, {255, 0, 1, 2});
    VxAnimPoseToMatrices(&pose, &longer, out, block.anim, nullptr, nullptr, nullptr);
    // Joint 3 has joint 2 as its parent, yet its matrix is exactly the identity and not the
    // parent's, hence the tolerance of 0.
    ExpectMatrix(out[3], Identity(), 0, "past the block");
    VxAnimWorkFree(&pose);
}

TEST(AnimPose, BlendOfTwoBlocksMatchesTheReferenceBlend) {
    // Two single-key blocks; B blended in with weight 0.4 over A.
    ChainBlock a(VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION, VX_ANIM_HAS_ROTATION);
    ChainBlock b(VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION, VX_ANIM_HAS_ROTATION);
    // Keep B's rotations near A's so the fast blend is the normalised linear one.
    for (int i = 0; i < 3; ++i) {
        Q qa = {a.r[i][0], a.r[i][1], a.r[i][2], a.r[i][3]};
        // Small offsets keep the dot product of the two rotations positive, so no sign flip enters
        // the comparison.
        Q qb = Normalised({qa.x + 0.05, qa.y - 0.04, qa.z + 0.02, qa.w});
        const f32 v[4] = {(f32)qb.x, (f32)qb.y, (f32)qb.z, (f32)qb.w};
        for (int c = 0; c < 4; ++c) {
            // Both the stored copy and the block specification change, and this must happen before
            // WriteBlock below.
            b.r[i][c] = v[c];
            b.spec.joints[i].r[c] = Plain(v[c]);
        }
        for (int c = 0; c < 3; ++c) {
            // Moving B by exactly 1 makes the expected blend easy to read: with weight 0.4 the
            // pose must lie 0.4 beyond A.
            b.t[i][c] = a.t[i][c] + 1.0f;
            b.spec.joints[i].t[c] = Plain(b.t[i][c]);
        }
    }
    LoadedAnim la(aw::WriteBlock(a.spec)), lb(aw::WriteBlock(b.spec));
    std::vector<VxSkelJoint> joints;
    VxSkeleton skel = Chain(joints, {255, 0, 1});
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    VxVec rootA, rootB;
    VxAnimSample(&pose, la.anim, 1.0f, 1, 0.0f, 0, &skel, &rootA);
    VxAnimSample(&pose, lb.anim, 1.0f, 0, 0.4f, 0, &skel, &rootB);
    EXPECT_NEAR(rootA.x, a.t[0][0], 1e-5);
    // rootB is B's own translation and not the blend, although the pose holds the mix at this
    // point.
    EXPECT_NEAR(rootB.z, -b.t[0][2], 1e-5);
    for (int i = 0; i < 3; ++i) {
        const VxAnimJoint& j = pose.joints.Get()[i];
        Q qa = Normalised({a.r[i][0], a.r[i][1], a.r[i][2], a.r[i][3]});
        Q qb = Normalised({b.r[i][0], b.r[i][1], b.r[i][2], b.r[i][3]});
        Q want = Nlerp(qa, qb, 0.4);
        EXPECT_NEAR(j.r.x, want.x, 1e-4);
        EXPECT_NEAR(j.r.w, want.w, 1e-4);
        // Joint 2 has no translation in either block, so the values stored for it must be ignored
        // and the pose must hold exactly 0.
        if (a.spec.joints[i].mask & VX_ANIM_HAS_TRANSLATION) EXPECT_NEAR(j.t.y, a.t[i][1] + 0.4, 1e-4);
        else EXPECT_EQ(j.t.y, 0.0f);
    }
    VxAnimWorkFree(&pose);
}

TEST(AnimPose, SubtreeSamplingTouchesOnlyTheSubtree) {
    // 0 root; 1 and 4 children of 0; 2, 3 under 1.
    std::vector<VxSkelJoint> joints;
    VxSkeleton skel = Chain(joints, {255, 0, 1, 1, 0});
    // The result is the last joint of the subtree, inclusive, which works because a subtree's
    // joints are numbered in one run. Joint 1 covers 1 to 3, and a joint without children returns
    // itself.
    EXPECT_EQ(VxAnimSubtreeEnd(&skel, 1), 3);
    EXPECT_EQ(VxAnimSubtreeEnd(&skel, 2), 2);
    EXPECT_EQ(VxAnimSubtreeEnd(&skel, 4), 4);
    aw::Block spec;
    for (int i = 0; i < 5; ++i) {
        aw::Joint j;
        j.mask = VX_ANIM_HAS_TRANSLATION;
        for (int c = 0; c < 3; ++c) j.t[c] = Plain((f32)(i + 1));
        spec.joints.push_back(j);
    }
    LoadedAnim block(aw::WriteBlock(spec));
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    // The marker -1 cannot come from the block, whose translations are 1 to 5, so untouched joints
    // can be told from sampled ones.
    for (int i = 0; i < 5; ++i) pose.joints.Get()[i].t.x = -1.0f;
    VxAnimSample(&pose, block.anim, 1.0f, 1, 0.0f, 1, &skel, nullptr);
    const f32 want[5] = {-1, 2, 3, 4, -1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pose.joints.Get()[i].t.x, want[i]) << i;
    // The joint count is that of the whole block even when just three joints were sampled.
    EXPECT_EQ(pose.jointCount, 5u);
    VxAnimWorkFree(&pose);
}

TEST(AnimPose, EulerRouteComposesWithAccumulatedScale) {
    // A pose in Euler form (angles in turn units) on a two-joint chain.
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    // The pose is filled by hand, so form, count and masks must be set here as well; no sampler
    // runs first.
    pose.quatForm = 0;
    pose.jointCount = 2;
    VxAnimJoint* j = pose.joints;
    // Rotations in this form are angles with 65536 units to a full turn: 4096 is pi / 8 and 8192
    // is pi / 4, the angles used for the expected matrices.
    j[0] = {{1, 2, 3, 0}, {4096, 0, 0, 0}, {2, 2, 2, 0}};
    j[1] = {{0, 1, 0, 0}, {0, 8192, 0, 0}, {1, 1, 1, 0}};
    pose.masks.Get()[0] = VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE;
    pose.masks.Get()[1] = VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION | VX_ANIM_KEEP_PARENT_SCALE_OFF;
    std::vector<VxSkelJoint> joints;
    VxSkeleton skel = Chain(joints, {255, 0});
    VuMtx out[2];
    VxAnimPoseToMatrices(&pose, &skel, out, nullptr, nullptr, nullptr, nullptr);
    // Expected rotations for vectors multiplied from the left: the rows are the turned axes, and
    // the translation sits in elements 12 to 14.
    auto rx = [](double a) { M4 m = Identity(); m.m[5] = std::cos(a), m.m[6] = std::sin(a), m.m[9] = -std::sin(a), m.m[10] = std::cos(a); return m; };
    auto ry = [](double a) { M4 m = Identity(); m.m[0] = std::cos(a), m.m[2] = -std::sin(a), m.m[8] = std::sin(a), m.m[10] = std::cos(a); return m; };
    M4 m0 = rx(M_PI / 8);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m0.m[4 * r + c] *= 2;
    m0.m[12] = 1, m0.m[13] = 2, m0.m[14] = 3;
    Mirror(&m0);
    M4 m1 = ry(M_PI / 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m1.m[4 * r + c] *= 0.5;  // the parent's scale undone
    // Undoing the parent's scale affects the child's axes alone. Its offset of 1 still goes
    // through the parent's matrix and ends up doubled.
    m1.m[13] = 1;
    Mirror(&m1);
    ExpectMatrix(out[0], m0, 1e-3, "root");
    // With row vectors the child's matrix comes first. Both factors are already mirrored, so the
    // product needs no further mirroring.
    ExpectMatrix(out[1], Mul(m1, m0), 1e-3, "child");
    VxAnimWorkFree(&pose);
}

// ---------------------------------------------------------------- relocation

TEST(AnimFixup, ChainsAndFixUpTablesRelocateToTheSameSamples) {
    // Writes the same data as a chain of 'ANI4' blocks and as a single 'ANI5' block, and expects
    // equal samples. The second block of the chain differs in x, which shows that the chain was
    // followed and not read twice from the first.
    aw::Block spec;
    spec.keyCount = 3;
    spec.frameCount = 3;
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    std::mt19937 rng(5);
    for (int c = 0; c < 3; ++c) j.t[c] = Random(9, 3, rng, 0.01f, 0.0f);
    spec.joints = {j};
    aw::Block second = spec;
    second.joints[0].t[0] = Plain(42.0f);
    LowBytes chain(aw::WriteChain({spec, second}));
    void* at = chain.data();
    void* first = VxAnimFromMemory(chain.size(), &at);
    ASSERT_EQ(first, chain.data());
    const VxAnimBlock* b0 = static_cast<const VxAnimBlock*>(first);
    // chainDistance is counted in bytes from one header to the next, so the step is made on the
    // byte pointer.
    const VxAnimBlock* b1 = reinterpret_cast<const VxAnimBlock*>(chain.data() + b0->chainDistance);
    // After relocation the table words of the second block are addresses: its codes lie behind its
    // own header and its rows before the end of the image.
    EXPECT_GT((uintptr_t)b1->codes.Get(), (uintptr_t)b1);
    EXPECT_LT((uintptr_t)b1->rows.Get(), (uintptr_t)chain.data() + chain.size());
    // The size given is what remains of the image from this block onward, not the whole image.
    EXPECT_EQ(VxAnimCheckRelocated(b1, chain.size() - b0->chainDistance), 1);
    spec.tag = VX_ANIM_TAG_ANI5;
    LoadedAnim ani5(aw::WriteBlock(spec));
    // An 'ANI5' image opens with one word before the header, so the block starts 4 bytes in, while
    // the 'ANI4' chain starts at its first byte.
    ASSERT_EQ(ani5.anim, ani5.bytes.data() + 4);
    VxAnimPose p4, p5;
    VxAnimWorkAlloc(&p4);
    VxAnimWorkAlloc(&p5);
    for (f32 t0 : {0.0f, 0.7f, 2.0f}) {
        VxAnimSamplePose(first, t0, &p4, 1, 0);
        VxAnimSamplePose(ani5.anim, t0, &p5, 1, 0);
        // Exact equality is meant: the same stored numbers go through the same arithmetic,
        // whatever the layout.
        EXPECT_EQ(p4.joints.Get()[0].t.x, p5.joints.Get()[0].t.x);
        EXPECT_EQ(p4.joints.Get()[0].t.z, p5.joints.Get()[0].t.z);
        // Reuses p4, so it has to follow the two comparisons above.
        VxAnimSamplePose(b1, t0, &p4, 1, 0);
        EXPECT_FLOAT_EQ(p4.joints.Get()[0].t.x, 42.0f);
    }
    VxAnimWorkFree(&p5);
    VxAnimWorkFree(&p4);
}

namespace {

// A valid block for the refusal test to damage. It mixes codes 6 and 7 with constants, so that
// rows, codes and constant table are all in use, and its 9 keys need rows beyond the first group.
aw::Block RefusalSpec() {
    aw::Block spec;
    spec.keyCount = 9;
    spec.frameCount = 9;
    spec.constants = {1, 2};
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION | VX_ANIM_HAS_ROTATION;
    std::mt19937 rng(9);
    for (int c = 0; c < 3; ++c) j.t[c] = Random(6, 9, rng, 1.0f, 0.0f);
    j.r[0] = aw::Constant(1);
    j.r[1] = Random(7, 9, rng, 1.0f, 0.0f);
    j.r[2] = aw::Constant(0);
    spec.joints = {j};
    return spec;
}

// memcpy reads and writes words at any alignment, which a cast pointer would not allow. The caller
// must keep at + 4 within the vector.
void Put32(std::vector<u8>& b, size_t at, u32 v) { std::memcpy(&b[at], &v, 4); }
u32 Get32(const std::vector<u8>& b, size_t at) {
    u32 v;
    std::memcpy(&v, &b[at], 4);
    return v;
}

}  // namespace

// Each case damages one thing in a copy of a valid image and names the warning it must cause. The
// loader must return null, give that warning once and leave the bytes as they were, which requires
// checking the image before relocating anything in it.
TEST(AnimFixup, BadBlocksAreRefusedWholeAndLeftUntouched) {
    const std::vector<u8> ani4 = aw::WriteBlock(RefusalSpec());
    aw::Block five = RefusalSpec();
    five.tag = VX_ANIM_TAG_ANI5;
    const std::vector<u8> ani5 = aw::WriteBlock(five);
    // In an 'ANI4' image the words are still offsets from the start of the block: the key rows at
    // 0x30, and the 16-bit row stride at 0x08, low byte first.
    const u32 rows4 = Get32(ani4, 0x30), stride = ani4[0x08] | (ani4[0x09] << 8);
    // The first word of an 'ANI5' image is the offset of its fix-up table, which starts with the
    // number of entries.
    const u32 table5 = Get32(ani5, 0);
    struct Case {
        const char* name;  // also the reason the warning must give
        std::vector<u8> bytes;
        u32 cut;           // bytes left out of the size given
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, std::vector<u8> b, u32 cut = 0) { cases.push_back({name, std::move(b), cut}); };
    {
        // Rows end one byte short of row g + 2 of the last key group.
        std::vector<u8> b = ani4;
        // The last of 9 keys is in group 8 / 4 = 2, so the rows are needed up to row 4, which
        // begins 4 strides after the first.
        b.resize(rows4 + 4 * stride + 11);
        add("key rows outside the image", b);
    }
    { std::vector<u8> b = ani4; Put32(b, 0x2C, (u32)b.size() + 8); add("pointer word outside the image", b); }
    { std::vector<u8> b = ani4; b[0x04] = 0xFF; b[0x05] = 0xFF; add("joint masks outside the image", b); }
    { std::vector<u8> b = ani4; b[0x08] = 0xFF; b[0x09] = 0x7F; add("key rows outside the image", b); }
    { std::vector<u8> b = ani4; b[0x06] = 0; b[0x07] = 0; add("no keys", b); }
    {
        std::vector<u8> b = ani4;
        u32 codes = Get32(b, 0x2C);
        // The three translation codes take bytes 0 to 5, so this is the first rotation code, a
        // constant. 0x7FFF less 16 asks for entry 32751 of a table of two.
        b[codes + 6] = 0xFF, b[codes + 7] = 0x7F;  // a constant far past the table
        add("constant table outside the image", b);
    }
    { std::vector<u8> b = ani4; b[0x14] = 0x20; add("chained headers overlap", b); }
    { std::vector<u8> b = ani4; b[0x14] = 0xF0; b[0x15] = 0x7F; add("chain leaves the image", b); }
    {
        // The first block's key rows run over the second block's header.
        aw::Block s = RefusalSpec();
        std::vector<u8> b = aw::WriteChain({s, s});
        u32 d = b[0x14] | (b[0x15] << 8);
        // The rows now begin 8 bytes before the second header and continue into it. They stay
        // inside the image, so a check against the image's end alone would accept them.
        Put32(b, 0x30, d - 8);
        add("a table covers a chained header", b);
    }
    { std::vector<u8> b = ani4; Put32(b, 0, VX_ANIM_TAG_ANI3); add("'ANI3' layout unknown", b); }
    {
        std::vector<u8> b = ani5;
        Put32(b, table5, Get32(b, table5) - 1);  // the last pointer word left out
        add("a pointer word missing from the fix-up table", b);
    }
    {
        // One more slot, inside the codes.
        std::vector<u8> b = ani5;
        u32 codesField = 4 + 0x2C;
        // In an 'ANI5' image a pointer word counts from its own position, not from the start of
        // the block, so the field's offset is added.
        u32 codes = codesField + Get32(b, codesField);
        u32 count = Get32(b, table5);
        // Entries are 4 bytes each and follow the count word, so a new one goes at table + 4 + 4 *
        // count.
        size_t entry = table5 + 4 + 4 * count;
        b.resize(entry + 4);
        Put32(b, table5, count + 1);
        // An entry holds the distance from itself to the slot. The subtraction is signed, so a
        // slot that lies before the entry gives a negative distance in 32 bits.
        Put32(b, entry, (u32)((s64)codes - (s64)entry));
        add("a fix-up slot lies inside a table", b);
    }
    { std::vector<u8> b = ani5; Put32(b, 0, (u32)b.size()); add("fix-up table outside the image", b); }
    { std::vector<u8> b = ani5; Put32(b, 4 + 0x34, 0x7FFF0000u); add("pointer word outside the image", b); }
    // Here the bytes are intact and just the size passed to the loader is 16 short: the loader
    // must go by the size it is given.
    add("key rows outside the image", ani4, 16);
    for (const Case& c : cases) {
        // Capturing starts before the load and ends after the count, so each case sees its own
        // warnings and not those of the case before.
        CaptureReports();
        LowBytes bytes(c.bytes);
        void* at = bytes.data();
        EXPECT_EQ(VxAnimFromMemory(bytes.size() - c.cut, &at), nullptr) << c.name;
        EXPECT_EQ(bytes.Copy(), c.bytes) << c.name << ": bytes changed";
        EXPECT_EQ(ReportsWith(c.name), 1) << c.name;
        ReleaseReports();
    }
    // The unchanged blocks load.
    LowBytes good4(ani4), good5(ani5);
    void* a4 = good4.data();
    void* a5 = good5.data();
    EXPECT_NE(VxAnimFromMemory(good4.size(), &a4), nullptr);
    EXPECT_NE(VxAnimFromMemory(good5.size(), &a5), nullptr);
}

// ---------------------------------------------------------------- channel sets

TEST(AnimChannels, ChannelSetsSkipEarlierObjectsAndHonourListsHoldsAndHeldKeys) {
    // Two objects with three channels each, with a different code in nearly every place, so
    // reading object 1 correctly depends on stepping over the differently packed channels of
    // object 0.
    std::mt19937 rng(21);
    aw::Block spec;
    spec.keyCount = 6;
    spec.frameCount = 11;
    spec.channelsPerObject = 3;
    spec.constants = {100, 200, 0xFFF6 /* -10 */, 7};
    spec.constScale = 0.5f;
    // Constants are looked up from entry 1 onward: constant 0 is 200, giving 200 * 0.5 = 100, and
    // constant 2 is 7, giving 3.5.
    spec.constantBase = 1;
    spec.heldKey = 2;
    aw::Component idx;
    // The stored bytes are indexes into the constant table. They count from the table's start,
    // without the base, and the entries are used without constScale.
    idx.code = VX_ANIM_CODE_INDEX8;
    idx.fractions = {0, 1, 2, 3, 0, 1, 2, 3};
    aw::Component hold = Random(9, 6, rng, 0.25f, 1.0f);
    // Flag 1 holds a key's value until the next key instead of interpolating.
    hold.channelFlags = 1;
    spec.channels = {Random(6, 6, rng, 1.0f, 0.0f), idx, aw::Constant(0),
                     hold, Random(7, 6, rng, 0.001f, 0.0f), aw::Constant(2)};
    spec.objectMasks = {0, 0};
    LoadedAnim block(aw::WriteBlock(spec));
    ASSERT_NE(block.anim, nullptr);
    // Six keys over eleven frames put a key on every second frame, so time 5 lies half-way between
    // keys 2 and 3.
    const f32 t0 = 5.0f;  // p = 2.5
    f32 out[3] = {-7, -7, -7};
    VxAnimSampleChannels(block.anim, t0, out, 1, nullptr);
    EXPECT_NEAR(out[0], RefKey(hold, 2) * 0.25 + 1.0, 1e-5);  // held: no interpolation
    EXPECT_NEAR(out[1], (RefKey(spec.channels[4], 2) + RefKey(spec.channels[4], 3)) / 2 * 0.001, 1e-4);
    EXPECT_FLOAT_EQ(out[2], 7 * 0.5f);  // constant 2 after base 1
    f32 first[3] = {-7, -7, -7};
    VxAnimSampleChannels(block.anim, t0, first, 0, nullptr);
    // The entry 0xFFF6 is read as signed, -10, so the mix of entries 2 and 3 is -1.5.
    EXPECT_NEAR(first[1], (-10.0 + 7.0) / 2, 1e-5);  // byte indexes 2 and 3 into the constants
    EXPECT_FLOAT_EQ(first[2], 100.0f);
    // Only the listed channel.
    const s32 list[] = {1, 99};
    f32 some[3] = {-7, -7, -7};
    VxAnimSampleChannels(block.anim, t0, some, 0, list);
    EXPECT_EQ(some[0], -7.0f);
    EXPECT_EQ(some[1], first[1]);
    EXPECT_EQ(some[2], -7.0f);
    // The held-key switch: key count + 2 - 4 = key 4, whatever the time.
    u8 was = VxAnimSetHeldKeyMode(1);
    VxAnimSampleChannels(block.anim, 0.0f, out, 1, nullptr);
    EXPECT_NEAR(out[0], RefKey(hold, 4) * 0.25 + 1.0, 1e-5);
    VxAnimSetHeldKeyMode(was);
}

// A channel set's codes follow its channels: an object's mask byte says only
// whether its matrix turns and scales, however few channels it has. The
// codes and flags must still lie inside the image.
TEST(AnimChannels, MasksOfAChannelSetNameNoComponents) {
    aw::Block objects;
    objects.channelsPerObject = 3;
    objects.constants = {5, 6, 7};
    objects.channels = {aw::Constant(0), aw::Constant(1), aw::Constant(2)};
    // The mask names rotation and scale, yet the object has just three channels. A loader that
    // counted components from the mask would look for codes that do not exist.
    objects.objectMasks = {VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE};
    const std::vector<u8> image = aw::WriteBlock(objects);
    LoadedAnim block(image);
    ASSERT_NE(block.anim, nullptr);
    f32 out[3] = {-1, -1, -1};
    VxAnimSampleChannels(block.anim, 0.0f, out, 0, nullptr);
    EXPECT_EQ(out[0], 5.0f);
    EXPECT_EQ(out[2], 7.0f);
    // The joint samplers leave a channel set alone.
    VxAnimPose pose;
    VxAnimWorkAlloc(&pose);
    // The marker shows that neither sampling nor blending writes to the pose when given a channel
    // set.
    pose.joints.Get()[0].t.x = 42.0f;
    VxAnimSamplePose(block.anim, 0.0f, &pose, 1, 0);
    VxAnimBlendPose(block.anim, 0.0f, &pose, 0.5f, 1, 0, nullptr);
    EXPECT_EQ(pose.joints.Get()[0].t.x, 42.0f);
    VxAnimWorkFree(&pose);
    // Codes cut short by the image's end are refused.
    std::vector<u8> cut = image;
    // Moves the codes to 8 bytes before the end of the image, too little room for the codes and
    // flags of three channels.
    Put32(cut, 0x2C, (u32)cut.size() - 8);
    CaptureReports();
    LoadedAnim refused(cut);
    EXPECT_EQ(refused.anim, nullptr);
    EXPECT_EQ(ReportsWith("channel codes outside the image"), 1);
    ReleaseReports();
}

// An object's nine channels are translation, three angles and three scales, in that order. The
// expected matrix is built from the same numbers and compared after mirroring.
TEST(AnimChannels, ObjectMatrixBuildsRotationScaleAndTranslation) {
    aw::Block spec;
    spec.channelsPerObject = 9;
    const f32 v[9] = {1, 2, 3, 0.5f, 0, 0, 2, 3, 4};
    for (f32 x : v) spec.channels.push_back(Plain(x));
    spec.objectMasks = {VX_ANIM_HAS_ROTATION | VX_ANIM_HAS_SCALE};
    LoadedAnim block(aw::WriteBlock(spec));
    ASSERT_NE(block.anim, nullptr);
    VuMtx m;
    VxAnimObjectMatrix(block.anim, 0, 1.0f, &m);
    // The same conversion the Euler reference uses; the result goes straight to cos and sin.
    double a = TurnUnits(0.5);
    M4 want = Identity();
    want.m[5] = std::cos(a), want.m[6] = std::sin(a), want.m[9] = -std::sin(a), want.m[10] = std::cos(a);
    // Scale applies to the rows, one factor for each axis. The translation is set afterwards so
    // that it stays unscaled.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) want.m[4 * r + c] *= v[6 + r];
    want.m[12] = 1, want.m[13] = 2, want.m[14] = 3;
    Mirror(&want);
    ExpectMatrix(m, want, 1e-3, "object");
    // The returned array holds the object's channels in the same order, so entry 8 is the z scale,
    // 4.
    f32* shared = VxAnimSampleShared(block.anim, 0, 1.0f, nullptr);
    ASSERT_NE(shared, nullptr);
    EXPECT_FLOAT_EQ(shared[8], 4.0f);
}
