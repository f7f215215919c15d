// The debug drawing in the editing pieces' drawing table.
#include "game/editors/editordebugdraw.h"
#include "game/editors/editorsinstall.h"
#include "game/editors/editorservices.h"

EDITORS_REGISTER(editordebugdraw) {
    // Starts from a copy of g_editorDraw, so an entry not assigned below is passed to
    // EditorSetDrawOps with the value it already had.
    EditorDrawOps d = g_editorDraw;
    d.begin = EdDrawBegin;
    d.end = EdDrawEnd;
    d.line = EdDrawLine;
    d.cross = EdDrawCross;
    d.circle = EdDrawCircle;
    d.box = EdDrawBox;
    d.sphere = EdDrawSphere;
    d.arc = EdDrawArc;
    d.arrow = EdDrawArrow;
    EditorSetDrawOps(&d);
}
