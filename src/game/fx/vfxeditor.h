#pragma once
// The VFX Editor: an in-game editor of VFX sequences. Its pad editing,
// preview and timeline are in vfxeditor.cpp, its menus in vfxeditormenus.cpp
// (one concept in two files: the menus change the state the pad edits).
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduieditor.h"
#include "game/fx/vfxstate.h"
#include "vx2api/vx3d/vxcamera.h"

// Edit modes.
constexpr s16 VFX_EDIT_TIMELINE = 0;
constexpr s16 VFX_EDIT_POSITION = 1;
constexpr s16 VFX_EDIT_ROTATION = 2;
constexpr s16 VFX_EDIT_CAMERA = 3;

// Pad buttons as the editor names them.
constexpr u32 VFX_PAD_L2 = 0x0001, VFX_PAD_R2 = 0x0002, VFX_PAD_L1 = 0x0004, VFX_PAD_R1 = 0x0008;
constexpr u32 VFX_PAD_TRIANGLE = 0x0010, VFX_PAD_CIRCLE = 0x0020, VFX_PAD_KEY = 0x0040, VFX_PAD_SQUARE = 0x0080;
constexpr u32 VFX_PAD_SELECT = 0x0100, VFX_PAD_LEAVE = 0x0800;
constexpr u32 VFX_PAD_UP = 0x1000, VFX_PAD_RIGHT = 0x2000, VFX_PAD_DOWN = 0x4000, VFX_PAD_LEFT = 0x8000;

// The step matrices the pad turns and scales keys by, and the camera's
// level frame moves go along.
struct VfxEditorSteps {
    VuMtx rotX[2], rotY[2], rotZ[2];        // +2 and -2 degrees
    VuMtx rotX90[2], rotY90[2], rotZ90[2];  // +90 and -90 degrees
    VuMtx scaleUp, scaleDown;
    VuVec forward, up, right;
};

struct VfxEditorState {
    VfxSequence* sequence;  // the sequence open for editing, null none
    s16 selectedKey;
    s16 mode;
    s16 sameTime;           // which of the keys at one time is selected
    u8 particlesScaled;
    u8 levelHidden;
    u8 firstEntry;
    eduiMenu* keyMenu;      // "Edit key" while open
    eduiMenu* openMenu;     // processed and drawn while no sequence is open
    eduiMenu* mainMenu;
    f32 currentTime;
    f32 timeSpan;
    s16 previewSlot;
    VuMtx previewMatrix;
    VxCamera camera;
    VxVec pivot;            // the editor camera's, while the editors offer none
    VfxEditorSteps steps;
    u32 colourSeed;
    // The menus' clipboards and the factor of "Scale Effect".
    VfxKey keyClipboard;
    f32 clipFadeIn, clipFadeOut;
    VfxSpecialAnim animClipboard;
    f32 scaleFactor;
};

extern VfxEditorState g_vfxEditor;
// "VFX Editor", tag "VFX0".
extern const EditorDescriptor g_vfxEditorDescriptor;

void VfxEditorEnter();
void VfxEditorLeave();
int VfxEditorUpdate(f32 frameTime, VxPad* pad);  // 1 when no menu is open
void VfxEditorDraw();
void VfxEditorPreviewMatrix();
int VfxEditorActive();
void VfxEditorInput(VxPad* pad, f32 frameTime);
void VfxEditorHelp();
void VfxEditorTimeline();
// Keys of the open sequence by time: the nearest (the first on ties), the
// latest before a time and the earliest after it; -1 none.
s16 VfxKeyNearest(f32 time, f32* found);
s16 VfxKeyPrevious(f32 time);
s16 VfxKeyNext(f32 time);
// Back to the state of a run that never entered the editor (menus freed).
void VfxEditorReset();

// The menus (vfxeditormenus.cpp).
eduiMenu* VfxEditorMainMenu();
void VfxEditorKeyMenu();
// Closes a menu of the editor and the menus opened from it (forgetting the
// key menu among them); they are freed by VfxEditorFreeClosedMenus, after
// the frame's menu processing.
void VfxEditorCloseMenu(eduiMenu* menu);
void VfxEditorFreeClosedMenus();
