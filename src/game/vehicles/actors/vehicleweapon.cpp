// Mounted vehicle weapons (vehicleweapon.h).
#include "game/vehicles/actors/vehicleweapon.h"

#include <cmath>
#include <cstring>
#include <new>

#include "chardef/weapondef.h"
#include "game/shell/gametime.h"
#include "game/shell/hudhooks.h"
#include "game/shell/leveldata.h"
#include "game/shell/recordutil.h"
#include "game/shell/renderhooks.h"
#include "game/vehicles/actors/weaponfire.h"
#include "pc/audio.h"
#include "vx2api/vx3d/vxlightning.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

// Builds, aims and fires the guns mounted on vehicles. EnterLevel readies the shared pool
// g_vehicleWeapons and must come before Alloc, which builds a weapon in a free slot from its
// factory row. Each frame a set's Update calls Place on its weapons: this composes the mount
// matrix, finds or keeps an aim point, steers yaw and pitch towards it and updates the weapon's
// timers. Fire passes through Launch, which checks the gun's direction before it makes a
// projectile. Only the weapon at the pool's cursor may ask for a target, so NextUsed has to move
// the cursor on.
VehicleWeaponPool g_vehicleWeapons = {};

// EnterLevel looks these up by index into boneSpecials, so their order has to be that of the VWB_
// values BonesOf returns.
const char* const kVehicleWeaponBoneNames[VWB_COUNT] = {
    "TankBase", "TankTurret", "TankGun", "ShilkaTurret", "ShilkaGun", "jeepWeaponBase", "jeepWeaponGun",
    "SamsitePivot", "SamsiteLauncher",
};

namespace {

// The artillery's factory type: its held lock is kept without a sight check.
constexpr s32 kArtilleryType = 9;

// Projectile types by their place in the projectile list.
enum : s32 {
    P_BULLET = 0, P_POLICECARBULLET = 1, P_MISSILE = 2, P_MISSILE_LARGE = 3, P_LASERBOLT = 6,
    P_ENEMY_LASERBOLT = 8, P_MISSILE2 = 9, P_BOMB = 11, P_ARTILLERY_SHELL = 12, P_F22_BULLET = 13,
    P_GROUNDTOAIR_MISSILE = 14, P_WL_ARTILLERY_SHELL = 15, P_WL_MISSILE = 16, P_HELI_MISSILE = 18,
};

// Chooses the C++ class VehicleWeaponCreate builds; ApplyRow and BonesOf also branch on it.
// Several types may share a class and differ only in their row.
enum Class : u8 {
    C_TANK, C_TURRET, C_JEEP, C_HUMVEE, C_SAMSITE, C_ARTILLERY, C_F22GUN, C_F22BOMB, C_F22MISSILE, C_F22ARTILLERY,
    C_MIGGUN, C_MIGBOMB, C_STEALTHBOMB, C_WLARTILLERY, C_WLMISSILE, C_HELIGUN, C_HELIMISSILE, C_POLICE, C_AAMAG,
};

// No row has both F_SELF and F_POINT, which become the two flags SetSelfFire keeps exclusive.
// F_FREE_YAW is tested before F_TURN_YAW; with neither, the yaw limit is 0 and the gun can't turn
// sideways.
constexpr u16 F_SELF = 0x1, F_POINT = 0x2, F_TWO = 0x4, F_ARC = 0x8, F_NO_DELAY = 0x10, F_NO_HOLD = 0x20,
             F_SMOKE = 0x40, F_FREE_YAW = 0x80, F_TURN_YAW = 0x100;

struct FactoryRow {
    Class cls;
    const char* def;
    // Handed to Launch as the fallback projectile, and from there to WeaponFireProjectile.
    s32 projectile;
    VxVec muzzle, muzzle2, mount;
    // Both are positive sizes in 16-bit angle units, 65536 to the turn: the tank's 5461 up is 30
    // degrees and its 1092 down is 6.
    s32 pitchUp, pitchDown;
    // Top turning speed in angle units a second. It is also the acceleration, so a gun reaches
    // full speed after about one second.
    s32 top;
    // Seconds the gun stays where it points after losing its aim, before it swings back to rest.
    f32 hold;
    u16 flags;
    u8 side;
    u8 mask1, mask2;
    // The row asked of the target manager's class table, not an index into this table.
    u8 targetRow;
};

// kFree is half a turn, the largest size Wrap can give, so a wrapped angle fits within it. kTurn
// is 30 degrees, used both as a limit and as a speed.
constexpr s32 kFree = 32768, kTurn = 5461;
// Marks the smoke particle as not yet looked up; EnterLevel sets it and the first artillery shot
// replaces it.
constexpr s32 kSmokeUnbound = -2;
constexpr VxVec O = {0.0f, 0.0f, 0.0f};

// The index of a row is the weapon's type number. kSelectors, kArtilleryType and the Shilka range
// in BonesOf hold such numbers, so inserting or moving a row means changing them too.
const FactoryRow kRows[VEHICLE_WEAPON_TYPES] = {
    {C_TANK, "Tank", P_MISSILE2, O, O, {0, 1, 0}, 5461, 1092, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 4},
    {C_TURRET, "ShilkaTank", P_MISSILE2, O, O, {0, 1.375f, 0.08f}, 5461, 1092, kTurn, 3.0f, F_FREE_YAW | F_NO_DELAY, 2, 0x04, 0x12, 5},
    {C_TURRET, "ConvoyShilkaTank", P_MISSILE2, O, O, {0, 1.375f, 0.08f}, 5461, 1092, kTurn, 3.0f, F_FREE_YAW | F_NO_DELAY, 2, 0x04, 0x12, 5},
    {C_TURRET, "TracerShilkaTank", P_BULLET, O, O, {0, 1.375f, 0.08f}, 5461, 1092, kTurn, 3.0f, F_FREE_YAW | F_NO_DELAY, 2, 0x04, 0x12, 5},
    {C_JEEP, "JeepMachineGun", P_MISSILE, {0, 0.2f, 0}, O, {0.18f, 1.522f, 0.151f}, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 6},
    {C_JEEP, "ConvoyJeepMachineGun", P_MISSILE, {0, 0.2f, 0}, O, {0.18f, 1.522f, 0.151f}, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 6},
    {C_HUMVEE, "HumveeMachineGun", P_LASERBOLT, {0, 0.2f, 0}, O, {0, 1.2f, 0.45f}, 5461, 5461, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 7},
    {C_HUMVEE, "ConvoyHumveeMachineGun", P_LASERBOLT, {0, 0.2f, 0}, O, {0, 1.2f, 0.45f}, 5461, 5461, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 7},
    {C_SAMSITE, "SamSite", P_GROUNDTOAIR_MISSILE, {1.65f, 1.2f, 0.837f}, O, {0, 0.753f, 0.062f}, 6734, 1092, 9100, 5.0f, F_SELF | F_FREE_YAW, 2, 0x0D, 0x12, 8},
    {C_ARTILLERY, "Artillery", P_ARTILLERY_SHELL, {0, 0, 5.8f}, O, {0, 1.5f, 0.062f}, 13653, 0, kTurn, 5.0f, F_SELF | F_ARC | F_SMOKE | F_FREE_YAW, 2, 0x05, 0x1A, 9},
    {C_F22GUN, "F22MachineGun", P_F22_BULLET, {0.5f, 0, 4}, O, {0, -1.5f, 0}, 182, kFree, kTurn, 5.0f, F_POINT, 2, 0x04, 0x12, 10},
    {C_F22BOMB, "F22Bomb", P_BOMB, O, O, O, kTurn, kTurn, kTurn, 5.0f, F_POINT, 2, 0x04, 0x12, 10},
    {C_F22MISSILE, "F22Missile", P_MISSILE_LARGE, {0.5f, 0, 4}, O, {0, -1.5f, 0}, kTurn, kTurn, kTurn, 5.0f, F_POINT | F_FREE_YAW, 2, 0x04, 0x12, 10},
    {C_F22ARTILLERY, "F22Artillery", P_ARTILLERY_SHELL, O, O, O, kTurn, kTurn, kTurn, 5.0f, F_ARC, 2, 0x04, 0x12, 10},
    {C_MIGGUN, "MigMachineGun", P_F22_BULLET, {-5, 0, 0}, {5, 0, 0}, O, kTurn, kTurn, kTurn, 5.0f, F_TWO, 2, 0x04, 0x12, 11},
    {C_MIGBOMB, "MigBomb", P_BOMB, {-3.8f, 0, 0}, {3.8f, 0, 0}, O, kTurn, kTurn, kTurn, 5.0f, F_TWO, 2, 0x04, 0x12, 11},
    {C_STEALTHBOMB, "StealthBombRapid", P_BOMB, {0, -0.4f, -1}, O, O, kTurn, kTurn, kTurn, 5.0f, 0, 2, 0x04, 0x12, 12},
    {C_STEALTHBOMB, "StealthBombSlow", P_BOMB, {0, -0.4f, -1}, O, O, kTurn, kTurn, kTurn, 5.0f, 0, 2, 0x04, 0x12, 12},
    {C_WLARTILLERY, "WL_Artillery", P_WL_ARTILLERY_SHELL, {0, 0, 5.8f}, O, {0, 1.5f, 0.062f}, 13653, 0, kTurn, 5.0f, F_ARC | F_SMOKE | F_FREE_YAW, 2, 0x05, 0x1A, 13},
    {C_WLMISSILE, "WL_MISSILE", P_WL_MISSILE, {-5, 0, 0}, {5, 0, 0}, O, kTurn, kTurn, kTurn, 5.0f, F_TWO | F_FREE_YAW, 2, 0x05, 0x12, 14},
    {C_HELIGUN, "Heli_MachineGun", P_F22_BULLET, {-4, 1, 3}, O, O, kTurn, kTurn, kTurn, 5.0f, F_TURN_YAW, 2, 0x04, 0x02, 15},
    {C_HELIGUN, "Heli_MachineGunLeft", P_F22_BULLET, {4, 1, 3}, O, O, kTurn, kTurn, kTurn, 5.0f, F_TURN_YAW, 2, 0x04, 0x02, 15},
    {C_HELIGUN, "Heli_MachineGunRight", P_F22_BULLET, {-4, 1, 3}, O, O, kTurn, kTurn, kTurn, 5.0f, F_TURN_YAW, 2, 0x04, 0x02, 15},
    {C_HELIMISSILE, "HeliMissile", P_HELI_MISSILE, O, O, {0, 1.5f, 0}, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 15},
    {C_HELIGUN, "MurkanHeliPrimary", P_F22_BULLET, {3, -1.25f, 1.5f}, O, O, kTurn, kTurn, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x02, 15},
    {C_HELIGUN, "MurkanHeliPrimary", P_F22_BULLET, {-3, -1.25f, 1.5f}, O, O, kTurn, kTurn, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x02, 15},
    {C_HELIMISSILE, "MurkanHeliSecondary", P_HELI_MISSILE, {3, -1.25f, 1.5f}, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x12, 15},
    {C_HELIMISSILE, "MurkanHeliSecondary", P_HELI_MISSILE, {-3, -1.25f, 1.5f}, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x12, 15},
    {C_HELIGUN, "VelkrysPlanePrimary", P_F22_BULLET, {3, 0, 2.5f}, O, O, kTurn, kTurn, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x02, 15},
    {C_HELIMISSILE, "VelkrysPlaneSecondary", P_HELI_MISSILE, {3, -1.5f, 1.25f}, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x12, 15},
    {C_HELIGUN, "VelkrysPlanePrimary", P_F22_BULLET, {2, 0, 6}, O, O, kTurn, kTurn, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x02, 15},
    {C_HELIMISSILE, "VelkrysPlaneSecondary", P_HELI_MISSILE, {6.2f, 0, 0}, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 1, 0x04, 0x12, 15},
    {C_POLICE, "PoliceCarGun", P_POLICECARBULLET, O, O, {0, 1, 0}, 65536, 65536, 65536, 0.0f, F_POINT | F_TURN_YAW | F_NO_HOLD, 2, 0x04, 0x12, 16},
    {C_TURRET, "AAGunRockets", P_MISSILE2, O, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 17},
    {C_TURRET, "AAGunLaser", P_ENEMY_LASERBOLT, O, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 17},
    {C_TURRET, "AAGunBullets", P_F22_BULLET, O, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 17},
    {C_AAMAG, "AAGunMag", P_BULLET, O, O, O, kFree, kFree, kTurn, 5.0f, F_FREE_YAW, 2, 0x04, 0x12, 17},
};

// The WEAPON_ names of the vehicle set-up and the types they select, in order.
struct Selector {
    const char* name;
    // Indices into kRows, one for each weapon of the set-up; -1 is an empty place.
    s32 types[4];
};
constexpr Selector kSelectors[] = {
    {"WEAPON_TANK", {0, -1, -1, -1}},         {"WEAPON_SHILKATANK", {1, -1, -1, -1}},
    {"WEAPON_CONVOY_SHILKATANK", {2, -1, -1, -1}}, {"WEAPON_TRACER_SHILKATANK", {3, -1, -1, -1}},
    {"WEAPON_W9_JEEP", {4, -1, -1, -1}},      {"WEAPON_CONVOY_W9_JEEP", {5, -1, -1, -1}},
    {"WEAPON_HUMVEE", {6, -1, -1, -1}},       {"WEAPON_CONVOY_HUMVEE", {7, -1, -1, -1}},
    {"WEAPON_SAMSITE", {8, -1, -1, -1}},      {"WEAPON_ARTILLERY", {9, -1, -1, -1}},
    {"WEAPON_F22", {10, 11, -1, -1}},         {"WEAPON_F22b", {12, 13, -1, -1}},
    {"WEAPON_STEALTH", {12, 13, -1, -1}},     {"WEAPON_MIG", {14, 15, -1, -1}},
    {"WEAPON_WRENLOCK", {18, 19, -1, -1}},    {"WEAPON_HELI", {23, -1, -1, -1}},
    {"WEAPON_SETUP_MURKAN", {24, 25, 26, 27}}, {"WEAPON_SETUP_VELKRYS", {28, 28, 29, 29}},
    {"WEAPON_SETUP_DRAXMOOR", {30, 30, 31, 31}}, {"WEAPON_POLICECARGUN", {32, -1, -1, -1}},
    {"WEAPON_AAGUN_ROCKETS", {33, -1, -1, -1}}, {"WEAPON_AAGUN_BULLITS", {34, -1, -1, -1}},
    {"WEAPON_AAGUN_MAG", {35, -1, -1, -1}},   {"WEAPON_AAGUN_LASER", {36, -1, -1, -1}},
};

// Brings an angle into -32768..32767, so that a difference of two headings becomes the shorter way
// round. A difference of -58000 gives 7536, and 60000 gives -5536.
s32 Wrap(s32 a) {
    a &= 0xFFFF;
    return a >= 32768 ? a - 65536 : a;
}

// A channel's angle within its limits; a whole turn either way is no turn.
void ClampChannel(VehicleWeaponChannel* ch) {
    // limitBelow is a positive size, hence the minus sign in the lower test.
    if (ch->angle > ch->limitAbove) ch->angle = ch->limitAbove;
    if (ch->angle < -ch->limitBelow) ch->angle = -ch->limitBelow;
    // Only a channel with limits of 65536, the police car's, can get here. 65000 plus a turn of
    // 1000 is clamped to 65536 and then starts again from 0.
    if (ch->angle == 65536 || ch->angle == -65536) ch->angle = 0;
}

s32 Sign(s32 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Rows 0, 1 and 2 of a matrix are its right, up and forward axes; the position is in elements 12
// to 14.
VuVec Row(const VuMtx& m, int r) { return VuVec(m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2]); }

// A zero vector stays zero instead of dividing by zero; a later dot product with it gives 0.
VuVec Unit(VuVec v) {
    const f32 l = v.Length();
    if (l > 0.0f) v.ScaleAssign(1.0f / l);
    v.w = 1.0f;
    return v;
}

// The heading and elevation of a direction in 16-bit angle units.
void HeadingElevation(const VuVec& d, s32* heading, s32* elevation) {
    *heading = VxAngAtan2(d.x, d.z);
    *elevation = VxAngAtan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

// The bones a type draws as (base, turret, gun). A two-bone gun turns its
// first bone with the yaw and its second with the pitch too.
struct BoneRow {
    u8 b[3];
};
// The class alone isn't enough here: C_TURRET covers both the Shilkas and the AA guns, so the
// Shilkas are told apart by type number, 1 to 3.
BoneRow BonesOf(s32 type) {
    constexpr u8 N = VWB_NONE;
    switch (kRows[type].cls) {
    case C_TANK: return {{VWB_TANK_BASE, VWB_TANK_TURRET, VWB_TANK_GUN}};
    case C_JEEP: case C_HUMVEE: return {{N, VWB_JEEP_BASE, VWB_JEEP_GUN}};
    case C_SAMSITE: return {{N, VWB_SAM_PIVOT, VWB_SAM_LAUNCHER}};
    case C_ARTILLERY: case C_WLARTILLERY: return {{N, VWB_TANK_TURRET, VWB_TANK_GUN}};
    default: break;
    }
    // The Shilka rows; the AA guns' rows name no bones (the gun is its
    // vehicle's own model).
    if (type >= 1 && type <= 3) return {{N, VWB_SHILKA_TURRET, VWB_SHILKA_GUN}};
    return {{N, N, N}};
}

// Constructs the weapon in the slot's own storage. Nothing in the pool runs a destructor, and a
// reused slot is simply built over, so a weapon class must not own anything that needs releasing.
template <typename T>
VehicleWeapon* Build(VehicleWeaponSlot* slot) {
    static_assert(sizeof(T) <= sizeof(slot->storage), "every class fits its slot");
    return new (slot->storage) T();
}

// Fills a newly built weapon from its row. Some steps depend on order: the flag word is assigned
// whole before single flags are added, and the police car's turning mode is set after the target
// row that would overwrite it.
void ApplyRow(VehicleWeapon* w, s32 type) {
    const FactoryRow& r = kRows[type];
    // Assigning the bare type also leaves VW_TYPE_FREE_FIRE clear, so a new weapon has to pass
    // WeaponCanFire.
    w->typeAndFree = (u32)type;
    WeaponFind(&w->weapon, r.def, w);
    w->fallbackProjectile = r.projectile;
    w->boneOrMuzzle = VuVec(r.muzzle.x, r.muzzle.y, r.muzzle.z);
    w->muzzle2 = VuVec(r.muzzle2.x, r.muzzle2.y, r.muzzle2.z);
    VxMtxSetTranslation(&w->mountMatrix, &r.mount);
    w->pitch = {0, 0, r.top, r.pitchDown, r.pitchUp};
    // Free, fixed, or as far as the gun pitches (the helicopter's own guns
    // and the police car's, whose every limit is one value).
    const s32 yawLimit = (r.flags & F_FREE_YAW) ? kFree : (r.flags & F_TURN_YAW) ? r.pitchUp : 0;
    w->yaw = {0, 0, r.top, yawLimit, yawLimit};
    w->turnAccel = r.top;
    w->holdTime = (r.flags & F_NO_HOLD) ? 0.0f : r.hold;
    w->startDelay = w->startDelayCountdown = (r.flags & F_NO_DELAY) ? 0.0f : 7.0f;
    // The slot number starts as none; Alloc writes the real one once the weapon has its place.
    w->weaponFlags = ((u32)r.side << VWF_SIDE_SHIFT) | ((u32)r.mask1 << VWF_MASK1_SHIFT) |
                     ((u32)r.mask2 << VWF_MASK2_SHIFT) | (VEHICLE_WEAPON_SLOT_NONE << VWF_SLOT_SHIFT);
    if (r.flags & F_SELF) w->weaponFlags |= VWF_SELF_FIRE;
    if (r.flags & F_POINT) w->weaponFlags |= VWF_AT_POINT;
    w->twoMuzzles = (r.flags & F_TWO) != 0;
    w->arcing = (r.flags & F_ARC) != 0;
    if (w->arcing) w->arcLaunch[0] = 4.4f, w->arcLaunch[1] = 1.5f, w->arcLaunch[2] = 10.0f;
    if (r.cls == C_TANK || r.cls == C_TURRET || r.cls == C_AAMAG) w->barrelOffset = VuVec(0.0f, 0.0f, 1.357f);
    if (r.cls == C_SAMSITE) w->barrelOffset = VuVec(0.0f, 1.842f, -0.881f);
    const BoneRow bones = BonesOf(type);
    // These point at the pool's handles, not at copies of them, so Pose has to test both the
    // pointer and the handle behind it.
    for (int i = 0; i < 3; ++i)
        w->bones[i] = bones.b[i] == VWB_NONE ? nullptr : &g_vehicleWeapons.boneSpecials[bones.b[i]];
    // The target manager's class row, when it has its table; else a range
    // of 100 and a launch cone of about 25 degrees.
    f32 row[7];
    // The table's seven floats come in the order range, two words, launch cosine, speed divisor,
    // word, turning mode. Place packs them in the same order for the target manager, so the two
    // must change together.
    if (g_shellHud.targetClassRow && g_shellHud.targetClassRow(r.targetRow, row)) {
        w->targetRow = {row[0], {row[1], row[2]}, row[3], row[4], row[5], (u32)row[6]};
    } else {
        w->targetRow = {100.0f, {0.0f, 0.0f}, 0.9f, 1.0f, 0.0f, 0};
    }
    // Mode 1 makes Steer set the angles outright instead of turning at a limited speed, whatever
    // the class table said.
    if (r.cls == C_POLICE) w->targetRow.turningMode = 1;
}

}  // namespace

// The mount's forward, not the gun's: yaw and pitch are measured from it, so it must not include
// them.
VuVec VehicleWeapon::MountForward() const { return Unit(Row(worldMount, 2)); }

// Clears the valid flag in the shared target record before forgetting it, so the record itself is
// changed as well. Calling it with no target does nothing.
void VehicleWeapon::DropTarget() {
    if (target) static_cast<AimTargetRecord*>(target)->flags &= ~AIM_TARGET_VALID;
    target = nullptr;
}

// The two modes exclude each other. At a point, Place drops the lock and asks for no new one;
// self-firing, a turret calls Fire at the end of its Place.
void VehicleWeapon::SetSelfFire(bool on) {
    if (on) weaponFlags = (weaponFlags | VWF_SELF_FIRE) & ~VWF_AT_POINT;
    else weaponFlags = (weaponFlags | VWF_AT_POINT) & ~VWF_SELF_FIRE;
}

// Steers at once, from the mount matrix of the last Place, and Place steers again in its own turn.
// The aim flag stays set for a weapon in point mode, since only the target search in Place clears
// it.
void VehicleWeapon::AimAt(const VuVec& point) {
    aimPoint = point;
    weaponFlags |= VWF_HAS_AIM;
    Aim();
}

// Matrices are made first, since the target search and the steering both measure from worldMount.
// The early returns leave only this method: a turret's Place still goes on to build its own
// matrices.
void VehicleWeapon::Place(const VuMtx& vehicle, const VuMtx* model, const VuVec& a) {
    anchor = a;
    // Row vectors: the mount applies first, then the model if there is one, then the vehicle.
    VuMtx mid = model ? mountMatrix.Mul(*model) : mountMatrix;
    worldMount = mid.Mul(vehicle);
    // A fixed gun fires along its mount; a turret turns it in its own Place.
    gunMatrix = worldMount;
    // A disabled weapon gives up its lock, and neither its aim nor its timers advance.
    if (weaponFlags & VWF_DISABLED) {
        DropTarget();
        return;
    }
    // During the start delay the weapon's own timers run, but Place looks for no target and
    // doesn't steer.
    if (startDelayCountdown > 0.0f) {
        startDelayCountdown -= GameFrameTime;
        WeaponUpdate(&weapon, GameFrameTime);
        return;
    }
    if (weaponFlags & VWF_AT_POINT) {
        if (target) DropTarget();
    } else if ((s32)PoolSlot() == g_vehicleWeapons.cursor) {
        // One weapon asks per cursor position, which spreads the cost of the search. The others go
        // on steering to the aim point from their last turn until the cursor comes back to them.
        const VuVec at = MountPosition();
        const VuVec aim = MountForward();
        const VehicleWeaponTargetRow& t = targetRow;
        const f32 row[7] = {t.range, t.words12[0], t.words12[1], t.launchCosine, t.speedDivisor, t.word5,
                            (f32)t.turningMode};
        // The manager keeps the held lock or gives it back and picks anew.
        void* got = target;
        const bool held = g_shellHud.targetLockForWeapon &&
                          g_shellHud.targetLockForWeapon(&at, &aim, row, (weaponFlags >> VWF_MASK1_SHIFT) & 0x3F,
                                                         (weaponFlags >> VWF_MASK2_SHIFT) & 0x3F,
                                                         FactoryType() == kArtilleryType, &got);
        // The pointer is both question and answer: it goes in as the held lock and comes back as
        // the kept or new one, possibly null. Without a target manager the old pointer stays and
        // the aim flag is cleared below.
        if (g_shellHud.targetLockForWeapon) target = got;
        if (held && got) {
            const f32* p = static_cast<const AimTargetRecord*>(got)->position;
            if (p) aimPoint = VuVec(p[0], p[1], p[2]);
            weaponFlags |= VWF_HAS_AIM;
        } else {
            weaponFlags &= ~VWF_HAS_AIM;
        }
    }
    Aim();
    WeaponUpdate(&weapon, GameFrameTime);
}

void VehicleWeapon::Pose() {}

// Returns what the launch returned, or 0 when nothing was fired. With two muzzles the first
// non-zero result counts.
u32 VehicleWeapon::Fire() {
    if (weaponFlags & VWF_DISABLED) return 0;
    if (!(typeAndFree & VW_TYPE_FREE_FIRE) && !WeaponCanFire(&weapon, 1)) return 0;
    const VuVec* own = MuzzleOffset();
    u32 r = Launch(own ? *own : boneOrMuzzle, fallbackProjectile);
    if (twoMuzzles) {
        const u32 second = Launch(muzzle2, fallbackProjectile);
        if (!r) r = second;
    }
    // Called once, after both muzzles have launched, so a double shot is reported to the weapon as
    // one.
    if (r) WeaponOnFired(&weapon, 1);
    return r;
}

// With an aim point, steers to it and refills the hold time. Once the aim is lost the gun stands
// still until the hold runs out, then steers back to angle 0.
void VehicleWeapon::Aim() {
    if (weaponFlags & VWF_HAS_AIM) {
        s32 mountHeading, mountElevation, aimHeading, aimElevation;
        HeadingElevation(MountForward(), &mountHeading, &mountElevation);
        HeadingElevation(aimPoint.Sub(MountPosition()), &aimHeading, &aimElevation);
        // Targets are angles relative to the mount. With the mount heading 60000 and the aim at
        // 2000, the difference of -58000 wraps to 7536, a turn of about 41 degrees.
        Steer(Wrap(aimElevation - mountElevation), Wrap(aimHeading - mountHeading));
        holdCountdown = holdTime;
        return;
    }
    if (holdCountdown > 0.0f) {
        holdCountdown -= GameFrameTime;
        pitch.speed = yaw.speed = 0;
        return;
    }
    Steer(0, 0);
}

// Turns one channel by up to a frame's step towards delta, speeding up gradually and slowing near
// the goal or a limit.
void VehicleWeapon::TurnChannel(VehicleWeaponChannel* ch, s32 delta) {
    ch->speed += (s32)((f32)Sign(delta) * (f32)turnAccel * GameFrameTime);
    s32 remaining = delta < 0 ? -delta : delta;
    const s32 limit = delta >= 0 ? ch->limitAbove : ch->limitBelow;
    const s32 absAngle = ch->angle < 0 ? -ch->angle : ch->angle;
    // If the turn would reach the limit, the distance to the limit is what counts, so the gun
    // slows before its stop: at angle 5000 with 1000 to go and a limit of 5461, remaining becomes
    // 461.
    if (absAngle + remaining >= limit) {
        const s32 toLimit = delta >= 0 ? limit - ch->angle : ch->angle + limit;
        remaining = toLimit < 0 ? 0 : toLimit;
    }
    // Full speed is allowed down to 2731 units, 15 degrees, from the goal, and proportionally less
    // after that. With 1092 left the factor is 0.4, and a top speed of 5461 becomes 2183.
    f32 factor = (f32)remaining / 2731.0f;
    if (target && targetRow.speedDivisor > 0.0f) {
        const f32 targetSpeed = static_cast<const AimTargetRecord*>(target)->hold / targetRow.speedDivisor;
        // A held lock can slow the gun further. The finite test keeps an infinity or a NaN out of
        // the conversion to an integer below.
        if (std::isfinite(targetSpeed) && factor > targetSpeed) factor = targetSpeed;
    }
    if (factor > 1.0f) factor = 1.0f;
    const s32 top = (s32)((f32)ch->topSpeed * factor);
    if (ch->speed > top) ch->speed = top;
    if (ch->speed < -top) ch->speed = -top;
    const s32 step = (s32)((f32)ch->speed * GameFrameTime);
    // A step longer than what is left lands exactly on the goal and stops, so the gun doesn't
    // swing back and forth across it.
    if ((delta < 0 ? -delta : delta) < (step < 0 ? -step : step)) {
        ch->angle += delta;
        ch->speed = 0;
    } else {
        ch->angle += step;
    }
    ClampChannel(ch);
}

// Takes angles relative to the mount and turns each channel the shorter way to its own.
void VehicleWeapon::Steer(s32 pitchTarget, s32 yawTarget) {
    VehicleWeaponChannel* channels[2] = {&yaw, &pitch};
    const s32 targets[2] = {yawTarget, pitchTarget};
    for (int i = 0; i < 2; ++i) {
        VehicleWeaponChannel* ch = channels[i];
        const s32 delta = Wrap(targets[i] - ch->angle);
        if (targetRow.turningMode == 1) {
            ch->angle += delta;
            ClampChannel(ch);
        } else {
            TurnChannel(ch, delta);
        }
    }
}

// Returns 0 without firing when the weapon isn't ready or the gun points too far from the aim
// point. The offset is in the gun's own space, so gunMatrix must be final for the frame.
u32 VehicleWeapon::Launch(const VuVec& offset, s32 fallback) {
    // Without an aim the point is set one unit ahead of the mount, so the cone test below compares
    // the gun with the mount: at a cosine of 0.9, a gun turned 30 degrees (0.866) doesn't fire.
    if (!(weaponFlags & VWF_HAS_AIM)) aimPoint = MountPosition().Add(MountForward());
    if (!(typeAndFree & VW_TYPE_FREE_FIRE) && !WeaponCanFire(&weapon, 1)) return 0;
    const VuVec muzzle = offset.TransformedBy(gunMatrix);
    const VuVec dir = Unit(Row(gunMatrix, 2));
    const VuVec toAim = Unit(aimPoint.Sub(MountPosition()));
    if (VxVecDot(&dir, &toAim) < targetRow.launchCosine) return 0;
    if (weapon.tracerRate && WeaponIsTracerShot(&weapon)) WeaponStartTracer(muzzle, dir);
    const u32 side = (weaponFlags & VWF_SIDE) >> VWF_SIDE_SHIFT;
    const bool atPoint = (weaponFlags & VWF_AT_POINT) != 0;
    // Exactly one way of guiding is passed: in point mode the aim point and no target, otherwise
    // the target, which may be null, and no point.
    return WeaponFireProjectile(&weapon, fallback, muzzle, dir, side, atPoint ? nullptr : target, 1.0f, 1.0f,
                                &anchor, atPoint ? &aimPoint : nullptr, 1, 0, 0.0f);
}

// Null tells Fire to use boneOrMuzzle; a class with a changing muzzle returns its own offset.
const VuVec* VehicleWeapon::MuzzleOffset() { return nullptr; }

// The base call comes first because it updates yaw and pitch. The turret then turns about the
// mount's axes and the gun about the turret's.
void VehicleWeaponTurret::Place(const VuMtx& vehicle, const VuMtx* model, const VuVec& a) {
    VehicleWeapon::Place(vehicle, model, a);
    VuMtx turn;
    VxMtxSetRotateY(&turn, (VxAngle)yaw.angle);
    turretMatrix = turn.Mul(worldMount);
    // Pitch counts upward as positive, which is the opposite sense of the rotation about X.
    VxMtxSetRotateX(&turn, (VxAngle)(-pitch.angle));
    gunMatrix = turn.Mul(turretMatrix);
    // The offset is applied along the gun's already turned axes, so the barrel swings with yaw and
    // pitch. turretMatrix isn't moved.
    const VuVec moved = barrelOffset;
    const VuVec x = Row(gunMatrix, 0), y = Row(gunMatrix, 1), z = Row(gunMatrix, 2);
    gunMatrix.m[12] += x.x * moved.x + y.x * moved.y + z.x * moved.z;
    gunMatrix.m[13] += x.y * moved.x + y.y * moved.y + z.y * moved.z;
    gunMatrix.m[14] += x.z * moved.x + y.z * moved.y + z.z * moved.z;
    // Last, because Launch reads the finished gunMatrix. A disabled weapon gets here too and is
    // turned away by Fire.
    if (weaponFlags & VWF_SELF_FIRE) Fire();
}

// Draws with the matrices of the last Place, so it has to follow that frame's Update.
void VehicleWeaponTurret::Pose() {
    if (!g_shellRender.specialDraw) return;
    const VuMtx* matrices[3] = {&worldMount, &turretMatrix, &gunMatrix};
    for (int i = 0; i < 3; ++i)
        if (bones[i] && *bones[i]) g_shellRender.specialDraw(*bones[i], matrices[i]);
}

// Fires from one of 24 tubes picked at random, in 8 columns and 3 rows.
u32 VehicleWeaponSamSite::Fire() {
    if (weaponFlags & VWF_DISABLED) return 0;
    if (!(typeAndFree & VW_TYPE_FREE_FIRE) && !WeaponCanFire(&weapon, 1)) return 0;
    // Separate bits choose column and row. For r = 13 the column is 5 and the row 1, which moves
    // the muzzle from (1.65, 1.2) to (-0.4125, 0.7).
    const u32 r = (u32)(VxRandFloat() * 65536.0f);
    VuVec tube = boneOrMuzzle;
    tube.x += (f32)(r & 7) * -0.4125f;
    tube.y += (f32)((r >> 3) % 3) * -0.5f;
    const u32 shot = Launch(tube, fallbackProjectile);
    if (shot) WeaponOnFired(&weapon, 1);
    return shot;
}

// Lobs instead of aiming straight: the nearer the target, the steeper the barrel. Only the heading
// is taken from the real direction.
void VehicleWeaponArtillery::Aim() {
    if (!(weaponFlags & VWF_HAS_AIM)) {
        VehicleWeapon::Aim();
        return;
    }
    s32 mountHeading, mountElevation, aimHeading, aimElevation;
    HeadingElevation(MountForward(), &mountHeading, &mountElevation);
    const VuVec to = aimPoint.Sub(MountPosition());
    HeadingElevation(to, &aimHeading, &aimElevation);
    // A class row without a range would otherwise cause a division by zero.
    const f32 range = targetRow.range > 0.0f ? targetRow.range : 1.0f;
    f32 d = to.Length() / range;
    if (d > 1.0f) d = 1.0f;
    // With a limit of 13653 (75 degrees), a target at half range gives 6826, or 37.5 degrees. From
    // 80 percent of the range on, the floor of 2731 (15 degrees) holds.
    s32 elevation = (s32)((1.0f - d) * (f32)pitch.limitAbove);
    if (elevation < 2731) elevation = 2731;
    if (elevation > pitch.limitAbove) elevation = pitch.limitAbove;
    Steer(Wrap(elevation - mountElevation), Wrap(aimHeading - mountHeading));
    holdCountdown = holdTime;
}

// The base Fire reaches this class's own Launch, so without an aim there is neither shell nor
// smoke.
u32 VehicleWeaponArtillery::Fire() {
    const u32 r = VehicleWeapon::Fire();
    if (!r) return r;
    // The launch smoke is looked up the first time a gun needs it, so that
    // a level without artillery never asks for it.
    if (g_vehicleWeapons.smokeParticle == kSmokeUnbound)
        g_vehicleWeapons.smokeParticle = ParticleFindInSet("CarExplode1", 0);
    WeaponLaunchSmoke(boneOrMuzzle.TransformedBy(gunMatrix), g_vehicleWeapons.smokeParticle);
    return r;
}

// Refuses here because the base Launch would make up a point just ahead of the mount and fire at
// it.
u32 VehicleWeaponArtillery::Launch(const VuVec& offset, s32 fallback) {
    if (!(weaponFlags & VWF_HAS_AIM)) return 0;
    return VehicleWeapon::Launch(offset, fallback);
}

// Place calls Aim before WeaponUpdate, so the timers are put back before that frame's update sees
// them.
void VehicleWeaponWLArtillery::Aim() {
    VehicleWeaponArtillery::Aim();
    // Idle, its reload stays full.
    if (!(weaponFlags & VWF_HAS_AIM)) {
        weapon.reloadTimer = weapon.reloadTime;
        weapon.fastReloadTimer = weapon.fastReloadTime;
    }
}

u32 VehicleWeaponF22Artillery::Launch(const VuVec& offset, s32 fallback) {
    if (!(weaponFlags & VWF_HAS_AIM)) return 0;
    return VehicleWeapon::Launch(offset, fallback);
}

// Makes a tracer line of 0.1 to 0.5 s from the gun to the aim point and no projectile, without
// asking WeaponCanFire. It returns 0 even so, which keeps VehicleWeaponSet::Fire from starting
// muzzle effects.
u32 VehicleWeaponAAGunMag::Fire() {
    if (weaponFlags & VWF_DISABLED) return 0;
    g_vehicleWeapons.AddTracer(VuVec(gunMatrix.m[12], gunMatrix.m[13], gunMatrix.m[14]), aimPoint,
                               0.1f + 0.4f * VxRandFloat());
    WeaponOnFired(&weapon, 1);
    return 0;
}

// Builds the weapon but doesn't mark the slot as used; Alloc does that. Every Class value needs a
// case here, because ApplyRow uses the result without a null test.
VehicleWeapon* VehicleWeaponCreate(VehicleWeaponSlot* slot, s32 type) {
    if (!slot || type < 0 || type >= VEHICLE_WEAPON_TYPES) return nullptr;
    VehicleWeapon* w = nullptr;
    switch (kRows[type].cls) {
    case C_TANK: w = Build<VehicleWeaponTank>(slot); break;
    case C_TURRET: w = Build<VehicleWeaponTurret>(slot); break;
    case C_JEEP: w = Build<VehicleWeaponJeepGun>(slot); break;
    case C_HUMVEE: w = Build<VehicleWeaponHumveeGun>(slot); break;
    case C_SAMSITE: w = Build<VehicleWeaponSamSite>(slot); break;
    case C_ARTILLERY: w = Build<VehicleWeaponArtillery>(slot); break;
    case C_F22GUN: w = Build<VehicleWeaponF22Gun>(slot); break;
    case C_F22BOMB: w = Build<VehicleWeaponF22Bomb>(slot); break;
    case C_F22MISSILE: w = Build<VehicleWeaponF22Missile>(slot); break;
    case C_F22ARTILLERY: w = Build<VehicleWeaponF22Artillery>(slot); break;
    case C_MIGGUN: w = Build<VehicleWeaponMigGun>(slot); break;
    case C_MIGBOMB: w = Build<VehicleWeaponMigBomb>(slot); break;
    case C_STEALTHBOMB: w = Build<VehicleWeaponStealthBomb>(slot); break;
    case C_WLARTILLERY: w = Build<VehicleWeaponWLArtillery>(slot); break;
    case C_WLMISSILE: w = Build<VehicleWeaponWLMissile>(slot); break;
    case C_HELIGUN: w = Build<VehicleWeaponHeliGun>(slot); break;
    case C_HELIMISSILE: w = Build<VehicleWeaponHeliMissile>(slot); break;
    case C_POLICE: w = Build<VehicleWeaponPoliceCarGun>(slot); break;
    case C_AAMAG: w = Build<VehicleWeaponAAGunMag>(slot); break;
    }
    ApplyRow(w, type);
    slot->weapon = w;
    slot->type = type;
    return w;
}

// The nth weapon of a set-up, ignoring case. "WEAPON_F22" gives 10 for 0, 11 for 1 and -1 for 2,
// the same answer as for an unknown name.
s32 VehicleWeaponTypeFor(const char* name, int nth) {
    if (!name || nth < 0 || nth >= 4) return -1;
    for (const Selector& s : kSelectors)
        if (VxStrICmp(s.name, name) == 0) return s.types[nth];
    return -1;
}

// Null past the end, so a caller can count up from 0 until it gets one.
const char* VehicleWeaponSetupName(s32 index) {
    constexpr s32 n = (s32)(sizeof kSelectors / sizeof kSelectors[0]);
    return index >= 0 && index < n ? kSelectors[index].name : nullptr;
}

namespace {

// The pool's records live in the module's own storage: the level's memory
// is the scenes' and its characters', and stays theirs.
VehicleWeaponSlot g_slotStorage[VEHICLE_WEAPONS];
VehicleWeaponSet g_setStorage[VEHICLE_WEAPON_SETS];

}  // namespace

// The whole pool is reset first, since that would wipe anything found before it. The slots are
// static and may still hold the last level's weapons, so they are cleared by hand.
void VehicleWeaponPool::EnterLevel() {
    *this = VehicleWeaponPool{};
    cursor = -1;
    smokeParticle = kSmokeUnbound;
    for (VehicleWeaponSlot& s : g_slotStorage) {
        s.weapon = nullptr;
        s.type = -1;
        s.inUse = 0;
    }
    for (VehicleWeaponSet& s : g_setStorage) s = VehicleWeaponSet{};
    slots = g_slotStorage;
    sets = g_setStorage;
    for (int i = 0; i < VWB_COUNT; ++i) LevelFindSpecial(&boneSpecials[i], kVehicleWeaponBoneNames[i], 0, false);
    // The tracer lines are drawn with the first material of the level's
    // "Electric" special; a level without one draws none (and no bolt is
    // drawn with a material of the level before).
    LevelFindSpecial(&electric, "Electric", 0, false);
    const VxHSpecial* look = static_cast<const VxHSpecial*>(electric);
    VxMaterial* m = look && VxSpecialGetMaterialCount(look) > 0 ? VxSpecialGetMaterial(look, 0) : nullptr;
    VxRndrSetLightningParams(m, 0.0f, 0.0f, 1.0f, 1.0f);
    LevelFindSpecial(&pickNodePickup, "PickNodePickup", 0, true);
}

// With the slot and set pointers gone, Get, Alloc and AllocSet answer with nothing until the next
// EnterLevel.
void VehicleWeaponPool::ExitLevel() { *this = VehicleWeaponPool{}; cursor = -1; }

VehicleWeapon* VehicleWeaponPool::Get(s32 slot) const {
    if (!slots || slot < 0 || slot >= VEHICLE_WEAPONS || !slots[slot].inUse) return nullptr;
    return slots[slot].weapon;
}

// Takes the lowest free slot and returns its index, or VEHICLE_WEAPON_NONE when the type is bad or
// the pool is full.
s32 VehicleWeaponPool::Alloc(s32 type) {
    if (!slots || type < 0 || type >= VEHICLE_WEAPON_TYPES) return VEHICLE_WEAPON_NONE;
    for (s32 i = 0; i < VEHICLE_WEAPONS; ++i) {
        VehicleWeaponSlot& s = slots[i];
        if (s.inUse) continue;
        VehicleWeapon* w = VehicleWeaponCreate(&s, type);
        if (!w) return VEHICLE_WEAPON_NONE;
        s.inUse = 1;
        // Place compares this number with the cursor, so without it the weapon would never get its
        // turn to look for a target.
        w->weaponFlags = (w->weaponFlags & ~(0x3FFu << VWF_SLOT_SHIFT)) | ((u32)i << VWF_SLOT_SHIFT);
        // The first weapon starts the cursor; later ones wait for NextUsed to reach them.
        if (cursor < 0) cursor = i;
        return i;
    }
    return VEHICLE_WEAPON_NONE;
}

// Resets the set before handing it out, so no pointers of its last owner remain. Null when all are
// taken.
VehicleWeaponSet* VehicleWeaponPool::AllocSet() {
    if (!sets) return nullptr;
    for (s32 i = 0; i < VEHICLE_WEAPON_SETS; ++i)
        if (!sets[i].inUse) {
            sets[i] = VehicleWeaponSet{};
            sets[i].inUse = 1;
            return &sets[i];
        }
    return nullptr;
}

// Moves the cursor to the next slot in use, wrapping at the end. The last step tests the current
// slot itself, so a lone weapon keeps its turn; with none in use the cursor becomes -1.
void VehicleWeaponPool::NextUsed() {
    if (!slots) {
        cursor = -1;
        return;
    }
    for (s32 k = 1; k <= VEHICLE_WEAPONS; ++k) {
        const s32 i = ((cursor < 0 ? -1 : cursor) + k + VEHICLE_WEAPONS) % VEHICLE_WEAPONS;
        if (slots[i].inUse) {
            cursor = i;
            return;
        }
    }
    cursor = -1;
}

void VehicleWeaponPool::AddTracer(const VuVec& start, const VuVec& end, f32 duration) {
    // Written as a negation so that a NaN is refused along with zero and less; DrawTracers divides
    // by the duration.
    if (!(duration > 0.0f)) return;
    // With every entry busy the new tracer is silently dropped.
    for (VehicleWeaponTracer& t : tracers)
        if (!t.inUse) {
            t = {start, end, 0.0f, duration, 1};
            return;
        }
}

// Also ages the tracers, so it must run once a frame: a second call would shorten their lives.
void VehicleWeaponPool::DrawTracers() {
    for (VehicleWeaponTracer& t : tracers) {
        if (!t.inUse) continue;
        // Fades in over the first half of its life and out over the second.
        const f32 r = t.age / t.duration;
        const f32 fade = r < 0.5f ? 2.0f * r : 1.0f - 2.0f * (r - 0.5f);
        // A quarter of the way through, the fade is 0.5 and alpha 63. At age 0 alpha is 0, so the
        // first draw can't be seen.
        const u32 alpha = (u32)(127.0f * (fade < 0.0f ? 0.0f : fade));
        const u32 colour = (alpha << 24) | 0x7F7F7Fu;
        const VxVec sag = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 2; ++k) VxRndrAddLightning(1, &t.start, &t.end, &sag, 1.5f, 2.0f, 0.015f, 1.0f, colour);
        const f32 p[3] = {t.start.x, t.start.y, t.start.z};
        AudioPlayNameAt("wpn_draxmoor_laser", p);
        t.age += GameFrameTime;
        if (t.age >= t.duration) t.inUse = 0;
    }
}

// A place without a weapon of its own falls back to the first, so a set with one gun answers for
// each valid index. Muzzle effects start only when Fire returned something.
u32 VehicleWeaponSet::Fire(int i) {
    if (i < 0 || i >= VEHICLE_WEAPONS_PER_SET) return 0;
    VehicleWeapon* w = weapons[i] ? weapons[i] : weapons[0];
    if (!w) return 0;
    const u32 r = w->Fire();
    if (r) {
        const VxVec at = {w->gunMatrix.m[12], w->gunMatrix.m[13], w->gunMatrix.m[14]};
        WeaponStartMuzzleEffects(&w->weapon, &at, &w->aimPoint, 2, i, nullptr);
    }
    return r;
}

void VehicleWeaponSet::AimAt(int i, const VuVec& point) {
    if (i < 0 || i >= VEHICLE_WEAPONS_PER_SET) return;
    VehicleWeapon* w = weapons[i] ? weapons[i] : weapons[0];
    if (w) w->AimAt(point);
}

// Gives the weapons' slots and the set back to the pool. The weapon objects stay in storage until
// reused, so a pointer kept elsewhere may later show a different weapon. The cursor isn't moved;
// NextUsed does that.
void VehicleWeaponSet::Release() {
    for (VehicleWeapon*& w : weapons) {
        if (!w) continue;
        const u32 slot = w->PoolSlot();
        if (g_vehicleWeapons.slots && slot < (u32)VEHICLE_WEAPONS) g_vehicleWeapons.slots[slot].inUse = 0;
        w->weaponFlags |= VEHICLE_WEAPON_SLOT_NONE << VWF_SLOT_SHIFT;
        w->DropTarget();
        w = nullptr;
    }
    inUse = 0;
}

// Replaces the factory delay, 7 s or none, with up to 0.8 s drawn separately for each weapon, so
// that they don't all start together.
void VehicleWeaponSet::RandomiseStartDelays() {
    for (VehicleWeapon* w : weapons)
        if (w) w->startDelay = w->startDelayCountdown = 0.8f * VxRandFloat();
}

void VehicleWeaponSet::Pose() {
    for (VehicleWeapon* w : weapons)
        if (w) w->Pose();
}

// Goes before Pose and Fire in a frame, as both use the matrices made here.
void VehicleWeaponSet::Update(const VuMtx& vehicle, const VuMtx* model, const VuVec& a, bool wrecked) {
    for (VehicleWeapon* w : weapons) {
        if (!w) continue;
        // The flag is rewritten on each update from wrecked, before Place reads it, so setting
        // VWF_DISABLED from elsewhere doesn't last.
        if (wrecked) w->weaponFlags |= VWF_DISABLED;
        else w->weaponFlags &= ~VWF_DISABLED;
        w->Place(vehicle, model, a);
    }
}
