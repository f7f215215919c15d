#pragma once
// World points on the HUD's 640 by 480 screen, through the current camera.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxvec.h"

// Writes the screen point of a world position; returns its distance along
// the camera's forward axis (negative behind the camera, where the point is
// mirrored through the camera's plane first, so that it lies on the side
// the target is on).
f32 HudProjectToScreen(const VuVec& world, f32* x, f32* y);
