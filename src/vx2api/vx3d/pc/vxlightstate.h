#pragma once
// The saved lighting state: the ambient colour, the three directional
// lights and the specular light as one record that draws which change the
// lights (tinted debris, the loading screen) push and pop (see
// vxlightstate.cpp).
#include "vx2api/vx3d/pc/vxlight.h"

constexpr int VX_LIGHTING_STACK_DEPTH = 4;

struct VxLightingState {
    VxVec ambient;
    VxVec directions[3];
    VxVec colours[3];
    VxVec specularDirection;
    u32 specularDirectionOn;
    VxVec4 specularColour;
    u32 specularColourOn;
};
static_assert(sizeof(VxLightingState) == 30 * 4, "lighting state: 30 words");

extern VxLightingState VxLightingCurrent;

// Copies three directions and colours into the current state and applies them.
void VxRndrStoreDirectionalLights(const VxVec* direction0, const VxVec* colour0, const VxVec* direction1,
                                  const VxVec* colour1, const VxVec* direction2, const VxVec* colour2);
// 1 when pushed or popped; 0 with a warning on a full or an empty stack.
int VxRndrPushLightingState();
int VxRndrPopLightingState();
// The stack emptied and the current state zeroed (tests, a new device).
void VxRndrLightingStateReset();
