// modulemanager: the level's owner of mission modules.
//
// One Module Manager exists per level. The level's standard module set makes
// it under the module name "Module Manager" (thing type 32) from the level
// heap, after the level record is chosen and before any script runs; it is
// destroyed with the level's things, and the next level builds a new one.
// Every entry point finds it through one instance pointer and does nothing
// while there is none.
//
// Its storage is fixed and carved once: 26 module slots, which the factory
// builds modules in (manager/missionfactory.h) and which keep each module in
// place for its whole life (other modules and the HUD hold pointers to
// them); ten 2048-byte scratch blocks it lends to modules; and the pool of
// 1024 hashed query words that the AI condition Module points into. A slot
// is free while its module's live flag is clear; slot order is the order of
// every pass and every look-up, and the first match wins: names are not
// unique, so of two modules named alike the one in the lower slot answers.
//
// The passes: pre-process runs PreUpdate on every live module. Process, each
// frame the game is not paused, first updates the modules that ask to go
// first (flag 0x20, unless stopped), then for each live module in turn runs
// UpdateAlways, its Update (unless stopped, first or skipping once) and, when
// it is finished and asked to be released when finished, its Release; the
// flags are read again before each step, so what a module does to itself or
// another in one step counts at the next. Draw draws the live modules that
// are not hidden and clears their skip-once flag, hidden or not; the pass is
// left out while the GUI runs a full-screen page transition. The quick-cast
// pass reaches the live modules that are neither stopped nor first. At level
// exit every live module that is not protected is released; a protected one
// stays in its slot and goes with the manager, so the classes that leave
// state outside their slots drop it then (ModuleManagerClassHooks).
//
// Modules may send messages to one another from their commands; a chain of
// them nested more than eight deep (two modules answering each other, say)
// is cut there, with one warning a level.
//
// The query pool fills while a level's scripts load; storing stops at 1024
// words (with one warning a level) and a list cut there still ends at the
// pool's last word, which always holds the end marker, so no answer reads
// past it.
//
// Threads: the manager is built by the level loader on the worker; the frame
// first touches it once the loader's done word has been published (see
// game/shell/loadhandshake.h). Everything else runs on the main thread.
#include "game/missions/manager/modulemanager.h"

#include <cstring>
#include <new>

#include "game/creatures/base/modulegroup.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/levelrecord.h"
#include "game/world/managers/physman.h"
#include "vx2api/vxcore/vxerror.h"

ModuleManager* g_moduleManager = nullptr;
ModuleManagerClassHooks g_moduleManagerClassHooks = {};

namespace {

u32 g_managerSerial;

constexpr u32 kRingActive = 0x2;
constexpr int kRings = 4;

// Each step of the process pass reads the flags as they are now.
bool Has(const MissionModule* m, u32 bits) { return (m->flags & bits) == bits; }

bool GuiTransitionActive() {
    return g_shellFrontend.frontEndTransition && g_shellFrontend.frontEndTransition();
}

}  // namespace

ModuleManager::ModuleManager() {
    type = QL_MODULE;
    skipFlags = 0;
    std::memset(slots_, 0, sizeof slots_);
    for (SlotStorage& s : slots_) new (s.bytes) MissionModule();
    std::memset(blocks_, 0, sizeof blocks_);
    for (MissionModule*& o : blockOwner_) o = nullptr;
    std::memset(words_, 0, sizeof words_);
    words_[MISSION_QUERY_WORDS] = MISSION_QUERY_END;
    wordCount_ = 0;
    serial_ = ++g_managerSerial;
    ModuleGroupCountersReset();
    ModuleGroupsReset();  // a new level: the ten group records are free again
    g_moduleManager = this;
}

ModuleManager::~ModuleManager() {
    if (g_moduleManager == this) g_moduleManager = nullptr;
}

ModuleManager* ModuleManager::Instance() { return g_moduleManager; }

MissionModule* ModuleManager::Slot(int i) {
    if (i < 0 || i >= MISSION_MODULE_SLOTS) return nullptr;
    return std::launder(reinterpret_cast<MissionModule*>(slots_[i].bytes));
}

void ModuleManager::ExitLevel(LevelRecord*, int) {
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = Slot(i);
        if (m->Live() && !(m->flags & MODULE_PROTECTED)) m->Release();
    }
    if (g_moduleManagerClassHooks.levelExit) g_moduleManagerClassHooks.levelExit();
}

void ModuleManager::Process(ThingContext*, VxPad**) {
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = Slot(i);
        if (m->Live() && !(m->flags & MODULE_STOPPED) && (m->flags & MODULE_FIRST)) m->Update();
    }
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = Slot(i);
        if (!m->Live()) continue;
        m->UpdateAlways();
        if (!(m->flags & (MODULE_STOPPED | MODULE_FIRST | MODULE_SKIP_ONCE))) m->Update();
        if (Has(m, MODULE_FINISHED | MODULE_RELEASE_WHEN_FINISHED)) m->Release();
    }
}

void ModuleManager::PreProcess(ThingContext*, VxPad**) {
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i)
        if (MissionModule* m = Slot(i); m->Live()) m->PreUpdate();
}

void ModuleManager::Draw() {
    if (GuiTransitionActive()) return;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = Slot(i);
        if (!m->Live()) continue;
        if (!(m->flags & MODULE_HIDDEN)) m->Draw();
        if (m->Live()) m->flags &= ~MODULE_SKIP_ONCE;
    }
}

void ModuleManager::QuickCastPass() {
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = Slot(i);
        if (m->Live() && !(m->flags & (MODULE_STOPPED | MODULE_FIRST))) m->QuickCast();
    }
}

void* ModuleManager::AllocSlot() {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return nullptr;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i)
        if (!mm->Slot(i)->Live()) return mm->slots_[i].bytes;
    return nullptr;
}

MissionModule* ModuleManager::FindModule(u32 nameHash, AiCharacter* owner) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return nullptr;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = mm->Slot(i);
        if (m->Live() && m->nameHash == nameHash && (!owner || m->owner == owner)) return m;
    }
    return nullptr;
}

f32 ModuleManager::GetModuleValue(u32 nameHash, AiCharacter* owner, const u32* words) {
    MissionModule* m = FindModule(nameHash, owner);
    return m ? m->GetValue(words) : 0.0f;
}

void ModuleManager::ReportMissing(u32 nameHash, const char* who) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (int i = 0; i < mm->missingCount_; ++i)
        if (mm->missingWarned_[i] == nameHash) return;
    // Past the list's end a script that names many missing modules stays quiet.
    if (mm->missingCount_ >= MISSION_MISSING_REPORTS) return;
    mm->missingWarned_[mm->missingCount_++] = nameHash;
    VX_WARNING("%s names module 0x%08x, which is not there; skipped", who ? who : "A mission script", nameHash);
}

void ModuleManager::SendToModule(u32 nameHash, AiCharacter* owner, int count, char* const* words, const char*) {
    MissionModule* m = FindModule(nameHash, owner);
    if (!words) return;
    if (!m) {
        ReportMissing(nameHash, "A message");
        return;
    }
    // A module's command may send to another module; modules that send to
    // each other in turn stop at a bound instead of running the stack out.
    static int depth;
    if (depth >= MISSION_SEND_DEPTH_MAX) {
        if (!g_moduleManager->sendWarned_) {
            g_moduleManager->sendWarned_ = true;
            VX_WARNING("Module Manager: messages to module 0x%08x nest more than %d deep; the innermost are dropped",
                       nameHash, MISSION_SEND_DEPTH_MAX);
        }
        return;
    }
    ++depth;
    for (int i = 0; i < count; ++i) m->Command(words[i], 0, i == 0 ? 1 : 0);
    --depth;
}

void ModuleManager::DestroyModule(u32 nameHash, AiCharacter* owner) {
    if (MissionModule* m = FindModule(nameHash, owner)) m->Release();
}

void ModuleManager::DestroyAll(AiCharacter* owner, bool includeKept, bool anyOwner) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = mm->Slot(i);
        if (!m->Live() || (m->flags & MODULE_PROTECTED)) continue;
        if ((m->flags & MODULE_KEPT) && !includeKept) continue;
        if (!anyOwner && m->owner != owner) continue;
        m->Release();
    }
}

u32* ModuleManager::AddQueryWord(u32 word) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return nullptr;
    if (mm->wordCount_ >= MISSION_QUERY_WORDS) {
        if (!mm->wordsWarned_) {
            mm->wordsWarned_ = true;
            VX_WARNING("Module Manager: the level's Module conditions need more than %d query words; the rest "
                       "read as none",
                       MISSION_QUERY_WORDS);
        }
        return nullptr;
    }
    u32* at = &mm->words_[mm->wordCount_++];
    *at = word;
    return at;
}

void ModuleManager::ResetQueryWords() {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    mm->wordCount_ = 0;
    mm->wordsWarned_ = false;
}

void ModuleManager::BroadcastCreatureRemoved(Creature* creature) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i)
        if (MissionModule* m = mm->Slot(i); m->Live()) m->OnCreatureRemoved(creature);
}

void ModuleManager::BroadcastVehicleRemoved(DDVehicle* vehicle) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i)
        if (MissionModule* m = mm->Slot(i); m->Live()) m->OnVehicleRemoved(vehicle);
}

void ModuleManager::BroadcastPhysObj(PhysObjInstance* instance) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i)
        if (MissionModule* m = mm->Slot(i); m->Live()) m->OnPhysObjNotice(instance);
}

void ModuleManager::OnPhysObjCallback(u16 handle) {
    if (PhysObjInstance* instance = PhysMan::GetInstance(g_physManData, handle)) BroadcastPhysObj(instance);
}

void* ModuleManager::AllocBlock(MissionModule* module) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return nullptr;
    for (int i = 0; i < MISSION_MODULE_BLOCKS; ++i) {
        if (mm->blockOwner_[i]) continue;
        mm->blockOwner_[i] = module;
        return mm->blocks_[i];
    }
    return nullptr;
}

void ModuleManager::FreeBlocks(MissionModule* module) {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return;
    for (MissionModule*& o : mm->blockOwner_)
        if (o == module) o = nullptr;
}

s32 ModuleManager::GetActiveRingIndex() {
    ModuleManager* mm = g_moduleManager;
    if (!mm) return -1;
    for (int i = 0; i < MISSION_MODULE_SLOTS; ++i) {
        MissionModule* m = mm->Slot(i);
        if (!m->Live()) continue;
        MissionRingActor* actor = m->AsRingActor();
        if (!actor) continue;
        // The first ring actor decides, even without an active ring.
        if (!g_moduleManagerClassHooks.ringFlags) return -1;
        for (int r = 0; r < kRings; ++r)
            if (g_moduleManagerClassHooks.ringFlags(actor, r) & kRingActive) return r;
        return -1;
    }
    return -1;
}

void ModuleManager::SaveHubProgress(MissionSubMissionHub* hub) {
    if (!g_moduleManager || !hub || !g_currentLevel || !g_moduleManagerClassHooks.hubProgress) return;
    const SubMissionProgress* p = g_moduleManagerClassHooks.hubProgress(hub);
    if (!p) return;
    SubMissionProgressToLevelWords(*p, g_currentLevel->subMissionBits, &g_currentLevel->challengeRatings);
}

void SubMissionProgressToLevelWords(const SubMissionProgress& progress, u32 words[5], u32* states) {
    static_assert(LEVEL_SUBMISSION_WORDS == 5, "four cube words and the cube total, then the states word");
    for (int i = 0; i < 4; ++i) words[i] = progress.cubeBits[i];
    words[4] = progress.cubeTotal;
    *states = progress.states;
}

bool ModuleManager::HubProgressOfSlot(int slot, SubMissionProgress* out) {
    ModuleManager* mm = g_moduleManager;
    if (!mm || !out || slot < 0 || slot >= MISSION_MODULE_SLOTS || !g_moduleManagerClassHooks.hubProgress)
        return false;
    MissionModule* m = mm->Slot(slot);
    MissionSubMissionHub* hub = m->Live() ? m->AsSubMissionHub() : nullptr;
    const SubMissionProgress* p = hub ? g_moduleManagerClassHooks.hubProgress(hub) : nullptr;
    if (!p) return false;
    *out = *p;
    return true;
}
