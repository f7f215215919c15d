#include "game/vehicles/actors/trafficlights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/vehicles/base/route_testkit.h"
#include "game/vehicles/models/routefollower.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxquat.h"

using namespace routetest;

namespace {

constexpr f32 kFrame = 1.0f / 32.0f;  // 240 frames make a phase exactly
constexpr int kPhaseFrames = 240;

// A crossroads at the origin: an east-west road of nine points whose first
// eight carry the junction's eight controlled links (onto the north-south
// road), and its four approaches 20 out, each facing in.
RouteWriterFile Crossing(u8 kind) {
    RouteWriterFile f;
    f.splines.push_back(RouteWriterPolyline(Line(-40, 0, 40, 0, 9), false));
    f.splines.push_back(RouteWriterPolyline(Line(0, -40, 0, 40, 9), false));
    f.splines[0].lane = 4.0f;
    f.splines[1].lane = 6.0f;
    RouteWriterJunction j;
    j.kind = kind;
    for (u16 e = 0; e < 8; ++e) {
        RouteWriterAddLink(&f.splines[0], e, 1, 4);
        j.entries[e] = {0, e};
    }
    // Entry 2 switches the north-south road's own link: the east-west
    // road's third link is switched by no entry and is left alone.
    RouteWriterAddLink(&f.splines[1], 0, 0, 4);
    j.entries[2] = {1, 0};
    const VxVec points[4] = {{-20, 0, 0}, {20, 0, 0}, {0, 0, -20}, {0, 0, 20}};
    const VxVec dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int a = 0; a < 4; ++a) j.approachPoints[a] = points[a], j.approachDirections[a] = dirs[a];
    f.junctions.push_back(j);
    return f;
}

std::string RedFlags(const RouteNetwork& net) {
    std::string s;
    for (int k = 0; k < 8; ++k) s += net.splines[0].links[k].Red() ? 'R' : 'g';
    return s;
}

// What the fakes of the world services saw and answer.
struct World {
    std::vector<std::string> queries;
    VxVec busy = {1e9f, 0, 0};  // the approach where vehicles wait
    s32 waiting = 0;
    // Poles: their rotation bytes; a pole reads as standing unless loose.
    struct Pole {
        s8 q[4];
        bool loose;
        bool unreadable;
    };
    std::vector<Pole> poles;
    f32 askedRadius = -1.0f;
};
World g_world;

PhysPlacement* AsPlacement(World::Pole* p) { return reinterpret_cast<PhysPlacement*>(p); }
const World::Pole* AsPole(const PhysPlacement* p) { return reinterpret_cast<const World::Pole*>(p); }

void InstallWorld(bool placements, bool quickCast) {
    VehWorldLinks w{};
    if (placements) {
        w.placementsNear = [](u16 type, const VxVec*, f32 radius, PhysPlacement** out, s32 most) {
            EXPECT_EQ(type, JUNCTION_POLE_TYPE);
            g_world.askedRadius = radius;
            s32 n = 0;
            for (World::Pole& p : g_world.poles)
                if (n < most) out[n++] = AsPlacement(&p);
            return n;
        };
        w.placementRotation = [](const PhysPlacement* p, s8 out[4]) {
            if (AsPole(p)->unreadable) return 0;
            for (int i = 0; i < 4; ++i) out[i] = AsPole(p)->q[i];
            return 1;
        };
        w.placementStanding = [](const PhysPlacement* p, VuMtx* out) {
            *out = VxMtxIdentity;
            return AsPole(p)->loose ? 0 : 1;
        };
    }
    if (quickCast)
        w.quickCastCount = [](const VxVec* at, f32 radius, u32 mask, s32 kind) {
            g_world.queries.push_back(std::to_string((int)at->x) + "," + std::to_string((int)at->z) + " r" +
                                      std::to_string((int)radius) + " m" + std::to_string(mask) + " k" +
                                      std::to_string(kind));
            const bool there = at->x == g_world.busy.x && at->z == g_world.busy.z;
            return there ? g_world.waiting : 0;
        };
    VehWorldSetLinks(&w);
}

// The rotation bytes of a pole whose forward axis is along (x, 0, z).
World::Pole Facing(f32 x, f32 z) {
    VuMtx m = VxMtxIdentity;
    m.m[8] = x, m.m[9] = 0.0f, m.m[10] = z;      // forward
    m.m[0] = z, m.m[1] = 0.0f, m.m[2] = -x;      // right = up x forward
    VxQuat q;
    VxQuatFromMtx(&m, &q);
    return World::Pole{{(s8)std::lround(q.x * 127.0f), (s8)std::lround(q.y * 127.0f), (s8)std::lround(q.z * 127.0f),
                        (s8)std::lround(q.w * 127.0f)},
                       false, false};
}

class LightsTest : public RouteTest {
protected:
    void SetUp() override {
        RouteTest::SetUp();
        g_world = World{};
    }
    RouteJunction& Load(u8 kind) {
        EXPECT_EQ(Read(Crossing(kind)), ROUTE_FILE_LOADED);
        return g_vehicleNetwork.junctions[0];
    }
    // Frames until the phase changes; -1 when it does not within limit.
    int FramesToChange(RouteJunction& j, int limit) {
        const u8 phase = j.phase;
        for (int n = 1; n <= limit; ++n) {
            JunctionUpdateLights(&j, &g_vehicleNetwork, LIGHTS_PHASE_TIME, kFrame);
            if (j.phase != phase) return n;
        }
        return -1;
    }
};

}  // namespace

// With no one waiting (no quick-cast manager) a crossroads runs its six
// phases in turn, 7.5 s each; its links are green only in phase 2 (entries
// 0 to 3) and phase 5 (entries 4 to 7). A link no entry names is passed
// over.
TEST_F(LightsTest, ACrossroadsCyclesItsPhases) {
    RouteJunction& j = Load(JUNCTION_CROSSROADS);
    std::vector<std::string> seen;
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(FramesToChange(j, kPhaseFrames + 1), kPhaseFrames) << k;
        seen.push_back(std::to_string(j.phase) + " " + RedFlags(g_vehicleNetwork));
        EXPECT_EQ(j.previousPhase, (j.phase + 5) % 6);
        EXPECT_EQ(j.phaseTimer, 0.0f);
        EXPECT_EQ(j.amberTimer, 0.0f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 RRgRRRRR", "2 ggggRRRR", "3 RRgRRRRR", "4 RRgRRRRR",
                                              "5 RRgRgggg", "0 RRgRRRRR", "1 RRgRRRRR"}));
}

// Vehicles waiting at an approach choose the next phase: from phase 0 with
// traffic at approach 2 a crossroads goes to phase 3, and then (approach 2
// no longer a candidate) on to 4. A T-junction goes to the phase of the
// group. Each approach is searched with its entry's lane value.
TEST_F(LightsTest, WaitingVehiclesChooseThePhase) {
    InstallWorld(false, true);
    RouteJunction& j = Load(JUNCTION_CROSSROADS);
    g_world.busy = {0, 0, -20};
    g_world.waiting = 3;
    JunctionAdvancePhase(&j, &g_vehicleNetwork);
    EXPECT_EQ(j.phase, 3);
    EXPECT_EQ(g_world.queries, (std::vector<std::string>{"20,0 r4 m16 k4", "0,-20 r6 m16 k4", "0,20 r4 m16 k4"}));
    JunctionAdvancePhase(&j, &g_vehicleNetwork);
    EXPECT_EQ(j.phase, 4);
    EXPECT_EQ(j.previousPhase, 3);

    RouteNetworksReset();
    RouteJunction& t = Load(JUNCTION_T);
    g_world.busy = {20, 0, 0};
    JunctionAdvancePhase(&t, &g_vehicleNetwork);
    EXPECT_EQ(t.phase, 1);
    g_world.waiting = 0;
    JunctionAdvancePhase(&t, &g_vehicleNetwork);
    EXPECT_EQ(t.phase, 2);
    JunctionAdvancePhase(&t, &g_vehicleNetwork);
    EXPECT_EQ(t.phase, 3);
    JunctionAdvancePhase(&t, &g_vehicleNetwork);
    EXPECT_EQ(t.phase, 0);
}

// A junction without lights only notes whether someone waits at approaches
// 1 to 3 (pool 2, any kind): phase 1 when so, 0 when not.
TEST_F(LightsTest, AnUnlitJunctionNotesWhoWaits) {
    InstallWorld(false, true);
    RouteJunction& j = Load(JUNCTION_UNLIT);
    JunctionUpdateLights(&j, &g_vehicleNetwork, LIGHTS_PHASE_TIME, kFrame);
    EXPECT_EQ(j.phase, 0);
    EXPECT_EQ(g_world.queries, (std::vector<std::string>{"20,0 r4 m2 k-1", "0,-20 r6 m2 k-1", "0,20 r4 m2 k-1"}));
    g_world.busy = {0, 0, -20};
    g_world.waiting = 1;
    JunctionUpdateLights(&j, &g_vehicleNetwork, LIGHTS_PHASE_TIME, kFrame);
    EXPECT_EQ(j.phase, 1);
    EXPECT_EQ(j.phaseTimer, 0.0f);
}

// A red link is not taken by a follower that obeys the lights: the
// turn at point 1 is refused in phase 1 and taken once phase 2 lets entry 1
// through.
TEST_F(LightsTest, FollowersWaitForGreen) {
    RouteJunction& j = Load(JUNCTION_CROSSROADS);
    auto step = [&] {
        RouteFollower f;
        f.kind = ROUTE_VEHICLE;
        f.flags = ROUTE_FOLLOW_LIGHTS;
        EXPECT_TRUE(f.AttachToPoint(nullptr, &g_vehicleNetwork.splines[0], 0, 0));
        f.linkChance = 1.0f;
        f.Advance(nullptr, true);
        return f.spline;
    };
    EXPECT_EQ(step(), 1);  // as loaded, every link is green
    FramesToChange(j, kPhaseFrames);
    ASSERT_EQ(j.phase, 1);
    EXPECT_EQ(step(), 0);
    FramesToChange(j, kPhaseFrames);
    ASSERT_EQ(j.phase, 2);
    EXPECT_EQ(step(), 1);
}

// A junction is near when one of its approach points lies within 110 of
// the camera (110 exactly counts); a far one lets everything through and
// keeps its phase and timers.
TEST_F(LightsTest, OnlyNearJunctionsRunTheirLights) {
    RouteJunction& j = Load(JUNCTION_T);
    const VxVec edge = {-20.0f, 0.0f, 110.0f}, beyond = {-20.0f, 0.0f, 110.01f};
    EXPECT_TRUE(JunctionNear(&j, &edge, LIGHTS_RANGE));
    EXPECT_FALSE(JunctionNear(&j, &beyond, LIGHTS_RANGE));
    j.approachPoints[3] = VuVec(-20, 0, 100);  // a T-junction's fourth point is not one of its approaches
    EXPECT_FALSE(JunctionNear(&j, &beyond, LIGHTS_RANGE));
    j.phase = 2;
    j.phaseTimer = 3.0f;
    for (int k = 0; k < 8; ++k) g_vehicleNetwork.splines[0].links[k].SetRed(true);
    JunctionOpen(&j, &g_vehicleNetwork);
    EXPECT_EQ(RedFlags(g_vehicleNetwork), "ggRRRRRR");  // a T-junction controls two entries
    EXPECT_EQ(j.phase, 2);
    EXPECT_EQ(j.phaseTimer, 3.0f);
}

// The lamps: after a phase change a pole that turns red shows amber and one
// that turns green still shows red for 0.495 s; then each shows its phase.
TEST_F(LightsTest, LampsShowAmberWhileAPhaseChanges) {
    RouteJunction& j = Load(JUNCTION_CROSSROADS);
    j.lightCount = 3;
    j.phaseMasks[0] = 0x1;
    j.phaseMasks[1] = 0x2;
    FramesToChange(j, kPhaseFrames);
    ASSERT_EQ(j.phase, 1);
    std::vector<std::string> seen;
    for (int frame = 0; frame < 20; ++frame) {
        std::string s;
        for (int pole = 0; pole < 3; ++pole) s += "GAR"[JunctionLamp(&j, pole)];
        if (seen.empty() || seen.back().substr(0, 3) != s) seen.push_back(s + " " + std::to_string(frame));
        JunctionUpdateLights(&j, &g_vehicleNetwork, LIGHTS_PHASE_TIME, kFrame);
    }
    // 0.495 s is 15.84 frames: the 16th update ends the window.
    EXPECT_EQ(seen, (std::vector<std::string>{"ARR 0", "RGR 16"}));
    EXPECT_EQ(j.amberTimer, LIGHTS_AMBER_TIME);
}

// At load, with the physics-object manager, a junction finds the poles
// within 1.25 times its farthest approach (when the file gives no radius)
// and gives each the approach it faces against; the masks follow. Without
// the manager, or for an unlit junction, no pole is looked for.
TEST_F(LightsTest, PolesAreFoundAndFaceTheirApproaches) {
    InstallWorld(true, false);
    g_world.poles = {Facing(-1, 0), Facing(1, 0), Facing(0, -1), Facing(0, 1), Facing(-0.8f, 0.6f), Facing(0, 1)};
    g_world.poles[5].unreadable = true;  // given approach 0
    RouteJunction& j = Load(JUNCTION_CROSSROADS);
    EXPECT_FLOAT_EQ(g_world.askedRadius, 25.0f);
    EXPECT_FLOAT_EQ(j.radius, 25.0f);
    ASSERT_EQ(j.lightCount, 6);
    // Poles 0, 4 and 5 face approach 0, 1 faces 1, 2 faces 2, 3 faces 3.
    const u16 expect[6] = {0x31, 0x2, 0x33, 0x4, 0x8, 0xC};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(j.phaseMasks[p], expect[p]) << p;

    RouteNetworksReset();
    RouteJunction& t = Load(JUNCTION_T);
    const u16 expectT[6] = {0x31, 0x2, 0x4, 0x33, 0, 0};  // pole 3 faces approach 3, which a T lacks: approach 0's
    EXPECT_EQ(t.lightCount, 6);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(t.phaseMasks[p], expectT[p] | (p == 0 || p == 3 ? 0x8 : 0)) << p;

    g_world.askedRadius = -1.0f;
    RouteNetworksReset();
    EXPECT_EQ(Load(JUNCTION_UNLIT).lightCount, 0);
    EXPECT_EQ(g_world.askedRadius, -1.0f);
    VehWorldSetLinks(nullptr);
    RouteNetworksReset();
    EXPECT_EQ(Load(JUNCTION_CROSSROADS).lightCount, 0);
}
