// The named objects of the level's scenes, and objects made beside them, as
// an editable class; saved objects' handles are found in the level's scenes.
#include "game/editors/classedit.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/editorspecial.h"

EDITORS_REGISTER(editorspecial) {
    EditorsRegisterClass(&g_editorSpecialClassDesc);
    EditorSceneOps ops = g_editorScenes;
    ops.find = EditorSceneFind;
    EditorSetSceneOps(&ops);
}
