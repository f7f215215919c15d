#pragma once
// Pairs of bodies that do not collide with each other for a while: a robot
// and the object it has just let go of, so that the throw does not bounce
// the object off its own thrower. The pair lives in the world's excluded
// pairs until it is restored; asking twice for one pair keeps one entry.
class RigidBody;

// Both need a geom and the world; nothing otherwise.
void PhysIgnoreCollision(RigidBody* a, RigidBody* b);
void PhysRestoreCollision(RigidBody* a, RigidBody* b);
bool PhysCollisionIgnored(const RigidBody* a, const RigidBody* b);
