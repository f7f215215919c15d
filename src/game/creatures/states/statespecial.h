#pragma once
// The special moves of the named robots and the bosses: the flail, the two
// flame specials, the charge, the guns raised and fired in bursts, the
// charged shock wave, and the digging character's strafe.
#include "game/creatures/states/creaturestate.h"

class CreatureStateSpinHook : public CreatureState {
public:
    CreatureStateSpinHook();
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 StateId() const override { return STATE_SPIN_HOOK; }

    u32 Flags() const { return spinFlags; }

private:
    StateRunStep run;
    f32 nearTimer = 0.0f;
    u32 spinFlags = 0;  // 0x1 first update, 0x2 spinning, 0x4 wary, 0x8 hold
};

class CreatureStateSpecialFlame : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }
};

class CreatureStateSpecialCharge : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 StateId() const override { return STATE_SPECIAL_CHARGE; }

private:
    StateRunStep run;
};

class CreatureStateShootLikeAMadMan : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override { StateRestoreMask(c); }
    void Update(Creature* c) override;

    s32 Phase() const { return phase; }

private:
    StateRunStep run;
    s32 phase = 1;
    u32 madFlags = 0;  // 0x1 leave once the arms are down
};

class CreatureStateSonicBoom : public CreatureState {
public:
    CreatureStateSonicBoom() : phase(0), emitter(0xFFFFFFFFu) {}
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void Update(Creature* c) override;

    s32 Phase() const { return phase; }

private:
    StateRunStep run;
    f32 boomTimer = 0.0f;
    s32 phase;
    u32 emitter;
    f32 emitClock = 0.0f;
    u32 boomFlags = 0;  // 0x2 this cycle's wave went off
};

class CreatureStateDraxmoorFlame : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 StateId() const override { return STATE_DRAXMOOR_FLAME; }

private:
    const char* savedWeapons[2] = {nullptr, nullptr};
    f32 releaseTimer = 0.0f;
};

class CreatureStateStrafeCharge : public CreatureState {
public:
    CreatureStateStrafeCharge() { dodge = 0; }
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature* c, s32 kind) override { return StateHitResponseMoving(c, kind); }

private:
    f32 holdTimer = 0.5f;
    s32 dodge = 0;  // 1 forward, 2 backward
    u16 lastHeading = 0;
};

// Fires both arms while the first weapon is loaded and ready; the answer of
// the fire decides whether the weapon counts the shot.
void StateFireBothArms(Creature* c, bool countOnlyFired);
