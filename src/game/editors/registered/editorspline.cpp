// The editor splines and their knots as editable classes.
#include "game/editors/classedit.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/editorspline.h"

EDITORS_REGISTER(editorspline) {
    EditorsRegisterClass(&g_editorSplineClassDesc);
    EditorsRegisterClass(&g_editorKnotClassDesc);
}
