// Character memory: slots by class, loading a name with its further
// models (not its numbered variants or weapon parts), a refused load when no
// slot is free, unloading and the high-water mark, the guarded dump, and the
// player swap's job on the real worker and inline, with cancel.
#include <algorithm>
#include <filesystem>

#include "chardef/charactermem.h"
#include "chardef/chargame_testkit.h"
#include "platform/os/osthread.h"
#include "vx2api/gamelib/vxbg.h"

using namespace cdtest;

namespace {

const char* const kNames[] = {"Wexbolt", "WexboltB", "Wexbolt07", "WexboltLeftArm", "DroneX",
                              "ped_joe", "Tamber", "Murkan", "Sentrax"};

int g_emptyFrames;
int g_recordUpdates;
bool g_cancelAfterFirst;
// Set by a test: the job's first load on the worker signals reached and
// waits for release.
OsEvent* g_loadReached = nullptr;
OsEvent* g_loadRelease = nullptr;

class CharacterMemory : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ASSERT_EQ(Init({CB_TAG_SETS, 12}), 1);
        g_emptyFrames = 0;
        g_recordUpdates = 0;
        g_cancelAfterFirst = false;
        CharacterBGSetInline(0);
        CharMemSetDumpEnabled(0);
        std::string config;
        for (const char* n : kNames) config += std::string("CREATURE\n  CHARACTER ") + n + "\n  ENDCHARACTER\nENDCREATURE\n";
        ReadConfig("game.cfg", config);
        ASSERT_EQ(table_.count, 9);
        for (int i = 0; i < table_.count; ++i) {
            const std::string n = kNames[i];
            AnimSet* set = Parse(n + ".def", "CHARACTER " + n + "\n  PATH chars\\" + n +
                                                  "\n  ANIMGROUP idle\n    ANIMENTRY idle idle\n    ENDANIMENTRY\n"
                                                  "  ENDANIMGROUP\nENDCHARACTER\n");
            ASSERT_NE(set, nullptr);
            PutBytes("chars/" + n + "/" + n + "_PC.pak", Bundle({{"idle.an3", MovingAnim(25)}}));
            table_.defs[i]->animSet = set;
            CharacterAnimBind(table_.defs[i], set);
        }
        CharGameHooks h = GameHooks();
        h.renderEmptyFrames = [](int n) { g_emptyFrames += n; };
        h.levelSetLoaded = [](CharacterDef* const*, int) {
            ++g_recordUpdates;
            if (g_cancelAfterFirst) CharacterBGLoaderGet()->cancel.store(1);
            if (g_loadReached && VxBGIsWorkerThread()) {
                OsEventSet(g_loadReached);
                OsEventWait(g_loadRelease, 20000);
            }
        };
        CharGameSetHooks(&h);
        CharacterMemoryInit(&table_, CharacterMemorySize());
    }
    void TearDown() override {
        CharacterUnloadAll(&table_);
        CharacterLoadedClear();
        CharacterBGSetInline(0);
        GameTest::TearDown();
    }
    CharacterDef* Def(const char* name) { return CharacterDefFind(&table_, name); }
    const CharacterSlot& Slot(int i) const { return table_.slots.slots[i]; }
};

}  // namespace

TEST_F(CharacterMemory, SlotsTakeCharactersByClassAndRefuseWhenFull) {
    ASSERT_EQ(table_.slots.count, 25);
    EXPECT_EQ(CharacterMemorySize(), 19u << 20);
    EXPECT_EQ(Slot(0).size, 0x40000u);
    EXPECT_EQ(Slot(16).size, 0x100000u);
    EXPECT_EQ(Slot(22).size, 0x300000u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ((uintptr_t)Slot(i).start % 32, 0u);

    // A name loads with its further model, not its numbered variant or its arm.
    CharacterSlotLoad(&table_, "Wexbolt");
    ASSERT_EQ(CharacterLoadedCount(), 2);
    EXPECT_EQ(CharacterLoadedGet(0), Def("Wexbolt"));
    EXPECT_EQ(CharacterLoadedGet(1), Def("WexboltB"));
    EXPECT_EQ(Def("Wexbolt")->loadState, CHARACTER_LOADED);
    EXPECT_EQ(Def("Wexbolt07")->loadState, 0);
    EXPECT_EQ(Def("WexboltLeftArm")->loadState, 0);
    EXPECT_TRUE(Slot(22).inUse);
    EXPECT_EQ(Slot(22).owner, Def("Wexbolt"));
    EXPECT_EQ(Def("Wexbolt")->slotMemStart, Slot(22).start);
    EXPECT_LE(Def("WexboltB")->slotMemEnd, Slot(22).end);
    EXPECT_GT(Slot(22).charSize, 0u);
    EXPECT_EQ(Slot(22).waterMark, Slot(22).charSize);
    EXPECT_EQ(Def("Wexbolt")->animSet->loadCount, 1);
    EXPECT_NE(Def("Wexbolt")->animSet->files[0].anim, nullptr);
    EXPECT_TRUE(CharacterIsLoaded("wexbolt"));
    EXPECT_FALSE(CharacterIsLoaded("Wexbolt07"));
    EXPECT_TRUE(CharacterModelLoaded(&table_, "Wexbolt"));  // not Wexbolt07, not the arm
    EXPECT_EQ(CharacterNameMatch("Wexbolt07", "Wexbolt"), nullptr);
    const char* b = "WexboltB";
    EXPECT_EQ(CharacterNameMatch(b, "WEXBOLT"), b);
    EXPECT_TRUE(CharacterIsWeaponPartName("WexboltLeftArm"));

    CharacterSlotLoad(&table_, "DroneX");
    EXPECT_EQ(Slot(16).owner, Def("DroneX"));
    CharacterSlotLoad(&table_, "ped_joe");
    EXPECT_EQ(Slot(0).owner, Def("ped_joe"));
    CharacterSlotLoad(&table_, "Tamber");
    CharacterSlotLoad(&table_, "Murkan");
    EXPECT_EQ(Slot(23).owner, Def("Tamber"));
    EXPECT_EQ(Slot(24).owner, Def("Murkan"));
    // A fourth robot finds no 3 MB slot: refused, nothing loaded at 0.
    CharacterSlotLoad(&table_, "Sentrax");
    EXPECT_EQ(ReportsWith("character Sentrax: no free slot of 3072 KB"), 1);
    EXPECT_EQ(Def("Sentrax")->loadState, 0);
    EXPECT_EQ(Def("Sentrax")->slotMemStart, nullptr);
    EXPECT_EQ(Def("Sentrax")->animSet->loadCount, 0);

    // Unloading frees the slot; the next robot reuses it.
    const int before = CharacterLoadedCount();
    CharacterSlotUnload(&table_, "Tamber", 1);
    EXPECT_EQ(g_emptyFrames, 2);
    EXPECT_FALSE(Slot(23).inUse);
    EXPECT_EQ(Def("Tamber")->loadState, 0);
    EXPECT_EQ(Def("Tamber")->animSet->loadCount, 0);
    EXPECT_EQ(CharacterLoadedCount(), before - 1);
    const u32 mark = Slot(23).waterMark;
    CharacterSlotLoad(&table_, "Sentrax");
    EXPECT_EQ(Slot(23).owner, Def("Sentrax"));
    EXPECT_EQ(Slot(23).waterMark, mark);  // same size: the mark stays
    // A name no definition or creature type has loads nothing.
    CharacterSlotLoad(&table_, "Nobody");
    EXPECT_EQ(CharacterLoadedCount(), before);
}

// A heap cursor between two 32-byte boundaries still gives every slot:
// the block starts on the slots' boundary.
TEST_F(CharacterMemory, EverySlotFitsWhereverTheHeapCursorStands) {
    static int warnings;
    warnings = 0;
    VxReportSetSink([](VxReportKind, const char*) { ++warnings; });
    for (int pad : {0, 16}) {
        Game().heapCursor = reinterpret_cast<u8*>(((uintptr_t)Game().heap + 31) & ~(uintptr_t)31) + pad;
        CharacterMemoryInit(&table_, CharacterMemorySize());
        EXPECT_EQ(table_.slots.count, 25) << pad;
        EXPECT_LE(table_.slots.slots[24].end, Game().heapCursor) << pad;
    }
    VxReportSetSink(nullptr);
    EXPECT_EQ(warnings, 0);
}

TEST_F(CharacterMemory, TheDumpIsWrittenOnlyBehindItsSwitch) {
    std::filesystem::create_directories(dir_ + "/CharMem");
    OsPathCacheFlush();
    CharacterSlotLoad(&table_, "Murkan");
    OsPathCacheFlush();
    EXPECT_FALSE(VxFileExists("CharMem\\Dump000.txt"));
    CharMemSetDumpEnabled(1);
    CharMemDump(&table_.slots);
    CharMemDump(&table_.slots);
    CharMemSetDumpEnabled(0);
    OsPathCacheFlush();
    ASSERT_TRUE(VxFileExists("CharMem\\Dump000.txt"));
    ASSERT_TRUE(VxFileExists("CharMem\\Dump001.txt"));
    // Read back through the engine: the host spells the name its own way.
    VxFileHandle f = VxFileOpen("CharMem\\Dump000.txt", VX_FILE_MODE_READ);
    ASSERT_NE(f, 0);
    std::string text(8192, 0);
    text.resize((size_t)VxFileRead(f, text.data(), (int)text.size()));
    VxFileClose(f);
    EXPECT_NE(text.find("0: EMPTY: '          Unused' - CharSize=   0KB, Slotsize= 256KB, WaterMark=   0KB\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("22: USED:  '          Murkan' - CharSize="), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST_F(CharacterMemory, TheSwapRunsOnTheWorker) {
    VxBGStart();
    Game().startChar = "Tamber";
    CharacterSlotLoad(&table_, "Tamber");
    CharacterBGLoader* l = CharacterBGLoaderGet();
    // Asking for the level's own character queues nothing.
    CharacterBGReplace(l, "tamber");
    EXPECT_EQ(l->loadCount, 0u);
    CharacterBGReplace(l, "Murkan");
    EXPECT_EQ(l->unloadCount, 1u);
    EXPECT_EQ(l->loadCount, 1u);
    EXPECT_STREQ(l->swapName, "Murkan");
    OsEvent* done = OsEventCreate(1, 0, nullptr);
    // Frozen, the worker cannot start the job: busy holds from the posting.
    VxBGFreeze();
    ASSERT_EQ(CharacterBGPost(l), 1);
    EXPECT_EQ(CharacterBGLoadBusy(), 1);
    EXPECT_EQ(CharacterBGPost(l), 0);  // one swap at a time
    // Jobs run in order: this one ends after the swap.
    OsEvent* arg = done;
    ASSERT_NE(VxBGQueueData([](VxBGJob* j) { OsEventSet(*reinterpret_cast<OsEvent**>(j->arguments)); }, nullptr, &arg,
                            sizeof arg),
              nullptr);
    VxBGThaw();
    ASSERT_EQ(OsEventWait(done, 20000), 0);
    OsEventDestroy(done);
    EXPECT_EQ(CharacterBGLoadBusy(), 0);
    EXPECT_EQ(g_characterUnloadsDone.load(), 1);
    EXPECT_EQ(g_characterJobRunning.load(), 0);
    EXPECT_EQ(Def("Tamber")->loadState, 0);
    EXPECT_EQ(Def("Murkan")->loadState, CHARACTER_LOADED);
    EXPECT_EQ(Slot(22).owner, Def("Murkan"));
    EXPECT_EQ(l->loadCount, 0u);
    EXPECT_EQ(l->unloadCount, 0u);
}

TEST_F(CharacterMemory, TheSwapRunsInlineAndCancelStopsItBeforeTheNextLoad) {
    CharacterBGSetInline(1);
    CharacterSlotLoad(&table_, "Tamber");
    CharacterBGLoader* l = CharacterBGLoaderGet();
    CharacterBGQueueUnload(l, "Tamber");
    CharacterBGQueueLoad(l, "Murkan");
    CharacterBGQueueLoad(l, "DroneX");
    g_cancelAfterFirst = true;
    EXPECT_EQ(CharacterBGPost(l), 1);
    EXPECT_EQ(CharacterBGLoadBusy(), 0);
    EXPECT_EQ(Def("Tamber")->loadState, 0);  // the unload stays done
    EXPECT_EQ(Def("Murkan")->loadState, CHARACTER_LOADED);
    EXPECT_EQ(Def("DroneX")->loadState, 0);  // cancelled before it
    EXPECT_EQ(l->loadCount, 0u);
}

// Loads and unloads asked for while a swap job owns the loader's lists wait
// on the main thread, in the order asked, and go to the next job: one asked
// for while the job loads is neither raced nor lost when the job empties
// its lists.
TEST_F(CharacterMemory, RequestsDuringASwapWaitForTheNextJob) {
    VxBGStart();
    CharacterSlotLoad(&table_, "Tamber");
    CharacterSlotLoad(&table_, "Sentrax");
    CharacterBGLoader* l = CharacterBGLoaderGet();
    CharacterBGQueueUnload(l, "Tamber");
    CharacterBGQueueLoad(l, "Murkan");
    CharacterBGQueueLoad(l, "DroneX");
    g_loadReached = OsEventCreate(1, 0, nullptr);
    g_loadRelease = OsEventCreate(1, 0, nullptr);
    ASSERT_EQ(CharacterBGPost(l), 1);
    ASSERT_EQ(OsEventWait(g_loadReached, 20000), 0);  // Murkan is loaded, DroneX not yet
    CharacterBGQueueUnload(l, "Sentrax");
    CharacterBGQueueLoad(l, "WexboltB");
    EXPECT_EQ(CharacterBGTakeDeferred(l), 0);  // still the job's
    EXPECT_EQ(l->deferredCount, 2u);
    OsEventSet(g_loadRelease);
    while (CharacterBGLoadBusy()) VxBGWaitStep();
    OsEventDestroy(g_loadReached);
    OsEventDestroy(g_loadRelease);
    g_loadReached = g_loadRelease = nullptr;
    EXPECT_EQ(Def("DroneX")->loadState, CHARACTER_LOADED);
    EXPECT_EQ(Def("Sentrax")->loadState, CHARACTER_LOADED);  // not this job's
    EXPECT_EQ(l->loadCount, 0u);
    EXPECT_EQ(l->unloadCount, 0u);

    // The first call after the job takes them, then its own.
    CharacterBGQueueLoad(l, "ped_joe");
    EXPECT_EQ(l->deferredCount, 0u);
    ASSERT_EQ(l->unloadCount, 1u);
    EXPECT_STREQ(l->unloadNames[0], "Sentrax");
    ASSERT_EQ(l->loadCount, 2u);
    EXPECT_STREQ(l->loadNames[0], "WexboltB");
    EXPECT_STREQ(l->loadNames[1], "ped_joe");
    CharacterBGSetInline(1);
    ASSERT_EQ(CharacterBGPost(l), 1);
    EXPECT_EQ(Def("Sentrax")->loadState, 0);
    EXPECT_EQ(Def("WexboltB")->loadState, CHARACTER_LOADED);
    EXPECT_EQ(Def("ped_joe")->loadState, CHARACTER_LOADED);
}

// The name a swap waits for is the loader's own copy: the names the job's
// lists held are rewound with its pool when it ends, and a request made
// before the swap runs must not change which character the player becomes.
TEST_F(CharacterMemory, TheSwapNameOutlivesTheJobsNamePool) {
    CharacterBGSetInline(1);
    Game().startChar = "Tamber";
    CharacterSlotLoad(&table_, "Tamber");
    CharacterBGLoader* l = CharacterBGLoaderGet();
    CharacterBGReplace(l, "Murkan");
    ASSERT_EQ(CharacterBGPost(l), 1);
    CharacterBGQueueLoad(l, "DroneX");
    CharacterBGQueueLoad(l, "ped_joe");
    EXPECT_STREQ(l->swapName, "Murkan");
    ASSERT_EQ(CharacterBGPost(l), 1);
    EXPECT_STREQ(l->swapName, "Murkan");
    l->swapName = nullptr;
}
