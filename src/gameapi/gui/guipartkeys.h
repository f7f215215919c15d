#pragma once
// The window parts' side of the script reader and of the windows: the part
// keywords and the one call that hands the parts and the prompt text to the
// windows (see guipartkeys.cpp). The services the parts share (pools, menu
// sounds, the scene finder) are guipartbase.h's, which comes with this
// header for the game's pages that use both.
#include "gameapi/gui/guipartbase.h"

// Installs the text, button and list parts and the prompt text into the
// windows' hook table (start-up, tests).
void GuiPartsInstall();
