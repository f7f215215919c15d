#pragma once
// The class editor's transform modes: Select, Move, Rotate and Scale, each a
// small static handler; Move, Rotate and Scale show a gizmo at the centre of
// the selection whose handles the left mouse button drags (see
// transformmodes.cpp).
#include "game/editors/classedit.h"

constexpr f32 kGizmoSizeDefault = 2.0f;
constexpr f32 kGizmoSizeLeast = 0.1f;
constexpr u32 kGizmoInactive = 0xff808080u;
constexpr u32 kGizmoSweep = 0x80808080u;

enum GizmoHandle : s32 {
    GIZMO_NONE = 0, GIZMO_X = 1, GIZMO_Y = 2, GIZMO_Z = 3, GIZMO_XY = 4, GIZMO_XZ = 5, GIZMO_YZ = 6, GIZMO_CENTRE = 7,
};
extern const u32 g_gizmoColours[8];

// The gizmo's size, shared by every handler.
extern f32 g_gizmoSize;

class SelectHandler : public EditorModeHandler {
public:
    SelectHandler() { roleMask = 0; }
    int Update(LevelEditorInput* input, ClassEditor* editor) override;
    void Draw(ClassEditor* editor) override;
};

class MoveHandler : public EditorModeHandler {
public:
    MoveHandler() { roleMask = FIELD_ROLE_POSITION; }
    int Update(LevelEditorInput* input, ClassEditor* editor) override;
    void Draw(ClassEditor* editor) override;
    bool dragging = false;
};

class RotateHandler : public EditorModeHandler {
public:
    RotateHandler() { roleMask = FIELD_ROLE_ORIENTATION; }
    int Update(LevelEditorInput* input, ClassEditor* editor) override;
    void Draw(ClassEditor* editor) override;
    bool dragging = false;
};

class ScaleHandler : public EditorModeHandler {
public:
    ScaleHandler() { roleMask = FIELD_ROLE_MATRIX; }
    int Update(LevelEditorInput* input, ClassEditor* editor) override;
    void Draw(ClassEditor* editor) override;
    bool dragging = false;
};

extern SelectHandler g_selectHandler;
extern MoveHandler g_moveHandler;
extern RotateHandler g_rotateHandler;
extern ScaleHandler g_scaleHandler;

// The handler of a mode number (0 to 2 Select, 3 Move, 4 Rotate, 5 Scale).
EditorModeHandler* EditorHandlerForMode(s32 number);
// The gizmo's point i (0 centre, 1 to 3 the axis ends, 4 to 6 the middles of
// XY, XZ and YZ), with the matrix's axes turning the offsets when given.
VuVec GizmoPoint(const VuVec& centre, const VuMtx* matrix, int i);
// The shared update every handler runs first: the gizmo size keys, the
// cursor point and its motion, the cursor world point, the active flag.
void ModeSharedUpdate(EditorModeHandler* h, LevelEditorInput* input, ClassEditor* editor);
