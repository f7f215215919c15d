// The vehicles folder's glue. The shell reaches the routes, traffic,
// pedestrians and the vehicle manager through its vehicle table, filled here
// with the modules that answer it.
//
// The route networks answer the level's load: the reset before it, the
// world size from the level-local file, the two networks by name (on the
// loader's worker, from its cursor), and the reset of the route and traffic
// globals at the end of each level cycle. The traffic settings that
// mission scripts set are kept for the vehicle manager (trafficsettings). The flow manager is made by its
// module name, and so is the direct-drive module that owns the level's
// vehicles; the shell's partial reset clears its vehicles but the persistent
// ones, and the shell reads the pad masks of the controls here. The
// Vehicles module, made by its name after the direct-drive module, holds
// the robots' vehicle forms. The Pedestrians module and the roadblocks are
// made by their names too; the crowd's reset answers the shell's partial
// reset, the stopped ground vehicles hand it their occupants, and the
// missions' roadblock request is followed by the roadblock module. The
// wheeled-vehicle model answers nothing of the shell: it is
// made and driven by the ground vehicles that own it, and stepped by the
// physics scene as its chassis body's controller. The world folder answers
// what the vehicles ask of it (base/vehworld.h): the light poles among the
// physics-object placements, the explosions and blasts of wrecks and
// crashes, the speed clamp of a ram and the quick-cast pools.
#include "game/vehicles/vehiclesinstall.h"

#include "game/shell/vehicleshooks.h"
#include "game/vehicles/base/objectskinremap.h"
#include "game/vehicles/base/pedkinds.h"
#include "game/vehicles/base/pedspawnlists.h"
#include "game/vehicles/managers/pedestrians.h"
#include "game/vehicles/managers/roadblocks.h"
#include "game/vehicles/base/tyremarks.h"
#include "game/vehicles/base/routenetwork.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/managers/debugradar.h"
#include "game/vehicles/managers/flowmanager.h"
#include "game/vehicles/managers/vehiclemanager.h"
#include "game/vehicles/managers/trafficsettings.h"
#include "game/vehicles/managers/vehicleform.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehworld.h"
#include "game/vehicles/actors/ddgroundvehicle.h"
#include "game/world/managers/physman.h"
#include "game/world/managers/quickcast.h"
#include "game/world/records/effectids.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/state/explosions.h"
#include "game/world/state/physareas.h"
#include "game/world/state/physblastapply.h"
#include "game/world/state/physquery.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "game/world/records/lodmodelset.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

void RouteTrafficReset() { RouteNetworksReset(); }

// A partial reset of the play empties the crowd.
void PedestriansReset() {
    if (g_pedestrians) g_pedestrians->Reset();
}

void RouteNetworkLoad(const char* name, u8** cursor, u8* limit) {
    if (!name) return;
    if (VxStrICmp(name, "PSpline") == 0)
        RouteNetwork::Load(name, &g_pedestrianNetwork, false, cursor, limit);
    else if (VxStrICmp(name, "VSpline") == 0)
        RouteNetwork::Load(name, &g_vehicleNetwork, false, cursor, limit);
}

// The direct-drive module's clear of a partial reset keeps the persistent
// vehicles; a control number outside the table has no button.
void VehiclesDDReset(int keepPersistent) {
    if (g_vehiclesDD) g_vehiclesDD->ClearVehicles(keepPersistent != 0);
    // The vehicles that took tyre-mark strips are gone with a whole reset.
    if (!keepPersistent) VehicleManagerClearTyreStrips();
}

u32 ControlMask(s32 control) { return control >= 0 && control < CONTROL_MASKS ? GetControlMaskTable()[control] : 0u; }

// The world's quick-cast pools as the vehicles ask them; without the
// manager nothing is counted or gathered.
s32 QuickCastCount(const VxVec* at, f32 radius, u32 poolMask, s32 kind) {
    QuickCastManager* q = g_quickCastManager;
    if (!q || !at) return 0;
    const u32 n = q->Query(VuVec::FromVxVec(*at), radius, poolMask, nullptr);
    s32 found = 0;
    for (u32 i = 0; i < n; ++i) found += kind < 0 || q->hits[i].entry->kind == (u32)kind;
    return found;
}
void QuickCastSetRange(f32 rangeSquared) {
    if (g_quickCastManager) g_quickCastManager->rangeSquared = rangeSquared;
}
void QuickCastResetRange() {
    if (g_quickCastManager) g_quickCastManager->ResetRange();
}
void QuickCastGatherNear(const VxVec* at, f32 radius, u32 poolMask, const RigidBody* leaveOut) {
    if (g_quickCastManager && at) g_quickCastManager->GatherNear(VuVec::FromVxVec(*at), radius, poolMask, leaveOut);
}
int QuickCastQueryCandidates(const VxVec* from, const VxVec* direction, f32 length, VehCastHit* hit) {
    QuickCastManager* q = g_quickCastManager;
    if (!q || !from || !direction || !q->QueryCandidates(VuVec::FromVxVec(*from), VuVec::FromVxVec(*direction), length))
        return 0;
    if (hit) {
        const QuickCastHit& h = q->hits[0];
        hit->point = h.point;
        hit->normal = h.normal;
        hit->distance = h.distance;
        hit->radius = h.entry->radius;
        hit->kind = h.entry->kind;
        hit->owner = static_cast<RigidBody*>(const_cast<void*>(h.entry->owner));
    }
    return 1;
}

// The placements of one global type near a point, from the level's
// physics-object manager; none without it.
s32 PlacementsNear(u16 type, const VxVec* centre, f32 radius, PhysPlacement** out, s32 most) {
    constexpr s32 kMost = 64;
    if (!g_physMan || !centre || !out || most <= 0) return 0;
    PhysPlacementRef found[kMost];
    const s32 n = PhysObjQueryPlacements(&g_physMan->areaSet, &type, 1, true, *centre, radius, found,
                                         most < kMost ? most : kMost);
    for (s32 i = 0; i < n; ++i) out[i] = found[i].placement;
    return n;
}

int PlacementRotation(const PhysPlacement* p, s8 out[4]) {
    if (!p || !out) return 0;
    for (int i = 0; i < 4; ++i) out[i] = p->rotation[i];
    return 1;
}

// A placement stands while it is spawned and its object has not left its
// placed state (a pole knocked loose stops showing its lamps).
int PlacementStanding(const PhysPlacement* p, VuMtx* out) {
    constexpr u8 kStanding = PHYS_PLACEMENT_PRESENT | PHYS_PLACEMENT_SPAWNED;
    if (!p || !out || (p->flags & kStanding) != kStanding || !g_physManData) return 0;
    if (PhysMan::IsReleased(g_physManData, p->handle)) return 0;
    const PhysObj* o = PhysMan::ObjectOf(g_physManData, p->handle);
    if (!o || !o->body) return 0;
    *out = o->body->GetTransform();
    return 1;
}

// A vehicle's explosion: of its type (its sizes the type's), or of no type
// with the sizes it gives; its one particle slot added.
void Detonate(const VehExplosion* e) {
    if (!e) return;
    ExplosionRequest r;
    r.Reset();
    if (e->type != EXPLOSION_TYPE_NONE) {
        r.SetType(e->type);
    } else {
        r.radius = e->radius;
        r.force = e->force;
        r.buildingRadiusMin = e->buildingRadiusMin;
        r.buildingRadiusMax = e->buildingRadiusMax;
        r.buildingDamageStart = e->buildingDamageStart;
        r.buildingDamageEnd = e->buildingDamageEnd;
    }
    r.position = e->position;
    r.side = e->side;
    if (e->particle != PFX_NONE) r.AddParticle(e->particle, nullptr);
    DetonateExplosion(&g_explosionRing, &r);
}

void BlastApply(const PhysBlast* blast) {
    if (blast) PhysBlastApply(blast);
}

// The vehicle manager's answers to the shell: whether anybody chases the
// player, and the clear of its response and traffic sets.
int ResponseActive() { return VehicleManagerChasingCount() > 0; }
void VehicleSetsClear() {
    if (!g_vehicleManager) return;
    g_vehicleManager->ResponseSetClear();
    g_vehicleManager->TrafficSetClear();
}

}  // namespace

void VehiclesInstallHooks() {
    ShellVehicleHooks hooks = g_shellVehicle;
    hooks.routeTrafficReset = RouteTrafficReset;
    hooks.roadNetworkSizeSet = RouteNetwork::SetWorldSize;
    hooks.routeNetworkReset = RouteNetworksReset;
    hooks.routeNetworkLoad = RouteNetworkLoad;
    hooks.setResponseSwitch = VehicleSetResponseSwitch;
    hooks.setTrafficOverride = VehicleSetTrafficOverride;
    hooks.vehiclesDDReset = VehiclesDDReset;
    hooks.controlMask = ControlMask;
    hooks.responseActive = ResponseActive;
    hooks.vehicleSetsClear = VehicleSetsClear;
    hooks.addPanic = PedestriansAddPanic;
    hooks.speedStreaks = VehicleSpeedStreaks;
    // The level-local file's object skins, as a mission object drawn by
    // skin asks for them: none for a skin the file left empty.
    hooks.objectSkinGet = [](s32 skin) -> const LodModelSet* {
        const LodModelSet* set = ObjectSkinGet(skin);
        return set && set->count ? set : nullptr;
    };
    hooks.objectSkinDraw = [](const LodModelSet* skin, const VuMtx* matrix) {
        if (!skin || !matrix) return;
        VuMtx m = *matrix;
        static_cast<const LodModelSet*>(skin)->DrawNear(&m);
    };
    hooks.pedestriansReset = PedestriansReset;
    // A placed object drawn with a skin takes the skin's materials for its
    // draw; the clear after it gives the renderer its own back.
    hooks.objectSkinApply = [](s32 skin) -> int { return ObjectSkinApply(skin) ? 1 : 0; };
    hooks.objectSkinClear = ObjectSkinRemapClear;
    ShellSetVehicleHooks(&hooks);
    FlowManagerRegister();
    VehiclesDDRegister();
    VehiclesModuleRegister();
    // The level-local vehicle blocks, the vehicle manager they fill and the
    // debug radar's layout module.
    VehConfigRegisterReaders();
    VehicleManagerRegister();
    DebugRadarRegister();
    // The crowd: the seat lists, the Pedestrians module (which also takes
    // the stopped vehicles' occupants) and the roadblocks.
    PedSpawnListsBuild();
    PedestriansRegister();
    RoadBlocksRegister();
    VehWorldLinks links = g_vehWorld;
    links.quickCastCount = QuickCastCount;
    links.placementsNear = PlacementsNear;
    links.placementRotation = PlacementRotation;
    links.placementStanding = PlacementStanding;
    VehWorldSetLinks(&links);
    VehWorldOps ops = g_vehWorldOps;
    ops.detonate = Detonate;
    ops.blastApply = BlastApply;
    ops.clampBodySpeed = PhysClampBodySpeed;
    ops.quickCastSetRange = QuickCastSetRange;
    ops.quickCastResetRange = QuickCastResetRange;
    ops.quickCastGatherNear = QuickCastGatherNear;
    ops.quickCastQueryCandidates = QuickCastQueryCandidates;
    VehWorldSetOps(&ops);
    // The ground vehicles' AI frame ends with the manager's avoidance and
    // obstacle probe.
    g_groundDriveLateralOffset = GroundDriveApplyLateralOffset;
    g_groundDriveObstacleProbe = GroundDriveObstacleProbe;
}
