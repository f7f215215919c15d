#pragma once
// The game's condition and action tables for the AI script engine, the
// game's hooks and navigation settings (see gametables.cpp for the general
// rows; the combat, positioning, movement, flight and spline rows have
// modules of their own).
#include "ai/aiscript.h"

constexpr int GAMEAI_CONDITIONS = 47;
constexpr int GAMEAI_ACTIONS = 56;

extern const AiConditionDef g_gameAiConditions[GAMEAI_CONDITIONS + 1];
extern const AiActionDef g_gameAiActions[GAMEAI_ACTIONS + 1];

// Installs both tables (searched before the built-in ones), the game's
// hooks and its navigation settings, and registers the "Requires Jump"
// connection kind.
void GameAiInstallTables();

// The numbers the Ability and GetFlag set-ups give a name (0 unknown).
int GameAiAbilityNumber(const char* name);
int GameAiFlagNumber(const char* name);
