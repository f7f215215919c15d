#pragma once
// Cheat entry at the frontend: the GUI action that feeds the pad's
// direction presses to the cheat codes, and the flash that announces a
// cheat applied (see cheatentry.cpp).
#include "game/frontend/base/guirows.h"

// The announcement: "FlashRed" (red 1) or "Flash" opens, "UnLock" plays.
void FrontEndCheatNotice(int red);

extern const GameGuiRows g_cheatEntryGuiRows;
