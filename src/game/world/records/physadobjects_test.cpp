/*
 * Checks that a table turned into file bytes and parsed again keeps its count, next id, entry ids
 * and positions, and that damaged bytes are refused. The damaged cases start from the same valid
 * two-entry image, either cut short or with one word overwritten. Warnings are collected through a
 * global hook, which is set just before the parse and taken off before the results are checked.
 */
#include "game/world/records/physadobjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "game/shell/shell_testkit.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// The first call passes no buffer and so asks for the size; the second fills a vector of just that
// size.
std::vector<u8> Image(const PhysAdvertTable& t) {
    std::vector<u8> bytes(PhysAdvertTableImage(&t, nullptr, 0));
    EXPECT_EQ(PhysAdvertTableImage(&t, bytes.data(), (u32)bytes.size()), bytes.size());
    return bytes;
}

PhysAdvertTable Two() {
    PhysAdvertTable t;
    t.Clear();
    t.count = 2;
    t.nextId = 42;
    t.entries[0] = {{1.5f, -2, 3}, 40, 0, 0, 0};
    t.entries[1] = {{-100, 0, 7.25f}, 41, 0, 0, 0};
    return t;
}

TEST(PhysAdvertObjects, AWrittenTableReadsBack) {
    const PhysAdvertTable t = Two();
    const std::vector<u8> bytes = Image(t);
    EXPECT_EQ(bytes.size(), PHYS_ADVERT_HEADER + 2 * PHYS_ADVERT_ENTRY);
    PhysAdvertTable back;
    ASSERT_TRUE(PhysAdvertTableFromImage(&back, bytes.data(), (u32)bytes.size(), "ads"));
    EXPECT_EQ(back.count, 2);
    EXPECT_EQ(back.nextId, 42u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back.entries[i].id, t.entries[i].id);
        EXPECT_EQ(std::memcmp(&back.entries[i].position, &t.entries[i].position, sizeof(VxVec)), 0);
        EXPECT_EQ(back.entries[i].surface, 0);  // nothing matched yet
    }
}

TEST(PhysAdvertObjects, ADamagedFileIsRefusedWholeWithOneWarning) {
    const std::vector<u8> good = Image(Two());
    // Offset 4 is the entry count, and the header size + 4 is the y coordinate of the first entry.
    auto patched = [&](size_t at, u32 word) {
        std::vector<u8> b = good;
        std::memcpy(b.data() + at, &word, 4);
        return b;
    };
    u32 nan;
    const f32 n = std::numeric_limits<f32>::quiet_NaN();
    std::memcpy(&nan, &n, 4);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    // The good image is 44 bytes long: the first case keeps 8 of the 12 header bytes, the second
    // keeps 43.
    const Case cases[] = {
        {"no header", std::vector<u8>(good.begin(), good.begin() + 8)},
        {"entries cut", std::vector<u8>(good.begin(), good.end() - 1)},
        {"a negative count", patched(4, 0xFFFFFFFFu)},
        {"more than 256", patched(4, 257)},
        {"a position that is no number", patched(PHYS_ADVERT_HEADER + 4, nan)},
    };
    for (const Case& c : cases) {
        shelltest::g_warnings.clear();
        VxWarningHook = shelltest::KeepWarning;
        // The table is left unset on purpose of the checks below: an empty table afterwards can
        // come from the refused parse alone.
        PhysAdvertTable t;
        EXPECT_FALSE(PhysAdvertTableFromImage(&t, c.bytes.data(), (u32)c.bytes.size(), "lvl\\physadobjects.dat")) << c.what;
        VxWarningHook = nullptr;
        EXPECT_EQ(t.count, 0) << c.what;
        EXPECT_EQ(t.nextId, PHYS_ADVERT_FIRST_ID) << c.what;
        ASSERT_EQ(shelltest::g_warnings.size(), 1u) << c.what;
        EXPECT_NE(shelltest::g_warnings[0].find("physadobjects.dat"), std::string::npos) << c.what;
    }
}

}  // namespace
