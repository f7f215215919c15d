#pragma once
// The vehicles folder's part of the program's start-up.

// Fills the shell's table of the vehicles folder (game/shell/vehicleshooks.h)
// with what this folder provides. Called once from the program's glue,
// before GameMain.
void VehiclesInstallHooks();
