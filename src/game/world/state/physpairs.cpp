/*
 * Adds, removes and looks up ignored pairs in the physics world, keyed by the bodies' geoms rather
 * than the bodies, so a restore must see the same geoms as the ignore did.
 */
#include "game/world/state/physpairs.h"

#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

void PhysIgnoreCollision(RigidBody* a, RigidBody* b) {
    RigoScene* w = PhysWorldGet();
    if (!w || !a || !b || !a->geom || !b->geom || a == b) return;
    if (!w->IsIgnoredPair(a->geom, b->geom)) w->IgnorePair(a->geom, b->geom);
}

void PhysRestoreCollision(RigidBody* a, RigidBody* b) {
    RigoScene* w = PhysWorldGet();
    if (!w || !a || !b || !a->geom || !b->geom) return;
    // Restoring a pair that isn't listed changes nothing.
    if (w->IsIgnoredPair(a->geom, b->geom)) w->UnignorePair(a->geom, b->geom);
}

bool PhysCollisionIgnored(const RigidBody* a, const RigidBody* b) {
    const RigoScene* w = PhysWorldGet();
    return w && a && b && a->geom && b->geom && w->IsIgnoredPair(a->geom, b->geom);
}
