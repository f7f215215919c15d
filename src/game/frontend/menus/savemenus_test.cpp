#include "game/frontend/menus/savemenus.h"

#include "game/frontend/menus/menus_testkit.h"
#include "game/shell/levelheap.h"
#include "game/shell/savepayload_testkit.h"

#include <cstring>
#include <fstream>
#include <vector>

namespace {

using namespace menutest;

class SaveMenus : public MenusTest {
protected:
    void SetUp() override {
        MenusTest::SetUp();
        Levels({{"DemoTranquility", 0, true, nullptr, 1, 0}, {"Qatar", 1, false, nullptr, 1, 0}});
        SaveMenuInit(3, [] { return 555u; }, g_saveData.payload, SAVE_PAYLOAD_SIZE, 1, nullptr);
    }
    // Through the slot list to the save of slot, answering yes.
    void SaveInto(int slot) {
        ASSERT_NE(GameMenuPush(SAVE_MENU_SLOTS, -1), nullptr);
        for (int i = 0; i < slot; ++i) Press(kRight);
        Press(kAccept);
        ASSERT_EQ(TopId(), (u32)SAVE_MENU_CONFIRM_SAVE);
        EXPECT_EQ(GameMenuTop()->item, 1);  // "No" first
        Press(kUp);
        Press(kAccept);
        ASSERT_EQ(TopId(), (u32)SAVE_MENU_SAVING);
    }
    void Load(int slot) {
        ASSERT_NE(GameMenuPush(SAVE_MENU_LOAD_SLOTS, -1), nullptr);
        for (int i = 0; i < slot; ++i) Press(kRight);
        Press(kAccept);
        ASSERT_EQ(TopId(), (u32)SAVE_MENU_CONFIRM_LOAD);
        Press(kUp);
        Press(kAccept);
        ASSERT_EQ(TopId(), (u32)SAVE_MENU_LOADING);
    }
};

TEST_F(SaveMenus, ASaveFromTheMenuLoadsBackInAFreshRun) {
    records_[0].objectivesDone = 3;
    records_[1].progressBits = 0x5;
    ASSERT_TRUE(SaveWrite());
    const std::string saved = progresstest::DescribeProgress();
    SaveInto(1);
    EXPECT_TRUE(Drawn("Saving game..."));
    MenuFrames(100);  // past the progress text
    EXPECT_TRUE(Drawn("Save Successful"));
    EXPECT_EQ(g_saveMenus.gameSaved, 1);
    MenuFrames(200);
    // The notice names the slot that autosaves now use.
    ASSERT_EQ(TopId(), (u32)SAVE_MENU_AUTOSAVE_NOTICE);
    EXPECT_TRUE(Drawn("Autosave will now use Game 2"));
    Press(kAccept);
    EXPECT_FALSE(GameMenuIsOpen());
    EXPECT_EQ(g_saveMenus.autosaveOn, 1);
    EXPECT_EQ(VxPcSave.trailer[1], 555u);

    // A fresh run: the progress as the program starts, the menus set up again.
    records_[0].objectivesDone = 0;
    records_[1].progressBits = 0;
    std::memset(g_saveData.payload, 0, SAVE_PAYLOAD_SIZE);
    SaveMenuShutdown();
    GameMenuStateReset();
    GameMenuInit(nullptr, 0, nullptr, 1, 0);
    GameMenuReset();
    VxPcSave = VxPcSaveState{};
    VxPcSaveInit();
    SaveMenuInit(3, nullptr, g_saveData.payload, SAVE_PAYLOAD_SIZE, 1, nullptr);
    Load(1);
    MenuFrames(100);
    ASSERT_EQ(g_saveMenus.gameLoaded, 1);
    EXPECT_TRUE(Drawn("Game Loaded"));
    ASSERT_EQ(SaveRead(), SAVE_READ_OK);
    EXPECT_EQ(progresstest::DescribeProgress(), saved);
    EXPECT_EQ(records_[0].objectivesDone, 3);
}

TEST_F(SaveMenus, AFailedWriteShowsFailedToSaveAndKeepsTheSlotList) {
    // No user folder: the service cannot write the slot.
    setenv("XDG_DOCUMENTS_DIR", "/proc/no_such_folder", 1);
    unsetenv("HOME");
    OsPathCacheFlush();
    VxPcStateReset();
    SaveInto(0);
    MenuFrames(100);
    EXPECT_TRUE(Drawn("Failed to Save"));
    EXPECT_EQ(g_saveMenus.gameSaved, 0);
    EXPECT_EQ(g_saveMenus.lastSlot, -1);
    MenuFrames(200);
    EXPECT_EQ(TopId(), (u32)SAVE_MENU_SLOTS);
    EXPECT_EQ(SaveMenuStartAutosave(), 0);
}

TEST_F(SaveMenus, AChangedBitLoadsAsCorruptAndLeavesTheGameAsItWas) {
    records_[0].objectivesDone = 2;
    ASSERT_TRUE(SaveWrite());
    SaveInto(0);
    MenuFrames(300);
    Press(kAccept);  // the autosave notice
    ASSERT_FALSE(GameMenuIsOpen());
    // Flip one bit of the payload in the slot file.
    ASSERT_NE(VxPcSaveGetPath(0), nullptr);
    std::string path = VxPcSaveGetPath(0);
    for (char& ch : path)
        if (ch == '\\') ch = '/';
    // The slot's data (payload and checksum) ends just before the file's
    // four-byte trailer.
    const auto size = std::filesystem::file_size(path);
    const std::streamoff at = (std::streamoff)size - 4 - (SAVE_PAYLOAD_SIZE + 4) + 100;
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(at);
    char c = 0;
    f.read(&c, 1);
    c ^= 0x10;
    f.seekp(at);
    f.write(&c, 1);
    f.close();
    ASSERT_TRUE(f.good() || !f.fail());
    std::memset(g_saveData.payload, 0xAB, SAVE_PAYLOAD_SIZE);
    Load(0);
    MenuFrames(100);
    EXPECT_TRUE(Drawn("Load Corrupted"));
    EXPECT_EQ(g_saveMenus.gameLoaded, 0);
    EXPECT_EQ(g_saveData.payload[100], 0xAB);
    EXPECT_EQ(g_saveMenus.lastSlot, -1);
}

TEST_F(SaveMenus, TheConfirmationNamesAnOverwriteAndAnEmptyLoadListSaysSo) {
    ASSERT_NE(GameMenuPush(SAVE_MENU_SLOTS, -1), nullptr);
    Press(kAccept);
    MenuFrames(2);
    EXPECT_TRUE(Drawn("Confirm Save?"));
    GameMenuPop();
    GameMenuPop();
    VxPcSave.present[0] = 1;
    ASSERT_NE(GameMenuPush(SAVE_MENU_SLOTS, -1), nullptr);
    Press(kAccept);
    MenuFrames(2);
    EXPECT_TRUE(Drawn("Are you sure you wish to overwrite this save file?"));
    GameMenuPop();
    GameMenuPop();
    VxPcSave.present[0] = 0;
    GameMenuPush(SAVE_MENU_LOAD_SLOTS, -1);
    ASSERT_EQ(TopId(), (u32)SAVE_MENU_NO_SAVES);
    MenuFrames(20);
    EXPECT_TRUE(Drawn("No Game data present"));
    Press(kAccept);
    EXPECT_FALSE(GameMenuIsOpen());
}

// Five slots: three show at a time, and the row slides one slot over ten
// frames as the choice passes its edge, with "<" and ">" while more slots
// lie that way; the slot accepted is the one chosen.
struct SlotLine {
    f32 x;
    s32 slot;
    int selected;
};
std::vector<SlotLine> g_lines;

TEST_F(SaveMenus, AFiveSlotRowShowsThreeAndSlidesAsTheChoicePassesItsEdge) {
    SaveMenuShutdown();
    SaveMenuInit(5, nullptr, g_saveData.payload, SAVE_PAYLOAD_SIZE, 1, nullptr);
    g_gameMenu.slotLine = [](f32 x, f32, int selected, int slot) { g_lines.push_back({x, slot, selected}); };
    ASSERT_NE(GameMenuPush(SAVE_MENU_SLOTS, -1), nullptr);
    auto frame = [&](u32 pressed) {
        g_lines.clear();
        MenuFrame(pressed);
    };
    // An arrow is a text of its own.
    auto Alone = [](const char* text) {
        for (const fetest::TextDraw& d : fetest::TextDraws())
            if (d.text == text) return true;
        return false;
    };
    auto slots = [] {
        std::vector<s32> v;
        for (const SlotLine& l : g_lines) v.push_back(l.slot);
        return v;
    };
    MenuFrames(20);
    frame(0);
    EXPECT_EQ(slots(), (std::vector<s32>{0, 1, 2}));
    EXPECT_FALSE(Alone("<"));
    EXPECT_TRUE(Alone(">"));
    Press(kRight);
    Press(kRight);
    MenuFrames(20);
    frame(kRight);  // past the right edge: the row slides in from the right
    EXPECT_EQ(slots(), (std::vector<s32>{1, 2, 3}));
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_GT(g_lines[0].x, -0.5f);
    EXPECT_EQ(g_lines[2].selected, 1);
    EXPECT_TRUE(Alone("<"));
    EXPECT_TRUE(Alone(">"));
    MenuFrames(10);
    frame(0);
    EXPECT_FLOAT_EQ(g_lines[0].x, -0.5f);
    EXPECT_FLOAT_EQ(g_lines[2].x, 0.5f);
    Press(kRight);
    MenuFrames(10);
    frame(0);
    EXPECT_EQ(slots(), (std::vector<s32>{2, 3, 4}));
    EXPECT_TRUE(Alone("<"));
    EXPECT_FALSE(Alone(">"));
    Press(kRight);  // the last slot: nothing further
    for (int i = 0; i < 3; ++i) Press(kLeft);
    MenuFrames(10);
    frame(0);
    EXPECT_EQ(slots(), (std::vector<s32>{1, 2, 3}));
    EXPECT_EQ(g_lines[0].selected, 1);
    Press(kAccept);
    EXPECT_EQ(g_saveMenus.chosen, 1);
    EXPECT_EQ(TopId(), (u32)SAVE_MENU_CONFIRM_SAVE);
}

// The slot named at start-up is read as the frontend is made: a good one
// continues the game; one whose checksum disagrees, or whose payload the
// game's reader refuses, leaves the payload and the progress as they were.
TEST_F(SaveMenus, TheFrontEndContinuesOnlyFromASlotThatChecks) {
    records_[0].objectivesDone = 3;
    ASSERT_TRUE(SaveWrite());
    std::vector<u8> good(SAVE_PAYLOAD_SIZE + 4);
    SaveMenuSlotData(good.data(), g_saveData.payload, SAVE_PAYLOAD_SIZE);
    std::vector<u8> flipped = good;
    flipped[100] ^= 0x10;
    std::vector<u8> refused = good;
    refused[0] = 9;  // another format word, with a checksum that agrees
    SaveMenuSlotData(refused.data(), refused.data(), SAVE_PAYLOAD_SIZE);
    ASSERT_EQ(VxPcSaveSlot(0, good.data(), (u32)good.size(), 0), 1);
    ASSERT_EQ(VxPcSaveSlot(1, flipped.data(), (u32)flipped.size(), 0), 1);
    ASSERT_EQ(VxPcSaveSlot(2, refused.data(), (u32)refused.size(), 0), 1);
    struct Case {
        s32 slot;
        bool continues;
    };
    // Each case's frontend takes the heap from the same place.
    BonusContentGet();
    u8* const mark = *LevelHeapCursorAddress();
    for (const Case c : {Case{1, false}, Case{2, false}, Case{-1, false}, Case{0, true}}) {
        *LevelHeapCursorAddress() = mark;
        records_[0].objectivesDone = 0;
        std::memset(g_saveData.payload, 0xAB, SAVE_PAYLOAD_SIZE);
        g_levelState.gameFlags &= ~GAME_FLAG_FRONTEND_REQUESTED;
        g_levelState.loadGameSlot = c.slot;
        ASSERT_NE(GetFrontEnd(), nullptr);
        EXPECT_EQ((g_levelState.gameFlags & GAME_FLAG_FRONTEND_REQUESTED) != 0, c.continues) << "slot " << c.slot;
        EXPECT_EQ(records_[0].objectivesDone, c.continues ? 3 : 0) << "slot " << c.slot;
        if (c.continues)
            EXPECT_EQ(std::memcmp(g_saveData.payload, good.data(), SAVE_PAYLOAD_SIZE), 0);
        else
            EXPECT_EQ(g_saveData.payload[100], 0xAB) << "slot " << c.slot;
        FrontEndShutdown();
    }
    g_levelState.loadGameSlot = -1;
    g_levelState.gameFlags &= ~GAME_FLAG_FRONTEND_REQUESTED;
}

TEST(SaveMenuChecksum, TheWordAfterThePayloadIsTheSumFromItsStart) {
    std::vector<u8> data(16 + 4, 0);
    data[0] = 1;
    data[4] = 2;
    const u32 sum = kSaveChecksumStart + 3;
    EXPECT_EQ(SaveMenuChecksum(data.data(), 16), sum);
    for (int i = 0; i < 4; ++i) data[16 + i] = (u8)(sum >> (8 * i));
    EXPECT_TRUE(SaveMenuChecksumOk(data.data(), 16));
    data[9] ^= 1;
    EXPECT_FALSE(SaveMenuChecksumOk(data.data(), 16));
    EXPECT_FALSE(SaveMenuChecksumOk(data.data(), 15));
}

}  // namespace
