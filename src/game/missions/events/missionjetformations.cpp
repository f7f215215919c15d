// missionjetformations: the jet formations.
//
// A formation point moves along its spline at the formation's speed; each
// aircraft chases its slot of a V around it (slot 0 the leader, the others
// 25 to each side and 20 back per rank), faster than the formation so that
// it catches up. After its attack delay, and while it is in view and at
// least 100 from the player, one aircraft of a formation at a time flies an
// attack run across the player and blends back into its slot over the last
// three seconds. Times in ticks are 1/256 s.
//
// The paths share the module's one block as their length tables, each
// taking the part after the tables already bound; a path that does not fit
// stays unbound. A formation holds five aircraft: a larger Total is cut.
#include "game/missions/events/missionjetformations.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/states/creaturestate.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/events/missionhurledobjects.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/levelstate.h"
#include "game/shell/namehash.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponscreate.h"
#include "game/vehicles/base/ddrivetype.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/managers/projectileman.h"
#include "game/world/records/physobj.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxvec.h"

// Builds groups of aircraft from mission arguments and flies them until none is left. Argument
// keys gather in one pending record, and a commit copies it into a free formation and creates the
// vehicles. Each Update moves a formation's point on, lets its aircraft follow, attack and fire,
// then recounts who still flies; losses are reported from that recount before an empty formation
// is cleared. Aircraft in a formation share its attacker count, and a wrecked one may throw an
// object through the linked hurled objects module. Links to other modules are checked again at
// each use.
MISSION_MODULE_CLASS(MissionJetFormations, 0x274adce3);

// One record for the whole program, not one per module: a formation's keys have to arrive together
// and before its commit, which resets the record.
PendingFormation g_pendingFormation;

namespace {

constexpr u32 kKeyStart = 0xe93e0ae2;
constexpr u32 kKeyDrive = 0x764b4932;
constexpr u32 kKeyAltitude = 0xb40d9b4f;
constexpr u32 kKeyAltitude2 = 0x41376efb;
constexpr u32 kKeySpeed = 0xf7f92953;
constexpr u32 kKeyFireInterval = 0xbf1e22e6;
constexpr u32 kKeyDelayBase = 0xbae5551a;
constexpr u32 kKeyDelayRandom = 0x138b90e2;
constexpr u32 kKeyHoming = 0x0ce22d99;
constexpr u32 kKeyCommit = 0xd2f86d4a;
constexpr u32 kKeyDropPath = 0xd2e6e8ba;
constexpr u32 kKeyReport = 0x48f49417;
constexpr u32 kKeyHurled = 0x5586da59;
constexpr u32 kKeyNearBlips = 0xcc94be34;
constexpr u32 kQueryFinish = 0x1f5c1028;
constexpr u32 kQueryDone = 0x8ddfc715;
constexpr u32 kHurledType = 0xbd55a008;
constexpr s32 kBlackBoxSkin = 71;
constexpr f32 kMphToUnits = 0.44694445f;
// In seconds: an attack run lasts up to 100, a shot sets the remaining time to 5, and the last 3
// blend back into the slot.
constexpr s16 kAttackTicks = 25600;
constexpr s16 kAfterShotTicks = 1280;
constexpr s16 kBlendTicks = 768;
constexpr f32 kHomingTargetWord = 1000.0f;

// x, y and z are an offset in the path's frame, while back is taken off the distance along the
// path, so rear aircraft follow the curve instead of cutting across it. Slot 3 sits 50 to one side
// at the frame 40 behind the leader.
struct SlotOffset {
    f32 x, y, z, back;
};
constexpr SlotOffset kSlots[9] = {{0, 0, 0, 0},     {-25, 0, 0, 20}, {25, 0, 0, 20},
                                  {-50, 0, 0, 40},  {50, 0, 0, 40},  {-75, 0, 0, 60},
                                  {75, 0, 0, 60},   {-100, 0, 0, 80}, {100, 0, 0, 80}};

struct Words {
    u32 spline = NameHash("SPLINE");
    u32 total = NameHash("Total");
    u32 energy = NameHash("ENERGY");
};
const Words& W() {
    static const Words w;
    return w;
}

f32 ReadNumber(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

s16 LowerTicks(s16 t) { return (s16)(t - FrameTime256); }

VuVec VehiclePosition(const DDVehicle* v) {
    const f32* p = v->GetPosition();
    return p ? VuVec(p[0], p[1], p[2]) : VuVec(0.0f, 0.0f, 0.0f);
}

// Null counts as not flying, so callers may pass an aircraft whose vehicle was never created.
bool Flying(const DDVehicle* v) { return v && v->IsActive() && !v->IsWrecked() && !v->HasWreckFlag(); }

// The point starts at the origin, so callers for whom a missing player matters test
// g_gameState.player themselves.
VuVec PlayerPoint() {
    VxVec p{0.0f, 0.0f, 0.0f};
    EventPlayerPosition(&p);
    return VuVec(p.x, p.y, p.z);
}

// The slot offset carried by the path's frame at a distance, raised.
VuVec FramePoint(const SplinePath* path, f32 distance, const SlotOffset& o, f32 raise, VuMtx* frame = nullptr) {
    VuMtx f = VxMtxIdentity;
    if (path && path->IsBound()) path->MatrixAt(distance - o.back, &f);
    const VxVec local{o.x, o.y, o.z};
    VxVec out;
    VxVecMtxTransform(&out, &local, &f);
    if (frame) *frame = f;
    return VuVec(out.x, out.y + raise, out.z);
}

}  // namespace

// --- one aircraft ---------------------------------------------------------

VuVec FormationJet::SlotPoint() const {
    // For slot 1 with the formation at distance 100, this is the path's frame at 80, 25 to the
    // side and raised by the aircraft's own height offset.
    return FramePoint(formation->path, formation->distance, kSlots[slot], heightOffset);
}

void FormationJet::FollowFormation() {
    const VuVec p = SlotPoint();
    // The 50 extra lets the others close a gap to their slots; the leader keeps the formation's
    // own speed.
    const f32 wanted = formation->speed + (slot != 0 ? 50.0f : 0.0f);
    speed = SeekClamped(speed, wanted, 0.05f, 1.0f);
    vehicle->DriveTo(&p, speed, 1, speed);
    heightOffset = SeekClamped(heightOffset, formation->altitude, 0.1f, GameFrameTime * 5.0f);
}

// Starts a run when this aircraft's delay has run out, no other in the formation is attacking, it
// is in view and it is far enough from the player.
void FormationJet::TryStartAttack() {
    if (attackDelay > 0 || formation->attackers != 0) return;
    const VuVec at = VehiclePosition(vehicle);
    const VxVec centre{at.x, at.y, at.z};
    if (!g_gameState.SphereInView(&centre, 10.0f, 0.0f, 10000.0f)) return;
    const VuVec p = PlayerPoint();
    const VxVec a{at.x, at.y, at.z}, b{p.x, p.y, p.z};
    // Squared distance: 10000 is 100 units.
    if (EventDistSq(a, b) < 10000.0f) return;
    // Sets the wait before the next run, not this one; it counts down only while the aircraft is
    // back in formation. A base of 10 and a random part of 4 with a draw of 0.5 give 12 s, or 3072
    // ticks. The result has to fit an s16, which ends just short of 128 s.
    attackDelay = (s16)CutToInt(((f32)formation->attackDelayBase + VxRandFloat() * formation->attackDelayRandom) * 256.0f);
    state = 1;
    // The run is laid out from where the slot was on the path at this moment, kept as a whole
    // number of units.
    attackStart = (s16)CutToInt(formation->distance - kSlots[slot].back);
    attackTimer = kAttackTicks;
    fireCooldown = 0;
    // Counted at once, because the other aircraft of the formation update later in the same loop
    // and test it before the recount.
    ++formation->attackers;
}

void FormationJet::AttackRun() {
    const VuVec p = PlayerPoint();
    VuVec s(0.0f, 0.0f, 0.0f);
    if (formation->path && formation->path->IsBound()) formation->path->PositionAt((f32)attackStart, &s);
    Creature* player = g_gameState.player;
    // Speed settles towards 75 unless the player is in a vehicle form; then the aircraft keeps the
    // speed it has.
    if (!player || !CreatureGetVehicleForm(player)) speed = SeekClamped(speed, 75.0f, 0.05f, 1.0f);
    // The start point mirrored through the player, so the flight line passes over them: start x
    // 100 and player x 30 aim at -40.
    VuVec t(2.0f * p.x - s.x, p.y + heightOffset, 2.0f * p.z - s.z);
    heightOffset = SeekClamped(heightOffset, 25.0f, 0.1f, GameFrameTime * 5.0f);
    if (attackTimer < kBlendTicks) {
        // Weight of the attack target against the slot: 768 ticks left gives 1, 384 gives 0.5,
        // halfway between the two. SlotPoint is taken afresh, so the aircraft returns to where its
        // slot is now.
        f32 k = (f32)attackTimer / (f32)kBlendTicks;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        t = VuVecLerpClamped(SlotPoint(), t, k);
    }
    vehicle->DriveTo(&t, speed, 1, speed);
    if (attackTimer > 0) {
        attackTimer = LowerTicks(attackTimer);
        if (attackTimer < 0) state = 0;
    }
}

// Tests whether a point lies in front of the aircraft, seen from above. Both axes are flattened,
// so height plays no part. The sideways share must stay under 0.707 of the distance ahead, about
// 35 degrees: 100 ahead and 60 aside passes, 80 aside does not.
bool FormationJet::InFiringCone(const VuVec& p) const {
    const VuMtx* m = vehicle->GetMatrix();
    if (!m) return false;
    const VuVec at = VehiclePosition(vehicle);
    const VxVec d{p.x - at.x, p.y - at.y, p.z - at.z};
    VxVec f{m->m[8], 0.0f, m->m[10]}, s{m->m[0], 0.0f, m->m[2]};
    VxVecNormalise(&f, &f);
    VxVecNormalise(&s, &s);
    const f32 along = VxVecDot(&d, &f);
    // Rejects points behind or nearly alongside, and keeps the division below away from zero.
    if (along < 10.0f || along > 5000.0f) return false;
    return VxFAbs(VxVecDot(&d, &s) / along) < 0.707f;
}

namespace {

// A homing shot follows the player's body.
void HomeOnPlayer(Projectile* shot) {
    Creature* player = g_gameState.player;
    ProjectileTarget t;
    if (ProjectileCreatureTarget(player ? CreatureGetPhysObj(player) : nullptr, kHomingTargetWord, &t))
        shot->SetTarget(&t);
}

}  // namespace

void FormationJet::Fire(const VuVec& p) {
    const f32 r1 = VxRandFloat(), r2 = VxRandFloat();
    // Scatters the aim by up to 10 units either way on X and Z, so shots do not all go exactly at
    // the player.
    const VuVec aim(p.x + (r2 - 0.5f) * 20.0f, p.y, p.z + (r1 - 0.5f) * 20.0f);
    if (weaponSet) {
        weaponSet->AimAt(0, aim);
        StateTakeFiredProjectile();  // only this shot's projectile is given the player
        const bool fired = weaponSet->Fire(0) != 0;
        Projectile* shot = fired ? StateTakeFiredProjectile() : nullptr;
        if (shot && (formation->homing & 1)) HomeOnPlayer(shot);
    }
    // The wait starts even if there was no weapon to fire.
    fireCooldown = (s16)CutToInt(formation->fireInterval * 256.0f);
    // On an attack run the wait is halved and held to half a second: an interval of 2 s goes 512,
    // 256, 128 ticks, while 0.6 s goes 153, 76.
    if (state == 1) {
        fireCooldown /= 2;
        if (fireCooldown > 128) fireCooldown = 128;
    }
}

void FormationJet::TryFire() {
    if (fireCooldown > 0) return;
    const VuVec p = PlayerPoint();
    // The player test is needed because PlayerPoint still gives a point when there is none.
    if (!g_gameState.player || !InFiringCone(p)) return;
    Fire(p);
    // Each shot on a run sets the time left to 5 s: 2 more of attack, then the 3 s blend. In
    // formation the value has no effect, as a new run sets its own.
    attackTimer = kAfterShotTicks;
}

// Needs both a live hurled objects module and a bound drop path. These are tested first because
// TakeDropPoint uses up a point, and the type test makes the cast to the hurled module valid.
void FormationJet::DropBlackBox() {
    MissionJetFormations* m = formation->owner;
    MissionModule* hurled = m ? m->Linked(m->hurledModule, m->hurledName) : nullptr;
    if (!hurled || hurled->typeHash != kHurledType || !m->dropPath || !m->dropPath->IsBound()) return;
    const VuVec at = VehiclePosition(vehicle);
    const f32 r1 = VxRandFloat(), r2 = VxRandFloat();
    // The search starts from the wreck's position shifted by 0 to 50 units on X and Z, which can
    // change which point counts as nearest.
    const VuVec landing = m->TakeDropPoint(VuVec(at.x + r1 * 50.0f, at.y, at.z + r2 * 50.0f));
    const VuMtx* mtx = vehicle->GetMatrix();
    static_cast<MissionHurledObjects*>(hurled)->Launch(mtx ? *mtx : VxMtxIdentity, landing, kBlackBoxSkin);
}

void FormationJet::Update() {
    if (!vehicle) return;
    // Comes before the Flying test, which turns a wreck away. The flag is set even if nothing
    // could be thrown, so an aircraft gets one attempt.
    if ((vehicle->HasWreckFlag() || vehicle->IsWrecked()) && !(jetFlags & JET_BLACK_BOX_THROWN)) {
        DropBlackBox();
        jetFlags |= JET_BLACK_BOX_THROWN;
    }
    if (!Flying(vehicle)) return;
    if (state == 0) {
        if (attackDelay > 0) attackDelay = LowerTicks(attackDelay);
        FollowFormation();
        // A run started here leaves the cooldown at zero, so TryFire may shoot in the same update.
        TryStartAttack();
        TryFire();
    } else {
        AttackRun();
        TryFire();
    }
    if (fireCooldown >= 1) fireCooldown = LowerTicks(fireCooldown);
}

// --- one formation --------------------------------------------------------

void JetFormation::Fill(const PendingFormation& p, u8 nearBlipsOn) {
    // Total is held to 0 up to the formation's size: 7 becomes 5 and -1 becomes 0. A formation of
    // 0 is skipped by Update and Draw and stays free for the next commit.
    const s32 n = p.jetCount < FORMATION_JETS ? p.jetCount : FORMATION_JETS;
    jetCount = alive = previousAlive = (u8)(n > 0 ? n : 0);
    attackers = 0;
    path = p.path;
    distance = p.startDistance;
    altitude = p.altitude;
    speed = p.speed;
    fireInterval = p.fireInterval;
    energy = p.energy;
    attackDelayBase = (u8)p.attackDelayBase;
    attackDelayRandom = (u8)p.attackDelayRandom;
    homing = p.homing;
    for (s32 k = 0; k < jetCount; ++k) {
        FormationJet& j = jets[k];
        VuMtx frame;
        const VuVec start = FramePoint(path, distance, kSlots[k], altitude, &frame);
        frame.SetTrans(start);
        // Clears what an earlier aircraft in this place left behind, so it has to come before the
        // fields set below.
        j = FormationJet{};
        j.slot = (u8)k;
        if (nearBlipsOn & 1) j.jetFlags |= JET_NEAR_BLIP;
        if (g_vehiclesDD) {
            const s32 index = g_vehiclesDD->CreateVehicle((u32)p.driveType, &frame, false);
            // A failed creation leaves the vehicle null; the aircraft then does nothing in its
            // Update and is not counted as flying.
            if (index >= 0) {
                j.vehicleIndex = (u16)index;
                j.vehicle = g_vehiclesDD->GetVehicle((u32)index);
            }
        }
        if (j.vehicle) {
            j.vehicle->SetActive(true, false);
            j.vehicle->SetSpeedScale(2.0f);
            if (PhysObj* o = j.vehicle->GetPhysObj()) {
                o->SetEnergy(energy);
                o->maxEnergy = (s16)CutToInt(energy);
            }
        }
        // The aircraft reads its path, speed and attacker count through this pointer, so the
        // formation must stay at the same address.
        j.formation = this;
        j.speed = speed;
        j.heightOffset = altitude;
        const bool stealth = p.driveType == DDRIVETYPE_STEALTHJET || p.driveType == DDRIVETYPE_STEALTH_B2;
        if (j.vehicle)
            j.weaponSet = VehicleWeaponSetAllocFor(&g_vehicleWeapons, j.vehicle, stealth ? "WEAPON_STEALTH" : "WEAPON_F22b");
    }
}

void JetFormation::Update() {
    // The point moves before the aircraft update, so they chase this frame's position. A speed of
    // 100 is about 44.7 units a second.
    distance += speed * kMphToUnits * GameFrameTime;
    u8 flying = 0, attacking = 0;
    for (s32 k = 0; k < jetCount; ++k) jets[k].Update();
    // Recounted after the whole group has moved. Rebuilding the attacker count from scratch also
    // frees the attack for another aircraft when the attacker is shot down.
    for (s32 k = 0; k < jetCount; ++k)
        if (Flying(jets[k].vehicle)) {
            ++flying;
            attacking += jets[k].state == 1 ? 1 : 0;
        }
    // The old count is kept so that ReportLosses can take the difference.
    previousAlive = alive;
    alive = flying;
    attackers = attacking;
}

// The vehicles are not destroyed here, only marked untargetable; that has to happen before the
// reset wipes their indices. An index of 0xFFFF means no vehicle was created.
void JetFormation::Clear() {
    for (s32 k = 0; k < jetCount; ++k)
        if (g_vehiclesDD && jets[k].vehicleIndex != 0xFFFF) g_vehiclesDD->SetUntargetable(jets[k].vehicleIndex);
    *this = JetFormation{};
}

// --- the module -----------------------------------------------------------

MissionModule* MissionJetFormations::Linked(MissionModule* m, u32 name) const {
    return m && m->Live() && m->nameHash == name && m->owner == owner ? m : nullptr;
}

// Finds a path by spline name, ignoring case, so formations on the same spline share one length
// table. With the list full, the first path is returned for a new name.
SplinePath* MissionJetFormations::GetPath(const char* name) {
    for (s32 i = 0; i < pathCount; ++i)
        if (paths[i].spline && paths[i].spline->name.Get() && VxStrICmp(paths[i].spline->name.Get(), name) == 0)
            return &paths[i];
    if (pathCount >= JET_PATHS) return &paths[0];
    // Taken from the module manager when the first path is needed, then shared by the later ones.
    if (!pathBlock) pathBlock = static_cast<u8*>(ModuleManager::AllocBlock(this));
    SplinePath* p = &paths[pathCount++];
    *p = SplinePath{};
    // The used part grows only when the path was bound. A spline of 10 points takes 11 entries,
    // and the next table starts right after them. An unbound path still holds its place in the
    // list, and FramePoint then works from an identity frame.
    if (pathBlock && pathBlockUsed < MISSION_MODULE_BLOCK_SIZE &&
        p->InitByName(name, 0, pathBlock + pathBlockUsed, MISSION_MODULE_BLOCK_SIZE - pathBlockUsed))
        pathBlockUsed += ((u32)p->spline->pointCount + 1) * (u32)sizeof(SplineLengthEntry);
    return p;
}

void MissionJetFormations::Commit() {
    PendingFormation& pending = g_pendingFormation;
    pending.path = GetPath(pending.pathName);
    for (JetFormation& f : formations) {
        // Free means never filled or with no aircraft left. If none is free the formation is not
        // created, and ClassCommand resets the pending record all the same.
        if (f.jetCount != 0 && f.alive != 0) continue;
        f.Fill(pending, nearBlips);
        f.owner = this;
        return;
    }
}

// Picks the nearest drop point not yet handed out and marks it, so successive wrecks land in
// different places. Once all are used it falls back to point 0, and without any point to the
// origin.
VuVec MissionJetFormations::TakeDropPoint(const VuVec& q) {
    const SpecialEntry* s = dropPath ? dropPath->spline : nullptr;
    const s32 n = EventPointCount(s) < JET_DROP_POINTS ? EventPointCount(s) : JET_DROP_POINTS;
    s32 best = -1;
    f32 bestSq = 0.0f;
    const VxVec from{q.x, q.y, q.z};
    for (s32 i = 0; i < n; ++i) {
        // One bit per point, 32 to a word: point 37 is bit 5 of word 1.
        if (usedDropPoints[i / 32] & (1u << (i % 32))) continue;
        const f32 d = EventDistSq(*EventPoint(s, i), from);
        if (best < 0 || d < bestSq) best = i, bestSq = d;
    }
    if (best < 0) best = 0;
    else usedDropPoints[best / 32] |= 1u << (best % 32);
    const VxVec* p = EventPoint(s, best);
    return p ? VuVec(p->x, p->y, p->z) : VuVec(0.0f, 0.0f, 0.0f);
}

// Has to run after each formation update, since that shifts the counts. A drop from 5 to 3 counts
// two items. With a live hurled objects module linked, nothing is counted here.
void MissionJetFormations::ReportLosses(const JetFormation& f) {
    const s32 lost = (s32)f.previousAlive - (s32)f.alive;
    MissionModule* report = Linked(reportModule, reportName);
    if (Linked(hurledModule, hurledName) || !report || lost <= 0 || !g_missionModuleHooks.itemCounterCountOne) return;
    for (s32 i = 0; i < lost; ++i) g_missionModuleHooks.itemCounterCountOne(report);
}

void MissionJetFormations::Update() {
    for (JetFormation& f : formations) {
        if (f.jetCount == 0 || f.alive == 0) continue;
        f.Update();
        ReportLosses(f);
        // Last, because Clear wipes the counts ReportLosses needs. The black box of the final
        // aircraft was already handled inside the formation's Update.
        if (f.alive == 0) {
            ++formationsDone;
            f.Clear();
        }
    }
    BaseUpdate();
}

void MissionJetFormations::Draw() {
    if (LevelStateIsPaused()) return;
    const VuVec player = PlayerPoint();
    const bool havePlayer = g_gameState.player != nullptr;
    for (JetFormation& f : formations) {
        if (f.jetCount == 0 || f.alive == 0) continue;
        for (s32 k = 0; k < f.jetCount; ++k) {
            FormationJet& j = f.jets[k];
            if (!Flying(j.vehicle)) continue;
            const VuVec at = VehiclePosition(j.vehicle);
            const VxVec a{at.x, at.y, at.z}, b{player.x, player.y, player.z};
            // Aircraft with this flag show on the radar only within 125 units of the player over
            // the ground, whatever their height, and not at all without a player.
            if ((j.jetFlags & JET_NEAR_BLIP) && (!havePlayer || EventGroundDistSq(a, b) > 125.0f * 125.0f)) continue;
            MissionRadarAdd(&j, a, 0, 0, 0xFF0000FF, 1.0f);
        }
    }
}

// The result of ClassCommand is not used: the base parser sees each argument, including those
// handled here.
void MissionJetFormations::ParseArg(const char* text) {
    ClassCommand(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

// The finish query is answered with 0, so this module does not end a mission by itself; progress
// is read from the done query, which gives the number of formations wiped out.
f32 MissionJetFormations::GetValue(const u32* words) {
    if (words && words[0] == kQueryFinish) return 0.0f;
    if (words && words[0] == kQueryDone) return (f32)formationsDone;
    return BaseGetValue(words);
}

// Most keys only write to the pending record and create nothing until the commit key arrives. The
// drop path, the two links and the near blip switch belong to the module itself and outlive a
// commit.
bool MissionJetFormations::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    PendingFormation& p = g_pendingFormation;
    const Words& w = W();
    char name[64];
    if (hash == w.spline) {
        ArgCopyString(value, p.pathName, sizeof p.pathName);
    } else if (hash == kKeyStart) {
        p.startDistance = ReadNumber(value);
    } else if (hash == w.total) {
        p.jetCount = CutToInt(ReadNumber(value));
    } else if (hash == kKeyDrive) {
        ArgCopyString(value, name, sizeof name);
        p.driveType = (s32)DDriveTypeFromName(name);
    } else if (hash == kKeyAltitude || hash == kKeyAltitude2) {
        p.altitude = ReadNumber(value);
    } else if (hash == kKeySpeed) {
        p.speed = ReadNumber(value);
    } else if (hash == w.energy) {
        p.energy = ReadNumber(value);
    } else if (hash == kKeyFireInterval) {
        p.fireInterval = ReadNumber(value);
    } else if (hash == kKeyDelayBase) {
        p.attackDelayBase = (u16)CutToInt(ReadNumber(value));
    } else if (hash == kKeyDelayRandom) {
        p.attackDelayRandom = (u16)CutToInt(ReadNumber(value));
    } else if (hash == kKeyHoming) {
        p.homing |= 1;
    } else if (hash == kKeyCommit) {
        // A value of zero or less leaves the pending record untouched. After a commit it returns
        // to its defaults, so a setting such as homing does not carry over to the next formation.
        if (ReadNumber(value) > 0.0f) {
            Commit();
            p = PendingFormation{};
        }
    } else if (hash == kKeyDropPath) {
        ArgCopyString(value, name, 32);
        // The drop path takes a place in the same list and a share of the same block as the flight
        // paths.
        dropPath = GetPath(name);
    } else if (hash == kKeyReport) {
        reportName = HashFromAtLiteral(value);
        reportModule = ModuleManager::FindModule(reportName, owner);
    } else if (hash == kKeyHurled) {
        // The name is kept beside the pointer so that Linked can tell whether the module is still
        // the one found here.
        hurledName = HashFromAtLiteral(value);
        hurledModule = ModuleManager::FindModule(hurledName, owner);
    } else if (hash == kKeyNearBlips) {
        // Fill copies this into the aircraft, so formations committed earlier are not changed by
        // it.
        nearBlips |= 1;
    }
    return false;
}
