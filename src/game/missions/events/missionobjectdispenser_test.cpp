// The object dispenser on a fixed frame time: one slot per point pair (or
// distinct random pairs, never the last one of an even list), lost objects
// counted and their slots refilled three seconds later within the
// allowance, and in unlock mode the objects the player picks up counted.
#include "game/missions/events/missionobjectdispenser.h"

#include "game/missions/events/events_testkit.h"
#include "game/shell/creatureshooks.h"
#include "game/world/managers/physman.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x1288c125;

PhysObj* g_held = nullptr;

class DispenserTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Pairs", {{0, 0, 0}, {0, 0, 1}, {10, 0, 0}, {11, 0, 0}, {20, 0, 0}, {20, 0, -1}, {30, 0, 0},
                            {30, 1, 0}}}});
        g_held = nullptr;
        ShellCreatureHooks c = g_shellCreature;
        c.heldObject = [](Creature*) { return g_held; };
        ShellSetCreatureHooks(&c);
    }
    MissionObjectDispenser* Dispenser(std::vector<std::string> extra) {
        std::vector<std::string> words = {Key("SPLINE", "Pairs")};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionObjectDispenser>(kType, "Dispenser", words);
    }
    // A live object placed in a slot as a spawn leaves it.
    void Occupy(DispenserSlot* s, f32 energy) {
        s->body = kit.Body(VxVec{s->spawnMatrix.m[12], 0.0f, s->spawnMatrix.m[14]}, energy);
        s->empty = 0;
    }
    BodyKit kit;
};

TEST_F(DispenserTest, OneSlotPerPairFacingItsSecondPoint) {
    MissionObjectDispenser* d = Dispenser({Key("Total", "4")});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->total, 4);
    EXPECT_EQ(d->aliveCount, 3);
    ASSERT_EQ(d->slotCount, 4u);
    EXPECT_FLOAT_EQ(d->slots[1].spawnMatrix.m[12], 10.0f);
    EXPECT_NEAR(d->slots[1].spawnMatrix.m[8], 1.0f, 1e-5f);    // Z axis toward (11, 0, 0)
    EXPECT_NEAR(d->slots[2].spawnMatrix.m[10], -1.0f, 1e-5f);  // toward (20, 0, -1)
    for (const DispenserSlot& s : d->slots) EXPECT_TRUE(s.empty);
}

TEST_F(DispenserTest, RandomPairsAreDistinctAndNeverTheLastOfAnEvenList) {
    for (int round = 0; round < 20; ++round) {
        MissionObjectDispenser* d = Dispenser({Key("RANDOM"), Key(0x3cbb909e, "3")});
        ASSERT_EQ(d->slotCount, 3u);  // (8 - 1) / 2 = 3 pairs: all of them, in some order
        int seen = 0;
        for (u32 i = 0; i < d->slotCount; ++i) {
            EXPECT_LT(d->slots[i].pairIndex, 3);
            seen |= 1 << d->slots[i].pairIndex;
        }
        EXPECT_EQ(seen, 7);
        d->Release();
    }
    // More pairs asked than there are: only those there are.
    MissionObjectDispenser* d = Dispenser({Key("RANDOM"), Key(0x3cbb909e, "9")});
    EXPECT_EQ(d->slotCount, 3u);
}

TEST_F(DispenserTest, LostObjectsAreCountedAndTheirSlotsWaitThreeSeconds) {
    MissionObjectDispenser* d = Dispenser({Key("Total", "4")});
    for (int i = 0; i < 3; ++i) Occupy(&d->slots[i], 100.0f);
    d->spawnedCount = 3;
    Frames(1);
    EXPECT_EQ(kit.records[0]->removalTimer, 10000);  // kept
    EXPECT_GT(kit.records[0]->activeTimer, 0);       // and awake
    // total 4: 3 spawned, so one more may come, into the empty fourth slot
    // (no physics world here: the spawn finds nothing to make).
    for (auto& r : kit.records) r->energy = 0.0f;
    Frames(1);
    EXPECT_EQ(d->destroyedCount, 3u);
    EXPECT_FLOAT_EQ(d->progress, 0.75f);
    EXPECT_TRUE(d->slots[0].empty);
    EXPECT_FLOAT_EQ(d->slots[0].respawnTimer, 3.0f);
    Run(3.0f);
    EXPECT_LE(d->slots[0].respawnTimer, 0.0f);
    // A notice of a released object empties its slot the same way.
    Occupy(&d->slots[3], 100.0f);
    PhysObjInstance inst{};
    inst.body = d->slots[3].body;
    d->OnPhysObjNotice(&inst);
    EXPECT_TRUE(d->slots[3].empty);
    EXPECT_EQ(d->destroyedCount, 4u);
}

TEST_F(DispenserTest, UnlockModeCountsTheObjectsThePlayerPicksUp) {
    PlacePlayer(0.0f, 0.0f, 0.0f);
    MissionObjectDispenser* d = Dispenser({Key("Total", "2"), Key(0x4d93bca2)});
    for (int i = 0; i < 3; ++i) Occupy(&d->slots[i], 100.0f);
    Frames(1);
    g_held = kit.records[1].get();
    Frames(1);
    EXPECT_TRUE(d->slots[1].unlocked);
    EXPECT_EQ(d->unlockedCount, 1u);
    EXPECT_FLOAT_EQ(d->progress, 0.5f);
    Frames(1);  // held on: counted once
    EXPECT_EQ(d->unlockedCount, 1u);
    g_held = kit.records[2].get();
    Frames(1);
    EXPECT_EQ(d->unlockedCount, 2u);
    EXPECT_FLOAT_EQ(d->progress, 1.0f);
    // An unlocked object destroyed empties its slot and counts as lost.
    kit.records[1]->energy = 0.0f;
    Frames(1);
    EXPECT_TRUE(d->slots[1].empty);
    EXPECT_EQ(d->destroyedCount, 1u);
}

}  // namespace
