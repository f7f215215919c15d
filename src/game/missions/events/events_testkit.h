#pragma once
// Shared by the event modules' tests: the module test fixture over the
// level data (splines the test writes), and a module that records what it
// is told, standing in for an actor or any linked module.
#include <cstring>
#include <string>
#include <vector>

#include "game/missions/modules/modules_testkit.h"
#include "game/shell/leveldata_testkit.h"
#include "game/shell/splinefile.h"

namespace eventtest {

using namespace moduletest;

constexpr u32 kCreatureType = 0x35e98724;  // answers as an actor in these tests

inline std::vector<std::string> g_told;        // "hash" of commands without text, "spawn x z" of spawn messages
inline std::vector<Creature> g_spawnedPool(32);
inline bool g_growGroup = false;               // each spawn message adds a member to the group

class TellingModule : public MissionModule {
public:
    void Command(const char* text, u32 hash, int first) override {
        (void)first;
        if (text && HashFromAtLiteral(text) == 0xbe931a3b) {
            f32 v[4];
            std::memcpy(v, text + NAME_LITERAL_SIZE, sizeof v);
            g_told.push_back("spawn " + std::to_string((int)v[0]) + " " + std::to_string((int)v[2]));
            if (g_growGroup)
                for (Creature*& m : g_group.members)
                    if (!m) {
                        m = &g_spawnedPool[g_told.size() % g_spawnedPool.size()];
                        break;
                    }
            return;
        }
        char b[16];
        std::snprintf(b, sizeof b, "%08x", hash);
        g_told.push_back(b);
    }
};

class EventTest : public ModuleTestOn<leveltest::LevelDataTest> {
protected:
    void SetUp() override {
        ModuleTestOn<leveltest::LevelDataTest>::SetUp();
        InstallFakeHud();
        g_told.clear();
        g_growGroup = false;
    }
    // Level splines of the given names and points.
    void Splines(const std::vector<SplineWriterEntry>& s) {
        WriteSplines(s);
        u8* cursor = g_heapCursor;
        ASSERT_TRUE(SplineFileLoad(&cursor, g_mainHeapEnd));
        g_heapCursor = cursor;  // the splines stay while the test allocates
    }
    MissionModule* Teller(const char* name) { return Create<MissionModule>(kCreatureType, name); }

    MissionModuleClass telling{kCreatureType, "TellingModule", MissionModuleConstructIn<TellingModule>};
};

}  // namespace eventtest
