// Rigid bodies. A body made by the kit is dynamic when it has a mass record;
// its geom and mass record follow every change of its transform, and so does
// its broad-phase box while it is in a scene. A fast geom's box is stretched
// along the body's velocity so that the broad phase sees where it is going.
// Deleting a body that is still in a scene is a broken invariant: the scene
// must remove it first. Waking a body wakes its island, which is the
// engine's: RigidBody::Wake lives in engine/island.cpp.
#include "gameapi/rigosdk/entities/rigidbody.h"

#include "gameapi/rigosdk/agents/staticworldagent.h"
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/entities/speciallink.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"
#include "gameapi/rigosdk/geometries/capsulegeom.h"
#include "gameapi/rigosdk/geometries/spheregeom.h"
#include "vx2api/vxcore/vxerror.h"

namespace {
// The share of a fast body's velocity by which its box reaches ahead.
constexpr f32 kFastReach = 0.1f;
}

RigidBody::RigidBody() { transform = VxMtxIdentity; }

RigidBody::RigidBody(RigidMass* m, Geom* g) : RigidBody() {
    staticFlag = 0;
    mass = m;
    if (mass) mass->SetPose(transform);
    geom = g;
    if (geom) {
        geom->owner = this;
        geom->SetTransform(transform);
    }
}

RigidBody::~RigidBody() {
    if (flags & BODY_IN_SCENE) VX_ERROR("Can't Delete Me While I'm In The Scene");
    delete geom;
    delete special;
    delete mass;
}

RigidBody* RigidBody::CreateBox(f32 m, const VuVec& h) {
    BoxGeom* g = new BoxGeom(h.x, h.y, h.z);
    if (!g) return nullptr;
    RigidMass* rm = new RigidMass(m, VxVec{h.x, h.y, h.z});
    if (!rm) {
        delete g;
        return nullptr;
    }
    RigidBody* b = new RigidBody(rm, g);
    if (!b) {
        delete rm;
        delete g;
    }
    return b;
}

RigidBody* RigidBody::CreateSphere(f32 m, f32 radius) {
    SphereGeom* g = new SphereGeom(radius);
    if (!g) return nullptr;
    RigidMass* rm = new RigidMass(m, radius);
    if (!rm) {
        delete g;
        return nullptr;
    }
    RigidBody* b = new RigidBody(rm, g);
    if (!b) {
        delete rm;
        delete g;
    }
    return b;
}

RigidBody* RigidBody::CreateCapsule(f32 m, f32 radius, f32 halfLength) {
    CapsuleGeom* g = new CapsuleGeom(radius, halfLength);
    if (!g) return nullptr;
    VuMtx inertia;
    g->ComputeInertia(m, &inertia);
    RigidMass* rm = new RigidMass(m, inertia);
    if (!rm) {
        delete g;
        return nullptr;
    }
    RigidBody* b = new RigidBody(rm, g);
    if (!b) {
        delete rm;
        delete g;
    }
    return b;
}

RigidBody* RigidBody::Clone() const {
    Geom* g = geom ? geom->Clone() : nullptr;
    RigidMass* m = mass ? mass->Clone() : nullptr;
    RigidBody* b = new RigidBody(m, g);
    if (!b) {
        delete g;
        delete m;
        return nullptr;
    }
    if (!mass) b->staticFlag = staticFlag;
    if (special) {
        b->special = special->Clone();
        if (b->special) b->special->body = b;
    }
    b->transform = transform;
    b->UpdateTransform();
    b->flags = (b->flags & ~BODY_FROZEN) | (flags & BODY_FROZEN);
    return b;
}

void RigidBody::SetTransform(const VuMtx& m) {
    transform = m;
    UpdateTransform();
}

void RigidBody::UpdateTransform() {
    transform.m[3] = 0.0f;
    transform.m[7] = 0.0f;
    transform.m[11] = 0.0f;
    transform.m[15] = 1.0f;
    if (mass) mass->SetPose(transform);
    if (geom) geom->SetTransform(transform);
    if (special && !special->fixed) special->SetTransform(transform);
    if (collider) UpdateCollider();
}

void RigidBody::PlaceGeom() {
    if (geom) geom->SetTransform(transform);
}

void RigidBody::UpdateCollider() {
    if (!collider || !geom) return;
    VuVec mn, mx;
    geom->GetAABB(&mn, &mx);
    if ((geom->flags & GEOM_FAST) && mass) {
        const VuVec& v = mass->linearVelocity;
        const f32 c[3] = {v.x * kFastReach, v.y * kFastReach, v.z * kFastReach};
        f32* lo[3] = {&mn.x, &mn.y, &mn.z};
        f32* hi[3] = {&mx.x, &mx.y, &mx.z};
        for (int i = 0; i < 3; ++i) {
            if (c[i] <= 0.0f) *lo[i] += c[i];
            else *hi[i] += c[i];
        }
    }
    collider->SetAABB(mn, mx);
}

void RigidBody::GetAABB(VuVec* mn, VuVec* mx) const {
    if (collider) {
        collider->GetAABB(mn, mx);
    } else if (geom) {
        geom->GetAABB(mn, mx);
    } else {
        *mn = VuVec(0.0f, 0.0f, 0.0f);
        *mx = VuVec(0.0f, 0.0f, 0.0f);
    }
}

void RigidBody::SetMass(RigidMass* m) {
    staticFlag = 0;
    mass = m;
    if (mass) mass->SetPose(transform);
}

void RigidBody::SetGeom(Geom* g) {
    geom = g;
    if (geom) {
        geom->owner = this;
        geom->SetTransform(transform);
    }
}

void RigidBody::Sleep() {
    flags |= BODY_ASLEEP;
    restCounter = 0;
}

void RigidBody::SetFrozen(bool frozen) {
    if (frozen) flags |= BODY_FROZEN;
    else flags &= ~BODY_FROZEN;
}

void RigidBody::SetKeepStaticCache(bool keep) {
    if (staticAgent) staticAgent->keepCache = keep ? 1 : 0;
}

TriangleListGeom* RigidBody::GetStaticCache() const { return staticAgent ? staticAgent->cache : nullptr; }
