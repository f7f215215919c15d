#pragma once
// Editor splines: editable paths of knots with two tangent handles each,
// evaluated and drawn as cubic Bezier segments, that generate evenly spaced
// points along themselves (dropped onto the ground when asked). The class
// editor edits them through two classes, the splines and the knots of every
// spline; both live in the editor pool and are saved in the editor list
// file, a spline with its knots. Main thread only.
#include "game/editors/classregistry.h"
#include "vx2api/vxmath/vxvec.h"

constexpr int EDITOR_SPLINE_NAME = 32;
constexpr int EDITOR_SPLINE_BLOCK_POINTS = 16;
constexpr int EDITOR_SPLINE_KNOTS_MAX = 4096;  // knots a saved spline may bring
constexpr f32 EDITOR_SPLINE_FLATNESS = 0.01f;
constexpr f32 EDITOR_SPLINE_MIN_STEP = 0.1f;
constexpr u32 EDITOR_SPLINE_SELECTED = 0x80008080u;
constexpr u32 EDITOR_SPLINE_UNSELECTED = 0x80808080u;

struct EditorSpline;

struct EditorKnot {
    EditorKnot* next;
    EditorKnot* previous;
    u32 words[2];
    VuVec position;
    VuVec in;   // the control point before the knot
    VuVec out;  // the control point after it
    EditorSpline* spline;
};

struct EditorSplineBlock {
    EditorSplineBlock* next;
    s32 count;
    VuVec points[EDITOR_SPLINE_BLOCK_POINTS];
};

struct EditorSpline {
    EditorSpline* next;
    EditorSpline* previous;
    char name[EDITOR_SPLINE_NAME];
    EditorKnot* firstKnot;
    EditorKnot* lastKnot;
    s32 knotCount;
    EditorSplineBlock* firstBlock;
    EditorSplineBlock* lastBlock;
    s32 pointCount;
    f32 step;          // below 0.1 the points are the knots
    f32 heightOffset;  // added to generated points
    s32 snap;          // generated points and handles dropped onto the ground
    s32 closed;        // the last knot joins the first
    u64 madeFrom;      // the knots and settings the points were made from
};

// The Bezier curve of four control points.
struct EditorBezier {
    VuVec p[4];
};
// Split at t (de Casteljau): the two halves.
void EditorBezierSplit(const EditorBezier& b, f32 t, EditorBezier* first, EditorBezier* second);
f32 EditorBezierLength(const EditorBezier& b, int depth = 0);
// The point at distance s along the curve.
VuVec EditorBezierPointAt(const EditorBezier& b, f32 s);
// The segment from knot a to knot b.
EditorBezier EditorKnotSegment(const EditorKnot& a, const EditorKnot& b);

class EditorSplineClass : public EditorObjectClass {
public:
    void Reset() override;
    s32 Count() override;
    void* Next(void* after) override;
    void* Create() override;
    void Delete(void* object) override;
    void EditFrame(void* object, LevelEditorInput* input) override;
    void DrawInstance(void* object, int selected) override;
    void Refresh() override;
    void SerialiseExtra(EditorStream* stream, void* object) override;
    void AddMenuItems(eduiMenu* menu) override;

    EditorSpline* first = nullptr;
    EditorSpline* last = nullptr;
    s32 count = 0;
    s32 regenerateOnEdit = 1;
};

class EditorKnotClass : public EditorObjectClass {
public:
    s32 Count() override;
    void* Next(void* after) override;
    void* Create() override;
    void Delete(void* object) override;
    void Copied(void* made, void* source) override;
    void EditFrame(void* object, LevelEditorInput* input) override;
    void DrawInstance(void* object, int selected) override;
    f32 RayDistance(const VuVec& origin, const VuVec& direction, void* object, s32* part) override;
};

EditorSplineClass& TheSplineClass();
EditorKnotClass& TheKnotClass();

// A spline's points made again from its knots.
void EditorSplineGenerate(EditorSpline* spline);
// What the points are made from: the knots' places and handles, the step,
// the height offset and the snap and closed flags (a change of any of them
// changes it).
u64 EditorSplineSource(const EditorSpline* spline);
void EditorSplineReleasePoints(EditorSpline* spline);
// The generated points in order (count at most max); the number copied.
int EditorSplinePoints(const EditorSpline* spline, VuVec* out, int max);
void EditorSplineReverse(EditorSpline* spline);
void EditorKnotSmooth(EditorKnot* knot);
// A knot appended to the spline (after `after`, at the end when null).
EditorKnot* EditorSplineAddKnot(EditorSpline* spline, const VuVec& position, EditorKnot* after = nullptr);

// The spline and knot classes' registration descriptions.
extern const ClassEditorClassDesc g_editorSplineClassDesc;
extern const ClassEditorClassDesc g_editorKnotClassDesc;
