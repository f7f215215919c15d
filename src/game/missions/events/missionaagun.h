#pragma once
// The AA guns: up to 32 fixed guns at placements of the level, each a
// direct-drive vehicle made when the player comes near and given up when he
// leaves, aimed and fired at the player, raised out of the ground, shielded
// (missionaagun.cpp).
#include "game/missions/manager/missionmodule.h"

class DDVehicle;
struct VehicleWeaponSet;

constexpr int AAGUN_MOST = 32;
constexpr int AAGUN_ACTIVE_MOST = 8;
constexpr u16 AAGUN_RAISED = 768;
constexpr u16 AAGUN_NONE = 0xFFFF;

// kindFlags and gunFlags.
constexpr u8 AAGUN_SHIELDED = 0x10;
constexpr u8 AAGUN_SHIELD_LOST = 0x20;
constexpr u8 AAGUN_KEEP_MARK = 0x40;
constexpr u8 AAGUN_RANGED_IMMUNE = 0x80;
constexpr u8 AAGUN_MELEE_WEAPON_IMMUNE = 0x01;
constexpr u8 AAGUN_MELEE_IMMUNE = 0x02;
constexpr u8 AAGUN_DESTROYED = 0x04;
constexpr u8 AAGUN_POP_NEAR = 0x08;
constexpr u8 AAGUN_POP_FAR = 0x10;
constexpr u8 AAGUN_BREAKABLE = 0x20;
constexpr u8 AAGUN_BLIP = 0x40;
constexpr u8 AAGUN_TARGETS_LINKED = 0x80;

struct AAGunTemplate {
    s16 x, y, z;
    s16 rotX, rotY, rotZ;
    u16 fireInterval;
    s16 energy;
    u16 respawnDelay;
    u16 ammo;
    u8 range;
    u8 popRange;
    u8 kindFlags;
    u8 gunFlags;
    u16 overrideFlags;
};

struct AAGunRecord {
    AAGunTemplate head;
    s16 fireCountdown;
    s16 wreckTimer;
    u16 vehicleIndex;
    u16 shots;
    DDVehicle* vehicle;
    VehicleWeaponSet* weaponSet;
    MissionModule* linkedTarget;
    s16 riseDirection;
    u16 height;
    u16 shieldA, shieldB;
    s8 driveType;
    s8 weaponSetKind;
};

// The template every AA gun module fills before a Create.
extern AAGunTemplate g_aaGunTemplate;
void AAGunTemplateReset();
// The index of an AAGUNTYPE_ name, 0 for an unknown one.
s32 AAGunKind(const char* name);

class MissionAAGun : public MissionModule {
public:
    void ApplyArgs() override;
    void Update() override;
    void Release() override;
    void ParseArg(const char* text) override;
    bool ClassCommand(const char* text, u32 hash) override;
    f32 GetValue(const u32* words) override;
    void OnPhysObjNotice(PhysObjInstance* instance) override;

    void HandleKey(const char* text, u32 hash);
    void CreateGuns(const char* value);
    void ResetRecord(AAGunRecord* g) const;
    void SpawnGun(AAGunRecord* g);
    void GiveUp(AAGunRecord* g);
    void GunUpdate(AAGunRecord* g);
    // Whether the gun is still moving (a gun that does not pop up is raised).
    bool PopUp(AAGunRecord* g);
    void PlaceShields(AAGunRecord* g);
    void ReleaseShields(AAGunRecord* g);
    VxVec PlacedAt(const AAGunRecord& g) const;

    VuVec aimPoint = VuVec(0.0f, 0.0f, 0.0f);
    AAGunRecord guns[AAGUN_MOST] = {};
    MissionModule* linkValue = nullptr;
    u8 active = 0;
    u8 count = 0;
    u8 moduleFlags = 0;
};
