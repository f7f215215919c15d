#include "platform/os/osfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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

}  // namespace
