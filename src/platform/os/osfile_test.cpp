#include "platform/os/osfile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/statvfs.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class OsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/bm_osfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + root + "'";
        (void)std::system(cmd.c_str());
        OsPathCacheFlush();
    }
    std::string P(const char* rel) { return root + "/" + rel; }
    std::string root;
};

void Write(const std::string& name, const char* text) {
    OsFile* f = OsFileOpen(name.c_str(), OS_FILE_CREATE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OsFileWrite(f, text, (int64_t)std::strlen(text)), (int64_t)std::strlen(text));
    OsFileClose(f);
}

TEST_F(OsFileTest, EngineNamesFindFilesWhateverTheirCase) {
    ASSERT_EQ(OsDirCreateChain(P("Data/Levels/City").c_str()), 1);
    Write(P("Data/Levels/City/Level.cfg"), "hello");

    std::string engine = root + "\\DATA\\LEVELS\\CITY\\LEVEL.CFG";
    EXPECT_EQ(OsFileExists(engine.c_str()), 1);
    EXPECT_EQ(OsFileSize(engine.c_str()), 5);
    char host[OS_PATH_MAX];
    ASSERT_EQ(OsPathResolve(engine.c_str(), host, sizeof host), 1);
    EXPECT_EQ(std::string(host), P("Data/Levels/City/Level.cfg"));

    OsFile* f = OsFileOpen(engine.c_str(), OS_FILE_READ);
    ASSERT_NE(f, nullptr);
    char buf[8] = {};
    EXPECT_EQ(OsFileRead(f, buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    OsFileClose(f);
}

TEST_F(OsFileTest, MissingTailKeepsTheGivenSpellingAndCacheSeesNewFiles) {
    ASSERT_EQ(OsDirCreate(P("Saves").c_str()), 1);
    std::string engine = root + "\\SAVES\\NewFile.Dat";
    EXPECT_EQ(OsFileExists(engine.c_str()), 0);  // caches the listing of Saves
    Write(engine, "x");                            // must invalidate it
    EXPECT_EQ(OsFileExists((root + "\\saves\\NEWFILE.DAT").c_str()), 1);
    char host[OS_PATH_MAX];
    ASSERT_EQ(OsPathResolve((root + "/SAVES/newfile.dat").c_str(), host, sizeof host), 1);
    EXPECT_EQ(std::string(host), P("Saves/NewFile.Dat"));
}

// Files and folders made by another program after a folder was listed.
TEST_F(OsFileTest, FilesMadeBehindOurBackAreFoundAfterAMiss) {
    ASSERT_EQ(OsDirCreate(P("Data").c_str()), 1);
    std::string engine = root + "\\DATA\\LATE.TXT";
    EXPECT_EQ(OsFileExists(engine.c_str()), 0);  // lists Data, finds nothing
    { std::ofstream(P("Data/Late.txt")) << "late"; }
    EXPECT_EQ(OsFileExists(engine.c_str()), 1);
    EXPECT_EQ(OsFileSize(engine.c_str()), 4);
    char host[OS_PATH_MAX];
    ASSERT_EQ(OsPathResolve(engine.c_str(), host, sizeof host), 1);
    EXPECT_EQ(std::string(host), P("Data/Late.txt"));
    // A folder as well, and one inside it.
    std::filesystem::create_directories(P("Data/Sub/Deeper"));
    { std::ofstream(P("Data/Sub/Deeper/x.bin")) << "x"; }
    EXPECT_EQ(OsFileExists((root + "\\data\\SUB\\deeper\\X.BIN").c_str()), 1);
    // Gone behind our back: a stale listing never invents a file.
    std::filesystem::remove(P("Data/Late.txt"));
    EXPECT_EQ(OsFileExists(engine.c_str()), 0);
}

TEST_F(OsFileTest, RenameReplacesAndDeleteForgets) {
    Write(P("a.tmp"), "new");
    Write(P("a.txt"), "old");
    ASSERT_EQ(OsFileRename(P("A.TMP").c_str(), P("A.TXT").c_str()), 1);
    EXPECT_EQ(OsFileExists(P("a.tmp").c_str()), 0);
    EXPECT_EQ(OsFileSize(P("a.txt").c_str()), 3);
    ASSERT_EQ(OsFileDelete(P("A.txt").c_str()), 1);
    EXPECT_EQ(OsFileExists(P("a.txt").c_str()), 0);
    EXPECT_EQ(OsFileDelete(P("a.txt").c_str()), 0);
}

TEST_F(OsFileTest, SeekBeyondFourGigabytesAndOpenAlways) {
    OsFile* f = OsFileOpen(P("big.bin").c_str(), OS_FILE_OPEN_ALWAYS);
    ASSERT_NE(f, nullptr);
    const int64_t far = (int64_t)5 << 30;
    EXPECT_EQ(OsFileSeek(f, far, OS_SEEK_SET), far);
    EXPECT_EQ(OsFileWrite(f, "z", 1), 1);
    EXPECT_EQ(OsFileLength(f), far + 1);
    EXPECT_EQ(OsFileSeek(f, -1, OS_SEEK_END), far);
    char c = 0;
    EXPECT_EQ(OsFileRead(f, &c, 1), 1);
    EXPECT_EQ(c, 'z');
    OsFileClose(f);
    // Open-always keeps what is there.
    f = OsFileOpen(P("BIG.BIN").c_str(), OS_FILE_OPEN_ALWAYS);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OsFileLength(f), far + 1);
    OsFileClose(f);
}

TEST_F(OsFileTest, RefusesFoldersAndMissingFiles) {
    ASSERT_EQ(OsDirCreate(P("dir").c_str()), 1);
    EXPECT_EQ(OsFileOpen(P("dir").c_str(), OS_FILE_READ), nullptr);
    EXPECT_EQ(OsFileOpen(P("nothing").c_str(), OS_FILE_READ), nullptr);
    EXPECT_EQ(OsFileSize(P("nothing").c_str()), -1);
    EXPECT_EQ(OsDirExists(P("DIR").c_str()), 1);
    Write(P("file"), "f");
    EXPECT_EQ(OsDirCreateChain(P("file/sub").c_str()), 0);  // a file in the way
}

// The free space is the file system's answer for the folder, or for its
// nearest existing folder while it is not made yet; the hook stands in for it.
TEST_F(OsFileTest, DiskFreeAsksTheNearestExistingFolder) {
    ASSERT_EQ(OsDirCreate(P("Saves").c_str()), 1);
    struct statvfs fs;
    ASSERT_EQ(statvfs(root.c_str(), &fs), 0);
    const int64_t free = OsDiskFree(P("saves").c_str());
    EXPECT_GE(free, 0);
    // Another writer on the machine may change it a little between the calls.
    EXPECT_NEAR((double)free, (double)fs.f_bavail * (double)fs.f_frsize, 64.0 * 1024 * 1024);
    static std::string s_asked;
    OsDiskFreeSetHook([](const char* host) -> int64_t {
        s_asked = host;
        return 1234;
    });
    const struct {
        std::string name;
        std::string asked;
    } cases[] = {
        {P("SAVES"), root + "/Saves"},
        {root + "\\saves\\", root + "/Saves"},
        {P("missing\\deeper\\"), root},
        {P("Saves/missing"), root + "/Saves"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OsDiskFree(c.name.c_str()), 1234);
        EXPECT_EQ(s_asked, c.asked);
    }
    OsDiskFreeSetHook(nullptr);
    EXPECT_EQ(OsDiskFree(nullptr), -1);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(OsFileTest, AtomicWriterReplacesOnlyOnCommit) {
    Write(P("Cfg.txt"), "old");
    OsFile* f = OsFileBeginAtomic(P("CFG.TXT").c_str());  // the on-disk spelling is kept
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OsFileIsAtomic(f), 1);
    EXPECT_EQ(OsFileWrite(f, "brand new", 9), 9);
    EXPECT_EQ(Contents(P("Cfg.txt")), "old");  // untouched until the commit
    EXPECT_EQ(OsFileCommit(f), 1);
    EXPECT_EQ(Contents(P("Cfg.txt")), "brand new");
    EXPECT_FALSE(std::filesystem::exists(P("Cfg.txt.tmp")));
    EXPECT_EQ(OsFileExists(P("cfg.txt.tmp").c_str()), 0);

    // A file never there before is made; the one-call form does the same.
    EXPECT_EQ(OsFileWriteAtomic(P("fresh.bin").c_str(), "abc", 3), 1);
    EXPECT_EQ(Contents(P("fresh.bin")), "abc");
    EXPECT_EQ(OsFileWriteAtomic(P("empty.bin").c_str(), nullptr, 0), 1);
    EXPECT_EQ(OsFileSize(P("empty.bin").c_str()), 0);

    // A cache's writer leaves the flush out and replaces the file the same way.
    f = OsFileBeginAtomic(P("fresh.bin").c_str(), OS_ATOMIC_NO_FLUSH);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OsFileWrite(f, "cached", 6), 6);
    EXPECT_EQ(Contents(P("fresh.bin")), "abc");
    EXPECT_EQ(OsFileCommit(f), 1);
    EXPECT_EQ(Contents(P("fresh.bin")), "cached");
    EXPECT_FALSE(std::filesystem::exists(P("fresh.bin.tmp")));
}

// Every way of failing keeps the old file and leaves no temporary behind.
TEST_F(OsFileTest, AtomicWriterFailuresKeepTheOldFile) {
    Write(P("keep.txt"), "old");

    // Given up: closed without a commit.
    OsFile* f = OsFileBeginAtomic(P("keep.txt").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(OsFileWrite(f, "half", 4), 4);
    OsFileClose(f);
    EXPECT_EQ(Contents(P("keep.txt")), "old");
    EXPECT_FALSE(std::filesystem::exists(P("keep.txt.tmp")));

    // The rename fails: a folder took the target's place meanwhile.
    f = OsFileBeginAtomic(P("gone.txt").c_str());
    ASSERT_NE(f, nullptr);
    std::filesystem::create_directories(P("gone.txt/inside"));
    EXPECT_EQ(OsFileCommit(f), 0);
    EXPECT_FALSE(std::filesystem::exists(P("gone.txt.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(P("gone.txt")));

    // No temporary can be made; a folder as the target is refused up front.
    std::filesystem::create_directory(P("keep.txt.tmp"));
    EXPECT_EQ(OsFileBeginAtomic(P("keep.txt").c_str()), nullptr);
    EXPECT_EQ(OsFileWriteAtomic(P("keep.txt").c_str(), "x", 1), 0);
    std::filesystem::remove(P("keep.txt.tmp"));
    EXPECT_EQ(OsFileBeginAtomic(P("gone.txt").c_str()), nullptr);
    EXPECT_EQ(OsFileBeginAtomic(P("no/such/folder/x").c_str()), nullptr);
    EXPECT_EQ(Contents(P("keep.txt")), "old");

    // A plain file is not committed.
    OsFile* plain = OsFileOpen(P("plain.txt").c_str(), OS_FILE_CREATE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(OsFileIsAtomic(plain), 0);
    EXPECT_EQ(OsFileCommit(plain), 0);
    EXPECT_EQ(OsFileCommit(nullptr), 0);
}

// The commit syncs the file before the rename and the folder after it; a
// failed sync fails the commit. Before the rename the old file stays and the
// temporary goes; after it the new file stands, but the commit says it may
// not last. A cache's writer syncs neither.
TEST_F(OsFileTest, AtomicWriterSyncsFileAndFolderAndAFailedSyncFails) {
    struct Case {
        const char* what;
        int skip;  // syncs that pass first
        uint32_t flags;
        int committed;
        const char* after;
    } cases[] = {
        {"every sync passes", 99, 0, 1, "new"},
        {"the file's sync fails", 0, 0, 0, "old"},
        {"the folder's sync fails", 1, 0, 0, "new"},
        {"a cache syncs nothing", 0, OS_ATOMIC_NO_FLUSH, 1, "new"},
    };
    for (const Case& c : cases) {
        Write(P("slot.bin"), "old");
        OsFileInjectSyncFaults(c.skip, 1);
        OsFile* f = OsFileBeginAtomic(P("slot.bin").c_str(), c.flags);
        ASSERT_NE(f, nullptr) << c.what;
        EXPECT_EQ(OsFileWrite(f, "new", 3), 3) << c.what;
        EXPECT_EQ(OsFileCommit(f), c.committed) << c.what;
        EXPECT_EQ(Contents(P("slot.bin")), c.after) << c.what;
        EXPECT_FALSE(std::filesystem::exists(P("slot.bin.tmp"))) << c.what;
        OsFileInjectSyncFaults(0, 0);
    }
    // The one-call form and a plain flush say the same.
    OsFileInjectSyncFaults(1, 1);
    EXPECT_EQ(OsFileWriteAtomic(P("slot.bin").c_str(), "abc", 3), 0);
    OsFileInjectSyncFaults(0, 1);
    OsFile* plain = OsFileOpen(P("plain.bin").c_str(), OS_FILE_CREATE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(OsFileFlush(plain), 0);
    EXPECT_EQ(OsFileFlush(plain), 1);
    OsFileClose(plain);
    OsFileInjectSyncFaults(0, 0);
}

// A write the host cuts short (here the file-size limit) fails the commit.
TEST_F(OsFileTest, AtomicWriterShortWriteFailsTheCommit) {
    Write(P("big.txt"), "old");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    OsFile* f = OsFileBeginAtomic(P("big.txt").c_str());
    ASSERT_NE(f, nullptr);
    std::string block(8192, 'x');
    int64_t put = OsFileWrite(f, block.data(), (int64_t)block.size());
    int committed = OsFileCommit(f);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(put, (int64_t)block.size());
    EXPECT_EQ(committed, 0);
    EXPECT_EQ(Contents(P("big.txt")), "old");
    EXPECT_FALSE(std::filesystem::exists(P("big.txt.tmp")));
}

TEST(OsPath, ShownWithTheHostSeparator) {
    char out[32];
    EXPECT_STREQ(OsPathShow("/home/me\\Quillane\\pcconfig.txt", out, sizeof out), "/home/me/Quillane/pcconfig.txt");
    EXPECT_STREQ(OsPathShow(nullptr, out, sizeof out), "");
    char small[8];
    EXPECT_STREQ(OsPathShow("a\\bcdefghijk", small, sizeof small), "a/bcdef");  // cut, never overrun
}

}  // namespace
