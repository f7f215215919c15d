// missionfollowsplineveh: step programs for scripted convoys and chases.
//
// Every message starts a new step in the current record and compiles its
// lines into the step's operation bytes; creation arguments add to the
// last step. Each frame the records run in order and each record's steps in
// order, until a step blocks; the module is done once every step has run
// to its end. Steps and their bytes come from the module's own arena and
// are never given back while the module lives; a record past the 16th, a
// step the arena cannot hold and operation bytes past a step's 63 are
// refused rather than written past their ends.
#include "game/missions/actors/missionfollowsplineveh.h"

#include <cstring>
#include <new>

#include "ai/airun.h"
#include "ai/aiscript.h"
#include "chardef/creaturescfg.h"
#include "game/creatures/base/creature.h"
#include "game/creatures/base/creatureorders.h"
#include "game/creatures/base/modulegroup.h"
#include "game/missions/base/missionargs.h"
#include "game/missions/base/missionhelpers.h"
#include "game/missions/base/nameliteral.h"
#include "game/missions/manager/missionfactory.h"
#include "game/shell/aihooks.h"
#include "game/shell/characterhooks.h"
#include "game/shell/creatureshooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/leveldata.h"
#include "game/shell/namehash.h"
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxtrig.h"

MISSION_MODULE_CLASS(MissionFollowSplineVeh, MISSION_FOLLOW_SPLINE_VEH_TYPE);

namespace {

// The bytes carry no lengths, so Compile and RunStep must agree on what follows each opcode: a
// pointer after OP_SPLINE, OP_SCRIPT, OP_LOAD and OP_UNLOAD, an f32 after OP_STRENGTH, one byte
// after OP_START_POINT and OP_DELAY, and nothing after the rest.
enum : u8 {
    OP_END = 0,
    OP_SPLINE = 1,
    OP_START_POINT = 2,
    OP_SCRIPT = 3,
    OP_STRENGTH = 4,
    OP_LOAD = 5,
    OP_UNLOAD = 6,
    OP_WAIT_EMPTY = 7,
    OP_WAIT_GOAL = 8,
    OP_WAIT_GOAL_OR_PLAYER = 9,
    OP_STOP = 10,
    OP_STOP2 = 11,
    OP_DELAY = 12,
};

constexpr u32 kCmdRecord = 0xd2f86d4a;
constexpr u32 kCmdMaxLive = 0x3cbb909e;
constexpr u32 kCmdRoute = 0x6a5177aa;
constexpr u32 kCmdStartPoint = 0x1aad6872;
constexpr u32 kCmdLoad = 0x42d5d736, kCmdLoad2 = 0xe5fb8d1a;
constexpr u32 kCmdUnload = 0x5d532ffd, kCmdUnload2 = 0x5d0e74e3;
constexpr u32 kCmdWaitEmpty = 0x1cc5c24d;
constexpr u32 kCmdWaitGoal = 0x3f45480f;
constexpr u32 kCmdWaitGoalOrPlayer = 0x5d57e653;
constexpr u32 kCmdStop = 0xa7b22503;
constexpr u32 kCmdStop2 = 0x39724a5f;
constexpr u32 kCmdDelay = 0xb538d092;
constexpr u32 kQueryValue = 0xc08d034b;

// Compared with a squared distance, so the radius is 50.
constexpr f32 kNearPlayerSq = 2500.0f;
constexpr f32 kFollowRange = 900.0f;
constexpr f32 kFollowSpeed = 55.0f;
constexpr const char* kOwnScript = "FollowSplineVeh";

struct Words {
    u32 creature = NameHash("CREATURE");
    u32 spline = NameHash("SPLINE");
    u32 script = NameHash("Script");
    u32 strength = NameHash("strength");
};
// The table is built on the first call and kept, so the names are not hashed again for each line
// compiled.
const Words& W() {
    static const Words w;
    return w;
}

// A step's word packs its flags, the delay left in hundredths of a second and the read position.
// Each setter clears only its own field and leaves the rest alone.
u32 Delay(u32 word) { return (word & STEP_DELAY_MASK) >> STEP_DELAY_SHIFT; }
u32 WithDelay(u32 word, u32 d) { return (word & ~STEP_DELAY_MASK) | ((d > 0xFFFF ? 0xFFFF : d) << STEP_DELAY_SHIFT); }
u32 Position(u32 word) { return (word & STEP_POS_MASK) >> STEP_POS_SHIFT; }
// Six bits hold positions 0 to 63, which is why a step may have no more than 63 operation bytes:
// position 64 would wrap to 0 and run the program again.
u32 WithPosition(u32 word, u32 p) { return (word & ~STEP_POS_MASK) | ((p & 0x3F) << STEP_POS_SHIFT); }

// The delay counted down by a frame; true while some is left.
bool CountDown(ProgramStep* s) {
    // Whole hundredths leave the word and the fraction stays in delayPart, so short frames lose no
    // time. With a delay of 200 and a frame of 1/32 s, 3.125 is added, 3 is taken, 197 stays in
    // the word and 0.125 in delayPart. The amount taken is capped at d, since the unsigned count
    // would wrap below 0. The frame that reaches 0 still returns true, so the step goes on one
    // frame later.
    u32 d = Delay(s->word);
    if (!d) return false;
    s->delayPart += GameFrameTime * 100.0f;
    const u32 whole = s->delayPart >= (f32)d ? d : (u32)s->delayPart;
    s->delayPart -= (f32)whole;
    d -= whole;
    if (!d) s->delayPart = 0.0f;
    s->word = WithDelay(s->word, d);
    return true;
}

f32 Number(const char* value) {
    f32 v = 0.0f;
    ArgReadFloatOrMax(value, &v);
    return v;
}

void Word(const char* value, char* out, int size) { ArgCopyString(value, out, size); }

AiLevel* LevelAi() { return g_shellAi.levelData ? g_shellAi.levelData() : nullptr; }

AiScript* FindScript(const char* name) { return aiFindScript(LevelAi(), name, 0, 1, 1); }

// False when either position can't be had, so a wait on the player then depends on the goal alone.
// The limit itself is outside: offsets of 30 and 40 give exactly 2500 and don't count as near.
bool NearPlayer(Creature* c) {
    VxVec a, b;
    if (!MissionCreaturePosition(c, &a) || !MissionCreaturePosition(g_gameState.player, &b)) return false;
    const f32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < kNearPlayerSq;
}

// Preset 1 goes with the module's own script, whatever the case of its name; another script, or
// none, gets preset 0.
void ResetDistances(Creature* c, const AiScript* script) {
    const bool own = script && script->name && VxStrICmp(script->name, kOwnScript) == 0;
    CreatureSetSettingsPreset(&c->missionSettings, own ? 1 : 0);
}

// Operands sit right behind a one-byte opcode and are rarely aligned, so the value is copied out
// rather than read through a cast pointer.
template <typename T>
T Read(const u8* ops, u32* pos) {
    T v;
    std::memcpy(&v, ops + *pos, sizeof v);
    *pos += sizeof v;
    return v;
}

}  // namespace

// Steps run in the order they are appended, and the last one is the step that Compile and
// AddOperation write to.
void StepRecord::Append(ProgramStep* step) {
    step->previous = last;
    step->next = nullptr;
    if (last) last->next = step;
    else first = step;
    last = step;
    ++stepCount;
}

MissionFollowSplineVeh::MissionFollowSplineVeh() {
    scriptName[0] = 0;
    for (f32& d : transformDistances) d = 0.0f;
    // 0xFFFF is also what Compile stores for a limit of -1.
    for (StepRecord& r : records) r = StepRecord{nullptr, nullptr, 0, 0, this, 0, 0xFFFF};
    arenaCursor = arena;
    arenaEnd = arena + STEP_ARENA_SIZE;
}

void MissionFollowSplineVeh::Init() {
    MissionActor::Init();
    if (group) group->flags |= MODULE_GROUP_MISSION | MODULE_GROUP_KEEP_DISTANCES;
}

void MissionFollowSplineVeh::ApplyArgs() {
    if (!group) return;
    group->ApplySettings(transformDistances, formControl);
}

void MissionFollowSplineVeh::Update() {
    runFlags |= 0x1;
    // The programs go first, so a creature made by a step this frame already exists when the
    // common update runs.
    RunPrograms();
    CommonUpdate();
}

void MissionFollowSplineVeh::ParseArg(const char* text) {
    // Passing false means an argument never opens a step. Words that Compile doesn't know go on to
    // the base class.
    if (!Compile(text, HashFromAtLiteral(text), false)) MissionActor::ParseArg(text);
}

void MissionFollowSplineVeh::Command(const char* text, u32 hash, int first) {
    // The text wins over the hash passed in; that hash counts only when there is no text. A
    // nonzero first opens the message's new step.
    const u32 h = text ? HashFromAtLiteral(text) : hash;
    if (!Compile(text, h, first != 0)) MissionActor::Command(text, hash, first);
}

f32 MissionFollowSplineVeh::GetValue(const u32* words) {
    if (words && (words[0] == kQueryValue || words[0] == MISSION_QUERY_COMPLETE)) return progress;
    return GetGroupValue(words);
}

// The creature must leave its step as well as the group, or RunStep would go on reading a removed
// creature. Lowering the live count frees a place under the record's limit and lets a step waiting
// for an empty record pass. A step that has lost its creature no longer holds at its goal wait.
void MissionFollowSplineVeh::OnCreatureRemoved(Creature* c) {
    if (!c) return;
    for (int r = 0; r < recordCount; ++r)
        for (ProgramStep* s = records[r].first; s; s = s->next)
            if (s->creature == c) {
                s->creature = nullptr;
                if (records[r].live) --records[r].live;
            }
    DropCreature(c);
}

// The cursor rests on the last step's end byte, so the new step starts at least one byte further,
// rounded up. With an alignment of 8, a cursor at 0x1005 gives 0x1006 and then 0x1008. When there
// is no room the result is null and the cursor hasn't moved.
ProgramStep* MissionFollowSplineVeh::NewStep() {
    // Past the last step's end byte, aligned for the step.
    uintptr_t at = reinterpret_cast<uintptr_t>(arenaCursor) + 1;
    at = (at + alignof(ProgramStep) - 1) & ~(uintptr_t)(alignof(ProgramStep) - 1);
    // Room for the step and its end byte.
    if (at + sizeof(ProgramStep) + 1 > reinterpret_cast<uintptr_t>(arenaEnd)) return nullptr;
    ProgramStep* s = new (reinterpret_cast<void*>(at)) ProgramStep{};
    arenaCursor = reinterpret_cast<u8*>(at + sizeof(ProgramStep));
    *arenaCursor = OP_END;
    return s;
}

// An operation is written whole or not at all, so RunStep never meets an opcode with part of its
// operand. With 8-byte pointers a spline takes 9 bytes: seven fill the 63 exactly and an eighth is
// refused.
bool MissionFollowSplineVeh::AddOperation(u8 opcode, const void* data, int size) {
    if (currentRecord < 0) return false;
    ProgramStep* s = records[currentRecord].last;
    if (!s) return false;
    // The first operation starts at the cursor, over the end byte NewStep left there; later ones
    // must land on the cursor too, which holds only while nothing else has been put in the arena
    // since.
    u8* at = s->ops ? s->ops + s->opsLength : arenaCursor;
    // A step's bytes stay together at the arena's end; 63 at most.
    if (at != arenaCursor || s->opsLength + 1 + size > STEP_OPS_MOST || at + 1 + size + 1 > arenaEnd) return false;
    if (!s->ops) s->ops = at;
    at[0] = opcode;
    if (size) std::memcpy(at + 1, data, (size_t)size);
    s->opsLength = (u8)(s->opsLength + 1 + size);
    arenaCursor = at + 1 + size;
    *arenaCursor = OP_END;
    return true;
}

// Returns true when the word belongs to this module, even if nothing could be stored, so that the
// callers don't hand it to the base class as well.
bool MissionFollowSplineVeh::Compile(const char* text, u32 hash, bool newStep) {
    const char* value = ArgValueAfterLiteral(text);
    if (hash == kCmdRecord) {
        // With the records used up the word still counts as handled, and currentRecord stays on
        // the last one.
        if (recordCount >= STEP_RECORDS) return true;
        currentRecord = recordCount++;
        records[currentRecord].nameHash = HashFromAtLiteral(value);
        return true;
    }
    if (hash == kCmdMaxLive) {
        if (currentRecord >= 0) {
            const s32 n = CutToInt(Number(value));
            records[currentRecord].maxLive = n == -1 ? 0xFFFF : (u16)n;
        }
        return true;
    }
    const Words& w = W();
    // Checked before a step is made, so a message meant for the base class leaves no empty step
    // behind.
    const bool known = hash == w.creature || hash == w.spline || hash == kCmdRoute || hash == kCmdStartPoint ||
                       hash == w.script || hash == w.strength || hash == kCmdLoad || hash == kCmdLoad2 ||
                       hash == kCmdUnload || hash == kCmdUnload2 || hash == kCmdWaitEmpty || hash == kCmdWaitGoal ||
                       hash == kCmdWaitGoalOrPlayer || hash == kCmdStop || hash == kCmdStop2 || hash == kCmdDelay;
    if (!known) return false;
    if (newStep && currentRecord >= 0)
        if (ProgramStep* s = NewStep()) records[currentRecord].Append(s);
    ProgramStep* step = currentRecord >= 0 ? records[currentRecord].last : nullptr;
    if (!step) return true;  // no record or no step yet: ignored
    char name[64];
    if (hash == w.creature) {
        Word(value, name, sizeof name);
        // The type decides how RunStep treats the step: with one, its waits hold back only this
        // step; without one, they hold back everything after it.
        step->type = ModCreTypeFind(name, 1);
    } else if (hash == w.spline || hash == kCmdRoute) {
        Word(value, name, sizeof name);
        // Names are looked up here and the pointers stored in the bytes, so RunStep does no
        // searching.
        const SpecialEntry* spline = LevelFindSpecialEntry(name);
        AddOperation(OP_SPLINE, &spline, sizeof spline);
        // The route word is the spline word plus the module's own script.
        if (hash == kCmdRoute) {
            AiScript* script = FindScript(kOwnScript);
            AddOperation(OP_SCRIPT, &script, sizeof script);
        }
    } else if (hash == kCmdStartPoint) {
        const s32 n = CutToInt(Number(value));
        const u8 point = n >= 255 ? 255 : (u8)n;
        AddOperation(OP_START_POINT, &point, 1);
    } else if (hash == w.script) {
        Word(value, name, sizeof name);
        AiScript* script = FindScript(name);
        AddOperation(OP_SCRIPT, &script, sizeof script);
    } else if (hash == w.strength) {
        const f32 v = Number(value);
        AddOperation(OP_STRENGTH, &v, sizeof v);
    } else if (hash == kCmdLoad || hash == kCmdLoad2 || hash == kCmdUnload || hash == kCmdUnload2) {
        Word(value, name, sizeof name);
        CharacterDef* def = g_shellCharacter.characterDefFind ? g_shellCharacter.characterDefFind(name) : nullptr;
        AddOperation(hash == kCmdLoad || hash == kCmdLoad2 ? OP_LOAD : OP_UNLOAD, &def, sizeof def);
    } else if (hash == kCmdDelay) {
        f32 v = Number(value);
        // Only NaN differs from itself, and it becomes 0. The range keeps the cast to a byte
        // valid, and the fraction is dropped: 2.7 gives 2 seconds, which RunStep turns into 200
        // hundredths.
        v = v == v ? (v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v) : 0.0f;
        const u8 seconds = (u8)v;
        AddOperation(OP_DELAY, &seconds, 1);
    } else {
        const u8 op = hash == kCmdWaitEmpty ? OP_WAIT_EMPTY
                      : hash == kCmdWaitGoal ? OP_WAIT_GOAL
                      : hash == kCmdWaitGoalOrPlayer ? OP_WAIT_GOAL_OR_PLAYER
                      : hash == kCmdStop ? OP_STOP
                                         : OP_STOP2;
        AddOperation(op, nullptr, 0);
    }
    return true;
}

void MissionFollowSplineVeh::RunPrograms() {
    bool allFinished = recordCount > 0;
    bool any = false;
    for (int r = 0; r < recordCount; ++r)
        for (ProgramStep* s = records[r].first; s; s = s->next) {
            const u32 bits = RunStep(s, &records[r]);
            // Returning here holds back the later records too, not just the rest of this one, and
            // skips the completion check for this frame.
            if (bits & STEP_BLOCKING) return;
            if (!(bits & STEP_FINISHED)) allFinished = false;
            any = true;
        }
    // Records without a single step don't count as finished, and progress is raised only once.
    if (any && allFinished && progress < 1.0f) {
        progress = 1.0f;
        value = 1.0f;
    }
}

// Room is needed at three levels: the record's own limit, the group's, and the count shared by all
// module groups. The type must also lead to a known character.
bool MissionFollowSplineVeh::MaySpawn(const ModCreType* type, const StepRecord* record) const {
    if (record->live >= record->maxLive || !group || (actorFlags & ACTOR_SPAWN_OFF) || respawnTimer > 0.0f) return false;
    if (group->count >= maxAlive || group->count >= MODULE_GROUP_MEMBERS) return false;
    if (g_moduleGroupCreatureCount >= g_moduleGroupCreatureLimit) return false;
    return type && ModCreTypeCharacterIndex(type) >= 0 && g_shellCreature.spawnCreature;
}

// Runs one step up to its next pause. STEP_BLOCKING stops the whole pass, STEP_FINISHED means
// nothing was left to run, and 0 means the step is still busy while later steps may go on.
u32 MissionFollowSplineVeh::RunStep(ProgramStep* step, StepRecord* record) {
    if (!(step->word & STEP_STARTED)) step->word = WithPosition(step->word | STEP_STARTED, 0);
    if (step->type) {
        if (Creature* c = step->creature) {
            // The delay comes before the goal, so reaching the goal early doesn't shorten it.
            if (CountDown(step)) return 0;
            const bool goal = (c->moveModeFlags & CREATURE_AI_REACHED_GOAL) != 0;
            if (step->word & STEP_WAIT_GOAL) {
                if (!goal) return 0;
                step->word &= ~STEP_WAIT_GOAL;
            } else if (step->word & STEP_WAIT_GOAL_OR_PLAYER) {
                if (!goal && !NearPlayer(c)) return 0;
                step->word &= ~STEP_WAIT_GOAL_OR_PLAYER;
            }
        }
    } else {
        if (CountDown(step)) return STEP_BLOCKING;
        if (step->word & STEP_WAIT_EMPTY) {
            // Holds until every creature made by this record's steps has been removed.
            if (record->live) return STEP_BLOCKING;
            step->word &= ~STEP_WAIT_EMPTY;
        }
    }
    u32 pos = Position(step->word);
    // Tested only on entry, so a step that runs its last operation this frame reports itself
    // finished on a later one.
    if (!step->ops || pos >= step->opsLength || step->ops[pos] == OP_END) return STEP_FINISHED;

    // Taken after the wait bits were cleared, so a retry of a failed spawn doesn't wait again.
    const u32 before = step->word;
    const SpecialEntry* spline = nullptr;
    bool gaveSpline = false;
    u8 start = 0;
    AiScript* script = nullptr;
    bool gaveScript = false;
    f32 strength = 1.0f;
    bool blocking = false;
    bool ended = false;
    // Spline, start point, script and strength are only collected here and used after the loop, so
    // their order within one run doesn't matter and a later one of the same kind replaces the
    // earlier. A creature that already exists gets its strength at once.
    while (!ended && pos < step->opsLength) {
        const u8 op = step->ops[pos++];
        switch (op) {
        case OP_SPLINE: spline = Read<const SpecialEntry*>(step->ops, &pos); gaveSpline = true; break;
        case OP_START_POINT: start = step->ops[pos++]; break;
        case OP_SCRIPT: script = Read<AiScript*>(step->ops, &pos); gaveScript = true; break;
        case OP_STRENGTH:
            strength = Read<f32>(step->ops, &pos);
            if (step->creature) step->creature->strength = strength;
            break;
        case OP_LOAD:
        case OP_UNLOAD: {
            const CharacterDef* def = Read<const CharacterDef*>(step->ops, &pos);
            const char* n = def && g_shellCharacter.characterDefName ? g_shellCharacter.characterDefName(def) : nullptr;
            if (n) (op == OP_LOAD ? CharacterRequestLoad : CharacterRequestUnload)(n, 1);
            break;
        }
        case OP_WAIT_EMPTY: step->word |= STEP_WAIT_EMPTY; blocking = ended = true; break;
        case OP_WAIT_GOAL: step->word |= STEP_WAIT_GOAL; ended = true; break;
        case OP_WAIT_GOAL_OR_PLAYER: step->word |= STEP_WAIT_GOAL_OR_PLAYER; ended = true; break;
        // Ends this frame's run without setting a wait, so the step carries on behind it the next
        // time it runs.
        case OP_STOP:
        case OP_STOP2: ended = true; break;
        case OP_DELAY: {
            const u8 seconds = step->ops[pos++];
            step->word = WithDelay(step->word, (u32)seconds * 100u);
            step->delayPart = 0.0f;
            blocking = ended = true;
            break;
        }
        default: --pos; ended = true; break;  // the end byte
        }
    }
    step->word = WithPosition(step->word, pos);
    if (blocking) return STEP_BLOCKING;

    bool created = false;
    if (!step->creature && gaveSpline && step->type) {
        // A start point past the end falls back to the first: on a spline of 12 points, 11 is the
        // last and 12 gives 0.
        const VxVec* at = spline && spline->pointCount ? SpecialEntryPoint(spline, start < spline->pointCount ? start : 0) : nullptr;
        Creature* c = nullptr;
        if (at && MaySpawn(step->type, record)) {
            c = group->SpawnCreatureOnSpline(spline, (s32)(start < spline->pointCount ? start : 0),
                                             ModCreTypeCharacterIndex(step->type),
                                             script && script->name ? script->name : "");
        }
        if (!c) {
            // Putting the old word back also puts back the read position. Returning 0 lets the
            // other steps run while this one keeps trying.
            step->word = before;  // the same operations again next frame
            return 0;
        }
        step->creature = c;
        ++record->live;
        created = true;
        c->missionName[0] = 0;
        if (g_shellCreature.scaleMaxEnergy) g_shellCreature.scaleMaxEnergy(c, step->type->energyScale);
        // Without a strength operation in this run the factor is 1, leaving the type's scale
        // alone; a strength of 0.5 with a scale of 2 gives 1.
        c->strength = strength * step->type->scale;
        ResetDistances(c, script);
        c->flags2 |= CREATURE_MISSION_STEP;
    }
    // Serves both a creature made just now and one from an earlier frame that is being sent along
    // another spline.
    if (step->creature && gaveSpline)
        CreatureSetFollowSpline(&step->creature->followOrder, spline, kFollowRange, 0, kFollowSpeed);
    // A new creature was given its script by name when it was spawned, so only one that already
    // existed is switched here.
    if (step->creature && gaveScript && !created) {
        ResetDistances(step->creature, script);
        aiSetScript(LevelAi(), nullptr, &step->creature->ai, nullptr, nullptr, nullptr, 1, script, nullptr);
    }
    return 0;
}
