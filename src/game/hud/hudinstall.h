#pragma once
// The HUD folder's entries of the shell's hook tables.

// Fills game/shell/hudhooks.h's table with the HUD's functions (the
// program's glue calls it once, before GameMain).
void HudInstallHooks();
