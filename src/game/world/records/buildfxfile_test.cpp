/*
 * Takes the building-effects writer and reader through the fixture's data folder in one test: no
 * file, a full round trip, then a cut file, with the path cache flushed after each write and
 * before the next read.
 */
#include "game/world/records/buildfxfile.h"

#include <fstream>

#include "game/world/world_testkit.h"

namespace {

class BuildFxFileTest : public worldtest::WorldTest {};

// The level's file through the data folder: written by the writer and read
// back, refused whole when cut, nothing without one.
TEST_F(BuildFxFileTest, TheLevelsFileReadsAsWrittenAndACutOneIsRefusedWhole) {
    BuildFxFile f;
    EXPECT_EQ(ReadBuildFx(&f, LevelHeapCursorAddress(), g_mainHeapEnd), 0);
    BuildFxSource s;
    s.entries = {{4, BUILDFX_KIND_PARTICLE, 17, 3, 1, 2, 3, 4, 5}, {4, BUILDFX_KIND_PART, 8, 0, 0, 0, 0, 0, 0}};
    s.classes[4] = 9;
    s.grades[4] = 3;
    char name[VX_FILE_NAME_MAX];
    ASSERT_TRUE(BuildFxFileName(name, (int)sizeof name));
    ASSERT_EQ(BuildFxSave(name, s), 1);
    OsPathCacheFlush();
    ASSERT_EQ(ReadBuildFx(&f, LevelHeapCursorAddress(), g_mainHeapEnd), 1);
    EXPECT_EQ(f.lists[4].count, 2u);
    // Grade 3 lies above class 9: 3 << 4 | 9 = 0x39.
    EXPECT_EQ(f.classes[4], 0x39);
    const BuildFxSource back = BuildFxSourceOf(f);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].lifetime, 5);
    EXPECT_EQ(back.entries[1].effect, 8);
    const std::vector<u8> image = BuildFxImage(s);
    std::filesystem::path file;
    // Keeps the last entry listed, so buildfx.dat must be the only file in the folder.
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "lvl")) file = e.path();
    // The header and field list take 88 bytes and two records 18 more, so a cut at 100 ends inside
    // the second record.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(image.data()), 100);
    OsPathCacheFlush();
    EXPECT_EQ(ReadBuildFx(&f, LevelHeapCursorAddress(), g_mainHeapEnd), -1);
    EXPECT_EQ(f.lists[4].count, 0u);
    EXPECT_EQ(f.records, nullptr);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("buildfx.dat"), std::string::npos) << Warnings()[0];
}

}  // namespace
