#pragma once
// The electrocution special: the robot seizes the nearest opponent it faces,
// draws itself toward it, holds it electrocuted for two seconds and then
// knocks it away.
#include "game/creatures/states/creaturestate.h"

class CreatureStateElectrocute : public CreatureState {
public:
    void Enter(Creature* c) override;
    void Exit(Creature* c) override;
    void CheckTransitions(Creature* c) override;
    void Update(Creature* c) override;
    s32 HitResponse(Creature*, s32) override { return 0; }

    Creature* Victim() const { return victim; }

private:
    u8 done = 0;
    VuVec startPosition;
    f32 mainTimer = 0.0f;
    Creature* victim = nullptr;
};

// Whether an electrocuter may hold its victim: each faces the other within
// 45 degrees, the victim stands on the ground and is not already held,
// blocking or dodging (with testAbility, and its character can be held).
bool CreatureElectrocuteCheck(Creature* victim, Creature* electrocuter, bool testAbility);
