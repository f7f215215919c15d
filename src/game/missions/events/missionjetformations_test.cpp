// The jet formations without aircraft of their own: the pending record
// shared across modules, the commit, the paths and drop points, the
// answers, and a formation with no aircraft left cleared and counted, its
// losses told to the item counter unless black boxes are thrown.
#include "game/missions/events/missionjetformations.h"

#include <cmath>

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x274adce3;
constexpr u32 kCommit = 0xd2f86d4a;

int g_counted = 0;

class JetsTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        g_pendingFormation = PendingFormation{};
        g_counted = 0;
        g_missionModuleHooks.itemCounterCountOne = [](MissionModule*) { ++g_counted; };
        Splines({{"Route", {{0, 50, 0}, {0, 50, 1000}}},
                 {"Other", {{0, 60, 0}, {500, 60, 0}}},
                 {"Drops", {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}}}});
    }
    void TearDown() override {
        g_pendingFormation = PendingFormation{};
        EventTest::TearDown();
    }
    MissionJetFormations* Jets(const char* name, std::vector<std::string> words = {}) {
        return Create<MissionJetFormations>(kType, name, words);
    }
};

TEST_F(JetsTest, ThePendingRecordIsSharedAndACommitAbove0BuildsInTheReceiver) {
    MissionJetFormations* a = Jets("A", {Key("SPLINE", "Route"), Key("Total", "3"), Key(0xf7f92953, "200"),
                                         Key(0x764b4932, "ddrivetype_stealthjet"), Key(0x0ce22d99)});
    EXPECT_EQ(g_pendingFormation.jetCount, 3);
    EXPECT_EQ(g_pendingFormation.homing, 1);
    EXPECT_NE(g_pendingFormation.driveType, 0);
    MissionJetFormations* b = Jets("B", {Key(kCommit, "0")});
    EXPECT_EQ(b->formations[0].jetCount, 0);  // 0 commits nothing and keeps the record
    EXPECT_EQ(g_pendingFormation.jetCount, 3);
    Send(b, {Key(kCommit, "1")});
    EXPECT_EQ(a->formations[0].jetCount, 0);
    const JetFormation& f = b->formations[0];
    EXPECT_EQ(f.jetCount, 3);
    EXPECT_FLOAT_EQ(f.speed, 200.0f);
    EXPECT_FLOAT_EQ(f.altitude, 20.0f);
    EXPECT_EQ(f.owner, b);
    ASSERT_NE(f.path, nullptr);
    EXPECT_TRUE(f.path->IsBound());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.jets[k].slot, k);
        EXPECT_EQ(f.jets[k].formation, &f);
        EXPECT_FLOAT_EQ(f.jets[k].heightOffset, 20.0f);
    }
    // The record went back to its reset values.
    EXPECT_EQ(g_pendingFormation.jetCount, 0);
    EXPECT_FLOAT_EQ(g_pendingFormation.speed, 150.0f);
    EXPECT_EQ(g_pendingFormation.pathName[0], '\0');
}

TEST_F(JetsTest, SlotPointsMakeAVBehindTheFormationPoint) {
    MissionJetFormations* m = Jets("A", {Key("SPLINE", "Route"), Key("Total", "7"), Key(0xe93e0ae2, "100"),
                                         Key(kCommit, "1")});
    JetFormation& f = m->formations[0];
    EXPECT_EQ(f.jetCount, FORMATION_JETS);  // cut to the five a formation holds
    const VuVec lead = f.jets[0].SlotPoint(), left = f.jets[1].SlotPoint(), right = f.jets[2].SlotPoint();
    EXPECT_NEAR(lead.z, 100.0f, 1e-3f);
    EXPECT_NEAR(lead.y, 70.0f, 1e-3f);  // the path's height and the altitude
    EXPECT_NEAR(left.z, 80.0f, 1e-3f);
    EXPECT_NEAR(right.z, 80.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(left.x - right.x), 50.0f, 1e-3f);
    EXPECT_NEAR(left.x + right.x, 0.0f, 1e-3f);
}

TEST_F(JetsTest, PathsAreFoundByNameBlindToCaseAndEachKeepsItsOwnTable) {
    MissionJetFormations* m = Jets("A");
    SplinePath* route = m->GetPath("Route");
    SplinePath* other = m->GetPath("Other");
    EXPECT_EQ(m->GetPath("ROUTE"), route);
    EXPECT_EQ(m->pathCount, 2);
    EXPECT_NE(route->lengths, other->lengths);
    EXPECT_FLOAT_EQ(route->totalLength, 1000.0f);
    EXPECT_FLOAT_EQ(other->totalLength, 500.0f);
    SplinePath* missing = m->GetPath("Nowhere");
    EXPECT_FALSE(missing->IsBound());
}

TEST_F(JetsTest, DropPointsAreGivenOutNearestFirstAndEachOnce) {
    MissionJetFormations* m = Jets("A", {Key(0xd2e6e8ba, "Drops")});
    ASSERT_NE(m->dropPath, nullptr);
    EXPECT_FLOAT_EQ(m->TakeDropPoint(VuVec(90, 0, 0)).x, 100.0f);
    EXPECT_FLOAT_EQ(m->TakeDropPoint(VuVec(90, 0, 0)).x, 0.0f);  // equal distance: the first
    EXPECT_FLOAT_EQ(m->TakeDropPoint(VuVec(90, 0, 0)).x, 200.0f);
    const VuVec all = m->TakeDropPoint(VuVec(190, 0, 0));  // every point used: point 0
    EXPECT_FLOAT_EQ(all.x, 0.0f);
    EXPECT_FLOAT_EQ(all.w, 1.0f);
}

TEST_F(JetsTest, AFormationWithNoAircraftLeftIsClearedCountedAndItsLossesTold) {
    Create<MissionModule>(kCreatureType, "Counter");
    // No direct-drive vehicles in this scene: the aircraft never fly, so
    // every one counts as lost in the first frame.
    MissionJetFormations* m = Jets("A", {Key(0x48f49417, Key("Counter")), Key("SPLINE", "Route"),
                                         Key("Total", "3"), Key(kCommit, "1")});
    ASSERT_NE(m->reportModule, nullptr);
    EXPECT_FLOAT_EQ(Value(m, {0x8ddfc715}), 0.0f);
    Frames(1);
    EXPECT_EQ(g_counted, 3);
    EXPECT_FLOAT_EQ(Value(m, {0x8ddfc715}), 1.0f);
    EXPECT_FLOAT_EQ(Value(m, {0x1f5c1028}), 0.0f);
    EXPECT_EQ(m->formations[0].jetCount, 0);  // free again
    // With a black-box link the losses are not told.
    Create<MissionModule>(0xbd55a008, "Hurl");
    Send(m, {Key(0x5586da59, Key("Hurl")), Key("SPLINE", "Route"), Key("Total", "2"), Key(kCommit, "1")});
    ASSERT_NE(m->hurledModule, nullptr);
    Frames(1);
    EXPECT_EQ(g_counted, 3);
    EXPECT_FLOAT_EQ(Value(m, {0x8ddfc715}), 2.0f);
}

}  // namespace
