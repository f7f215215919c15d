// Attack slots: joining, the ring limit, moving arcs, wrapping past angle 0,
// releases and the per-frame trim.
#include "ai/attackslots.h"

#include "ai/ai_testkit.h"

namespace {

struct Fighter {
    AiBody body = {};
    AttackSlotLinks links;
    u32 flags3 = 0x2;
    void Init(f32 x, f32 z) {
        body.position = {x, 0, z};
        body.owner = this;
        links = AttackSlotLinks{};
        links.self = &body;
        links.flags3 = &flags3;
    }
};

AttackSlotLinks* LinksOf(AiBody* b) { return &static_cast<Fighter*>(b->owner)->links; }

class AttackSlotsTest : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        AttackSlots::maxAttackersPerTarget = 4;
        slots.linksOf = LinksOf;
        target.Init(0, 0);
    }
    // Attacker i stands at a heading around the target (16-bit angle units).
    void Surround(int n, const VxAngle* headings) {
        for (int i = 0; i < n; ++i) {
            f[i].Init(5.0f * VxAngSin(headings[i]), 5.0f * VxAngCos(headings[i]));
            slots.Join(&f[i].links, &target.links);
        }
    }
    std::vector<int> Ring() const {
        std::vector<int> v;
        for (int i = target.links.attackersHead; i >= 0; i = slots.slots[i].next) v.push_back(i);
        return v;
    }
    AttackSlots slots;
    Fighter target;
    Fighter f[8];
};

TEST_F(AttackSlotsTest, JoiningAndTheLimit) {
    EXPECT_EQ(slots.slotWidth, ATTACK_SLOT_WIDTH);
    EXPECT_EQ(slots.freeCount, 16u);
    // A first attacker's arc lies within the spread about its own direction.
    for (int k = 0; k < 20; ++k) {
        s32 head = -1;
        int i = slots.Insert(&head, 1000, 20000, 500, nullptr);
        ASSERT_GE(i, 0);
        EXPECT_GE(slots.slots[i].angle, 19500);
        EXPECT_LT(slots.slots[i].angle, 20500);
        slots.Release(&head, &i);
    }
    EXPECT_EQ(slots.freeStack[slots.freeCount - 1], 0);   // slot 0 is handed out first
    VxAngle around[5] = {0, 13000, 26000, 39000, 52000};
    Surround(5, around);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(f[i].links.attackSlot, 0) << i;
        EXPECT_EQ(f[i].links.attackTarget, &target.body);
        EXPECT_EQ(f[i].flags3 & 0x2, 0u);
    }
    EXPECT_EQ(f[4].links.attackSlot, -1);   // a fifth attacker of the ring
    std::vector<int> ring = Ring();
    ASSERT_EQ(ring.size(), 4u);
    for (size_t i = 1; i < ring.size(); ++i)
        EXPECT_LT(slots.slots[ring[i - 1]].angle, slots.slots[ring[i]].angle);
    EXPECT_EQ(slots.RingSize(target.links.attackersHead), 4);
    EXPECT_EQ(slots.RingSizeBoth(ring[2]), 4);
    s32 before, after;
    slots.FreeSpace(&f[0].links, &before, &after);
    EXPECT_LT(before, 32768);
    EXPECT_LT(after, 32768);
    VuVec at;
    slots.GetSlotPoint(&f[0].links, 2.0f, &at);
    EXPECT_NEAR(VxVecLengthXZ(&at), 2.0f, 1e-3f);
    slots.GetSlotPoint(&f[4].links, 2.0f, &at);
    EXPECT_EQ(at.x, 0.0f);
}

TEST_F(AttackSlotsTest, ReleasesAndRemoval) {
    VxAngle around[3] = {8000, 24000, 40000};
    Surround(3, around);
    std::vector<int> ring = Ring();
    ASSERT_EQ(ring.size(), 3u);
    AttackSlotLinks* headOwner = slots.slots[ring[0]].owner;
    slots.Leave(headOwner);
    EXPECT_EQ(headOwner->attackSlot, -1);
    EXPECT_EQ(headOwner->attackTarget, nullptr);
    EXPECT_EQ(target.links.attackersHead, ring[1]);   // the old second slot heads the ring
    EXPECT_EQ(slots.slots[ring[1]].prev, -1);
    EXPECT_EQ(slots.RingSize(target.links.attackersHead), 2);
    slots.RemoveCreature(&target.links);
    EXPECT_EQ(target.links.attackersHead, -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f[i].links.attackSlot, -1);
    EXPECT_EQ(slots.freeCount, 16u);
    int bad = 40;
    slots.Release(nullptr, &bad);   // an index outside the pool only resets the field
    EXPECT_EQ(bad, -1);
    EXPECT_EQ(slots.freeCount, 16u);
}

TEST_F(AttackSlotsTest, ArcsFollowTheirAttackers) {
    VxAngle one[1] = {1000};
    Surround(1, one);
    int i = f[0].links.attackSlot;
    slots.slots[i].angle = 1000;
    // The attacker walks round to 9000: at most 1024 a frame.
    f[0].body.position = {5.0f * VxAngSin(9000), 0, 5.0f * VxAngCos(9000)};
    slots.Update(&f[0].links);
    EXPECT_EQ(slots.slots[i].angle, 2024);
    for (int k = 0; k < 10; ++k) slots.Update(&f[0].links);
    EXPECT_NEAR(slots.slots[i].angle, 9000, 8);   // the table arctangent's steps
    s32 before, after;
    slots.FreeSpace(&f[0].links, &before, &after);
    EXPECT_EQ(before, 32768 - (s32)ATTACK_SLOT_WIDTH);
}

TEST_F(AttackSlotsTest, RingsStayOrderedAcrossAngleZero) {
    // Two arcs placed by hand at 500 and 30000 (a spread of 1 about each).
    for (int k = 0; k < 2; ++k) {
        VxAngle at = k ? 30000 : 500;
        f[k].Init(5.0f * VxAngSin(at), 5.0f * VxAngCos(at));
        int i = slots.Insert(&target.links.attackersHead, ATTACK_SLOT_WIDTH, (u16)at, 1, &f[k].links);
        ASSERT_GE(i, 0);
        f[k].links.attackSlot = i;
        f[k].links.attackTarget = &target.body;
    }
    int a = f[0].links.attackSlot, b = f[1].links.attackSlot;
    ASSERT_EQ(target.links.attackersHead, a);
    ASSERT_NEAR(slots.slots[b].angle, 30000, 1);
    // The head's attacker moves to a large angle: the slot wraps below 0 and
    // goes to the end of the ring.
    f[0].body.position = {5.0f * VxAngSin(64000), 0, 5.0f * VxAngCos(64000)};
    slots.Update(&f[0].links);
    EXPECT_EQ(target.links.attackersHead, b);
    EXPECT_GT(slots.slots[a].angle, slots.slots[b].angle);
    // Back over 0 again: it heads the ring once more.
    f[0].body.position = {5.0f * VxAngSin(2000), 0, 5.0f * VxAngCos(2000)};
    for (int k = 0; k < 4; ++k) slots.Update(&f[0].links);
    EXPECT_EQ(target.links.attackersHead, a);
    EXPECT_LT(slots.slots[a].angle, slots.slots[b].angle);
}

TEST_F(AttackSlotsTest, TrimKeepsTheLimitButNotTheExempt) {
    VxAngle around[4] = {0, 16000, 32000, 48000};
    Surround(4, around);
    f[1].body.flags |= AI_BODY_EXEMPT_SLOTS;
    slots.Trim(&target.links.attackersHead, 2);
    int kept = 0;
    for (int i = 0; i < 4; ++i) kept += f[i].links.attackSlot >= 0 ? 1 : 0;
    EXPECT_EQ(kept, 3);                    // two counted, and the exempt one
    EXPECT_GE(f[1].links.attackSlot, 0);
    for (int i : Ring()) EXPECT_EQ(slots.slots[i].ringCount, 3);
    // A new target: the old slot is released before the new ring is joined.
    Fighter other;
    other.Init(30, 30);
    slots.Join(&f[1].links, &other.links);
    EXPECT_EQ(f[1].links.attackTarget, &other.body);
    EXPECT_EQ(slots.RingSize(target.links.attackersHead), 2);
    EXPECT_EQ(slots.RingSize(other.links.attackersHead), 1);
}

TEST_F(AttackSlotsTest, TokensGoToTheNearestThatWantMeleeBehindTheTarget) {
    // Three attackers round the target at the origin; the camera looks from
    // -Z, so the point that counts lies 12 behind the target at z = 12.
    const VxAngle around[3] = {0, 0x4000, 0xC000};  // +Z, +X, -X
    Surround(3, around);
    std::vector<int> ring = Ring();
    ASSERT_EQ(ring.size(), 3u);
    for (int i : ring) slots.slots[i].tokenFlags = ATTACK_WANTS_MELEE;
    const VxVec camera = {0.0f, 0.0f, -30.0f};
    const int first = target.links.attackersHead;
    auto holder = [&](const Fighter& who) {
        return (slots.slots[who.links.attackSlot].tokenFlags & ATTACK_TOKEN) != 0;
    };
    slots.GiveTokens(first, 2, &camera);
    EXPECT_EQ(slots.slots[first].tokensGiven, 2);
    EXPECT_TRUE(holder(f[0]));  // 7 from the point behind
    EXPECT_EQ(holder(f[1]) + holder(f[2]), 1);  // both 13 away: one of them
    // One that does not want melee never holds one, and fewer are given.
    slots.slots[f[0].links.attackSlot].tokenFlags = 0;
    slots.GiveTokens(first, 2, &camera);
    EXPECT_FALSE(holder(f[0]));
    EXPECT_TRUE(holder(f[1]) && holder(f[2]));
    // A holder keeps its token against a rival a little nearer.
    slots.slots[f[0].links.attackSlot].tokenFlags = ATTACK_WANTS_MELEE;
    f[0].body.position = {0.0f, 0.0f, 12.0f + 13.0f / 1.05f};  // 5 percent nearer than the holders
    slots.GiveTokens(first, 2, &camera);
    EXPECT_FALSE(holder(f[0]));
    EXPECT_TRUE(holder(f[1]) && holder(f[2]));
    // An empty ring, or one whose creature has no target, gives nothing.
    slots.GiveTokens(-1, 2, &camera);
    f[0].links.attackTarget = nullptr;
    const int head0 = f[0].links.attackSlot;
    slots.slots[head0].tokensGiven = 9;
    slots.GiveTokens(head0, 2, &camera);
    EXPECT_EQ(slots.slots[head0].tokensGiven, 9);
}

}  // namespace
