// The scene's debug drawings, each switched on by the game's debug display.
#include "gameapi/rigosdk/broadphase/broadphase.h"
#include "gameapi/rigosdk/engine/island.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/rigosdk/joints/contactjoint.h"
#include "gameapi/rigosdk/toolkit/rigodraw.h"

namespace {
constexpr f32 kGeomDrawRange = 200.0f;
}

void RigoScene::DrawBodies() const {
    for (Island* i = islands; i; i = i->next) {
        for (RigidBody* b = i->bodies; b; b = b->islandNext) b->Draw();
    }
}

// Walks the first endpoint list and takes just the ENDPOINT_MIN entries, so that a collider is not
// drawn a second time at its other end. Without a broad phase nothing is drawn.
void RigoScene::DrawGeoms() const {
    if (!broadPhase) return;
    const EndPointList& xs = broadPhase->lists[0];
    for (s32 i = 0; i < xs.count; ++i) {
        if (xs.points[i].kind != ENDPOINT_MIN) continue;
        RigidBody* b = xs.points[i].collider->owner;
        if (!b || !b->geom) continue;
        VuVec mn, mx;
        b->geom->GetAABB(&mn, &mx);
        if (RigoDrawBoxInView(mn, mx, kGeomDrawRange)) b->geom->DebugDraw();
    }
}

void RigoScene::DrawColliders() const {
    if (broadPhase) broadPhase->DrawColliders();
}

void RigoScene::DrawIslands() const {
    for (Island* i = islands; i; i = i->next) IslandDrawBox(i);
}

void RigoScene::DrawContacts() const {
    for (Island* i = islands; i; i = i->next) {
        for (Agent* a = i->agents; a; a = a->next) a->DrawContacts();
    }
}

void RigoScene::DrawJoints() const {
    for (Island* i = islands; i; i = i->next) {
        for (Joint* j = i->joints; j; j = j->next) j->DebugDraw();
    }
}

void RigoScene::DrawStaticWorld() const {
    if (staticWorld) staticWorld->DebugDraw();
}

// Draws one box around the AABBs of all the island's geoms, skipping bodies that have none. A null
// or empty island draws nothing.
void IslandDrawBox(const Island* island) {
    if (!island || !island->bodies) return;
    bool any = false;
    VuVec mn, mx;
    for (RigidBody* b = island->bodies; b; b = b->islandNext) {
        if (!b->geom) continue;
        VuVec a, c;
        b->geom->GetAABB(&a, &c);
        // The first geom sets both corners, because folding it into the unset mn and mx would mix
        // in a point that belongs to no geom.
        if (!any) {
            mn = a;
            mx = c;
            any = true;
        } else {
            VxVecMin(&mn, &mn, &a);
            VxVecMax(&mx, &mx, &c);
        }
    }
    const u32 colour = (island->flags & ISLAND_AWAKE) ? 0xFF0000FFu : 0xFFFF0000u;
    // With no geom to measure, the first body stands for the island: its own drawing plus a box of
    // side 1 around its position. A body at (2, 3, 4) gets a box from (1.5, 2.5, 3.5) to (2.5,
    // 3.5, 4.5).
    if (!any) {
        RigidBody* first = island->bodies;
        first->Draw();
        const VuVec p(first->transform.m[12], first->transform.m[13], first->transform.m[14]);
        mn = p.Sub(VuVec(0.5f, 0.5f, 0.5f));
        mx = p.Add(VuVec(0.5f, 0.5f, 0.5f));
    }
    RigoDrawBox(mn, mx, colour);
}
