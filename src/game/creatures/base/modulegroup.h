#pragma once
// Module groups: the creatures (at most 20) that one mission module drives.
// The creature manager keeps ten group records a level, hands one to a
// module, adds the creatures it spawns for it and takes out those that leave
// it; the operations here are those a mission module runs on its group:
// reading the members and pushing one setting onto every member at once.
// See modulegroup.cpp.
#include "vx2api/vxcore/vxtypes.h"

class Creature;
struct AiCharacter;
struct AiPath;
struct SpecialEntry;
struct VxVec;
struct VuMtx;

constexpr int MODULE_GROUP_MEMBERS = 20;
constexpr int MODULE_GROUPS = 10;  // records the creature manager keeps a level
constexpr s32 MODULE_GROUP_NO_LIMIT = 0x7FFFFFFF;

// Group flags.
constexpr u32 MODULE_GROUP_SPAWNED = 0x2;          // the creature manager's own bit
constexpr u32 MODULE_GROUP_MISSION = 0x4;          // members carry the mission-group bit
constexpr u32 MODULE_GROUP_STEP = 0x8;             // members carry the program-step bit
constexpr u32 MODULE_GROUP_KEEP_DISTANCES = 0x10;  // ApplySettings leaves the transform distances
constexpr u32 MODULE_GROUP_NO_MARK = 0x40;         // members lose the creature's group mark
constexpr u32 MODULE_GROUP_AI_BIT = 0x80;          // members carry the AI group bit
constexpr u32 MODULE_GROUP_ENERGY = 0x100;         // energy is set
constexpr u32 MODULE_GROUP_MAX_ENERGY = 0x200;     // maxEnergy is set
constexpr u32 MODULE_GROUP_ENERGY_THRESHOLD = 0x400;

struct ModuleGroup {
    // Handed to creatures added from now on, each while its flag is set; the
    // words are kept exactly as the caller gives them.
    u32 energy;
    u32 maxEnergy;
    u32 energyThreshold;
    s32 count;             // members
    u32 managerWords[2];   // the creature manager's bookkeeping
    u32 typeHash;          // of the owning module
    u32 nameHash;          // of the owning module; 0 while the group is free
    u32 managerWord2;
    AiCharacter* owner;    // the owning module's owner
    u32 managerWord3;
    u32 flags;
    Creature* members[MODULE_GROUP_MEMBERS];  // empty slots are null, holes allowed
    // The family SetCollisionFamily gave the members (0 none): the manager
    // writes it into their vehicle forms' bodies every frame.
    u8 collisionFamily;

    // The n-th member counting occupied slots from 0; null when there are n
    // or fewer.
    Creature* GetMember(int n) const;
    // The spline point of the member in slot 0..19; -1 for an empty slot
    // (and, with one warning, for a slot outside the group).
    s32 GetMemberPointIndex(int slot) const;
    // True when there is a member and every member is dead.
    bool AllDead() const;

    // Settings pushed onto every member present now.
    void ApplySettings(const f32 transformDistances[4], u8 formControl);
    void EmptyTransformMeter();
    void SetSecondRange(f32 range);
    void SetRangeOverride(f32 range);
    void SetBehaviourBit(bool on);
    void SetModeBit(bool on);
    void ApplyMissionBits();
    void ApplyExtraBit();
    void ApplyAIBit();
    void RefreshAI();
    // Each member's AI record starts over on the named script of the level's
    // AI data (or the global scripts, or "default") in its "Base" state.
    void SetScript(const char* scriptName);

    // Into the first empty slot with the group's mission marks; false when
    // all 20 are taken. Counts it in. (The creature manager hands it the
    // group's energy words.)
    bool AddCreature(Creature* creature);
    // Out of its slot with its mission marks cleared, counted out; 1 when
    // it was there (a null creature matches an empty slot), 0 otherwise.
    int RemoveCreature(Creature* creature);
    // The whole record zeroed: free again. Its creatures are gone first.
    void Free();

    // The energy words pushed onto every member now: the energy (below
    // 1.0 a share of each member's maximum), the maximum (energy lowered to
    // it) and the floor (energy raised to it). A word that is no finite
    // number is refused with a warning.
    void ApplyEnergy();
    void ApplyMaxEnergy();
    void ApplyMinEnergy();
    // The smallest distance from a member to the player (FLT_MAX without
    // either) and the mean of the members' energy fractions, each clamped
    // to 0..1 (0 without members).
    f32 NearestDistanceToPlayer() const;
    f32 MeanEnergyFraction() const;
    // Every member takes a path of the level's network and finds its place
    // on it from where it stands.
    void SetPath(AiPath* path);

    // The collision family of every member's active body and vehicle body
    // (bodies of one non-zero family never collide).
    void SetCollisionFamily(u8 family);

    // A creature made for the group by the creature manager (as the shell
    // offers it) at a place with a heading (VxAngle), of a character, on an
    // AI script, and added; null when none could be made or all 20 slots
    // are taken (a made one is removed again). See modulegroupspawn.cpp.
    Creature* SpawnCreature(const VxVec* position, s32 heading, s32 character, const char* scriptName);
    // The same at point i of a level spline (i held to 0..count - 2), facing
    // point i + 1.
    Creature* SpawnCreatureOnSpline(const SpecialEntry* spline, s32 i, s32 character, const char* scriptName);
    // The first member put at a matrix: out of a climb and of its vehicle
    // form, then dropped there. False when the group is empty.
    bool PlaceFirst(const VuMtx* matrix);

    // Values for creatures added later; no member is touched. The words
    // hold the bits of a float.
    void SetEnergy(u32 value);
    void SetMaxEnergy(u32 value);
    void SetEnergyThreshold(u32 value);
};

// The creature manager's ten records: the first free one (name hash 0)
// with the owner's three values in it, or null when all ten are in use;
// and all ten freed (a new level).
ModuleGroup* ModuleGroupAlloc(u32 typeHash, u32 nameHash, AiCharacter* owner);
void ModuleGroupsReset();

// One creature's AI record starts over on a named script, as SetScript does
// for every member.
void CreatureRestartScript(Creature* creature, const char* scriptName);

// The creatures of all module groups together and the limit mission actors
// keep below; the creature manager counts members in and out.
extern s32 g_moduleGroupCreatureCount;
extern s32 g_moduleGroupCreatureLimit;
// -1 means no limit, as 0x7FFFFFFF does.
void ModuleGroupSetCreatureLimit(s32 limit);
// The count to 0 and no limit: the Module Manager's construction.
void ModuleGroupCountersReset();
