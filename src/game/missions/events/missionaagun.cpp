// missionaagun: the AA guns.
//
// A gun's vehicle is made when the player comes within 400 of it (at most
// eight at once) and given up beyond 450. Against a target on foot it
// waits two intervals between shots, half an interval against a target in
// its vehicle form and a quarter against an aircraft. A pop-up gun rises
// three units out of the ground and fires only when fully up. A wrecked gun
// comes back after its respawn delay, never without one.
#include "game/missions/events/missionaagun.h"

#include <cstring>

#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/events/eventsupport.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/modulehooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/namehash.h"
#include "game/shell/placements.h"
#include "game/vehicles/actors/ddvehicle.h"
#include "game/vehicles/actors/vehicleweapon.h"
#include "game/vehicles/actors/vehicleweaponsets.h"
#include "game/vehicles/managers/vehiclesdd.h"
#include "game/world/managers/physman.h"
#include "game/world/records/effectids.h"
#include "game/world/records/physobj.h"
#include "game/world/state/physquery.h"
#include "gameapi/rigosdk/toolkit/rigoray.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"

MISSION_MODULE_CLASS(MissionAAGun, 0x2335e485);

AAGunTemplate g_aaGunTemplate;

namespace {

// Shared by every AA gun module, like the template, but Create does not clear it: a Create without
// a new Placement key uses the name given last.
char g_placementName[64];

// What a gun type turns into: the vehicle type to create and the weapon set to attach. A drive
// type of -1 makes SpawnGun return at once, so a gun of the first row never gets a vehicle.
struct GunKind {
    const char* name;
    s8 driveType;
    s8 weaponSet;
};
const GunKind kKinds[] = {{"AAGUNTYPE_INVALID", -1, -1}, {"AAGUNTYPE_ROCKETS", 43, 20}, {"AAGUNTYPE_LASER", 44, 22},
                          {"AAGUNTYPE_BULLITS", 45, 23}, {"AAGUNTYPE_MAG", 45, 21}};

constexpr u32 kKeyRotation = 0xcf1e62d6;
constexpr u32 kKeyAim = 0x9af123be;
constexpr u32 kKeyInterval = 0xb538d092;
constexpr u32 kKeyRespawn = 0x6dcff980;
constexpr u32 kKeyPopNear = 0xd68329f9;
constexpr u32 kKeyPopFar = 0xaf094e42;
constexpr u32 kKeyPopAll = 0x6c756cde;
constexpr u32 kKeyLink = 0xea934bf8;
constexpr u32 kQueryDestroyed = 0xb323697c;
constexpr u32 kQueryDestroyedB = 0xca33c7a5;
constexpr u32 kShieldType = 825;
constexpr s8 kShilka = 13;
// The 50 units between the two ranges keep a player who hovers near the edge from making and
// giving up the same gun frame after frame.
constexpr f32 kSpawnRange = 400.0f;
constexpr f32 kGiveUpRange = 450.0f;
constexpr u32 kLineCastFlags = RIGO_CAST_POINT;
constexpr f32 kLineNotBlocked = 0.0001f;

struct Words {
    u32 type = NameHash("TYPE");
    u32 vpos = NameHash("VPOS");
    u32 energy = NameHash("ENERGY");
    u32 ammo = NameHash("Ammo");
    u32 range = NameHash("Range");
    u32 breakable = NameHash("breakable");
    u32 placement = NameHash("Placement");
    u32 create = NameHash("Create");
};
// The name hashes are worked out once, on the first call, and kept for the rest of the run.
const Words& W() {
    static const Words w;
    return w;
}

void Three(const char* value, f32 out[3]) {
    const char* p = value;
    for (int i = 0; i < 3; ++i) p = ArgReadFloatList(p, &out[i]);
}

// These three clamp before the narrowing cast, so a value that does not fit sticks at the limit
// instead of wrapping: 40000 becomes 32767 here, and -5 becomes 0 in the unsigned ones.
s16 ToS16(f32 v) { return (s16)(v > 32767.0f ? 32767 : (v < -32768.0f ? -32768 : CutToInt(v))); }
u16 ToU16(f32 v) { return (u16)(v > 65535.0f ? 65535 : (v < 0.0f ? 0 : CutToInt(v))); }
u8 ToU8(f32 v) { return (u8)(v > 255.0f ? 255 : (v < 0.0f ? 0 : CutToInt(v))); }

PhysObj* ShieldObject(u16 handle) {
    return handle != AAGUN_NONE && g_physManData ? PhysMan::ObjectOf(g_physManData, handle) : nullptr;
}

void GunMatrix(const AAGunTemplate& t, VuMtx* m) {
    const VxAngVec a{(VxAngle)(t.rotX * 182.04445f), (VxAngle)(t.rotY * 182.04445f), (VxAngle)(t.rotZ * 182.04445f)};
    *m = VxMtxIdentity;
    VxMtxSetRotateXYZ(m, &a);
    m->SetTrans(VxVec{t.x * 0.1f, t.y * 0.1f, t.z * 0.1f});
}

}  // namespace

// Puts the defaults back: fire interval 512 (2.0 times 256), energy 500, no respawn, ammo 0 (no
// limit), range 100, pop range 50. The blip and linked-target bits outlive the reset, so they
// carry over into the next Create, whichever module sends it.
void AAGunTemplateReset() {
    const u8 kept = g_aaGunTemplate.gunFlags & (AAGUN_BLIP | AAGUN_TARGETS_LINKED);
    g_aaGunTemplate = AAGunTemplate{0, 0, 0, 0, 0, 0, 512, 500, 0, 0, 100, 50, 0, kept, 0};
}

// The compare ignores case. Null and unknown names both give 0, the row without a vehicle.
s32 AAGunKind(const char* name) {
    for (s32 i = 0; i < (s32)(sizeof kKinds / sizeof kKinds[0]); ++i)
        if (name && VxStrICmp(kKinds[i].name, name) == 0) return i;
    return 0;
}

namespace {
// Runs the reset during static initialisation, so keys that arrive before any Create already work
// on the defaults. It stands after the template in the same file, which fixes the order.
struct TemplateStart {
    TemplateStart() { AAGunTemplateReset(); }
} g_templateStart;
}  // namespace

VxVec MissionAAGun::PlacedAt(const AAGunRecord& g) const {
    return VxVec{g.head.x * 0.1f, g.head.y * 0.1f, g.head.z * 0.1f};
}

// Returns a record to the defaults while keeping its own blip and linked-target bits. The index
// and handles need AAGUN_NONE rather than the zero of a fresh record, because SpawnGun accepts 0
// as a vehicle index.
void MissionAAGun::ResetRecord(AAGunRecord* g) const {
    const u8 kept = g->head.gunFlags & (AAGUN_BLIP | AAGUN_TARGETS_LINKED);
    *g = AAGunRecord{};
    g->head = AAGunTemplate{0, 0, 0, 0, 0, 0, 512, 500, 0, 0, 100, 50, 0, kept, 0};
    g->vehicleIndex = g->shieldA = g->shieldB = AAGUN_NONE;
    g->riseDirection = 1;
}

// Drops guns made by a Create among the creation arguments. The placement name those arguments set
// stays, so a Create sent later can still use it.
void MissionAAGun::ApplyArgs() { active = count = 0; }

void MissionAAGun::ParseArg(const char* text) {
    HandleKey(text, HashFromAtLiteral(text));
    BaseParseArg(text);
}

bool MissionAAGun::ClassCommand(const char* text, u32 hash) {
    HandleKey(text, hash);
    return false;  // the base commands read every key too
}

// Handles two sorts of key. Most only fill the shared template and take effect on guns made by a
// later Create; the others change this module or guns that already exist. The order of keys
// therefore matters: the type, flags and link must come before the Create they are meant for.
void MissionAAGun::HandleKey(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    AAGunTemplate& t = g_aaGunTemplate;
    const Words& w = W();
    f32 v[3] = {};
    char name[64];
    if (hash == w.type) {
        ArgCopyString(value, name, sizeof name);
        // The low four bits hold the type index and the high four the shield and immunity flags,
        // so a type key must leave the high half alone.
        t.kindFlags = (u8)((t.kindFlags & 0xF0) | (AAGunKind(name) & 0xF));
    } else if (hash == w.vpos) {
        Three(value, v);
        t.x = ToS16(v[0] * 10.0f), t.y = ToS16(v[1] * 10.0f), t.z = ToS16(v[2] * 10.0f);
    } else if (hash == kKeyRotation) {
        Three(value, v);
        t.rotX = ToS16(v[0]), t.rotY = ToS16(v[1]), t.rotZ = ToS16(v[2]);
    } else if (hash == kKeyAim) {
        Three(value, v);
        // One aim point serves all guns of the module. It replaces only the direction of fire; the
        // range test in GunUpdate still measures to the target itself.
        aimPoint = VuVec(v[0], v[1], v[2]);
        moduleFlags |= 0x1;
    } else if (hash == w.energy) {
        t.energy = ToS16(EventNumber(value));
    } else if (hash == kKeyInterval) {
        // Times are kept in 256ths: an interval of 1.5 is stored as 384.
        t.fireInterval = ToU16(EventNumber(value) * 256.0f);
    } else if (hash == kKeyRespawn) {
        t.respawnDelay = ToU16(EventNumber(value) * 256.0f);
    } else if (hash == w.ammo) {
        t.ammo = ToU16(EventNumber(value));
    } else if (hash == w.range) {
        t.range = ToU8(EventNumber(value));
    } else if (hash == kKeyPopNear || hash == kKeyPopFar) {
        t.popRange = ToU8(EventNumber(value));
        t.gunFlags |= hash == kKeyPopNear ? AAGUN_POP_NEAR : AAGUN_POP_FAR;
    } else if (hash == kKeyPopAll) {
        // Unlike the two keys above, this one changes guns already made and leaves the template as
        // it is.
        const u8 r = ToU8(EventNumber(value));
        for (int i = 0; i < count; ++i) guns[i].head.popRange = r;
    } else if (hash == 0xfe25d7c0) {
        t.kindFlags |= AAGUN_SHIELDED;
    } else if (hash == 0x8ac684b5) {
        t.kindFlags |= AAGUN_KEEP_MARK;
    } else if (hash == 0x5096e5a1) {
        t.kindFlags |= AAGUN_RANGED_IMMUNE;
    } else if (hash == 0x130b7c47) {
        t.gunFlags |= AAGUN_MELEE_WEAPON_IMMUNE;
    } else if (hash == 0x0f895ff3) {
        t.gunFlags |= AAGUN_MELEE_IMMUNE;
    } else if (hash == w.breakable) {
        t.gunFlags |= AAGUN_BREAKABLE;
    } else if (hash == 0x15528928) {
        t.gunFlags |= AAGUN_TARGETS_LINKED;
    } else if (hash == 0x50aec0ef || hash == 0xdc056d90) {
        const bool on = hash == 0x50aec0ef;
        t.gunFlags = on ? (t.gunFlags | AAGUN_BLIP) : (t.gunFlags & ~AAGUN_BLIP);
        // Existing guns follow the switch only while they have a vehicle; the template takes it in
        // either case.
        for (AAGunRecord& g : guns)
            if (g.vehicle) g.head.gunFlags = on ? (g.head.gunFlags | AAGUN_BLIP) : (g.head.gunFlags & ~AAGUN_BLIP);
    } else if (hash == 0xe2c45b6e) {
        for (AAGunRecord& g : guns) g.head.overrideFlags |= 0x1;
    } else if (hash == 0xc5c39fa2 || hash == 0x5a39126d) {
        for (int i = 0; i < count; ++i) {
            // Two bits, so that "no override" differs from "override to vulnerable": 0x2 says an
            // override is in force and 0x4 which way it goes. GunUpdate applies it on each frame
            // the gun has a vehicle.
            guns[i].head.overrideFlags |= 0x2;
            if (hash == 0xc5c39fa2) guns[i].head.overrideFlags |= 0x4;
            else guns[i].head.overrideFlags &= ~0x4;
        }
    } else if (hash == kKeyLink) {
        const u32 literal = HashFromAtLiteral(value);
        // A name that finds no module leaves the earlier link in place. The link also survives
        // Create, so later batches of guns share it until another key replaces it.
        if (MissionModule* m = literal ? ModuleManager::FindModule(literal, owner) : nullptr) linkValue = m->AsSplineFollower();
    } else if (hash == w.placement) {
        ArgCopyString(value, g_placementName, sizeof g_placementName);
    } else if (hash == w.create) {
        CreateGuns(value);
    }
}

// Turns each placement found under the stored name into a record holding a copy of the template,
// with only position and rotation taken from the placement. No vehicle is made here; Update does
// that once the player is near. New guns are added after those of earlier Creates until the array
// is full.
void MissionAAGun::CreateGuns(const char* value) {
    char word[64];
    ArgCopyString(value, word, sizeof word);
    const bool shilka = VxStrICmp(word, "Shilka") == 0;
    const PlacementRecord* found[AAGUN_MOST] = {};
    const s32 n = PlacementsFind(g_placementName, found, AAGUN_MOST);
    AAGunTemplate& t = g_aaGunTemplate;
    for (s32 i = 0; i < n && i < AAGUN_MOST; ++i) {
        VuVec p;
        PlacementPosition(found[i], &p);
        t.x = ToS16(p.x * 10.0f), t.y = ToS16(p.y * 10.0f), t.z = ToS16(p.z * 10.0f);
        t.rotX = ToS16((f32)PlacementAngle(found[i], 0) * 0.704501f);
        t.rotY = ToS16((f32)PlacementAngle(found[i], 1) * 0.704501f);
        t.rotZ = ToS16((f32)PlacementAngle(found[i], 2) * 0.704501f);
        if (count >= AAGUN_MOST) break;
        AAGunRecord& g = guns[count++];
        ResetRecord(&g);
        g.head = t;
        // A gun that pops up for a near player starts in the ground; the others, including those
        // that rise for a distant player, start fully up.
        g.height = (t.gunFlags & AAGUN_POP_NEAR) ? 0 : AAGUN_RAISED;
        const GunKind& k = kKinds[(t.kindFlags & 0xF) < 5 ? (t.kindFlags & 0xF) : 0];
        // "Shilka" replaces only the vehicle; the weapon set still follows the type. Shilka with
        // AAGUNTYPE_ROCKETS gives drive type 13 with weapon set 20.
        g.driveType = shilka ? kShilka : k.driveType;
        g.weaponSetKind = k.weaponSet;
        g.linkedTarget = linkValue;
    }
    // Runs even when no placement matched, so settings meant for this Create cannot leak into the
    // next one.
    AAGunTemplateReset();
}

// Handles are forgotten whether or not their slots were still in use, so a second call does
// nothing.
void MissionAAGun::ReleaseShields(AAGunRecord* g) {
    for (u16* s : {&g->shieldA, &g->shieldB}) {
        if (*s != AAGUN_NONE && g_physManData && PhysMan::IsInUse(g_physManData, *s)) PhysMan::Release(g_physManData, *s);
        *s = AAGUN_NONE;
    }
}

// Lets go of the vehicle but leaves the shields and the active count alone: a caller that keeps
// the module running must lower the count itself, and SpawnGun finds the shields again when the
// player returns.
void MissionAAGun::GiveUp(AAGunRecord* g) {
    if (g_vehiclesDD && g->vehicleIndex != AAGUN_NONE) g_vehiclesDD->SetUntargetable(g->vehicleIndex);
    g->vehicleIndex = AAGUN_NONE;
    g->vehicle = nullptr;
    g->weaponSet = nullptr;
}

// Sets both shields from the gun's height: they lift first, then slide apart along the frame's
// first row. The lift is complete at a height of about 26 and the slide at 256, a third of the way
// up. At height 128, s is 0.5, the lift is 1.0 unit and each shield stands 3.0 from the centre; at
// 0 these are 0.25 and 1.5.
void MissionAAGun::PlaceShields(AAGunRecord* g) {
    if (!(g->head.kindFlags & AAGUN_SHIELDED) || (g->head.kindFlags & AAGUN_SHIELD_LOST)) return;
    f32 s = 3.0f * (f32)g->height / (f32)AAGUN_RAISED;
    s = s > 1.0f ? 1.0f : s;
    f32 lift = 10.0f * s;
    lift = lift > 1.0f ? 1.0f : lift;
    VuMtx m;
    GunMatrix(g->head, &m);
    m.m[13] += 0.25f + 0.75f * lift;
    const VxVec x{m.m[0], m.m[1], m.m[2]};
    const f32 off = 3.0f * s + 1.5f;
    for (int side = 0; side < 2; ++side) {
        PhysObj* o = ShieldObject(side ? g->shieldB : g->shieldA);
        if (!o || !o->body) continue;
        const f32 k = side ? off : -off;
        VuMtx at = m;
        at.SetTrans(VxVec{m.m[12] + x.x * k, m.m[13] + x.y * k, m.m[14] + x.z * k});
        o->SetPinned(0.001f, 0, 0);
        EventBodySetTransform(o->body, at);
        EventBodySleep(o->body);
    }
}

// Makes the vehicle and sets its physics object up from the record. When creation fails the record
// keeps a null vehicle, which Update checks before counting the gun as active.
void MissionAAGun::SpawnGun(AAGunRecord* g) {
    if (!g_vehiclesDD || g->driveType < 0) return;
    VuMtx m;
    GunMatrix(g->head, &m);
    const s32 index = g_vehiclesDD->CreateVehicle((u32)g->driveType, &m, false);
    DDVehicle* v = index >= 0 ? g_vehiclesDD->GetVehicle((u32)index) : nullptr;
    if (!v) return;
    g->vehicleIndex = (u16)index;
    g->vehicle = v;
    v->SetActive(true, false);
    // The set rides on the vehicle: placed by its update, given back with it.
    g->weaponSet = VehicleWeaponSetAttach(&g_vehicleWeapons, v, g->weaponSetKind);
    if (PhysObj* o = v->GetPhysObj()) {
        o->SetEnergy((f32)g->head.energy);
        if (g->driveType != kShilka) o->SetPinned(0.001f, 0, 1);
        o->scalars.SetRangedImmune(g->head.kindFlags & AAGUN_RANGED_IMMUNE);
        o->scalars.SetMeleeImmune(g->head.gunFlags & AAGUN_MELEE_IMMUNE);
        o->scalars.SetMeleeWeaponImmune(g->head.gunFlags & AAGUN_MELEE_WEAPON_IMMUNE);
        if (g->head.kindFlags & AAGUN_KEEP_MARK) o->flags0 |= PHYSOBJ_F0_IGNORE_HITS;
        o->flags2 &= ~0x20;
    }
    // Shields may outlast the vehicle they came with, so they are made only when the record holds
    // none.
    if ((g->head.kindFlags & AAGUN_SHIELDED) && g->shieldA == AAGUN_NONE && g_physManData) {
        const VxVec x{m.m[0], m.m[1], m.m[2]};
        for (int side = 0; side < 2; ++side) {
            const f32 k = side ? 1.5f : -1.5f;
            VuMtx at = m;
            at.SetTrans(VxVec{m.m[12] + x.x * k, m.m[13] + x.y * k, m.m[14] + x.z * k});
            const PhysObjHandle h = PhysMan::SpawnObject(g_physManData, kShieldType, &at, 1);
            if (PhysObjInstance* inst = PhysMan::GetInstance(g_physManData, h)) inst->release = ModuleManager::OnPhysObjCallback;
            (side ? g->shieldB : g->shieldA) = h;
            if (PhysObj* o = ShieldObject(h)) {
                o->flags2 = (u8)((o->flags2 & ~0x14) | 0x28);
                o->flags0 |= 0x40;
                o->scalars.SetRangedImmune(0);
                o->SetPinned(0.001f, 0, 0);
            }
        }
    }
    PlaceShields(g);
}

// Moves the height one step towards up or down and sets the vehicle and shields to match. The
// answer is true for any height short of full, so a gun resting in the ground also counts as
// moving and cannot fire.
bool MissionAAGun::PopUp(AAGunRecord* g) {
    if (!(g->head.gunFlags & (AAGUN_POP_NEAR | AAGUN_POP_FAR))) return false;
    VxVec p;
    const f32* at = g->vehicle ? g->vehicle->GetPosition() : nullptr;
    // Without a position for the player he counts as very far away: a near-type gun then sinks and
    // a far-type gun rises.
    const f32 d = at && EventPlayerPosition(&p) ? VxSqrt(EventDistSq(p, VxVec{at[0], at[1], at[2]})) : 1e9f;
    g->riseDirection = d < (f32)g->head.popRange ? 1 : -1;
    if (g->head.gunFlags & AAGUN_POP_FAR) g->riseDirection = (s16)-g->riseDirection;
    // Comes after the reversal for far-type guns so that it overrides both sorts: a gun that has
    // lost its shields stays up wherever the player is.
    if ((g->head.kindFlags & AAGUN_SHIELDED) && (g->head.kindFlags & AAGUN_SHIELD_LOST)) g->riseDirection = 1;
    // Worked out in s32 because the stored height is unsigned, and a step below 0 would wrap to a
    // large value before the clamp.
    s32 h = (s32)g->height + g->riseDirection * FrameTime256;
    h = h < 0 ? 0 : (h > AAGUN_RAISED ? AAGUN_RAISED : h);
    const bool moved = h != g->height;
    g->height = (u16)h;
    if (moved && g->vehicle) {
        const VxVec base = PlacedAt(*g);
        // 256 height counts are one unit: at 384 the gun stands 1.5 below its placement, at 768
        // level with it.
        const f32 y = base.y - (3.0f - (f32)g->height / 256.0f);
        const f32 to[3] = {base.x, y, base.z};
        g->vehicle->ResetAt(to);
        PlaceShields(g);
    }
    if (PhysObj* o = g->vehicle ? g->vehicle->GetPhysObj() : nullptr) {
        // A gun ignores hits until it is fully up. Once up, the mark is cleared unless the gun is
        // meant to keep it.
        if (g->height < AAGUN_RAISED) o->flags0 |= PHYSOBJ_F0_IGNORE_HITS;
        else if (!(g->head.kindFlags & AAGUN_KEEP_MARK)) o->flags0 &= ~PHYSOBJ_F0_IGNORE_HITS;
    }
    return g->height < AAGUN_RAISED;
}

// One frame of a gun that has a vehicle: overrides, then wreck and respawn, radar and energy bar,
// the pop-up movement, and last the shot. Each stage may return early, so the shot is reached only
// by a whole, fully raised gun with ammo left and its countdown run out.
void MissionAAGun::GunUpdate(AAGunRecord* g) {
    if (g->weaponSetKind == 21) SfxRequest(199);
    DDVehicle* v = g->vehicle;
    if (!v) return;
    PhysObj* o = v->GetPhysObj();
    if (o && (g->head.overrideFlags & 0x2)) {
        const bool immune = (g->head.overrideFlags & 0x4) != 0;
        // The override is written into the record's own flags as well as the object, so a vehicle
        // made later for this gun starts out with it.
        g->head.kindFlags = immune ? (g->head.kindFlags | AAGUN_KEEP_MARK | AAGUN_RANGED_IMMUNE)
                                   : (g->head.kindFlags & ~(AAGUN_KEEP_MARK | AAGUN_RANGED_IMMUNE));
        g->head.gunFlags = immune ? (g->head.gunFlags | AAGUN_MELEE_WEAPON_IMMUNE)
                                  : (g->head.gunFlags & ~AAGUN_MELEE_WEAPON_IMMUNE);
        if (!(o->flags1 & 0x08)) o->SetPinned(immune ? 0.001f : 1.0f, 0, 1);
        o->scalars.SetRangedImmune(g->head.kindFlags & AAGUN_RANGED_IMMUNE);
        o->scalars.SetMeleeImmune(g->head.gunFlags & AAGUN_MELEE_IMMUNE);
        o->scalars.SetMeleeWeaponImmune(g->head.gunFlags & AAGUN_MELEE_WEAPON_IMMUNE);
        o->flags0 = immune ? (o->flags0 | 0x80) : (o->flags0 & ~0x80);
        o->flags2 = immune ? (o->flags2 | 0x20) : (o->flags2 & ~0x20);
    } else if (o) {
        const bool open = (g->head.kindFlags & AAGUN_SHIELDED) && (g->head.kindFlags & AAGUN_SHIELD_LOST) && g->height == 0;
        o->flags2 = open ? (o->flags2 | 0x20) : (o->flags2 & ~0x20);
    }
    if (o && (o->flags1 & 0x04)) o->SetEnergy(0.0f);
    if (v->IsWrecked()) {
        g->head.gunFlags |= AAGUN_DESTROYED;
        ReleaseShields(g);
        // Held at the s16 limit so that a wreck left lying for long does not wrap to a negative
        // time.
        g->wreckTimer = (s16)(g->wreckTimer + FrameTime256 > 32767 ? 32767 : g->wreckTimer + FrameTime256);
        if (g->head.respawnDelay >= 1 && g->wreckTimer > (s32)g->head.respawnDelay) {
            ReleaseShields(g);
            if (g->vehicle) {
                GiveUp(g);
                --active;
            }
            // The reset would bring back the default settings, so the template, types and link are
            // carried across it; shots, timers and height start afresh. As the vehicle is gone by
            // then, Update can make the new one in the same pass.
            const AAGunTemplate head = g->head;
            const s8 drive = g->driveType, kind = g->weaponSetKind;
            MissionModule* link = g->linkedTarget;
            ResetRecord(g);
            g->head = head;
            g->head.gunFlags &= ~AAGUN_DESTROYED;
            g->driveType = drive;
            g->weaponSetKind = kind;
            g->linkedTarget = link;
            g->height = (head.gunFlags & AAGUN_POP_NEAR) ? 0 : AAGUN_RAISED;
        }
        return;
    }
    const VxVec placed = PlacedAt(*g);
    if ((g->head.overrideFlags & 0x1) && g->vehicle) {
        MissionRadarAdd(g, placed, 0, 1, 0xFF000080, 1.0f);
    } else if (g->head.gunFlags & (AAGUN_BREAKABLE | AAGUN_BLIP)) {
        if (g->height > 0 || (g->head.gunFlags & AAGUN_BLIP)) MissionRadarAdd(g, placed, 0, 1, 0xFF000080, 1.0f);
        else MissionRadarAdd(g, placed, 18, 1, 0xFF808000, 1.0f);
    }
    if ((g->head.gunFlags & AAGUN_BREAKABLE) && o) {
        f32 f = SafeDivide(o->energy, (f32)g->head.energy);
        bool show = true;
        // While a lowered gun is behind its shields, the bar shows the weaker shield: shares of
        // 0.8 and 0.3 show 0.3. If either shield object is missing, no bar is drawn.
        if ((g->head.kindFlags & AAGUN_SHIELDED) && !(g->head.kindFlags & AAGUN_SHIELD_LOST) && g->height == 0) {
            const PhysObj* a = ShieldObject(g->shieldA);
            const PhysObj* b = ShieldObject(g->shieldB);
            show = a && b;
            if (show) {
                const f32 fa = SafeDivide(a->energy, (f32)a->maxEnergy), fb = SafeDivide(b->energy, (f32)b->maxEnergy);
                f = fa < fb ? fa : fb;
            }
        }
        if (show && f > 0.0f) MissionStatBar(placed, 4.0f, f, 5, 3, 1.0f, 1);
    }
    // Must run before the ammo and countdown tests return, or a gun that is empty or waiting would
    // stop rising and sinking.
    const bool moving = PopUp(g);
    if (moving || (g->head.ammo > 0 && g->shots >= g->head.ammo)) return;
    // The gun is ready only once the countdown is below 0. It does not run while the gun is moving
    // or lowered, because of the return above.
    if (g->fireCountdown >= 0) {
        g->fireCountdown = (s16)(g->fireCountdown - FrameTime256);
        return;
    }
    Creature* target = nullptr;
    const ModuleGroup* linked = g->linkedTarget ? MissionActorGroup(g->linkedTarget) : nullptr;
    Creature* first = linked ? linked->GetMember(0) : nullptr;
    // A gun bound to its link shoots at the first member of that group or not at all. Other guns
    // prefer that member only while undamaged; once their energy differs from its starting value
    // they turn on the player.
    if ((g->head.gunFlags & AAGUN_TARGETS_LINKED) && g->linkedTarget) target = first;
    else if (o && o->energy == (f32)g->head.energy) target = first ? first : g_gameState.player;
    else target = g_gameState.player;
    VxVec tp;
    if (!target || (target->flags & 0x20000) || !MissionCreaturePosition(target, &tp)) return;
    const VxVec aim = (moduleFlags & 0x1) ? VxVec{aimPoint.x, aimPoint.y, aimPoint.z} : tp;
    const f32* at = v->GetPosition();
    if (!at) return;
    const VuVec from(at[0], at[1], at[2]);
    VuVec dir(aim.x - from.x, aim.y - from.y, aim.z - from.z);
    const f32 len = dir.Length();
    if (len > 0.0f) {
        // The ray starts inside the gun's own body, which it meets at a
        // distance at or below 0: only a hit beyond that blocks the line.
        RigoRay ray{};
        ray.origin = from;
        ray.direction = dir.Scale(1.0f / len);
        ray.length = ray.fullLength = len;
        RigoRayHit hit{};
        hit.wordA = -1;
        if (PhysRayCast(ray, &hit, kLineCastFlags, 0xFFFF, 0) && hit.distance >= kLineNotBlocked) {
            g->fireCountdown = (s16)g->head.fireInterval;
            return;
        }
    }
    // Aiming comes before the range test, so the weapon follows a target that is still out of
    // reach. That return sets no countdown, and the range is tried again on the next frame.
    if (g->weaponSet) g->weaponSet->AimAt(0, VuVec(aim.x, aim.y, aim.z));
    const f32 r = (f32)g->head.range;
    if (EventDistSq(VxVec{from.x, from.y, from.z}, tp) >= r * r) return;
    const bool fired = g->weaponSet && g->weaponSet->Fire(0) != 0;
    const s32 kind = g->head.kindFlags & 0xF;
    // A shot that did not go off waits two intervals and does not count against the ammo. Type 4
    // goes on regardless: its shot is counted whether or not the weapon set fired.
    if (!fired && kind != 4) {
        g->fireCountdown = (s16)(2 * g->head.fireInterval > 32767 ? 32767 : 2 * g->head.fireInterval);
        return;
    }
    ++g->shots;
    if (kind == 4) {
        // Type 4 ignores the fire interval and waits a random 0.4 to 0.8, about 102 to 204 counts.
        g->fireCountdown = (s16)((VxRandFloat() * 0.4f + 0.4f) * 256.0f);
    } else if (target->flags & 0x40000) {
        const bool air = g_shellCreature.vehicleFormIsAircraft && g_shellCreature.vehicleFormIsAircraft(target);
        // With the default interval of 512 the wait is 128 against an aircraft, 256 against
        // another vehicle form and 1024 on foot. Without the hook, a vehicle form counts as not an
        // aircraft.
        g->fireCountdown = (s16)(air ? g->head.fireInterval / 4 : g->head.fireInterval / 2);
    } else {
        g->fireCountdown = (s16)(2 * g->head.fireInterval > 32767 ? 32767 : 2 * g->head.fireInterval);
    }
}

// Runs each gun, then gives up or makes its vehicle by the player's distance. Guns are served in
// array order, so with eight active a nearer gun further down the list has to wait. The active
// count must follow each vehicle gained or lost, since it alone enforces that limit. Without a
// player, vehicles are neither made nor given up for distance.
void MissionAAGun::Update() {
    VxVec p;
    const bool havePlayer = EventPlayerPosition(&p);
    for (int i = 0; i < count; ++i) {
        AAGunRecord& g = guns[i];
        GunUpdate(&g);
        if (g.vehicle) {
            const f32* at = g.vehicle->GetPosition();
            if (havePlayer && at && EventDistSq(p, VxVec{at[0], at[1], at[2]}) > kGiveUpRange * kGiveUpRange) {
                GiveUp(&g);
                --active;
            }
        } else if (havePlayer && EventDistSq(p, PlacedAt(g)) < kSpawnRange * kSpawnRange && active < AAGUN_ACTIVE_MOST &&
                   (!(g.head.gunFlags & AAGUN_DESTROYED) || g.head.respawnDelay > 0)) {
            SpawnGun(&g);
            if (g.vehicle) {
                ++active;
                // Remembers that a gun of this module has had a vehicle at least once; GetValue
                // reports 0 until then.
                moduleFlags |= 0x2;
            }
        }
    }
    BaseUpdate();
}

void MissionAAGun::Release() {
    for (AAGunRecord& g : guns) {
        if (g.vehicle) GiveUp(&g);
        ResetRecord(&g);
    }
    active = count = 0;
    aimPoint = VuVec(0.0f, 0.0f, 0.0f);
    linkValue = nullptr;
    moduleFlags &= ~0x3;
    MissionModule::Release();
}

// The destroyed share of all guns made by Create, near or not: one of two gives 0.5. A gun that
// comes back from its wreck has its bit cleared and lowers the share again.
f32 MissionAAGun::GetValue(const u32* words) {
    const u32 q = words ? words[0] : 0;
    if (q == kQueryDestroyed || q == kQueryDestroyedB) {
        if (!(moduleFlags & 0x2) || count == 0) return 0.0f;
        s32 n = 0;
        for (int i = 0; i < count; ++i) n += (guns[i].head.gunFlags & AAGUN_DESTROYED) != 0;
        return (f32)n / (f32)count;
    }
    return BaseGetValue(words);
}

// Losing one shield costs the gun both. The reported handle is cleared first so that
// ReleaseShields lets go only of the other one, and the lost flag then makes PopUp raise a pop-up
// gun for good.
void MissionAAGun::OnPhysObjNotice(PhysObjInstance* instance) {
    if (!instance) return;
    for (int i = 0; i < count; ++i) {
        AAGunRecord& g = guns[i];
        u16* hit = g.shieldA == instance->handle ? &g.shieldA : (g.shieldB == instance->handle ? &g.shieldB : nullptr);
        if (!hit) continue;
        g.head.kindFlags |= AAGUN_SHIELD_LOST;
        *hit = AAGUN_NONE;
        ReleaseShields(&g);
        return;
    }
}
