#pragma once
// The change between robot and vehicle form, driving in vehicle form, and the
// digging character's dive under sandy ground that takes the change's place.
#include "game/creatures/states/creaturestate.h"

class CreatureStateTransform : public CreatureState {
public:
    CreatureStateTransform() { flags &= ~0x7u; }
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32) override { return c->hitType == 37 ? 1 : 3; }

    s32 Phase() const { return phase; }

private:
    bool ChangeFinished(const Creature* c) const;
    void Land(Creature* c);
    void DroneLanding(Creature* c, s32 step);
    s32 phase = 0;
    f32 changeTimer = 0.0f;
    f32 skidTime = 0.0f;
    u32 flags = 0;
    f32 groundY = 0.0f, markerHeight = 0.0f;  // the drone landing's ground and its height there
};

class CreatureStateVehicle : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 3; }
};

class CreatureStateDigUnderground : public CreatureState {
public:
    CreatureStateDigUnderground() { dustFlags &= ~0xfu; }
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 3; }

    s32 Phase() const { return phase; }

private:
    void JumpOut(Creature* c, s32 to, bool sound);
    void LeaveForStrafe(Creature* c);
    StateRunStep walk;
    u32 dustFlags = 0;  // bits 1 to 3: the dust bursts of the jump out
    f32 burstPoint = 0.1f;
    s32 phase = 0;  // 0 diving in, 1 failed, 2 succeeded, 3 out to Move, 4 out to Strafe, 5 under ground
    f32 underTime = 0.0f;
};

// The transformation counter behind the transforming awards.
extern s32 g_creatureTransformCount;

// The digging character under ground (flags 0x20000) or not.
void CreatureSetUnderground(Creature* c, bool on);
