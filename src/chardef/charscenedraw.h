#pragma once
// A loaded scene of parts drawn as a character's jointed model, outside any
// character set: the controller screen's robot and cars (see
// charscenedraw.cpp).
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxScene;
struct VuMtx;

// The scene's parts as the joints of a model, posed by the animation at a
// frame (the rest pose without one) and drawn at the matrix. Non-zero when
// it drew; nothing for a null scene or matrix, or a scene of more parts than
// a model holds.
int CharSceneDrawPosed(VxScene* scene, const void* animation, f32 frame, const VuMtx* matrix);
