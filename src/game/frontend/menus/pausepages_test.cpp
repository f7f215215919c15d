#include "game/frontend/menus/pausepages.h"

#include "game/frontend/menus/menus_testkit.h"
#include "game/frontend/menus/options.h"
#include "game/shell/savedata.h"
#include "pc/d3dcore.h"

namespace {

using namespace menutest;

// Sits outside the fixture because the host's close callback captures nothing; SetUp zeroes it so
// that no count carries over between tests.
int g_closed = 0;

class PausePages : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        g_closed = 0;
        host_ = ShellPauseHost{1.0f, 1, 0, [] { ++g_closed; }, nullptr, &quit_};
        SaveOptionsDefaults();
        PausePagesOpen();
    }
    int Input(u32 pressed) { return PausePagesInput(pressed, &host_); }
    // Selects the page row with the label (counting selectable rows).
    void Select(const char* label) {
        // selected counts selectable rows, not array entries: with a message row first and two
        // rows after it, the second of those gets 1, not 2.
        PauseMenuPage* p = PausePagesTop();
        int n = 0;
        for (const PauseMenuRow* r = p->rows; r->kind != PAUSE_ROW_END; ++r) {
            if (r->kind == PAUSE_ROW_MESSAGE) continue;
            if (VxStrICmp(r->label, label) == 0) {
                p->selected = n;
                return;
            }
            ++n;
        }
        // FAIL returns from Select only, so the test goes on with the old selection and later
        // checks may fail as well.
        FAIL() << label;
    }
    ShellPauseHost host_{};
    u32 quit_ = 0;
};

TEST_F(PausePages, BackDiscardsAChangedVolumeAndTheBackRowKeepsIt) {
    Select("Audio_Settings");
    EXPECT_EQ(Input(kAccept), 0);
    ASSERT_EQ(PausePagesTop(), &g_pauseAudio);
    Select("SFX_Vol");
    const s32 before = g_options.effectsVolume;
    Input(kLeft);
    EXPECT_EQ(g_options.effectsVolume, before - 1);
    Input(kBack);
    EXPECT_EQ(PausePagesTop(), &g_pauseMain);
    EXPECT_EQ(g_options.effectsVolume, before);
    EXPECT_FLOAT_EQ(g_saveData.options.effectsVolume, 0.8f);

    // The main page kept its selection on Audio_Settings, so accept alone opens it.
    Input(kAccept);  // the audio page again
    Select("SFX_Vol");
    Input(kLeft);
    Select("back");
    Input(kAccept);
    EXPECT_EQ(PausePagesTop(), &g_pauseMain);
    EXPECT_EQ(g_options.effectsVolume, before - 1);
    EXPECT_NEAR(g_saveData.options.effectsVolume, 0.7f, 1e-6f);
    // The stored value persists: read back from the saved options.
    g_options.effectsVolume = 0;
    OptionsFromSettings();
    EXPECT_EQ(g_options.effectsVolume, before - 1);
}

TEST_F(PausePages, AnUnavailableRowIgnoresItsKeysAndPagesStopAtTheirDepth) {
    VxPcDev.fsaaSetting = 2;
    VxPcConfig.ShadowMethod = 0;
    Select("Effects_Settings");
    Input(kAccept);
    ASSERT_EQ(PausePagesTop(), &g_pauseEffects);
    Select("Shadows");
    const s32 shadows = g_options.shadows;
    Input(kRight);
    Input(kLeft);
    EXPECT_EQ(g_options.shadows, shadows);
    VxPcDev.fsaaSetting = 0;
    // Seven pages deep a page row does nothing.
    g_pausePages.depth = 7;
    // depth is the index of the top page, so the page has to be put at entry 7 itself.
    g_pausePages.stack[7] = &g_pauseMain;
    g_pauseMain.selected = 1;
    Input(kAccept);
    EXPECT_EQ(g_pausePages.depth, 7);
}

TEST_F(PausePages, BackOnTheMainPageClosesThePauseScreenOnceItIsOpen) {
    // While the screen is still opening the key returns 1, but the close callback must not run.
    host_.opening = 0.02f;
    EXPECT_EQ(Input(kBack), 1);
    EXPECT_EQ(g_closed, 0);
    host_.opening = 1.0f;
    Input(kBack);
    EXPECT_EQ(g_closed, 1);
    Select("Quit");
    Input(kAccept);
    ASSERT_EQ(PausePagesTop(), &g_pauseQuit);
    EXPECT_EQ(PauseSelectedRow(&g_pauseQuit)->kind, (u32)PAUSE_ROW_NO);
    Input(kUp);
    Input(kAccept);
    EXPECT_EQ(quit_, 1u);
    EXPECT_EQ(g_closed, 2);
}

TEST_F(PausePages, TheKeepVideoPageCountsDownToTheOldSettings) {
    g_pausePages.depth = 1;
    g_pausePages.stack[1] = &g_pauseKeepVideo;
    g_pauseKeepVideo.selected = 1;
    // The page was put on the stack by hand, so its enter step has to be called by hand too,
    // before the first draw.
    g_pauseKeepVideo.enter();
    EXPECT_EQ(PauseSelectedRow(&g_pauseKeepVideo)->kind, (u32)PAUSE_ROW_KEEP_NO);
    int frames = 0;
    // The limit of 2000 ends the loop if the page never closes by itself.
    while (PausePagesTop() == &g_pauseKeepVideo && frames < 2000) {
        GameFrameTimeRaw = kMenuFrame;
        PausePagesDraw(&host_);
        Input(0);
        ++frames;
    }
    EXPECT_EQ(PausePagesTop(), &g_pauseMain);
    EXPECT_EQ(frames, 3 + 960);  // three frames, then 15 s of 1/64 s
}

TEST_F(PausePages, AKeptEffectsChangeIsWrittenToTheSettingsFile) {
    VxPcConfig.BloomEnabled = 0;
    VxPcConfig.DesiredBloomMethod = 1;
    PcConfig::Save();
    // SetUp opened the pages before bloom was turned off, so they are opened again on the changed
    // configuration.
    PausePagesOpen();
    Select("Effects_Settings");
    Input(kAccept);
    Select("Bloom");
    Input(kRight);
    EXPECT_EQ(g_options.bloom, 1);
    EXPECT_TRUE(OptionsChanged());
    Select("back");
    Input(kAccept);
    EXPECT_EQ(PausePagesTop(), &g_pauseMain);
    EXPECT_FALSE(OptionsChanged());
    // Read back from the file.
    VxPcConfig.BloomEnabled = 0;
    // The field was cleared just before, so a 1 can only come from the file.
    PcConfig::Load();
    EXPECT_EQ(VxPcConfig.BloomEnabled, 1);
}

TEST(ChapterNumbers, LevelsNameTheirChapterWithoutRegardToCase) {
    EXPECT_EQ(ChapterNumber("CITY"), 5);
    EXPECT_EQ(ChapterNumber("hexamarmrvi"), -7);
    EXPECT_EQ(ChapterNumber("FrontEnd"), 0);
}

}  // namespace
