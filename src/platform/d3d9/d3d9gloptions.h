#pragma once
// Settings of the OpenGL backend that tests change to show why the defaults
// are what they are. They apply to devices created afterwards.
#include <cstdint>

struct D3dGlOptions {
    // How far positions move to put the device's pixel centres on GL's: a
    // hair under one half, so edges through pixel centres follow the
    // device's top-left rule (at exactly one half GL resolves horizontal
    // edges the other way).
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
