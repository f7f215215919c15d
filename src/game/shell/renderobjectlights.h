#pragma once
// One object's lighting handed to the renderer for the draws that follow
// it: the three lights its light search chose (the strongest first, each a
// direction and a colour) and its ambient colour. The renderer's lights stay
// so until the next object's are handed; nothing happens while the render
// hooks lack the light entries.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr int RENDER_OBJECT_LIGHTS = 3;

void RenderSetObjectLights(const VxVec directions[RENDER_OBJECT_LIGHTS], const VxVec colours[RENDER_OBJECT_LIGHTS],
                           const VxVec& ambient);
