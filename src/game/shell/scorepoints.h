#pragma once
// ScorePoints and LevelLocal.cfg: the score values of the object classes the
// player can destroy or throw (one record per class, and records inside
// creature and vehicle types), and the level's own configuration file with
// its patrol, traffic and response blocks, GABI levels and level movies.
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int SCORE_POINT_CLASSES = 14;
constexpr int SCORE_POINT_OTHER = 13;  // every name that is not a class name
constexpr int LEVEL_LOCAL_ROWS = 11;

struct ScorePoints {
    s16 pickup;
    s16 destroy;
    s16 throwDist;
    s16 unnamed1;  // no keyword sets it; its readers give it its meaning
    s16 attackScale;
    s16 unnamed2;
    s16 health;
};
static_assert(sizeof(ScorePoints) == 14, "seven 16-bit values");

extern ScorePoints g_scorePointClasses[SCORE_POINT_CLASSES];
extern const char* const g_scorePointClassNames[SCORE_POINT_OTHER];

void ScorePointsDefaults(ScorePoints* record);
s32 ScorePointsClassIndex(const char* name);
// The class table as the start-up makes it: 0..12 the defaults, 13 zero.
void ScorePointsInit();
// ScorePoints class-word: the class's record becomes current.
void ScorePointsBlock(VxFPar* parser, void* arg);
// The same for a record its caller owns (creature and vehicle types): the
// next word is read and dropped.
void ScorePointsRead(VxFPar* parser, ScorePoints* record);
const VxFParCmd* ScorePointsFieldTable();

void WorldRoadNetworkSize(VxFPar* parser, void* arg);
const VxFParCmd* LevelLocalTable();
// Reads "<folder>/LevelLocal.cfg" into the level heap; a missing file reads
// nothing. Returns ReadConfigFile's answer.
int LevelLocalRead(const char* folder);
