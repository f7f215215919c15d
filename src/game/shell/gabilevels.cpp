// gabilevels: GABI level tables, response levels, pedestrian mix, rewards.
//
// The GABI level table is global: each level's GABILEVELS block replaces it
// when the level's LevelLocal.cfg is read, and a level without the block
// keeps the previous level's table. The rest lives in the level records.
//
// A reward block's offered count is computed on first use and cached; the
// lines that offer a reward drop the cache. Earning a reward may unlock the
// current level's movie, character or image named by the block's unlock
// entry; earning every offered one applies the block's seventh unlock. On a
// faction-A level the Destruction reward does not count.
//
// Numbers the lines give are checked against the room the tables have: a
// GABILEVELS LEVEL outside 1 to 10, a GABIRESPONSE outside 1 to 4, a sixth
// timing and an unlock number outside its kind's entries are warned about
// and ignored.
#include "game/shell/gabilevels.h"

#include <cmath>

#include "game/shell/configfile.h"
#include "game/shell/levelrecord.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// The progress kind handed to the save hook when a GABI reward is newly earned.
constexpr int kBonusProgressGabi = 2;

// One struct holds the levels and the score range, so a reset puts both back in a single
// assignment and neither can stay behind from the previous block.
struct Tables {
    GabiLevel levels[GABI_LEVELS];
    u32 scoreRange;
};

constexpr Tables Defaults() {
    Tables t{};
    // Each threshold starts at the full default range, so a LEVEL the block never names keeps
    // 10000 by the tests' figures.
    for (GabiLevel& l : t.levels) l = GabiLevel{GABI_SCORE_RANGE_DEFAULT, 0, 0, GABI_HOT_ZONE_DEFAULT};
    t.scoreRange = GABI_SCORE_RANGE_DEFAULT;
    return t;
}

Tables g_gabi = Defaults();
GabiLevel* g_entry = nullptr;  // the GABILEVELS LEVEL being read
// The type that UNLOCK, TIMEOUT and TIMINGS lines apply to. GABI_REWARD_NONE means no TYPE has
// been read yet in the block.
u32 g_rewardType = GABI_REWARD_NONE;
u32 g_typeList[GABI_REWARD_TYPES];

// Timing arrays are kept Skid, Speedy, Jump, Destruction, Throw, Heroic.
constexpr int kTimingArray[GABI_REWARD_TYPES] = {2, 0, 1, 4, 3, 5};

// Indexed by reward type, so the order must match the GABI_REWARD values and kTimingArray: Skid is
// type 1 here but its timings are row 0.
const char* const kRewardNames[GABI_REWARD_TYPES] = {"Jump", "Skid", "Speedy", "Throw", "Destruction", "Heroic"};

GabiRewardBlock* BlockBeingRead() { return g_levelBeingRead ? &g_levelBeingRead->rewards : nullptr; }

void Offer(GabiRewardBlock* b, u32 type) {
    b->offered[type] = 1;
    b->offeredCount = -1;
}

// Writes to the level being played, not the one being read. It only ever sets the flag, so taking
// a reward back later does not lock its content again, and applying the same unlock twice changes
// nothing.
void ApplyUnlock(u32 kind, u32 index) {
    LevelRecord* r = g_currentLevel;
    if (!r) return;
    switch (kind) {
        case GABI_UNLOCK_MOVIE:
            if (index < (u32)LEVEL_MOVIE_UNLOCKS) r->movieUnlocks[index].unlocked = 1;
            break;
        case GABI_UNLOCK_CREATURE:
            if (index < (u32)LEVEL_CREATURE_UNLOCKS) r->creatureUnlocks[index].unlocked = 1;
            break;
        case GABI_UNLOCK_IMAGE:
            if (index < (u32)LEVEL_IMAGE_UNLOCKS) r->imageUnlocks[index].unlocked = 1;
            break;
        default: break;
    }
}

// Negative numbers become 0, since a plain cast to u32 would turn -1 into a huge value.
u32 Whole(f32 value) {
    s32 v = ConfigTruncate(value);
    return v < 0 ? 0u : (u32)v;
}

// ---- GABILEVELS ----------------------------------------------------------------------

void ScoreRange(VxFPar* p, void*) { g_gabi.scoreRange = Whole(VxFParGetFloat(p)); }

void ClampedScore(VxFPar* p, void*) {
    if (!g_entry) return;
    f64 v = std::floor((f64)VxFParGetFloat(p) * g_gabi.scoreRange + 0.5);
    // NaN and negatives give 0 and large values stop at the u32 maximum, because converting a
    // float outside the target's range is undefined.
    g_entry->clampedScore = std::isnan(v) || v <= 0.0 ? 0u : v >= 4294967295.0 ? 0xFFFFFFFFu : (u32)v;
}
void TrafficLevel(VxFPar* p, void*) {
    if (g_entry) g_entry->trafficLevel = ConfigTruncate(VxFParGetFloat(p)) - 1;
}
// The file counts from 1 and the table from 0: 3.7 is cut to 3 and stored as 2.
void ResponseLevel(VxFPar* p, void*) {
    if (g_entry) g_entry->responseLevel = ConfigTruncate(VxFParGetFloat(p)) - 1;
}
void HotZoneRadius(VxFPar* p, void*) {
    if (g_entry) g_entry->hotZoneRadius = VxFParGetFloat(p);
}
// Clears the entry before leaving the table, so nothing can write to this level once its ENDLEVEL
// is read.
void EndEntry(VxFPar* p, void*) {
    g_entry = nullptr;
    VxFParPopCommands(p);
}

const VxFParCmd kEntryTable[] = {
    {"CLAMPEDSCORE", ClampedScore}, {"TRAFFICLEVEL", TrafficLevel}, {"RESPONSELEVEL", ResponseLevel},
    {"HOTZONERADIUS", HotZoneRadius}, {"ENDLEVEL", EndEntry},     {"INCLUDE", ConfigInclude},
    {nullptr, nullptr},
};

void GabiLevelStart(VxFPar* p, void*) {
    // The block is still entered so that its lines and its end keyword are
    // taken by it; a number outside the table just writes nothing.
    s32 n = 0;
    // LEVEL 1 writes levels[0]. With a null entry each value handler returns early.
    g_entry = ConfigNextNumber(p, "GABILEVELS LEVEL", 1, GABI_LEVELS, &n) ? &g_gabi.levels[n - 1] : nullptr;
    VxFParPushCommands(p, kEntryTable);
}

void EndGabiLevels(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kGabiLevelsTable[] = {
    {"SCORERANGE", ScoreRange}, {"LEVEL", GabiLevelStart}, {"ENDGABILEVELS", EndGabiLevels},
    {"INCLUDE", ConfigInclude}, {nullptr, nullptr},
};

// ---- BEGINGABIREWARD -------------------------------------------------------------------

void RewardType(VxFPar* p, void*) {
    GabiRewardBlock* b = BlockBeingRead();
    if (!b) return;
    u32 t = GabiRewardTypeOfName(ConfigNextWord(p) ? p->word : "");
    // An unknown word keeps the type in force, so after TYPE Speedy a TYPE bogus still leaves the
    // following lines on Speedy.
    if (t < GABI_REWARD_NONE) g_rewardType = t;
    if (g_rewardType < GABI_REWARD_NONE) Offer(b, g_rewardType);
}

void RewardUnlock(VxFPar* p, void*) {
    GabiRewardBlock* b = BlockBeingRead();
    if (!b || !ConfigNextWord(p)) return;
    struct Kind {
        const char* name;
        u32 kind;
        s32 entries;
    };
    // The entry counts bound the number on the line, and they are the same limits ApplyUnlock
    // checks when the reward is earned.
    static const Kind kKinds[] = {{"Movie", GABI_UNLOCK_MOVIE, LEVEL_MOVIE_UNLOCKS},
                                  {"Creature", GABI_UNLOCK_CREATURE, LEVEL_CREATURE_UNLOCKS},
                                  {"Image", GABI_UNLOCK_IMAGE, LEVEL_IMAGE_UNLOCKS}};
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (VxStrICmp(p->word, k.name) == 0) kind = &k;
    // An unknown kind, such as Picture, drops the line without a warning from here.
    if (!kind) return;
    s32 n = 0;
    if (!ConfigNextNumber(p, kind->name, 1, kind->entries, &n)) return;
    // Before any TYPE the unlock goes to the seventh slot, at index GABI_REWARD_NONE, which is the
    // one for earning everything.
    u32 t = g_rewardType < (u32)GABI_UNLOCKS ? g_rewardType : GABI_REWARD_NONE;
    b->unlockKind[t] = kind->kind;
    // Stored from 0: Movie 3 becomes index 2.
    b->unlockIndex[t] = (u8)(n - 1);
}

void RewardTimeout(VxFPar* p, void*) {
    GabiRewardBlock* b = BlockBeingRead();
    // There is no time-out slot for the whole block, so a TIMEOUT ahead of the first TYPE is
    // dropped.
    if (b && g_rewardType < GABI_REWARD_NONE) b->timeout[g_rewardType] = VxFParGetFloat(p);
}

void RewardTimings(VxFPar* p, void*) {
    GabiRewardBlock* b = BlockBeingRead();
    if (!b || g_rewardType >= GABI_REWARD_NONE) return;
    // Unlike a GABI line, this does not repeat the last value: TIMINGS 4 5 on a fresh block leaves
    // the third slot at -1.
    f32* t = b->timings[kTimingArray[g_rewardType]];
    int slot = 0;
    while (ConfigNextWord(p)) {
        if (slot == GABI_TIMINGS) {
            ConfigWarn(p, "TIMINGS: only %d timings are kept", GABI_TIMINGS);
            break;
        }
        t[slot++] = (f32)VxAtoF(p->word);
    }
}

void EndReward(VxFPar* p, void*) {
    // Without this the last type would outlive its block.
    g_rewardType = GABI_REWARD_NONE;
    VxFParPopCommands(p);
}

const VxFParCmd kRewardTable[] = {
    {"TYPE", RewardType},       {"UNLOCK", RewardUnlock},       {"TIMEOUT", RewardTimeout},
    {"TIMINGS", RewardTimings}, {"ENDGABIREWARD", EndReward},   {"INCLUDE", ConfigInclude},
    {nullptr, nullptr},
};

}  // namespace

// ---- the GABI level table ----------------------------------------------------------------

void GabiLevelsInit() { GabiLevelsReset(); }

// Also drops the entry pointer, so a LEVEL left open by an earlier block gets no more writes.
void GabiLevelsReset() {
    g_gabi = Defaults();
    g_entry = nullptr;
}

const GabiLevel* GabiLevelEntry(int n) { return n >= 0 && n < GABI_LEVELS ? &g_gabi.levels[n] : nullptr; }
u32 GabiScoreRange() { return g_gabi.scoreRange; }

// The reset comes before any line of the block is read, so values the block leaves out are
// defaults and not the previous level's. An empty block therefore restores the whole table.
void GabiLevelsRead(VxFPar* parser, void*) {
    GabiLevelsReset();
    VxFParPushCommands(parser, kGabiLevelsTable);
}

// ---- rewards ----------------------------------------------------------------------------------

u32 GabiRewardTypeOfName(const char* word) {
    if (!word) return GABI_REWARD_NONE;
    // The index of the matching name is itself the reward type. Case does not matter.
    for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t)
        if (VxStrICmp(word, kRewardNames[t]) == 0) return t;
    return GABI_REWARD_NONE;
}

void LevelRewardsInit(GabiRewardBlock* block) {
    if (!block) return;
    // -1 marks a timing or time-out no line has given.
    for (auto& array : block->timings)
        for (f32& t : array) t = -1.0f;
    for (f32& t : block->timeout) t = -1.0f;
    for (u32 type = 0; type < (u32)GABI_REWARD_TYPES; ++type) {
        block->offered[type] = 0;
        // Clearing through the setter keeps the earned bytes and the earned count in step, and
        // with earned false it cannot report progress.
        GabiRewardSetEarned(block, type, false, true);
    }
    block->offeredCount = -1;
    block->earnedCount = 0;
}

s32 GabiRewardCount(GabiRewardBlock* block) {
    if (!block) return 0;
    // factionA is looked at only while counting, so it has to be settled before the first call, or
    // the cache dropped after it changes. Six offered on a faction-A level give 5.
    if (block->offeredCount == -1) {
        s32 n = 0;
        for (u8 o : block->offered) n += o ? 1 : 0;
        if (block->offered[GABI_REWARD_DESTRUCTION] && block->factionA) --n;
        block->offeredCount = n;
    }
    return block->offeredCount;
}

// GABI_REWARD_NONE and anything above it count as earned, even with a null block, so a caller with
// no reward to ask about gets true.
bool GabiRewardEarned(const GabiRewardBlock* block, u32 type) {
    if (type >= GABI_REWARD_NONE) return true;
    return block && block->earned[type];
}

// Destruction still reports as available on a faction-A level when offered, although
// GabiRewardCount and GabiRewardTypeList leave it out.
bool GabiRewardAvailable(const GabiRewardBlock* block, u32 type) {
    if (type >= GABI_REWARD_NONE) return true;
    return block && block->offered[type];
}

s32 GabiRewardEarnedCount(const GabiRewardBlock* block) { return block ? block->earnedCount : 0; }

const f32* GabiRewardTimings(const GabiRewardBlock* block, u32 type) {
    if (!block || type >= (u32)GABI_REWARD_TYPES) return nullptr;
    return block->timings[kTimingArray[type]];
}

// -1 also answers a null block, a bad type or a slot past the end, so a caller cannot tell these
// from a timing that was never given.
f32 GabiRewardTiming(const GabiRewardBlock* block, u32 type, u32 k) {
    const f32* t = GabiRewardTimings(block, type);
    return t && k < (u32)GABI_TIMINGS ? t[k] : -1.0f;
}

// The earned state is kept in the block passed in, while the unlocks come from the current level's
// block and go to that level. With no current level the state changes but nothing is unlocked.
void GabiRewardSetEarned(GabiRewardBlock* block, u32 type, bool earned, bool silent) {
    if (!block) return;
    bool typed = type < (u32)GABI_REWARD_TYPES;
    // This must run before the earned byte is written: it compares with the old value so that
    // earning a reward twice adds progress once.
    if (!silent && typed && earned && !block->earned[type] && g_shellSave.bonusContentAddProgress)
        g_shellSave.bonusContentAddProgress(kBonusProgressGabi);
    if (typed) block->earned[type] = earned ? 1 : 0;
    const GabiRewardBlock* current = g_currentLevel ? &g_currentLevel->rewards : nullptr;
    if (earned && current && type < (u32)GABI_UNLOCKS) ApplyUnlock(current->unlockKind[type], current->unlockIndex[type]);

    // Recounted from the bytes each time instead of stepped up or down, so repeated calls and
    // taking a reward back cannot make it drift.
    s32 n = 0;
    for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t)
        if (block->earned[t] && (t != GABI_REWARD_DESTRUCTION || !block->factionA)) ++n;
    block->earnedCount = n;

    // The check on n keeps a block with nothing offered from matching at 0 of 0. The type just set
    // must have an unlock kind of its own as well. With five offered, the fifth one earned opens
    // the seventh unlock.
    if (n > 0 && n == GabiRewardCount(block) && current && type < (u32)GABI_UNLOCKS &&
        current->unlockKind[type] != GABI_UNLOCK_NONE)
        ApplyUnlock(current->unlockKind[GABI_REWARD_NONE], current->unlockIndex[GABI_REWARD_NONE]);
}

// Codes without a reward give GABI_REWARD_NONE, for which GabiRewardSetEarned writes no earned
// byte.
u32 GabiRewardTypeOfEvent(s32 code) {
    switch (code) {
        case 1: return GABI_REWARD_THROW;
        case 2: return GABI_REWARD_JUMP;
        case 3: return GABI_REWARD_SKID;
        case 5: return GABI_REWARD_SPEEDY;
        case 6: return GABI_REWARD_DESTRUCTION;
        case 8: return GABI_REWARD_HEROIC;
        default: return GABI_REWARD_NONE;
    }
}

const u32* GabiRewardTypeList(GabiRewardBlock* block) {
    int n = 0;
    // Unused words are 0, which is also Jump's type, so the list's length cannot be read from its
    // contents. Every call overwrites the same array.
    for (u32& w : g_typeList) w = 0;
    if (!block) return g_typeList;
    for (u32 t = 0; t < (u32)GABI_REWARD_TYPES; ++t) {
        if (!block->offered[t]) continue;
        // Must leave out the same type as GabiRewardCount, or the count and the list would
        // disagree.
        if (t == GABI_REWARD_DESTRUCTION && block->factionA) continue;
        g_typeList[n++] = t;
    }
    return g_typeList;
}

// ---- LEVEL block lines -------------------------------------------------------------------------

void GabiLine(VxFPar* p, void*) {
    GabiRewardBlock* b = BlockBeingRead();
    if (!b || !ConfigNextWord(p)) return;
    u32 type = GabiRewardTypeOfName(p->word);
    if (type >= GABI_REWARD_NONE) return;
    // Offered before any value is read, so a bare GABI Heroic line still offers the reward.
    Offer(b, type);
    f32* t = b->timings[kTimingArray[type]];
    int slot = 0;
    bool warned = false;
    while (ConfigNextWord(p)) {
        // Timeout may stand anywhere among the values and takes no slot: Jump 1 Timeout 20 2 gives
        // timings 1, 2, 2, 2, 2 and a time-out of 20.
        if (VxStrICmp(p->word, "Timeout") == 0) {
            b->timeout[type] = VxFParGetFloat(p);
            continue;
        }
        // Reading goes on past the extra values so that a Timeout after them is still taken, and
        // the warning comes once per line.
        if (slot == GABI_TIMINGS) {
            if (!warned) ConfigWarn(p, "GABI %s: only %d timings are kept", kRewardNames[type], GABI_TIMINGS);
            warned = true;
            continue;
        }
        t[slot++] = (f32)VxAtoF(p->word);
    }
    // The slots after the last value given repeat it; a line without values
    // leaves the slots as they were.
    for (int k = slot; slot > 0 && k < GABI_TIMINGS; ++k) t[k] = t[slot - 1];
}

void GabiRewardBlockRead(VxFPar* p, void*) {
    // UNLOCK lines ahead of the first TYPE must find no type set to reach the seventh slot.
    g_rewardType = GABI_REWARD_NONE;
    VxFParPushCommands(p, kRewardTable);
}

void GabiResponseLine(VxFPar* p, void*) {
    LevelRecord* r = g_levelBeingRead;
    if (!r) return;
    s32 n = 0;
    if (!ConfigNextNumber(p, "GABIRESPONSE", 1, LEVEL_RESPONSE_LEVELS, &n)) return;
    LevelResponse& e = r->responseLevels[n - 1];
    // An unknown word leaves the field as it was but is still used up, so the next word is read as
    // the light colour either way.
    if (ConfigNextWord(p)) {
        if (VxStrICmp(p->word, "Police") == 0) e.vehicleKind = 0;
        else if (VxStrICmp(p->word, "Military") == 0) e.vehicleKind = 1;
        else if (VxStrICmp(p->word, "Ward9") == 0) e.vehicleKind = 2;
    }
    if (ConfigNextWord(p)) {
        if (VxStrICmp(p->word, "blue") == 0) e.lightColour = 0;
        else if (VxStrICmp(p->word, "amber") == 0) e.lightColour = 1;
        else if (VxStrICmp(p->word, "red") == 0) e.lightColour = 2;
    }
}

void PedPercentageLine(VxFPar* p, void*) {
    LevelRecord* r = g_levelBeingRead;
    if (!r || !ConfigNextWord(p)) return;
    static const char* const kKinds[LEVEL_PED_KINDS] = {"Civvy",    "Tramp", "Police",  "Ambulance",
                                                        "Military", "W9",    "Jumpsuit"};
    // The order of the names is the order of the pedMix slots. The number is stored as given, and
    // an unknown kind changes nothing.
    for (int i = 0; i < LEVEL_PED_KINDS; ++i)
        if (VxStrICmp(p->word, kKinds[i]) == 0) {
            r->pedMix[i] = VxFParGetFloat(p);
            return;
        }
}
