/*
 * Exercises the editors' one buffered file stream against real files in a temporary folder, plus a
 * bundle built in memory. A test sets the device mode, opens, reads or writes, and closes; since
 * the close drops both the mode and the bundle, that sequence is repeated before the next open.
 * The fixture makes a folder for the running test and points the engine's data path at it. Its
 * helpers write and find host files directly, so results are checked without going through the
 * stream under test.
 */
#include "gameapi/edtools/eduifile.h"

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxpak.h"
#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxpakfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EduiFileTest : public ::testing::Test {
protected:
    // Process id and test name keep the folders of parallel runs apart. The sink swallows reports
    // raised while opens are refused on purpose, and with no current pak the plain opens look in
    // the data folder.
    void SetUp() override {
        VxReportSetSink([](VxReportKind, const char*) {});
        dir_ = fs::temp_directory_path() /
               ("eduifile_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        VxFileInit();
        VxPakSetCurrent(nullptr);
        VxFileSetDataPath((dir_.string() + "/").c_str());
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early, perhaps with a file still open. The stream is
        // shared by the whole program, so it is closed here, before the folder goes and before the
        // next test opens it.
        eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
        eduiFileClose();   // also leaves the device mode at none
        VxReportSetSink(nullptr);
        VxFileSetDataPath("");
        fs::remove_all(dir_);
    }
    // Writes a host file in the data folder.
    void Put(const char* name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        OsPathCacheFlush();
    }
    // The host file behind a data name (the engine writes upper-case names).
    fs::path Host(const char* name) {
        OsPathCacheFlush();
        char out[OS_PATH_MAX];
        // The answer must be 1 for a name with no file too, since tests also call this to show
        // that a file is absent.
        EXPECT_EQ(OsPathResolve((dir_ / name).c_str(), out, sizeof out), 1);
        return out;
    }
    fs::path dir_;
};

TEST_F(EduiFileTest, WritesThroughTheBufferAndReadsBack) {
    const char* name = "route.dat";
    // 5000 bytes are 904 more than the 4096-byte buffer holds, so this one write cannot simply
    // wait in it until the close.
    std::vector<u8> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = (u8)(i * 7);
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_WRITE), 1);
    eduiFileWrite(bytes.data(), 5000);
    EXPECT_FALSE(fs::exists(Host(name)));   // written under a temporary name until the close
    EXPECT_EQ(eduiFileClose(), 1);
    EXPECT_EQ(fs::file_size(Host(name)), 5000u);
    EXPECT_EQ(ReadAll(Host(name)), std::string(bytes.begin(), bytes.end()));
    EXPECT_FALSE(fs::exists(Host("route.dat.tmp")));

    const f32 v[3] = {1.5f, -2.0f, 1e6f};
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_WRITE), 1);
    // A record is 1 + 2 + 4 + 4 + 12 = 23 bytes. 178 records end at offset 4094, so the u16 of
    // record 178 lies on offsets 4095 and 4096, across a 4096-byte boundary.
    for (int i = 0; i < 300; ++i) {   // 300 x 23 bytes: crosses the buffer twice
        eduiFileWriteU8((u8)i);
        eduiFileWriteU16((u16)(i * 300));
        eduiFileWriteI32(-i * 100000);
        eduiFileWriteF32((f32)i * 0.25f);
        eduiFileWriteVec3(v);
    }
    EXPECT_EQ(eduiFileClose(), 1);
    EXPECT_EQ(fs::file_size(Host(name)), 300u * 23u);

    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(eduiFileReadU8(), (u8)i);
        ASSERT_EQ(eduiFileReadU16(), (u16)(i * 300));
        ASSERT_EQ(eduiFileReadI32(), -i * 100000);
        ASSERT_EQ(eduiFileReadF32(), (f32)i * 0.25f);
        f32 r[3];
        eduiFileReadVec3(r);
        ASSERT_EQ(memcmp(r, v, sizeof v), 0);
    }
    EXPECT_EQ(eduiFileReadI32(), 0);   // past the end reads zeros
    EXPECT_EQ(eduiFileClose(), 1);
}

TEST_F(EduiFileTest, LittleEndianValues) {
    const char* name = "le.bin";
    // The length 10 is passed because the bytes include zeros, which would end a C string early.
    // They split as 2 + 4 + 4, lowest byte first: 34 12 gives 0x1234.
    Put(name, std::string("\x34\x12\x78\x56\x34\x12\x00\x00\x80\x3f", 10));
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    EXPECT_EQ(eduiFileReadU16(), 0x1234);
    EXPECT_EQ(eduiFileReadI32(), 0x12345678);
    EXPECT_EQ(eduiFileReadF32(), 1.0f);
    EXPECT_EQ(eduiFileClose(), 1);
}

TEST_F(EduiFileTest, OpenNeedsTheDeviceModeEveryTime) {
    const char* name = "mode.bin";
    Put(name, "abc");
    EXPECT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 0);
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    EXPECT_EQ(eduiFileOpen(name, 2), 0);   // neither read nor write
    // Works without setting the mode again: the open refused for its mode argument left the device
    // mode in place.
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    EXPECT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 0);   // already open
    EXPECT_EQ(eduiFileClose(), 1);
    EXPECT_EQ(eduiFileClose(), 0);   // nothing open
    EXPECT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 0);   // the close reset the mode
    eduiFileSetMode(2);
    EXPECT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 0);
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    EXPECT_EQ(eduiFileOpen("missing.bin", EDUI_FILE_READ), 0);
}

TEST_F(EduiFileTest, ReadsPreferTheBundleGivenForTheOpen) {
    const char* name = "lights\\level1.rtl";
    fs::create_directories(Host("lights"));
    Put("lights/level1.rtl", "DISC");
    testsupport::BundleOptions plain;
    plain.magic = VX_PAKFILE_MAGIC_PLAIN;
    // The wanted entry comes second and in upper case, so the lookup must pass the first entry and
    // ignore case. The pak pointer refers to this object's bytes, which must live until the close.
    testsupport::Bytes bundle = testsupport::BuildBundle(
        {{"other.rtl", {'X'}, 4, 0}, {"LIGHTS\\LEVEL1.RTL", {'P', 'A', 'C', 'K'}, 4, 0}}, plain);
    VxPakFile* pak = bundle.data();
    char got[5] = {0};

    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    eduiFileSetPakFile(pak);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    eduiFileRead(got, 4);
    EXPECT_STREQ(got, "PACK");
    EXPECT_EQ(eduiFileClose(), 1);

    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);   // the close forgot the bundle
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    eduiFileRead(got, 4);
    EXPECT_STREQ(got, "DISC");
    EXPECT_EQ(eduiFileClose(), 1);
}

TEST_F(EduiFileTest, CopyKeepsABackup) {
    const char* name = "level.dat";
    const char* bak = "level.dat.bak";
    // 10000 bytes take two full 4096-byte buffers and 1808 more. As 4096 is no multiple of 26, a
    // block copied to the wrong place would show in the comparison.
    std::string content(10000, 'q');
    for (size_t i = 0; i < content.size(); ++i) content[i] = (char)('a' + i % 26);
    Put(name, content);
    Put(bak, "old backup");
    EXPECT_EQ(eduiFileCopy(name, bak), 1);
    EXPECT_EQ(ReadAll(Host(bak)), content);
    EXPECT_EQ(eduiFileCopy("missing", bak), 0);
    Put("empty", "");
    // An empty source is refused like a missing one, and the check below shows that the earlier
    // backup survives both.
    EXPECT_EQ(eduiFileCopy("empty", bak), 0);
    EXPECT_EQ(ReadAll(Host(bak)), content);

    // Not while the stream has a file open: the copy would use its buffer.
    eduiFileSetMode(EDUI_FILE_DEVICE_NATIVE);
    ASSERT_EQ(eduiFileOpen(name, EDUI_FILE_READ), 1);
    EXPECT_EQ(eduiFileCopy(name, bak), 0);
    EXPECT_EQ(eduiFileReadU8(), 'a');
    EXPECT_EQ(eduiFileClose(), 1);
}

}  // namespace
