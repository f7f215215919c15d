#pragma once
// The engine's own condition and action tables (see aibuiltin.cpp); the
// game's tables are searched before them.
#include "ai/aiscript.h"

constexpr int AI_BUILTIN_CONDITIONS = 49;
constexpr int AI_BUILTIN_ACTIONS = 54;

extern const AiConditionDef g_aiBuiltinConditions[AI_BUILTIN_CONDITIONS + 1];
extern const AiActionDef g_aiBuiltinActions[AI_BUILTIN_ACTIONS + 1];

// Argument helpers shared by the built-in and movement actions: the value
// of a key=value word starts the key's length plus one character after the
// key (clamped to the word's end); null when the word lacks the key.
const char* aiArgValue(const char* arg, const char* key);
const char* aiArgAt(const char* arg, const char* key, int offset);
int aiArgIs(const char* arg, const char* word);   // the whole word, case ignored
int aiArgHas(const char* arg, const char* key);   // a substring, case ignored
