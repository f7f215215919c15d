#pragma once
// What the editing pieces call of the editors' parts that come after them:
// the editor camera they fly, the debug drawing of their helpers (rays,
// spheres, gizmos) and the scene-object list a saved object handle is found
// in. Each is a table that those parts fill from the editors' install when
// they are built; until then an entry is null and the callers do without:
// the level editor looks through the game's own camera and keeps its pivot
// itself, helpers are not drawn and a saved object handle names nothing.
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxCamera;
struct VxHSpecial;

struct EditorCameraOps {
    void (*update)(VxPad* pad, f32 frameTime);       // steer it for a frame
    void (*get)(VxVec* pivot, VxAngle* pitch, VxAngle* yaw);  // null outputs skipped
    void (*setPivot)(const VxVec* pivot);
    f32 (*getDistance)();                            // negative: behind the pivot
    void (*setDistance)(f32 distance);
    void (*apply)();                                 // make it the current view
    VxCamera* (*camera)();                           // the camera it writes
};

// Batched world-space drawing: begin (mode 0 depth-tested, 1 over the
// scene), the shapes, end. Angles are VxAngle units; axis 0 X, 1 Y, 2 Z.
struct EditorDrawOps {
    void (*begin)(int mode);
    void (*end)();
    void (*line)(const VxVec* a, const VxVec* b, u32 colour);
    void (*cross)(const VxVec* centre, f32 size, u32 colour);
    void (*circle)(int axis, const VxVec* centre, f32 radius, u32 colour, s32 segments);
    void (*box)(const VuMtx* matrix, f32 halfSize, u32 colour);
    void (*sphere)(const VxVec* centre, f32 radius, f32 verticalScale, u32 colour);
    void (*arc)(const VxVec* centre, f32 radius, int axis, VxAngle from, VxAngle to, u32 colour, s32 segments);
    void (*arrow)(const VxVec* from, const VxVec* to, s32 segments, u32 colour, f32 minimumWidth, f32 maximumWidth,
                  f32 widthFactor, f32 widthAddend);
};

// The scene objects an object handle may name: the one called name in the
// editors' scene list (1), or none (0, the handle cleared).
struct EditorSceneOps {
    int (*find)(const char* name, VxHSpecial* out);
};

extern EditorCameraOps g_editorCamera;
extern EditorDrawOps g_editorDraw;
extern EditorSceneOps g_editorScenes;

// Fill a table (null clears it): get it, fill your entries, set it back.
void EditorSetCameraOps(const EditorCameraOps* ops);
void EditorSetDrawOps(const EditorDrawOps* ops);
void EditorSetSceneOps(const EditorSceneOps* ops);

// The drawing calls the editing pieces use, each nothing while its entry is
// null.
void EditorDrawBegin(int mode);
void EditorDrawEnd();
void EditorDrawLine(const VxVec& a, const VxVec& b, u32 colour);
void EditorDrawCross(const VxVec& centre, f32 size, u32 colour);
void EditorDrawCircle(int axis, const VxVec& centre, f32 radius, u32 colour, s32 segments);
void EditorDrawBox(const VuMtx& matrix, f32 halfSize, u32 colour);
void EditorDrawSphere(const VxVec& centre, f32 radius, u32 colour);
void EditorDrawArc(const VxVec& centre, f32 radius, int axis, VxAngle from, VxAngle to, u32 colour, s32 segments);
void EditorDrawArrow(const VxVec& from, const VxVec& to, s32 segments, u32 colour, f32 minimumWidth,
                     f32 maximumWidth, f32 widthFactor, f32 widthAddend);
