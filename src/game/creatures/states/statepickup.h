#pragma once
// Lifting an object (or another robot) off the ground, and every attack,
// throw and drop while carrying: the carrying creature comes here from Move
// and goes back to it. The hold itself and the throw belong to the held-
// object code, which this state starts through two flags2 bits.
#include "game/creatures/states/creaturestate.h"

class CreatureStatePickup : public CreatureState {
public:
    CreatureStatePickup() { pickupFlags &= ~0xefu; }
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override;

    u32 Flags() const { return pickupFlags; }

private:
    // 0x1 finished, 0x2 throwing, 0x4 pole attack, 0x8 dropping, 0x10 picking
    // up, 0x20 failed, 0x40 lifting, 0x80 the player's lift still blending
    u32 pickupFlags = 0;
};

// flags2: the held-object code throws (0x100) or lets go of (0x200) the load.
constexpr u32 CREATURE_THROW_HELD = 0x100;
constexpr u32 CREATURE_RELEASE_HELD = 0x200;
