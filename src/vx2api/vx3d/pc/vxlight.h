#pragma once
// The lighting state: one ambient colour, three directional lights and a
// specular light (see vxlight.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr f32 VX_LIGHT_SCALE = 0.5f;  // light and ambient colours are stored at half strength

struct VxSpecularLight {
    VxVec direction;
    u32 directionOn;
    VxVec4 colour;
    u32 colourOn;
};

// Module state beside the render-state block, read directly by game code
// that saves and restores the lighting.
struct VxRndrLighting {
    VxVec currentAmbient;     // the last colour given to VxRndrSetAmbientColour, unscaled
    VxSpecularLight specular;
};
extern VxRndrLighting VxRndrLights;

int VxRndrSetAmbientLight(const VxVec* colour);
int VxRndrSetAmbientColour(const VxVec* colour);
int VxRndrApplyLevelAmbient(const VxVec4* colour);
int VxRndrSetDirectionalLights(const VxVec* direction0, const VxVec* colour0, const VxVec* direction1,
                               const VxVec* colour1, const VxVec* direction2, const VxVec* colour2);
void VxRndrSetSpecularLight(const VxVec* direction, const VxVec4* colour);
