// Menu drawing through the 2D layer: what a menu draws where, what it learns
// of its size and its visible items, and the hit rectangles of the pointer.
#include "gameapi/edtools/eduidraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

const u32 kColours[4] = {EDUI_BLACK, 0x80ff0000u, EDUI_GREY, EDUI_DARK_GREY};

class EduiDrawTest : public VxDrawTest {
protected:
    void SetUp() override {
        VxDrawTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        fonts_.cursor = fonts_.Base();
        VxFontInit(&fonts_.cursor, fonts_.End());
        ASSERT_NE(VxFontGetCurrent(), nullptr);
        VxFontSetScale(VxFontGetCurrent(), 0.9f, 0.9f);  // the toolkit's text scale
        eduiSetSuppressDrawing(0);
    }
    void TearDown() override {
        for (eduiMenu* m : menus_) eduiMenuClose(m);
        for (eduiMenu* m : menus_) eduiMenuDestroy(m);
        eduiPointerSetMode(0);
        VxFontShutdown();
        VxFontPrintReset();
        VxDrawTest::TearDown();
    }
    eduiMenu* Menu(int items, s32 heightLimit) {
        eduiMenu* m = eduiMenuCreate(100, 40, 200, heightLimit, 0, nullptr, "Title");
        for (int i = 0; i < items; ++i) eduiMenuAppendItem(m, eduiItemCreate(0, kColours, 0, 0, nullptr, "row"));
        menus_.push_back(m);
        return m;
    }
    // Whether a primitive has a vertex at (x, y) in menu units.
    bool DrawnAt(f32 x, f32 y) {
        for (const VxGeomPrim* p : Prims())
            for (const VxImmVertex& v : Vertices(p))
                if (std::abs(ScreenX(v) - x) < 0.6f && std::abs(ScreenY(v) * 2.0f - y) < 1.1f) return true;
        return false;
    }
    VxLowArena fonts_{1024 * 1024};
    std::vector<eduiMenu*> menus_;
};

// A long menu stops at its height limit with a chevron bar, remembers the
// last row it drew and pages down from there; the title bar sits on top.
TEST_F(EduiDrawTest, LongMenuStopsAtItsLimitAndKnowsItsPage) {
    const s32 r = eduiRowHeight();
    ASSERT_GT(r, 4);
    eduiMenu* m = Menu(40, 5 * r);
    eduiMenuDraw(m);
    int visible = 0;
    for (eduiItem* i = m->firstVisible; i; i = i->next) {
        ++visible;
        if (i == m->lastVisible) break;
    }
    const s32 t = (s32)((f32)eduiLineHeight() * 0.15625f), s = (s32)((f32)eduiLineHeight() * 0.125f);
    EXPECT_EQ(visible, (5 * r - t + r - 1) / r);
    EXPECT_EQ(m->drawnWidth, 200);
    EXPECT_EQ(m->drawnHeight, t + visible * r + s);
    EXPECT_EQ(m->first->y, 40 + t);
    EXPECT_EQ(m->first->next->y, 40 + t + r);
    // The rows are drawn where the items say, the last one above the limit.
    EXPECT_TRUE(DrawnAt(100.0f, (f32)(40 + t)));
    EXPECT_TRUE(DrawnAt(300.0f, (f32)(40 + t + r)));
    EXPECT_TRUE(DrawnAt(100.0f, (f32)(40 + t + visible * r)));
    // R2 with Down pages by what was drawn.
    VxPad pad;
    std::memset(&pad, 0, sizeof pad);
    pad.buttons = pad.pressed = EDUI_PAD_R2 | EDUI_PAD_DOWN;
    eduiMenuProcess(m, 0.125f, &pad);
    int index = 0;
    for (eduiItem* i = m->first; i != m->current; i = i->next) ++index;
    EXPECT_EQ(index, visible);
    // The next draw scrolls one row a frame until the current row shows.
    eduiMenuDraw(m);
    EXPECT_EQ(m->firstVisible, m->first->next);
}

TEST_F(EduiDrawTest, LayoutMeasuresAndClampKeepsMenusOnScreen) {
    eduiMenu* m = Menu(0, 300);
    eduiMenuAppendItem(m, eduiItemCreate(0, kColours, 0, 0, nullptr, "a rather long item name"));
    eduiMenuAppendItem(m, eduiItemCreateText(0, kColours, nullptr, "t"));
    eduiMenuLayout(m, 8);
    const s32 r = eduiRowHeight();
    const s32 longest = eduiTextWidth("a rather long item name");
    EXPECT_EQ(m->width, (longest > 10 * r ? longest : 10 * r) + 8);
    m->x = 600;
    m->y = 440;
    eduiSetSuppressDrawing(1);
    eduiMenuClampToScreen(m, 10);
    eduiSetSuppressDrawing(0);
    EXPECT_GT(m->drawnHeight, 0);
    EXPECT_LE(m->x + m->drawnWidth, 640);
    EXPECT_EQ(m->x, 600 - m->drawnWidth);
    EXPECT_EQ(m->y, 440 - m->drawnHeight);
    EXPECT_TRUE(Prims().empty());  // suppressed: nothing drawn
}

// In pointer mode the last menu's rows become hit rectangles at half height;
// an earlier menu of the chain is one rectangle that backs out.
TEST_F(EduiDrawTest, DrawRecordsHitRectangles) {
    eduiPointerSetMode(1);
    eduiPointerReset();
    eduiMenu* a = Menu(2, 300);
    eduiMenu* b = Menu(3, 300);
    eduiMenuOpenSub(a, b);
    eduiMenuDraw(a);
    EXPECT_EQ(eduiPointerRectCount(), 1 + 1 + 3);  // a's area; b's title and rows
    eduiPointerSetPosition(150.0f, (f32)(b->first->next->y + 1) / 2.0f);
    eduiPointerDispatch(b);
    EXPECT_EQ(b->current, b->first->next);
}

// Every kind draws and says how tall it is.
TEST_F(EduiDrawTest, EveryKindDrawsItsHeight) {
    eduiMenu* m = Menu(0, 2000);
    const s32 r = eduiRowHeight();
    struct { eduiItem* item; s32 height; } kinds[] = {
        {eduiItemCreateToggle(0, kColours, 1, 3, nullptr, "toggle"), r},
        {eduiItemCreateFloat(0, kColours, 0, nullptr, 0, 1, 0.5f, "v"), 2 * r},
        {eduiItemCreateText(0, kColours, nullptr, "t"), r},
        {eduiItemCreateSeparator(0, kColours), 8},
        {eduiItemCreateFold(0, kColours, nullptr, "fold"), (s32)((f32)eduiLineHeight() / 8.0f * 1.25f)},
        {eduiItemCreateColourField(0, kColours, nullptr, "c"), 200},
        {eduiItemCreateBrightness(0, kColours, nullptr, "b"), 50},
        {eduiItemCreatePad2D(0, kColours, nullptr, "p"), 200 + r},
        {eduiItemCreateGradient(0, kColours, nullptr, "g"), (s32)(1.25f * (f32)eduiLineHeight()) / 4},
    };
    for (auto& k : kinds) {
        ASSERT_NE(k.item, nullptr);
        eduiMenuAppendItem(m, k.item);
        EXPECT_EQ(k.item->draw(m, k.item, 0, 0, 200), k.height) << k.item->kind;
    }
}

}  // namespace
