#pragma once
// The Pedestrians module: the level module ("Pedestrian Manager", thing type
// 25) that fills the streets round the player with walking people. It owns
// the pool of 310 pedestrians (slots 0..259 for the footpaths, limited by
// the level's maximum, 260..309 for vehicle occupants and roadblock guards),
// picks each one's character by kind, level zone and the level's
// percentages, spawns them on the footpath nodes in a ring just beyond the
// draw distance and in view, keeps a 64 x 64 density grid of 25 m cells so
// that streets do not crowd, releases those out of range for ten seconds,
// gives animation slots only to those that can be seen, and draws them.
// Their behaviour is actors/pedestrian.h. One instance a level, reached
// through g_pedestrians (null: the level has no pedestrians).
//
// Main thread only: the process and draw passes of the frame.
#include "game/shell/thing.h"
#include "game/vehicles/actors/pedestrian.h"
#include "game/vehicles/base/ddrivetype.h"

constexpr int PED_GRID_SIDE = 64;
constexpr f32 PED_GRID_ORIGIN = -800.0f;
constexpr int PED_CELLS_PER_FRAME = 30;
constexpr int PED_DRIVE_TYPES = 53;
constexpr int PED_NO_TEMPLATE = -1;
constexpr f32 PED_SPAWN_BAND = 40.0f;
constexpr u32 PED_SKIP_FLAG = 0x800;

struct PedCell {
    u8 capacity = 0;
    u8 count = 0;
};

class Pedestrians : public thing {
public:
    // The spawn-point list of each direct-drive type's occupants.
    s32 occupantTemplate[PED_DRIVE_TYPES] = {};
    PedAnimSlot animSlots[PED_POOL];
    Pedestrian* visible[PED_POOL] = {};
    u16 visibleCount = 0;
    u16 frameCount2 = 0;
    u16 aliveCount = 0;
    PedCrowd crowd;
    PedCell grid[PED_GRID_SIDE * PED_GRID_SIDE];
    u32 gridCursor = 0;
    Pedestrian* pool = nullptr;

    // The pool comes from the loader's cursor (or the level heap); tests
    // hand their own.
    explicit Pedestrians(Pedestrian* ownPool = nullptr, u8** cursor = nullptr, u8** end = nullptr);
    ~Pedestrians() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;

    // The frame's reads: the camera, the player, the frame time and the
    // level's values (Process calls it; tests set the crowd themselves).
    // dt is the frame's time: 0 at level entry, which runs on the loader's worker
    // while the loading screen's frames move the frame clock.
    void ReadFrame(f32 dt);
    // The frame's work on what ReadFrame read.
    void Step();

    void UpdateSpawnCentre();
    void SpawnPass();
    bool SpawnAtNode(const RouteNode* node, u32 state);
    s32 FindFreeSlot(bool reserved) const;
    void UpdateCell(Pedestrian* p);
    void UpdateCells();
    void UpdateVisibility(Pedestrian* p, bool inView);
    void AnimatePass();
    void Release(Pedestrian* p);
    void SpawnVehicleOccupants(const VuMtx* matrix, u32 driveType, u32 state);
    // The index of the cell a point lies in (clamped to the border cells).
    static s32 CellOf(const VxVec& p);
    // Back to empty, with fresh cell capacities.
    void ResetGrid();
    // The character types from the loaded characters.
    void CollectTypes();

private:
    VuVec lastPlayer_;
    bool lastPlayerValid_ = false;
    VuVec playerVelocity_;
    bool InView(const VxVec& p, f32 far) const;
};

extern Pedestrians* g_pedestrians;

// The player's avoidance ellipse as the creature drawing reports the
// player each frame; nothing without the module.
void PedestriansSetAvoidance(const VuVec& centre, f32 speedScale, f32 radius, f32 xScale, f32 zScale, u16 heading);
// A stopped ground vehicle's occupants step out (the ground vehicles' hook).
void PedestriansSpawnOccupants(const VuMtx* matrix, u32 driveType, s32 state);

// Registers the module's factory (the folder's glue calls it once).
void PedestriansRegister();
