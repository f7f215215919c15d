#pragma once
// The level's AI data: the path network (paths of nodes joined by
// connections, next-hop tables, routes, exits and path groups), trigger
// areas, locators and their sets, placed AI characters and static obstacles,
// loaded from the level's ".ai2" file (see ailevel.cpp and ailevelfile.cpp).
#include "ai/aihooks.h"
#include "ai/aiimage.h"
#include "ai/aiscript.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct AiBody;
struct AiPath;
struct AiConnection;

constexpr u32 AI_LEVEL_BUDGET = 277504;      // the private block the game gives a level
constexpr int AI_AI2_VERSION_MAX = 19;
constexpr int AI_NAME_SIZE = 17;              // 16-character file names and a terminator
constexpr int AI_ROUTES_SELECTABLE = 16;      // route masks are 16 bits wide
constexpr int AI_TRIGGER_AREAS_MAX = 64;      // areas an AiBody's 64-bit mask can mark
constexpr int AI_FILE_OBSTACLES_MAX = 192;    // obstacles the avoidance pass can collect
constexpr int AI_RUNTIME_OBSTACLES = 64;
constexpr int AI_RUN_RECORDS = 16;
constexpr int AI_CONNECTION_KINDS_MAX = 32;
constexpr int AI_CONNECTION_KIND_NAME = 64;
constexpr u8 AI_NONE8 = 255;

// Direction word bits; the low bits are access classes.
constexpr u32 AI_DIR_BLOCKED = 1u << 31;   // BlockPath
constexpr u32 AI_DIR_CLOSED = 1u << 30;    // never travelled
constexpr u32 AI_DIR_OBSTACLE = 1u << 29;  // passes an obstacle (PathConnectionObstacle)
constexpr u32 AI_DIR_HIDDEN = 1u << 28;    // an end node's scene object is hidden
constexpr u32 AI_DIR_BROKEN = 1u << 27;    // the end nodes drifted too far apart
constexpr u32 AI_DIR_DENY = AI_DIR_BLOCKED | AI_DIR_CLOSED | AI_DIR_HIDDEN | AI_DIR_BROKEN;

// Node flags.
constexpr u8 AI_NODE_MOVED = 0x2;
constexpr u8 AI_NODE_HIDDEN = 0x4;

// A place on the network.
constexpr u16 AI_PLACE_INSIDE = 0x1;   // inside the connection's corridor
constexpr u16 AI_PLACE_NARROW = 0x8;
struct AiPathPos {
    AiPath* path;
    AiConnection* connection;  // null: none
    u8 direction;              // 0 travelling A to B
    u8 pathCursor;             // 255: start at the current path
    u16 nodeCursor;
    u16 flags;
    f32 t;                     // 0 at end A, 1 at end B
    f32 offset;                // lateral, positive on the +x side of a connection along +z
};

struct AiConnection {
    u32 dir[2];        // word 0: travel A to B, word 1: B to A
    u32 loadedDir[2];  // as loaded
    u8 a, b;           // end nodes
    u16 yaw;           // of the direction A to B
    u16 routes;
    u8 obstacleOpen;
    u8 stamp;
    f32 cost;
    f32 length;        // never 0
    f32 maxGap;        // 0: none
};

struct AiNode {
    char* name;        // null when unnamed
    VxVec position;
    f32 radius, radiusSq;
    f32 bottom, top;         // absolute
    f32 bottomRel, topRel;   // relative to position.y
    u8 linkCount;
    u8 fileByte;
    u8 attached;       // its scene object was found
    u8 flags;
    u16 fileWord;
    u8 costDest[2];    // cost cache: destination nodes, 255 empty
    f32 cost[2];
    u8 exit;           // index in the path's exit list, 255 none
    AiConnection** links;
    AiSceneObject object;
    VxVec objectOffset;
    u16 routes;        // bit r: on route r
    u16 routeExits;    // bit r: route r may be left or joined here
};

struct AiRoute {
    char* name;
    u8 nodeCount;      // A
    u8 gatewayCount;   // B
    u8* local;         // per path node: its index on the route; >= nodeCount off the route
    u8* nodes;         // the route's nodes in local order
    u8* gateways;
    u8** nextHop;      // [local current][local destination]: a link index or 255
    u64 typeMask;
    u64 typeMaskAll;   // plus bit 63 when given to every type
};

struct AiPathExit {
    u8 node;
    u16 group;
};

struct AiPath {
    char name[AI_NAME_SIZE];
    u8 nodeCount;
    u8 fileByte;
    u16 connectionCount;
    u8 routeCount;
    u8 index;
    u32 refreshed[8];  // nodes refreshed this frame
    u32 occupied[8];   // nodes a character stood in this frame
    u8 stamp;          // never 0
    u8 rotor;
    u8 exitCount;
    AiPathExit* exits;
    AiNode* nodes;
    AiConnection* connections;
    u8** nextHop;      // [node][node]: a link index of the first node, or 255
    AiRoute* routes;
    VxVec boundsMin, boundsMax;
};

struct AiPathGroup {
    u8 count;
    AiPath** paths;
};

struct AiNetwork {
    u8 pathCount;
    u16 groupCount;
    AiPath** paths;
    AiPath* current;
    AiPathGroup* groups;
};

constexpr u8 AI_AREA_PLAYER = 0x1;
constexpr u8 AI_AREA_ALLY = 0x2;
constexpr u8 AI_AREA_ENEMY = 0x4;
struct AiTriggerArea {
    char name[AI_NAME_SIZE];
    VxVec centre;
    f32 halfWidth, height, halfDepth;
    s16 yaw;
    u8 flags;
};

struct AiLocator {
    char name[AI_NAME_SIZE];
    VxVec position;
    s32 yaw;
    AiPath* path;
    AiConnection* connection;
    u8 direction;
    f32 t;
    f32 offset;        // a multiple of the corridor's width there
    s32 relYaw;        // relative to the connection
};

struct AiLocatorSet {
    char name[AI_NAME_SIZE];
    s8 count;
    u8* members;       // locator indexes
    u8* marks;
};

struct AiPlacement {
    char name[AI_NAME_SIZE];
    char script[AI_NAME_SIZE];   // "default" when empty
    char typeName[33];
    s16 typeId;
    VxVec origin;
    s32 yaw;
    AiPathPos place;             // the start of its connection
    s32 paramFlags;              // bit i + 1: parameter i comes from the placement
    f32 params[AI_SCRIPT_PARAMS];
    AiTriggerArea* area;
    AiTriggerArea* area2;        // present when mode is 1
    AiLocator* locator;
    AiLocator* locator2;
    u8 bytes[4];                 // the fourth is the mode
    f32 floats[3];
    f32 viewDistance, hearDistance, maxViewHeight, minViewHeight;
    // Kept from the file for the game.
    u8 keptByte;
    u8 kept2[2];
    s32 keptWord;
    f32 keptFloats[2];
    s32 keptLast;
};
inline int aiPlacementOverrides(const AiPlacement* p, int i) { return (p->paramFlags >> (i + 1)) & 1; }

constexpr u8 AI_OBST_RUNTIME = 0x1;
constexpr u8 AI_OBST_FIXED = 0x2;      // keeps its detour timer (file flag)
constexpr u8 AI_OBST_ONE_FRAME = 0x4;
enum AiObstacleShape : u8 { AI_SHAPE_CIRCLE = 0, AI_SHAPE_ELLIPSE = 1, AI_SHAPE_RECTANGLE = 2 };
struct AiObstacle {
    VxVec position;
    f32 radius;
    f32 bottom, top;
    f32 bottomRel, topRel;
    AiSceneObject object;
    VxVec objectOffset;
    s32 yaw;
    s32 yawOffset;
    f32 halfX, halfZ;
    u8 active;
    u8 flags;
    u8 shape;
    u8 attached;
    u64 ignoreTypes;   // bit per body slot
};

// The sixteen run-time records: bit 1 of flags follows whether value is 0
// while bit 0 is set.
struct AiRunRecord {
    u32 value;
    u32 flags;
};

struct AiLevel {
    u8* blockStart;
    u8* blockEnd;
    u8* blockCursor;
    u32 blockSize;
    AiNetwork* network;
    s32 placementCount;
    AiPlacement* placements;
    s32 locatorCount;
    AiLocator* locators;
    s32 locatorSetCount;
    AiLocatorSet* locatorSets;
    s32 triggerAreaCount;
    AiTriggerArea* triggerAreas;
    AiRunRecord records[AI_RUN_RECORDS];
    s32 obstacleCount;
    AiObstacle* obstacles;
    AiBody* player1;
    AiBody* player2;
    void* scene;
    VxDList scripts;   // the level's AiScript list
    s32 version;       // of the loaded file, 0 when none
};

// Loading. cursor and limit are the level heap's; the private block of
// budget bytes and the AiLevel record come from the cursor, the "ai.pak"
// bundle sits below the limit while loading.
AiLevel* aiLoadLevel(u8** cursor, u8** limit, u32 budget, void* scene, const char* levelFolder,
                     const char* fileName, const char* aiFolder, const char* dataFolder);
AiLevel* aiLoadLevelFile(VxPakFile* pack, u8** cursor, u8** limit, u32 budget, void* scene,
                         const char* levelFolder, const char* fileName, const char* aiFolder,
                         const char* dataFolder);
// Reads an ".ai2" image into the level's private block. Returns 1, or 0 with
// the level's data left empty and a warning naming the fault.
int aiLoadLevelImage(AiLevel* level, const u8* data, u32 size);
// The network section at the reader's position (after the version word)
// into the level's private block; null for a file without paths or on a
// fault, which the reader then holds.
AiNetwork* aiLoadNetwork(AiImageReader* in, s32 version, void* scene, AiLevel* level);

void aiPathBounds(AiPath* path);
int aiPointInPath(const AiPath* path, const VxVec* point);

AiPath* aiFindPath(AiLevel* level, const char* name);
AiNode* aiFindNode(AiLevel* level, AiPath* path, const char* name);
int aiNodeIndex(const AiPath* path, const AiNode* node);
AiLocator* aiFindLocator(AiLevel* level, const char* name);
AiTriggerArea* aiFindTriggerArea(AiLevel* level, const char* name);
int aiTriggerAreaIndex(const AiLevel* level, const AiTriggerArea* area);
AiConnection* aiConnectionBetween(AiLevel* level, AiPath* path, const char* nameA, const char* nameB,
                                  int* direction);
void aiSetConnectionBlocked(AiPath* path, const char* from, const char* to, int blocked);
int aiPointInTriggerArea(const AiTriggerArea* area, const VxVec* point);
// A locator's place on the network as a movement request takes it.
AiPathPos aiLocatorPlace(const AiLocator* locator);

AiObstacle* aiAddObstacle(const VxVec* position, f32 radius);
AiObstacle* aiRuntimeObstacles();   // the pool of AI_RUNTIME_OBSTACLES
void aiClearRuntimeObstacles();

typedef void (*AiConnectionDraw)(AiLevel* level, AiPath* path, AiConnection* connection, u32 word);
struct AiConnectionKind {
    u32 mask;
    AiConnectionDraw draw;
    char name[AI_CONNECTION_KIND_NAME];
    u32 word;
};
int aiRegisterConnectionKind(const char* name, u32 mask, AiConnectionDraw draw, u32 word);
const AiConnectionKind* aiConnectionKinds(int* count);
void aiClearConnectionKinds();

void aiUpdateLevel(AiLevel* level, AiBody* player1, AiBody* player2);

// Condition set-ups and the level's built-in actions.
AiWord aiSetupNodeArg(AiLevel* level, const char* argument, AiScript* script);
AiWord aiSetupAreaArg(AiLevel* level, const char* argument, AiScript* script);
AiWord aiSetupLocatorArg(AiLevel* level, const char* argument, AiScript* script);
int aiActFaceLocator(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActSetLocator(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActSetRespawnLocator(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActBlockPath(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActPathConnectionMaxLength(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);
int aiActPathConnectionObstacle(AiLevel*, AiCharacter*, AiCharacter*, char**, int, int, f32);

// The locator name rule of SetLocator and GoToLocator: "%s_%d" with the
// body's index, "%s_%s" with its name, "%s_%d" with a random pick, or the
// base name.
void aiLocatorName(char* out, int outSize, const char* base, AiBody* body, int indexed,
                   int personal, int random);
