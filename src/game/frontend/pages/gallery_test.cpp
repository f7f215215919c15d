/*
 * Drives the bonus pages through small GUI scripts: each fixture test loads windows, fires the
 * pages' named actions and queries, and checks the resulting indexes, sounds and texts. The
 * fixture resets the gallery and skin state that lives outside the frontend, and its helpers fill
 * the bonus lists and turn query results into strings. Level records and bonus items are edited
 * directly to set what is unlocked. The last test stands apart from the fixture and works on the
 * global game state, so it compares against a count taken beforehand.
 */
#include "game/frontend/pages/gallery.h"

#include <cstdarg>
#include <deque>

#include "game/frontend/cube/gallerytextures.h"
#include "game/frontend/frontend_testkit.h"
#include "game/shell/altskins.h"
#include "game/shell/cubecollection.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/gamestate.h"
#include "game/shell/savepayload.h"
#include "gameapi/gui/guielements.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

using fetest::FrontEndTest;
using fetest::Sounds;

// The list outlives a single test, so a test must clear it before it counts calls.
std::vector<std::string>& Movies() {
    static std::vector<std::string> m;
    return m;
}
// Only tag 2 is taken to carry a string; reading a string argument for another tag would be
// undefined, so those calls just return 1.
int RecordMovie(u32 tag, ...) {
    va_list args;
    va_start(args, tag);
    if (tag == 2) Movies().push_back(va_arg(args, const char*));
    va_end(args);
    return 1;
}

class Gallery : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        GalleryReset();
        AlternateSkinsReset();
        // Button presses reach the pages through this global, which TearDown clears before the
        // fixture goes away.
        g_padPointers[0] = pad_;
    }
    void TearDown() override {
        g_padPointers[0] = nullptr;
        AlternateSkinsReset();
        FrontEndTest::TearDown();
    }
    // A null result becomes "(none)", because a std::string must not be built from a null pointer.
    std::string Text(const char* name, GuiWindow* w = nullptr, s32 argument = 0) {
        const char* t = Query<const char*>(name, w, argument);
        return t ? t : "(none)";
    }
    // A query of the 3D texts, which fills the buffer it is handed.
    std::string Copied(const char* name, GuiWindow* w = nullptr, s32 argument = 0) {
        // The preset text survives when the query is unknown or writes nothing, so a failed
        // comparison shows which happened.
        char buffer[kQueryCopySize] = "(none)";
        if (GuiQuery* q = m_->FindQuery(name)) q->function(w, buffer, argument);
        return buffer;
    }
    // Bonus content with n images and movies named imgK and movK.
    BonusContent* Bonus(int images, int movies) {
        BonusContent* bc = BonusContentGet();
        for (int i = 0; i < images; ++i) bc->AddItem(BONUS_LIST_IMAGE, BONUS_KIND_SUBMISSION)->displayName = Name("img", i);
        for (int i = 0; i < movies; ++i) bc->AddItem(BONUS_LIST_MOVIE, BONUS_KIND_SUBMISSION)->displayName = Name("mov", i);
        // The character items are added whatever the two counts are, since the skins test unlocks
        // characters 0 and 1.
        for (int i = 0; i < BONUS_CHARACTERS; ++i) bc->AddItem(BONUS_LIST_CHARACTER, BONUS_KIND_SUBMISSION);
        return bc;
    }
    const char* Name(const char* stem, int i) {
        names_.push_back(std::string(stem) + std::to_string(i));
        return names_.back().c_str();
    }
    // A deque leaves its existing elements in place on push_back, so pointers handed out by Name
    // stay valid while the fixture lives; a vector could move short strings and leave them
    // dangling.
    std::deque<std::string> names_;
};

TEST_F(Gallery, UnlocksReadFromTheSavePayloadOpenTheirPicturesAndMovies) {
    Levels({{"FrontEnd", 0, true, nullptr, 1, 0}});
    BonusContent* bc = Bonus(3, 2);
    bc->GetItem(BONUS_LIST_IMAGE, 1)->SetUnlocked(true);
    bc->GetItem(BONUS_LIST_MOVIE, 0)->SetUnlocked(true);
    ASSERT_TRUE(SaveWrite());
    // The unlocks are wiped and checked as gone, so what the rest of the test finds unlocked can
    // only have come from SaveRead.
    bc->ResetAll();
    ASSERT_FALSE(bc->GetItem(BONUS_LIST_IMAGE, 1)->Unlocked());
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);

    GuiScriptWriter w;
    w.Begin("Window").Name("Gallery").Size(640, 480).End();
    w.Begin("Window").Name("UnlockedImage").Size(640, 480).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    GuiWindow* page = Window("Gallery");
    struct Case {
        int index;
        const char* sound;
    };
    // Only image 1 was unlocked, so its neighbours 0 and 2 must answer with the error sound, and
    // each attempt must make exactly one sound.
    for (const Case& c : {Case{0, "ui_error"}, Case{1, "ui_gallery_enlarge"}, Case{2, "ui_error"}}) {
        Sounds().clear();
        fe->imageIndex = (u8)c.index;
        Act("DisplayUnlockedImage", page);
        ASSERT_EQ(Sounds().size(), 1u) << c.index;
        EXPECT_EQ(Sounds()[0], c.sound) << c.index;
    }
    EXPECT_EQ(Window("UnlockedImage")->backPage, page);
    fe->imageIndex = 1;
    // The shown number counts from 1, and the total is the fixed gallery size, not the three
    // images added here.
    EXPECT_EQ(Copied("GetImageIndex"), "2 / 158");

    Movies().clear();
    ShellEngineHooks e{};
    e.moviePlay = RecordMovie;
    ShellSetEngineHooks(&e);
    Sounds().clear();
    // Movie 1 is still locked: the error sound plays and the engine hook must not be reached.
    fe->movieIndex = 1;
    Act("DisplayUnlockedMovie", page);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ui_error"});
    EXPECT_TRUE(Movies().empty());
    fe->movieIndex = 0;
    Act("DisplayUnlockedMovie", page);
    ASSERT_EQ(Movies().size(), 1u);
    // The path is the movie folder followed by the item's display name, here mov0.
    EXPECT_EQ(Movies()[0], "fmv\\mov0");
    EXPECT_TRUE(fe->Test(FE_MOVIE_WAIT));
}

TEST_F(Gallery, TheImageSelectorWrapsAtBothEndsAndStepsBackFromAMissingThumbnail) {
    Bonus(kGalleryImages, 0);
    GuiScriptWriter w;
    for (const char* n : {"S0", "S1", "S2"}) w.Begin("Window").Name(n).Size(10, 10).End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    FrontEnd* fe = GetFrontEnd();
    ASSERT_NE(fe, nullptr);
    for (const char* n : {"S0", "S1", "S2"}) Act("RegisterImageSelector", Window(n));
    // With a thumbnail on every entry, the first moves test the wrapping alone.
    for (s32& t : fe->imageThumbnails) t = 5;
    // Onto the window before the one left steps forward, onto the one after it back.
    auto move = [&](const char* from, const char* to) {
        // A running repeat timer would swallow the step, so it is cleared before each move.
        fe->selectorTimer = 0.0f;
        Act("DeselectImage", Window(from));
        Act("SelectImage", Window(to));
    };
    // S1 to S0 steps down past 0 to 157, and S0 to S1 then steps up from 157 to 0.
    move("S1", "S0");
    EXPECT_EQ(fe->imageIndex, kGalleryImages - 1);
    EXPECT_FLOAT_EQ(fe->selectorTimer, kSelectorRepeat);
    move("S0", "S1");
    EXPECT_EQ(fe->imageIndex, 0);
    // The step from 0 lands on entry 1, finds no thumbnail and returns to 0.
    fe->imageThumbnails[1] = kThumbnailNone;
    move("S1", "S2");
    EXPECT_EQ(fe->imageIndex, 0);
    // The repeat timer holds the next step back.
    fe->imageThumbnails[1] = 5;
    // These calls bypass move, so the timer from the last step still runs; entry 1 has its
    // thumbnail back, which leaves the timer as the only reason to stay at 0.
    Act("DeselectImage", Window("S1"));
    Act("SelectImage", Window("S2"));
    EXPECT_EQ(fe->imageIndex, 0);
}

TEST_F(Gallery, ShieldsAndTheatreCountOnlyNamedCollectedSlotsAndNameAnEmptyList) {
    Levels({{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Qatar", 1, false, nullptr, 1, 0}});
    LevelRecord& a = records_[0];
    LevelRecord& b = records_[1];
    a.imageUnlocks[0].names[0] = "ShieldA";
    a.imageUnlocks[3].names[0] = "ShieldB";
    b.imageUnlocks[1].names[0] = "ShieldC";
    b.imageUnlocks[2].unlocked = 1;  // collected but nameless
    GuiScriptWriter w;
    w.Begin("Icon").Name("DemoTShield1").End().Begin("Icon").Name("BonusImage_Locked").End();
    w.Begin("Window").Name("List").Size(100, 100).Begin("Window").Name("E0").Size(10, 10).End()
        .Begin("Window").Name("E1").Size(10, 10).End().End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    // Three slots are named but not collected and one is collected but nameless, so none counts
    // and the page falls back to its empty text and locked icon.
    EXPECT_EQ(Query<s32>("GetNumGalleryImages"), 0);
    EXPECT_EQ(Text("GetGalleryIndex"), static_cast<const char*>(VxTextGet("NoImagesUnlocked")));
    EXPECT_EQ(Query<GuiIcon*>("GetGalleryImage"), m_->FindIcon("BonusImage_Locked"));

    a.imageUnlocks[3].unlocked = b.imageUnlocks[1].unlocked = 1;
    EXPECT_EQ(Query<s32>("GetNumGalleryImages"), 2);
    // Shields of all levels form one run: ShieldB of the first level is number 0 and ShieldC of
    // the second is number 1.
    EXPECT_EQ(GalleryShield(1), &b.imageUnlocks[1]);
    EXPECT_EQ(Query<GuiIcon*>("GetGalleryImage"), m_->FindIcon("DemoTShield1"));
    // The first call moves the index from 0 to 1, and the second must leave it there instead of
    // wrapping.
    Press(0x2000);  // right twice: held to the last
    Act("ProcGalleryIndex", nullptr);
    Act("ProcGalleryIndex", nullptr);
    ReleaseAll();
    EXPECT_EQ(g_gallery.shieldIndex, 1);
    EXPECT_EQ(Text("GetGalleryIndex"), std::string(static_cast<const char*>(VxTextGet("ShieldsCollected"))) + " 2/2");

    // Movies: faction A has one unlocked named slot, faction B none.
    a.movieUnlocks[2] = LevelMovieUnlock{1, {"MovA", "fmv\\a"}, 0, 0};
    b.movieUnlocks[0] = LevelMovieUnlock{0, {"MovB", "fmv\\b"}, 0, 0};
    // An empty list still reports one row, so that there is a row to carry the "no movies" text; a
    // row past the end, such as E1, gets that text too.
    EXPECT_EQ(Query<s32>("GetNumLumariMovies"), 1);
    EXPECT_EQ(Query<s32>("GetNumMorvaiMovies"), 1);
    EXPECT_EQ(Text("GetLumariMovieName", Window("E0")), static_cast<const char*>(VxTextGet("MovA")));
    EXPECT_EQ(Text("GetMorvaiMovieName", Window("E0")), static_cast<const char*>(VxTextGet("NoMorvaMovies")));
    EXPECT_EQ(Text("GetLumariMovieName", Window("E1")), static_cast<const char*>(VxTextGet("NoLumariMovies")));
}

TEST_F(Gallery, ClassicSkinsFollowTheirCharacterAndThePairIsNeverBothOn) {
    BonusContent* bc = Bonus(0, 0);
    GuiScriptWriter w;
    w.Begin("Window").Name("Skins").Size(100, 100).Begin("List").Name("SkinList").Size(100, 100).Line("Space", {"10"});
    for (int i = 0; i < 5; ++i) w.Begin("Button").Name("Skin" + std::to_string(i)).Size(100, 10).End();
    w.End().End();
    ASSERT_EQ(LoadScript(0, w.Text()), 1);
    GuiWindow* list = Window("SkinList");
    ASSERT_NE(list->list, nullptr);
    // The action takes the skin from the list's selection, so that is set before the action fires.
    auto toggle = [&](int i) {
        list->list->selection = (s16)i;
        Act("ToggleQ1Character", list);
    };
    toggle(0);
    EXPECT_EQ(g_alternateSkins[0].inUse, 0);  // its character is locked
    EXPECT_EQ(Copied("Q1Character", nullptr, 0), "? ? ?");
    EXPECT_EQ(Text("GetQ1CharItemText"), "????????");
    bc->GetItem(BONUS_LIST_CHARACTER, 0)->SetUnlocked(true);
    bc->GetItem(BONUS_LIST_CHARACTER, 1)->SetUnlocked(true);
    // Skins 0 and 1 form a pair: turning one on must turn the other off, checked in both
    // directions.
    toggle(1);
    EXPECT_EQ(g_alternateSkins[1].inUse, 1);
    toggle(0);
    EXPECT_EQ(g_alternateSkins[0].inUse, 1);
    EXPECT_EQ(g_alternateSkins[1].inUse, 0);
    EXPECT_EQ(Text("GetQ1CharItemText"), "Aldrix_Q1 - On");
    toggle(1);
    EXPECT_EQ(g_alternateSkins[0].inUse, 0);
    EXPECT_EQ(g_alternateSkins[1].inUse, 1);
}

TEST(CubeCollection, ACubeCountsOnceInTheRecordTheLevelAndTheBonusProgress) {
    CubeCollection record{};
    // Other tests may have collected cubes already, so only the difference is checked.
    const s32 before = g_gameState.collectedCubes;
    EXPECT_TRUE(CubeCollect(&record, 70));
    // A repeat of cube 70 and the numbers 128 and -1 are refused and must not change the counts;
    // 127 is the last valid number.
    EXPECT_FALSE(CubeCollect(&record, 70));
    EXPECT_FALSE(CubeCollect(&record, 128));
    EXPECT_FALSE(CubeCollect(&record, -1));
    EXPECT_TRUE(CubeCollect(&record, 127));
    EXPECT_EQ(record.count, 2);
    // Cube 70 is bit 6 of word 2, since 70 = 2 * 32 + 6.
    EXPECT_EQ(record.mask[2], 1u << 6);
    EXPECT_EQ(g_gameState.collectedCubes, before + 2);
}

}  // namespace
