// modulegroup: what mission modules do with their groups of creatures.
//
// A group is a record of 20 member slots; members sit in any slots, with
// holes, so every walk goes over all 20 slots in order and passes over the
// empty ones, and member n is the n-th occupied slot (the count is never
// consulted). A setting pushed onto the members reaches only the creatures
// that are members at that moment; the creature manager copies the group's
// flags and energy values into creatures it adds later.
//
// The walks are bounded by the slots, so no operation can run away whatever
// a record holds; a member slot asked for from outside 0..19 answers as an
// empty one, with one warning.
#include "game/creatures/base/modulegroup.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "ai/ainav.h"
#include "ai/airun.h"
#include "game/creatures/base/creature.h"
#include "game/shell/aihooks.h"
#include "game/shell/gamestate.h"
#include "game/vehicles/managers/vehicleform.h"
#include "gameapi/rigosdk/entities/rigidbody.h"
#include "vx2api/vxcore/vxerror.h"

s32 g_moduleGroupCreatureCount = 0;
s32 g_moduleGroupCreatureLimit = MODULE_GROUP_NO_LIMIT;

namespace {

bool g_slotWarned;

void SetBit(u32* word, u32 bit, bool on) { *word = on ? (*word | bit) : (*word & ~bit); }

template <typename F>
void EachMember(ModuleGroup* group, F f) {
    for (Creature* c : group->members)
        if (c) f(c);
}

// A group energy word as a float; false (with a warning) when it holds no
// finite number, so that a damaged word never reaches a creature.
bool EnergyWord(u32 word, f32* out) {
    f32 v;
    std::memcpy(&v, &word, sizeof v);
    if (!std::isfinite(v)) {
        VX_WARNING("module group: energy word 0x%08x is not a number; refused", word);
        return false;
    }
    *out = v;
    return true;
}

// The group's energy words given to a creature as it joins.
void GiveEnergyWords(const ModuleGroup* g, Creature* c) {
    f32 v;
    if ((g->flags & MODULE_GROUP_MAX_ENERGY) && g->maxEnergy && EnergyWord(g->maxEnergy, &v)) c->maxEnergy = v;
    if ((g->flags & MODULE_GROUP_ENERGY_THRESHOLD) && g->energyThreshold && EnergyWord(g->energyThreshold, &v))
        c->minEnergy = v;
    if ((g->flags & MODULE_GROUP_ENERGY) && g->energy && EnergyWord(g->energy, &v)) CreatureSetEnergyAllForms(c, v);
}

}  // namespace

namespace {

ModuleGroup g_moduleGroups[MODULE_GROUPS];

}  // namespace

ModuleGroup* ModuleGroupAlloc(u32 typeHash, u32 nameHash, AiCharacter* owner) {
    // A name hash of 0 marks a free record, so a module without a name
    // cannot hold one.
    if (!nameHash) return nullptr;
    for (ModuleGroup& g : g_moduleGroups)
        if (!g.nameHash) {
            g = ModuleGroup{};
            g.typeHash = typeHash;
            g.nameHash = nameHash;
            g.owner = owner;
            return &g;
        }
    return nullptr;
}

void ModuleGroupsReset() {
    for (ModuleGroup& g : g_moduleGroups) g = ModuleGroup{};
}

bool ModuleGroup::AddCreature(Creature* c) {
    if (!c) return false;
    for (Creature*& slot : members) {
        if (slot) continue;
        slot = c;
        if (flags & MODULE_GROUP_MISSION) c->flags2 |= CREATURE_MISSION_GROUP;
        if (flags & MODULE_GROUP_STEP) c->flags2 |= CREATURE_MISSION_STEP;
        GiveEnergyWords(this, c);
        ++count;
        ++g_moduleGroupCreatureCount;
        return true;
    }
    return false;
}

int ModuleGroup::RemoveCreature(Creature* c) {
    for (Creature*& slot : members) {
        if (slot != c) continue;
        if (c) {
            c->flags2 &= ~(CREATURE_MISSION_GROUP | CREATURE_MISSION_STEP);
            if (count > 0) --count;
            if (g_moduleGroupCreatureCount > 0) --g_moduleGroupCreatureCount;
        }
        slot = nullptr;
        return 1;
    }
    return 0;
}

void ModuleGroup::Free() { *this = ModuleGroup{}; }

Creature* ModuleGroup::GetMember(int n) const {
    if (n < 0) return nullptr;
    for (Creature* c : members)
        if (c && n-- == 0) return c;
    return nullptr;
}

s32 ModuleGroup::GetMemberPointIndex(int slot) const {
    if (slot < 0 || slot >= MODULE_GROUP_MEMBERS) {
        if (!g_slotWarned) {
            g_slotWarned = true;
            VX_WARNING("module group: member slot %d is outside 0..%d; it reads as empty", slot,
                       MODULE_GROUP_MEMBERS - 1);
        }
        return CREATURE_SPLINE_POINT_NONE;
    }
    return members[slot] ? members[slot]->splineIndex : CREATURE_SPLINE_POINT_NONE;
}

bool ModuleGroup::AllDead() const {
    bool any = false;
    for (Creature* c : members) {
        if (!c) continue;
        if (!(c->moveModeFlags & CREATURE_AI_DEAD)) return false;
        any = true;
    }
    return any;
}

void ModuleGroup::ApplySettings(const f32 transformDistances[4], u8 formControl) {
    const bool distances = !(flags & MODULE_GROUP_KEEP_DISTANCES) && transformDistances;
    EachMember(this, [&](Creature* c) {
        if (distances)
            for (int i = 0; i < 4; ++i) c->missionSettings.transformDistances[i] = transformDistances[i];
        c->missionSettings.formControl = formControl;
    });
}

void ModuleGroup::EmptyTransformMeter() {
    EachMember(this, [](Creature* c) { c->missionSettings.transformMeter = 0.0f; });
}

void ModuleGroup::SetSecondRange(f32 range) {
    EachMember(this, [range](Creature* c) { c->secondRange = range; });
}

void ModuleGroup::SetRangeOverride(f32 range) {
    EachMember(this, [range](Creature* c) {
        c->rangeOverride = range;
        c->missionMode |= CREATURE_MODE_RANGE_OVERRIDE;
    });
}

void ModuleGroup::SetBehaviourBit(bool on) {
    EachMember(this, [on](Creature* c) { SetBit(&c->flags2, CREATURE_BEHAVIOUR_GROUP, on); });
}

void ModuleGroup::SetModeBit(bool on) {
    EachMember(this, [on](Creature* c) { SetBit(&c->missionMode, CREATURE_MODE_COMMANDED, on); });
}

void ModuleGroup::ApplyMissionBits() {
    const bool group = flags & MODULE_GROUP_MISSION, step = flags & MODULE_GROUP_STEP;
    EachMember(this, [&](Creature* c) {
        SetBit(&c->flags2, CREATURE_MISSION_GROUP, group);
        SetBit(&c->flags2, CREATURE_MISSION_STEP, step);
    });
}

void ModuleGroup::ApplyExtraBit() {
    const bool mark = !(flags & MODULE_GROUP_NO_MARK);
    EachMember(this, [mark](Creature* c) { SetBit(&c->extraFlags, CREATURE_EXTRA_GROUP_MARK, mark); });
}

void ModuleGroup::ApplyAIBit() {
    const bool on = flags & MODULE_GROUP_AI_BIT;
    EachMember(this, [on](Creature* c) { SetBit(&c->moveModeFlags, CREATURE_AI_GROUP_BIT, on); });
}

void ModuleGroup::RefreshAI() {
    EachMember(this, [](Creature* c) { aiRefreshExpressions(&c->ai); });
}

void ModuleGroup::SetScript(const char* scriptName) {
    EachMember(this, [&](Creature* c) { CreatureRestartScript(c, scriptName); });
}

void CreatureRestartScript(Creature* c, const char* scriptName) {
    if (!c) return;
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    // The record starts over; the creature's steering record stays linked.
    aiCharacterInit(&c->ai, c->ai.body);
    aiSetScript(level, nullptr, &c->ai, nullptr, scriptName, nullptr, 1, nullptr, nullptr);
}

void ModuleGroup::ApplyEnergy() {
    f32 v;
    if (!EnergyWord(energy, &v)) return;
    EachMember(this, [v](Creature* c) { CreatureSetEnergyAllForms(c, v < 1.0f ? v * c->maxEnergy : v); });
}

void ModuleGroup::ApplyMaxEnergy() {
    f32 v;
    if (!EnergyWord(maxEnergy, &v)) return;
    EachMember(this, [v](Creature* c) {
        c->maxEnergy = v;
        if (CreatureGetEnergy(c) > v) CreatureSetEnergyAllForms(c, v);
    });
}

void ModuleGroup::ApplyMinEnergy() {
    f32 v;
    if (!EnergyWord(energyThreshold, &v)) return;
    EachMember(this, [v](Creature* c) {
        c->minEnergy = v;
        if (CreatureGetEnergy(c) < v) CreatureSetEnergyAllForms(c, v);
    });
}

void ModuleGroup::SetCollisionFamily(u8 family) {
    collisionFamily = family;
    EachMember(this, [family](Creature* c) {
        if (RigidBody* b = CreatureGetBody(c); b && b->geom) b->geom->family = family;
        if (const VehicleForm* f = CreatureGetVehicleForm(c))
            if (RigidBody* b = f->GetBody(); b && b->geom) b->geom->family = family;
    });
}

void ModuleGroup::SetEnergy(u32 value) {
    energy = value;
    flags |= MODULE_GROUP_ENERGY;
}

void ModuleGroup::SetMaxEnergy(u32 value) {
    maxEnergy = value;
    flags |= MODULE_GROUP_MAX_ENERGY;
}

void ModuleGroup::SetEnergyThreshold(u32 value) {
    energyThreshold = value;
    flags |= MODULE_GROUP_ENERGY_THRESHOLD;
}

void ModuleGroupSetCreatureLimit(s32 limit) {
    g_moduleGroupCreatureLimit = limit == -1 ? MODULE_GROUP_NO_LIMIT : limit;
}

void ModuleGroupCountersReset() {
    g_moduleGroupCreatureCount = 0;
    g_moduleGroupCreatureLimit = MODULE_GROUP_NO_LIMIT;
    g_slotWarned = false;
}

f32 ModuleGroup::NearestDistanceToPlayer() const {
    const Creature* p = g_gameState.player;
    if (!p) return FLT_MAX;
    f32 best = FLT_MAX;
    for (const Creature* m : members) {
        if (!m) continue;
        const f32 d = CreatureGetPosition(m).Sub(CreatureGetPosition(p)).Length();
        if (d < best) best = d;
    }
    return best;
}

f32 ModuleGroup::MeanEnergyFraction() const {
    f32 sum = 0.0f;
    s32 n = 0;
    for (Creature* m : members) {
        if (!m) continue;
        ++n;
        const f32 f = CreatureGetEnergyFraction(m);
        sum += f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    }
    return n ? sum / (f32)n : 0.0f;
}

void ModuleGroup::SetPath(AiPath* path) {
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    EachMember(this, [&](Creature* c) {
        aiSetPath(&c->ai, path);
        const VuVec at = CreatureGetPosition(c);
        const VxVec p = {at.x, at.y, at.z};
        aiEnterConnection(&c->ai, &p, nullptr, 0);
        if (level && c->ai.body) aiUpdatePathPosition(level, c->ai.body, &c->ai, 255, 1);
    });
}
