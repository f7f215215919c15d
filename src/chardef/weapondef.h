#pragma once
// Weapon definitions: the Weapon blocks of the main configuration file fill
// a table of at most 90 definitions found by name; every creature and
// vehicle weapon holds a copy by value, which is that weapon's live state
// (clip, timers, shot counter, muzzle effects). See weapondef.cpp.
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int WEAPON_DEFS_MAX = 90;
constexpr int WEAPON_MUZZLE_SLOTS = 8;
constexpr u16 WEAPON_HANDLE_FREE = 0xFFFF;
constexpr int WEAPON_HUD_SLOT_UNKNOWN = 4;
constexpr int WEAPON_ICON_ROWS = 32;
constexpr s32 WEAPON_SOUND_NONE = 217;

struct WeaponDef {
    u32 bits;                 // clip size, rounds, bullets per shot, ... (accessors below)
    f32 closeDamageRadius;
    f32 closeDamageForce;
    f32 postFireDelay;
    f32 fireTimer;
    f32 reloadTime;
    f32 reloadTimer;
    f32 fastReloadTime;
    f32 fastReloadTimer;
    f32 fireTimerRate;
    f32 holdBurst;
    f32 rotaryRadius;
    s8 shotCounter;
    const char* name;
    const void* owner;        // the creature owning this copy
    u8 tracerRate;
    s32 muzzleParticles[2];
    s32 muzzleVfx[2];
    u16 muzzleEffectHandles[WEAPON_MUZZLE_SLOTS];
    u8 muzzleEffectUsed[WEAPON_MUZZLE_SLOTS];
    s32 projectileVfx;
    s32 projectile;

    void SetDefaults();

    // The packed word.
    u32 ClipSize() const { return bits & 0x1FF; }
    u32 Rounds() const { return (bits >> 9) & 0x1FF; }
    u32 BulletsPerShot() const { return (bits >> 18) & 0xF; }
    u32 MaxActiveBullets() const { return (bits >> 22) & 0xF; }
    bool CloseDamage() const { return (bits >> 26) & 1; }
    u32 HudSlot() const { return (bits >> 27) & 0x7; }
    u32 HudIcon() const { return (bits >> 30) & 1; }
    void SetClipSize(u32 v) { bits = (bits & ~0x1FFu) | (v & 0x1FF); }
    void SetRounds(u32 v) { bits = (bits & ~(0x1FFu << 9)) | ((v & 0x1FF) << 9); }
    void SetBulletsPerShot(u32 v) { bits = (bits & ~(0xFu << 18)) | ((v & 0xF) << 18); }
    void SetMaxActiveBullets(u32 v) { bits = (bits & ~(0xFu << 22)) | ((v & 0xF) << 22); }
    void SetCloseDamage(bool on) { bits = (bits & ~(1u << 26)) | ((on ? 1u : 0u) << 26); }
    void SetHudSlot(u32 v) { bits = (bits & ~(0x7u << 27)) | ((v & 0x7) << 27); }
    void SetHudIcon(u32 v) { bits = (bits & ~(1u << 30)) | ((v & 1) << 30); }
};

// ---- configuration: the Weapon and ForceProjectiles rows of the main
// configuration file's top table, and the Weapon block's table.
void WeaponBlockRead(VxFPar* parser, void* arg);
void ForceProjectilesRead(VxFPar* parser, void* arg);
const VxFParCmd* WeaponBlockTable();
s32 WeaponForceProjectiles();
void WeaponDefsClear();  // an empty table (tests, tools)

// ---- lookup
WeaponDef* WeaponDefFind(const char* name);
const WeaponDef* WeaponDefGet(int slot);  // the table's slot, null when empty
void WeaponFind(WeaponDef* out, const char* name, const void* owner);

// ---- per copy
u32 WeaponGetRounds(const WeaponDef* w);
bool WeaponCanFire(const WeaponDef* w, u32 rounds);
bool WeaponIsTracerShot(const WeaponDef* w);
void WeaponOnFired(WeaponDef* w, u32 rounds);
void WeaponUpdate(WeaponDef* w, f32 dt);
void WeaponStartMuzzleEffects(WeaponDef* w, const VxVec* point, const VxVec* direction, int kindBit, int muzzle,
                              u32* sequence);
// Running muzzle VFX of every weapon.
int WeaponMuzzleVfxRunning();
