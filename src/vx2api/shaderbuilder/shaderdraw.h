#pragma once
// The renderer's draw handlers reach the shader runtime through the
// renderer hooks; these fill and clear the entries (see shaderdraw.cpp).
#include "vx2api/vx3d/pc/vxrndrhooks.h"

void ShaderDrawFillHooks(VxRndrHooks* hooks);
void ShaderDrawClearHooks(VxRndrHooks* hooks);  // only the entries filled here
