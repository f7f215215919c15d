// What an aircraft shows near the camera: its exhaust loops, the wing
// trails, the afterburner while boosting, the rotor strike of a player's
// helicopter and the flak around the player; nothing of it far away.
#include <vector>

#include "chardef/pfxids.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/levelstate.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "game/world/records/effectids.h"
#include "game/world/records/pfxloop.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "pc/vxpad.h"

using namespace vehicletest;

namespace {

struct Seen {
    static inline std::vector<VuVec> trailEdges;
    static inline int bursts = 0;
    static inline u32 flagsSet = 0;
};

class AircraftDrawTest : public DDVehicleTest {
protected:
    void SetUp() override {
        DDVehicleTest::SetUp();
        for (PfxRow& r : g_pfxTable) r.handle = 1;
        PfxLoopList::Reset();
        PfxBurstOps b{};
        b.particle = [](s32, const VxVec*, f32, f32) { ++Seen::bursts; };
        b.particleOriented = [](s32, const VxVec*, f32, f32, const VuMtx*) { ++Seen::bursts; };
        b.part = [](s32, const VxVec*, f32, f32, const VuMtx*) { ++Seen::bursts; };
        PfxSetBurstOps(&b);
        ShellFxHooks fx{};
        fx.streakTrailAddPoint = [](const VuVec* edges, f32, u32, u32* handle) {
            Seen::trailEdges.push_back(edges[0]);
            Seen::trailEdges.push_back(edges[1]);
            if (*handle == 0) *handle = 7;
        };
        ShellSetFxHooks(&fx);
        Seen::trailEdges.clear();
        Seen::bursts = 0;
        Seen::flagsSet = 0;
        g_gameState.pad = &pad;
    }
    void TearDown() override {
        g_gameState.pad = nullptr;
        ShellSetFxHooks(nullptr);
        PfxSetBurstOps(nullptr);
        PfxLoopList::Reset();
        PfxUnbind();
        DDVehicleTest::TearDown();
    }
    // An aircraft at (0, 40, z) in front of the test's camera.
    DDVehicle* Flying(u32 type, f32 z, bool player) {
        DDVehicle* v = Car(type, 0.0f, 0.0f, false);
        const f32 at[3] = {0.0f, 40.0f, z};
        v->ResetAt(at);
        v->SetActive(true, player);
        return v;
    }
    static u32 LoopsOf(u32 id) {
        u32 n = 0;
        for (u32 i = 0; i < g_pfxLoops.count; ++i) n += g_pfxLoops.entries[i].id == id;
        return n;
    }
    VxPad pad{};
};

}  // namespace

// Near the camera a stealth fighter keeps one exhaust loop an emitter and
// adds an edge pair to both trails of each wing tip, the pair as high as
// the trail's half height each way; while boosting the two afterburners
// burn. Beyond 250 units nothing of it shows.
TEST_F(AircraftDrawTest, NearEffectsAndNothingFar) {
    DDVehicle* v = Flying(DDRIVETYPE_STEALTHJET, 100.0f, true);
    Aircraft& a = v->air->aircraft;
    dd->Draw();
    EXPECT_TRUE(a.flags1 & AC1_VISIBLE);
    EXPECT_EQ(LoopsOf(PFX_JETEXHAUST), 2u);
    ASSERT_EQ(Seen::trailEdges.size(), 8u);  // 2 tips x 2 trails x a pair
    EXPECT_NEAR(Seen::trailEdges[0].y - Seen::trailEdges[1].y, 2.0f * a.trails[0].halfHeight, 1e-3f);
    EXPECT_NE(a.trails[0].trails[0], 0u);
    EXPECT_EQ(LoopsOf(PFX_AFTERBURNER), 0u);
    pad.pressed = pad.buttons = 0x40;
    Frame();
    EXPECT_EQ(LoopsOf(PFX_AFTERBURNER), 2u);
    pad.pressed = pad.buttons = 0;

    PfxLoopList::Reset();
    Seen::trailEdges.clear();
    DDVehicle* far = Flying(DDRIVETYPE_STEALTHJET, 600.0f, false);
    v->SetActive(false, false);
    dd->Draw();
    EXPECT_TRUE(far->air->aircraft.flags1 & AC1_VISIBLE);
    EXPECT_EQ(g_pfxLoops.count, 0u);
    EXPECT_TRUE(Seen::trailEdges.empty());
}

// A player's helicopter whose hull touches something throws rotor sparks
// for 2 s and, on a hard touch, makes its own record ring as a large metal
// impact; a player's jet hitting head-on marks its driver.
TEST_F(AircraftDrawTest, RotorStrikeOfThePlayersHull) {
    DDVehicle* v = Flying(DDRIVETYPE_HELI, 60.0f, true);
    Aircraft& a = v->air->aircraft;
    ASSERT_NE(a.hull, nullptr);
    PhysObj* hull = reinterpret_cast<PhysObj*>(a.hull->userWord);
    PhysContactList contacts{};
    contacts.contacts[0].count = 1;
    contacts.contacts[0].position = VxVec{0.0f, 45.0f, 70.0f};
    contacts.contacts[0].packedNormal = PhysContactPackNormal(VxVec{0.0f, 0.0f, 1.0f});
    hull->contacts = &contacts;
    hull->impactSpeedSum = 2.0f;
    a.Draw();
    EXPECT_EQ(a.rotorStrikeTimer, 512);
    EXPECT_EQ(a.physObj.impactSound, (u32)SFX_EXPLOSION_METAL_LARGE_SOLID);
    EXPECT_FLOAT_EQ(a.physObj.impactSpeedSum, 150.0f);
    hull->contacts = nullptr;
    const int before = Seen::bursts;
    a.Draw();  // the timer runs: sparks at six points of the rotor's tip
    EXPECT_EQ(a.rotorStrikeTimer, 512 - FrameTime256);
    EXPECT_GE(Seen::bursts - before, 6);
    v->SetActive(false, false);

    ShellCreatureHooks ch{};
    ch.changeFlags = [](Creature*, u32, u32 set) { Seen::flagsSet |= set; };
    ShellSetCreatureHooks(&ch);
    DDVehicle* jet = Flying(DDRIVETYPE_F22, 60.0f, true);
    Aircraft& j = jet->air->aircraft;
    alignas(16) static u8 driver[64];
    j.physObj.owner = reinterpret_cast<Creature*>(driver);
    j.velocity = VuVec(0.0f, 0.0f, -30.0f);  // into the contact's normal
    PhysObj* jetHull = reinterpret_cast<PhysObj*>(j.hull->userWord);
    contacts.contacts[0].packedNormal = PhysContactPackNormal(VxVec{0.0f, 0.0f, -1.0f});
    jetHull->contacts = &contacts;
    j.Draw();
    jetHull->contacts = nullptr;
    EXPECT_EQ(Seen::flagsSet, 0x4000000u);
    EXPECT_EQ(j.rotorStrikeTimer, 512);
    ShellSetCreatureHooks(nullptr);
}

// Flak bursts around the player while the GABI meter shows a level, the
// next one sooner the higher the level; none at level 0.
TEST_F(AircraftDrawTest, FlakFollowsTheMeter) {
    DDVehicle* v = Flying(DDRIVETYPE_F22, 60.0f, true);
    Aircraft& a = v->air->aircraft;
    GabiMeterSet* set = g_gameState.gabi.Current();
    const s32 level = set->level;
    set->level = 0;
    a.state.flakTimer = 0.0f;
    a.Draw();
    EXPECT_FLOAT_EQ(a.state.flakTimer, 0.0f);
    struct Case {
        s32 level;
        f32 least, most;
    };
    for (const Case c : {Case{1, 0.7f, 1.4f}, Case{4, 0.4f, 0.8f}}) {
        set->level = c.level;
        a.state.flakTimer = 0.0f;
        a.Draw();
        EXPECT_GE(a.state.flakTimer, c.least) << c.level;
        EXPECT_LE(a.state.flakTimer, c.most) << c.level;
    }
    set->level = level;
}
