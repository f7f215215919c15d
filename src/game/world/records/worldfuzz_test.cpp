// Replays the kept corpora of the type file, area cache and advert-object
// file targets (seeds and past findings) through the harness the fuzz
// targets run, and checks that the seeds read as they were written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../../../fuzz/world_harness.h"
#include "game/world/world_testkit.h"

namespace {

// The helpers build into the one worldfuzz heap and restart its cursor at the beginning on each
// call. Whatever a read leaves there holds only until the next read, so a test checks one result
// before it asks for another.
class WorldCorpusTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        worldfuzz::Setup();
    }
    // Binary mode keeps the bytes exactly as stored. A file that cannot be opened gives an empty
    // string, not an error, so callers have to notice that themselves.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static std::string Corpus(const char* target) { return std::string(BM_TESTDATA_DIR) + "/fuzz/" + target; }
    // Runs each regular file directly in the target's folder, in whatever order the file system
    // lists them, and returns how many there were. A missing folder makes the iterator throw.
    static int ReplayAll(const char* target, void (*run)(const u8*, size_t)) {
        int count = 0;
        for (const auto& e : std::filesystem::directory_iterator(Corpus(target))) {
            if (!e.is_regular_file()) continue;
            const std::string bytes = Read(e.path());
            // Names the input file in any test failure reported while it runs.
            SCOPED_TRACE(e.path().string());
            run(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
            ++count;
        }
        return count;
    }
    // A type seed read as RunTypes reads it: the count, or -1 refused.
    s32 Types(const char* seed) {
        const std::string bytes = Read(Corpus("physobjtypes") + "/" + seed);
        // A seed is one option byte followed by its text, so anything shorter than two bytes has
        // nothing to parse. The -3 returned here and the -2 for a missing tree stay apart from the
        // reader's own -1.
        if (bytes.size() < 2) {
            ADD_FAILURE() << seed << " is missing";
            return -3;
        }
        u8* cursor = worldfuzz::g_heap;
        u8* limit = worldfuzz::g_heap + worldfuzz::kHeapSize;
        // The lowest bit of the first byte is the tree reader's last argument, and the text starts
        // at the second byte. The tree and the types draw on the same cursor in turn, so the types
        // do not overwrite the tree they are read from.
        IniTree* tree = IniTreeFromText(bytes.data() + 1, (u32)bytes.size() - 1, &cursor, limit, (bytes[0] & 1) != 0);
        return tree ? PhysObjTypesFromTree(&worldfuzz::g_types, tree, seed, &cursor, limit) : -2;
    }
    PhysCacheResult Cache(const char* seed, PhysAreaSet* set) {
        const std::string bytes = Read(Corpus("physobjcache") + "/" + seed);
        u8* cursor = worldfuzz::g_heap;
        return PhysObjCacheFromImage(set, reinterpret_cast<const u8*>(bytes.data()), (u32)bytes.size(), seed, &cursor,
                                     worldfuzz::g_heap + worldfuzz::kHeapSize);
    }
};

TEST_F(WorldCorpusTest, EveryKeptInputRunsCleanly) {
    // Broken inputs are expected here, so their reports are dropped; the null at the end takes
    // this silent sink out again.
    VxReportSetSink([](VxReportKind, const char*) {});
    // The counts are lower limits: new findings can be added to a folder without touching the
    // test, while a folder that lost its seeds fails.
    EXPECT_GE(ReplayAll("physobjtypes", worldfuzz::RunTypes), 8);
    EXPECT_GE(ReplayAll("physobjcache", worldfuzz::RunCache), 8);
    EXPECT_GE(ReplayAll("physadobjects", worldfuzz::RunAdverts), 5);
    EXPECT_GE(ReplayAll("weaponcfg", worldfuzz::RunWeaponCfg), 6);
    EXPECT_GE(ReplayAll("buildfx", worldfuzz::RunBuildFx), 9);
    VxReportSetSink(nullptr);
}

TEST_F(WorldCorpusTest, TheSeedsReadAsWritten) {
    const struct {
        const char* seed;
        s32 types;
    } typeCases[] = {
        {"sample", 2}, {"every_key_top", 1}, {"missing_model", 0}, {"twice", 2},
        {"too_many", 255}, {"out_of_range", 2}, {"odd_values", 2}, {"faults", 0},
    };
    for (const auto& c : typeCases) EXPECT_EQ(Types(c.seed), c.types) << c.seed;
    // Read again because the loop above left g_types holding its last seed. The same goes for
    // every_key_top below, and odd is not used after that read.
    ASSERT_EQ(Types("odd_values"), 2);
    const PhysObjType* odd = worldfuzz::g_types.Find(PHYSOBJ_TYPE_CRATE);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->energy, 32767.0f);
    EXPECT_EQ(odd->removalTime, 127.0f);
    EXPECT_EQ(odd->linkedTypes[0], PHYSOBJ_TYPE_NONE);
    ASSERT_EQ(Types("every_key_top"), 1);
    const PhysObjType* every = worldfuzz::g_types.Find(PHYSOBJ_TYPE_CRATE);
    ASSERT_NE(every, nullptr);
    EXPECT_EQ(every->halfSize.x, 0.75f);
    EXPECT_EQ(every->holdType, 1u);  // POLE

    const struct {
        const char* seed;
        PhysCacheResult result;
        s32 placements;
    } cacheCases[] = {
        {"two_areas", PHYS_CACHE_READ, 5},     {"one_area", PHYS_CACHE_READ, 3},
        {"unplaced_type", PHYS_CACHE_READ, 5}, {"unknown_field", PHYS_CACHE_READ, 5},
        {"resized_field", PHYS_CACHE_READ, 5}, {"other_kind", PHYS_CACHE_READ, 5},
        {"truncated", PHYS_CACHE_REFUSED, 0},  {"header_only", PHYS_CACHE_REFUSED, 0},
    };
    for (const auto& c : cacheCases) {
        // A fresh zeroed set for each case, so the 0 placements expected of the refused files also
        // show that a refusal counts nothing into the set.
        PhysAreaSet set{};
        EXPECT_EQ(Cache(c.seed, &set), c.result) << c.seed;
        EXPECT_EQ(set.totalPlacements, c.placements) << c.seed;
    }

    const struct {
        const char* seed;
        s32 entries;  // -1 refused
    } advertCases[] = {{"empty", 0}, {"three", 3}, {"cut", -1}, {"too_many", -1}, {"no_number", -1}};
    for (const auto& c : advertCases) {
        const std::string bytes = Read(Corpus("physadobjects") + "/" + c.seed);
        PhysAdvertTable t;
        const bool read = PhysAdvertTableFromImage(&t, reinterpret_cast<const u8*>(bytes.data()), (u32)bytes.size(), c.seed);
        // Folds refusal into the count as -1, which keeps it distinct from the empty file that
        // reads well and has 0 entries.
        EXPECT_EQ(read ? t.count : -1, c.entries) << c.seed;
    }
}

TEST_F(WorldCorpusTest, BuildingEffectSeedsReadByTheirVersionAndFields) {
    const struct {
        const char* seed;
        s32 records;  // -1 refused
        u32 type1, type3;  // list counts
        s32 kept;          // records not dropped
        u8 class7;         // type 7's class byte
    } cases[] = {
        // Effect 45, a kind 2 record: dropped; effect 44 and kind 3 kept.
        {"both_tables", 6, 2, 4, 4, 0x37}, {"classes_only", 6, 2, 4, 4, 0x07}, {"no_tables", 6, 2, 4, 4, 0},
        {"skipped_field", 6, 2, 4, 4, 0}, {"empty", 0, 0, 0, 0, 0x00},
        {"cut", -1, 0, 0, 0, 0}, {"twelve_fields", -1, 0, 0, 0, 0}, {"kind_first", -1, 0, 0, 0, 0},
        {"split_type", -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string bytes = Read(Corpus("buildfx") + "/" + c.seed);
        BuildFxFile f;
        u8* cursor = worldfuzz::g_heap;
        const bool read = BuildFxFromImage(&f, reinterpret_cast<const u8*>(bytes.data()), (u32)bytes.size(), c.seed,
                                           &cursor, worldfuzz::g_heap + worldfuzz::kHeapSize);
        EXPECT_EQ(read ? f.recordCount : -1, c.records) << c.seed;
        // After a refusal the file's contents are not looked at; the remaining numbers in those
        // rows are only filler.
        if (!read) continue;
        EXPECT_EQ(f.lists[1].count, c.type1) << c.seed;
        EXPECT_EQ(f.lists[3].count, c.type3) << c.seed;
        EXPECT_EQ((s32)BuildFxSourceOf(f).entries.size(), c.kept) << c.seed;
        EXPECT_EQ(f.classes[7], c.class7) << c.seed;
    }
    // The table has four rows with -1, and the exact count also shows that the files which read,
    // skipped_field among them, raise no warning.
    EXPECT_EQ(Warnings().size(), 4u);  // one per refused file
}

}  // namespace
