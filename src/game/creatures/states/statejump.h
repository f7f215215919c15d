#pragma once
// The airborne and wall states: the jump with its slam dive and double jump,
// the fall, and the climb, in which the robot clings to a wall, climbs in
// four directions, climbs over the top or lets go and drops.
#include "game/creatures/states/creaturestate.h"

class CreatureStateJump : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }
    s32 StateId() const override { return STATE_JUMP; }

private:
    f32 savedGravity = 0.0f;
    u32 jumpFlags = 0;  // 0x1 launch pending, 0x2 slam dive started, 0x4 landing sound played
};

class CreatureStateFall : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }
    s32 StateId() const override { return STATE_FALL; }

private:
    s32 fallAnim = ANIM_JUMP_CYCLE;
    s32 landAnim = ANIM_JUMP_LAND;
    f32 fallTime = 0.0f;
    bool landed = false;
};

// flags2: the climbing directions the movement code moves by and the
// directions the wall detection found blocked.
constexpr u32 CLIMB_MOVE_UP = 0x80000;
constexpr u32 CLIMB_MOVE_DOWN = 0x100000;
constexpr u32 CLIMB_MOVE_LEFT = 0x200000;
constexpr u32 CLIMB_MOVE_RIGHT = 0x400000;
constexpr u32 CLIMB_MOVE_BITS = 0x780000;
constexpr u32 CLIMB_BLOCKED_UP = 0x800000;
constexpr u32 CLIMB_BLOCKED_DOWN = 0x1000000;
constexpr u32 CLIMB_BLOCKED_LEFT = 0x2000000;
constexpr u32 CLIMB_BLOCKED_RIGHT = 0x4000000;
constexpr u32 CLIMB_OFF_WALL = 0x8000000;

class CreatureStateClimb : public CreatureState {
public:
    CreatureStateClimb();
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 3; }
    s32 StateId() const override { return STATE_CLIMB; }

    s32 Phase() const { return phase; }
    // The wall step's hand on the climb: let go (11), or back to clinging
    // idle (2) against a wall that stops the move.
    void SetPhase(s32 p) { phase = p; }
    // The phase's hold before it reads the stick again (the wall step's 0.3
    // as it turns the climb).
    f32 MoveHold() const { return moveHold; }
    void SetMoveHold(f32 v) { moveHold = v; }

private:
    s32 ReadDirection(const Creature* c) const;  // 0 none, else the phase 3..6
    void TakeDirection(Creature* c, s32 dir);
    bool ClimbOverTest(Creature* c);
    void Shake(Creature* c, bool landing);

    u32 climbFlags = 0;
    s32 phase = 0;
    u16 startHeading = 0;
    f32 moveHold = 0.0f;
    f32 exitTimer = 0.7f;
    f32 offWallTime = 0.0f;
};
