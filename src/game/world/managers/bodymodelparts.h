#pragma once
// The parts a character's model breaks into: each part of its jointed model
// with the matrix its joint has in a pose (see bodymodelparts.cpp). Kept
// apart from the loose-body list, whose unit holds the physics kit's view
// of scene objects, not the renderer's.
#include <vector>

#include "game/shell/shellhandles.h"
#include "vx2api/vxmath/vxmtx.h"

struct AnimInstance;
struct CharSceneModel;

// One part of a character's current model: the part and its joint's
// matrix in model space.
struct BodyModelPart {
    ShellSpecial part;
    VuMtx joint;
};

// The parts of a jointed model at a pose of jointCount joints: for each
// part set in order, the set's part for every joint that has one (a model
// of more joints than the pose gives only the posed ones). The count added.
s32 BodyModelPartsOf(const CharSceneModel* model, const VuMtx* joints, s32 jointCount, std::vector<BodyModelPart>* out);
// The parts of an instance's current model at its current pose, sampled
// alone (no events fire); 0 while it has no model loaded or posed.
s32 BodyModelPartsPosed(AnimInstance* instance, std::vector<BodyModelPart>* out);
