#pragma once
// The story as the level records tell it: which levels are finished, the
// chain of a faction's story levels, the story screen a faction's progress
// offers, the level to continue, and the level selector's six places.
//
// A faction's chain starts at "DemoTranquility" (faction A) or "Qatar"
// (faction B); the level after a level is the first listed level whose
// unlock rule names it. A level whose name holds "Boss" or "Hexamar" is
// finished at progress 1, any other at progress 4. Nothing here changes a
// record; a name no record has gives no level.
#include "vx2api/vxcore/vxtypes.h"

struct LevelRecord;

constexpr int kStoryLevelSlots = 6;  // places of the level selector per faction
constexpr int kStoryNameSize = 32;
constexpr int kStorySetFactionA = 0;
constexpr int kStorySetFactionB = 1;
constexpr int kStorySetExtra = 3;

// The story screens' shared state: the faction of the story screen last
// chosen (1 faction A), whether every level of that faction is finished,
// the chosen level, the pending side screen and the side screen's time-out.
class GuiWindow;
struct StoryScreenState {
    u8 faction;
    u8 allFinished;
    char chosenLevel[kStoryNameSize];
    u8 levelChosen;
    GuiWindow* pendingSide;
    u8 sidePending;
    s32 timeoutState;  // 0 idle, 1 waiting, 2 switch, 3 done
    f32 timeoutTimer;
};
extern StoryScreenState g_storyScreen;

bool StoryLevelFinished(const LevelRecord* record);
bool StoryLevelAvailable(const LevelRecord* record);
// The faction's first level (factionA 1 or 0), null when the list has none.
LevelRecord* StoryFirstLevel(int factionA);
// The first listed level that the record unlocks, or null.
LevelRecord* StoryNextLevel(const LevelRecord* record);
// The level of selector place k: k steps along the chain, staying on its
// last level once the chain ends; null when the faction has no first level.
LevelRecord* StoryLevelAt(int factionA, int k);
// The place the level selector starts at after it is entered.
int StoryFirstSelectable(int factionA);
// The first unfinished level of the chain, or null.
LevelRecord* StoryNextUnfinished(int factionA);
// The level a continue starts: the first unfinished chain level, or the
// first level when the whole chain is finished; null without a first level.
LevelRecord* StoryContinueLevel(int factionA);
// The story screen the faction's progress offers (its window name); sets
// the all-finished byte and remembers the faction.
const char* StoryScreenName(int factionA);
