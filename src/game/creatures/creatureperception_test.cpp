/*
 * Runs the perception sweep over pairs of creatures and checks that sight depends on distance,
 * height, team and walls, in both directions. The fixture replaces the world's static ray with one
 * that answers from g_wall, so a case can raise or remove a wall without any geometry. Each case
 * links two new watchers into a list, sweeps it from the head and then reads the result.
 */
#include "game/creatures/creatureperception.h"

#include <gtest/gtest.h>

#include "game/creatures/creature_testkit.h"
#include "game/creatures/creatureworld.h"

namespace {

using creaturetest::CreatureTest;

// At namespace scope so that the ray lambda can read it without a capture.
bool g_wall = false;

class CreaturePerceptionTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_wall = false;
        CreatureWorldLinks w{};
        w.staticRay = [](const VuVec*, const VuVec*, f32, VuVec*, u32*) { return g_wall ? 1 : 0; };
        CreatureWorldSetLinks(&w);
    }
    // Undoes SetUp in reverse: the test's ray is unhooked before the base fixture is torn down.
    void TearDown() override {
        CreatureWorldSetLinks(nullptr);
        CreatureTest::TearDown();
    }
    // Sets the limits the cases are measured against: 40 is inside the view distance of 50 and 55
    // is outside, while a height of exactly 10 already fails.
    Creature* Watcher(VuVec p, s32 team, u8 slot) {
        Creature* c = Make(p);
        c->team = team;
        c->aiBody.slot = slot;
        c->aiBody.viewDistance = 50.0f;
        c->aiBody.maxViewHeight = 10.0f;
        c->aiBody.minViewHeight = -10.0f;
        return c;
    }
    // Enough frames for the sweep to test every pair in every phase.
    void Sweep(CreaturePerception* p, Creature* head) {
        for (int f = 0; f < 12; ++f) p->Update(head);
    }
};

TEST_F(CreaturePerceptionTest, EnemiesInRangeSeeEachOtherUnlessWalledOrTooHigh) {
    struct Case {
        const char* what;
        f32 distance, height;
        s32 teamB;
        bool wall, seen;
    } cases[] = {
        {"in range", 40.0f, 0.0f, 2, false, true},
        {"walled", 40.0f, 0.0f, 2, true, false},
        {"out of range", 55.0f, 0.0f, 2, false, false},
        {"ten above: the limit is strict", 30.0f, 10.0f, 2, false, false},
        {"same team", 40.0f, 0.0f, 1, false, false},
    };
    for (const Case& k : cases) {
        Creature* a = Watcher(VuVec(0.0f, 0.0f, 0.0f), 1, 3);
        Creature* b = Watcher(VuVec(k.distance, k.height, 0.0f), k.teamB, 5);
        // The sweep is given only the head, so b has to be reachable through the list.
        a->next = b;
        b->prev = a;
        g_wall = k.wall;
        CreaturePerception p;
        Sweep(&p, a);
        EXPECT_EQ(CreatureSees(a, b), k.seen) << k.what;
        EXPECT_EQ(CreatureSees(b, a), k.seen) << k.what;
        // A later clear test of the pair puts them back in sight.
        if (k.wall) {
            g_wall = false;
            // Uses the same CreaturePerception, so this checks that an earlier blocked result is
            // replaced, not merely that a new sweep starts clear.
            Sweep(&p, a);
            EXPECT_TRUE(CreatureSees(a, b)) << k.what;
        }
    }
}

}  // namespace
