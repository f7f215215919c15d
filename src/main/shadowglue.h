#pragma once
// The renderer's shadows as the shell asks for them: the level state's
// shadow view is one of the renderer's shadow-map sets, aimed, fitted to
// the camera, captured into and composited through the shell's render
// entries (see shadowglue.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct ShellRenderHooks;

// Fills the shadow entries of a render table.
void ShadowGlueFill(ShellRenderHooks* r);

// Fills them in the program's render table, keeping every other entry.
void ShadowGlueInstall();
