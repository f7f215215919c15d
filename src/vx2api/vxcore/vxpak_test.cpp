/*
 * Builds small pak archives byte by byte with a writer, opens them through the pak code and the
 * file layer, and compares lookups, reads, seeks and refusals with the bytes that went in. The
 * fixture gives each test a fresh temporary directory, a memory area that receives the pak records
 * one behind the other, and a counter for the reports the library sends out. Open() writes the pak
 * to disk, opens it and remembers it, and TearDown closes what was remembered and checks that no
 * member handle is left. Corrupt input is made by changing single fields of a good pak, so the
 * offsets used there follow the directory layout that ParseDirectory reads.
 */
#include "vx2api/vxcore/vxpak.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlz2k.h"

namespace {

using testsupport::Bytes;
using testsupport::PakOptions;
using testsupport::PakWriter;

// Loads a stored test vector: a name ending in .lz2k gives a packed block, the same name ending in
// .bin its expected plain bytes.
Bytes Vector(const std::string& name) { return testsupport::ReadFileBytes(std::string(BM_TESTDATA_DIR) + "/lz2k/" + name); }

// Repeatable test bytes. i * 31 alone would repeat after 256 bytes; the i >> 5 term adds 8 for
// each further 256, so the sequence repeats only after 8192 and a read from a wrong offset shows
// up. Seed 1 starts 7, 38, 69.
Bytes Pattern(size_t n, u32 seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = (u8)((i * 31 + seed * 7 + (i >> 5)) & 0xFF);
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Counts reports of whatever kind reach the sink. It is a global because the sink is a lambda
// without captures; tests set it back to 0 before a step whose reports they count.
int g_warnings;

class VxPakTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this must be a writable array,
        // and dir can be taken from it only after the call.
        char tmpl[] = "/tmp/vxpakXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        g_warnings = 0;
        VxReportSetSink([](VxReportKind, const char*) { ++g_warnings; });
        VxFileInit();
        // The current pak is a global of the pak code, so a pointer left by an earlier test would
        // refer to memory that is gone.
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir + "/").c_str());
        // Sized once and not grown while paks are open: the records and the pointers inside them
        // lie in this buffer and would dangle if it were reallocated.
        memory.assign(1 << 20, 0);
        next = memory.data();
    }
    void TearDown() override {
        // Closing comes before the buffer is released, since the records live in it. VxPakClose
        // refuses a pak that still has open members, so a handle forgotten by a test leaves the
        // count checked below above 0.
        for (VxPak* p : paks) VxPakClose(p);
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        EXPECT_EQ(VxPakOpenMemberCount(), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Writes the bytes as a file in the test directory and opens it behind the records already
    // placed. It returns null when the pak is refused; then next stays where it was and the
    // following open uses the same memory.
    VxPak* Open(const Bytes& bytes, const char* name = "test.pak") {
        EXPECT_TRUE(testsupport::WriteFileBytes(dir + "/" + name, bytes));
        OsPathCacheFlush();
        u8* cursor = next;
        s32 used = 0;
        VxPak* pak = VxPakOpenRead(name, &cursor, &used, memory.data() + memory.size());
        if (pak) {
            paks.push_back(pak);
            // used runs to the end of the directory as loaded, cursor to the end of what is kept.
            // They meet for a tree directory; a hashed one ends at least 16 bytes lower, because
            // four count words are dropped along with the nodes and strings.
            EXPECT_GE(next + used, cursor);  // hashed directories give bytes back
            next = cursor;
        }
        return pak;
    }
    // Reads in steps of chunk bytes until a read gives 0 or less. An error ends the loop just as
    // the end of the data does, so callers notice it by comparing the result with the expected
    // bytes.
    Bytes ReadAll(VxFileHandle h, int chunk) {
        Bytes out;
        std::vector<u8> buf(chunk);
        for (;;) {
            int n = VxFileRead(h, buf.data(), chunk);
            if (n <= 0) break;
            out.insert(out.end(), buf.begin(), buf.begin() + n);
        }
        return out;
    }
    std::string dir;
    std::vector<u8> memory;
    // Where the next record goes; moved on only by a successful Open().
    u8* next = nullptr;
    // Paks opened through Open(), closed by TearDown. Paks a test opens directly must be closed by
    // that test.
    std::vector<VxPak*> paks;
};

// A member of several blocks: the three shared vectors and a stored block.
struct Lz2kFixture {
    std::vector<Bytes> blocks;
    // What the blocks unpack to, in order: 27890 + 39 + 32768 + 700 + 39 = 61436 bytes. Tests pick
    // seek positions from these block borders.
    Bytes plain;
    Lz2kFixture() {
        Bytes tail = Pattern(700, 3);
        blocks = {Vector("text.lz2k"), Vector("small.lz2k"), Vector("zeros.lz2k"), testsupport::Lz2kStoredBlock(tail),
                  Vector("small.lz2k")};
        plain = Cat({Vector("text.bin"), Vector("small.bin"), Vector("zeros.bin"), tail, Vector("small.bin")});
    }
};

TEST_F(VxPakTest, TreeDirectoryFindsNamesInAnyCaseAndSeparator) {
    PakWriter w;
    w.AddStored("levels/a.txt", Pattern(10, 1));
    w.AddStored("levels/sub/b.bin", Pattern(20, 2));
    w.AddStored("top.dat", Pattern(30, 3));
    w.AddStored("LEVELS/C.TXT", Pattern(40, 4));
    VxPak* pak = Open(w.Build());
    ASSERT_NE(pak, nullptr);
    // Indexes follow the order of the Add calls. A folder gives -1 because its child is above 0,
    // and top.dat/x gives -1 because the walk cannot descend from a file. A leading @ drops four
    // characters, or the whole name when it is shorter, so @ab becomes an empty name. Entry 3 was
    // added under LEVELS: the walk enters the first folder that matches and does not come back, so
    // it is found only if both spellings share one folder.
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"levels/a.txt", 0}, {"LEVELS\\A.TXT", 0}, {"Levels/Sub\\B.bin", 1}, {"top.dat", 2},
        {"levels\\c.txt", 3}, {"levels", -1},     {"levels/sub", -1},      {"levels/none.txt", -1},
        {"top.dat/x", -1},    {"", -1},          {"@abclevels/a.txt", 0}, {"@ab", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(VxPakFind(pak, c.name), c.index) << c.name;
    s64 offset = 0;
    u32 stored = 0;
    EXPECT_EQ(VxPakLocate(pak, "top.dat", &offset, &stored), 2);
    // The 8 header bytes, then the two members stored before it, with no padding between them in
    // this tree pak.
    EXPECT_EQ(offset, 8 + 10 + 20);
    EXPECT_EQ(stored, 30u);
}

TEST_F(VxPakTest, HashedDirectoryUsesHashesThenTheNameList) {
    // With no characters to mix in, the hash is the start value itself.
    EXPECT_EQ(VxPakNameHash(""), 0x811C9DC5u);
    EXPECT_EQ(VxPakNameHash("A\\B"), testsupport::PakNameHash("A\\B"));
    EXPECT_EQ(VxPakNameHash("\xE9"), (0x811C9DC5u ^ 0xFFFFFFE9u) * 0x199933u);  // sign-extended

    PakWriter w;
    w.AddStored("one.txt", Pattern(300, 1));
    testsupport::PakMember odd;
    odd.name = "dir/listed.bin";
    odd.stored = Pattern(50, 2);
    odd.size = 50;
    odd.hashMiss = true;
    w.Add(odd);
    // Covers both forms of a name list record. The 14 characters of dir/listed.bin and the NUL
    // make 15 bytes, so a pad byte precedes the index; dir/listed2.bin makes 16 and has none. With
    // its index the first record is 18 bytes, so the second starts at an even offset too.
    testsupport::PakMember even = odd;
    even.name = "dir/listed2.bin";  // a name of the other parity
    w.Add(even);
    w.AddStored("three.txt", Pattern(5, 3));
    VxPak* pak = Open(w.Build({true, false}));
    ASSERT_NE(pak, nullptr);
    // A node count of 0 is what sends VxPakFind to the hash search instead of the tree walk.
    EXPECT_EQ(pak->nodeCount, 0);
    EXPECT_EQ(VxPakFind(pak, "one.txt"), 0);
    EXPECT_EQ(VxPakFind(pak, "dir\\listed.bin"), 1);
    // The hash covers the exact bytes of a name, so another case or separator matches only because
    // VxPakFind normalises the name first.
    EXPECT_EQ(VxPakFind(pak, "dir/LISTED2.BIN"), 2);
    EXPECT_EQ(VxPakFind(pak, "three.txt"), 3);
    EXPECT_EQ(VxPakFind(pak, "dir"), -1);
    // Offsets count in 256-byte units.
    EXPECT_EQ(VxPakEntryOffset(pak, 3), 768);
    u8 buf[64];
    EXPECT_EQ(VxPakLoadMember(pak, "dir/listed2.bin", buf, sizeof buf), 50);
    EXPECT_EQ(Bytes(buf, buf + 50), Pattern(50, 2));
    EXPECT_EQ(VxPakLoadMember(pak, "three.txt", buf, sizeof buf), 5);
}

TEST_F(VxPakTest, NegativeDirectoryOffsetCountsIn256ByteUnits) {
    PakWriter w;
    w.AddStored("big.bin", Pattern(4000, 9));
    Bytes bytes = w.Build({false, true});
    s32 word;
    std::memcpy(&word, bytes.data(), 4);
    // Header and member end at 8 + 4000 = 4008; the next multiple of 256 is 4096, which is 16
    // units, stored as -16.
    EXPECT_EQ(word, -16);
    VxPak* pak = Open(bytes);
    ASSERT_NE(pak, nullptr);
    EXPECT_EQ(VxPakFind(pak, "big.bin"), 0);
}

TEST_F(VxPakTest, StoredMembersReadClampedSeekAndCountTheirHandles) {
    PakWriter w;
    w.AddStored("ten.bin", Pattern(10, 1));
    w.AddStored("next.bin", Pattern(10, 2));
    w.AddStored("empty.bin", Bytes());
    VxPak* pak = Open(w.Build());
    ASSERT_NE(pak, nullptr);
    VxFileHandle h = VxFileOpenEx("ten.bin", VX_FILE_MODE_READ, pak);
    // The handle has to come from the archive range, which shows that the open went to the pak and
    // not to a native file.
    ASSERT_GE(h, VX_FILE_PAK_BASE);
    u8 buf[50];
    EXPECT_EQ(VxFileHandleSize(h), 10);
    // Asks for 50 bytes where 10 are left. Without the clamp the read would run on into next.bin,
    // which is stored right behind.
    EXPECT_EQ(VxFileRead(h, buf, 50), 10);
    EXPECT_EQ(Bytes(buf, buf + 10), Pattern(10, 1));
    EXPECT_EQ(VxFileRead(h, buf, 50), 0);
    EXPECT_EQ(VxFileSeek(h, 3, VX_SEEK_SET), 3);
    EXPECT_EQ(VxFileTell(h), 3);
    // An offset from the end is subtracted: 10 - 2 = 8, which leaves two bytes for the next read.
    EXPECT_EQ(VxFileSeek(h, 2, VX_SEEK_END), 8);
    EXPECT_EQ(VxFileRead(h, buf, 50), 2);
    // 10 - 100 is below the start and is clamped to 0; the seek after it is clamped to the size in
    // the same way.
    EXPECT_EQ(VxFileSeek(h, -100, VX_SEEK_CUR), 0);
    EXPECT_EQ(VxFileSeek(h, 100, VX_SEEK_SET), 10);
    EXPECT_EQ(VxFileWrite(h, buf, 1), 0);
    VxFileClose(h);

    EXPECT_EQ(VxFileOpenEx("empty.bin", VX_FILE_MODE_READ, pak), 0);
    // An old error is planted first, to show that loading an empty member returns 0 and still
    // clears the error. Only the error code tells this 0 from a buffer that is too small.
    VxFileSetError(VX_FILE_ERR_MISSING);
    EXPECT_EQ(VxPakLoadMember(pak, "empty.bin", buf, sizeof buf), 0);
    EXPECT_EQ(VxFileGetError(), VX_FILE_OK);
    EXPECT_EQ(VxPakLoadMember(pak, "ten.bin", buf, 9), 0);
    EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_TOO_LARGE);
    EXPECT_EQ(VxPakLoadMember(pak, "ten.bin", buf, 10), 10);
    EXPECT_EQ(VxFileGetError(), VX_FILE_OK);
    // Through the current pak an empty member counts as absent.
    VxPakSetCurrent(pak);
    EXPECT_EQ(VxFileExists("EMPTY.BIN"), 0);
    EXPECT_EQ(VxFileSize("empty.bin"), 0);
    EXPECT_EQ(VxFileExists("next.bin"), 1);
    EXPECT_EQ(VxFileSize("next.bin"), 10);
    VxPakSetCurrent(nullptr);
    EXPECT_EQ(VxPakMemberOpen(pak, "ten.bin", VX_FILE_MODE_CREATE), 0);

    // Eight members of one pak at once; the ninth waits for a close.
    std::vector<VxFileHandle> open;
    // Each open takes one of the pak's own sub-handles, also when the same member is opened again,
    // so this loop uses up the eight while the table of 20 members still has room.
    for (int i = 0; i < VX_PAK_SUBHANDLES; ++i) {
        open.push_back(VxPakMemberOpen(pak, i % 2 ? "ten.bin" : "next.bin", VX_FILE_MODE_READ));
        EXPECT_NE(open.back(), 0);
    }
    EXPECT_EQ(VxPakMemberOpen(pak, "ten.bin", VX_FILE_MODE_READ), 0);
    // Closing frees the sub-handle but keeps its native file open, so the member opened next takes
    // it over without opening the pak file again.
    VxFileClose(open[3]);
    open[3] = VxPakMemberOpen(pak, "ten.bin", VX_FILE_MODE_READ);
    EXPECT_NE(open[3], 0);
    // The handles share one pak file, yet each must deliver its ten bytes from its own position.
    for (VxFileHandle x : open) EXPECT_EQ(VxFileRead(x, buf, 10), 10);
    for (VxFileHandle x : open) VxFileClose(x);
}

TEST_F(VxPakTest, TwentyMembersAcrossPaksAtMost) {
    PakWriter w;
    w.AddStored("m.bin", Pattern(4, 1));
    Bytes bytes = w.Build();
    std::vector<VxPak*> three;
    std::vector<u8> room(3 * 4096);
    for (int i = 0; i < 3; ++i) {
        std::string name = "p" + std::to_string(i) + ".pak";
        ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/" + name, bytes));
        OsPathCacheFlush();
        u8* cursor = room.data() + 4096 * i;
        // Each pak gets its own 4096 bytes, with the start of the next slice as its limit. These
        // paks bypass Open(), so the test closes them itself.
        three.push_back(VxPakOpenRead(name.c_str(), &cursor, nullptr, room.data() + 4096 * (i + 1)));
        ASSERT_NE(three.back(), nullptr);
    }
    std::vector<VxFileHandle> open;
    // Spread over three paks this makes 7, 7 and 6 open members, so none reaches its own limit of
    // eight.
    for (int i = 0; i < VX_PAK_MEMBERS_MAX; ++i) open.push_back(VxPakMemberOpen(three[i % 3], "m.bin", 0));
    for (VxFileHandle h : open) EXPECT_NE(h, 0);
    // The third pak has two sub-handles free, so this refusal can only come from the full member
    // table.
    EXPECT_EQ(VxPakMemberOpen(three[2], "m.bin", 0), 0);
    for (VxFileHandle h : open) VxFileClose(h);
    for (VxPak* p : three) VxPakClose(p);
}

TEST_F(VxPakTest, Lz2kMembersReadBackByteForByteThroughEveryPath) {
    Lz2kFixture fx;
    PakWriter w;
    w.AddStored("plain.bin", fx.plain);
    w.AddLz2k("packed.bin", fx.blocks, (u32)fx.plain.size());
    w.AddLz2k("single/text.bin", {Vector("text.lz2k")}, (u32)Vector("text.bin").size());
    Bytes pakBytes = w.Build();
    for (bool hashed : {false, true}) {
        // The two paks need different file names because both stay open until TearDown.
        VxPak* pak = Open(w.Build({hashed, false}), hashed ? "hashed.pak" : "tree.pak");
        ASSERT_NE(pak, nullptr);
        VxPakSetCurrent(pak);
        // For a packed member the size reported is the unpacked one, which is what a caller needs
        // for its buffer.
        EXPECT_EQ(VxFileSize("packed.bin"), (s64)fx.plain.size());
        EXPECT_EQ(VxFileExists("packed.bin"), 1);

        std::vector<u8> buf(fx.plain.size() + 10);
        for (const char* name : {"plain.bin", "packed.bin"}) {
            EXPECT_EQ(VxFileLoadBuffer(name, buf.data(), (int)buf.size()), (int)fx.plain.size()) << name;
            EXPECT_EQ(Bytes(buf.begin(), buf.begin() + fx.plain.size()), fx.plain) << name;
            EXPECT_EQ(VxFileLoadBuffer(name, buf.data(), (int)fx.plain.size() - 1), 0);
            EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_TOO_LARGE);
            // One byte at a time, a size that does not line up with the blocks, a round one, and
            // one larger than a block. A first read of 40000 takes 27890 + 39 bytes and 12071 of
            // the third block, so a single call has to decode several blocks.
            for (int chunk : {1, 977, 8192, 40000}) {
                VxFileHandle h = VxFileOpen(name, VX_FILE_MODE_READ);
                ASSERT_GE(h, VX_FILE_PAK_BASE);
                EXPECT_EQ(ReadAll(h, chunk), fx.plain) << name << " " << chunk;
                VxFileClose(h);
            }
        }
        Bytes text = Vector("text.bin");
        EXPECT_EQ(VxFileLoadBuffer("single/text.bin", buf.data(), (int)buf.size()), (int)text.size());
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + text.size()), text);
        VxPakSetCurrent(nullptr);
    }
    // The pak itself as a native file and as a memory file.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/raw.pak", pakBytes));
    OsPathCacheFlush();
    VxFileHandle native = VxFileOpen("raw.pak", VX_FILE_MODE_READ);
    ASSERT_GT(native, 0);
    // Skips the pak header; plain.bin was added first and is stored unpacked, so its bytes start
    // here.
    EXPECT_EQ(VxFileSeek(native, 8, VX_SEEK_SET), 8);
    Bytes viaNative = ReadAll(native, 4096);
    VxFileClose(native);
    EXPECT_EQ(Bytes(viaNative.begin(), viaNative.begin() + fx.plain.size()), fx.plain);
    VxFileHandle mem = VxMemFileOpen(pakBytes.data(), (int)pakBytes.size(), VX_MEMFILE_READ);
    EXPECT_EQ(VxFileSeek(mem, 8, VX_SEEK_SET), 8);
    Bytes viaMem = ReadAll(mem, 333);
    VxFileClose(mem);
    EXPECT_EQ(viaMem, viaNative);
    EXPECT_EQ(g_warnings, 0);
}

TEST_F(VxPakTest, Lz2kSeeksRestartDecodingAndMembersKeepTheirOwnStreams) {
    Lz2kFixture fx;
    PakWriter w;
    w.AddLz2k("a.bin", fx.blocks, (u32)fx.plain.size());
    // The two unpacked lengths, 60658 together. Reads stop at this figure, so a smaller one would
    // cut the member short.
    w.AddLz2k("b.bin", {Vector("zeros.lz2k"), Vector("text.lz2k")}, 32768 + 27890);
    VxPak* pak = Open(w.Build());
    ASSERT_NE(pak, nullptr);
    Bytes bPlain = Cat({Vector("zeros.bin"), Vector("text.bin")});

    VxFileHandle a = VxFileOpenEx("a.bin", 0, pak);
    VxFileHandle b = VxFileOpenEx("b.bin", 0, pak);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // Interleaved reads: the second open takes nothing from the first.
    Bytes gotA, gotB;
    std::vector<u8> buf(5000);
    // With steps of 3000 and 5000 bytes b ends well before a, so the loop runs until both give
    // nothing.
    for (;;) {
        int na = VxFileRead(a, buf.data(), 3000);
        if (na > 0) gotA.insert(gotA.end(), buf.begin(), buf.begin() + na);
        int nb = VxFileRead(b, buf.data(), 5000);
        if (nb > 0) gotB.insert(gotB.end(), buf.begin(), buf.begin() + nb);
        if (na <= 0 && nb <= 0) break;
    }
    EXPECT_EQ(gotA, fx.plain);
    EXPECT_EQ(gotB, bPlain);
    EXPECT_EQ(VxFileTell(a), (s64)fx.plain.size());

    // Seeks backwards, forwards and from the end, each followed by a read.
    for (s64 at : {(s64)100, (s64)27889, (s64)60000, (s64)5, (s64)fx.plain.size() - 3, (s64)27890 + 39}) {
        // On a packed member the seek only moves the read position; decoding waits for the read.
        // 27889 is the last byte of the first block, so 16 bytes cross into the second. Going back
        // to 5, and later to 27929 where the third block starts, falls before the decoded block
        // and restarts at the first. Three bytes before the end the read comes up short.
        EXPECT_EQ(VxFileSeek(a, at, VX_SEEK_SET), at);
        u8 got[16] = {};
        int n = VxFileRead(a, got, 16);
        int expect = (int)std::min<s64>(16, (s64)fx.plain.size() - at);
        ASSERT_EQ(n, expect) << at;
        EXPECT_EQ(Bytes(got, got + n), Bytes(fx.plain.begin() + at, fx.plain.begin() + at + n)) << at;
    }
    EXPECT_EQ(VxFileSeek(a, 10, VX_SEEK_END), (s64)fx.plain.size() - 10);
    EXPECT_EQ(VxFileSeek(a, 1 << 30, VX_SEEK_SET), (s64)fx.plain.size());
    EXPECT_EQ(VxFileRead(a, buf.data(), 10), 0);
    VxFileClose(a);
    VxFileClose(b);

    // Two threads read their own members at the same time.
    std::vector<std::thread> threads;
    // Each thread appends to its own element, and the results are read only after the joins, so
    // the vectors need no lock.
    Bytes results[2];
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            VxFileHandle h = VxFileOpenEx(t ? "b.bin" : "a.bin", 0, pak);
            std::vector<u8> chunk(1111);
            for (int n; (n = VxFileRead(h, chunk.data(), (int)chunk.size())) > 0;)
                results[t].insert(results[t].end(), chunk.begin(), chunk.begin() + n);
            VxFileClose(h);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(results[0], fx.plain);
    EXPECT_EQ(results[1], bPlain);
}

// One thread opens and closes plain files while another opens and closes a
// pak and its members, which open and close native files of their own: the
// native slot table is shared and must never hand one slot out twice.
TEST_F(VxPakTest, PlainAndPakOpensOnTwoThreadsShareTheSlotTable) {
    PakWriter w;
    w.AddStored("one.bin", Pattern(300, 1));
    w.AddStored("two.bin", Pattern(500, 2));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/race.pak", w.Build()));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/plain.txt", Pattern(64, 9)));
    OsPathCacheFlush();
    constexpr int kRounds = 400;
    // Each counter is written by one thread and read after both are joined.
    int plainFailures = 0, pakFailures = 0;
    std::thread plain([&] {
        for (int i = 0; i < kRounds; ++i) {
            VxFileHandle h[3];
            for (VxFileHandle& x : h) x = VxFileOpenEx("plain.txt", VX_FILE_MODE_READ, nullptr);
            u8 byte = 0;
            for (VxFileHandle x : h) plainFailures += !x || VxFileRead(x, &byte, 1) != 1;
            for (VxFileHandle x : h) VxFileClose(x);
        }
    });
    // This local name hides the fixture's list of paks. The paks opened here are not in that list
    // and are closed at the end of each round.
    std::thread paks([&] {
        std::vector<u8> area(64 * 1024);
        for (int i = 0; i < kRounds; ++i) {
            // Starts at the front of the area again each round; that is allowed because the pak
            // placed there before has been closed.
            u8* cursor = area.data();
            VxPak* pak = VxPakOpenRead("race.pak", &cursor, nullptr, area.data() + area.size());
            if (!pak) { ++pakFailures; continue; }
            VxFileHandle a = VxPakMemberOpen(pak, "one.bin", VX_FILE_MODE_READ);
            VxFileHandle b = VxPakMemberOpen(pak, "two.bin", VX_FILE_MODE_READ);  // a second native file
            u8 buf[16];
            pakFailures += !a || !b || VxFileRead(a, buf, 16) != 16 || VxFileRead(b, buf, 16) != 16;
            VxFileClose(a);
            VxFileClose(b);
            VxPakClose(pak);
        }
    });
    plain.join();
    paks.join();
    EXPECT_EQ(plainFailures, 0);
    EXPECT_EQ(pakFailures, 0);
    EXPECT_EQ(VxPakOpenMemberCount(), 0);
    // Every slot was given back.
    std::vector<VxFileHandle> all;
    // Fills the whole native table at once, which works only if neither thread left a slot taken.
    for (int i = 0; i < VX_FILE_NATIVE_MAX; ++i) all.push_back(VxFileOpenEx("plain.txt", VX_FILE_MODE_READ, nullptr));
    for (VxFileHandle h : all) EXPECT_NE(h, 0);
    for (VxFileHandle h : all) VxFileClose(h);
}

TEST_F(VxPakTest, CorruptBlocksFailTheReadWithAWarning) {
    Bytes text = Vector("text.lz2k");
    // The header announces one byte more than a block may unpack to. It has to be refused before
    // decoding, since the member's output buffer holds just LZ2K_BLOCK_MAX bytes.
    Bytes tooBig = testsupport::Lz2kBlock(LZ2K_BLOCK_MAX + 1, Bytes(100, 0));
    // The sizes in this header are acceptable, so the block passes the header checks and fails
    // only in the decoder.
    Bytes badPayload = testsupport::Lz2kBlock(1000, Bytes(64, 0xFF));
    Bytes longTotal = text;
    u32 huge = 0x7FFFFFF0;
    // Overwrites the packed size, the word at offset 8 of the block header, with a length far
    // beyond the member.
    std::memcpy(longTotal.data() + 8, &huge, 4);
    Bytes noMark = text;
    noMark[0] = 'Q';
    struct Case {
        const char* name;
        std::vector<Bytes> blocks;
        u32 size;
    } cases[] = {
        {"toobig.bin", {tooBig}, LZ2K_BLOCK_MAX + 1},
        {"badtable.bin", {badPayload}, 1000},
        {"longtotal.bin", {longTotal}, 27890},
        {"nomark.bin", {noMark}, 27890},
        {"cut.bin", {Bytes(text.begin(), text.begin() + 8)}, 27890},
        {"second.bin", {Vector("small.lz2k"), badPayload}, 39 + 1000},
    };
    PakWriter w;
    for (const Case& c : cases) w.AddLz2k(c.name, c.blocks, c.size);
    VxPak* pak = Open(w.Build());
    ASSERT_NE(pak, nullptr);
    for (const Case& c : cases) {
        g_warnings = 0;
        std::vector<u8> buf(c.size);
        // VxPakLoadMember seeks and tries again, but a failed member stays failed across seeks, so
        // the load gives up. For second.bin that means returning 0 even though 39 good bytes were
        // read.
        EXPECT_EQ(VxPakLoadMember(pak, c.name, buf.data(), (int)buf.size()), 0) << c.name;
        EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_OPEN) << c.name;
        EXPECT_GE(g_warnings, 1) << c.name;
        VxFileHandle h = VxPakMemberOpen(pak, c.name, 0);
        ASSERT_NE(h, 0);
        int first = VxFileRead(h, buf.data(), (int)buf.size());
        // second.bin begins with a good block: its 39 bytes are delivered first, and the error
        // appears on the next read. The others fail in their first block.
        EXPECT_EQ(first, std::string(c.name) == "second.bin" ? 39 : -1) << c.name;
        EXPECT_EQ(VxFileRead(h, buf.data(), (int)buf.size()), -1) << c.name;
        VxFileClose(h);
    }
}

TEST_F(VxPakTest, CorruptDirectoriesAreRefusedWhole) {
    PakWriter w;
    w.AddStored("a/b.txt", Pattern(10, 1));
    w.AddStored("c.txt", Pattern(10, 2));
    const Bytes good = w.Build();
    s32 dirAt, dirSize;
    std::memcpy(&dirAt, good.data(), 4);
    std::memcpy(&dirSize, good.data() + 4, 4);
    // Skips version and file count (8 bytes), two entries of 16 bytes and the node count. Four
    // nodes of 8 bytes follow: the root, the folder a and the two files. The string size therefore
    // sits at nodes + 4 * 8, and within a node child is at +0, next at +2 and the name offset at
    // +4.
    const size_t nodes = dirAt + 8 + 2 * 16 + 4;  // node 0
    auto with = [&](size_t at, s32 value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // Child and next are 16-bit fields side by side; writing four bytes would change both.
    auto with16 = [&](size_t at, s16 value) {
        Bytes b = good;
        std::memcpy(b.data() + at, &value, 2);
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"directory past the end", with(4, dirSize + 1)},
        {"directory offset past the end", with(0, (s32)good.size())},
        {"tiny directory", with(4, 4)},
        {"negative file count", with(dirAt + 4, -1)},
        {"file count beyond the directory", with(dirAt + 4, 1000)},
        {"node count beyond the directory", with(dirAt + 8 + 32, 1000)},
        {"root child out of range", with16(nodes, 50)},
        {"next out of range", with16(nodes + 8 + 2, 77)},
        {"negative next", with16(nodes + 8 + 2, -1)},
        {"entry index out of range", with16(nodes + 16, -9)},
        {"name offset out of range", with(nodes + 8 + 4, 5000)},
        {"string size beyond the directory", with(nodes + 4 * 8, 1 << 20)},
        {"cut short", Bytes(good.begin(), good.begin() + 6)},
    };
    for (const Case& c : cases) {
        g_warnings = 0;
        EXPECT_EQ(Open(c.bytes), nullptr) << c.what;
        // Exactly one: a refusal reports its reason once and gives up.
        EXPECT_EQ(g_warnings, 1) << c.what;
    }
    // Members beyond the file open nothing.
    Bytes far = with(dirAt + 8, 1 << 24);
    // Entry 0 now points 16 MiB into a tiny file. The directory still loads, because member
    // extents are checked when a member is located or opened, and the other member stays usable.
    VxPak* pak = Open(far);
    ASSERT_NE(pak, nullptr);
    EXPECT_EQ(VxPakMemberOpen(pak, "a/b.txt", 0), 0);
    EXPECT_EQ(VxPakLocate(pak, "a/b.txt", nullptr, nullptr), -1);
    EXPECT_NE(VxPakMemberOpen(pak, "c.txt", 0), 0);
    // The handle opened above was not kept. Without clearing the table, TearDown could not close
    // the pak and would count one open member.
    VxPakResetMembers();
    // A cursor without room is refused before anything is written.
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/small.pak", good));
    OsPathCacheFlush();
    // Less than the record alone needs. The fill value shows whether anything was written before
    // the refusal.
    std::vector<u8> room(64, 0xAB);
    u8* cursor = room.data();
    EXPECT_EQ(VxPakOpenRead("small.pak", &cursor, nullptr, room.data() + room.size()), nullptr);
    EXPECT_EQ(cursor, room.data());
    EXPECT_EQ(room[0], 0xAB);
    // Without a limit there is no bound to check against: refused the same way.
    EXPECT_EQ(VxPakOpenRead("small.pak", &cursor, nullptr, nullptr), nullptr);
    EXPECT_EQ(cursor, room.data());
    EXPECT_EQ(room[0], 0xAB);
    EXPECT_EQ(VxPakOpen("small.pak", &cursor, nullptr, VX_FILE_MODE_READ, nullptr), nullptr);
    EXPECT_EQ(VxPakOpen("small.pak", &cursor, nullptr, VX_FILE_MODE_CREATE, room.data() + room.size()), nullptr);
    // Create mode is turned down before the file is opened, so the pak on disk keeps its contents.
    EXPECT_EQ(testsupport::ReadFileBytes(dir + "/small.pak"), good);
}

}  // namespace
