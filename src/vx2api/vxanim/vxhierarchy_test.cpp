// Hierarchies posed from rest matrices, override channels and older-form
// animations; value records; event tracks and the scene animation player.
#include <cmath>
#include <map>

#include "vx2api/vxanim/animwriter.h"
#include "vx2api/vxanim/vxanim_testkit.h"
#include "vx2api/vxanim/vxeventtrack.h"
#include "vx2api/vxanim/vxhierarchy.h"

using namespace animtest;
namespace aw = animwriter;

namespace {

// Matrices here act on row vectors: the first three rows hold the turned axes and elements 12 to
// 14 the translation. A positive angle about X takes Y to (0, cos, sin).
M4 Rx(double a) {
    M4 m = Identity();
    m.m[5] = std::cos(a), m.m[6] = std::sin(a), m.m[9] = -std::sin(a), m.m[10] = std::cos(a);
    return m;
}
// With the same row layout the signs sit the other way round from Rx: X goes to (cos, 0, -sin) and
// Z to (sin, 0, cos).
M4 Ry(double a) {
    M4 m = Identity();
    m.m[0] = std::cos(a), m.m[2] = -std::sin(a), m.m[8] = std::sin(a), m.m[10] = std::cos(a);
    return m;
}
M4 Translation(double x, double y, double z) {
    M4 m = Identity();
    m.m[12] = x, m.m[13] = y, m.m[14] = z;
    return m;
}
VuMtx To(const M4& m) {
    VuMtx v;
    for (int i = 0; i < 16; ++i) v.m[i] = (f32)m.m[i];
    return v;
}

}  // namespace

// Both channels leave flags at 0, and the expected result still has the rotation and the
// translation of the first one, so the rest-pose route must not wait for VX_HCHAN_ROTATE or
// VX_HCHAN_TRANSLATE.
TEST(Hierarchy, RestPoseWithAnOverrideChannel) {
    std::vector<VxSkelJoint> joints(3);
    std::vector<VuMtx> rest = {To(Translation(0, 1, 0)), To(Translation(0, 2, 0)), To(Translation(1, 0, 0))};
    // The joints form a chain 0, 1, 2. Parent 255 marks the root, and a parent comes before its
    // child, as a single pass over the joints needs.
    for (int i = 0; i < 3; ++i) {
        joints[i].matrix = rest[i];
        joints[i].parent = i == 0 ? 255 : (u8)(i - 1);
    }
    // The map is indexed by a channel's joint identifier and gives the skeleton joint: 7 leads to
    // joint 1, while 3 leads to 255, which means no joint.
    const u8 map[8] = {0, 255, 255, 255, 255, 255, 255, 1};
    VxSkeleton skel = {3, joints.data(), rest.data(), map, 8};
    VxHierarchyChannel ch[2] = {};
    ch[0].joint = 7;  // joint 1
    ch[0].rotation[0] = 0.5f;
    ch[0].translation[2] = 4.0f;
    ch[1].joint = 3;  // maps to nothing: ignored
    ch[1].rotation[1] = 1.0f;
    VuMtx out[3];
    VxHierarchyPose(&skel, 2, ch, out);
    M4 j0 = Translation(0, 1, 0);
    // With row vectors the leftmost factor acts first: the override, then the joint's rest matrix,
    // then the parent. Joint 1 thus lands at (0, 2 + 1, 4) = (0, 3, 4), and the child, whose
    // offset lies along the turning axis, at (1, 3, 4).
    M4 r = Rx(TurnUnits(0.5));
    r.m[14] = 4.0;
    M4 j1 = Mul(Mul(r, Translation(0, 2, 0)), j0);
    M4 j2 = Mul(Translation(1, 0, 0), j1);
    ExpectMatrix(out[0], j0, 1e-5, "root");
    ExpectMatrix(out[1], j1, 1e-3, "overridden");
    ExpectMatrix(out[2], j2, 1e-3, "child");
}

TEST(Hierarchy, OverrideAnglesClampToTheirLimits) {
    aw::CurveAnim spec;
    spec.frameCount = 10.0f;
    spec.objectCount = 1;
    spec.channelsPerObject = 9;
    spec.channels.resize(9);
    // Object flags of 0 ask for neither the object's own rotation nor its scale, so the turn in
    // the result comes from the override alone.
    spec.objectFlags = {0};
    LoadedAnim a(aw::WriteCurveImage(spec, 0x3000));
    ASSERT_NE(a.anim, nullptr);
    VxHierarchyChannel o = {};
    o.flags = VX_HCHAN_ROTATE | VX_HCHAN_CLAMP_X;
    // The limits are in units of 65536 to a full turn. One radian is 65536 / 6.2832 = 10430, above
    // the maximum of 4096, so the clamped angle is 4096 / 65536 of a turn, or 22.5 degrees.
    o.rotation[0] = 1.0f;  // 10430 turn units
    o.maxAngle[0] = 4096;
    o.minAngle[0] = -4096;
    VxAnimSeekRec seek;
    VxAnimSeek(a.anim, 2.0f, &seek);
    VuMtx m;
    VxObjectChannelsToMatrix(&m, static_cast<const VxAnimCurveHeader*>(a.anim), 0, &seek, nullptr, &o, nullptr,
                             nullptr, nullptr);
    M4 want = Rx(4096 * 2 * M_PI / 65536);
    Mirror(&want);
    ExpectMatrix(m, want, 1e-4, "clamped");
    // The limits stay filled in, which shows that they count for nothing unless the clamp flag is
    // set.
    o.flags = VX_HCHAN_ROTATE;  // no clamp: the whole radian
    VxObjectChannelsToMatrix(&m, static_cast<const VxAnimCurveHeader*>(a.anim), 0, &seek, nullptr, &o, nullptr,
                             nullptr, nullptr);
    want = Rx(TurnUnits(1.0));
    Mirror(&want);
    ExpectMatrix(m, want, 1e-3, "free");
}

TEST(Hierarchy, OlderFormHierarchyComposesObjectsWithScaleAndPivot) {
    aw::CurveAnim spec;
    spec.frameCount = 10.0f;
    spec.objectCount = 2;
    spec.channelsPerObject = 9;
    // Channels lie object by object, so object 1 starts at channel 9. Within an object the order
    // is translation, rotation, scale, three channels each.
    spec.channels.resize(18);
    const f32 v0[9] = {1, 0, 0, 0.25f, 0, 0, 2, 2, 2};
    const f32 v1[9] = {0, 3, 0, 0, 0.5f, 0, 1, 1, 1};
    for (int c = 0; c < 9; ++c) spec.channels[c].constant = v0[c], spec.channels[9 + c].constant = v1[c];
    spec.objectFlags = {VX_HOBJ_ROTATION | VX_HOBJ_SCALE, VX_HOBJ_ROTATION | VX_HOBJ_NO_PARENT_SCALE};
    LoadedAnim a(aw::WriteCurveImage(spec, 0x3000));
    ASSERT_NE(a.anim, nullptr);
    // There is one joint more than the animation has objects, so that joint 2 takes the path that
    // gives the identity.
    std::vector<VxSkelJoint> joints(3);
    for (int i = 0; i < 3; ++i) {
        VxMtxSetIdentity(&joints[i].matrix);
        joints[i].parent = i == 0 ? 255 : 0;
    }
    joints[1].flags = VX_SKEL_HAS_PIVOT;
    joints[1].pivot[0] = 1.0f;
    VxSkeleton skel = {3, joints.data(), nullptr, nullptr, 0};
    VuMtx out[3];
    // The callback is a plain function pointer, so its lambda can't capture; a static vector is
    // reachable without that. It outlives the test body, hence the clear before use.
    static std::vector<VxVec> raws;
    raws.clear();
    VxSceneHierarchyUpdate(&skel, a.anim, 4.0f, 0, nullptr, out,
                           [](VuMtx*, void* arg, const VxVec* raw, const VxVec*, void*, int) {
                               EXPECT_EQ(arg, (void*)0x7);
                               raws.push_back(*raw);
                           },
                           (void*)0x7);
    // Object 0: rotation, scale 2, translation (1, 0, 0), mirrored.
    M4 m0 = Rx(TurnUnits(0.25));
    // Scaling touches the three axis rows and leaves the translation row alone, so the object
    // still sits at x = 1 and not at 2.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m0.m[4 * r + c] *= 2;
    m0.m[12] = 1;
    Mirror(&m0);
    // Object 1: rotation about Y, the parent's scale undone, translation
    // (0, 3, 0), the pivot (1, 0, 0) applied, mirrored, times the parent.
    M4 m1 = Ry(TurnUnits(0.5));
    // Object 0 has scale 2 and object 1 carries VX_HOBJ_NO_PARENT_SCALE, so its axes shrink by 1 /
    // 2. Multiplying by the parent afterwards brings them back to unit length.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m1.m[4 * r + c] *= 0.5;
    // The translation is assigned before the pivot is added on top of it. With the halved axes, x
    // becomes 0.5 * cos(0.5) - 1 = -0.561 and z becomes -0.5 * sin(0.5) = -0.240 before mirroring.
    m1.m[13] = 3;
    // pre-translate by the pivot along the joint's axes, then back in world
    m1.m[12] += 1 * m1.m[0] - 1, m1.m[13] += 1 * m1.m[1], m1.m[14] += 1 * m1.m[2];
    Mirror(&m1);
    ExpectMatrix(out[0], m0, 1e-3, "object 0");
    ExpectMatrix(out[1], Mul(m1, m0), 1e-3, "object 1");
    ExpectMatrix(out[2], Identity(), 0, "past the animation's objects");
    // The callback ran for the two joints that have an object and not for the third. It got the
    // translation as stored in the channels, before the parent is applied.
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[1].y, 3.0f);
}

// The same entry point takes the tagged form too. Both joints share one local translation, so the
// child's matrix shows whether the parent was multiplied in.
TEST(Hierarchy, TaggedHierarchyIsThePoseStep) {
    aw::Block spec;
    aw::Joint j;
    j.mask = VX_ANIM_HAS_TRANSLATION;
    for (int c = 0; c < 3; ++c) {
        j.t[c].code = 9;
        // The components come out as 1, 2 and 3. The expected root has z = -3, since the pose
        // flips the Z axis, and the child doubles it all to (2, 4, -6).
        j.t[c].scale = (f32)(c + 1);
        j.t[c].fractions = {1, 1, 1, 1};
    }
    spec.joints = {j, j};
    LoadedAnim a(aw::WriteBlock(spec));
    ASSERT_NE(a.anim, nullptr);
    std::vector<VxSkelJoint> joints(2);
    joints[0].parent = 255;
    joints[1].parent = 0;
    VxSkeleton skel = {2, joints.data(), nullptr, nullptr, 0};
    VuMtx out[2];
    VxSceneAnimUpdate(&skel, a.anim, 1.0f, 0, nullptr, out);
    M4 want0 = Translation(1, 2, -3);
    M4 want1 = Translation(2, 4, -6);
    ExpectMatrix(out[0], want0, 1e-5, "root");
    ExpectMatrix(out[1], want1, 1e-5, "child");
}

TEST(Hierarchy, BlendedObjectRecordsRunFromAToB) {
    aw::CurveAnim a, b;
    a.frameCount = b.frameCount = 5.0f;
    a.objectCount = 2, a.channelsPerObject = 2;
    b.objectCount = 1, b.channelsPerObject = 3;
    a.channels.resize(4);
    b.channels.resize(3);
    // With two channels per object, A holds 10 and 11 for object 0, then 12 and 13 for object 1. B
    // has the single object 20, 21, 22.
    for (int i = 0; i < 4; ++i) a.channels[i].constant = (f32)(10 + i);
    for (int i = 0; i < 3; ++i) b.channels[i].constant = (f32)(20 + i);
    LoadedAnim la(aw::WriteCurveImage(a, 0x5000)), lb(aw::WriteCurveImage(b, 0x6000));
    // The records live in frame memory, so the arena is emptied first and not again until the last
    // value has been read; a reset in between would pull the three results from under the checks.
    VxAnimFrameMemoryReset();
    const s32 list[3] = {0, 1, -1};
    VxAnimValues** at0 = VxAnimBlendObjects(3, list, la.anim, 1.0f, lb.anim, 1.0f, 0.0f);
    VxAnimValues** at1 = VxAnimBlendObjects(3, list, la.anim, 1.0f, lb.anim, 1.0f, 1.0f);
    VxAnimValues** half = VxAnimBlendObjects(3, list, la.anim, 1.0f, lb.anim, 1.0f, 0.5f);
    ASSERT_TRUE(at0 && at1 && half);
    // The blended record is as long as the longer of the two sides, here B's three channels, and a
    // channel that one side lacks counts as 0.
    ASSERT_EQ(at0[0]->count, 3);
    EXPECT_EQ(at0[0]->values[0], 10.0f);
    EXPECT_EQ(at0[0]->values[2], 0.0f);   // A lacks the channel
    EXPECT_EQ(at1[0]->values[2], 22.0f);
    // A's object 1 has 13 in its second channel and B gives 0, so half way is 0.5 * 13 = 6.5.
    EXPECT_EQ(half[1]->values[1], 6.5f);  // B lacks the object
    EXPECT_EQ(half[2], nullptr);
    VxAnimValues** plain = VxAnimSampleObjects(2, list, la.anim, 3.0f);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain[1]->values[1], 13.0f);
    VxAnimFrameMemoryReset();
}

// ---------------------------------------------------------------- event tracks

TEST(EventTrack, StepsForwardAndBackOverEvents) {
    // Events at frames 1, 5 and 9 switch the value to 1, 0 and 1. The track is placed 16 bytes
    // into the image, and the fixup is handed that offset in the guise of a pointer.
    std::vector<u8> bytes = aw::WriteEventTrack({1, 5, 9}, {1, 0, 1}, 12, 16);
    LowBytes image(bytes);
    EXPECT_EQ(VxEventTrackFixup(nullptr, (intptr_t)image.data(), image.data(), image.size()), nullptr);
    VxEventTrack* t = VxEventTrackFixup(reinterpret_cast<void*>(16), (intptr_t)image.data(), image.data(), image.size());
    ASSERT_EQ((u8*)t, image.data() + 16);
    u8 cursor = 0, value = 7;
    // The cursor counts the events already passed. At time 6 those are frames 1 and 5, so it is 2
    // and the value is that of the event at 5. Stepping back to 2 leaves one event passed and its
    // value 1.
    EXPECT_EQ(VxEventTrackStep(t, &cursor, &value, 6.0f), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cursor, 2);
    EXPECT_EQ(VxEventTrackStep(t, &cursor, &value, 2.0f), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(cursor, 1);
    // The return value tells whether an event was crossed, so repeating the same time gives 0.
    EXPECT_EQ(VxEventTrackStep(t, &cursor, &value, 2.0f), 0);
    EXPECT_EQ(VxEventTrackStep(t, &cursor, &value, 0.5f), 1);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(value, 1);
    // Events outside the image are refused and nothing is written.
    std::vector<u8> bad = bytes;
    bad[16] = 200;  // 200 events in a table of 3
    LowBytes badImage(bad);
    // Capturing starts before the refused call, so that its report can be counted, and is released
    // at the end so that later tests report as usual.
    CaptureReports();
    EXPECT_EQ(VxEventTrackFixup(reinterpret_cast<void*>(16), (intptr_t)badImage.data(), badImage.data(), badImage.size()),
              nullptr);
    EXPECT_EQ(badImage.Copy(), bad);
    EXPECT_EQ(ReportsWith("event track refused"), 1);
    ReleaseReports();
}

TEST(EventTrack, SceneStatesLoopReverseHoldAndStop) {
    // With a length of 10 and frames from 1, a looping 12.5 comes round to 2.5, and a reversed
    // time 3 plays frame 10 + 1 - 3 = 8. The time itself still runs forward when reversed.
    struct Case {
        u32 flags;
        f32 time, hold, dt;
        f32 wantValue, wantTime;
        bool playing;
    } cases[] = {
        {VX_SCENEANIM_PLAYING | VX_SCENEANIM_LOOPING, 12.0f, 1.0f, 0.5f, 2.5f, 2.5f, true},
        {VX_SCENEANIM_PLAYING | VX_SCENEANIM_REVERSED, 2.0f, 0.0f, 1.0f, 8.0f, 3.0f, true},
        {VX_SCENEANIM_PLAYING, 10.5f, 2.0f, 0.0f, 10.0f, 10.5f, true},   // held at the length
        {VX_SCENEANIM_PLAYING, 11.5f, 1.0f, 0.0f, 10.0f, 10.0f, false},  // past the hold: stops
        {VX_SCENEANIM_PLAYING, 1.5f, 0.0f, -1.0f, 1.0f, 1.0f, false},    // below the start
        {0, 4.0f, 0.0f, 3.0f, 4.0f, 4.0f, false},                        // not playing
    };
    for (const Case& c : cases) {
        // The rate of 1 makes dt count in whole frames. A state that stops has its time set to the
        // end it ran past, so 11.5 falls back to 10 and 0.5 rises to 1.
        VxSceneAnimState s = {};
        s.rate = 1.0f;
        s.flags = c.flags;
        s.time = c.time;
        s.endHold = c.hold;
        f32 v = VxSceneAnimAdvance(&s, 10.0f, c.dt);
        EXPECT_FLOAT_EQ(v, c.wantValue) << c.time;
        EXPECT_FLOAT_EQ(s.time, c.wantTime) << c.time;
        EXPECT_EQ((s.flags & VX_SCENEANIM_PLAYING) != 0, c.playing) << c.time;
    }
    VxSceneAnimState intro = {};
    intro.rate = 1.0f;
    intro.flags = VX_SCENEANIM_PLAYING | VX_SCENEANIM_INTRO;
    intro.introLength = 4.0f;
    intro.time = 3.5f;
    // During the intro, 3.75 is still below the length of 4 and the first frame is held. The
    // second call goes on from there to 4.25, past the intro.
    EXPECT_EQ(VxSceneAnimAdvance(&intro, 10.0f, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ(VxSceneAnimAdvance(&intro, 10.0f, 0.5f), 1.25f);  // 4.25 - (4 - 1)
}

namespace {

// Records what the player's callbacks are told. Being maps, they also show by a missing entry that
// an object was never touched.
struct FakeScene {
    std::map<int, u8> events;
    std::map<int, VuMtx> matrices;
    std::map<int, bool> visible;
};

}  // namespace

TEST(EventTrack, ScenePlayerSwitchesObjectsAndMovesAnimatedOnes) {
    LowBytes trackBytes(aw::WriteEventTrack({1, 3}, {1, 0}, 5, 4));
    VxEventTrack* track = VxEventTrackFixup(reinterpret_cast<void*>(4), (intptr_t)trackBytes.data(), trackBytes.data(),
                                            trackBytes.size());
    ASSERT_NE(track, nullptr);
    aw::Block spec;
    spec.channelsPerObject = 9;
    // Channel 0, the x translation, runs from 0 at frame 1 to 10 at frame 11, one unit per frame.
    // Channels 6 to 8 are the scales and stay at 1; the others stay at 0.
    for (int c = 0; c < 9; ++c) {
        aw::Component k;
        k.code = 9;
        k.scale = c == 0 ? 1.0f : 0.0f;
        k.offset = c >= 6 ? 1.0f : 0.0f;
        k.fractions = {0, 10};
        spec.channels.push_back(k);
    }
    spec.keyCount = 2;
    spec.frameCount = 11;
    spec.objectMasks = {0};
    LoadedAnim block(aw::WriteBlock(spec));
    ASSERT_NE(block.anim, nullptr);

    FakeScene fake;
    fake.visible = {{0, true}, {1, true}, {2, false}};
    VxSceneAnimState events[1] = {};
    events[0].rate = 1.0f;
    events[0].time = 1.0f;
    events[0].flags = VX_SCENEANIM_PLAYING;
    // Frames start at 1, so -1 can't equal a value played here and the first step doesn't look
    // like a repeat.
    events[0].lastValue = -1.0f;
    events[0].object = 0;
    VxSceneAnimState objects[2] = {};
    for (int i = 0; i < 2; ++i) {
        objects[i].rate = 1.0f;
        objects[i].time = 1.0f;
        objects[i].flags = VX_SCENEANIM_PLAYING;
        objects[i].lastValue = -1.0f;
        // The event state drives object 0 and these two drive objects 1 and 2, of which 2 is
        // invisible.
        objects[i].object = (s16)(1 + i);
    }
    const VxEventTrack* tracks[1] = {track};
    const void* anims[1] = {block.anim};
    VxSceneAnimScene scene = {};
    scene.eventStates = events;
    scene.eventStateCount = 1;
    scene.objectStates = objects;
    scene.objectStateCount = 2;
    scene.tracks = tracks;
    scene.trackCount = 1;
    scene.anims = anims;
    scene.animCount = 1;
    scene.objectCount = 3;
    scene.scene = &fake;
    // The callbacks are plain function pointers, so they reach the fake through the scene pointer
    // they are passed.
    scene.objectVisible = [](void* s, int o) { return static_cast<FakeScene*>(s)->visible[o] ? 1 : 0; };
    scene.setObjectEvent = [](void* s, int o, u8 v) { static_cast<FakeScene*>(s)->events[o] = v; };
    scene.objectRestPosition = [](void*, int, VxVec* out) { *out = {0.0f, 5.0f, 0.0f}; };
    scene.setObjectMatrix = [](void* s, int o, const VuMtx* m) { static_cast<FakeScene*>(s)->matrices[o] = *m; };
    VxSceneAnimPlay(&scene, 1.0f);  // time 2
    EXPECT_EQ(fake.events[0], 1);
    ASSERT_EQ(fake.matrices.count(1), 1u);
    EXPECT_NEAR(fake.matrices[1].m[12], 1.0, 1e-5);  // a tenth of the way to 10
    EXPECT_NEAR(fake.matrices[1].m[13], 5.0, 1e-5);  // plus the rest position
    EXPECT_EQ(fake.matrices.count(2), 0u);            // invisible: not played
    // The clocks carry on from the first call: 2 + 2 = 4. That passes the event at frame 3, which
    // switches object 0 off, and puts x at 4 - 1 = 3.
    VxSceneAnimPlay(&scene, 2.0f);  // time 4: past the second event
    EXPECT_EQ(fake.events[0], 0);
    EXPECT_NEAR(fake.matrices[1].m[12], 3.0, 1e-5);
}
