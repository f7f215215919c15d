/*
 * Unpacks a sample packed stream and compares it with the known text, then hands the unpacker
 * short buffers, cut streams and flipped bytes that must fail or keep to the announced size. The
 * second test stores the same text on disk packed and plain, and both must load to the same bytes.
 * The fixture swallows the warnings these refusals raise.
 */
#include "vx2api/vxcore/vxrnc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "testsupport/rncwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

using testsupport::Bytes;
using testsupport::RncWriter;
using testsupport::SampleStream;

class RncTest : public ::testing::Test {
protected:
    void SetUp() override { VxReportSetSink([](VxReportKind, const char*) {}); }
    void TearDown() override { VxReportSetSink(nullptr); }
};

TEST_F(RncTest, UnpacksLiteralsRunsAndCopiesAndRefusesWhatDoesNotFit) {
    std::string plain;
    Bytes file = SampleStream(&plain);
    ASSERT_EQ(RncIsPacked(file.data(), (u32)file.size()), 1);
    EXPECT_EQ(RncUnpackedSize(file.data(), (u32)file.size()), plain.size());
    std::vector<u8> out(plain.size(), 0);
    ASSERT_EQ(RncUnpack(file.data(), (u32)file.size(), out.data(), (u32)out.size()), (int)plain.size());
    EXPECT_EQ(std::string(out.begin(), out.end()), plain);

    EXPECT_EQ(RncUnpack(file.data(), (u32)file.size(), out.data(), (u32)out.size() - 1), -1);
    EXPECT_EQ(RncUnpack(file.data(), (u32)file.size() - 1, out.data(), (u32)out.size()), -1);
    // Ten bytes are enough for the mark but not for the 18-byte header, so this is refused before
    // the sizes are read.
    EXPECT_EQ(RncUnpack(file.data(), 10, out.data(), (u32)out.size()), -1);
    // A copy reaching before the first byte.
    RncWriter w;
    w.Bits("00");
    w.Bit(0);
    w.Raw('x');
    // The first 1 ends the literals, the next two choose a copy of 3 bytes and the 0 keeps that
    // length. The following 0 bit means no high offset bits, so raw byte 40 reaches 41 bytes back
    // with only one byte written.
    w.Bits("1110");
    w.Bit(0);
    w.Raw(40);
    Bytes before = w.File(4);
    EXPECT_EQ(RncUnpack(before.data(), (u32)before.size(), out.data(), (u32)out.size()), -1);
    // Every cut of the stream and every flipped byte stays inside the buffer.
    for (size_t cut = 18; cut < file.size(); ++cut) {
        Bytes b(file.begin(), file.begin() + cut);
        // Byte 11 is the low byte of the big-endian packed size. Without this the header check
        // would refuse each cut before a single bit is decoded. One byte is enough only while the
        // stream is shorter than 256 bytes.
        b[11] = (u8)(cut - 18);
        int n = RncUnpack(b.data(), (u32)b.size(), out.data(), (u32)out.size());
        // Only a cut inside the end marker may still give the whole output.
        EXPECT_TRUE(n == -1 || (cut >= file.size() - 2 && std::string(out.begin(), out.end()) == plain)) << cut;
    }
    for (size_t i = 18; i < file.size(); ++i) {
        Bytes b = file;
        b[i] ^= 0xFF;
        int n = RncUnpack(b.data(), (u32)b.size(), out.data(), (u32)out.size());
        // A flipped literal still unpacks to full length with wrong text, since the checksums are
        // not read; hence only the result code is tested.
        EXPECT_TRUE(n == -1 || n == (int)plain.size());
    }
}

TEST_F(RncTest, LoadRncUnpacksInPlaceAndPassesOtherFilesThrough) {
    char tmpl[] = "/tmp/vxrncXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    VxFileInit();
    VxPakSetCurrent(nullptr);
    VxFileSetDataPath((dir + "/").c_str());
    std::string plain;
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/packed.bin", SampleStream(&plain)));
    ASSERT_TRUE(testsupport::WriteFileBytes(dir + "/plain.bin", Bytes(plain.begin(), plain.end())));
    OsPathCacheFlush();

    std::vector<u8> buf(plain.size() + RNC_LEEWAY);
    VxFileHandle h = VxFileOpen("packed.bin", VX_FILE_MODE_READ);
    ASSERT_GT(h, 0);
    EXPECT_EQ(VxFileLoadRnc(h, buf.data(), (int)buf.size()), (int)plain.size());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + plain.size()), plain);
    // The loader reads the header from the current position, so the handle must be rewound for the
    // packed mark to be seen again.
    VxFileSeek(h, 0, VX_SEEK_SET);
    EXPECT_EQ(VxFileLoadRnc(h, buf.data(), (int)buf.size() - 1), 0);  // no room for the leeway
    VxFileClose(h);

    h = VxFileOpen("plain.bin", VX_FILE_MODE_READ);
    ASSERT_GT(h, 0);
    // Clears the text left by the packed load, which would otherwise satisfy the comparison below.
    std::fill(buf.begin(), buf.end(), 0);
    // A file without the mark needs room for its own size only, not for the leeway.
    EXPECT_EQ(VxFileLoadRnc(h, buf.data(), (int)plain.size()), (int)plain.size());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + plain.size()), plain);
    VxFileClose(h);
    VxFileSetDataPath("");
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
