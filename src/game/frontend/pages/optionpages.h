#pragma once
// The GUI functions of the frontend's options and PC video pages: the
// option texts, availability queries, the values the sliders show, and
// applying, keeping or restoring the PC video settings with the 15 s
// revert count-down (see optionpages.cpp).
#include "game/frontend/base/guirows.h"
#include "vx2api/vxcore/vxtypes.h"

extern const GameGuiRows g_optionPagesGuiRows;
