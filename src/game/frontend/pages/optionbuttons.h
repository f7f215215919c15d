#pragma once
// The options pages' buttons: sliders and switches that carry their value
// into the working options or the pending PC video values, the refresh of
// the buttons from the saved settings, and the debug menu's toggles and
// texts (see optionbuttons.cpp).
#include "game/frontend/base/guirows.h"

// The buttons' values and the working values again from the saved settings
// (ResetChanges).
void OptionButtonsReset();

extern const GameGuiRows g_optionButtonsGuiRows;
