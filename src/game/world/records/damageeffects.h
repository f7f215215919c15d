#pragma once
// A character type's damage effects, read from three lines of its CREATURE
// definition: DAMAGELOCATOR names the model nodes hit effects appear at
// ("ALL" every node, resolved by the type's first creature), DAMAGEEFFECT
// lists the effects hits play for the robot or the vehicle form and the
// damage limits that choose among them, LOWENERGYEFFECT the effects that
// repeat while the character's energy is low.
//
// An effect is named by a VFX_ sequence name or else a PFX_ particle name
// (39, none, when neither matches; the line is still kept). The block has
// fixed room: 2 low-energy records, 24 locators, 8 entries, 8 limit pairs;
// a line past that room is left out with a warning naming the line's kind.
// An entry whose form word is neither "Robot" nor "Vehicle" is a robot's;
// a LOWENERGYEFFECT line that leaves a number out gets energy 0, high and
// low time 1 second.
//
// Blocks live in the level heap and are made while the definitions are
// read, on the loader's worker.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

struct VxFPar;

constexpr int DAMAGE_LOW_ENERGY_MOST = 2;
constexpr int DAMAGE_LOCATORS_MOST = 24;
constexpr int DAMAGE_ENTRIES_MOST = 8;
constexpr int DAMAGE_LIMITS_MOST = 8;
constexpr u32 DAMAGE_FORM_VEHICLE = 0;
constexpr u32 DAMAGE_FORM_ROBOT = 1;

struct EffectRef {
    u32 id;
    u8 isVfx;
};

struct LowEnergyEffect {
    u32 effect;
    f32 Energy;
    f32 HighTime;
    f32 LowTime;
    u8 isVfx;
};

struct DamageEffectEntry {
    u32 effect;
    f32 period;
    f32 amountScale;
    f32 durationScale;
    f32 unused;
    u8 form;
    u8 isVfx;
};

struct DamageLimitPair {
    f32 limit;
    s32 entry;  // -1 when the line's effect was not found
};

struct DamageEffects {
    LowEnergyEffect lowEnergy[DAMAGE_LOW_ENERGY_MOST];
    s32 lowEnergyCount;
    s32 locators[DAMAGE_LOCATORS_MOST];
    s32 locatorCount;  // -1: every node of the model, until resolved
    DamageEffectEntry entries[DAMAGE_ENTRIES_MOST];
    s32 robotCount;
    s32 vehicleCount;
    DamageLimitPair limits[DAMAGE_LIMITS_MOST];
    s32 limitCount;

    bool AddLowEnergy(const LowEnergyEffect& record);
    const LowEnergyEffect* FindLowEnergy(f32 energyFraction) const;
    void ExpandAllLocators(s32 nodeCount);
    s32 GetLocator(s32 i) const;
    bool AddEntry(const DamageEffectEntry& entry);
    bool GetEntry(s32 i, DamageEffectEntry* out) const;
    f32 GetPeriod(s32 i) const;
    f32 ScaleDuration(s32 i, f32 damage) const;
    s32 ScaleAmount(s32 i, f32 damage) const;
    bool AddLimit(const DamageLimitPair& pair);
    s32 FindEntry(const char* name, s32 form) const;
    s32 PickRobotEffect(f32 damage) const;
    s32 PickVehicleEffect(f32 damage) const;
    s32 EntryCount() const { return robotCount + vehicleCount; }

private:
    s32 Pick(f32 damage, u8 form, s32 formCount) const;
};

// A cleared block from the level heap, also the block being filled; null
// when the heap has no room.
DamageEffects* AllocDamageEffects();
// The same at a cursor of the caller's (the definitions' own store).
DamageEffects* AllocDamageEffectsAt(u8** cursor, u8* end);
DamageEffects* DamageEffectsCurrent();
void DamageEffectsSetCurrent(DamageEffects* block);
void DamageEffectsReadLocator(VxFPar* parser, void* arg);
void DamageEffectsReadEffect(VxFPar* parser, void* arg);
void DamageEffectsReadLowEnergy(VxFPar* parser, void* arg);
u32 EffectRefResolve(const char* name, EffectRef* out);
// The two name look-ups as the character definitions and the creature
// code take them: a VFX_ index (175 none) and a PFX_ index (39 none).
int DamageEffectsVfxIndex(const char* name);
int DamageEffectsPfxIndex(const char* name);

// The effects played at a position: the handle a locator keeps (-1 none).
s32 DamageEffectPlay(const EffectRef& effect, const VuVec& position);
s32 LowEnergyEffectPlay(const LowEnergyEffect& record, const VuVec& position);
