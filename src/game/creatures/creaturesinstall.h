#pragma once
// The creatures folder's part of the program's start-up.

// Fills the shell's table of the creatures folder (game/shell/creatureshooks.h)
// and the physics-object owner rows of the creatures' bodies with what this
// folder provides. Called once from the program's glue, before GameMain.
void CreaturesInstallHooks();
