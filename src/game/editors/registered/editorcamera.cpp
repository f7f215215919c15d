// The editor camera in the tables that fly it: the editing pieces' camera
// table, the shell's editor camera entries (the VFX Editor) and the light
// editor's framework table.
#include "game/editors/editorcamera.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/editorservices.h"
#include "game/shell/editorshooks.h"
#include "gameapi/rtl/edrtlhooks.h"

namespace {

void Update(VxPad* pad, f32 frameTime) { eduiCameraUpdate(pad, frameTime); }
void ShellPadMove(f32 frameTime, VxPad* pad) { eduiCameraUpdate(pad, frameTime); }
void GetPivot(VxVec* pivot) { eduiCameraGet(pivot, nullptr, nullptr); }

}  // namespace

EDITORS_REGISTER(editorcamera) {
    EditorCameraOps c = g_editorCamera;
    c.update = Update;
    c.get = eduiCameraGet;
    c.setPivot = eduiCameraSetPos;
    c.getDistance = eduiCameraGetDistance;
    c.setDistance = eduiCameraSetDistance;
    c.apply = eduiCameraApply;
    c.camera = eduiGetCamera;
    EditorSetCameraOps(&c);
    ShellEditorHooks e = g_shellEditor;
    e.setCamera = eduiSetCamera;
    e.cameraSet = eduiCameraSet;
    e.cameraGetPivot = GetPivot;
    e.cameraPadMove = ShellPadMove;
    e.cameraApply = eduiCameraApply;
    ShellSetEditorHooks(&e);
    EdrtlHooks r = *EdrtlGetHooks();
    r.setCamera = eduiSetCamera;
    r.cameraUpdate = Update;
    r.cameraGet = eduiCameraGet;
    r.cameraSetPos = eduiCameraSetPos;
    r.cameraSetAngles = eduiCameraSetAngles;
    r.cameraGetDistance = eduiCameraGetDistance;
    r.cameraApply = eduiCameraApply;
    EdrtlSetHooks(&r);
}
