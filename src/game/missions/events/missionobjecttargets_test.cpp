// Object targets over objects the test places: the energy threshold (and
// the armoured one), wrecked objects counted only with the key, an area
// left, removal, the radar groups, and the module with nothing gathered.
#include "game/missions/events/missionobjecttargets.h"

#include <memory>

#include "game/missions/events/events_testkit.h"
#include "game/world/managers/physman.h"
#include "game/world/records/physobj.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/toolkit/rigoheap.h"
#include "platform/os/oslowmem.h"
#include "vx2api/vxcore/vxasan.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0x9f00186d;

class ObjectTargetsTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Yard", {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}}}});
    }
    // The module with objects of these energies at these x positions, as
    // its gathering would have found them.
    MissionObjectTargets* Targets(std::vector<std::pair<f32, f32>> objects, std::vector<std::string> words = {}) {
        words.push_back(Key(0xeda66426, "Crates"));
        MissionObjectTargets* t = Create<MissionObjectTargets>(kType, "Targets", words);
        t->startDelay = 0.0f;
        for (const auto& [x, energy] : objects) t->bodies[t->count++] = kit.Body(VxVec{x, 0.0f, 0.0f}, energy);
        return t;
    }
    BodyKit kit;
    std::vector<std::unique_ptr<PhysObj>>& records = kit.records;
};

TEST_F(ObjectTargetsTest, ObjectsAreDoneAtTheThresholdAndAllDoneFinishes) {
    MissionObjectTargets* t = Targets({{0.0f, 100.0f}, {10.0f, 0.0f}, {20.0f, -5.0f}});
    Frames(1);
    EXPECT_EQ(t->done[1], 1);  // energy 0 is wrecked
    EXPECT_LT(records[1]->energy, 0.0f);
    EXPECT_TRUE(records[1]->flags0 & 0x40);
    EXPECT_EQ(t->done[2], 0);  // already below 0: not the module's to wreck
    EXPECT_NEAR(t->progress, 1.0f / 3.0f, 1e-6f);
    records[0]->energy = 0.0f;
    Frames(1);
    EXPECT_NEAR(t->progress, 2.0f / 3.0f, 1e-6f);
    // Removed from the world: done.
    PhysObjInstance gone{};
    gone.body = t->bodies[2];
    t->OnPhysObjNotice(&gone);
    Frames(1);
    EXPECT_FLOAT_EQ(t->progress, 1.0f);
    EXPECT_TRUE(t->flags & MODULE_DONE);
}

TEST_F(ObjectTargetsTest, ArmouredWreckedAndAreaRules) {
    MissionObjectTargets* a = Targets({{0.0f, 150.0f}, {5.0f, 250.0f}}, {Key(0x4a8abdd7)});
    MissionObjectTargets* w = Targets({{0.0f, -5.0f}}, {Key(0xc73cc615)});
    MissionObjectTargets* y = Targets({{0.0f, 300.0f}}, {Key(0xb505d660, "Yard")});
    Frames(1);
    EXPECT_EQ(a->done[0], 1);  // 0 <= 150 <= 200
    EXPECT_EQ(a->done[1], 0);
    EXPECT_EQ(w->done[0], 0);
    records[2]->flags0 |= 0x40;  // wrecked by something else
    Frames(1);
    EXPECT_EQ(w->done[0], 1);
    EXPECT_EQ(y->done[0], 0);
    BodyKit::Move(y->bodies[0], VxVec{80.0f, 0.0f, 0.0f});  // pushed out of the yard, intact
    Frames(1);
    EXPECT_EQ(y->done[0], 1);
}

TEST_F(ObjectTargetsTest, CloseObjectsShareARadarBlip) {
    MissionObjectTargets* t = Targets({{0.0f, 100.0f}, {30.0f, 100.0f}, {100.0f, 100.0f}}, {Key(0x50aec0ef)});
    ClearShown();
    Frames(1);
    EXPECT_EQ(t->groups[0].members, 2);
    EXPECT_FLOAT_EQ(t->groups[0].x, 15.0f);
    EXPECT_EQ(t->groups[1].members, 0);
    ASSERT_EQ(g_fakeHud.blips2.size(), 2u);  // the third alone, then the group
    EXPECT_EQ(g_fakeHud.blips2[0], "0 ff000080 1");
    EXPECT_EQ(g_fakeHud.blipKeys[1], &t->groups[0]);
}

TEST_F(ObjectTargetsTest, NothingGatheredIsDoneAtOnce) {
    MissionObjectTargets* t = Create<MissionObjectTargets>(kType, "Empty", {Key(0xb538d092, "3")});
    EXPECT_FLOAT_EQ(t->startDelay, 0.1f);
    Frames(1);
    EXPECT_FLOAT_EQ(t->progress, 0.0f);
    Run(0.1f);
    EXPECT_FLOAT_EQ(t->progress, 1.0f);
    EXPECT_FALSE(t->flags & MODULE_FINISHED);  // cleared again: the timer has not run out
}

}  // namespace
