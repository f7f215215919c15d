/*
 * Tests the configuration reader end to end: each test writes small files or passes text, reads it
 * into the game's global records, then checks those records and the number of warnings. MainConfig
 * and SharedInclude build a realistic input, and Everything flattens the resulting globals into
 * one string so that two reads can be compared. Level list, heap cursor, cutscenes and plugged-in
 * readers are global state, so ResetReader has to run between two reads inside one test, or
 * records of the first read would satisfy checks meant for the second.
 */
#include "game/shell/configfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/shell/config_testkit.h"
#include "game/shell/configmain.h"

namespace {

using configtest::ConfigTest;
using configtest::DescribeCutScenes;
using configtest::DescribeLevelList;
using configtest::DescribeLevelsAvail;

// A main configuration of two or three levels written with the writer:
// a GLOBAL block, PLATFORM blocks, lines left by a merge tool, an INCLUDE
// inside a LEVEL block, a level copied from another, and LEVELSAVAIL.
std::string MainConfig(int levels) {
    ConfigTextWriter w;
    w.Comment("the main configuration");
    // Announces two cutscenes but gives one CUTSCENE line; the first test expects a count of 1, so
    // the count follows the entries read and not the announced number.
    w.Begin({"GLOBAL"})
        .Line({"MAXBODIES", "300"})
        .Line({"SKYDOME_SORT_PRIORITY", "4"})
        .Line({"NUMCUTSCENES", "2"})
        .Line({"CUTSCENE", "intro", "SFX_NONE", "intro.cu2", "intro.gsc", "load"})
        .End("ENDGLOBAL");
    w.Blank();
    // The NEXTGEN block holds an ENDLEVEL on purpose. A skipped PLATFORM block has to swallow it;
    // if it closed the level instead, the lines after it, such as SETPEDDRAWDIST and the INCLUDE,
    // would no longer reach city.
    w.Begin({"LEVEL", "city"})
        .Line({"PATH", "levels\\city"})
        .Line({"SCENE", "city1", "city2"})
        .Line({"CUTSCENESCENE", "city2"})
        .Line({"STARTCHAR", "Tamber"})
        .Begin({"PLATFORM", "CURRGEN"})
        .Line({"TINT", "3"})
        .End("ENDPLATFORM")
        .Begin({"PLATFORM", "NEXTGEN"})
        .Line({"TINT", "9"})
        .Line({"ENDLEVEL"})
        .End("ENDPLATFORM")
        .Raw("<<<<<<< HEAD")
        .Line({"SETPEDDRAWDIST", "90"})
        .Raw("=======")
        .Line({"SETLEVELMAXPATHPEDS", "120"})
        .Raw(">>>>>>> theirs")
        .Line({"INCLUDE", "levels\\shared.inc"})
        .Line({"GABI", "Skid", "2", "3"})
        .Line({"LEVELZONE", "2", "5", "Harbour", "1", "2", "3", "40", "Police", "6"})
        .Line({"NUMCUTSCENES", "1"})
        .Line({"CUTSCENE", "boss", "SFX_NONE", "boss.cu2", "boss.ghg", "boss.gsc"})
        .Line({"DEFAULTCHAR", "Aldrix", "two words"})
        .End("ENDLEVEL");
    // The second name is the level to copy from. hexamar starts with city's two scenes and
    // background colour, so its own SCENE is appended at index 2.
    w.Begin({"LEVEL", "hexamar", "city"}).Line({"SCENE", "hex1"}).Line({"LEVELTYPE", "LUMARI"}).End("ENDLEVEL");
    // The LEVELSAVAIL block below names qatar in both variants, so with two levels the bonus set
    // refers to a level that does not exist.
    if (levels == 3)
        w.Begin({"LEVEL", "qatar"})
            .Line({"PATH", "levels\\qatar"})
            .Line({"SCENE", "q"})
            .Begin({"BEGINGABIREWARD"})
            .Line({"TYPE", "Jump"})
            .Line({"TIMINGS", "1", "2"})
            .End("ENDGABIREWARD")
            .End("ENDLEVEL");
    w.Begin({"LEVELSAVAIL", "story"})
        .Line({"LEVELSET", "chapter1"})
        .Line({"LEVEL", "city", "0"})
        .Line({"LEVEL", "hexamar", "0"})
        .Line({"LEVELSET", "bonus"})
        .Line({"LEVEL", "qatar", "0"})
        .Line({"DEFAULT", "hexamar"})
        .End("ENDLEVELSAVAIL");
    return w.Text();
}

// Both lines mean something only inside a LEVEL block, so finding their values on city shows that
// the include was read with that block's table.
std::string SharedInclude() {
    ConfigTextWriter w;
    w.Comment("read with the LEVEL table of the block that includes it");
    w.Line({"BACKGROUNDCOLOUR", "10", "20", "30", "255"}).Line({"EXTRATHING", "WeatherMod", "3"});
    return w.Text();
}

// A field left out here is not covered by the text against compiled comparison. The null check on
// the start level matters because a std::string must not be built from a null pointer.
std::string Everything() {
    return DescribeLevelList() + DescribeLevelsAvail() + "\nglobal " + DescribeCutScenes(g_globalCutScenes) +
           "\nbodies " + std::to_string(g_physicsLimits.maxBodies) + " sky " +
           std::to_string(g_levelState.sortPriorities[0]) + " start " +
           (g_levelState.startLevelName ? g_levelState.startLevelName : "none");
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class MainConfigTest : public ConfigTest {};

// Reads the same configuration first as text and then from its compiled copy, and demands equal
// descriptions. The field checks that follow look at the records of the second, compiled read.
TEST_F(MainConfigTest, TextAndCompiledCopyGiveEqualRecords) {
    for (int levels : {2, 3}) {
        SCOPED_TRACE(levels);
        ResetReader();
        g_levelState.startLevelName = nullptr;
        Write("Brindlemark.cfg", MainConfig(levels));
        Write("levels/shared.inc", SharedInclude());
        ASSERT_EQ(ConfigWriteCompiled("Brindlemark.cfg"), 1);

        ConfigReadMain("Brindlemark.cfg", 0);
        std::string text = Everything();
        // The merge markers inside city are unknown words, which pass without a warning.
        EXPECT_EQ(Warnings(), 0u) << AllWarnings();

        ResetReader();
        // Cleared by hand next to ResetReader, so that a start level left by the text read cannot
        // pass for one set by the compiled read.
        g_levelState.startLevelName = nullptr;
        u8* before = g_heapCursor;
        ConfigReadMain("Brindlemark.cfg", 1);
        std::string compiled = Everything();
        EXPECT_EQ(text, compiled);
        EXPECT_GT(g_heapCursor, before);
        // While the copy is being read both ends are lowered to its first byte; afterwards they
        // must agree again.
        EXPECT_EQ(g_configEnd, g_mainHeapEnd);

        // What the file says came through: the include inside the block, the
        // current-generation PLATFORM block only, both sides of the merge.
        const LevelRecord* city = LevelFind("CITY");
        ASSERT_NE(city, nullptr);
        // Red is the lowest byte: 10, 20 and 30 give 0A, 14 and 1E, and the alpha of 255 is stored
        // as 80.
        EXPECT_EQ(city->backgroundColour, 0x801E140Au);
        ASSERT_EQ(city->extraModuleCount, 1u);
        EXPECT_STREQ(city->extraModuleNames[0], "WeatherMod");
        EXPECT_EQ(city->tint, 3u);
        EXPECT_EQ(city->pedDrawDistance, 90.0f);
        EXPECT_EQ(city->pathPedLimit, 120u);
        EXPECT_STREQ(city->defaultCharacters[1], "two words");
        const LevelRecord* hex = LevelFind("hexamar");
        ASSERT_NE(hex, nullptr);
        // New levels go to the front of the list, so the last one read comes first.
        EXPECT_EQ(LevelListFirst(), levels == 3 ? LevelFind("qatar") : hex);
        EXPECT_STREQ(hex->sceneNames[2], "hex1");
        EXPECT_EQ(hex->backgroundColour, 0x801E140Au);
        EXPECT_EQ(hex->levelFlags & LEVEL_FLAG_FACTION_A, LEVEL_FLAG_FACTION_A);
        EXPECT_EQ(g_physicsLimits.maxBodies, 300);
        EXPECT_STREQ(g_levelState.startLevelName, "hexamar");
        ASSERT_NE(g_globalCutScenes, nullptr);
        EXPECT_EQ(g_globalCutScenes->count, 1);
        LevelsAvailResolve();
        // The unknown qatar is dropped from the set when names are resolved, which leaves it empty
        // in the two-level variant.
        EXPECT_EQ(g_levelsAvail->sets[1].count, levels == 3 ? 1 : 0);
    }
}

// The two files define differently named levels, so the name that turns up tells which file was
// read.
TEST_F(MainConfigTest, WithTheCompiledCopyTheTextIsNotRead) {
    Write("main.cfg", "LEVEL text\nENDLEVEL\n");
    Write("main.cfgc", "LEVEL compiled\nENDLEVEL\n");
    ConfigReadMain("main.cfg", 1);
    EXPECT_NE(LevelFind("compiled"), nullptr);
    EXPECT_EQ(LevelFind("text"), nullptr);

    ResetReader();
    ConfigReadMain("main.cfg", 0);
    EXPECT_NE(LevelFind("text"), nullptr);
    EXPECT_EQ(LevelFind("compiled"), nullptr);

    // No compiled copy, or an empty one: the text.
    ResetReader();
    Write("main.cfgc", "");
    ConfigReadMain("main.cfg", 1);
    EXPECT_NE(LevelFind("text"), nullptr);
    ResetReader();
    // The file is deleted behind the file layer's back, so the path cache is flushed before the
    // next read has to notice that the copy is gone.
    std::filesystem::remove(std::filesystem::path(dir_) / "main.cfgc");
    OsPathCacheFlush();
    ConfigReadMain("main.cfg", 1);
    EXPECT_NE(LevelFind("text"), nullptr);

    // A missing main file is not reported.
    ResetReader();
    EXPECT_EQ(ReadConfigFile("no_such.cfg", ConfigTopTable()), 0);
    EXPECT_EQ(ReadCompiledCfg(LevelHeapCursorAddress(), g_mainHeapEnd, "no_such.cfg"), 0);
    EXPECT_EQ(Warnings(), 0u);
}

TEST_F(MainConfigTest, CompiledRecordsNeverReachTheLoadedBytes) {
    // A heap with room for the copy and three records: the fourth and fifth
    // LEVEL blocks are refused rather than written over the text being read.
    std::string text;
    for (int i = 0; i < 5; ++i) text += "LEVEL l" + std::to_string(i) + "\nPATH p\nENDLEVEL\n";
    Write("small.cfgc", text);
    u32 record = (sizeof(LevelRecord) + 15) & ~15u;
    // Each block is 25 bytes, so five make 125, rounded up to 128. The heap then gets three
    // records on top and 8 spare bytes, too few for a fourth.
    u32 room = (u32)((text.size() + 15) & ~15u);
    // Destroys the old heap before the new one is built; a plain assignment would construct the
    // second while the first still existed.
    heap_.reset();
    heap_ = std::make_unique<shelltest::Heap>(room + 3 * record + 8);
    ResetReader();
    u8* end = g_mainHeapEnd;
    ASSERT_EQ(ReadCompiledCfg(LevelHeapCursorAddress(), g_mainHeapEnd, "small.cfg"), 1);
    EXPECT_EQ(g_mainHeapEnd, end);
    EXPECT_EQ(g_configEnd, end);
    int count = 0;
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next) {
        ++count;
        // The end of each record, not just its start, must lie at or below the room taken by the
        // copy.
        EXPECT_LE(reinterpret_cast<const u8*>(r + 1), end - room);
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(Warnings(), 4u) << AllWarnings();  // the heap's refusal and the block's, twice

    // No room at all for the copy: the text file is read instead.
    heap_.reset();
    // 64 bytes cannot hold the 125-byte copy.
    heap_ = std::make_unique<shelltest::Heap>(64);
    ResetReader();  // after the new heap: the reader must not keep the old one's end
    Write("small.cfg", "LEVELSAVAIL x\nENDLEVELSAVAIL\n");
    ConfigReadMain("small.cfg", 1);
    EXPECT_EQ(g_levelsAvail, nullptr);  // no room for its record either
    EXPECT_GE(Warnings(), 2u);
}

TEST_F(MainConfigTest, IncludeReadsWithTheTableOnTopOfTheStack) {
    Write("a.inc", "PATH from_include\nINCLUDE b.inc\n");
    Write("b.inc", "SCENE nested\nENDLEVEL\nSCENE after_own_end\n");
    Write("top.inc", "LEVEL included\nENDLEVEL\n");
    Read("INCLUDE top.inc\nLEVEL x\nINCLUDE a.inc\nSCENE own\nINCLUDE missing.inc\nENDLEVEL\nSCENE outside\n");
    const LevelRecord* x = LevelFind("x");
    ASSERT_NE(x, nullptr);
    EXPECT_NE(LevelFind("included"), nullptr);
    EXPECT_STREQ(x->path, "from_include");
    // The included file's ENDLEVEL ends only its own reading; the block goes on.
    EXPECT_STREQ(x->sceneNames[0], "nested");
    EXPECT_STREQ(x->sceneNames[1], "own");
    // An empty third slot shows that neither "after_own_end" nor "outside" was stored: the first
    // follows the ENDLEVEL that ended its file's reading, the second stands outside the block.
    EXPECT_EQ(x->sceneNames[2], nullptr);
    EXPECT_EQ(Warnings(), 0u);
}

// A file that includes itself, or two that include each other, are read once
// each; the INCLUDE that would read one again is warned about.
TEST_F(MainConfigTest, AnIncludeOfAFileBeingReadIsRefused) {
    // Differs from the opened name in case and slashes, yet must count as the same file.
    std::string self = "LEVEL once\nSCENE s\nINCLUDE Levels\\SELF.inc\n";
    for (int i = 0; i < 20; ++i) self += "INCLUDE levels/self.inc\n";
    Write("levels/self.inc", self + "ENDLEVEL\n");
    Write("ping.inc", "LEVEL ping\nSCENE p\nINCLUDE pong.inc\nENDLEVEL\n");
    Write("pong.inc", "SCENE q\nINCLUDE ping.inc\n");
    Read("INCLUDE levels\\self.inc\nINCLUDE ping.inc\n");
    const LevelRecord* once = LevelFind("once");
    ASSERT_NE(once, nullptr);
    EXPECT_STREQ(once->sceneNames[0], "s");
    EXPECT_EQ(once->sceneNames[1], nullptr);
    const LevelRecord* ping = LevelFind("ping");
    ASSERT_NE(ping, nullptr);
    EXPECT_STREQ(ping->sceneNames[1], "q");
    EXPECT_EQ(ping->sceneNames[2], nullptr);
    // 21 refused lines in self.inc, the first one plus the 20 from the loop, and one in pong.inc.
    EXPECT_EQ(Warnings(), 22u);
}

TEST_F(MainConfigTest, NamesStayInsideTheDataFolder) {
    // Lands in the parent of the test folder, so the test removes it itself at the end.
    Write("../outside.inc", "LEVEL escaped\nENDLEVEL\n");
    const LevelRecord* r = ReadLevel(
        "INCLUDE ..\\outside.inc\nPATH ..\\..\\etc\nDATAPATH C:\\data\nSCENE good ..\\..\\bad\nAI2PATH a\\..\\b\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(LevelFind("escaped"), nullptr);
    EXPECT_EQ(r->path, nullptr);
    EXPECT_EQ(r->dataPath, nullptr);
    EXPECT_STREQ(r->sceneNames[0], "good");
    EXPECT_EQ(r->sceneNames[1], nullptr);
    // This path goes up one level but never above the data folder, so it is accepted and kept as
    // written.
    EXPECT_STREQ(r->aiPath, "a\\..\\b");
    EXPECT_GE(Warnings(), 4u);
    std::filesystem::remove(std::filesystem::path(dir_) / "../outside.inc");
}

// Handlers are plain function pointers, so the two readers below report what they saw through this
// global.
std::vector<std::string> g_read;
void WeaponReader(VxFPar* p, void*) {
    VxFParGetWord(p);
    g_read.push_back(std::string("Weapon ") + p->word);
}
void PatrolReader(VxFPar* p, void*) {
    VxFParGetWord(p);
    g_read.push_back(std::string("PATROL ") + p->word);
}

TEST_F(MainConfigTest, LaterSubsystemsPlugTheirReadersIn) {
    g_read.clear();
    // Lower case on purpose: rows are found without regard to case.
    EXPECT_EQ(ConfigSetReader(CONFIG_READERS_MAIN, "weapon", WeaponReader), 1);
    EXPECT_EQ(ConfigSetReader(CONFIG_READERS_LEVEL_LOCAL, "PATROL", PatrolReader), 1);
    EXPECT_EQ(ConfigSetReader(CONFIG_READERS_MAIN, "LEVEL", WeaponReader), 0);
    EXPECT_EQ(ConfigSetReader(7, "Weapon", WeaponReader), 0);
    EXPECT_EQ(ConfigReaderOf(CONFIG_READERS_MAIN, "Weapon"), WeaponReader);
    EXPECT_EQ(Warnings(), 2u);
    // A row without a reader reads nothing; the lines of its block pass.
    Read("Weapon gun\nExplosion big\n  RADIUS 3\nPATROL top\nIMPACT x\n");
    Read("PATROL car\nWeapon not_here\n", LevelLocalTable());
    // PATROL in the main text and Weapon in the LevelLocal text leave no entry, since each table
    // runs its own rows.
    EXPECT_EQ(g_read, (std::vector<std::string>{"Weapon gun", "PATROL car"}));
    // The slots are static and outlive the test, so the readers are taken out again.
    ConfigClearReaders();
    EXPECT_EQ(ConfigReaderOf(CONFIG_READERS_MAIN, "Weapon"), nullptr);
}

TEST_F(MainConfigTest, TheCompiledCopyIsTheTextAsTheReaderSeesIt) {
    const std::string text =
        "; comment\n\n   LEVEL  a,b\t\"two words\" ; trailing\n\"\" x \"a;b\"\n   \nEND\n";
    std::string once, twice;
    ASSERT_TRUE(ConfigCompileText(text.data(), (u32)text.size(), &once));
    // Commas and tabs become single spaces, while comments and blank lines vanish. Quotes stay
    // where they carry meaning: around the empty word, a space or a semicolon.
    EXPECT_EQ(once, "LEVEL a b \"two words\"\n\"\" x \"a;b\"\nEND\n");
    ASSERT_TRUE(ConfigCompileText(once.data(), (u32)once.size(), &twice));
    EXPECT_EQ(once, twice);
    // The writer quotes what the parser would split, and nothing else.
    EXPECT_EQ(ConfigTextWriter::Quote("a,b"), "\"a,b\"");
    EXPECT_EQ(ConfigTextWriter::Quote(""), "\"\"");
    EXPECT_EQ(ConfigTextWriter::Quote("levels\\city"), "levels\\city");
    // Too large a copy is refused.
    std::string big;
    // The loop runs 768,001 times at two bytes each, giving 1,536,002 bytes, just over the limit
    // of 1,536,000.
    for (u32 i = 0; i <= CONFIG_COMPILED_MAX / 2; ++i) big += "x\n";
    EXPECT_FALSE(ConfigCompileText(big.data(), (u32)big.size(), &once));
}

TEST_F(MainConfigTest, SixteenBitTextsReadLikeEightBitOnes) {
    // A little-endian byte order mark; the loop then widens each character by adding a zero high
    // byte.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("LEVEL wide\r\nPATH levels\\w\r\nSCENE \"a b\" c\r\nENDLEVEL\r\n")) {
        wide.push_back(c);
        wide.push_back(0);
    }
    Read(wide);
    const LevelRecord* r = LevelFind("wide");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->path, "levels\\w");
    EXPECT_STREQ(r->sceneNames[0], "a b");
    EXPECT_STREQ(r->sceneNames[1], "c");
}

TEST_F(MainConfigTest, HelpersCheckTheirInput) {
    EXPECT_EQ(ConfigTruncate(3.9f), 3);
    EXPECT_EQ(ConfigTruncate(-3.9f), -3);
    // Out-of-range values must be caught before the cast, because converting such a float to an
    // integer is undefined in C++.
    EXPECT_EQ(ConfigTruncate(1e20f), 0x7FFFFFFF);
    EXPECT_EQ(ConfigTruncate(-1e20f), (s32)0x80000000u);
    EXPECT_EQ(ConfigTruncate(std::nanf("")), 0);
    char field[4];
    ConfigCopyField(nullptr, field, sizeof field, "abcdef", "field");
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(Warnings(), 1u);
}

}  // namespace
