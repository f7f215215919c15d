#pragma once
// The world folder's glue: what it gives the shell and the other folders.
// Called once from the program's glue (src/main/gameglue.cpp,
// GameFoldersInstall) before the game runs; see game/shell/shellhooks.h.
//
// It registers the physics-object manager's module factory ("PhysMan"),
// fills the shell's world table (the level-load job, the manager's reload,
// the physics objects as the shell reads them, the sound-effect ids) and the
// entries of the other folders' tables it provides.
void WorldInstallHooks();
