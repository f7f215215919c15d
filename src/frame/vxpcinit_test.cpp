// The start-up: its order seen through the state each step finds, the
// defaults of an end-only list, the tag reader's rules, and the game's own
// list brought up headless.
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame_testkit.h"
#include "pc/pcconfig.h"
#include "platform/os/oswindow.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

using frametest::EngineTest;
using frametest::ReadTags;

struct Seen {
    std::string step;
    bool window, device, input, lists, font, pads, settingsPath;
    int language;
};
std::vector<Seen> g_seen;
VxPad* g_pads[2];

void Note(const char* step) {
    g_seen.push_back({step, VxPc.mainWindow != nullptr, VxPcDev.device != nullptr, VxInputGetSystem() != nullptr,
                      VxDynMaterialDisplay() != nullptr, VxFontGetCurrent() != nullptr, g_pads[0] != nullptr,
                      VxPcConfig.path[0] != 0, VxGetLanguage()});
}

const Seen& At(const char* step) {
    for (const Seen& s : g_seen)
        if (s.step == step) return s;
    static Seen none{};
    ADD_FAILURE() << "no step " << step;
    return none;
}

class StartupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_seen.clear();
        g_pads[0] = g_pads[1] = nullptr;
    }
};

TEST_F(StartupTest, RunsItsStepsInOrderEachFindingWhatTheEarlierOnesMade) {
    VxPcInitSetStepHook(Note);
    ASSERT_EQ(VxPcInit(&cursor_, &end_, 0, 14, &g_pads[0], 74, 7, 0), 1);

    std::vector<std::string> order;
    for (const Seen& s : g_seen) order.push_back(s.step);
    const std::vector<std::string> expected = {
        "system state", "tags", "files", "shader check", "user folders", "settings path", "language",
        "settings", "high-resolution textures", "window", "surfaces", "renderer hooks", "device", "input",
        "log", "vertex declarations", "aspect", "timers", "time bars", "frame pools", "lightning",
        "sine table", "viewport", "render lists", "shader builder", "paks", "textures",
        "materials", "stream", "built-in materials", "vertex ring", "default targets", "render passes",
        "device state", "fonts", "animation", "sound", "coordinate modes", "pads",
        "shared materials", "input ports", "occluders"};
    EXPECT_EQ(order, expected);

    // The language is read before the window; the window before the device,
    // the device before input; the renderer's lists before the shader
    // builder; the fonts before the sound; the pads last but for the ports.
    EXPECT_TRUE(At("language").settingsPath);
    EXPECT_FALSE(At("window").window);
    EXPECT_EQ(At("window").language, 1);
    EXPECT_TRUE(At("device").window);
    EXPECT_FALSE(At("device").device);
    EXPECT_TRUE(At("input").device);
    EXPECT_FALSE(At("input").input);
    EXPECT_TRUE(At("log").input);
    EXPECT_FALSE(At("render lists").lists);
    EXPECT_TRUE(At("shader builder").lists);
    EXPECT_TRUE(At("sound").font);
    EXPECT_FALSE(At("pads").pads);
    EXPECT_TRUE(At("shared materials").pads);
    EXPECT_LE(cursor_, end_);
    EXPECT_GT(cursor_, arena_.Base());
    // Tag 74 is the occluder capacity: both sets from the cursor, switched on.
    EXPECT_EQ(VxOccluders.sets[0].capacity, 7);
    EXPECT_EQ(VxOccluders.sets[1].capacity, 7);
    EXPECT_EQ(VxOccluderGetBlock()->inUse, 1);
    // Each frame begin swaps the set filled with the one tested.
    VxOccluderSet* filling = VxOccluders.filling;
    VxFrameBegin();
    VxFrameEnd();
    EXPECT_EQ(VxOccluders.testing, filling);
}

TEST_F(StartupTest, AnEndOnlyListStartsWindowedSilentWithTheDefaultSizes) {
    VxPc.showCommand = OS_SW_SHOWNORMAL;  // as the program entry leaves it
    ASSERT_EQ(VxPcInit(&cursor_, &end_, 0, 0), 1);
    const VxPcInitTags& t = *VxPcInitGetTags();
    EXPECT_EQ(t.windowed, 1);
    EXPECT_EQ(VxPcDev.present.windowed, 1);
    EXPECT_TRUE(OsWindowIsVisible(VxPc.mainWindow));
    EXPECT_EQ(VxSound.started, 0u);
    EXPECT_STREQ(VxPc.title, "TitleNotSet");
    EXPECT_EQ(VxTexSlotCount(), 2048u);
    EXPECT_EQ(t.animChannels, 160);
    EXPECT_EQ(VxStreamGetStats().size, 2097152u);
    EXPECT_EQ(t.materials, 1024u);
    EXPECT_EQ(t.occluders, 0);
    EXPECT_EQ(VxOccluderGetBlock()->inUse, 0);  // no occluders without a capacity
    EXPECT_EQ(t.soundArg, 3);
    EXPECT_STREQ(t.registryKey, "QuillaneKey");
    EXPECT_EQ(VxGetLanguage(), 1);  // the locale's UK English
    EXPECT_EQ(VxPcConfig.SpeedBlurEnabled, 1);
    EXPECT_EQ(VxPcConfig.DesiredShadowMethod, 1);  // no high-resolution textures
    EXPECT_NE(VxFontGetCurrent(), nullptr);
    EXPECT_NE(d3dLockId(), 0);
}

TEST_F(StartupTest, AskedToAllocateItTakesA64MiBBlockForItsCursor) {
    u8* cursor = nullptr;
    u8* end = nullptr;
    ASSERT_EQ(VxPcInit(&cursor, &end, 1, 0), 1);
    ASSERT_NE(end, nullptr);
    u8* base = end - VX_PC_INIT_BLOCK_SIZE;
    EXPECT_GT(cursor, base);  // the modules took their memory from it
    EXPECT_LE(cursor, end);
    if (VxPc.device.release) VxPc.device.release();
    VxMemFree(base, "test", __LINE__);
}

TEST_F(StartupTest, ACallersWindowIsTakenInsteadOfMakingOne) {
    OsWindowClassRegister("Caller", VxPcWindowProc);
    OsWindow* window = OsWindowCreate("Caller", "caller", 640, 480);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(VxPcInit(&cursor_, &end_, 0, 58, window, 0), 1);
    EXPECT_EQ(VxPc.mainWindow, window);
    EXPECT_EQ(VxPcDev.present.deviceWindow, window);
}

TEST(StartupTags, ReaderRules) {
    // Sound: the later of 10 and 27 decides.
    VxPcInitTags t = ReadTags(0, 10, 1, 2, 3, 4, 27, 5, 6, 7, 8, 0);
    EXPECT_EQ(t.soundOn, 0);
    t = ReadTags(0, 27, 5, 6, 7, 8, 10, 0, 850, 0, 0, 0);
    EXPECT_EQ(t.soundOn, 1);
    EXPECT_EQ(t.soundValues[1], 850);
    // Tags the table does not list take no value word.
    t = ReadTags(0, 1, 2, 3, 12, 25, 4096, 13, 59, 100, 74, 9, 0);
    EXPECT_EQ(t.textureSlots, 4096u);
    EXPECT_EQ(t.occluders, 9);
    // The later of two equal tags wins; consumed tags keep their words.
    t = ReadTags(0, 25, 100, 32, 1, 2, 19, 1, 2, 3, 25, 300, 0);
    EXPECT_EQ(t.textureSlots, 300u);
    // Folder names and the caller's window.
    int window = 0;
    t = ReadTags(0, 46, "Pub", 58, &window, 0);
    EXPECT_STREQ(t.publisher, "Pub");
    EXPECT_EQ(t.product, nullptr);
    EXPECT_EQ(t.window, &window);
}

// The game's main's list (its "Init Hardware" phase), with the values that
// win: command stream 3 MiB, 2048 slots, sound on with 0 and 850, sound
// argument 4, US English kept, 200 occluders, full screen.
TEST_F(StartupTest, TheGamesListBringsTheGameUp) {
    setenv("LANG", "en_US.UTF-8", 1);
    u32 zero = 0;
    const u32 colours[2] = {1, 2};
    u8 saveId[16] = {1, 2, 3};
    ASSERT_EQ(VxPcInit(&cursor_, &end_, 0u, 4, 0, 6, 0, 30, 0, 8, 0x200000, 18, 9, 32, 512, 224, 25, 1538, 22,
                       "Korvane_Lo.dat", 23, "Korvane_Hi.dat", 24, "Korvane_Lo.dat", 20, 0, 0, 21, 1, 5, &zero, 9,
                       &zero, colours, 10, 0, 850, 0, 0, 35, 4, 14, &g_pads[0], 15, &g_pads[1], 39, 0x10000, 40,
                       0x37000, 44, "Korvane: The Game", 45, "Korvane", 46, "MARROWICK", 47, "Korvane", 48, saveId,
                       49, +[] {}, 50, 0, 51, 1280, 1024, 52, 2, 52, 5, 52, 8, 53, 1, 76, 0, 8, 0x300000, 25, 2048,
                       77, 1, 67, 1, 70, 1, 66, 2, 72, 1, 74, 200, 0),
              1);
    const VxPcInitTags& t = *VxPcInitGetTags();
    EXPECT_EQ(VxStreamGetStats().size, 3145728u);
    EXPECT_EQ(VxTexSlotCount(), 2048u);
    EXPECT_EQ(t.soundOn, 1);
    EXPECT_EQ(VxSound.started, 1u);
    EXPECT_EQ(t.soundArg, 4);
    EXPECT_EQ(t.occluders, 200);
    EXPECT_EQ(VxGetLanguage(), 18);
    EXPECT_STREQ(VxPc.title, "Korvane: The Game");
    EXPECT_EQ(VxPc.saveId[2], 3);
    EXPECT_EQ(VxPcDev.present.windowed, 0);
    EXPECT_FALSE(OsWindowIsVisible(VxPc.mainWindow));  // 0 creates it hidden
    ASSERT_NE(g_pads[0], nullptr);
    ASSERT_NE(g_pads[1], nullptr);
    EXPECT_EQ(g_pads[1]->firstWord, 1u);
    // The settings live in the game's folders.
    EXPECT_NE(std::string(VxPcConfig.path).find("MARROWICK"), std::string::npos);
    EXPECT_EQ(VxPcMainPak(), nullptr);  // no such pak in this data folder
    EXPECT_EQ(VxPcConfig.HiresPresent, 0);
}

}  // namespace
