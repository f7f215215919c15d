// The scene is not a character's LOD, so it has no model of its own: one is
// made of it for each draw, in a scratch block, the way a LOD scene gets
// its model at load (every named object a joint, at rest where the scene
// places it), and posed and drawn through the library's own model draw. The
// draw reads the model only while it runs (the frame keeps copies of the
// matrices and the scene's own geometry), so the block serves every draw.
// The frame's drawing runs on the main thread alone.
#include "chardef/charscenedraw.h"

#include "chardef/charbasepose.h"
#include "chardef/charscenemodel.h"

namespace {

// A model of the most parts a skeleton holds: the record, and per part its
// joint, inverse rest matrix, scene handle, locator, locator word and map
// byte, each table 16-aligned.
constexpr u32 kScratchBytes =
    sizeof(CharSceneModel) + 16 * 8 +
    CHAR_SCENE_MODEL_JOINTS_MAX * (sizeof(VxSkelJoint) + sizeof(VuMtx) + sizeof(VxHSpecial) + sizeof(VxJointLocator) +
                                   sizeof(VxPtr32<VxJointLocator>) + 1);
alignas(16) u8 g_scratch[kScratchBytes];

}  // namespace

int CharSceneDrawPosed(VxScene* scene, const void* animation, f32 frame, const VuMtx* matrix) {
    if (!scene || !matrix) return 0;
    u8* cursor = g_scratch;
    CharSceneModel* model = CharSceneModelBuild(scene, &cursor, g_scratch + sizeof g_scratch);
    if (!model) return 0;
    const int drew = charbaseDrawModel(model, animation, frame, matrix, 0, nullptr);
    model->magic = 0;
    return drew;
}
