/*
 * Feeds short configuration scripts to the reader and checks the level records, cut-scene lists,
 * movie table and limits that come out. A script goes in as text through ReadLevel or Read, the
 * keyword handlers fill a record or a shared table, and the test then looks at the fields and at
 * the warnings raised. The movie table, the global cut-scenes, the physics limits and the record
 * being read are shared state, so a test that reads several independent scripts calls ResetReader
 * between them. Tests about carry-over from one block to the next leave that call out on purpose.
 */
#include "game/shell/leveldef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/shell/characterhooks.h"
#include "game/shell/config_testkit.h"
#include "game/shell/configmain.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gabilevels.h"
#include "game/shell/guihooks.h"
#include "game/shell/namehash.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

using configtest::ConfigTest;

// Adds nothing to ConfigTest; it only gives these tests a suite name of their own.
class LevelDefTest : public ConfigTest {};

// The empty script means that what is checked here comes from the defaults alone. The later tests
// rely on these values to tell a line that was applied from one that was refused.
TEST_F(LevelDefTest, ANewRecordStartsFromItsDefaults) {
    const LevelRecord* r = ReadLevel("");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "lvl");
    EXPECT_EQ(r->levelIndex, -1);
    EXPECT_STREQ(r->playerCharacter, "Wexbolt");
    EXPECT_EQ(r->startCharacter, nullptr);
    EXPECT_EQ(r->unlocked, 1u);
    EXPECT_EQ(r->pedMix[0], 100.0f);
    EXPECT_EQ(r->pedMix[6], 0.0f);
    EXPECT_EQ(r->pedDrawDistance, 150.0f);
    EXPECT_EQ(r->pedFadeDistance, 175.0f);
    EXPECT_EQ(r->pathPedLimit, 260u);
    // Black with 0x80 in the top byte, which is also the highest top byte BACKGROUNDCOLOUR stores
    // (see ClampsAndRefusals).
    EXPECT_EQ(r->backgroundColour, 0x80000000u);
    // Compared as raw bytes because the shadow words are read as an integer in some slots and as a
    // float in others.
    EXPECT_EQ(std::memcmp(r->shadow, g_levelState.shadowDefaults, sizeof r->shadow), 0);
    EXPECT_EQ(r->tintMode, 1u);
    EXPECT_EQ(r->driverPoolSize, 32);
    EXPECT_EQ(r->pedShadowRange, 1000.0f);
    EXPECT_EQ(r->creatureShadowRange, 1000.0f);
    EXPECT_EQ(r->rewards.offeredCount, -1);
    EXPECT_EQ(r->rewards.timings[0][0], -1.0f);
    EXPECT_EQ(r->rewards.timeout[5], -1.0f);
    EXPECT_EQ(r->zones[0].centre.w, 1.0f);
    EXPECT_EQ(r->cutScenes, nullptr);
    // The record stays current after its block has ended. Lines of a later GLOBAL block depend on
    // this, as the cut-scene test shows.
    EXPECT_EQ(g_levelBeingRead, r);
}

// One script sets nearly the whole record. Several lines carry an unknown word on purpose (bogus,
// junk, Nobody), and the final check for zero warnings pins that these are passed over in silence.
TEST_F(LevelDefTest, KeywordsFillTheirFields) {
    const LevelRecord* r = ReadLevel(
        "LEVELTYPE LUMARI\nBONUSLEVEL yes\nQUICKCASTRANGE 80.5\nPATH levels\\a\nAI2PATH ai\\a\n"
        "SCENE s1 s2\nDEFAULTSCENE lights\nBUILDINGSCENE s2\nFXSCENE s1\nAISCENE s2\n"
        "STARTCHAR Tamber\nCONTROLLERSCREENCHAR Velkrys\nDEFAULTCHAR d1 d2 d3 d4\n"
        "TINT 0x1FF\nTINTSTRENGTH 7\nTINTCOLOUR 1 2 259\nTINTMODE DARKEN\nTINTMODE bogus\n"
        "BUILDINGDRAWRANGE 1\nBUILDINGINTERIORDRAWRANGE 2\nBUILDINGGLASSDRAWRANGE 3\nDRAWRANGESCALE 4\n"
        "DRAWRANGEPEDESTRIANSHADOW 5\nDRAWRANGEPOSHADOW 6\nDRAWRANGECREATURESHADOW 7\n"
        "BUILDINGOCCLUSION 0\nBUILDINGLODMTLSWAP 2\nIGNORESOAK\nTEXTUREFILTERING 0.5 3\n"
        "EXTRATHING Rain 4\nEXTRAPHYSMEM_KB 3\nMAPOFFSET 1 2 3\nSETPEDDRAWDIST 60\nPEDBLENDSCENE x y\n"
        "UNLOCKEDBY LEVEL city junk CHAPTERID 2 GABI 0.5\nUNLOCKIMAGES 2 img1 img2\nUNLOCKMOVIE 1 m1 m2 9\n"
        "DISABLEPEDSCREAMS 3\nCREATURECACHESIZE_KB 512\nCREATUREPOOLALLOC 0x10005\nNOTRANSFORMS\n"
        "PEDPERCENTAGE Tramp 12.5\nPEDPERCENTAGE Nobody 1\nGABIRESPONSE 2 Military red\n"
        "GABIRESPONSE 3 Ward9 bogus\nLEVELZONE 3 7 Docks 1 100 3 10 Tramp 2\n");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->levelFlags, LEVEL_FLAG_FACTION_A | LEVEL_FLAG_BONUS | LEVEL_FLAG_NO_TRANSFORMS |
                                 LEVEL_FLAG_NO_PED_SCREAMS);
    EXPECT_EQ(r->rewards.factionA, 1u);
    EXPECT_FLOAT_EQ(r->quickCastRange, 80.5f);
    EXPECT_STREQ(r->path, "levels\\a");
    EXPECT_STREQ(r->dataPath, "levels\\a");  // PATH fills an unset data path
    EXPECT_STREQ(r->aiPath, "ai\\a");
    EXPECT_STREQ(r->sceneNames[1], "s2");
    EXPECT_STREQ(r->defaultSceneName, "lights");
    EXPECT_STREQ(r->buildingSceneName, "s2");
    EXPECT_STREQ(r->effectsSceneName, "s1");
    EXPECT_STREQ(r->aiSceneName, "s2");
    // STARTCHAR writes both fields. In a new record only playerCharacter has a value, so
    // startCharacter being null tells that no line named one.
    EXPECT_STREQ(r->playerCharacter, "Tamber");
    EXPECT_STREQ(r->startCharacter, "Tamber");
    EXPECT_STREQ(r->controllerScreenCharacter, "Velkrys");
    EXPECT_STREQ(r->defaultCharacters[2], "d3");
    EXPECT_EQ(r->tint, 0xFFu);
    // The bytes run from red at the bottom to the strength at the top. 259 is 0x103 and keeps only
    // 0x03, giving 0x07030201; the 7 set by the earlier TINTSTRENGTH line survives the TINTCOLOUR
    // line after it.
    EXPECT_EQ(r->tintColour, 0x07030201u);
    // The second TINTMODE line has an unknown word, so the mode DARKEN set stays.
    EXPECT_EQ(r->tintMode, 5u);
    EXPECT_EQ(r->buildingDrawRange, 1.0f);
    EXPECT_EQ(r->buildingInteriorDrawRange, 2.0f);
    EXPECT_EQ(r->buildingGlassDrawRange, 3.0f);
    EXPECT_EQ(r->drawRangeScale, 4.0f);
    EXPECT_EQ(r->pedShadowRange, 5.0f);
    EXPECT_EQ(r->physObjShadowRange, 6.0f);
    EXPECT_EQ(r->creatureShadowRange, 7.0f);
    // The keyword is stored inverted: BUILDINGOCCLUSION 0 sets the "no" flag. BUILDINGEXPLODE has
    // no line here, so its flag stays 0.
    EXPECT_EQ(r->noBuildingOcclusion, 1);
    EXPECT_EQ(r->noBuildingExplosions, 0);
    EXPECT_EQ(r->lodMaterialSwap, 1);
    EXPECT_EQ(r->ignoreSoak, 1u);
    EXPECT_EQ(r->textureFilter, 0.5f);
    EXPECT_EQ(r->textureFilterMode, 3u);
    ASSERT_EQ(r->extraModuleCount, 1u);
    EXPECT_STREQ(r->extraModuleNames[0], "Rain");
    EXPECT_EQ(r->extraModuleValues[0], 4u);
    // Stored in bytes: 3 KB times 1024 is 3072. The creature cache size below is also given in KB
    // but is stored as written.
    EXPECT_EQ(r->extraPhysicsMemory, 3072u);
    EXPECT_EQ(r->mapOffset[2], 3.0f);
    EXPECT_EQ(r->pedDrawDistance, 60.0f);
    // The script gives only the draw distance of 60, yet the fade distance moves too, from its
    // default of 175 to 100.
    EXPECT_EQ(r->pedFadeDistance, 100.0f);
    // A new record starts with 1, so the unlock lines of the script are what lock the level.
    EXPECT_EQ(r->unlocked, 0u);
    EXPECT_STREQ(r->unlockRule.level, "city");
    EXPECT_EQ(r->unlockRule.chapterId, 2u);
    EXPECT_EQ(r->unlockRule.gabi, 0.5f);
    // Rows are numbered from 1 in the script and from 0 in the record, so UNLOCKIMAGES 2 fills row
    // 1. UNLOCKMOVIE, GABIRESPONSE and LEVELZONE count the same way.
    EXPECT_STREQ(r->imageUnlocks[1].names[1], "img2");
    EXPECT_STREQ(r->movieUnlocks[0].names[0], "m1");
    EXPECT_EQ(r->movieUnlocks[0].value, 9u);
    EXPECT_EQ(r->creatureCacheSize, 512u);
    // One number carries two pool sizes: the low 16 bits of 0x10005 are the creatures (5) and the
    // bits above them the drones (1).
    EXPECT_EQ(r->creaturePoolSize, 5);
    EXPECT_EQ(r->dronePoolSize, 1);
    EXPECT_EQ(r->pedMix[1], 12.5f);
    EXPECT_EQ(r->responseLevels[1].vehicleKind, 1u);
    EXPECT_EQ(r->responseLevels[1].lightColour, 2u);
    EXPECT_EQ(r->responseLevels[2].vehicleKind, 2u);
    // The unknown colour word leaves 0, while the vehicle kind on the same line is still taken.
    EXPECT_EQ(r->responseLevels[2].lightColour, 0u);
    // The words of the line are slot, value, name, three centre coordinates, radius, pedestrian
    // kind and limit. Slot 3 is index 2.
    const LevelZone& z = r->zones[2];
    EXPECT_EQ(z.active, 1);
    EXPECT_EQ(z.value, 7u);
    EXPECT_EQ(z.centre.y, 100.0f);
    EXPECT_EQ(z.radius, 10.0f);
    EXPECT_EQ(z.pedKind, ZONE_PED_TRAMP);
    EXPECT_EQ(z.limit, 2u);
    // Compares pointers, not text: the zone holds what VxTextGet returns for the name, not the
    // word from the script.
    EXPECT_EQ(z.name, VxTextGet("Docks"));
    EXPECT_EQ(Warnings(), 0u) << AllWarnings();
}

// One row of the table below: the lines to read, whether they must raise a warning, and a check on
// the record that results.
struct Clamp {
    const char* lines;
    bool warns;
    // A plain function pointer, so the checks must be lambdas without captures. A check can use
    // only the record it is given and global state.
    bool (*holds)(const LevelRecord& r);
};

// Numbers the lines from 0 and ends each with the value 1: with "EXTRATHING m" the first is
// "EXTRATHING m0 1".
std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + std::to_string(i) + " 1\n";
    return s;
}

TEST_F(LevelDefTest, ClampsAndRefusals) {
    // 33 lines are one more than a record holds. This string and the next must outlive the table,
    // which keeps only their c_str pointers.
    const std::string extra = Repeat("EXTRATHING m", 33);
    // The path has 74 characters, 70 and the extension, so it cannot fit a row of 64 with its
    // terminator.
    const std::string longMovie = "LEVELFMV intro " + std::string(70, 'm') + ".bik";
    // Too large a pool or pedestrian count is capped silently, but a negative one becomes 0 with a
    // warning. For BACKGROUNDCOLOUR 10 20 30 255 the bytes are 0A, 14 and 1E from the bottom and
    // the last value is capped at 0x80, giving 0x801E140A; a last value of 4 is kept. SHADOWON
    // tests for more than zero before any rounding, so 0.5 is on and -1 is off.
    const Clamp cases[] = {
        {"SETLEVELMAXPATHPEDS 300", false, [](const LevelRecord& r) { return r.pathPedLimit == 260; }},
        {"SETLEVELMAXPATHPEDS 100", false, [](const LevelRecord& r) { return r.pathPedLimit == 100; }},
        {"SETLEVELMAXPATHPEDS -5", true, [](const LevelRecord& r) { return r.pathPedLimit == 0; }},
        {"DRIVERPOOLALLOC 40", false, [](const LevelRecord& r) { return r.driverPoolSize == 32; }},
        {"DRIVERPOOLALLOC 7", false, [](const LevelRecord& r) { return r.driverPoolSize == 7; }},
        {"DRIVERPOOLALLOC -2", true, [](const LevelRecord& r) { return r.driverPoolSize == 0; }},
        {"BACKGROUNDCOLOUR 10 20 30 255", false,
         [](const LevelRecord& r) { return r.backgroundColour == 0x801E140Au; }},
        {"BACKGROUNDCOLOUR 1 2 3 4", false, [](const LevelRecord& r) { return r.backgroundColour == 0x04030201u; }},
        {"BUILDINGEXPLODE 0", false, [](const LevelRecord& r) { return r.noBuildingExplosions == 1; }},
        {"BUILDINGEXPLODE -3", false, [](const LevelRecord& r) { return r.noBuildingExplosions == 0; }},
        {"SHADOWON 0", false, [](const LevelRecord& r) { return r.shadow[0].u == 0; }},
        {"SHADOWON -1", false, [](const LevelRecord& r) { return r.shadow[0].u == 0; }},
        {"SHADOWON 0.5", false, [](const LevelRecord& r) { return r.shadow[0].u == 1; }},
        {"SCENE a b c d e f g h i", true,
         [](const LevelRecord& r) { return r.sceneNames[7] && std::strcmp(r.sceneNames[7], "h") == 0; }},
        {"LEVELZONE 0 1 n 0 0 0 1 Any 1", true,
         [](const LevelRecord& r) {
             // Slot 0 has no row, so the whole table is searched to show that the refused line
             // landed nowhere.
             for (const LevelZone& z : r.zones)
                 if (z.active) return false;
             return true;
         }},
        {"LEVELZONE 33 1 n 0 0 0 1 Any 1", true, [](const LevelRecord& r) { return !r.zones[31].active; }},
        {"LEVELZONE 32 1 n 0 0 0 1 Any 1 2 n 5 5 5 9 Police 3", false,
         [](const LevelRecord& r) {
             // A line may hold several zones. The second group here, starting at value 2, ends up
             // in the last row in place of the first, without a warning.
             return r.zones[31].active && r.zones[31].value == 2 && r.zones[31].pedKind == ZONE_PED_POLICE;
         }},
        {"UNLOCKIMAGES 6 a b", true, [](const LevelRecord& r) { return !r.imageUnlocks[4].names[0]; }},
        {"UNLOCKIMAGES 0 a b", true, [](const LevelRecord& r) { return !r.imageUnlocks[0].names[0]; }},
        {"UNLOCKIMAGES 5 a b", false, [](const LevelRecord& r) { return r.imageUnlocks[4].names[1] != nullptr; }},
        {"UNLOCKMOVIE 5 a b 1", true, [](const LevelRecord& r) { return !r.movieUnlocks[3].names[0]; }},
        {"UNLOCKMOVIE 4 a b 7", false, [](const LevelRecord& r) { return r.movieUnlocks[3].value == 7; }},
        {extra.c_str(), true,
         [](const LevelRecord& r) {
             // The 33rd line, m32, is refused and the last name kept is m31, so the full list is
             // neither overrun nor overwritten.
             return r.extraModuleCount == 32 && std::strcmp(r.extraModuleNames[31], "m31") == 0;
         }},
        {"GABI Skid 1 2 3 4 5 6", true,
         [](const LevelRecord& r) { return GabiRewardTiming(&r.rewards, GABI_REWARD_SKID, 4) == 5.0f; }},
        {"GABIRESPONSE 0 Police red", true, [](const LevelRecord& r) { return r.responseLevels[0].lightColour == 0; }},
        {"GABIRESPONSE 5 Police red", true, [](const LevelRecord& r) { return r.responseLevels[3].lightColour == 0; }},
        {"GABIRESPONSE 4 Ward9 amber", false,
         [](const LevelRecord& r) { return r.responseLevels[3].vehicleKind == 2 && r.responseLevels[3].lightColour == 1; }},
        {"BEGINGABIREWARD\nTYPE Jump\nUNLOCK Movie 5\nUNLOCK Image 5\nENDGABIREWARD", true,
         [](const LevelRecord& r) {
             // There are four movie rows but five image rows. Movie 5 is therefore refused with a
             // warning, and Image 5 is taken and stored as index 4.
             return r.rewards.unlockKind[GABI_REWARD_JUMP] == GABI_UNLOCK_IMAGE && r.rewards.unlockIndex[0] == 4;
         }},
        {"NUMCUTSCENES -1", true, [](const LevelRecord& r) { return r.cutScenes == nullptr; }},
        {"NUMCUTSCENES 2\nCUTSCENE a s\nCUTSCENE b s\nCUTSCENE c s", false,
         [](const LevelRecord& r) { return r.cutScenes && r.cutScenes->count == 2 && r.cutScenes->capacity == 2; }},
        {longMovie.c_str(), true,
         [](const LevelRecord&) {
             // The movie goes to the shared table and not to the record, hence the unused
             // parameter. The name still works although its path was cut to 63 characters.
             const char* m = LevelFmvFind("intro");
             return m && std::strlen(m) == LEVEL_FMV_PATH_SIZE - 1;
         }},
        {"TINTMODE ADD\nTINTMODE nonsense", false, [](const LevelRecord& r) { return r.tintMode == 2; }},
    };
    for (const Clamp& c : cases) {
        SCOPED_TRACE(c.lines);
        // Without this, warnings and movies of an earlier row would still be there when the next
        // one is judged.
        ResetReader();
        const LevelRecord* r = ReadLevel(c.lines);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(c.holds(*r));
        // Only whether there was a warning is compared, not how many.
        EXPECT_EQ(Warnings() > 0, c.warns) << AllWarnings();
    }
}

// The second word of a LEVEL line names the record to copy. The copy must then be independent of
// its source, and an unknown source must still give a usable record.
TEST_F(LevelDefTest, ALevelCanStartAsACopyOfAnother) {
    Read("LEVEL a\nPATH levels\\a\nTINT 5\nSCENE one\nENDLEVEL\n");
    const std::string text = "LEVEL b a\nTINT 6\nSCENE two\nENDLEVEL\nLEVEL c nothere\nENDLEVEL\n";
    // The parser is driven by hand here because the test needs the return value of LevelBlockRead.
    // The text is opened for reading only, and it has to stay alive until the parser is closed.
    VxFPar* p = VxFParOpenHandle(VxMemFileOpen(const_cast<char*>(text.data()), (int)text.size(), VX_MEMFILE_READ));
    ASSERT_NE(p, nullptr);
    VxFParPushCommands(p, ConfigTopTable());
    // Takes the first line and its LEVEL word, so that LevelBlockRead starts at the level's name.
    ASSERT_GT(VxFParGetLine(p), 0);
    VxFParGetWord(p);
    const LevelRecord* from = LevelBlockRead(p);
    // LevelBlockRead has consumed level b up to its end; the rest, level c, is dispatched through
    // the top table.
    while (VxFParGetLine(p) > 0) {
        VxFParGetWord(p);
        VxFParCommand(p);
    }
    VxFParClose(p);
    const LevelRecord* a = LevelFind("a");
    const LevelRecord* b = LevelFind("b");
    ASSERT_NE(b, nullptr);
    // The return value is the source of the copy, not the new record.
    EXPECT_EQ(from, a);
    EXPECT_STREQ(b->name, "b");
    EXPECT_STREQ(b->path, "levels\\a");
    EXPECT_EQ(b->tint, 6u);
    EXPECT_STREQ(b->sceneNames[0], "one");
    // SCENE adds after the copied names instead of replacing them: "one" stays in slot 0 and "two"
    // takes slot 1.
    EXPECT_STREQ(b->sceneNames[1], "two");
    EXPECT_EQ(a->sceneNames[1], nullptr);
    EXPECT_EQ(a->tint, 5u);
    // Newest first: c, b, a.
    EXPECT_STREQ(LevelListFirst()->name, "c");
    EXPECT_EQ(LevelListFirst()->next, b);
    EXPECT_EQ(b->next, a);
    // The source "nothere" does not exist, so c has the default tint and not the 5 or 6 of its
    // neighbours.
    EXPECT_EQ(LevelFind("c")->tint, 0u);
}

// The same CUTSCENE keyword has two destinations: the global list while no level has been read,
// and after that the list of the last level, even inside a GLOBAL block.
TEST_F(LevelDefTest, CutScenesGoToTheGlobalTableOnlyBeforeTheFirstLevel) {
    Read("GLOBAL\nNUMCUTSCENES 2\nCUTSCENE intro SFX_X intro.cu2 intro.gsc intro.ghg load\nENDGLOBAL\n"
         "LEVEL city\nDATAPATH levels\\city\nCUTSCENESCENE cs\nNUMCUTSCENES 3\n"
         "CUTSCENE boss SFX_X boss.cu2 boss.gsc\nENDLEVEL\n"
         "GLOBAL\nCUTSCENE late SFX_X late.cu2\nENDGLOBAL\n");
    ASSERT_NE(g_globalCutScenes, nullptr);
    ASSERT_EQ(g_globalCutScenes->count, 1);
    const CutSceneEntry& intro = g_globalCutScenes->entries[0];
    EXPECT_STREQ(intro.name, "intro");
    EXPECT_STREQ(intro.path, "intro.cu2");
    // No CUTSCENESCENE line applies, so the scene's name is made from the cut-scene's name and
    // "_scn", and the scene file gets a row under it.
    EXPECT_STREQ(intro.sceneName, "intro_scn");
    EXPECT_STREQ(g_globalCutScenes->scenes[0].name, "intro_scn");
    EXPECT_STREQ(g_globalCutScenes->scenes[0].file, "intro.gsc");
    EXPECT_STREQ(g_globalCutScenes->animations[0].file, "intro.ghg");
    EXPECT_EQ(intro.flags, CUTSCENE_FLAG_LOAD);
    EXPECT_EQ(intro.frameRate, 30.0f);
    EXPECT_EQ(intro.soundId, -1);
    EXPECT_EQ(intro.instance, nullptr);

    const LevelRecord* city = LevelFind("city");
    ASSERT_NE(city->cutScenes, nullptr);
    ASSERT_EQ(city->cutScenes->count, 2);  // the late GLOBAL line went to the last level read
    // A level's cut-scene files are put under its data path; the global one above kept its bare
    // file name.
    EXPECT_STREQ(city->cutScenes->entries[0].path, "levels\\city\\boss.cu2");
    EXPECT_STREQ(city->cutScenes->entries[0].sceneName, "cs");
    // With CUTSCENESCENE the entry points at the named scene "cs", so boss.gsc gets no scene row
    // of its own.
    EXPECT_EQ(city->cutScenes->scenes[0].name, nullptr);
    EXPECT_STREQ(city->cutScenes->entries[1].name, "late");
}

TEST_F(LevelDefTest, LevelMovies) {
    Read("LEVEL a\nLEVELFMV intro $lang/intro.bik\nLEVELFMV outro movies/outro.bik\nENDLEVEL\n");
    // Two backslashes are right here: one ends the text that replaces "$lang" and the other is the
    // converted slash. The lookup ignores case.
    EXPECT_STREQ(LevelFmvFind("INTRO"), "MultiLang\\\\intro.bik");
    EXPECT_STREQ(LevelFmvFind("outro"), "movies\\outro.bik");
    EXPECT_EQ(g_levelFmvTable.entries[0].hash, NameHash("intro"));
    // The table is shared by the levels, so a clear in level b also drops the movies that level a
    // added.
    Read("LEVEL b\nCLEARLEVELFMV\nENDLEVEL\n");
    EXPECT_EQ(LevelFmvFind("intro"), nullptr);
    EXPECT_EQ(g_levelFmvTable.entries[1].path[0], 0);
    std::string full = "LEVEL c\n";
    // 33 movies for 32 rows. The table is empty at this point, so m0 to m31 fit and only m32 is
    // refused, with the single warning checked below.
    for (int i = 0; i < LEVEL_FMV_ENTRIES + 1; ++i) full += "LEVELFMV m" + std::to_string(i) + " f.bik\n";
    Read(full + "ENDLEVEL\n");
    EXPECT_NE(LevelFmvFind("m31"), nullptr);
    EXPECT_EQ(LevelFmvFind("m32"), nullptr);
    EXPECT_EQ(Warnings(), 1u) << AllWarnings();
}

// At namespace scope because the roster hook is a plain function pointer and its lambda cannot
// capture a local.
std::vector<std::string> g_roster;
// Made-up addresses that serve only as identities to compare. There is no object behind them, so
// they must not be dereferenced.
CharacterDef* const kDefA = reinterpret_cast<CharacterDef*>(0x1000);
CharacterDef* const kDefVariant = reinterpret_cast<CharacterDef*>(0x2000);

TEST_F(LevelDefTest, LevelCharacters) {
    ShellCharacterHooks character{};
    // Knows "Tamber", its "_red" variant and any name starting with "bot". Everything else,
    // "Tamber_blue" included, is unknown.
    character.characterDefFind = [](const char* name) -> CharacterDef* {
        if (VxStrICmp(name, "Tamber") == 0 || VxStrNICmp(name, "bot", 3) == 0) return kDefA;
        if (VxStrICmp(name, "Tamber_red") == 0) return kDefVariant;
        return nullptr;
    };
    ShellSetCharacterHooks(&character);
    ShellGuiHooks gui{};
    ShellFrontendHooks frontend{};
    frontend.frontEndRosterAdd = [](int faction, const char* name) {
        g_roster.push_back(std::to_string(faction) + name);
    };
    ShellSetGuiHooks(&gui);
    ShellSetFrontendHooks(&frontend);
    // The vector outlives the test, so a repeated run in one process would otherwise see old
    // names.
    g_roster.clear();

    const LevelRecord* r = ReadLevel(
        "CREATURE Tamber +_red +_blue noload lowmemonly\nCREATURE Nobody noload\nLUMARI a b\nMORVAI c\n");
    // One line gives three characters: the base and its two variants. The line for Nobody adds
    // none.
    ASSERT_EQ(r->levelCharacterCount, 3u);
    EXPECT_EQ(r->levelCharacters[0], kDefA);
    EXPECT_EQ(r->levelCharacters[1], kDefVariant);
    EXPECT_EQ(r->levelCharacters[2], nullptr);  // an unknown variant is kept as none
    // Bits 0 to 2, one for each character index: the words at the end of the line apply to the
    // base and to both variants.
    EXPECT_EQ(r->noLoadMask, 7u);
    EXPECT_EQ(r->lowMemoryOnlyMask, 7u);
    EXPECT_EQ(r->notOnLowMemoryMask, 0u);
    // Variants take a character slot but no name slot, so the two counts differ and have separate
    // limits, 16 names and 32 characters.
    ASSERT_EQ(r->levelCharacterNameCount, 1u);
    EXPECT_STREQ(r->levelCharacterNames[0], "Tamber");
    // The number is the faction passed to the hook: 0 for LUMARI and 1 for MORVAI.
    EXPECT_EQ(g_roster, (std::vector<std::string>{"0a", "0b", "1c"}));

    // Room for 16 names: the 17th line is warned about and ignored.
    ResetReader();
    // The start character is named so that the warning about a missing one does not add to the
    // count below.
    std::string lines = "STARTCHAR bot0\n";
    for (int i = 0; i < 17; ++i) lines += "CREATURE bot" + std::to_string(i) + "\n";
    r = ReadLevel(lines);
    EXPECT_EQ(r->levelCharacterNameCount, 16u);
    EXPECT_EQ(r->levelCharacterCount, 16u);
    EXPECT_EQ(Warnings(), 1u);

    // 32 characters: variants beyond them are dropped.
    ResetReader();
    lines = "STARTCHAR bot\nCREATURE bot";
    // The base and 32 variants make 33 characters, so the last variant, +v31, is dropped with one
    // warning.
    for (int i = 0; i < 32; ++i) lines += " +v" + std::to_string(i);
    r = ReadLevel(lines);
    EXPECT_EQ(r->levelCharacterCount, 32u);
    EXPECT_EQ(Warnings(), 1u);

    // A level whose characters are listed but whose start character could
    // not be read (junk over its line) has no player: it says so, naming
    // the level; a character never read before is said and ignored.
    ResetReader();
    r = ReadLevel("CREATURE Tamber\nCREATURE Nobody\n");
    EXPECT_EQ(r->levelCharacterNameCount, 1u);
    EXPECT_EQ(Warnings(), 2u) << AllWarnings();
    EXPECT_NE(AllWarnings().find("the level lvl has no start character that could be read"), std::string::npos)
        << AllWarnings();
    EXPECT_NE(AllWarnings().find("CREATURE Nobody names no character"), std::string::npos) << AllWarnings();

    // Without AI the lines are not read at all.
    ResetReader();
    g_levelState.debugBits |= DEBUG_NO_AI;
    r = ReadLevel("CREATURE Tamber\n");
    EXPECT_EQ(r->levelCharacterCount, 0u);
}

// Each value in the script equals the index of the slot it belongs in, so a parameter stored in
// the wrong place shows up as a mismatch.
TEST_F(LevelDefTest, BloomAndShadowWordsKeepTheirOrder) {
    const LevelRecord* r = ReadLevel(
        "BLOOM 1\nBLOOMPARAMETERS 1 2 3 4 5 6\nPERFRAGMENTBLOOM 8\nDIRECTIONALBLOOM 9\n"
        "DIRECTIONALBLOOMPARAMETERS 10 11 12 13 14 15 16 17\nBURNOUTTHRESHOLD 18\nBURNOUT 19\nBURNOUTFLARE 20\n"
        "SHADOWON 1\nSHADOWDIR 1 2\nSHADOWINTENSITY 3\nSHADOWATTENUATION 4\nSHADOWBLUR 6 5\nSHADOWFALLOFF 7 8\n"
        "SHADOWWARPA 9\nSHADOWWARPBG 10\nSHADOWSCALEBIASFORE 11 13\nSHADOWSCALEBIASB 12 14\nSHADOWMINBLURINESS 15\n");
    EXPECT_EQ(r->bloom[0].u, 1u);
    // Slots 0, 6, 7 and 9 hold integers and are read through u; the loop below reads the others as
    // floats. No keyword here writes slot 7.
    EXPECT_EQ(r->bloom[6].u, 6u);
    EXPECT_EQ(r->bloom[7].u, 0u);
    EXPECT_EQ(r->bloom[9].u, 9u);
    for (int i : {1, 2, 3, 4, 5, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        EXPECT_EQ(r->bloom[i].f, (f32)i) << i;
    EXPECT_EQ(r->shadow[0].u, 1u);
    // The order of the words is not always the order of the slots: SHADOWBLUR fills 6 and then 5,
    // and the two scale and bias lines interleave as 11, 13 and 12, 14.
    for (int i = 1; i < LEVEL_SHADOW_WORDS; ++i) EXPECT_EQ(r->shadow[i].f, (f32)i) << i;
}

TEST_F(LevelDefTest, GlobalValues) {
    Read("GLOBAL\nSKYDOME_SORT_PRIORITY 3\nHORIZON_SORT_PRIORITY 4\nSPECULAR_SORT_PRIORITY 5\n"
         "MAXPAIRS 1\nMAXCONTACTS 2\nMAXCONSTRAINTS 3\nMAXBODIES 4\nMAXBOXES 5\nMAXSPHERES 6\nMAXELLIPSES 7\n"
         "ENDGLOBAL\nMAXBODIES 99\n");
    EXPECT_EQ(g_levelState.sortPriorities[0], 3);
    EXPECT_EQ(g_levelState.sortPriorities[2], 5);
    EXPECT_EQ(g_physicsLimits.maxPairs, 1);
    // Still 4: the MAXBODIES 99 line comes after ENDGLOBAL, where the keyword no longer applies.
    EXPECT_EQ(g_physicsLimits.maxBodies, 4);
    EXPECT_EQ(g_physicsLimits.maxEllipses, 7);
    // Brings back the default limits, which the block had replaced.
    LevelDefReset();
    EXPECT_EQ(g_physicsLimits.maxBodies, 400);
    EXPECT_EQ(g_physicsLimits.maxConstraints, 4096);
}

// Needs no reader, so it does without the fixture. The fixed values matter because the movie table
// stores and finds its names by this hash.
TEST(NameHash, MatchesTheGamesTags) {
    EXPECT_EQ(NameHash("abc"), 0xCE7EDC43u);
    EXPECT_EQ(NameHash("ABC"), 0xCE7EDC43u);
    EXPECT_EQ(NameHash(""), 0xCD8350C5u);
    // Null is accepted and hashes like the empty string.
    EXPECT_EQ(NameHash(nullptr), 0xCD8350C5u);
    std::string forty(40, 'q');
    // Only the first 32 characters count, so longer names that differ after that point share a
    // hash.
    EXPECT_EQ(NameHash(forty.c_str()), NameHash(forty.substr(0, 32).c_str()));
    // Some lengths hash as if filled up with spaces: 5 characters equal the same text padded to 8,
    // and 17 equal it padded to 24. Four characters are not padded to 8, as the check after these
    // shows.
    EXPECT_EQ(NameHash("abcde"), NameHash("abcde   "));
    EXPECT_EQ(NameHash(std::string(17, 'z').c_str()), NameHash((std::string(17, 'z') + "       ").c_str()));
    EXPECT_NE(NameHash("abcd"), NameHash("abcd    "));
    EXPECT_EQ(NameHashPlain("abc"), 0x9E287DEDu);
    // With no characters to mix in, the plain hash returns its starting value.
    EXPECT_EQ(NameHashPlain(""), 5381u);
}

}  // namespace
