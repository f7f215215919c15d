/*
 * Checks a robot's effects against fake world and shell services, so that what reaches the outside
 * can be counted. The fixture installs the fakes before a test and takes them out afterwards; the
 * lambdas behind them write to g_calls and g_shake, which the tests then read. A test sets the
 * creature's fields by hand, calls the effect function directly and compares the records and the
 * creature's own fields. The plain tests, for sound indices, mode requests and the value a hit
 * shake returns, build a bare creature and install no services.
 */
#include "game/creatures/hits/creaturefx.h"

#include <gtest/gtest.h>

#include <memory>

#include <vector>

#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/fxhooks.h"
#include "game/shell/recordutil.h"

namespace {

// Within a family the row is 0 or 1 for the large and the smaller size, plus 2 for SIDE_MORVAI.
// Friend and enemy sides share the Lumari rows, and a medium robot counts as small.
TEST(CreatureMoveSounds, SideAndSizePickTheRow) {
    struct Case {
        s32 side, size;
        s32 walk;  // index of the walk sound
        const char* name;
    } cases[] = {
        {SIDE_LUMARI, SIZE_LARGE, 0, "anim_lumari_lg_walk"},
        {SIDE_LUMARI, SIZE_SMALL, 1, "anim_lumari_sm_walk"},
        {SIDE_MORVAI, SIZE_LARGE, 2, "anim_morvai_lg_walk"},
        {SIDE_MORVAI, SIZE_MEDIUM, 3, "anim_morvai_sm_walk"},
        {SIDE_FRIEND, SIZE_LARGE, 0, "anim_lumari_lg_walk"},
        {SIDE_ENEMY, SIZE_MEDIUM, 1, "anim_lumari_sm_walk"},
    };
    auto def = std::make_unique<CharacterDef>();
    auto c = std::make_unique<Creature>();
    c->characterDef = def.get();
    for (const Case& k : cases) {
        def->side = k.side;
        def->size = k.size;
        const s32 i = CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_WALK);
        EXPECT_EQ(i, k.walk) << k.side << " " << k.size;
        EXPECT_STREQ(g_creatureMoveSoundNames[i], k.name);
        // The same offset must hold in another family: a small Morvai robot gets 45 + 3 = 48, the
        // last of the 49 names.
        EXPECT_EQ(CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_RECOIL), CREATURE_MOVE_SOUND_RECOIL + k.walk);
    }
    // The single stop sound takes no offset.
    EXPECT_EQ(CreatureMoveSound(c.get(), CREATURE_MOVE_SOUND_STOP), CREATURE_MOVE_SOUND_STOP);
    EXPECT_STREQ(g_creatureMoveSoundNames[CREATURE_MOVE_SOUND_STOP], "Ald_FS_Stop");
    EXPECT_STREQ(g_creatureMoveSoundNames[48], "anim_morvai_sm_recoil");
}

// Each case gives a mode, the request bits and the mode expected after one call. Mode 3 ignores
// 0x30 but goes back to 1 on 0x2, and the requests must read zero afterwards even where the mode
// stays.
TEST(CreatureModeSound, RequestBitsStepTheCombatMode) {
    auto c = std::make_unique<Creature>();
    CreatureSpecialState& g = c->specialState;
    struct Case {
        u32 mode, requests, modeOut;
    } cases[] = {
        {3, 0x2, 1}, {0, 0x30, 1}, {2, 0x30, 3}, {3, 0x30, 3}, {4, 0x30, 0}, {1, 0x20, 4}, {2, 0x0, 2},
    };
    for (const Case& k : cases) {
        g.mode = k.mode;
        g.requests = k.requests;
        CreatureModeSound(c.get());
        EXPECT_EQ(g.mode, k.modeOut) << k.mode << " " << k.requests;
        EXPECT_EQ(g.requests, 0u);
    }
}

// The world and effects services the effects reach, as fakes that record.
struct Calls {
    std::vector<f32> scorchSizes;
    std::vector<f32> pushStrengths;
    s32 rays = 0;
    VuVec rayHit;
    u32 raySurface = 0;
    s32 trailPoints = 0;
    f32 trailWidth = 0.0f;
    f32 trailEdge0x = 0.0f;
    u32 trailColour = 0;
    // No slot plays until a test names one.
    s32 playingSlot = -1;
    s32 matricesSet = 0;
};
// The fakes are lambdas without captures, so what they record has to live outside the tests.
Calls g_calls;
ShakeRecord g_shake;

// Clears both records before hooking up the fakes, so counts from an earlier test can't leak into
// the next.
void InstallFakes() {
    g_calls = Calls{};
    g_shake = ShakeRecord{};
    CreatureWorldLinks w{};
    w.addScorchMark = [](const VuVec*, u16, f32 size, f32) { g_calls.scorchSizes.push_back(size); };
    w.pushBodiesFrom = [](const VuVec*, f32, f32 strength, f32, f32) { g_calls.pushStrengths.push_back(strength); };
    // Reports a hit whatever the ray's ends are; a test steers the result through rayHit and
    // raySurface.
    w.staticRay = [](const VuVec*, const VuVec*, f32, VuVec* hit, u32* surface) {
        ++g_calls.rays;
        *hit = g_calls.rayHit;
        *surface = g_calls.raySurface;
        return 1;
    };
    CreatureWorldSetLinks(&w);
    ShellFxHooks fx{};
    fx.streakTrailAddPoint = [](const VuVec* edges, f32 width, u32 colour, u32* handle) {
        ++g_calls.trailPoints;
        g_calls.trailEdge0x = edges[0].x;
        g_calls.trailWidth = width;
        g_calls.trailColour = colour;
        *handle = 1;
    };
    // A non-zero answer means playing, here -1 for the chosen slot.
    fx.vfxIsPlaying = [](s32 slot) { return slot == g_calls.playingSlot ? -1 : 0; };
    fx.vfxSetMatrix = [](s32, const VuMtx*) { ++g_calls.matricesSet; };
    fx.gameCameraShake = []() { return &g_shake; };
    ShellSetFxHooks(&fx);
}

// Counts the slots whose elapsed time is zero. A cleared record would count in full, so the caller
// first has to mark its slots as ended.
int StartedSlots() {
    int n = 0;
    for (const ShakeSlot& s : g_shake.slots) n += s.elapsed == 0.0f;
    return n;
}

class CreatureFxTest : public creaturetest::CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        InstallFakes();
    }
    // The hooks go before the base fixture is torn down. The mount function is reset here as well,
    // since a test installs it by itself and it would otherwise stay set for later tests.
    void TearDown() override {
        CreatureWorldSetLinks(nullptr);
        ShellSetFxHooks(nullptr);
        g_creatureMountMatrix = nullptr;
        CreatureTest::TearDown();
    }
};

// A fall speed of exactly -15 still lands softly, as CREATURE_HARD_KNOCK_LANDING has to be passed:
// -15.5 gives the larger scorch mark and the stronger push.
TEST_F(CreatureFxTest, KnockBackLandingHardAndSoft) {
    struct Case {
        f32 fallSpeed, scorch, push;
    } cases[] = {{-10.0f, 1.5f, 1.25f}, {-15.0f, 1.5f, 1.25f}, {-15.5f, 3.0f, 7.5f}};
    for (const Case& k : cases) {
        g_calls = Calls{};
        Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
        c->flags |= CREATURE_KNOCK_BACK;
        // Late enough in the knock-back for a landing to count; the last part of the test starts
        // from zero and gets none.
        c->knockTime = 0.3f;
        c->body.savedFallSpeed = k.fallSpeed;
        c->body.material.SetFriction(0.5f);
        CreatureKnockBackLanding(c);
        EXPECT_EQ(c->body.material.friction, 0.0f);  // no grip while knocked back
        ASSERT_EQ(g_calls.scorchSizes.size(), 1u) << k.fallSpeed;
        EXPECT_EQ(g_calls.scorchSizes[0], k.scorch);
        ASSERT_EQ(g_calls.pushStrengths.size(), 1u);
        EXPECT_EQ(g_calls.pushStrengths[0], k.push);
        EXPECT_FALSE(c->flags & CREATURE_KNOCK_BACK);
        // The landing trades one flag for the other, and the second lasts until the next call,
        // which clears it.
        EXPECT_TRUE(c->flags & CREATURE_KNOCK_BACK_LAST);
        // The next frame lands nothing more.
        CreatureKnockBackLanding(c);
        EXPECT_EQ(g_calls.scorchSizes.size(), 1u);
        EXPECT_FALSE(c->flags & CREATURE_KNOCK_BACK_LAST);
    }
    // Early in the knock-back only its timer runs.
    g_calls = Calls{};
    Creature* c = Make(VuVec(5.0f, 0.0f, 0.0f));
    c->flags |= CREATURE_KNOCK_BACK;
    c->knockTime = 0.0f;
    CreatureKnockBackLanding(c);
    EXPECT_TRUE(g_calls.scorchSizes.empty());
    EXPECT_NEAR(c->knockTime, kDt, 1e-6f);
}

// With the frame counter at 100, a stamp of 98 is stale, while 101 counts because the next frame's
// stamp is accepted too.
TEST_F(CreatureFxTest, TrailPointsOnlyFromFreshStreakEvents) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    g_creatureFrame = 100;
    c->events[EVENT_POLESTREAK].stamp = 98;  // two frames ago
    c->events[EVENT_STREAK1].stamp = 101;    // placed by this frame's pose
    c->events[EVENT_STREAK1].matrix.m[0] = 2.0f;
    CreatureAddTrailPoint(c, EVENT_POLESTREAK);
    EXPECT_EQ(g_calls.trailPoints, 0);
    CreatureAddTrailPoint(c, EVENT_STREAK1);
    // The index is one past the last record, so it must be turned away before the array is read.
    CreatureAddTrailPoint(c, CREATURE_EVENT_RECORDS);  // no such record
    EXPECT_EQ(g_calls.trailPoints, 1);
    EXPECT_EQ(g_calls.trailEdge0x, 2.0f);  // the record's first row is an edge
    EXPECT_EQ(g_calls.trailWidth, 0.3f);
    EXPECT_EQ(g_calls.trailColour, 0x80808080u);
    EXPECT_EQ(c->events[EVENT_STREAK1].rest[0], 1u);  // the trail's handle stays with the record
}

// A standing foot casts no ray. Once the touch-down bit is set, frames 0 to 9 give two rays, one
// in five, and the surface the ray reports is kept for that foot.
TEST_F(CreatureFxTest, FeetProbeOnlyWhenMovingOrTouchingDown) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    CharacterDef def{};
    def.skidEffectCount = 1;
    def.skidEffects[0] = {PFX_SPARKS, 4, 2};
    c->characterDef = &def;
    g_calls.raySurface = 2;
    c->flags |= 0x1;  // foot 0 stands, did not just touch down
    for (u32 f = 0; f < 10; ++f) {
        g_creatureFrame = f;
        CreatureFootEffects(c);
    }
    EXPECT_EQ(g_calls.rays, 0);
    EXPECT_EQ(c->footSurfaces[0], 0u);
    c->flags |= 0x8;  // it touched down this frame: one probe in five frames
    for (u32 f = 0; f < 10; ++f) {
        g_creatureFrame = f;
        CreatureFootEffects(c);
    }
    EXPECT_EQ(g_calls.rays, 2);
    EXPECT_EQ(c->footSurfaces[0], 2u);
    // A skid runs down only on the ground.
    c->skidTime = 1.0f;
    CreatureFootEffects(c);
    EXPECT_NEAR(c->skidTime, 1.0f - kDt, 1e-6f);
}

// The model origin is at height zero, so the two hits lie 0.4 and 0.6 below it. Just the nearer
// one leaves a mark, which puts the limit between them.
TEST_F(CreatureFxTest, ScorchBelowOnlyOnNearGround) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    g_calls.rayHit = VuVec(0.0f, -0.4f, 0.0f);
    CreatureScorchBelow(c);
    g_calls.rayHit = VuVec(0.0f, -0.6f, 0.0f);
    CreatureScorchBelow(c);
    ASSERT_EQ(g_calls.scorchSizes.size(), 1u);
    EXPECT_EQ(g_calls.scorchSizes[0], 1.6f);
}

TEST_F(CreatureFxTest, AttachedVfxFreesStoppedEntriesTheSameFrame) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    // Without a mount function an entry stays where it is and no matrix would be set, so the test
    // supplies one that answers with the identity.
    g_creatureMountMatrix = [](Creature*, int, int, VuMtx* out) {
        *out = VxMtxIdentity;
        return 1;
    };
    CreatureVfxAttachList list{};
    list.owner = c;
    for (u16& e : list.entries) e = CREATURE_ATTACHED_NONE;
    // 5 << 10 puts the slot in the top six bits and leaves bit 6 clear, which selects a weapon
    // mount with part index 0.
    list.entries[0] = (u16)(5 << 10);          // slot 5, on a weapon mount
    list.entries[1] = (u16)((7 << 10) | 2);    // slot 7, turned one step
    // The total over the lists has to match the two entries filled in by hand, because freeing one
    // takes it down to 1.
    g_creatureAttachedVfxCount = 2;
    g_calls.playingSlot = 5;
    CreatureAttachedVfx(&list);
    EXPECT_EQ(list.entries[0], (u16)(5 << 10));
    EXPECT_EQ(list.counters[0], 1);
    EXPECT_EQ(list.entries[1], CREATURE_ATTACHED_NONE);
    EXPECT_EQ(g_creatureAttachedVfxCount, 1);
    EXPECT_EQ(g_calls.matricesSet, 1);
}

// The returned value and the camera shake are separate: a weak blow of type 22 returns 1 without a
// shake, while type 28 shakes and returns 0. Type 31 shakes when strong, and type 12 does neither.
TEST_F(CreatureFxTest, HitShakeStartsTheCameraByBlow) {
    Creature* c = Make(VuVec(0.0f, 0.0f, 0.0f));
    c->body.physObj.flags1 |= PHYSOBJ_F1_SCORING;
    struct Case {
        s32 type;
        u8 strong, result;
        int slots;  // ShakeAdd starts two with a roll share
    } cases[] = {{22, 1, 1, 2}, {22, 0, 1, 0}, {28, 0, 0, 2}, {31, 0, 0, 0}, {31, 1, 0, 2}, {12, 1, 0, 0}};
    for (const Case& k : cases) {
        g_shake = ShakeRecord{};
        g_shake.sign = 1.0f;
        // Slots with elapsed equal to duration are free to be taken, and a newly started one then
        // stands out by its zero elapsed time.
        for (ShakeSlot& slot : g_shake.slots) slot.elapsed = slot.duration = 1.0f;  // all ended
        c->hitType = k.type;
        EXPECT_EQ(CreatureHitShake(c, k.strong), k.result) << k.type;
        EXPECT_EQ(StartedSlots(), k.slots) << k.type << " " << (int)k.strong;
    }
}

TEST(CreatureHitShake, OnlyScoringMeleeBlowsShake) {
    auto c = std::make_unique<Creature>();
    // The scoring flag must start clear, as the first expectation relies on its absence.
    c->body.physObj.Reset();
    c->hitType = 22;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);  // not marked as scoring
    c->body.physObj.flags1 |= PHYSOBJ_F1_SCORING;
    EXPECT_EQ(CreatureHitShake(c.get(), 0), 1);
    c->hitType = 28;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);
    c->hitType = 22;
    // This kind gets 0 even for the scoring blow of type 22 that returned 1 before.
    c->characterKind = KIND_ENERGY_DRONE;
    EXPECT_EQ(CreatureHitShake(c.get(), 1), 0);
}

}  // namespace
