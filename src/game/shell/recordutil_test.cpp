/*
 * Checks the record utilities one group at a time, with hand-made records and hooks in place of
 * the game's own. The utilities are templates that read members by name, so each small struct here
 * needs only the fields its templates touch. Hooks write what they were asked into g_rec as
 * strings, and a test compares the whole sequence through Take, which checks order and silence as
 * well as content. Frame counters, the frame time, pool names and list heads are globals shared by
 * all tests, so they are put back by the fixture or at the end of the test that changed them.
 */
#include "game/shell/recordutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/editorshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

using shelltest::g_rec;

class RecordUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        VxSineTableInit();  // the start-up's, before anything turns an angle
        g_rec.Clear();
        // The channel outlives a test. Left open, it would let ParticleFind skip the opening that
        // the first test counts.
        g_particleConsoleChannel = 0;
    }
    void TearDown() override {
        // The pools are named by bare pointer, so the names are dropped before another test can
        // free through them.
        CreaturePoolSet(nullptr, nullptr);
        ObjectPoolSet(nullptr);
        VxWarningHook = nullptr;
    }
};

// Stands outside the test because the hook below captures nothing.
int g_opens = 0;

TEST_F(RecordUtilTest, MissingParticlesAreNotedOnTheVisualsChannel) {
    ShellFxHooks fx{};
    fx.particleTypeFind = [](const char* name) -> s32 { return std::string(name) == "spark" ? 7 : -1; };
    fx.particleTypeFindInSet = [](const char* name, s32 set) -> s32 { return std::string(name) == "spark" ? set : -1; };
    ShellSetFxHooks(&fx);
    ShellEditorHooks editor{};
    g_opens = 0;
    // The first open answers channel 0, which counts as not opened: it is asked again.
    editor.consoleOpenChannel = [](const char* name) {
        g_rec.Add(std::string("open:") + name);
        // Answers 0 on the first call and 1 on the second.
        return g_opens++;
    };
    // The text is prefixed with channel and priority, so one string comparison covers all three
    // arguments; 131072 is CONSOLE_PRIORITY_PARTICLE, 0x20000.
    editor.consoleMessage = [](int channel, u32 priority, const char* text) {
        g_rec.Add(std::to_string(channel) + ":" + std::to_string(priority) + ":" + text);
    };
    ShellSetEditorHooks(&editor);
    EXPECT_EQ(ParticleFind("spark"), 7);
    EXPECT_EQ(ParticleFind(""), -1);  // an empty name says nothing
    EXPECT_TRUE(g_rec.Take().empty());
    // This one miss causes both openings: channel 0 is refused, channel 1 is kept, and only then
    // is the message sent. The miss on "fog" reuses channel 1, so no third opening is recorded.
    EXPECT_EQ(ParticleFind("smoke"), -1);
    EXPECT_EQ(ParticleFindInSet("fog", 3), -1);
    EXPECT_EQ(ParticleFindInSet("spark", 3), 3);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"open:Visuals", "open:Visuals",
                                                       "1:131072:Error missing particle smoke",
                                                       "1:131072:Error missing particle fog"}));
}

TEST_F(RecordUtilTest, NameTablesAndScenes) {
    // The end row carries 9 to show that a miss answers -1 and not the value beside the null name.
    // "FaceOff" has the value 0, so callers must compare with -1 to tell a miss from a hit.
    const NameTableEntry table[] = {{0, "FaceOff"}, {5, "Ghost"}, {37, "HUDOn"}, {9, nullptr}};
    EXPECT_EQ(NameTableLookup(table, "hudon"), 37);
    EXPECT_EQ(NameTableLookup(table, "FaceOff"), 0);
    EXPECT_EQ(NameTableLookup(table, "Nothing"), -1);
    EXPECT_EQ(NameTableLookup(nullptr, "x"), -1);

    ShellRenderHooks render{};
    render.sceneFree = [](VxScene*) { g_rec.Add("free"); };
    ShellSetRenderHooks(&render);
    // A made-up address will do, because the hook ignores its argument and the test only compares
    // the pointer with null.
    VxScene* scene = reinterpret_cast<VxScene*>(0x40);
    SceneRelease(&scene);
    EXPECT_EQ(scene, nullptr);
    // The first release set the pointer to null, so this one frees nothing; a null address is
    // accepted too. Just one "free" is recorded for the three calls.
    SceneRelease(&scene);
    SceneRelease(nullptr);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"free"}));
}

TEST_F(RecordUtilTest, ShakeSlots) {
    // The starters vary their values by up to a tenth either way. The seed makes the run
    // repeatable, and the checks below accept the whole band.
    VxRandSetSeed(1);
    ShakeRecord shake{};
    shake.sign = 1.0f;
    // No slot has run yet: slot 0.
    ShakeSlot* s = ShakeSlotStart(&shake, 2.0f, 0.5f, 0.5f, 0);
    EXPECT_EQ(s, &shake.slots[0]);
    EXPECT_EQ(s->duration, 2.0f);
    EXPECT_GE(s->second, 55000.0f * 0.9f);
    EXPECT_LE(s->second, 55000.0f * 1.1f);
    // With p = 0.5 the amplitude is 1 - 201 * 0.5 = -99.5 before the random factor. It is
    // negative, so the factor 1.1 gives the lower bound and 0.9 the upper.
    EXPECT_GE(s->first, -99.5f * 1.1f);
    EXPECT_LE(s->first, -99.5f * 0.9f);
    // The slot nearest its end is taken, a finished one at once.
    for (int i = 0; i < SHAKE_SLOTS; ++i) shake.slots[i] = ShakeSlot{0.5f, 1.0f, 0, 0, 0, 9, 0};
    // Slot 3 has 0.1 left, slot 5 has 0.2 and the others 0.5, so slot 3 is the one to be replaced.
    // The phase of 9 set above must be gone after the start.
    shake.slots[3].elapsed = 0.9f;
    shake.slots[5].elapsed = 0.8f;
    EXPECT_EQ(ShakeSlotStart(&shake, 1.0f, 0, 0, 1), &shake.slots[3]);
    EXPECT_EQ(shake.slots[3].phase, 0u);
    EXPECT_EQ(shake.slots[3].kind, 1u);
    // Slots 6 and 7 are both past their duration of 1.0, and slot 6 is the one returned.
    shake.slots[6].elapsed = 3.0f;
    shake.slots[7].elapsed = 2.0f;
    EXPECT_EQ(ShakeSlotStart(&shake, 1.0f, 0, 0, 0), &shake.slots[6]);

    // ShakeAdd over finished slots: a kind-0 and a kind-1 component per call,
    // the kind-1 ones of two calls with opposite signs.
    ShakeRecord add{};
    // The sign has to start as 1 or -1. Negating 0 gives 0 again, and the kind-1 components would
    // then never alternate.
    add.sign = 1.0f;
    // Elapsed equal to duration already counts as finished. Each start therefore finds a free
    // slot, and the two calls fill slots 0 and 1, then 2 and 3.
    for (ShakeSlot& sl : add.slots) sl.elapsed = sl.duration = 1.0f;
    ShakeAdd(&add, 1.0f, 0.01f, 0.0f, 1.0f);
    EXPECT_EQ(add.sign, -1.0f);
    EXPECT_EQ(add.slots[0].kind, 0u);
    EXPECT_EQ(add.slots[0].duration, 1.5f);
    EXPECT_EQ(add.slots[1].kind, 1u);
    EXPECT_EQ(add.slots[1].duration, 2.0f);
    ShakeAdd(&add, 1.0f, 0.01f, 0.0f, 1.0f);
    EXPECT_EQ(add.sign, 1.0f);
    EXPECT_EQ(add.slots[3].kind, 1u);
    // first = (1 - 201 p) r with p = 8 b sign d.
    EXPECT_LT(add.slots[1].first, 0.0f);
    // Here p is 8 * 0.01 * sign = 0.08 on the first call and -0.08 on the second. The amplitudes
    // are about 1 - 16.08 = -15.08 and 1 + 16.08 = 17.08, each times its random factor, which
    // cannot change the sign.
    EXPECT_GT(add.slots[3].first, 0.0f);
    // A fresh record: both components of one call meet in slot 0, the only
    // slot with a place in the order once the first has started.
    ShakeRecord fresh{};
    fresh.sign = 1.0f;
    ShakeAdd(&fresh, 1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(fresh.slots[0].kind, 1u);
    EXPECT_EQ(fresh.slots[1].duration, 0.0f);
}

TEST_F(RecordUtilTest, FadeTimers) {
    // Row two has no duration, so Remaining answers 1 and does not divide by zero. Row three gives
    // 1 - 1/4 = 0.75. Row four is held with no direction and is active and idle at once: the two
    // queries are not opposites.
    const struct {
        FadeTimer t;
        int active, idle, up, down;
        f32 remaining;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f, 0}, 0, 1, 0, 0, 1.0f},   {{1.0f, 0.0f, 1.0f, 0}, 1, 0, 1, 0, 1.0f},
        {{1.0f, 4.0f, -1.0f, 0}, 1, 0, 0, 1, 0.75f}, {{0.0f, 4.0f, 0.0f, 1}, 1, 1, 0, 0, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.IsActive(), c.active);
        EXPECT_EQ(c.t.IsIdle(), c.idle);
        EXPECT_EQ(c.t.IsDirectionUp(), c.up);
        EXPECT_EQ(c.t.IsDirectionDown(), c.down);
        EXPECT_EQ(c.t.Remaining(), c.remaining);
    }
}

TEST_F(RecordUtilTest, Views) {
    GameViewEntry entries[2] = {{{1, 2}, {0, 0}}, {{3, 4}, {0, 0}}};
    GameView view{};
    view.entries = entries;
    view.entryCount = 2;
    VxVec start = {0, 0, 0}, end = {0, 0, 10}, up = {0, 1, 0};
    ViewSetLookAt(&view, &start, &end, &up);
    // The ten units from start to end are scaled to length 1.
    EXPECT_EQ(view.direction.z, 1.0f);
    EXPECT_EQ(view.direction.w, 1.0f);
    EXPECT_EQ(view.eye.w, 1.0f);
    VuMtx expected;
    VxMtxViewLookAt(&expected, &start, &end, &up);
    // Compared exactly, since the view must hold the very matrix VxMtxViewLookAt builds from the
    // same three vectors.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(view.worldToView.m[i], expected.m[i]);
    // Going from 0 to non-zero copies each entry's current pair to its previous pair.
    ViewSetLatch(&view, 1);
    EXPECT_EQ(entries[1].previous[1], 4u);
    entries[1].current[1] = 8;
    ViewSetLatch(&view, 2);  // already latched: nothing copied
    EXPECT_EQ(entries[1].previous[1], 4u);
    // Only a return to 0 lets the next latch copy again, and that copy picks up the 8 written in
    // between.
    ViewSetLatch(&view, 0);
    ViewSetLatch(&view, 1);
    EXPECT_EQ(entries[1].previous[1], 8u);
}

struct Stamped {
    u32 frameStamp;
    s32 cachedValue;
    void* cachedPointer;
};

TEST_F(RecordUtilTest, FrameStamps) {
    // Two counters are involved: the cached look-ups compare the stamp with the engine's,
    // IsStampCurrentOrNext with the game's.
    VxSys.frameCounter = 50;
    Stamped s{50, 9, &s};
    EXPECT_EQ(CachedIfCurrentFrame(&s), 9);
    EXPECT_EQ(CachedPtrIfCurrentFrame(&s), &s);
    VxSys.frameCounter = 51;
    // A stale stamp answers the type's zero value, so a caller cannot tell it from a cached 0.
    EXPECT_EQ(CachedIfCurrentFrame(&s), 0);
    EXPECT_EQ(CachedPtrIfCurrentFrame(&s), nullptr);
    // At game frame 49 the stamp 50 is the next frame, at 50 the current one, and at 51 it is
    // already past.
    g_gameState.frameCounter = 49;
    EXPECT_EQ(IsStampCurrentOrNext(&s), 1);
    g_gameState.frameCounter = 50;
    EXPECT_EQ(IsStampCurrentOrNext(&s), 1);
    g_gameState.frameCounter = 51;
    EXPECT_EQ(IsStampCurrentOrNext(&s), 0);
    s.frameStamp = 0;
    g_gameState.frameCounter = 0xFFFFFF;  // the 24-bit counter wraps to 0
    EXPECT_EQ(IsStampCurrentOrNext(&s), 1);
    VxSys.frameCounter = 0;
    g_gameState.frameCounter = 0;
}

// A hand-made creature with the members the utilities name.
struct Controller {
    virtual ~Controller() = default;
    // A null creature would leave a "?" in the record, so the plain "control:4" expected later
    // also proves that the creature was passed on.
    virtual void Control(void* creature, int arg) { g_rec.Add("control:" + std::to_string(arg) + (creature ? "" : "?")); }
};
struct Creature {
    VuVec position;
    f32 pendingTime = PENDING_TIME_UNSET;
    VuMtx bodyMatrix;
    VuVec bodyOffset;
    struct {
        u16 slots[4];
        s32 current;
    } anim;
    struct {
        u16 playing, blendTo;
        f32 blendWeight, progress;
    } animPlayer;
    Controller* controller = nullptr;
    u32 stateWord = 0;
    u32* masks = nullptr;
    f32 timers[2] = {0.01f, 2.0f};
    f32 ratioValue = 6.0f;
    s16 ratioCount = 4;
};
// A slot without a mask array holds null here, so the mask operations may be asked only about
// slots that have been given one.
struct Owner {
    u32* slotMasks[8];
};

TEST_F(RecordUtilTest, CreatureQueries) {
    Creature c{};
    c.pendingTime = PENDING_TIME_UNSET;
    c.position = VuVec(1, 2, 3);
    // The near point is off by 0.0005 in x and z, inside the 0.001 tolerance; the far one is off
    // by 0.002 in x alone, which is enough to fail.
    VxVec near = {1.0005f, 2.0f, 2.9995f}, far = {1.002f, 2, 3};
    EXPECT_EQ(CreatureAtPoint(&c, &near), 1);
    EXPECT_EQ(CreatureAtPoint(&c, &far), 0);

    // The order matters: 5 is dropped while the time is unset, 0 is taken and ends that state, and
    // after it 5 is accepted.
    CreatureSetPendingTime(&c, 5.0f);
    EXPECT_EQ(c.pendingTime, PENDING_TIME_UNSET);
    CreatureSetPendingTime(&c, 0.0f);
    EXPECT_EQ(c.pendingTime, 0.0f);
    CreatureSetPendingTime(&c, 5.0f);
    EXPECT_EQ(c.pendingTime, 5.0f);

    // The matrix only moves by the near point. The offset (1, 0, 0) is negated before the
    // transform, so the origin's x is 1.0005 - 1 = 0.0005.
    VxMtxSetTranslation(&c.bodyMatrix, &near);
    c.bodyOffset = VuVec(1, 0, 0);
    VuVec origin;
    CreatureBodyOrigin(&c, &origin);
    EXPECT_NEAR(origin.x, 0.0005f, 1e-6f);
    EXPECT_EQ(origin.w, 1.0f);
    VuMtx frame;
    CreatureBodyFrame(&c, &frame);
    EXPECT_NEAR(frame.m[12], 0.0005f, 1e-6f);
    // The frame keeps the matrix's rotation part and replaces only the translation.
    EXPECT_EQ(frame.m[0], 1.0f);

    c.anim.slots[0] = ANIM_NONE;
    c.anim.slots[1] = 11;
    c.anim.slots[2] = 12;
    c.anim.current = 0;
    // Id 11 is playing and 12 is the blend target at weight 0. A query that asks for blending
    // falls back to the playing id until the weight rises above 0.
    c.animPlayer = {11, 12, 0.0f, 0.4f};
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 0, false), 1);  // empty and current
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 1, false), 1);
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 2, true), 0);   // no blend weight
    c.animPlayer.blendWeight = 0.5f;
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 2, true), 1);
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 1, true), 0);
    // The current slot is empty, so progress reads as complete and the player's 0.4 is ignored.
    EXPECT_EQ(CreatureAnimProgress(&c), 1.0f);
    c.anim.current = 1;
    EXPECT_EQ(CreatureAnimProgress(&c), 0.4f);
    EXPECT_EQ(CreatureIsAnimPlaying(&c, 0, false), 0);
    EXPECT_EQ(CreatureAnimSlotUsed(&c, 0), 0);
    EXPECT_EQ(CreatureAnimSlotUsed(&c, 2), 1);

    Controller controller;
    // There is no controller yet, so the call does nothing and leaves no entry.
    CreatureCallController(&c, 3);
    c.controller = &controller;
    CreatureCallController(&c, 4);
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"control:4"}));
    CreatureSetFlag17(&c, true);
    EXPECT_EQ(c.stateWord, 0x20000u);
    CreatureSetFlag17(&c, false);
    EXPECT_EQ(c.stateWord, 0u);
    EXPECT_EQ(CreatureRatio(&c), 1.5f);
    c.ratioCount = 0;
    EXPECT_EQ(CreatureRatio(&c), 0.0f);
    // The first timer would reach 0.01 - 0.016 = -0.006 and is held at 0; the second goes from 2.0
    // to 1.984.
    GameFrameTime = 0.016f;
    CreatureTimersTick(&c);
    EXPECT_EQ(c.timers[0], 0.0f);
    EXPECT_FLOAT_EQ(c.timers[1], 1.984f);
    GameFrameTime = 0.0f;
}

TEST_F(RecordUtilTest, CreatureMasksAreIndexedByPoolSlot) {
    // More than 64 slots, so that slot 65 falls in the second 64-bit word of a mask.
    constexpr u32 kSlots = 70;
    u32 bytes = VxFreeListSize(sizeof(Creature), kSlots, 15);
    void* block = VxMemAlloc(bytes, __FILE__, __LINE__);  // the engine's allocator lies below 4 GB
    VxFreeList* pool = VxFreeListInit(sizeof(Creature), kSlots, 15, block);
    ASSERT_NE(pool, nullptr);
    std::vector<Creature*> all;
    for (u32 i = 0; i < kSlots; ++i) all.push_back(new (VxFreeListAlloc(pool)) Creature());
    Creature* first = all[0];
    // The order in which the pool hands out slots is not relied on. With all 70 taken, the lowest
    // address must be slot 0.
    for (Creature* c : all) first = c < first ? c : first;
    CreaturePoolSet(pool, first);
    // Steps by the pool's own element size, which need not equal sizeof(Creature).
    auto slot = [&](u32 i) { return reinterpret_cast<Creature*>(reinterpret_cast<u8*>(first) + i * pool->elementSize); };
    EXPECT_EQ(CreatureSlotIndex(slot(69)), 69);
    // One byte into a slot and one slot past the end are both refused, each with a warning, hence
    // the two counted below.
    EXPECT_EQ(CreatureSlotIndex(reinterpret_cast<u8*>(slot(3)) + 1), -1);
    EXPECT_EQ(CreatureSlotIndex(slot(70)), -1);
    EXPECT_EQ(shelltest::g_warnings.size(), 2u);

    // Four 32-bit words make two 64-bit ones, room for 128 slots.
    u32 mask[4] = {};
    Creature* a = slot(1);
    a->masks = mask;
    CreatureMaskSet(a, slot(65), true);
    CreatureMaskSet(a, slot(33), true);
    EXPECT_EQ(mask[0], 0u);
    EXPECT_EQ(mask[1], 2u);  // bit 33 is bit 1 of the first pair's high word
    EXPECT_EQ(mask[2], 2u);  // bit 65: the second pair
    CreatureMaskSet(a, slot(33), false);
    EXPECT_EQ(mask[1], 0u);

    u32 ownerMask[4] = {};
    Owner owner{};
    owner.slotMasks[2] = ownerMask;
    CreatureMaskSetFor(&owner, slot(2), slot(5), true);
    EXPECT_TRUE(CreatureMaskTest(&owner, slot(2), slot(5)));
    EXPECT_FALSE(CreatureMaskTest(&owner, slot(2), slot(6)));
    EXPECT_EQ(ownerMask[0], 0x20u);

    CreaturePoolFree(slot(4));
    // All 70 slots were in use, so the one returned is the only free one.
    EXPECT_EQ(pool->freeCount, 1);
    // The name is withdrawn before the memory goes, so that the pool is never named while its
    // block is freed.
    CreaturePoolSet(nullptr, nullptr);
    VxMemFree(block, __FILE__, __LINE__);
}

struct Locked {
    u32 flags;
    s32 value;
    f32 elapsed, total;
    f32 current, end;
};

TEST_F(RecordUtilTest, SmallRecordRules) {
    Locked r{0, 0, 1.0f, 4.0f, 1.0f, 1.0f};
    EXPECT_TRUE(SetValueUnlessLocked(&r, 5));
    r.flags = 1;
    EXPECT_FALSE(SetValueUnlessLocked(&r, 6));
    EXPECT_EQ(r.value, 5);
    EXPECT_EQ(FractionOrZero(&r), 0.25f);
    r.total = 0.0f;
    EXPECT_EQ(FractionOrZero(&r), 0.0f);

    // Bit 0 must be set and bit 1 clear for a timer to run. Bit 2 then keeps it running even at
    // its end, as in the row with flags 5; without it the timer runs while current differs from
    // end.
    const struct {
        u32 flags;
        f32 current, end;
        int running;
    } timers[] = {{0, 1, 2, 0}, {3, 1, 2, 0}, {5, 1, 1, 1}, {1, 1, 1, 0}, {1, 1, 2, 1}};
    for (auto t : timers) {
        r.flags = t.flags;
        r.current = t.current;
        r.end = t.end;
        EXPECT_EQ(TimerRunning(&r), t.running) << t.flags;
    }

    // Both fields are nine bits wide. The low one takes the new value; the high one is lowered to
    // it when larger, so 300 becomes 200 while 100 stays. Bit 18, above both, is kept.
    u32 word = (300u << 9) | 5u;
    NineBitPairSet(&word, 200);
    EXPECT_EQ(word, (200u << 9) | 200u);
    word = (100u << 9) | 0x40000u;
    NineBitPairSet(&word, 200);
    EXPECT_EQ(word, (100u << 9) | 200u | 0x40000u);

    // Bits 2 and 3 together answer 0x10, bit 2 alone answers 0, and further bits do not alter the
    // answer.
    EXPECT_EQ(AbilityBitsCheck(0xC), 0x10u);
    EXPECT_EQ(AbilityBitsCheck(0x4), 0u);
    EXPECT_EQ(AbilityBitsCheck(0xFF), 0x10u);
}

struct Ped {
    u32 flags = 0;
    VuVec position, goal, velocity;
    f32 speed = 2.0f;
    VxAngle heading = 0;
    f32 timers[2] = {0.01f, 0.0f};
    struct {
        VuVec position, heading, second, direction;
        f32 leadTime;
    } route;
};

TEST_F(RecordUtilTest, PedestrianHeadings) {
    Ped p;
    // The height of 5 must not show in the offset, whose y is always 0.
    p.position = VuVec(1, 5, 1);
    p.route.position = VuVec(1, 0, 1);
    p.route.heading = VuVec(1, 0, 0);
    p.route.leadTime = 3.0f;
    p.route.second = VuVec(0, 0, -1);
    p.route.direction = VuVec(0, 0, 1);
    p.goal = VuVec(1, 0, 11);
    VuVec d;
    PedGoalOffset(&p, &d);
    // The route goal lies leadTime ahead along the heading: 1 + 1 * 3 = 4, less the pedestrian's
    // own 1, gives 3.
    EXPECT_EQ(d.x, 3.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
    EXPECT_EQ(PedFaceGoal(&p), VxAngAtan2(3.0f, 0.0f));
    // On a route the facing comes from speed times route.second, 2 * -1 = -2 in z, and not from
    // the goal.
    EXPECT_EQ(PedFaceVelocity(&p), VxAngAtan2(0.0f, -2.0f));
    p.flags = PED_FLAG_FIXED_GOAL;
    PedGoalOffset(&p, &d);
    EXPECT_EQ(d.z, 10.0f);
    // With a fixed goal the speed is ignored and the facing points at the goal, 11 - 1 = 10 ahead
    // in z.
    EXPECT_EQ(PedFaceVelocity(&p), VxAngAtan2(0.0f, 10.0f));
    PedVelocityFromSpeed(&p);
    EXPECT_EQ(p.velocity.z, 2.0f);
    EXPECT_EQ(p.velocity.w, 1.0f);

    GameFrameTime = 0.016f;
    PedTimerTickA(&p);
    // Unlike the creature timers this one is not held at 0. It stops below it, and the second tick
    // leaves it alone because it is no longer positive.
    EXPECT_FLOAT_EQ(p.timers[0], -0.006f);
    PedTimerTickA(&p);
    EXPECT_FLOAT_EQ(p.timers[0], -0.006f);
    PedTimerTickB(&p);
    EXPECT_EQ(p.timers[1], 0.0f);
    GameFrameTime = 0.0f;
}

struct RouteNode {
    f32 x, z;
    s16 height;
    u16 heading;
};
struct RouteRec {
    f32 limit, speedRatio;
    s16* speeds;
    u32 words[4];
};

TEST_F(RecordUtilTest, RoutesAndVehicles) {
    RouteNode n{4.0f, 6.0f, 250, 16384};
    VxVec p;
    RoutePoint3D(&n, &p, 1.0f);
    // 250 hundredths are 2.5, plus the base height of 1.
    EXPECT_FLOAT_EQ(p.y, 3.5f);
    EXPECT_EQ(p.z, 6.0f);
    RouteDirection(&n, &p);  // 16384 + 49152 is a full turn
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    n.heading = 0;
    RouteDirection(&n, &p);  // three quarters of a turn
    EXPECT_NEAR(p.x, -1.0f, 1e-4f);

    s16 speeds[3] = {};
    RouteRec r{10.0f, 0.0f, speeds, {1, 2, 3, 4}};
    RouteSpeedRatio(&r, 5.0f);
    EXPECT_EQ(r.speedRatio, 0.5f);
    r.limit = 0.0f;
    RouteSpeedRatio(&r, 5.0f);
    EXPECT_EQ(r.speedRatio, 0.0f);
    RouteSetSpeedEntry(&r, 2, 3.27f);
    // 3.27 becomes 32.7 tenths, and the conversion cuts off the fraction without rounding.
    EXPECT_EQ(speeds[2], 32);
    r.speeds = nullptr;
    // A record without a speed table ignores the call.
    RouteSetSpeedEntry(&r, 2, 1.0f);
    RouteNodeInit(&r);
    EXPECT_EQ(r.words[3], 0u);
    EXPECT_EQ(r.limit, 0.0f);

    struct {
        u32 flags;
    } v{3u << 6};
    EXPECT_EQ(VehicleModeIs0Or3(&v), 1);
    v.flags = 2u << 6;
    EXPECT_EQ(VehicleModeIs0Or3(&v), 0);
    // Only bits below the mode field are set, so the mode reads as 0.
    v.flags = 0x3Fu;
    EXPECT_EQ(VehicleModeIs0Or3(&v), 1);

    VehicleInitRecord vehicle;
    // The fields are filled with other values first, so that the initialiser's work shows. It
    // clears just the low two bits of flags, 0xFF to 0xFC, and keeps the rest.
    vehicle.flags = 0xFF;
    vehicle.words[6] = 9;
    VehicleRecordInit(&vehicle);
    EXPECT_EQ(vehicle.vectors[4].w, 1.0f);
    EXPECT_EQ(vehicle.flags, 0xFC);
    EXPECT_EQ(vehicle.height, 1.75f);
    EXPECT_EQ(vehicle.words[6], 0u);

    CreatureSubRecord sub;
    sub.blocks[2].flags = 3;
    CreatureRecordInit(&sub);
    EXPECT_EQ(sub.lead.w, 1.0f);
    // Only bit 0 is cleared, so 3 becomes 2.
    EXPECT_EQ(sub.blocks[2].flags, 2u);
    EXPECT_EQ(sub.blocks[3].scale[1], 1.0f);
    EXPECT_EQ(sub.range, 10000.0f);
    EXPECT_EQ(sub.handles[2], -1);
    EXPECT_EQ(sub.half, -1);
}

struct Instance {
    VuVec size;
    u32 type;
};
struct InstanceType {
    VuVec size;
};
// One record serves several unrelated templates. They share flags: bits 22 to 24 hold the kind,
// and bit 0 is the selected or blip flag.
struct Def {
    VuVec controlVectors[3];
    VuVec vec4;
    u32 flags;
    u32 value;
    VuMtx* matrix;
    VxVec* points;
    u32 pointCount;
};

TEST_F(RecordUtilTest, WorldObjectsAndDefinitions) {
    const s8 packed[4] = {127, -127, 0, 64};
    VuVec n;
    PackedNormalDecode(packed, &n);
    EXPECT_FLOAT_EQ(n.x, 1.0f);
    EXPECT_FLOAT_EQ(n.y, -1.0f);
    // The fourth byte, 64, plays no part in a normal, whose w is fixed at 1; the quaternion below
    // does decode it.
    EXPECT_EQ(n.w, 1.0f);
    f32 q[4];
    PackedQuatDecode(packed, q);
    EXPECT_FLOAT_EQ(q[3], 64 * PACKED_UNIT);

    InstanceType types[2] = {{VuVec(2, 2, 2)}, {VuVec(1, 3, 5)}};
    Instance inst{VuVec(2, 2, 2), 1};
    VuVec size;
    InstanceScaledSize(&inst, types, 2, &size);
    // Type 1 scales z by 5, so 2 * 5 = 10. Type 9 is outside the table of two and leaves the size
    // at 2.
    EXPECT_EQ(size.z, 10.0f);
    inst.type = 9;
    InstanceScaledSize(&inst, types, 2, &size);
    EXPECT_EQ(size.z, 2.0f);

    Def def{};
    VuVec v(7, 8, 9);
    CharDefSetVecA(&def, &v);
    CharDefSetVecC(&def, &v);
    EXPECT_EQ(def.controlVectors[2].z, 9.0f);
    EXPECT_EQ(def.controlVectors[1].z, 0.0f);
    SetVec4Field(&def, &v);
    EXPECT_EQ(def.vec4.y, 8.0f);
    SetDefault65_35_40(&v);
    EXPECT_EQ(v.x, 65.0f);
    EXPECT_EQ(v.w, 0.0f);

    def.flags = 4u << 22;
    def.value = 77;
    EXPECT_EQ(ValueIfKindBits(&def), 77u);
    def.flags = 5u << 22;
    EXPECT_EQ(ValueIfKindBits(&def), 0u);
    g_selectedRecord = nullptr;
    // Switching the flag off does not touch g_selectedRecord; only switching it on records the
    // address.
    SetSelectedIfFlag(&def, false);
    EXPECT_EQ(g_selectedRecord, nullptr);
    SetSelectedIfFlag(&def, true);
    EXPECT_EQ(g_selectedRecord, &def);
    EXPECT_EQ(def.flags & 1u, 1u);
    RadarBlipSetFlag(&def, false);
    EXPECT_EQ(def.flags & 1u, 0u);

    VuMtx m = VxMtxIdentity;
    m.m[12] = 3.0f;
    def.matrix = &m;
    ObjectTranslation(&def, &v);
    EXPECT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.w, 1.0f);
    VxVec points[2] = {{1, 2, 3}, {4, 5, 6}};
    def.points = points;
    def.pointCount = 2;
    VxVec out;
    // Index 1 is the last of two points; 2 and -1 are refused without writing to out.
    EXPECT_TRUE(PathGetPoint(&def, 1, &out));
    EXPECT_EQ(out.y, 5.0f);
    EXPECT_FALSE(PathGetPoint(&def, 2, &out));
    EXPECT_FALSE(PathGetPoint(&def, -1, &out));
}

struct Counted : thing {
    ~Counted() override { g_rec.Add("derived destructor"); }
};

TEST_F(RecordUtilTest, PoolsAndTrivialBodies) {
    u32 words[6] = {0xFFFFFFFFu, 1, 2, 3, 4, 5};
    EXPECT_EQ(RecordClearFirstByteAndFifthWord(words), words);
    // The first byte in memory is the low one of the word on a little-endian machine, so only the
    // bottom eight bits go.
    EXPECT_EQ(words[0], 0xFFFFFF00u);
    EXPECT_EQ(words[4], 0u);
    EXPECT_EQ(RecordSetFirstWord767(words), words);
    EXPECT_EQ(words[0], 767u);
    EXPECT_EQ(RecordAnswerOne(nullptr), 1u);
    EXPECT_EQ(RecordAnswer34(nullptr), 34u);
    // Seven is not a multiple of four, so the odd bytes at the end must be cleared too.
    u8 bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(MemZero(7, bytes), bytes);
    for (u8 b : bytes) EXPECT_EQ(b, 0);

    void* a[2] = {};
    void* b[2] = {};
    PhysFreeList[1] = nullptr;
    // The block's first word is overwritten with the old head, so a block needs room for a
    // pointer. After both pushes the list runs b, a, null.
    PhysPoolPushB(a);
    PhysPoolPushB(b);
    EXPECT_EQ(PhysFreeList[1], (void*)b);
    EXPECT_EQ(b[0], (void*)a);
    EXPECT_EQ(a[0], nullptr);
    // Both blocks are locals, so the global list must let go of them before the test returns.
    PhysFreeList[1] = nullptr;

    // No pool named: freeing is refused with a warning.
    CreaturePoolFree(words);
    ObjectPoolFree(words);
    EXPECT_EQ(shelltest::g_warnings.size(), 2u);

    // The object is built in plain storage because ThingDtor leaves the memory alone. Counted
    // would record an entry if the whole destructor chain ran.
    alignas(Counted) u8 storage[sizeof(Counted)];
    thing* t = new (storage) Counted();
    EXPECT_EQ(ThingDtor(t), t);
    EXPECT_TRUE(g_rec.Take().empty());  // only the base part ran
}

}  // namespace
