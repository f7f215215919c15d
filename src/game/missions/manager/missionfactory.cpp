// missionfactory: modules built by type.
//
// The type of a module is the name hash of its type word (or the hash a
// pre-hashed literal carries, which is the same number). The table of
// missionfactory.h holds the 57 hashes the game knows: 42 that build a class
// and 15 reserved ones that build nothing. The classes themselves register
// from their own files (MISSION_MODULE_CLASS) into a list searched newest
// first.
//
// A type hash the table does not hold is a fault of the script that names
// it: it is reported once a level with the owner's script and state, and
// nothing is built. A reserved type, or one whose class is not in the
// program, builds nothing and says nothing: the game has no such module. A
// full manager (26 live modules) builds nothing either, and touches no slot.
#include "game/missions/manager/missionfactory.h"

#include <cstring>

#include "ai/airun.h"
#include "game/missions/base/nameliteral.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Constant-initialised, so classes registering at start-up find it ready.
MissionModuleClass* g_classes = nullptr;

// Unknown types already reported, for the manager they were reported under.
constexpr int kReportedMax = 32;
u32 g_reported[kReportedMax];
int g_reportedCount;
u32 g_reportedSerial;

bool FirstReport(u32 hash) {
    const u32 serial = g_moduleManager ? g_moduleManager->Serial() : 0;
    if (serial != g_reportedSerial) {
        g_reportedSerial = serial;
        g_reportedCount = 0;
    }
    for (int i = 0; i < g_reportedCount; ++i)
        if (g_reported[i] == hash) return false;
    if (g_reportedCount < kReportedMax) g_reported[g_reportedCount++] = hash;
    return true;
}

const char* ScriptName(const AiCharacter* owner) {
    return owner && owner->script && owner->script->name ? owner->script->name : "(none)";
}

}  // namespace

MissionModuleClass::MissionModuleClass(u32 hash, const char* className, MissionModuleConstruct build)
    : typeHash(hash), name(className), construct(build), next(g_classes) {
    g_classes = this;
}

MissionModuleClass::~MissionModuleClass() {
    for (MissionModuleClass** at = &g_classes; *at; at = &(*at)->next)
        if (*at == this) {
            *at = next;
            return;
        }
}

const MissionModuleClass* MissionModuleClassFind(u32 typeHash) {
    for (const MissionModuleClass* c = g_classes; c; c = c->next)
        if (c->typeHash == typeHash) return c;
    return nullptr;
}

MissionModule* MissionModuleFactory(ModuleManager* manager, u32 typeHash, u32 nameHash, AiCharacter* owner,
                                    const char* ownerState) {
    if (!manager) return nullptr;
    const MissionModuleType* type = MissionModuleTypeFind(typeHash);
    if (!type) {
        if (FirstReport(typeHash))
            VX_WARNING("mission script %s, state %s: module type 0x%08x is none the game knows; nothing is created",
                       ScriptName(owner), ownerState ? ownerState : "(none)", typeHash);
        return nullptr;
    }
    if (type->kind != MISSION_TYPE_CLASS) return nullptr;
    const MissionModuleClass* cls = MissionModuleClassFind(typeHash);
    if (!cls) return nullptr;
    void* slot = ModuleManager::AllocSlot();
    if (!slot) return nullptr;
    std::memset(slot, 0, MISSION_MODULE_SLOT_SIZE);
    MissionModule* m = cls->construct(slot);
    m->flags |= MODULE_LIVE;
    m->nameHash = nameHash;
    m->typeHash = typeHash;
    m->owner = owner;
    return m;
}

MissionModule* MissionModuleCreate(const char* typeWord, const char* nameWord, AiCharacter* owner,
                                   const char* ownerState, char* const* words, int wordCount) {
    MissionModule* m = MissionModuleFactory(ModuleManager::Instance(), MissionWordHash(typeWord),
                                            MissionWordHash(nameWord), owner, ownerState);
    if (!m) return nullptr;
    m->Init();
    for (int i = 0; words && i < wordCount; ++i)
        if (words[i] && words[i][0]) m->ParseArg(words[i]);
    m->ApplyArgs();
    m->Start();
    return m;
}
