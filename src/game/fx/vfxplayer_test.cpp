// The VFX player: written sequences played on a fixed frame time, keys fired
// in order at key x slot, slots that restart, wait attached or end, the
// refusals of a play, and what the keys start looked after: particle and
// PART emitters, special objects and cut-scene instances.
#include "game/fx/vfxplayer.h"

#include <cmath>

#include "game/fx/vfx_testkit.h"
#include "game/fx/vfxcutscene.h"
#include "game/shell/worldhooks.h"

namespace {

using vfxtest::Calls;
using vfxtest::VfxTest;

class VfxPlayerTest : public VfxTest {
protected:
    void SetUp() override {
        VfxTest::SetUp();
        hooks_ = vfxtest::MarkHooks();
        VfxSetHooks(&hooks_);
    }
    // A slot matrix turned a quarter about Z and moved to (10, 0, 0).
    static VuMtx Turned() {
        VuMtx m = VxMtxIdentity;
        m.m[0] = 0.0f, m.m[1] = 1.0f, m.m[4] = -1.0f, m.m[5] = 0.0f;
        m.m[12] = 10.0f;
        return m;
    }
    VfxHooks hooks_{};
};

TEST_F(VfxPlayerTest, AWrittenSequencePlaysItsTimelineOnAFixedFrameTime) {
    ASSERT_EQ(Read("Begin Child\n Callback Mark 0\nEnd\n"
                   "Begin Show\n"
                   " Callback Mark 0\n"
                   " WaitUntil 0.11\n"
                   " Callback Mark 1\n"
                   " Move 0 2 0\n"
                   " Vfx Child 0\n"
                   " WaitUntil 0.51\n"
                   " Callback Mark 2\n"
                   "End\n"),
              1);
    const VuMtx at = Turned();
    const s32 slot = VfxPlayByName("show", &at);
    ASSERT_EQ(slot, 0);
    Frames(3, 0.0f);  // paused: the clock stands and nothing fires
    EXPECT_TRUE(Calls().empty());
    EXPECT_NE(VfxIsPlaying(slot), 0);
    vfxtest::FrameNumber() = 0;

    Frames(31);
    ASSERT_EQ(Calls().size(), 4u);
    EXPECT_EQ(Calls()[0].frame, 0);
    EXPECT_EQ(Calls()[0].world.m[12], 10.0f);  // Callback keys act at the play matrix
    EXPECT_EQ(Calls()[1].frame, 6);            // 0.11 s lies in the seventh frame
    // The VFX key at the same time, after it in the array: the child plays
    // at key x slot, and its first key fires in the same frame.
    EXPECT_EQ(Calls()[2].frame, 6);
    EXPECT_NEAR(Calls()[2].world.m[12], 8.0f, 1e-5f);
    EXPECT_NEAR(Calls()[2].world.m[13], 0.0f, 1e-5f);
    EXPECT_EQ(VfxIsPlaying(1), 0);  // the child ended once its clock passed its length
    EXPECT_EQ(VfxSlotGet(1)->sequence, -1);
    EXPECT_EQ(Calls()[3].frame, 30);
    // The length is 0.52 s: after 31 frames the clock has not passed it.
    EXPECT_NE(VfxIsPlaying(slot), 0);
    Frames(1);
    EXPECT_EQ(VfxIsPlaying(slot), 0);
    EXPECT_EQ(VfxSlotGet(slot)->sequence, -1);  // not attached: free again
    EXPECT_EQ(Calls().size(), 4u);
}

TEST_F(VfxPlayerTest, ASequenceNamingItselfRestartsAndNeverEnds) {
    ASSERT_EQ(Read("Begin Loop\n Callback Mark 0\n WaitUntil 0.06\n Vfx Loop 0\nEnd\n"), 1);
    const s32 slot = VfxPlayByName("Loop", &VxMtxIdentity);
    Frames(120);
    ASSERT_EQ(Calls().size(), 30u);
    for (size_t i = 0; i < Calls().size(); ++i) EXPECT_EQ(Calls()[i].frame, (int)(4 * i));
    EXPECT_NE(VfxIsPlaying(slot), 0);
    EXPECT_EQ(VfxSlotGet(1)->sequence, -1);  // a restart takes no other slot
}

TEST_F(VfxPlayerTest, AnAttachedSlotWaitsForItsOwner) {
    ASSERT_EQ(Read("Begin A\n Callback Mark 0\nEnd\n"), 1);
    const s32 slot = VfxPlayByName("A", &VxMtxIdentity);
    VuMtx moved = VxMtxIdentity;
    moved.m[13] = 4.0f;
    VfxSetMatrix(slot, &moved);
    Frames(5);
    EXPECT_EQ(Calls()[0].world.m[13], 4.0f);
    EXPECT_EQ(VfxIsPlaying(slot), 0);
    EXPECT_EQ(VfxSlotGet(slot)->sequence, VfxFind("A"));  // ended, still taken
    EXPECT_EQ(VfxPlayByName("A", &VxMtxIdentity), slot + 1);
    VfxStop(slot);
    EXPECT_EQ(VfxSlotGet(slot)->sequence, -1);
    EXPECT_EQ(VfxPlayByName("A", &VxMtxIdentity), slot);
    // A position alone attaches too, all four words copied.
    const VuVec p(1.0f, 2.0f, 3.0f);
    VfxSetPosition(slot, &p);
    EXPECT_TRUE(VfxSlotGet(slot)->flags & VFX_SLOT_ATTACHED);
    EXPECT_EQ(VfxSlotGet(slot)->matrix.m[14], 3.0f);
}

TEST_F(VfxPlayerTest, PlaysAreRefusedWithoutAKeyOrAFreeSlot) {
    ASSERT_EQ(Read("Begin Empty\nEnd\nBegin A\n Callback Mark 0\nEnd\n"), 1);
    const s32 a = VfxFind("A");
    EXPECT_EQ(VfxPlay(VfxFind("Empty"), &VxMtxIdentity), -1);
    EXPECT_EQ(VfxPlay(-1, &VxMtxIdentity), -1);
    EXPECT_EQ(VfxPlay(2, &VxMtxIdentity), -1);
    EXPECT_EQ(VfxPlayByName("nothere", &VxMtxIdentity), -1);
    EXPECT_EQ(VfxIsPlaying(-1), 0);
    EXPECT_EQ(VfxIsPlaying(VFX_SLOTS), 0);
    for (s32 i = 0; i < VFX_SLOTS; ++i) EXPECT_EQ(VfxPlay(a, &VxMtxIdentity), i);
    EXPECT_EQ(VfxPlay(a, &VxMtxIdentity), -1);
    VfxReset();
    for (s32 i = 0; i < VFX_SLOTS; ++i) EXPECT_EQ(VfxSlotGet(i)->sequence, -1);
    VfxForget();
    EXPECT_EQ(VfxPlay(a, &VxMtxIdentity), -1);
    EXPECT_EQ(VfxIsPlaying(0), 0);
    VfxUpdate(kFrame);  // nothing to run
}

TEST_F(VfxPlayerTest, HiddenKeysAreSkippedOnlyWhileTheEditorHasASequenceOpen) {
    ASSERT_EQ(Read("Begin A\n Flags 1\n Callback Mark 0\n Callback Mark 0\nEnd\n"), 1);
    for (u8 open : {1, 0}) {
        SCOPED_TRACE(open);
        Calls().clear();
        g_vfxEditorOpen = open;
        VfxPlayByName("A", &VxMtxIdentity);
        Frames(1);
        EXPECT_EQ(Calls().size(), open ? 1u : 2u);
        VfxReset();
    }
    g_vfxEditorOpen = 0;
}

// A Particle key lengthens its sequence to its time plus the effect's
// cycle, and its emitter is let go only when spent, never within 0.2 s of
// the key.
TEST_F(VfxPlayerTest, ParticleEmittersLiveUntilSpent) {
    VxParticleType* t = Type(1, 60, 0.25f);
    t->onTime = 0.5f;
    t->randomOnTime = 0.25f;
    t->offTime = 0.0f;
    t->randomOffTime = 0.0f;
    VxParticleType* none = Type(2, 0, 0.25f);  // emits nothing: no chunks at all
    none->onTime = 0.05f;
    none->offTime = none->randomOnTime = none->randomOffTime = 0.0f;
    ASSERT_EQ(Read("Begin Fire\n WaitUntil 0.1\n Particle T001 1 0\nEnd\n"
                   "Begin Dud\n Particle T002 1 0\nEnd\n"),
              1);
    EXPECT_NEAR(VfxSequenceGet(VfxFind("Fire"))->time, 0.11f, 1e-6f);
    const s32 fire = VfxPlayByName("Fire", &VxMtxIdentity);
    Frames(8);
    const VfxSlot* s = VfxSlotGet(fire);
    ASSERT_NE(s->particles[0], VX_PARTICLE_NO_HANDLE);
    EXPECT_EQ(s->particleKeys[0], 0);
    EXPECT_NEAR(VfxSequenceGet(VfxFind("Fire"))->time, 0.85f, 1e-5f);  // 0.1 + 0.75
    int frames = 8;
    for (; frames < 600 && VfxIsPlaying(fire); ++frames) Frames(1);
    EXPECT_GT(frames, 51);  // not before the cycle's end
    EXPECT_LT(frames, 600);
    EXPECT_EQ(VfxSlotGet(fire)->particles[0], VX_PARTICLE_NO_HANDLE);

    const s32 dud = VfxPlayByName("Dud", &VxMtxIdentity);
    Frames(1);
    const u32 handle = VfxSlotGet(dud)->particles[0];
    ASSERT_NE(handle, VX_PARTICLE_NO_HANDLE);
    ASSERT_EQ(VxParticleGetChunkCount(handle), 0);
    Frames(10);  // 0.18 s: still within the grace
    EXPECT_EQ(VfxSlotGet(dud)->particles[0], handle);
    Frames(3);
    EXPECT_EQ(VfxSlotGet(dud)->particles[0], VX_PARTICLE_NO_HANDLE);
}

TEST_F(VfxPlayerTest, SpecialObjectsAreShownForTheirDuration) {
    ASSERT_EQ(Read("Begin S\n Special Flash 0.51 0 0 1\nEnd\n"), 1);
    const s32 slot = VfxPlayByName("S", &VxMtxIdentity);
    Frames(1);
    ASSERT_NE(VfxSlotGet(slot)->specials[0], nullptr);
    EXPECT_EQ(VfxSlotGet(slot)->specialKeys[0], 0);
    Frames(29);  // 0.5 s: the duration, 0.51 s, has not passed
    EXPECT_NE(VfxSlotGet(slot)->specials[0], nullptr);
    EXPECT_NE(VfxIsPlaying(slot), 0);
    Frames(1);
    EXPECT_EQ(VfxSlotGet(slot)->specials[0], nullptr);
    Frames(1);
    EXPECT_EQ(VfxIsPlaying(slot), 0);
}

// PART keys through the world's PART system: a type with an off time starts
// a scaled emitter with a random on-time, one without makes an emitter of
// its scaled variant; both follow a moving slot. The first goes when its on
// time has passed; the one without an off time lives only while something
// else of the slot runs, so it goes in the same update.
struct PartLog {
    std::vector<std::string> lines;
    static PartLog& Get() {
        static PartLog l;
        return l;
    }
};

TEST_F(VfxPlayerTest, PartEmittersStartByTheirTypeAndEndAfterTheirOnTime) {
    PartLog::Get().lines.clear();
    ShellWorldHooks w = g_shellWorld;
    w.partTypeFind = [](const char* name) -> s32 { return name[0] == 'R' ? 3 : name[0] == 'S' ? 4 : -1; };
    w.partTypeOffTimeMax = [](s32 type) { return type == 3 ? 1.0f : 0.0f; };
    w.partTypeOnTimeMax = [](s32 type) { return type == 3 ? 0.24f : 0.5f; };
    w.partTypeScaled = [](s32 type, f32 scale) { return type * 10 + (s32)scale; };
    w.partStartEmitterScaled = [](s32 type, const VxVec* p, u32 owner, f32 scale) -> s32 {
        PartLog::Get().lines.push_back("start " + std::to_string(type) + " " + std::to_string((int)p->x) + " " +
                                       std::to_string(owner) + " " + std::to_string((int)scale));
        return 7;
    };
    w.partEmitterCreate = [](s32 type, const VxVec* p) -> s32 {
        PartLog::Get().lines.push_back("create " + std::to_string(type) + " " + std::to_string((int)p->x));
        return 8;
    };
    w.partEmitterRelease = [](s32 e) { PartLog::Get().lines.push_back("release " + std::to_string(e)); };
    w.partEmitterSetPosition = [](s32 e, f32 x, f32, f32) {
        PartLog::Get().lines.push_back("at " + std::to_string(e) + " " + std::to_string((int)x));
    };
    const ShellWorldHooks saved = g_shellWorld;
    ShellSetWorldHooks(&w);
    ASSERT_EQ(Read("Begin P\n Matrix 3 0 0 0  0 3 0 0  0 0 3 0  1 0 0 1\n PART Rain 1\n PART Smoke 1\n"
                   " PART missing 1\nEnd\n"),
              1);
    VuMtx at = VxMtxIdentity;
    at.m[12] = 5.0f;
    const s32 slot = VfxPlayByName("P", &at);
    Frames(1);
    VuMtx there = at;
    there.m[12] = 20.0f;
    VfxSetMatrix(slot, &there);
    Frames(1);
    const std::vector<std::string> started = {"start 3 6 1 3", "at 7 6", "create 43 6", "at 8 6", "at 7 21",
                                              "at 8 21"};
    EXPECT_EQ(PartLog::Get().lines, started);
    PartLog::Get().lines.clear();
    Frames(12);  // 0.233 s
    EXPECT_TRUE(PartLog::Get().lines.empty());
    Frames(1);  // 0.25 s: past the first one's on time
    const std::vector<std::string> released = {"release 7", "release 8"};
    EXPECT_EQ(PartLog::Get().lines, released);
    EXPECT_EQ(VfxIsPlaying(slot), 0);  // nothing runs: the attached slot waits
    EXPECT_EQ(VfxSlotGet(slot)->parts[0], -1);
    EXPECT_EQ(VfxSlotGet(slot)->parts[1], -1);
    ShellSetWorldHooks(&saved);
}

// Cut-scene instances: built in the state's blocks, faded in by the key and
// out by the time the instance has left, removed when finished with their
// block back in the pool.
struct FakeCutscene {
    f32 opacity = -1.0f;
    f32 rate = 0.0f;
    f32 remaining = 1.0f;
    int played = -1;
    VuMtx placement{};
    bool removed = false;
};

FakeCutscene g_cut[4];
int g_cutCount = 0;
CutsceneDescription* const kIntro = reinterpret_cast<CutsceneDescription*>(&g_cutCount);

FakeCutscene* F(CutsceneInstance* i) { return reinterpret_cast<FakeCutscene*>(i); }

TEST_F(VfxPlayerTest, CutsceneInstancesFadeAndGiveTheirBlocksBack) {
    Restart();
    VfxForget();
    VfxInit(&cursor_, end_, 1, 2048, 0);  // one instance block
    g_cutCount = 0;
    for (FakeCutscene& c : g_cut) c = FakeCutscene{};
    VfxHooks h{};
    h.cutsceneCount = [] { return 1; };
    h.cutsceneInfo = [](int, const char** name, CutsceneDescription** value) {
        *name = "intro";
        *value = kIntro;
    };
    VfxSetHooks(&h);
    VfxCutsceneOps ops{};
    ops.create = [](CutsceneDescription* d, const char* name, u8** cursor) -> CutsceneInstance* {
        if (d != kIntro || std::string(name) != "intro" || !*cursor || g_cutCount >= 4) return nullptr;
        return reinterpret_cast<CutsceneInstance*>(&g_cut[g_cutCount++]);
    };
    ops.remove = [](CutsceneInstance* i) { F(i)->removed = true; };
    ops.setOpacity = [](CutsceneInstance* i, f32 o) { F(i)->opacity = o; };
    ops.setFrameRate = [](CutsceneInstance* i, f32 r) { F(i)->rate = r; };
    ops.setPlacement = [](CutsceneInstance* i, const VuMtx* m) { F(i)->placement = *m; };
    ops.play = [](CutsceneInstance* i, int backward) { F(i)->played = backward; };
    ops.timeRemaining = [](CutsceneInstance* i) { return F(i)->remaining; };
    ops.isFinished = [](CutsceneInstance* i) { return F(i)->remaining <= 0.0f ? 1 : 0; };
    VfxSetCutsceneOps(&ops);
    ASSERT_EQ(Read("Begin C\n Move 0 3 0\n Flags 2\n Cutscene intro 24 0.5 0.25 0.8\n"
                   " WaitUntil 0.05\n Cutscene intro 0 0 0 0\nEnd\n"),
              1);
    const s32 slot = VfxPlayByName("C", &VxMtxIdentity);
    Frames(1);
    FakeCutscene& c = g_cut[0];
    EXPECT_EQ(g_cutCount, 1);
    EXPECT_EQ(c.rate, 24.0f);
    EXPECT_EQ(c.played, 1);  // backwards
    EXPECT_EQ(c.placement.m[13], 3.0f);
    EXPECT_NEAR(c.opacity, (1.0f / 60.0f) / 0.5f * 0.8f, 1e-5f);
    Frames(3);  // the second key finds the one block taken: nothing starts
    EXPECT_EQ(g_cutCount, 1);
    Frames(30);
    EXPECT_NEAR(c.opacity, 0.8f, 1e-5f);
    c.remaining = 0.125f;  // fading out: half of the fade out left
    Frames(1);
    EXPECT_NEAR(c.opacity, 0.4f, 1e-5f);
    c.remaining = 0.0f;
    Frames(1);
    EXPECT_TRUE(c.removed);
    EXPECT_EQ(VfxSlotGet(slot)->cutscenes[0], nullptr);
    EXPECT_EQ(VfxIsPlaying(slot), 0);
    // The block is back: the next play builds again.
    VfxPlayByName("C", &VxMtxIdentity);
    Frames(1);
    EXPECT_EQ(g_cutCount, 2);
    VfxReset();
    EXPECT_TRUE(g_cut[1].removed);
    VfxSetCutsceneOps(nullptr);
}

}  // namespace
