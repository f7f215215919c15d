#pragma once
// What the shell asks of the world folder: the scene manager and physics
// world, buildings, explosions, world objects. Filled by WorldInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class Creature;
struct PhysObj;
class BuildingInstance;
class RigidBody;
struct eduiMenu;
class thing;
struct NearestPathTracker;

// World objects and the physics world.
struct ShellWorldHooks {
    // The scene manager: one physics step by the frame time, and the release
    // of its bodies before the exit-level pass.
    void (*sceneManagerStep)(thing* sceneManager);
    void (*sceneManagerReleaseBodies)(thing* sceneManager);
    void (*loadLevelAreas)(thing* physObjManager);  // LoadLevelAreas
    void (*targetRecordReset)();
    // The terrain's surface-ignore mask; the setter pushes it to the terrain
    // when a scene with a static world exists.
    u16 (*terrainIgnoreMask)();
    void (*terrainSetIgnoreMask)(u16 mask);
    void (*collisionSetWorldNone)();  // CollisionSetWorld (none)
    void (*quickCastReset)();
    void (*quickCastSetRange)(f32 rangeSquared);  // the query range, squared
    void (*physManReload)(int value);
    void (*projectilesReset)();
    void (*buildingFxReset)();
    void (*buildingFxLevelPass)();          // the building-effects manager's per-level pass
    void (*buildingsSetup)(u8** cursor, u8* limit);  // the building set-up of a level load
    void (*levelEntryReset)();
    BuildingInstance* (*buildingAt)(const VxVec* position);  // BuildingAt
    u8 (*buildingState)(BuildingInstance* building);
    // ExplosionRequest::Reset, ExplosionRequest::SetType and DetonateExplosion of a named type;
    // the radius a request of the type has.
    f32 (*explosionRadius)(const char* type);
    void (*explode)(const char* type, const VxVec* position);
    void (*unpinInRadius)(const VxVec* point, f32 radius);  // PhysUnpinInRadius
    int (*pathSegmentVisible)(const NearestPathTracker* tracker, s32 index, f32* distance);  // PathSegmentVisible
    int (*bodyBox)(const RigidBody* body, VxVec* min, VxVec* max);  // a body's bounding box
    // A world object as the lift hint reads it: its flag byte, its rigid
    // body (a RigidBody, null none), its physics-object class record (class
    // 4, 8, 16 or 32, flag byte, linked object; 0 when it has none) and its
    // position.
    u8 (*objectFlagByte)(PhysObj* object);
    RigidBody* (*objectBody)(PhysObj* object);
    int (*objectClass)(PhysObj* object, u32* cls, u8* flags, Creature** linked);
    int (*objectPosition)(PhysObj* object, VxVec* out);
    int (*bodyExtents)(const RigidBody* body, VxVec* halfExtents);  // PhysBodyGetExtents
    // The scene manager's entries of the debug menu ("RigoSdk").
    void (*debugMenuAddEntries)(eduiMenu* menu);
};

extern ShellWorldHooks g_shellWorld;

// Fills the table (null clears it).
void ShellSetWorldHooks(const ShellWorldHooks* hooks);
