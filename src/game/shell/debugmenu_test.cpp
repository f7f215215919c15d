#include "game/shell/debugmenu.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/creatureshooks.h"
#include "game/shell/levellist.h"
#include "game/shell/provider_testkit.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/worldhooks.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/edtools/eduipointer.h"
#include "platform/os/osfile.h"
#include "vx2api/vx3d/vxdldump.h"
#include "vx2api/vxcore/vxfile.h"

namespace {

constexpr f32 kFrame = 1.0f / 64.0f;
std::vector<std::string> g_playerCalls;
int g_rigoChosen = 0;

class DebugMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        DebugMenusReset();
        g_playerCalls.clear();
        std::memset(&pad_, 0, sizeof pad_);
        eduiPointerSetMode(0);
        avail_ = LevelsAvailRecord{};
        const char* names[6] = {"FrontEnd", "demotranquility", "city", "qatar", "hexamar", "hexamarmrvi"};
        for (int i = 0; i < 6; ++i) avail_.levelNames[i] = avail_.lookupNames[i] = names[i];
        avail_.levelCount = 6;
        g_levelsAvail = &avail_;
    }
    void TearDown() override {
        DebugMenusReset();
        g_levelsAvail = nullptr;
    }
    // One frame of the editor with the buttons held (pressed: those not held
    // the frame before).
    int Update(u32 held = 0) {
        pad_.pressed = held & ~pad_.buttons;
        pad_.buttons = held;
        return GameChangesUpdate(kFrame, &pad_);
    }
    static eduiMenu* Current() { return g_debugMenus.stack[0]; }
    static eduiItem* ItemOf(eduiMenu* m, const std::string& text) {
        for (eduiItem* i = m ? m->first : nullptr; i; i = i->next)
            if (i->name && text == i->name) return i;
        return nullptr;
    }
    // Moves the current menu's selection to an item and presses cross on it.
    int Choose(const std::string& text) {
        eduiItem* i = ItemOf(Current(), text);
        EXPECT_NE(i, nullptr) << text;
        if (!i) return -1;
        Current()->current = i;
        const int r = Update(EDUI_PAD_CROSS);
        Release();
        return r;
    }
    // The toolkit's back button on the current menu.
    int Back() {
        const int r = Update(EDUI_PAD_TRIANGLE);
        Release();
        return r;
    }
    // The buttons let go before the next update.
    void Release() { pad_.buttons = 0; }
    static std::vector<std::string> Texts(eduiMenu* m) {
        std::vector<std::string> out;
        for (eduiItem* i = m ? m->first : nullptr; i; i = i->next) out.push_back(i->name ? i->name : "");
        return out;
    }
    static bool Ticked(eduiItem* i) { return i && (i->flags & EDUI_ITEM_TICKED); }
    VxPad pad_;
    LevelsAvailRecord avail_;
};

TEST_F(DebugMenuTest, GameChangesOpensItsMenuAndTheSceneManagerAddsItsEntry) {
    ShellWorldHooks world{};
    world.debugMenuAddEntries = [](eduiMenu* m) {
        eduiMenuAppendItem(static_cast<eduiMenu*>(m),
                           eduiItemCreate(9, nullptr, 0, 0, [](eduiMenu*, eduiItem*, u32) { ++g_rigoChosen; },
                                          "RigoSdk"));
    };
    ShellSetWorldHooks(&world);
    g_sceneManagerIndex = 0;
    EXPECT_EQ(Update(), 0);
    eduiMenu* m = Current();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "Game Changes");
    EXPECT_EQ(m->x, 70);
    EXPECT_EQ(m->y, 70);
    EXPECT_EQ(m->width, 180);
    EXPECT_EQ(m->heightLimit, 320);
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"Reset", "Change Level", "Mem Watch", "Dump Display Lists", "RigoSdk"}));
    g_rigoChosen = 0;
    Choose("RigoSdk");
    EXPECT_EQ(g_rigoChosen, 1);
    // Built once: the next update runs the same menu.
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Current(), m);
    // Down moves through the items, and the back button closes the menu.
    m->current = m->first;
    Update(EDUI_PAD_DOWN);
    Release();
    EXPECT_STREQ(m->current->name, "Change Level");
    EXPECT_EQ(Back(), 1);
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(g_debugMenus.gameChanges, nullptr);
    EXPECT_EQ(Update(), 0);  // built anew for the next opening
    EXPECT_NE(g_debugMenus.gameChanges, nullptr);
}

TEST_F(DebugMenuTest, KillNowKillsThePlayerAndClosesEveryMenu) {
    static Creature player;
    g_gameState.player = &player;
    ShellCreatureHooks creatures{};
    creatures.creatureKilled = [](Creature*) { return 0; };
    creatures.creatureSetEnergy = [](Creature*, f32 e) { g_playerCalls.push_back("energy " + std::to_string((int)e)); };
    creatures.creatureGetEnergy = [](Creature*) { return 0.0f; };
    creatures.creatureSetState = [](Creature*, s32 s, s32) { g_playerCalls.push_back("state " + std::to_string(s)); };
    ShellSetCreatureHooks(&creatures);
    Update();
    EXPECT_EQ(Choose("Reset"), 0);
    ASSERT_STREQ(Current()->name, "Reset");
    EXPECT_EQ(Current()->x, 256);
    EXPECT_EQ(Current()->heightLimit, 250);
    EXPECT_STREQ(g_debugMenus.stack[1]->name, "Game Changes");
    EXPECT_EQ(Choose("Kill Now"), 2);
    EXPECT_EQ(g_playerCalls, (std::vector<std::string>{"energy 0", "state 16"}));
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(g_debugMenus.gameChanges, nullptr);  // destroyed menus are built again next time
    EXPECT_EQ(g_debugMenus.closeRequest, 0);
    // A player already killed is left alone; the menus still close.
    creatures.creatureKilled = [](Creature*) { return 1; };
    ShellSetCreatureHooks(&creatures);
    g_playerCalls.clear();
    Update();
    Choose("Reset");
    EXPECT_EQ(Choose("Kill Now"), 2);
    EXPECT_TRUE(g_playerCalls.empty());
    g_gameState.player = nullptr;
}

TEST_F(DebugMenuTest, ChangeLevelListsTheLevelsWithTheCurrentOneChosen) {
    g_levelState.currentLevelIndex = 2;
    Update();
    Choose("Change Level");
    eduiMenu* m = Current();
    ASSERT_STREQ(m->name, "Select Level");
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"FrontEnd", "demotranquility", "city", "qatar", "hexamar",
                                                  "hexamarmrvi"}));
    ASSERT_NE(m->current, nullptr);
    EXPECT_STREQ(m->current->name, "city");
    EXPECT_TRUE(Ticked(m->current));
    EXPECT_FALSE(Ticked(ItemOf(m, "qatar")));
    EXPECT_EQ(Choose("qatar"), 2);
    EXPECT_EQ(g_levelState.currentLevelIndex, 3);  // requested
    EXPECT_EQ(Current(), nullptr);
}

TEST_F(DebugMenuTest, LevelSetsNarrowTheLevels) {
    avail_.sets[0] = {"Story", 1, 3};
    avail_.sets[1] = {"Bonus", 4, 2};
    avail_.setCount = 2;
    g_levelState.currentLevelIndex = 5;
    Update();
    Choose("Change Level");
    eduiMenu* sets = Current();
    ASSERT_STREQ(sets->name, "Select Level Set");
    EXPECT_EQ(Texts(sets), (std::vector<std::string>{"Story", "Bonus"}));
    EXPECT_FALSE(Ticked(ItemOf(sets, "Story")));
    EXPECT_TRUE(Ticked(ItemOf(sets, "Bonus")));
    Choose("Story");
    EXPECT_EQ(Texts(Current()), (std::vector<std::string>{"demotranquility", "city", "qatar"}));
    // Backing out of the level menu goes back to the sets; the last set runs
    // to the level count.
    EXPECT_EQ(Back(), 0);
    ASSERT_EQ(Current(), sets);
    Choose("Bonus");
    EXPECT_EQ(Texts(Current()), (std::vector<std::string>{"hexamar", "hexamarmrvi"}));
}

TEST_F(DebugMenuTest, TheMemoryWatchMenuListsTheMarksThatTookMemory) {
    shelltest::Heap heap(0x100000);
    shelltest::SampleMemMarks();
    g_levelState.persistentMarkCount = 1;
    Update();
    Choose("Mem Watch");
    eduiMenu* m = Current();
    EXPECT_STREQ(m->name, "Size 1.00M Free 0.81M Unac 0.0M");
    EXPECT_EQ(m->x, 120);
    EXPECT_EQ(m->width, 400);
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"+ Init Hardware [32.0k]", "- Scene Main [128.0k]    Unac{4.0k}",
                                                  "Free [832.0k]    Unac{28.0k}"}));
    for (eduiItem* i = m->first; i; i = i->next) EXPECT_EQ(i->alignment, DEBUG_MENU_ALIGN_LEFT);
    // The free line opens nothing.
    Choose("Free [832.0k]    Unac{28.0k}");
    EXPECT_EQ(Current(), m);
    Choose("- Scene Main [128.0k]    Unac{4.0k}");
    eduiMenu* detail = Current();
    EXPECT_STREQ(detail->name, "Mem for Scene Main");
    EXPECT_EQ(detail->x, 256);
    EXPECT_EQ(detail->width, 250);
    // Places are offsets from the heap base, so the text is the same on every run.
    EXPECT_EQ(Texts(detail), (std::vector<std::string>{"Used 128.0k", "Used 131072 bytes", "Start 0X9000",
                                                       "Stop 0X29000"}));
    for (eduiItem* i = detail->first; i; i = i->next) EXPECT_EQ(i->alignment, DEBUG_MENU_ALIGN_LEFT);
}

TEST_F(DebugMenuTest, FiveMenusStackAndClosingOneMakesTheOneBelowCurrent) {
    avail_.sets[0] = {"Story", 0, 6};
    avail_.setCount = 1;
    std::snprintf(g_levelState.marks[0].name, LEVEL_MARK_NAME_SIZE, "Fonts");
    g_levelState.marks[0].stop = g_levelState.marks[0].start + 16;
    g_levelState.memMarkCount = 1;
    Update();
    eduiMenu* gameChanges = Current();
    Choose("Reset");
    eduiMenu* reset = Current();
    DebugMenuOpenLevelSets(nullptr, nullptr, 0);
    Choose("Story");
    MemWatchOpen(nullptr, nullptr, 0);
    ASSERT_NE(Current()->first, nullptr);
    Choose(Current()->first->name);
    // Six menus: "Game Changes" dropped out of the stack but stays built.
    EXPECT_STREQ(Current()->name, "Mem for Fonts");
    EXPECT_EQ(g_debugMenus.stack[4], reset);
    EXPECT_EQ(g_debugMenus.gameChanges, gameChanges);
    // Opening a menu that is already on the stack brings it to the top once.
    MemWatchOpen(nullptr, nullptr, 0);
    EXPECT_EQ(g_debugMenus.stack[0], g_debugMenus.memWatch);
    EXPECT_NE(g_debugMenus.stack[1], g_debugMenus.memWatch);
    // Closing destroys the current menu and forgets it, so it is built anew.
    Back();
    EXPECT_EQ(g_debugMenus.memWatch, nullptr);
    EXPECT_STREQ(Current()->name, "Mem for Fonts");
    MemWatchCloseAll();
    EXPECT_EQ(Current(), nullptr);
    EXPECT_EQ(Update(), 0);  // back to "Game Changes", not built again
    EXPECT_EQ(Current(), gameChanges);
}

TEST_F(DebugMenuTest, DumpDisplayListsAsksTheNextFrameDrawForTheFullDump) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "debugmenu_dump";
    fs::remove_all(dir);
    fs::create_directories(dir);
    VxFileInit();
    VxFileSetDataPath((dir.string() + "/").c_str());
    OsPathCacheFlush();
    VxDumpInit();
    VxDumpOpen();  // nothing asked for yet: no dump
    EXPECT_FALSE(VxDumpIsActive());
    Update();
    Choose("Dump Display Lists");
    EXPECT_STREQ(Current()->name, "Game Changes");  // the menu stays open
    VxDumpOpen();
    EXPECT_TRUE(VxDumpIsActive());
    VxDListItem end = {};  // an empty list: its END ITEM alone
    end.opcode = VX_OP_END_ITEM;
    VxDumpList(0, &end, 0, nullptr, VxDumpFile());
    VxDumpClose();
    VxDumpOpen();  // one request, one frame
    EXPECT_FALSE(VxDumpIsActive());
    VxFileSetDataPath("");
    OsPathCacheFlush();
    std::string text;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (strcasecmp(e.path().filename().c_str(), VX_DUMP_FILE) == 0) {
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            text = ss.str();
        }
    EXPECT_FALSE(text.empty()) << "no " << VX_DUMP_FILE << " in " << dir;
    EXPECT_NE(text.find("<body bgcolor=\"#C0C0C0\">"), std::string::npos) << text;
    // A request of 2 writes the items, not only the headings.
    EXPECT_NE(text.find("0: "), std::string::npos) << text;
    if (!HasFailure()) fs::remove_all(dir);
}

TEST_F(DebugMenuTest, TheDrawDrawsOnlyTheCurrentMenu) {
    GameChangesDraw();  // nothing open: nothing to draw
    Update();
    Choose("Reset");
    GameChangesDraw();
    // The toolkit laid out (and drew) the current menu only.
    EXPECT_GE(g_debugMenus.reset->drawnWidth, 0);
    EXPECT_EQ(g_debugMenus.gameChanges->drawnWidth, -1);
}

}  // namespace
