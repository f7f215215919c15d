// The state factory (statefactory.h).
#include "game/creatures/states/statefactory.h"

#include <new>

#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/states/stateelectro.h"
#include "game/creatures/states/statejump.h"
#include "game/creatures/states/statemelee.h"
#include "game/creatures/states/statemove.h"
#include "game/creatures/states/statepickup.h"
#include "game/creatures/states/statereact.h"
#include "game/creatures/states/statespecial.h"
#include "game/creatures/states/statetransform.h"

namespace {

// Builds a creature's state object in place inside its stateStorage, so a state change allocates
// nothing. CreatureStateCreate hands the number to BuildClass, which picks the class by state
// number and sometimes by character kind, and Build constructs it over the old object. What a
// strafe or a block passes on to its successor therefore has to be read before Build runs. The
// compile-time check on size and alignment stands in for a run-time one.
template <typename T>
constexpr bool Fits() {
    return sizeof(T) <= CREATURE_STATE_STORAGE && alignof(T) <= 16;
}
// Build does not check the size itself, so a class newly given to Build must be added to this list
// too.
static_assert(Fits<CreatureStateMove>() && Fits<CreatureStateStrafe>() && Fits<CreatureStateStrafeJump>() &&
                  Fits<CreatureStateQuickTurn>() && Fits<CreatureStateJump>() && Fits<CreatureStateFall>() &&
                  Fits<CreatureStateClimb>() && Fits<CreatureStatePunch>() && Fits<CreatureStateClosingAttack>() &&
                  Fits<CreatureStateBlock>() && Fits<CreatureStateBlockCounter>() && Fits<CreatureStateDodge>() &&
                  Fits<CreatureStateNull>() && Fits<CreatureStateFlyBack>() && Fits<CreatureStateDie>() &&
                  Fits<CreatureStateElectrocuted>() && Fits<CreatureStatePickedUp>() &&
                  Fits<CreatureStateElectrocute>() && Fits<CreatureStateTransform>() &&
                  Fits<CreatureStateVehicle>() && Fits<CreatureStatePickup>() &&
                  Fits<CreatureStateDigUnderground>() && Fits<CreatureStateSpinHook>() &&
                  Fits<CreatureStateSpecialFlame>() && Fits<CreatureStateSpecialCharge>() &&
                  Fits<CreatureStateShootLikeAMadMan>() && Fits<CreatureStateSonicBoom>() &&
                  Fits<CreatureStateDraxmoorFlame>() && Fits<CreatureStateStrafeCharge>(),
              "a state class outgrows the creature's state storage");

template <typename T, typename... A>
CreatureState* Build(Creature* c, A... args) {
    // The arguments arrive by value and were worked out before this call, so data read from the
    // old object outlives the overwrite. No destructor of the old object runs here.
    return new (c->stateStorage) T(args...);
}

// What the new object takes over from the one it replaces, read before the
// construction overwrites it. While the factory runs, stateNumber still
// names the state being replaced.
u32 PreviousStrafeFlags(const Creature* c) {
    if (!c->currentState) return 0;
    // For KIND_QUILLAX, STATE_STRAFE is a CreatureStateStrafeCharge, to which the cast below would
    // not apply. A strafe jump is read through CreatureStateStrafe as well, which relies on its
    // class deriving from that one.
    const bool strafe = (c->stateNumber == STATE_STRAFE && c->characterKind != KIND_QUILLAX) ||
                        c->stateNumber == STATE_STRAFE_JUMP;
    return strafe ? static_cast<const CreatureStateStrafe*>(c->currentState)->Flags() : 0;
}

s32 PreviousCounter(const Creature* c) {
    if (!c->currentState) return 0;
    // Both numbers build a CreatureStateBlock, so one cast serves them; a counter entered from
    // another state gets 0.
    if (c->stateNumber != STATE_BLOCK && c->stateNumber != STATE_SPECIAL_BLOCK) return 0;
    return static_cast<const CreatureStateBlock*>(c->currentState)->CounterAnim();
}

// Each case must agree with the casts in PreviousStrafeFlags and PreviousCounter: giving a strafe
// or block number another class means changing those tests as well.
CreatureState* BuildClass(Creature* c, s32 n) {
    switch (n) {
    case STATE_MOVE: return Build<CreatureStateMove>(c, c);
    case STATE_CLIMB: return Build<CreatureStateClimb>(c);
    case STATE_PUNCH: return Build<CreatureStatePunch>(c);
    case STATE_STRAFE:
        if (c->characterKind == KIND_QUILLAX) return Build<CreatureStateStrafeCharge>(c);
        return Build<CreatureStateStrafe>(c, PreviousStrafeFlags(c));
    case STATE_SPIN_HOOK: return Build<CreatureStateSpinHook>(c);
    case STATE_SPECIAL_FLAME: return Build<CreatureStateSpecialFlame>(c);
    case STATE_SPECIAL_CHARGE: return Build<CreatureStateSpecialCharge>(c);
    case STATE_SHOOT_MAD: return Build<CreatureStateShootLikeAMadMan>(c);
    case STATE_SONIC_BOOM: return Build<CreatureStateSonicBoom>(c);
    case STATE_DRAXMOOR_FLAME: return Build<CreatureStateDraxmoorFlame>(c);
    case STATE_DODGE:
    case STATE_SPECIAL_PICKUP: return Build<CreatureStateDodge>(c);
    case STATE_QUICK_TURN: return Build<CreatureStateQuickTurn>(c);
    case STATE_BLOCK: return Build<CreatureStateBlock>(c, false);
    case STATE_SPECIAL_BLOCK: return Build<CreatureStateBlock>(c, true);
    case STATE_BLOCK_COUNTER: return Build<CreatureStateBlockCounter>(c, PreviousCounter(c));
    case STATE_CLOSING_ATTACK: return Build<CreatureStateClosingAttack>(c);
    case STATE_JUMP: return Build<CreatureStateJump>(c);
    case STATE_FALL: return Build<CreatureStateFall>(c);
    case STATE_STRAFE_JUMP: return Build<CreatureStateStrafeJump>(c, PreviousStrafeFlags(c));
    case STATE_PICKUP: return Build<CreatureStatePickup>(c);
    case STATE_PICKED_UP: return Build<CreatureStatePickedUp>(c);
    // The recoil animation is chosen here, while stateNumber still names the state being left.
    case STATE_FLY_BACK: return Build<CreatureStateFlyBack>(c, CreatureRecoilAnim(c));
    case STATE_DIE: return Build<CreatureStateDie>(c);
    case STATE_ELECTROCUTE: return Build<CreatureStateElectrocute>(c);
    case STATE_ELECTROCUTED: return Build<CreatureStateElectrocuted>(c);
    case STATE_TRANSFORM:
        // Set before the kind is tested, so the dive also leaves the selector at 0.
        c->vehicleFormSelector = 0;
        // The digging character dives where others change form.
        if (c->characterKind == KIND_QUILLAX) return Build<CreatureStateDigUnderground>(c);
        return Build<CreatureStateTransform>(c);
    case STATE_DIG: return Build<CreatureStateDigUnderground>(c);
    // No kind test here: KIND_QUILLAX gets the ordinary transform for this number.
    case STATE_TRANSFORM_SECOND:
        c->vehicleFormSelector = 1;
        return Build<CreatureStateTransform>(c);
    case STATE_VEHICLE: return Build<CreatureStateVehicle>(c);
    // An unknown number still yields an object, so the caller has a state to run.
    default: return Build<CreatureStateNull>(c);
    }
}

}  // namespace

CreatureState* CreatureStateCreate(Creature* c, s32 n) {
    CreatureState* s = BuildClass(c, n);
    // Runs after the construction, so a mode 2 set by the new object's constructor would become 6
    // too; other modes are left alone.
    for (int i = 0; i < 2; ++i)
        if (c->bodyPartMode[i] == 2) c->bodyPartMode[i] = 6;
    return s;
}

CreatureStateFactory CreatureStateFactoryFor(s32 characterKind) {
    // Kinds 1 and 31 are inside the range; 0 and 32 get the null factory.
    return characterKind >= 1 && characterKind <= 31 ? CreatureStateCreate : CreatureStateCreateNull;
}
