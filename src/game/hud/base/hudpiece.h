#pragma once
// The HUD's 3D pieces: an object of the things scene placed in front of the
// current camera at the place its descriptor's current state gives, turned
// and scaled by that state; the faction heads, the screen border and the
// radar's background are drawn so.
#include "game/hud/base/huddescriptor.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

// The matrix of a piece: the state's position scaled by the camera's view
// slope (tan(fov / 2) x the piece depth factor, x further over the camera
// aspect) one unit in front of the camera, plus the 2D offset in the same
// units; the state's three turns, a turn about the view axis by the
// direction's heading (none when null), and the state's scale times size
// (1 when 0) times the HUD scale.
void HUDPieceDraw(const HUDState& current, f32 x, f32 y, VuMtx* out, f32 size, const VxVec* direction);
