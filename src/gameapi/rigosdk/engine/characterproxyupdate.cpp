// The character proxy's update: one frame of gathering, depenetrating,
// moving and probing (see entities/characterproxy.cpp for the proxy itself).
// It asks the scene for the static world's triangles, the bodies in a box
// and the collision groups, so it lives with the scene, above the entities.
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/characterproxy.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/toolkit/rigovec.h"

using namespace rigovec;

namespace {

constexpr f32 kBoxSlack = 0.01f;
constexpr f32 kStuckDistanceSq = 0.001f;
constexpr f32 kAirborneProbeRise = 0.01f;

}  // namespace

void CharacterProxy::Update(RigoScene* scene, f32 dt) {
    if (!body || !(body->flags & BODY_IN_SCENE) || !body->geom || !scene) return;
    Geom* geom = body->geom;
    const VuVec start = GetPosition();
    if (!(flags & PROXY_ON_GROUND) && (body->flags & BODY_GRAVITY)) velocity.y += dt * gravity;
    const VuVec d = velocity.Scale(dt);

    geom->SetTransform(transform);
    VuVec mn, mx;
    geom->GetAABB(&mn, &mx);
    const f32 grow = skin + kBoxSlack;
    mn = mn.Sub(VuVec(grow, grow, grow));
    mx = mx.Add(VuVec(grow, grow, grow));
    mn.y += probeDepth;
    f32* lo[3] = {&mn.x, &mn.y, &mn.z};
    f32* hi[3] = {&mx.x, &mx.y, &mx.z};
    const f32 dc[3] = {d.x, d.y, d.z};
    for (int i = 0; i < 3; ++i) *(dc[i] < 0.0f ? lo[i] : hi[i]) += dc[i];

    const u16 saved = KdTerrain::GetIgnoreFlags();
    if (geom->userWord) KdTerrain::SetIgnoreFlags((u16)geom->userWord);
    triangles.DeleteTriangles();
    triangles.ClearGeomLinks();
    if (scene->GetStaticWorld()) scene->GetStaticWorld()->GatherInBox(mn, mx, &triangles);
    KdTerrain::SetIgnoreFlags(saved);
    // Static triangles of an unowned terrain still block, as the world's.
    if (!triangles.owner) triangles.owner = &scene->worldBody;

    const VuVec centre = mn.Add(mx).Scale(0.5f);
    const VuVec half = mx.Sub(mn).Scale(0.5f);
    RigidBody* found[PROXY_CANDIDATES];
    Array<RigidBody*> near(found, PROXY_CANDIDATES);
    scene->FindBodiesInBox(centre, half, &near);
    candidateCount = 0;
    for (s32 i = 0; i < near.count; ++i) {
        RigidBody* c = near.data[i];
        // The proxy's own body is in the box too.
        if (c == body || !c->geom) continue;
        if (!scene->GroupsCollide(c->geom->group, geom->group)) continue;
        if (c->ignoredPairs && scene->IsIgnoredPair(c->geom, geom)) continue;
        candidates[candidateCount++] = c;
    }

    if (flags & PROXY_ON_GROUND) flags |= PROXY_WAS_ON_GROUND;
    else flags &= ~PROXY_WAS_ON_GROUND;
    flags &= ~PROXY_ON_GROUND;
    Depenetrate(true);
    Move(d, 0);
    if (!(flags & PROXY_NO_PROBE)) {
        const f32 rise = GetPosition().y - start.y;
        if (!(flags & PROXY_AIRBORNE) || (rise <= kAirborneProbeRise && rise >= -kAirborneProbeRise)) {
            GroundProbe();
        }
    }
    if (flags & PROXY_ON_GROUND) {
        velocity.y = 0.0f;
        airCounter = 0;
        flags &= ~PROXY_AIRBORNE;
        flags |= PROXY_GROUNDED_RECENTLY;
    } else {
        if (airCounter < 2) ++airCounter;
        if (airCounter >= 2) flags &= ~PROXY_GROUNDED_RECENTLY;
    }
    body->SetTransform(transform);
    const VuVec moved = GetPosition().Sub(start);
    if (IsTouching() && moved.LengthSq() < kStuckDistanceSq) ++stuckCounter;
    else stuckCounter = 0;
    candidateCount = 0;
}
