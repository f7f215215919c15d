#pragma once
// The effects manager: the persistent thing that ties the effect systems to
// the level cycle (each level's particle list, the VFX remap table, the
// streak trails). See effectsman.cpp.
#include "game/fx/streaktrails.h"
#include "game/shell/thing.h"

struct VxScene;
struct VfxRemapTable;

constexpr u32 EFFECTS_SKIP_BIT = 0x800;
constexpr s32 EFFECTS_PART_TYPE_COUNT = 64;  // the PART type table
constexpr s32 EFFECTS_PART_MATERIAL_CLASS = 15;
constexpr const char* EFFECTS_GENERAL_PART_LIST = "Misc\\General.PAR";
constexpr const char* EFFECTS_VFX_SCRIPT = "VFX.cfg";
constexpr const char* EFFECTS_STREAK_TEXTURE = "stuff\\streak.pnt";
constexpr const char* EFFECTS_STREAK_HORIZONTAL_TEXTURE = "stuff\\streak_horiz.pnt";
constexpr int EFFECTS_PART_TYPES = 4;

class EffectsMan : public thing {
public:
    // Made once, at the first level start, with the main heap's cursor.
    EffectsMan(u8** cursor, u8** end);
    ~EffectsMan() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void ExitLevel(LevelRecord* record, int flag) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;
    // The PART type ids of "LEV01", "GEN01" and "NOTHERE" (slot 0 unused).
    void RefreshPartTypes();

    VxScene* thingsScene = nullptr;
    s32 generalPartList = -1;  // the PART lists and types of the world's PART system
    s32 levelPartList = -1;
    s32 partTypes[EFFECTS_PART_TYPES] = {-1, -1, -1, -1};
    s32 levelParticleSet = -1;  // the effect set of the level's particle list, -1 none
    u8 levelSetStartPending = 0;  // its placements start at the first pre-process
    VfxRemapTable* remapTable = nullptr;
    StreakTrails trails;
};

// The one instance, null before the first level start.
extern EffectsMan* g_effectsMan;

// The factory the module table makes the manager with.
thing* EffectsManConstruct(void* memory, u8** cursor, u8** end, u32 argument);
