#pragma once
// The jointed model of a character's LOD scene: every named object of the
// scene is one rigid part on a joint of its own, at rest where the scene
// places it (see charscenemodel.cpp).
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxinstdraw.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vxanim/vxanim.h"

struct VxScene;

constexpr u32 CHAR_SCENE_MODEL_MAGIC = 0x4C444F4Du;  // "MODL"
constexpr int CHAR_SCENE_MODEL_JOINTS_MAX = 254;     // joint numbers and parents are bytes

// The record the character library holds as a LOD's scene object: the
// loaded scene and the jointed object and skeleton made from it, laid out
// after the scene at the load cursor.
struct CharSceneModel {
    u32 magic;
    VxScene* scene;
    VxJointObj object;
    VxJointLayer layer;     // layer 0: the parts as rigid geometry
    VxSkeleton skeleton;
    u8 drawFlag;
};

// The model of a loaded scene at the cursor (16-aligned), or null with the
// cursor where it was when it does not fit. A scene of more parts than a
// skeleton holds is refused with a warning. A scene without named objects
// gives a model of no joints (nothing is drawn for it).
CharSceneModel* CharSceneModelBuild(VxScene* scene, u8** cursor, u8* end);
// The model a LOD scene object is, or null for anything else.
CharSceneModel* CharSceneModelOf(void* object);

// How the scenes under the models load and go: the program keeps count of
// its loaded scenes (they give their device objects back at shutdown).
// Null loaders are the renderer's own.
struct CharSceneLoaders {
    VxScene* (*loadNamed)(const char* name, u8** cursor, u8* end);
    VxScene* (*loadMemory)(const void* image, u32 size, u8** cursor, u8* end);
    void (*free)(VxScene* scene);
    // The material class stamped on the materials of the loads (null: the
    // class is left as it is).
    int (*materialSetClass)(int materialClass);
};

// The character library's hooks over these models: its LOD scene loaders
// and release (each loaded scene becomes a model; a scene whose model does
// not fit is freed again), the material class, and the jointed-object
// hooks of posing and drawing.
void CharSceneModelInstallHooks(const CharSceneLoaders* loaders = nullptr);
