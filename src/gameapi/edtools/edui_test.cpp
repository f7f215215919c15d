#include "gameapi/edtools/edui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduipointer.h"

namespace {

const u32 kColours[4] = {EDUI_BLACK, 0x80ff0000u, EDUI_GREY, EDUI_DARK_GREY};
constexpr f32 kFrame = 0.125f;  // a fixed frame time that sums exactly

// Scripted pad frames: each frame holds some buttons; the pressed word is
// what was not held the frame before.
struct Script {
    VxPad pad;
    Script() { std::memset(&pad, 0, sizeof pad); }
    // A press and a release.
    void Tap(eduiMenu* chain, u32 bits) {
        Frame(chain, bits);
        Frame(chain, 0);
    }
    int Frame(eduiMenu* chain, u32 held, u8 analogueDown = 0, u8 analogueUp = 0) {
        pad.pressed = held & ~pad.buttons;
        pad.buttons = held;
        pad.pressure[2] = analogueDown;
        pad.pressure[3] = analogueUp;
        pad.sticks[0] = pad.sticks[1] = 128;
        return eduiMenuProcess(chain, kFrame, &pad);
    }
};

std::vector<std::string> g_calls;
void Record(eduiMenu*, eduiItem* item, u32) { g_calls.push_back(item->name); }
eduiMenu* g_backMenu;
eduiMenu* g_backPrevious;
int g_backs;
void RecordBack(eduiMenu* m, eduiMenu* previous) {
    g_backMenu = m;
    g_backPrevious = previous;
    ++g_backs;
}

class EduiTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_backs = 0;
        eduiPointerSetMode(0);
    }
    void TearDown() override {
        for (auto m = menus_.rbegin(); m != menus_.rend(); ++m) eduiMenuClose(*m);
        if (eduiColourPicker()) eduiMenuClose(eduiColourPicker());
        for (eduiMenu* m : menus_) eduiMenuDestroy(m);
    }
    eduiMenu* Menu(int items, const char* name = "Menu") {
        eduiMenu* m = eduiMenuCreate(100, 100, 180, 250, 7, RecordBack, name);
        for (int i = 0; i < items; ++i) {
            const std::string n = "item" + std::to_string(i);
            eduiMenuAppendItem(m, eduiItemCreate((u32)i, kColours, 0, 0, Record, n.c_str()));
        }
        menus_.push_back(m);
        return m;
    }
    static int Index(eduiMenu* m) {
        int n = 0;
        for (eduiItem* i = m->first; i; i = i->next, ++n)
            if (i == m->current) return n;
        return -1;
    }
    std::vector<eduiMenu*> menus_;
};

// Held Down moves at once, again after a third of a second, then every sixth;
// releasing and pressing again starts the delay anew.
TEST_F(EduiTest, HeldMovesRepeatAfterAThirdThenEverySixth) {
    eduiMenu* m = Menu(30);
    Script s;
    std::vector<int> moved;
    int last = 0;
    s.Frame(m, 0);
    for (int f = 0; f < 12; ++f) {
        s.Frame(m, EDUI_PAD_DOWN);
        if (Index(m) != last) moved.push_back(f), last = Index(m);
    }
    EXPECT_EQ(moved, (std::vector<int>{0, 3, 5, 7, 9, 11}));
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_DOWN);
    s.Frame(m, EDUI_PAD_DOWN);
    EXPECT_EQ(Index(m), last + 1);
    // The horizontal kind navigates with Left and Right.
    m->flags |= EDUI_MENU_HORIZONTAL;
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_LEFT);
    EXPECT_EQ(Index(m), last);
}

TEST_F(EduiTest, PagesAndEndsWithTheShoulderButtons) {
    eduiMenu* m = Menu(20);
    Script s;
    // Before a draw the page size is unknown: R2 moves one item.
    s.Frame(m, EDUI_PAD_R2 | EDUI_PAD_DOWN);
    EXPECT_EQ(Index(m), 1);
    // A draw showed items 0 to 4.
    m->firstVisible = m->first;
    m->lastVisible = m->first->next->next->next->next;
    s.Frame(m, EDUI_PAD_R2);
    s.Frame(m, EDUI_PAD_R2 | EDUI_PAD_DOWN);
    EXPECT_EQ(Index(m), 6);
    s.Frame(m, EDUI_PAD_R2);
    s.Frame(m, EDUI_PAD_R2 | EDUI_PAD_UP);
    EXPECT_EQ(Index(m), 0);  // up a page never passes the first item
    s.Frame(m, EDUI_PAD_L2);
    s.Frame(m, EDUI_PAD_L2 | EDUI_PAD_DOWN);
    EXPECT_EQ(Index(m), 19);
    EXPECT_EQ(m->firstVisible, m->last->previous->previous->previous->previous);
    s.Frame(m, EDUI_PAD_L2);
    s.Frame(m, EDUI_PAD_L2 | EDUI_PAD_UP);
    EXPECT_EQ(Index(m), 0);
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_UP);
    EXPECT_EQ(Index(m), 0);
}

TEST_F(EduiTest, DisabledItemsArePassedOverWithoutTheirCallback) {
    eduiMenu* m = Menu(3);
    m->first->next->flags |= EDUI_ITEM_DISABLED;
    Script s;
    s.Frame(m, EDUI_PAD_DOWN);
    s.Frame(m, EDUI_PAD_DOWN | EDUI_PAD_CROSS);
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_DOWN);
    EXPECT_EQ(Index(m), 2);
    s.Frame(m, EDUI_PAD_CROSS);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"item2"}));
}

// Only the last menu of a chain takes input; Triangle closes a sub-menu and
// tells its back callback which menu it came from; on the first menu the
// callback hears of no previous one and the menu stays.
TEST_F(EduiTest, ChainsTakeInputAtTheirEndAndBackOut) {
    eduiMenu* root = Menu(3, "Root");
    eduiMenu* sub = Menu(3, "Sub");
    EXPECT_EQ(eduiMenuOpenSub(root, sub), 1);
    EXPECT_EQ(eduiMenuOpenSub(root, sub), 0);
    Script s;
    s.Frame(root, EDUI_PAD_DOWN);
    EXPECT_EQ(Index(sub), 1);
    EXPECT_EQ(root->current, nullptr);
    EXPECT_EQ(eduiFocusedMenu(), sub);
    s.Frame(root, EDUI_PAD_TRIANGLE);
    EXPECT_EQ(root->next, nullptr);
    EXPECT_EQ(g_backMenu, sub);
    EXPECT_EQ(g_backPrevious, root);
    EXPECT_EQ(eduiMenuClose(sub), 0);
    s.Frame(root, 0);
    s.Frame(root, EDUI_PAD_TRIANGLE);
    EXPECT_EQ(g_backMenu, root);
    EXPECT_EQ(g_backPrevious, nullptr);
    EXPECT_EQ(g_backs, 2);
    // An empty menu still backs out; Pop answers the menu it was opened from.
    eduiMenu* empty = Menu(0);
    eduiMenuOpenSub(root, empty);
    s.Frame(root, 0);
    s.Frame(root, EDUI_PAD_TRIANGLE);
    EXPECT_EQ(g_backMenu, empty);
    eduiMenuOpenSub(root, sub);
    EXPECT_EQ(eduiMenuPop(sub), root);
    EXPECT_EQ(eduiMenuPop(sub), nullptr);
    // The message box opens after the chain, where the menu is.
    eduiMenu* box = eduiMessageBox(root, "Saved OK", 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(root->next, box);
    EXPECT_EQ(box->x, 110);
    EXPECT_EQ(box->y, 140);
    EXPECT_EQ(box->first->colours[0], 0x8000c000u);
    EXPECT_EQ(box->owner, 7u);
    s.Frame(root, 0);
    s.Frame(root, EDUI_PAD_TRIANGLE);  // closes and frees it
    EXPECT_EQ(root->next, nullptr);
}

TEST_F(EduiTest, SortStopsAtASeparatorAndSlidesMove) {
    eduiMenu* m = eduiMenuCreate(100, 0, 100, 100, 0, nullptr, nullptr);
    menus_.push_back(m);
    for (const char* n : {"delta", "Alpha", "charlie"}) eduiMenuAppendItem(m, eduiItemCreate(0, kColours, 0, 0, nullptr, n));
    eduiMenuAppendItem(m, eduiItemCreateSeparator(0, kColours));
    for (const char* n : {"zulu", "bravo"}) eduiMenuAppendItem(m, eduiItemCreate(0, kColours, 0, 0, nullptr, n));
    m->current = m->first;
    eduiMenuSortItems(m);
    std::string order;
    for (eduiItem* i = m->first; i; i = i->next) order += std::string(i->name ? i->name : "-") + " ";
    EXPECT_EQ(order, "Alpha charlie delta - zulu bravo ");
    EXPECT_STREQ(m->current->name, "delta");
    EXPECT_EQ(m->last->previous->next, m->last);
    Script s;
    s.Frame(m, EDUI_PAD_RIGHT);
    EXPECT_EQ(m->x, 100 + 187);  // trunc(0.125 x 1500)
    m->flags |= EDUI_MENU_FIXED;
    s.Frame(m, EDUI_PAD_RIGHT);
    EXPECT_EQ(m->x, 287);
}

TEST_F(EduiTest, GroupRulesOfRadioAndToggleItems) {
    eduiMenu* m = Menu(0);
    eduiItem* t0 = eduiMenuAppendItem(m, eduiItemCreateToggle(0, kColours, 0, 0, Record, "t0"));
    eduiItem* r1 = eduiMenuAppendItem(m, eduiItemCreateRadio(0, kColours, 1, 4, Record, "r1"));
    eduiItem* r2 = eduiMenuAppendItem(m, eduiItemCreateRadio(0, kColours, 0, 4, Record, "r2"));
    eduiItem* t3 = eduiMenuAppendItem(m, eduiItemCreateToggle(0, kColours, 0, 9, Record, "t3"));
    Script s;
    s.Tap(m, EDUI_PAD_CROSS);
    EXPECT_FALSE(t0->flags & EDUI_ITEM_TICKED);
    s.Tap(m, EDUI_PAD_DOWN);
    s.Tap(m, EDUI_PAD_DOWN);
    s.Tap(m, EDUI_PAD_CROSS);
    EXPECT_TRUE(r2->flags & EDUI_ITEM_TICKED);
    EXPECT_FALSE(r1->flags & EDUI_ITEM_TICKED);
    s.Tap(m, EDUI_PAD_DOWN);
    s.Tap(m, EDUI_PAD_CROSS);
    EXPECT_TRUE(t3->flags & EDUI_ITEM_TICKED);
    s.Tap(m, EDUI_PAD_CROSS);
    EXPECT_FALSE(t3->flags & EDUI_ITEM_TICKED);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t0", "r2", "t3", "t3"}));
}

f32 g_seen;
int g_notes;
void SeeValue(eduiMenu*, eduiItem* item, u32) {
    g_seen = reinterpret_cast<eduiItemValue*>(item)->value;
    ++g_notes;
}

TEST_F(EduiTest, ValueItemsResetStepAndSlide) {
    const struct { f32 min, range, start, reset; } resets[] = {{-1, 2, 0.5f, 0}, {0, 10, 5, 1}, {2, 5, 3, 3}};
    for (const auto& c : resets) {
        eduiMenu* m = Menu(0);
        g_notes = 0;
        eduiItem* v = eduiMenuAppendItem(m, eduiItemCreateFloat(0, kColours, 0, SeeValue, c.min, c.range, c.start, "v"));
        EXPECT_EQ(g_notes, 1);  // told once on creation
        Script s;
        s.Frame(m, EDUI_PAD_L1 | EDUI_PAD_R1);
        EXPECT_FLOAT_EQ(reinterpret_cast<eduiItemValue*>(v)->value, c.reset) << c.min;
    }
    eduiMenu* m = Menu(0);
    eduiItemValue* v =
        reinterpret_cast<eduiItemValue*>(eduiMenuAppendItem(m, eduiItemCreateInt(0, kColours, 0, SeeValue, 0, 10, 3, "i")));
    Script s;
    s.Frame(m, EDUI_PAD_R1);
    EXPECT_EQ(v->value, 4.0f);
    for (int f = 0; f < 29; ++f) s.Frame(m, EDUI_PAD_R1);
    EXPECT_EQ(v->value, 4.0f);  // the countdown runs
    for (int f = 0; f < 10; ++f) s.Frame(m, EDUI_PAD_R1);
    EXPECT_EQ(v->value, 10.0f);  // then one step a frame, never past the top
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_L1);
    EXPECT_EQ(v->value, 9.0f);
    // An analogue slide: v / (1/60) x frame time x k of the range.
    s.Frame(m, 0, 0, 255);
    EXPECT_NEAR(v->position, 0.9f + 255.0f / 0.0166667f * kFrame * 1.6276e-05f, 1e-5f);
    for (int f = 0; f < 40; ++f) s.Frame(m, 0, 0, 255);
    EXPECT_EQ(v->value, 10.0f);
    EXPECT_EQ(v->position, 1.0f);
    // A float outside its range keeps its value.
    eduiItemValue* out = reinterpret_cast<eduiItemValue*>(eduiItemCreateFloat(0, kColours, 0, nullptr, 0, 1, 3, "o"));
    EXPECT_EQ(out->value, 3.0f);
    EXPECT_GT(out->position, 1.0f);
    eduiItemFree(nullptr, &out->head);
}

std::string g_accepted;
void Accept(eduiMenu*, eduiItem* item, u32) { g_accepted = reinterpret_cast<eduiItemText*>(item)->text; }

// The text keyboard: Cross types the selected key, Square deletes, Circle
// switches case, L1 and R1 move the cursor, Triangle accepts.
TEST_F(EduiTest, TextKeyboardEditsAndAccepts) {
    eduiMenu* m = Menu(0);
    eduiItemText* t =
        reinterpret_cast<eduiItemText*>(eduiMenuAppendItem(m, eduiItemCreateText(0, kColours, Accept, "Name")));
    t->maxLength = 4;
    t->textFlags = EDUI_TEXT_CLIPBOARD;
    Script s;
    s.Frame(m, EDUI_PAD_CROSS);
    eduiMenu* editor = m->next;
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->name, "Enter Text");
    s.Frame(m, 0);
    s.Tap(m, EDUI_PAD_DOWN);             // row 1: QWERTYUIOP
    s.Tap(m, EDUI_PAD_CROSS);            // Q
    s.Tap(m, EDUI_PAD_RIGHT);
    s.Tap(m, EDUI_PAD_CIRCLE);           // lower case
    s.Tap(m, EDUI_PAD_CROSS);            // w
    s.Tap(m, EDUI_PAD_UP);               // row 0
    s.Tap(m, EDUI_PAD_UP);               // wraps to row 5 with the clipboard row
    s.Tap(m, EDUI_PAD_CROSS);            // no key there
    s.Tap(m, EDUI_PAD_DOWN);             // row 0
    s.Tap(m, EDUI_PAD_CROSS);            // 2
    s.Tap(m, EDUI_PAD_L1);
    s.Tap(m, EDUI_PAD_SQUARE);           // deletes w
    const eduiItemText* e = reinterpret_cast<eduiItemText*>(editor->first);
    EXPECT_STREQ(e->text, "Q2");
    EXPECT_EQ(e->cursor, 1);
    for (int i = 0; i < 4; ++i) {
        s.Frame(m, EDUI_PAD_CROSS);
        s.Frame(m, 0);
    }
    EXPECT_STREQ(e->text, "Q222");  // stops at the maximum length
    s.Frame(m, EDUI_PAD_L2 | EDUI_PAD_R2);  // copy to the clipboard
    EXPECT_STREQ(eduiTextClipboard(), "Q222");
    s.Frame(m, EDUI_PAD_L1 | EDUI_PAD_R1);  // clear, then paste maximum - 1
    EXPECT_STREQ(e->text, "Q22");
    s.Frame(m, 0);
    s.Frame(m, EDUI_PAD_TRIANGLE);
    EXPECT_EQ(g_accepted, "Q22");
    EXPECT_STREQ(t->text, "Q22");
    EXPECT_EQ(m->next, nullptr);
}

TEST_F(EduiTest, FoldsSpliceTheirChildren) {
    eduiMenu* m = Menu(1);
    eduiItem* fold = eduiMenuAppendItem(m, eduiItemCreateFold(0, kColours, nullptr, "fold"));
    eduiItemFoldAdd(fold, eduiItemCreate(0, kColours, 0, 0, nullptr, "child0"));
    eduiItemFoldAdd(fold, eduiItemCreate(0, kColours, 0, 0, nullptr, "child1"));
    eduiMenuFoldsOpen(m);
    std::string order;
    for (eduiItem* i = m->first; i; i = i->next) order += std::string(i->name) + " ";
    EXPECT_EQ(order, "item0 fold child0 child1 ");
    EXPECT_STREQ(m->last->name, "child1");
    eduiMenuFoldsClose(m);
    EXPECT_EQ(fold->next, nullptr);
    EXPECT_EQ(m->last, fold);
}

TEST_F(EduiTest, HsvConversionsAndStickReading) {
    const struct { f32 r, g, b, h, s, v; } cases[] = {
        {1, 0, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0, 0, 0.5f}, {0, 1, 0, 120, 1, 1}, {0, 0, 1, 240, 1, 1},
        {1, 0, 1, 300, 1, 1},
    };
    for (const auto& c : cases) {
        f32 h, s, v, r, g, b;
        eduiRgbToHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
        eduiHsvToRgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-6f);
        EXPECT_NEAR(g, c.g, 1e-6f);
        EXPECT_NEAR(b, c.b, 1e-6f);
    }
    f32 r, g, b;
    eduiHsvToRgb(360.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
    EXPECT_EQ(eduiStickValue(150), 0);
    EXPECT_EQ(eduiStickValue(255), 108);
    EXPECT_EQ(eduiStickValue(0), -109);
}

TEST_F(EduiTest, PickerWritesTruncatedBytesAndGradientKeysKeepOrder) {
    eduiMenu* m = Menu(1);
    u8 bytes[4] = {255, 128, 1, 64};
    eduiColourPickerOpen(m, nullptr, nullptr, nullptr, nullptr, bytes);
    eduiMenu* picker = eduiColourPicker();
    ASSERT_EQ(m->next, picker);
    EXPECT_STREQ(picker->first->next->name, "R:1.00 G:0.50 B:0.00");
    eduiItemColourField* f = reinterpret_cast<eduiItemColourField*>(picker->first);
    f->posX = 0.0f;  // red, value 0.6
    f->posY = 0.6f;
    f->saturation = 1.0f;
    Script s;
    s.Frame(m, EDUI_PAD_CROSS);
    EXPECT_EQ(bytes[0], (u8)(s32)(0.6f * 255.0f));  // 153, truncated
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[3], 64);
    EXPECT_EQ(m->next, nullptr);

    eduiMenu* gm = Menu(0);
    eduiItem* grad = eduiMenuAppendItem(gm, eduiItemCreateGradient(0, kColours, nullptr, "g"));
    eduiGradientAddKeyRgb(grad, 0.0f, 1, 0, 0);
    eduiGradientAddKeyRgb(grad, 1.0f, 0, 0, 1);
    eduiGradientAddKeyRgb(grad, 0.5f, 0, 1, 0);
    eduiGradientAddKeyRgb(grad, 0.5f, 1, 1, 1);  // after the key already at 0.5
    eduiGradientRecord rec[8];
    ASSERT_EQ(eduiGradientGetKeys(grad, rec, 8), 4);
    EXPECT_EQ(rec[1].colour, 0x8000ff00u);
    EXPECT_EQ(rec[2].colour, 0x80ffffffu);
    // The current key (the white one at 0.5) slides up to its neighbour and no further.
    for (int i = 0; i < 300; ++i) s.Frame(gm, 0, 0, 255);
    eduiGradientGetKeys(grad, rec, 8);
    EXPECT_EQ(rec[2].position, 1.0f);
    s.Frame(gm, EDUI_PAD_LEFT);
    for (int i = 0; i < 300; ++i) s.Frame(gm, 0, 255, 0);
    eduiGradientGetKeys(grad, rec, 8);
    EXPECT_EQ(rec[1].position, 0.0f);
    // The key editor adds halfway to the next key with the current colour.
    s.Frame(gm, EDUI_PAD_CROSS);
    ASSERT_NE(eduiGradientEditor(), nullptr);
    s.Frame(gm, 0);
    s.Frame(gm, EDUI_PAD_DOWN);
    s.Frame(gm, EDUI_PAD_CROSS);
    EXPECT_EQ(eduiGradientEditor(), nullptr);
    ASSERT_EQ(eduiGradientGetKeys(grad, rec, 8), 5);
    EXPECT_FLOAT_EQ(rec[2].position, 0.5f);
    EXPECT_EQ(rec[2].colour, 0x8000ff00u);
}

// Forced on, the pointer selects by hovering, drags a value item across its
// row and backs out of a sub-menu when an earlier menu is clicked.
TEST_F(EduiTest, PointerSelectsDragsAndBacksOut) {
    f32 x, y;
    eduiPointerGetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 50.0f / 640.0f);
    EXPECT_FLOAT_EQ(y, 50.0f / 224.0f);
    eduiMenu* m = Menu(2);
    EXPECT_EQ(eduiPointerDispatch(m), 0);
    static f32 cx, cy;
    static u32 buttons;
    const eduiPointerHost host = {
        [](f32* ox, f32* oy) { *ox = cx, *oy = cy; }, [](f32, f32) {}, [](int) {}, [] { return 0; },
        [] { return buttons; }, [] { return 0.0f; }, [] { return 0.0f; }, nullptr};
    eduiPointerSetHost(&host);
    eduiPointerSetMode(1);
    eduiPointerReset();
    eduiItem* value = eduiMenuAppendItem(m, eduiItemCreateFloat(0, kColours, 0, nullptr, 2, 5, 3, "v"));
    eduiPointerAddRect(100, 100, 180, 20, m, m->first->next, m->first->next->pointer, EDUI_POINTER_LEFT, 0);
    eduiPointerAddRect(100, 120, 200, 40, m, value, value->pointer, EDUI_POINTER_LEFT, 0);
    cx = 150.0f / 640.0f, cy = 55.0f / 224.0f, buttons = 0;
    eduiPointerUpdate(0, 0);
    Script s;
    EXPECT_EQ(s.Frame(m, EDUI_PAD_DOWN), 1);  // the pointer took the frame
    EXPECT_EQ(m->current, m->first->next);  // hover selected; the pad did not move
    cx = 200.0f / 640.0f, cy = 65.0f / 224.0f, buttons = 1;
    eduiPointerUpdate(0, 0);
    s.Frame(m, 0);
    EXPECT_FLOAT_EQ(reinterpret_cast<eduiItemValue*>(value)->value, 4.5f);
    cx = 1.0f;  // dragged past the end, off the row: the capture holds
    eduiPointerUpdate(0, 0);
    s.Frame(m, 0);
    EXPECT_FLOAT_EQ(reinterpret_cast<eduiItemValue*>(value)->value, 7.0f);
    cx = 0.0f;
    eduiPointerUpdate(0, 0);
    s.Frame(m, 0);
    EXPECT_FLOAT_EQ(reinterpret_cast<eduiItemValue*>(value)->value, 2.0f);
    buttons = 0;
    eduiPointerUpdate(0, 0);
    s.Frame(m, 0);
    // No more than 64 rectangles a frame.
    eduiPointerReset();
    for (int i = 0; i < 70; ++i) eduiPointerAddRect(0, 0, 1, 1, m, nullptr, nullptr, 0, 0);
    EXPECT_EQ(eduiPointerRectCount(), EDUI_POINTER_RECTS);
    // A click on the earlier menu backs out of the one opened from it.
    eduiMenu* sub = Menu(1, "Sub");
    eduiMenuOpenSub(m, sub);
    eduiPointerReset();
    eduiPointerAddRect(100, 100, 180, 100, m, nullptr, eduiPointerBack, EDUI_POINTER_LEFT, 1);
    cx = 150.0f / 640.0f, cy = 60.0f / 224.0f, buttons = 1;
    eduiPointerUpdate(0, 0);
    s.Frame(m, 0);
    EXPECT_EQ(g_backMenu, sub);
    EXPECT_EQ(g_backPrevious, m);
    eduiPointerSetMode(0);
}

TEST_F(EduiTest, SwapsAndNames) {
    u16 a = 0x1234;
    u32 b = 0x12345678u;
    eduiSwap16(&a);
    eduiSwap32(&b);
    EXPECT_EQ(a, 0x3412);
    EXPECT_EQ(b, 0x78563412u);
    eduiItem* i = eduiItemCreate(0, kColours, 0, 0, nullptr, nullptr);
    EXPECT_STREQ(i->name, "<no name>");
    EXPECT_EQ(eduiItemSetName(i, "a much longer name than before"), 1);
    EXPECT_STREQ(i->name, "a much longer name than before");
    EXPECT_EQ(i->alignment, EDUI_ALIGN_CENTRE);
    eduiItemFree(nullptr, i);
}

}  // namespace
