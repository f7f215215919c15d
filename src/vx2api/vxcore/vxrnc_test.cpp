#include "vx2api/vxcore/vxrnc.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/os/osfile.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxpak.h"

namespace {

using testsupport::Bytes;

// Builds a method-2 stream the way the unpacker consumes it: a control byte
// is taken from the stream whenever the previous one is used up, between the
// raw bytes.
struct RncWriter {
    Bytes out;
    size_t control = 0;
    int used = 8;
    void Bit(int b) {
        if (used == 8) {
            control = out.size();
            out.push_back(0);
            used = 0;
        }
        if (b) out[control] |= (u8)(0x80 >> used);
        ++used;
    }
    void Bits(const char* s) {
        for (; *s; ++s) Bit(*s == '1');
    }
    void Raw(u8 v) { out.push_back(v); }
    Bytes File(u32 unpacked) const {
        Bytes f = {'R', 'N', 'C', 2};
        for (u32 v : {unpacked, (u32)out.size()})
            for (int i = 3; i >= 0; --i) f.push_back((u8)(v >> (8 * i)));
        f.resize(18, 0);
        f.insert(f.end(), out.begin(), out.end());
        return f;
    }
};

// "ABC", a 3-byte copy of it, a run of 12 raw bytes, a 2-byte copy, a long
// copy of 10 bytes, the end.
Bytes SampleStream(std::string* plain) {
    RncWriter w;
    w.Bits("00");  // flag bits
    for (char c : std::string("ABC")) {
        w.Bit(0);
        w.Raw((u8)c);
    }
    w.Bits("1110");  // length 3
    w.Bit(0);        // offset below 256
    w.Raw(2);        // distance 3
    w.Bits("10111");
    w.Bits("0000");  // (0 + 3) * 4 raw bytes
    for (int i = 0; i < 12; ++i) w.Raw((u8)('a' + i));
    w.Bits("110");  // length 2, one offset byte
    w.Raw(0);
    w.Bits("1111");
    w.Raw(2);       // length 2 + 8
    w.Bit(0);
    w.Raw(0);       // distance 1
    w.Bits("1111");
    w.Raw(0);       // no length: end of the data
    w.Bit(0);
    *plain = "ABCABCabcdefghijklll" + std::string(10, 'l');
    return w.File((u32)plain->size());
}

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
    EXPECT_EQ(RncUnpack(file.data(), 10, out.data(), (u32)out.size()), -1);
    // A copy reaching before the first byte.
    RncWriter w;
    w.Bits("00");
    w.Bit(0);
    w.Raw('x');
    w.Bits("1110");
    w.Bit(0);
    w.Raw(40);
    Bytes before = w.File(4);
    EXPECT_EQ(RncUnpack(before.data(), (u32)before.size(), out.data(), (u32)out.size()), -1);
    // Every cut of the stream and every flipped byte stays inside the buffer.
    for (size_t cut = 18; cut < file.size(); ++cut) {
        Bytes b(file.begin(), file.begin() + cut);
        b[11] = (u8)(cut - 18);
        int n = RncUnpack(b.data(), (u32)b.size(), out.data(), (u32)out.size());
        // Only a cut inside the end marker may still give the whole output.
        EXPECT_TRUE(n == -1 || (cut >= file.size() - 2 && std::string(out.begin(), out.end()) == plain)) << cut;
    }
    for (size_t i = 18; i < file.size(); ++i) {
        Bytes b = file;
        b[i] ^= 0xFF;
        int n = RncUnpack(b.data(), (u32)b.size(), out.data(), (u32)out.size());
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
    VxFileSeek(h, 0, VX_SEEK_SET);
    EXPECT_EQ(VxFileLoadRnc(h, buf.data(), (int)buf.size() - 1), 0);  // no room for the leeway
    VxFileClose(h);

    h = VxFileOpen("plain.bin", VX_FILE_MODE_READ);
    ASSERT_GT(h, 0);
    std::fill(buf.begin(), buf.end(), 0);
    EXPECT_EQ(VxFileLoadRnc(h, buf.data(), (int)plain.size()), (int)plain.size());
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + plain.size()), plain);
    VxFileClose(h);
    VxFileSetDataPath("");
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
