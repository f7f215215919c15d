/*
 * Tests the grass file's reader, writer and path maker. Input bytes come from the writer fed with
 * sample clumps, from PutI32 and PutF32 for a layout the writer does not produce, or from seed
 * files. The damaged-file and seed tests silence the shared report sink while they parse; in that
 * stretch they use EXPECT, since a failing ASSERT would return before the sink is reset.
 */
#include "game/editors/grassfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/editors/grassfuzzinput.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

// Appends the least significant byte first whatever the host's order, so 9 becomes 09 00 00 00.
void PutI32(std::vector<u8>& b, s32 v) {
    for (int i = 0; i < 4; ++i) b.push_back((u8)((u32)v >> (8 * i)));
}
// Copies the bit pattern instead of converting the value: 1.0f goes out as 00 00 80 3F.
void PutF32(std::vector<u8>& b, f32 f) {
    s32 v;
    std::memcpy(&v, &f, 4);
    PutI32(b, v);
}

TEST(GrassFile, ClumpsWrittenLoadBackEqual) {
    const std::vector<GrassFileClump> clumps = {grassfuzz::Sample(0, "Grass01", GRASS_MODE_WIND, 6),
                                                grassfuzz::Sample(2, "flower", GRASS_MODE_INDIVIDUAL, 5)};
    const std::vector<u8> bytes = GrassFileWriteBytes(clumps);
    GrassFileImage image;
    ASSERT_EQ(GrassFileParse(bytes.data(), bytes.size(), "t.gra", &image), 1);
    EXPECT_EQ(image.version, 8);
    EXPECT_EQ(image.total, 11);
    ASSERT_EQ(image.clumps.size(), 2u);
    const GrassFileClump& c = image.clumps[1];
    EXPECT_STREQ(c.name, "flower");
    EXPECT_EQ(c.count, 5);
    EXPECT_EQ(c.seed, clumps[1].seed);
    EXPECT_EQ(c.tiltB, clumps[1].tiltB);
    ASSERT_EQ(c.individuals.size(), 5u);
    EXPECT_EQ(c.individuals[4].angleY, -4);
    ASSERT_EQ(c.ground.size(), 5u);
    // Sample gives instance i a tiltX of 100 * i, so index 3 must hold 300.
    EXPECT_EQ(c.ground[3].tiltX, 300.0f);
    EXPECT_TRUE(image.clumps[0].individuals.empty());
    // Writing again must give the same bytes, which also covers the fields not compared above.
    EXPECT_EQ(GrassFileWriteBytes(image.clumps), bytes);
}

TEST(GrassFile, OlderVersionsTakeTheDefaults) {
    // A version 3 wind clump: name, count, centre, size, wind, collide, bend height.
    std::vector<u8> b;
    // This header is only version and clump count. It stores no total, so the reader reports
    // GRASS_INSTANCES_MAX below.
    PutI32(b, 3);
    PutI32(b, 1);
    const char name[PLACEMENT_NAME_SIZE] = "tuft";
    b.insert(b.end(), name, name + PLACEMENT_NAME_SIZE);
    PutI32(b, 9);
    for (f32 f : {1.0f, 2.0f, 3.0f, 0.75f, 0.5f}) PutF32(b, f);
    PutI32(b, 0);
    PutF32(b, 2.0f);
    GrassFileImage image;
    ASSERT_EQ(GrassFileParse(b.data(), b.size(), "old.gra", &image), 1);
    ASSERT_EQ(image.clumps.size(), 1u);
    const GrassFileClump& c = image.clumps[0];
    EXPECT_EQ(image.total, GRASS_INSTANCES_MAX);
    EXPECT_EQ(c.seed, 0);
    EXPECT_FLOAT_EQ(c.minimumSize, 0.2f);
    EXPECT_FLOAT_EQ(c.maximumSize, 1.7625f);
    EXPECT_EQ(c.area, 1);
    EXPECT_EQ(c.distribution, 1);
    EXPECT_EQ(c.mode, GRASS_MODE_WIND);
    EXPECT_FLOAT_EQ(c.fadeStart, 20.0f);
    EXPECT_FLOAT_EQ(c.fadeEnd, 20.0f);
    EXPECT_EQ(c.collide, 0);
    EXPECT_FLOAT_EQ(c.bendHeight, 2.0f);
    EXPECT_TRUE(c.ground.empty());
}

TEST(GrassFile, ADamagedFileIsRefusedWhole) {
    const std::vector<u8> good = GrassFileWriteBytes({grassfuzz::Sample(1, "g", GRASS_MODE_FADED, 4)});
    // Offsets follow the version 8 layout: a 12-byte header with the clump count at 4, then the
    // clump, with its instance count at 20, centre at 24 and size at 36. A positive cut drops that
    // many bytes from the end; a negative one adds a single byte.
    struct Case {
        const char* what;
        size_t at;
        std::vector<u8> put;
        int cut;
    } cases[] = {
        {"cut inside a clump", 0, {}, 5},
        {"bytes past the end", 0, {}, -1},
        {"version 9", 0, {9, 0, 0, 0}, 0},
        {"version 0", 0, {0, 0, 0, 0}, 0},
        {"clump count beyond the file", 4, {0, 1, 0, 0}, 0},
        {"negative instance count", 12 + 20, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {"NaN centre", 12 + 24, {0, 0, 0xC0, 0x7F}, 0},
        {"negative size", 12 + 36, {0, 0, 0x80, 0xBF}, 0},
    };
    VxReportSetSink([](VxReportKind, const char*) {});
    for (const Case& c : cases) {
        std::vector<u8> b = good;
        if (c.cut > 0) b.resize(b.size() - (size_t)c.cut);
        if (c.cut < 0) b.push_back(0);
        for (size_t i = 0; i < c.put.size(); ++i) b[c.at + i] = c.put[i];
        GrassFileImage image;
        // Starting with a clump makes the emptiness check prove that a refused parse clears the
        // image.
        image.clumps.resize(1);
        EXPECT_EQ(GrassFileParse(b.data(), b.size(), "bad.gra", &image), 0) << c.what;
        EXPECT_TRUE(image.clumps.empty()) << c.what;
    }
    VxReportSetSink(nullptr);
}

TEST(GrassFile, TheCommittedSeedsReplay) {
    const std::filesystem::path dir = std::filesystem::path(BM_TESTDATA_DIR) / "fuzz" / "grass";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    VxReportSetSink([](VxReportKind, const char*) {});
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int r = grassfuzz::Run(bytes.data(), bytes.size());
        EXPECT_GE(r, 0) << entry.path();
        // Run also returns 0 for a file refused properly, so the good_ seeds need the stricter
        // check.
        if (entry.path().filename().string().rfind("good_", 0) == 0) {
            EXPECT_EQ(r, 1) << entry.path();
        }
        ++files;
    }
    VxReportSetSink(nullptr);
    // Without this, an empty folder would pass with nothing replayed.
    EXPECT_GE(files, 5);
}

TEST(GrassFile, PathsTakeTheirDefaults) {
    char path[64];
    ASSERT_EQ(GrassFileMakePath(path, sizeof path, "", nullptr, ""), 1);
    EXPECT_STREQ(path, ".\\grass.gra");
    ASSERT_EQ(GrassFileMakePath(path, sizeof path, "levels\\a", "Level", nullptr), 1);
    EXPECT_STREQ(path, "levels\\a\\Level.gra");
    // The path needs 17 bytes with its terminator, so a buffer of 8 must be refused.
    EXPECT_EQ(GrassFileMakePath(path, 8, "levels", "Level", "gra"), 0);
}

}  // namespace
