#pragma once
// PickupManager: the energy pickups of a level, at most 20 live.
//
// Some burst out of destroyed enemies and vehicles (Spawn), others appear
// at the level's "Health" placements as the player comes near and fade when
// the player leaves them behind. A pickup touched by the player gives back a
// share of the player's maximum energy, blinks before it expires and fades.
//
// What it reads of the player comes through PickupPlayerLinks, filled by the
// program's glue (the creatures lie above this folder); without a player
// nothing is updated or collected.
//
// Main thread only.
#include "game/shell/shellhandles.h"
#include "game/shell/thing.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

class Creature;
struct SpecialEntry;

constexpr int PICKUP_SLOTS = 20;
constexpr int PICKUP_MARKERS = 60;
constexpr u32 PICKUP_KIND_PLACEMENT = 5;
constexpr u32 PICKUP_COLLECTED = 0x1;  // collected or leaving: no more collection
constexpr u32 PICKUP_FLYING = 0x2;
constexpr u32 PICKUP_FADING = 0x4;
constexpr u32 PICKUP_LANDED = 0x8;
constexpr u32 PICKUP_SOUND_TAKEN = 210;

struct PickupPlayer {
    VuVec position;
    f32 radius;
    bool vehicleForm;
};

struct PickupPlayerLinks {
    // The player's creature, null when there is none.
    Creature* (*player)();
    void (*state)(Creature* player, PickupPlayer* out);
    f32 (*energy)(Creature* player);
    f32 (*maxEnergy)(Creature* player);
    void (*setEnergyAllForms)(Creature* player, f32 energy);
};
extern PickupPlayerLinks g_pickupPlayer;
void PickupSetPlayerLinks(const PickupPlayerLinks* links);  // null clears

// The share of the player's maximum energy a kind gives back (0 outside 1..5).
f32 PickupEnergyShare(u32 kind);

struct Pickup {
    u32 kind;
    u8 active;
    VuMtx matrix;
    f32 age, fadeTime;
    f32 radius;
    f32 alpha;
    f32 bobPhase, bobOffset;
    f32 launchScale, scale;
    VuVec velocity;
    u32 flags;
    ShellSpecial heart, cube, frame;

    void Update(f32 frameTime);
    void Collect(Creature* player);
    void Draw(f32 spin) const;

private:
    void Move(f32 frameTime, f32 ageTurn);
    void Fly(f32 frameTime);
    void Bob(f32 frameTime);
};

struct PickupMarker {
    s16 timer;  // seconds x 256
    u8 flags;   // bit 0 has a pickup
    Pickup* pickup;
};

class PickupManager : public thing {
public:
    explicit PickupManager(u8** cursor, u8** end);
    ~PickupManager() override;
    void EnterLevel(LevelRecord* record, u8** cursor, u8** end) override;
    void Process(ThingContext* context, VxPad** pads) override;
    void Draw() override;
    void Reset() override;

    Pickup* Spawn(u32 kind, const VuMtx& matrix);
    void UpdatePlacements(f32 frameTime);
    void Step(f32 frameTime);  // the process pass at a frame time

    Pickup* slots[PICKUP_SLOTS] = {};
    PickupMarker markers[PICKUP_MARKERS] = {};
    s32 live = 0;
    const SpecialEntry* placements = nullptr;
    u16 placementCount = 0;
    f32 spin = 2.0f;
    Pickup* pool = nullptr;  // PICKUP_SLOTS elements at the module's memory
    bool poolUsed[PICKUP_SLOTS] = {};

private:
    void Remove(int slot);
};

extern PickupManager* g_pickupManager;

void PickupManagerRegister();
