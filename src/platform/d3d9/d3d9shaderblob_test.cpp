/*
 * Tests the blob writer and reader against each other. One helper builds a valid vertex blob with
 * two constants; the first test reads it back, and the second damages copies of it and expects a
 * refusal each time. The last test covers the writer's own limits and the smallest blob it
 * accepts.
 */
#include "platform/d3d9/d3d9shaderblob.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The smallest SPIR-V header: magic, version, generator, bound, schema.
const uint32_t kSpirv[5] = {0x07230203u, 0x00010000u, 0, 1, 0};

// The result is 32 words: header at byte 0, two records at 32, names at 72 (14 + 15 bytes, padded
// to 32), SPIR-V at 104, end token at 124. The damage cases below depend on this layout.
std::vector<uint32_t> TwoConstants() {
    D3dShaderBlobConstant c[2] = {};
    c[0].name = "worldViewProj";
    c[0].record = {0, D3DXRS_FLOAT4, 4, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1};
    c[1].name = "diffuseSampler";
    c[1].record = {0, D3DXRS_SAMPLER, 2, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 1};
    std::vector<uint32_t> blob;
    EXPECT_TRUE(D3dShaderBlobWrite(true, 0x0300, c, 2, kSpirv, 5, &blob));
    return blob;
}

TEST(D3dShaderBlob, WrittenBlobReadsBack) {
    std::vector<uint32_t> blob = TwoConstants();
    D3dShaderBlobView v{};
    ASSERT_TRUE(D3dShaderBlobRead(blob.data(), (uint32_t)blob.size() * 4, &v));
    EXPECT_TRUE(v.vertex);
    EXPECT_EQ(v.version, 0x0300u);
    EXPECT_EQ(blob.front(), 0xFFFE0300u);
    EXPECT_EQ(blob.back(), D3DSHADER_END_TOKEN);
    ASSERT_EQ(v.constantCount, 2u);
    EXPECT_STREQ(D3dShaderBlobConstantName(&v, 1), "diffuseSampler");
    const D3dShaderConstantRecord* m = D3dShaderBlobFindConstant(&v, "worldViewProj");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->registerIndex, 4);
    EXPECT_EQ(m->registerCount, 4);
    // A prefix of a stored name must not match; the lookup compares whole strings.
    EXPECT_EQ(D3dShaderBlobFindConstant(&v, "worldView"), nullptr);
    ASSERT_EQ(v.spirvWords, 5u);
    EXPECT_EQ(memcmp(v.spirv, kSpirv, sizeof kSpirv), 0);
}

TEST(D3dShaderBlob, DamagedBlobsAreRefused) {
    const std::vector<uint32_t> good = TwoConstants();
    struct Case {
        const char* what;
        // Words 0 to 7 are the header fields in order, and word 8 is the nameOffset of the first
        // record, since the records follow the 32-byte header.
        uint32_t word;    // word index to overwrite (from the start), or ~0 for none
        uint32_t value;
        int cut;          // words taken off the end
    } cases[] = {
        {"truncated", ~0u, 0, 1},
        {"bad kind", 0, 0x12340300u, 0},
        {"bad magic", 1, 0, 0},
        {"too many constants", 2, kD3dShaderBlobMaxConstants + 1, 0},
        {"constants past the end", 3, 0x1000, 0},
        {"unaligned strings", 4, 0x4D, 0},
        {"string area past the end", 5, 0x10000, 0},
        {"spirv inside the header", 6, 8, 0},
        {"spirv too long", 7, 1000, 0},
        {"name past the string area", 8, 0x400, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> b = good;
        if (c.word != ~0u) b[c.word] = c.value;
        D3dShaderBlobView v{};
        // The cut only lowers the size passed in. With one word less, the last word seen is the
        // final SPIR-V word, 0, and not the end token.
        EXPECT_FALSE(D3dShaderBlobRead(b.data(), (uint32_t)(b.size() - c.cut) * 4, &v)) << c.what;
    }
    // An unterminated name: fill the string area with letters.
    std::vector<uint32_t> b = good;
    D3dShaderBlobHeader h;
    memcpy(&h, b.data(), sizeof h);
    // The padding is overwritten too, so no zero byte is left in the area and the search for the
    // first name's terminator fails.
    memset((char*)b.data() + h.stringOffset, 'a', h.stringSize);
    D3dShaderBlobView v{};
    EXPECT_FALSE(D3dShaderBlobRead(b.data(), (uint32_t)b.size() * 4, &v));
}

TEST(D3dShaderBlob, WriterRefusesWhatTheReaderWould) {
    std::vector<uint32_t> out;
    // 256 letters need 257 bytes with the terminator, one more than the limit.
    std::string longName(kD3dShaderBlobMaxName, 'x');
    D3dShaderBlobConstant c = {longName.c_str(), {}};
    EXPECT_FALSE(D3dShaderBlobWrite(false, 0x0200, &c, 1, kSpirv, 5, &out));
    EXPECT_TRUE(out.empty());
    c.name = "";
    EXPECT_FALSE(D3dShaderBlobWrite(false, 0x0200, &c, 1, kSpirv, 5, &out));
    EXPECT_FALSE(D3dShaderBlobWrite(false, 0x0200, nullptr, 0, kSpirv, 4, &out));
    // Five SPIR-V words and no constants is the lower bound: 32 + 20 + 4 bytes, with an empty
    // record table and string area that the reader must still accept.
    EXPECT_TRUE(D3dShaderBlobWrite(false, 0x0200, nullptr, 0, kSpirv, 5, &out));
    D3dShaderBlobView v{};
    ASSERT_TRUE(D3dShaderBlobRead(out.data(), (uint32_t)out.size() * 4, &v));
    EXPECT_FALSE(v.vertex);
    EXPECT_EQ(v.constantCount, 0u);
}

}  // namespace
