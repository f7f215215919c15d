/*
 * Tests the perception sweep, the radar blips and the nearest-creature search on small hand-linked
 * creature lists. The fixture swaps the static world's ray for a stub that answers from one flag,
 * so a test puts a wall up or takes it away without building geometry. Each sight case links two
 * new creatures, runs the sweep for several frames and reads the result from both sides.
 */
#include "game/creatures/held/creatureperception.h"

#include <gtest/gtest.h>

#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/base/creatureworld.h"
#include "game/shell/hudhooks.h"

#include <vector>

namespace {

using creaturetest::CreatureTest;

// A global, because the ray stub in SetUp is a lambda without captures and can take no test state
// with it.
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
    void TearDown() override {
        CreatureWorldSetLinks(nullptr);
        CreatureTest::TearDown();
    }
    // Creatures come back unlinked; a test must set next itself before it passes the head of a
    // list.
    Creature* Watcher(VuVec p, s32 team, u8 slot) {
        Creature* c = Make(p);
        c->team = team;
        c->aiBody.slot = slot;
        c->viewDistance = 50.0f;
        c->maxViewHeight = 10.0f;
        c->minViewHeight = -10.0f;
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
        a->next = b;
        b->prev = a;
        g_wall = k.wall;
        // New cursors for each case start at the new list's head instead of at a creature of the
        // case before.
        CreaturePerception p;
        Sweep(&p, a);
        EXPECT_EQ(CreatureSees(a, b), k.seen) << k.what;
        EXPECT_EQ(CreatureSees(b, a), k.seen) << k.what;
        // A later clear test of the pair puts them back in sight.
        if (k.wall) {
            g_wall = false;
            // The same sweep goes on from where its cursors and phase stood, so sight returns
            // without a restart.
            Sweep(&p, a);
            EXPECT_TRUE(CreatureSees(a, b)) << k.what;
        }
    }
}

struct Blip {
    s32 kind;
    u32 flag, colour;
};
std::vector<Blip> g_blips;

TEST_F(CreaturePerceptionTest, RadarBlipsAndTheNearestCreature) {
    Creature* player = Watcher(VuVec(0.0f, 0.0f, 0.0f), 1, 0);
    Creature* grunt = Watcher(VuVec(10.0f, 0.0f, 0.0f), 2, 1);
    Creature* drone = Watcher(VuVec(20.0f, 0.0f, 0.0f), 2, 2);
    Creature* quiet = Watcher(VuVec(4.0f, 0.0f, 0.0f), 2, 3);  // no radar ids
    player->flags2 |= CREATURE_BEHAVIOUR_PLAYER | 0x2;
    grunt->flags2 |= 0x1;
    drone->flags2 |= 0x1;
    drone->characterKind = KIND_ENERGY_DRONE;
    player->next = grunt, grunt->next = drone, drone->next = quiet;
    // Without a radar nothing is shown and nothing breaks.
    CreaturesUpdateRadar(player);
    ShellHudHooks h{};
    h.radarAddBlip = [](const void*, const VxVec*, s32 kind, u32 flag, u32 colour, f32) {
        g_blips.push_back({kind, flag, colour});
    };
    ShellSetHudHooks(&h);
    g_blips.clear();
    CreaturesUpdateRadar(player);
    ShellSetHudHooks(nullptr);
    // Four creatures but three blips: the one without radar ids is left out, and the others arrive
    // in list order.
    ASSERT_EQ(g_blips.size(), 3u);
    EXPECT_EQ(g_blips[0].kind, 0);
    EXPECT_EQ(g_blips[0].flag, 1u);
    EXPECT_EQ(g_blips[0].colour, 0xffffffffu);
    EXPECT_EQ(g_blips[1].kind, 1);
    EXPECT_EQ(g_blips[1].colour, 0xffff0000u);
    EXPECT_EQ(g_blips[2].kind, 0);
    EXPECT_EQ(g_blips[2].colour, 0xff0000ffu);

    // The limit of 100 is a distance of 10. From x = 9 the grunt is 1 away; from x = 3 the
    // creature without radar ids is 1 away and still counts; from x = 50 the closest is 30 away,
    // so the answer is null.
    EXPECT_EQ(CreatureNearest(player, VuVec(9.0f, 0.0f, 0.0f), 100.0f), grunt);
    EXPECT_EQ(CreatureNearest(player, VuVec(3.0f, 0.0f, 0.0f), 100.0f), quiet);
    EXPECT_EQ(CreatureNearest(player, VuVec(50.0f, 0.0f, 0.0f), 100.0f), nullptr);
}

}  // namespace
