#pragma once
// The creature manager: the level thing that owns every creature of the
// level. It keeps the pool of creature slots, the list of live creatures in
// the order they are stepped, the creatures waiting to be freed, the mission
// module groups, the relation bits and the reset zones, and runs the
// per-frame order of all creature code. One lives per level; g_creatMan names
// it. See creatmanstep.cpp for the frame order and creaturecreate.cpp for how a
// creature is made from its character.
#include <atomic>

#include "ai/attackslots.h"
#include "game/creatures/held/creatureperception.h"
#include "game/creatures/base/modulegroup.h"
#include "game/shell/shellhandles.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct SpecialEntry;
struct CharacterBGLoader;
struct CharacterDef;
struct CharacterDefTable;
struct VxPad;
struct VuMtx;
struct VehicleForm;
struct DroneVehicle;
struct VxFreeList;
struct AnimInstance;
struct BodyPart;

constexpr int CREATMAN_RESET_ZONES = 5;
constexpr int CREATMAN_PENDING_FREE = 20;
constexpr int CREATMAN_RELATION_SETS = 20;
constexpr int CREATMAN_DEFAULT_POOL = 10;
constexpr int CREATMAN_MASK_SLOTS = 64;     // slots that have a bit in a creature mask
constexpr u16 CREATMAN_DEFAULT_CHARACTER = 65535;
constexpr f32 CREATMAN_DESPAWN_RANGE_SQ = 5625.0f;
constexpr u32 CREATMAN_ZONES_FOUND = 0x1;
constexpr u32 CREATMAN_SKIP = 0x800;

// Module group flags the manager acts on.
constexpr u32 MODULE_GROUP_DESPAWN_FAR = 0x20;

struct CreatureList {
    Creature* first = nullptr;
    Creature* last = nullptr;
    s32 count = 0;
};

// The manager's steps that its install fills: a null entry skips the step
// (drawing, the drones).
struct CreatManLinks {
    void (*draw)(Creature* c, u32 passFlags);  // one creature's drawing
    void (*updateDrones)();
    // The vehicles module's form slots: a form of a form kind (null when all
    // are taken) and its return.
    VehicleForm* (*newForm)(s32 formKind);
    void (*releaseForm)(VehicleForm* form);
};

// A creature's relation set: its count of 64-bit words and the words (one
// word, a bit per pool slot).
struct RelationBits {
    u32 count = 0;
    u64* words = nullptr;
};

// The body-part record: a transforming part's entry, an instance of the
// part's model and its in-use byte; the manager keeps a pool of nine.
constexpr int CREATMAN_BODY_PART_RECORDS = 9;
struct BodyPartRecord {
    const BodyPart* entry = nullptr;
    u32 word = 0;
    AnimInstance* instance = nullptr;
    u8 used = 0;
};
extern CreatManLinks g_creatManLinks;

class CreatMan : public thing {
public:
    // The pool and the record it belongs to come from the level heap at
    // cursor..end; the player is made from the level's start character.
    CreatMan(u8** cursor, u8** end);
    ~CreatMan() override;

    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    int ReleaseModel(void* model, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreStep() override;
    void PostStep() override;
    void Draw() override;
    void Reset() override;
    void DrawDisplay() override {}
    void QuickCastPass() override;

    Creature* CreateCreature(s32 characterIndex, s32 isPlayer);
    Creature* CreateAt(ModuleGroup* group, const VuVec& position, u16 heading, s32 characterIndex, const char* script);
    Creature* CreateOnSpline(ModuleGroup* group, const SpecialEntry* spline, s32 point, s32 characterIndex,
                             const char* script);
    void RemoveCreature(Creature* c, u8 freeNow);
    void FreeLater(Creature* c);
    void FreePending();
    void RemoveAllButPlayer();
    ModuleGroup* NewGroup(u32 a, u32 inUse, u32 c);
    bool PlaceGroupLeader(ModuleGroup* group, const VuMtx& m);
    // The squads: a creature follows a leader (it leaves any squad it was
    // in first) and leaves its leader's squad; its leader link says whom it
    // follows. A creature that goes leaves its squad, and its own squad
    // loses its leader.
    void SquadAdd(Creature* c, Creature* leader);
    void SquadRemove(Creature* c);
    Creature* squadFirst = nullptr;  // the squad members, through squadNext
    void DropAllHeld(const CreatureList& list);
    void UpdateCreatures(const VxPad* pad);
    void UpdateGroup(ModuleGroup* group);
    void FindResetZones();
    // The process pass's own steps, in their order.
    void RemoveExpired();
    void UpdatePerception();
    void UpdateLineOfSight();
    void PreUpdateCreatures();
    void UpdateRadar();
    // The creature nearest to a point whose squared distance is below the
    // start value; null when none is.
    Creature* NearestCreature(const VuVec& point, f32 startDistSq) const;
    void DrawCreatures(u32 passFlags);
    // The debug read-outs of the player's position and the frame rate.
    static void DrawDebugText();

    // The body-part records: one taken (null when all nine are in use) and
    // one given back.
    BodyPartRecord* TakeBodyPart();
    void ReturnBodyPart(BodyPartRecord* record);
    BodyPartRecord bodyParts[CREATMAN_BODY_PART_RECORDS] = {};

    // The pool: the slot index of a creature, -1 for one not of the pool.
    s32 SlotOf(const Creature* c) const;
    s32 PoolSize() const { return poolCount_; }
    s32 PoolFree() const;
    // A creature taken out of the pool's slot and its slot given back.
    void ReturnToPool(Creature* c);
    // The relation bit of a pair (bit b of set a).
    bool RelationBit(const Creature* a, const Creature* b) const;
    void SetRelationBit(const Creature* a, const Creature* b, bool on);

    // The drone vehicles (creatmandrones.cpp): a pool of the level record's
    // drone count and the list of live drones in the order they are stepped.
    DroneVehicle* CreateDrone(const VuMtx& m, s32 driveType, s32 weaponType);
    void UpdateDrones();
    void ReleaseDrones();
    void CreateDronePool(u8** cursor, u8* limit, s32 count);
    void FreeDrones();
    VxFreeList* dronePool = nullptr;
    DroneVehicle* dronesFirst = nullptr;
    DroneVehicle* dronesLast = nullptr;
    s32 droneCount = 0;

    const SpecialEntry* resetPoints[CREATMAN_RESET_ZONES] = {};
    const SpecialEntry* resetBounds[CREATMAN_RESET_ZONES] = {};
    const SpecialEntry* edgeOfWorld = nullptr;
    VuVec worldCentre = VuVec(0.0f, 0.0f, 0.0f);
    u32 zoneFlags = 0;
    CreatureList creatures;
    Creature* pendingFree[CREATMAN_PENDING_FREE] = {};
    ModuleGroup groups[MODULE_GROUPS] = {};
    AttackSlots attackSlots;
    f32 elapsed = 0.0f;
    RelationBits relations[CREATMAN_RELATION_SETS] = {};
    // The sweep's pair cursors and phase, and the line-of-sight cursor.
    CreaturePerception perception;
    Creature* lineOfSightCursor = nullptr;

    // The level's characters into character memory (the constructor's step).
    static void PreloadCharacters(LevelRecord* record, CharacterDefTable* table);

private:
    // The cut-scenes' actors and the mission modules forget a creature that goes.
    static void UnbindActor(Creature* c);
    static void NotifyCreatureRemoved(Creature* c);
    Creature* TakeSlot();
    Creature* pool_ = nullptr;
    u8* used_ = nullptr;
    s32 poolCount_ = 0;
};

// The live manager, null between levels.
extern CreatMan* g_creatMan;
// The player, or a creature the pad drives as one.
bool CreatManIsPlayer(const Creature* c);
// Set to free the waiting creatures at a level restart too.
extern u8 g_creatManFreeOnReset;
// Cleared before the per-creature loop and set after it; the first
// AI-driven motion step of the next frame takes it.
extern u8 g_creatManUpdateDone;

// Creation and teardown over a pool slot (creaturecreate.cpp).
Creature* CreatureCreate(Creature* c, s32 characterIndex, s32 isPlayer, s32 slot);
void CreatureDestroy(Creature* c);
// The character kind of a character index, after the alternate-skin
// substitution: 0 for a name of no listed kind.
s32 CreatureKindOfIndex(s32 characterIndex);
// The Weapon block name of a projectile type; null for none.
const char* CreatureWeaponName(u32 projectileType);
// The player swap (creatman.cpp): polled from the level loop.
void PlayerSwapPoll();
void PlayerSwapStep(CharacterBGLoader* loader);
void SwapPlayer(CharacterBGLoader* loader);
extern s32 g_playerSwapPreviousIndex;
extern s32 g_playerSwapNewIndex;
// Renders the two empty frames shown before the main thread waits for the
// loader's unloads; null: none are shown.
extern void (*g_renderEmptyFrames)(int count);


// The module factory the level's "Standard" row creates.
void CreatManRegister();
