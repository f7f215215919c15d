// The ice cannon: FREEZE drains and recharges it along the quarter cosine,
// the ice layers fade in turn, it turns only with charge, and a charged,
// aimed cannon fires a beam whose ray goes off in its first drawn frame.
#include "game/missions/events/missionicecannon.h"

#include "game/missions/events/events_testkit.h"

namespace {

using namespace eventtest;

constexpr u32 kType = 0xda169108;

class IceCannonTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Splines({{"Cannon", {{0, 0, 0}, {0, 0, 10}}}});
    }
    MissionIceCannon* Cannon(std::vector<std::string> extra = {}) {
        std::vector<std::string> words = {Key("SPLINE", "Cannon")};
        words.insert(words.end(), extra.begin(), extra.end());
        return Create<MissionIceCannon>(kType, "Ice", words);
    }
};

TEST_F(IceCannonTest, FreezeDrainsThenChargesAlongTheQuarterCosine) {
    MissionIceCannon* c = Cannon({Key("Boss")});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->state, ICE_CANNON_HELD);
    EXPECT_EQ(g_fakeHud.allyCharacter[1], 10);
    Send(c, {Key("FREEZE", "4")});
    Frames(2);  // drained at once from nothing, then restarted
    EXPECT_EQ(c->state, ICE_CANNON_CHARGING);
    Run(8.0f / 3.0f);
    EXPECT_NEAR(c->charge, 0.5f, 0.02f);  // 1 - cos 60 degrees
    EXPECT_NEAR(g_fakeHud.ally[1], c->charge, 0.02f);
    Run(4.0f / 3.0f + 0.05f);
    EXPECT_EQ(c->state, ICE_CANNON_CHARGED);
    EXPECT_FLOAT_EQ(c->charge, 1.0f);
    EXPECT_FLOAT_EQ(c->progress, 1.0f);
    // Another FREEZE drains it again with the bar flashing.
    Send(c, {Key("FREEZE", "4")});
    const int flashes = g_fakeHud.flashes;
    Frames(4);
    EXPECT_LT(c->charge, 1.0f);
    EXPECT_GT(g_fakeHud.flashes, flashes);
}

TEST_F(IceCannonTest, TheIceLayersFadeOneAfterAnother) {
    MissionIceCannon* c = Cannon();
    struct Case {
        f32 charge;
        f32 layers[3];
    };
    const Case cases[] = {{0.0f, {1, 1, 1}}, {0.3334f, {0, 1, 1}}, {0.6667f, {0, 0, 1}}, {1.0f, {0, 0, 0}},
                          {0.5f, {0, 0.5f, 1}}};
    for (const Case& k : cases) {
        c->charge = k.charge;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(c->IceOpacity(i), k.layers[i], 0.01f) << k.charge << " layer " << i;
    }
}

TEST_F(IceCannonTest, ItTurnsOnlyWithCharge) {
    MissionIceCannon* c = Cannon();
    PlacePlayer(50.0f, 0.0f, 0.0f);
    Frames(20);
    EXPECT_NEAR(c->aimDir.z, 1.0f, 1e-4f);  // charge 0: kept its aim
    Send(c, {Key(0x912f5ffa)});
    c->charge = 1.0f;
    Frames(40);
    EXPECT_GT(c->aimDir.x, 0.99f);
}

TEST_F(IceCannonTest, AChargedAimedCannonFiresAndTheRayGoesOffAtOnce) {
    MissionIceCannon* c = Cannon({Key(0x912f5ffa)});
    c->charge = 1.0f;
    PlacePlayer(0.0f, 0.0f, 60.0f);  // straight along the rest aim
    int beams = 0;
    for (int f = 0; f < 64 && beams == 0; ++f) {
        manager->PreProcess(nullptr, nullptr);
        manager->Process(nullptr, nullptr);
        if (c->beamTimer > 0.0f) {
            ++beams;
            EXPECT_EQ(c->shotDone, 0);
            EXPECT_GE(c->cooldown, 2.0f);
            EXPECT_LE(c->cooldown, 4.0f);
            EXPECT_GT(c->recoil, 0.8f);  // kicked back to the charge, already easing
        }
        manager->Draw();
        if (beams) {
            EXPECT_EQ(c->shotDone, 1);
        }
    }
    EXPECT_EQ(beams, 1);
    EXPECT_EQ(c->forwardHits, 0);  // nothing in the way without a physics world
    // Not aimed: the build-up starts over.
    PlacePlayer(60.0f, 0.0f, 0.0f);
    c->cooldown = 0.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(c->shotCharge, 0.3f);
}

}  // namespace
