#pragma once
// The mission rows of a game action table for the tests and the fuzz target:
// CreateModule (type, name, further words) for the director or character
// whose script runs, and SendToModule (name, words), as the AI system's rows
// call into missions.
#include "ai/airun.h"
#include "ai/aiscript.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"

namespace missiontest {

inline int ActCreateModule(AiLevel*, AiCharacter* scriptCh, AiCharacter*, char** args, int count, int, f32) {
    if (count >= 2)
        MissionModuleCreate(args[0], args[1], scriptCh, scriptCh && scriptCh->state ? scriptCh->state->name : nullptr,
                            args + 2, count - 2);
    return 1;
}
inline int ActSendToModule(AiLevel*, AiCharacter* scriptCh, AiCharacter*, char** args, int count, int, f32) {
    if (count >= 1) ModuleManager::SendToModule(MissionWordHash(args[0]), scriptCh, count - 1, args + 1, nullptr);
    return 1;
}
inline const AiActionDef kMissionActions[] = {
    {"CreateModule", ActCreateModule},
    {"SendToModule", ActSendToModule},
    {nullptr, nullptr},
};

}  // namespace missiontest
