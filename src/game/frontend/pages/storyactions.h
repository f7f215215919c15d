#pragma once
// The GUI functions of story and level selection: the story screens of
// each faction, the level selector, the level request and the new-game and
// load-game entries, as rows for the registration (see storyactions.cpp).
#include "game/frontend/base/guirows.h"

extern const GameGuiRows g_storyGuiRows;

// A level requested by name: the exit counts down 2 s and the music stops;
// false (nothing changes) when no level has the name.
bool StoryPlayLevel(const char* name);
