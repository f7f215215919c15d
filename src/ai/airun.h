#pragma once
// The AI run time: the per-character record and the steering record every
// AI-driven thing embeds, one frame of a character's script, references,
// interrupts, the movement request and the pool of named AI messages (see
// airun.cpp).
#include "ai/ailevel.h"
#include "ai/aiscript.h"

struct AiGroup;

// Bits of AiCharacter::moveFlags.
constexpr u32 AI_MOVE_MODE_MASK = 0x7;      // bits 0-2: the request's mode
constexpr u32 AI_MOVE_FORMATION = 1u << 3;
constexpr u32 AI_MOVE_CORNER_A = 1u << 5;
constexpr u32 AI_MOVE_CORNER_B = 1u << 6;
constexpr u32 AI_MOVE_IGNORE_WALLS = 1u << 7;
constexpr u32 AI_MOVE_CHECK_WALLS = 1u << 8;
constexpr u32 AI_MOVE_CLOCKWISE = 1u << 9;
constexpr u32 AI_MOVE_CIRCLING = 1u << 10;
constexpr u32 AI_MOVE_THREAT = 1u << 11;
constexpr u32 AI_MOVE_DETOUR_CW = 1u << 15;
constexpr u32 AI_MOVE_INITIALISED = 1u << 16;
constexpr u32 AI_MOVE_NEEDS_LOS = 1u << 17;
constexpr u32 AI_MOVE_TO_NODE = 1u << 19;
constexpr u32 AI_MOVE_TRY_ROUTE = 1u << 20;
constexpr u32 AI_MOVE_DENIED = 1u << 21;
constexpr u32 AI_MOVE_BLOCKED = 1u << 22;
constexpr u32 AI_MOVE_FORMATION_CENTRE = 1u << 24;
constexpr u32 AI_MOVE_HOLD_TRACK = 1u << 25;
constexpr u32 AI_MOVE_HOME_SHIFT = 26;       // bits 26-27: home kind
constexpr u32 AI_MOVE_HOME_MASK = 3u << 26;
constexpr u32 AI_MOVE_GOING_HOME = 1u << 28;
constexpr u32 AI_MOVE_SERVICED = 1u << 29;
constexpr u32 AI_MOVE_FRAME_BITS = 0xF00000u | 0xC0000000u;  // cleared after every run

enum AiMoveMode : u32 {
    AI_MODE_NONE = 0,
    AI_MODE_PATH = 1,
    AI_MODE_AWAY = 2,
    AI_MODE_CIRCLE = 3,
    AI_MODE_WANDER = 4,
    AI_MODE_HOLD = 5,
    AI_MODE_PATH_KEEP = 6,
    AI_MODE_DIRECT = 7,
};

// Bits of AiCharacter::trackFlags.
constexpr u32 AI_TRACK_ACCESS_USED = 0x1;
constexpr u32 AI_TRACK_ALL_PATHS = 0x2;
constexpr u32 AI_TRACK_EXITS = 0x4;

// Bits of AiCharacter::pathFlags.
constexpr u16 AI_PATH_INSIDE = 0x1;
constexpr u16 AI_PATH_WAS_INSIDE = 0x2;
constexpr u16 AI_PATH_ENTERED = 0x4;
constexpr u16 AI_PATH_NARROW = 0x8;

// Bits of AiCharacter::runFlags.
constexpr u32 AI_RUN_ACTION_STARTS = 0x1;
constexpr u32 AI_RUN_KEEP_BLOCKED = 0x4;

// Bits of AiBody::flags and flags2.
constexpr u32 AI_BODY_HOME_LEASH = 1u << 10;
constexpr u32 AI_BODY_NO_SHADOWS = 1u << 13;
constexpr u32 AI_BODY_TRACK_NONE = 0x80000;   // no tracking search budget
constexpr u32 AI_BODY2_CAN_LEAD = 1u << 0;   // with ACTIVE: may lead its formation
constexpr u32 AI_BODY2_DONT_PUSH = 1u << 1;
constexpr u32 AI_BODY2_SHADOW_TERRAIN = 1u << 3;
constexpr u32 AI_BODY2_FLAT_TERRAIN = 1u << 4;
constexpr u32 AI_BODY2_NO_TERRAIN = 1u << 5;
constexpr u32 AI_BODY2_NO_SHADOW_TERRAIN = 1u << 6;
constexpr u32 AI_BODY2_PAD = 1u << 7;          // driven by the pad
constexpr u32 AI_BODY2_PAD_AI = 1u << 8;       // ...and by its AI all the same
constexpr u32 AI_BODY2_NO_LOS_CHECK = 1u << 10;
constexpr u32 AI_BODY2_SEE_BEHIND = 1u << 11;
constexpr u32 AI_BODY2_ACTIVE = 1u << 12;
constexpr u32 AI_BODY2_NO_AVOID = 1u << 17;    // ignores antinodes and obstacles
constexpr u32 AI_BODY2_AVOIDED = 1u << 18;     // the avoidance bent its move this frame
constexpr u32 AI_BODY2_FULL_SEARCH = 1u << 19;
constexpr u32 AI_BODY_EXEMPT_SLOTS = 0x800;    // never counted against an attack ring's limit

// The steering record: the owner fills position and flags every frame.
struct AiBody {
    u16 typeId;
    const char* name;
    void* owner;
    AiCharacter* ai;
    f32 radius;
    VxVec position;
    AiSceneObject model;       // the owner's model, refreshed every frame
    f32 stuckTime;
    u32 flags;
    u32 flags2;
    f32 speed;
    f32 viewDistance, hearDistance, maxViewHeight, minViewHeight;
    u16 yaw;
    u8 index;                  // 255 none
    u8 onGround;
    u8 noAreaTest;
    u8 slot;                   // the owner's pool slot
    u64 areaMask;              // bit i: inside trigger area i
    u16 attachWord;            // 0xFFFF: not standing on a moving object
    f32 lowHeight, highHeight; // the body's height range, relative to position.y
};

// Per-action scratch, cleared whenever an action starts.
struct AiActionScratch {
    u8 actionFrames;
    u8 actionFlags;
    u16 actionWord;
    AiLocator* actionLocator;
    f32 actionFaceOffset;
    AiNode* actionNode;
    VxVec actionFacePoint;
    AiPathPos actionPlace;
    f32 actionTime;
    f32 actionMin, actionMax;
    u16 meleePlan;             // the game's melee plan word
    // What the game's own actions keep while they run (their options,
    // clocks, counters and places), laid over by each action's record.
    alignas(16) u8 game[192];
};

struct AiCharacter {
    // The script part (a director has only this).
    AiScript* originalScript;
    AiScript* script;
    AiState* state;
    AiActionLine* action;
    AiState* pendingState;
    f32 params[AI_SCRIPT_PARAMS];
    f32 stateTime;
    f32 exprValues[AI_EXPR_SLOTS];
    u8 evalExprs, refreshExprs;
    f32 refExprValues[AI_EXPR_SLOTS];
    u8 refEvalExprs, refRefreshExprs;
    u32 runFlags;
    AiScriptRef* refStack[AI_REF_DEPTH];
    s32 refDepth;
    AiActionScratch scratch;
    AiTriggerArea* triggerArea;
    AiLocator* currentLocator;
    AiLocatorSet* currentLocatorSet;
    u16 blockedMessages;
    u8 interruptPriority;
    u8 interruptId;
    f32 interruptTime;
    AiState* interruptState;
    AiState* returnToState;
    AiCharacter* scriptProxy;
    // The moving character.
    AiBody* body;
    AiBody* nearestOpponent;
    f32 nearestOpponentRange;
    AiBody* opponent;
    f32 opponentRange;
    VxVec steerTarget;
    f32 stopDistance;
    VxVec moveOutput;
    f32 moveRadius;
    s16 currentNode;
    u64 typeMask;
    u8 placementIndex;         // 255 none
    u8 connectionEntered;
    u16 routeMask;
    u8 route;                  // 255 none
    u8 nextRoute;
    u8 walk;                   // 1 walk, 0 run
    u8 exitCursor;
    u8 nearestNode;            // 255 none
    AiGroup* group;
    u8 groupRank;
    u8 groupSlot;
    u8 wanderDir;
    u8 navByte;
    u16 holdWord;              // nonzero: the owner holds the character's place
    u16 routesTried;           // routes tried by this frame's path choice
    VxVec position;
    AiPath* path;
    AiConnection* connection;
    u8 connectionDir;
    u8 pathCursor;
    u16 nodeCursor;
    u16 pathFlags;
    f32 pathT;
    f32 pathOffset;
    VxVec pathPoint;
    u8 destinationNode;        // 255 none
    f32 moveArg;
    AiConnection* wanderLink;
    f32 detourTimer;
    AiConnection* cornerPair[2];
    VxVec cornerLimitA, cornerLimitB;
    u32 cornerFlags;           // the limits of cornerPair
    AiLocator* respawnLocator;
    VxVec moveTarget;
    f32 moveStop;
    f32 moveDistance;
    AiPathPos movePathPos;
    VxVec* faceTarget;
    u32 moveFlags;
    u32 trackFlags;
    f32 homeRadius;
    u32 accessMask;
    u32 blockWord;
    f32 timeOffPath;
};

// A formation group (members keep slots that move over the network).
constexpr int AI_GROUP_SLOTS = 20;
constexpr u32 AI_GROUP_REVERSED = 0x4;
constexpr u32 AI_GROUP_FORMATION = 0x8;
constexpr u32 AI_GROUP_TURNING = 0x10;
constexpr u8 AI_SLOT_PIVOT_NEG = 0x1;
constexpr u8 AI_SLOT_TURNING = 0x2;
struct AiGroupSlot {
    AiPathPos place;
    VxVec position;
    s32 heading;
    AiConnection* nextLink;
    u8 nextDir;
    u8 active;
    u8 flags;
};
struct AiGroup {
    AiBody* leader;
    s16 maxTurn;
    u8 slotCount;
    u8 memberCount;
    AiBody* members[AI_GROUP_SLOTS];
    u32 flags;
    u8 flagByte;               // bit 0: a single file holds the centre line
    AiGroupSlot slots[AI_GROUP_SLOTS];
    f32 turnWidth;
    f32 spacing;
};

// Named AI messages.
constexpr int AI_MESSAGE_NAME = 32;
struct AiMessage {
    VxDListNode link;
    char name[AI_MESSAGE_NAME];
    f32 value;
};
struct AiMessagePool {
    s32 count;
    AiMessage* records;
    VxDList freeList;
    VxDList usedList;
};

void aiProcessCharacter(AiLevel* level, AiBody* body, AiCharacter* ch, int search, f32 dt,
                        int useXyz, int runAi);
void aiRunScript(AiLevel* level, AiBody* body, AiCharacter* ch, AiCharacter* scriptCh, f32 dt);
void aiSetScript(AiLevel* level, AiCharacter* other, AiCharacter* ch, AiPlacement* placement,
                 const char* scriptName, const char* stateName, int useDefault, AiScript* script,
                 AiState* state);
void aiSetState(AiCharacter* ch, AiState* state);
int aiGotoState(AiCharacter* ch, const char* name);
void aiRefreshExpressions(AiCharacter* ch);
int aiSetInterruptState(AiCharacter* ch, int priority, int id, const char* stateName, f32 time);
void aiSetMoveRequest(AiCharacter* ch, const VxVec* position, f32 stop, const AiPathPos* pathPos,
                      u32 mode, f32 distance);
void aiRequestFollow(AiBody* body, AiBody* target, u32 options, f32 distance);
AiPlacement* aiCharacterPlacement(AiLevel* level, AiCharacter* ch);
// Puts a character record in its initial state (the body is linked both ways).
void aiCharacterInit(AiCharacter* ch, AiBody* body);

AiMessagePool* aiMessagePoolCreate(u8** cursor, u8** limit, int count);
void aiMessagePoolReset(AiMessagePool* pool);
AiMessage* aiMessageFind(AiMessagePool* pool, const char* name, AiMessage* message);
AiMessage* aiMessageSet(AiMessagePool* pool, const char* name, f32 value, AiMessage* message);
