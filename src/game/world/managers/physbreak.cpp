// A wrecked character's model broken into loose boxes (physbreak.h).
#include "game/world/managers/physbreak.h"

#include "chardef/animinstance.h"
#include "chardef/charbase.h"
#include "chardef/charbasepose.h"
#include "chardef/characterdef.h"
#include "chardef/charscenemodel.h"

namespace {
constexpr s32 kMostParts = 256;  // the shared joint buffer's size: no model has more joints
}  // namespace

s32 PhysModelParts(const CharSceneModel* model, const VuMtx* joints, BodyModelPart* out, s32 most) {
    if (!model || !joints || !out || most <= 0) return 0;
    const VxJointObj& o = model->object;
    const VxJointLayer* sets = static_cast<const VxJointLayer*>(o.layers.Get());
    const s32 n = o.jointCount > 0 ? o.jointCount : 0;
    s32 count = 0;
    for (s32 l = 0; sets && l < o.layerCount; ++l) {
        for (const VxHSpecial* list : {sets[l].rigid.Get(), sets[l].rigid2.Get()}) {
            for (s32 j = 0; list && j < n; ++j) {
                if (!list[j].scene || !list[j].object) continue;
                if (count == most) return count;
                out[count].part = &list[j];
                out[count].joint = joints[j];
                ++count;
            }
        }
    }
    return count;
}

void PhysBreakModel(AnimInstance* instance, const CharacterDef* def) {
    if (!instance || !def || def->loadState != CHARACTER_LOADED || !g_sceneManager || !g_sceneManager->bodies) return;
    // The current pose, sampled only: no point-of-interest runs again. The
    // pose chooses the level of detail, so its model is read after it.
    VuMtx* joints = charbaseGetJointMatrices();
    u32 mask = 0;
    if (charbasePoseInstance(instance, &instance->matrix, joints, &mask, CB_POSE_SAMPLE_ONLY, CB_SHARED_JOINTS) <= 0)
        return;
    void* scene = nullptr;
    CharJointObj described;
    if (!charbaseInstanceJointObj(instance, &scene, &described)) return;
    const CharSceneModel* model = CharSceneModelOf(scene);
    if (!model) return;
    BodyModelPart parts[kMostParts];
    const s32 count = PhysModelParts(model, joints, parts, kMostParts);
    // The creature code binds a character's instance with the creature as
    // its callback word: the pieces' owner, whose break field they live by.
    if (count > 0)
        g_sceneManager->bodies->AddModelPieces(parts, count, instance->matrix,
                                               reinterpret_cast<Creature*>(instance->callbackUser));
}
