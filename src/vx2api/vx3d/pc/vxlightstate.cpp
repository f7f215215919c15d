// The saved lighting state.
//
// The current record takes its directional lights from
// VxRndrStoreDirectionalLights and its ambient and specular parts from the
// lighting module at the time of a push. A pop puts the record back and
// re-applies the ambient colour and, once any were stored, the directional
// lights; the specular part is restored with the record and not re-applied.
#include "vx2api/vx3d/pc/vxlightstate.h"

#include "vx2api/vxcore/vxerror.h"

VxLightingState VxLightingCurrent;

namespace {

VxLightingState g_stack[VX_LIGHTING_STACK_DEPTH];
int g_depth = 0;
bool g_stored = false;  // directional lights were stored at least once

}  // namespace

void VxRndrStoreDirectionalLights(const VxVec* d0, const VxVec* c0, const VxVec* d1, const VxVec* c1,
                                  const VxVec* d2, const VxVec* c2) {
    const VxVec* d[3] = {d0, d1, d2};
    const VxVec* c[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        VxLightingCurrent.directions[i] = d[i] ? *d[i] : VxVec{};
        VxLightingCurrent.colours[i] = c[i] ? *c[i] : VxVec{};
    }
    g_stored = true;
    VxRndrSetDirectionalLights(d0, c0, d1, c1, d2, c2);
}

int VxRndrPushLightingState() {
    if (g_depth >= VX_LIGHTING_STACK_DEPTH) {
        VX_WARNING("VxRndrPushLightingState reached stack limit");
        return 0;
    }
    VxLightingState& s = VxLightingCurrent;
    s.ambient = VxRndrLights.currentAmbient;
    s.specularDirection = VxRndrLights.specular.direction;
    s.specularDirectionOn = VxRndrLights.specular.directionOn;
    s.specularColour = VxRndrLights.specular.colour;
    s.specularColourOn = VxRndrLights.specular.colourOn;
    g_stack[g_depth++] = s;
    return 1;
}

int VxRndrPopLightingState() {
    if (g_depth <= 0) {
        VX_WARNING("VxRndrPopLightingState tried to pop an empty stack");
        return 0;
    }
    VxLightingState& s = VxLightingCurrent;
    s = g_stack[--g_depth];
    VxRndrLights.specular.direction = s.specularDirection;
    VxRndrLights.specular.directionOn = s.specularDirectionOn;
    VxRndrLights.specular.colour = s.specularColour;
    VxRndrLights.specular.colourOn = s.specularColourOn;
    VxRndrSetAmbientLight(&s.ambient);
    if (g_stored)
        VxRndrSetDirectionalLights(&s.directions[0], &s.colours[0], &s.directions[1], &s.colours[1],
                                   &s.directions[2], &s.colours[2]);
    return 1;
}

void VxRndrLightingStateReset() {
    VxLightingCurrent = VxLightingState{};
    g_depth = 0;
    g_stored = false;
}
