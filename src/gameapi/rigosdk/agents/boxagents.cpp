// Box-box and box-sphere agents: the box pairs of bodies skip the table and
// work on the two shapes directly.
#include "gameapi/rigosdk/agents/boxagents.h"

#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"

namespace {
// The skin the time of impact shrinks both boxes by, beyond half the slop.
constexpr f32 kBoxSkin = 0.05f;
}

Agent* CreateBoxBoxAgent(Geom* a, Geom* b) { return new BoxBoxAgent(a, b); }
Agent* CreateBoxSphereAgent(Geom* box, Geom* sphere) { return new BoxSphereAgent(sphere, box); }
Agent* CreateSphereBoxAgent(Geom* sphere, Geom* box) { return new BoxSphereAgent(sphere, box); }

bool BoxBoxSeparatingAxis(const Agent* agent, VuVec* normal) {
    return BoxBoxAxis(static_cast<const BoxGeom*>(agent->geomA),
                      static_cast<const BoxGeom*>(agent->geomB), normal);
}

void BoxBoxAgent::Collide(ContactPoint** list) {
    VuVec n;
    if (!BoxBoxSeparatingAxis(this, &n)) return;
    const BoxGeom* a = static_cast<const BoxGeom*>(geomA);
    const BoxGeom* b = static_cast<const BoxGeom*>(geomB);
    // A feature's vertex array has room for any shape's and a box face fills
    // four: the two are kept between calls rather than built for every pair
    // (main thread only, as the clipping buffers are). The clear and the face
    // set everything that a face against a face reads.
    static ContactFeature fa, fb;
    ContactFeatureClear(&fa);
    ContactFeatureClear(&fb);
    a->GetFeature(n.Negate(), &fa);
    b->GetFeature(n, &fb);
    fa.side = fa.side == 0 ? 1 : 0;
    fa.source = a;
    fb.source = b;
    VuVec cn = n.Negate();
    ClipFeatures(list, &fa, &fb, &cn, 0.0f);
}

bool BoxBoxAgent::TimeOfImpact(const VuVec& motionA, const VuVec& motionB, f32* fraction) {
    BoxGeom* a = static_cast<BoxGeom*>(geomA);
    BoxGeom* b = static_cast<BoxGeom*>(geomB);
    const f32 m = 0.5f * RigoGetContactSlop() + kBoxSkin;
    a->Inflate(-m);
    b->Inflate(-m);
    VuVec normal;
    bool hit = GjkTimeOfImpact(a, b, motionA, motionB, &normal, fraction);
    a->Inflate(m);
    b->Inflate(m);
    return hit;
}

void BoxSphereAgent::Collide(ContactPoint** list) {
    BoxSphereContact(static_cast<const BoxGeom*>(geomA), static_cast<const SphereGeom*>(geomB), list);
}
