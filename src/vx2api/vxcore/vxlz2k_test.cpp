#include "vx2api/vxcore/vxlz2k.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testsupport/lz2kencoder.h"
#include "testsupport/pakwriter.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

using testsupport::Bytes;

Bytes Vector(const std::string& name) { return testsupport::ReadFileBytes(std::string(BM_TESTDATA_DIR) + "/lz2k/" + name); }

int g_warnings;

class Lz2kTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_warnings = 0;
        VxReportSetSink([](VxReportKind, const char*) { ++g_warnings; });
    }
    void TearDown() override { VxReportSetSink(nullptr); }
};

TEST_F(Lz2kTest, SharedVectorsDecodeExactly) {
    for (const char* name : {"text", "zeros", "small"}) {
        Bytes block = Vector(std::string(name) + ".lz2k");
        Bytes expect = Vector(std::string(name) + ".bin");
        ASSERT_GE(block.size(), LZ2K_HEADER_SIZE) << name;
        u32 unpacked = Lz2kUnpackedSize(block.data());
        u32 total = Lz2kPackedSize(block.data());
        ASSERT_EQ(unpacked, expect.size()) << name;
        ASSERT_EQ(total, block.size()) << name;
        Bytes out(unpacked, 0xCC);
        EXPECT_EQ(Lz2kDecode(block.data() + 12, out.data(), total - 12, unpacked), (int)unpacked) << name;
        EXPECT_EQ(out, expect) << name;
    }
    EXPECT_EQ(g_warnings, 0);
}

TEST_F(Lz2kTest, StoredEmptyAndOversizeBlocks) {
    Bytes data = {1, 2, 3, 4, 5};
    Bytes block = testsupport::Lz2kStoredBlock(data);
    EXPECT_EQ(Lz2kPackedSize(block.data()), 17u);
    Bytes out(5, 0);
    EXPECT_EQ(Lz2kDecode(block.data() + 12, out.data(), 5, 5), 5);
    EXPECT_EQ(out, data);
    EXPECT_EQ(Lz2kDecode(block.data() + 12, out.data(), 0, 0), 0);

    Bytes notMarked = block;
    notMarked[0] = 'X';
    EXPECT_EQ(Lz2kUnpackedSize(notMarked.data()), 0u);
    EXPECT_EQ(Lz2kPackedSize(notMarked.data()), 0u);

    Bytes big(LZ2K_BLOCK_MAX + 1, 0);
    EXPECT_EQ(Lz2kDecode(big.data(), big.data(), 100, LZ2K_BLOCK_MAX + 1), -1);
    EXPECT_EQ(Lz2kDecode(big.data(), big.data(), LZ2K_BLOCK_MAX + 1, 100), -1);
    EXPECT_EQ(g_warnings, 2);
}

TEST_F(Lz2kTest, ShortPayloadsReadZeroBitsAndBadTablesFailWithAWarning) {
    Bytes block = Vector("text.lz2k");
    Bytes expect = Vector("text.bin");
    Bytes out(expect.size());
    // Cut short: decoding goes on over zero bits or stops at a bad table, but
    // stays inside the buffer.
    for (u32 cut : {0u, 1u, 2u, 10u, 100u, 1000u}) {
        int n = Lz2kDecode(block.data() + 12, out.data(), cut, (u32)out.size());
        EXPECT_TRUE(n == -1 || n == (int)out.size()) << cut;
    }
    // An all-ones header claims code lengths that overfill the code space.
    Bytes ones(64, 0xFF);
    g_warnings = 0;
    EXPECT_EQ(Lz2kDecode(ones.data(), out.data(), (u32)ones.size(), 1000), -1);
    EXPECT_EQ(g_warnings, 1);
    // Flipped bits anywhere never leave the buffer.
    std::mt19937 rng(7);
    for (int i = 0; i < 300; ++i) {
        Bytes bad(block.begin() + 12, block.end());
        for (int k = 0; k < 3; ++k) bad[rng() % bad.size()] ^= (u8)(1u << (rng() % 8));
        int n = Lz2kDecode(bad.data(), out.data(), (u32)bad.size(), (u32)out.size());
        EXPECT_TRUE(n == -1 || n == (int)out.size());
    }
}

TEST_F(Lz2kTest, TestEncoderOutputDecodesBack) {
    std::mt19937 rng(11);
    Bytes text = Vector("text.bin");
    Bytes noise(20000);
    for (u8& b : noise) b = (u8)rng();
    Bytes runs;
    for (int i = 0; i < 30000; ++i) runs.push_back((u8)((i / 700) % 3));
    Bytes one(5000, 'q');
    for (const Bytes& data : {text, noise, runs, one, Bytes(text.begin(), text.begin() + 3)}) {
        Bytes payload = testsupport::Lz2kEncodePayload(data);
        Bytes out(data.size());
        ASSERT_EQ(Lz2kDecode(payload.data(), out.data(), (u32)payload.size(), (u32)out.size()), (int)out.size());
        EXPECT_EQ(out, data);
    }
    EXPECT_LT(testsupport::Lz2kEncodePayload(text).size(), text.size() / 3);
    EXPECT_EQ(g_warnings, 0);
}

}  // namespace
