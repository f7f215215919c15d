#pragma once
// What the shell asks of the editors folder: the editor menus, the debug
// menu, editor registration and the console. Filled by EditorsInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The editor toolkit's menus and items.
struct eduiMenu;
struct eduiItem;
struct VxCamera;
struct VxPad;
struct VuMtx;

// The in-game editors and their menu toolkit.
struct ShellEditorHooks {
    // eduiMenuCreate
    eduiMenu* (*menuCreate)(f32 x, f32 y, f32 width, f32 height, void* owner, void (*close)(eduiMenu* menu),
                        const char* title);
    void (*menuDestroy)(eduiMenu* menu);  // eduiMenuDestroy
    // eduiItemCreate, eduiMenuAppendItem
    eduiItem* (*menuAppendItem)(eduiMenu* menu, int value, int checked, void (*select)(eduiItem* item, int value),
                            const char* text);
    void (*menuSetChecked)(eduiMenu* menu, int index, int checked);
    void (*menuProcess)(eduiMenu* menu);  // eduiMenuProcess
    void (*menuDraw)(eduiMenu* menu);  // eduiMenuDraw
    int (*debugMenuFrame)(f32 frameTime);  // 1 when the menu closed; eduiMenuFrame
    void (*debugMenuDrawAll)();  // eduiMenuDrawAll
    void (*debugMenuReset)();               // the menu's two state words
    void (*registerEditor)(const char* name, const char* tag, void (*open)(), int (*update)(),
                           void (*draw)(), void (*close)());
    void (*parFileLoad)(const char* name);  // ParFileLoad
    void (*console)(int shown, int enabled, u32 modeWord);
    void (*consoleLog)(int on);
    int (*consoleOpenChannel)(const char* name);  // ConsoleOpenChannel; -1 none free
    void (*consoleMessage)(int channel, u32 priority, const char* text);  // ConsoleMessage
    // The editor camera and the debug drawing that the game's own editors
    // (the VFX Editor) use: the camera the editors draw with, the orbit
    // camera's pivot and angles set, its pivot read, its pad control for a
    // frame, its matrix made the current view; world lines batched between
    // begin (mode 0 depth-tested) and end, a cross of three lines through a
    // point and a wire box of a half-size on a matrix. Null: the VFX Editor
    // keeps its pivot itself, looks through its own copy of the camera and
    // draws no helpers.
    void (*setCamera)(VxCamera* camera);                                  // eduiSetCamera
    void (*cameraSet)(const VxVec* pivot, VxAngle pitch, VxAngle yaw);   // eduiCameraSet
    void (*cameraGetPivot)(VxVec* pivot);                                 // eduiCameraGetPivot
    void (*cameraPadMove)(f32 frameTime, VxPad* pad);                     // eduiCameraPadMove
    void (*cameraApply)();                                                // eduiCameraApply
    void (*drawBegin)(int mode);                                          // EditorDrawBegin
    void (*drawEnd)();                                                    // EditorDrawEnd
    void (*drawCross)(const VxVec* centre, f32 halfLength, u32 colour);   // EditorDrawCross
    void (*drawBox)(const VuMtx* matrix, f32 halfSize, u32 colour);       // EditorDrawBox
};

extern ShellEditorHooks g_shellEditor;

// Fills the table (null clears it).
void ShellSetEditorHooks(const ShellEditorHooks* hooks);
