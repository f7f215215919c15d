/*
 * Runs the file layer against a real temporary folder and checks each handle range, the name rules
 * and the whole-file loads through their public calls. The fixture makes the folder, points the
 * data path at it and collects reported warnings, so a test can tell a refused name from one that
 * is merely missing. Tests write their files with Put, open them by data name and compare counts,
 * positions and contents. The last two tests need no folder, because they work only on strings and
 * the suffix table.
 */
#include "vx2api/vxcore/vxfile.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

// Kept at namespace scope so that the report sink, a lambda without captures, can append to it.
// Tests clear it just before the calls whose warnings they count.
std::vector<std::string> g_warnings;

// Gives each test its own empty data folder and warning list. The file layer's state is global, so
// whatever SetUp installs, TearDown has to take out again.
class VxFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/vxfileXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        g_warnings.clear();
        VxReportSetSink([](VxReportKind, const char* t) { g_warnings.emplace_back(t); });
        VxFileInit();
        // Reads ask the current archive first, so one left selected by another test could answer
        // in place of the files written here.
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir + "/").c_str());
        // Cached lookups must not outlive a change of folder made behind the file layer's back;
        // Put flushes for the same reason.
        OsPathCacheFlush();
    }
    void TearDown() override {
        // The data path and the sink are global. Without this reset, later code would resolve
        // names under a folder that is about to be deleted.
        VxFileSetDataPath("");
        VxReportSetSink(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // Writes a file by its host path, bypassing the layer under test, and creates its parent
    // folders first. The path always contains a slash because one is added after dir, so
    // find_last_of cannot fail.
    void Put(const std::string& rel, const std::string& text) {
        std::string path = dir + "/" + rel;
        size_t slash = path.find_last_of('/');
        OsDirCreateChain(path.substr(0, slash).c_str());
        ASSERT_TRUE(testsupport::WriteFileBytes(path, testsupport::Bytes(text.begin(), text.end())));
        OsPathCacheFlush();
    }
    std::string dir;
};

// Follows one ten-byte block through reads, seeks and writes, then fills the memory-file table.
// Counts and positions are cut to the block's ends and do not fail.
TEST_F(VxFileTest, MemoryFilesClampReadsSeeksAndRefuseBadOpens) {
    char block[10];
    for (int i = 0; i < 10; ++i) block[i] = (char)('0' + i);
    VxFileHandle h = VxMemFileOpen(block, 10, VX_MEMFILE_READ);
    ASSERT_GE(h, VX_FILE_MEM_BASE);
    ASSERT_LT(h, VX_FILE_PAK_BASE);
    EXPECT_EQ(VxFileHandleSize(h), 10);
    EXPECT_EQ(VxFileSeek(h, 0, VX_SEEK_END), 10);
    EXPECT_EQ(VxFileTell(h), 10);
    EXPECT_EQ(VxFileSeek(h, 4, VX_SEEK_SET), 4);
    char out[20] = {};
    // The position is 4 in a block of 10, so a request for 20 bytes moves 10 - 4 = 6.
    EXPECT_EQ(VxFileRead(h, out, 20), 6);
    EXPECT_EQ(std::string(out, 6), "456789");
    EXPECT_EQ(VxFileRead(h, out, 20), 0);
    // Seeks stay inside the block; the end origin counts backwards.
    EXPECT_EQ(VxFileSeek(h, 3, VX_SEEK_END), 7);
    // The position is 7 after the seek before this one; 7 - 50 falls below the start and becomes
    // 0. In the next call 50 is past the end and becomes 10.
    EXPECT_EQ(VxFileSeek(h, -50, VX_SEEK_CUR), 0);
    EXPECT_EQ(VxFileSeek(h, 50, VX_SEEK_SET), 10);
    EXPECT_EQ(VxFileWrite(h, "x", 1), 0);  // opened for reading
    VxFileClose(h);
    EXPECT_EQ(VxFileRead(h, out, 1), 0);   // closed handle

    // A zero length is refused, and so is a mode that is neither read nor write.
    EXPECT_EQ(VxMemFileOpen(block, 0, VX_MEMFILE_READ), 0);
    EXPECT_EQ(VxMemFileOpen(block, 10, 2), 0);
    std::vector<VxFileHandle> all;
    // All twenty opens succeed only because the handle above was closed and its entry freed; the
    // twenty-first must fail.
    for (int i = 0; i < VX_FILE_MEM_MAX; ++i) all.push_back(VxMemFileOpen(block, 10, VX_MEMFILE_WRITE));
    for (VxFileHandle x : all) EXPECT_NE(x, 0);
    EXPECT_EQ(VxMemFileOpen(block, 10, VX_MEMFILE_WRITE), 0);
    EXPECT_EQ(VxFileWrite(all[0], "abcdefghijkl", 12), 10);
    EXPECT_EQ(std::string(block, 10), "abcdefghij");
    for (VxFileHandle x : all) VxFileClose(x);
}

TEST_F(VxFileTest, StubHandlesAnswerEveryOperationWithZero) {
    char buf[8] = {};
    // The first stub handle and one well above it act alike: the range alone decides the answer,
    // with no open needed beforehand.
    for (VxFileHandle h : {VX_FILE_STUB_BASE, VX_FILE_STUB_BASE + 77}) {
        EXPECT_EQ(VxFileRead(h, buf, 8), 0);
        EXPECT_EQ(VxFileWrite(h, buf, 8), 0);
        EXPECT_EQ(VxFileSeek(h, 4, VX_SEEK_SET), 0);
        EXPECT_EQ(VxFileTell(h), 0);
        EXPECT_EQ(VxFileHandleSize(h), 0);
        EXPECT_EQ(VxFileReadInt(h), 0);
        VxFileClose(h);
    }
    // Handles that were never handed out do nothing either.
    for (VxFileHandle h : {0, -3, 5, 1030, 2050}) {
        // One unopened value is tried from each range: 5 is native, 1030 memory and 2050 an
        // archive member. 0 is the failure value, and -3 lies outside every range.
        EXPECT_EQ(VxFileRead(h, buf, 8), 0);
        EXPECT_EQ(VxFileHandleSize(h), 0);
    }
}

TEST_F(VxFileTest, DataNamesAreNormalisedAndStayInsideTheDataFolder) {
    VxFileDevice* host = VxFileGetHostDevice();
    // Given without a trailing separator; the check at the end of the test shows that one is added
    // when the path is stored.
    VxFileSetDataPath("DATA");
    struct Case {
        const char* name;
        const char* expect;  // null: refused with a warning
    } cases[] = {
        {"levels/a.txt", "DATA\\LEVELS\\A.TXT"},
        {"Levels\\Sub/b.Dds", "DATA\\LEVELS\\SUB\\B.DDS"},
        {"folder\\..\\file.txt", "DATA\\FILE.TXT"},
        {"a\\..\\b", "DATA\\B"},
        {"a\\.\\b\\..\\c", "DATA\\A\\C"},
        {"..\\secret", nullptr},
        {"a\\..\\..\\secret", nullptr},
        {"a/../../../etc/passwd", nullptr},
        {"c:\\windows\\win.ini", nullptr},
        {"d:relative", nullptr},
        {"\\etc\\passwd", nullptr},
        {"/etc/passwd", nullptr},
    };
    // A \"..\" is judged by where it leads: a\..\b stays inside and becomes DATA\B, while
    // a\..\..\secret climbs one level too far. Clearing the list for each case ties exactly one
    // warning to each refusal and none to a success.
    for (const Case& c : cases) {
        g_warnings.clear();
        char out[VX_FILE_NAME_MAX];
        int ok = VxHostTranslateName(host, out, c.name, sizeof out);
        if (c.expect) {
            EXPECT_EQ(ok, 1) << c.name;
            EXPECT_STREQ(out, c.expect) << c.name;
            EXPECT_TRUE(g_warnings.empty()) << c.name;
        } else {
            EXPECT_EQ(ok, 0) << c.name;
            EXPECT_EQ(g_warnings.size(), 1u) << c.name;
        }
    }
    char out[VX_FILE_NAME_MAX];
    std::string longName(300, 'a');
    // 300 characters cannot fit in a 256-byte name, so translation fails and does not cut the name
    // short.
    EXPECT_EQ(VxHostTranslateName(host, out, longName.c_str(), sizeof out), 0);
    char folder[VX_FILE_FOLDER_MAX];
    VxFileGetDataPath(folder);
    EXPECT_STREQ(folder, "DATA\\");
}

TEST_F(VxFileTest, OpensResolveUnderTheDataFolderAndAbsolutePathsNeedTheExplicitCall) {
    Put("Levels/One/Map.txt", "hello");
    Put("outside.txt", "no");
    VxFileSetDataPath((dir + "/Levels").c_str());
    // The file on disk is Levels/One/Map.txt, so this open succeeds only if the host lookup
    // ignores case; translated names are upper case.
    VxFileHandle h = VxFileOpen("one/map.TXT", VX_FILE_MODE_READ);
    ASSERT_GT(h, 0);
    ASSERT_LT(h, VX_FILE_MEM_BASE);
    char buf[8] = {};
    EXPECT_EQ(VxFileRead(h, buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    VxFileClose(h);

    g_warnings.clear();
    EXPECT_EQ(VxFileOpen("..\\outside.txt", VX_FILE_MODE_READ), 0);
    EXPECT_EQ(VxFileOpen((dir + "/outside.txt").c_str(), VX_FILE_MODE_READ), 0);
    EXPECT_EQ(VxFileExists("../outside.txt"), 0);
    // One warning for each of the three refusals above. The file does exist on disk, so the zeros
    // come from the name rules.
    EXPECT_EQ(g_warnings.size(), 3u);

    h = VxFileOpenAbsolute((dir + "/outside.txt").c_str(), VX_FILE_MODE_READ);
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileHandleSize(h), 2);
    VxFileClose(h);
    // The file exists, so it is the unknown mode that makes this fail.
    EXPECT_EQ(VxFileOpen("one/map.txt", 7), 0);
}

// Every whole-file entry point refuses a host path given as a data name and
// has an explicit form that takes one.
TEST_F(VxFileTest, EveryWholeFileEntryPointHasAnExplicitHostForm) {
    Put("outside.txt", "host!");
    // The data folder is moved to a subfolder so that outside.txt lies beyond it and is reachable
    // only by host path.
    VxFileSetDataPath((dir + "/data").c_str());
    const std::string host = dir + "/outside.txt";
    char buf[16] = {};
    g_warnings.clear();
    EXPECT_EQ(VxFileExists(host.c_str()), 0);
    EXPECT_EQ(VxFileSize(host.c_str()), -1);
    EXPECT_EQ(VxFileLoad(host.c_str()), nullptr);
    EXPECT_EQ(VxFileLoadBuffer(host.c_str(), buf, sizeof buf), 0);
    // A refused name reports an open error and not a missing file, so callers can tell the two
    // apart.
    EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_OPEN);
    EXPECT_EQ(g_warnings.size(), 4u);

    EXPECT_EQ(VxFileExistsAbsolute(host.c_str()), 1);
    EXPECT_EQ(VxFileSizeAbsolute(host.c_str()), 5);
    void* block = VxFileLoadAbsolute(host.c_str());
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<char*>(block), "host!");  // the zero byte behind the data
    // The caller owns a loaded block and must release it through the engine's allocator.
    VX_MEM_FREE(block);
    EXPECT_EQ(VxFileLoadBufferAbsolute(host.c_str(), buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "host!");
    // Five bytes do not fit in three: the load returns 0 and gives no partial count.
    EXPECT_EQ(VxFileLoadBufferAbsolute(host.c_str(), buf, 3), 0);
    EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_TOO_LARGE);
    const std::string missing = dir + "/none.txt";
    EXPECT_EQ(VxFileExistsAbsolute(missing.c_str()), 0);
    EXPECT_EQ(VxFileSizeAbsolute(missing.c_str()), -1);
    EXPECT_EQ(VxFileLoadAbsolute(missing.c_str()), nullptr);
    EXPECT_EQ(VxFileLoadBufferAbsolute(missing.c_str(), buf, sizeof buf), 0);
    EXPECT_EQ(VxFileGetError(), VX_FILE_ERR_MISSING);
    EXPECT_EQ(VxFileExistsAbsolute(nullptr), 0);
}

TEST_F(VxFileTest, WritesReadBackThroughEveryAccessor) {
    VxFileHandle h = VxFileOpen("out.bin", VX_FILE_MODE_CREATE);
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileWriteInt(h, -123456), 4);
    EXPECT_EQ(VxFileWriteFloat(h, 2.5f), 4);
    // Only the low byte is stored, so 0x1FE reads back as 0xFE below.
    EXPECT_EQ(VxFileWriteByte(h, 0x1FE), 1);
    EXPECT_EQ(VxFileWriteString(h, "abc"), 3);
    EXPECT_EQ(VxFilePrintf(h, "%d-%s", 42, "x"), 4);
    // 4 + 4 + 1 + 3 + 4 = 16: neither the string nor the formatted text writes its terminator.
    EXPECT_EQ(VxFileTell(h), 16);
    EXPECT_EQ(VxFileHandleSize(h), 16);
    EXPECT_EQ(VxFileSeek(h, 0, VX_SEEK_SET), 0);
    EXPECT_EQ(VxFileReadInt(h), -123456);
    EXPECT_EQ(VxFileReadFloat(h), 2.5f);
    EXPECT_EQ(VxFileReadByte(h), 0xFE);
    char rest[8] = {};
    // Nine bytes were read by the int, float and byte calls, so 7 of 16 remain. The eighth byte of
    // the zeroed buffer ends the string for the comparison.
    EXPECT_EQ(VxFileRead(h, rest, 8), 7);
    EXPECT_STREQ(rest, "abc42-x");
    // A read at the end gives 0, the same as a stored zero, so callers must use the position or
    // size to tell them apart.
    EXPECT_EQ(VxFileReadInt(h), 0);  // nothing left
    VxFileClose(h);
    EXPECT_EQ(VxFileSize("OUT.BIN"), 16);
    EXPECT_EQ(VxFileExists("out.bin"), 1);
    EXPECT_EQ(VxFileExists("none.bin"), 0);
    EXPECT_EQ(VxFileSize("none.bin"), -1);

    // Mode 2 keeps the contents and starts at the front.
    h = VxFileOpen("out.bin", VX_FILE_MODE_UPDATE);
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileTell(h), 0);
    EXPECT_EQ(VxFileHandleSize(h), 16);
    VxFileClose(h);

    // The destination comes first and the source second.
    EXPECT_EQ(VxFileRename("moved.bin", "out.bin"), 1);
    EXPECT_EQ(VxFileExists("out.bin"), 0);
    EXPECT_EQ(VxFileSize("moved.bin"), 16);
    // The destination is held to the data-folder rules too, so a rename cannot move a file out of
    // the folder.
    EXPECT_EQ(VxFileRename("..\\x.bin", "moved.bin"), 0);
    EXPECT_EQ(VxFileMakeDir((dir + "/made").c_str()), 1);
}

TEST_F(VxFileTest, AtomicWritesReplaceOnCommitAndCloseGivesThemUp) {
    Put("cfg/keys.txt", "old");
    VxFileHandle h = VxFileBeginAtomic("CFG\\KEYS.TXT");
    ASSERT_GT(h, 0);
    ASSERT_LT(h, VX_FILE_MEM_BASE);
    EXPECT_EQ(VxFilePrintf(h, "new %d", 7), 5);
    // The size is asked by name while the handle is still open: 3 is \"old\", and the five new
    // bytes are in the temporary.
    EXPECT_EQ(VxFileSize("cfg\\keys.txt"), 3);  // the old file until the commit
    EXPECT_EQ(VxFileCommit(h), 1);
    EXPECT_EQ(VxFileSize("cfg\\keys.txt"), 5);
    EXPECT_EQ(VxFileExists("cfg\\keys.txt.tmp"), 0);
    // A commit uses up the handle, so it must not be closed or committed again.
    EXPECT_EQ(VxFileCommit(h), 0);  // the handle is gone

    h = VxFileBeginAtomic("cfg\\keys.txt");
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileWrite(h, "abandoned", 9), 9);
    // Closing without a commit drops the nine bytes: the size stays 5 and no temporary is left
    // behind.
    VxFileClose(h);
    EXPECT_EQ(VxFileSize("cfg\\keys.txt"), 5);
    EXPECT_EQ(VxFileExists("cfg\\keys.txt.tmp"), 0);

    // Data-folder rules hold; the explicit form takes a host path.
    EXPECT_EQ(VxFileBeginAtomic("..\\outside.txt"), 0);
    EXPECT_EQ(VxFileBeginAtomic("/etc/outside.txt"), 0);
    h = VxFileBeginAtomicAbsolute((dir + "/host.txt").c_str());
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileWrite(h, "h", 1), 1);
    EXPECT_EQ(VxFileCommit(h), 1);
    // The data folder is dir itself, so this data name reaches the file just written by host path.
    EXPECT_EQ(VxFileSize("host.txt"), 1);
    // A plain handle is never committed.
    VxFileHandle plain = VxFileOpen("plain.txt", VX_FILE_MODE_CREATE);
    ASSERT_GT(plain, 0);
    EXPECT_EQ(VxFileCommit(plain), 0);
    EXPECT_EQ(VxFileCommit(0), 0);
}

// Opens one file until the native table is full, checking the size through each handle so that the
// last slots are covered as well as the first.
TEST_F(VxFileTest, NativeSlotsRunOutAtThirtyTwoAndLateSlotsKnowTheirSize) {
    Put("f.txt", "0123456789");
    std::vector<VxFileHandle> open;
    for (int i = 0; i < VX_FILE_NATIVE_MAX; ++i) {
        VxFileHandle h = VxFileOpen("f.txt", VX_FILE_MODE_READ);
        ASSERT_GT(h, 0) << i;
        EXPECT_EQ(VxFileHandleSize(h), 10) << i;
        open.push_back(h);
    }
    EXPECT_EQ(VxFileOpen("f.txt", VX_FILE_MODE_READ), 0);
    VxFileClose(open[5]);
    VxFileHandle again = VxFileOpen("f.txt", VX_FILE_MODE_READ);
    // Slot 5 is the only free one, so the next open must return the same handle value. A handle
    // kept after its close can therefore come to mean another file.
    EXPECT_EQ(again, open[5]);
    open[5] = again;
    for (VxFileHandle h : open) VxFileClose(h);
}

TEST_F(VxFileTest, WholeFileLoadsSetTheErrorWord) {
    Put("hundred.bin", std::string(100, 'h'));
    Put("empty.bin", "");
    std::vector<u8> buf(200, 0);
    struct Case {
        const char* name;
        int size;
        int result;
        int error;
    } cases[] = {
        {"hundred.bin", 99, 0, VX_FILE_ERR_TOO_LARGE},
        {"hundred.bin", 100, 100, VX_FILE_OK},
        {"HUNDRED.BIN", 200, 100, VX_FILE_OK},
        {"missing.bin", 200, 0, VX_FILE_ERR_MISSING},
        {"empty.bin", 200, 0, VX_FILE_ERR_TOO_LARGE},
        {"../hundred.bin", 200, 0, VX_FILE_ERR_OPEN},
    };
    // A 100-byte file fits a 100-byte buffer exactly, so this load adds no terminator, unlike
    // VxFileLoad. An empty file returns 0 with the too-large error, so that code does not always
    // mean a short buffer.
    for (const Case& c : cases) {
        EXPECT_EQ(VxFileLoadBuffer(c.name, buf.data(), c.size), c.result) << c.name << " " << c.size;
        EXPECT_EQ(VxFileGetError(), c.error) << c.name << " " << c.size;
    }

    u8* block = static_cast<u8*>(VxFileLoad("hundred.bin"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[99], 'h');
    EXPECT_EQ(block[100], 0);  // the terminator past the data
    VX_MEM_FREE(block);
    EXPECT_EQ(VxFileLoad("empty.bin"), nullptr);
    EXPECT_EQ(VxFileLoad("missing.bin"), nullptr);

    u8* cursor = buf.data() + 3;
    // The cursor moves past the loaded bytes, from 3 to 103. With the limit at 150 only 47 bytes
    // remain, so the second load fails and the cursor stays where it was.
    EXPECT_EQ(VxFileLoadToCursor("hundred.bin", &cursor, buf.data() + buf.size()), 100);
    EXPECT_EQ(cursor, buf.data() + 103);
    EXPECT_EQ(VxFileLoadToCursor("hundred.bin", &cursor, buf.data() + 150), 0);
    EXPECT_EQ(cursor, buf.data() + 103);
}

// Uses no fixture, so it calls VxFileInit itself to build the suffix table.
TEST(VxFileNames, SuffixTableRewritesStripsAndAnswersPcSuffixes) {
    VxFileInit();
    struct Case {
        const char* name;
        int result;
        const char* rewritten;
        int kind;  // from VxFileStripSuffix
        const char* stripped;
    } cases[] = {
        {"levels\\hub.ghg", 1, "levels\\hub_pc.ghg", 2, "levels\\hub"},
        {"levels\\hub_pc.ghg", 1, "levels\\hub_pc.ghg", 2, "levels\\hub"},
        {"TEX\\WALL_360.TEX", 1, "TEX\\WALL_pc.dds", 4, "TEX\\WALL"},
        {"x.ca3", 1, "x.an3", 0, "x"},
        {"movie.wmv", 1, "movie.bik", 8, "movie"},
        {"sound.wavx", 1, "sound.wav", 6, "sound"},
        {"tex.dds", 1, "tex_pc.dds", 4, "tex"},
        {"anim.an3", 1, "anim.an3", 0, "anim"},
        {"readme.txt", 0, "readme.txt", -1, "readme.txt"},
        {"hg", 0, "hg", -1, "hg"},
    };
    // A suffix from any listed platform is matched regardless of case and replaced by the PC
    // suffix of the same kind: _360.TEX is kind 4 and becomes _pc.dds. A name without a known
    // suffix is still copied to out, with 0 from the rewrite and -1 from the strip.
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(VxFileRewriteSuffix(out, c.name), c.result) << c.name;
        EXPECT_STREQ(out, c.rewritten) << c.name;
        EXPECT_EQ(VxFileStripSuffix(out, c.name), c.kind) << c.name;
        EXPECT_STREQ(out, c.stripped) << c.name;
    }
    char out[16];
    EXPECT_EQ(VxFileGetPcSuffix(out, sizeof out, 2), 1);
    EXPECT_STREQ(out, "_pc.ghg");
    // \"_pc.ghg\" is 7 characters and needs 8 bytes with its terminator, so 7 fails and 8 is just
    // enough.
    EXPECT_EQ(VxFileGetPcSuffix(out, 7, 2), 0);  // no room for the terminator
    EXPECT_EQ(VxFileGetPcSuffix(out, 8, 2), 1);
    // Kinds run from 0 to 8, so 9 is the first one out of range.
    EXPECT_EQ(VxFileGetPcSuffix(out, sizeof out, 9), 0);

    // The PC adds its shader kinds last; seven platforms of nine rows each.
    const VxFileSuffixRow* t = VxFileGetSuffixTable();
    int rows = 0;
    while (t[rows].reversed[0]) ++rows;
    EXPECT_EQ(rows, 63);
    // Rows 18 to 26 are the third block of nine, yet they carry platform 4: a row's platform must
    // be read from its field, not worked out from its index.
    EXPECT_EQ(t[18].platform, 4);
    EXPECT_EQ(t[18].kind, 0);
    EXPECT_EQ(t[25].kind, 3);
    EXPECT_EQ(t[26].kind, 2);
    EXPECT_STREQ(t[26].reversed, "ghg.cp_");
}

TEST(VxFileNames, PlatformNamesAndPathParts) {
    struct Case {
        const char* name;
        const char* ext;
        const char* word;
        const char* expect;
    } cases[] = {
        {"textures\\wall", "dds", nullptr, "textures\\wall_PC.dds"},
        {"textures\\wall.tga", "dds", nullptr, "textures\\wall_PC.dds"},
        {"textures\\wall_pc.DDS", "dds", nullptr, "textures\\wall_pc.DDS"},
        {"a.b\\wall", "dds", nullptr, "a.b\\wall_PC.dds"},
        {"wall", "tex", "360", "wall_360.tex"},
        {"PC.dds", "dds", nullptr, "PC_PC.dds"},
    };
    // An extension is replaced, but only one in the last path part: the dot in a.b\wall belongs to
    // the folder. A name that already ends in the platform word and extension, in any case, is
    // kept as it is. PC.dds has no underscore before the word, so it still gets the suffix.
    for (const Case& c : cases) {
        char out[64];
        if (c.word) VxFileMakePlatformNameEx(out, c.name, c.ext, c.word);
        else VxFileMakePlatformName(out, c.name, c.ext);
        EXPECT_STREQ(out, c.expect) << c.name;
    }
    struct Part {
        const char* path;
        const char* base;
        const char* dir;
        const char* ext;
    } parts[] = {
        {"levels\\hub\\map.txt", "map", "levels\\hub", "txt"},
        {"map.txt", "map", "", "txt"},
        {"levels/hub/map", "map", "levels/hub", ""},
        {"lev.els\\map", "map", "lev.els", ""},
        {"a.b.c", "a.b", "", "c"},
    };
    // Only the last dot splits off an extension, so a.b.c has the base a.b, and a dot in a folder
    // name does not count. Either slash ends the folder, which is returned without its trailing
    // separator.
    for (const Part& p : parts) {
        char out[64];
        VxFileBaseName(out, p.path);
        EXPECT_STREQ(out, p.base) << p.path;
        VxFileDirName(out, p.path);
        EXPECT_STREQ(out, p.dir) << p.path;
        VxFileExtension(out, p.path);
        EXPECT_STREQ(out, p.ext) << p.path;
    }
    char out[16];
    EXPECT_EQ(VxFileNormaliseName(out, "a/b\\c.Txt", sizeof out), 1);
    EXPECT_STREQ(out, "A\\B\\C.TXT");
    // The 20-character name does not fit in the 8 bytes allowed, which is reported as 0.
    EXPECT_EQ(VxFileNormaliseName(out, "much/too/long/a/name", 8), 0);
}

}  // namespace
