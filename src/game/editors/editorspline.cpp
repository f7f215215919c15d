// Editor splines (see editorspline.h).
#include "game/editors/editorspline.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "game/editors/classedit.h"
#include "game/editors/editorgeom.h"
#include "game/editors/editorlist.h"
#include "game/editors/editorservices.h"
#include "game/editors/editorstream.h"
#include "game/editors/editorworld.h"
#include "game/editors/transformmodes.h"
#include "gameapi/edtools/edui.h"
#include "vx2api/vx3d/vxcamera.h"

namespace {

// Lets EditorBezierLength split at depths 0 and 1, so a curve is measured with at most four
// chords.
constexpr int kLengthDepth = 2;
// An upper bound for the search in EditorBezierPointAt, which ends sooner once the length is close
// enough.
constexpr int kSearchRounds = 256;
constexpr int kDrawLevels = 16;
// A ratio of squared lengths: a piece is split while its chord is longer than about 3% of its
// distance from the camera.
constexpr f32 kDrawFactor = 0.001f;
// Also a squared distance, the smallest one DrawCurve works with.
constexpr f32 kDrawNearest = 5.5f;
constexpr f32 kSnapDepth = 1000.0f;
// The ray starts this far above the point, so ground slightly higher than the point is still
// found. The rise is added to the ray's length as well, so it reaches 1000 below the point itself.
constexpr f32 kSnapRise = 10.0f;
constexpr f32 kTangent = 0.1f;

EditorSplineClass g_splines;
EditorKnotClass g_knots;

EditorPool* Pool() { return TheClassEditor().Pool(); }

// A linear blend, not just the middle: t of 0 gives a, 1 gives b.
VuVec Mid(const VuVec& a, const VuVec& b, f32 t) { return a.Add(b.Sub(a).Scale(t)); }

// Down onto the static world from a little above; a miss leaves the point.
void Snap(VuVec* p) {
    VuVec hit;
    const VuVec from = p->Add(VuVec(0.0f, kSnapRise, 0.0f));
    if (EditorCastRay(from, VuVec(0.0f, -(kSnapDepth + kSnapRise), 0.0f), &hit)) {
        p->x = hit.x;
        p->y = hit.y;
        p->z = hit.z;
    }
}

// Snapping comes before the height offset, so the offset is measured from the ground. When the
// last block is full a new one is chained on; if there is no memory for it, the point is dropped
// and pointCount stays as it was.
void AddPoint(EditorSpline* s, VuVec p) {
    if (s->snap) Snap(&p);
    p.y += s->heightOffset;
    EditorSplineBlock* b = s->lastBlock;
    if (!b || b->count >= EDITOR_SPLINE_BLOCK_POINTS) {
        EditorPool* pool = Pool();
        b = pool ? static_cast<EditorSplineBlock*>(EditorPoolAlloc(pool, sizeof(EditorSplineBlock), 1)) : nullptr;
        if (!b) return;
        // Nothing here sets the new block's count or next, so both must come from the pool as
        // zero.
        if (s->lastBlock) s->lastBlock->next = b;
        else s->firstBlock = b;
        s->lastBlock = b;
    }
    b->points[b->count++] = p;
    ++s->pointCount;
}

// A null after puts the knot at the front. To append, callers pass lastKnot, which is null for an
// empty spline and so gives the same result. The knot after must belong to s. The generated points
// are not touched.
void LinkKnot(EditorSpline* s, EditorKnot* k, EditorKnot* after) {
    k->spline = s;
    k->previous = after;
    k->next = after ? after->next : s->firstKnot;
    if (k->next) k->next->previous = k;
    else s->lastKnot = k;
    if (after) after->next = k;
    else s->firstKnot = k;
    ++s->knotCount;
}

// Takes the knot out of its list but frees nothing and leaves k->spline set, so the caller can
// link it again or free it.
void UnlinkKnot(EditorKnot* k) {
    EditorSpline* s = k->spline;
    if (k->previous) k->previous->next = k->next;
    else s->firstKnot = k->next;
    if (k->next) k->next->previous = k->previous;
    else s->lastKnot = k->previous;
    --s->knotCount;
    k->next = k->previous = nullptr;
}

// The knot belongs to no spline until LinkKnot is called; null means no pool or no memory.
EditorKnot* NewKnot() {
    EditorPool* pool = Pool();
    void* block = pool ? EditorPoolAlloc(pool, sizeof(EditorKnot), 1) : nullptr;
    return block ? new (block) EditorKnot{} : nullptr;
}

void UnlinkSpline(EditorSplineClass* c, EditorSpline* s) {
    if (s->previous) s->previous->next = s->next;
    else c->first = s->next;
    if (s->next) s->next->previous = s->previous;
    else c->last = s->previous;
    --c->count;
    s->next = s->previous = nullptr;
}

// Frees points and knots before the spline that leads to them. Each knot's next is read before its
// block goes back. Callers must drop the spline from the selection themselves, as
// EditorKnotClass::Delete does.
void DestroySpline(EditorSplineClass* c, EditorSpline* s) {
    EditorSplineReleasePoints(s);
    for (EditorKnot* k = s->firstKnot; k;) {
        EditorKnot* next = k->next;
        if (Pool()) EditorPoolFree(Pool(), k, sizeof(EditorKnot));
        k = next;
    }
    UnlinkSpline(c, s);
    if (Pool()) EditorPoolFree(Pool(), s, sizeof(EditorSpline));
}

// The spline joins the end of the class's list at once, still without knots.
EditorSpline* NewSpline(EditorSplineClass* c) {
    EditorPool* pool = Pool();
    void* block = pool ? EditorPoolAlloc(pool, sizeof(EditorSpline), 1) : nullptr;
    if (!block) return nullptr;
    EditorSpline* s = new (block) EditorSpline{};
    s->previous = c->last;
    if (c->last) c->last->next = s;
    else c->first = s;
    c->last = s;
    ++c->count;
    return s;
}

// Halves the curve until each piece looks short from the camera, then draws its chord. With the
// nearer end at a squared distance of 10000 the limit is 10, so chords longer than about 3.2 are
// split. The level limit ends the recursion in any case.
void DrawCurve(const EditorBezier& b, u32 colour, int level) {
    const f32 chord = DistSq(b.p[0], b.p[3]);
    f32 nearest = std::fmin(VxCameraDistanceSq(&b.p[0]), VxCameraDistanceSq(&b.p[3]));
    // Without this floor, a curve end at the camera would bring the limit close to zero and split
    // nearby pieces down to the last level.
    if (nearest < kDrawNearest) nearest = kDrawNearest;
    if (chord > kDrawFactor * nearest && level < kDrawLevels) {
        EditorBezier a, c;
        EditorBezierSplit(b, 0.5f, &a, &c);
        DrawCurve(a, colour, level + 1);
        DrawCurve(c, colour, level + 1);
        return;
    }
    EditorDrawLine(b.p[0], b.p[3], colour);
}

// A new knot at the point the class editor places new objects (the
// transform mode's cursor point), smoothed there between its neighbours.
void PlaceAtCursor(EditorKnot* k) {
    // The knot must already be linked, because smoothing reads its neighbours.
    if (!k) return;
    const EditorModeHandler* h = TheClassEditor().Handler();
    k->position = h ? h->cursorPoint : VuVec();
    k->in = k->out = k->position;
    EditorKnotSmooth(k);
    // The old points no longer fit the curve; with none left, Refresh or EditFrame makes new ones.
    if (k->spline) EditorSplineReleasePoints(k->spline);
}

// The menu's commands over the selection.
template <typename F>
void ForSelected(const ClassEditorClass* cls, F f) {
    // The next entry is read after f has run, so f must not remove entries from the selection.
    for (ClassEditorSelection* e = TheClassEditor().selFirst; e; e = e->next)
        if (e->cls == cls && e->object) f(e->object);
}

// Gathers the distinct splines of the selected knots, so that a spline with several of them is
// generated once, after all its handles are set. Splines beyond the 64 that fit are left to
// Refresh, which notices the changed handles.
void OnSmoothKnot(eduiMenu*, eduiItem*, u32) {
    EditorSpline* touched[64];
    int n = 0;
    ForSelected(g_knots.entry, [&](void* o) {
        EditorKnot* k = static_cast<EditorKnot*>(o);
        EditorKnotSmooth(k);
        bool seen = false;
        for (int i = 0; i < n; ++i) seen |= touched[i] == k->spline;
        if (!seen && n < 64) touched[n++] = k->spline;
    });
    if (g_splines.regenerateOnEdit)
        for (int i = 0; i < n; ++i) EditorSplineGenerate(touched[i]);
}

// Smooths every knot of a selected spline first and generates afterwards, so the points come from
// the finished handles.
void OnSmoothSpline(eduiMenu*, eduiItem*, u32) {
    ForSelected(g_splines.entry, [](void* o) {
        EditorSpline* s = static_cast<EditorSpline*>(o);
        for (EditorKnot* k = s->firstKnot; k; k = k->next) EditorKnotSmooth(k);
        if (g_splines.regenerateOnEdit) EditorSplineGenerate(s);
    });
}

void OnReverse(eduiMenu*, eduiItem*, u32) {
    ForSelected(g_splines.entry, [](void* o) { EditorSplineReverse(static_cast<EditorSpline*>(o)); });
}

void OnRegenerate(eduiMenu*, eduiItem*, u32) {
    ForSelected(g_splines.entry, [](void* o) { EditorSplineGenerate(static_cast<EditorSpline*>(o)); });
}

void OnAutoGen(eduiMenu*, eduiItem* item, u32) { g_splines.regenerateOnEdit = (item->flags & EDUI_ITEM_TICKED) != 0; }

const u32 kMenuColours[4] = {0x80000000u, 0x80FF0000u, 0x80808080u, 0x80404040u};

}  // namespace

// ---- curves ------------------------------------------------------------------

void EditorBezierSplit(const EditorBezier& b, f32 t, EditorBezier* first, EditorBezier* second) {
    // De Casteljau's construction: f is the point of the curve at t, and the two halves together
    // trace the same curve. In one dimension, 0, 1, 2, 3 at t = 0.5 give a = 0.5, m = 1.5, c =
    // 2.5, d = 1, e = 2 and f = 1.5.
    const VuVec a = Mid(b.p[0], b.p[1], t), m = Mid(b.p[1], b.p[2], t), c = Mid(b.p[2], b.p[3], t);
    const VuVec d = Mid(a, m, t), e = Mid(m, c, t);
    const VuVec f = Mid(d, e, t);
    // Either output may be null. When both are wanted, first must not be b itself, since the
    // second half still reads b's last point.
    if (first) *first = EditorBezier{{b.p[0], a, d, f}};
    if (second) *second = EditorBezier{{f, e, c, b.p[3]}};
}

// Takes the chord as the length when the curve's middle lies close to the chord's middle, and
// otherwise adds up the two halves. Being a sum of chords, the result does not exceed the true
// length.
f32 EditorBezierLength(const EditorBezier& b, int depth) {
    EditorBezier a, c;
    EditorBezierSplit(b, 0.5f, &a, &c);
    const VuVec chordMiddle = Mid(b.p[0], b.p[3], 0.5f);
    if (Dist(a.p[3], chordMiddle) >= EDITOR_SPLINE_FLATNESS && depth < kLengthDepth)
        return EditorBezierLength(a, depth + 1) + EditorBezierLength(c, depth + 1);
    return Dist(b.p[0], b.p[3]);
}

// Finds the point at distance s along the curve by bisecting t. On a straight, evenly spaced curve
// of length 8 with s = 2, t = 0.5 measures 4, which is too long, and t = 0.25 measures 2, which
// fits (given a tolerance below 2). An s beyond the end drives t towards 1, the curve's end.
VuVec EditorBezierPointAt(const EditorBezier& b, f32 s) {
    f32 t = 0.5f, step = 0.25f;
    EditorBezier part;
    for (int round = 0; round < kSearchRounds; ++round) {
        EditorBezierSplit(b, t, &part, nullptr);
        // Measured with the same estimate EditorSplineGenerate uses for the whole segment, so the
        // two lengths can be compared.
        const f32 length = EditorBezierLength(part);
        if (std::fabs(s - length) <= EDITOR_SPLINE_FLATNESS) break;
        t += length < s ? step : -step;
        step *= 0.5f;
    }
    return part.p[3];
}

// The curve leaves a by its out handle and arrives at b by its in handle, so the order of the
// arguments matters.
EditorBezier EditorKnotSegment(const EditorKnot& a, const EditorKnot& b) { return {{a.position, a.out, b.in, b.position}}; }

// ---- splines -------------------------------------------------------------------

void EditorSplineReleasePoints(EditorSpline* s) {
    // The knots stay. An empty firstBlock is what tells EditFrame and Refresh that the points have
    // to be made again.
    if (!s) return;
    for (EditorSplineBlock* b = s->firstBlock; b;) {
        EditorSplineBlock* next = b->next;
        if (Pool()) EditorPoolFree(Pool(), b, sizeof(EditorSplineBlock));
        b = next;
    }
    s->firstBlock = s->lastBlock = nullptr;
    s->pointCount = 0;
}

// A 64-bit FNV-1a hash of everything the points are computed from. Refresh compares it with
// madeFrom to see whether a spline has changed. The name is left out, so renaming a spline does
// not regenerate it.
u64 EditorSplineSource(const EditorSpline* s) {
    if (!s) return 0;
    u64 h = 14695981039346656037ull;
    auto mix = [&h](const void* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const u8*>(bytes)[i]) * 1099511628211ull;
    };
    // Takes in x, y and z only, so nothing else a VuVec may hold can make a spline look changed.
    auto vec = [&mix](const VuVec& v) { mix(&v.x, sizeof(f32) * 3); };
    // A new setting that influences the points must be mixed in here too, or Refresh will keep
    // points made with its old value.
    mix(&s->step, sizeof s->step);
    mix(&s->heightOffset, sizeof s->heightOffset);
    mix(&s->snap, sizeof s->snap);
    mix(&s->closed, sizeof s->closed);
    mix(&s->knotCount, sizeof s->knotCount);
    for (const EditorKnot* k = s->firstKnot; k; k = k->next) {
        vec(k->position);
        vec(k->in);
        vec(k->out);
    }
    return h;
}

void EditorSplineGenerate(EditorSpline* s) {
    if (!s) return;
    EditorSplineReleasePoints(s);
    // Taken before the early returns, so madeFrom matches the current settings whichever way the
    // function ends.
    s->madeFrom = EditorSplineSource(s);
    if (!s->firstKnot) return;
    // With no usable step the points are the knots themselves. A zero or negative step must not
    // reach the loop below, where distance would not advance; written as a negation, the test also
    // catches NaN.
    if (!(s->step >= EDITOR_SPLINE_MIN_STEP)) {
        for (EditorKnot* k = s->firstKnot; k; k = k->next) AddPoint(s, k->position);
        // The first position is repeated so that the points run back to the start.
        if (s->closed) AddPoint(s, s->firstKnot->position);
        return;
    }
    // How far into the next segment the next point lies. It carries over, so spacing runs evenly
    // across knots: with step 2 and two segments of length 5, the first gets points at 0, 2 and 4,
    // leaves 6 - 5 = 1, and the second gets them at 1 and 3.
    f32 distance = 0.0f;
    auto segment = [&](const EditorKnot& a, const EditorKnot& b) {
        const EditorBezier curve = EditorKnotSegment(a, b);
        const f32 length = EditorBezierLength(curve);
        while (distance < length) {
            AddPoint(s, EditorBezierPointAt(curve, distance));
            distance += s->step;
        }
        distance -= length;
    };
    for (EditorKnot* k = s->firstKnot; k && k->next; k = k->next) segment(*k, *k->next);
    // A single knot has no segment back to itself, so in this mode a spline of one knot yields no
    // points.
    if (s->closed && s->lastKnot != s->firstKnot) segment(*s->lastKnot, *s->firstKnot);
}

// Copies at most max points, in order across the blocks, and returns how many were copied; a null
// spline gives 0. pointCount tells how many there are.
int EditorSplinePoints(const EditorSpline* s, VuVec* out, int max) {
    int n = 0;
    for (const EditorSplineBlock* b = s ? s->firstBlock : nullptr; b; b = b->next)
        for (int i = 0; i < b->count && n < max; ++i) out[n++] = b->points[i];
    return n;
}

void EditorSplineReverse(EditorSpline* s) {
    if (!s) return;
    // Each knot moved to the end in turn, from the old last but one back.
    const int n = s->knotCount;
    // For A B C D: C goes to the end (A B D C), then B (A D C B), then A (D C B A). Stepping back
    // i + 1 places from the end passes over the knots already moved and lands on the next one.
    for (int i = 0; i < n - 1; ++i) {
        EditorKnot* k = s->lastKnot;
        for (int j = 0; j <= i; ++j) k = k->previous;
        UnlinkKnot(k);
        LinkKnot(s, k, s->lastKnot);
    }
    EditorSplineReleasePoints(s);
}

// Sets both handles on a line parallel to the one between the neighbours, a tenth of their
// distance to either side. With neighbours at 0 and 10 and the knot at 4, in becomes 3 and out 5.
// At an end of the list the knot's own position stands in for the missing neighbour; a lone knot
// gets both handles on itself.
void EditorKnotSmooth(EditorKnot* k) {
    if (!k) return;
    const VuVec before = k->previous ? k->previous->position : k->position;
    const VuVec after = k->next ? k->next->position : k->position;
    const VuVec tangent = after.Sub(before).Scale(kTangent);
    k->out = k->position.Add(tangent);
    k->in = k->position.Sub(tangent);
    // Each handle is dropped to the ground by itself, so on uneven ground the two need no longer
    // lie in line with the knot.
    if (k->spline && k->spline->snap) {
        Snap(&k->out);
        Snap(&k->in);
    }
}

// A null after appends the knot. Only the new knot is smoothed; its neighbours keep their handles.
// The old points stay until the changed hash makes Refresh replace them.
EditorKnot* EditorSplineAddKnot(EditorSpline* s, const VuVec& position, EditorKnot* after) {
    if (!s) return nullptr;
    EditorKnot* k = NewKnot();
    if (!k) return nullptr;
    k->position = k->in = k->out = position;
    LinkKnot(s, k, after ? after : s->lastKnot);
    EditorKnotSmooth(k);
    return k;
}

// ---- the spline class ----------------------------------------------------------

EditorSplineClass& TheSplineClass() { return g_splines; }
EditorKnotClass& TheKnotClass() { return g_knots; }

// Every spline, its knots and its points go back to the editor pool (while
// the pool is there: records of a pool since released are only forgotten).
void EditorSplineClass::Reset() {
    // DestroySpline moves first on, so the loop leaves an empty list. The assignments after it
    // matter when the pool is gone and the loop did not run.
    EditorPool* pool = Pool();
    if (pool && pool->area.cursor)
        while (first) DestroySpline(this, first);
    first = last = nullptr;
    count = 0;
}

s32 EditorSplineClass::Count() { return count; }

// The object passed in must still exist; fetch the next one before deleting it.
void* EditorSplineClass::Next(void* after) { return after ? static_cast<EditorSpline*>(after)->next : first; }

void* EditorSplineClass::Create() { return NewSpline(this); }

// A spline that still has knots is left alone. It goes when its last knot is deleted through the
// knot class.
void EditorSplineClass::Delete(void* object) {
    EditorSpline* s = static_cast<EditorSpline*>(object);
    if (s && !s->firstKnot) DestroySpline(this, s);
}

// Makes missing points again once LE_LEFT is no longer held, so a drag does not generate them on
// each frame. A null input counts as not held.
void EditorSplineClass::EditFrame(void* object, LevelEditorInput* input) {
    EditorSpline* s = static_cast<EditorSpline*>(object);
    if (s && !s->firstBlock && !(input && LevelEditorHeld(input, LE_LEFT) != 0.0f)) EditorSplineGenerate(s);
}

void EditorSplineClass::DrawInstance(void* object, int selected) {
    const EditorSpline* s = static_cast<const EditorSpline*>(object);
    if (!s || !s->firstKnot) return;
    const u32 colour = selected ? EDITOR_SPLINE_SELECTED : EDITOR_SPLINE_UNSELECTED;
    // Below the smallest step the points are the knots, so straight lines show the spline as it
    // was generated. Unselected splines are drawn with straight lines as well, which saves
    // splitting their curves.
    const bool curves = selected && s->step >= EDITOR_SPLINE_MIN_STEP;
    EditorDrawBegin(0);
    auto segment = [&](const EditorKnot& a, const EditorKnot& b) {
        if (curves) DrawCurve(EditorKnotSegment(a, b), colour, 0);
        else EditorDrawLine(a.position, b.position, colour);
    };
    for (const EditorKnot* k = s->firstKnot; k->next; k = k->next) segment(*k, *k->next);
    if (s->closed && s->lastKnot != s->firstKnot) segment(*s->lastKnot, *s->firstKnot);
    if (curves)
        for (const EditorSplineBlock* b = s->firstBlock; b; b = b->next)
            for (int i = 0; i < b->count; ++i) EditorDrawCross(b->points[i], 0.25f, 0xffffffffu);
    EditorDrawEnd();
}

// The class editor refreshes every frame: every spline's points are made
// again, but only where they would come out otherwise (released, or a knot
// moved, a handle or a setting changed since they were made); the others
// are already what a new generation would give.
void EditorSplineClass::Refresh() {
    for (EditorSpline* s = first; s; s = s->next)
        if (!s->firstBlock || s->madeFrom != EditorSplineSource(s)) EditorSplineGenerate(s);
}

// The knots travel inside their spline: a 4-byte count, then each knot in list order. Reading must
// follow the same layout.
void EditorSplineClass::SerialiseExtra(EditorStream* stream, void* object) {
    EditorSpline* s = static_cast<EditorSpline*>(object);
    if (!stream) return;
    if (!stream->Reading()) {
        if (!s) return;
        s32 n = s->knotCount;
        stream->Transfer(&n, 4, 1);
        for (EditorKnot* k = s->firstKnot; k && !stream->Failed(); k = k->next) EditorSerialiseObject(stream, g_knots.entry, k);
        return;
    }
    s32 n = 0;
    stream->Transfer(&n, 4, 1);
    // Checked before a knot is allocated, so a damaged count cannot use up the pool.
    if (n < 0 || n > EDITOR_SPLINE_KNOTS_MAX) {
        stream->Fail("a spline's knot count is out of range");
        return;
    }
    // With no object to fill, the knots are still read so that the stream ends up behind them,
    // ready for what follows.
    for (s32 i = 0; i < n && !stream->Failed() && !s; ++i) EditorSerialiseObject(stream, g_knots.entry, nullptr);
    for (s32 i = 0; i < n && !stream->Failed() && s; ++i) {
        EditorKnot* k = NewKnot();
        if (!k) {
            stream->Fail("no memory is left for a spline's knots");
            return;
        }
        EditorSerialiseObject(stream, g_knots.entry, k);
        // Linked even if reading the knot has just failed, so it is freed together with its
        // spline.
        LinkKnot(s, k, s->lastKnot);
    }
}

// The items can share id 0 because each command has its own handler and none of them looks at the
// id.
void EditorSplineClass::AddMenuItems(eduiMenu* menu) {
    if (!menu) return;
    auto add = [menu](eduiItem* item) {
        if (item) eduiMenuAppendItem(menu, item);
    };
    add(eduiItemCreateSeparator(0, kMenuColours));
    add(eduiItemCreate(0, kMenuColours, 0, 0, OnSmoothKnot, "Smooth Knot"));
    add(eduiItemCreate(0, kMenuColours, 0, 0, OnSmoothSpline, "Smooth Spline"));
    add(eduiItemCreate(0, kMenuColours, 0, 0, OnReverse, "Reverse Spline"));
    add(eduiItemCreate(0, kMenuColours, 0, 0, OnRegenerate, "Re-Gen Points"));
    add(eduiItemCreateToggle(0, kMenuColours, regenerateOnEdit, 0, OnAutoGen, "Auto-Gen Points"));
}

// ---- the knot class ------------------------------------------------------------

s32 EditorKnotClass::Count() {
    s32 n = 0;
    for (const EditorSpline* s = g_splines.first; s; s = s->next) n += s->knotCount;
    return n;
}

// Goes through the knots of one spline, then on to the next spline that has some. With two knots
// in A, none in B and one in C, the walk gives A's two and then C's.
void* EditorKnotClass::Next(void* after) {
    const EditorSpline* s = g_splines.first;
    if (after) {
        EditorKnot* k = static_cast<EditorKnot*>(after);
        if (k->next) return k->next;
        s = k->spline ? k->spline->next : nullptr;
    }
    for (; s; s = s->next)
        if (s->firstKnot) return s->firstKnot;
    return nullptr;
}

void* EditorKnotClass::Create() {
    EditorSpline* spline = nullptr;
    EditorKnot* after = nullptr;
    // The first selected spline and the first selected knot decide where the new knot goes.
    for (ClassEditorSelection* e = TheClassEditor().selFirst; e; e = e->next) {
        if (!spline && e->cls == g_splines.entry) spline = static_cast<EditorSpline*>(e->object);
        if (!after && e->cls == entry) after = static_cast<EditorKnot*>(e->object);
    }
    // If the two do not belong together the spline wins and the knot goes to its end; a selected
    // knot alone brings its own spline. With neither, a new spline is started.
    if (after && spline && after->spline != spline) after = nullptr;
    if (!spline && after) spline = after->spline;
    if (!spline) {
        spline = NewSpline(&g_splines);
        if (!spline) return nullptr;
        std::strcpy(spline->name, "NewSpline");
        TheClassEditor().UniqueName(spline->name, EDITOR_SPLINE_NAME);
    }
    EditorKnot* k = NewKnot();
    if (!k) return nullptr;
    // Linked before it is placed, because PlaceAtCursor smooths the knot between its neighbours.
    LinkKnot(spline, k, after ? after : spline->lastKnot);
    PlaceAtCursor(k);
    return k;
}

// A clone takes the source's fields, then is placed and smoothed where the
// new object goes, not left with the source's handles.
void EditorKnotClass::Copied(void* made, void*) { PlaceAtCursor(static_cast<EditorKnot*>(made)); }

void EditorKnotClass::Delete(void* object) {
    EditorKnot* k = static_cast<EditorKnot*>(object);
    if (!k || !k->spline) return;
    // Read before the knot is freed, as the spline is still needed below.
    EditorSpline* s = k->spline;
    UnlinkKnot(k);
    if (Pool()) EditorPoolFree(Pool(), k, sizeof(EditorKnot));
    EditorSplineReleasePoints(s);
    if (!s->firstKnot) {
        // The selection must let go of the spline before it is destroyed, or it would keep a
        // pointer to a freed block.
        TheClassEditor().SelectionChange({g_splines.entry, s, 0}, SELECT_REMOVE_OBJECT);
        DestroySpline(&g_splines, s);
    }
}

void EditorKnotClass::EditFrame(void* object, LevelEditorInput*) {
    EditorKnot* k = static_cast<EditorKnot*>(object);
    if (!k || !k->spline) return;
    ClassEditor& ed = TheClassEditor();
    // Selects the spline together with its knot, which makes its curve and points show. The check
    // matters because toggling a spline already selected would deselect it.
    if (!ed.IsSelected(k->spline, 0)) ed.SelectionChange({g_splines.entry, k->spline, 0}, SELECT_TOGGLE);
}

void EditorKnotClass::DrawInstance(void* object, int) {
    const EditorKnot* k = static_cast<const EditorKnot*>(object);
    if (!k) return;
    // The same quarter of the gizmo size as in RayDistance, so the circles show the area that can
    // be picked.
    const f32 r = g_gizmoSize * 0.25f;
    EditorDrawBegin(0);
    EditorDrawCircle(1, k->position, r, 0x80808080u, 8);
    EditorDrawCircle(1, k->in, r, 0x80800000u, 8);
    EditorDrawCircle(1, k->out, r, 0x80000080u, 8);
    EditorDrawLine(k->position, k->in, 0xffffffffu);
    EditorDrawLine(k->position, k->out, 0xffffffffu);
    EditorDrawEnd();
}

// Measures from the ray to the nearest of the three points, less the circle's radius and not below
// 0; part tells which: 0 position, 1 in, 2 out. With a gizmo size of 4 and distances 3, 2.5 and 6,
// part is 1 and the result 1.5. A null object gives a distance too large to win.
f32 EditorKnotClass::RayDistance(const VuVec& origin, const VuVec& direction, void* object, s32* part) {
    const EditorKnot* k = static_cast<const EditorKnot*>(object);
    if (part) *part = 0;
    if (!k) return 1e30f;
    const VuVec* points[3] = {&k->position, &k->in, &k->out};
    f32 best = 1e30f;
    for (int i = 0; i < 3; ++i) {
        const f32 d = EditorPointRayDistance(*points[i], origin, direction, nullptr);
        // The strict comparison gives a tie to the earlier point, so when both handles lie on the
        // knot the position is picked.
        if (d < best) {
            best = d;
            if (part) *part = i;
        }
    }
    const f32 d = best - g_gizmoSize * 0.25f;
    return d > 0.0f ? d : 0.0f;
}

// ---- registration ----------------------------------------------------------------

namespace {

// The knots are not among these fields; SerialiseExtra stores them. A change to any field here but
// the name alters the hash of EditorSplineSource.
const ClassEditorFieldDesc kSplineFields[] = {
    {"Name", EDITOR_TYPE_STRING, ClassEditorOffset(&EditorSpline::name), EDITOR_SPLINE_NAME, FIELD_ROLE_NAME, nullptr, nullptr},
    {"Point Step", EDITOR_TYPE_FLOAT, ClassEditorOffset(&EditorSpline::step), 0, 0, nullptr, nullptr},
    {"Height Offset", EDITOR_TYPE_FLOAT, ClassEditorOffset(&EditorSpline::heightOffset), 0, 0, nullptr, nullptr},
    {"Snap To Ground", EDITOR_TYPE_INT, ClassEditorOffset(&EditorSpline::snap), 0, 0, nullptr, nullptr},
    {"Closed", EDITOR_TYPE_INT, ClassEditorOffset(&EditorSpline::closed), 0, 0, nullptr, nullptr},
};

const ClassEditorFieldDesc kKnotFields[] = {
    {"Position", EDITOR_TYPE_VUVEC, ClassEditorOffset(&EditorKnot::position), 0, FIELD_ROLE_POSITION, nullptr, nullptr},
    {"In Handle", EDITOR_TYPE_VUVEC, ClassEditorOffset(&EditorKnot::in), 0, 0, nullptr, nullptr},
    {"Out Handle", EDITOR_TYPE_VUVEC, ClassEditorOffset(&EditorKnot::out), 0, 0, nullptr, nullptr},
};

}  // namespace

const ClassEditorClassDesc g_editorSplineClassDesc = {"EditorSpline", CLASS_DRAW_UNSELECTED, kSplineFields,
                                                      (s32)(sizeof kSplineFields / sizeof kSplineFields[0]), &g_splines};
// Knots are saved inside their splines, not in a list of their own.
const ClassEditorClassDesc g_editorKnotClassDesc = {"EditorKnot", CLASS_CARRIED, kKnotFields,
                                                    (s32)(sizeof kKnotFields / sizeof kKnotFields[0]), &g_knots};
