#pragma once
// The ai folder's glue. See aiinstall.cpp.

// Registers the Scripts module with the module table and fills the shell's
// AI hooks (game/shell/aihooks.h); once, from the program's glue, before
// GameMain. The game's AI tables are installed as the module is made.
void AiInstallHooks();
