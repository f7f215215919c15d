#pragma once
// The Module Manager: the level module that owns every mission module of the
// running level, in 26 fixed slots, and drives them from its thing passes
// (see modulemanager.cpp). One concept with the module base
// (missionmodule.h) in two files.
#include <cstddef>

#include "game/missions/manager/missionmodule.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"

class Creature;
class DDVehicle;
struct PhysObjInstance;
struct AiCharacter;

constexpr int MISSION_MODULE_SLOTS = 26;
constexpr int MISSION_MODULE_BLOCKS = 10;
constexpr u32 MISSION_MODULE_BLOCK_SIZE = 2048;  // a spline's length table of up to 255 points
constexpr int MISSION_QUERY_WORDS = 1024;        // a level's Module conditions, end markers included
constexpr int MISSION_SEND_DEPTH_MAX = 8;        // messages sent from within messages
constexpr int MISSION_MISSING_REPORTS = 16;      // missing module names reported in a level
constexpr size_t MISSION_MODULE_SLOT_ALIGN = 16;
// A slot held 2304 bytes of a 32-bit build; pointers are twice as wide here,
// so twice the bytes hold any class that fitted, even one of pointers alone.
// Every class placed in a slot is checked against it when it registers.
constexpr size_t MISSION_MODULE_SLOT_SIZE = 2304 / 4 * sizeof(void*);

// The six words of a sub-mission hub's progress, as the level record keeps
// them: the collected cubes' bits, their count and the sub-missions' states.
struct SubMissionProgress {
    u32 cubeBits[4];
    u32 cubeTotal;
    u32 states;
};
static_assert(sizeof(SubMissionProgress) == 24, "six words, as the level record keeps them");
// The level record's words for them: five sub-mission words (the cube bits
// and the cube total) and the states word.
void SubMissionProgressToLevelWords(const SubMissionProgress& progress, u32 words[5], u32* states);

// What the manager reads of two classes built on higher floors: a ring
// actor's ring flag words (bit 0x2 active) and the sub-mission hub's progress
// block. Each class sets its entry from its own file; while a class is not
// built its entry is null and no module answers AsRingActor or
// AsSubMissionHub. And the step at level exit of a class whose modules
// leave state outside their slots (a callback of a lower folder), which a
// protected module, never released, would otherwise leave to the next level.
struct ModuleManagerClassHooks {
    u32 (*ringFlags)(MissionRingActor* actor, int ring);  // ring 0..3
    const SubMissionProgress* (*hubProgress)(MissionSubMissionHub* hub);
    void (*levelExit)();
};
extern ModuleManagerClassHooks g_moduleManagerClassHooks;

class ModuleManager : public thing {
public:
    ModuleManager();
    // Destroy: the instance is gone; its memory belongs to the level heap.
    ~ModuleManager() override;
    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void QuickCastPass() override;

    // Entry points for other code. Each works on the one manager and does
    // nothing (or answers null, 0.0 or -1) while there is none.
    static ModuleManager* Instance();
    // The slot storage of the first free slot, null when all 26 are live;
    // used by the factory only.
    static void* AllocSlot();
    static MissionModule* FindModule(u32 nameHash, AiCharacter* owner);
    static f32 GetModuleValue(u32 nameHash, AiCharacter* owner, const u32* words);
    // A message for a module that is not there is reported (once for each
    // name in a level) and skipped.
    static void SendToModule(u32 nameHash, AiCharacter* owner, int count, char* const* words, const char* unused);
    // The report of a command or message that names a module which is not
    // there: one warning for each name in a level, saying who asked.
    static void ReportMissing(u32 nameHash, const char* who);
    static void DestroyModule(u32 nameHash, AiCharacter* owner);
    static void DestroyAll(AiCharacter* owner, bool includeKept, bool anyOwner);
    // Appends a word to the query pool and answers where it is stored; null
    // once the pool is full (a list cut there still ends at an end marker).
    static u32* AddQueryWord(u32 word);
    // The AI system's exit-level step: the pool starts empty again.
    static void ResetQueryWords();
    static void BroadcastCreatureRemoved(Creature* creature);
    static void BroadcastVehicleRemoved(DDVehicle* vehicle);
    static void BroadcastPhysObj(PhysObjInstance* instance);
    // The release callback modules hand to the physics-object manager: the
    // handle's instance (still live while its owner is told) goes to every
    // live module. A handle that names no instance tells nobody.
    static void OnPhysObjCallback(u16 handle);
    static void* AllocBlock(MissionModule* module);
    static void FreeBlocks(MissionModule* module);
    static s32 GetActiveRingIndex();
    // Copies the hub's progress into the current level record.
    static void SaveHubProgress(MissionSubMissionHub* hub);
    // The hub in slot 0..25 and its progress; false when that slot holds none.
    static bool HubProgressOfSlot(int slot, SubMissionProgress* out);

    // The module in a slot (live or not), for walks over the slots.
    MissionModule* Slot(int i);
    int WordCount() const { return wordCount_; }
    u32 Serial() const { return serial_; }  // tells this level's manager from the last one's

private:
    struct alignas(MISSION_MODULE_SLOT_ALIGN) SlotStorage {
        u8 bytes[MISSION_MODULE_SLOT_SIZE];
    };
    SlotStorage slots_[MISSION_MODULE_SLOTS];
    alignas(16) u8 blocks_[MISSION_MODULE_BLOCKS][MISSION_MODULE_BLOCK_SIZE];
    u32 words_[MISSION_QUERY_WORDS + 1];  // the last one always the end marker
    MissionModule* blockOwner_[MISSION_MODULE_BLOCKS];
    s32 wordCount_ = 0;
    u32 serial_ = 0;
    bool wordsWarned_ = false;
    bool sendWarned_ = false;
    u32 missingWarned_[MISSION_MISSING_REPORTS] = {};  // names already reported missing
    int missingCount_ = 0;
};

// The one manager of the running level; null between levels.
extern ModuleManager* g_moduleManager;
