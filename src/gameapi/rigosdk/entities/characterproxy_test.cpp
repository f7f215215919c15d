/*
 * Runs the character proxy over static ground built from quads and checks slope limits, the
 * downward probe, pushing and what it stands on. Ground must come first, because it creates the
 * scene that the other helpers use. Place then adds a sphere body with a proxy attached, and Walk
 * runs one frame: the proxy's update, then the scene's step.
 */
#include <cmath>
#include <tuple>
#include <vector>

#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/characterproxy.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/geometries/terraintestkit.h"
#include "gameapi/rigosdk/rigotestkit.h"

namespace {

constexpr f32 kDt = 1.0f / 60.0f;
constexpr f32 kRadius = 0.5f;

struct Quad {
    VuVec a, b, c, d;  // counter-clockwise seen from above
};

class ProxyTest : public RigoKitTest {
protected:
    // Static ground made of up-facing quads.
    void Ground(const std::vector<Quad>& quads) {
        TerrainLayout s;
        for (const Quad& q : quads) {
            // Quads share no vertices: the first uses indices 0 to 3, the second 4 to 7. The
            // indices are 16-bit, which bounds how many quads one ground can hold.
            const u16 i = (u16)s.vertices.size();
            for (const VuVec* v : {&q.a, &q.b, &q.c, &q.d}) s.vertices.push_back({v->x, v->y, v->z});
            s.quads.push_back({{i, (u16)(i + 1), (u16)(i + 2), (u16)(i + 3)}, 0});
            s.materialIndex.push_back(0);
        }
        s.materials = {{0, 0, 0}};
        BuildKdTree(&s, nullptr);
        TerrainImage t = LayOutTerrain(&image, s);
        ASSERT_TRUE(KdTerrainCheckRecord(t.record, nullptr, image.base(), image.size()));
        scene = new RigoScene(32);
        scene->GetStaticWorld()->AddGeom(new KdTerrain(t.record, nullptr));
    }
    static Quad Flat(f32 x0, f32 x1, f32 y) {
        return Quad{VuVec(x0, y, -5), VuVec(x1, y, -5), VuVec(x1, y, 5), VuVec(x0, y, 5)};
    }
    CharacterProxy* Place(f32 x, f32 y) {
        RigidBody* b = RigidBody::CreateSphere(1.0f, kRadius);
        VuMtx m;
        VxMtxSetTranslation(&m, VxVecTemp(x, y, 0.0f));
        b->SetTransform(m);
        scene->AddBody(b);
        CharacterProxy* p = new CharacterProxy();
        // Attach copies the body's transform into the proxy, so the body has to be positioned
        // before this call.
        p->Attach(b);
        return p;
    }
    void Walk(CharacterProxy* p, f32 speed) {
        // Horizontal velocity is set afresh each frame because a ground hit in Move removes the
        // part pointing into the surface, which on a slope slows the walk. The y part is left to
        // carry over.
        p->velocity.x = speed;
        p->velocity.z = 0.0f;
        p->Update(scene, kDt);
        scene->Step(kDt, 1.0f / 30.0f, 2);
    }
    LowImage image{8192};
    RigoScene* scene = nullptr;
};

TEST_F(ProxyTest, ClimbsFortyDegreesAndIsStoppedByFifty) {
    struct Case {
        f32 degrees;
        bool climbs;
    } cases[] = {{40.0f, true}, {50.0f, false}};
    for (const Case& c : cases) {
        const f32 rise = 10.0f * std::tan(c.degrees * 3.14159265f / 180.0f);
        Ground({Flat(-10.0f, 0.0f, 0.0f), Quad{VuVec(0, 0, -5), VuVec(10, rise, -5), VuVec(10, rise, 5), VuVec(0, 0, 5)}});
        // The extra 0.2 equals the proxy's default skin, the gap a sweep keeps from a surface, so
        // the proxy starts at its resting height of 0.7.
        CharacterProxy* p = Place(-2.0f, kRadius + 0.2f);
        bool groundOnSlope = false;
        // 240 frames are 4 seconds, or 12 units of walking at speed 3; the foot of the slope is
        // only 2 units away.
        for (int f = 0; f < 240; ++f) {
            Walk(p, 3.0f);
            // Past x 0.5 a sphere of radius 0.5 no longer overlaps the flat part, which ends at x
            // 0, so ground found here is the slope.
            if (p->GetPosition().x > 0.5f && p->IsOnGround()) groundOnSlope = true;
        }
        const f32 y = p->GetPosition().y;
        if (c.climbs) {
            EXPECT_GT(y, 3.0f) << c.degrees;
            EXPECT_TRUE(groundOnSlope);
        } else {
            EXPECT_LT(y, 1.2f) << c.degrees;
            EXPECT_FALSE(groundOnSlope);
        }
    }
}

// The probe from the height of the upper floor over the lower one: a step
// of 0.3 is within its reach (0.4 beyond the skin), a drop of 0.5 is not.
TEST_F(ProxyTest, ProbeStepsDownALittleButNotOffALedge) {
    struct Case {
        f32 drop;
        bool snaps;
    } cases[] = {{0.3f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        Ground({Flat(-10.0f, 1.0f, 0.0f), Flat(1.0f, 10.0f, -c.drop)});
        const f32 hover = kRadius + 0.2f;
        CharacterProxy* on = Place(-3.0f, hover);
        // Already a skin above the floor, this proxy has nowhere to descend: the probe lowers it
        // by less than 0.001 and it counts as grounded.
        Walk(on, 0.0f);
        EXPECT_TRUE(on->IsOnGround());
        EXPECT_NEAR(on->GetPosition().y, hover, 1e-4f);

        CharacterProxy* p = Place(5.0f, hover);
        Walk(p, 0.0f);
        EXPECT_EQ(p->IsOnGround(), c.snaps) << c.drop;
        // With a drop of 0.3 the sphere's underside is 0.5 above the floor; less the skin that
        // leaves 0.3, within the probe's 0.4. With a drop of 0.5 it leaves 0.5, so the probe
        // misses and GroundProbe restores the height it started from.
        EXPECT_NEAR(p->GetPosition().y, c.snaps ? hover - c.drop : hover, 1e-3f) << c.drop;
    }
}

TEST_F(ProxyTest, PushesOnlyWhatMovesAndProxiesThatYield) {
    Ground({Flat(-10.0f, 10.0f, 0.0f)});
    CharacterProxy* a = Place(0.0f, 0.7f);
    CharacterProxy* b = Place(3.0f, 0.7f);
    a->velocity = VuVec(2.0f, 0.0f, 0.0f);
    const VuVec n(-1.0f, 0.0f, 0.0f);  // from b towards a
    // The relative velocity along n is -2, meaning a closes in on b, and adding n times -2 gives b
    // +2 on x.
    a->PushProxy(b, n);
    EXPECT_FLOAT_EQ(b->velocity.x, 2.0f);
    b->velocity = VuVec(0.0f, 0.0f, 0.0f);
    b->pushFactor = 0.0f;
    a->PushProxy(b, n);
    EXPECT_EQ(b->velocity.x, 0.0f);

    // The crate is never added to the scene, so the test owns it and may delete it; deleting a
    // body still in a scene raises an error.
    RigidBody* crate = RigidBody::CreateBox(1.0f, VuVec(0.5f, 0.5f, 0.5f));
    a->PushBody(crate, n);
    EXPECT_FLOAT_EQ(crate->mass->linearVelocity.x, 2.0f);
    EXPECT_FALSE(a->IsBlocking(crate));
    EXPECT_TRUE(a->IsBlocking(&scene->worldBody));
    EXPECT_EQ(a->GetType(), SCENE_CONTROLLER_CHARACTER);
    EXPECT_TRUE(a->body->flags & BODY_FROZEN);
    delete crate;

    // A displacement of length 0.01 or less does nothing.
    const VuVec before = a->GetPosition();
    EXPECT_FALSE(a->Move(VuVec(0.01f, 0.0f, 0.0f), 0));
    // Move returns true only for a probe that reaches ground, so its false result alone would not
    // show that nothing moved.
    EXPECT_EQ(a->GetPosition().x, before.x);
}

// What a proxy stands on is what its own probe hit: a proxy in the air does
// not stand on the crate another proxy stood on just before.
TEST_F(ProxyTest, StandsOnlyOnWhatItsOwnProbeHits) {
    struct Counting : CharacterProxy {
        void OnStandOn(RigidBody* b) override {
            // Calls beyond the fourth are still counted but not stored, which keeps the array in
            // bounds.
            if (count < 4) stoodOn[count] = b;
            ++count;
        }
        RigidBody* stoodOn[4] = {};
        int count = 0;
    };
    Ground({Flat(-10.0f, 30.0f, 0.0f)});
    RigidBody* crate = RigidBody::CreateBox(1.0f, VuVec(2.0f, 0.5f, 2.0f));
    VuMtx m;
    VxMtxSetTranslation(&m, VxVecTemp(20.0f, 0.5f, 0.0f));
    crate->SetTransform(m);
    scene->AddBody(crate);
    Counting* on = new Counting();
    Counting* high = new Counting();
    // The crate's top is at y 1, so the first proxy rests a skin above it at 1.7. The second hangs
    // at y 8, far beyond the probe's reach of anything.
    for (auto [p, x, y] : {std::tuple{on, 20.0f, 1.0f + kRadius + 0.2f}, std::tuple{high, 0.0f, 8.0f}}) {
        RigidBody* b = RigidBody::CreateSphere(1.0f, kRadius);
        VxMtxSetTranslation(&m, VxVecTemp(x, y, 0.0f));
        b->SetTransform(m);
        scene->AddBody(b);
        p->Attach(b);
    }
    // The order matters: this update leaves the crate as the last body hit, a value shared by the
    // proxies. If GroundProbe did not clear it first, the second proxy would report standing on
    // the crate.
    on->Update(scene, kDt);
    ASSERT_EQ(on->count, 1);
    EXPECT_EQ(on->stoodOn[0], crate);
    high->Update(scene, kDt);
    EXPECT_EQ(high->count, 0);
    EXPECT_FALSE(high->IsOnGround());
}

}  // namespace
