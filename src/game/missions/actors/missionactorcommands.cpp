// missionactorcommands: the words through which mission scripts steer and
// read a mission actor and every actor class built on it. A command comes
// as a creation argument or a run-time message; both reach HandleCommand
// after the class's own words. A word the actor does not know goes on to
// the group's message vocabulary. A query is a list of name hashes; one the
// actor does not know gets the base module's answer.
#include <cstring>

#include "ai/ailevel.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/hits/creaturehit.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/actors/missionactor.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/missionhud.h"
#include "game/missions/base/modulegroupmessage.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/modulemanager.h"
#include "game/shell/aihooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/leveldata.h"
#include "game/shell/locator.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxscalar.h"

namespace {

// Words spelled here only as their hash, matched directly against the hash given to HandleCommand.
// The ones whose text is at hand are hashed in Words instead.
constexpr u32 kShowBar = 0x572d8ac5, kBarTwo = 0xfd42192e, kHideBar = 0xc26e9496;
constexpr u32 kShowBarBit = 0xaf6e9ef2, kHideBarBit = 0x22e8ae1f;
constexpr u32 kSecondRange = 0xec1ad03b, kRangeOverride = 0x8e745edd;
constexpr u32 kEnergy4 = 0x1e3af847, kMaxEnergy = 0xc20886cf, kThreshold = 0xc208893d;
constexpr u32 kMeter2 = 0xb8b236c7, kForm2 = 0x4300b8b4, kForm2b = 0x42035a39, kForm1b = 0xf87fe1a4,
              kForm1c = 0x25d1de62, kForceVehicle = 0xd74e4740, kForceRobot = 0x7fc0119a, kForceOff = 0x6c07b83c;
constexpr u32 kResetDistances = 0x3209bcb4, kEnergyMark = 0x874ce2c5, kLink = 0xced24bbf, kFollow = 0xbc0455dd;
constexpr u32 kPlace = 0xaff00bba, kGuard = 0x841019c6, kGuardOff = 0x1c803dad, kGuardMin = 0x44f2e307,
              kGuardMax = 0x44f22315, kPatrol = 0x27be0b75, kCreatureWord = 0x1c66867b, kGroupWord = 0xd9556698;
constexpr u32 kMaxAlive = 0x3cbb909e, kGlobalLimit = 0x8b8f3ad1, kRespawn = 0xb538d092;
constexpr u32 kSpawnOff = 0xd4aba009, kSpawnOn = 0x24b81e60, kRemoveAll = 0x7d3d8af5, kEmptyMeter = 0xc67dcf03,
              kCommanded = 0xd38d43c5, kSquad = 0x6bf0e846, kBehaviourOn = 0x75dfef63,
              kBehaviourOff = 0x895aea04, kMode1 = 0xeff3e2b4, kMode2 = 0x58e8dfee, kAccepted2 = 0x625dcad1;
// Bit in the group's own flags, kept in step with ACTOR_SPAWN_OFF by the two spawn words.
constexpr u32 kGroupSpawnOff = 0x20;

// The flag words that a command sets, in the order of the actor flags.
struct FlagWord {
    u32 hash;
    u32 flag;
};
// HandleCommand searches this table before anything else, so a hash listed here never reaches the
// later tests or the switch.
constexpr FlagWord kFlagWords[] = {
    {0x069c8b15, ACTOR_PLACES_IN_ORDER}, {0x245947c5, ACTOR_PLACES_ALWAYS_IN_ORDER},
    {0xe329d653, ACTOR_PLAYER_SIDE},     {0x15528928, ACTOR_PLAYER_BEHAVIOUR},
    {0x035aadc1, ACTOR_KEY_LOCATION},    {0x2cb01692, ACTOR_STATE_MARK},
    {0x7bab8a98, 0x8000}, {0x087179bf, ACTOR_MARK_STRAYED},
};

constexpr u32 kQueryEverAdded = 0x4cf8e9c4;
constexpr u32 kQueryAllGone = 0xce95b6b9;
constexpr u32 kQueryEnergy4 = 0x51868313;
constexpr u32 kQueryLinkDistance = 0x20b117f0;
constexpr u32 kQueryEnergyDrop = 0xfdf60796;
constexpr u32 kQueryBelowThreshold = 0x99c2f3f8;
// The position in the array matters: GetGroupValue compares the index, and the bit of that index,
// with the state's data word.
constexpr u32 kQueryStrafe[3] = {0x366def22, 0x65eeded0, 0x65ef3e2b};
// Here the index is doubled before the comparison: the first query matches data word 0, the second
// data word 2.
constexpr u32 kQueryTransform[2] = {0xc7d3bd27, 0x460e2a6d};
constexpr u32 kQueryHitLately = 0x3c3f0ea5;
constexpr u32 kQueryAlertLately = 0x4ab951ce;

// A game-clock time that is set and less than a second ago.
bool Lately(f32 when) {
    // Zero stands for a time that was never set, and a time ahead of the clock is refused as well.
    // With the clock at 10.0, a time of 9.5 is lately, while 9.0 is exactly one second ago and is
    // not.
    const f32 ago = CreatureGameClock() - when;
    return when != 0.0f && ago >= 0.0f && ago < 1.0f;
}

// Hashes of the words known by their spelling. They are computed at run time, so they cannot be
// case labels and are tested with ifs before the switch.
struct Words {
    u32 type = NameHash("Type");
    u32 aggression = NameHash("Aggression");
    u32 health = NameHash("Health");
    u32 energy = NameHash("Energy");
    u32 setEnergy = NameHash("SetEnergy");
    u32 getEnergy = NameHash("GetEnergy");
    u32 maximum = NameHash("Maximum");
    u32 script = NameHash("Script");
    u32 path = NameHash("Path");
    u32 followSpline = NameHash("FollowSpline");
    u32 boss = NameHash("Boss");
    u32 useMeter = NameHash("UseTransformMeter");
    u32 beenHitHard = NameHash("BeenHitHard");
    u32 playerRange = NameHash("PlayerRange");
    u32 transformMeter = NameHash("TransformMeter");
};
// The single instance is built on the first call, so NameHash does not run during static
// initialisation.
const Words& W() {
    static const Words w;
    return w;
}

f32 Number(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}
s32 Whole(const char* value) { return CutToInt(Number(value)); }
// Copies the bit pattern without converting the number, because the group's energy setters are
// handed a float as a raw word: 1.0 becomes 0x3f800000, not 1.
u32 Bits(f32 v) {
    u32 w;
    std::memcpy(&w, &v, sizeof w);
    return w;
}
// Saturates instead of wrapping: 200 gives 127 and -300 gives -128. NaN must be tested first,
// since it fails both range comparisons and would otherwise reach CutToInt.
s8 Clamp8(f32 v) { return (s8)(v != v ? 0 : v < -128.0f ? -128 : v > 127.0f ? 127 : CutToInt(v)); }

// A creature's energy held to 0..1. Without the shell's hook every creature counts as unhurt.
f32 Fraction(Creature* c) {
    if (!g_shellCreature.energyFraction) return 1.0f;
    const f32 f = g_shellCreature.energyFraction(c);
    return f < 0.0f ? 0.0f : f > 1.0f ? 1.0f : f;
}

bool SameWord(const char* value, const char* word) {
    char w[64];
    ArgCopyString(value, w, sizeof w);
    return VxStrICmp(w, word) == 0;
}

// Walks the member slots rather than the count, since a slot may be empty between two used ones.
// The callback never gets null, and a null group is simply an empty one.
template <typename F>
void Each(ModuleGroup* g, F&& f) {
    if (!g) return;
    for (Creature* c : g->members)
        if (c) f(c);
}

// A missing creature or an unknown position gives the largest float, so it loses every search for
// the nearest instead of looking close at 0.
f32 Distance(Creature* a, Creature* b) {
    VxVec p, q;
    if (!a || !b || !MissionCreaturePosition(a, &p) || !MissionCreaturePosition(b, &q)) return VX_FLT_MAX;
    const f32 dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return VxSqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Returns true for a word the actor knows even when it could do nothing, for example with no group
// or an unknown locator. False can come only from the default case, when there is no group or the
// group's vocabulary refuses the word. The order is the flag table, then the spelled words, then
// the switch. Any command may arrive while the group is null or its first slot empty.
bool MissionActor::HandleCommand(const char* text, u32 hash) {
    const char* value = text ? ArgValueAfterLiteral(text) : "";
    const Words& w = W();
    Creature* first = group ? group->GetMember(0) : nullptr;
    char word[64];
    for (const FlagWord& f : kFlagWords)
        if (hash == f.hash) {
            // The one word of the table that can also be switched off; the others only ever set
            // their flag.
            if (f.hash == 0x035aadc1 && SameWord(value, "Off")) actorFlags &= ~f.flag;
            else actorFlags |= f.flag;
            return true;
        }
    if (hash == w.type) {
        ArgCopyString(value, word, sizeof word);
        creatureType = ModCreTypeFind(word, 1);
        // An unknown type leaves creatureType null, while energyScale and strength keep their
        // earlier values.
        if (creatureType) {
            energyScale = creatureType->energyScale;
            strength = creatureType->scale;
        }
        if (actorFlags & ACTOR_BAR_STATE) {
            // The bar shows the head of the type's character.
            const u32 id = (u32)PortraitIndexFromHash(NameHash(word)) & 0xF;
            // Only the low four bits of the portrait index are kept, so that 0x13 is stored as 3.
            // The old state is cleared first, or its bits would mix with the new ones.
            actorFlags = (actorFlags & ~ACTOR_BAR_STATE) | (id << ACTOR_BAR_STATE_SHIFT) | ACTOR_BAR_PENDING;
            barDelay = 1.0f;
        }
        return true;
    }
    if (hash == w.aggression) return aggression = Number(value), true;
    if (hash == w.health || hash == w.energy || hash == w.setEnergy || hash == kEnergy4) {
        if (!group) return true;
        // The maximum may be written as an at-literal or as the plain word. The whole group then
        // gets the first creature's maximum, and nothing changes while the first slot is empty.
        if ((value[0] == NAME_LITERAL_MARK && HashFromAtLiteral(value) == w.maximum) || SameWord(value, "Maximum")) {
            if (first) group->SetEnergy(Bits(first->maxEnergy));
        } else {
            group->SetEnergy(Bits(Number(value)));
        }
        return true;
    }
    // The comma makes the result true whether or not there is a group; the group only decides
    // whether the setter runs.
    if (hash == kMaxEnergy) return group && (group->SetMaxEnergy(Bits(Number(value))), true), true;
    if (hash == kThreshold) return group && (group->SetEnergyThreshold(Bits(Number(value))), true), true;
    if (hash == w.script) {
        ArgCopyString(value, word, sizeof word);
        // The name is kept on the actor even without a group, and the copy is bounded by the size
        // of the field.
        VxStrNCpy(scriptName, word, MISSION_ACTOR_SCRIPT_SIZE);
        if (group) group->SetScript(scriptName);
        return true;
    }
    if (hash == w.path) {
        ArgCopyString(value, word, sizeof word);
        // "None" leaves the present path alone. The path goes only to the group and the actor
        // keeps no copy, so without a group the word has no effect.
        if (VxStrICmp(word, "None") == 0 || !group) return true;
        AiLevel* level = g_shellAi.levelData ? g_shellAi.levelData() : nullptr;
        if (AiPath* p = level ? aiFindPath(level, word) : nullptr) group->SetPath(p);
        return true;
    }
    if (hash == w.followSpline) {
        ArgCopyString(value, word, sizeof word);
        followSpline = LevelFindSpecialEntry(word);
        return true;
    }
    if (hash == w.boss) {
        actorFlags = (actorFlags & ~(ACTOR_BAR_STATE | ACTOR_BAR_TWO)) | (1u << ACTOR_BAR_STATE_SHIFT);
        return true;
    }
    if (hash == w.useMeter) return formControl |= 0x1, formControl2 |= 0x2, true;
    if (hash == w.beenHitHard) {
        if (first) {
            // Read back by the query of the same word, which returns only the low byte.
            first->missionWord = (u16)Whole(value);
            first->missionSettings.transformMeter = 0.0f;
        }
        return true;
    }
    switch (hash) {
    case kSecondRange:
        secondRange = Number(value);
        if (group) group->SetSecondRange(secondRange);
        return true;
    case kRangeOverride:
        rangeOverride = Number(value);
        if (group) group->SetRangeOverride(rangeOverride);
        return true;
    case kShowBar:
        // ACTOR_BAR_TWO decides which HUD bit is meant, so kBarTwo has to come before this word
        // for the second bar to be shown.
        MissionHudSetFlag(actorFlags & ACTOR_BAR_TWO ? kMissionHudBarBit2 : kMissionHudBarBit1, true);
        actorFlags = (actorFlags & ~ACTOR_BAR_STATE) | (1u << ACTOR_BAR_STATE_SHIFT);
        return true;
    case kBarTwo: actorFlags = (actorFlags & ~ACTOR_BAR_STATE) | (1u << ACTOR_BAR_STATE_SHIFT) | ACTOR_BAR_TWO; return true;
    case kHideBar:
        // The HUD bit is chosen before the flags are cleared. The other way round ACTOR_BAR_TWO
        // would already be gone and the first bar would be hidden in place of the second.
        MissionHudSetFlag(actorFlags & ACTOR_BAR_TWO ? kMissionHudBarBit2 : kMissionHudBarBit1, false);
        actorFlags &= ~(ACTOR_BAR_STATE | ACTOR_BAR_TWO);
        return true;
    // This word and the next touch only the HUD bit; the actor's bar state stays as it was.
    case kShowBarBit: MissionHudSetFlag(kMissionHudBarBit1, true); return true;
    case kHideBarBit: MissionHudSetFlag(kMissionHudBarBit1, false); return true;
    case kMeter2: formControl |= 0x4 | 0x1; formControl2 |= 0x2; return true;
    case kForm2: formControl2 |= 0x2; return true;
    case kForm2b: formControl2 |= 0x1 | 0x4; return true;
    case kForm1b: formControl |= 0x2; return true;
    case kForm1c: formControl |= 0x8; return true;
    // Bit 0x80 turns the forcing on and 0x20 picks between the two forms. kForceOff clears only
    // 0x80, so the last choice stays in 0x20 without being forced.
    case kForceVehicle: formControl |= 0x80 | 0x20; return true;
    case kForceRobot: formControl = (u8)((formControl | 0x80) & ~0x20); return true;
    case kForceOff: formControl &= (u8)~0x80; return true;
    case kResetDistances: {
        const f32 d[4] = {65.0f, 35.0f, 40.0f, 0.0f};
        // Copies four floats, so transformDistances must hold at least that many. The group gets
        // the settings before its AI is refreshed, so that the refresh works from the new
        // distances.
        std::memcpy(transformDistances, d, sizeof d);
        if (group) {
            group->ApplySettings(transformDistances, formControl);
            group->RefreshAI();
        }
        return true;
    }
    case kEnergyMark:
        // The reference for kQueryEnergyDrop: marked at 0.9 and now at 0.6, the query answers 0.3.
        if (first) energyMark = Fraction(first);
        return true;
    case kLink: linkedModule = ModuleManager::FindModule(HashFromAtLiteral(value), owner); return true;
    case kFollow:
        if (SameWord(value, "Off")) {
            // Only the flag is dropped; followModule keeps its old pointer, so the flag must be
            // tested before the pointer is used. An unknown module name changes neither.
            actorFlags &= ~ACTOR_FOLLOW_MODULE;
        } else if (MissionModule* m = ModuleManager::FindModule(HashFromAtLiteral(value), owner)) {
            followModule = m;
            actorFlags |= ACTOR_FOLLOW_MODULE;
        }
        return true;
    case kPlace: {
        const u32 h = HashFromAtLiteral(value);
        LocatorTransform t;
        LocatorTransformInit(&t);
        if (!LocatorGetTransform(&t, h)) return true;
        // Moves the first creature at once if the group can; otherwise the locator's hash is
        // remembered in spawnLocator.
        if (!group || !group->PlaceFirst(&t.matrix)) spawnLocator = h;
        return true;
    }
    case kGuard: {
        LocatorTransform t;
        LocatorTransformInit(&t);
        if (!LocatorGetTransform(&t, HashFromAtLiteral(value))) return true;
        // Elements 12 to 14 of the matrix are its translation. The point and the flag are set
        // before PickGuards, so that the guards are chosen from the new state.
        guardPoint = VuVec(t.matrix.m[12], t.matrix.m[13], t.matrix.m[14]);
        actorFlags |= ACTOR_GUARD;
        PickGuards();
        return true;
    }
    case kGuardOff:
        actorFlags &= ~ACTOR_GUARD;
        PickGuards();
        return true;
    // Neither guard limit picks guards again by itself; the new number counts from the next
    // PickGuards.
    case kGuardMin: guardMin = Clamp8(Number(value)); return true;
    case kGuardMax: guardMax = Clamp8(Number(value)); return true;
    case kPatrol:
        ArgCopyString(value, word, sizeof word);
        if (VxStrICmp(word, "null") == 0) {
            patrolSpline = nullptr;
            actorFlags |= ACTOR_PATROL_CLEARED;
        } else {
            patrolSpline = LevelFindSpecialEntry(word);
            // Drops the index into the previous spline, which may have had more points than this
            // one.
            patrolIndex = -1;
        }
        return true;
    case kCreatureWord: {
        const f32 v = Number(value);
        // Held to 16 bits by saturating: 70000 gives 65535, while negative numbers and NaN give 0.
        creatureWord = (u32)(v != v || v < 0.0f ? 0 : v > 65535.0f ? 65535 : CutToInt(v));
        // The group's vocabulary reads the number after the literal itself.
        if (group) ModuleGroupMessage(group, text, hash);
        return true;
    }
    case kGroupWord:
        // Reaches only the present members and leaves creatureWord alone. The cast wraps here
        // where kCreatureWord saturates: 65537 becomes 1.
        if (group) Each(group, [&](Creature* c) { c->missionWord = (u16)Whole(value); });
        return true;
    case kMaxAlive: maxAlive = MissionActorCount(Whole(value)); return true;
    // Neither the actor nor its group is passed on: the limit is set for module groups as a whole.
    case kGlobalLimit: ModuleGroupSetCreatureLimit(Whole(value)); return true;
    case kRespawn: respawnDelay = Number(value); return true;
    case kSpawnOff:
        if (group) group->flags |= kGroupSpawnOff;
        // Set even when there is no group, so the actor itself also remembers the order.
        actorFlags |= ACTOR_SPAWN_OFF;
        return true;
    case kSpawnOn:
        if (group) group->flags &= ~kGroupSpawnOff;
        actorFlags &= ~ACTOR_SPAWN_OFF;
        return true;
    case kRemoveAll:
        if (group)
            for (Creature*& c : group->members) {
                if (!c) continue;
                Creature* k = c;
                // The hook may already empty this slot by announcing the removal to the modules.
                // That is why c is a reference, read again afterwards, and k keeps the creature:
                // RemoveCreature runs only if the slot still holds it.
                if (g_shellCreature.removeCreature) g_shellCreature.removeCreature(k);
                if (c == k) group->RemoveCreature(k);  // whatever the manager did
            }
        // Keeps the emptied group from being filled again; kSpawnOn lifts this.
        actorFlags |= ACTOR_SPAWN_OFF;
        return true;
    case kEmptyMeter:
        if (group) group->EmptyTransformMeter();
        return true;
    case kCommanded:
        actorFlags |= ACTOR_COMMANDED;
        if (group) group->SetModeBit(true);
        return true;
    case kSquad:
        actorFlags |= ACTOR_SQUAD;
        if (group) {
            group->flags |= MODULE_GROUP_NO_MARK;
            group->ApplyExtraBit();
            // Only creatures present now join the player's squad here, and only while there is a
            // player. ACTOR_SQUAD is set in either case.
            if (g_gameState.player && g_shellCreature.squadAdd)
                Each(group, [&](Creature* c) { g_shellCreature.squadAdd(c, g_gameState.player); });
        }
        return true;
    case kBehaviourOn:
    case kBehaviourOff:
        actorFlags = hash == kBehaviourOn ? actorFlags | ACTOR_GROUP_BEHAVIOUR : actorFlags & ~ACTOR_GROUP_BEHAVIOUR;
        if (group) group->SetBehaviourBit(hash == kBehaviourOn);
        return true;
    case kMode1: mode = 1; return true;
    case kMode2: mode = 2; return true;
    case MISSION_KEY_RELEASE_WHEN_FINISHED: flags |= MODULE_RELEASE_WHEN_FINISHED; return true;
    // Accepted without effect, which also keeps the word from going on to the group's vocabulary.
    case kAccepted2: return true;
    default: return group && ModuleGroupMessage(group, text, hash);
    }
}

// Answers the two queries about the size of the force and leaves the rest to GetGroupValue, which
// in turn falls back to the base module.
f32 MissionActor::GetValue(const u32* words) {
    if (!words) return BaseGetValue(words);
    const u32 q = words[0];
    const bool spawnedOnce = group && (group->flags & MODULE_GROUP_SPAWNED);
    if (q == 0xf9f09921) {
        if (maxTotal) {
            const s32 alive = group ? group->count : 0;
            // Creatures still to beat: those alive plus those not yet spawned. With a total of 10,
            // 4 spawned and 2 alive, 8 are left. The sum is 64 bits wide because an endless force
            // has a total of 0x7FFFFFFF, which one living creature would overflow.
            const s64 left = (s64)alive + (s64)maxTotal - (s64)spawned;
            return left > 0 ? (f32)left : 0.0f;
        }
        // Without a total there is no force to count down, so the present members are the answer.
        return spawnedOnce ? (f32)group->count : 0.0f;
    }
    if (q == 0x3b5dc53e) return (f32)maxTotal;
    return GetGroupValue(words);
}

f32 MissionActor::GetGroupValue(const u32* words) {
    if (!words) return BaseGetValue(words);
    const u32 q = words[0];
    const Words& w = W();
    const bool spawnedOnce = group && (group->flags & MODULE_GROUP_SPAWNED);
    Creature* first = group ? group->GetMember(0) : nullptr;
    if (q == kQueryEverAdded) return spawnedOnce ? (f32)(spawned) : 0.0f;
    if (q == w.health || q == w.energy || q == w.getEnergy || q == kQueryEnergy4) {
        // Before the first spawn the force reads as unhurt, so a script waiting for low energy
        // does not fire early.
        if (!spawnedOnce || spawned == 0) return 1.0f;
        f32 sum = 0.0f;
        s32 alive = 0;
        Each(group, [&](Creature* c) {
            // The dead are left out of the average altogether: members at 1.0 and 0.5 beside a
            // dead one give 0.75, not 0.5. If all are dead the answer is 0.
            if (c->moveModeFlags & CREATURE_AI_DEAD) return;
            sum += Fraction(c);
            ++alive;
        });
        return alive ? sum / (f32)alive : 0.0f;
    }
    if (q == kQueryAllGone) {
        // Gone means either emptied after at least one spawn, or still holding members that are
        // all dead. A group that has not spawned yet does not pass the first test.
        if (spawnedOnce && group->count == 0 && spawned > 0) return 1.0f;
        return group && group->AllDead() ? 1.0f : 0.0f;
    }
    if (q == w.playerRange) {
        f32 nearest = VX_FLT_MAX;
        Each(group, [&](Creature* c) {
            const f32 d = Distance(c, g_gameState.player);
            if (d < nearest) nearest = d;
        });
        return nearest;
    }
    if (q == kQueryLinkDistance) {
        // The link is a plain pointer kept since the command, so the module must still be live and
        // be an actor before the cast below.
        MissionModule* a = linkedModule && linkedModule->Live() ? linkedModule->AsActor() : nullptr;
        ModuleGroup* other = a ? static_cast<MissionActor*>(a)->group : nullptr;
        return Distance(first, other ? other->GetMember(0) : nullptr);
    }
    if (q == kQueryEnergyDrop) return spawnedOnce && first ? energyMark - Fraction(first) : 0.0f;
    if (q == w.transformMeter) {
        if (!first) return 0.0f;
        const f32 cur = first->missionSettings.transformMeter, full = first->missionSettings.transformMeterFull;
        // Both must be above zero, which also rules out dividing by an empty maximum: 30 of 120
        // gives 0.25.
        return cur > 0.0f && full > 0.0f ? cur / full : 0.0f;
    }
    if (q == kQueryBelowThreshold) {
        f32 threshold = 0.0f;
        // The group stores the threshold as the raw bits that kThreshold wrote, so they are copied
        // back into a float rather than converted.
        if (group) std::memcpy(&threshold, &group->energyThreshold, sizeof threshold);
        const f32 energy = first && g_shellCreature.creatureGetEnergy ? g_shellCreature.creatureGetEnergy(first) : 0.0f;
        // A threshold of zero turns the test off, and energy equal to the threshold is not yet
        // below it.
        return first && threshold > 0.0f && energy < threshold ? 1.0f : 0.0f;
    }
    if (q == w.beenHitHard) return first ? (f32)(first->missionWord & 0xFF) : 0.0f;
    if (q == kQueryHitLately) return first && Lately(first->lastHitClock) ? 1.0f : 0.0f;
    if (q == kQueryAlertLately) return first && Lately(first->targetTime) ? 1.0f : 0.0f;
    for (int i = 0; i < 3; ++i)
        if (q == kQueryStrafe[i]) {
            CreatureState* s = first ? first->currentState : nullptr;
            if (!s || s->StateId() != CREATURE_STATE_STRAFE) return 0.0f;
            // The data word may name the index itself or carry it as a bit: 4 matches only the
            // third query, through bit 2.
            return s->dataWord == (u32)i || (s->dataWord & (1u << i)) ? 1.0f : 0.0f;
        }
    for (int i = 0; i < 2; ++i)
        if (q == kQueryTransform[i]) {
            CreatureState* s = first ? first->currentState : nullptr;
            return s && s->StateId() == CREATURE_STATE_TRANSFORM_SECOND && s->dataWord == (u32)(i * 2) ? 1.0f : 0.0f;
        }
    return BaseGetValue(words);
}
