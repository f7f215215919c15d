#pragma once
// The pause menu's and the in-game debug menus' actions: resume, restart,
// quit the mission or the level, jump to a level or a mission, answer a
// mission offer, mark the level complete (see pauseactions.cpp).
#include "game/frontend/base/guirows.h"

extern const GameGuiRows g_pauseActionsGuiRows;
