#pragma once
// Level definitions: the LEVEL block that fills a LevelRecord, the GLOBAL
// block, the level's cut-scene table, the level movie table and the physics
// limits.
#include "game/shell/levelrecord.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int LEVEL_FMV_ENTRIES = 32;
constexpr int LEVEL_FMV_PATH_SIZE = 64;
constexpr int LEVEL_TABLE_ROWS = 90;
constexpr f32 CUTSCENE_FRAME_RATE = 30.0f;
constexpr u16 CUTSCENE_FLAG_LOAD = 0x2;

struct CutsceneDescription;
struct CutsceneInstance;
struct VxScene;

struct CutSceneSceneEntry {
    const char* name;  // the cut-scene's name with "_scn"
    const char* file;
    VxScene* scene;    // loaded: null until then
};

struct CutSceneAnimEntry {
    const char* name;
    const char* file;  // ".ghg"
    void* object;      // loaded: null until then
};

// Entry flags: bit 0 loaded and bound, bit 1 wanted.
constexpr u16 CUTSCENE_FLAG_BOUND = 0x1;

struct CutSceneEntry {
    const char* name;
    const char* path;       // ".cu2"
    const char* sceneName;
    f32 frameRate;
    u16 flags;
    s32 soundId;            // -1 none
    s32 music;              // always -1
    CutsceneDescription* description;
    CutsceneInstance* instance;
};

// A LEVEL or GLOBAL block's cut-scenes. The header and its three arrays
// (capacity + 1 entries each, zero-filled) come from the configuration
// string store; the cut-scene manager places the memory area.
struct CutSceneList {
    CutSceneSceneEntry* scenes;
    CutSceneAnimEntry* animations;
    CutSceneEntry* entries;
    u16 capacity;
    u16 count;
    u8* areaStart;
    u8* cursor;
    u8* areaEnd;
    u8* scratch;
};

struct LevelFmvEntry {
    u32 hash;  // NameHash of the name; 0 free
    char path[LEVEL_FMV_PATH_SIZE];
};

// Only MAXBODIES is used: it sizes the physics world's body pool.
struct PhysicsLimits {
    s32 maxPairs;
    s32 maxContacts;
    s32 maxConstraints;
    s32 maxBodies;
    s32 maxBoxes;
    s32 maxSpheres;
    s32 maxEllipses;
};

// The level movie table: one for the game, filled by the LEVEL blocks and
// the level-local files.
struct LevelFmvTable {
    LevelFmvEntry entries[LEVEL_FMV_ENTRIES];
};
extern LevelFmvTable g_levelFmvTable;
extern PhysicsLimits g_physicsLimits;
// The cut-scenes of the GLOBAL block (read while no LEVEL block has been).
extern CutSceneList* g_globalCutScenes;

// Handlers of the top table: LEVEL reads one block into a new record and
// returns the record it copied from, or null; GLOBAL pushes its table.
LevelRecord* LevelBlockRead(VxFPar* parser);
void GlobalBlockRead(VxFPar* parser);
LevelRecord* LevelRecordCopy(LevelRecord* target, const LevelRecord* source);
// The defaults a new record starts from (zero, then the block's defaults).
void LevelRecordDefaults(LevelRecord* record);

const VxFParCmd* LevelKeywordTable();
const VxFParCmd* GlobalKeywordTable();

// The level movie table.
void LevelFmvClear();
// The movie of a name, or null.
const char* LevelFmvFind(const char* name);

// LEVEL-table handlers that the level-local files share.
void LevelFmvLine(VxFPar* parser, void* arg);
void LevelFmvClearLine(VxFPar* parser, void* arg);
// A movie row: the path with every "$lang" (any case) made "MultiLang\\" and
// every "/" a backslash (cut to the row), and the kind word. 0 when it was cut.
int LevelMovieSetPath(LevelFmvEntry* row, const char* path, u32 kind);

// The state these blocks keep across the file, as the program starts:
// no record being read, no global cut-scenes, the default physics limits and
// an empty movie table. The level list itself is levellist's.
void LevelDefReset();
