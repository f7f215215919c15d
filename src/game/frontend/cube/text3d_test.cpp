// The frontend's 3D texts: the text that spins in letter by letter and then
// blinks, the button text that stays, the facing test, and the records the
// pages keep beside their windows.
#include "game/frontend/cube/text3d.h"

#include "game/frontend/frontend_testkit.h"

namespace {

using fetest::TextDraws;

class Text3DTest : public fetest::FrontEndTest {
protected:
    static inline std::string text_;  // what the window's text query copies out
    // One window "T" with the text and style (and the object "Obj" when
    // attached), drawn by the action.
    void TextPage(const char* text, const char* style, const char* draw, bool object) {
        Scene({{"Cube", At(0, 0, 20)}, {"Obj", At(0, 0, 13.8f)}});
        GuiScriptWriter w;
        w.Begin("Font").Name("F").File("fonts\\f").End();
        w.Begin("Style").Name("S").Line("Font", {"F", "128", "128", "128", "128", "16", "16"}).End();
        w.Begin("Window").Name("Page").Size(640, 480);
        text_ = text;
        GuiRegisterQuery("TestText", [](GuiWindow*, void* out, s32) {
            VxStrCpy(static_cast<char*>(out), text_.c_str());
        });
        w.Begin("Window").Name("T").Size(200, 40).Line("Style", {"S"}).Line("Text", {"?", "TestText", "0"});
        if (object) w.Line("3dObj", {"Obj"}).Event("OnActivate", "InitialiseButton");
        if (style) w.Event("OnActivate", "SetTextStyle", style);
        w.Event("OnDrawOverride", draw).End().End();
        ASSERT_EQ(LoadScript(0, w.Text()), 1);
        ASSERT_NE(GetFrontEnd(), nullptr);
        FrontEndIfAny()->cubeMatrices[0] = At(0, 0, 20);  // the cube controller's work
        ASSERT_EQ(m_->OpenWindow("Page", 1), 1);
    }
    // Per frame: whether the whole text was drawn in one piece, and how many
    // single characters were drawn.
    struct Seen {
        bool whole;
        int singles;
    };
    Seen FrameSeen(const std::string& text) {
        TextDraws().clear();
        Frame();
        Seen s{false, 0};
        for (const fetest::TextDraw& d : TextDraws()) {
            if (d.text == text) s.whole = true;
            if (d.text.size() == 1) ++s.singles;
        }
        return s;
    }
};

TEST_F(Text3DTest, APressStartTextSpinsInThenBlinks) {
    TextPage("ABCDEFGHIJ", "FESPressStart", "DrawSpinningText", false);
    // 10 x 0.05 + 0.2 = 0.7 s of spinning in, one character at a time.
    const int spinFrames = (int)(0.7f / fetest::kFrame);
    int singles = 0;
    for (int i = 0; i < spinFrames - 1; ++i) {
        const Seen s = FrameSeen("ABCDEFGHIJ");
        EXPECT_FALSE(s.whole) << i;
        singles += s.singles;
    }
    EXPECT_GT(singles, 0);
    // Then hidden for 0.5 s and shown for 1.0 s in turn.
    std::vector<bool> shown;
    for (int i = 0; i < 64 * 6; ++i) shown.push_back(FrameSeen("ABCDEFGHIJ").whole);
    std::vector<int> runs;
    int length = 1;
    for (size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] == shown[i - 1]) {
            ++length;
            continue;
        }
        runs.push_back(shown[i - 1] ? length : -length);
        length = 1;
    }
    // The first character's spin leaves it a frame's worth of its turn: the
    // blinking settles into its rhythm after that frame.
    size_t first = 0;
    while (first < runs.size() && runs[first] > -30) ++first;
    ASSERT_LE(first, 3u);
    ASSERT_GE(runs.size(), first + 4);
    for (size_t i = first; i + 1 < runs.size(); ++i) {
        const int expected = runs[i] > 0 ? 64 : -32;
        EXPECT_NEAR(runs[i], expected, 2) << "run " << i;
    }
}

TEST_F(Text3DTest, AButtonTextStaysOnceEveryCharacterHasSpun) {
    TextPage("PLAY", "FESButton", "DrawSpinningText", true);
    for (int i = 0; i < 64; ++i) Frame();  // 4 x 0.04 + 0.12 s is long past
    for (int i = 0; i < 128; ++i) EXPECT_EQ(FrameSeen("PLAY").singles, 4) << i;
}

TEST_F(Text3DTest, ATextFacingAwayIsNotDrawn) {
    TextPage("HELLO", nullptr, "FrontEndDraw3DText", true);
    Frames(2);
    EXPECT_FALSE(TextDraws().empty());
    VuMtx away;
    VxMtxSetRotateY(&away, 32768);
    away.m[14] = 13.8f;
    CubeObjectRecord* g = CubeObjectGroup(FrontEndIfAny(), Window("T"));
    ASSERT_EQ(g[0].owner, Window("T"));
    g[0].base = g[0].drawn = g[0].detached = away;
    TextDraws().clear();
    m_->Draw();
    EXPECT_TRUE(TextDraws().empty());
}

// A style's colour is half intensity (128 full); the text in space is drawn
// in the full colour, a greyed window's at half its alpha.
TEST_F(Text3DTest, AStylesTextColourIsDrawnAtTheIntensityItStandsFor) {
    TextPage("HELLO", nullptr, "FrontEndDraw3DText", true);
    Frames(2);
    ASSERT_FALSE(TextDraws().empty());
    EXPECT_EQ(TextDraws().back().colour, 0xFFFFFFFFu);
    Window("T")->state = GUI_STATE_DISABLED;
    TextDraws().clear();
    m_->Draw();
    ASSERT_FALSE(TextDraws().empty());
    EXPECT_EQ(TextDraws().back().colour, 0x80FFFFFFu);
}

TEST_F(Text3DTest, TheWindowsRecordsHaveTheirLimits) {
    Scene({{"Cube", At(0, 0, 20)}});
    GuiScriptWriter w;
    w.Begin("Window").Name("Page").Size(640, 480);
    for (int i = 0; i < 8; ++i) {
        w.Begin("List").Name("L" + std::to_string(i)).Size(100, 100).Line("Space", {"0"})
            .Line("State", {i == 0 ? "SELECTED" : "ENABLED"});
        w.Begin("Button").Name("B" + std::to_string(i) + "a").Size(100, 20).End();
        w.Begin("Button").Name("B" + std::to_string(i) + "b").Size(100, 20).End();
        w.End();
    }
    w.End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    GuiWindow* lists[8];
    for (int i = 0; i < 8; ++i) lists[i] = Window(("L" + std::to_string(i)).c_str());

    // A text style by name; a name no style has leaves the window as it was.
    Text3DSetStyle(lists[7], "NoSuchStyle");
    EXPECT_EQ(lists[7]->GetUserValue(), 0u);
    Text3DSetStyle(lists[7], "fesbutton");
    ASSERT_NE(WindowTextStyle(lists[7]), nullptr);
    EXPECT_STREQ(WindowTextStyle(lists[7])->name, "FESButton");

    // Two list information entries: a third window takes none.
    for (int i = 0; i < 3; ++i) ListInfoSetup(fe, lists[i]);
    ASSERT_NE(WindowListInfo(fe, lists[0]), nullptr);
    EXPECT_EQ(WindowListInfo(fe, lists[0])->selected, 1);
    EXPECT_EQ(WindowListInfo(fe, lists[1])->selected, 0);
    EXPECT_EQ(WindowListInfo(fe, lists[2]), nullptr);
    EXPECT_EQ(lists[2]->GetUserValue(), 0u);
    EXPECT_EQ(WindowTextStyle(lists[0]), nullptr) << "a list information entry is no text style";

    // Six remembered selections; a seventh window is not remembered, and a
    // window remembered again keeps its entry.
    for (int i = 0; i < 8; ++i) {
        lists[i]->list->SelectIndex(1);
        SelectionRemember(fe, lists[i]);
    }
    lists[0]->list->SelectIndex(0);
    SelectionRestore(fe, lists[0]);
    EXPECT_EQ(lists[0]->list->SelectedItem(), Window("B0b"));
    lists[7]->list->SelectIndex(1);
    SelectionRestore(fe, lists[7]);
    EXPECT_EQ(lists[7]->list->SelectedItem(), Window("B7a")) << "not remembered: the first child";
}

}  // namespace
