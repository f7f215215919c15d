/*
 * Feeds small pieces of config text through the fixture's reader and checks what the level list,
 * the LEVELSAVAIL block and the queries on them then answer. Tests that reach the renderer, the
 * GUI or the level hooks install structs of captureless lambdas that log into g_rec, so the order
 * of the calls is checked along with their arguments. The results are read from globals such as
 * g_levelsAvail, g_levelState and g_currentLevel, which is why the tests set or clear the ones
 * they depend on. LevelsAvailResolve has to run after a read, since it ties the listed names to
 * their records.
 */
#include "game/shell/levellist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/configmain.h"
#include "game/shell/gabilevels.h"
#include "game/shell/gamemain.h"
#include "game/shell/gamepaths.h"
#include "game/shell/gamestate.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelinstall.h"
#include "game/shell/levelprogress.h"
#include "game/shell/namehash.h"
#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "vx2api/vxmath/vxmathtypes.h"

namespace {

using configtest::ConfigTest;
using configtest::DescribeLevelsAvail;
using shelltest::g_rec;

// Fixture for tests that need plain one-letter records. The avail text is free to list names
// without a record, which is how the unresolved cases are made.
class LevelListTest : public ConfigTest {
protected:
    // Levels a..e with records, except the names in missing.
    void ReadLevels(const std::string& avail, const std::string& missing = "") {
        // The loop writes an empty LEVEL block for the letters a to j, leaving out those found in
        // missing. The records come before the avail text in one read, and the resolve follows
        // once both are known.
        std::string text;
        for (char c = 'a'; c <= 'j'; ++c)
            if (missing.find(c) == std::string::npos) text += std::string("LEVEL ") + c + "\nENDLEVEL\n";
        Read(text + avail);
        LevelsAvailResolve();
    }
};

// Indices count the listed names, with or without a record: a is 0, z is 3, d is 4 and h is 8. A
// set's count leaves out names without a record, so set one lists five names but counts 4, and set
// two starts at 5 and counts 3 of its four. In the description a plus marks a name whose record
// was found and a minus one without.
TEST_F(LevelListTest, LevelSetsCountTheListedLevelsThatHaveRecords) {
    ReadLevels(
        "LEVELSAVAIL story\nLEVELSET one\nLEVEL a x\nLEVEL b x\nLEVEL c x\nLEVEL z x\nLEVEL d x\n"
        "LEVELSET two\nLEVEL e x\nLEVEL f x\nLEVEL g x\nLEVEL h x\nENDLEVELSAVAIL\n",
        "h");
    EXPECT_EQ(DescribeLevelsAvail(),
              "\"story\" 9 2 \"a\"+ \"b\"+ \"c\"+ \"z\"- \"d\"+ \"e\"+ \"f\"+ \"g\"+ \"h\"- set \"one\" 0 4 set \"two\" 5 3");
    EXPECT_EQ(LevelFind("c")->levelIndex, 2);
    // The record of i exists but no LEVEL line lists it, so its index is -1 and not some place in
    // the list.
    EXPECT_EQ(LevelFind("i")->levelIndex, -1);
    // Index 3 is z, listed without a record; 9 is one past the last name and -1 is below the
    // first. The three cases give the same null.
    EXPECT_EQ(LevelRecordOfIndex(3), nullptr);
    EXPECT_EQ(LevelRecordOfIndex(9), nullptr);
    EXPECT_EQ(LevelRecordOfIndex(-1), nullptr);
    // Names match without regard to case: D finds the record d, and G below finds index 7.
    EXPECT_EQ(LevelRecordOfIndex(4), LevelFind("D"));
    EXPECT_EQ(LevelIndexByName("G"), 7);
    EXPECT_EQ(LevelIndexByName("i"), -1);
    EXPECT_EQ(LevelIndexByNameChecked(""), -1);
    EXPECT_EQ(LevelIndexByNameChecked(nullptr), -1);
    EXPECT_EQ(LevelIndexOfRecord(LevelFind("e")), 5);
    EXPECT_EQ(LevelIndexOfRecord(LevelFind("j")), -1);
    // The first listed name is the start level when none was given.
    EXPECT_STREQ(g_levelState.startLevelName, "a");
}

// Level a stands at 0 before the first LEVELSET and so belongs to no set. The seven b lines take 1
// to 7, as a repeated name still uses up an index, and c opens set two at 8. Only the start of a
// set is compared, so 30 still falls in the last set although the list ends at 8.
TEST_F(LevelListTest, LevelSetOfIndex) {
    std::string avail = "LEVELSAVAIL s\nLEVEL a x\n";
    avail += "LEVELSET one\n";
    for (int i = 0; i < 7; ++i) avail += "LEVEL b x\n";
    avail += "LEVELSET two\nLEVEL c x\nENDLEVELSAVAIL\n";
    ReadLevels(avail);
    const struct {
        s32 index, set;
    } cases[] = {{0, -1}, {1, 0}, {7, 0}, {8, 1}, {30, 1}, {-5, -1}};
    for (auto c : cases) EXPECT_EQ(LevelSetOfIndex(c.index), c.set) << c.index;

    // With no LEVELSAVAIL block at all the queries must still answer, with -1 or null.
    LevelListReset();
    EXPECT_EQ(LevelSetOfIndex(3), -1);
    EXPECT_EQ(LevelsAvailResolve(), nullptr);
    EXPECT_EQ(LevelIndexByName("a"), -1);
}

// Goes one over both limits: set4 is the fifth set and l20 the twenty-first level. The second
// block does not start a new list, so the name stays s, and its level is refused because the
// twenty places are taken.
TEST_F(LevelListTest, TwentyLevelsAndFourSetsAreKept) {
    std::string avail = "LEVELSAVAIL s\n";
    for (int s = 0; s < 5; ++s) avail += "LEVELSET set" + std::to_string(s) + "\n";
    for (int i = 0; i < 21; ++i) avail += "LEVEL l" + std::to_string(i) + " x\n";
    ReadLevels(avail + "ENDLEVELSAVAIL\nLEVELSAVAIL again\nLEVEL more x\nENDLEVELSAVAIL\n");
    EXPECT_EQ(g_levelsAvail->levelCount, 20);
    EXPECT_EQ(g_levelsAvail->setCount, 4);
    EXPECT_STREQ(g_levelsAvail->name, "s");
    EXPECT_STREQ(g_levelsAvail->levelNames[19], "l19");
    EXPECT_EQ(Warnings(), 3u) << AllWarnings();  // the fifth set, l20 and "more"
}

TEST_F(LevelListTest, TheStartLevelComesFromTheOptionThenDefaultThenTheFirstListed) {
    const char* option = "b";
    g_levelState.startLevelName = option;
    ReadLevels("LEVELSAVAIL s\nLEVEL a x\nLEVEL b x\nDEFAULT c\nENDLEVELSAVAIL\n");
    // Compares the pointers, not the text: a start level given beforehand must be left untouched
    // by both DEFAULT and the first listed name.
    EXPECT_EQ(g_levelState.startLevelName, option);
    ResetReader();
    g_levelState.startLevelName = nullptr;
    ReadLevels("LEVELSAVAIL s\nLEVEL a x\nLEVEL b x\nDEFAULT c\nENDLEVELSAVAIL\n");
    EXPECT_STREQ(g_levelState.startLevelName, "c");
    ResetReader();
    g_levelState.startLevelName = "";
    // A block without levels has no first name to fall back on, so the start name stays as it was.
    ReadLevels("LEVELSAVAIL s\nENDLEVELSAVAIL\n");
    EXPECT_STREQ(g_levelState.startLevelName, "");
}

// Made-up addresses that serve as identities. The hooks below only hand them out and compare them,
// so they need not point at real scenes.
VxScene* const kScenes[3] = {reinterpret_cast<VxScene*>(0x100), reinterpret_cast<VxScene*>(0x200),
                             reinterpret_cast<VxScene*>(0x300)};
// Number of scenes handed out so far. It lives at file level because a lambda without captures
// cannot reach a test's local variables.
int g_loads = 0;

// Follows one level from its record to the loaded scenes. The nth load returns the nth fake scene,
// so a pointer stored in the record shows which SCENE name it came from.
TEST_F(LevelListTest, LevelSetUpLoadsTheScenesOfTheRecord) {
    g_rec.Clear();
    g_loads = 0;
    ShellRenderHooks render{};
    render.sceneLoadCopies = [](u8**, u8*, const char* name, int copies) -> VxScene* {
        g_rec.Add(std::string("load:") + name + ":" + std::to_string(copies));
        return g_loads < 3 ? kScenes[g_loads++] : nullptr;
    };
    // Returning the scene itself as the special lets the skySpecial check below prove that the sky
    // was looked up in the first scene.
    render.specialFind = [](VxScene* scene, const char* name) -> ShellSpecial {
        g_rec.Add(std::string("special:") + name);
        return scene;
    };
    render.sceneSetObjectFlags = [](VxScene*, u32 bits) { g_rec.Add("flags:" + std::to_string(bits)); };
    ShellSetRenderHooks(&render);
    ShellLevelHooks level{};
    level.sceneListClear = [] { g_rec.Add("list:clear"); };
    level.sceneListAdd = [](VxScene*) { g_rec.Add("list:add"); };
    ShellSetLevelHooks(&level);
    ShellAdvertHooks advert{};
    advert.zoneEnter = [](const char* name) { g_rec.Add(std::string("zone:") + name); };
    ShellSetAdvertHooks(&advert);
    ShellGuiHooks gui{};
    gui.exists = [] { return 1; };
    gui.setFirstScene = [](VxScene* s) { g_rec.Add(s == kScenes[0] ? "gui:first" : "gui:other"); };
    ShellSetGuiHooks(&gui);
    VxScene* things = reinterpret_cast<VxScene*>(0x900);
    g_thingsScene = things;

    // The record names its effects scene as FX while the scene list says fx, which covers matching
    // without regard to case. It names no cutscene or building scene, so both must fall back to
    // the first scene. The avail list adds ghost, which has no record, and nopath, which has no
    // PATH.
    Read("LEVEL city\nPATH levels\\city\nSCENE main extra fx\nFXSCENE FX\nAISCENE extra\nENDLEVEL\n"
         "LEVEL nopath\nSCENE alone\nENDLEVEL\n"
         "LEVELSAVAIL s\nLEVEL city x\nLEVEL ghost x\nLEVEL nopath x\nENDLEVELSAVAIL\n");
    LevelsAvailResolve();
    LevelSetUp(0, &g_heapCursor, g_mainHeapEnd);
    LevelRecord* r = LevelFind("city");
    EXPECT_EQ(g_currentLevel, r);
    EXPECT_EQ(g_levelsAvail->currentIndex, 0);
    // The scene list is emptied before the first load, a scene is added right after its own load,
    // and the sky and the GUI are served only once the three scenes exist.
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"list:clear", "zone:city", "load:levels\\city\\main.gsc:3",
                                                       "list:add", "load:levels\\city\\extra.gsc:3", "list:add",
                                                       "load:levels\\city\\fx.gsc:3", "list:add", "special:sky",
                                                       "flags:16", "gui:first"}));
    EXPECT_EQ(r->scenes[1], kScenes[1]);
    EXPECT_EQ(r->effectsScene, kScenes[2]);
    EXPECT_EQ(r->aiScene, kScenes[1]);
    EXPECT_EQ(r->cutSceneScene, kScenes[0]);
    EXPECT_EQ(r->buildingScene, kScenes[0]);
    EXPECT_STREQ(r->defaultSceneName, "main");
    EXPECT_EQ(r->skySpecial, (ShellSpecial)kScenes[0]);
    EXPECT_EQ(r->thingsScene, things);
    // The heap cursor must be left on a 16-byte boundary for whatever is loaded next.
    EXPECT_EQ((uintptr_t)g_heapCursor % 16, 0u);
    const LevelStateMemMark& mark = g_levelState.marks[g_levelState.memMarkCount - 1];
    EXPECT_STREQ(mark.name, "Scene Main");

    // A name without a record, an index outside the list: nothing.
    LevelSetUp(1, &g_heapCursor, g_mainHeapEnd);
    LevelSetUp(3, &g_heapCursor, g_mainHeapEnd);
    LevelSetUp(-1, &g_heapCursor, g_mainHeapEnd);
    EXPECT_TRUE(g_rec.Take().empty());
    EXPECT_EQ(g_currentLevel, r);
    // A level without a folder loads its scenes by their names alone.
    LevelSetUp(2, &g_heapCursor, g_mainHeapEnd);
    // The three fake scenes are used up, so this load returns null; the test looks only at the
    // file name asked for, which has no folder in front.
    EXPECT_EQ(shelltest::Only(g_rec.Take(), "load:"), (std::vector<std::string>{"load:alone.gsc:3"}));
    // The global outlives the test, so the made-up address must not stay in it.
    g_thingsScene = nullptr;
}

TEST_F(LevelListTest, ZonesOfTheCurrentLevel) {
    // The config numbers zones from 1 while the queries count from 0, so LEVELZONE 1 is zone 0:
    // centre (10, 0, 10), radius 5, two slots. Zone 1 has a limit of 0, and zone 2 is not defined.
    Read("LEVEL a\nLEVELZONE 1 0 z 10 0 10 5 Any 2\nLEVELZONE 2 0 z 0 0 0 5 Any 0\nENDLEVEL\n");
    g_currentLevel = LevelFind("a");
    const struct {
        VxVec p;
        s32 zone;
        bool inside;
    } cases[] = {
        {{10, 100, 10}, 0, true},  // height does not count
        {{15, 0, 10}, 0, false},   // on the radius is outside
        {{14.9f, 0, 10}, 0, true}, {{10, 0, 10}, 2, false}, {{10, 0, 10}, -1, false}, {{10, 0, 10}, 32, false},
    };
    // Only x and z are measured and the radius itself is excluded: x 15 is exactly 5 away and
    // outside, x 14.9 is 4.9 away and inside. The indices -1 and 32 must be turned down before the
    // zone array is read.
    for (const auto& c : cases) EXPECT_EQ(LevelZoneContainsXZ(&c.p, c.zone), c.inside) << c.p.x << " " << c.zone;
    // Taking a slot uses it up, so with a limit of 2 the third request fails.
    EXPECT_TRUE(LevelZoneTakeSlot(0));
    EXPECT_TRUE(LevelZoneTakeSlot(0));
    EXPECT_FALSE(LevelZoneTakeSlot(0));
    EXPECT_FALSE(LevelZoneTakeSlot(1));  // a limit of 0 never gives a slot
    EXPECT_FALSE(LevelZoneTakeSlot(5));
    EXPECT_FALSE(LevelZoneTakeSlot(40));
    // Sets only the lowest and the highest bit. Asking for bit 32 or -1 must give false without a
    // shift, as shifting a 32-bit word by such an amount is undefined in C++.
    g_currentLevel->progressBits = 0x80000001u;
    EXPECT_TRUE(LevelProgressTest(0));
    EXPECT_TRUE(LevelProgressTest(31));
    EXPECT_FALSE(LevelProgressTest(1));
    EXPECT_FALSE(LevelProgressTest(32));
    EXPECT_FALSE(LevelProgressTest(-1));
    g_currentLevel = nullptr;
    EXPECT_FALSE(LevelZoneTakeSlot(0));
    EXPECT_FALSE(LevelProgressTest(0));
}

TEST_F(LevelListTest, LevelRequests) {
    // FrontEnd is listed at index 1 and requested below in lower case. It is the request that also
    // raises the frontend flag, while a plain level leaves that flag clear.
    ReadLevels("LEVELSAVAIL s\nLEVEL a x\nLEVEL FrontEnd x\nENDLEVELSAVAIL\n");
    g_levelState.gameFlags = 0;
    EXPECT_EQ(LevelRequestByName("a"), 1);
    EXPECT_EQ(g_levelState.currentLevelIndex, 0);
    EXPECT_EQ(g_levelState.levelExitDelay, 0.7f);
    EXPECT_EQ(g_levelState.gameFlags & GAME_FLAG_FRONTEND_REQUESTED, 0u);
    EXPECT_EQ(LevelRequestByName("frontend"), 1);
    EXPECT_EQ(g_levelState.currentLevelIndex, 1);
    EXPECT_NE(g_levelState.gameFlags & GAME_FLAG_FRONTEND_REQUESTED, 0u);

    // Nothing to request: 0, and no frontend request either, even when no
    // FrontEnd level is listed (its index is then -1 as well).
    ResetReader();
    ReadLevels("LEVELSAVAIL s\nLEVEL a x\nENDLEVELSAVAIL\n");
    g_levelState.gameFlags = 0;
    g_levelState.levelExitDelay = 0.0f;
    EXPECT_EQ(LevelRequestByName("nowhere"), 0);
    EXPECT_EQ(LevelRequestByIndex(-1), 0);
    EXPECT_EQ(g_levelState.gameFlags, 0u);
    EXPECT_EQ(g_levelState.levelExitDelay, 0.0f);
    // Index 5 is accepted although one level is listed, so a result of 1 does not mean that the
    // level exists.
    EXPECT_EQ(LevelRequestByIndex(5), 1);
    EXPECT_EQ(g_levelState.currentLevelIndex, 5);
}

TEST_F(LevelListTest, LevelIdsAndSubMissionKinds) {
    Read("LEVEL HexamarMRVI\nENDLEVEL\nLEVEL elsewhere\nENDLEVEL\n");
    s32 id = -1;
    g_currentLevel = LevelFind("hexamarmrvi");
    EXPECT_EQ(LevelNameIndex(&id), 8);
    EXPECT_EQ(id, 8);
    g_currentLevel = LevelFind("elsewhere");
    EXPECT_EQ(LevelNameIndex(nullptr), LEVEL_ID_NONE);
    g_currentLevel = nullptr;
    EXPECT_EQ(LevelNameIndex(&id), LEVEL_ID_NONE);
    // Round trip over the whole name table. Two equal names could not both pass, since a name
    // gives back a single id.
    for (s32 i = 0; i < LEVEL_NAME_IDS; ++i) EXPECT_EQ(LevelIdOfName(g_levelIdNames[i]), i);

    g_gameState.subMissionHash = NameHash("Sumo");
    // The value lies inside PLAY_MODE_MASK but is not the submission mode, so the stored hash must
    // be ignored. The 0x2 added further down lies outside the mask and must not matter.
    g_gameState.flags = 0x800000;  // another play mode
    EXPECT_EQ(SubMissionKind(), SUBMISSION_KIND_NONE);
    g_gameState.flags = PLAY_MODE_SUBMISSION | 0x2;
    EXPECT_EQ(SubMissionKind(), 3);
    g_gameState.subMissionHash = NameHash("ATTACK");
    EXPECT_EQ(SubMissionKind(), 5);
    g_gameState.subMissionHash = NameHash("Picnic");
    EXPECT_EQ(SubMissionKind(), SUBMISSION_KIND_NONE);
}

TEST_F(LevelListTest, ANewGameResetsEveryLevelsProgress) {
    Read("LEVEL demoTranquility\nUNLOCKEDBY LEVEL x\nENDLEVEL\nLEVEL qatar\nENDLEVEL\nLEVEL hexamar\nENDLEVEL\n"
         "LEVEL city\nGABI Jump 1\nENDLEVEL\n");
    // Fills the progress fields with leftovers before the reset. This is done once, so it is the
    // first pass of the loop below that proves the clearing.
    for (LevelRecord* r = LevelListFirst(); r; r = r->next) {
        r->objectivesDone = 3;
        r->unlocked = 1;
        r->imageUnlocks[2] = {1, {nullptr, nullptr}, 1};
        r->movieUnlocks[3].unlocked = 1;
        r->creatureUnlocks[0].flag = 1;
        r->subMissionBits[4] = 9;
        r->challengeRatings = 0xFF;
        r->progressBits = 3;
        r->rewards.earned[GABI_REWARD_JUMP] = 1;
        r->rewards.earnedCount = 1;
    }
    // The loop value both selects the flag and is the expected unlocked word of hexamar. Going 0
    // then 1 shows the reset closing that level and then opening it again.
    for (u32 homeWorld : {0u, 1u}) {
        g_levelState.gameFlags = homeWorld ? GAME_FLAG_HOMEWORLD : 0;
        LevelProgressReset();
        EXPECT_EQ(LevelFind("demotranquility")->unlocked, 1u);
        EXPECT_EQ(LevelFind("qatar")->unlocked, 1u);
        EXPECT_EQ(LevelFind("hexamar")->unlocked, homeWorld);
        LevelRecord* city = LevelFind("city");
        EXPECT_EQ(city->unlocked, 0u);
        EXPECT_EQ(city->objectivesDone, 0);
        EXPECT_EQ(city->imageUnlocks[2].unlocked, 0u);
        EXPECT_EQ(city->imageUnlocks[2].flag, 0);
        EXPECT_EQ(city->movieUnlocks[3].unlocked, 0u);
        EXPECT_EQ(city->creatureUnlocks[0].flag, 0);
        EXPECT_EQ(city->subMissionBits[4], 0u);
        EXPECT_EQ(city->challengeRatings, 0u);
        EXPECT_EQ(city->progressBits, 0u);
        // The earned mark is progress and goes; the reward stays available because that comes from
        // the GABI line of the config.
        EXPECT_FALSE(GabiRewardEarned(&city->rewards, GABI_REWARD_JUMP));
        EXPECT_TRUE(GabiRewardAvailable(&city->rewards, GABI_REWARD_JUMP));
        EXPECT_EQ(city->rewards.earnedCount, 0);
    }
}

// Stands for the renderer's blend value, shared by the hooks of the next test.
f32 g_blend = 0.0f;

TEST_F(LevelListTest, LightingHandsTheLightsNearTheViewToTheRenderer) {
    g_rec.Clear();
    ShellRenderHooks render{};
    render.lightGatherBlend = [] { return g_blend; };
    render.lightGatherSetBlend = [](f32 b) { g_rec.Add("blend:" + std::to_string((int)(b * 10))); g_blend = b; };
    render.lightSearchAtView = [](const RtlLightSet*, int max, f32 weight) {
        g_rec.Add("search:" + std::to_string(max) + ":" + std::to_string((int)weight));
        // Overwrites the blend as a side effect, so the expected blend:3 appears only if the value
        // 0.3 was read before the search and put back after it.
        g_blend = 0.0f;
    };
    render.lightGatherPrepare = [] { g_rec.Add("prepare"); };
    render.lightGatherAmbient = [](f32 c[3]) { c[0] = c[1] = c[2] = 0.5f; };
    render.setAmbient = [](const f32 c[4]) { g_rec.Add("ambient:" + std::to_string((int)c[3])); };
    ShellSetRenderHooks(&render);
    ShellLevelHooks level{};
    // Any non-null address will do as the light set, because the search hook ignores its first
    // argument.
    level.levelManagerLightSet = []() { return reinterpret_cast<const RtlLightSet*>(&g_blend); };
    ShellSetLevelHooks(&level);
    g_blend = 0.3f;
    LevelLightingUpdate();
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"search:16:1", "blend:3", "prepare", "ambient:128"}));
    // Without a level manager no search runs.
    level.levelManagerLightSet = nullptr;
    ShellSetLevelHooks(&level);
    LevelLightingUpdate();
    EXPECT_EQ(g_rec.Take(), (std::vector<std::string>{"prepare", "ambient:128"}));
}

// Does nothing; the next test needs only its address, to see whether the hook was replaced.
void OwnSetUp(s32, u8**, u8*) {}

// Installing the hooks fills the empty entries and leaves a hook that was set earlier alone, so
// levelSetUp must still be OwnSetUp afterwards.
TEST_F(LevelListTest, TheShellsLevelHooksAreFilledUnlessTaken) {
    ShellLevelHooks level{};
    level.levelSetUp = OwnSetUp;
    ShellSetLevelHooks(&level);
    LevelListInstallHooks();
    EXPECT_EQ(g_shellLevel.levelSetUp, OwnSetUp);
    EXPECT_EQ(g_shellLevel.configRead, ConfigReadMain);
    EXPECT_EQ(g_shellLevel.levelIndexByNameChecked, LevelIndexByNameChecked);
    EXPECT_EQ(g_shellLevel.levelRecordOfIndex, LevelRecordOfIndex);
    EXPECT_EQ(g_shellLevel.lightingUpdate, LevelLightingUpdate);
    ReadLevels("LEVELSAVAIL s\nLEVEL a x\nENDLEVELSAVAIL\n");
    EXPECT_EQ(g_shellLevel.levelsAvailResolve(), g_levelsAvail);
}

}  // namespace
