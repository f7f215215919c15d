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
class RigoScene;
struct eduiMenu;
class thing;
struct NearestPathTracker;
struct VuVec;
struct VxScene;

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
    // What props tied to buildings read: the first scene hit of a ray (0
    // none), the section of a building nearest a point (-1 none), the 4-bit
    // damage stage of a section, the stage its type calls destroyed, the
    // building back to its intact stages, and the level's physics scene.
    int (*sceneRayCast)(const VxVec* origin, const VxVec* direction, f32 length, VxVec* hit);  // SceneManager::RayCast
    s32 (*buildingNearestSection)(BuildingInstance* building, const VxVec* point);  // BuildingNearestSection
    s32 (*buildingSectionStage)(BuildingInstance* building, s32 section);
    s32 (*buildingDestroyedStage)(BuildingInstance* building);
    void (*buildingReset)(BuildingInstance* building);  // BuildingReset
    RigoScene* (*physicsScene)();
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
    // ExplosionRequest::Reset, ExplosionRequest::SetType (an EFX_ index) and
    // DetonateExplosion of a request at a position (its fourth word handed
    // on) with its radius, its second and third radius words and its first
    // word.
    void (*detonateExplosion)(s32 efxIndex, const VuVec* position, f32 radius, f32 radius2, f32 radius3, u32 word0);
    // The PART system that the effects manager drives: its type table (a
    // count of types, memory at the cursor), a PART list loaded for a scene
    // (the list's id, -1 when it did not load), its placements started, its
    // objects stopped and the list unloaded, the clock and the live objects
    // stepped, the objects drawn, every PART state cleared, and a type by
    // name (-1 absent). Null: no PART objects are made, stepped or drawn.
    void (*partSystemInit)(s32 types, u8** cursor, u8* end);  // PartSystemInit
    s32 (*partListLoad)(const char* name, s32 kind, VxScene* scene);  // PartListLoad
    void (*partListStart)(s32 list);  // PartListStart
    void (*partListStop)(s32 list);  // PartListStop
    void (*partUpdate)(f32 step);  // PartUpdate
    void (*partDraw)(u32 paused);  // PartDraw
    void (*partReset)();  // PartReset
    s32 (*partTypeFind)(const char* name);  // PartTypeFind
    // What the VFX player starts and follows of the PART system: a type's
    // name (null unused), its on and off times with their random parts
    // (0.0 for a negative index), its variant for a scale (-1 none), an
    // emitter started with a random on-time for a scale (PartStartEmitterScaled:
    // type, position, owner word, scale), an emitter of a type at a point,
    // an emitter's release and move (nothing for -1). Emitters are handles,
    // -1 none. Null: PART keys start nothing and their names are not shown.
    const char* (*partTypeName)(s32 type);  // PartTypeName
    f32 (*partTypeOnTimeMax)(s32 type);     // PartTypeOnTimeMax
    f32 (*partTypeOffTimeMax)(s32 type);    // PartTypeOffTimeMax
    s32 (*partTypeScaled)(s32 type, f32 scale);  // PartTypeScaled
    s32 (*partStartEmitterScaled)(s32 type, const VxVec* position, u32 owner, f32 scale);
    s32 (*partEmitterCreate)(s32 type, const VxVec* position);  // PartEmitterCreate
    void (*partEmitterRelease)(s32 emitter);  // PartEmitterRelease
    void (*partEmitterSetPosition)(s32 emitter, f32 x, f32 y, f32 z);  // PartEmitterSetPosition
    // The scene manager's entries of the debug menu ("RigoSdk").
    void (*debugMenuAddEntries)(eduiMenu* menu);
    // The casts the game camera makes, each 1 on a hit with the hit's
    // distance (and normal) written: a sphere through the physics scene's
    // static world (its cast mode 2), a ray through the whole physics scene
    // (RigoScene::RayCast with 2 and 1, writing the hit point) and
    // SceneManager::RayCastLength with a group filter. Null: nothing is hit.
    int (*cameraStaticCast)(const VxVec* start, const VxVec* direction, f32 length, f32 radius, f32* distance,
                            VxVec* normal);
    int (*cameraSceneRay)(const VxVec* start, const VxVec* direction, f32 length, VxVec* point);
    int (*rayCastLength)(const VxVec* start, const VxVec* direction, f32* length, s32 filter);
    // The level's building draw pass (BuildingsDrawPass), from the level
    // module's draw; null: the buildings' scene objects are not drawn.
    void (*buildingsDraw)();
    // The game's sound-effect ids: SfxRequest marks an effect's samples as
    // wanted, SfxPlay plays it at the listener; absent, nothing plays.
    void (*sfxRequest)(s32 id);
    void (*sfxPlay)(s32 id, f32 volume);
};

extern ShellWorldHooks g_shellWorld;

// Fills the table (null clears it).
void ShellSetWorldHooks(const ShellWorldHooks* hooks);
