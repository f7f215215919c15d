// eventsupport: the event modules' shared pieces (see eventsupport.h).
#include "game/missions/events/eventsupport.h"

#include <cstring>

#include "chardef/creaturescfg.h"
#include "game/creatures/creaturehelpers.h"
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

void ModuleLink::Init(u32 hash, AiCharacter* who) {
    nameHash = hash;
    owner = who;
    module = ModuleManager::FindModule(hash, who);
}

bool ModuleLink::Resolve() {
    if (!module) module = ModuleManager::FindModule(nameHash, owner);
    return module && module->Live() && module->nameHash == nameHash && module->owner == owner;
}

bool EventPlayerPosition(VxVec* out) { return MissionCreaturePosition(g_gameState.player, out); }

f32 RadarDistanceScale(const VxVec& point, bool on) {
    VxVec p;
    if (!on || !EventPlayerPosition(&p)) return 1.0f;
    const f32 d = VxSqrt(EventDistSq(p, point));
    if (d < 250.0f) return 1.0f;
    if (d <= 700.0f) return 1.0f - (d - 250.0f) * (1.0f / 450.0f) * 0.65f;
    return 0.35f;
}

const VxVec* EventPoint(const SpecialEntry* list, s32 i) {
    return list && i >= 0 && i < (s32)list->pointCount ? SpecialEntryPoint(list, (u32)i) : nullptr;
}

s32 EventPointCount(const SpecialEntry* list) { return list ? (s32)list->pointCount : 0; }

void EventParticles(s32 effect, const VxVec& at, s32 rate) {
    if (effect >= 0) VxParticleAddEffectRotated(effect, &at, rate, GameFrameTime, 0, 0, nullptr);
}

void EventBurst(s32 effect, const VxVec& at) {
    if (effect < 0) return;
    u32 handle = 0xFFFFFFFFu;
    VxParticleEmit(&handle, effect, &at, 1);
}

void EventQuickCast(const VxVec& at, f32 radius, u32 pool, u32 kind, const void* owner, u32 flag) {
    if (g_quickCastManager) g_quickCastManager->Add(VuVec(at.x, at.y, at.z), radius, pool, kind, owner, flag);
}

void EventSpawnAtText(char out[kEventSpawnAtSize + 1], const VxVec& at, f32 heading) {
    AtLiteralWrite(out, kEventSpawnAtKey);
    const f32 v[4] = {at.x, at.y, at.z, heading};
    std::memcpy(out + NAME_LITERAL_SIZE, v, sizeof v);
    out[kEventSpawnAtSize] = 0;
}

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

bool EventBuildingPartWrecked(BuildingInstance* building, s16 part) {
    const s32 t = EventBuildingWreckedStage(building);
    return part >= 0 && t > 0 && EventBuildingPartStage(building, part) == t;
}

void EventReleasePhysObj(u16 handle) {
    if (!g_physManData || handle == 0xFFFF || !PhysMan::IsInUse(g_physManData, handle)) return;
    if (g_shellCreature.dropAllHeld) g_shellCreature.dropAllHeld();
    PhysMan::Release(g_physManData, handle);
}

namespace {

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
