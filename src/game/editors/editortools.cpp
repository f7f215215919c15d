// The class editor's tools.
//
// The Cursor Tool is the class editor's current tool: it runs whenever the
// transform mode left the frame's input alone. It shows the mouse ray, finds
// the object under the mouse (while the level editor allows picking), names
// it in the status box, and on a left click selects among the objects whose
// radius spheres the ray touches: the one after the first selected one, so
// that clicks on overlapping objects step through them, toggled into the
// selection with Shift. A click on nothing clears the selection; Insert
// clones the first selected object; Delete asks to destroy the selection.
// Main thread only.
#include "game/editors/editortools.h"

#include "game/editors/editorservices.h"
#include "game/editors/leveleditor.h"
#include "gameapi/edtools/edui.h"

CursorTool g_cursorTool;
SplineTool g_splineTool;

namespace {

const u32 kColours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};

void RadiusChanged(eduiMenu*, eduiItem* item, u32) {
    if (item) g_cursorTool.cursorRadius = reinterpret_cast<eduiItemValue*>(item)->value;
}

void SnapChanged(eduiMenu*, eduiItem* item, u32) {
    if (item) g_cursorTool.snapTerrain = (item->flags & EDUI_ITEM_TICKED) ? 1 : 0;
}

bool Pressed(const LevelEditorInput* in, int c) { return LevelEditorPressed(in, c) != 0.0f; }

}  // namespace

void CursorToolOptions(eduiMenu* menu) {
    if (!menu) return;
    eduiMenuAppendItem(menu, eduiItemCreateFloat(0, kColours, 0, RadiusChanged, kCursorRadiusLeast, kCursorRadiusRange,
                                                 g_cursorTool.cursorRadius, "Cursor Radius"));
    eduiMenuAppendItem(menu, eduiItemCreateToggle(1, kColours, g_cursorTool.snapTerrain, 1, SnapChanged, "Snap Terrain"));
}

int CursorTool::Update(LevelEditorInput* in) {
    ClassEditor& ce = TheClassEditor();
    LevelEditor& le = TheLevelEditor();
    random = random * 1664525u + 1013904223u;
    rayColour = 0xff000000u | (random >> 8);
    EditorDrawBegin(0);
    EditorDrawLine(in->rayNear, in->rayNear.Add(in->rayDirection), rayColour);
    EditorDrawEnd();
    EditorObjectRef under{nullptr, nullptr, 0};
    if (le.picking) {
        ce.Pick(in->rayNear, in->rayDirection, &under, true);
        ce.hover = under;
    }
    int used = 0;
    if (!under.object) {
        if (Pressed(in, LE_INSERT) && ce.selFirst) {
            ce.CloneFirstSelected();
            used = 1;
        }
        if (Pressed(in, LE_LEFT)) {
            if (ce.selCount) ce.SelectionChange(EditorObjectRef{nullptr, nullptr, 0}, SELECT_REPLACE);
            used = 1;
        }
    } else {
        if (Pressed(in, LE_LEFT)) {
            EditorObjectRef touched[kClassEditorPickGather];
            const int n = ce.Gather(in->rayNear, in->rayDirection, touched, kClassEditorPickGather);
            EditorObjectRef chosen = n > 0 ? touched[0] : under;
            if (ce.selFirst)
                for (int i = 0; i < n; ++i)
                    if (touched[i].object == ce.selFirst->object && touched[i].part == ce.selFirst->part) {
                        chosen = touched[(i + 1) % n];
                        break;
                    }
            ce.SelectionChange(chosen, LevelEditorHeld(in, LE_SHIFT) != 0.0f ? SELECT_TOGGLE : SELECT_REPLACE);
            used = 1;
        }
        char name[kCursorStatusName + 1];
        if (ClassEditorGetName(under.cls, under.object, name, (s32)sizeof name) && name[0])
            le.Status("object : %s", name);
        else
            le.Status("object : no name");
    }
    if (Pressed(in, LE_DELETE) && ce.selFirst) {
        ce.OpenDeleteConfirm((s32)(le.mouseX * EDUI_SCREEN_WIDTH), (s32)(le.mouseY * EDUI_SCREEN_HEIGHT));
        used = 1;
    }
    return used;
}
