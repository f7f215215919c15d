// missionactor: the mission actor base and its "Default" spawner class.
//
// An actor owns one of the creature manager's module groups, keyed by the
// module's type and name. It spawns creatures of its type from a spawn
// spline of place pairs: a place must be in the band of distances from the
// player, out of the camera's sight unless places are taken in order, and
// free of any creature within 10.0; creatures that stray beyond the far
// edge of the band are removed, and they come back through the spawner.
// The creature manager tells the actor when any of its creatures leaves
// (killed, removed, despawned); the actor only ever removes creatures
// through the creature manager.
//
// The progress is the share of the whole force destroyed: the creatures
// not yet spawned count whole, the alive ones by their energy, so the
// mission sees the actor done once everything it was to spawn is dead.
// With a count of -1 (no end) it never is.
#include "game/missions/actors/missionactor.h"

#include <cstring>

#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionmessage.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/modulegroupmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/missions/manager/modulemanager.h"
#include "game/missions/modules/missionkeylocation.h"
#include "game/missions/modules/modulehooks.h"
#include "ai/ailevel.h"
#include "game/shell/aihooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/locator.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxscalar.h"
#include "vx2api/vxmath/vxtrig.h"

// Runs a module's creature group from script text to release. Arguments and run-time commands both
// go through ClassHandleCommand, which fills the fields that Update and OnSpawned read later. An
// Update picks a place, works out the progress, spawns at most one creature, sends off those out
// of range and ends in CommonUpdate, which refreshes the living and runs down the respawn timer
// CanSpawn tests. Creatures that leave come back through OnCreatureRemoved, whose loss count feeds
// the progress. The group comes from Init and can be null, so the methods test it before use.
MISSION_MODULE_CLASS(MissionActor, 0x35e98724);

namespace {

// The spawner's commands.
constexpr u32 kCmdSpline = 0x3ca47186;  // "Spline"
// A second hash for the same command: HandleSpawnerCommand gives both values one case, as it does
// for the two range hashes below.
constexpr u32 kCmdSpline2 = 0x8e661819;
constexpr u32 kCmdRange = 0x6b3d5998;  // "Range"
constexpr u32 kCmdRange2 = 0x6b41ad0c;
constexpr u32 kCmdMinRange = 0x6b41af7a;
constexpr u32 kCmdCount = 0xff2892d6;  // "Count"
constexpr u32 kCmdAccepted = 0xe13b398d;

// Queries of the actor itself.

constexpr u64 kHudAllyBar1 = 0x800;
constexpr u64 kHudAllyBar2 = 0x100000;

// Distances with Sq in the name are squared, to be compared with DistSq directly; 100.0 stands for
// 10.0 units.
constexpr f32 kCrowdedSq = 100.0f;        // no creature within 10.0 of a place
constexpr int kDespawnMost = 20;
constexpr f32 kStrayedSq = 150.0f * 150.0f;
constexpr f32 kFollowRange = 25.0f;
constexpr f32 kFollowSpeed = 10.0f;
// Seconds, as the patrol timers add up GameFrameTime: each of the two patrol phases lasts 2.0, and
// a creature must have stood for more than 1.0 before it is sent to another point.
constexpr f32 kPatrolPhase = 2.0f;
constexpr f32 kPatrolStill = 1.0f;
constexpr f32 kPatrolStillSpeed = 1.0f;
constexpr u32 kStateFlagStrayCheck = 0x40000;   // the state flags bit that keeps a squad member unmarked
constexpr u32 kStateFlagActorMark = 0x40000000;
constexpr f32 kStragglerSphere = 10.0f;
constexpr f32 kMarginShare = 0.2f;
constexpr f32 kMarginMin = 30.0f;
constexpr f32 kMarginMax = 100.0f;
constexpr int kLinksPerFrame = 32;
constexpr f32 kApartDot = 0.5f;  // directions more than 60 degrees apart

bool PlayerPosition(VxVec* out) { return MissionCreaturePosition(g_gameState.player, out); }

f32 DistSq(const VxVec& a, const VxVec& b) {
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Without the hook a creature counts as having full energy. The clamp keeps one creature's share
// of the progress between 0 and 1, whatever the hook answers.
f32 EnergyFraction(Creature* c) {
    if (!g_shellCreature.energyFraction) return 1.0f;
    const f32 f = g_shellCreature.energyFraction(c);
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

bool Dead(const Creature* c) { return c->moveModeFlags & CREATURE_AI_DEAD; }

// The loop holds a reference to the slot, not a copy, so that after the hook has run it can tell
// whether the slot was already emptied. Only a slot that still holds the same creature is cleared
// here.
void RemoveFromWorld(ModuleGroup* g) {
    for (Creature*& c : g->members) {
        if (!c) continue;
        Creature* k = c;
        if (g_shellCreature.removeCreature) g_shellCreature.removeCreature(k);
        // Whatever the manager did, the creature is no longer the group's.
        if (c == k) g->RemoveCreature(k);
    }
}

s32 Integer(const char* value) { return CutToInt(VxAtoF(value)); }


u32 BarState(u32 flags) { return (flags & ACTOR_BAR_STATE) >> ACTOR_BAR_STATE_SHIFT; }

s32 BarNumber(u32 flags) { return flags & ACTOR_BAR_TWO ? 2 : 1; }

// AsActor is asked before the cast, so a module that answers null gives a null group instead of
// being read as a MissionActor.
ModuleGroup* GroupOf(MissionModule* m) {
    MissionModule* a = m ? m->AsActor() : nullptr;
    return a ? static_cast<MissionActor*>(a)->group : nullptr;
}

}  // namespace

MissionActor::MissionActor() { VxStrNCpy(scriptName, "Default", MISSION_ACTOR_SCRIPT_SIZE); }

MissionModule* MissionActor::AsActor() { return ReturnThis<MissionModule>(this); }

void MissionActor::Init() {
    // The allocation can give null, and the later methods check for it. The mission flag set here
    // is what makes OnSpawned mark each new creature with CREATURE_MISSION_GROUP.
    group = ModuleGroupAlloc(typeHash, nameHash, owner);
    if (group) group->flags |= MODULE_GROUP_MISSION;
}

void MissionActor::ApplyArgs() {
    // With only a far limit given, the near limit becomes half that distance, which is a quarter
    // of its square: a range of 60 is kept as 3600, the near limit becomes 900, and that is 30
    // units.
    if (maxRangeSq != VX_FLT_MAX && minRangeSq == 0.0f) minRangeSq = maxRangeSq * 0.25f;
    if (spawnSpline) selector.pending = 1;
    if (!group) return;
    group->ApplySettings(transformDistances, formControl);
    group->RefreshAI();
}

// Empties the group but keeps it allocated, unlike Release. The spawned flag is taken off here and
// set again by the next CommonUpdate.
void MissionActor::Start() {
    if (group) {
        RemoveFromWorld(group);
        group->flags &= ~MODULE_GROUP_SPAWNED;
    }
    timeLeft = time;
}

void MissionActor::Release() {
    // The creatures must go before the group is freed, since their removal works on its member
    // slots. Clearing the pointer makes later calls on this actor skip the group work.
    if (group) {
        RemoveFromWorld(group);
        group->Free();
        group = nullptr;
    }
    // A nonzero bar state means this actor has put up a health bar, so only then is the HUD flag
    // for its bar taken down.
    if (BarState(actorFlags)) MissionHudSetFlag(actorFlags & ACTOR_BAR_TWO ? kHudAllyBar2 : kHudAllyBar1, false);
    MissionModule::Release();
}

// The call is virtual, so a derived actor's own commands are tried first, both here and in
// HandleMessageShared; only text it does not accept goes to the base module.
void MissionActor::ParseArg(const char* text) {
    if (!ClassHandleCommand(text, HashFromAtLiteral(text))) BaseParseArg(text);
}

void MissionActor::Command(const char* text, u32 hash, int first) { HandleMessageShared(text, hash, first); }

void MissionActor::HandleMessageShared(const char* text, u32 hash, int first) {
    // The text wins over the hash when both are given. The base module still receives the hash as
    // it was passed in, not the one worked out here.
    const u32 h = text ? HashFromAtLiteral(text) : hash;
    if (!ClassHandleCommand(text, h)) MissionModule::BaseCommand(text, hash, first);
}

void MissionActor::DropCreature(Creature* c) {
    if (group && c && group->RemoveCreature(c)) respawnTimer = respawnDelay;
}

// Both counts move together, so the number still to be spawned stays the same: 3 of 5 becomes 4 of
// 6, with two to come either way. Any other argument changes nothing.
int MissionActor::AdjustCounts(int how) {
    if (how == 0) {
        ++spawned;
        ++maxTotal;
    } else if (how == 1) {
        --spawned;
        --maxTotal;
    }
    return how;
}

bool MissionActor::HandleSpawnerCommand(const char* text, u32 hash) {
    const char* value = ArgValueAfterLiteral(text);
    switch (hash) {
    case kCmdSpline:
    case kCmdSpline2: {
        char name[64];
        ArgCopyString(value, name, sizeof name + 1);
        spawnSpline = LevelFindSpecialEntry(name);
        SpawnPairSelectorBind(&selector, spawnSpline);
        // The spline holds pairs of points, one pair for a place, so 6 points give a count of 3.
        // The flag is tested here and the spline in the count command, so the two commands may
        // come in either order.
        if (spawnSpline && (spawnFlags & ACTOR_SPAWN_COUNT_FROM_SPLINE)) maxTotal = spawnSpline->pointCount / 2;
        return true;
    }
    case kCmdRange:
    case kCmdRange2:
    case kCmdMinRange: {
        f32 r = 0.0f;
        // Ranges are stored squared. VX_FLT_MAX is the mark for no limit that ApplyArgs and Update
        // test for.
        ArgReadFloatOrMax(value, &r);
        // A range past the floats' square root is no limit at all.
        const f32 sq = r >= 1.8446743e19f ? VX_FLT_MAX : r * r;
        (hash == kCmdMinRange ? minRangeSq : maxRangeSq) = sq;
        return true;
    }
    case kCmdCount: {
        char word[16];
        ArgCopyString(value, word, sizeof word + 1);
        if (VxStrICmp(word, "spline") == 0) {
            spawnFlags |= ACTOR_SPAWN_COUNT_FROM_SPLINE;
            if (spawnSpline) maxTotal = spawnSpline->pointCount / 2;
        } else {
            // A script's -1 becomes the largest s32 here, so the plain comparisons of spawned with
            // maxTotal need no special case for an endless spawner.
            maxTotal = MissionActorCount(Integer(word));
        }
        return true;
    }
    case MISSION_SPAWN_AT_KEY: {
        // Raw bytes after the literal, as a module message carries them.
        VxVec at;
        f32 heading;
        // This goes straight to SpawnAt, past CanSpawn and the band and crowding tests, so it
        // ignores the respawn timer and the limits on count. The message is taken as handled even
        // when nothing could be read or made.
        if (MissionSpawnAtRead(text, &at, &heading) && creatureType) SpawnAt(at, (s32)heading);
        return true;
    }
    case kCmdAccepted: return true;
    default: return HandleCommand(text, hash);
    }
}

void MissionActor::OnCreatureRemoved(Creature* c) {
    // RemoveCreature must succeed before anything is counted, so a creature that is not in the
    // group, or is reported twice, adds no second loss and does not restart the delay.
    if (!group || !c || !group->RemoveCreature(c)) return;
    ++lost;
    respawnTimer = respawnDelay;
}

// SpawnAt calls this once the creature is in the group. It copies the actor's settings onto the
// creature; the transform distances and form control are also handed to the group again by
// CommonUpdate, while most of the others are set only here.
void MissionActor::OnSpawned(Creature* c) {
    if (!c) return;
    respawnTimer = respawnDelay;
    c->missionName[0] = 0;
    if (g_shellCreature.scaleMaxEnergy) g_shellCreature.scaleMaxEnergy(c, energyScale);
    c->strength = strength;
    c->aggression = aggression;
    for (int i = 0; i < 4; ++i) c->missionSettings.transformDistances[i] = transformDistances[i];
    c->missionSettings.formControl = formControl;
    c->missionSettings.formControl2 = formControl2;
    if (g_shellCreature.switchForm) {
        // The second call comes after the first so that it has the last word: with formControl 0
        // and formControl2 2 the creature is switched to 0 and then to 1.
        g_shellCreature.switchForm(c, formControl & 0x1);
        if (formControl2 & 0x2) g_shellCreature.switchForm(c, 1);
    }
    LocatorTransform t;
    LocatorTransformInit(&t);
    // A spawn locator overrides the place from the spline: the creature has already been made
    // there and is moved to the locator now.
    if (spawnLocator && LocatorGetTransform(&t, spawnLocator) && g_shellCreature.teleport)
        g_shellCreature.teleport(c, &t.matrix, 0);
    if (actorFlags & ACTOR_COMMANDED) c->missionMode |= CREATURE_MODE_COMMANDED;
    // VX_FLT_MAX is the field's default and means no override, so the creature's own range is left
    // alone. The creature word and second range below use zero in the same way.
    if (rangeOverride != VX_FLT_MAX) {
        c->missionMode |= CREATURE_MODE_RANGE_OVERRIDE;
        c->rangeOverride = rangeOverride;
    }
    c->missionMode = actorFlags & ACTOR_GUARD ? c->missionMode | CREATURE_MODE_GUARD : c->missionMode & ~CREATURE_MODE_GUARD;
    c->guardPoint = guardPoint;
    if ((actorFlags & ACTOR_SQUAD) && g_gameState.player && g_shellCreature.squadAdd) {
        g_shellCreature.squadAdd(c, g_gameState.player);
        // CommonUpdate looks at this bit to find the squad members whose straying it has to mark.
        c->extraFlags |= CREATURE_EXTRA_SQUAD;
    }
    if ((actorFlags & ACTOR_PLAYER_SIDE) && g_gameState.player) c->side = g_gameState.player->side;
    if (actorFlags & ACTOR_PLAYER_BEHAVIOUR) c->flags2 |= CREATURE_BEHAVIOUR_PLAYER;
    // Sets or clears the bit outright, so nothing is left over from how the creature was made. For
    // squad members of an actor with ACTOR_MARK_STRAYED, CommonUpdate later decides the same bit
    // by distance.
    c->flags2 = group && (group->flags & MODULE_GROUP_MISSION) ? c->flags2 | CREATURE_MISSION_GROUP
                                                                : c->flags2 & ~CREATURE_MISSION_GROUP;
    if ((actorFlags & ACTOR_STATE_MARK) && g_shellCreature.changeFlags) g_shellCreature.changeFlags(c, 0, kStateFlagActorMark);
    if (group && (group->flags & MODULE_GROUP_NO_MARK)) c->extraFlags &= ~CREATURE_EXTRA_GROUP_MARK;
    if (group && (group->flags & MODULE_GROUP_AI_BIT)) c->moveModeFlags |= CREATURE_AI_GROUP_BIT;
    if (creatureWord) c->missionWord = (u16)creatureWord;
    if (secondRange != 0.0f) c->secondRange = secondRange;
    c->flags2 = actorFlags & ACTOR_GROUP_BEHAVIOUR ? c->flags2 | CREATURE_BEHAVIOUR_GROUP
                                                  : c->flags2 & ~CREATURE_BEHAVIOUR_GROUP;
}

// Answers only whether the group can take another creature now. Whether the actor's total is used
// up, and whether a place is fit, is for Update to test.
bool MissionActor::CanSpawn() const {
    if ((actorFlags & ACTOR_SPAWN_OFF) || respawnTimer > 0.0f || !group) return false;
    // maxAlive may be the no-limit value, so the size of the member array is tested as well. The
    // next line holds the limit shared by the module groups together.
    if (group->count >= maxAlive || group->count >= MODULE_GROUP_MEMBERS) return false;
    if (g_moduleGroupCreatureCount >= g_moduleGroupCreatureLimit) return false;
    return creatureType && ModCreTypeCharacterIndex(creatureType) >= 0;
}

Creature* MissionActor::SpawnAt(const VxVec& place, s32 heading) {
    if (!group || !creatureType || !g_shellCreature.spawnCreature) return nullptr;
    Creature* c = g_shellCreature.spawnCreature(ModCreTypeCharacterIndex(creatureType), &place, heading, scriptName);
    if (!c) return nullptr;
    // A creature the group has no room for is removed again at once; left in the world it would
    // belong to no group, and its loss would not be counted.
    if (!group->AddCreature(c)) {
        if (g_shellCreature.removeCreature) g_shellCreature.removeCreature(c);
        return nullptr;
    }
    OnSpawned(c);
    // Counted after OnSpawned, so an override of that method still sees the number spawned before
    // this creature.
    ++spawned;
    return c;
}

void MissionActor::Update() {
    // Pending is raised before the scan while creatures are still owed and lowered near the end
    // once the total is reached. The spawn below needs it set.
    if (spawned < maxTotal && spawnSpline) selector.pending = 1;
    SpawnPairSelectorScanBest(&selector);
    if (!group) {
        CommonUpdate();
        return;
    }
    VxVec player;
    const bool hasPlayer = PlayerPosition(&player);
    if (spawnSpline) {
        // The value is the share of the force spawned so far and the progress the share destroyed.
        // A total of zero, as StopSpawning leaves it, gives 0 for both and avoids the division.
        value = maxTotal ? (spawned >= maxTotal ? 1.0f : (f32)spawned / (f32)maxTotal) : 0.0f;
        f32 p = 0.0f;
        if (maxTotal) {
            f32 health = 0.0f;
            s32 alive = 0;
            for (Creature* c : group->members)
                if (c && !Dead(c)) {
                    health += EnergyFraction(c);
                    ++alive;
                }
            const f32 mean = alive ? health / (f32)alive : 0.0f;
            // A member that is dead but not yet removed is beaten: only the
            // living hold back the progress.
            f32 remaining = (mean * (f32)alive + (f32)maxTotal - (f32)alive - (f32)lost) / (f32)maxTotal;
            // Worked through with a total of 10, 4 members alive at half energy and 3 lost: (2 +
            // 10 - 4 - 3) / 10 = 0.5, so the progress is 0.5. The clamp is needed because commands
            // can change the total or add creatures past it.
            remaining = remaining < 0.0f ? 0.0f : remaining > 1.0f ? 1.0f : remaining;
            p = 1.0f - remaining;
        }
        progress = p;
        weight = (f32)maxTotal;
    }
    if (CanSpawn()) {
        // The group may hold no more creatures than the spline has places, half its point count,
        // even when maxAlive allows more.
        if (spawned < maxTotal && group->count < selector.pointCount / 2) {
            bool place = false;
            // There are two ways to choose: the next pair in order, or the best one the scan
            // found. ACTOR_PLACES_IN_ORDER holds only until the group was once full or the total
            // reached; after that its creatures come in at the best place.
            if ((spawnFlags & ACTOR_SPAWN_IN_ORDER) ||
                ((actorFlags & ACTOR_PLACES_IN_ORDER) && !(spawnFlags & ACTOR_SPAWN_FULL)) ||
                (actorFlags & ACTOR_PLACES_ALWAYS_IN_ORDER))
                place = SpawnPairSelectorNext(&selector);
            else
                place = selector.bestIndex >= 0;
            if (place && selector.pending) {
                const VxVec at = selector.place;
                const f32 d = hasPlayer ? DistSq(at, player) : minRangeSq;
                // With no player there is no distance to test, so a place passes only if no near
                // limit was set.
                const bool inBand = hasPlayer ? d >= minRangeSq && d <= maxRangeSq : minRangeSq == 0.0f;
                const bool crowded =
                    g_shellCreature.findNearestCreature && g_shellCreature.findNearestCreature(&at, kCrowdedSq);
                if (inBand && !crowded) {
                    SpawnAt(at, VxAngAtan2(selector.facing.x, selector.facing.z));
                    if (selector.bestIndex >= 0 && place && !(spawnFlags & ACTOR_SPAWN_IN_ORDER)) {
                        // The best place is taken: look for the next one.
                        selector.bestIndex = -1;
                        selector.bestScore = VX_FLT_MAX;
                    }
                }
            }
        } else {
            // Reached when the total is spawned or the places are all used. Nothing in this class
            // takes the flag off again, so the change from ordered to best places is lasting.
            spawnFlags |= ACTOR_SPAWN_FULL;
        }
    }
    if (spawned >= maxTotal) selector.pending = 0;
    if (hasPlayer && maxRangeSq != VX_FLT_MAX) {
        // The creatures are collected first and removed afterwards, because a removal empties
        // slots in the array being walked. At most 20 go in one frame; any others are found again
        // in the next.
        Creature* far[kDespawnMost];
        int n = 0;
        for (Creature* c : group->members) {
            VxVec at;
            if (c && n < kDespawnMost && MissionCreaturePosition(c, &at) && DistSq(at, player) >= maxRangeSq) far[n++] = c;
        }
        for (int i = 0; i < n; ++i) {
            if (g_shellCreature.removeCreature)
                g_shellCreature.removeCreature(far[i]);
            else
                OnCreatureRemoved(far[i]);
        }
    }
    CommonUpdate();
}

// Chooses which members guard the guard point. With guardMin 0 the actor's guard flag applies to
// them all; otherwise a number that grows with the living share of the group is picked, nearest
// first.
void MissionActor::PickGuards() {
    if (!group) return;
    const bool guard = actorFlags & ACTOR_GUARD;
    auto setGuard = [&](Creature* c, bool on) {
        c->missionMode = on ? c->missionMode | CREATURE_MODE_GUARD : c->missionMode & ~CREATURE_MODE_GUARD;
        if (on) c->guardPoint = guardPoint;
    };
    if (guardMin == 0) {
        for (Creature* c : group->members)
            if (c) setGuard(c, guard);
        return;
    }
    s32 alive = 0;
    for (const Creature* c : group->members) alive += c && !Dead(c);
    const f32 share = alive && maxAlive ? (f32)alive / (f32)maxAlive : 0.0f;
    // With guardMin 2, guardMax 6, maxAlive 8 and 4 alive, the share is 0.5 and n is 2 + 4 * 0.5 =
    // 4. With no limit on maxAlive the share is almost zero, so n stays at guardMin.
    const s32 n = CutToInt((f32)guardMin + (f32)(guardMax - guardMin) * share);
    bool picked[MODULE_GROUP_MEMBERS] = {};
    for (s32 k = 0; k < n; ++k) {
        int best = -1;
        f32 bestD = VX_FLT_MAX;
        for (int i = 0; i < MODULE_GROUP_MEMBERS; ++i) {
            VxVec at;
            Creature* c = group->members[i];
            if (!c || picked[i]) continue;
            // A creature whose position is unknown counts as farthest away, so it is picked only
            // when no member with a known position is left.
            const f32 d = MissionCreaturePosition(c, &at) ? DistSq(at, guardPoint) : VX_FLT_MAX;
            if (best < 0 || d < bestD) {
                best = i;
                bestD = d;
            }
        }
        if (best < 0) break;
        picked[best] = true;
        setGuard(group->members[best], guard);
    }
    // The members not picked lose the guard mode, so the guard passes on as creatures move or die.
    for (int i = 0; i < MODULE_GROUP_MEMBERS; ++i)
        if (group->members[i] && !picked[i]) setGuard(group->members[i], false);
}

// The search is spread over frames: relocateIndex is the member being looked at, relocateArea and
// relocateLink the path and link to go on from. The tests on the creature are made again each
// frame, so one that has come back in the meantime is left alone.
bool MissionActor::RelocateStragglers() {
    const MissionKeyLocation* key = MissionKeyLocationCurrent();
    AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
    if (!group || !(actorFlags & ACTOR_KEY_LOCATION) || !key || key->mode == KEY_LOCATION_NONE || !level ||
        !level->network || !level->network->paths || level->network->pathCount == 0)
        return false;
    auto moveOn = [&] {
        relocateIndex = (relocateIndex + 1) % MODULE_GROUP_MEMBERS;
        relocateArea = relocateLink = 0;
    };
    if (relocateIndex < 0 || relocateIndex >= MODULE_GROUP_MEMBERS) relocateIndex = 0;
    Creature* c = group->members[relocateIndex];
    const VxVec k = key->keyPoint;
    f32 margin = key->radius * kMarginShare;
    // A fifth of the radius, held between 30 and 100: radius 200 gives a margin of 40 and a reach
    // of 240, while radius 100 would give 20 and is raised to 30, a reach of 130.
    margin = margin < kMarginMin ? kMarginMin : margin > kMarginMax ? kMarginMax : margin;
    VxVec at;
    const f32 reach = key->radius + margin;
    if (!c || !MissionCreaturePosition(c, &at) || g_gameState.SphereInDepthRange(&at, kStragglerSphere) ||
        (at.x - k.x) * (at.x - k.x) + (at.z - k.z) * (at.z - k.z) <= reach * reach) {
        moveOn();
        return false;
    }
    f32 cx = at.x - k.x, cz = at.z - k.z;
    const f32 cl = VxSqrt(cx * cx + cz * cz);
    // The unit direction, on the ground plane, from the key location to the creature. Zero length
    // gives zeros instead of a division by zero.
    cx = cl > 0.0f ? cx / cl : 0.0f;
    cz = cl > 0.0f ? cz / cl : 0.0f;
    const AiNetwork* net = level->network;
    for (int budget = kLinksPerFrame; budget > 0;) {
        // Every path has been tried without success. Moving on also resets the path and link, so
        // the next member starts from the first path.
        if (relocateArea >= net->pathCount) {
            moveOn();  // nowhere to put it: the next creature
            return false;
        }
        const AiPath* path = net->paths[relocateArea];
        if (!path || relocateLink >= path->connectionCount || !path->connections || !path->nodes) {
            ++relocateArea;
            relocateLink = 0;
            continue;
        }
        // The link index is advanced before the link is tested, so the next round or frame goes on
        // with the following link, whatever the outcome. Only links cost budget; stepping over a
        // finished or empty path is free.
        const AiConnection& link = path->connections[relocateLink++];
        --budget;
        // The node numbers come from level data, so both are checked before they index the node
        // array.
        if (link.a >= path->nodeCount || link.b >= path->nodeCount) continue;
        const AiNode* ends[2] = {&path->nodes[link.a], &path->nodes[link.b]};
        bool reaches = false;
        for (const AiNode* n : ends) {
            // A link is of use when the sphere of either end touches the key location's sphere.
            // Both ends are then candidates, even if only one touches.
            const f32 r = key->radius + n->radius;
            reaches = reaches || DistSq(n->position, k) <= r * r;
        }
        if (!reaches) continue;
        for (const AiNode* n : ends) {
            f32 dx = n->position.x - k.x, dz = n->position.z - k.z;
            const f32 l = VxSqrt(dx * dx + dz * dz);
            if (l <= 0.0f) continue;
            dx /= l;
            dz /= l;
            // Both vectors have unit length, so the dot product is the cosine of the angle between
            // them. For a creature due +x, a waypoint due +z gives 0 and will do; one 30 degrees
            // off gives about 0.87 and is passed over. The depth range test keeps the creature
            // from appearing where it would be active.
            if (dx * cx + dz * cz >= kApartDot || g_gameState.SphereInDepthRange(&n->position, kStragglerSphere)) continue;
            // Put at the waypoint facing away from the key location.
            VuMtx m = VxMtxIdentity;
            // The forward row is (dx, 0, dz), pointing away from the key location, and the side
            // row (dz, 0, -dx) is at right angles to it. Since dx and dz were normalized, the
            // matrix is a pure turn plus a position.
            m.m[0] = dz;
            m.m[2] = -dx;
            m.m[8] = dx;
            m.m[10] = dz;
            m.m[12] = n->position.x;
            m.m[13] = n->position.y;
            m.m[14] = n->position.z;
            if (g_shellCreature.teleport) g_shellCreature.teleport(c, &m, 0);
            relocateArea = relocateLink = 0;
            return true;
        }
    }
    return false;
}

// The part of the frame shared by the actor classes; Update calls it last, so a creature spawned
// in the same frame already gets its orders here.
void MissionActor::CommonUpdate() {
    if (!group) return;
    group->flags |= MODULE_GROUP_SPAWNED;
    group->ApplySettings(transformDistances, formControl);
    if (guardMin != 0) PickGuards();
    // Emptiness is judged after Update has had its chance to spawn, so a creature made in this
    // frame keeps the module from finishing.
    if ((flags & MODULE_RELEASE_WHEN_FINISHED) && group->count == 0) flags |= MODULE_FINISHED;

    if ((actorFlags & ACTOR_BAR_PENDING) && CountDown(&barDelay)) {
        const u32 id = BarState(actorFlags);
        MissionHudShowAllyHealth((s32)id, BarNumber(actorFlags));
        // The bar is shown with the old number and the state then goes up by one, so 0 becomes 1
        // and from now on reads as a bar on show, both below and in Release. The number has four
        // bits, so it must stay below 15.
        actorFlags = (actorFlags & ~ACTOR_BAR_STATE) | (((id + 1) << ACTOR_BAR_STATE_SHIFT) & ACTOR_BAR_STATE);
        actorFlags &= ~ACTOR_BAR_PENDING;
    }
    // A followed module is held by pointer: it counts only while it lives.
    if (followModule && !followModule->Live()) followModule = nullptr;
    const bool keyLocation = (actorFlags & ACTOR_KEY_LOCATION) && MissionKeyLocationCurrent();
    VxVec player;
    const bool hasPlayer = PlayerPosition(&player);
    VxVec sum = {0.0f, 0.0f, 0.0f};
    int placed = 0;
    for (Creature* c : group->members) {
        if (!c) continue;
        if ((actorFlags & ACTOR_FOLLOW_MODULE) && followModule) c->followOrder.target = followModule->position;
        // Written anew every frame in both directions, so the bit goes away by itself once no key
        // location is current.
        c->moveModeFlags = keyLocation ? c->moveModeFlags | CREATURE_AI_KEY_LOCATION : c->moveModeFlags & ~CREATURE_AI_KEY_LOCATION;
        VxVec at;
        const bool known = MissionCreaturePosition(c, &at);
        if ((actorFlags & ACTOR_MARK_STRAYED) && (c->extraFlags & CREATURE_EXTRA_SQUAD)) {
            const u32 state = g_shellCreature.flagWord ? g_shellCreature.flagWord(c) : 0;
            // With no player every squad member counts as strayed. With a player, one whose
            // position is unknown does not.
            const bool strayed = !hasPlayer || (known && DistSq(at, player) > kStrayedSq && !(state & kStateFlagStrayCheck));
            c->flags2 = strayed ? c->flags2 | CREATURE_MISSION_GROUP : c->flags2 & ~CREATURE_MISSION_GROUP;
        }
        if (known) {
            sum.x += at.x;
            sum.y += at.y;
            sum.z += at.z;
            ++placed;
        }
        // The whole order is rebuilt each frame, but its target is carried over, so the followed
        // module's position stored above is not lost.
        if (followSpline) c->followOrder = CreatureFollowOrder{c->followOrder.target, followSpline, kFollowRange, 0, kFollowSpeed};
    }
    RelocateStragglers();
    // The module sits at the mean of the members with a known position, or at the origin when
    // there are none.
    position = placed ? VuVec(sum.x / placed, sum.y / placed, sum.z / placed) : VuVec(0.0f, 0.0f, 0.0f);

    if (BarState(actorFlags)) {
        Creature* first = group->GetMember(0);
        MissionHudSetAllyHealth(first && !Dead(first) ? EnergyFraction(first) : 0.0f, BarNumber(actorFlags));
    }

    if (Creature* first = group->GetMember(0)) {
        if (!patrolSpline) {
            // Runs once after the patrol spline is gone: the first member leaves guard mode and
            // the flag is dropped, so a guard mode set later is not undone.
            if (actorFlags & ACTOR_PATROL_CLEARED) {
                first->missionMode &= ~CREATURE_MODE_GUARD;
                actorFlags &= ~ACTOR_PATROL_CLEARED;
            }
        } else if (patrolSpline->pointCount > 0) {
            const s32 count = patrolSpline->pointCount;
            const s32 before = patrolIndex;
            // The patrol starts at a random point. As the index was -1 before, it counts as
            // changed below, and the guard point gets its first value.
            if (patrolIndex < 0) patrolIndex = (s32)((VxRand() >> 16) % (u32)count);
            first->missionMode &= ~CREATURE_MODE_HOLD;
            const f32 speed = g_shellCreature.speed ? g_shellCreature.speed(first) : 0.0f;
            patrolStopped = speed < kPatrolStillSpeed ? patrolStopped + GameFrameTime : 0.0f;
            // The patrol alternates: 2 seconds in which the creature may be sent on, 2 seconds on
            // hold, then one frame that clears both timers.
            if (patrolPhaseA < kPatrolPhase) {
                patrolPhaseA += GameFrameTime;
                const f32 idle = g_shellCreature.idleTime ? g_shellCreature.idleTime(first) : patrolStopped;
                // Both the time stood still and the idle time must be above the limit. Standing on
                // hold counts too, so a creature can be sent on as soon as the next moving phase
                // begins.
                if ((patrolStopped < idle ? patrolStopped : idle) > kPatrolStill) {
                    patrolStopped = 0.0f;
                    static constexpr s32 kSteps[4] = {1, 2, -1, -2};
                    patrolIndex += kSteps[(VxRand() >> 16) & 3];
                }
            } else if (patrolPhaseB < kPatrolPhase) {
                patrolPhaseB += GameFrameTime;
                first->missionMode |= CREATURE_MODE_HOLD;
            } else {
                patrolPhaseA = patrolPhaseB = 0.0f;
            }
            // Wraps in both directions, as the remainder of a negative number is negative: with 5
            // points, index -2 gives -2 + 5 = 3, and index 6 gives 1.
            patrolIndex = ((patrolIndex % count) + count) % count;
            // The guard point moves only when the index changed. On a spline of two points a step
            // of two lands on the same point, so nothing is set.
            if (patrolIndex != before) {
                const VxVec* p = SpecialEntryPoint(patrolSpline, (u32)patrolIndex);
                first->guardPoint = VuVec(p->x, p->y, p->z);
                first->missionMode |= CREATURE_MODE_GUARD;
            }
        }
    }
    // Counted down after Update's spawn attempt, so the delay holds back the frames that follow.
    // It stops at exactly zero, which CanSpawn takes as ready.
    if (respawnTimer > 0.0f) {
        respawnTimer -= GameFrameTime;
        if (respawnTimer < 0.0f) respawnTimer = 0.0f;
    }
    BaseUpdate();
}

// Works through the limits instead of spawning at once: with one owed and ordered places starting
// at the given point, a later Update makes the creature. As maxAlive is 1, it waits until the
// group is empty.
void MissionActor::SpawnOne(s32 point) {
    maxAlive = 1;
    maxTotal = 1;
    spawned = 0;
    selector.nextIndex = point;
    spawnFlags |= ACTOR_SPAWN_IN_ORDER;
}

// A maxAlive of zero makes CanSpawn fail for any group size. Creatures already alive stay in the
// world and in the group.
void MissionActor::StopSpawning() {
    maxAlive = 0;
    maxTotal = 0;
}

// Fills the hooks through which other modules reach actors without knowing this class. Each one
// asks AsActor first, so a null module or one that is no actor is passed over.
void MissionActorInstall() {
    g_missionModuleHooks.actorGroup = GroupOf;
    g_missionModuleHooks.actorSpawnOne = [](MissionModule* m, s32 point) {
        if (MissionModule* a = m ? m->AsActor() : nullptr) static_cast<MissionActor*>(a)->SpawnOne(point);
    };
    g_missionModuleHooks.actorStopSpawning = [](MissionModule* m) {
        if (MissionModule* a = m ? m->AsActor() : nullptr) static_cast<MissionActor*>(a)->StopSpawning();
    };
}
