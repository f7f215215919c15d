// The registration of the game's GUI functions: every row's name finds its
// function, no name twice, the names kept for absent features do nothing,
// and a second registration adds nothing.
#include "game/frontend/gameguifunctions.h"

#include <set>
#include <string>

#include "game/frontend/frontend_testkit.h"

namespace {

class GameGuiFunctionsTest : public fetest::FrontEndTest {};

TEST_F(GameGuiFunctionsTest, EveryRowIsFoundByItsName) {
    std::set<std::string> names;
    int actions = 0, queries = 0;
    for (int t = 0; t < GameGuiTableCount(); ++t) {
        const GameGuiRows* rows = GameGuiTable(t);
        ASSERT_NE(rows, nullptr);
        for (s32 i = 0; i < rows->actionCount; ++i) {
            const GameGuiActionRow& r = rows->actions[i];
            EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
            const GuiAction* a = m_->FindAction(r.name);
            ASSERT_NE(a, nullptr) << r.name;
            EXPECT_EQ(a->function, r.function) << r.name;
            ++actions;
        }
        for (s32 i = 0; i < rows->queryCount; ++i) {
            const GameGuiQueryRow& r = rows->queries[i];
            EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
            const GuiQuery* q = m_->FindQuery(r.name);
            ASSERT_NE(q, nullptr) << r.name;
            EXPECT_EQ(q->function, r.function) << r.name;
            ++queries;
        }
    }
    // The cube menu's 20, the objects' 19, the story's 23 and 3, the button
    // pulse's 2, the gallery's 15 and 21, cheat entry's 1, the option
    // buttons' 26 and 16, the pause actions' 10, the menu lists' 12 and 24,
    // the option pages' 17 and 21, the screen functions' 36 and 11, and the
    // eleven names kept for absent features.
    EXPECT_EQ(actions, 20 + 19 + 23 + 2 + 15 + 1 + 26 + 10 + 12 + 17 + 36 + 5);
    EXPECT_EQ(queries, 3 + 21 + 16 + 24 + 21 + 11 + 6);
    EXPECT_EQ(m_->promptHook, GuiButtonPromptHook);
}

TEST_F(GameGuiFunctionsTest, TheNamesOfAbsentFeaturesDoNothing) {
    const GuiAction* draw = m_->FindAction("DrawChapterEnterScreen");
    const GuiQuery* text = m_->FindQuery("GetLoadingText");
    ASSERT_TRUE(draw && text);
    EXPECT_EQ(draw->function, m_->FindAction("DrawGABIMsgText")->function) << "one function does nothing for all";
    const char* before = "as it was";
    const char* out = before;
    text->function(nullptr, &out, 0);
    EXPECT_EQ(out, before);
    Recorder().ClearDraws();
    draw->function(nullptr, GuiArgNone());
    EXPECT_TRUE(Recorder().prims.empty());
    EXPECT_TRUE(fetest::TextDraws().empty());
}

TEST_F(GameGuiFunctionsTest, ASecondRegistrationAddsNothing) {
    const s32 actions = m_->actions.count, queries = m_->queries.count;
    reports_.clear();
    RegisterGameGuiFunctions();
    EXPECT_EQ(m_->actions.count, actions);
    EXPECT_EQ(m_->queries.count, queries);
    EXPECT_TRUE(Reported("GUI action PlayCutscene is registered already"));
}

}  // namespace
