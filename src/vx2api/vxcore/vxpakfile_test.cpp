/*
 * Drives the bundle code through real files: each test has bundle bytes built in memory, writes
 * them to a scratch directory, loads them through the file layer and inspects the result in place.
 * Corrupted copies check which error word each refusal leaves, and a direct check with a key
 * covers restoring a scrambled bundle. Compaction is judged by the bytes that survive, the
 * distance they moved and the total word in the header. Data path, report sink and current pak are
 * set through global calls, so the fixture sets them up before each test.
 */
#include "vx2api/vxcore/vxpakfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

using testsupport::BuildBundle;
using testsupport::BundleItem;
using testsupport::BundleOptions;
using testsupport::Bytes;

Bytes Fill(size_t n, u8 v) { return Bytes(n, v); }

// Copies the word out, as the loader does, so p needs no alignment. Word 2 is the total size and
// word 3 the checksum.
u32 WordAt(const u8* p, int i) {
    u32 v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

class VxPakFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/vxbundleXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        VxReportSetSink([](VxReportKind, const char*) {});
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir + "/").c_str());
        memory.assign(1 << 16, 0);
    }
    void TearDown() override {
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Starts the cursor one byte into memory so that the loader has to round up to the alignment.
    // Each call writes the same file and loads over the same memory, so a bundle from an earlier
    // call is no longer valid.
    VxPakFile* Load(const Bytes& bytes, u32 alignment = 16) {
        EXPECT_TRUE(testsupport::WriteFileBytes(dir + "/b.pkf", bytes));
        OsPathCacheFlush();
        cursor = memory.data() + 1;
        return VxPakFileLoad("b.pkf", &cursor, memory.data() + memory.size(), alignment);
    }
    std::string dir;
    // Bundles are used in place here; resizing it would leave every loaded bundle pointer
    // dangling.
    std::vector<u8> memory;
    u8* cursor = nullptr;
};

// Each item has 100 bytes at alignment 16, so dropping one can give back 112.
std::vector<BundleItem> ThreeItems() {
    return {{"Walk.anm", Fill(100, 1), 16, 0}, {"Run.anm", Fill(100, 2), 16, 0}, {"Idle.anm", Fill(100, 3), 16, 0}};
}

TEST_F(VxPakFileTest, LoadChecksSizeMagicChecksumAndScrambling) {
    Bytes plain = BuildBundle(ThreeItems(), {0x12345678u, false, {}});
    VxPakFile* b = Load(plain, 32);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((uintptr_t)b % 32, 0u);
    EXPECT_EQ(cursor, b + plain.size());
    EXPECT_EQ(VxPakFileGetError(), VX_PAKFILE_OK);

    Bytes checked = BuildBundle(ThreeItems());
    b = Load(checked, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(WordAt(b, 3), 0u);  // the checksum word reads 0 after the check

    Bytes key = {3, 1, 4, 1, 5};
    Bytes scrambled = BuildBundle(ThreeItems(), {0x1234567Au, true, key});
    Bytes flaggedPlain = BuildBundle(ThreeItems(), {0x1234567Au, false, {}});
    // The damaged copies of the plain form carry no checksum, so the later checks are reached
    // instead of a checksum error.
    Bytes sizeOff = plain;
    u32 wrong = (u32)plain.size() + 1;
    std::memcpy(sizeOff.data() + 8, &wrong, 4);
    Bytes badSum = checked;
    // Flipping the lowest bit changes the byte sum by one, enough to miss the stored checksum.
    badSum[checked.size() - 1] ^= 1;
    Bytes badMagic = plain;
    badMagic[0] = 0x11;
    Bytes entryOutside = plain;
    u32 far = 100000;
    // Skips the 12-byte plain header and the first entry's nameOffset to reach its dataOffset.
    std::memcpy(entryOutside.data() + 12 + 4, &far, 4);
    Bytes nameOutside = plain;
    std::memcpy(nameOutside.data() + 12, &far, 4);
    Bytes countOutside = plain;
    u32 many = 1000000;
    std::memcpy(countOutside.data() + 4, &many, 4);
    struct Case {
        const char* what;
        Bytes bytes;
        int error;
    } cases[] = {
        {"flagged, not scrambled", flaggedPlain, VX_PAKFILE_OK},
        {"total one byte off", sizeOff, VX_PAKFILE_ERR_SIZE},
        {"checksum mismatch", badSum, VX_PAKFILE_ERR_CHECKSUM},
        {"unknown magic", badMagic, VX_PAKFILE_ERR_MAGIC},
        {"scrambled, no key", scrambled, VX_PAKFILE_ERR_SCRAMBLED},
        {"entry data outside", entryOutside, VX_PAKFILE_ERR_SIZE},
        {"entry name outside", nameOutside, VX_PAKFILE_ERR_SIZE},
        {"count beyond the bundle", countOutside, VX_PAKFILE_ERR_SIZE},
        {"too short", Bytes(plain.begin(), plain.begin() + 8), VX_PAKFILE_ERR_SIZE},
    };
    for (const Case& c : cases) {
        VxPakFile* got = Load(c.bytes);
        EXPECT_EQ(got != nullptr, c.error == VX_PAKFILE_OK) << c.what;
        EXPECT_EQ(VxPakFileGetError(), c.error) << c.what;
        EXPECT_GT(cursor, memory.data() + 1) << c.what;  // a failed load still moved the cursor
    }
    // An alignment above 8192 is refused before the file is read.
    EXPECT_EQ(Load(plain, 16384), nullptr);
    EXPECT_EQ(VxPakFileGetError(), VX_PAKFILE_ERR_SIZE);
    cursor = memory.data();
    EXPECT_EQ(VxPakFileLoad("missing.pkf", &cursor, memory.data() + memory.size(), 4), nullptr);
    EXPECT_EQ(VxPakFileGetError(), VX_PAKFILE_ERR_NOTHING);

    // With the key the scrambled bundle is restored and its items read plain.
    Bytes copy = scrambled;
    // The check works in place: it zeroes checksum words, subtracts the key and clears the
    // scrambled flag. Hence the copies, which keep the scrambled bytes for the second try.
    EXPECT_EQ(VxPakFileCheck(copy.data(), (u32)copy.size(), key.data(), (u32)key.size()), 1);
    void* data = nullptr;
    u32 size = 0;
    EXPECT_EQ(VxPakFileGetEntry(copy.data(), VxPakFileFindEntry(copy.data(), "run.anm"), &data, &size), 1);
    EXPECT_EQ(Bytes((u8*)data, (u8*)data + size), Fill(100, 2));
    copy = scrambled;
    Bytes wrongKey = {9, 9};
    // The first checksum covers the scrambled bytes and still matches; only the second, taken
    // after the key is subtracted, exposes the wrong key.
    EXPECT_EQ(VxPakFileCheck(copy.data(), (u32)copy.size(), wrongKey.data(), 2), 0);
    EXPECT_EQ(VxPakFileGetError(), VX_PAKFILE_ERR_SCRAMBLED);
}

TEST_F(VxPakFileTest, EntriesByNameAndNumberAndCompaction) {
    VxPakFile* b = Load(BuildBundle(ThreeItems()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VxPakFileFindEntry(b, "RUN.ANM"), 2);
    EXPECT_EQ(VxPakFileFindEntry(b, "run.anm"), 2);
    EXPECT_EQ(VxPakFileFindEntry(b, "jump.anm"), 0);
    EXPECT_EQ(VxPakFileGetEntry(b, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VxPakFileGetEntry(b, 4, nullptr, nullptr), 0);
    EXPECT_EQ(VxPakFileSetKeep(b, 4, 1), 0);
    void* third = nullptr;
    ASSERT_EQ(VxPakFileGetEntry(b, 3, &third, nullptr), 1);
    u32 total = WordAt(b, 2);

    EXPECT_EQ(VxPakFileSetKeep(b, 3, 1), 1);
    // Two dropped items add up with rounding at each step: 100 becomes 112, then 212 becomes 224.
    // The third is aligned to 16 too, so it moves down by the full 224.
    EXPECT_EQ(VxPakFileCompact(b), 224u);
    EXPECT_EQ(WordAt(b, 2), total - 224);
    EXPECT_EQ(VxPakFileFindEntry(b, "walk.anm"), 0);
    EXPECT_EQ(VxPakFileFindEntry(b, "Idle.anm"), 3);
    void* moved = nullptr;
    u32 size = 0;
    ASSERT_EQ(VxPakFileGetEntry(b, 3, &moved, &size), 1);
    EXPECT_EQ((u8*)third - (u8*)moved, 224);
    EXPECT_EQ(Bytes((u8*)moved, (u8*)moved + size), Fill(100, 3));
    EXPECT_EQ(VxPakFileGetEntry(b, 1, nullptr, nullptr), 0);
    // The result is 1 because the number is in range, though the keep mark is not set.
    EXPECT_EQ(VxPakFileSetKeep(b, 1, 1), 1);  // gone entries stay gone
    EXPECT_EQ(VxPakFileFindEntry(b, "walk.anm"), 0);
    EXPECT_EQ(VxPakFileCompact(b), 0u);
}

TEST_F(VxPakFileTest, CompactionNeverMovesDataOverLiveBytes) {
    // An unaligned kept entry right behind an aligned dropped one.
    std::vector<BundleItem> items = {{"keep1", Fill(32, 7), 16, VX_PAKFILE_ENTRY_KEEP},
                                     {"drop", Fill(100, 8), 16, 0},
                                     {"keep2", Fill(10, 9), 0, VX_PAKFILE_ENTRY_KEEP},
                                     {"dropTail", Fill(100, 1), 16, 0}};
    // Dropping 100 bytes rounds up to 112, but keep2 lies only 100 bytes past the end of keep1.
    // The move must be cut to 100, or keep2 would overwrite the last 12 bytes of keep1.
    Bytes bytes = BuildBundle(items);
    VxPakFile* b = Load(bytes);
    ASSERT_NE(b, nullptr);
    u32 freed = VxPakFileCompact(b);
    void* d1 = nullptr;
    void* d2 = nullptr;
    u32 s1 = 0, s2 = 0;
    ASSERT_EQ(VxPakFileGetEntry(b, 1, &d1, &s1), 1);
    ASSERT_EQ(VxPakFileGetEntry(b, 3, &d2, &s2), 1);
    EXPECT_EQ(Bytes((u8*)d1, (u8*)d1 + s1), Fill(32, 7));
    EXPECT_EQ(Bytes((u8*)d2, (u8*)d2 + s2), Fill(10, 9));
    EXPECT_GE((u8*)d2, (u8*)d1 + s1);
    EXPECT_EQ(WordAt(b, 2), bytes.size() - freed);
    // The dropped tail raises the freed count to 208 by rounding, so the new total must be held at
    // the end of keep2 at the lowest.
    EXPECT_GE(WordAt(b, 2), (u32)((u8*)d2 + s2 - b));

    // Data out of entry order is left alone.
    Bytes swapped = BuildBundle(ThreeItems(), {0x12345678u, false, {}});
    u32 a, c;
    std::memcpy(&a, swapped.data() + 12 + 4, 4);
    // Entry 3 starts 56 bytes, two entries of 28, after entry 1. The sizes are equal, so the
    // swapped offsets still pass the load checks.
    std::memcpy(&c, swapped.data() + 12 + 56 + 4, 4);
    std::memcpy(swapped.data() + 12 + 4, &c, 4);
    std::memcpy(swapped.data() + 12 + 56 + 4, &a, 4);
    b = Load(swapped);
    ASSERT_NE(b, nullptr);
    VxPakFileSetKeep(b, 1, 1);
    EXPECT_EQ(VxPakFileCompact(b), 0u);
    EXPECT_EQ(WordAt(b, 2), swapped.size());
}

TEST_F(VxPakFileTest, BundlesLoadFromTheCurrentPakFirst) {
    Bytes bundle = BuildBundle(ThreeItems());
    testsupport::PakWriter w;
    w.AddStored("anims/set.pkf", bundle);
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/main.pak", w.Build()));
    OsPathCacheFlush();
    std::vector<u8> room(4096);
    u8* at = room.data();
    VxPak* pak = VxPakOpenRead("main.pak", &at, nullptr, room.data() + room.size());
    ASSERT_NE(pak, nullptr);
    VxPakSetCurrent(pak);
    cursor = memory.data();
    // The bundle exists only inside the pak, so a successful load proves it came from there, with
    // case and slash direction ignored.
    VxPakFile* b = VxPakFileLoad("ANIMS\\SET.PKF", &cursor, memory.data() + memory.size(), 4);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(VxPakFileFindEntry(b, "idle.anm"), 3);
    // Cleared before closing so that the file layer is not left with a closed pak as current.
    VxPakSetCurrent(nullptr);
    VxPakClose(pak);
}

}  // namespace
