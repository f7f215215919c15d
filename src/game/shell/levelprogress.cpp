// Level progress marks.
#include "game/shell/levelprogress.h"

#include "game/shell/bonuscontent.h"
#include "game/shell/completion.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"

// Counts, sets and clears the progress marks kept on the level records. A new mark goes to the
// current record, then to the bonus counters, and last to a recount of the whole list that may
// raise the award.
s32 LevelProgressCountedTotal() {
    s32 total = 0;
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next)
        total += __builtin_popcount(r->progressBits & LEVEL_PROGRESS_COUNTED);
    return total;
}

void LevelProgressSet(u32 bits) {
    LevelRecord* r = g_currentLevel;
    // One bit already set rejects the whole mask, so no shield is counted twice.
    if (!r || !bits || (r->progressBits & bits)) return;
    r->progressBits |= bits;
    BonusContent* bc = BonusContentGet();
    if (bc) {
        if (!(r->levelFlags & LEVEL_FLAG_BONUS))
            bc->AddProgress((r->levelFlags & LEVEL_FLAG_FACTION_A) ? BONUS_KIND_LUMR_SHIELD : BONUS_KIND_MRVI_SHIELD);
        bc->AddProgress(BONUS_KIND_SHIELD);
    }
    // Equality, not a minimum: a mask taking the total from 39 to 41 earns nothing.
    if (LevelProgressCountedTotal() == LEVEL_PROGRESS_AWARD_TOTAL) AwardFlagSet(AWARD_ALL_SHIELDS);
}

// The mask keeps the shift below 32, so 33 sets bit 1.
void GameState::SetLevelProgressBit(int n) { LevelProgressSet(1u << (n & 31)); }

void LevelProgressReset() {
    bool homeWorld = (g_levelState.gameFlags & GAME_FLAG_HOMEWORLD) != 0;
    for (LevelRecord* r = g_levelListHead; r; r = r->next) {
        r->objectivesDone = 0;
        // A null name compares as empty, matches no start level and leaves the record locked.
        const char* n = r->name ? r->name : "";
        if (VxStrICmp(n, "DemoTranquility") == 0 || VxStrICmp(n, "Qatar") == 0)
            r->unlocked = 1;
        else if (VxStrICmp(n, "hexamar") == 0 || VxStrICmp(n, "hexamarMrvi") == 0)
            r->unlocked = homeWorld ? 1 : 0;
        else
            r->unlocked = 0;
        LevelUnlocksClear(r);
        for (u32& w : r->subMissionBits) w = 0;
        r->challengeRatings = 0;
        r->progressBits = 0;
        for (u32 type = 0; type < (u32)GABI_REWARD_TYPES; ++type) GabiRewardSetEarned(&r->rewards, type, false, true);
    }
}
