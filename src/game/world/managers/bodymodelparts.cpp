// bodymodelparts: a character model's parts at their joints (see
// bodymodelparts.h). The models are the character library's jointed models
// of LOD scenes: every part set (layer) holds one rigid part per joint.
#include "game/world/managers/bodymodelparts.h"

#include "chardef/charbase.h"
#include "chardef/charbasepose.h"
#include "chardef/charscenemodel.h"

s32 BodyModelPartsOf(const CharSceneModel* model, const VuMtx* joints, s32 jointCount, std::vector<BodyModelPart>* out) {
    if (!model || !joints || !out) return 0;
    const s32 n = jointCount < model->object.jointCount ? jointCount : model->object.jointCount;
    const VxJointLayer* sets = static_cast<const VxJointLayer*>(model->object.layers.Get());
    if (n <= 0 || !sets) return 0;
    const size_t before = out->size();
    for (s32 l = 0; l < model->object.layerCount; ++l) {
        const VxHSpecial* parts = sets[l].rigid.Get();
        if (!parts) continue;
        for (s32 j = 0; j < n; ++j)
            if (parts[j].scene && (parts[j].special || parts[j].object))
                out->push_back(BodyModelPart{&parts[j], joints[j]});
    }
    return (s32)(out->size() - before);
}

s32 BodyModelPartsPosed(AnimInstance* instance, std::vector<BodyModelPart>* out) {
    if (!instance || !out) return 0;
    const int written = charbasePoseInstance(instance, &instance->matrix, nullptr, nullptr, CB_POSE_SAMPLE_ONLY, 0);
    void* scene = nullptr;
    CharJointObj obj;
    if (written <= 0 || !charbaseInstanceJointObj(instance, &scene, &obj)) return 0;
    const s32 joints = obj.skeleton.jointCount < written ? obj.skeleton.jointCount : written;
    return BodyModelPartsOf(CharSceneModelOf(scene), charbaseGetJointMatrices(), joints, out);
}
