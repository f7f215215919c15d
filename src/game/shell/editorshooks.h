#pragma once
// What the shell asks of the editors folder: the debug pause's editors menu,
// the editor key, the editor modules' frame (the console), the editors'
// collision world, the console, and the editor camera and world drawing of
// the game's own editors. Filled by EditorsInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxCamera;
struct VxPad;
class StaticWorld;
struct VuMtx;

// The in-game editors and the console.
struct ShellEditorHooks {
    // One frame of the editors menu while the debug pause holds; 1 when the
    // editors are left (the shell then ends the debug pause). Null: the
    // debug pause, once on, holds until the next level.
    int (*debugMenuFrame)(f32 frameTime);  // eduiMenuFrame
    void (*debugMenuDrawAll)();            // eduiMenuDrawAll
    void (*debugMenuReset)();              // the editors menu's two state words
    // 1 on the frame the editor key is pressed: the shell starts the debug
    // pause. Null: nothing starts it.
    int (*editorKeyPressed)();
    // The active editor module's frame (the console, or the level editor
    // while it runs): update in the frame's process step, draw over the
    // picture. Null: no module runs.
    void (*modulesUpdate)(f32 frameTime, VxPad* pad);
    void (*modulesDraw)();
    // The static world the editors cast rays into (the scene manager hands
    // it over whenever it builds the level's world; null for none); the
    // word is kept and not used. Null: the editors place without a world.
    void (*setCollisionWorld)(StaticWorld* world, u32 word);  // EditorSetCollisionWorld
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
    // The level's grass: its data folder named at level entry (from the
    // loader's worker; null at exit). Then what the editors draw with the
    // world from the current camera: the grass and the objects made in the
    // level editor. Null: the level shows neither.
    void (*grassLevel)(const char* folder);  // GrassLevelRequest
    void (*worldDraw)();                     // EditorsWorldDraw
};

extern ShellEditorHooks g_shellEditor;

// Fills the table (null clears it).
void ShellSetEditorHooks(const ShellEditorHooks* hooks);
