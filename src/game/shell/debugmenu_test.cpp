#include "game/shell/debugmenu.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/levellist.h"
#include "game/shell/shell_testkit.h"

namespace {

// A toolkit that keeps each menu's title, place and items.
struct FakeItem {
    int id;
    bool checked;
    void (*select)(void*, int);
    std::string text;
    u32 align = 0x40;
};
struct FakeMenu {
    f32 x, y, w, h;
    std::string title;
    void (*close)(void*);
    std::vector<std::unique_ptr<FakeItem>> items;
    FakeItem* current = nullptr;
};
std::vector<std::unique_ptr<FakeMenu>> g_menus;
std::vector<std::string> g_log;

FakeMenu* AsMenu(void* m) { return static_cast<FakeMenu*>(m); }

const ShellEditorHooks kToolkit = [] {
    ShellEditorHooks h{};
    h.menuCreate = [](f32 x, f32 y, f32 w, f32 hgt, void*, void (*close)(void*), const char* title) -> void* {
        g_menus.push_back(std::make_unique<FakeMenu>(FakeMenu{x, y, w, hgt, title, close, {}, nullptr}));
        g_log.push_back(std::string("create ") + title);
        return g_menus.back().get();
    };
    h.menuDestroy = [](void* m) {
        g_log.push_back("destroy " + AsMenu(m)->title);
        g_menus.erase(std::find_if(g_menus.begin(), g_menus.end(), [m](const auto& p) { return p.get() == m; }));
    };
    h.menuAppendItem = [](void* m, int id, int checked, void (*select)(void*, int), const char* text) -> void* {
        AsMenu(m)->items.push_back(std::make_unique<FakeItem>(FakeItem{id, checked != 0, select, text}));
        AsMenu(m)->current = AsMenu(m)->items.back().get();
        return AsMenu(m)->current;
    };
    h.menuProcess = [](void* m) { g_log.push_back("process " + AsMenu(m)->title); };
    h.menuDraw = [](void* m) { g_log.push_back("draw " + AsMenu(m)->title); };
    h.itemSetAlign = [](void* item, u32 a) { static_cast<FakeItem*>(item)->align = a; };
    h.menuSetCurrent = [](void* m, void* item) { AsMenu(m)->current = static_cast<FakeItem*>(item); };
    return h;
}();

std::vector<std::string> g_playerCalls;

class DebugMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        DebugMenusReset();
        g_menus.clear();
        g_log.clear();
        g_playerCalls.clear();
        ShellSetEditorHooks(&kToolkit);
        avail_ = LevelsAvailRecord{};
        const char* names[6] = {"FrontEnd", "demotranquility", "city", "qatar", "hexamar", "hexamarmrvi"};
        for (int i = 0; i < 6; ++i) avail_.levelNames[i] = avail_.lookupNames[i] = names[i];
        avail_.levelCount = 6;
        g_levelsAvail = &avail_;
    }
    void TearDown() override {
        DebugMenusReset();
        g_levelsAvail = nullptr;
        g_menus.clear();
    }
    static FakeMenu* Current() { return AsMenu(g_debugMenus.stack[0]); }
    static FakeItem* ItemOf(FakeMenu* m, const std::string& text) {
        for (auto& i : m->items)
            if (i->text == text) return i.get();
        return nullptr;
    }
    // The toolkit calls an item's callback when it is chosen.
    static void Choose(const std::string& text) {
        FakeItem* i = ItemOf(Current(), text);
        ASSERT_NE(i, nullptr) << text;
        ASSERT_NE(i->select, nullptr) << text;
        i->select(i, i->id);
    }
    static std::vector<std::string> Texts(FakeMenu* m) {
        std::vector<std::string> out;
        for (auto& i : m->items) out.push_back(i->text);
        return out;
    }
    LevelsAvailRecord avail_;
};

TEST_F(DebugMenuTest, GameChangesOpensItsMenuAndTheSceneManagerAddsItsEntry) {
    ShellWorldHooks world{};
    world.debugMenuAddEntries = [](void* m) { kToolkit.menuAppendItem(m, 9, 0, nullptr, "RigoSdk"); };
    ShellSetWorldHooks(&world);
    g_sceneManagerIndex = 0;
    EXPECT_EQ(GameChangesUpdate(), 0);
    FakeMenu* m = Current();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->title, "Game Changes");
    EXPECT_EQ(m->x, 70.0f);
    EXPECT_EQ(m->h, 320.0f);
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"Reset", "Change Level", "Mem Watch", "RigoSdk"}));
    GameChangesDraw();
    EXPECT_EQ(g_log.back(), "draw Game Changes");
    // Built once: the next update processes the same menu.
    EXPECT_EQ(GameChangesUpdate(), 0);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "create Game Changes"), 1);
}

TEST_F(DebugMenuTest, KillNowKillsThePlayerAndClosesEveryMenu) {
    static int player = 0;
    g_gameState.player = &player;
    ShellCreatureHooks creatures{};
    creatures.creatureKilled = [](void*) { return 0; };
    creatures.creatureSetEnergy = [](void*, f32 e) { g_playerCalls.push_back("energy " + std::to_string((int)e)); };
    creatures.creatureGetEnergy = [](void*) { return 0.0f; };
    creatures.creatureSetState = [](void*, s32 s, s32) { g_playerCalls.push_back("state " + std::to_string(s)); };
    ShellSetCreatureHooks(&creatures);
    GameChangesUpdate();
    Choose("Reset");
    ASSERT_EQ(Current()->title, "Reset");
    EXPECT_EQ(Current()->x, 256.0f);
    EXPECT_EQ(AsMenu(g_debugMenus.stack[1])->title, "Game Changes");
    Choose("Kill Now");
    EXPECT_EQ(g_playerCalls, (std::vector<std::string>{"energy 0", "state 16"}));
    EXPECT_EQ(GameChangesUpdate(), 2);
    EXPECT_EQ(g_debugMenus.stack[0], nullptr);
    EXPECT_TRUE(g_menus.empty());
    EXPECT_EQ(g_debugMenus.gameChanges, nullptr);  // destroyed menus are built again next time
    EXPECT_EQ(g_debugMenus.closeRequest, 0);
    // A player already killed is left alone; the menus still close.
    creatures.creatureKilled = [](void*) { return 1; };
    ShellSetCreatureHooks(&creatures);
    g_playerCalls.clear();
    GameChangesUpdate();
    Choose("Reset");
    Choose("Kill Now");
    EXPECT_TRUE(g_playerCalls.empty());
    EXPECT_EQ(GameChangesUpdate(), 2);
    g_gameState.player = nullptr;
}

TEST_F(DebugMenuTest, ChangeLevelListsTheLevelsWithTheCurrentOneChosen) {
    g_levelState.currentLevelIndex = 2;
    GameChangesUpdate();
    Choose("Change Level");
    FakeMenu* m = Current();
    ASSERT_EQ(m->title, "Select Level");
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"FrontEnd", "demotranquility", "city", "qatar", "hexamar",
                                                  "hexamarmrvi"}));
    ASSERT_NE(m->current, nullptr);
    EXPECT_EQ(m->current->text, "city");
    EXPECT_TRUE(m->current->checked);
    Choose("qatar");
    EXPECT_EQ(g_levelState.currentLevelIndex, 3);  // requested
    EXPECT_EQ(GameChangesUpdate(), 2);
    EXPECT_TRUE(g_menus.empty());
}

TEST_F(DebugMenuTest, LevelSetsNarrowTheLevels) {
    avail_.sets[0] = {"Story", 1, 3};
    avail_.sets[1] = {"Bonus", 4, 2};
    avail_.setCount = 2;
    g_levelState.currentLevelIndex = 5;
    GameChangesUpdate();
    Choose("Change Level");
    FakeMenu* sets = Current();
    ASSERT_EQ(sets->title, "Select Level Set");
    EXPECT_EQ(Texts(sets), (std::vector<std::string>{"Story", "Bonus"}));
    EXPECT_FALSE(ItemOf(sets, "Story")->checked);
    EXPECT_TRUE(ItemOf(sets, "Bonus")->checked);
    Choose("Story");
    EXPECT_EQ(Texts(Current()), (std::vector<std::string>{"demotranquility", "city", "qatar"}));
    // Closing the level menu goes back to the sets; the last set runs to the level count.
    Current()->close(Current());
    ASSERT_EQ(Current(), sets);
    Choose("Bonus");
    EXPECT_EQ(Texts(Current()), (std::vector<std::string>{"hexamar", "hexamarmrvi"}));
}

TEST_F(DebugMenuTest, TheMemoryWatchMenuListsTheMarksThatTookMemory) {
    shelltest::Heap heap(0x100000);
    shelltest::SampleMemMarks();
    g_levelState.persistentMarkCount = 1;
    GameChangesUpdate();
    Choose("Mem Watch");
    FakeMenu* m = Current();
    EXPECT_EQ(m->title, "Size 1.00M Free 0.81M Unac 0.0M");
    EXPECT_EQ(m->w, 400.0f);
    EXPECT_EQ(Texts(m), (std::vector<std::string>{"+ Init Hardware [32.0k]", "- Scene Main [128.0k]    Unac{4.0k}",
                                                  "Free [832.0k]    Unac{28.0k}"}));
    for (auto& i : m->items) EXPECT_EQ(i->align, DEBUG_MENU_ALIGN_LEFT);
    EXPECT_EQ(m->items[2]->select, nullptr);  // the free line opens nothing
    Choose("- Scene Main [128.0k]    Unac{4.0k}");
    FakeMenu* detail = Current();
    EXPECT_EQ(detail->title, "Mem for Scene Main");
    EXPECT_EQ(Texts(detail), (std::vector<std::string>{"Used 128.0k", "Used 131072 bytes", "Start 0X9000",
                                                       "Stop 0X29000"}));
    for (auto& i : detail->items) EXPECT_EQ(i->align, DEBUG_MENU_ALIGN_LEFT);
}

TEST_F(DebugMenuTest, FiveMenusStackAndClosingOneMakesTheOneBelowCurrent) {
    avail_.sets[0] = {"Story", 0, 6};
    avail_.setCount = 1;
    std::snprintf(g_levelState.marks[0].name, LEVEL_MARK_NAME_SIZE, "Fonts");
    g_levelState.memMarkCount = 1;
    GameChangesUpdate();
    void* gameChanges = g_debugMenus.stack[0];
    Choose("Reset");
    void* reset = g_debugMenus.stack[0];
    DebugMenuOpenLevelSets(nullptr, 0);
    Choose("Story");
    MemWatchOpen(nullptr, 0);
    MemWatchOpenMark(nullptr, 0);
    // Six menus: "Game Changes" dropped out of the stack but stays built.
    EXPECT_EQ(Current()->title, "Mem for Fonts");
    EXPECT_EQ(g_debugMenus.stack[4], reset);
    EXPECT_EQ(g_menus.size(), 6u);
    // Opening a menu that is already on the stack brings it to the top once.
    MemWatchOpen(nullptr, 0);
    EXPECT_EQ(g_debugMenus.stack[0], g_debugMenus.memWatch);
    EXPECT_NE(g_debugMenus.stack[1], g_debugMenus.memWatch);
    // Closing destroys the current menu and forgets it, so it is built anew.
    Current()->close(Current());
    EXPECT_EQ(g_debugMenus.memWatch, nullptr);
    EXPECT_EQ(Current()->title, "Mem for Fonts");
    MemWatchCloseAll();
    EXPECT_EQ(g_debugMenus.stack[0], nullptr);
    EXPECT_EQ(g_menus.size(), 1u);
    EXPECT_EQ(GameChangesUpdate(), 0);  // back to "Game Changes", not built again
    EXPECT_EQ(g_debugMenus.stack[0], gameChanges);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "create Game Changes"), 1);
    // Without a toolkit nothing is built and the editor ends.
    MemWatchCloseAll();
    DebugMenusReset();
    ShellSetEditorHooks(nullptr);
    EXPECT_EQ(GameChangesUpdate(), 1);
}

}  // namespace
