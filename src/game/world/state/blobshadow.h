#pragma once
// The round shadow drawn on the ground under a robot for one frame: the
// ground is the first static surface within the probe height below the
// point; the static world's triangles under the blob, clipped to a box of
// the blob's size, are drawn with the level's round shadow decal material
// at the given opacity, as the ground decals are (see scorchmarks.h).
// Nothing is drawn nearer to the camera than the near range or beyond the
// far range, nor where no ground lies within reach. Main thread only, in a
// draw pass.
#include "vx2api/vxcore/vxtypes.h"

struct ScorchMark;
struct VuVec;

// The decal DrawBlobShadow draws, built into out; false when there is
// nothing to draw.
bool BlobShadowBuild(const VuVec& position, f32 probeHeight, const VuVec& size, f32 opacity, f32 nearRange,
                     f32 farRange, ScorchMark* out);
void DrawBlobShadow(const VuVec& position, f32 probeHeight, const VuVec& size, f32 opacity, f32 nearRange,
                    f32 farRange);
