// The cut-scene player: the clock's rules at the start, the end and going
// backwards, the camera and record tracks between keys, effect keys that
// fire once per active span, and the compaction of an area.
#include "game/fx/cutplayer.h"

#include <cstring>

#include "game/fx/cutscene_testkit.h"
#include "game/fx/cuttracks.h"
#include "vx2api/vx3d/vxspecial.h"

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
    CutsceneSampleKey(loaded, &loaded->effects->records[0], 1.0f, &m, &k);
    EXPECT_NEAR(m.m[12], 11.0f, 1e-5f);
    EXPECT_NEAR(m.m[13], 2.0f, 1e-5f);
    EXPECT_NEAR(m.m[14], -3.0f, 1e-5f);
    EXPECT_EQ(k.scale, 1.0f);
    CutCharacterKeys ck;
    CutsceneSampleCharacter(loaded, &loaded->characters->records[0], 1.0f, &m, &ck);
    EXPECT_NEAR(m.m[5], 0.0f, 1e-3f);  // turned a quarter about x
    EXPECT_TRUE(ck.visible);
    EXPECT_EQ(ck.layerMask, 0xFFFFFFFFu);
    CutsceneSampleCharacter(loaded, &loaded->characters->records[1], 1.0f, &m, &ck);
    EXPECT_NEAR(m.m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[0], 2.0f, 1e-5f);
    EXPECT_FALSE(ck.visible);  // channel 6 holds 0

    // A curve animation's integer keys are truncated.
    cw::Effect curve;
    curve.anim = cw::CurveConstants({0, 0, 0, 0, 0, 0, 5.0f, 0.9f}, 10.0f, 0);
    d.effects = {curve};
    CutsceneDescription* c = Load(d, "curve.cu2");
    ASSERT_NE(c, nullptr);
    CutsceneSampleKey(c, &c->effects->records[0], 2.0f, &m, &k);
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

// A compaction of an area whose owners are Owners: a recreated instance is
// made pending (the run makes it live), a dropped one is marked.
void BeginCompaction(u8* area, u8* end) {
    static std::vector<u8> scratch(1024);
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
}

// Compacts the area with one owner kept: its description moves to the area
// start and its instance is made again.
void CompactKeeping(Owner* kept, u8* area, u8* end) {
    BeginCompaction(area, end);
    CutsceneCompactAdd(kept, 1);
    CutsceneCompactRun();
}

// The look-at table's values index the target index table: the look-at
// target records in record order, here records 1 and 3. The table is built
// again after a compaction moves the description.
TEST_F(CutsceneTest, TheLookAtTargetIsTheRecordItsValueNamesThroughTheTargetTable) {
    cw::Description d = TwoCameras();
    d.lookAt = {{3.0f, 6.0f, 9.0f, 12.0f}, {1, 0, 0xFF, 7}};
    d.effects.resize(4);
    d.effects[1].resource = d.effects[3].resource = 1;
    d.resources = {{"spark", CUT_RES_PARTICLE}, {"eyes", CUT_RES_LOOKAT}};
    Owner owner;
    u8* filler = cursor;
    cursor += 0x400;  // room below for the compaction to move it into
    owner.description = Load(d);
    ASSERT_NE(owner.description, nullptr);
    ASSERT_NE(owner.description->targetIndex.Get(), nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a compaction" : "as loaded");
        if (pass) {
            CompactKeeping(&owner, filler, end);
            ASSERT_EQ((u8*)owner.description, filler);
            ASSERT_NE(owner.description->targetIndex.Get(), nullptr);
        } else {
            owner.instance = Create(owner.description);
        }
        CutsceneInstance* in = owner.instance;
        ASSERT_NE(in, nullptr);
        in->rate = 30.0f;
        CutscenePlay(in, 1);
        const struct {
            f32 frame;
            u32 target;
        } steps[] = {{2.0f, 0xFF}, {3.5f, 3}, {6.5f, 1}, {9.5f, 0xFF}, {12.5f, 0xFF}};  // 7: past the table
        CutsceneUpdateAll(0, 0, kFrame);
        for (const auto& step : steps) {
            in->time = step.frame - 1.0f;
            CutsceneUpdateAll(0, 0, kFrame);
            EXPECT_EQ(in->cameraState->lookAtTarget, step.target) << "at frame " << step.frame;
        }
    }
    EXPECT_EQ(owner.dropped, 0);
}

// Named specials of a scene in static memory (their pointer words hold them).
VxScene g_stillScene;
VxSpecial g_stillSpecials[2];
VxSceneInstance g_stillInstances[2];

void MakeStillScene() {
    std::memset(&g_stillScene, 0, sizeof g_stillScene);
    const char* const names[] = {"door", "lamp"};
    for (int i = 0; i < 2; ++i) {
        g_stillSpecials[i] = VxSpecial{};
        g_stillSpecials[i].matrix = VxMtxIdentity;
        g_stillSpecials[i].name = names[i];
        g_stillSpecials[i].flags = VX_SPECIAL_ENABLED;
        g_stillInstances[i] = VxSceneInstance{};
        g_stillInstances[i].matrix = VxMtxIdentity;
        g_stillInstances[i].flags = VX_INSTANCE_VISIBLE;
        g_stillSpecials[i].instance = &g_stillInstances[i];
    }
    g_stillScene.specialCount = 2;
    g_stillScene.specials = g_stillSpecials;
}

std::vector<VuMtx>& DrawnCharacters() {
    static std::vector<VuMtx> m;
    return m;
}

// A description flagged as holding no embedded animations keeps its
// animation and table words as saved (small offsets here, which no reader
// may follow): it binds, is triggered and drawn, finishes, rewinds and is
// compacted with every record as one without an animation, its tables
// stepping nothing, and its clock never moves.
TEST_F(CutsceneTest, ADescriptionWithoutEmbeddedAnimationsPlaysItsRecordsUnanimatedAndNeverAdvances) {
    MakeStillScene();
    cw::Description d = TwoCameras();
    d.flags = CUT_FLAG_NO_ANIMS;
    d.lookAt = {{2.0f}, {0}};
    const cw::Anim moves = Translation({0, 9}, {0, 9}, {0, 9}, 40, {{0}, {0}, {0}, {0}, {0}}, 0);
    cw::Object door, lamp;
    door.name = "door";  // drawn by the scene
    door.matrix = Translated(4, 0, 0);
    door.anim = moves;
    door.visibility = {{1.0f}, {0}};
    door.flags = CUT_OBJECT_VISIBLE;
    lamp.name = "lamp";  // drawn by the player, one attached effect
    lamp.anim = moves;
    lamp.visibility = {{1.0f}, {0}};
    lamp.flags = CUT_OBJECT_VISIBLE | CUT_OBJECT_OWNED;
    lamp.firstEffect = 0;
    lamp.effectCount = 1;
    d.objects = {door, lamp};
    cw::Effect attached, free, target;
    attached.flags = 1 | CUT_EFFECT_ACTIVE;  // active and bright without an animation
    attached.amount = 1.0f;
    attached.anim = moves;                   // its channel 7 says inactive
    free.flags = CUT_EFFECT_ACTIVE;
    free.amount = 1.0f;
    free.anim = moves;
    free.matrix = Translated(0, 5, 0);
    target.resource = 1;
    target.anim = moves;
    d.effects = {attached, free, target};
    d.resources = {{"flash_1", CUT_RES_VFX}, {"eyes", CUT_RES_LOOKAT}};
    cw::Character hero;
    hero.name = "hero";
    hero.matrix = Translated(0, 0, 7);
    hero.root = moves;
    hero.body = moves;
    hero.flags = CUT_CHAR_DEFINITION;  // drawn through the hook
    d.characters = {hero};
    CutsceneSetVfxHooks([](const char*) { return 4; },
                        [](s32 sequence, const VuMtx* m) {
                            Played().push_back(sequence * 100 + (int)m->m[13]);
                            return 0;
                        });
    CutsceneGameHooks hooks{};
    hooks.characterStateInit = [](CutCharacterRecord* rec, CutCharacterState* st, u8**) { st->bound = rec; };
    hooks.drawCharacter = [](CutsceneInstance* in, CutsceneDescription* desc, CutCharacterState*,
                             CutCharacterRecord* rec, f32 time, int) {
        VuMtx m;
        CutCharacterKeys k;
        CutsceneSampleCharacter(desc, rec, time, &m, &k);
        EXPECT_EQ(in->description, desc);
        DrawnCharacters().push_back(m);
    };
    CutsceneSetGameHooks(&hooks);
    Played().clear();
    DrawnCharacters().clear();

    Owner owner;
    u8* below = cursor;
    cursor += 0x400;
    owner.description = Load(d);
    ASSERT_NE(owner.description, nullptr);
    CutsceneDescription* loaded = owner.description;
    CutsceneBind(loaded, &g_stillScene, nullptr, -1);
    ASSERT_TRUE(loaded->objects->records[0].flags & CUT_OBJECT_BOUND);
    ASSERT_TRUE(loaded->objects->records[1].flags & CUT_OBJECT_BOUND);
    ASSERT_NE(loaded->targetIndex.Get(), nullptr);
    EXPECT_EQ(CutsceneLookAtTarget(loaded, 0), 2u);

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "after a compaction" : "as loaded");
        if (pass) {
            CompactKeeping(&owner, below, end);
            ASSERT_EQ((u8*)owner.description, below);
            loaded = owner.description;
        } else {
            owner.instance = Create(loaded);
        }
        CutsceneInstance* in = owner.instance;
        ASSERT_NE(in, nullptr);
        Played().clear();
        DrawnCharacters().clear();
        g_cutscenePlayer.cameraLive = 0;
        in->rate = 30.0f;
        CutscenePlay(in, 1);
        for (int i = 0; i < 6; ++i) {
            CutsceneUpdateAll(0, 0, kFrame);
            CutsceneDrawAll(0);
        }
        EXPECT_FLOAT_EQ(in->time, 1.0f);
        EXPECT_FALSE(CutsceneIsFinished(in));
        EXPECT_FALSE(g_cutscenePlayer.cameraLive);  // its camera track never runs
        EXPECT_EQ(in->objectState[1].visible, 1);   // the lamp's table hides nothing
        // The lamp's attached effect and the free one, each once, where their
        // base matrices put them.
        ASSERT_EQ(Played().size(), 2u);
        EXPECT_EQ(Played()[0], 400);
        EXPECT_EQ(Played()[1], 405);
        ASSERT_FALSE(DrawnCharacters().empty());
        EXPECT_EQ(DrawnCharacters().back().m[14], 7.0f);
        EXPECT_EQ(DrawnCharacters().back().m[12], 0.0f);
        // The scene's door takes its base matrix and stays shown.
        CutsceneFinish(in);
        EXPECT_EQ(g_stillInstances[0].matrix.m[12], 4.0f);
        EXPECT_EQ(g_stillInstances[0].matrix.m[13], 0.0f);
        EXPECT_TRUE(g_stillInstances[0].flags & VX_INSTANCE_VISIBLE);
        CutscenePlay(in, 0);
        CutsceneUpdateAll(0, 0, kFrame);
        CutsceneRewind(in);
        CutsceneSettleAtEnd(in);
        CutsceneReset(in);
        EXPECT_EQ(g_stillInstances[0].matrix.m[12], 4.0f);
    }
    EXPECT_EQ(owner.dropped, 0);
    EXPECT_NE(loaded->objects->records[0].anim.Word(), 0u);
    EXPECT_EQ(CutsceneAnimWord(loaded, loaded->objects->records[0].anim), nullptr);
}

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
    BeginCompaction(area, end);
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
