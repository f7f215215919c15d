// Posing and drawing: joint matrices at given frames (alone, blended, the
// current playback only, reversed), the level of detail, drawn layers, joint
// hooks, attachments and the shared buffer's room, points of interest, and
// no allocation over a hundred playing frames.
#include <atomic>
#include <cstdlib>
#include <vector>

#include "chardef/instance_testkit.h"

using namespace cdtest;

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

#if defined(VX_ASAN)
// The sanitizer runtime calls these on every allocation it serves.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) { g_allocations.fetch_add(1, std::memory_order_relaxed); }
void OnFree(const volatile void*) {}
void InstallCounter() {
    static const int installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    (void)installed;
}
}  // namespace
#else
namespace {
void InstallCounter() {}
}  // namespace
void* operator new(size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size ? size : 1);
    if (!p) std::abort();
    return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

// The "probe" data handler: its word is a number it keeps; a run records
// it with the activation's marks and whether it had a matrix.
struct Run {
    uintptr_t data;
    u8 marks;
    bool matrix;
};
std::vector<Run>& Runs() {
    static std::vector<Run> r;
    return r;
}
void ProbeParse(VxFPar* p, ActivePoi* a) { a->data = (uintptr_t)VxFParGetExprInt(p); }
void ProbeRun(AnimInstance*, const VuMtx* m, uintptr_t, ActivePoi* a) {
    Runs().push_back({a->data, (u8)(a->flags & (CB_POI_STARTS | CB_POI_CURRENT | CB_POI_INCOMING)), m != nullptr});
}

std::vector<std::pair<uintptr_t, s32>>& HookCalls() {
    static std::vector<std::pair<uintptr_t, s32>> h;
    return h;
}
void JointHookProbe(AnimInstance*, VuMtx* m, uintptr_t user, const VxQuat*) {
    HookCalls().push_back({user, (s32)m->m[12]});
}

const char kDef[] =
    "CHARACTER Poser\n"
    "  PATH chars\\poser\n"
    "  OBJECT poser 10\n"
    "  OBJECT poser_lo 100\n"
    "  OBJECT poser_far\n"
    "  DEFINEPOI Hand 1\n"
    "  DEFINEPOI Far 9\n"
    "  DEFINEJOINT waist 1\n"
    "  ACTIVATEGLOBALPOI Hand probe 1\n"
    "  ANIMGROUP idle\n"
    "    ANIMENTRY idle idle\n"
    "      ACTIVATEPOI Hand 0.2 0.4 probe 2\n"
    "      ACTIVATEPOIONCE Hand 0.5 probe 3\n"
    "      ACTIVATEPOI Far 0.7 0.8 probe 4\n"
    "      ACTIVATEPOI Hand 0.1 0.9\n"
    "      ACTIVELAYERS 0 0.5 2 3\n"
    "      SETANIMFLAG 0.2 0.4 hit\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP walk\n"
    "    ANIMENTRY walk walk\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "  ANIMGROUP back\n"
    "    ANIMENTRY back idle\n"
    "      RATE -24\n"
    "    ENDANIMENTRY\n"
    "  ENDANIMGROUP\n"
    "ENDCHARACTER\n";

enum { kIdle, kWalk, kBack };

class Posing : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        Runs().clear();
        HookCalls().clear();
        ASSERT_EQ(Init(), 1);
        ASSERT_GE(charbaseAddHandlerSet("probe", ProbeParse, ProbeRun), 0);
        set_ = LoadSet(kDef, "chars/poser", "Poser", {{"idle.an3", MovingAnim(25)}, {"walk.an3", MovingAnim(25, 100)}});
        ASSERT_NE(set_, nullptr);
        ASSERT_EQ(set_->loadCount, 1);
        ASSERT_NE(set_->lods[0].object, nullptr);
    }
    AnimInstance* At(int group, f32 frame) {
        AnimInstance* in = charbaseCreateInstance(set_);
        EXPECT_NE(in, nullptr);
        charbaseSetAnim(in, group, CB_ANIM_IMMEDIATE);
        Place(&in->current, frame);
        in->forcedLod = 0;
        return in;
    }
    static void Place(AnimPlayback* pb, f32 frame) {
        pb->accumulator = pb->frame = frame;
        pb->phase = frame / 25.0f;
    }
    AnimSet* set_ = nullptr;
    VuMtx joints_[CB_SHARED_JOINTS];
};

}  // namespace

TEST_F(Posing, JointMatricesShowTheSampledFrames) {
    AnimInstance* in = At(kIdle, 5.0f);
    u32 mask = 0;
    EXPECT_EQ(charbasePoseInstance(in, nullptr, joints_, &mask, CB_POSE_SAMPLE_ONLY, 256), 2);
    EXPECT_NEAR(joints_[0].m[12], 4.0f, 1e-3);  // root x = frame - 1
    EXPECT_NEAR(joints_[1].m[12], 4.0f, 1e-3);  // the child one unit above it
    EXPECT_NEAR(joints_[1].m[13], 1.0f, 1e-3);
    EXPECT_NEAR(in->current.root[0], 4.0f, 1e-3);
    // A blend of a quarter toward walk at its frame 1 (root x 100).
    charbaseSetAnim(in, kWalk, 0);
    ASSERT_EQ(in->incoming.group, kWalk);
    in->blend = 0.25f;
    charbasePoseInstance(in, nullptr, joints_, nullptr, CB_POSE_SAMPLE_ONLY, 256);
    EXPECT_NEAR(joints_[0].m[12], 4.0f * 0.75f + 100.0f * 0.25f, 1e-2);
    EXPECT_NEAR(in->incoming.root[0], 100.0f, 1e-2);
    // Flag 4: the current playback alone.
    charbasePoseInstance(in, nullptr, joints_, nullptr, CB_POSE_SAMPLE_ONLY | CB_POSE_CURRENT_ONLY, 256);
    EXPECT_NEAR(joints_[0].m[12], 4.0f, 1e-3);
    // Through updates: frame 5 + 12 frames of 1/24 s, wrapping at 25.
    charbaseSetAnim(in, kIdle, CB_ANIM_IMMEDIATE);
    Place(&in->current, 5.0f);
    for (int i = 0; i < 12; ++i) charbaseUpdateInstance(in, 1.0f / 24.0f);
    charbasePoseInstance(in, nullptr, joints_, nullptr, 0, 256);
    EXPECT_NEAR(joints_[0].m[12], 16.0f, 1e-2);
    for (int i = 0; i < 12; ++i) charbaseUpdateInstance(in, 1.0f / 24.0f);  // 29 -> 5 after a wrap
    charbasePoseInstance(in, nullptr, joints_, nullptr, 0, 256);
    EXPECT_EQ(in->current.loops, 1);
    EXPECT_NEAR(joints_[0].m[12], 4.0f, 1e-2);
    // A reversed entry samples from the end.
    charbaseSetAnim(in, kBack, CB_ANIM_IMMEDIATE);
    Place(&in->current, 5.0f);
    charbasePoseInstance(in, nullptr, joints_, nullptr, CB_POSE_SAMPLE_ONLY, 256);
    EXPECT_NEAR(joints_[0].m[12], 19.0f, 1e-2);  // frame 25 - 5
    charbaseReleaseInstance(in);
}

TEST_F(Posing, ALocatorAtTheCurrentPoseFiresNothing) {
    AnimInstance* in = At(kIdle, 5.0f);
    Runs().clear();
    VuMtx at = VxMtxIdentity;
    ASSERT_EQ(charbaseInstanceLocator(in, 1, &at), 1);
    EXPECT_NEAR(at.m[12], 4.0f, 1e-3);  // joint 1 of frame 5
    EXPECT_NEAR(at.m[13], 1.0f, 1e-3);
    EXPECT_TRUE(Runs().empty());
    at.m[12] = -7.0f;
    EXPECT_EQ(charbaseInstanceLocator(in, Obj().locators, &at), 0);  // past the object's locators
    EXPECT_EQ(at.m[12], -7.0f);
    EXPECT_EQ(charbaseInstanceLocator(in, -1, &at), 0);
    charbaseReleaseInstance(in);
}

TEST_F(Posing, LevelOfDetailAndLayers) {
    AnimInstance* in = At(kIdle, 5.0f);
    const struct {
        int forced;
        f32 x;
        int lod;
    } lods[] = {{0, 0, 0}, {7, 0, 2}, {-1, 0, 0}, {-1, 50, 1}, {-1, 500, 2}};
    for (const auto& l : lods) {
        in->forcedLod = l.forced;
        in->matrix.m[12] = l.x;
        charbasePoseInstance(in, nullptr, joints_, nullptr, CB_POSE_SAMPLE_ONLY, 256);
        EXPECT_EQ(in->lod, l.lod) << "forced " << l.forced << " at " << l.x;
    }
    in->forcedLod = 0;
    in->matrix.m[12] = 0;
    // ACTIVELAYERS 0 0.5 2 3 at phase 0.2, plus a forced-on and a forced-off layer.
    u32 mask = 0;
    in->layersOn = 1u << 5;
    in->layersOff = 1u << 3;
    charbasePoseInstance(in, nullptr, joints_, &mask, CB_POSE_SAMPLE_ONLY, 256);
    EXPECT_EQ(mask, (1u << 2) | (1u << 5));
    int count = 0;
    Obj().draws.clear();
    in->modeFlags |= CB_MODE_DRAW_FLAG;
    EXPECT_NE(charbaseDrawInstance(in, nullptr, nullptr, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(Obj().draws.size(), 1u);
    EXPECT_EQ(Obj().draws[0], (std::pair<int, int>{2, 2}));
    EXPECT_EQ(Obj().drawFlag, 0xFF);
    // A mask of 0 draws layer 0.
    const u32 none = 0;
    charbaseDrawInstance(in, nullptr, joints_, &none, 0, nullptr);
    EXPECT_EQ(Obj().draws[1], (std::pair<int, int>{1, 0}));
    charbaseReleaseInstance(in);
}

TEST_F(Posing, JointHooksRunOnceAndAFullPoseDropsThem) {
    AnimInstance* in = At(kIdle, 5.0f);
    EXPECT_EQ(charbaseAddJointHook(in, 0, JointHookProbe, 7), 1);
    EXPECT_EQ(charbaseAddJointHook(in, 0, nullptr, 8), 1);  // queued, never called
    EXPECT_EQ(charbaseAddJointHook(in, 5, JointHookProbe, 9), 0);
    EXPECT_EQ(ReportsWith("has no joint definition 5"), 1);
    uintptr_t hooks[4];
    s32 numbers[4];
    EXPECT_EQ(charbaseListJointHooks(in, hooks, numbers, 3), 1);
    EXPECT_EQ(numbers[0], 1);
    EXPECT_EQ(hooks[1], 0u);
    EXPECT_EQ(numbers[1], -1);
    // Flag 1: the hook runs, stays queued, and no point of interest runs.
    charbasePoseInstance(in, nullptr, joints_, nullptr, CB_POSE_SAMPLE_ONLY, 256);
    EXPECT_EQ(HookCalls().size(), 1u);
    EXPECT_TRUE(Runs().empty());
    EXPECT_EQ(charbaseListJointHooks(in, hooks, numbers, 3), 1);
    charbasePoseInstance(in, nullptr, joints_, nullptr, 0, 256);
    ASSERT_EQ(HookCalls().size(), 2u);
    EXPECT_EQ(HookCalls()[1], (std::pair<uintptr_t, s32>{7, 4}));  // joint 1 sits at x = 4
    EXPECT_EQ(charbaseListJointHooks(in, hooks, numbers, 3), 0);
    charbasePoseInstance(in, nullptr, joints_, nullptr, 0, 256);
    EXPECT_EQ(HookCalls().size(), 2u);
    charbaseReleaseInstance(in);
}

TEST_F(Posing, AttachedInstancesPoseAfterTheParentAndTheSharedBufferHoldsThem) {
    AnimInstance* parent = At(kIdle, 5.0f);
    AnimInstance* onParent = At(kWalk, 1.0f);
    AnimInstance* onHand = At(kIdle, 3.0f);
    parent->matrix.m[13] = 10.0f;
    EXPECT_EQ(charbaseAttachInstance(parent, onParent, -1, 0), 1);
    EXPECT_EQ(charbaseAttachInstance(parent, onHand, 1, 5), 1);  // higher priority: first
    EXPECT_EQ(charbaseAttachInstance(onHand, parent, -1, 0), 0);  // no cycles
    EXPECT_EQ(parent->firstChild, onHand);
    EXPECT_EQ(onHand->nextSibling, onParent);
    EXPECT_EQ(charbasePoseInstance(parent, nullptr, joints_, nullptr, 0, 256), 6);
    // At locator -1: the parent's matrix; at locator 1: joint 1's matrix of
    // the parent's pose times the parent's matrix.
    EXPECT_EQ(onParent->matrix.m[13], 10.0f);
    EXPECT_NEAR(onHand->matrix.m[12], 4.0f, 1e-3);
    EXPECT_NEAR(onHand->matrix.m[13], 11.0f, 1e-3);
    EXPECT_NEAR(joints_[2].m[12], 2.0f, 1e-3);    // onHand at frame 3, after the parent's 2
    EXPECT_NEAR(joints_[4].m[12], 100.0f, 1e-2);  // onParent next
    int count = 0;
    Obj().draws.clear();
    EXPECT_NE(charbaseDrawInstance(parent, nullptr, nullptr, nullptr, 0, &count), 0);
    EXPECT_EQ(count, 6);
    ASSERT_EQ(Obj().draws.size(), 3u);
    EXPECT_EQ(Obj().drawJoints[1], charbaseGetJointMatrices() + 2);
    EXPECT_EQ(Obj().draws[1], (std::pair<int, int>{1, 0}));  // children draw layer 0

    // Objects of 200 joints: the first child no longer fits the shared 256,
    // so it and what hangs from it are left out of pose and draw alike.
    Obj().Build(200);
    count = 0;
    Obj().draws.clear();
    charbaseDrawInstance(parent, nullptr, nullptr, nullptr, 0, &count);
    EXPECT_EQ(count, 200);
    EXPECT_EQ(Obj().draws.size(), 1u);
    EXPECT_GE(ReportsWith("do not fit the 56 left in the joint buffer"), 2);
    EXPECT_EQ(charbaseDetachInstance(onHand), 1);
    EXPECT_EQ(charbaseDetachInstance(onHand), 0);
    EXPECT_EQ(onHand->parentLocator, -1);
    charbaseReleaseInstance(parent);
    EXPECT_EQ(onParent->parent, nullptr);
    charbaseReleaseInstance(onParent);
    charbaseReleaseInstance(onHand);
}

TEST_F(Posing, PointsOfInterestRunInTheirWindows) {
    AnimInstance* in = At(kIdle, 7.5f);  // phase 0.3
    auto pose = [&](f32 frame) {
        Runs().clear();
        Place(&in->current, frame);
        charbasePoseInstance(in, nullptr, joints_, nullptr, 0, 256);
    };
    pose(7.5f);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].data, 1u);  // global: every pose
    EXPECT_TRUE(Runs()[0].matrix);
    EXPECT_EQ(Runs()[1].data, 2u);
    EXPECT_EQ(Runs()[1].marks, CB_POI_STARTS | CB_POI_CURRENT);
    EXPECT_EQ(in->animFlags, 1u);  // SETANIMFLAG 0.2 0.4
    EXPECT_EQ(in->animFlagsSet, 1u);
    pose(8.75f);  // 0.35: the range again, no longer its first run
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].marks, CB_POI_CURRENT);
    EXPECT_EQ(in->animFlagsSet, 0u);
    pose(12.5f);  // 0.5: the one-shot, once per cycle
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].data, 3u);
    EXPECT_EQ(Runs()[1].marks, CB_POI_STARTS | CB_POI_CURRENT);
    EXPECT_EQ(in->animFlagsCleared, 1u);
    pose(12.5f);
    EXPECT_EQ(Runs().size(), 1u);
    pose(18.75f);  // 0.75: a locator the object lacks runs with no matrix
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].data, 4u);
    EXPECT_FALSE(Runs()[1].matrix);
    // After a wrap the one-shot runs again.
    in->current.activePois = 0;
    pose(12.5f);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].data, 3u);
    // Both playbacks on the same entry: one run with both marks.
    charbaseSetAnim(in, kIdle, CB_ANIM_RESTART);
    ASSERT_EQ(in->incoming.group, kIdle);
    Place(&in->incoming, 7.5f);
    pose(7.5f);
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[1].data, 2u);
    EXPECT_EQ(Runs()[1].marks, CB_POI_STARTS | CB_POI_CURRENT | CB_POI_INCOMING);
    charbaseReleaseInstance(in);
}

TEST_F(Posing, AHundredPlayingFramesAllocateNothing) {
    AnimInstance* in = At(kIdle, 1.0f);
    AnimInstance* child = At(kWalk, 1.0f);
    charbaseAttachInstance(in, child, 1, 0);
    // The probes record into vectors with room for every call.
    Runs().reserve(4000);
    HookCalls().reserve(4000);
    Obj().draws.reserve(4000);
    Obj().drawJoints.reserve(4000);
    InstallCounter();
    const long before = g_allocations.load();
    for (int frame = 0; frame < 100; ++frame) {
        if (frame == 40) charbaseSetAnim(in, kWalk, 0);
        if (frame == 70) charbaseSetAnim(in, kIdle, 0);
        in->matrix.m[12] += 0.1f;
        charbaseAddJointHook(in, 0, JointHookProbe, 1);
        charbaseUpdateInstance(in, 1.0f / 30.0f);
        charbaseDrawInstance(in, nullptr, nullptr, nullptr, 0, nullptr);
    }
    const long after = g_allocations.load();
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(HookCalls().size(), 100u);
    EXPECT_GE(Runs().size(), 100u);
    charbaseReleaseInstance(child);
    charbaseReleaseInstance(in);
}
