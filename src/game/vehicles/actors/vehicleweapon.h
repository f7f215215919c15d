#pragma once
// Mounted vehicle weapons: the guns, launchers and turrets that tanks,
// anti-aircraft sites, jeeps, artillery, police cars, jets, helicopters and
// the robots' aircraft forms carry. Each is a VehicleWeapon of one of
// seventeen classes, built in a slot of the level's one VehicleWeaponPool
// from a factory type (0..36) and holding its own WeaponDef copy; a vehicle
// owns up to five in a VehicleWeaponSet.
//
// Every frame a weapon is placed on its vehicle, asks the target manager
// for a lock when its turn comes (one weapon a frame), turns its yaw and
// pitch channels toward its aim point and reloads. A weapon fires only when
// its clip holds a round and its fire timer has run out, and only along a
// barrel that points near enough at the aim; a launch outside that cone
// spends no round. A new weapon waits its start delay before it aims; an
// aim request holds the aim for its hold time, then it turns back to rest.
//
// Limits: 64 weapons, 64 sets, 32 tracer lines a level; a full pool gives
// the vehicle no weapon.
#include "chardef/weapondef.h"
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int VEHICLE_WEAPONS = 64;
constexpr int VEHICLE_WEAPON_SETS = 64;
constexpr int VEHICLE_WEAPONS_PER_SET = 5;
constexpr int VEHICLE_WEAPON_TRACERS = 32;
constexpr s32 VEHICLE_WEAPON_TYPES = 37;
constexpr u32 VEHICLE_WEAPON_SLOT_NONE = 0x3FF;
constexpr s32 VEHICLE_WEAPON_NONE = -1;

// The turret bones the level's scenes may hold, in the pool's order.
enum VehicleWeaponBone : u8 {
    VWB_TANK_BASE, VWB_TANK_TURRET, VWB_TANK_GUN, VWB_SHILKA_TURRET, VWB_SHILKA_GUN, VWB_JEEP_BASE, VWB_JEEP_GUN,
    VWB_SAM_PIVOT, VWB_SAM_LAUNCHER, VWB_COUNT, VWB_NONE = 0xFF
};
// The scene object names of the bones, by VehicleWeaponBone.
extern const char* const kVehicleWeaponBoneNames[VWB_COUNT];

// weaponFlags.
constexpr u32 VWF_SIDE_SHIFT = 3;
constexpr u32 VWF_SIDE = 0x7u << VWF_SIDE_SHIFT;
constexpr u32 VWF_SELF_FIRE = 1u << 6;
constexpr u32 VWF_AT_POINT = 1u << 7;
constexpr u32 VWF_HAS_AIM = 1u << 8;
constexpr u32 VWF_DISABLED = 1u << 9;
constexpr u32 VWF_MASK1_SHIFT = 10, VWF_MASK2_SHIFT = 16;
constexpr u32 VWF_SLOT_SHIFT = 22;
constexpr u32 VW_TYPE_FREE_FIRE = 0x80;  // typeAndFree: fire without ammunition and timer checks

// A turning channel: angles in 16-bit angle units, held in 32 bits.
struct VehicleWeaponChannel {
    s32 angle, speed, topSpeed, limitBelow, limitAbove;
};

// The target manager's class row a weapon copies: range, the least cosine
// between barrel and aim for a launch, a speed divisor, the turning mode.
struct VehicleWeaponTargetRow {
    f32 range;
    f32 words12[2];
    f32 launchCosine;
    f32 speedDivisor;
    f32 word5;
    u32 turningMode;  // 0 smooth, 1 direct
};

class VehicleWeapon {
public:
    virtual void Place(const VuMtx& vehicle, const VuMtx* model, const VuVec& anchor);
    virtual void Pose();
    virtual u32 Fire();
    virtual void Aim();
    virtual u32 Launch(const VuVec& muzzleOffset, s32 fallbackProjectile);
    virtual const VuVec* MuzzleOffset();

    void AimAt(const VuVec& point);
    void SetSelfFire(bool on);
    // The channels toward their targets: direct or smooth by the target row.
    void Steer(s32 pitchTarget, s32 yawTarget);
    void TurnChannel(VehicleWeaponChannel* ch, s32 delta);
    // The held lock's mark cleared, the lock forgotten.
    void DropTarget();
    VuVec MountPosition() const { return VuVec(worldMount.m[12], worldMount.m[13], worldMount.m[14]); }
    VuVec MountForward() const;
    s32 FactoryType() const { return (s32)(typeAndFree & 0x7F); }
    u32 PoolSlot() const { return weaponFlags >> VWF_SLOT_SHIFT; }

    VuMtx mountMatrix = VxMtxIdentity;
    VuMtx worldMount = VxMtxIdentity;
    VuMtx turretMatrix = VxMtxIdentity;
    VuMtx gunMatrix = VxMtxIdentity;
    VuVec aimPoint = VuVec(0.0f, 0.0f, 0.0f);
    VuVec anchor = VuVec(0.0f, 0.0f, 0.0f);
    u32 weaponFlags = 0;
    s32 smokeEffect = -1;
    s32 fallbackProjectile = 70;
    f32 holdTime = 5.0f, holdCountdown = 0.0f;
    f32 startDelay = 7.0f, startDelayCountdown = 7.0f;
    f32 arcLaunch[3] = {0.0f, 0.0f, 0.0f};
    VehicleWeaponChannel pitch = {}, yaw = {};
    s32 turnAccel = 5461;
    VehicleWeaponTargetRow targetRow = {};
    u32 typeAndFree = 0;
    void* target = nullptr;
    WeaponDef weapon = {};
    VuVec boneOrMuzzle = VuVec(0.0f, 0.0f, 0.0f);
    VuVec muzzle2 = VuVec(0.0f, 0.0f, 0.0f);  // the second launch of the two-muzzle classes
    VuVec barrelOffset = VuVec(0.0f, 0.0f, 0.0f);
    // The turret classes' bones (base, turret, gun): the pool's handles,
    // drawn with the mount, turret and gun matrices; null when the class
    // has none there.
    const ShellSpecial* bones[3] = {nullptr, nullptr, nullptr};
    u8 turret = 0, artillery = 0, twoMuzzles = 0, arcing = 0;
};

// The seventeen classes. Most differ only in their factory row; the ones
// with behaviour of their own override it.
class VehicleWeaponTurret : public VehicleWeapon {
public:
    void Place(const VuMtx& vehicle, const VuMtx* model, const VuVec& anchor) override;
    void Pose() override;
};
class VehicleWeaponTank : public VehicleWeaponTurret {};
class VehicleWeaponJeepGun : public VehicleWeaponTurret {};
class VehicleWeaponHumveeGun : public VehicleWeaponTurret {};
class VehicleWeaponSamSite : public VehicleWeaponTurret {
public:
    u32 Fire() override;
};
class VehicleWeaponArtillery : public VehicleWeaponTurret {
public:
    void Aim() override;
    u32 Fire() override;
    u32 Launch(const VuVec& muzzleOffset, s32 fallbackProjectile) override;
};
class VehicleWeaponWLArtillery : public VehicleWeaponArtillery {
public:
    void Aim() override;
};
class VehicleWeaponAAGunMag : public VehicleWeaponTurret {
public:
    u32 Fire() override;
};
class VehicleWeaponF22Gun : public VehicleWeapon {};
class VehicleWeaponF22Bomb : public VehicleWeapon {};
class VehicleWeaponF22Missile : public VehicleWeapon {};
class VehicleWeaponF22Artillery : public VehicleWeapon {
public:
    u32 Launch(const VuVec& muzzleOffset, s32 fallbackProjectile) override;
};
class VehicleWeaponMigGun : public VehicleWeapon {};
class VehicleWeaponMigBomb : public VehicleWeapon {};
class VehicleWeaponStealthBomb : public VehicleWeapon {};
class VehicleWeaponWLMissile : public VehicleWeapon {};
class VehicleWeaponHeliGun : public VehicleWeapon {
public:
    const VuVec* MuzzleOffset() override { return &boneOrMuzzle; }
};
class VehicleWeaponHeliMissile : public VehicleWeaponHeliGun {};
class VehicleWeaponPoliceCarGun : public VehicleWeapon {};

struct VehicleWeaponSlot {
    alignas(16) u8 storage[sizeof(VehicleWeapon) + 64];
    VehicleWeapon* weapon;
    s32 type;
    u8 inUse;
};

struct VehicleWeaponSet {
    VehicleWeapon* weapons[VEHICLE_WEAPONS_PER_SET];
    u8 inUse;

    u32 Fire(int i);
    void AimAt(int i, const VuVec& point);
    void Release();
    void RandomiseStartDelays();
    // The vehicle's draw step: every weapon poses its bones.
    void Pose();
    // The per-frame step of the vehicle's update callback: every weapon's
    // disabled bit follows the vehicle's wreck, then it is placed.
    void Update(const VuMtx& vehicle, const VuMtx* model, const VuVec& anchor, bool wrecked);
};

struct VehicleWeaponTracer {
    VuVec start, end;
    f32 age, duration;
    u8 inUse;
};

struct VehicleWeaponPool {
    VehicleWeaponSlot* slots;        // VEHICLE_WEAPONS; null outside a level
    VehicleWeaponSet* sets;          // VEHICLE_WEAPON_SETS
    s32 cursor;                      // the slot that may ask for a lock this frame; -1 none
    VehicleWeaponTracer tracers[VEHICLE_WEAPON_TRACERS];
    s32 smokeParticle;
    ShellSpecial boneSpecials[VWB_COUNT];  // null where the level has no such bone
    ShellSpecial electric;                 // the tracer lines' look; null none
    ShellSpecial pickNodePickup;           // looked up for the level's effects; no weapon draws it

    // Every slot and set free, the lock turn with nobody; the level's bones,
    // the "Electric" look (the tracer lines drawn with its first material)
    // and "PickNodePickup" looked up by name.
    void EnterLevel();
    void ExitLevel();
    s32 Alloc(s32 type);
    VehicleWeaponSet* AllocSet();
    void NextUsed();
    void AddTracer(const VuVec& start, const VuVec& end, f32 duration);
    void DrawTracers();
    VehicleWeapon* Get(s32 slot) const;
};

extern VehicleWeaponPool g_vehicleWeapons;

// Builds the class of a type in the slot; any type outside 0..36 builds
// nothing (null).
VehicleWeapon* VehicleWeaponCreate(VehicleWeaponSlot* slot, s32 type);
// The factory type a WEAPON_ name selects, the nth of its list (-1 none).
s32 VehicleWeaponTypeFor(const char* name, int nth);
// The WEAPON_ name of a set-up index (0 .. count - 1), null outside.
const char* VehicleWeaponSetupName(s32 index);
