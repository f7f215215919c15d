// scorepoints: ScorePoints records and each level's LevelLocal.cfg.
//
// The class table holds one ScorePoints record per destroyable class; every
// name that is not a class name shares the last record. A ScorePoints block
// makes a record current and puts its defaults in; the field lines write the
// current record, each float truncated to its 16-bit field (values outside
// the field wrap, as the stored tables expect).
//
// LevelLocal.cfg is read by the level module while the level loads; its
// blocks allocate in the level heap, so the configuration allocation cursor
// is pointed there first (and left there).
#include "game/shell/scorepoints.h"

#include <cstdio>

#include "game/shell/configfile.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamestate.h"
#include "game/shell/leveldef.h"
#include "game/shell/levelheap.h"
#include "game/shell/vehicleshooks.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxstr.h"

const char* const g_scorePointClassNames[SCORE_POINT_OTHER] = {
    "GLOBAL",       "BUILDINGS",   "HELI_POLICE",   "CAR_POLICECAR", "CAR_SUV",  "CAR_SPORTSCAR", "CAR_VAN",
    "CAR_SALOON",   "CAR_AMBULANCE", "CAR_SALOON2", "CAR_TAXI",      "CAR_PICKUP", "CAR_BUS",
};

namespace {

constexpr ScorePoints kDefaults = {-10, -50, 50, 1, 1, 1, 10};

ScorePoints* g_current = nullptr;

s16 Field(VxFPar* p) { return (s16)(u16)(u32)ConfigTruncate(VxFParGetFloat(p)); }

template <s16 ScorePoints::*F>
void FieldLine(VxFPar* p, void*) {
    if (g_current) g_current->*F = Field(p);
}

void EndScorePoints(VxFPar* p, void*) { VxFParPopCommands(p); }
void SlideConversion(VxFPar* p, void*) { g_gameState.slideConversion = VxFParGetFloat(p); }
void JumpConversion(VxFPar* p, void*) { g_gameState.jumpConversion = VxFParGetFloat(p); }

const VxFParCmd kFieldTable[] = {
    {"Pickup", FieldLine<&ScorePoints::pickup>},
    {"Destroy", FieldLine<&ScorePoints::destroy>},
    {"ThrowDist", FieldLine<&ScorePoints::throwDist>},
    {"AttackScale", FieldLine<&ScorePoints::attackScale>},
    {"Health", FieldLine<&ScorePoints::health>},
    {"EndScorePoints", EndScorePoints},
    {"SlideConversion", SlideConversion},
    {"JumpConversion", JumpConversion},
    {"INCLUDE", ConfigInclude},
    {nullptr, nullptr},
};

const VxFParCmd kLevelLocalTable[LEVEL_LOCAL_ROWS + 1] = {
    {"INCLUDE", ConfigInclude},
    {"ScorePoints", ScorePointsBlock},
    {"WorldRoadNetworkSize", WorldRoadNetworkSize},
    {"CLEARLEVELFMV", LevelFmvClearLine},
    {"LEVELFMV", LevelFmvLine},
    {"PATROL", ConfigReaderRow<CONFIG_READERS_LEVEL_LOCAL, 0>},
    {"RESPONSELEVEL", ConfigReaderRow<CONFIG_READERS_LEVEL_LOCAL, 1>},
    {"RESPONSESCORING", ConfigReaderRow<CONFIG_READERS_LEVEL_LOCAL, 2>},
    {"TRAFFICLEVEL", ConfigReaderRow<CONFIG_READERS_LEVEL_LOCAL, 3>},
    {"GABILEVELS", GabiLevelsRead},
    {"OBJECTSKIN", ConfigReaderRow<CONFIG_READERS_LEVEL_LOCAL, 4>},
    {nullptr, nullptr},
};

}  // namespace

// Filled before the game's main, as the start-up does.
ScorePoints g_scorePointClasses[SCORE_POINT_CLASSES] = {
    kDefaults, kDefaults, kDefaults, kDefaults, kDefaults, kDefaults, kDefaults,
    kDefaults, kDefaults, kDefaults, kDefaults, kDefaults, kDefaults, {},
};

void ScorePointsDefaults(ScorePoints* record) {
    if (record) *record = kDefaults;
}

s32 ScorePointsClassIndex(const char* name) {
    if (!name) return SCORE_POINT_OTHER;
    for (s32 i = 0; i < SCORE_POINT_OTHER; ++i)
        if (VxStrICmp(name, g_scorePointClassNames[i]) == 0) return i;
    return SCORE_POINT_OTHER;
}

void ScorePointsInit() {
    for (int i = 0; i < SCORE_POINT_CLASSES; ++i) g_scorePointClasses[i] = i < SCORE_POINT_OTHER ? kDefaults : ScorePoints{};
    g_current = nullptr;
}

void ScorePointsBlock(VxFPar* parser, void*) {
    g_current = &g_scorePointClasses[ScorePointsClassIndex(ConfigNextWord(parser) ? parser->word : "")];
    ScorePointsDefaults(g_current);
    VxFParPushCommands(parser, kFieldTable);
}

void ScorePointsRead(VxFPar* parser, ScorePoints* record) {
    VxFParPushCommands(parser, kFieldTable);
    ConfigNextWord(parser);
    g_current = record;
    ScorePointsDefaults(record);
}

const VxFParCmd* ScorePointsFieldTable() { return kFieldTable; }

void WorldRoadNetworkSize(VxFPar* parser, void*) {
    f32 size = VxFParGetFloat(parser);
    if (g_shellVehicle.roadNetworkSizeSet) g_shellVehicle.roadNetworkSizeSet(size);
}

const VxFParCmd* LevelLocalTable() { return kLevelLocalTable; }

int LevelLocalRead(const char* folder) {
    if (!folder) return 0;
    char name[VX_FPAR_NAME_SIZE];
    int n = std::snprintf(name, sizeof name, "%s/LevelLocal.cfg", folder);
    if (n <= 0 || n >= (int)sizeof name) return 0;
    ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
    int known = 0;
    const int read = ReadConfigFile(name, kLevelLocalTable, &known);
    if (read && known == 0)
        VX_WARNING("%s: no line of it is a level setting; the level keeps the defaults", name);
    return read;
}
