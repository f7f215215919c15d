#pragma once
// What a robot does when something happens to it: the recoils and knock-back
// flights with their landing, recovery, wall impact and death on the floor;
// being held and thrown by another robot; being electrocuted; dying.
#include <cfloat>

#include "game/creatures/states/creaturestate.h"

class CreatureStateFlyBack : public CreatureState {
public:
    // reaction: the animation slot of the creature's hit level (151 none).
    explicit CreatureStateFlyBack(s32 reaction);
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    void OnHit(Creature* c, s32 kind, s32 flag) override;
    s32 HitResponse(Creature* c, s32 kind) override;

    s32 Reaction() const { return reactionAnim; }

private:
    void Leave(Creature* c);
    void InAir(Creature* c);
    bool WallAhead(Creature* c, u16 heading, VuVec* normal);
    void Force(Creature* c, s32 slot);

    u32 flyFlags = 0;  // 0x2 the player's camera turned, 0x4 early recovery asked
    s32 reactionAnim = 151;
    u16 flyHeading = 0;
    f32 airTimer = 0.35f;
    f32 recoverTimer = 0.0f;
    f32 comboWindow = 0.0f;
    f32 comboDamage = 0.0f;
    f32 wallTime = 0.0f;
    f32 getUpHeading = FLT_MAX;
};

class CreatureStateDie : public CreatureState {
public:
    CreatureStateDie() { dieFlags &= ~0x1u; }
    void Enter(Creature* c) override;
    void CheckTransitions(Creature* c) override { c->flags4 |= 0x8000; }
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 0; }
    s32 StateId() const override { return STATE_DIE; }

private:
    void Complete(Creature* c);
    s32 deathAnim = 29;
    u32 dieFlags = 0;  // 0x1 the death is complete
    u16 dieHeading = 0;
};

class CreatureStateElectrocuted : public CreatureState {
public:
    void Enter(Creature* c) override { StateRequestAnim(c, 125); }
    void Exit(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 0; }
};

class CreatureStatePickedUp : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return landed ? 3 : 0; }

    s32 Phase() const { return phase; }

private:
    s32 phase = 0;
    f32 flightTime = 0.0f;
    u16 faceHeading = 0;
    u8 landed = 0;
    u8 released = 0;
};

// The kills each side has made, kept for the side awards.
extern s32 g_creatureSideKills[2];

// Marked dead: the death path has put the creature down for good.
bool StateMarkedDead(const Creature* c);
