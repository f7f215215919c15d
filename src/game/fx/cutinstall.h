#pragma once
// The cut-scenes' glue: the shell's cut-scene hooks, the VFX player's table
// of the cut-scene player and the cut-scene manager's factory. See
// cutinstall.cpp.

// Once, from FxInstallHooks, before GameMain.
void CutScenesInstallHooks();
