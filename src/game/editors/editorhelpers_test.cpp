/*
 * Checks the wire shapes by sending their lines to a recorder in place of the renderer and then
 * examining the recorded ends. The fixture builds the sine table, empties the shared list and
 * installs the recorder before each test, and puts the renderer back afterwards. The list keeps
 * growing as shapes draw, so a test clears it between shapes whose lines it must tell apart.
 */
#include "game/editors/editorhelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vx2api/vxmath/vxtrig.h"

namespace {

// Holds copies, because the sink is handed pointers to ends that may be the drawing function's own
// locals.
struct Seg {
    VxVec a, b;
};
std::vector<Seg> g_lines;

class EditorHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        VxSineTableInit();
        g_lines.clear();
        EditorHelpersSetSink([](const VxVec* a, const VxVec* b, u32, VxMaterial*) { g_lines.push_back({*a, *b}); });
    }
    void TearDown() override { EditorHelpersSetSink(nullptr); }
};

TEST_F(EditorHelpersTest, ShapesHaveTheirLineCounts) {
    const VxVec o{1, 2, 3};
    struct Case {
        const char* what;
        void (*draw)(const VxVec&);
        // The round shapes count in ellipses of 10 lines: the torus has 4 rings and 11 sections,
        // the sphere 7 circles.
        size_t lines;
    } cases[] = {
        {"box", [](const VxVec& c) { EditorDrawBox(c.x, c.y, c.z, 1, 2, 3, 0, 0, 0, 0, 0, 1, nullptr); }, 12},
        {"star", [](const VxVec& c) { EditorDrawStar(c.x, c.y, c.z, 0.5f, 1, nullptr); }, 4},
        {"cross", [](const VxVec& c) { EditorDrawCross(c.x, c.y, c.z, 0.0f, 1, nullptr); }, 3},
        {"circle", [](const VxVec& c) { EditorDrawCircle(&c, 1.0f, 1, nullptr, 0, 0); }, 10},
        {"torus", [](const VxVec& c) { EditorDrawTorus(&c, 2.0f, 0.5f, 0.25f, 1, nullptr); }, 150},
        {"sphere", [](const VxVec& c) { EditorDrawSphere(&c, 1.0f, 1, nullptr); }, 70},
    };
    for (const Case& c : cases) {
        g_lines.clear();
        c.draw(o);
        EXPECT_EQ(g_lines.size(), c.lines) << c.what;
    }
}

TEST_F(EditorHelpersTest, AnUnturnedBoxIsAxisAlignedAndAFlatEllipseFoldsBack) {
    EditorDrawBox(0, 0, 0, 1, 2, 3, 0, 0, 0, 0, 0, 1, nullptr);
    for (const Seg& s : g_lines) {
        int differ = (s.a.x != s.b.x) + (s.a.y != s.b.y) + (s.a.z != s.b.z);
        EXPECT_EQ(differ, 1);
        EXPECT_FLOAT_EQ(std::fabs(s.a.y), 2.0f);
    }
    g_lines.clear();
    const VxVec o{0, 0, 0};
    EditorDrawEllipse(&o, 0.0f, 1.0f, 1, nullptr, 0, 0);
    for (const Seg& s : g_lines) {
        EXPECT_EQ(s.a.x, 0.0f);
        EXPECT_EQ(s.b.x, 0.0f);
    }
    EXPECT_NEAR(g_lines.front().a.z, 1.0f, 1e-6f);
    // A square in a moved frame.
    g_lines.clear();
    VuMtx m = VxMtxIdentity;
    const VxVec at{5, 0, 0};
    VxMtxSetTranslation(&m, &at);
    eduiDrawSquareM(&m, 1.0f, 1);
    ASSERT_EQ(g_lines.size(), 4u);
    EXPECT_FLOAT_EQ(g_lines[0].a.x, 4.0f);
    EXPECT_FLOAT_EQ(g_lines[1].b.x, 6.0f);
}

}  // namespace
