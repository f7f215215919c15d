#pragma once
// Pairs of bodies that do not collide for a while (an electrocution holds
// its victim against its attacker): the pair of their geoms is kept among
// the world's excluded pairs until it is restored. Nothing without a world,
// a body or a geom.
class RigidBody;

void PhysIgnoreCollision(RigidBody* a, RigidBody* b);
void PhysRestoreCollision(RigidBody* a, RigidBody* b);
// Whether the pair is excluded now.
bool PhysCollisionIgnored(const RigidBody* a, const RigidBody* b);
