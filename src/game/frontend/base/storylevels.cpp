// storylevels: the story read from the level records.
//
// Records come from the level list by LEVELSAVAIL index; the level set of an
// index is the LEVELSET it stands in (0 the first faction's story, 1 the
// second's, 3 the extra levels). Walks along a chain are bounded by the
// list's size, so unlock rules that name each other in a ring end the walk
// instead of running for ever.
#include "game/frontend/base/storylevels.h"

#include "game/shell/levellist.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "vx2api/vxcore/vxstr.h"

// StoryScreenName fills in faction and allFinished; the cube's jump to the replay page reads
// faction later to pick the team.
StoryScreenState g_storyScreen = {};

namespace {

// Indexed by factionA, so faction B comes first. The level sets run the other way: set 0 is
// faction A's.
constexpr const char* kFirstLevel[2] = {"Qatar", "DemoTranquility"};

s32 ListCount() {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return 0;
    return a->levelCount < LEVELS_AVAIL_MAX ? a->levelCount : LEVELS_AVAIL_MAX;
}

bool HasText(const char* s, const char* part) { return s && VxStrIStr(s, part) != nullptr; }

// The row follows factionA; the column is the screen number StoryScreenName works out, so the
// order within a row matters.
const char* const kScreens[2][4] = {
    {"begin_story_screen_mrv", "continue_only_screen_mrv", "continue_replay_screen_mrv", "replay_only_screen_mrv"},
    {"begin_story_screen_lumr", "continue_only_screen_lumr", "continue_replay_screen_lumr",
     "replay_only_screen_lumr"},
};

}  // namespace

bool StoryLevelFinished(const LevelRecord* r) {
    if (!r) return false;
    bool single = HasText(r->name, "Boss") || HasText(r->name, "Hexamar");
    return r->objectivesDone == (single ? 1 : 4);
}

bool StoryLevelAvailable(const LevelRecord* r) { return r && r->unlocked != 0; }

LevelRecord* StoryFirstLevel(int factionA) { return LevelFind(kFirstLevel[factionA ? 1 : 0]); }

LevelRecord* StoryNextLevel(const LevelRecord* r) { return LevelUnlockedBy(r); }

LevelRecord* StoryLevelAt(int factionA, int k) {
    LevelRecord* r = StoryFirstLevel(factionA);
    for (int i = 0; r && i < k && i < LEVELS_AVAIL_MAX; ++i) {
        LevelRecord* next = StoryNextLevel(r);
        if (!next) break;
        r = next;
    }
    return r;
}

int StoryFirstSelectable(int factionA) {
    for (int k = 0; k < kStoryLevelSlots; ++k) {
        const LevelRecord* r = StoryLevelAt(factionA, k);
        if (StoryLevelAvailable(r) && !StoryLevelFinished(r)) return k;
    }
    // One step past the last place, so a seventh level is looked at here. In a chain of up to six
    // this is the level of place 5 again: finished gives place 5, not available gives 0. Place 4
    // needs a seventh level that is available but unfinished.
    const LevelRecord* last = StoryLevelAt(factionA, kStoryLevelSlots);
    if (!StoryLevelAvailable(last)) return 0;
    return StoryLevelFinished(last) ? kStoryLevelSlots - 1 : kStoryLevelSlots - 2;
}

LevelRecord* StoryNextUnfinished(int factionA) {
    LevelRecord* r = StoryFirstLevel(factionA);
    for (int i = 0; r && StoryLevelFinished(r) && i <= LEVELS_AVAIL_MAX; ++i) r = StoryNextLevel(r);
    // The bound can end the walk round a ring with r still finished; that counts as no level.
    return r && !StoryLevelFinished(r) ? r : nullptr;
}

LevelRecord* StoryContinueLevel(int factionA) {
    LevelRecord* start = StoryFirstLevel(factionA);
    LevelRecord* r = start;
    for (int i = 0; r && StoryLevelFinished(r) && i <= LEVELS_AVAIL_MAX; ++i) {
        LevelRecord* next = StoryNextLevel(r);
        if (!next) break;
        r = next;
    }
    // The walk stops on the last level instead of stepping to null, so a finished r means nothing
    // is left and the continue starts over.
    return r && StoryLevelFinished(r) ? start : r;
}

const char* StoryScreenName(int factionA) {
    const int a = factionA ? 1 : 0;
    g_storyScreen.faction = (u8)a;
    const s32 set = a ? kStorySetFactionA : kStorySetFactionB;
    s32 counted = 0, reached = 0, done = 0;
    s8 progress = 0;
    bool extra = false;
    const s32 n = ListCount();
    for (s32 i = 0; i < n; ++i) {
        const LevelRecord* r = LevelRecordOfIndex(i);
        if (!r) continue;
        const s32 s = LevelSetOfIndex(i);
        if (s == set) {
            ++counted;
            if (StoryLevelAvailable(r)) {
                ++reached;
                // The last available level in list order decides, not the highest progress.
                progress = r->objectivesDone;
            }
            if (StoryLevelFinished(r)) ++done;
        } else if (s == kStorySetExtra && ((r->levelFlags & LEVEL_FLAG_FACTION_A) != 0) == (a != 0) &&
                   StoryLevelAvailable(r)) {
            ++reached;
            extra = true;
        }
    }
    g_storyScreen.allFinished = counted == done ? 1 : 0;
    int screen = 3;
    // Extra levels raise reached but not done. One story level at progress 0 plus one extra gives
    // reached 2, done 0: screen 2. The story level alone gives reached 1: screen 0 at progress 0,
    // screen 1 at progress 2.
    if (!(g_levelState.debugBits & DEBUG_UNLOCK_ALL) && (done != reached || extra)) {
        if (reached < 2 && (done != reached || !extra))
            screen = progress < 1 ? 0 : 1;
        else
            screen = 2;
    }
    return kScreens[a][screen];
}
