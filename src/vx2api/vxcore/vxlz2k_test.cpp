#include "vx2api/vxcore/vxlz2k.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The fast path against the careful step that every symbol takes in
// Lz2kDecodeCareful: the same result, and the same bytes when it succeeds,
// into buffers of the exact size.
void ExpectSameDecode(const Bytes& payload, u32 unpacked, const std::string& what) {
    Bytes fast(unpacked, 0xAA), careful(unpacked, 0x55);
    const int a = Lz2kDecode(payload.data(), fast.data(), (u32)payload.size(), unpacked);
    const int b = Lz2kDecodeCareful(payload.data(), careful.data(), (u32)payload.size(), unpacked);
    EXPECT_EQ(a, b) << what;
    if (a >= 0 && a == b) {
        EXPECT_TRUE(fast == careful) << what;
    }
}

// The payload, and the payload cut in its last bytes and further in, where
// the input reads zero bits.
void ExpectSameDecodeCut(const Bytes& payload, u32 unpacked, const std::string& what) {
    ExpectSameDecode(payload, unpacked, what);
    for (size_t cut = 1; cut <= 24 && cut < payload.size(); ++cut)
        ExpectSameDecode(Bytes(payload.begin(), payload.end() - cut), unpacked, what + " cut " + std::to_string(cut));
    for (size_t keep : {payload.size() / 2, payload.size() / 8})
        ExpectSameDecode(Bytes(payload.begin(), payload.begin() + keep), unpacked, what + " kept " + std::to_string(keep));
}

// What tokens decode to, at most size bytes: copies from before the first
// byte give zeros.
Bytes Expand(const std::vector<testsupport::Lz2kToken>& tokens, size_t size) {
    Bytes out;
    for (const testsupport::Lz2kToken& t : tokens) {
        if (t.c < 256) out.push_back((u8)t.c);
        for (int i = 0; t.c >= 256 && i < t.c - 253; ++i)
            out.push_back(out.size() > t.dist ? out[out.size() - t.dist - 1] : 0);
    }
    out.resize(std::min(out.size(), size));
    return out;
}

// Tokens decode to what they say, both ways; then as ExpectSameDecodeCut.
void ExpectTokensDecode(const std::vector<testsupport::Lz2kToken>& tokens, size_t perBlock, const std::string& what) {
    const Bytes payload = testsupport::Lz2kEncodeTokens(tokens, perBlock);
    const Bytes expect = Expand(tokens, LZ2K_BLOCK_MAX);
    Bytes out(expect.size());
    EXPECT_EQ(Lz2kDecode(payload.data(), out.data(), (u32)payload.size(), (u32)out.size()), (int)out.size()) << what;
    EXPECT_TRUE(out == expect) << what;
    EXPECT_EQ(Lz2kDecodeCareful(payload.data(), out.data(), (u32)payload.size(), (u32)out.size()), (int)out.size()) << what;
    EXPECT_TRUE(out == expect) << what;
    ExpectSameDecodeCut(payload, (u32)expect.size(), what);
}

TEST_F(Lz2kTest, FastPathAgreesWithTheCarefulStep) {
    std::mt19937 rng(23);
    const Bytes text = Vector("text.bin");
    // Data the greedy encoder makes: text, noise, every short period (the
    // copies that overlap themselves), and sizes about the fast path's
    // margin at the end of a block.
    std::vector<std::pair<std::string, Bytes>> data = {{"text", text}};
    Bytes noise(20000);
    for (u8& b : noise) b = (u8)rng();
    data.push_back({"noise", noise});
    for (u32 period = 1; period <= 20; ++period) {
        Bytes d(3000 + period);
        for (size_t i = 0; i < d.size(); ++i) d[i] = (u8)((i % period) * 37 + 1);
        data.push_back({"period " + std::to_string(period), d});
    }
    Bytes full;
    while (full.size() < LZ2K_BLOCK_MAX) full.insert(full.end(), text.begin(), text.end());
    for (u32 size : {3u, 40u, 255u, 270u, 271u, 272u, 273u, 300u, 529u, 8192u, LZ2K_BLOCK_MAX})
        data.push_back({"size " + std::to_string(size), Bytes(full.begin(), full.begin() + size)});
    for (const auto& [name, bytes] : data) {
        const Bytes payload = testsupport::Lz2kEncodePayload(bytes);
        Bytes out(bytes.size());
        ASSERT_EQ(Lz2kDecode(payload.data(), out.data(), (u32)payload.size(), (u32)out.size()), (int)out.size()) << name;
        EXPECT_TRUE(out == bytes) << name;
        if (payload.size() < bytes.size()) ExpectSameDecodeCut(payload, (u32)bytes.size(), name);
    }

    // Streams the greedy encoder does not make: copies from before the
    // block's first byte (they read zeros), copies of every length at every
    // distance, short Huffman blocks, a block claiming fewer or more bytes
    // than its codes make.
    using testsupport::Lz2kToken;
    std::vector<Lz2kToken> mixed;
    for (int i = 0; i < 1200; ++i) {
        const u32 len = rng() % 8 ? 3 + rng() % 32 : 3 + rng() % 254;
        if (rng() % 3 == 0) mixed.push_back({(u16)(rng() % 256), 0});
        else mixed.push_back({(u16)(len + 253), (u16)(rng() % 8192)});
    }
    const u32 mixedSize = (u32)Expand(mixed, LZ2K_BLOCK_MAX).size();
    for (size_t perBlock : {0xFFFFu, 1000u, 7u, 1u}) {
        ExpectTokensDecode(mixed, perBlock, "mixed, blocks of " + std::to_string(perBlock));
        ExpectSameDecode(testsupport::Lz2kEncodeTokens(mixed, perBlock), mixedSize / 3, "a third");
    }
    std::vector<Lz2kToken> early = {{'x', 0}, {256 + 200, 8191}, {'y', 0}, {509, 300}, {509, 0}, {300, 5}};
    ExpectTokensDecode(early, 0xFFFF, "copies before the first byte");
    ExpectSameDecode(testsupport::Lz2kEncodeTokens(early), 2000, "and zero bits after the codes");
    // Long copies (at each kind of distance) that end just short of the
    // block's end, where a wide copy would run past it.
    for (u32 r = 0; r <= 16; ++r) {
        std::vector<Lz2kToken> run = {{'r', 0}, {508, 0}, {508, 20}, {508, 7}, {508, 1}};
        for (u32 i = 0; i < r; ++i) run.push_back({(u8)('a' + i), 0});
        ExpectTokensDecode(run, 0xFFFF, "long copies, then " + std::to_string(r));
    }

    // Fibonacci frequencies make the longest codes there are, so decoding
    // walks the trees below both tables: literal-or-length codes up to 16
    // bits (the table has 10), position codes up to 13 (the table has 8).
    std::vector<Lz2kToken> skewed;
    std::vector<u16> positions;
    for (int k = 0, f = 1, g = 1; k < 17; ++k, f += g, std::swap(f, g)) {
        for (int i = 0; i < f; ++i) skewed.push_back({(u16)(k % 2 ? 256 + k : 'A' + k), 0});
        for (int i = 0; i < f && k < 13; ++i) positions.push_back((u16)(k ? (1u << (k - 1)) + i % (1u << (k - 1)) : 0));
    }
    std::shuffle(skewed.begin(), skewed.end(), rng);
    size_t next = 0;
    for (Lz2kToken& t : skewed)
        if (t.c >= 256) t.dist = next < positions.size() ? positions[next++] : (u16)(4096 + next++ % 4096);
    ExpectTokensDecode(skewed, 0xFFFF, "skewed");

    // Flipped bits: corrupt tables, copies from anywhere, early ends.
    const Bytes base = testsupport::Lz2kEncodeTokens(mixed);
    for (int i = 0; i < 300; ++i) {
        Bytes bad = base;
        for (int k = 0; k < 2; ++k) bad[rng() % bad.size()] ^= (u8)(1u << (rng() % 8));
        ExpectSameDecode(bad, mixedSize, "flipped " + std::to_string(i));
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
