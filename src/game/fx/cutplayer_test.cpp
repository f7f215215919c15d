// The cut-scene player: the clock's rules at the start, the end and going
// backwards, the camera and record tracks between keys, effect keys that
// fire once per active span, and the compaction of an area.
#include "game/fx/cutplayer.h"

#include <cstring>

#include "game/fx/cutscene_testkit.h"
#include "game/fx/cuttracks.h"

namespace {

using namespace cuttest;

constexpr f32 kFrame = 1.0f / 30.0f;

cw::Description Frames(f32 frames) {
    cw::Description d;
    d.frameCount = frames;
    return d;
}

TEST_F(CutsceneTest, TheClockStartsArmsAdvancesLoopsAndRewinds) {
    CutsceneDescription* d = Load(Frames(100.0f));
    ASSERT_NE(d, nullptr);
    CutsceneInstance* in = Create(d);
    ASSERT_NE(in, nullptr);
    in->rate = 30.0f;
    CutscenePlay(in, 1);
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 1.0f);  // the first frame shows frame 1
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 2.0f);
    // One stamp, one advance: a second walk under the same stamp leaves it.
    g_cutscenePlayer.stamp -= 1;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 2.0f);
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 3.0f);

    // A loop carries the overshoot past frame 99 into frame 1.4.
    in->flags |= CUTI_LOOP;
    in->time = 99.0f - 0.6f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_NEAR(in->time, 1.4f, 1e-4f);
    EXPECT_TRUE(in->flags & CUTI_PLAYING);

    // Backwards through frame 1: stopped, not finished.
    in->flags &= ~CUTI_LOOP;
    in->time = 1.5f;
    CutscenePlay(in, 0);
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FALSE(in->flags & (CUTI_PLAYING | CUTI_FINISHED));
    EXPECT_FLOAT_EQ(in->time, 1.0f);

    // Forward to the end: finished, with nothing left.
    CutscenePlay(in, 1);
    in->time = 98.9f;
    CutsceneUpdateAll(0, 0, kFrame);
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_TRUE(CutsceneIsFinished(in));
    EXPECT_FALSE(in->flags & CUTI_PLAYING);
    EXPECT_EQ(CutsceneTimeRemaining(in), 0.0f);

    // Hold at end keeps the last frame while playing on.
    CutsceneReset(in);
    CutsceneSetHold(in, 1);
    CutscenePlay(in, 1);
    in->flags |= CUTI_ARMED;
    in->time = 98.99f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 99.0f);
    EXPECT_TRUE((in->flags & CUTI_FINISHED) && (in->flags & CUTI_PLAYING));

    // Paused frames keep the time.
    CutsceneReset(in);
    CutscenePlay(in, 1);
    CutsceneUpdateAll(1, 0, kFrame);
    CutsceneUpdateAll(1, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 1.0f);
    EXPECT_FALSE(in->flags & CUTI_ARMED);

    EXPECT_NEAR(CutsceneTimeRemaining(in), 98.0f / 30.0f, 1e-4f);
    in->rate = 0.0f;
    EXPECT_EQ(CutsceneTimeRemaining(in), CUT_TIME_FOREVER);
    EXPECT_EQ(CutsceneTimeRemaining(nullptr), 0.0f);
}

TEST_F(CutsceneTest, ADescriptionWithoutAnimationsNeverAdvancesAndAnAreaTooSmallRefusesTheInstance) {
    cw::Description still = Frames(50.0f);
    still.flags = CUT_FLAG_NO_ANIMS;
    CutsceneDescription* d = Load(still);
    ASSERT_NE(d, nullptr);
    CutsceneInstance* in = Create(d);
    ASSERT_NE(in, nullptr);
    in->rate = 30.0f;
    CutscenePlay(in, 1);
    for (int i = 0; i < 10; ++i) CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 1.0f);
    EXPECT_FALSE(CutsceneIsFinished(in));
    u8* tight = cursor;
    EXPECT_EQ(CutsceneCreate(d, nullptr, nullptr, "x", &tight, cursor + 32, 0), nullptr);
    EXPECT_EQ(tight, cursor);
}

// Two cameras: a fixed one, then from the cut at frame 10 an animated one
// moving along x from 0 to 30 over frames 1 to 31.
cw::Description TwoCameras() {
    cw::Description d = Frames(40.0f);
    d.hasCamera = true;
    d.cameras = {cw::Camera{Translated(5, 6, 7), 0, 0}, cw::Camera{VxMtxIdentity, 1, 0}};
    d.firstCamera = 0;
    std::vector<f32> x;
    for (int k = 0; k <= 30; ++k) x.push_back((f32)k);
    d.cameraAnim = cw::ChannelSet({{x, {2}, {3}, {0}, {0}, {0}, {1}, {1}, {1}}}, 31, {0});
    d.cuts = {{10.0f, 20.0f}, {1, 1}};
    return d;
}

TEST_F(CutsceneTest, TheCameraFollowsItsCutsAndItsKeysBetweenThem) {
    CutsceneDescription* d = Load(TwoCameras());
    ASSERT_NE(d, nullptr);
    CutsceneInstance* in = Create(d);
    in->rate = 30.0f;
    CutscenePlay(in, 1);
    CutsceneUpdateAll(0, 0, kFrame);
    ASSERT_TRUE(g_cutscenePlayer.cameraLive);
    EXPECT_EQ(g_cutscenePlayer.cameraMatrix.m[12], 5.0f);
    EXPECT_EQ(in->evalTime, 1.0f);
    // Half a frame before the cut to camera 1: objects hold a frame before it.
    in->time = 9.5f - 1.0f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->time, 9.5f);
    EXPECT_FLOAT_EQ(in->evalTime, 9.0f);
    // After it, camera 1 between its keys: x is frame - 1, z mirrored.
    in->time = 14.25f - 1.0f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_TRUE(in->flags2 & CUTI2_CAMERA_CUT);
    EXPECT_NEAR(g_cutscenePlayer.cameraMatrix.m[12], 13.25f, 1e-3f);
    EXPECT_NEAR(g_cutscenePlayer.cameraMatrix.m[13], 2.0f, 1e-4f);
    EXPECT_NEAR(g_cutscenePlayer.cameraMatrix.m[14], -3.0f, 1e-4f);
    // The cut at 20 goes to the same camera: it holds nothing back.
    in->time = 19.5f - 1.0f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_FLOAT_EQ(in->evalTime, 19.5f);
    // A placed instance moves its camera with it.
    const VuMtx place = Translated(100, 0, 0);
    CutsceneSetPlacement(in, &place);
    in->time = 24.25f - 1.0f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_NEAR(g_cutscenePlayer.cameraMatrix.m[12], 123.25f, 1e-3f);
}

TEST_F(CutsceneTest, RecordsSampleTheirChannelsInTheEnginesHandedness) {
    // An effect record without rotation moved by (1, 2, 3) on a base at (10, 0, 0).
    cw::Effect e;
    e.matrix = Translated(10, 0, 0);
    e.anim = Translation({1}, {2}, {3}, 1);
    cw::Description d = Frames(10.0f);
    d.effects = {e};
    d.resources = {{"spark", CUT_RES_PARTICLE}};
    // A character whose rotation channel is constant: turned only with the flag.
    cw::Character turned, plain;
    turned.name = "a";
    plain.name = "b";
    turned.root = Translation({0}, {0}, {0}, 1, {{1.5707964f}, {0}, {0}, {1}}, VX_ANIM_HAS_ROTATION);
    plain.root = Translation({0}, {0}, {0}, 1, {{1.5707964f}, {0}, {0}, {0}}, 0);
    plain.matrix = VxMtxIdentity;
    plain.matrix.m[0] = 2.0f;  // its scale applies to the animated matrix
    d.characters = {turned, plain};
    CutsceneDescription* loaded = Load(d);
    ASSERT_NE(loaded, nullptr);
    VuMtx m;
    CutEffectKeys k;
    CutsceneSampleKey(&loaded->effects->records[0], 1.0f, &m, &k);
    EXPECT_NEAR(m.m[12], 11.0f, 1e-5f);
    EXPECT_NEAR(m.m[13], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[14], -3.0f, 1e-5f);
    EXPECT_EQ(k.scale, 1.0f);
    CutCharacterKeys ck;
    CutsceneSampleCharacter(&loaded->characters->records[0], 1.0f, &m, &ck);
    EXPECT_NEAR(m.m[5], 0.0f, 1e-3f);  // turned a quarter about x
    EXPECT_TRUE(ck.visible);
    EXPECT_EQ(ck.layerMask, 0xFFFFFFFFu);
    CutsceneSampleCharacter(&loaded->characters->records[1], 1.0f, &m, &ck);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[0], 2.0f, 1e-5f);
    EXPECT_FALSE(ck.visible);  // channel 6 holds 0

    // A curve animation's integer keys are truncated.
    cw::Effect curve;
    curve.anim = cw::CurveConstants({0, 0, 0, 0, 0, 0, 5.0f, 0.9f}, 10.0f, 0);
    d.effects = {curve};
    CutsceneDescription* c = Load(d, "curve.cu2");
    ASSERT_NE(c, nullptr);
    CutsceneSampleKey(&c->effects->records[0], 2.0f, &m, &k);
    EXPECT_FALSE(k.active);
    EXPECT_EQ(k.amount, 5.0f);
}

std::vector<int>& Played() {
    static std::vector<int> p;
    return p;
}

TEST_F(CutsceneTest, AVfxKeyFiresOncePerActiveSpanPausedOrNot) {
    // Active (channel 7) from key 2 to key 5 of 8 keys over 8 frames.
    cw::Effect e;
    e.anim = Translation({0}, {0}, {0}, 8, {{0}, {0}, {0}, {5}, {0, 0, 1, 1, 1, 1, 0, 0}});
    cw::Description d = Frames(10.0f);
    d.effects = {e};
    d.resources = {{"flash_1", CUT_RES_VFX}};
    CutsceneSetVfxHooks([](const char*) { return 4; },
                        [](s32 sequence, const VuMtx*) {
                            Played().push_back(sequence);
                            return 0;
                        });
    Played().clear();
    CutsceneDescription* loaded = Load(d);
    ASSERT_NE(loaded, nullptr);
    CutsceneBind(loaded, nullptr, nullptr, -1);
    CutsceneInstance* in = Create(loaded);
    in->rate = 30.0f;
    CutscenePlay(in, 1);
    for (int frame = 0; frame < 9; ++frame) {
        CutsceneUpdateAll(frame == 4, 0, kFrame);
        CutsceneDrawAll(frame == 4);
    }
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0], 4);
    // A second start is a second span.
    CutsceneReset(in);
    CutscenePlay(in, 1);
    for (int frame = 0; frame < 9; ++frame) {
        CutsceneUpdateAll(0, 0, kFrame);
        CutsceneDrawAll(0);
    }
    EXPECT_EQ(Played().size(), 2u);
}

struct Owner {
    CutsceneInstance* instance = nullptr;
    CutsceneDescription* description = nullptr;
    int dropped = 0;
};

TEST_F(CutsceneTest, CompactionMovesTheKeptDescriptionsDownAndRecreatesTheirInstances) {
    Owner a, b, c;
    a.description = Load(Frames(20.0f), "a.cu2");
    b.description = Load(TwoCameras(), "b.cu2");
    ASSERT_NE(a.description, nullptr);
    ASSERT_NE(b.description, nullptr);
    a.instance = Create(a.description, "a");
    b.instance = Create(b.description, "b");
    c.description = b.description;  // two owners of one description
    c.instance = Create(b.description, "c");
    std::vector<u8> scratch(1024);
    CutsceneCompactBegin(
        scratch.data(), scratch.data() + scratch.size(), area, end,
        [](void* o) { return static_cast<Owner*>(o)->instance; },
        [](void* o, CutsceneDescription* d, u8** cur, u8* e) {
            Owner* w = static_cast<Owner*>(o);
            w->description = d;
            w->instance = CutsceneCreate(d, nullptr, nullptr, "re", cur, e, 1);
            return w->instance;
        },
        [](void* o) {
            Owner* w = static_cast<Owner*>(o);
            w->instance = nullptr;
            w->dropped = 1;
        });
    EXPECT_TRUE(CutsceneCompactAdd(&a, 0));
    EXPECT_TRUE(CutsceneCompactAdd(&b, 1));
    EXPECT_TRUE(CutsceneCompactAdd(&c, 0));
    u8* after = CutsceneCompactRun();
    EXPECT_EQ(a.dropped, 1);
    EXPECT_EQ(c.dropped, 1);
    ASSERT_NE(b.instance, nullptr);
    EXPECT_EQ((u8*)b.description, area);  // moved to the area start
    EXPECT_GT(after, area);
    EXPECT_EQ(g_cutscenePlayer.pending, nullptr);
    EXPECT_EQ(g_cutscenePlayer.active, b.instance);
    // The moved one still plays: its cut table and animation were relocated.
    b.instance->rate = 30.0f;
    CutscenePlay(b.instance, 1);
    CutsceneUpdateAll(0, 0, kFrame);
    b.instance->time = 14.25f - 1.0f;
    CutsceneUpdateAll(0, 0, kFrame);
    EXPECT_NEAR(g_cutscenePlayer.cameraMatrix.m[12], 13.25f, 1e-3f);
}

}  // namespace
