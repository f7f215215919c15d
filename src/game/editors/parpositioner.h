#pragma once
// The particle positioner: the editor that places particle emitters in the
// running level. Each frame it runs its open menu chain, or flies the
// editor camera, selects the placement nearest the cursor and adds, moves,
// copies or deletes placements by pad; it draws a cursor gizmo, markers and
// an information box. Its menus and commands are parpositionermenus.cpp.
// Main thread only.
#include "gameapi/particle/parlist.h"

struct eduiMenu;
struct VxPad;
struct PlacementPanel;

constexpr u32 PAR_PAD_L3 = 0x0200, PAR_PAD_R3 = 0x0400;
constexpr int PAR_COPY_MAX = 8;

struct ParPositionerState {
    u8 listKind;           // PAR_LIST_GENERAL, _LEVEL or _CHAR
    s32 clipboardType;     // -1 none
    s32 cursorRotZ, cursorRotY;
    s32 emitRotZ, emitRotY, emitRotX;
    f32 startOffset;
    s32 reflect1, reflect2;
    int multipleCopy;
    f32 copyBox;           // half-size, 0.05 .. 2.0
    s32 copyList[PAR_COPY_MAX];
    int copyCount;
    VxVec copyOrigin;
    s32 pasteRotation;
    int enclosed;
    int dpadMode;          // 0 emit rotate, 1 grav rotate, 2 offset, 3 reflections
    int infoStyle;         // 0 normal, 1 co-ordinates
    int snap;
    int superScale;        // 1 .. 100
    int xzLock;
    f32 scaleFactor;       // 0.1 .. 10
    VxVec gameLocation;
    int firstEnter;
    eduiMenu* popup;       // the Options menu while the tree is open
};
ParPositionerState* ParPositioner();

s32 ParPlacementAdd(const VxVec* position, s32 type);
s32 ParPlacementCopy(const VxVec* position, s32 source);
void ParPlacementMove(s32 index, const VxVec* position);
void ParMultiCopyPaste();
void ParEditorInput(f32 frameTime, VxPad* pad);

void ParEditorInit();
void ParEditorShutdown();
void ParEditorEnter();
int ParEditorUpdate(f32 frameTime, VxPad* pad);
void ParEditorDraw();
void ParEditorPanel(PlacementPanel* panel);
// The placement the editor edits when its emitter runs, else null.
ParInstance* ParCurrentRunning();

// The menus (parpositionermenus.cpp): the Options menu built by init and
// destroyed by shutdown.
eduiMenu* ParMenusBuild();
void ParMenusDestroy();
eduiMenu* ParOptionsMenu();
// Deletes a type as the Data Menu, Quick Delete and the clipboard do.
void ParEditorDeleteType(s32 type);
s32 ParEditorAddType();    // "Add Effect": the new type, -1 when the table is full
s32 ParEditorCopyType();   // "Copy Effect"

extern const struct EditorDescriptor g_parPositionerDescriptor;
