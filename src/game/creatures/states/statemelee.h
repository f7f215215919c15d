#pragma once
// The close-combat states: the punch and kick combos, the lunging closing
// attack, the block (and its special form) with its counter, and the dodge.
// The blows themselves are dealt by the animation events and the melee hit
// code; these states choose the animations, turn the attacker toward its
// opponent, gate incoming hits and mark the pose word for that code.
#include "game/creatures/states/creaturestate.h"

class CreatureStatePunch : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override;

    static const s32 kComboTable[7];

private:
    void TurnToOpponent(Creature* c);
    // Requests the queued blow; false while there is none.
    void PlayQueued(Creature* c);

    const s32* comboTable = kComboTable;
    u32 punchFlags = 0;  // 0x1 first attack started, 0x4 kicking
    s32 nextAnim = 0;
    s32 queuedAnim = 0;
    s32 attackAnim = ANIM_PUNCH_COMBO1;
};

class CreatureStateClosingAttack : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }

private:
    s32 phase = 0;  // 0 waiting, 1 attacking, 2 follow-up, 3 stumbling
    s32 attackAnim = ANIM_CLOSING_ATTACK1;
    s32 followAnim = 0;
    s32 stumbleAnim = ANIM_CLOSING_STUMBLE;
};

class CreatureStateBlock : public CreatureState {
public:
    explicit CreatureStateBlock(bool special);
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    void OnHit(Creature* c, s32 kind, s32 flag) override;
    s32 HitResponse(Creature* c, s32 kind) override;

    s32 CounterAnim() const { return counterAnim; }
    s32 Phase() const { return phase; }

private:
    u32 blockFlags = 0;  // 0x1 started, 0x4 special block
    s32 phase = 0;
    f32 raiseTimer = 0.3f;
    s32 counterAnim = 0;
};

class CreatureStateBlockCounter : public CreatureState {
public:
    explicit CreatureStateBlockCounter(s32 counter) : counterAnim(counter) {}
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override;

private:
    s32 counterAnim = 0;
};

class CreatureStateDodge : public CreatureState {
public:
    CreatureStateDodge() { dodgeFlags &= ~0x1u; }
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override { c->flags4 |= POSE_DODGE; }
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override;

private:
    u32 dodgeFlags = 0;  // 0x2 another dodge is queued
};

// A blow that gets through a raised block: the hit-level animation is one of
// the heavy recoils.
bool StateHeavyHit(const Creature* c);
