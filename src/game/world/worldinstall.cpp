// worldinstall: the world folder's hook entries (see worldinstall.h). The
// shell's table is copied, the world's entries filled and the table set
// back, so entries others filled stay.
#include "game/world/worldinstall.h"

#include <cstring>

#include "game/shell/worldhooks.h"
#include "game/world/managers/buildingdamage.h"
#include "game/world/managers/buildingfx.h"
#include "game/world/managers/physman.h"
#include "game/world/records/partfile.h"
#include "game/world/state/partemitters.h"
#include "game/world/state/partinstances.h"
#include "game/world/managers/projectileman.h"
#include "game/world/managers/quickcast.h"
#include "game/world/managers/pickups.h"
#include "game/world/managers/scenemanager.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/impactdefs.h"
#include "game/world/records/projectiledefs.h"
#include "game/world/state/explosions.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "game/world/records/physobjowner.h"
#include "game/world/records/buildings.h"
#include "game/shell/configfile.h"
#include "game/shell/playview.h"
#include "game/world/state/physquery.h"
#include "game/world/state/physworld.h"
#include "game/world/state/splinepath.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/geometries/collisionworld.h"
#include "gameapi/rigosdk/geometries/kdterrain.h"
#include "gameapi/rigosdk/geometries/staticworld.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/entities/rigidbody.h"

namespace {

// The type tag is tested before the downcast, since the shell passes a plain thing. A null pointer
// or a thing of another type is ignored without a word.
void LoadAreasHook(thing* physObjManager) {
    if (physObjManager && physObjManager->type == QL_PHYSOBJ) LoadLevelAreas(static_cast<PhysMan*>(physObjManager)->data);
}

// Does nothing while no physics manager exists; otherwise keepPlaced goes on to ResetAreas
// unchanged.
void ReloadHook(int keepPlaced) {
    if (g_physMan) g_physMan->ResetAreas(keepPlaced);
}

RigidBody* ObjectBody(PhysObj* object) { return object ? object->body : nullptr; }

// An object's class as the lift hint tests it: its body kind (4 creature, 8
// vehicle form, 16 ground vehicle, 32 managed object), its third flag byte
// (PHYSOBJ_F2_NO_LIFT: it cannot be lifted) and the creature it belongs to.
int ObjectClass(PhysObj* object, u32* cls, u8* flags, Creature** linked) {
    // Every output is optional, so a caller may ask for the kind alone. On a null object the
    // result is 0 and the outputs keep what they held, so test the result before reading them.
    if (!object) return 0;
    if (cls) *cls = object->kind;
    if (flags) *flags = object->flags2;
    if (linked) *linked = object->owner;
    return 1;
}

int ObjectPosition(PhysObj* object, VxVec* out) {
    // An object without a body has no position to give: the result is 0 and out stays unwritten.
    if (!object || !object->body || !out) return 0;
    // The matrix holds its translation in elements 12, 13 and 14, so a body moved to (1, 2, 3)
    // gives exactly those three. The rotation part is not looked at.
    const VuMtx& m = object->body->GetTransform();
    *out = VxVec{m.m[12], m.m[13], m.m[14]};
    return 1;
}

int BodyExtents(const RigidBody* body, VxVec* half) {
    if (!body || !half) return 0;
    VuVec e;
    // The world's call fills a VuVec, the shell's table deals in VxVec; the local bridges the two,
    // and only x, y and z are handed on.
    PhysBodyGetExtents(body, &e);
    *half = VxVec{e.x, e.y, e.z};
    return 1;
}

int BodyBox(const RigidBody* body, VxVec* min, VxVec* max) {
    // Both corners must be asked for; with either pointer null nothing is written, not even the
    // other corner.
    if (!body || !min || !max) return 0;
    VuVec lo, hi;
    body->GetAABB(&lo, &hi);
    *min = lo;
    *max = hi;
    return 1;
}

// The shell's ids are signed and the world's unsigned. The cast keeps the bits, so an id of -1
// arrives as 0xFFFFFFFF.
void SfxRequestHook(s32 id) { SfxRequest((u32)id); }
void SfxPlayHook(s32 id, f32 volume) { SfxPlay((u32)id, volume); }

// Particle rows' bursts: one burst of the count over the frame, unturned or
// emitted along the matrix, at no velocity of its own.
void ParticleBurst(s32 type, const VxVec* position, f32 count, f32 frameTime) {
    // The count comes in as a float and the cast drops its fraction: 2.9 emits 2 and 0.5 emits 0.
    VxParticleAddEffectRotated(type, position, (s32)count, frameTime, 0, 0, nullptr);
}

void ParticleBurstOriented(s32 type, const VxVec* position, f32 count, f32 frameTime, const VuMtx* matrix) {
    static const VxVec kStill = {0.0f, 0.0f, 0.0f};
    VxParticleAddEffect(type, position, &kStill, (s32)count, frameTime, matrix, nullptr);
}

// The scene manager and the physics world as the shell and the camera
// reach them.
// Each unpaused frame: the world's step, then the loose pieces' lives run
// down (the stepped frame's ticks).
void SceneStepHook(thing* t) {
    // The tag test must come before the cast, as the shell hands over an untyped thing.
    if (!t || t->type != QL_SCENEMANAGER) return;
    SceneManager* m = static_cast<SceneManager*>(t);
    m->Step();
    // Runs after Step so that the pieces' lives go down by the frame just stepped. A manager may
    // have no bodies yet, hence the test.
    if (m->bodies) m->bodies->Update();
}
void SceneReleaseHook(thing* t) {
    SceneManager* m = t && t->type == QL_SCENEMANAGER ? static_cast<SceneManager*>(t) : nullptr;
    if (m && m->bodies) m->bodies->ReleaseAll();
}
u16 TerrainMaskHook() { return KdTerrain::GetIgnoreFlags(); }
void TerrainSetMaskHook(u16 mask) { KdTerrain::SetIgnoreFlags(mask); }
// A null world detaches the current one; the shell can do this without knowing the collision
// types.
void CollisionNoneHook() { CollisionSetWorld(nullptr); }
// Turns the shell's vector into the world's. A null pointer gives a default VuVec instead of a
// crash, but the hooks here test their pointers first, so that a missing point is refused and not
// taken for a real place.
VuVec Vu(const VxVec* v) { return v ? VuVec(v->x, v->y, v->z) : VuVec(); }
int SceneRayHook(const VxVec* origin, const VxVec* direction, f32 length, VxVec* hit) {
    VuVec point;
    // The cast takes its length by address, so it gets a local copy. A caller wanting the length
    // back uses RayLengthHook, which passes its own pointer through.
    f32 l = length;
    // 0xFFFF sets all 16 filter bits. On a miss the function leaves before hit is touched.
    if (!origin || !direction || !PhysRayCastLength(Vu(origin), Vu(direction), &l, 0xFFFF, 0, &point)) return 0;
    if (hit) *hit = point;
    return 1;
}
int RayLengthHook(const VxVec* start, const VxVec* direction, f32* length, s32 filter) {
    // Only the low 16 bits of filter survive the cast: 0x1FFFF acts as 0xFFFF. The length pointer
    // is passed on as it is, so the caller must supply one.
    return start && direction && PhysRayCastLength(Vu(start), Vu(direction), length, (u16)filter, 0) ? 1 : 0;
}
int CameraSceneRayHook(const VxVec* start, const VxVec* direction, f32 length, VxVec* point) {
    RigoScene* w = PhysWorldGet();
    // Written as a negated test so that not-a-number is refused along with zero and negative
    // lengths; length <= 0 would let it through.
    if (!w || !start || !direction || !(length > 0.0f)) return 0;
    RigoRay ray{};
    ray.origin = Vu(start);
    ray.direction = Vu(direction);
    // Both lengths start out equal; the ray struct was zeroed above, so leaving one out would cast
    // with a length of 0.
    ray.length = ray.fullLength = length;
    RigoRayHit hit{};
    if (!w->RayCast(ray, &hit, RIGO_CAST_POINT, 1)) return 0;
    if (point) *point = hit.point;
    return 1;
}
int CameraStaticCastHook(const VxVec* start, const VxVec* direction, f32 length, f32 radius, f32* distance,
                         VxVec* normal) {
    RigoScene* w = PhysWorldGet();
    // Asks the static world alone, so moving bodies cannot stop this sweep; CameraSceneRayHook
    // above casts against the whole scene. Either the scene or its static world may be absent, and
    // both cases answer 0.
    StaticWorld* s = w ? w->GetStaticWorld() : nullptr;
    if (!s || !start || !direction || !(length > 0.0f)) return 0;
    RigoRay ray{};
    ray.origin = Vu(start);
    ray.direction = Vu(direction);
    ray.length = ray.fullLength = length;
    ray.radius = radius;
    RigoRayHit hit{};
    // The hit starts at the full length rather than the 0 of the empty initializer. It reaches the
    // caller only after a reported hit.
    hit.distance = length;
    if (!s->SphereCast(ray, &hit, RIGO_CAST_POINT)) return 0;
    if (distance) *distance = hit.distance;
    if (normal) *normal = hit.normal;
    return 1;
}
RigoScene* PhysicsSceneHook() { return PhysWorldGet(); }
void UnpinHook(const VxVec* point, f32 radius) {
    if (point) PhysUnpinInRadius(Vu(point), radius);
}
// Gives 1 when the point is hidden, not when it can be seen, although it fills the entry called
// pathSegmentVisible. An index outside the tracker's points gives 0, the same answer as a point in
// view.
int PointHiddenHook(const NearestPathTracker* t, s32 index, f32* distance) {
    return t && SplinePointHidden(t->points, t->pointCount, index, distance) ? 1 : 0;
}
// The world may be null here when no level has one; it is handed on untested.
void DebugEntriesHook(eduiMenu* menu) { SceneManager::DebugMenu(menu, PhysWorldGet()); }

// Explosions and projectiles as the shell and the physics objects reach
// them.
void ExplodeAtHook(u32 side, const VuVec* position, u32 type) { ExplodeAt(&g_explosionRing, side, position, type); }
void ExplodeNamedHook(const char* type, const VxVec* position) {
    // The explosion goes off on side 0. Without a position a default vector is used, so the call
    // still reaches ExplodeAt.
    const VuVec at = position ? Vu(position) : VuVec();
    ExplodeAt(&g_explosionRing, 0, &at, ExplosionTypeIndex(type));
}
f32 ExplosionRadiusHook(const char* type) {
    // Builds a request just to read the radius its type gives it; nothing is detonated.
    ExplosionRequest r;
    r.Reset();
    r.SetType(ExplosionTypeIndex(type));
    return r.radius;
}
// A request of a type at a position with its blast radius, its building
// radii and its side.
void DetonateHook(s32 efx, const VuVec* position, f32 radius, f32 buildingMin, f32 buildingMax, u32 side) {
    ExplosionRequest r;
    r.Reset();
    // Any negative index means no type. The test comes before the cast, which would turn -1 into
    // 4294967295.
    r.SetType(efx < 0 ? EXPLOSION_TYPE_NONE : (u32)efx);
    if (position) r.position = *position;
    // The caller's radii must follow SetType, which fills in the type's own radius and would
    // overwrite them. A null position above leaves the one Reset gave.
    r.radius = radius;
    r.buildingRadiusMin = buildingMin;
    r.buildingRadiusMax = buildingMax;
    r.side = side;
    DetonateExplosion(&g_explosionRing, &r);
}
// The quick-cast pools as the physics objects, the shell and the level
// reach them.
void QuickCastAddHook(const VxVec* position, f32 radius, u32 pool, u32 kind, RigidBody* owner, u32 flag) {
    if (g_quickCastManager && position) g_quickCastManager->Add(Vu(position), radius, pool, kind, owner, flag);
}
u32 QuickCastOwnersHook(const VuVec* centre, f32 radius, u32 poolMask, const void** owners, u32 most) {
    if (!g_quickCastManager || !centre || !owners) return 0;
    // The query leaves its results in the manager's own hits array and returns how many there are,
    // so they are copied out before another query can replace them.
    const u32 n = g_quickCastManager->Query(*centre, radius, poolMask, nullptr);
    u32 k = 0;
    // Hits without an entry are skipped and take no room in owners. With 5 hits, the second empty,
    // and most at 3, the owners of hits 0, 2 and 3 are written and 3 is returned. An owner with
    // two entries in range is listed twice.
    for (u32 i = 0; i < n && k < most; ++i)
        if (g_quickCastManager->hits[i].entry) owners[k++] = g_quickCastManager->hits[i].entry->owner;
    return k;
}
void QuickCastResetHook() {
    if (g_quickCastManager) g_quickCastManager->Reset();
}
void QuickCastSetRangeHook(f32 rangeSquared) {
    if (!g_quickCastManager) return;
    // The value is stored as given and is a square already: a range of 50 is passed as 2500.
    g_quickCastManager->defaultRangeSquared = rangeSquared;
    g_quickCastManager->ResetRange();
}

// The projectile manager as the weapons reach it: the live shots of a type
// an owner fired, whether a type throws physics objects, and the throw.
bool ValidProjectile(s32 type) { return type >= 0 && type < (s32)PROJECTILE_TYPE_COUNT; }
s32 ProjectileCountLiveHook(s32 type, const void* owner) {
    // No manager and an invalid type both give 0, just like an owner with no live shots.
    return g_projectileManager && ValidProjectile(type) ? g_projectileManager->CountLive((u32)type, owner) : 0;
}
int ProjectileIsPhysicalHook(s32 type) {
    // Reads the definition table only, so it answers even while no projectile manager exists.
    const ProjectileDef* d = ValidProjectile(type) ? GetProjectileDef((u32)type) : nullptr;
    return d && (d->flags & PROJ_FLAG_PHYSICS) ? 1 : 0;
}
u32 ProjectileLaunchPhysicalHook(s32 type, const VuMtx* matrix, const void* owner, const void* target) {
    if (!g_projectileManager || !matrix || !ValidProjectile(type)) return 0;
    // Storage for the target that ProjectileTargetOfAim works out; it is declared here so that it
    // outlives the launch call.
    ProjectileTarget t;
    return g_projectileManager->LaunchPhysical((u32)type, *matrix, owner, ProjectileTargetOfAim(target, &t));
}

void ProjectilesResetHook() {
    if (g_projectileManager) g_projectileManager->Reset();
}

// The PART debris system as the effects manager, the VFX player and the
// effect ids reach it.
s32 PartListLoadHook(const char* name, s32 kind, VxScene* scene) { return PartFileLoadForScene(name, kind, scene); }
void PartListStopHook(s32 set) {
    // Disabled first, so that the set is no longer running when it is unloaded.
    PartSetDisable(set);
    PartSetUnload(set);
}
const char* PartTypeNameHook(s32 type) {
    // One row per type, so names of different types can be held side by side; asking for the same
    // type again rewrites its row. The extra byte is for the terminator, since the stored name is
    // a fixed field that may fill all PART_NAME_SIZE bytes.
    static char names[PART_TYPES][PART_NAME_SIZE + 1];
    const PartType* t = PartTypeGet(type);
    // Must stay ahead of the copy: a type the lookup does not know must not index names.
    if (!t) return nullptr;
    std::memcpy(names[type], t->name, PART_NAME_SIZE);
    names[type][PART_NAME_SIZE] = 0;
    return names[type];
}
s32 PartStartScaledHook(s32 type, const VxVec* position, u32 bursts, f32 scale) {
    return PartStartScaledEmitter(type, position, bursts, scale);
}
// A PART row of the effect ids: one burst of its type's emitter at the point.
void PartBurst(s32 type, const VxVec* position, f32, f32, const VuMtx*) { PartStartEmitter(type, position, 1); }
// The buildings' damage as the shell, creatures, missions and projectiles
// reach it.
BuildingInstance* BuildingAtHook(const VxVec* p) { return p ? BuildingAt(Vu(p)) : nullptr; }
u8 BuildingStateHook(BuildingInstance* b) { return b ? b->flags : 0; }
// -1 stands for no section, because 0 is a valid index.
s32 NearestSectionHook(BuildingInstance* b, const VxVec* p) { return p ? BuildingNearestSection(b, Vu(p)) : -1; }
s32 SectionStageHook(BuildingInstance* b, s32 s) {
    // The instance's type index is checked against the loaded types before it indexes the table,
    // and the section against that type's own count below. Anything out of range reads as stage 0,
    // as an undamaged section does.
    const BuildingType* t = b && b->type < g_buildings.typeCount ? &g_buildings.types[b->type] : nullptr;
    return t && s >= 0 && s < t->sectionCount ? (s32)b->SectionDamage((u32)s) : 0;
}
s32 DestroyedStageHook(BuildingInstance* b) {
    // The answer depends on the building's type alone, not on its present damage.
    const BuildingType* t = b && b->type < g_buildings.typeCount ? &g_buildings.types[b->type] : nullptr;
    return t ? (s32)BuildingLevelValue(t, 3) : 0;
}
void BuildingResetHook(BuildingInstance* b) { BuildingInstanceReset(b); }
void BuildingsSetupHook(u8** cursor, u8* limit) {
    // Both calls share one cursor, so the setup carries on from wherever the reset leaves it.
    BuildingsReset(cursor, limit);
    SetupBuildings(cursor, limit);
}
// At the level's entry, on the main thread: the changes of the last level
// dropped and the walls the effects smoke from worked out.
void BuildingsEnteredHook() {
    BuildingByteChangesClear();
    // The effects manager is optional; the byte changes above are dropped with or without it.
    if (g_buildingFx) g_buildingFx->ComputeFaceMasks();
}
void BuildingFxResetHook() {
    if (g_buildingFx) g_buildingFx->Reset();
}

}  // namespace

void WorldInstallHooks() {
    // Started empty rather than copied from the current table, so an entry not set here is null.
    PfxBurstOps bursts{};
    bursts.particle = ParticleBurst;
    bursts.particleOriented = ParticleBurstOriented;
    bursts.part = PartBurst;
    PfxSetBurstOps(&bursts);
    PhysManRegister();
    SceneManagerRegister();
    ProjectileManagerRegister();
    QuickCastManagerRegister();
    PickupManagerRegister();
    BuildingFXManRegister();
    ExplosionSetBuildingHit(BuildingExplosionHit);
    // The weapon tables as the run starts, before the configuration fills them.
    ExplosionDefsReset();
    ProjectileDefsClear();
    ConfigSetReader(CONFIG_READERS_MAIN, "IMPACT", GameCfgImpact);
    ConfigSetReader(CONFIG_READERS_MAIN, "Explosion", GameCfgExplosion);
    ConfigSetReader(CONFIG_READERS_MAIN, "Projectile", GameCfgProjectile);
    // Copied, filled and set back like the shell's table, which keeps the entries not named here.
    PhysObjWorldOps ops = g_physObjWorld;
    ops.explodeAt = ExplodeAtHook;
    ops.collisionHitBuildings = ExplosionCollisionHitBuildings;
    ops.quickCastAdd = QuickCastAddHook;
    ops.quickCastOwners = QuickCastOwnersHook;
    ops.projectileCountLive = ProjectileCountLiveHook;
    ops.projectileIsPhysical = ProjectileIsPhysicalHook;
    ops.projectileLaunchPhysical = ProjectileLaunchPhysicalHook;
    PhysObjSetWorldOps(&ops);
    ConfigSetReader(CONFIG_READERS_MAIN, "BuildingDamage", GameCfgBuildingDamage);
    // Taken as a snapshot: an entry someone else sets between here and the final call would be
    // lost when this copy goes back.
    ShellWorldHooks w = g_shellWorld;
    w.loadLevelAreas = LoadAreasHook;
    w.physManReload = ReloadHook;
    w.objectBody = ObjectBody;
    w.objectClass = ObjectClass;
    w.objectPosition = ObjectPosition;
    w.bodyExtents = BodyExtents;
    w.bodyBox = BodyBox;
    w.sfxRequest = SfxRequestHook;
    w.sfxPlay = SfxPlayHook;
    w.sceneManagerStep = SceneStepHook;
    w.sceneManagerReleaseBodies = SceneReleaseHook;
    w.terrainIgnoreMask = TerrainMaskHook;
    w.terrainSetIgnoreMask = TerrainSetMaskHook;
    w.collisionSetWorldNone = CollisionNoneHook;
    w.sceneRayCast = SceneRayHook;
    w.rayCastLength = RayLengthHook;
    w.cameraSceneRay = CameraSceneRayHook;
    w.cameraStaticCast = CameraStaticCastHook;
    w.physicsScene = PhysicsSceneHook;
    w.unpinInRadius = UnpinHook;
    w.pathSegmentVisible = PointHiddenHook;
    w.debugMenuAddEntries = DebugEntriesHook;
    w.buildingsSetup = BuildingsSetupHook;
    w.buildingAt = BuildingAtHook;
    w.buildingState = BuildingStateHook;
    w.buildingNearestSection = NearestSectionHook;
    w.buildingSectionStage = SectionStageHook;
    w.buildingDestroyedStage = DestroyedStageHook;
    w.buildingReset = BuildingResetHook;
    w.buildingFxLevelPass = BuildingsEnteredHook;
    w.buildingFxReset = BuildingFxResetHook;
    // Functions whose signature already fits the table are entered directly; the hooks above exist
    // to convert types or to test pointers and managers first.
    w.buildingsDraw = BuildingsDrawPass;
    w.explode = ExplodeNamedHook;
    w.explosionRadius = ExplosionRadiusHook;
    w.detonateExplosion = DetonateHook;
    w.projectilesReset = ProjectilesResetHook;
    w.quickCastReset = QuickCastResetHook;
    w.quickCastSetRange = QuickCastSetRangeHook;
    w.partSystemInit = PartSystemInit;
    w.partListLoad = PartListLoadHook;
    w.partListStart = PartSetEnable;
    w.partListStop = PartListStopHook;
    w.partUpdate = PartUpdate;
    w.partDraw = PartDrawAll;
    w.partReset = PartResetInstances;
    w.partTypeFind = PartTypeFind;
    w.partTypeName = PartTypeNameHook;
    w.partTypeOnTimeMax = PartTypeMaxOnTime;
    w.partTypeOffTimeMax = PartTypeMaxOffTime;
    w.partTypeScaled = PartTypeScaled;
    w.partStartEmitterScaled = PartStartScaledHook;
    w.partEmitterCreate = PartEmitterCreate;
    w.partEmitterRelease = PartEmitterRemove;
    w.partEmitterSetPosition = PartEmitterSetPosition;
    // Until this call the entries exist only in the local copy, so a new entry has to be filled
    // above it.
    ShellSetWorldHooks(&w);
}
