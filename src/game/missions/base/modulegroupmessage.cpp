// modulegroupmessage: the group's message vocabulary.
//
// A mission actor tries its own commands first and hands any other hash
// here. The ownership messages set or clear the group's mission flags and
// push them onto the members; the mark and AI-bit messages likewise; the
// mission-word message sets every member's 16-bit mission word from the
// value after the key (a number clamped to 0..65535, or "max"). The strafe
// and transform messages raise request bits of the members' current state,
// and only of members in that state (the strafing state, or the transform
// into the second vehicle form); the creature states read and clear them.
// The message is taken even when no member is in the state.
#include "game/missions/base/modulegroupmessage.h"

#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/nameliteral.h"

namespace {

void RequestInState(ModuleGroup* group, s32 state, u32 bits) {
    for (Creature* c : group->members)
        if (c && c->stateNumber == state && c->currentState) c->currentState->requestWord |= bits;
}

void SetMissionWord(ModuleGroup* group, const char* text) {
    f32 v = 0.0f;
    if (text && text[0] == NAME_LITERAL_MARK) ArgReadFloatOrMax(text + NAME_LITERAL_SIZE, &v);
    const u16 word = v >= 65535.0f ? 65535 : v > 0.0f ? (u16)v : 0;
    for (Creature* c : group->members)
        if (c) c->missionWord = word;
}

}  // namespace

bool ModuleGroupMessage(ModuleGroup* group, const char* text, u32 hash) {
    if (!group) return false;
    switch (hash) {
    case GROUP_MSG_MISSION_OWNED:
        group->flags |= MODULE_GROUP_MISSION;
        group->ApplyMissionBits();
        return true;
    case GROUP_MSG_STEP_OWNED:
        group->flags |= MODULE_GROUP_STEP;
        group->ApplyMissionBits();
        return true;
    case GROUP_MSG_NOT_OWNED:
        group->flags &= ~(MODULE_GROUP_MISSION | MODULE_GROUP_STEP);
        group->ApplyMissionBits();
        return true;
    case GROUP_MSG_NO_MARK:
        group->flags |= MODULE_GROUP_NO_MARK;
        group->ApplyExtraBit();
        return true;
    case GROUP_MSG_AI_BIT:
        group->flags |= MODULE_GROUP_AI_BIT;
        group->ApplyAIBit();
        return true;
    case GROUP_MSG_MISSION_WORD: SetMissionWord(group, text); return true;
    case GROUP_MSG_STRAFE_1: RequestInState(group, CREATURE_STATE_STRAFE, 0x1); return true;
    case GROUP_MSG_STRAFE_2: RequestInState(group, CREATURE_STATE_STRAFE, 0x2); return true;
    case GROUP_MSG_STRAFE_4: RequestInState(group, CREATURE_STATE_STRAFE, 0x4); return true;
    case GROUP_MSG_STRAFE_8: RequestInState(group, CREATURE_STATE_STRAFE, 0x8); return true;
    case GROUP_MSG_STRAFE_11: RequestInState(group, CREATURE_STATE_STRAFE, 0x1 | 0x10); return true;
    case GROUP_MSG_TRANSFORM_SECOND: RequestInState(group, CREATURE_STATE_TRANSFORM_SECOND, 0x1); return true;
    default: return false;
    }
}
