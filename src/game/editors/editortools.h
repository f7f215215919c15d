#pragma once
// The class editor's tools: the Cursor Tool (picking, selecting, cloning and
// deleting with the mouse and keys) and the Spline Tool (a named tool; the
// spline editing lives in the spline class). See editortools.cpp.
#include "game/editors/classedit.h"

constexpr u32 kCursorStatusName = 128;
constexpr f32 kCursorRadiusLeast = 1.0f;
constexpr f32 kCursorRadiusRange = 50.0f;

class CursorTool : public EditorTool {
public:
    const char* Name() const override { return "Cursor Tool"; }
    int Update(LevelEditorInput* input) override;

    f32 cursorRadius = kCursorRadiusLeast;
    s32 snapTerrain = 0;
    u32 rayColour = 0xffffffffu;
    u32 random = 0x2545f491u;
};

class SplineTool : public EditorTool {
public:
    const char* Name() const override { return "Spline Tool"; }
};

extern CursorTool g_cursorTool;
extern SplineTool g_splineTool;

// The Cursor Tool's items of the level editor's "Options" menu.
void CursorToolOptions(eduiMenu* menu);
