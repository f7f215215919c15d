// missiondragnet: the dragnet vehicle. Its drive target is the spline's
// point at the distance driven, raised by the height offset; the distance
// only moves on while the vehicle is within 50.0 of that target, so the
// target waits for it. The load hangs on a swing vector that falls under
// gravity, trails the vehicle's acceleration and damps its speed; every
// frame it sets off a blast and a building-damage pass at the load (never
// hitting the vehicle's own kind).
#include "game/missions/events/missiondragnet.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/base/vehconfig.h"
#include "game/vehicles/base/vehmath.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/records/explosiondefs.h"
#include "game/world/records/lodmodelset.h"
#include "game/world/records/physblast.h"
#include "game/world/records/physobj.h"
#include "game/world/state/explosions.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "gameapi/rigosdk/geometries/geom.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vxmath/vxscalar.h"

// Drives a vehicle along a named spline, works out where its hanging load swings, and strikes
// whatever is near that load. ApplyArgs needs the parsed arguments, since it binds the path by
// name and creates the vehicle on it; without both, Update does only the base work. Each frame
// Update turns the distance driven into progress and a target, advances the distance, drives, then
// calls SwingLoad before Smash. That order matters because SwingLoad writes the load point which
// Smash strikes at and Draw later reads.
MISSION_MODULE_CLASS(MissionDragnetVehicle, MISSION_DRAGNET_TYPE);

namespace {

constexpr u32 kSpline = 0x3ca47186, kSlow = 0xf80f360d, kFast = 0xe5c7cb5b, kBonus = 0x666f87c;
constexpr u32 kNear = 0x6b41af7a, kFar = 0x6b41ad0c, kHeight = 0x41376efb, kDriveType = 0x764b4932;
constexpr u32 kLink = 0x48f49417, kFinish = 0x1f5c1028;
constexpr u32 kKeyLocationType = 0x035aadc1;

constexpr f32 kTargetReach = 50.0f;
// In miles per hour, like the slow and fast speeds: Update multiplies by MPH_TO_METRES before
// adding to the distance.
constexpr f32 kSlowest = 50.0f;
constexpr f32 kSeekRate = 0.1f, kSeekStep = 20.0f;
constexpr f32 kSwingMost = 10.0f, kPullScale = -0.05f, kGravity = -19.6f, kDrag = -0.005f;
// The blast mask is the low 16 bits without 0x80, the kind ApplyArgs gives the vehicle's object.
// Change the two together, or the vehicle is struck by its own blasts.
constexpr u32 kVehicleHitMask = 0x80, kBlastMask = 0xFF7F;
constexpr int kGroupDriving = 7, kGroupSmashing = 4;
constexpr u32 kCableColour = 0xFF0080FFu;
constexpr f32 kCableDrop = 1.5f;


// Height is left out, so neither the height offset nor a climb counts towards the target's reach
// or the player's distance.
f32 FlatDistance(const VuVec& a, const VuVec& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return VxSqrt(dx * dx + dz * dz);
}

// The collision group lives on the body's geom (7 while it drives, 4 as
// its load smashes); the geom also loses its world-contacts mark.
void SetGeomGroup(DDVehicle* v, int group) {
    RigidBody* body = v ? v->GetBody() : nullptr;
    Geom* g = body ? body->geom : nullptr;
    if (!g) return;
    g->SetGroup(group);
    g->flags &= (u8)~GEOM_WORLD_CONTACTS;
}

// A missing vehicle or position gives the origin, which callers can't tell from a real place; they
// test the vehicle first.
VuVec PositionOf(const DDVehicle* v) {
    const f32* p = v ? v->GetPosition() : nullptr;
    return p ? VuVec(p[0], p[1], p[2]) : VuVec(0.0f, 0.0f, 0.0f);
}

VuVec CrossOf(const VuVec& a, const VuVec& b) {
    VuVec c;
    c.Cross(a, b);
    return c;
}

// A zero vector stays zero instead of being divided by its length, so with no swing the load sits
// at the vehicle's own position.
VuVec Normalised(const VuVec& v) {
    const f32 l = v.Length();
    return l > 0.0f ? v.Scale(1.0f / l) : VuVec(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Takes only text that opens with the name mark; the value starts a fixed NAME_LITERAL_SIZE
// further on.
bool MissionDragnetVehicle::ClassCommand(const char* text, u32 hash) {
    if (!text || text[0] != NAME_LITERAL_MARK) return false;
    const char* value = text + NAME_LITERAL_SIZE;
    switch (hash) {
    case kSpline: ArgCopyString(value, splineName, sizeof splineName); break;
    case kSlow: slowSpeed = ArgFloat(value); break;
    case kFast: fastSpeed = ArgFloat(value); break;
    case kBonus: progressBonus = ArgFloat(value); break;
    case kNear: nearDistance = ArgFloat(value); break;
    case kFar: farDistance = ArgFloat(value); break;
    case kHeight: heightOffset = ArgFloat(value); break;
    case kDriveType: {
        char name[64];
        ArgCopyString(value, name, sizeof name);
        const u32 t = DDriveTypeFromName(name);
        // A name that matches no drive type falls back to type 0, so creation still gets a usable
        // index.
        driveType = t == DDRIVETYPE_INVALID ? 0 : (s32)t;
        break;
    }
    // Looked up once, as the argument is parsed. The pointer is then held across frames, which is
    // why CarryKeyLocation tests it before use.
    case kLink: linkedModule = ModuleManager::FindModule(HashFromAtLiteral(value), owner); break;
    default: break;
    }
    return false;  // the base handling sees every command too
}

void MissionDragnetVehicle::ParseArg(const char* text) {
    ClassCommand(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

void MissionDragnetVehicle::ApplyArgs() {
    speed = slowSpeed;
    if (!pathBlock) pathBlock = ModuleManager::AllocBlock(this);
    path = SplinePath{};
    // The first try builds the path in this module's block; if that fails, a second try goes
    // without one. The IsBound test below covers both failing.
    if (!path.InitByName(splineName, 0, pathBlock, MISSION_MODULE_BLOCK_SIZE)) path.InitByName(splineName, 0, nullptr, 0);
    if (!path.IsBound() || !g_vehiclesDD) return;
    VuMtx frame;
    path.MatrixAt(0.0f, &frame);
    // Element 13 is the height of the matrix's position. The same offset is added to the target in
    // Update, so the vehicle starts level with its path.
    frame.m[13] += heightOffset;
    vehicleIndex = g_vehiclesDD->CreateVehicle((u32)driveType, &frame, false);
    vehicle = vehicleIndex >= 0 ? g_vehiclesDD->GetVehicle((u32)vehicleIndex) : nullptr;
    if (!vehicle) return;
    vehicle->SetActive(true, false);
    vehicle->SetSpeedScale(5.0f);
    if (PhysObj* o = vehicle->GetPhysObj()) {
        o->scalars.SetInvulnerable(1);
        o->kind = kVehicleHitMask;
    }
    SetGeomGroup(vehicle, kGroupDriving);
    vehicle->SetQuickCastFlag(true);
    // Seeds the position SwingLoad measures from, so the first frame's velocity isn't a jump from
    // some older point.
    prevPosition = vehiclePosition = PositionOf(vehicle);
}

// Clearing both pointer and index makes a second call skip the vehicle, and leaves Update and Draw
// with nothing to drive or draw.
void MissionDragnetVehicle::Release() {
    if (g_vehiclesDD && vehicleIndex >= 0) g_vehiclesDD->SetUntargetable((u32)vehicleIndex);
    vehicle = nullptr;
    vehicleIndex = -1;
    MissionModule::Release();
}

f32 MissionDragnetVehicle::GetValue(const u32* words) {
    // Tests the raw distance, since progress is clamped to 1. The end must be passed: exactly at
    // the full length still answers 0.
    if (words && words[0] == kFinish)
        return path.totalLength > 0.0f && distance / path.totalLength > 1.0f ? 1.0f : 0.0f;
    return BaseGetValue(words);
}

// The nearer the player, the faster the vehicle. With slow 40, fast 80, bonus 20, near 50 and far
// 150, at half progress the range is 50 to 90: a player 100 away gives t = 0.5 and a speed of 70.
// Equal near and far distances give t = 0, the fast end.
f32 MissionDragnetVehicle::WantedSpeed(f32 playerDistance) const {
    const f32 bonus = progressBonus * progress;
    f32 t = farDistance != nearDistance ? (playerDistance - nearDistance) / (farDistance - nearDistance) : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    const f32 wanted = LerpClamped(slowSpeed + bonus, fastSpeed + bonus, 1.0f - t);
    return wanted <= kSlowest ? kSlowest : wanted;
}

void MissionDragnetVehicle::SwingLoad(const VuVec& position, f32 dt) {
    prevPosition = vehiclePosition;
    vehiclePosition = position;
    prevVelocity = velocity;
    velocity = dt > 0.0f ? vehiclePosition.Sub(prevPosition).Scale(1.0f / dt) : VuVec(0.0f, 0.0f, 0.0f);
    // The change in velocity since the last frame, reversed: gaining 10 forwards pulls the load
    // 0.5 backwards.
    VuVec pull = velocity.Sub(prevVelocity).Scale(kPullScale);
    VecClampLength(&pull, kSwingMost);
    VuVec c = swing.Add(pull.Scale(dt)).Add(VuVec(0.0f, kGravity * dt, 0.0f)).Add(velocity.Scale(kDrag));
    // The cap stops gravity piling up frame after frame; a very long swing vector would hardly
    // turn under later pulls.
    VecClampLength(&c, kSwingMost);
    swing = VuVecLerpClamped(swing, c, 0.5f);
    // Only the swing's direction counts here: its length sets how readily it turns, while the load
    // stays a cable's length away.
    loadPoint = vehiclePosition.Add(Normalised(swing).Scale(DRAGNET_CABLE));
}

void MissionDragnetVehicle::Smash() {
    PhysBlast blast;
    blast.Init();
    blast.position = loadPoint;
    blast.force = 150000.0f;
    blast.radius = DRAGNET_CABLE;
    blast.damageScale = 1.0f;
    blast.impulseScale = 1.0f;
    blast.impactType = 2;
    blast.offset = nullptr;
    blast.damageMask = blast.impulseMask = kBlastMask;
    blast.Apply();
    ExplosionRequest r;
    r.Reset();
    r.position = loadPoint;
    r.buildingRadiusMin = 0.0f;
    r.buildingRadiusMax = DRAGNET_CABLE;
    r.buildingDamageStart = 0.2f;
    r.buildingDamageEnd = 0.0f;
    r.sourceKind = 1;
    r.serial = ExplosionNextSerial();
    ExplosionDamageBuildings(&r);
}

void MissionDragnetVehicle::CarryKeyLocation() {
    if (linkedModule && !linkedModule->Live()) linkedModule = nullptr;
    // The type test guards the cast below; a link to another kind of module is left untouched.
    if (!linkedModule || linkedModule->typeHash != kKeyLocationType || !vehicle) return;
    MissionKeyLocation* k = static_cast<MissionKeyLocation*>(linkedModule);
    k->keyPoint = PositionOf(vehicle);
    k->mode = KEY_LOCATION_POINT_FOLLOWED;
    k->keyActor = nullptr;
}

void MissionDragnetVehicle::Update() {
    if (!vehicle || !path.IsBound()) {
        BaseUpdate();
        return;
    }
    const f32 dt = GameFrameTime;
    CarryKeyLocation();
    const VuVec at = PositionOf(vehicle);
    MissionRadarAdd(&distance, VxVec{at.x, at.y, at.z}, 29, 0, 0xFFFFFFFFu, 1.0f);
    MissionHudIndicator(VxVec{at.x, at.y, at.z});
    progress = path.totalLength > 0.0f ? distance / path.totalLength : 1.0f;
    progress = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
    // Starts at the vehicle's own position, so if no player position is written the distance comes
    // out as 0.
    VxVec player{at.x, at.y, at.z};
    MissionCreaturePosition(g_gameState.player, &player);
    const f32 dPlayer = FlatDistance(at, VuVec(player.x, player.y, player.z));
    VuVec target;
    path.PositionAt(distance, &target);
    target.y += heightOffset;
    // Beyond reach both speed and distance hold still, yet DriveTo below still runs, so the
    // vehicle can catch up. At 60 mph a frame of 1/30 s adds about 0.9 metres.
    if (FlatDistance(at, target) < kTargetReach) {
        speed = SeekClamped(speed, WantedSpeed(dPlayer), kSeekRate, dt * kSeekStep);
        distance += speed * MPH_TO_METRES * dt;
    }
    vehicle->DriveTo(&target, speed, 14, fastSpeed);
    // The position is read again because the earlier one predates DriveTo.
    SwingLoad(PositionOf(vehicle), dt);
    SetGeomGroup(vehicle, kGroupSmashing);
    Smash();
    // Repeated so that the key point ends the frame at the position after the drive.
    CarryKeyLocation();
    BaseUpdate();
}

void MissionDragnetVehicle::Draw() {
    if (!vehicle || (flags & MODULE_HIDDEN)) return;
    VuVec a = PositionOf(vehicle);
    a.y -= kCableDrop;
    VxWorldVertex ends[2] = {};
    ends[0].x = loadPoint.x, ends[0].y = loadPoint.y, ends[0].z = loadPoint.z;
    ends[1].x = a.x, ends[1].y = a.y, ends[1].z = a.z;
    ends[0].colour = ends[1].colour = kCableColour;
    VxRndrLine3D(&ends[0], &ends[1], nullptr, nullptr);
    // The load's frame: up along the cable, turned to the vehicle's heading.
    const VuVec d = a.Sub(loadPoint);
    const VuMtx* vm = vehicle->GetMatrix();
    const VuVec f = vm ? VuVec(vm->m[8], vm->m[9], vm->m[10]) : VuVec(0.0f, 0.0f, 1.0f);
    const VuVec x = Normalised(CrossOf(f, d));
    VuVec y = Normalised(d);
    // Built from the cable direction first, so the load tilts with the cable and the heading only
    // turns it about that line. For a load straight below a vehicle heading (0, 0, 1), y is (0, 1,
    // 0) and z comes out as (0, 0, -1).
    const VuVec z = CrossOf(x, y);
    y = CrossOf(z, x);
    VuMtx m = VxMtxIdentity;
    const VuVec rows[4] = {x, y, z, loadPoint};
    for (int r = 0; r < 4; ++r) {
        m.m[r * 4] = rows[r].x;
        m.m[r * 4 + 1] = rows[r].y;
        m.m[r * 4 + 2] = rows[r].z;
        m.m[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
    // Without a skin only the cable is drawn.
    if (const LodModelSet* skin = ObjectSkinGet(ObjectSkinKindOf("Wx_Dragnet"))) skin->Draw(&m, 1.0f);
}
