#pragma once
// Settings of the OpenGL backend that tests change to show why the defaults
// are what they are. They apply to devices created afterwards.
#include <cstdint>

struct D3dGlOptions {
    // How far positions move to put the device's pixel centres on GL's:
    // exactly one half, with which GL, drawing rows mirrored, settles edges
    // through pixel centres by the device's top-left rule.
    float pixelShift;
    // Use the depth fix-up in the generated programs even where
    // glClipControl exists.
    bool forceDepthFixup;
};

D3dGlOptions D3dGlDefaultOptions();
void D3dGlSetOptions(const D3dGlOptions* options);  // null restores the defaults

class D3d9Device;
// Takes an OpenGL device's context away as a driver reset would: the device
// is lost until a Reset makes a new context. Nothing for other devices.
void D3dGlLoseContext(D3d9Device* device);
