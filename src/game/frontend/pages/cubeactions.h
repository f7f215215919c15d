#pragma once
// The GUI functions of the cube menu: page changes, back-outs, the cube
// controller's steps, cut-scene requests and the press-start step, as rows
// for the registration (see cubeactions.cpp).
#include "game/frontend/base/guirows.h"

extern const GameGuiRows g_cubeMenuGuiRows;
