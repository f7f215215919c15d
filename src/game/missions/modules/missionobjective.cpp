// missionobjective: objective sets and proximity gates.
//
// An objective set's members are named, not held: a member may be created
// after the set and is picked up once it exists, and a member that is
// released stops counting even when its slot is soon reused by another
// module (the name and owner are checked each time, not only the pointer).
// A member released and created again is found again by its name.
//
// A script can list a set among its own members, or two sets in each
// other: a command or query would then go round for ever. A set whose
// command or query is already on its way counts nowhere along that way, and
// the first time it happens the script is told which set it is.
//
// A proximity gate runs in the manager's first pass, before every other
// module's update, so that the skip-once flag it sets on its target holds
// that target in the same frame. When a point module is named the gate
// measures from that module's position (it moves with an actor's group);
// otherwise from the locator.
#include "game/missions/modules/missionobjective.h"

#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/gamestate.h"
#include "game/shell/locator.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxscalar.h"

MISSION_MODULE_CLASS(MissionObjectiveSet, 0x2ce764c4);
MISSION_MODULE_CLASS(MissionProximityGate, 0x49b226fa);

namespace {

constexpr u32 kKeyMember = 0x305237ff;
constexpr u32 kKeyLocator = 0x39157290;
constexpr u32 kKeyPointModule = 0xea934bf8;
constexpr u32 kKeyGated = 0x48f49417;

}  // namespace

MissionModule* MissionObjectiveSet::Counting(Member& m) {
    auto counts = [&](const MissionModule* x) {
        return x && x->Live() && x->nameHash == m.nameHash && (!m.owner || x->owner == m.owner);
    };
    if (!counts(m.module)) m.module = ModuleManager::FindModule(m.nameHash, m.owner);
    return counts(m.module) ? m.module : nullptr;
}

MissionModule* MissionObjectiveSet::Passable(Member& m) {
    MissionModule* x = Counting(m);
    if (!x || x->typeHash != typeHash || !static_cast<MissionObjectiveSet*>(x)->passing) return x;
    if (!cycleWarned) {
        cycleWarned = 1;
        VX_WARNING("Objective set 0x%08x lists set 0x%08x, which leads back to it; that member is passed over",
                   nameHash, x->nameHash);
    }
    return nullptr;
}

void MissionObjectiveSet::ParseArg(const char* text) {
    const u32 hash = HashFromAtLiteral(text);
    if (!hash) {
        BaseParseArg(text);
        return;
    }
    if (hash != kKeyMember || memberCount >= OBJECTIVE_SET_MEMBERS) return;
    const u32 name = HashFromAtLiteral(ArgValueAfterLiteral(text));
    if (!name) return;
    members[memberCount++] = Member{name, owner, ModuleManager::FindModule(name, owner)};
}

void MissionObjectiveSet::Update() {
    f32 w = 0.0f, s = 0.0f;
    for (int i = 0; i < memberCount; ++i)
        if (MissionModule* m = Counting(members[i])) {
            w += m->weight;
            s += m->weight * m->progress;
        }
    progress = w > 0.0f ? s / w : s;
    BaseUpdate();
}

f32 MissionObjectiveSet::GetValue(const u32* words) {
    // A member's command can ask this set again on its way: only the
    // outermost call ends the pass.
    const u8 outer = passing;
    passing = 1;
    f32 answer = 0.0f;
    bool answered = false;
    if (words && words[0] == MISSION_QUERY_DONE_TIME) {
        f32 least = VX_FLT_MAX;
        for (int i = 0; i < memberCount; ++i)
            if (MissionModule* m = Passable(members[i])) {
                const f32 v = m->GetValue(words);
                if (v < least) least = v;
                answered = true;
            }
        answer = least;
    }
    if (!answered) {
        f32 sum = 0.0f;
        int n = 0;
        for (int i = 0; i < memberCount; ++i)
            if (MissionModule* m = Passable(members[i])) {
                sum += m->GetValue(words);
                ++n;
            }
        answer = n ? sum / (f32)n : 0.0f;
    }
    passing = outer;
    return answer;
}

void MissionObjectiveSet::Command(const char* text, u32 hash, int first) {
    const u8 outer = passing;
    passing = 1;
    for (int i = 0; i < memberCount; ++i)
        if (MissionModule* m = Passable(members[i])) m->Command(text, hash, first);
    passing = outer;
}

bool MissionProximityGate::ClassCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case PROXIMITY_WITHIN:
    case PROXIMITY_BEYOND: {
        f32 r = 0.0f;
        ArgReadFloatOrMax(value, &r);
        if (conditionCount < PROXIMITY_GATE_CONDITIONS) conditions[conditionCount++] = Condition{hash, r};
        return true;
    }
    case kKeyLocator: {
        locatorHash = HashFromAtLiteral(value);
        LocatorTransform t;
        LocatorTransformInit(&t);
        if (LocatorGetTransform(&t, locatorHash)) point = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
        return true;
    }
    case kKeyPointModule: pointModule = HashFromAtLiteral(value); return true;
    case kKeyGated: gatedName = HashFromAtLiteral(value); return true;
    default: return false;
    }
}

void MissionProximityGate::ParseArg(const char* text) {
    const u32 hash = HashFromAtLiteral(text);
    if (!ClassCommand(text, hash) && !hash) BaseParseArg(text);
}

void MissionProximityGate::Update() {
    MissionModule* target = ModuleManager::FindModule(gatedName, owner);
    VxVec player;
    if (target && MissionCreaturePosition(g_gameState.player, &player)) {
        if (pointModule)
            if (const MissionModule* m = ModuleManager::FindModule(pointModule, owner)) point = m->position;
        for (int i = 0; i < conditionCount; ++i) {
            const f32 dx = point.x - player.x, dy = point.y - player.y, dz = point.z - player.z;
            const f32 d = dx * dx + dy * dy + dz * dz;
            const f32 r2 = conditions[i].radius * conditions[i].radius;
            if (conditions[i].kind == PROXIMITY_WITHIN ? d <= r2 : d >= r2) {
                target->flags |= MODULE_SKIP_ONCE;
                break;
            }
        }
    }
    BaseUpdate();
}

f32 MissionProximityGate::GetValue(const u32* words) {
    return words && words[0] == MISSION_QUERY_END ? 0.0f : timeLeft;
}
