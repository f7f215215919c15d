#include "game/shell/gamemain.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/characterhooks.h"
#include "game/shell/enginehooks.h"
#include "game/shell/framestate.h"
#include "game/shell/gamepaths.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shell_testkit.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "pc/pcconfig.h"
#include "pc/vxinput.h"
#include "pc/vxpad.h"
#include "platform/dinput/dinput_headless.h"
#include "platform/os/osfile.h"

namespace {

using shelltest::g_rec;

// The PC start-up's tags as the game's main passes them: the value words of
// each tag in the order given (pointers kept as integers).
std::vector<std::pair<int, std::vector<uintptr_t>>> g_pcTags;
// Keyed by tag, so a repeated tag keeps its values in order, but the order between different tags
// is lost, unlike in g_pcTags.
std::map<int, std::vector<uintptr_t>> g_charTags;
// Only its address matters: PcInit hands it out and the first test looks for it in
// g_gameState.pad.
VxPad g_pad0;

// Stands in for the PC start-up. It walks the variadic list until a zero tag, storing each tag
// with its values, then moves the heap cursor and fills in the pad pointer. The end of the heap
// comes as the address of g_mainHeapEnd here, whereas CharbaseInit gets its value.
int PcInit(u8** cursor, u8** end, u32 further, ...) {
    g_rec.Add("pcInit");
    EXPECT_EQ(further, 0u);
    EXPECT_EQ(end, &g_mainHeapEnd);
    va_list ap;
    va_start(ap, further);
    for (;;) {
        int tag = va_arg(ap, int);
        if (tag == 0) break;
        std::vector<uintptr_t> v;
        // Variadic arguments carry no types, so this table must match the caller's list in both
        // the number and the type of values. One wrong entry puts the walk out of step, and later
        // values would be taken for tags.
        switch (tag) {
            case 22: case 23: case 24: case 44: case 45: case 46: case 47: case 5: case 14: case 15: case 48:
                v.push_back((uintptr_t)va_arg(ap, void*));
                break;
            case 49: v.push_back((uintptr_t)va_arg(ap, void (*)())); break;
            case 9:
                v.push_back((uintptr_t)va_arg(ap, void*));
                v.push_back((uintptr_t)va_arg(ap, void*));
                break;
            case 20: case 32: case 51:
                v.push_back((uintptr_t)va_arg(ap, int));
                v.push_back((uintptr_t)va_arg(ap, int));
                break;
            case 10: case 27:
                for (int i = 0; i < 4; ++i) v.push_back((uintptr_t)va_arg(ap, int));
                break;
            // A tag not listed above is read as one 32-bit value, so a new tag that carries a
            // pointer or several words needs its own case.
            default: v.push_back((uintptr_t)va_arg(ap, u32)); break;
        }
        g_pcTags.push_back({tag, v});
    }
    va_end(ap);
    // The PC start-up takes memory and hands out the pad objects.
    *cursor += 1000;
    for (const auto& t : g_pcTags)
        if (t.first == 14) *reinterpret_cast<VxPad**>(t.second[0]) = &g_pad0;
    return 1;
}

// Stands in for the character set-up, with the same zero-ended walk as PcInit but its own table of
// value types. The 5000 bytes it takes are what the "Init CharBase" mark is later measured
// against.
int CharbaseInit(u8** cursor, u8* end, ...) {
    g_rec.Add("charbaseInit");
    EXPECT_EQ(end, g_mainHeapEnd);
    va_list ap;
    va_start(ap, end);
    for (;;) {
        int tag = va_arg(ap, int);
        if (tag == 0) break;
        uintptr_t v = 0;
        // Reading a value here would swallow the next tag, so the walk goes straight on; the
        // stored 0 only shows that the tag was present.
        if (tag == 31) {  // a tag without a value
            g_charTags[tag].push_back(0);
            continue;
        }
        if (tag == 13 || tag == 14 || tag == 15 || tag == 25 || tag == 26)
            v = (uintptr_t)va_arg(ap, void (*)());
        else if (tag == 36)
            v = (uintptr_t)va_arg(ap, char*);
        else
            v = (uintptr_t)va_arg(ap, int);
        g_charTags[tag].push_back(v);
    }
    va_end(ap);
    *cursor += 5000;
    return 1;
}

// Finds the nth occurrence of a tag, counting from 0, or null if there are too few. The count
// drops only on a match, because && skips the decrement otherwise: Tag(8, 1) passes the first 8
// and returns the second. The pointer leads into g_pcTags, so another start-up may invalidate it.
const std::vector<uintptr_t>* Tag(int tag, int nth = 0) {
    for (const auto& t : g_pcTags)
        if (t.first == tag && nth-- == 0) return &t.second;
    return nullptr;
}

// Gives each test a fresh shell state, empty recordings and a data folder that passes the
// start-up's check.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        g_rec.Clear();
        g_pcTags.clear();
        g_charTags.clear();
        // This setting is global and the high-resolution test changes it, so it is put back before
        // each test.
        VxPcConfig.UseHires = 0;
        data_ = ::testing::TempDir() + "shell_data";
        std::filesystem::create_directories(data_);
        // Without this file GameCheckDataFolder refuses the folder and no phase would run.
        std::ofstream(data_ + "/Brindlemark.cfg") << "; the main configuration\n";

        // The braces zero the whole table, so hooks that are not assigned below stay null; the
        // other tables are filled the same way.
        ShellEngineHooks engine{};
        engine.pcInit = PcInit;
        engine.frameBegin = [] { g_rec.Add("frameBegin"); };
        engine.frameEnd = [] {
            g_rec.Add("frameEnd");
            return 1.0f / 60.0f;
        };
        ShellSetEngineHooks(&engine);
        ShellCharacterHooks character{};
        character.charbaseInit = CharbaseInit;
        character.setAnimSwitch = [](u8 v) { g_rec.Add("animSwitch:" + std::to_string(v)); };
        ShellSetCharacterHooks(&character);
        ShellRenderHooks render{};
        render.texLoad = [](const char* name, u8**, u8*) -> s32 {
            g_rec.Add(std::string("texLoad:") + name);
            return 1;
        };
        render.fontGet = [](int i) -> ShellFont {
            g_rec.Add("fontGet:" + std::to_string(i));
            return nullptr;
        };
        render.materialCreateKind = [](int kind, s32, ShellMaterial) -> ShellMaterial {
            g_rec.Add("material:" + std::to_string(kind));
            return nullptr;
        };
        render.setSwitches = [] { g_rec.Add("rendererSwitches"); };
        ShellSetRenderHooks(&render);
        ShellSaveHooks save{};
        save.setup = [] { g_rec.Add("saveSetup"); };
        save.bonusContentCreate = [] { g_rec.Add("bonusContent"); };
        ShellSetSaveHooks(&save);
    }
    // The heap and these two hooks are global and would otherwise outlast the test; the set-up
    // hook is the one installed by the control mapping test.
    void TearDown() override {
        MainHeapRelease();
        VxInputSetSetupHook(nullptr);
        VxWarningHook = nullptr;
    }

    // Builds the command line as main would receive it: the program name first, a null pointer
    // last, and a count that leaves the null out. The words are kept in members, so the pointers
    // in argv_ stay good after the call returns.
    int Start(std::vector<std::string> words) {
        words.insert(words.begin(), "brindlemark");
        words_ = words;
        argv_.clear();
        for (std::string& w : words_) argv_.push_back(w.data());
        argv_.push_back(nullptr);
        // Cleared first, so a failure that writes no message does not print an older one.
        message_[0] = 0;
        return GameStartup((int)words_.size(), argv_.data(), message_, (int)sizeof message_);
    }

    std::string data_;
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    char message_[1024];
};

TEST_F(StartupTest, ThePhasesRunInOrderBetweenTheirMemoryMarks) {
    ASSERT_EQ(Start({"PATH", data_, "BIGBUFFER", "2", "PADRECORD"}), 1) << message_;
    // BIGBUFFER counts in mebibytes: 2 gives 2 << 20 = 2097152 bytes.
    EXPECT_EQ(g_mainHeapSize, 2u << 20);
    EXPECT_EQ(g_rec.Take(),
              (std::vector<std::string>{"pcInit", "animSwitch:1", "texLoad:LumriLoad.tga", "frameBegin", "frameEnd",
                                        "frameBegin", "frameEnd", "charbaseInit", "fontGet:1", "fontGet:0",
                                        "saveSetup", "bonusContent", "texLoad:spectxtf", "material:129",
                                        "material:130", "material:21", "material:21", "rendererSwitches"}));
    const LevelState& ls = g_levelState;
    const char* const names[5] = {"Init Hardware", "Init CharBase", "Fonts", "GameInit", "PadRecord"};
    const u32 used[5] = {1000, 5000, 0, 4096 + 5376, PAD_RECORD_BYTES};
    ASSERT_EQ(ls.memMarkCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(ls.marks[i].name, names[i]);
        // Each phase's block starts on the 16-byte grid, so a mark may hold
        // up to 15 bytes of the step to it.
        EXPECT_GE(ls.marks[i].used, used[i]) << names[i];
        EXPECT_LT(ls.marks[i].used, used[i] + 16) << names[i];
        if (i) {
            // The marks must join without gaps, so memory taken between two phases is always
            // charged to one of them.
            EXPECT_EQ(ls.marks[i].start, ls.marks[i - 1].stop);
        }
    }
    EXPECT_EQ(ls.marks[0].start, (uintptr_t)g_mainHeapBase);
    EXPECT_EQ(g_gameState.pad, &g_pad0);
    EXPECT_NE(ls.queuedMatrices, nullptr);
    EXPECT_EQ(FrameRate, 60);
    char folder[VX_FILE_FOLDER_MAX];
    VxFileGetDataPath(folder);
    EXPECT_NE(std::string(folder).find("shell_data"), std::string::npos);
    EXPECT_STREQ(g_saveIdentifier, "TEST99999");
}

TEST_F(StartupTest, ThePcStartUpListCarriesTheOptions) {
    ASSERT_EQ(Start({"PATH", data_, "BIGBUFFER", "1", "NOSOUND", "STREAMBUFFER", "2", "REBOOTIOP"}), 1) << message_;
    ASSERT_NE(Tag(8, 0), nullptr);
    // STREAMBUFFER 2 becomes 2 << 20. Tag 8 is passed twice, so the order of the two values is
    // part of what is checked.
    EXPECT_EQ((*Tag(8, 0))[0], 2u << 20);  // the option's value first
    EXPECT_EQ((*Tag(8, 1))[0], 0x300000u);  // then the one the start-up keeps
    EXPECT_EQ(Tag(10), nullptr);
    ASSERT_NE(Tag(27), nullptr);
    EXPECT_EQ(*Tag(27), (std::vector<uintptr_t>{0, 850, 0, 0}));
    EXPECT_EQ((*Tag(6))[0], 1u);
    EXPECT_EQ((*Tag(76))[0], 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>((*Tag(44))[0]), "Korvane: The Game");
    EXPECT_STREQ(reinterpret_cast<const char*>((*Tag(23))[0]), "Korvane_Hi.dat");
    EXPECT_EQ((*Tag(48))[0], (uintptr_t)g_saveIdentifier);
    EXPECT_EQ((*Tag(15))[0], (uintptr_t)&g_padPointers[1]);
    // Asks for the third tag 52; if there are fewer, the 0 fails the comparison instead of a null
    // pointer being read.
    EXPECT_EQ(Tag(52, 2) ? (*Tag(52, 2))[0] : 0, 8u);
    // Tag 74 must be the last one before the closing zero, which PcInit does not store.
    EXPECT_EQ(g_pcTags.back().first, 74);

    EXPECT_EQ(g_charTags[1][0], 150u);
    EXPECT_EQ(g_charTags[7][0], 498u);
    EXPECT_EQ(g_charTags[13][0], (uintptr_t)ConfigStringStore);
    EXPECT_EQ(g_charTags[15][0], (uintptr_t)ConfigStoreSetCursor);
    EXPECT_EQ(g_charTags[20][0], 0u);
    EXPECT_EQ(g_charTags[36][0], (uintptr_t)g_hiresDataPath);
}

TEST_F(StartupTest, HighResolutionPathsFollowThePcSettings) {
    ASSERT_EQ(Start({"PATH", data_, "BIGBUFFER", "1", "HIRES"}), 1) << message_;
    EXPECT_STREQ(g_hiresDataPath, "");  // the settings say no high-resolution textures
    EXPECT_EQ(g_levelState.gameFlags & GAME_FLAG_NEXTGEN, 0u);
    // Tag 76 follows the option alone: it is 1 here although the setting is off, and 0 in the test
    // that starts without HIRES.
    EXPECT_EQ((*Tag(76))[0], 1u);

    // A second start in the same test needs the state reset by hand. g_pcTags is not cleared, so
    // Tag would still find the first start's entries; that is why tag 76 is read before this
    // point.
    shelltest::ResetShellState();
    VxPcConfig.UseHires = 1;
    ASSERT_EQ(Start({"PATH", data_, "BIGBUFFER", "1", "HIRES", "LoadGame", "nowhere.sav"}), 1) << message_;
    EXPECT_STREQ(g_hiresDataPath, ".\\highres\\");
    EXPECT_EQ(g_levelState.gameFlags & GAME_FLAG_NEXTGEN, GAME_FLAG_NEXTGEN);
    EXPECT_EQ(g_levelState.loadGameSlot, -1);  // no slot has that name
    VxPcConfig.UseHires = 0;
}

// Three cases: no folder, a folder without the main configuration file, and a folder whose file is
// named by the CFG option. The first two must fail with a message naming what is missing.
TEST_F(StartupTest, WithoutTheDataFolderNothingStarts) {
    std::string missing = ::testing::TempDir() + "shell_no_such_folder";
    EXPECT_EQ(Start({"PATH", missing}), 0);
    EXPECT_NE(std::string(message_).find("shell_no_such_folder"), std::string::npos) << message_;
    EXPECT_NE(std::string(message_).find("does not exist"), std::string::npos) << message_;
    EXPECT_TRUE(g_rec.Take().empty());  // no start-up step ran
    // A null base shows that the folder is checked before the main heap is taken.
    EXPECT_EQ(g_mainHeapBase, nullptr);

    std::string empty = ::testing::TempDir() + "shell_empty_data";
    std::filesystem::create_directories(empty);
    shelltest::ResetShellState();
    EXPECT_EQ(Start({"PATH", empty}), 0);
    EXPECT_NE(std::string(message_).find("Brindlemark.cfg"), std::string::npos) << message_;
    EXPECT_NE(std::string(message_).find("shell_empty_data"), std::string::npos) << message_;

    shelltest::ResetShellState();
    std::ofstream(empty + "/Other.CFG") << "\n";
    OsPathCacheFlush();  // the folder was listed before the file was there
    EXPECT_EQ(Start({"PATH", empty, "CFG", "other.cfg", "BIGBUFFER", "1"}), 1) << message_;  // any case
}

// The data folder is valid here, so only the misspelt word can stop the start-up, and the message
// must quote it.
TEST_F(StartupTest, AMistypedOptionStartsNothing) {
    EXPECT_EQ(Start({"PATH", data_, "NOSOUDN"}), 0);
    EXPECT_NE(std::string(message_).find("\"NOSOUDN\""), std::string::npos) << message_;
    EXPECT_TRUE(g_rec.Take().empty());
    EXPECT_EQ(g_mainHeapBase, nullptr);
}

TEST_F(StartupTest, DefaultControlMappingsSetTheLogicalControls) {
    DiSetBackend(DI_BACKEND_HEADLESS);
    DiHeadlessReset();
    // Static, so the hook below can use the array without a capture; a lambda with captures would
    // not convert to a plain function pointer.
    static VxControlMapping four[4];
    for (int i = 0; i < 4; ++i) {
        four[i] = *VxInputBuiltinMapping(7);
        // Versions 20 to 23 make the four copies of one built-in mapping differ from each other,
        // so the searches at the end can tell them apart.
        four[i].version = (u16)(20 + i);
    }
    ShellControllerHooks controller{};
    controller.keyboardMouseMappings = [] { return (const VxControlMapping*)four; };
    ShellSetControllerHooks(&controller);
    // Both hooks must be in place before VxInputInit, since the controls are checked as soon as it
    // returns.
    VxInputSetSetupHook(DefaultControlMappings);
    ASSERT_EQ(VxInputInit(nullptr, nullptr), 1);
    VxInputSystem* sys = VxInputGetSystem();
    EXPECT_EQ(sys->controlCount, 24);
    int kind, slot, bit, value;
    ASSERT_TRUE(VxInputGetControl(16, &kind, &slot, &bit, &value));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(slot, 6);
    EXPECT_EQ(bit, 3);
    ASSERT_TRUE(VxInputGetControl(0, &kind, &slot, &bit, &value));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(bit, -1);
    EXPECT_GE(VxInputFindUserMapping(&four[1]), 0);
    EXPECT_GE(VxInputFindUserMapping(&four[3]), 0);
    VxInputClose();
}

}  // namespace
