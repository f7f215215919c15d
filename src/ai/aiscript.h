#pragma once
// AI scripts: the records the loader builds from ".scp" texts, the global
// script list, the condition and action tables, the binding pass and the
// argument values (see aiscript.cpp).
#include "vx2api/gamelib/listman.h"
#include "vx2api/vxcore/vxpakfile.h"
#include "vx2api/vxcore/vxtypes.h"

struct AiLevel;
struct AiCharacter;
struct AiScript;
struct AiState;

constexpr int AI_SCRIPT_PARAMS = 4;
constexpr int AI_EXPR_SLOTS = 4;          // expression values one block caches
constexpr int AI_CONSTANTS_MAX = 8;       // CONST lines of one parse
constexpr int AI_CONST_NAME_MAX = 31;
constexpr int AI_ACTION_ARGS_MAX = 24;
constexpr int AI_ACTION_ARG_LENGTH = 127;
constexpr int AI_LIST_NAMES_MAX = 128;    // names of one list file
constexpr int AI_LIST_NAME_LENGTH = 19;   // without ".scp"
constexpr int AI_REF_DEPTH = 4;           // references a character can be inside
constexpr f32 AI_FLT_MAX = 3.4028235e38f;

// One word of set-up data: a float's bits, a pointer or a flag.
typedef uintptr_t AiWord;

typedef f32 (*AiConditionFunc)(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch,
                               const char* argument, AiWord setupData);
typedef AiWord (*AiSetupFunc)(AiLevel* level, const char* argument, AiScript* script);
typedef int (*AiActionFunc)(AiLevel* level, AiCharacter* scriptCh, AiCharacter* ch, char** args,
                            int argCount, int first, f32 dt);

// Table rows; a table ends with a row whose name is null.
struct AiConditionDef {
    const char* name;
    AiConditionFunc evaluate;  // null: the line compares the value of the line before
    AiSetupFunc setup;
};
struct AiActionDef {
    const char* name;
    AiActionFunc function;
};

enum AiCompare : u8 {
    AI_CMP_EQUAL = 0,
    AI_CMP_LESS = 1,
    AI_CMP_GREATER = 2,
    AI_CMP_LESS_EQUAL = 3,
    AI_CMP_GREATER_EQUAL = 4,
    AI_CMP_NOT_EQUAL = 5,
};

// Condition line flags.
constexpr u8 AI_COND_AND = 0x1;          // joined with the next line
constexpr u8 AI_COND_KEEP_BLOCKED = 0x2; // KeepBlockedMessages
constexpr u8 AI_COND_PARAM = 0x4;        // the value is the character's parameter `index`
constexpr u8 AI_COND_EXPR = 0x8;         // the value is an expression, cached in slot `index`

struct AiConditionLine {
    VxDListNode link;
    f32 value;
    u8 op;
    s8 index;
    u8 flags;
    char* expression;
    char* argument;
    AiWord setupData;
    const AiConditionDef* condition;
    char* targetName;
    AiState* targetState;
};

struct AiActionLine {
    VxDListNode link;
    char** args;
    s32 argCount;
    const AiActionDef* action;
};

// Reference flags.
constexpr u32 AI_REF_GLOBAL = 0x1;
constexpr u32 AI_REF_LEVEL = 0x2;

struct AiScriptRef {
    VxDListNode link;
    char* scriptName;
    AiScript* script;
    char* returnStateName;
    AiState* returnState;
    u32 flags;
    VxDList gate;  // AiConditionLine
};

struct AiMacro {
    VxDListNode link;
    char* name;
    VxDList lines;  // AiConditionLine or AiActionLine
};

struct AiState {
    VxDListNode link;
    VxDList conditions;  // AiConditionLine, file order
    VxDList actions;     // AiActionLine, file order
    char* name;
    VxDList refs;        // AiScriptRef
};

// Script flags.
constexpr u32 AI_SCRIPT_LEVEL = 0x1;        // a level script
constexpr u32 AI_SCRIPT_DERIVING = 0x2;     // a derivation is pending
constexpr u32 AI_SCRIPT_BASE_LEVEL = 0x4;   // the base is found among the level scripts

struct AiScript {
    VxDListNode link;
    char* name;
    char* baseName;
    VxDList states;
    char* paramNames[AI_SCRIPT_PARAMS];
    f32 paramDefaults[AI_SCRIPT_PARAMS];
    AiState* baseState;
    u32 flags;
    VxDList refs;
    VxDList conditionMacros;
    VxDList actionMacros;
};

// Walking lists of one record type.
template <typename T>
inline T* aiFirst(const VxDList& list) { return reinterpret_cast<T*>(list.head); }
template <typename T>
inline T* aiNext(const T* record) { return reinterpret_cast<T*>(record->link.next); }

// Loading. The memory region is the caller's (cursor and limit by address);
// level is null for the global scripts.
void aiLoadScripts(const char* folder, u8** cursor, u8** limit, AiLevel* level);
void aiLoadScriptList(VxPakFile* pack, const char* folder, u8** cursor, u8** limit, AiLevel* level);
// Drops the global list (the persistent memory behind it belongs to the caller).
void aiClearGlobalScripts();
VxDList* aiGlobalScripts();

// Whether aiLoadScripts looks for the folder's "ai.pak" (on unless NOPACK).
void aiSetUsePack(int on);
int aiGetUsePack();

AiScript* aiFindScript(AiLevel* level, const char* name, int useDefault, int searchLevel,
                       int searchGlobal);
AiState* aiFindState(const char* name, AiScript* script);

const AiConditionDef* aiLookupCondition(const char* name);
const AiActionDef* aiLookupAction(const char* name);
void aiSetConditionTable(const AiConditionDef* rows);
void aiSetActionTable(const AiActionDef* rows);

void aiBindScripts(AiLevel* level);

// Values of argument texts (rules in aiscript.cpp).
f32 aiEvalArg(AiCharacter* ch, AiCharacter* scriptCh, const char* text);
f32 aiParamValue(AiCharacter* ch, const char* text);
