// Completion, awards, level unlocks and the alternate skins.
//
// The completion percentage weighs five parts, each a fraction of what the
// player can do: the story levels' objectives (the levels of the first two
// level sets, without the two Hoover Dam levels; a boss or Hexamar level has
// one objective, the others four), their challenge ratings (four 2-bit
// ratings a level, boss and Hexamar levels left out) and the unlocked share
// of each bonus list. The weights come from the PercentComplete block (0.2
// each until it sets them). A part with nothing in it adds nothing, so no
// division by zero reaches the save slot's percentage.
//
// Five alternate skins, each an alternate character for a base robot of one
// side: a skin applies to a character whose name contains its base name, on
// a level of its side, while the skin is in use.
#include "game/shell/completion.h"

#include "game/shell/altskins.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/configfile.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxcore/vxstr.h"

CompletionWeights g_completionWeights = {COMPLETION_WEIGHT_DEFAULT, COMPLETION_WEIGHT_DEFAULT,
                                         COMPLETION_WEIGHT_DEFAULT, COMPLETION_WEIGHT_DEFAULT,
                                         COMPLETION_WEIGHT_DEFAULT};

namespace {

struct LevelAward {
    const char* level;
    s32 flag;
};
const LevelAward kLevelAwards[] = {
    {"demotranquility", 0}, {"tranquility2", 2},        {"hooverint", 4}, {"city", 6},
    {"lumrcityboss", 8},    {"qatar", 9},               {"sentraxtranquility", 11},
    {"airbase", 13},        {"inthecity", 15},          {"mrvicityboss", 17},
};

bool HasText(const char* name, const char* part) { return name && VxStrIStr(name, part); }

f32 Fraction(u32 list) {
    BonusContent* bc = BonusContentGet();
    return bc ? bc->UnlockedFraction(list) : 0.0f;
}

void Weight(VxFPar* p, f32* field) {
    bool has = false;
    f32 v = ConfigNextFloat(p, &has);
    if (has) *field = v;
}
void CmdStandard(VxFPar* p, void*) { Weight(p, &g_completionWeights.standardLevels); }
void CmdChallenges(VxFPar* p, void*) { Weight(p, &g_completionWeights.challenges); }
void CmdImages(VxFPar* p, void*) { Weight(p, &g_completionWeights.images); }
void CmdMovies(VxFPar* p, void*) { Weight(p, &g_completionWeights.movies); }
void CmdCharacters(VxFPar* p, void*) { Weight(p, &g_completionWeights.characters); }
void CmdEnd(VxFPar* p, void*) { VxFParPopCommands(p); }

const VxFParCmd kWeightTable[] = {
    {"StandardLevels", CmdStandard}, {"Challenges", CmdChallenges}, {"Images", CmdImages},
    {"Movies", CmdMovies},           {"Characters", CmdCharacters}, {"EndPercentComplete", CmdEnd},
    {nullptr, nullptr},
};

}  // namespace

s32 CompletionPercent() {
    f32 standardScore = 0.0f, challengeScore = 0.0f;
    s32 standardCount = 0, challengeMax = 0;
    const LevelsAvailRecord* a = g_levelsAvail;
    s32 n = a ? (a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX) : 0;
    for (s32 i = 0; i < n; ++i) {
        const LevelRecord* r = a->records[i];
        if (!r) continue;
        const char* name = r->name ? r->name : "";
        if (VxStrICmp(name, "hooverdam") == 0 || VxStrICmp(name, "hooverext") == 0) continue;
        if (LevelSetOfIndex(i) >= 2) continue;
        standardCount += 1;
        bool single = HasText(name, "Boss") || HasText(name, "Hexamar");
        s32 target = single ? 1 : 4;
        standardScore += r->objectivesDone == target ? 1.0f : (f32)r->objectivesDone * 0.25f;
        if (!HasText(name, "Boss") && !HasText(name, "Hexa")) {
            challengeMax += 4;
            u32 c = r->challengeRatings;
            u32 sum = (c & 3) + ((c >> 2) & 3) + ((c >> 4) & 3) + ((c >> 6) & 3);
            challengeScore += (f32)sum * (1.0f / 3.0f);
        }
    }
    const CompletionWeights& w = g_completionWeights;
    f32 total = 0.0f;
    if (challengeMax) total += challengeScore / (f32)challengeMax * w.challenges;
    if (standardCount) total += standardScore / (f32)standardCount * w.standardLevels;
    total += w.characters * Fraction(BONUS_LIST_CHARACTER) + w.movies * Fraction(BONUS_LIST_MOVIE) +
             w.images * Fraction(BONUS_LIST_IMAGE);
    if (total >= 100.0f) AwardFlagSet(AWARD_COMPLETE);
    // a weight from the file may be anything: keep the answer a percentage
    if (!(total > 0.0f)) return 0;
    if (total > 2147483520.0f) return 2147483647;
    return (s32)total;
}

void AwardLevelFlag() {
    const LevelRecord* r = g_currentLevel;
    if (!r || !r->name) return;
    for (const LevelAward& a : kLevelAwards) {
        if (VxStrICmp(r->name, a.level) == 0) {
            AwardFlagSet(a.flag);
            return;
        }
    }
}

void LevelsUnlockedByCurrent(LevelEndUnlocks* screen) {
    if (!screen) return;
    screen->count = 0;
    const LevelRecord* current = g_currentLevel;
    if (!current || !current->name) return;
    f32 s = current->levelScore;
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) {
        if (r == current || !r->unlockRule.level || VxStrICmp(r->unlockRule.level, current->name) != 0) continue;
        f32 g = r->unlockRule.gabi;
        bool listed = g == 0.0f || (g > 0.0f && s > g) || (g < 0.0f && s < g);
        if (!listed) continue;
        // the screen has room for nine; further levels are unlocked all the
        // same, they are only not listed
        if (screen->count >= LEVEL_END_UNLOCKS) break;
        screen->levels[screen->count++] = r;
    }
}

void LevelUnlockByName(const char* name) {
    if (LevelRecord* r = LevelFind(name)) r->unlocked = 1;
}

void LevelObjectivesCount() {
    LevelRecord* r = g_currentLevel;
    if (!r) return;
    s8 done = 0;
    for (s32 i = 0; i < TRACKED_OBJECTIVES; ++i)
        if (g_gameState.ObjectiveDone(i)) ++done;
    r->objectivesDone = done;
}

void LevelUnlocksClear(LevelRecord* r) {
    if (!r) return;
    for (LevelImageUnlock& u : r->imageUnlocks) u.unlocked = 0, u.flag = 0;
    for (LevelMovieUnlock& u : r->movieUnlocks) u.unlocked = 0, u.flag = 0;
    for (LevelCreatureUnlock& u : r->creatureUnlocks) u.unlocked = 0, u.flag = 0;
}

void PercentCompleteRead(VxFPar* parser, void*) { VxFParPushCommands(parser, kWeightTable); }

void CompletionWeightsReset() {
    g_completionWeights = {COMPLETION_WEIGHT_DEFAULT, COMPLETION_WEIGHT_DEFAULT, COMPLETION_WEIGHT_DEFAULT,
                           COMPLETION_WEIGHT_DEFAULT, COMPLETION_WEIGHT_DEFAULT};
}

void CompletionInstall() {
    ConfigSetReader(CONFIG_READERS_MAIN, "PercentComplete", PercentCompleteRead);
    ShellPlayHooks h = g_shellPlay;
    if (!h.alternateSkinUnlock) h.alternateSkinUnlock = AlternateSkinUnlockRobot;
    if (!h.awardFlags) h.awardFlags = [] { return g_saveData.AwardFlags; };
    if (!h.alternateSkinFind)
        h.alternateSkinFind = [](const char* name) -> const char* {
            const char* alternate = nullptr;
            return AlternateSkinFind(name, nullptr, &alternate) ? alternate : nullptr;
        };
    ShellSetPlayHooks(&h);
}
