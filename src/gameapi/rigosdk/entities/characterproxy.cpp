// The character proxy.
//
// Each update gathers what the character may meet this frame (the static
// world's triangles and the bodies in a box around its path), pushes itself
// out of triangles it sank into, then moves: sweep along the displacement,
// stop at the first hit a skin away, slide along the surface and go on, at
// most six times. A hit whose normal is steep enough counts as ground (on a
// moving body it must be steeper still). A final probe downwards keeps the
// character on ground it is walking down onto, up to the probe depth.
//
// The update itself walks the scene, which is the engine's: it lives in
// engine/characterproxyupdate.cpp, so that nothing here includes engine/.
#include "gameapi/rigosdk/entities/characterproxy.h"

#include "gameapi/rigosdk/agents/agent.h"
#include "gameapi/rigosdk/contacts/contactpoint.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/material.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace rigovec;

namespace {

constexpr f32 kMinMoveSq = 0.0001f;
constexpr f32 kMinFraction = 0.0001f;
constexpr f32 kDepenetrateDepth = 0.001f;
constexpr f32 kProbeSnap = 0.001f;
constexpr f32 kShallowCharacterHit = 0.3f;
constexpr u16 kGroundSurfaceFlags = 0x1004;
constexpr u8 kKindNoBlock = 4;

// The last body a move hit; the ground probe reads it right after its move.
RigidBody* g_lastHit = nullptr;

}  // namespace

CharacterProxy::CharacterProxy() {
    VxMtxSetIdentity(&transform);
    velocity = VuVec(0.0f, 0.0f, 0.0f);
}

CharacterProxy::~CharacterProxy() {
    triangles.DeleteTriangles();
    triangles.ClearGeomLinks();
}

void CharacterProxy::Attach(RigidBody* b) {
    pushFactor = 1.0f;
    body = b;
    velocity = VuVec(0.0f, 0.0f, 0.0f);
    if (!b) return;
    transform = b->transform;
    b->SetFrozen(true);
    if (b->geom) b->geom->flags &= ~GEOM_WORLD_CONTACTS;
    b->controller = this;
}

void CharacterProxy::PlaceAt(const VuVec& p) {
    transform.m[12] = p.x;
    transform.m[13] = p.y;
    transform.m[14] = p.z;
    if (body && body->geom) body->geom->SetTransform(transform);
}

void CharacterProxy::GroundProbe() {
    const VuVec remembered = GetPosition();
    // Only what this probe hits is stood on, never a body an earlier move hit.
    g_lastHit = nullptr;
    Move(VuVec(0.0f, probeDepth, 0.0f), PROXY_MOVE_PROBE);
    if (remembered.y - GetPosition().y < kProbeSnap) flags |= PROXY_ON_GROUND;
    if (g_lastHit && g_lastHit->mass) OnStandOn(g_lastHit);
    if (!(flags & PROXY_ON_GROUND)) PlaceAt(remembered);
}

bool CharacterProxy::Sweep(const VuVec& d, RigoRayHit* hit, RigidBody** hitBody) {
    Geom* geom = body->geom;
    hit->distance = 1.0f;
    hit->wordB = 0;
    *hitBody = nullptr;
    for (s32 i = 0; i < candidateCount; ++i) {
        RigidBody* c = candidates[i];
        if (c->geom->Sweep(geom, d, hit, skin)) *hitBody = c;
    }
    if (triangles.Sweep(geom, d, hit, skin)) *hitBody = triangles.owner;
    if (!*hitBody) return false;
    if (Dot(hit->normal, d) > 0.0f) hit->normal = hit->normal.Negate();
    hit->normal.Normalise();
    hit->normal.w = 1.0f;
    return true;
}

bool CharacterProxy::Move(const VuVec& d0, u32 moveFlags) {
    if (!body || !body->geom) return false;
    const bool probe = (moveFlags & PROXY_MOVE_PROBE) != 0;
    VuVec d = d0;
    VuVec first;
    for (int it = 0; it < PROXY_MOVE_ITERATIONS; ++it) {
        if (d.LengthSq() <= kMinMoveSq) return false;
        RigoRayHit hit{};
        RigidBody* hitBody = nullptr;
        const bool got = Sweep(d, &hit, &hitBody);
        if (got && hit.distance > kMinFraction) {
            PlaceAt(GetPosition().Add(d.Scale(hit.distance)));
            d = d.Scale(1.0f - hit.distance);
        }
        if (!got) {
            PlaceAt(GetPosition().Add(d));
            return false;
        }
        g_lastHit = hitBody;
        VuVec n = hit.normal;
        const Material* material = reinterpret_cast<const Material*>(hit.wordB);
        bool ground = ((material && (material->surfaceFlags & kGroundSurfaceFlags)) || n.y > groundSlope) &&
                      (probe || hitBody->IsStatic() || n.y > dynamicGroundSlope);
        bool characterHit = false;
        if (hitBody->controller && hitBody->controller->GetType() == SCENE_CONTROLLER_CHARACTER) {
            ground = false;
            characterHit = true;
        } else if (ground) {
            flags |= PROXY_ON_GROUND;
            groundNormal = n;
            groundMaterial = material;
        }
        OnHit(hitBody, hit);
        if (ground && probe) return true;
        if (characterHit) {
            if (!(flags & PROXY_AIRBORNE) && (flags & PROXY_WAS_ON_GROUND)) {
                const f32 f = -(n.x * d.x + n.z * d.z);
                if (f > 0.0f && f < kShallowCharacterHit) n.x = n.z = 0.0f;
            }
            n.Normalise();
        } else if (!ground && d.y < 0.0f) {
            VuVec h(n.x, 0.0f, n.z);
            if (h.Normalise() > 0.0f) {
                const f32 s = -Dot(h, d);
                if (s > 0.0f) d = d.Add(h.Scale(s));
            }
        }
        if (!ground) {
            d = d.Sub(n.Scale(Dot(d, n)));
        } else {
            const f32 dn = Dot(d, n);
            if (dn < 0.0f) d = d.Sub(n.Scale(dn));
            const f32 vn = Dot(velocity, n);
            if (vn < 0.0f) velocity = velocity.Sub(n.Scale(vn));
        }
        if (it == 0) {
            first = n;
        } else if (it == 1 && Dot(n, first) < 0.0f) {
            VuVec c;
            c.Cross(n, first);
            d = c.Scale(Dot(c, d));
        }
        if (Dot(d, d0) < 0.0f) return false;
    }
    return false;
}

void CharacterProxy::Depenetrate(bool enabled) {
    if (!enabled || !body || !body->geom) return;
    for (TriangleGeom* t = triangles.triangles; t; t = t->next) {
        ContactPoint* list = nullptr;
        CollideGeoms(body->geom, t, &list);
        ContactPoint* deepest = nullptr;
        for (ContactPoint* c = list; c; c = c->next) {
            if (!deepest || c->depth > deepest->depth) deepest = c;
        }
        if (deepest && deepest->depth > kDepenetrateDepth) {
            // The normal points from the triangle towards the proxy.
            Move(deepest->normal.Scale(deepest->depth), 0);
        }
        ContactFreeList(&list);
    }
}

bool CharacterProxy::IsBlocking(RigidBody* b) {
    if (!b) return true;
    if (b->kind == kKindNoBlock) return false;
    return !(b->kind == BODY_KIND_KIT && b->mass);
}

void CharacterProxy::OnHit(RigidBody* b, const RigoRayHit& hit) {
    if (!b || b->kind != BODY_KIND_KIT) return;
    const ContactPoint c(nullptr, nullptr, VuVec(b->transform.m[12], b->transform.m[13], b->transform.m[14]),
                         hit.normal, 0.0f, 0, 0, 0);
    OnHitBody(b, c);
}

void CharacterProxy::PushBody(RigidBody* b, const VuVec& n) {
    if (!b || !b->mass) return;
    const VuVec rel = velocity.Sub(b->mass->linearVelocity);
    const f32 rn = Dot(rel, n);
    if (rn < 0.0f) b->mass->linearVelocity = b->mass->linearVelocity.Add(n.Scale(rn));
}

void CharacterProxy::PushProxy(CharacterProxy* other, const VuVec& n) {
    if (!other || other->pushFactor == 0.0f) return;
    const VuVec rel = velocity.Sub(other->velocity);
    const f32 rn = Dot(rel, n);
    if (rn < 0.0f) other->velocity = other->velocity.Add(n.Scale(rn));
}

bool CharacterProxy::DeepestContactWith(Geom* g, ContactPoint* out) {
    if (!body || !body->geom || !g) return false;
    const f32 grow = skin + kDepenetrateDepth;
    body->geom->Inflate(grow);
    ContactPoint* list = nullptr;
    CollideGeoms(body->geom, g, &list);
    body->geom->Inflate(-grow);
    ContactPoint* deepest = nullptr;
    for (ContactPoint* c = list; c; c = c->next) {
        if (!deepest || c->depth > deepest->depth) deepest = c;
    }
    if (deepest && out) *out = *deepest;
    const bool any = deepest != nullptr;
    ContactFreeList(&list);
    return any;
}

bool CharacterProxy::IsTouching() {
    if (!body || !body->geom) return false;
    for (TriangleGeom* t = triangles.triangles; t; t = t->next) {
        ContactPoint* list = nullptr;
        CollideGeoms(t, body->geom, &list);
        const bool any = list != nullptr;
        ContactFreeList(&list);
        if (any) return true;
    }
    return false;
}
