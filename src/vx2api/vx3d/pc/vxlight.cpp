// The lighting state.
//
// Scenes are lit by one ambient colour, three directional lights and one
// specular light. The ambient and directional values land in the current
// render-state block (at half the strength given), from where the LIGHTS
// snapshot carries them to the shaders; directions are turned into view
// space by the camera current at the time of the call, and not normalised.
// The specular light and the last ambient given are module state that the
// display-scene set-up reads and that game code saves and restores; setting
// the specular light does not touch the block.
#include "vx2api/vx3d/pc/vxlight.h"

#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxmath/vxmtx.h"

VxRndrLighting VxRndrLights;

namespace {

void LightsChanged() {
    VxRenderState& s = VxRndrState;
    ++s.rev.lights;
    ++s.rev.global;
    s.lightsSnapshot = nullptr;
}

void Half(VxVec* out, const VxVec* in) {
    out->x = in->x * VX_LIGHT_SCALE;
    out->y = in->y * VX_LIGHT_SCALE;
    out->z = in->z * VX_LIGHT_SCALE;
}

}  // namespace

int VxRndrSetAmbientLight(const VxVec* colour) {
    if (!colour) return 0;
    Half(&VxRndrState.ambient, colour);
    LightsChanged();
    return 1;
}

int VxRndrSetAmbientColour(const VxVec* colour) {
    if (!colour) return 0;
    VxRndrLights.currentAmbient = *colour;
    return VxRndrSetAmbientLight(colour);
}

int VxRndrApplyLevelAmbient(const VxVec4* colour) {
    if (!colour) return 0;
    VxRndrState.ambientLevel = colour->w;
    VxVec c{colour->x, colour->y, colour->z};
    VxRndrSetAmbientColour(&c);
    return 0;
}

int VxRndrSetDirectionalLights(const VxVec* direction0, const VxVec* colour0, const VxVec* direction1,
                               const VxVec* colour1, const VxVec* direction2, const VxVec* colour2) {
    const VxVec* directions[3] = {direction0, direction1, direction2};
    const VxVec* colours[3] = {colour0, colour1, colour2};
    for (int i = 0; i < 3; ++i) {
        if (!directions[i] || !colours[i]) {
            VX_WARNING("VxRndrSetDirectionalLights: light %d has no direction or colour; nothing set", i);
            return 0;
        }
    }
    const VuMtx* view = VxRndrCameraView();
    for (int i = 0; i < 3; ++i) {
        VxVecMtxRotate(&VxRndrState.lightDirection[i], directions[i], view);
        Half(&VxRndrState.lightColour[i], colours[i]);
    }
    LightsChanged();
    return 1;
}

void VxRndrSetSpecularLight(const VxVec* direction, const VxVec4* colour) {
    VxSpecularLight& s = VxRndrLights.specular;
    if (direction) s.direction = *direction;
    s.directionOn = direction ? 1 : 0;
    if (colour) s.colour = *colour;
    s.colourOn = colour ? 1 : 0;
}
