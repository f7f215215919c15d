// Texture-animation scripts: compiled codes, timing, loops, triggers, the
// group mask, cross references, loading from a bundle or the disc, scene
// registration and the run-time refusals.
#include "vx2api/vx3d/vxtexanm.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vx2api/gamelib/listman.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"

namespace {

class TexAnimTest : public VxSceneTest {
protected:
    void SetUp() override {
        VxSceneTest::SetUp();
        VxTexAnimReset();
        arena_.cursor = arena_.Base();
    }
    void TearDown() override {
        VxTexAnimReset();
        ListManSetGuardHooks(nullptr, nullptr);
        VxSceneTest::TearDown();
    }
    VxTexAnimScript* Compile(const std::string& text) {
        // The memory file reads from low memory like every file image.
        u8* copy = scratch_.cursor;
        std::memcpy(copy, text.data(), text.size());
        scratch_.cursor += text.size();
        VxFileHandle h = VxMemFileOpen(copy, (int)text.size(), VX_FILE_MODE_READ);
        VxTexAnimScript* s = VxTexAnimCompile(h, &arena_.cursor, arena_.End());
        VxFileClose(h);
        return s;
    }
    std::vector<u16> Code(const VxTexAnimScript* s) {
        return std::vector<u16>(VxTexAnimCode(s), VxTexAnimCode(s) + s->codeCount);
    }
    // A scene of one animated material over textures 100 + i.
    struct Scene {
        VxMaterial* material;
        u16 textures[8];
        VxTexAnimEntry entry;
    };
    Scene* MakeScene(const VxTexAnimScript* script) {
        arena_.cursor = (u8*)(((uintptr_t)arena_.cursor + 15) & ~(uintptr_t)15);
        Scene* sc = (Scene*)arena_.cursor;
        arena_.cursor += sizeof(Scene);
        std::memset(sc, 0, sizeof *sc);
        sc->material = VxMaterialCreateInArena(&arena_.cursor, arena_.End());
        for (u16 i = 0; i < 8; ++i) sc->textures[i] = (u16)(100 + i);
        sc->entry.material = sc->material;
        sc->entry.firstTexture = sc->textures;
        sc->entry.frameCount = 8;
        sc->entry.instance = VxTexAnimCreateInstance(&arena_.cursor, sc->material, sc->textures, 8, script);
        EXPECT_EQ(VxTexAnimAddScene(&sc->entry, sc), 1);
        return sc;
    }
    // Frames at 60 per second; returns the texture the material shows.
    s16 Frames(Scene* sc, int n) {
        for (int i = 0; i < n; ++i) VxTexAnimUpdate(1.0f / 60.0f);
        return sc->material->texture;
    }
    VxLowArena arena_{64 * 1024};
    VxLowArena scratch_{64 * 1024};
};

TEST_F(TexAnimTest, CompiledCodes) {
    VxTexAnimScript* s = Compile(
        "scriptname Blink\n"
        "scriptmask 3\n"
        "start:\n"
        "tex 2\n"                       // 0
        "texr 4\n"                      // 2
        "texadj 1 0 3\n"                // 4
        "texadjr -1 2 0 5\n"            // 8
        "wait 60 1\n"                   // 13
        "rate 30 0 ; half a second\n"   // 16
        "on 5\n"
        "goto start\n"                  // 19
        "btex >= 2 start\n"             // 21
        "gosub sub\n"                   // 25
        "repeat 0 2\n"                  // 27
        "repend\n"                      // 30
        "off 31\n"
        "untiltex <> 1\n"               // 31
        "end\n"                         // 34
        "xdef ext\n"
        "xref ext\n"                    // 35
        "label sub\n"
        "ret\n");                       // 37
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "Blink");
    EXPECT_EQ(s->scriptMask, 3);
    const std::vector<u16> want = {0,  2,  1,  4,  2,  1,     0,  3,  3, 0xFFFF, 2, 0, 5, 4,  4096, 68, 7, 2048, 0,
                                   9,  0,  11, 4,  2,  0,     10, 37, 13, 65535, 2, 14, 15, 5, 1, 16, 17, 0, 12};
    EXPECT_EQ(Code(s), want);
    EXPECT_EQ(s->on[5], 19u);
    EXPECT_EQ(s->onMask, 1u << 5);
    EXPECT_EQ(s->off[31], 31u);
    EXPECT_EQ(s->offMask, 1u << 31);
    EXPECT_EQ(s->on[0], VX_TEXANIM_NONE);
    ASSERT_EQ(s->externalCount, 1u);
    EXPECT_EQ(s->externals[0].position, 35u);
    EXPECT_EQ(VxTexAnim.externalLabelCount, 1u);
    EXPECT_EQ(VxTexAnimFindScript("BLINK"), s);
    EXPECT_EQ(arena_.cursor, (u8*)(VxTexAnimCode(s) + want.size()));
    // The newest script heads the list.
    VxTexAnimScript* t = Compile("scriptname Two\nend\n");
    EXPECT_EQ(VxTexAnim.scripts, t);
    EXPECT_EQ(t->next.Get(), s);
    EXPECT_EQ(s->previous.Get(), t);
}

TEST_F(TexAnimTest, WaitTimes) {
    VxTexAnimScript* s = Compile("wait 60 0\nwait 1 0\nwait 30 0\n");
    EXPECT_EQ(Code(s), (std::vector<u16>{4, 4096, 0, 4, 68, 0, 4, 2048, 0}));
    // 60 frames keep the texture for one second: 4096 units, 64 frames of 64.
    Scene* sc = MakeScene(Compile("tex 1\nwait 60 0\ntex 2\nend\n"));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) VxTexAnimUpdate(1.0f / 64.0f);
        return sc->material->texture;
    };
    EXPECT_EQ(frames(1), 101);
    EXPECT_EQ(frames(1), 101);
    EXPECT_EQ(sc->entry.instance->timer, 4096 - 64);  // the wait begins this frame
    EXPECT_EQ(frames(62), 101);
    EXPECT_EQ(frames(1), 102);  // 64 frames after the change
    EXPECT_EQ(sc->material->attributes.layerTexture[0], 102);
}

TEST_F(TexAnimTest, TwoTexturesAlternateEveryHalfSecond) {
    Scene* sc = MakeScene(Compile("top: tex 0\nwait 30 0\ntex 1\nwait 30 0\ngoto top\n"));
    // Frame by frame at 60 a second (68 units each): a texture change takes a
    // frame of its own, the wait 2048 units (31 frames with it).
    std::vector<int> changes;
    s16 last = -1;
    for (int frame = 1; frame <= 130; ++frame) {
        const s16 t = Frames(sc, 1);
        if (t != last) changes.push_back(frame);
        last = t;
    }
    EXPECT_EQ(changes, (std::vector<int>{1, 32, 63, 94, 125}));
    EXPECT_EQ(last, 100);
}

TEST_F(TexAnimTest, LoopsAndBranches) {
    struct Case {
        const char* script;
        int frames;
        u32 index;
    };
    const Case cases[] = {
        {"repeat 3 0\ntexadj 1 0 9\nrepend\nend\n", 10, 4},        // the body runs four times
        {"tex 3\ntexadj 1 0 3\nend\n", 5, 3},                     // held at the top
        {"tex 0\ntexadj -1 0 3\nend\n", 5, 0},                    // and at the bottom
        {"repeat 0 0\ntexadj 1 0 6\nuntiltex >= 5\nend\n", 20, 5},  // until the index reaches 5
        {"tex 2\nbtex = 2 yes\ntex 6\nend\nyes: tex 7\nend\n", 5, 7},
        {"tex 2\nbtex < 2 yes\ntex 6\nend\nyes: tex 7\nend\n", 5, 6},
        {"tex 1\ngosub s\ntex 4\nend\ns: tex 5\nret\n", 6, 4},
        {"rate 1 0\ntex 1\ntex 2\ntex 3\nend\n", 3, 3},            // the rate spaces the changes
    };
    for (const Case& c : cases) {
        VxTexAnimReset();
        Scene* sc = MakeScene(Compile(c.script));
        Frames(sc, c.frames);
        EXPECT_EQ(sc->entry.instance->index, c.index) << c.script;
        EXPECT_EQ(sc->material->texture, (s16)(100 + c.index)) << c.script;
    }
}

TEST_F(TexAnimTest, TriggersRestartAtTheirEntries) {
    Scene* sc = MakeScene(Compile("tex 0\nwait 600 0\nend\non 3\ntex 1\nend\noff 3\ntex 2\nend\n"));
    EXPECT_EQ(Frames(sc, 3), 100);
    VxTexAnimSetTriggers(1u << 3);  // goes on while the instance waits
    EXPECT_EQ(Frames(sc, 1), 101);
    EXPECT_EQ(Frames(sc, 5), 101);  // held: the event fired once
    VxTexAnimSetTriggers(0);
    EXPECT_EQ(Frames(sc, 1), 102);
    // Another trigger without entries changes nothing.
    VxTexAnimSetTriggers(1u << 4);
    EXPECT_EQ(Frames(sc, 2), 102);
}

TEST_F(TexAnimTest, GroupMaskAndCrossReferences) {
    Scene* a = MakeScene(Compile("scriptmask 2\ntex 1\nend\n"));
    VxTexAnimSetMask(1);
    EXPECT_EQ(Frames(a, 3), 0);  // not its group: its texture stays
    VxTexAnimSetMask(3);
    EXPECT_EQ(Frames(a, 1), 101);
    // "xref" starts every other instance whose script defines the label there.
    VxTexAnimReset();
    Scene* b = MakeScene(Compile("tex 0\nend\nxdef flash\ntex 5\nend\n"));
    Scene* c = MakeScene(Compile("tex 0\nwait 30 0\nxref flash\ntex 1\nend\n"));
    Frames(c, 2);
    EXPECT_EQ(b->material->texture, 100);
    Frames(c, 31);
    EXPECT_EQ(c->material->texture, 101);
    EXPECT_EQ(b->material->texture, 105);
}

TEST_F(TexAnimTest, RunTimeRefusals) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"top: goto top\n", "without ending a frame"},
        {"tex 9\nend\n", "outside a table"},
        {"goto nowhere\ntex 1\n", "never defined"},
        {"r: repeat 2 0\ngoto r\n", "nests more than 16 repeats"},
        {"s: gosub s\n", "nests more than 16 gosubs"},
        {"on 40\n", "outside 0 to 31"},
        {"blink 3\n", "no keyword"},
        {"wait 2000 0\n", "longer than 16 s"},
    };
    for (const Case& c : cases) {
        VxTexAnimReset();
        reports_.clear();
        Scene* sc = MakeScene(Compile(c.script));
        Frames(sc, 2);
        EXPECT_TRUE(Reported(c.says)) << c.script;
    }
    // Too many labels: the first 64 are kept.
    std::string many;
    for (int i = 0; i < 70; ++i) many += "l" + std::to_string(i) + ":\n";
    reports_.clear();
    Compile(many);
    EXPECT_TRUE(Reported("more than 64 labels"));
    // A script that cannot fit is refused and the cursor kept.
    u8* before = arena_.cursor;
    VxFileHandle h = VxMemFileOpen((void*)"tex 1\n", 6, VX_FILE_MODE_READ);
    EXPECT_EQ(VxTexAnimCompile(h, &arena_.cursor, arena_.cursor + 8), nullptr);
    VxFileClose(h);
    EXPECT_EQ(arena_.cursor, before);
}

int g_guards, g_releases;

TEST_F(TexAnimTest, ScenesRegisterAndLeave) {
    ListManSetGuardHooks([] { ++g_guards; }, [] { ++g_releases; });
    g_guards = g_releases = 0;
    VxTexAnimScript* s = Compile("tex 1\nend\n");
    Scene* a = MakeScene(s);
    Scene* b = MakeScene(s);
    EXPECT_EQ(g_guards, 2);
    EXPECT_EQ(VxTexAnim.scenes->instances.Get(), &b->entry);
    VxTexAnimRemoveScene(&a->entry);
    EXPECT_EQ(g_guards, 3);
    EXPECT_EQ(g_releases, 3);
    EXPECT_EQ(VxTexAnim.scenes->next.Get(), nullptr);
    Frames(b, 1);
    EXPECT_EQ(a->material->texture, 0);  // no longer runs
    EXPECT_EQ(b->material->texture, 101);
    // All 64 registrations taken: refused with a warning.
    VxTexAnimReset();
    for (int i = 0; i < VX_TEXANIM_NODES; ++i) EXPECT_EQ(VxTexAnimAddScene(&b->entry, nullptr), 1);
    EXPECT_EQ(VxTexAnimAddScene(&a->entry, nullptr), 0);
    EXPECT_TRUE(Reported("registrations taken"));
}

// A loader registers and removes scenes while the frame end advances the
// registered ones, under the display-list lock the engine's guard hooks
// take: the frame never walks a half-linked registration and every node
// comes back (ThreadSanitizer watches the lock).
TEST_F(TexAnimTest, ALoaderRegistersScenesWhileTheFrameRunsThem) {
    if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
    VxDListGuardInstall();
    VxTexAnimScript* s = Compile("tex 1\nwait 1\ntex 2\nwait 1\nend\n");
    Scene* frameScene = MakeScene(s);
    constexpr int kScenes = 8;
    Scene* loaded[kScenes];
    for (Scene*& sc : loaded) {
        sc = MakeScene(s);
        VxTexAnimRemoveScene(&sc->entry);
    }
    std::atomic<bool> loaderDone{false};
    std::atomic<int> frames{0};
    std::thread loader([&] {
        // Start once the frame is running, so the two overlap however the
        // threads are scheduled.
        while (frames.load() == 0) std::this_thread::yield();
        for (int round = 0; round < 200; ++round) {
            for (Scene* sc : loaded) EXPECT_EQ(VxTexAnimAddScene(&sc->entry, sc), 1);
            for (Scene* sc : loaded) VxTexAnimRemoveScene(&sc->entry);
        }
        loaderDone = true;
    });
    do {
        Frames(frameScene, 1);
        ++frames;
    } while (!loaderDone.load());
    loader.join();
    EXPECT_GT(frames.load(), 0);
    int registered = 0, free = 0;
    for (VxTexAnimNode* n = VxTexAnim.scenes; n; n = n->next) ++registered;
    for (VxTexAnimNode* n = VxTexAnim.freeNodes; n; n = n->next) ++free;
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(registered + free, VX_TEXANIM_NODES);
    EXPECT_EQ(VxTexAnim.scenes->instances.Get(), &frameScene->entry);
}

// A level load starts by resetting the module on the worker while the
// loading screen's frame ends keep advancing it.
TEST_F(TexAnimTest, ALoaderResetsTheModuleWhileTheFrameRunsIt) {
    if (!VxRndrGetDListLock()) VxRndrInitLists(nullptr, nullptr);
    VxDListGuardInstall();
    VxTexAnimScript* s = Compile("tex 1\nwait 1\ntex 2\nwait 1\nend\n");
    Scene* sc = MakeScene(s);
    std::atomic<bool> loaderDone{false};
    std::atomic<int> frames{0};
    std::thread loader([&] {
        while (frames.load() == 0) std::this_thread::yield();
        for (int round = 0; round < 200; ++round) {
            VxTexAnimReset();
            EXPECT_EQ(VxTexAnimAddScene(&sc->entry, sc), 1);
        }
        loaderDone = true;
    });
    do {
        VxTexAnimSetTriggers((u32)frames.load() & 1);
        Frames(sc, 1);
        ++frames;
    } while (!loaderDone.load());
    loader.join();
    int registered = 0;
    for (VxTexAnimNode* n = VxTexAnim.scenes; n; n = n->next) ++registered;
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(VxTexAnim.mask, 0xFFFF);
}

TEST_F(TexAnimTest, OwnedInstancesAreFreedWithTheirScene) {
    VxTexAnimScript* s = Compile("tex 1\nend\n");
    arena_.cursor = (u8*)(((uintptr_t)arena_.cursor + 15) & ~(uintptr_t)15);
    VxTexAnimEntry* e = (VxTexAnimEntry*)arena_.cursor;
    arena_.cursor += sizeof *e;
    std::memset(e, 0, sizeof *e);
    u16* table = (u16*)arena_.cursor;
    arena_.cursor += 16;
    table[0] = 7;
    table[1] = 8;
    e->instance = VxTexAnimCreateInstance(nullptr, nullptr, table, 2, s);
    ASSERT_NE(e->instance.Get(), nullptr);
    ASSERT_EQ(VxTexAnimAddScene(e, nullptr), 1);
    VxTexAnimUpdate(0.1f);
    VxTexAnimRemoveScene(e);
    EXPECT_EQ(e->instance.Get(), nullptr);
    EXPECT_EQ(VxTexAnim.scenes, nullptr);
}

TEST_F(TexAnimTest, LoadsFromTheBundleOrTheDisc) {
    // The bundle: the list by its own name with ".cfg", scripts by name without folders.
    testsupport::Bytes list = {'a', 'n', 'i', 'm', '\\', 'o', 'n', 'e', '.', 't', 'x', 't', '\n',
                               's', 'c', 'r', '\\', 't', 'w', 'o', '.', 't', 'x', 't', '\n'};
    auto bytes = [](const char* s) { return testsupport::Bytes(s, s + std::strlen(s)); };
    Put("data/texanim.pak",
        testsupport::BuildBundle({{"texanim.cfg", list}, {"one.txt", bytes("scriptname One\nend\n")},
                                  {"two.txt", bytes("scriptname Two\ntex 1\nend\n")}}));
    u8* limit = arena_.End();
    VxTexAnimLoad("data\\texanim.lst", &arena_.cursor, limit);
    EXPECT_NE(VxTexAnimFindScript("one"), nullptr);
    ASSERT_NE(VxTexAnimFindScript("two"), nullptr);
    EXPECT_EQ(VxTexAnimFindScript("two")->codeCount, 3);
    EXPECT_EQ((uintptr_t)arena_.cursor % 16, 0u);
    EXPECT_LT(arena_.cursor, limit - 200);  // the bundle was only borrowed at the top

    // A bundle that cannot be loaded: the list and the scripts from the disc.
    VxTexAnimReset();
    Put("disc/texanim.pak", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Put("disc/texanim.lst", bytes("disc\\three.txt\n"));
    Put("disc/three.txt", bytes("scriptname Three\nend\n"));
    VxTexAnimLoad("disc\\texanim.lst", &arena_.cursor, limit);
    EXPECT_NE(VxTexAnimFindScript("three"), nullptr);

    // A damaged bundle with no list beside it: nothing is loaded, and the
    // bundle is named once.
    VxTexAnimReset();
    Put("bad/texanim.pak", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    reports_.clear();
    VxTexAnimLoad("bad\\texanim.lst", &arena_.cursor, limit);
    EXPECT_EQ(VxTexAnim.scripts, nullptr);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find("bad\\texanim.pak"), std::string::npos) << reports_[0];

    // No bundle at all: nothing is loaded.
    VxTexAnimReset();
    Put("none/texanim.lst", bytes("disc\\three.txt\n"));
    u8* before = arena_.cursor;
    VxTexAnimLoad("none\\texanim.lst", &arena_.cursor, limit);
    EXPECT_EQ(VxTexAnim.scripts, nullptr);
    EXPECT_EQ(arena_.cursor, before);
}

}  // namespace
