// The class editor's transform modes.
//
// Every handler first runs the shared update: "=" and "-" held grow and
// shrink the gizmo (by the frame time per second, three times as fast with
// Shift, never below 0.1); the cursor point is the point on the mouse ray
// at the selection centre's distance, and its motion since the last frame
// (none on the frame the left button goes down) is what a drag moves by;
// the cursor world point is where the mouse ray meets the level. A handler
// is active while a selected object has a field of its role: Move the
// position, Rotate the orientation, Scale the matrix.
//
// Move and Scale pick among seven handles: the three axis ends (within a
// quarter of the gizmo size of the mouse ray), the three plane points
// between them and the centre (within a tenth); a press takes the nearest
// for the drag, which lasts until the button is let go. An axis handle
// moves along its axis by the cursor motion's projection on it, a plane
// handle in its plane, the centre handle not at all. Scale turns the handles
// by the first selected object's matrix and scales along the dragged axis
// by (d + m) / d, d the handle's distance from the centre and m the motion
// along it (the centre handle scales evenly with the mouse). Rotate picks
// the ring the mouse ray meets nearest (within 0.05 on a sphere a little
// larger than the rings) and turns the selection's orientation about the
// ring's axis by the angle the cursor sweeps round it.
//
// Angles are VxAngle units (65536 a turn). Main thread only.
#include "game/editors/transformmodes.h"

#include <cmath>
#include <cstring>

#include "game/editors/editorgeom.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorworld.h"
#include "game/editors/leveleditor.h"
#include "vx2api/vxmath/vxmtx.h"

const u32 g_gizmoColours[8] = {0xffffffffu, 0xff0000ffu, 0xff00ff00u, 0xffff0000u,
                               0xff00ffffu, 0xffff00ffu, 0xffffff00u, 0xffffffffu};
f32 g_gizmoSize = kGizmoSizeDefault;

SelectHandler g_selectHandler;
MoveHandler g_moveHandler;
RotateHandler g_rotateHandler;
ScaleHandler g_scaleHandler;

namespace {

constexpr f32 kAxisReach = 0.25f;
constexpr f32 kPlaneReach = 0.1f;
constexpr f32 kRingSlack = 0.01f;
constexpr f32 kRingReach = 0.05f;
constexpr f32 kEvenScale = 0.005f;
constexpr s32 kRingSegments = 32;
constexpr f32 kTurn = 65536.0f;
constexpr f32 kPi = 3.14159265358979f;

const VuVec kAxes[3] = {VuVec(1.0f, 0.0f, 0.0f), VuVec(0.0f, 1.0f, 0.0f), VuVec(0.0f, 0.0f, 1.0f)};

// The handle's axes: 1 X, 2 Y, 3 Z, 4 X and Y, 5 X and Z, 6 Y and Z.
int HandleAxes(int handle, int* a, int* b) {
    static const int kTable[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {0, 1}, {0, 2}, {1, 2}, {-1, -1}};
    *a = kTable[handle][0];
    *b = kTable[handle][1];
    return (*a >= 0) + (*b >= 0);
}

VuVec Turned(const VuVec& v, const VuMtx* m) {
    if (!m) return v;
    VxVec out;
    VxVecMtxRotate(&out, &v, m);
    return VuVec(out.x, out.y, out.z);
}

f32 Project(const VuVec& v, const VuVec& axis) { return VxVecDot(&v, &axis); }

bool Held(const LevelEditorInput* in, int c) { return LevelEditorHeld(in, c) != 0.0f; }
bool Pressed(const LevelEditorInput* in, int c) { return LevelEditorPressed(in, c) != 0.0f; }

bool RoleMatrix(const ClassEditorClass* cls, void* object, u32 role, VuMtx* out) {
    return ClassEditorGetRole(cls, object, role, out, (s32)sizeof *out) == (s32)sizeof *out;
}

// The radius spheres of the selected objects.
void SelectionSpheres(ClassEditor* ce, u32 colour) {
    for (ClassEditorSelection* e = ce->selFirst; e; e = e->next) {
        VuVec p;
        if (ClassEditorGetPosition(e->cls, e->object, &p)) EditorDrawSphere(p, ClassEditorRadius(e->cls, e->object), colour);
    }
}

// Move and Scale: with more than two objects selected, their spheres in a
// draw of their own before the gizmo.
void ManySelectedSpheres(ClassEditor* ce) {
    if (ce->selCount <= 2) return;
    EditorDrawBegin(0);
    SelectionSpheres(ce, kClassEditorSelectedColour);
    EditorDrawEnd();
}

// Picks the Move/Scale handle under the mouse ray; its axes into h.
int PickHandle(EditorModeHandler* h, const LevelEditorInput* in, const VuVec& centre, const VuMtx* m) {
    int best = GIZMO_NONE;
    f32 bestDistance = 0.0f;
    for (int i = GIZMO_X; i <= GIZMO_CENTRE; ++i) {
        const VuVec p = GizmoPoint(centre, m, i == GIZMO_CENTRE ? 0 : i);
        const f32 d = EditorPointRayDistance(p, in->rayNear, in->rayDirection, nullptr);
        const f32 reach = g_gizmoSize * (i <= GIZMO_Z ? kAxisReach : kPlaneReach);
        if (d < reach && (best == GIZMO_NONE || d < bestDistance)) {
            best = i;
            bestDistance = d;
        }
    }
    int a, b;
    HandleAxes(best, &a, &b);
    h->axes[0] = a >= 0 ? Turned(kAxes[a], m) : VuVec(0.0f, 0.0f, 0.0f);
    h->axes[1] = b >= 0 ? Turned(kAxes[b], m) : VuVec(0.0f, 0.0f, 0.0f);
    if (m) {
        h->axes[0].Normalise();
        h->axes[1].Normalise();
    }
    return best;
}

// The handle pick and drag of Move and Scale; true while a handle is hit or
// dragged.
bool HandleDrag(EditorModeHandler* h, bool* dragging, const LevelEditorInput* in, const VuVec& centre,
                const VuMtx* m) {
    if (!*dragging) {
        h->handle = PickHandle(h, in, centre, m);
        if (h->handle != GIZMO_NONE && Pressed(in, LE_LEFT)) *dragging = true;
    }
    if (*dragging && !Held(in, LE_LEFT)) {
        *dragging = false;
        h->handle = GIZMO_NONE;
    }
    if (h->handle != GIZMO_NONE) TheLevelEditor().pointerColour = g_gizmoColours[h->handle];
    return h->handle != GIZMO_NONE || *dragging;
}

void DrawMoveGizmo(const EditorModeHandler* h, const VuVec& centre, const VuMtx* m) {
    const f32 size = g_gizmoSize;
    const bool on = h->active != 0;
    EditorDrawBegin(1);
    for (int i = GIZMO_X; i <= GIZMO_Z; ++i)
        EditorDrawSphere(GizmoPoint(centre, m, i), size * kAxisReach, on ? g_gizmoColours[i] : kGizmoInactive);
    for (int i = GIZMO_XY; i <= GIZMO_CENTRE; ++i) {
        VuMtx at = VxMtxIdentity;
        if (m) {
            for (int r = 0; r < 3; ++r) {
                VuVec axis(m->m[r * 4], m->m[r * 4 + 1], m->m[r * 4 + 2]);
                axis.Normalise();
                at.m[r * 4] = axis.x, at.m[r * 4 + 1] = axis.y, at.m[r * 4 + 2] = axis.z;
            }
        }
        const VuVec p = GizmoPoint(centre, m, i == GIZMO_CENTRE ? 0 : i);
        at.m[12] = p.x, at.m[13] = p.y, at.m[14] = p.z;
        EditorDrawBox(at, size * kPlaneReach, on ? g_gizmoColours[i] : kGizmoInactive);
    }
    EditorDrawEnd();
    EditorDrawBegin(0);
    for (int i = GIZMO_X; i <= GIZMO_Z; ++i) {
        const VuVec end = GizmoPoint(centre, m, i);
        VuVec along = end.Sub(centre);
        const f32 reach = along.Normalise();
        const f32 length = reach * size * kAxisReach;
        const f32 width = size * 0.05f;
        EditorDrawArrow(end.Sub(along.Scale(length * 0.5f)), end.Add(along.Scale(length * 0.5f)), 8,
                        on ? g_gizmoColours[i] : kGizmoInactive, width, width, 1.0f, 0.0f);
    }
    EditorDrawEnd();
}

// The angle of a point about an axis through the centre: about X measured
// from +Z towards +Y, about Y from +Z towards +X, about Z from +Y towards +X.
VxAngle AngleAbout(int axis, const VuVec& centre, const VuVec& p) {
    const VuVec v = p.Sub(centre);
    f32 a = 0.0f, b = 0.0f;
    if (axis == 0) a = v.z, b = v.y;
    else if (axis == 1) a = v.z, b = v.x;
    else a = v.y, b = v.x;
    return (VxAngle)(s32)std::lround(std::atan2(b, a) * kTurn / (2.0f * kPi));
}

// The distance from a point to the ring of radius r about an axis.
f32 RingDistance(int axis, const VuVec& centre, f32 r, const VuVec& p) {
    const VuVec v = p.Sub(centre);
    const f32 along = axis == 0 ? v.x : axis == 1 ? v.y : v.z;
    const f32 across = std::sqrt(std::fmax(0.0f, v.LengthSq() - along * along));
    return std::sqrt((across - r) * (across - r) + along * along);
}

// The sense each ring's angle runs in against the matrix turn about its
// axis: VxMtxRotateX turns +Y towards +Z and VxMtxRotateZ +X towards +Y,
// against the angles above, while VxMtxRotateY turns +Z towards +X, with
// them. The change (last angle less the new one) is turned by it times
// this, so the object follows the cursor round every ring.
const s32 kRingTurn[3] = {1, -1, 1};

void RotateAbout(VuMtx* m, int axis, VxAngle a) {
    const f32 t[3] = {m->m[12], m->m[13], m->m[14]};
    if (axis == 0) VxMtxRotateX(m, a);
    else if (axis == 1) VxMtxRotateY(m, a);
    else VxMtxRotateZ(m, a);
    m->m[12] = t[0], m->m[13] = t[1], m->m[14] = t[2];
}

}  // namespace

EditorModeHandler* EditorHandlerForMode(s32 number) {
    switch (number) {
        case CLASS_EDITOR_MOVE: return &g_moveHandler;
        case CLASS_EDITOR_ROTATE: return &g_rotateHandler;
        case CLASS_EDITOR_SCALE: return &g_scaleHandler;
        default: return &g_selectHandler;
    }
}

VuVec GizmoPoint(const VuVec& centre, const VuMtx* m, int i) {
    static const f32 kOffsets[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
    if (i < 0 || i > 6) i = 0;
    const VuVec offset(kOffsets[i][0] * g_gizmoSize, kOffsets[i][1] * g_gizmoSize, kOffsets[i][2] * g_gizmoSize);
    return centre.Add(Turned(offset, m));
}

void ModeSharedUpdate(EditorModeHandler* h, LevelEditorInput* in, ClassEditor* ce) {
    const f32 rate = in->frameTime * (Held(in, LE_SHIFT) ? 3.0f : 1.0f);
    if (Held(in, LE_EQUALS)) g_gizmoSize += rate;
    if (Held(in, LE_MINUS)) {
        g_gizmoSize -= rate;
        if (g_gizmoSize <= kGizmoSizeLeast) g_gizmoSize = kGizmoSizeLeast;
    }
    VuVec centre;
    f32 d = 0.0f;
    if (ce->SelectionCentre(&centre)) d = Dist(centre, in->rayNear);
    VuVec unit = in->rayDirection;
    unit.Normalise();
    const VuVec point = in->rayNear.Add(unit.Scale(d));
    h->cursorMotion = Pressed(in, LE_LEFT) ? VuVec(0.0f, 0.0f, 0.0f) : point.Sub(h->cursorPoint);
    h->cursorPoint = point;
    VuVec hit;
    h->cursorWorld = EditorCastRay(in->rayNear, in->rayDirection, &hit) ? hit : point;
    h->active = 0;
    for (ClassEditorSelection* e = ce->selFirst; e && !h->active; e = e->next)
        if (h->roleMask && ClassEditorFindRole(e->cls, e->object, h->roleMask, 1, nullptr)) h->active = 1;
}

// ---- Select -----------------------------------------------------------------

int SelectHandler::Update(LevelEditorInput* in, ClassEditor* ce) {
    ModeSharedUpdate(this, in, ce);
    return 0;
}

void SelectHandler::Draw(ClassEditor* ce) {
    EditorDrawBegin(0);
    SelectionSpheres(ce, kClassEditorSelectedColour);
    EditorDrawEnd();
}

// ---- Move ---------------------------------------------------------------------

int MoveHandler::Update(LevelEditorInput* in, ClassEditor* ce) {
    ModeSharedUpdate(this, in, ce);
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) {
        handle = GIZMO_NONE;
        dragging = false;
        return 0;
    }
    const bool taken = HandleDrag(this, &dragging, in, centre, nullptr);
    if (!dragging || !Held(in, LE_LEFT)) return taken;
    int a, b;
    const int n = HandleAxes(handle, &a, &b);
    if (n == 0) return taken;
    VuVec step = axes[0].Scale(Project(cursorMotion, axes[0]));
    if (n == 2) step.AddAssign(axes[1].Scale(Project(cursorMotion, axes[1])));
    for (ClassEditorSelection* e = ce->selFirst; e; e = e->next) {
        VuVec p;
        if (!ClassEditorGetPosition(e->cls, e->object, &p)) continue;
        p.AddAssign(step);
        ce->Snap(&p);
        ClassEditorSetPosition(e->cls, e->object, p);
    }
    return 1;
}

void MoveHandler::Draw(ClassEditor* ce) {
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) return;
    ManySelectedSpheres(ce);
    DrawMoveGizmo(this, centre, nullptr);
}

// ---- Rotate -------------------------------------------------------------------

int RotateHandler::Update(LevelEditorInput* in, ClassEditor* ce) {
    ModeSharedUpdate(this, in, ce);
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) {
        handle = GIZMO_NONE;
        dragging = false;
        return 0;
    }
    lastChange = 0;
    if (!dragging) {
        handle = GIZMO_NONE;
        VuVec far, near;
        if (EditorRaySphere(in->rayNear, in->rayDirection, centre, g_gizmoSize + kRingSlack, &far, &near)) {
            f32 best = kRingReach;
            for (int axis = 0; axis < 3; ++axis) {
                const f32 d = RingDistance(axis, centre, g_gizmoSize, near);
                if (d < best) {
                    best = d;
                    handle = GIZMO_X + axis;
                    currentAngle = AngleAbout(axis, centre, near);
                }
            }
        }
        if (handle != GIZMO_NONE && Pressed(in, LE_LEFT)) {
            dragging = true;
            startAngle = currentAngle;
        }
    } else if (!Held(in, LE_LEFT)) {
        dragging = false;
        handle = GIZMO_NONE;
    } else {
        const int axis = handle - GIZMO_X;
        VuVec hit;
        if (EditorSegmentPlane(in->rayNear, in->rayDirection, centre, kAxes[axis], &hit)) {
            const VxAngle angle = AngleAbout(axis, centre, hit);
            lastChange = (VxAngle)(s16)(currentAngle - angle);
            currentAngle = angle;
        }
        if (lastChange != 0)
            for (ClassEditorSelection* e = ce->selFirst; e; e = e->next) {
                ClassEditorRoleRef ref;
                if (!ClassEditorFindRole(e->cls, e->object, FIELD_ROLE_ORIENTATION, 1, &ref)) continue;
                VuMtx m = VxMtxIdentity;
                RoleMatrix(e->cls, e->object, FIELD_ROLE_ORIENTATION, &m);
                RotateAbout(&m, axis, kRingTurn[axis] * lastChange);
                ClassEditorSetRole(e->cls, e->object, FIELD_ROLE_ORIENTATION, &m, (s32)sizeof m);
            }
    }
    if (handle != GIZMO_NONE) TheLevelEditor().pointerColour = g_gizmoColours[handle];
    return handle != GIZMO_NONE || dragging;
}

void RotateHandler::Draw(ClassEditor* ce) {
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) return;
    EditorDrawBegin(0);
    if (ce->selCount > 2) SelectionSpheres(ce, kClassEditorSelectedColour);
    for (int axis = 0; axis < 3; ++axis)
        EditorDrawCircle(axis, centre, g_gizmoSize, active ? g_gizmoColours[GIZMO_X + axis] : kGizmoInactive,
                         kRingSegments);
    EditorDrawEnd();
    if (dragging && handle != GIZMO_NONE) {
        EditorDrawBegin(0);
        EditorDrawArc(centre, g_gizmoSize, handle - GIZMO_X, startAngle, currentAngle, kGizmoSweep, kRingSegments);
        EditorDrawEnd();
    }
}

// ---- Scale --------------------------------------------------------------------

namespace {

bool FirstMatrix(ClassEditor* ce, VuMtx* m) {
    for (ClassEditorSelection* e = ce->selFirst; e; e = e->next)
        if (RoleMatrix(e->cls, e->object, FIELD_ROLE_MATRIX, m)) return true;
    return false;
}

}  // namespace

int ScaleHandler::Update(LevelEditorInput* in, ClassEditor* ce) {
    ModeSharedUpdate(this, in, ce);
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) {
        handle = GIZMO_NONE;
        dragging = false;
        return 0;
    }
    VuMtx first;
    const bool turned = FirstMatrix(ce, &first);
    const VuMtx* m = turned ? &first : nullptr;
    const bool taken = HandleDrag(this, &dragging, in, centre, m);
    if (!dragging || !Held(in, LE_LEFT) || handle == GIZMO_NONE) return taken;
    int a, b;
    const int n = HandleAxes(handle, &a, &b);
    f32 factor[3] = {1.0f, 1.0f, 1.0f};
    if (handle == GIZMO_CENTRE) {
        const f32 s = (LevelEditorHeld(in, LE_MOUSE_Y) - LevelEditorHeld(in, LE_MOUSE_X) +
                       LevelEditorHeld(in, LE_MOUSE_WHEEL)) * kEvenScale;
        factor[0] = factor[1] = factor[2] = 1.0f + s;
    } else if (n == 1) {
        const f32 d = Dist(GizmoPoint(centre, m, handle), centre);
        const f32 along = Project(cursorMotion, axes[0]);
        if (d > 0.0f) factor[a] = (d + along) / d;  // 1 + ((d + m) / d - 1)
    } else {
        return taken;  // the plane handles do not scale
    }
    for (ClassEditorSelection* e = ce->selFirst; e; e = e->next) {
        VuMtx mm;
        if (!RoleMatrix(e->cls, e->object, FIELD_ROLE_MATRIX, &mm)) continue;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) mm.m[r * 4 + c] *= factor[r];
        ClassEditorSetRole(e->cls, e->object, FIELD_ROLE_MATRIX, &mm, (s32)sizeof mm);
    }
    return 1;
}

void ScaleHandler::Draw(ClassEditor* ce) {
    VuVec centre;
    if (!ce->SelectionCentre(&centre)) return;
    ManySelectedSpheres(ce);
    VuMtx first;
    DrawMoveGizmo(this, centre, FirstMatrix(ce, &first) ? &first : nullptr);
}
