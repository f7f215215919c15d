#pragma once
// The level modules: one per level, created by module name from the level
// record's module list. BaseLevel loads the level's own data (splines,
// LevelLocal.cfg, music, triggers, placements, speech, route networks),
// feeds the trigger system with the player every frame, runs the play
// state's update and shows the names of the level zones the player enters.
// The level classes add their own behaviour: the city and Hoover levels
// pick the player's vehicle form, the air base and Qatar blow up parked
// planes with the buildings they stand in.
#include "game/shell/thing.h"
#include "game/shell/triggers.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"
class BuildingInstance;

constexpr u32 BASELEVEL_SKIP = 0x800;
constexpr f32 LEVEL_START_INPUT_BLOCK = 3.0f;  // the level state's input-block timer at load
constexpr f32 LEVEL_ZONE_TEXT_COUNTDOWN = 10.0f;
constexpr u64 LEVEL_ENTRY_HUD_FLAGS = 0x2C42023;
constexpr u64 LEVEL_ZONE_TEXT_HIDING_FLAGS =
    0x10000ull | 0x8000 | 0x20000 | 0x80000 | 0x40 | 0x80000000ull | 0x4000 | 0x100 | 0x400;
constexpr u64 LEVEL_ZONE_TEXT_BLOCK_FLAG = 0x1000000;
constexpr f32 QUICKCAST_DEFAULT_RANGE_SQUARED = 12100.0f;
constexpr int AIRBASE_PLANES = 5;
constexpr int QATAR_PLANES = 10;

// The destructor is the module's destroy (BaseLevel::Destroy): it clears the spline table and
// the current level module.
class BaseLevel : public thing {
public:
    s32 levelId = 20;
    u8 entered = 0;
    u8 eventShown = 0;

    BaseLevel();
    ~BaseLevel() override;
    void Load(LevelRecord* record, u8** cursor, u8** end) override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void PreProcess(ThingContext* context, VxPad** pads) override { (void)context, (void)pads; }
    void Draw() override;
    virtual void LevelEntered() {}
    virtual bool LevelQueryHook(s32 a, s32 b) { return (void)a, (void)b, true; }
    virtual void TriggerFired(TriggerRecord* trigger, TriggerActivator* const* activators, int count) {
        (void)trigger, (void)activators, (void)count;
    }
    virtual void TriggersLoaded() {}
    virtual void BuildingDestroyed(BuildingInstance* building) { (void)building; }

protected:
    void ZoneTextScreen();
};

class LevelTranquility : public BaseLevel {
public:
    u32 word = 0;
};

// LevelCity and LevelHexamar.
class LevelCity : public BaseLevel {
public:
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
};

// LevelHooverInt and LevelHooverExt.
class LevelHoover : public BaseLevel {
public:
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
};

struct PlaneEntry {
    BuildingInstance* building;
    VuVec position;
    VuVec wings[2];
};

// The two levels with parked planes.
class PlanesLevel : public BaseLevel {
public:
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void BuildingDestroyed(BuildingInstance* building) override { PlanesBuildingDestroyed(building); }
    void PlanesBuildingDestroyed(BuildingInstance* building);

protected:
    PlanesLevel(PlaneEntry* planes, int count, const char* wingExplosion)
        : planes_(planes), planeCount_(count), wingExplosion_(wingExplosion) {}
    void PlanesEnterLevel(LevelRecord* record, u8** cursor, u8** end);

private:
    PlaneEntry* planes_;
    int planeCount_;
    const char* wingExplosion_;
};

class LevelAirBase : public PlanesLevel {
public:
    LevelAirBase() : PlanesLevel(planes, AIRBASE_PLANES, "EFX_AIRBASEWINGDESTRUCTION") {}
    PlaneEntry planes[AIRBASE_PLANES] = {};
};

class LevelQatar : public PlanesLevel {
public:
    LevelQatar() : PlanesLevel(planes, QATAR_PLANES, "EFX_QATARWINGDESTRUCTION") {}
    PlaneEntry planes[QATAR_PLANES] = {};
};

// The current level module, null when there is none.
extern BaseLevel* g_levelModule;
// The level id through it (20 without a level module).
s32 LevelModuleId();
void LevelBuildingDestroyed(BuildingInstance* building);

// The trigger system's callbacks that BaseLevel::Load installs.
void LevelTriggerFiredHook(TriggerRecord* trigger, TriggerActivator* const* activators, int count);
void LevelTriggersLoadedHook();

// Registers the factories of the level classes, the level manager and the
// start screen with the module table.
void LevelModulesRegister();
