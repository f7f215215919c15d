/*
 * Every hook lambda is captureless and works through the one static GameState, so a test steers
 * the library by writing Game()'s fields and reads back there what the library asked for. The
 * fixture resets that state before each test, points the heap cursor at the start of its block,
 * and installs the hooks and a zeroed definition table. ReadConfig then drives text through the
 * parser into the real block readers, whose handlers can call back into the same hooks. TearDown
 * withdraws the table and the hooks before the base fixture goes.
 */
#pragma once
// The game side under test: its hooks over the test's memory (heap,
// configuration strings), small name tables for the lookups the world and
// effects subsystems answer, a definition table, and a reader of
// configuration text with the rows the game's configuration reader hands on.
#include <cstring>
#include <map>
#include <string>

#include "chardef/characterdef.h"
#include "chardef/chargamehooks.h"
#include "chardef/creaturescfg.h"
#include "chardef/instance_testkit.h"
#include "chardef/weapondef.h"

namespace cdtest {

struct GameState {
    u8* heap = nullptr;
    u8* heapCursor = nullptr;
    u8* heapEnd = nullptr;
    char strings[65536];
    size_t stringsUsed = 0;
    std::string defaultChar, startChar, dataPath;
    const void* player = nullptr;
    std::vector<int> hudSlots, hudIcons;
    int liveProjectiles = 0;
    std::vector<int> vfxStops;
    int nextVfxSlot = 1;
};
inline GameState& Game() {
    static GameState g;
    return g;
}

inline const CharGameHooks& GameHooks() {
    static CharGameHooks h = [] {
        // Entries not assigned below stay null, which the library takes as a service that is not
        // there.
        CharGameHooks x = {};
        x.heapCursor = []() { return &Game().heapCursor; };
        x.heapEnd = []() { return Game().heapEnd; };
        x.configStringStore = [](const char* t) -> char* {
            GameState& g = Game();
            size_t n = std::strlen(t) + 1;
            // n counts the terminator. A text that does not fit gives null and leaves stringsUsed
            // as it was.
            if (g.stringsUsed + n > sizeof g.strings) return nullptr;
            char* at = g.strings + g.stringsUsed;
            std::memcpy(at, t, n);
            g.stringsUsed += n;
            return at;
        };
        x.configStoreAlloc = [](u32 size, u32 alignment) -> void* {
            GameState& g = Game();
            // Rounds the offset up to a multiple of alignment, which must be a power of two for
            // the mask to work: with 5 bytes used and alignment 16, (5 + 15) & ~15 gives 16.
            size_t at = (g.stringsUsed + alignment - 1) & ~(size_t)(alignment - 1);
            if (at + size > sizeof g.strings) return nullptr;
            g.stringsUsed = at + size;
            return g.strings + at;
        };
        x.levelDefaultChar = []() -> const char* {
            return Game().defaultChar.empty() ? nullptr : Game().defaultChar.c_str();
        };
        x.levelStartChar = []() -> const char* { return Game().startChar.empty() ? nullptr : Game().startChar.c_str(); };
        x.levelDataPath = []() -> const char* { return Game().dataPath.c_str(); };
        x.vfxRemapIndex = [](const char* n) -> int {
            static const std::map<std::string, int> t = {{"VFX_SPARK", 3}, {"VFX_BOOM", 12}, {"VFX_FLASH", 40}};
            auto it = t.find(n);
            // One past the last valid index, 174, is the "unknown" answer; the particle (39) and
            // projectile (70) lookups follow the same pattern.
            return it == t.end() ? 175 : it->second;
        };
        // Slots count up from 1 within a test, so each play gets its own number and can be matched
        // against vfxStops.
        x.vfxRemapPlay = [](int, const VuMtx*, f32) { return Game().nextVfxSlot++; };
        x.vfxIsPlaying = [](int) { return 1; };
        x.vfxStop = [](int slot) { Game().vfxStops.push_back(slot); };
        x.pfxFind = [](const char* n) -> int {
            static const std::map<std::string, int> t = {{"PFX_SPARKS", 6}, {"PFX_IMPACT", 7}, {"PFX_DUST", 12}};
            auto it = t.find(n);
            return it == t.end() ? 39 : it->second;
        };
        x.projectileTypeFind = [](const char* n) -> int {
            static const std::map<std::string, int> t = {{"LASERBOLT", 6}, {"MISSILE", 2}};
            auto it = t.find(n);
            return it == t.end() ? 70 : it->second;
        };
        // The same count answers for whatever type and owner are asked about.
        x.projectileCountLive = [](int, const void*) { return Game().liveProjectiles; };
        x.playerCreature = []() { return Game().player; };
        x.creatureWeaponIndex = [](const void*, const void*) { return 2; };
        x.hudSetWeaponSlot = [](int s) { Game().hudSlots.push_back(s); };
        x.hudSetWeaponIcon = [](int i) { Game().hudIcons.push_back(i); };
        return x;
    }();
    return h;
}

class GameTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        GameState& g = Game();
        // The block is allocated once and its pointer carried over the reset; otherwise each test
        // would take another 24 MiB. Its bytes are not cleared between tests.
        const u8* keep = g.heap;
        g = GameState{};
        g.heap = const_cast<u8*>(keep);
        if (!g.heap) g.heap = static_cast<u8*>(VxLowHeapAlloc(kHeapBytes));
        g.heapCursor = g.heap;
        g.heapEnd = g.heap + kHeapBytes;
        CharGameSetHooks(&GameHooks());
        std::memset(&table_, 0, sizeof table_);
        CharacterDefTableSet(&table_);
        CharacterDefReset();
        WeaponDefsClear();
        ModCreTypesClear();
    }
    void TearDown() override {
        // table_ is a member and dies with the fixture, so its registration must not outlast the
        // test.
        CharacterDefTableSet(nullptr);
        CharGameSetHooks(nullptr);
        InstanceTest::TearDown();
    }
    // Reads configuration text with the rows the game's reader hands on.
    void ReadConfig(const std::string& name, const std::string& text) {
        static const VxFParCmd top[] = {{"CREATURE", CreatureBlockRead},
                                        {"Weapon", WeaponBlockRead},
                                        {"ForceProjectiles", ForceProjectilesRead},
                                        {nullptr, nullptr}};
        Put(name, text);
        VxFPar* p = VxFParOpen(name.c_str());
        // A fatal assertion returns from this function only, which is why it returns void; the
        // calling test runs on unless it checks for the failure.
        ASSERT_NE(p, nullptr);
        VxFParPushCommands(p, top);
        while (VxFParGetLine(p))
            if (VxFParGetWord(p)) VxFParCommand(p);
        VxFParClose(p);
    }
    static constexpr size_t kHeapBytes = 24u << 20;
    CharacterDefTable table_;
};

}  // namespace cdtest
