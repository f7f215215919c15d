// Editor splines: curve lengths and generated points, the knot class's
// create and delete, smoothing and reversing, and a spline saved in the
// editor list with its knots read back.
#include "game/editors/editorspline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/editors/editorlist.h"
#include "game/editors/editors_testkit.h"

namespace {

class SplineTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        edtest::EditorsReset();
        VxReportSetSink(edtest::KeepReport);
        ASSERT_EQ(EditorsRegisterClass(&g_editorSplineClassDesc), 1);
        ASSERT_EQ(EditorsRegisterClass(&g_editorKnotClassDesc), 1);
        TheLevelEditor().AddEditor(&TheClassEditor());
        ASSERT_EQ(TheLevelEditor().Init(), 1);
        splines = ClassEditorFindClass(TheClassEditor().Registry(), "EditorSpline");
        knots = ClassEditorFindClass(TheClassEditor().Registry(), "EditorKnot");
        ASSERT_NE(splines, nullptr);
        ASSERT_NE(knots, nullptr);
    }
    void TearDown() override {
        TheSplineClass().Reset();
        edtest::EditorsReset();
        VxReportSetSink(nullptr);
    }
    // A spline of straight segments (handles on the chords) through the points.
    EditorSpline* Straight(const std::vector<VuVec>& at, f32 step, int closed = 0) {
        EditorSpline* s = static_cast<EditorSpline*>(TheSplineClass().Create());
        s->step = step;
        s->closed = closed;
        for (const VuVec& p : at) EditorSplineAddKnot(s, p);
        for (EditorKnot* k = s->firstKnot; k; k = k->next) {
            const EditorKnot* n = k->next ? k->next : (closed ? s->firstKnot : nullptr);
            const EditorKnot* p = k->previous ? k->previous : (closed ? s->lastKnot : nullptr);
            k->out = n ? Third(k->position, n->position) : k->position;
            k->in = p ? Third(k->position, p->position) : k->position;
        }
        return s;
    }
    static VuVec Third(const VuVec& a, const VuVec& b) { return a.Add(b.Sub(a).Scale(1.0f / 3.0f)); }
    std::vector<VuVec> Points(const EditorSpline* s) {
        std::vector<VuVec> out(1024);
        out.resize((size_t)EditorSplinePoints(s, out.data(), 1024));
        return out;
    }
    ClassEditorClass* splines = nullptr;
    ClassEditorClass* knots = nullptr;
};

TEST_F(SplineTest, CurvesMeasureAndGeneratePointsAlongThemselves) {
    const EditorBezier line{{VuVec(0, 0, 0), VuVec(3, 0, 0), VuVec(7, 0, 0), VuVec(10, 0, 0)}};
    EXPECT_FLOAT_EQ(EditorBezierLength(line), 10.0f);
    const EditorBezier arc{{VuVec(0, 0, 0), VuVec(0, 0, 5), VuVec(5, 0, 10), VuVec(10, 0, 10)}};
    EXPECT_GT(EditorBezierLength(arc), Dist(arc.p[0], arc.p[3]));
    EXPECT_NEAR(EditorBezierPointAt(line, 4.0f).x, 4.0f, 0.02f);

    // Step 1 on a 10-unit line: points at 0 .. 9.
    EditorSpline* s = Straight({VuVec(0, 0, 0), VuVec(10, 0, 0)}, 1.0f);
    EditorSplineGenerate(s);
    std::vector<VuVec> p = Points(s);
    ASSERT_EQ(p.size(), 10u);
    for (size_t i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i].x, (f32)i, 0.02f);

    // Closed: the spacing runs on across the joint back to the first knot.
    EditorSpline* c = Straight({VuVec(0, 0, 0), VuVec(2.5f, 0, 0), VuVec(2.5f, 0, 2.5f)}, 1.0f, 1);
    c->heightOffset = 0.5f;
    EditorSplineGenerate(c);
    p = Points(c);
    const f32 perimeter = 5.0f + std::sqrt(12.5f);
    EXPECT_EQ((int)p.size(), (int)std::ceil(perimeter));
    EXPECT_NEAR(p[3].x, 2.5f, 0.03f);
    EXPECT_NEAR(p[3].z, 0.5f, 0.03f);  // 0.5 past the second knot, carried over
    EXPECT_FLOAT_EQ(p[0].y, 0.5f);

    // A step below 0.1: one point per knot, the first again when closed.
    c->step = 0.05f;
    EditorSplineGenerate(c);
    p = Points(c);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FLOAT_EQ(p[3].x, 0.0f);
    EXPECT_EQ(c->pointCount, 4);
    // Blocks of 16 chain on.
    s->step = 0.5f;
    EditorSplineGenerate(s);
    EXPECT_EQ(Points(s).size(), 20u);
    EXPECT_NE(s->firstBlock->next, nullptr);
}

TEST_F(SplineTest, KnotsMakeSplinesAndTheLastOneGoneTakesTheSpline) {
    ClassEditor& ce = TheClassEditor();
    EditorKnot* a = static_cast<EditorKnot*>(TheKnotClass().Create());
    ASSERT_NE(a, nullptr);
    EditorSpline* s = a->spline;
    EXPECT_STREQ(s->name, "NewSpline01");
    EXPECT_EQ(TheSplineClass().Count(), 1);
    a->position = VuVec(0, 0, 0);
    // With the knot selected, the next goes after it in its spline.
    ce.SelectionChange({knots, a, 0}, SELECT_REPLACE);
    TheKnotClass().EditFrame(a, nullptr);
    EXPECT_TRUE(ce.IsSelected(s, 0));
    EditorKnot* c = static_cast<EditorKnot*>(TheKnotClass().Create());
    c->position = VuVec(10, 0, 0);
    EditorKnot* b = static_cast<EditorKnot*>(TheKnotClass().Create());
    b->position = VuVec(4, 0, 2);
    ASSERT_EQ(s->knotCount, 3);
    EXPECT_EQ(s->firstKnot, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(TheKnotClass().Count(), 3);
    EXPECT_EQ(TheKnotClass().Next(a), b);
    EXPECT_EQ(TheKnotClass().Next(c), nullptr);

    // Smoothing: the neighbours set the tangent; an end knot stands in for its own.
    EditorKnotSmooth(b);
    EXPECT_FLOAT_EQ(b->out.x, 4.0f + 1.0f);
    EXPECT_FLOAT_EQ(b->in.z, 2.0f);
    EditorKnotSmooth(a);
    EXPECT_FLOAT_EQ(a->out.x, 0.4f);
    EXPECT_FLOAT_EQ(a->in.x, -0.4f);

    EditorSplineReverse(s);
    EXPECT_EQ(s->firstKnot, c);
    EXPECT_EQ(c->next, b);
    EXPECT_EQ(s->lastKnot, a);
    EXPECT_EQ(a->previous, b);

    // A spline with knots is not deleted through its class; knots are.
    TheSplineClass().Delete(s);
    EXPECT_EQ(TheSplineClass().Count(), 1);
    TheKnotClass().Delete(a);
    TheKnotClass().Delete(b);
    EXPECT_EQ(TheSplineClass().Count(), 1);
    TheKnotClass().Delete(c);
    EXPECT_EQ(TheSplineClass().Count(), 0);
    EXPECT_FALSE(ce.IsSelected(s, 0));
}

TEST_F(SplineTest, ASplineSavedInTheListComesBackWithItsKnots) {
    EditorSpline* s = Straight({VuVec(1, 2, 3), VuVec(4, 5, 6), VuVec(7, 8, 9)}, 0.5f, 1);
    std::strcpy(s->name, "Road");
    s->heightOffset = 0.25f;
    s->snap = 1;
    s->lastKnot->in = VuVec(-1, -2, -3);
    EditorSpline* t = Straight({VuVec(0, 0, 0)}, 0.0f);
    std::strcpy(t->name, "Lone");
    std::vector<u8> bytes(64 * 1024);
    LevelEditorEditor* editors[] = {&TheClassEditor()};
    const EditorListInfo info{1, 1.0f, 1};
    const u32 n = EditorListSaveBytes(bytes.data(), (u32)bytes.size(), &info, editors, 1);
    ASSERT_GT(n, 0u);
    TheClassEditor().NotifyReset();
    ASSERT_EQ(TheSplineClass().Count(), 0);
    std::vector<u8> scratch(256 * 1024), lasting(4096);
    EditorMemArea keep{lasting.data(), lasting.data() + lasting.size()};
    EditorListInfo got{0, 0.0f, 0};
    ASSERT_EQ(EditorListLoadBytes("splines.lst", bytes.data(), n, &got, editors, 1, scratch.data(),
                                  (u32)scratch.size(), &keep),
              1);
    ASSERT_EQ(TheSplineClass().Count(), 2);
    const EditorSpline* r = TheSplineClass().first;
    EXPECT_STREQ(r->name, "Road");
    EXPECT_FLOAT_EQ(r->step, 0.5f);
    EXPECT_FLOAT_EQ(r->heightOffset, 0.25f);
    EXPECT_EQ(r->snap, 1);
    EXPECT_EQ(r->closed, 1);
    ASSERT_EQ(r->knotCount, 3);
    EXPECT_FLOAT_EQ(r->firstKnot->next->position.y, 5.0f);
    EXPECT_FLOAT_EQ(r->lastKnot->in.z, -3.0f);
    EXPECT_EQ(r->lastKnot->spline, r);
    EXPECT_STREQ(r->next->name, "Lone");
    EXPECT_EQ(r->next->knotCount, 1);

    // A knot count out of range refuses the whole file before anything changes.
    const f32 fields[2] = {0.5f, 0.25f};
    const s32 words[3] = {1, 1, 3};
    u8 pattern[20];
    std::memcpy(pattern, fields, 8);
    std::memcpy(pattern + 8, words, 12);
    u8* at = std::search(bytes.data(), bytes.data() + n, pattern, pattern + sizeof pattern);
    ASSERT_NE(at, bytes.data() + n);
    const s32 tooMany = EDITOR_SPLINE_KNOTS_MAX + 1;
    std::memcpy(at + 16, &tooMany, 4);
    edtest::g_warnings.clear();
    EXPECT_EQ(EditorListLoadBytes("splines.lst", bytes.data(), n, &got, editors, 1, scratch.data(),
                                  (u32)scratch.size(), &keep),
              0);
    EXPECT_EQ(TheSplineClass().Count(), 2);
    EXPECT_EQ(TheSplineClass().first->knotCount, 3);
    ASSERT_EQ(edtest::g_warnings.size(), 1u);
    EXPECT_NE(edtest::g_warnings[0].find("splines.lst"), std::string::npos);
}

// The class editor's frame refreshes every spline: one whose knot moved or
// whose step, height offset or closed flag changed gets points that follow;
// one that did not change keeps its points.
TEST_F(SplineTest, PointsFollowTheirKnotsAndSettings) {
    EditorSpline* s = Straight({VuVec(0, 0, 0), VuVec(10, 0, 0)}, 1.0f);
    EditorSpline* other = Straight({VuVec(0, 0, 5), VuVec(4, 0, 5)}, 1.0f);
    LevelEditorInput input{};
    auto frame = [&] { TheClassEditor().Update(&input); };
    frame();
    ASSERT_EQ(Points(s).size(), 10u);
    const EditorSplineBlock* kept = other->firstBlock;
    ASSERT_NE(kept, nullptr);

    struct Case {
        const char* what;
        void (*edit)(EditorSpline*, ClassEditorClass*);
        size_t points;
        f32 lastX, lastY;
    } cases[] = {
        {"a knot moved (as the gizmo moves it)",
         [](EditorSpline* t, ClassEditorClass* k) { ClassEditorSetPosition(k, t->lastKnot, VuVec(20, 0, 0)); }, 20, 19,
         0},
        {"the step", [](EditorSpline* t, ClassEditorClass*) { t->step = 2.0f; }, 10, 18, 0},
        {"the height offset", [](EditorSpline* t, ClassEditorClass*) { t->heightOffset = 1.5f; }, 10, 18, 1.5f},
        {"closed", [](EditorSpline* t, ClassEditorClass*) { t->closed = 1; }, 20, 2, 1.5f},
    };
    for (const Case& c : cases) {
        c.edit(s, knots);
        frame();
        const std::vector<VuVec> p = Points(s);
        ASSERT_EQ(p.size(), c.points) << c.what;
        EXPECT_NEAR(p.back().x, c.lastX, 0.05f) << c.what;
        EXPECT_FLOAT_EQ(p.back().y, c.lastY) << c.what;
    }
    EXPECT_EQ(other->firstBlock, kept);  // untouched: not made again
}

// A knot made by the class editor ("New" with its spline selected, or a
// copy of a selected knot) goes to the cursor point and is smoothed there,
// between its neighbours, not where it was made or copied from.
TEST_F(SplineTest, ANewKnotIsSmoothedWhereItIsPlaced) {
    ClassEditor& ce = TheClassEditor();
    EditorSpline* s = Straight({VuVec(0, 0, 0), VuVec(10, 0, 0)}, 1.0f);
    g_selectHandler.cursorPoint = VuVec(20, 0, 0);
    ce.SelectionChange({splines, s, 0}, SELECT_REPLACE);
    ASSERT_EQ(ce.NewObject(knots), nullptr);
    EditorKnot* made = s->lastKnot;
    ASSERT_EQ(s->knotCount, 3);
    EXPECT_EQ(made->position.x, 20.0f);
    EXPECT_FLOAT_EQ(made->out.x, 21.0f);  // (20 - 10) x 0.1 either side
    EXPECT_FLOAT_EQ(made->in.x, 19.0f);

    // A copy of the middle knot, placed at (15, 0, 4) after it.
    g_selectHandler.cursorPoint = VuVec(15, 0, 4);
    EditorKnot* middle = made->previous;
    ce.SelectionChange({knots, middle, 0}, SELECT_REPLACE);
    ASSERT_EQ(ce.NewObject(knots), nullptr);
    EditorKnot* copy = middle->next;
    ASSERT_NE(copy, made);
    EXPECT_EQ(copy->next, made);
    EXPECT_EQ(copy->position.z, 4.0f);
    EXPECT_FLOAT_EQ(copy->out.x, 15.0f + 1.0f);  // (20 - 10) x 0.1
    EXPECT_FLOAT_EQ(copy->in.x, 15.0f - 1.0f);
    EXPECT_FLOAT_EQ(copy->out.z, 4.0f);
}

// Splines, knots and points come from the editor pool and go back to it
// with the level; the pool then starts again above the registry.
TEST_F(SplineTest, ANewLevelGivesEveryRecordBackToThePool) {
    EditorPool& pool = TheLevelEditor().pool;
    u8* const levelStart = pool.area.cursor;
    EXPECT_EQ(pool.levelStart, levelStart);
    EXPECT_EQ(pool.taken, 0u);
    for (int i = 0; i < 3; ++i) {
        EditorSpline* s = Straight({VuVec(0, 0, 0), VuVec(40, 0, 0), VuVec(40, 0, 40)}, 0.5f);
        EditorSplineGenerate(s);
    }
    ASSERT_GT(pool.taken, 0u);
    ASSERT_GT(pool.area.cursor, levelStart);
    TheLevelEditor().StartLevel();
    EXPECT_EQ(TheSplineClass().Count(), 0);
    EXPECT_EQ(pool.taken, 0u);
    EXPECT_EQ(pool.area.cursor, levelStart);
    // The registry below the mark is untouched: the classes still work.
    EditorSpline* again = Straight({VuVec(0, 0, 0), VuVec(3, 0, 0)}, 1.0f);
    EditorSplineGenerate(again);
    EXPECT_EQ(Points(again).size(), 3u);
    EXPECT_EQ(ClassEditorFindClass(TheClassEditor().Registry(), "EditorKnot"), knots);

    // A record still out (its owner holds it): the pool is kept as it is.
    void* held = EditorPoolAlloc(&pool, 64, 1);
    ASSERT_NE(held, nullptr);
    u8* const at = pool.area.cursor;
    edtest::g_warnings.clear();
    TheLevelEditor().StartLevel();
    EXPECT_EQ(pool.area.cursor, at);
    EXPECT_EQ(edtest::g_warnings.size(), 1u);
    EditorPoolFree(&pool, held, 64);
}

}  // namespace
