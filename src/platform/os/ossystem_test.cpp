/*
 * Checks the desktop services against real files, environment variables and the processor. The
 * fixture gives its tests a scratch folder, and they point HOME and the XDG variables into it, so
 * that locks, folders and stored values resolve there. Those variables belong to the whole
 * process, so the folder tests put HOME back at their end. Within a test the steps build on each
 * other, since each one changes the setting or file that the next call reads.
 */
#include "platform/os/ossystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep parallel runs and neighbouring tests out of each
        // other's folder.
        dir_ = fs::temp_directory_path() /
               ("ossystem_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was killed may have left files under a reused process id.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SystemTest, InstanceLockIsHeldUntilReleased) {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    int existed = -1;
    OsInstanceLock* first = OsInstanceLockCreate("Name-{1} ", &existed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(existed, 0);
    // The space in the name becomes an underscore in the file name, while the dash and braces
    // stay.
    EXPECT_TRUE(fs::exists(dir_ / "Name-{1}_.lock"));
    // flock belongs to the open file, not to the process, so one test can play both copies.
    OsInstanceLock* second = OsInstanceLockCreate("Name-{1} ", &existed);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(existed, 1);
    // No window stored yet: nobody to tell, and no signal is sent.
    EXPECT_EQ(OsInstanceSlotActivateOwner(second), 0);
    OsInstanceLockRelease(second);
    OsInstanceLockRelease(first);
    OsInstanceLock* again = OsInstanceLockCreate("Name-{1} ", &existed);
    EXPECT_EQ(existed, 0);
    OsInstanceLockRelease(again);
}

TEST_F(SystemTest, DocumentsFolderFollowsXdgThenHome) {
    std::string saveHome = getenv("HOME") ? getenv("HOME") : "";
    char out[512];
    setenv("XDG_DOCUMENTS_DIR", "/docs/here", 1);
    ASSERT_EQ(OsGetDocumentsFolder(out, sizeof out), 1);
    EXPECT_STREQ(out, "/docs/here");
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("HOME", dir_.c_str(), 1);
    // Moved as well, so that the user-dirs file of whoever runs the test is not read.
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    ASSERT_EQ(OsGetDocumentsFolder(out, sizeof out), 1);
    EXPECT_EQ(std::string(out), (dir_ / "Documents").string());
    fs::create_directories(dir_ / "config");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next call. $HOME inside the value must be expanded to the scratch folder.
    std::ofstream(dir_ / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    ASSERT_EQ(OsGetDocumentsFolder(out, sizeof out), 1);
    EXPECT_EQ(std::string(out), (dir_ / "Dokumente").string());
    EXPECT_EQ(OsGetDocumentsFolder(out, 4), 0);  // does not fit
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", saveHome.c_str(), 1);
}

TEST_F(SystemTest, CacheFolderFollowsXdgThenHome) {
    const char* saved = getenv("XDG_CACHE_HOME");
    // Copied, because the pointer from getenv may not survive the setenv below.
    const std::string saveCache = saved ? saved : "";
    std::string saveHome = getenv("HOME") ? getenv("HOME") : "";
    char out[512];
    setenv("XDG_CACHE_HOME", "/cache/here", 1);
    ASSERT_EQ(OsGetCacheFolder(out, sizeof out), 1);
    EXPECT_STREQ(out, "/cache/here");
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_CACHE_HOME", "relative/cache", 1);  // not absolute: the home's is used
    ASSERT_EQ(OsGetCacheFolder(out, sizeof out), 1);
    EXPECT_EQ(std::string(out), (dir_ / ".cache").string());
    unsetenv("XDG_CACHE_HOME");
    ASSERT_EQ(OsGetCacheFolder(out, sizeof out), 1);
    EXPECT_EQ(std::string(out), (dir_ / ".cache").string());
    EXPECT_EQ(OsGetCacheFolder(out, 4), 0);  // does not fit
    if (saved) setenv("XDG_CACHE_HOME", saveCache.c_str(), 1);
    setenv("HOME", saveHome.c_str(), 1);
}

TEST_F(SystemTest, ValueStoreRoundTripAndBadInput) {
    std::string file = (dir_ / "values.txt").string();
    uint32_t v = 7;
    EXPECT_EQ(OsValueStoreGet(file.c_str(), "LanguageVal", &v), 0);
    EXPECT_EQ(v, 7u);
    ASSERT_EQ(OsValueStoreSet(file.c_str(), "LanguageVal", 1036), 1);
    ASSERT_EQ(OsValueStoreSet(file.c_str(), "Other", 5), 1);
    // Names match in any letter case: this replaces 1036, and the read under the first spelling
    // gives 2057.
    ASSERT_EQ(OsValueStoreSet(file.c_str(), "languageval", 2057), 1);
    EXPECT_EQ(OsValueStoreGet(file.c_str(), "LanguageVal", &v), 1);
    EXPECT_EQ(v, 2057u);
    EXPECT_EQ(OsValueStoreSet(file.c_str(), "two words", 1), 0);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    // The read must get past a line without a value and one whose value is no number to reach
    // 1041.
    std::ofstream(file) << "garbage\n LanguageVal 3\nLanguageVal x\nLanguageVal 1041\n";
    EXPECT_EQ(OsValueStoreGet(file.c_str(), "LanguageVal", &v), 1);
    EXPECT_EQ(v, 1041u);
}

TEST(SystemCpuTest, CpuidGivesAVendorText) {
    if (!OsCpuHasCpuid()) GTEST_SKIP() << "no CPUID on this processor";
    uint32_t r[4];
    OsCpuid(0, r);
    // Leaf 0 returns the vendor text in ebx, edx, ecx order, hence the indexes 1, 3, 2. The
    // thirteenth byte is the terminator.
    char vendor[13];
    std::memcpy(vendor, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    vendor[12] = 0;
    EXPECT_EQ(std::strlen(vendor), 12u);
    EXPECT_GE(r[0], 1u);
}

}  // namespace
