/*
 * Gives each test a fresh heap, folder and reader, feeds configuration text through the real
 * reader and turns the resulting records into plain text. SetUp builds the heap before it resets
 * the reader, because the reader's allocator is bounded by that heap, and TearDown undoes this in
 * the opposite order. Records made by a read are reached through the level list and last until the
 * reader is reset. The describing functions only read the records and the lists, so they can be
 * called between two reads.
 */
#pragma once
// Shared by the configuration tests: a fixture with a main heap, a data
// folder of its own and the reader's state as the program starts; reading a
// text; and a description of a level record (every field, strings by their
// text) so that two reads can be compared and a difference shows by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/shell/configfile.h"
#include "game/shell/configmain.h"
#include "game/shell/configwriter.h"
#include "game/shell/gabilevels.h"
#include "game/shell/leveldef.h"
#include "game/shell/levellist.h"
#include "game/shell/scorepoints.h"
#include "game/shell/shell_testkit.h"
#include "platform/os/osfile.h"

namespace configtest {

// The quotes keep an empty string apart from a null pointer, and from a string that happens to
// read null.
inline std::string Str(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

// Entries, scenes and animations are parallel arrays, so one index describes a whole cut scene.
// The list's count is trusted to lie within all three.
inline std::string DescribeCutScenes(const CutSceneList* t) {
    if (!t) return "none";
    std::ostringstream o;
    o << "cap " << t->capacity << " count " << t->count;
    for (int i = 0; i < t->count; ++i) {
        const CutSceneEntry& e = t->entries[i];
        o << " [" << Str(e.name) << " " << Str(e.path) << " " << Str(e.sceneName) << " " << e.frameRate << " "
          << (int)e.flags << " " << e.soundId << " " << e.instance << " scene " << Str(t->scenes[i].name) << " "
          << Str(t->scenes[i].file) << " anim " << Str(t->animations[i].name) << " " << Str(t->animations[i].file)
          << "]";
    }
    return o.str();
}

// Every field that a configuration sets or defaults, in record order.
inline std::string DescribeLevelRecord(const LevelRecord& r) {
    // Floats go out with the stream's default six significant digits, so 0.2000001 prints as 0.2
    // and a smaller difference between two reads does not show. Labels and line breaks split the
    // text so that a mismatch points at its group of fields.
    std::ostringstream o;
    o << "name " << Str(r.name) << "\npath " << Str(r.path) << " data " << Str(r.dataPath) << " ai " << Str(r.aiPath)
      << "\nscenes";
    for (const char* s : r.sceneNames) o << " " << Str(s);
    // std::hex stays in force on the stream until it is changed, so std::dec has to follow or
    // every later integer would print in hex.
    o << "\nnamed scenes " << Str(r.defaultSceneName) << " " << Str(r.cutSceneSceneName) << " "
      << Str(r.buildingSceneName) << " " << Str(r.effectsSceneName) << " " << Str(r.aiSceneName) << "\nbackground "
      << std::hex << r.backgroundColour << std::dec << "\nchars " << Str(r.playerCharacter) << " "
      << Str(r.startCharacter) << " " << Str(r.controllerScreenCharacter);
    for (const char* s : r.defaultCharacters) o << " " << Str(s);
    o << "\nlevel chars " << r.levelCharacterCount << " masks " << r.noLoadMask << " " << r.lowMemoryOnlyMask << " "
      << r.notOnLowMemoryMask;
    // The count itself is printed above as it stands, while the loop stops at the array's size, so
    // a count that is too large shows up without a read past the end.
    for (u32 i = 0; i < r.levelCharacterCount && i < (u32)LEVEL_CHARACTERS; ++i) o << " " << r.levelCharacters[i];
    o << " names";
    for (u32 i = 0; i < r.levelCharacterNameCount && i < (u32)LEVEL_CHARACTER_NAMES; ++i)
        o << " " << Str(r.levelCharacterNames[i]);
    o << "\nindex " << r.levelIndex << " physmem " << r.extraPhysicsMemory << " extra";
    for (u32 i = 0; i < r.extraModuleCount && i < (u32)LEVEL_EXTRA_MODULES; ++i)
        o << " " << Str(r.extraModuleNames[i]) << "=" << r.extraModuleValues[i];
    o << "\nsoak " << r.ignoreSoak << " unlocked " << r.unlocked << " rule " << Str(r.unlockRule.level) << " "
      << r.unlockRule.chapterId << " " << r.unlockRule.gabi << "\nimages";
    // The cast makes the flag print as a number; a byte-sized field would otherwise go out as a
    // character.
    for (const LevelImageUnlock& u : r.imageUnlocks)
        o << " " << u.unlocked << Str(u.names[0]) << Str(u.names[1]) << (int)u.flag;
    o << "\nmovies";
    for (const LevelMovieUnlock& u : r.movieUnlocks)
        o << " " << u.unlocked << Str(u.names[0]) << Str(u.names[1]) << (int)u.flag << "/" << u.value;
    o << "\ncreature unlocks";
    for (const LevelCreatureUnlock& u : r.creatureUnlocks) o << " " << u.unlocked << "/" << (int)u.flag;
    o << "\nzones";
    for (int i = 0; i < LEVEL_ZONES; ++i) {
        const LevelZone& z = r.zones[i];
        // Values left in an inactive zone are not compared. The index is printed with each active
        // one, so the same zone in another slot counts as a difference.
        if (!z.active) continue;
        o << " [" << i << " " << z.centre.x << "," << z.centre.y << "," << z.centre.z << "," << z.centre.w << " "
          << z.name << " " << z.radius << " " << z.value << " " << z.pedKind << " " << z.limit << " " << z.counter
          << "]";
    }
    const GabiRewardBlock& g = r.rewards;
    o << "\nrewards faction " << g.factionA;
    // The reference keeps each row an array, which the inner loop needs to know its length.
    for (auto& a : g.timings)
        for (f32 t : a) o << " " << t;
    for (int i = 0; i < GABI_REWARD_TYPES; ++i)
        o << " e" << (int)g.earned[i] << "o" << (int)g.offered[i] << "t" << g.timeout[i];
    o << " counts " << g.offeredCount << " " << g.earnedCount << " unlocks";
    for (int i = 0; i < GABI_UNLOCKS; ++i) o << " " << g.unlockKind[i] << ":" << (int)g.unlockIndex[i];
    o << "\nresponse";
    for (const LevelResponse& e : r.responseLevels) o << " " << e.vehicleKind << "/" << e.lightColour;
    o << "\nprogress " << r.progressBits << " peds";
    for (f32 v : r.pedMix) o << " " << v;
    o << " map " << r.mapOffset[0] << " " << r.mapOffset[1] << " " << r.mapOffset[2] << " ped draw "
      << r.pedDrawDistance << " " << r.pedFadeDistance << " " << r.pathPedLimit << "\nscores " << r.levelScore;
    for (f32 v : r.objectiveScores) o << " " << v;
    o << "\nbloom";
    // Printed as raw words in hex, so these compare bit for bit, unlike the rounded floats.
    for (const LevelWord& w : r.bloom) o << " " << std::hex << w.u << std::dec;
    o << "\nshadow";
    for (const LevelWord& w : r.shadow) o << " " << std::hex << w.u << std::dec;
    o << "\ntint " << r.tint << " " << std::hex << r.tintColour << std::dec << " " << r.tintMode << " filter "
      << r.textureFilter << " " << r.textureFilterMode << "\nranges " << r.buildingDrawRange << " "
      << r.buildingInteriorDrawRange << " " << r.buildingGlassDrawRange << " " << r.drawRangeScale << " "
      << r.pedShadowRange << " " << r.physObjShadowRange << " " << r.creatureShadowRange << "\nbuildings "
      << (int)r.noBuildingExplosions << (int)r.noBuildingOcclusion << (int)r.lodMaterialSwap << " flags "
      << r.levelFlags << " objectives " << (int)r.objectivesDone << " quickcast " << r.quickCastRange
      << "\ncutscenes " << DescribeCutScenes(r.cutScenes) << "\npools " << r.creatureCacheSize << " "
      << r.creaturePoolSize << " " << r.driverPoolSize << " sub";
    for (u32 w : r.subMissionBits) o << " " << w;
    // Only the next record's name is given, which keeps the description to one record yet still
    // shows a change in list order.
    o << " ratings " << r.challengeRatings << "\nnext " << (r.next ? Str(r.next->name) : "none") << "\n";
    return o.str();
}

// Every record of the level list, newest first.
inline std::string DescribeLevelList() {
    std::string out;
    for (const LevelRecord* r = LevelListFirst(); r; r = r->next) out += DescribeLevelRecord(*r) + "--\n";
    return out;
}

inline std::string DescribeLevelsAvail() {
    const LevelsAvailRecord* a = g_levelsAvail;
    if (!a) return "none";
    std::ostringstream o;
    o << Str(a->name) << " " << a->levelCount << " " << a->setCount;
    // A plus marks a level name that has a record at the same index, a minus one whose record
    // pointer is null.
    for (int i = 0; i < a->levelCount && i < LEVELS_AVAIL_MAX; ++i)
        o << " " << Str(a->levelNames[i]) << (a->records[i] ? "+" : "-");
    for (int j = 0; j < a->setCount && j < LEVEL_SETS_MAX; ++j)
        o << " set " << Str(a->sets[j].name) << " " << a->sets[j].first << " " << a->sets[j].count;
    return o.str();
}

// heapSize_ is read in SetUp, so a derived fixture that needs another heap size has to change it
// before then, for instance in its constructor.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        shelltest::ResetShellState();
        heap_ = std::make_unique<shelltest::Heap>(heapSize_);
        // The store cursor outlives a test, so its position is saved here and put back in
        // TearDown.
        store_ = ConfigStoreCursor();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite, test name and process id together keep tests that run at the same time out of
        // each other's folders. Leftovers under the same name are removed before the folder is
        // made.
        dir_ = ::testing::TempDir() + "cfg_" + info->test_suite_name() + "_" + info->name() + "_" +
               std::to_string(getpid());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The folder was just changed without going through the path cache, so entries remembered
        // from before must be dropped.
        OsPathCacheFlush();
        VxFileSetDataPath(dir_.c_str());
        ResetReader();
    }
    void TearDown() override {
        // Runs while the heap still exists, since it resets the level list and sets the
        // allocator's bounds from the heap again. The heap is released only afterwards.
        ResetReader();
        ConfigStoreSetCursor(store_);
        VxFileSetDataPath("");
        std::filesystem::remove_all(dir_);
        heap_.reset();
        VxWarningHook = nullptr;
    }

    // The reader's state as the program starts, over the test's heap.
    void ResetReader() {
        LevelListReset();
        LevelDefReset();
        GabiLevelsReset();
        ScorePointsInit();
        ConfigClearReaders();
        g_currentLevel = nullptr;
        // Configuration storage runs from the level heap's cursor to the end of the main heap, so
        // heap_ must have been built by now.
        ConfigAllocSet(LevelHeapCursorAddress(), g_mainHeapEnd);
        // Warnings are counted from the last reset, so a test that calls ResetReader between reads
        // starts again at zero.
        shelltest::g_warnings.clear();
    }

    // The name may contain subfolders, which are made as needed. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the cache is flushed.
    // Binary mode keeps line ends exactly as given.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        OsPathCacheFlush();
    }

    // Reads a text with a table (the top table by default).
    void Read(const std::string& text, const VxFParCmd* table = nullptr) {
        // A null table selects the top table; passing another one reads the text as if already
        // inside that block.
        ReadConfigMemory(text.data(), (u32)text.size(), table ? table : ConfigTopTable());
    }

    // Reads the lines inside one LEVEL block of the named level.
    const LevelRecord* ReadLevel(const std::string& lines, const char* name = "lvl") {
        // The result is null if the read made no record of that name. The record belongs to the
        // level list, so the caller must not free it or use it after a reset.
        Read(std::string("LEVEL ") + name + "\n" + lines + "\nENDLEVEL\n");
        return LevelFind(name);
    }

    size_t Warnings() const { return shelltest::g_warnings.size(); }
    static std::string AllWarnings() {
        std::string all;
        for (const std::string& w : shelltest::g_warnings) all += w + "\n";
        return all;
    }

    // 1u << 20 is 1048576 bytes, or 1 MB.
    u32 heapSize_ = 1u << 20;
    std::unique_ptr<shelltest::Heap> heap_;
    void* store_ = nullptr;
    std::string dir_;
};

}  // namespace configtest
