/*
 * Flies real shots through a small physics world and reads the outcome from the Projectile
 * records, the struck objects and the manager's counts. Each test starts with a new manager of 30
 * records and cleared projectile and explosion definitions, so the fields a test writes do not
 * carry over to the next. The usual path is to fill in a definition, fire through Fire or
 * FireFrom, then call ProcessAt with a fixed step of 1/30 s. That call moves the shots but not the
 * target bodies, so a test that needs a moving target shifts it by hand. Ricochet, kill and
 * predicted-impact states are sometimes set directly on the record to isolate one rule.
 */
#include "game/world/managers/projectileman.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/shell/levelrecord.h"
#include "game/shell/renderhooks.h"
#include "game/shell/worldhooks.h"
#include "game/world/records/impactdefs.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physworld.h"
#include "game/world/world_testkit.h"
#include "gameapi/rigosdk/entities/rigidmass.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/staticworld.h"

namespace {

class ProjectileTest : public worldtest::WorldTest {
protected:
    // The definitions are cleared before the manager is built, and the world is made and published
    // first, so the manager starts with a scene in place and no settings left by an earlier test.
    void SetUp() override {
        WorldTest::SetUp();
        world_ = MakeWorld();
        PublishScene();
        ProjectileDefsClear();
        ExplosionDefsReset();
        g_explosionRing.Clear();
        // The manager lives in level heap memory through placement new, and takes its pool from
        // the same heap through the cursor and end addresses. It must therefore be ended by an
        // explicit destructor call, not by delete.
        void* mem = LevelHeapAlloc(sizeof(ProjectileManager), true);
        manager_ = new (mem) ProjectileManager(30, LevelHeapCursorAddress(), LevelHeapEndAddress());
        // A fixed frame time makes distances exact: a shot of speed 60 covers 2 units a frame.
        GameFrameTime = 1.0f / 30.0f;
    }
    // The manager goes first, while the world and the hooks it was built with still stand; the
    // base class takes its own set-up down last.
    void TearDown() override {
        manager_->~ProjectileManager();
        ShellSetWorldHooks(nullptr);
        ProjectileDefsClear();
        ExplosionDefsReset();
        WorldTest::TearDown();
    }
    // Without gravity the box stays where a test puts it. The serial 77 is a known value for the
    // word a homing shot watches, so a test can change it to play a released object.
    RigidBody* Box(VuVec at, f32 half) {
        RigidBody* b = AddBox(world_, at, half);
        b->flags &= ~BODY_GRAVITY;
        PhysBodyOwner(b)->serial = 77;
        return b;
    }
    void Ground() { AddGround(world_); }
    // Sets just speed and range and returns the definition for further changes. These must be made
    // before the shot they are meant for is fired, since launching reads the definition.
    ProjectileDef* Def(u32 type, f32 speed, f32 range) {
        ProjectileDef* d = GetProjectileDef(type);
        d->minSpeedValue = speed;
        d->range = range;
        return d;
    }
    RigoScene* world_ = nullptr;
    ProjectileManager* manager_ = nullptr;
};

TEST_F(ProjectileTest, FullPoolRefusesAShotButThePlayerTakesTheOldest) {
    Def(PROJ_BULLET, 50.0f, 500.0f);
    std::vector<Projectile*> shots;
    for (int i = 0; i < 30; ++i) {
        Projectile* p = manager_->Fire(PROJ_BULLET, VuVec(0.0f, 10.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f,
                                       1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
        ASSERT_NE(p, nullptr) << i;
        shots.push_back(p);
    }
    EXPECT_EQ(manager_->ActiveCount(), 30);
    // Side 2 is not the player's, so with all 30 records in flight both Fire and FireFrom must
    // return null and leave the flying shots alone.
    EXPECT_EQ(manager_->Fire(PROJ_BULLET, VuVec(), VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f, 1.0f, nullptr, nullptr,
                             0.0f, 0.0f, 0.0f),
              nullptr);
    // FireFrom takes the muzzle by pointer and moves it two frames of flight ahead: 2 x 1/30 s x
    // 50 is about 3.33 units along x. The refused call must do so too.
    VuVec muzzle(0.0f, 10.0f, 0.0f);
    EXPECT_EQ(manager_->FireFrom(PROJ_BULLET, &muzzle, VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f, 1.0f, nullptr, nullptr,
                                 0, 50.0f),
              nullptr);
    // The caller's muzzle moves on either way.
    EXPECT_NEAR(muzzle.x, 2.0f * GameFrameTime * 50.0f, 1e-4f);
    shots[7]->life = 0.1f;  // nearest its end
    // Side 1 is the player's. All shots were launched alike and no frame has run, so the shortened
    // life alone decides which record is taken. The same record comes back relaunched, which is
    // why the count stays at 30.
    Projectile* taken = manager_->FireFrom(PROJ_BULLET, &muzzle, VuVec(1.0f, 0.0f, 0.0f), 1, nullptr, 1.0f, 1.0f,
                                           nullptr, nullptr, 0, 50.0f);
    EXPECT_EQ(taken, shots[7]);
    EXPECT_EQ(taken->side, 1u);
    EXPECT_EQ(manager_->ActiveCount(), 30);
}

TEST_F(ProjectileTest, HomingShotTurnsAtItsRateAndHitsAMovingTarget) {
    ProjectileDef* d = Def(PROJ_MISSILE, 40.0f, 400.0f);
    d->homingRate = 0.25f;
    d->flags = PROJ_FLAG_DETONATE_ON_IMPACT;
    d->explosion = EFX_MISSILEIMPACT;
    // The damage comes from the impact type that the explosion names, so both definitions must be
    // filled in. One hit of 25 leaves 75 of the target's energy, the value checked at the end; a
    // second explosion or a miss would show there.
    ExplosionDef* e = GetExplosionDef(EFX_MISSILEIMPACT);
    e->impactType = IMPACT_MISSILE_MED;
    e->buildingRadiusMax = 0.0f;
    e->radius = 3.0f;
    GetImpactDef(IMPACT_MISSILE_MED)->damage = 25.0f;
    RigidBody* target = Box(VuVec(0.0f, 10.0f, 40.0f), 2.0f);
    target->mass->linearVelocity = VuVec(6.0f, 0.0f, 0.0f);
    PhysObj* t = PhysBodyOwner(target);
    ProjectileTarget aim{};
    const VuVec* velocity;
    const u32* serial;
    const f32* position;
    // The references point into the object itself, so the shot sees later changes of position,
    // velocity and serial without being given a new target.
    t->GetMotionRefs(&position, &velocity, &serial);
    aim.position = position;
    aim.velocity = velocity;
    aim.watch = serial;
    aim.object = t;
    Projectile* p = manager_->Fire(PROJ_MISSILE, VuVec(0.0f, 10.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 1, &aim, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // One frame: the direction moves a quarter of the way to the aim point.
    const VuVec before = p->direction;
    // Taken before the frame runs, because ProcessAt moves the shot as well as turning it.
    // Elements 12 to 14 of the matrix are its position.
    const VuVec at(p->matrix.m[12], p->matrix.m[13], p->matrix.m[14]);
    // The aim point leads the target by 0.3 s of its velocity: 6 x 0.3 gives 1.8 units along x.
    // From a shot at x 0, z 0 the wanted direction is about (0.045, 0, 0.999); a quarter of it
    // plus three quarters of (1, 0, 0), normalised, is about (0.95, 0, 0.31).
    VuVec to = VuVec(position[0], position[1], position[2]).Add(velocity->Scale(0.3f)).Sub(at);
    to.Normalise();
    VuVec want = to.Scale(0.25f).Add(before.Scale(0.75f));
    want.Normalise();
    manager_->ProcessAt(GameFrameTime);
    EXPECT_NEAR(p->direction.x, want.x, 1e-4f);
    EXPECT_NEAR(p->direction.z, want.z, 1e-4f);
    // It keeps turning onto the target as the target moves, and explodes on it.
    for (int i = 0; i < 90 && p->Active(); ++i) {
        // Nothing steps the physics world here, so the box is moved by 0.2 units a frame to agree
        // with its linear velocity of 6. Without this the lead would aim at a place the target
        // never reaches.
        VuMtx m = target->GetTransform();
        m.m[12] += 6.0f * GameFrameTime;
        target->SetTransform(m);
        manager_->ProcessAt(GameFrameTime);
    }
    EXPECT_FALSE(p->Active());
    EXPECT_FLOAT_EQ(t->energy, 75.0f);
}

TEST_F(ProjectileTest, LostTargetStopsTheHoming) {
    ProjectileDef* d = Def(PROJ_MISSILE, 40.0f, 400.0f);
    d->homingRate = 0.5f;
    RigidBody* target = Box(VuVec(30.0f, 10.0f, 30.0f), 1.0f);
    PhysObj* t = PhysBodyOwner(target);
    ProjectileTarget aim{};
    const VuVec* velocity;
    // The watch pointer leads to the object's serial, which held 77 when the shot was fired. The
    // shot compares against the value it saw at launch, so the pointer may stay valid while the
    // target counts as gone.
    t->GetMotionRefs(&aim.position, &velocity, &aim.watch);
    aim.velocity = velocity;
    Projectile* p = manager_->Fire(PROJ_MISSILE, VuVec(0.0f, 10.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 1, &aim, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    t->serial = 78;  // the object was released and its record reused
    const VuVec before = p->direction;
    manager_->ProcessAt(GameFrameTime);
    // The rate itself drops to 0, so the shot does not pick the target up again later. Had it
    // still turned at 0.5, x would have fallen from 1 to about 0.92 in this frame.
    EXPECT_FLOAT_EQ(p->homing, 0.0f);
    EXPECT_NEAR(p->direction.x, before.x, 1e-5f);
}

TEST_F(ProjectileTest, BouncingGrenadeBouncesUntilItsLifeEnds) {
    Ground();
    ProjectileDef* d = Def(PROJ_GRENADE, 15.0f, 100.0f);
    d->gravity = -20.0f;
    d->flags = PROJ_FLAG_BOUNCE | PROJ_FLAG_EXPLODE_WHEN_DEAD;
    Projectile* p = manager_->Fire(PROJ_GRENADE, VuVec(0.0f, 2.0f, 0.0f), VuVec(1.0f, -0.2f, 0.0f), 2, nullptr, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // Covering its range of 100 at speed 15 would take about 6.7 s, so the 3 s come from the
    // bounce flag and not from the range.
    EXPECT_FLOAT_EQ(p->life, 3.0f);  // a bouncing shot lives 3 s
    int bounces = 0, frames = 0;
    f32 speedBefore = 0.0f, speedAfter = 0.0f;
    while (p->Active() && frames < 200) {
        const f32 g = p->gravity;
        const f32 s = p->speed;
        manager_->ProcessAt(GameFrameTime);
        ++frames;
        // A bounce is recognised from the record. The first one changes gravity from the
        // definition's -20 to -27; later ones leave it at -27, so they are told by a loss of more
        // than a quarter of the speed within one frame.
        if (p->gravity == -27.0f && (g != -27.0f || p->speed < s * 0.75f)) {
            if (bounces == 0) speedBefore = s, speedAfter = p->speed;
            ++bounces;
        }
        EXPECT_GE(p->matrix.m[13], -0.01f) << frames;  // never through the ground
    }
    EXPECT_GE(bounces, 1);
    EXPECT_LT(speedAfter, speedBefore);
    // 3 s are 90 frames of 1/30 s, with two frames of slack. The cap of 200 frames in the loop
    // ends the test if the grenade never dies.
    EXPECT_NEAR(frames * GameFrameTime, 3.0f, 2.0f * GameFrameTime);
}

// A flame flies its own step and still feels its definition's gravity: one
// fired level over open ground turns down and drops.
TEST_F(ProjectileTest, AFlameFallsUnderItsGravity) {
    ProjectileDef* d = Def(PROJ_BULLET, 20.0f, 300.0f);
    // This flag is what makes Launch mark the shot as a flame, whatever its type; the assertion on
    // the flight bit below confirms it.
    d->flags = PROJ_FLAG_PHYSICS;
    d->gravity = -10.0f;
    Projectile* p = manager_->Fire(PROJ_BULLET, VuVec(0.0f, 50.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->flight & PROJECTILE_FLIGHT_FLAME);
    // One second of flight. Free fall at -10 would drop it about 5 units and tilt its direction to
    // about -0.45, and level flight at 20 would carry it 20 units, so the limits below leave room
    // for the flame's own slowing.
    for (int i = 0; i < 30 && p->Active(); ++i) manager_->ProcessAt(GameFrameTime);
    ASSERT_TRUE(p->Active());
    EXPECT_LT(p->direction.y, -0.2f);
    EXPECT_LT(p->matrix.m[13], 48.0f);
    EXPECT_GT(p->matrix.m[12], 10.0f);
}

// A definition's model is found again in each level's scenes: a handle of
// the level before names whatever took its pool entry since, so it is never
// kept, even while it still names an object.
TEST_F(ProjectileTest, ADefinitionFindsItsModelInEachLevel) {
    // Static because the hooks are plain function pointers: a lambda that captured locals could
    // not be stored in them.
    static int rocketModel, otherObject;
    static VxScene* sceneWithRocket;
    // The two buffers serve as scene addresses to compare; the find hook does not look inside
    // them.
    alignas(16) static u8 first[16], second[16];
    sceneWithRocket = reinterpret_cast<VxScene*>(first);
    const ShellRenderHooks saved = g_shellRender;
    ShellRenderHooks r = saved;
    r.specialFindFlags = [](VxScene* scene, const char* name, u32) -> ShellSpecial {
        return scene == sceneWithRocket && std::strcmp(name, "Rocket") == 0 ? &rocketModel : nullptr;
    };
    // With every handle reported as existing, a resolver that kept a handle because it still names
    // something would fail the checks below.
    r.specialExists = [](ShellSpecial) { return 1; };  // every entry names something
    ShellSetRenderHooks(&r);
    LevelRecord* const savedLevel = g_currentLevel;
    LevelRecord level{};
    g_currentLevel = &level;
    ProjectileDef* d = GetProjectileDef(PROJ_MISSILE);
    std::strcpy(d->modelName, "Rocket");
    level.scenes[0] = reinterpret_cast<VxScene*>(first);
    ProjectileResolveModel(d);
    EXPECT_EQ(d->model, &rocketModel);
    level.scenes[0] = reinterpret_cast<VxScene*>(second);  // the next level has none
    ProjectileResolveModel(d);
    EXPECT_EQ(d->model, nullptr);
    d->model = &otherObject;
    d->modelName[0] = 0;  // no model named: none kept either
    ProjectileResolveModel(d);
    EXPECT_EQ(d->model, nullptr);
    // The level record is a local and the hooks use this test's statics, so both globals are put
    // back before the test returns.
    g_currentLevel = savedLevel;
    ShellSetRenderHooks(&saved);
}

// A shot with a reflect factor that strikes an object immune to ranged hits
// ricochets: it turns away from the surface at the factor's share of its
// speed and flies on; an object that takes ranged hits ends it. A straight
// shot that ricochets before its predicted impact is not set off there.
TEST_F(ProjectileTest, AShotRicochetsOffAnObjectImmuneToRangedHits) {
    for (bool immune : {true, false}) {
        SCOPED_TRACE(immune ? "immune" : "not immune");
        // The box spans x 9 to 11, so the shot meets the face at x 9 after about nine frames of
        // one unit each.
        RigidBody* wall = Box(VuVec(10.0f, 5.0f, 0.0f), 1.0f);
        PhysBodyOwner(wall)->scalars.SetRangedImmune(immune ? 1 : 0);
        ProjectileDef* d = Def(PROJ_LASERBOLT, 30.0f, 300.0f);
        d->reflectFactor = 0.5f;
        d->gravity = -0.01f;  // tested every frame, no predicted impact
        Projectile* p = manager_->Fire(PROJ_LASERBOLT, VuVec(0.0f, 5.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 2, nullptr,
                                       1.0f, 1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
        ASSERT_NE(p, nullptr);
        const f32 speed = p->speed;
        // Stops as soon as the shot turns back or ends, so the checks see it right after the
        // strike. Twenty frames reach well beyond the wall.
        for (int i = 0; i < 20 && p->Active() && p->direction.x > 0.0f; ++i) manager_->ProcessAt(GameFrameTime);
        if (immune) {
            ASSERT_TRUE(p->Active());
            EXPECT_LT(p->direction.x, 0.0f);  // back off the face it struck
            // A factor of 0.5 turns 30 into about 15. The slack of 1.5 allows for the slight
            // gravity.
            EXPECT_NEAR(p->speed, 0.5f * speed, 0.05f * speed);
            EXPECT_LT(p->matrix.m[12], 9.1f);
        } else {
            EXPECT_FALSE(p->Active());
        }
        // Ends the ricocheting shot and takes its wall away, so the second pass meets just its own
        // box.
        p->Kill();
        world_->RemoveBody(wall);
    }
    ProjectileDef* d = Def(PROJ_LASERBOLT, 30.0f, 300.0f);
    d->gravity = 0.0f;
    Projectile* p = manager_->Fire(PROJ_LASERBOLT, VuVec(0.0f, 5.0f, 0.0f), VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    // No static world stands here to give a prediction, so the bit and the point are set by hand.
    p->flight |= PROJECTILE_FLIGHT_PREDICTED;
    p->predicted = VuVec(20.0f, 5.0f, 0.0f);
    p->Bounce(VuVec(-0.8f, 0.6f, 0.0f), 0.5f);  // a glancing face (head-on leaves it as it is)
    // The shot has left the line to (20, 5, 0). If either bit stayed set, the end of a frame could
    // still set it off at an impact that no longer applies.
    EXPECT_FALSE(p->flight & (PROJECTILE_FLIGHT_PREDICTED | PROJECTILE_FLIGHT_REACHED));
    p->Kill();
}

TEST_F(ProjectileTest, StraightShotExplodesAtThePredictedWall) {
    Ground();
    ProjectileDef* d = Def(PROJ_BULLET, 60.0f, 300.0f);
    d->explosion = EFX_BULLET;
    Projectile* p = manager_->Fire(PROJ_BULLET, VuVec(0.0f, 5.0f, 0.0f), VuVec(1.0f, -0.25f, 0.0f), 2, nullptr, 1.0f,
                                   1.0f, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flight & PROJECTILE_FLIGHT_PREDICTED);
    // The direction drops 0.25 for each unit of x, so from height 5 the shot meets the ground at x
    // = 5 / 0.25 = 20, the place the last check expects.
    EXPECT_NEAR(p->predicted.y, 0.0f, 1e-3f);
    for (int i = 0; i < 60 && p->Active(); ++i) manager_->ProcessAt(GameFrameTime);
    EXPECT_FALSE(p->Active());
    EXPECT_NEAR(p->matrix.m[12], 20.0f, 0.05f);  // stopped on the predicted point
}

TEST_F(ProjectileTest, PhysicsShotsFillSixteenSlotsAndCountByOwner) {
    // Owners alternate between (0, 9) and (1, 9), so the sixteen slots give eight to each; handle
    // 3 is one of the odd ones.
    for (int i = 0; i < PROJECTILE_PHYSICS_SHOTS; ++i)
        EXPECT_TRUE(manager_->AddPhysicsShot((PhysObjHandle)i, PROJECTILE_PHYSICS_TYPE, nullptr, i % 2, 9, nullptr));
    EXPECT_FALSE(manager_->AddPhysicsShot(99, PROJECTILE_PHYSICS_TYPE, nullptr, 0, 9, nullptr));
    EXPECT_EQ(manager_->CountPhysicsShots(1, 9), 8);
    manager_->RemovePhysicsShot(3);
    EXPECT_EQ(manager_->CountPhysicsShots(1, 9), 7);
    // The seventeenth shot, refused above, fits now because the removal freed a slot.
    EXPECT_TRUE(manager_->AddPhysicsShot(99, PROJECTILE_PHYSICS_TYPE, nullptr, 1, 9, nullptr));
}

// A weapon's cap counts the shots of its own type and owner that still
// live: flying records and the physics shots it threw; a shot that ended or
// left its slot no longer counts.
TEST_F(ProjectileTest, LiveShotsCountByTypeAndOwner) {
    Def(PROJ_BULLET, 50.0f, 500.0f);
    Def(PROJ_MISSILE, 50.0f, 500.0f);
    // The addresses alone tell the owners apart; the values are never read.
    int a = 0, b = 0;  // two owners
    VuVec muzzle(0.0f, 10.0f, 0.0f);
    auto fire = [&](u32 type, const void* owner) {
        // FireFrom moves the position it is given, so each shot starts from its own copy and the
        // muzzle stays put.
        VuVec at = muzzle;
        return manager_->FireFrom(type, &at, VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f, 1.0f, nullptr, nullptr, 0,
                                  0.0f, owner);
    };
    Projectile* first = fire(PROJ_BULLET, &a);
    fire(PROJ_BULLET, &a);
    fire(PROJ_BULLET, &b);
    fire(PROJ_MISSILE, &a);
    ASSERT_TRUE(manager_->AdoptPhysObj(5, PROJ_GRENADE, &a, nullptr));
    // Type and owner must both match. The last row holds 0 since no shot without an owner has been
    // fired yet.
    const struct {
        u32 type;
        const void* owner;
        s32 live;
    } cases[] = {{PROJ_BULLET, &a, 2}, {PROJ_BULLET, &b, 1}, {PROJ_MISSILE, &a, 1}, {PROJ_MISSILE, &b, 0},
                 {PROJ_GRENADE, &a, 1}, {PROJ_GRENADE, &b, 0}, {PROJ_BULLET, nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(manager_->CountLive(c.type, c.owner), c.live) << c.type;
    // Kill clears the active bit but leaves type and owner in the record, so the count has to look
    // at the active bit as well.
    first->Kill();
    manager_->RemovePhysicsShot(5);
    EXPECT_EQ(manager_->CountLive(PROJ_BULLET, &a), 1);
    EXPECT_EQ(manager_->CountLive(PROJ_GRENADE, &a), 0);
    // A shot fired without an owner is nobody's.
    manager_->Fire(PROJ_BULLET, muzzle, VuVec(1.0f, 0.0f, 0.0f), 2, nullptr, 1.0f, 1.0f, nullptr, nullptr, 0.0f, 0.0f,
                   0.0f);
    // The new shot may take the record the killed one left, whose owner was a. The count of a must
    // stay at 1, so a launch through Fire has to clear the old owner.
    EXPECT_EQ(manager_->CountLive(PROJ_BULLET, &a), 1);
    EXPECT_EQ(manager_->CountLive(PROJ_BULLET, nullptr), 1);
}

}  // namespace

namespace {

TEST_F(ProjectileTest, GroundMarkerLiesOnTheGroundAndFadesWithTheCameraDistance) {
    const VuVec size(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(DrawGroundMarker(VuVec(0.0f, 3.0f, 0.0f), 40.0f, size, 0.5f, 25.0f, 125.0f), 0);  // no ground yet
    Ground();
    EXPECT_GT(DrawGroundMarker(VuVec(0.0f, 3.0f, 0.0f), 40.0f, size, 0.5f, 25.0f, 125.0f), 0);
    // From height 3 the marker reaches down 2 units, to height 1, and the ground lies at 0.
    EXPECT_EQ(DrawGroundMarker(VuVec(0.0f, 3.0f, 0.0f), 2.0f, size, 0.5f, 25.0f, 125.0f), 0);   // too short to reach it
    EXPECT_GT(DrawGroundMarker(VuVec(0.0f, 3.0f, 60.0f), 40.0f, size, 0.5f, 25.0f, 125.0f), 0);
    // Same point and height as the call before, which did draw, so the 0 here comes from the fade
    // distances alone.
    EXPECT_EQ(DrawGroundMarker(VuVec(0.0f, 3.0f, 60.0f), 40.0f, size, 0.5f, 1.0f, 50.0f), 0);  // past the far fade
}

}  // namespace
