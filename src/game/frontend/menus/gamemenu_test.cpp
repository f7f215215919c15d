#include "game/frontend/menus/gamemenu.h"

#include "game/frontend/menus/menus_testkit.h"

namespace {

using namespace menutest;

std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}
int g_items = 3;
void ListDraw(GameMenuFrame* f) {
    for (int i = 0; i < g_items; ++i) GameMenuDrawListItem(f, ("item" + std::to_string(i)).c_str(), 128);
}
void Process(GameMenuFrame* f) {
    if (f->accept) Calls().push_back("accept " + std::to_string(f->item));
}
void Enter(GameMenuFrame*) { Calls().push_back("enter"); }

class GameMenus : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Calls().clear();
        g_items = 3;
        const GameMenuRecord records[2] = {
            {7, Enter, ListDraw, Process, nullptr, kGameMenuForget, kGameMenuForget, 0, 1, 1, 0},
            {8, Enter, ListDraw, Process, nullptr, kGameMenuForget, kGameMenuForget, 1, 1, 1, 0},
        };
        GameMenuInit(records, 2, nullptr, 1, 0);
    }
};

TEST_F(GameMenus, PushesCountTheItemsAndAnUnknownIdLeavesNoMenu) {
    GameMenuFrame* f = GameMenuPush(7, 5);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lastItem, 2);
    EXPECT_EQ(f->item, 0);  // 5 is outside the items
    EXPECT_EQ(Calls(), std::vector<std::string>{"enter"});
    EXPECT_EQ(GameMenuPush(99, -1), nullptr);
    EXPECT_FALSE(GameMenuIsOpen());
    EXPECT_EQ(g_gameMenu.depth, 1);
    // The deepest frame is replaced, not grown past.
    for (int i = 0; i < 12; ++i) GameMenuPush(7, -1);
    EXPECT_EQ(g_gameMenu.depth, kGameMenuFrames - 1);
    g_items = 0;
    GameMenuFrame* empty = GameMenuPush(8, -1);
    EXPECT_EQ(empty->lastItem, -1);
}

// What the shell reads of the stack: the open menu's
// id, -1 with none open (an unknown id leaves the top frame without one).
TEST_F(GameMenus, TheTopIdIsTheOpenMenusOrMinusOne) {
    GameMenuReset();
    EXPECT_EQ(GameMenuTopId(), -1);
    GameMenuPush(7, -1);
    EXPECT_EQ(GameMenuTopId(), 7);
    GameMenuPush(8, -1);
    EXPECT_EQ(GameMenuTopId(), 8);
    GameMenuBack();
    EXPECT_EQ(GameMenuTopId(), 7);
    GameMenuPush(99, -1);
    EXPECT_EQ(GameMenuTopId(), -1);
}

TEST_F(GameMenus, AcceptIsIgnoredInTheFrameOfAChangeAndOppositesCancel) {
    GameMenuPush(7, -1);
    MenuFrames(20);
    Calls().clear();
    MenuFrame(kDown | kAccept);  // a change and an accept together
    EXPECT_EQ(GameMenuTop()->item, 1);
    EXPECT_TRUE(Calls().empty());
    MenuFrame(kUp | kDown);
    EXPECT_EQ(GameMenuTop()->item, 1);
    MenuFrame(kAccept);
    EXPECT_EQ(Calls().back(), "accept 1");
    // A push ignores the accept of its first frame.
    GameMenuPush(7, 2);
    MenuFrames(20);
    Calls().clear();
    GameMenuTop()->timeSinceChange = 0.0f;
    MenuFrame(kAccept);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameMenus, AHeldDirectionRepeatsAfterHalfASecondThenEveryTenth) {
    g_items = 20;
    GameMenuPush(7, -1);
    MenuFrames(20);
    MenuFrame(kDown);
    EXPECT_EQ(GameMenuTop()->item, 1);
    int frames = 0;
    while (GameMenuTop()->item == 1 && frames < 100) {
        MenuFrame(0, kDown);
        ++frames;
    }
    EXPECT_EQ(frames, 31);  // 0.5 s of 1/64 s frames with the press
    frames = 0;
    while (GameMenuTop()->item == 2 && frames < 100) {
        MenuFrame(0, kDown);
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // 0.1 s, rounded up to whole frames
}

TEST_F(GameMenus, WrapDecidesWhetherTheEndsOfTheListMeet) {
    struct Case {
        u32 id;
        s16 expected;
    };
    for (const Case& c : {Case{7, 2}, Case{8, 0}}) {
        GameMenuPush(c.id, 2);
        MenuFrames(20);
        MenuFrame(kDown);
        EXPECT_EQ(GameMenuTop()->item, c.expected) << c.id;
        GameMenuPop();
    }
}

// A font left spaced by the 3D texts draws the menus unspaced, and keeps
// its spacing after them.
f32 g_spacing = 0.0f;
std::vector<f32> g_printedAt;

TEST_F(GameMenus, TheMenusDrawWithNoExtraGlyphSpacingAndGiveItBack) {
    PromptFontOps ops = fetest::TextOps();
    ops.spacing = [](VxFont*) { return g_spacing; };
    ops.setSpacing = [](VxFont*, f32 s) { g_spacing = s; };
    ops.printGlyphs = [](VxFont*, const u16*) { g_printedAt.push_back(g_spacing); };
    PromptTextSetFontOps(&ops);
    g_spacing = 2.0f;
    g_printedAt.clear();
    GameMenuPush(7, -1);
    GameMenuDraw();
    ASSERT_FALSE(g_printedAt.empty());
    for (f32 at : g_printedAt) EXPECT_EQ(at, 0.0f);
    EXPECT_EQ(g_spacing, 2.0f);
}

}  // namespace
