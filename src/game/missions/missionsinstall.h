#pragma once
// The missions folder's glue. See missionsinstall.cpp.

// Registers the Module Manager with the module table and fills the shell's
// missions hooks it provides; once, from the program's glue, before GameMain.
void MissionsInstallHooks();
