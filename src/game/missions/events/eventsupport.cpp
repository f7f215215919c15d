// eventsupport: the event modules' shared pieces (see eventsupport.h).
#include "game/missions/events/eventsupport.h"

#include <cstring>

#include "chardef/creaturescfg.h"
#include "game/creatures/manager/creatman.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creaturehelpers.h"
#include "game/creatures/held/creaturepickup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/specialentry.h"
#include "game/shell/worldhooks.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/quickcast.h"
#include "game/world/state/physworld.h"
#include "gameapi/particle/vxparticleemit.h"
#include "gameapi/rigosdk/engine/rigoscene.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vxmath/vxscalar.h"

// Gives event modules small helpers for linking to other modules, measuring distances, emitting
// effects, moving bodies, querying buildings and probing the ground. ModuleLink keeps state
// between calls: Init stores the hash and owner that Resolve later searches and checks with, so
// Init comes first. The free functions hold no state of their own and work from their arguments
// and the game's globals. Where a manager, hook or scene they test for is absent, they do nothing
// or return a neutral value such as 0, -1 or false.
void ModuleLink::Init(u32 hash, AiCharacter* who) {
    nameHash = hash;
    owner = who;
    module = ModuleManager::FindModule(hash, who);
}

// Searches only while no module has been found, so a link made before its target exists can still
// connect later. A found pointer is kept and checked again on every call: a module that is no
// longer live, or now bears another name or owner, gives false.
bool ModuleLink::Resolve() {
    if (!module) module = ModuleManager::FindModule(nameHash, owner);
    return module && module->Live() && module->nameHash == nameHash && module->owner == owner;
}

bool EventPlayerPosition(VxVec* out) { return MissionCreaturePosition(g_gameState.player, out); }

// Full scale up to 250 units, then a straight fall to 0.35 at 700, where it stays. At 475 the
// result is 1 - 225/450 * 0.65 = 0.675. Height counts in the distance, and with no player position
// the scale is 1.
f32 RadarDistanceScale(const VxVec& point, bool on) {
    VxVec p;
    if (!on || !EventPlayerPosition(&p)) return 1.0f;
    const f32 d = VxSqrt(EventDistSq(p, point));
    if (d < 250.0f) return 1.0f;
    if (d <= 700.0f) return 1.0f - (d - 250.0f) * (1.0f / 450.0f) * 0.65f;
    return 0.35f;
}

// A negative index is refused before the cast to unsigned, which would turn it into a huge one.
const VxVec* EventPoint(const SpecialEntry* list, s32 i) {
    return list && i >= 0 && i < (s32)list->pointCount ? SpecialEntryPoint(list, (u32)i) : nullptr;
}

s32 EventPointCount(const SpecialEntry* list) { return list ? (s32)list->pointCount : 0; }

void EventParticles(s32 effect, const VxVec& at, s32 rate) {
    if (effect >= 0) VxParticleAddEffectRotated(effect, &at, rate, GameFrameTime, 0, 0, nullptr);
}

// The handle is local, so the caller gets nothing to stop or move the burst with.
void EventBurst(s32 effect, const VxVec& at) {
    if (effect < 0) return;
    u32 handle = 0xFFFFFFFFu;
    VxParticleEmit(&handle, effect, &at, 1);
}

void EventQuickCast(const VxVec& at, f32 radius, u32 pool, u32 kind, const void* owner, u32 flag) {
    if (g_quickCastManager) g_quickCastManager->Add(VuVec(at.x, at.y, at.z), radius, pool, kind, owner, flag);
}

// Squared, so compare it with a squared radius: 100 for a reach of 10.
f32 EventDistSq(const VxVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

f32 EventGroundDistSq(const VxVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

const VuMtx& EventBodyMatrix(const RigidBody* body) { return body->GetTransform(); }

VxVec EventBodyPosition(const RigidBody* body) {
    const VuMtx& m = body->GetTransform();
    return VxVec{m.m[12], m.m[13], m.m[14]};
}

void EventBodySetTransform(RigidBody* body, const VuMtx& m) { body->SetTransform(m); }

void EventBodySleep(RigidBody* body) { body->Sleep(); }

f32 EventNumber(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

// Finds where the line from eye to inside enters an oriented box. Dot products with the axes give
// box coordinates, so the axes must be unit length and perpendicular for the final sum to lead
// back to world space.
VuVec EventBoxEntry(const VuVec axes[3], const VuVec& centre, const VuVec& half, const VuVec& inside, const VuVec& eye) {
    const VuVec re = eye.Sub(centre), ri = inside.Sub(centre);
    const f32 e[3] = {VxVecDot(&re, &axes[0]), VxVecDot(&re, &axes[1]), VxVecDot(&re, &axes[2])};
    const f32 in[3] = {VxVecDot(&ri, &axes[0]), VxVecDot(&ri, &axes[1]), VxVecDot(&ri, &axes[2])};
    const f32 d[3] = {in[0] - e[0], in[1] - e[1], in[2] - e[2]};
    const f32 ext[3] = {half.x, half.y, half.z};
    // Without an entry face, as when the eye is already within the box, the answer is the inside
    // point itself.
    f32 local[3] = {in[0], in[1], in[2]};
    static constexpr int kOrder[3] = {2, 0, 1};
    for (int a : kOrder) {
        // Only a face the eye lies beyond can be the entry; the zero test guards the division
        // below.
        if (!(e[a] > ext[a] || e[a] < -ext[a]) || d[a] == 0.0f) continue;
        // With eye 5, inside 0 and half extent 1 on this axis, t = (1 - 5) / -5 = 0.8, which puts
        // the crossing at 1.
        const f32 t = ((e[a] > 0.0f ? ext[a] : -ext[a]) - e[a]) / d[a];
        const f32 p[3] = {e[0] + d[0] * t, e[1] + d[1] * t, e[2] + d[2] * t};
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        // The crossing must also lie within the face's other two extents, else the line only meets
        // the face's plane outside the box.
        if (p[b] < -ext[b] || p[b] > ext[b] || p[c] < -ext[c] || p[c] > ext[c]) continue;
        local[0] = p[0], local[1] = p[1], local[2] = p[2];
        break;
    }
    return centre.Add(axes[0].Scale(local[0])).Add(axes[1].Scale(local[1])).Add(axes[2].Scale(local[2]));
}

// -1 stands for no part. Results from 0x7FFF up are refused too, so the narrowing cannot wrap to a
// negative part.
s16 EventBuildingPart(BuildingInstance* building, const VxVec& point) {
    if (!building || !g_shellWorld.buildingNearestSection) return -1;
    const s32 s = g_shellWorld.buildingNearestSection(building, &point);
    return s >= 0 && s < 0x7FFF ? (s16)s : (s16)-1;
}

s32 EventBuildingPartStage(BuildingInstance* building, s16 part) {
    return building && part >= 0 && g_shellWorld.buildingSectionStage ? g_shellWorld.buildingSectionStage(building, part)
                                                                      : 0;
}

s32 EventBuildingWreckedStage(BuildingInstance* building) {
    return building && g_shellWorld.buildingDestroyedStage ? g_shellWorld.buildingDestroyedStage(building) : 0;
}

// The t > 0 test matters because both stage queries answer 0 when they have no building or hook; 0
// == 0 would otherwise read as wrecked.
bool EventBuildingPartWrecked(BuildingInstance* building, s16 part) {
    const s32 t = EventBuildingWreckedStage(building);
    return part >= 0 && t > 0 && EventBuildingPartStage(building, part) == t;
}

void EventReleasePhysObj(u16 handle) {
    if (!g_physManData) return;
    // Only the creatures holding this object let it go; the others keep
    // what they hold.
    const PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, handle);
    // The body must be non-null, or creatures holding nothing would match it. The drops come
    // before the release, while the handle still leads to the body.
    if (inst && inst->InUse() && inst->body && g_creatMan)
        for (Creature* c = g_creatMan->creatures.first; c; c = c->next)
            if (c->heldBody == inst->body) CreatureDropHeld(c, 0);
    PhysMan::Release(g_physManData, handle);
}

namespace {

// Shared by the sphere and ray probes. The hit point is written only when something is found, so
// on a miss the caller's value stays as it was.
bool CastDown(const VxVec& from, f32 radius, f32 length, VxVec* hit, bool sphere) {
    RigoScene* scene = PhysWorldGet();
    if (!scene) return false;
    RigoRay ray;
    RigoRayInit(&ray, VuVec(from.x, from.y, from.z), VuVec(0.0f, -1.0f, 0.0f), length);
    RigoRayHit h{};
    bool found;
    if (sphere) {
        ray.radius = radius;
        found = scene->SphereCast(&ray, &h, 0, 1) != nullptr;
    } else {
        found = scene->RayCast(ray, &h, 2, 1) != nullptr;
    }
    if (found && hit) *hit = VxVec{h.point.x, h.point.y, h.point.z};
    return found;
}

}  // namespace

bool EventSphereCastDown(const VxVec& from, f32 radius, f32 length, VxVec* hit) {
    return CastDown(from, radius, length, hit, true);
}

bool EventRayCastDown(const VxVec& from, f32 length, VxVec* hit) { return CastDown(from, 0.0f, length, hit, false); }

ModCreType* EventCreatureType(const char* name) { return name && *name ? ModCreTypeFind(name, 1) : nullptr; }
