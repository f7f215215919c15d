// The vehicle manager over the direct-drive test kit: a patrol circles its
// spline and chases a player who comes within range, its physics follows
// the player's distance with hysteresis, response vehicles come as the
// meter rises, traffic fills a written network up to its level, and the
// bag and the chase places hand out what they hold.
#include "game/vehicles/managers/vehiclemanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/shell/creatureshooks.h"
#include "game/shell/fxhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/splinefile.h"
#include "game/shell/splinewriter.h"
#include "game/vehicles/actors/vehicleweaponsets.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/route_testkit.h"
#include "game/vehicles/base/routefile.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd_testkit.h"
#include "vx2api/vxmath/vxrand.h"

namespace {

VuVec g_playerAt(0.0f, 0.0f, 0.0f);
u32 g_playerFlags = 0;
f32 g_playerSpeed = 0.0f;
alignas(16) u8 g_playerRecord[16];

class VehicleManagerTest : public DDVehicleTest {
protected:
    void SetUp() override {
        g_gameState.~GameState();
        new (&g_gameState) GameState();
        DDVehicleTest::SetUp();
        levelHeap_ = std::make_unique<shelltest::Heap>(4u << 20);
        VxRandSetSeed(0x5EED);
        g_playerAt = VuVec(1000.0f, 0.0f, 1000.0f);
        g_playerFlags = 0;
        g_playerSpeed = 0.0f;
        g_gameState.player = reinterpret_cast<Creature*>(g_playerRecord);
        ShellCreatureHooks c{};
        c.position = [](Creature*, VxVec* out) {
            *out = g_playerAt;
            return 1;
        };
        c.flagWord = [](Creature*) { return g_playerFlags; };
        c.speed = [](Creature*) { return g_playerSpeed; };
        ShellSetCreatureHooks(&c);
        // The camera looks away from the streets: nothing placed is seen.
        ShellRenderHooks r = g_shellRender;
        r.cameraView = [](ShellViewCamera* v) {
            *v = ShellViewCamera{};
            v->position = VxVec{0.0f, 0.0f, -5000.0f};
            v->right = VxVec{-1.0f, 0.0f, 0.0f};
            v->forward = VxVec{0.0f, 0.0f, -1.0f};
            v->worldToView[0] = v->worldToView[5] = v->worldToView[15] = 1.0f;
            v->worldToView[10] = -1.0f;
            v->worldToView[14] = -5000.0f;
        };
        ShellSetRenderHooks(&r);
        g_vehicleTrafficSettings = VehicleTrafficSettings();
        g_vehicleWeapons.EnterLevel();
        VehicleWeaponSetsForget();
        manager = new (managerMemory) VehicleManager();
    }
    void TearDown() override {
        manager->ExitLevel(nullptr, 0);
        manager->~VehicleManager();
        Frames(1);
        VehicleWeaponSetsForget();
        g_vehicleWeapons.ExitLevel();
        ShellSetCreatureHooks(nullptr);
        ShellSetRenderHooks(nullptr);
        SplineFileClear();
        RouteNetworksReset();
        levelHeap_.reset();
        DDVehicleTest::TearDown();
    }

    void Splines(const std::vector<SplineWriterEntry>& s) {
        image_ = SplineFileImage(s);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileRead(image_.data(), image_.size(), &cursor, g_mainHeapEnd));
        g_heapCursor = cursor;
    }
    void Roads() {
        roadImage_ = RouteFileImage(routetest::Town());
        RouteNetwork::SetWorldSize(routetest::kWorld);
        ASSERT_EQ(RouteFileRead(roadImage_.data(), roadImage_.size(), "VSpline.rn", &g_vehicleNetwork, false,
                                &roadMemory_.cursor, roadMemory_.limit()),
                  ROUTE_FILE_LOADED);
    }
    // A game frame: the manager, then the vehicles and the physics.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            manager->Process(nullptr, nullptr);
            Frame();
        }
    }
    // The meter moves to a level: the frame after it the change is seen, as
    // the meter's own update reports it.
    void SetMeter(s32 level) {
        g_gameState.gabi.previousLevel = g_gameState.gabi.Current()->level;
        g_gameState.gabi.Current()->level = level;
        Step(1);
        g_gameState.gabi.previousLevel = level;
    }
    static VuVec At(const ManagedVehicle* mv) { return VuVec(mv->world.m[12], mv->world.m[13], mv->world.m[14]); }

    static PatrolConfig Beat() {
        PatrolConfig p;
        std::snprintf(p.name, sizeof p.name, "beat");
        std::snprintf(p.spline, sizeof p.spline, "Beat");
        p.driveType = DDRIVETYPE_POLICECAR;
        p.maxVelocity = 20.0f;
        return p;
    }

    alignas(16) u8 managerMemory[sizeof(VehicleManager)];
    VehicleManager* manager = nullptr;
    std::unique_ptr<shelltest::Heap> levelHeap_;
    std::vector<u8> image_, roadImage_;
    routetest::Memory roadMemory_{4u << 20};
};

}  // namespace

// Out of range the patrol only moves along its spline; a player who comes
// near switches its physics on and, within 50 m, is chased; the chase ends
// when the player is more than 75 m away across the ground, even while
// the three-dimensional distance passed that earlier.
TEST_F(VehicleManagerTest, APatrolCirclesItsSplineAndChasesThePlayerInRange) {
    Splines({{"Beat", {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}}}});
    PatrolConfig armed = Beat();
    armed.weapon.kind = 19;  // the police car's gun
    armed.weapon.reloadTime = 0.25f;
    armed.weapon.rounds = armed.weapon.roundsLeft = 3;
    ASSERT_TRUE(manager->AddPatrol(armed));
    PatrolConfig noSpline = Beat();
    std::snprintf(noSpline.spline, sizeof noSpline.spline, "Nowhere");
    EXPECT_FALSE(manager->AddPatrol(noSpline));
    PatrolConfig noType = Beat();
    noType.driveType = 0;
    EXPECT_FALSE(manager->AddPatrol(noType));
    ASSERT_EQ(manager->patrolCount, 1u);
    ManagedVehicle* mv = manager->patrols[0];

    Step(60);
    ASSERT_TRUE(mv->Alive());
    EXPECT_FALSE(mv->PhysicsOn());
    EXPECT_EQ(mv->state, (u32)MV_STATE_CRUISE_SPLINE);
    // A second at 20 mph plus 10 m/s along the first side of the square.
    const f32 travelled = mv->splinePos;
    EXPECT_NEAR(travelled, 20.0f * 0.44694445f + 10.0f, 1.0f);
    EXPECT_NEAR(At(mv).x, travelled, 0.5f);
    EXPECT_NEAR(At(mv).z, 0.0f, 0.01f);

    // The player steps up beside the route: physics comes on, the car chases.
    g_playerAt = At(mv).Add(VuVec(0.0f, 0.0f, 40.0f));
    Step(1);
    EXPECT_TRUE(mv->PhysicsOn());
    EXPECT_TRUE(mv->vehicle->IsActive());
    EXPECT_EQ(mv->state, (u32)MV_STATE_CHASE);
    EXPECT_EQ(manager->ChasingCount(), 1u);
    Step(30);
    EXPECT_EQ(mv->state, (u32)MV_STATE_CHASE);
    // Its gun fires every quarter second of the chase until its rounds are out.
    ASSERT_NE(mv->weapons, nullptr);
    EXPECT_EQ(mv->weapons, VehicleWeaponSetOf(mv->vehicle));
    EXPECT_EQ(mv->weapon.roundsLeft, 1);
    Step(30);
    EXPECT_EQ(mv->weapon.roundsLeft, 0);
    // The chaser's two speed limits: 25 and 25 by a player standing still,
    // 5 and 25 by one walking; 10 - 10k and 25 - 25k by one driving, with
    // k = (mph + 10) / 50 (0.2 at rest).
    const f32* limits = mv->vehicle->ground->input.speedLimits;
    EXPECT_EQ(limits[0], 25.0f);
    EXPECT_EQ(limits[1], 25.0f);
    g_playerSpeed = 2.0f;
    Step(1);
    EXPECT_EQ(limits[0], 5.0f);
    EXPECT_EQ(limits[1], 25.0f);
    g_playerSpeed = 0.0f;
    g_playerFlags = 0x40000;
    Step(1);
    EXPECT_EQ(mv->state, (u32)MV_STATE_CHASE);
    EXPECT_NEAR(limits[0], 8.0f, 1e-4f);
    EXPECT_NEAR(limits[1], 20.0f, 1e-4f);
    g_playerFlags = 0;
    manager->FreeChasePlace(mv);

    // High above but close across the ground the chase goes on; far across
    // the ground it ends and the car heads back to its spline.
    g_playerAt = At(mv).Add(VuVec(0.0f, 90.0f, 30.0f));
    Step(1);
    EXPECT_EQ(mv->state, (u32)MV_STATE_CHASE);
    g_playerAt = At(mv).Add(VuVec(80.0f, 0.0f, 0.0f));
    Step(1);
    EXPECT_EQ(mv->state, (u32)MV_STATE_RETURN);
    EXPECT_EQ(mv->chaseSlot, MANAGED_NONE);
    EXPECT_EQ(manager->ChasingCount(), 0u);

    // Suspended patrols switch their vehicles off and stay down.
    manager->patrolMode = 1;
    Step(2);
    EXPECT_FALSE(mv->Alive());
    EXPECT_FALSE(mv->vehicle->IsActive());
}

// After 20 s of chase a ground chaser rams a player driving a car 30 m off,
// but only with nothing of the static world between them: not through a
// wall.
TEST_F(VehicleManagerTest, AChaserRamsOnlyWithAClearLineToThePlayer) {
    Splines({{"Beat", {{0, 0, 0}, {200, 0, 0}, {200, 0, 200}, {0, 0, 200}}}});
    ASSERT_TRUE(manager->AddPatrol(Beat()));
    ManagedVehicle* mv = manager->patrols[0];
    Step(30);
    g_playerAt = At(mv).Add(VuVec(0.0f, 0.0f, 30.0f));
    Step(1);
    ASSERT_EQ(mv->state, (u32)MV_STATE_CHASE);
    g_playerFlags = 0x40000;  // in its car
    AddBox(At(mv).Add(VuVec(0.0f, 2.0f, 15.0f)), VuVec(8.0f, 4.0f, 0.5f));
    mv->stateTime = MV_RAM_AFTER_TICKS;
    Step(1);
    EXPECT_EQ(mv->state, (u32)MV_STATE_CHASE);  // the wall stands between
    g_playerAt = At(mv).Add(VuVec(0.0f, 0.0f, -30.0f));
    Step(1);
    EXPECT_EQ(mv->state, (u32)MV_STATE_RAM);
    g_playerFlags = 0;
}

// Physics comes on within the physics range and goes off only 20 m past it.
TEST_F(VehicleManagerTest, PhysicsFollowsTheDistanceWithHysteresis) {
    Splines({{"Beat", {{0, 0, 0}, {2000, 0, 0}}}});
    PatrolConfig p = Beat();
    p.chase.rangeOn = 0;  // no chase
    ASSERT_TRUE(manager->AddPatrol(p));
    ManagedVehicle* mv = manager->patrols[0];
    Step(1);
    ASSERT_TRUE(mv->Alive());
    const struct {
        f32 distance;
        bool on;
    } cases[] = {{130, false}, {124, true}, {140, true}, {144, true}, {146, false}, {130, false}, {100, true}};
    for (const auto& c : cases) {
        g_playerAt = At(mv).Add(VuVec(0.0f, 0.0f, c.distance));
        Step(1);
        EXPECT_EQ(mv->PhysicsOn(), c.on) << c.distance;
        EXPECT_EQ(mv->vehicle->IsActive(), c.on) << c.distance;
    }
}

// While the player is in its vehicle form the camera's reference heading
// follows the active body's backward axis: a car facing +x gives three
// quarter turns, turned to face -z a half turn; on foot, or with the form's
// vehicle switched off, the heading is left where it was.
TEST_F(VehicleManagerTest, TheCameraHeadingFollowsThePlayersCar) {
    static VehicleForm* form = nullptr;
    static f32 heading = -1.0f;
    cVehicles* vehicles = new cVehicles();
    form = vehicles->NewForm(0);
    ASSERT_NE(form, nullptr);
    form->SetActive(true, g_gameState.player);
    ShellCreatureHooks c = g_shellCreature;
    c.currentVehicleForm = [](Creature*) { return form; };
    ShellSetCreatureHooks(&c);
    ShellFxHooks fx{};
    fx.gameCameraSetVehicleHeading = [](f32 h) { heading = h; };
    ShellSetFxHooks(&fx);
    auto face = [](f32 fx_, f32 fz) {
        VuMtx m = VxMtxIdentity;
        m.m[0] = fz, m.m[2] = -fx_;
        m.m[8] = fx_, m.m[10] = fz;
        form->ResetAt(&m);
    };
    face(1.0f, 0.0f);
    Step(1);
    EXPECT_EQ(heading, -1.0f);  // on foot
    g_playerFlags = 0x40000;
    Step(1);
    EXPECT_EQ(heading, 49152.0f);
    face(0.0f, -1.0f);
    Step(1);
    EXPECT_EQ(heading, 0.0f);
    face(0.0f, 1.0f);
    Step(1);
    EXPECT_EQ(heading, 32768.0f);
    heading = -1.0f;
    form->vehicle->SetActive(false, false);
    Step(1);
    EXPECT_EQ(heading, -1.0f);
    g_playerFlags = 0;
    ShellSetFxHooks(nullptr);
    delete vehicles;
}

// Nothing responds at meter level 0; at level 1 the level's two cars come,
// half a second apart, onto the road network out of sight; a car that
// spawned at level 1 gives up its chase when the meter moves on.
TEST_F(VehicleManagerTest, ResponseVehiclesArriveAsTheMeterRises) {
    Roads();
    VehicleConfig cop;
    cop.driveType = DDRIVETYPE_POLICECAR;
    cop.spawnRangeMin = 40.0f;
    cop.spawnRangeMax = 120.0f;
    cop.maxVelocity = 30.0f;
    VehicleConfig copies[2] = {cop, cop};
    VehicleLevel* l = ResponseLevelGet(1);
    for (u32 i = 0; i < 2; ++i) {
        copies[i].index = i;
        l->vehicles[i] = &copies[i];
    }
    l->count = l->limit = 2;
    g_playerAt = VuVec(0.0f, 0.0f, 50.0f);
    SetMeter(0);
    Step(60);
    EXPECT_EQ(manager->response.activeCount, 0u);

    SetMeter(1);
    EXPECT_EQ(manager->response.activeCount, 1u);
    Step(10);
    EXPECT_EQ(manager->response.activeCount, 1u);  // the next waits half a second
    Step(40);
    ASSERT_EQ(manager->response.activeCount, 2u);
    Step(240);  // a node without a point makes a placement wait half a second
    for (u32 i = 0; i < 2; ++i) {
        const ManagedVehicle* mv = manager->response.active[i];
        EXPECT_TRUE(mv->Alive()) << i;
        const f32 d = Dist(At(mv), g_playerAt);
        EXPECT_GE(d, 40.0f) << i;
        EXPECT_LE(d, 120.0f) << i;
        EXPECT_EQ(mv->meterLevel, 1);
    }
    EXPECT_NE(manager->response.active[0]->configIndex, manager->response.active[1]->configIndex);

    ManagedVehicle* chaser = manager->response.active[0];
    chaser->state = MV_STATE_CHASE;
    chaser->flags |= MV_PHYSICS;
    SetMeter(2);
    EXPECT_EQ(chaser->state, (u32)MV_STATE_RETURN);
}

// Traffic fills a written network up to its level's limit, never two cars
// within 30 m of each other, and a car left far behind is removed and its
// configuration comes up again.
TEST_F(VehicleManagerTest, TrafficFillsTheNetworkUpToItsLevel) {
    Roads();
    VehicleConfig taxi;
    taxi.driveType = DDRIVETYPE_TAXI;
    taxi.spawnRangeMin = 0.0f;
    taxi.spawnRangeMax = 250.0f;
    VehicleConfig cars[4] = {taxi, taxi, taxi, taxi};
    VehicleLevel* l = TrafficLevelGet(0);
    for (u32 i = 0; i < 4; ++i) {
        cars[i].index = i;
        l->vehicles[i] = &cars[i];
    }
    l->count = 4;
    l->limit = 3;
    SetMeter(0);
    g_playerAt = VuVec(0.0f, 0.0f, 50.0f);
    Step(600);
    ASSERT_EQ(manager->traffic.activeCount, 3u);
    std::set<u16> configs;
    for (u32 i = 0; i < 3; ++i) {
        const ManagedVehicle* a = manager->traffic.active[i];
        configs.insert(a->configIndex);
        EXPECT_TRUE(a->Alive()) << i;
        EXPECT_EQ(a->state, (u32)MV_STATE_CRUISE_ROUTE);
        for (u32 j = i + 1; j < 3; ++j) EXPECT_GE(Dist(At(a), At(manager->traffic.active[j])), 30.0f);
    }
    EXPECT_EQ(configs.size(), 3u);

    // The player goes far away: every car is marked to leave, then removed
    // one a frame with its configuration back in the bag; when the player
    // comes back the set fills again.
    g_playerAt = VuVec(5000.0f, 0.0f, 5000.0f);
    Step(4);
    EXPECT_EQ(manager->traffic.activeCount, 0u);
    EXPECT_EQ(manager->traffic.bag.remaining, 4u);
    g_playerAt = VuVec(0.0f, 0.0f, 50.0f);
    Step(600);
    u32 alive = 0;
    for (u32 i = 0; i < manager->traffic.activeCount; ++i) alive += manager->traffic.active[i]->Alive();
    EXPECT_EQ(alive, 3u);

    // At half the population density the limit of 3 keeps one car.
    g_playerAt = VuVec(5000.0f, 0.0f, 5000.0f);
    Step(4);
    g_gameState.populationDensity = 0.5f;
    g_playerAt = VuVec(0.0f, 0.0f, 50.0f);
    Step(600);
    EXPECT_EQ(manager->traffic.activeCount, 1u);
    g_gameState.populationDensity = 1.0f;
}

// The town's roads: the square's four sides and the middle street.
f32 DistanceToTownRoads(const VuVec& p) {
    const f32 d[] = {std::fabs(p.z), std::fabs(p.z - 100.0f), std::fabs(p.x - 100.0f), std::fabs(p.x + 100.0f),
                     std::fabs(p.x)};
    f32 best = 1e9f;
    for (f32 v : d) best = std::min(best, v);
    return best;
}

// Out of physics range a traffic car is a matrix on the roads: it keeps to
// them at its top speed, its body placed with it and its physics off.
TEST_F(VehicleManagerTest, TrafficWithoutPhysicsMovesAlongItsRoute) {
    Roads();
    VehicleConfig taxi;
    taxi.driveType = DDRIVETYPE_TAXI;
    taxi.spawnRangeMin = 0.0f;
    taxi.spawnRangeMax = 250.0f;
    taxi.physicsRange = 0.0f;
    taxi.maxVelocity = 30.0f;
    VehicleLevel* l = TrafficLevelGet(0);
    l->vehicles[0] = &taxi;
    l->count = 1;
    l->limit = 1;
    SetMeter(0);
    g_playerAt = VuVec(0.0f, 0.0f, 50.0f);
    int frames = 0;
    while ((manager->traffic.activeCount == 0 || !manager->traffic.active[0]->Alive()) && frames++ < 600) Step(1);
    ASSERT_EQ(manager->traffic.activeCount, 1u);
    ManagedVehicle* mv = manager->traffic.active[0];
    ASSERT_TRUE(mv->Alive());
    Step(30);  // under way
    f32 travelled = 0.0f;
    VuVec last = At(mv);
    for (int i = 0; i < 120; ++i) {
        Step(1);
        travelled += Dist(At(mv), last);
        last = At(mv);
        EXPECT_LT(DistanceToTownRoads(last), 4.0f) << i;
    }
    EXPECT_NEAR(travelled, 2.0f * 30.0f * 0.44694445f, 1.0f);
    EXPECT_FALSE(mv->PhysicsOn());
    EXPECT_FALSE(mv->vehicle->IsActive());
    EXPECT_EQ(mv->state, (u32)MV_STATE_CRUISE_ROUTE);
    const VuMtx* body = mv->vehicle->GetMatrix();
    ASSERT_NE(body, nullptr);
    for (int k = 12; k < 15; ++k) EXPECT_EQ(body->m[k], mv->world.m[k]);
}

TEST(ShuffleBagTest, EveryIndexComesUpOnceBeforeAnyTwice) {
    VxRandSetSeed(7);
    ShuffleBag b;
    b.Fill(5);
    std::set<s32> seen;
    for (int i = 0; i < 5; ++i) seen.insert(b.Draw());
    EXPECT_EQ(seen, (std::set<s32>{0, 1, 2, 3, 4}));
    EXPECT_EQ(b.Draw(), -1);
    b.GiveBack(3);
    b.GiveBack(3);
    b.GiveBack(9);  // past the total
    EXPECT_EQ(b.remaining, 1u);
    EXPECT_EQ(b.Draw(), 3);
}

// The lower-numbered free place wins, so the left side fills first and the
// 11th chaser takes the first right place; a full ring gives none.
TEST_F(VehicleManagerTest, ChasePlacesFillLowestFirstAndThenTheOtherSide) {
    ManagedVehicle chasers[21];
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(manager->TakeChasePlace(&chasers[i]), i);
    EXPECT_EQ(manager->TakeChasePlace(&chasers[10]), 10u);
    EXPECT_EQ(ChasePlaceOffset(10).x, 3.75f);
    EXPECT_EQ(ChasePlaceOffset(3).z, -10.0f);
    for (u32 i = 11; i < 20; ++i) manager->TakeChasePlace(&chasers[i]);
    EXPECT_EQ(manager->TakeChasePlace(&chasers[20]), MANAGED_NONE);
    chasers[4].chaseSlot = 4;
    manager->FreeChasePlace(&chasers[4]);
    EXPECT_EQ(manager->TakeChasePlace(&chasers[20]), 4u);
}

namespace {

// A chasing response car flashes its second and fourth sets in the first
// half of each second and its first and third in the other; at rest or off
// the chase it shows its third set only on the levels that keep it lit.
TEST(ResponseSirenLightsTest, ChasersAlternateAndOthersKeepTheThirdOnSomeLevels) {
    LodModelSet sets[4] = {};
    ManagedVehicle mv;
    for (int i = 0; i < 4; ++i) mv.lights[i] = &sets[i];
    const struct {
        u32 state;
        u16 stateTime;
        s32 level;
        int first, second;  // -1 none
    } cases[] = {
        {MV_STATE_CHASE, 64, 1, 1, 3},         // 0.25 s
        {MV_STATE_CHASE, 192, 1, 0, 2},        // 0.75 s
        {MV_STATE_CHASE, 256 + 64, 1, 1, 3},   // 1.25 s
        {MV_STATE_CHASE, 0, 14, 2, -1},        // the chase has not started
        {MV_STATE_CRUISE_SPLINE, 100, 19, 2, -1},
        {MV_STATE_CRUISE_SPLINE, 100, 3, 2, -1},
        {MV_STATE_CRUISE_SPLINE, 100, 5, -1, -1},
    };
    for (const auto& c : cases) {
        mv.state = c.state;
        mv.stateTime = c.stateTime;
        const LodModelSet* out[2];
        const u32 n = ResponseSirenLights(&mv, c.level, out);
        EXPECT_EQ(n, (u32)(c.first >= 0) + (u32)(c.second >= 0)) << c.stateTime << " " << c.level;
        EXPECT_EQ(out[0], c.first >= 0 ? &sets[c.first] : nullptr) << c.stateTime << " " << c.level;
        EXPECT_EQ(out[1], c.second >= 0 ? &sets[c.second] : nullptr) << c.stateTime << " " << c.level;
    }
    // A car without its fourth set flashes the second alone.
    mv.lights[3] = nullptr;
    mv.state = MV_STATE_CHASE;
    mv.stateTime = 64;
    const LodModelSet* out[2];
    EXPECT_EQ(ResponseSirenLights(&mv, 1, out), 1u);
    EXPECT_EQ(out[0], &sets[1]);
}

}  // namespace

namespace {
// One obstacle for the probes: a body 15 m (or 30 m) ahead of where the
// probe starts, on the probes of pool mask 16 only; the side probes see
// nothing.
f32 g_obstacleAt = 15.0f;
u32 g_probeMask = 0;
int g_probes = 0;
}  // namespace

// The AI frame's last steps: an obstacle nearer than 20 m ahead makes the
// car stop at it (and keep stopping while it is hit at all), the probe's
// entry goes on the manager's list; the avoidance's offset moves the drive
// target sideways; each bit of the flag word switches its step off.
TEST_F(VehicleManagerTest, TheObstacleProbeStopsTheCarAndTheOffsetMovesItsTarget) {
    g_groundDriveLateralOffset = GroundDriveApplyLateralOffset;
    g_groundDriveObstacleProbe = GroundDriveObstacleProbe;
    VehWorldOps ops = g_vehWorldOps;
    ops.quickCastGatherNear = [](const VxVec*, f32, u32 mask, const RigidBody*) { g_probeMask = mask; };
    ops.quickCastQueryCandidates = [](const VxVec* from, const VxVec* dir, f32 length, VehCastHit* hit) -> int {
        if (g_probeMask != 16 || length != 50.0f) return 0;
        ++g_probes;
        hit->distance = g_obstacleAt;
        hit->point = VuVec(from->x + dir->x * g_obstacleAt, 0.0f, from->z + dir->z * g_obstacleAt);
        hit->normal = VuVec(-dir->x, 0.0f, -dir->z);
        return 1;
    };
    VehWorldSetOps(&ops);
    DDVehicle* v = Car(DDRIVETYPE_POLICECAR);
    ASSERT_NE(v, nullptr);
    DriveTarget& t = v->ground->target;
    const DriveInput& in = v->ground->input;
    const VuVec goal(0.0f, 0.0f, 100.0f);

    g_obstacleAt = 30.0f;  // far: the order stands, the entry is listed
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
    manager->quickCastCount = 0;
    Frame();
    EXPECT_EQ(g_probes, 1);
    EXPECT_EQ(manager->quickCastCount, 1u);
    EXPECT_FLOAT_EQ(in.targetPoint.z, 100.0f);
    EXPECT_FALSE(t.flags2 & DT2_OBSTACLE_SEEN);

    g_obstacleAt = 15.0f;  // near: stop at it
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
    Frame();
    EXPECT_TRUE(t.flags2 & DT2_OBSTACLE_SEEN);
    EXPECT_LT(in.targetPoint.z, 100.0f);
    EXPECT_FLOAT_EQ(in.targetPoint.z, in.nextPoint.z);
    g_obstacleAt = 30.0f;  // seen last frame: still a stop
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_DEFAULT, 0.0f);
    Frame();
    EXPECT_TRUE(t.flags2 & DT2_OBSTACLE_SEEN);
    EXPECT_LT(in.targetPoint.z, 100.0f);

    // Traffic lights ignored: no probe at all.
    const int before = g_probes;
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS, 0.0f);
    Frame();
    EXPECT_EQ(g_probes, before);
    EXPECT_FLOAT_EQ(in.targetPoint.z, 100.0f);

    // The avoidance's offset along the car's flattened right axis.
    const VuMtx* m = v->GetMatrix();
    ASSERT_NE(m, nullptr);
    t.avoidOffset = 3.0f;
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS, 0.0f);
    Frame();
    const f32 rx = m->m[0], rz = m->m[2], rl = std::sqrt(rx * rx + rz * rz);
    EXPECT_NEAR(in.targetPoint.x, 3.0f * rx / rl, 0.1f);
    EXPECT_NEAR(in.targetPoint.z, 100.0f + 3.0f * rz / rl, 0.1f);
    v->DriveTo(&goal, 30.0f, DDRIVEAIFLAGS_IGNORETRAFFICLIGHTS | DDRIVEAIFLAGS_IGNOREAVOIDANCE, 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(in.targetPoint.x, 0.0f);
    g_groundDriveLateralOffset = nullptr;
    g_groundDriveObstacleProbe = nullptr;
}
