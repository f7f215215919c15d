#pragma once
// The GUI functions of the cube's objects and 3D texts, as rows for the
// registration (see objectactions.cpp).
#include "game/frontend/base/guirows.h"

extern const GameGuiRows g_cubeObjectsGuiRows;
