#pragma once
// The effects folder's glue: what the shell reaches of the particle system,
// the rain, the shockwaves and the effects manager. See fxinstall.cpp.
#include "vx2api/vxcore/vxtypes.h"

// Fills the shell's effects hooks and registers the effects manager's
// factory; once, from GameFoldersInstall() in the program's glue, before
// GameMain.
void FxInstallHooks();

// The particle system's one-time set-up as the shell's start-up asks for it
// (memory from the main heap), with the listener on the current camera.
void FxParticleSystemInit(u8** cursor, u8* end, const char* texture, int normalChunks, int glassChunks,
                          int emitters, int typeSlots);
