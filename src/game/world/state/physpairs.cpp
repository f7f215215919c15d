// Excluded body pairs (physpairs.h).
#include "game/world/state/physpairs.h"

#include "game/world/state/physworld.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

void PhysIgnoreCollision(RigidBody* a, RigidBody* b) {
    RigoScene* world = PhysWorldGet();
    if (!world || !a || !b || !a->geom || !b->geom || a == b) return;
    if (!world->IsIgnoredPair(a->geom, b->geom)) world->IgnorePair(a->geom, b->geom);
}

void PhysRestoreCollision(RigidBody* a, RigidBody* b) {
    RigoScene* world = PhysWorldGet();
    if (!world || !a || !b || !a->geom || !b->geom) return;
    if (world->IsIgnoredPair(a->geom, b->geom)) world->UnignorePair(a->geom, b->geom);
}

bool PhysCollisionIgnored(const RigidBody* a, const RigidBody* b) {
    const RigoScene* world = PhysWorldGet();
    return world && a && b && a->geom && b->geom && world->IsIgnoredPair(a->geom, b->geom);
}
