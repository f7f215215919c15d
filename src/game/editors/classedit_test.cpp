// Editing objects in the class editor by input frames: the Cursor Tool's
// picking, selecting and stepping through overlapping objects, cloning with
// unique names, deleting through the question, show/hide keys, snapping;
// the transform modes' gizmo (sizes, handles, drags, rings, scaling); and
// the property windows that follow the selection.
#include "game/editors/classedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "game/editors/editors_testkit.h"
#include "game/editors/editortools.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/rigosdk/geometries/boxgeom.h"

namespace {

using edtest::Marker;
using edtest::MarkerClass;

constexpr f32 kFrame = 0.125f;
constexpr f32 kEyeHeight = 20.0f;

// Counts of what the editors drew, by shape.
struct Drawn {
    int spheres = 0, boxes = 0, arrows = 0, circles = 0, arcs = 0;
} g_drawn;

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        edtest::EditorsReset();
        VxReportSetSink(edtest::KeepReport);
        g_drawn = Drawn{};
        EditorDrawOps draw{};
        draw.sphere = [](const VxVec*, f32, f32, u32) { ++g_drawn.spheres; };
        draw.box = [](const VuMtx*, f32, u32) { ++g_drawn.boxes; };
        draw.arrow = [](const VxVec*, const VxVec*, s32, u32, f32, f32, f32, f32) { ++g_drawn.arrows; };
        draw.circle = [](int, const VxVec*, f32, u32, s32) { ++g_drawn.circles; };
        draw.arc = [](const VxVec*, f32, int, VxAngle, VxAngle, u32, s32) { ++g_drawn.arcs; };
        EditorSetDrawOps(&draw);
        desc_ = edtest::MarkerDesc(&markers_);
        ASSERT_EQ(EditorsRegisterClass(&desc_), 1);
        le().AddEditor(&ce());
        ASSERT_EQ(le().Init(), 1);
        cls_ = ClassEditorFindClass(ce().Registry(), "Marker");
        ASSERT_NE(cls_, nullptr);
        input_ = LevelEditorInput{};
    }
    void TearDown() override {
        edtest::EditorsReset();
        if (ground_) ground_->~BoxGeom();
        VxReportSetSink(nullptr);
    }
    static LevelEditor& le() { return TheLevelEditor(); }
    static ClassEditor& ce() { return TheClassEditor(); }

    // One frame of the class editor: the channels held (and channels with
    // a value: mouse movements) and the mouse ray, straight down from above
    // unless given.
    void Frame(const std::vector<int>& held = {}, VuVec rayNear = VuVec(0.0f, kEyeHeight, 0.0f),
               VuVec rayDirection = VuVec(0.0f, -100.0f, 0.0f), const std::vector<std::pair<int, f32>>& values = {}) {
        input_.frameTime = kFrame;
        input_.rayNear = rayNear;
        input_.rayDirection = rayDirection;
        for (int c = 0; c < LE_CHANNELS; ++c) {
            f32 v = 0.0f;
            for (int h : held) v = h == c ? 1.0f : v;
            for (const auto& kv : values) v = kv.first == c ? kv.second : v;
            LevelEditorFeed(&input_, c, v);
        }
        le().statusCount = le().statusUsed = 0;
        ce().Update(&input_);
    }
    // A frame with the mouse over a point of the ground plane.
    void Over(f32 x, f32 z, const std::vector<int>& held = {}) { Frame(held, VuVec(x, kEyeHeight, z)); }
    // A left click there: the press frame and the release frame.
    void Click(f32 x, f32 z, const std::vector<int>& alsoHeld = {}) {
        std::vector<int> h = alsoHeld;
        h.push_back(LE_LEFT);
        Over(x, z, h);
        Over(x, z, alsoHeld);
    }
    void Select(std::initializer_list<Marker*> ms) {
        ce().SelectionChange(EditorObjectRef{nullptr, nullptr, 0}, SELECT_REPLACE);
        for (Marker* m : ms) ce().SelectionChange(EditorObjectRef{cls_, m, 0}, SELECT_TOGGLE);
    }
    std::vector<void*> Selected() const {
        std::vector<void*> out;
        for (ClassEditorSelection* e = TheClassEditor().selFirst; e; e = e->next) out.push_back(e->object);
        return out;
    }
    // A ground box whose top lies at height top over the square |x|, |z| < 50.
    void Ground(f32 top) {
        ground_ = new (groundStorage_) BoxGeom(50.0f, 1.0f, 50.0f);  // the kit's heap is not set up here
        VuMtx m = VxMtxIdentity;
        m.m[13] = top - 1.0f;
        ground_->SetTransform(m);
        EditorSetCollisionGeom(ground_);
    }

    MarkerClass markers_;
    ClassEditorClassDesc desc_;
    ClassEditorClass* cls_ = nullptr;
    LevelEditorInput input_;
    BoxGeom* ground_ = nullptr;
    alignas(BoxGeom) unsigned char groundStorage_[sizeof(BoxGeom)];
};

// ---- the Cursor Tool ------------------------------------------------------------

TEST_F(EditingTest, ClicksSelectStepThroughOverlapsToggleAndClear) {
    Marker* a = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Marker* b = markers_.Add("B", 0.2f, 1.0f, 0.0f);  // overlaps A seen from above
    Marker* c = markers_.Add("", 10.0f, 0.0f, 0.0f);

    // Nothing selected, a click on nothing: no change, no status line.
    Click(30.0f, 30.0f);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(le().statusCount, 0);

    // Overlapping objects: each click takes the next, wrapping round.
    Click(0.1f, 0.0f);
    EXPECT_EQ(Selected(), std::vector<void*>{a});
    Click(0.1f, 0.0f);
    EXPECT_EQ(Selected(), std::vector<void*>{b});
    Click(0.1f, 0.0f);
    EXPECT_EQ(Selected(), std::vector<void*>{a});
    ASSERT_EQ(le().statusCount, 1);
    EXPECT_STREQ(le().status[0], "object : A");

    // Shift toggles into and out of the selection; a nameless object.
    Click(10.0f, 0.0f, {LE_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<void*>{a, c}));
    EXPECT_STREQ(le().status[0], "object : no name");
    Click(10.0f, 0.0f, {LE_SHIFT});
    EXPECT_EQ(Selected(), std::vector<void*>{a});

    // A click on nothing clears.
    Click(30.0f, 30.0f);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(EditingTest, HiddenClassesCannotBePickedAndCtrlShowsOneAlone) {
    markers_.Add("A", 0.0f, 0.0f, 0.0f);
    const s32 index = cls_->index;
    ASSERT_LT(index, kClassEditorShowKeys);
    Over(0.0f, 0.0f);
    EXPECT_NE(ce().hover.object, nullptr);
    Over(0.0f, 0.0f, {LE_DIGIT_1 + index});
    EXPECT_FALSE(ce().ClassShown(cls_));
    Over(0.0f, 0.0f);
    EXPECT_EQ(ce().hover.object, nullptr);
    Click(0.0f, 0.0f);
    EXPECT_TRUE(Selected().empty());
    ce().showMask = 0;
    Over(0.0f, 0.0f, {LE_CTRL, LE_DIGIT_1 + index});
    EXPECT_EQ(ce().showMask, 1u << index);
}

// ---- creating, cloning, deleting --------------------------------------------------

TEST_F(EditingTest, UniqueNamesCountOnFromTheDigitsAtTheEnd) {
    markers_.Add("Box08", 0.0f, 0.0f, 0.0f);
    markers_.Add("Crate", 0.0f, 0.0f, 0.0f);
    markers_.Add("Crate01", 0.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        s32 room;
        const char* want;
    };
    const Case cases[] = {
        {"Lamp", 32, "Lamp01"},        {"Box07", 32, "Box09"},   // Box08 is taken
        {"Crate", 32, "Crate02"},      {"Tank9", 32, "Tank10"},  // the width grows when it must
        {"Lamppost", 8, "Lampp01"},    // the base is cut to fit the room
        {"", 32, "01"},
        // Past nine digits the leading ones belong to the base.
        {"Gate1234567890", 32, "Gate1234567891"},
        {"Gate001999999999", 32, "Gate0011000000000"},
    };
    for (const Case& c : cases) {
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.name);
        ce().UniqueName(name, c.room);
        EXPECT_STREQ(name, c.want) << c.name;
    }
}

TEST_F(EditingTest, InsertClonesTheFirstSelectedWithAFreshNameAtTheCursor) {
    Marker* lamp = markers_.Add("Lamp", 1.0f, 0.0f, 1.0f);
    lamp->radius = 3.0f;
    std::snprintf(lamp->label, sizeof lamp->label, "red");
    lamp->inner.weight = 7.0f;
    Select({lamp});
    Frame({LE_INSERT}, VuVec(30.0f, kEyeHeight, 30.0f));  // nothing under the mouse
    ASSERT_EQ(markers_.Count(), 2);
    Marker* copy = &markers_.markers[1];
    EXPECT_STREQ(copy->name, "Lamp01");
    EXPECT_EQ(copy->radius, 3.0f);
    EXPECT_STREQ(copy->label, "red");
    EXPECT_EQ(copy->inner.weight, 7.0f);
    EXPECT_EQ(Selected(), std::vector<void*>{copy});
    // At the cursor point: on the mouse ray at the selection's distance.
    EXPECT_EQ(copy->position.x, 30.0f);
    EXPECT_EQ(copy->position.z, 30.0f);

    // "New" of a class with nothing of it selected makes a fresh one.
    ce().SelectionClear();
    EXPECT_EQ(ce().NewObject(cls_), nullptr);
    ASSERT_EQ(markers_.Count(), 3);
    EXPECT_EQ(markers_.markers[2].radius, 0.5f);  // the class's own default
    // A class without a class object is refused.
    ClassEditorClass* inner = ClassEditorFindClass(ce().Registry(), "MarkerInner");
    ASSERT_NE(inner, nullptr);
    EXPECT_STREQ(ce().NewObject(inner), "Unknown class id");
}

TEST_F(EditingTest, DeleteAsksAndYesDestroysTheSelection) {
    Marker* a = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Marker* b = markers_.Add("B", 5.0f, 0.0f, 0.0f);
    markers_.Add("C", 9.0f, 0.0f, 0.0f);
    Select({a, b});
    Over(30.0f, 30.0f, {LE_DELETE});
    ASSERT_NE(ce().confirm, nullptr);
    EXPECT_STREQ(ce().confirm->name, "Destroy Selected Objects");
    // While the question is open nothing else runs: no picking.
    Over(9.0f, 0.0f);
    EXPECT_EQ(le().picking, 0);
    EXPECT_EQ(ce().hover.object, nullptr);
    VxPad pad{};
    input_.pad = &pad;
    pad.pressed = pad.buttons = 0x40;  // "Yes" is the first line
    Over(30.0f, 30.0f);
    EXPECT_EQ(ce().confirm, nullptr);
    EXPECT_EQ(markers_.Count(), 1);
    EXPECT_EQ(markers_.deleted, 2);
    EXPECT_TRUE(Selected().empty());
}

// ---- snapping ---------------------------------------------------------------------

TEST_F(EditingTest, HeightSnapDropsOntoTheGroundAndStaysWithoutOne) {
    Ground(-2.0f);
    ce().snapMode = CLASS_EDITOR_SNAP_HEIGHT;
    Frame();  // the cast follows the mode
    VuVec p(0.0f, 5.0f, 0.0f);
    ce().Snap(&p);
    EXPECT_NEAR(p.y, -2.0f, 1e-4f);
    VuVec off(80.0f, 5.0f, 0.0f);  // past the ground's edge
    ce().Snap(&off);
    EXPECT_EQ(off.y, 5.0f);
    ce().snapMode = CLASS_EDITOR_SNAP_OFF;
    Frame();
    VuVec free(0.0f, 5.0f, 0.0f);
    ce().Snap(&free);
    EXPECT_EQ(free.y, 5.0f);
}

// ---- the transform modes ----------------------------------------------------------

// The mouse ray from the side (looking along +Z from z = -20) through a
// point of the plane z = 0.
VuVec Side(f32 x, f32 y) { return VuVec(x, y, -20.0f); }
const VuVec kAlongZ(0.0f, 0.0f, 100.0f);
// A slanting ray through a point, which passes no axis end of a gizmo
// centred there.
const VuVec kSlant(-50.0f, -60.0f, 70.0f);
VuVec SlantFrom(const VuVec& p) { return p.Sub(kSlant.Scale(0.2f)); }

TEST_F(EditingTest, TheGizmoShrinksToATenthAndShowsOnlyWithASelection) {
    ce().SetMode(CLASS_EDITOR_MOVE);
    for (int f = 0; f < 40; ++f) Frame({LE_MINUS, LE_SHIFT});
    EXPECT_EQ(g_gizmoSize, kGizmoSizeLeast);
    Frame({LE_EQUALS});
    EXPECT_FLOAT_EQ(g_gizmoSize, kGizmoSizeLeast + kFrame);
    g_gizmoSize = kGizmoSizeDefault;

    // Nothing selected: no handle, no gizmo.
    Frame({}, Side(0.0f, g_gizmoSize), kAlongZ);
    EXPECT_EQ(g_moveHandler.handle, GIZMO_NONE);
    ce().Draw();
    EXPECT_EQ(g_drawn.boxes + g_drawn.arrows, 0);
    Marker* m = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Select({m});
    Frame({}, Side(0.0f, g_gizmoSize), kAlongZ);
    EXPECT_EQ(g_moveHandler.handle, GIZMO_Y);
    ce().Draw();
    EXPECT_EQ(g_drawn.boxes, 4);   // three plane points and the centre
    EXPECT_EQ(g_drawn.arrows, 3);
}

TEST_F(EditingTest, MoveDragsFollowTheHandlesAxesAndEndOnRelease) {
    Marker* m = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Select({m});
    ce().SetMode(CLASS_EDITOR_MOVE);
    const f32 s = g_gizmoSize;

    // The Y handle: only the height changes, however the mouse moves.
    Frame({}, Side(0.0f, s), kAlongZ);
    Frame({LE_LEFT}, Side(0.0f, s), kAlongZ);
    Frame({LE_LEFT}, Side(1.0f, s + 2.0f), kAlongZ);
    EXPECT_FLOAT_EQ(m->position.y, 2.0f);
    EXPECT_EQ(m->position.x, 0.0f);
    EXPECT_EQ(m->position.z, 0.0f);
    // Released: the drag is over; moving the mouse moves nothing.
    Frame({}, Side(1.0f, s + 2.0f), kAlongZ);
    EXPECT_EQ(g_moveHandler.dragging, false);
    Frame({}, Side(3.0f, s + 5.0f), kAlongZ);
    EXPECT_FLOAT_EQ(m->position.y, 2.0f);

    // A new press re-picks: the XY plane handle moves in both.
    const VuVec xy = GizmoPoint(VuVec(m->position.x, m->position.y, m->position.z), nullptr, 4);
    Frame({}, Side(xy.x, xy.y), kAlongZ);
    EXPECT_EQ(g_moveHandler.handle, GIZMO_XY);
    Frame({LE_LEFT}, Side(xy.x, xy.y), kAlongZ);
    Frame({LE_LEFT}, Side(xy.x + 1.0f, xy.y - 0.5f), kAlongZ);
    EXPECT_FLOAT_EQ(m->position.x, 1.0f);
    EXPECT_FLOAT_EQ(m->position.y, 1.5f);
    Frame({}, Side(0.0f, 0.0f), kAlongZ);

    // The centre handle moves nothing.
    const VuVec at(m->position.x, m->position.y, m->position.z);
    Frame({}, SlantFrom(at), kSlant);
    EXPECT_EQ(g_moveHandler.handle, GIZMO_CENTRE);
    Frame({LE_LEFT}, SlantFrom(at), kSlant);
    Frame({LE_LEFT}, SlantFrom(at.Add(VuVec(2.0f, 2.0f, 0.0f))), kSlant);
    EXPECT_EQ(m->position.x, at.x);
    EXPECT_EQ(m->position.y, at.y);
}

TEST_F(EditingTest, MovingWithHeightSnapLandsOnTheGroundEveryStep) {
    Ground(1.0f);
    ce().snapMode = CLASS_EDITOR_SNAP_HEIGHT;
    Marker* m = markers_.Add("A", 0.0f, 1.0f, 0.0f);
    Select({m});
    ce().SetMode(CLASS_EDITOR_MOVE);
    const VuVec xEnd = GizmoPoint(VuVec(0.0f, 1.0f, 0.0f), nullptr, 1);
    Frame({}, Side(xEnd.x, xEnd.y), kAlongZ);
    ASSERT_EQ(g_moveHandler.handle, GIZMO_X);
    Frame({LE_LEFT}, Side(xEnd.x, xEnd.y), kAlongZ);
    for (int step = 1; step <= 3; ++step) {
        Frame({LE_LEFT}, Side(xEnd.x + step, xEnd.y + 0.5f * step), kAlongZ);
        EXPECT_FLOAT_EQ(m->position.x, (f32)step);
        EXPECT_NEAR(m->position.y, 1.0f, 1e-4f);
    }
}

// Each ring, dragged from a point u of it towards w (both in the ring's
// plane, n its axis): the object turns with the drag, so its u axis swings
// towards w, about n alone.
TEST_F(EditingTest, EveryRingTurnsTheObjectTheWayItIsDragged) {
    const VuVec X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    struct Case {
        int ring;
        VuVec n, u, w;
    } cases[] = {
        {GIZMO_X, X, Y, Z}, {GIZMO_X, X, Z, Y}, {GIZMO_Y, Y, X, Z},
        {GIZMO_Y, Y, Z, X}, {GIZMO_Z, Z, X, Y}, {GIZMO_Z, Z, Y, X},
    };
    Marker* m = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Select({m});
    ce().SetMode(CLASS_EDITOR_ROTATE);
    for (const Case& c : cases) {
        m->matrix = VxMtxIdentity;
        m->matrix.m[12] = 4.0f;  // the translation row stays
        // A ray down onto the ring's plane from h above it, through u + w
        // (20 h - 20): at h = 0.2 it meets the plane at u, near the ring
        // on the sphere round the gizmo; at 0.3 at u + 10 w.
        auto ray = [&](f32 h) { return c.u.Add(c.n.Scale(h)).Sub(c.w.Scale(20.0f)); };
        const VuVec direction = c.w.Scale(100.0f).Sub(c.n);
        Frame({}, ray(0.2f), direction);
        ASSERT_EQ(g_rotateHandler.handle, c.ring);
        Frame({LE_LEFT}, ray(0.2f), direction);
        Frame({LE_LEFT}, ray(0.3f), direction);
        ASSERT_NE(g_rotateHandler.lastChange, 0);
        // Where the object's u axis went: its row for u.
        const f32* row = &m->matrix.m[4 * (c.u.x != 0.0f ? 0 : c.u.y != 0.0f ? 1 : 2)];
        const VuVec turned(row[0], row[1], row[2]);
        EXPECT_GT(VxVecDot(&turned, &c.w), 0.5f) << c.ring << " towards w";
        EXPECT_NEAR(VxVecDot(&turned, &c.n), 0.0f, 1e-4f) << c.ring;
        EXPECT_EQ(m->matrix.m[12], 4.0f);
        if (c.ring == GIZMO_Y && c.u.x != 0.0f) {
            ce().Draw();
            EXPECT_EQ(g_drawn.circles, 3);
            EXPECT_EQ(g_drawn.arcs, 1);  // the swept arc while dragging
        }
        Frame({}, ray(0.3f), direction);  // let go
    }
}

TEST_F(EditingTest, ScaleOutwardAlongAnAxisEnlargesAlongIt) {
    Marker* m = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Select({m});
    ce().SetMode(CLASS_EDITOR_SCALE);
    const f32 s = g_gizmoSize;
    Frame({}, Side(s, 0.0f), kAlongZ);
    ASSERT_EQ(g_scaleHandler.handle, GIZMO_X);
    Frame({LE_LEFT}, Side(s, 0.0f), kAlongZ);
    Frame({LE_LEFT}, Side(s + 1.0f, 0.0f), kAlongZ);
    EXPECT_FLOAT_EQ(m->matrix.m[0], (s + 1.0f) / s);
    EXPECT_FLOAT_EQ(m->matrix.m[5], 1.0f);
    EXPECT_FLOAT_EQ(m->matrix.m[10], 1.0f);
    Frame({}, Side(0.0f, 5.0f), kAlongZ);
    // The centre handle scales evenly with the mouse.
    const VuVec centre(0.0f, 0.0f, 0.0f);
    Frame({}, SlantFrom(centre), kSlant);
    ASSERT_EQ(g_scaleHandler.handle, GIZMO_CENTRE);
    Frame({LE_LEFT}, SlantFrom(centre), kSlant);
    const f32 before = m->matrix.m[5];
    Frame({LE_LEFT}, SlantFrom(centre), kSlant, {{LE_MOUSE_Y, 100.0f}});
    EXPECT_FLOAT_EQ(m->matrix.m[5], before * 1.5f);
}

// ---- property windows ---------------------------------------------------------------

TEST_F(EditingTest, PropertyWindowsFollowTheSelectionAndStepAside) {
    Marker* a = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Marker* b = markers_.Add("B", 5.0f, 0.0f, 0.0f);
    Marker* c = markers_.Add("C", 9.0f, 0.0f, 0.0f);
    Select({a, b, c});
    Over(30.0f, 30.0f);
    ASSERT_EQ(g_propertyTool.count, 1);
    EXPECT_EQ(g_propertyTool.first->refCount, 3);
    EXPECT_STREQ(g_propertyTool.first->menu->name, "Marker");
    Select({});
    Over(30.0f, 30.0f);
    EXPECT_EQ(g_propertyTool.count, 0);

    // A second class selected: a second window, placed right of the first.
    static MarkerClass others;
    others.Reset();
    Marker* o = others.Add("O", 0.0f, 0.0f, 0.0f);
    ClassEditorClassDesc od = edtest::MarkerDesc(&others, "Other");
    ASSERT_GE(ClassEditorRegisterClass(ce().Registry(), &od), 0);
    ClassEditorClass* oc = ClassEditorFindClass(ce().Registry(), "Other");
    Select({a});
    ce().SelectionChange(EditorObjectRef{oc, o, 0}, SELECT_TOGGLE);
    Over(30.0f, 30.0f);
    ASSERT_EQ(g_propertyTool.count, 2);
    ce().Draw();
    const eduiMenu* first = g_propertyTool.first->menu;
    const eduiMenu* second = g_propertyTool.first->next->menu;
    EXPECT_EQ(first->x, kPropertyWindowX);
    EXPECT_EQ(second->y, kPropertyWindowY);
    EXPECT_GE(second->x, first->x + first->width);
    EXPECT_EQ((second->x - kPropertyWindowX) % kPropertyWindowStep, 0);
    ce().SelectionClear();
    Over(30.0f, 30.0f);
    others.Reset();
}

// The item of that name in a window's menu.
eduiItem* WindowItem(const PropertyWindow* w, const char* name) {
    for (eduiItem* i = w && w->menu ? w->menu->first : nullptr; i; i = i->next)
        if (i->name && std::strcmp(i->name, name) == 0) return i;
    return nullptr;
}

TEST_F(EditingTest, AnEditInAPropertyWindowIsWrittenToEveryObjectItShows) {
    Marker* a = markers_.Add("A", 0.0f, 0.0f, 0.0f);
    Marker* b = markers_.Add("B", 5.0f, 0.0f, 0.0f);
    Select({a, b});
    Over(30.0f, 30.0f);
    ASSERT_EQ(g_propertyTool.count, 1);
    PropertyWindow* w = g_propertyTool.first;
    eduiItem* radius = WindowItem(w, "radius");
    ASSERT_NE(radius, nullptr);
    // The pad on the window's "radius" line: R1 steps it up by its step.
    w->menu->current = radius;
    VxPad pad{};
    input_.pad = &pad;
    pad.pressed = pad.buttons = EDUI_PAD_R1;
    Over(30.0f, 30.0f);
    pad.pressed = pad.buttons = 0;
    Over(30.0f, 30.0f);
    EXPECT_NEAR(a->radius, 0.6f, 1e-5f);
    EXPECT_NEAR(b->radius, 0.6f, 1e-5f);
    // And the window shows what the object holds when something else
    // changes it.
    a->radius = 2.0f;
    Over(30.0f, 30.0f);
    EXPECT_FLOAT_EQ(reinterpret_cast<eduiItemValue*>(radius)->value, 2.0f);
    input_.pad = nullptr;
}

// A field shown as a button that counts its presses.
int g_presses = 0;
class PressEditor : public EditorPropertyEditor {
public:
    void AddItems(PropertyBinding* b) override {
        static const u32 colours[4] = {0x80000000u, 0x80ff0000u, 0x80808080u, 0x80404040u};
        PropertyBindingAdd(b, eduiItemCreate(0, colours, 0, 0, [](eduiMenu*, eduiItem*, u32) { ++g_presses; }, "Press"));
    }
    void RefreshItems(PropertyBinding*) override {}
} g_pressEditor;

// A click on the window behind another is handled once (its button fires
// once) and brings that window to the front.
TEST_F(EditingTest, AClickOnABackWindowIsHandledOnceAndBringsItToTheFront) {
    static MarkerClass pressers;
    pressers.Reset();
    static const ClassEditorFieldDesc fields[] = {
        {"name", EDITOR_TYPE_STRING, ClassEditorOffset(&Marker::name), 32, FIELD_ROLE_NAME, nullptr, nullptr},
        {"position", EDITOR_TYPE_VUVEC, ClassEditorOffset(&Marker::position), 0, FIELD_ROLE_POSITION, nullptr, nullptr},
        {"kind", EDITOR_TYPE_ENUM, ClassEditorOffset(&Marker::kind), 0, 0, &g_pressEditor, nullptr},
    };
    const ClassEditorClassDesc pd{"Presser", 0, fields, 3, &pressers};
    ASSERT_GE(ClassEditorRegisterClass(ce().Registry(), &pd), 0);
    ClassEditorClass* pc = ClassEditorFindClass(ce().Registry(), "Presser");
    Marker* p = pressers.Add("P", 0.0f, 0.0f, 0.0f);
    Marker* m = markers_.Add("M", 5.0f, 0.0f, 0.0f);
    ce().SelectionChange(EditorObjectRef{pc, p, 0}, SELECT_REPLACE);
    ce().SelectionChange(EditorObjectRef{cls_, m, 0}, SELECT_TOGGLE);
    Over(30.0f, 30.0f);
    ASSERT_EQ(g_propertyTool.count, 2);
    PropertyWindow* back = g_propertyTool.first;
    ASSERT_EQ(back->ref.object, p);
    eduiItem* press = WindowItem(back, "Press");
    ASSERT_NE(press, nullptr);

    // The mouse on the back window's button (where its draw would put it).
    static u32 buttons = 0;
    const eduiPointerHost saved = *eduiPointerGetHost();
    const eduiPointerHost mouse = {
        [](f32* x, f32* y) { *x = 30.0f / 640.0f, *y = 20.0f / 224.0f; }, [](f32, f32) {}, [](int) {}, [] { return 0; },
        [] { return buttons; }, [] { return 0.0f; }, [] { return 0.0f; }, nullptr};
    eduiPointerSetHost(&mouse);
    eduiPointerSetMode(1);
    eduiPointerReset();
    eduiPointerAddRect(20.0f, 20.0f, 100.0f, 40.0f, back->menu, press, press->pointer, EDUI_POINTER_LEFT, 1);
    buttons = 1;
    eduiPointerUpdate(0, 0);
    g_presses = 0;
    Over(30.0f, 30.0f, {LE_LEFT});
    EXPECT_EQ(g_presses, 1);
    EXPECT_EQ(g_propertyTool.last, back);
    EXPECT_EQ(g_propertyTool.first->ref.object, m);
    EXPECT_EQ(g_propertyTool.first->next, back);
    EXPECT_EQ(ce().selCount, 2);  // the click went to the window, not the world
    buttons = 0;
    eduiPointerUpdate(0, 0);
    eduiPointerSetMode(0);
    eduiPointerSetHost(&saved);
    ce().SelectionClear();
    Over(30.0f, 30.0f);
    pressers.Reset();
}

}  // namespace
