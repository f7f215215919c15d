#pragma once
// The grass editor: adds, moves, reseeds and deletes grass clumps at the
// editor camera's pivot, edits the instances of individual clumps one by
// one, and tunes clumps through its Options menu; saves and loads the
// level's grass file. Main thread only.
#include "game/editors/grass.h"

struct eduiMenu;
struct VxPad;
struct PlacementPanel;

struct GrassEditorState {
    int selectedInstance;  // in individual editing, -1 for none
    int individual;        // the individual-editing flag
    f32 size;
    int count;
    s16 tiltA, tiltB;
    u8 mode;
    s32 object;            // the base object, -1 for none
    int copySource;        // -1 for none
    int superScale;        // 1 .. 100
    int dpadMode;          // 0 clump size, 1 clump tilt
};
GrassEditorState* GrassEditor();

// Every set's transforms recomputed and every active set built again.
void GrassEditorRebuild();
// Adds a clump at the cursor with the current settings (or the copy
// source's); -1 when no record, instance or individual slot is free or no
// base object is chosen.
int GrassEditorAddClump(const VxVec& at);
// Adds an instance to the selected individual clump at the cursor; 0 when
// it is full.
int GrassEditorAddInstance(const VxVec& at);

int GrassEditorUpdate(f32 frameTime, VxPad* pad);
void GrassEditorDraw();
eduiMenu* GrassEditorMenu();
void GrassEditorPanel(PlacementPanel* panel);

extern const struct EditorDescriptor g_grassEditorDescriptor;
