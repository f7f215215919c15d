// The event actions: a table of stamped events and the blows they make,
// the slam's wait and landing, the pole's level by the held object's size,
// the snap turn, the floor impact's camera shake, the sparks' foot points,
// the heavy shot's blow and the throw.
#include "game/creatures/states/creatureevents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "chardef/characterdef.h"
#include "chardef/creaturepoi.h"
#include "game/creatures/base/creature_testkit.h"
#include "game/creatures/hits/creaturefx.h"
#include "game/creatures/combat/creaturemelee.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/creatures/states/creaturestate.h"
#include "game/shell/fxhooks.h"
#include "game/shell/recordutil.h"
#include "game/world/managers/quickcast.h"
#include "game/world/records/physobj.h"

namespace {

using creaturetest::CreatureTest;

std::vector<MeleeHitRequest> g_hits;
void Record(Creature*, MeleeHitRequest* r) { g_hits.push_back(*r); }

ShakeRecord g_shake;
ShakeRecord* Shake() { return &g_shake; }

class EventsTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        g_hits.clear();
        g_creatureEventHits = Record;
        g_creatureFrame = 100;
        robot = Make(VuVec(0.0f, 0.0f, 0.0f));
        robot->characterKind = KIND_GRUNDEL;
        g_gameState.player = nullptr;
    }
    void TearDown() override {
        g_creatureEventHits = CreatureApplyMeleeHits;
        g_gameState.player = nullptr;
        g_shellFx = ShellFxHooks{};
        g_creatureStateServices = CreatureStateServices{};
        CreatureTest::TearDown();
    }
    // The event fires this frame at a point with its parameters.
    CreatureEventRecord& Fire(int e, VuVec at, f32 a = 0.0f, f32 b = 0.0f, f32 c = 0.0f, bool fresh = false) {
        CreatureEventRecord& r = robot->events[e];
        r.matrix.SetTrans(at);
        r.params[0] = a, r.params[1] = b, r.params[2] = c;
        r.stamp = g_creatureFrame + 1;
        r.eventFlags = fresh ? 1u : 0u;
        return r;
    }
    Creature* robot = nullptr;
};

TEST_F(EventsTest, BlowsByEvent) {
    struct Case {
        int event;
        f32 a, b, c;
        s32 spheres;
        f32 force, radius;
        s32 sound, level;
        u16 blastFlags;
    } cases[] = {
        {EVENT_LEFTFIST, 1.0f, 0.0f, 0.0f, 1, 40000.0f, 2.5f, 78, 1, 0},
        {EVENT_RIGHTFIST, 0.0f, 0.0f, 0.0f, 1, 40000.0f, 2.5f, 78, 0, 0},
        {EVENT_LEFTFOOT, 2.0f, 0.0f, 0.0f, 1, 50000.0f, 2.5f, 75, 2, 0},
        {EVENT_RIGHTFOOT, 1.7f, 0.0f, 0.0f, 1, 50000.0f, 2.5f, 75, 1, 0},
        // Two flail points, then the sphere about the robot that reaches them.
        {EVENT_FLAIL, 1.0f, 0.0f, 2.0f, 3, 50000.0f, 2.5f, 75, 1, 1},
        // A flail of no points hits nothing but still asks.
        {EVENT_FLAIL, 0.0f, 0.0f, 0.0f, 0, 50000.0f, 2.5f, 75, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.event);
        for (CreatureEventRecord& r : robot->events) r = CreatureEventRecord{};
        g_hits.clear();
        CreatureEventRecord& r = Fire(k.event, VuVec(1.0f, 2.0f, 3.0f), k.a, k.b, k.c);
        r.hitId = 42;
        if (k.event == EVENT_FLAIL) {
            r.matrix.m[0] = 40.0f, r.matrix.m[4] = 0.0f, r.matrix.m[5] = 1.0f;
        }
        CreatureWeaponsStep(robot);
        ASSERT_EQ(g_hits.size(), 1u);
        const MeleeHitRequest& h = g_hits[0];
        EXPECT_EQ(h.sphereCount, k.spheres);
        EXPECT_FLOAT_EQ(h.force, k.force);
        EXPECT_FLOAT_EQ(h.radius, k.radius);
        EXPECT_EQ(h.soundIndex, k.sound);
        EXPECT_EQ(h.attackType, k.level);
        EXPECT_EQ(h.buildingRow, k.level);
        EXPECT_EQ(h.blastFlags, k.blastFlags);
        EXPECT_EQ(h.hitId, 42);
        if (k.event == EVENT_FLAIL && k.spheres == 3) {
            // Reach: the farthest point is 40 away, capped by radius + 2, plus 1.
            EXPECT_FLOAT_EQ(h.spheres[2].factor, CreatureGetRadius(robot) + 3.0f);
            EXPECT_EQ(h.spheres[2].flags, MELEE_SPHERE_UNIT_RADIUS | 0x2u);
        }
        if (k.spheres == 1) {
            EXPECT_FLOAT_EQ(h.spheres[0].centre.z, 3.0f);
        }
    }
}

TEST_F(EventsTest, AnOldHitIdBlowReusesThePreviousBlowsId) {
    CreatureEventRecord& r = Fire(EVENT_LEFTFIST, VuVec(0, 1, 0), 0.0f, 1234.0f);
    r.hitId = 7;
    r.previousHitId = 5;
    CreatureWeaponsStep(robot);
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_EQ(g_hits[0].hitId, 5);
    EXPECT_EQ(r.previousHitId, 7);
    // Without the mark the blow carries its own id.
    g_hits.clear();
    r.params[1] = 0.0f;
    r.hitId = 8;
    CreatureWeaponsStep(robot);
    EXPECT_EQ(g_hits[0].hitId, 8);
}

TEST_F(EventsTest, ThePoleLevelFollowsTheHeldObjectsSize) {
    PhysObj held{};
    robot->heldObj = &held;
    robot->heldBody = reinterpret_cast<RigidBody*>(&held);  // only its presence is read
    const struct {
        f32 radius, expect;
    } cases[] = {{3.5f, 2.0f}, {3.4f, 1.0f}, {1.4f, 0.0f}, {1.5f, 1.0f}};
    for (const auto& k : cases) {
        g_hits.clear();
        held.radius = k.radius;
        Fire(EVENT_POLEATTACK, VuVec(0, 1, 0), 0.0f, 1.0f, 2.0f);
        CreatureWeaponsStep(robot);
        ASSERT_EQ(g_hits.size(), 1u) << k.radius;
        EXPECT_EQ(g_hits[0].attackType, (s32)k.expect) << k.radius;
        EXPECT_EQ(g_hits[0].sphereCount, 3);
        EXPECT_FLOAT_EQ(g_hits[0].spheres[0].factor, 0.8f);
        EXPECT_FLOAT_EQ(g_hits[0].force, 100000.0f);
    }
    // Nothing held: no pole blow.
    g_hits.clear();
    robot->heldBody = nullptr;
    CreatureWeaponsStep(robot);
    EXPECT_TRUE(g_hits.empty());
    robot->heldObj = nullptr;
}

TEST_F(EventsTest, ASlamLandsTheFrameAfterItWasWrittenAndOnlyOnceDown) {
    robot->slamPoint = VuVec(0.0f, 0.5f, 0.0f);
    CreatureEventRecord& r = Fire(EVENT_SLAM, VuVec(0, 0, 0), 1.0f, 0.0f, 0.0f, true);
    CreatureWeaponsStep(robot);
    EXPECT_TRUE(g_hits.empty());
    EXPECT_EQ(r.stamp, g_creatureFrame + 1);
    EXPECT_EQ(r.eventFlags & 1u, 0u);
    ++g_creatureFrame;
    CreatureWeaponsStep(robot);
    ASSERT_EQ(g_hits.size(), 1u);
    EXPECT_FLOAT_EQ(g_hits[0].radius, 18.0f);
    EXPECT_EQ(g_hits[0].buildingRow, 6);
    EXPECT_EQ(g_hits[0].attackType, 1);
    EXPECT_EQ(robot->slamCount, 2);
    // A frame without the event starts the count again.
    g_creatureFrame += 2;
    CreatureWeaponsStep(robot);
    EXPECT_EQ(robot->slamCount, 0);

    // A joint held up waits frame after frame, and gives up after 60.
    g_hits.clear();
    robot->slamPoint = VuVec(0.0f, 3.0f, 0.0f);
    Fire(EVENT_SLAM, VuVec(0, 0, 0));
    s32 most = 0;
    for (int i = 0; i < 80; ++i, ++g_creatureFrame) {
        if (i == 70) robot->slamPoint.y = 0.0f;  // down too late
        CreatureWeaponsStep(robot);
        most = std::max(most, robot->slamCount);
    }
    EXPECT_TRUE(g_hits.empty());
    EXPECT_GE(most, 60);
    EXPECT_EQ(robot->slamCount, 0);  // it stopped firing
}

TEST_F(EventsTest, SnapRotateTurnsHeadingAndFaceVector) {
    robot->heading = 0;
    Fire(EVENT_SNAPROTATE, VuVec(0, 0, 0), 16384.0f);
    CreatureWeaponsStep(robot);
    EXPECT_EQ(robot->heading, 16384);
    // The robot faced -z; a quarter turn faces -x, as its new heading does.
    EXPECT_NEAR(robot->faceVector.x, -1.0f, 1e-4f);
    EXPECT_NEAR(robot->faceVector.z, 0.0f, 1e-4f);
}

TEST_F(EventsTest, FloorImpactShakesTheCameraForThePlayerOrWhenForced) {
    ShellFxHooks fx{};
    fx.gameCameraShake = Shake;
    ShellSetFxHooks(&fx);
    Creature* player = Make(VuVec(40.0f, 0.0f, 0.0f));
    g_gameState.player = player;
    auto shaken = [] {
        for (const ShakeSlot& s : g_shake.slots)
            if (s.duration > 0.0f) return true;
        return false;
    };
    struct Case {
        bool forced, driving;
        f32 distance;
        bool expect;
    } cases[] = {
        {false, false, 10.0f, false},  // another robot's impact without the option
        {true, false, 40.0f, true},    // forced, the player on foot
        {true, true, 40.0f, false},    // forced, the player driving far away
        {true, true, 20.0f, true},     // forced, the player driving near
    };
    for (const Case& k : cases) {
        g_shake = ShakeRecord{};
        g_shake.sign = 1.0f;
        player->body.PlaceAt(VuVec(k.distance, 0.0f, 0.0f), 0);
        player->flags = k.driving ? CREATURE_VEHICLE_FORM : 0u;
        Fire(EVENT_FLOORIMPACT, VuVec(0, 0, 0), 0.0f, 1.0f, k.forced ? 1.0f : 0.0f);
        CreatureWeaponsStep(robot);
        EXPECT_EQ(shaken(), k.expect) << k.forced << k.driving << k.distance;
        if (k.expect) {
            EXPECT_EQ(g_shake.sign, -1.0f);
        }
    }
    // The player's own impact always shakes.
    g_shake = ShakeRecord{};
    player->events[EVENT_FLOORIMPACT].stamp = g_creatureFrame + 1;
    player->events[EVENT_FLOORIMPACT].params[1] = 1.0f;
    CreatureWeaponsStep(player);
    EXPECT_TRUE(shaken());
}

TEST_F(EventsTest, SparksSetTheFootPoints) {
    robot->flags = 0x3f;
    Fire(EVENT_SPARKS1 + 1, VuVec(1.0f, 2.0f, 3.0f), 1.0f);
    CreatureWeaponsStep(robot);
    EXPECT_EQ(robot->flags & 0x3fu, 0x2u | 0x10u);
    EXPECT_FLOAT_EQ(robot->footPoints[1].y, 2.5f);
}

TEST_F(EventsTest, TheHeavyShotStrikesThroughAFreeBlowRecord) {
    Fire(EVENT_SHOOT, VuVec(5.0f, 1.0f, 0.0f), 2.0f, (f32)EVENT_VFX_NONE, (f32)EVENT_VFX_NONE).hitId = 9;
    Fire(EVENT_RIGHTFIST, VuVec(0, 0, 0)).hitId = 3;  // in use: the left fist takes the shot
    CreatureWeaponsStep(robot);
    ASSERT_EQ(g_hits.size(), 2u);
    EXPECT_FLOAT_EQ(robot->events[EVENT_LEFTFIST].matrix.m[12], 5.0f);
    const MeleeHitRequest* shot = g_hits[0].spheres[0].centre.x == 5.0f ? &g_hits[0] : &g_hits[1];
    EXPECT_EQ(shot->hitId, 9);
    EXPECT_EQ(shot->attackType, 2);
    // All four in use: the shot makes no blow of its own.
    g_hits.clear();
    for (int e = EVENT_LEFTFIST; e <= (int)EVENT_RIGHTFOOT; ++e) Fire(e, VuVec(0, 0, 0));
    Fire(EVENT_SHOOT, VuVec(5.0f, 1.0f, 0.0f), 2.0f, (f32)EVENT_VFX_NONE, (f32)EVENT_VFX_NONE);
    CreatureWeaponsStep(robot);
    EXPECT_EQ(g_hits.size(), 4u);
}

// The heavy shot's target from the target pool around the shot's point:
// the player shoots along +x from x -10; a creature straight along the aim
// wins over one off to the side, one outside the cone of 0.8 never wins, nor
// the player's own entry, nor one beyond 10 of the shot's point.
TEST_F(EventsTest, TheHeavyShotTakesThePoolsCreatureMostAlongTheAim) {
    std::vector<u8> heap(256 * 1024, 0);
    u8* cursor = heap.data();
    u8* end = heap.data() + heap.size();
    alignas(QuickCastManager) unsigned char storage[sizeof(QuickCastManager)];
    QuickCastManager* q = new (&storage) QuickCastManager(&cursor, &end);
    QuickCastManager* saved = g_quickCastManager;
    g_quickCastManager = q;
    Creature* player = Make(VuVec(-10.0f, 0.0f, 0.0f));
    Creature* ahead = Make(VuVec(6.0f, 0.0f, 20.0f));
    Creature* aside = Make(VuVec(6.0f, 0.0f, 30.0f));
    Creature* wide = Make(VuVec(6.0f, 0.0f, 40.0f));
    Creature* far = Make(VuVec(6.0f, 0.0f, 50.0f));
    const VuVec shot(5.0f, 1.0f, 0.0f), from(-10.0f, 0.0f, 0.0f), aim(2.0f, 0.0f, 0.0f);
    struct Entry {
        Creature* c;
        VuVec at;
    };
    // Pool positions: along the aim, 6 to the side (0.93), 8 to the side
    // (0.78, outside the cone), the player at the shot's point, and one
    // straight ahead but 15 away.
    const Entry all[] = {{ahead, VuVec(6.0f, 1.0f, 0.0f)},  {aside, VuVec(5.0f, 1.0f, 6.0f)},
                         {wide, VuVec(0.0f, 0.0f, 8.0f)},   {player, VuVec(5.0f, 1.0f, 0.0f)},
                         {far, VuVec(20.0f, 1.0f, 0.0f)}};
    const struct {
        std::vector<int> pool;
        Creature* expect;
    } cases[] = {{{0, 1, 2, 3}, ahead}, {{1, 2, 3}, aside}, {{2, 3, 4}, nullptr}, {{}, nullptr}};
    for (const auto& k : cases) {
        q->cameraPosition = VuVec(0.0f, 0.0f, 0.0f);
        q->BeginFrame();
        for (int i : k.pool) q->Add(all[i].at, 4.0f, 9, 6, all[i].c->body.rigidBody(), 0);
        VuVec at;
        EXPECT_EQ(CreatureHeavyShotTarget(shot, from, aim, player, &at), k.expect) << k.pool.size();
        if (k.expect == ahead) {
            EXPECT_FLOAT_EQ(at.x, 6.0f);
        }
    }
    g_quickCastManager = saved;
    q->~QuickCastManager();
}

u32 g_action = 0;
TEST_F(EventsTest, AThrowOnTheCarryFrameLetsGoAndTellsThePlayerAction) {
    g_creatureStateServices.playerAction = [](u32 bits) { g_action |= bits; };
    g_gameState.player = robot;
    g_action = 0;
    robot->carrying = 1;
    robot->flags2 |= 0x100;
    int target = 0;
    robot->aimTarget = &target;
    // Not the throw frame: it keeps carrying.
    robot->events[EVENT_CARRYPOS].params[0] = 1.0f;
    CreatureWeaponsStep(robot);
    EXPECT_EQ(robot->carrying, 1);
    robot->events[EVENT_CARRYPOS].params[0] = 2.0f;
    CreatureWeaponsStep(robot);
    EXPECT_EQ(robot->carrying, 0);
    EXPECT_EQ(robot->flags2 & 0x100u, 0u);
    EXPECT_EQ(robot->aimTarget, nullptr);
    EXPECT_EQ(g_action, 0x10u);
}

// A throw on the carry frame whose line to the object is blocked by a wall
// keeps the object and shows the block idle, the pick-up progress put back
// to "settled in the hands".
TEST_F(EventsTest, ABlockedThrowKeepsTheObjectAndShowsTheBlockIdle) {
    CharacterDef def{};
    def.throwScale = 1.0f;
    def.abilities = ABILITY_PICKUP_BLOCK | ABILITY_PICKUP_POLE | ABILITY_PICKUP_SMALL;
    Creature* thrower = Make(VuVec(0.0f, 2.0f, 0.0f));  // held clear of the slab
    thrower->characterDef = &def;
    thrower->reachScale = 1.0f;
    RigidBody* crate = RigidBody::CreateBox(50.0f, VuVec(0.5f, 0.5f, 0.5f));
    VuMtx m = VxMtxIdentity;
    m.SetTrans(VxVec{0.0f, 2.0f, -3.0f});
    crate->SetTransform(m);
    PhysObj record{};
    record.Init(crate, PHYSOBJ_KIND_MANAGED, 217, "crate");
    crate->userWord = reinterpret_cast<uintptr_t>(&record);
    ASSERT_TRUE(scene->AddBody(crate));
    ASSERT_EQ(CreatureGrab(thrower, crate), 1);
    RigidBody* wall = new RigidBody(nullptr, new BoxGeom(5.0f, 5.0f, 0.2f));
    m.SetTrans(VxVec{0.0f, 2.0f, -1.5f});
    wall->SetTransform(m);
    ASSERT_TRUE(scene->AddBody(wall));
    thrower->carrying = 1;
    thrower->flags2 |= 0x100;
    thrower->flags3 |= 0x10000000;
    thrower->events[EVENT_CARRYPOS].params[0] = 2.0f;
    CreatureWeaponsStep(thrower);
    EXPECT_EQ(thrower->carrying, 1);
    EXPECT_EQ(thrower->heldBody, crate);
    EXPECT_EQ(thrower->requestedAnim, 50);
    EXPECT_EQ(thrower->animRequestFlags, STATE_ANIM_FORCE_FLAGS);
    EXPECT_EQ(thrower->flags3 & 0x18000000u, 0x8000000u);
    EXPECT_TRUE(thrower->flags2 & 0x100u);
    thrower->heldBody = nullptr;
    thrower->heldObj = nullptr;
    thrower->characterDef = nullptr;
    scene->RemoveBody(wall);
    scene->RemoveBody(crate);
    delete wall;
    delete crate;
}

}  // namespace
