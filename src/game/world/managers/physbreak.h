#pragma once
// A wrecked character's model broken into loose boxes: each rigid part of
// its current model, at its joint in the current pose, becomes one of the
// scene manager's loose pieces.
#include "game/world/managers/scenemanager.h"
#include "vx2api/vxcore/vxtypes.h"

struct AnimInstance;
struct CharacterDef;
struct CharSceneModel;
struct VuMtx;

// The model's rigid parts, every part set's in order, each with its joint's
// matrix from joints (model space, one per joint); at most `most` of them.
s32 PhysModelParts(const CharSceneModel* model, const VuMtx* joints, BodyModelPart* out, s32 most);

// Breaks the instance's current model into the scene manager's loose
// pieces; nothing without a scene manager, a loaded character or a model
// with parts.
void PhysBreakModel(AnimInstance* instance, const CharacterDef* def);
