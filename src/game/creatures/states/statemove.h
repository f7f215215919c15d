#pragma once
// The ground states: standing, walking and running (Move, the hub every
// other state returns to), strafing around a target while firing the two
// arm weapons, the jump out of a strafe, and the half turn on the spot. They
// steer only by writing the movement request and requesting animations.
#include "game/creatures/states/creaturestate.h"

class CreatureStateMove : public CreatureState {
public:
    explicit CreatureStateMove(Creature* c);
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override;
    s32 StateId() const override { return STATE_MOVE; }

private:
    void CarrySetUp(Creature* c);
    f32 graceTimer = 0.0f;
    f32 lastX = 0.0f, lastZ = 0.0f;
};

class CreatureStateStrafe : public CreatureState {
public:
    // previousFlags: the strafe flags of the state this one replaces (0 when
    // it was no strafe): the re-press and queued-dodge bits carry over.
    explicit CreatureStateStrafe(u32 previousFlags);
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 WeaponLayerQuery(Creature* c, s32 slot) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }
    s32 StateId() const override { return STATE_STRAFE; }
    virtual f32 MoveScale() const { return 1.0f; }

    u32 Flags() const { return strafeFlags; }

protected:
    f32 holdTimer = 2.0f;
    f32 dirLockTimer = 0.0f;
    f32 fireTimer = 0.0f;
    s32 side = 0;
    s32 shots = 0;
    u32 strafeFlags = 0;  // 0x1 forward, 0x2 re-press, 0x4 reset pending, 0x18 dodge, 0x20 dodge queued

private:
    void Fire(Creature* c);
    void Dodge(Creature* c);
};

class CreatureStateStrafeJump : public CreatureStateStrafe {
public:
    explicit CreatureStateStrafeJump(u32 previousFlags) : CreatureStateStrafe(previousFlags) {}
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 3; }
    s32 StateId() const override { return STATE_STRAFE_JUMP; }
    f32 MoveScale() const override { return jumpAnim == ANIM_STRAFEJUMP_LAND ? 0.0f : 1.0f; }

private:
    s32 jumpAnim = ANIM_STRAFEJUMP_ENTER;
};

class CreatureStateQuickTurn : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }

private:
    u16 startHeading = 0;
};
