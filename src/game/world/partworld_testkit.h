#pragma once
// The PART tests that need the world's test data folder or a physics world:
// the world fixture with the PART system set up (part_testkit.h) and the
// files the game writes read back.
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/world/part_testkit.h"
#include "game/world/world_testkit.h"

namespace parttest {

class PartWorldTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        PartSetup(&memory_);
    }
    void TearDown() override {
        PartTeardown();
        WorldTest::TearDown();
    }
    // A file the game wrote (the native device names new files in upper case).
    std::vector<u8> Get(const char* name) {
        std::filesystem::path at = dir_;
        for (const auto& part : std::filesystem::path(name)) {
            std::filesystem::path next = at / part;
            if (std::filesystem::is_directory(at))
                for (const auto& e : std::filesystem::directory_iterator(at))
                    if (strcasecmp(e.path().filename().c_str(), part.c_str()) == 0) next = e.path();
            at = next;
        }
        std::ifstream in(at, std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Put(const char* name, const std::vector<u8>& bytes) {
        std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (long)bytes.size());
        OsPathCacheFlush();
    }
    std::vector<u8> memory_;
};

}  // namespace parttest
