// The editors' tables of the parts that come after the editing pieces; see
// editorservices.h. Filled once from the editors' install, read on the main
// thread.
#include "game/editors/editorservices.h"

// Keeps three tables of function pointers and forwards the drawing calls through one of them. The
// setters replace a table whole, and a draw call then tests just its own entry, so a partly filled
// table draws some shapes and skips the rest.
EditorCameraOps g_editorCamera = {};
EditorDrawOps g_editorDraw = {};
EditorSceneOps g_editorScenes = {};

// The struct is copied, so the caller's may be a local; an entry left null in it replaces one set
// earlier.
void EditorSetCameraOps(const EditorCameraOps* ops) { g_editorCamera = ops ? *ops : EditorCameraOps{}; }
void EditorSetDrawOps(const EditorDrawOps* ops) { g_editorDraw = ops ? *ops : EditorDrawOps{}; }
void EditorSetSceneOps(const EditorSceneOps* ops) { g_editorScenes = ops ? *ops : EditorSceneOps{}; }

// No state is kept here: pairing begin with end is up to the caller.
void EditorDrawBegin(int mode) {
    if (g_editorDraw.begin) g_editorDraw.begin(mode);
}
void EditorDrawEnd() {
    if (g_editorDraw.end) g_editorDraw.end();
}
// The entry gets addresses of the caller's arguments, possibly temporaries, so it must not keep
// them after returning.
void EditorDrawLine(const VxVec& a, const VxVec& b, u32 colour) {
    if (g_editorDraw.line) g_editorDraw.line(&a, &b, colour);
}
void EditorDrawCross(const VxVec& centre, f32 size, u32 colour) {
    if (g_editorDraw.cross) g_editorDraw.cross(&centre, size, colour);
}
void EditorDrawCircle(int axis, const VxVec& centre, f32 radius, u32 colour, s32 segments) {
    if (g_editorDraw.circle) g_editorDraw.circle(axis, &centre, radius, colour, segments);
}
void EditorDrawBox(const VuMtx& matrix, f32 halfSize, u32 colour) {
    if (g_editorDraw.box) g_editorDraw.box(&matrix, halfSize, colour);
}
// The vertical scale is fixed at 1, so height equals width; a stretched sphere needs the table's
// entry directly.
void EditorDrawSphere(const VxVec& centre, f32 radius, u32 colour) {
    if (g_editorDraw.sphere) g_editorDraw.sphere(&centre, radius, 1.0f, colour);
}
void EditorDrawArc(const VxVec& centre, f32 radius, int axis, VxAngle from, VxAngle to, u32 colour, s32 segments) {
    if (g_editorDraw.arc) g_editorDraw.arc(&centre, radius, axis, from, to, colour, segments);
}
void EditorDrawArrow(const VxVec& from, const VxVec& to, s32 segments, u32 colour, f32 minimumWidth,
                     f32 maximumWidth, f32 widthFactor, f32 widthAddend) {
    if (g_editorDraw.arrow)
        g_editorDraw.arrow(&from, &to, segments, colour, minimumWidth, maximumWidth, widthFactor, widthAddend);
}
