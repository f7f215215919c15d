// Fonts: the built-in font, ".qfn" and packed files with their checks,
// table-built fonts, clones, look-ups and settings.
#include "vx2api/vx3d/vxfont.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>

#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/vx3dscene_testkit.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxfontwriter.h"

namespace {

using fontwriter::Bytes;

// Fixture for the font tests. Fonts hold 32-bit pointers, so their records, images and table
// descriptions are placed in the low-memory arena. Module state (current font, space-width
// override, print flags) outlives a test, so it is reset around each one, and every test starts
// with no current font and an empty arena.
class FontTest : public VxSceneTest {
protected:
    void SetUp() override {
        VxSceneTest::SetUp();
        VxFontShutdown();
        VxFontPrintReset();
        arena_.cursor = arena_.Base();
    }
    void TearDown() override {
        // The current font may point into this fixture's arena, so the module must forget it
        // before that memory goes away.
        VxFontShutdown();
        VxSceneTest::TearDown();
    }
    VxFont* FromImage(const Bytes& image) { return VxTestFontFromImage(&arena_, image); }
    VxLowArena arena_{256 * 1024};
};

// Start-up alone must give a usable current font: the null arguments below make the look-up fall
// back to it.
TEST_F(FontTest, BuiltInFontIsTheCurrentFont) {
    VxFontInit(&arena_.cursor, arena_.End());
    VxFont* f = VxFontGetCurrent();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphCount, 123u);
    EXPECT_EQ(f->codeCount, 123u);
    EXPECT_EQ(f->lineHeight, 18.0f);
    EXPECT_EQ(f->baseline, 13.0f);
    EXPECT_EQ(f->spaceWidth, 4.0f);
    EXPECT_EQ(f->spacing, 1.0f);
    EXPECT_EQ(f->select, 1u);
    EXPECT_EQ(VxFontGetSpaceWidth(), 4.0f);
    EXPECT_EQ(f->extra.Get(), nullptr);
    ASSERT_NE(f->material.Get(), nullptr);
    EXPECT_EQ(VxTexGetWidth(f->material->texture), 128u);
    EXPECT_EQ(VxTexGetHeight(f->material->texture), 128u);
    // The space and the digits at their own index, the printable ASCII
    // range and the accented letters all present.
    EXPECT_EQ(VxFontFindGlyph(nullptr, ' '), 32);
    // A digit's glyph index equals its code: '0' is code 48 and glyph 48.
    for (u16 c = '0'; c <= '9'; ++c) EXPECT_EQ(VxFontFindGlyph(nullptr, c), c);
    for (u16 c = 33; c < 127; ++c) EXPECT_NE(VxFontFindGlyph(nullptr, c), VX_FONT_NO_GLYPH) << c;
    // The accented letters and a few signs take the low indices 1 to 31, below the space at 32.
    for (u16 c : std::initializer_list<u16>{0xE9, 0xFC, 0xDF, 0xF1, 0xBF, '{', '~'}) {
        EXPECT_LT(VxFontFindGlyph(nullptr, c), 32) << c;
        EXPECT_GT(VxFontFindGlyph(nullptr, c), 0) << c;  // glyph 0 would end a glyph string
    }
    EXPECT_EQ(VxFontFindGlyph(nullptr, 0x20AC), VX_FONT_NO_GLYPH);
    // Its material: alpha-blended, no culling, depth mode 3, the packed
    // font's bits and vertex format.
    const VxMaterial* m = f->material;
    // The checks follow the packed flag fields: bits 0-3 blending, 12-13 culling, 14-15 the depth
    // mode.
    EXPECT_EQ(m->renderFlags & 0xF, 1u);
    EXPECT_EQ((m->renderFlags >> 12) & 3, 2u);
    EXPECT_EQ((m->renderFlags >> 14) & 3, 3u);
    EXPECT_EQ(m->renderFlags & 0x40000, 0x40000u);
    EXPECT_EQ(m->renderFlags & 0xF00, 0x500u);
    EXPECT_EQ(m->attributes.vertexFormat & 0x40901, 0x40901u);
    EXPECT_EQ(m->attributes.vertexFormat & 0x3000, 0u);
    EXPECT_EQ(m->attributes.layerTexture[0], m->texture);
    EXPECT_EQ(m->attributes.colour, 0xFFFFFFFFu);
    // A second start-up changes nothing.
    u8* before = arena_.cursor;
    VxFontInit(&arena_.cursor, arena_.End());
    // An unmoved cursor shows that the second call took no memory, so no second copy of the font
    // was built.
    EXPECT_EQ(arena_.cursor, before);
    EXPECT_EQ(VxFontGetCurrent(), f);
}

TEST_F(FontTest, QfnFileLoadsWithItsTexture) {
    // One name, "fonts\\small", leads to both files: the backslash becomes a directory separator,
    // and the loader adds ".qfn" for the font and "_PC.dds" for the texture.
    Put("fonts/small.qfn", fontwriter::Qfn(VxTestFont()));
    Put("fonts/small_PC.dds", VxTestFontTexture());
    VxFont* f = VxFontLoad("fonts\\small", nullptr, 0, 0, &arena_.cursor, arena_.End());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphCount, 64u);
    EXPECT_EQ(f->glyphs->width, 5.0f);
    EXPECT_EQ(VxFontFindGlyph(f, 'M'), 2);
    EXPECT_EQ(VxFontGlyphOf(f, 2)->width, 9.0f);
    // Both draw-state pointers name one block, so a change through either is seen through the
    // other.
    EXPECT_EQ(f->drawState.Get(), f->drawState2.Get());
    EXPECT_EQ(*f->scaleX, 1.0f);
    // scaleY stores half the vertical factor, so the default size 1.0 is kept as 0.5.
    EXPECT_EQ(*f->scaleY, 0.5f);
    EXPECT_EQ(f->drawState->colour, 0xFFFFFFFFu);
    ASSERT_NE(f->material.Get(), nullptr);
    EXPECT_EQ(VxTexGetWidth(f->material->texture), 64u);
    EXPECT_EQ((f->material->renderFlags >> 14) & 3, 3u);
    // The texture may have its own name.
    Put("fonts/other_PC.dds", VxTestFontTexture());
    EXPECT_NE(VxFontLoad("fonts\\small", "fonts\\other", 0, 0, &arena_.cursor, arena_.End()), nullptr);
}

TEST_F(FontTest, MissingFilesLeaveTheCursor) {
    u8* before = arena_.cursor;
    EXPECT_EQ(VxFontLoad("fonts\\none", nullptr, 0, 0, &arena_.cursor, arena_.End()), nullptr);
    EXPECT_EQ(arena_.cursor, before);
    // The font file is good here and only its texture is missing. The load must still fail as a
    // whole, giving back any arena room it took and leaving texture slot 1 unused.
    Put("fonts/notex.qfn", fontwriter::Qfn(VxTestFont()));
    EXPECT_EQ(VxFontLoad("fonts\\notex", nullptr, 0, 0, &arena_.cursor, arena_.End()), nullptr);
    EXPECT_EQ(arena_.cursor, before);
    EXPECT_EQ(VxTexSlotSerial(1), 0u);
}

// Damage to a ".qfn" file, each refused with a warning and the cursor back.
TEST_F(FontTest, DamagedQfnFilesAreRefused) {
    // Each case damages a fresh copy of this good file in one place, so a refusal can be tied to
    // that one change.
    const Bytes good = fontwriter::Qfn(VxTestFont());
    auto put32 = [](Bytes& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // The code map ends the file in 4-byte entries, code then glyph, so cases reach it from the
    // end. Size - 12 + 2 is the glyph index of the third-last entry; 64 is one past the last of 64
    // glyphs. Swapping the bytes at size - 8 and size - 12 exchanges two codes' low bytes and
    // breaks the order. The count 0x40000000 times 4 bytes wraps to 0 in 32 bits, so a check done
    // in 32-bit arithmetic would let it through.
    const Case cases[] = {
        {"shorter than a record", [](Bytes& b) { b.resize(40); }},
        {"glyph offset past the end", [&](Bytes& b) { put32(b, offsetof(VxFont, glyphs), 1u << 20); }},
        {"code offset past the end", [&](Bytes& b) { put32(b, offsetof(VxFont, codeMap), (u32)b.size() + 4); }},
        {"too many glyphs", [&](Bytes& b) { put32(b, offsetof(VxFont, glyphCount), 1000); }},
        {"too many codes", [&](Bytes& b) { put32(b, offsetof(VxFont, codeCount), 0x40000000); }},
        {"size past the file", [&](Bytes& b) { put32(b, offsetof(VxFont, size), (u32)b.size() + 1); }},
        {"size short of the map", [&](Bytes& b) { put32(b, offsetof(VxFont, size), (u32)b.size() - 4); }},
        {"glyph index outside", [&](Bytes& b) { b[b.size() - 4 * 3 + 2] = 64; }},
        {"map not sorted", [&](Bytes& b) { std::swap(b[b.size() - 8], b[b.size() - 12]); }},
        {"misaligned glyphs", [&](Bytes& b) { put32(b, offsetof(VxFont, glyphs), 77); }},
        {"spacing not a number", [&](Bytes& b) { put32(b, offsetof(VxFont, spacing), 0x7FC00000u); }},
        {"line height 0", [&](Bytes& b) { put32(b, offsetof(VxFont, lineHeight), 0); }},
        {"line height infinite", [&](Bytes& b) { put32(b, offsetof(VxFont, lineHeight), 0x7F800000u); }},
        {"baseline not a number", [&](Bytes& b) { put32(b, offsetof(VxFont, baseline), 0xFFC00000u); }},
        {"a glyph width infinite", [&](Bytes& b) {
             // In the file the glyphs field is still an offset from the record's start. Glyph 2's
             // width lies at that offset + 2 * 12 + 8, and 0xFF800000 is negative infinity.
             u32 glyphs;
             std::memcpy(&glyphs, b.data() + offsetof(VxFont, glyphs), 4);
             put32(b, glyphs + 2 * sizeof(VxFontGlyph) + offsetof(VxFontGlyph, width), 0xFF800000u);
         }},
    };
    // The texture is present and good, so each refusal can only come from the font file.
    Put("fonts/small_PC.dds", VxTestFontTexture());
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        Put("fonts/small.qfn", bad);
        // Without clearing, a warning left by an earlier case would satisfy the check for this
        // one.
        reports_.clear();
        u8* before = arena_.cursor;
        EXPECT_EQ(VxFontLoad("fonts\\small", nullptr, 0, 0, &arena_.cursor, arena_.End()), nullptr) << c.name;
        EXPECT_EQ(arena_.cursor, before) << c.name;
        EXPECT_TRUE(Reported("font refused")) << c.name;
    }
    EXPECT_EQ(VxTexSerialCounter(), 0u);  // no texture was made for any of them
}

TEST_F(FontTest, PackedFileLoadsByItsPlatformName) {
    // The same load call also accepts a packed file, found under the name with "_pc.fnt" added. It
    // needs no separate texture file, since the image carries its own.
    Put("fonts/small_pc.fnt", fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
    VxFont* f = VxFontLoad("fonts\\small", nullptr, 0, 0, &arena_.cursor, arena_.End());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(((uintptr_t)f - 16) % 32, 0u);  // the image at a 32-byte boundary, the record 16 into it
    EXPECT_EQ(VxFontFindGlyph(f, 0xE9), 3);
    EXPECT_EQ(VxTexGetWidth(f->material->texture), 64u);
    EXPECT_EQ(f->material->renderFlags & 0xF00, 0x500u);
}

// Damage to a packed image: every part checked against the image, the
// texture given the length that really follows it.
TEST_F(FontTest, DamagedPackedImagesAreRefused) {
    const fontwriter::Font font = VxTestFont();
    const Bytes dds = VxTestFontTexture();
    const Bytes good = fontwriter::Packed(font, dds);
    const u32 tex = fontwriter::PackedTextureOffset(font);
    // The fix-up table's place depends on the texture's size, so this offset holds only for images
    // built with this same DDS.
    const u32 fix = fontwriter::PackedFixupOffset(font, (u32)dds.size());
    auto put32 = [](Bytes& b, size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); };
    struct Case {
        const char* name;
        const char* says;
        std::function<void(Bytes&)> damage;
    };
    // Pointers in the image are stored relative to their own position. The glyphs word sits at 16
    // + 52 = 68, so storing tex - 68 makes it lead to the texture, outside the font's record. The
    // code map starts at 16 + 76 + 64 * 12 = 860; byte 860 + 12 + 2 is the fourth entry's glyph
    // index, and 70 exceeds the last valid index, 63. The cut of 256 bytes is one row of 64 texels
    // at 4 bytes each.
    const Case cases[] = {
        // Said by the font's loader, which names what it reads, not by the
        // relocation it asked for.
        {"fix-up table outside", "vxfont.cpp(", [&](Bytes& b) { put32(b, 0, 1u << 24); }},
        {"fix-up table outside", "packed font refused: fix-up table at", [&](Bytes& b) { put32(b, 0, 1u << 24); }},
        {"too small for its header", "packed font refused", [](Bytes& b) { b.resize(8); }},
        {"record word not relocated", "packed font refused", [&](Bytes& b) { put32(b, fix, 0); }},
        {"glyph table outside the record",
         "packed font refused",
         [&](Bytes& b) { put32(b, 16 + offsetof(VxFont, glyphs), tex - (16 + (u32)offsetof(VxFont, glyphs))); }},
        {"glyph index outside", "packed font refused",
         [&](Bytes& b) { b[16 + VX_FONT_RECORD_SIZE + 64 * 12 + 4 * 3 + 2] = 70; }},
        // The texture loses its last texel row: the loader is told the
        // real length and refuses it.
        {"texture cut short", "device refused",
         [&](Bytes& b) { b = fontwriter::Packed(font, Bytes(dds.begin(), dds.end() - 256)); }},
        {"texture not a DDS", "device refused", [&](Bytes& b) { b[tex] = 'X'; }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        reports_.clear();
        u8* before = arena_.cursor;
        EXPECT_EQ(FromImage(bad), nullptr) << c.name;
        EXPECT_TRUE(Reported(c.says)) << c.name;
        // The test itself puts the cursor back here, so each attempt starts from the same place in
        // the arena.
        arena_.cursor = before;
    }
    // The undamaged image still loads, which shows that the damage caused the refusals and that
    // the failed attempts left nothing in the way.
    EXPECT_NE(FromImage(good), nullptr);
}

TEST_F(FontTest, CodeMapSearch) {
    // The search relies on ascending codes; fillers of 0xFFFF keep that order because no code is
    // greater.
    const VxFontCode map[] = {{32, 32}, {65, 1}, {66, 2}, {0x100, 7}, {0xFFFF, 0xFFFF}, {0xFFFF, 0xFFFF}};
    struct Case {
        u32 count;
        u16 code;
        u16 glyph;
    };
    // The misses cover each place a search can end: below the first code (31), in a gap (67
    // between 66 and 0x100), just before the fillers (0xFFFE) and past the last entry (0x101 with
    // count 4). Counts 0 and 1 cover the smallest maps.
    const Case cases[] = {
        {6, 65, 1},      {6, 66, 2},          {6, 32, 32}, {6, 0x100, 7},      {6, 67, 0xFFFF},
        {6, 31, 0xFFFF}, {6, 0xFFFE, 0xFFFF}, {4, 0x101, 0xFFFF}, {0, 65, 0xFFFF}, {1, 32, 32},
    };
    for (const Case& c : cases) EXPECT_EQ(VxFontSearchCodeMap(map, c.count, c.code), c.glyph) << c.code;
    // A null map yields the missing glyph even when the count claims entries.
    EXPECT_EQ(VxFontSearchCodeMap(nullptr, 3, 65), 0xFFFF);
    EXPECT_EQ(VxFontFindGlyph(nullptr, 65), 0xFFFF);  // no current font
}

TEST_F(FontTest, TextAndCodesBecomeGlyphs) {
    VxFont* f = FromImage(fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
    ASSERT_NE(f, nullptr);
    u16 out[8];
    // The text is UTF-8: bytes C3 A9 decode to the single code 0xE9, glyph 3, so six bytes give
    // five glyphs. "Z" is not in the font and becomes 63, the "?". The returned count leaves out
    // the terminating 0.
    EXPECT_EQ(VxFontTextToGlyphs(f, "A\xC3\xA9 1Z", out, 8), 5);
    const u16 want[] = {1, 3, 32, '1', 63, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // At most max - 1 glyphs and the terminator.
    EXPECT_EQ(VxFontTextToGlyphs(f, "MMMMMMMMMMMM", out, 4), 3);
    EXPECT_EQ(out[3], 0);
    // This conversion works in place and stops at the 0, so the array must be terminated.
    u16 codes[] = {'M', 'q', 0xE9, 0};
    VxFontCodesToGlyphs(f, codes);
    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(codes[1], 63);
    EXPECT_EQ(codes[2], 3);
    // Without a "?" a missing character is the missing glyph.
    VxFont* g = FromImage(fontwriter::Packed(VxTestFont(false), VxTestFontTexture()));
    ASSERT_NE(g, nullptr);
    VxFontTextToGlyphs(g, "Aq", out, 8);
    EXPECT_EQ(out[1], 0xFFFF);
}

TEST_F(FontTest, SettingsTakeTheCurrentFontWhenGivenNone) {
    VxFontSetSpacing(nullptr, 3.0f);  // nothing current: nothing happens
    VxFontSetScale(nullptr, 1.0f, 1.0f);
    VxFont* f = FromImage(fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
    ASSERT_NE(f, nullptr);
    VxFontSelect(f);
    EXPECT_EQ(VxFontGetCurrent(), f);
    EXPECT_EQ(f->select, 1u);
    // Right after the selection the getter gives 3; the explicit 6 below then replaces it.
    EXPECT_EQ(VxFontGetSpaceWidth(), 3.0f);
    VxFontSetSpaceWidth(6.0f);
    EXPECT_EQ(VxFontGetSpaceWidth(), 6.0f);
    VxFontSetScale(nullptr, 1.0f, 1.0f);
    EXPECT_EQ(*f->scaleX, 1.0f);
    EXPECT_EQ(*f->scaleY, 0.5f);
    VxFontSetSpacing(nullptr, 2.5f);
    EXPECT_EQ(f->spacing, 2.5f);
    VxFontSetColour(nullptr, 0x80FF0000u);
    EXPECT_EQ(f->drawState->colour, 0x80FF0000u);
    VuMtx m = VxMtxIdentity;
    // Identity has 0 here, so finding 5 in the draw state proves that this matrix arrived there.
    m.m[12] = 5.0f;
    VxFontSetMatrix(nullptr, &m);
    EXPECT_EQ(f->drawState->matrix.m[12], 5.0f);
    // Character size from the "M" (9 texels wide, lines of 10).
    VxFontPushFlags(VX_TEXT_FIXED_DIGITS);
    VxFontSetCharSize(nullptr, 18.0f, 20.0f);
    // The asked size is divided by the measured one: 18 / 9 * 7 = 14 across, and 20 / 10 * 18 = 36
    // down, stored halved as 18.
    EXPECT_FLOAT_EQ(*f->scaleX, 18.0f / 9.0f * 7.0f);
    EXPECT_FLOAT_EQ(*f->scaleY, 20.0f / 10.0f * 18.0f * 0.5f);
    EXPECT_EQ(VxFontGetFlags(), VX_TEXT_FIXED_DIGITS);  // pushed and popped its own word
    VxFontPopFlags();
}

TEST_F(FontTest, TableBuiltFont) {
    Put("t/table_PC.dds", VxTestFontTexture());
    VxMaterial* source = VxMaterialCreate(0, 1, 0);
    ASSERT_NE(source, nullptr);
    source->texture = (s16)VxTexLoad("t\\table", &tables_.cursor, tables_.End());
    ASSERT_GT(source->texture, 0);
    // The description lies in low memory: the font keeps a word naming it.
    VxFontTable* d = (VxFontTable*)arena_.cursor;
    // sizeof(VxFontTable) already counts one glyph, so two more make room for the three described.
    arena_.cursor += sizeof(VxFontTable) + 2 * sizeof(VxFontTableGlyph);
    std::memset(d, 0, sizeof(VxFontTable) + 2 * sizeof(VxFontTableGlyph));
    d->lineHeight = 12;
    d->baseline = 9;
    d->spacing = 2;
    d->material = source;
    d->glyphCount = 3;
    // Every code starts as "no glyph"; a plain zero fill would map them all to glyph 0.
    std::memset(d->codes, VX_FONT_TABLE_NONE, sizeof d->codes);
    d->codes['a'] = 1;
    d->codes['b'] = 2;
    d->glyphs[0] = {0.0f, 0.0f, 0.125f, {}};
    // Corners are fractions of the 64 x 64 texture: u = 0.25 * 64 = 16 and v = 0.5 * 64 = 32.
    // Glyph 2 is (0.75 - 0.5) * 64 = 16 texels wide.
    d->glyphs[1] = {0.25f, 0.5f, 0.375f, {}};
    d->glyphs[2] = {0.5f, 0.5f, 0.75f, {}};
    VxFont* f = VxFontFromTable(d, VX_FONT_BUILD_NO_BLEND | VX_FONT_BUILD_FIELD1 | VX_FONT_BUILD_DEPTH1,
                                0x00070000u, &arena_.cursor, arena_.End());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphCount, 3u);
    // No sorted map exists here: the look-up indexes a table of 256 bytes, so codeCount stays 0
    // and codes from 0x100 up have no glyph.
    EXPECT_EQ(f->codeCount, 0u);
    EXPECT_EQ(f->spaceWidth, 8.0f);  // 64 texels x 0.125
    EXPECT_EQ(f->spacing, 2.0f);
    EXPECT_EQ(f->glyphs[1].u, 16.0f);
    EXPECT_EQ(f->glyphs[1].v, 32.0f);
    EXPECT_EQ(f->glyphs[2].width, 16.0f);
    EXPECT_EQ(f->extra[2], 1.0f / 64.0f);
    EXPECT_EQ(VxFontFindGlyph(f, 'b'), 2);
    EXPECT_EQ(VxFontFindGlyph(f, 'z'), 0);      // none becomes glyph 0
    // With glyphs 0 to 2, index 3 has no glyph record, which keeps the space apart from the drawn
    // glyphs.
    EXPECT_EQ(VxFontFindGlyph(f, ' '), 3);      // the space gets the glyph count
    EXPECT_EQ(VxFontFindGlyph(f, 0x100), 0xFFFF);
    const VxMaterial* m = f->material;
    EXPECT_NE(m, source);
    EXPECT_EQ(m->renderFlags & 0xF, 0u);
    EXPECT_EQ((m->renderFlags >> 14) & 3, 1u);
    EXPECT_EQ((m->renderFlags >> 4) & 3, 1u);
    // This bit stays set because VX_FONT_BUILD_NO_MTL2_BIT was not passed.
    EXPECT_EQ(m->flags2 & 4, 4u);
    EXPECT_EQ(m->flags & (VX_MTL_GUI | VX_MTL_FONT), VX_MTL_GUI);
    // The sort value comes from the upper half of the material word: 0x00070000 >> 16 = 7.
    EXPECT_EQ(m->sort, 7);
    EXPECT_EQ(m->texture, source->texture);
    // A clone of it copies its tables.
    VxFont* c = VxFontClone(f, 0, 3, &arena_.cursor, arena_.End());
    ASSERT_NE(c, nullptr);
    // With codeCount 0, a copy sized by that count would carry no codes; finding 'a' shows that
    // the clone received the 256-byte table.
    EXPECT_EQ(VxFontFindGlyph(c, 'a'), 1);
    EXPECT_NE((void*)c->codeMap.Get(), (void*)f->codeMap.Get());
    // Descriptions whose metrics do not measure are refused.
    u8* before = arena_.cursor;
    d->lineHeight = 0;
    EXPECT_EQ(VxFontFromTable(d, 0, 0, &arena_.cursor, arena_.End()), nullptr);
    // The line height is made valid again so that the NaN alone causes the second refusal. It
    // would make glyph 2's width NaN as well.
    d->lineHeight = 12;
    d->glyphs[2].right = std::nanf("");
    EXPECT_EQ(VxFontFromTable(d, 0, 0, &arena_.cursor, arena_.End()), nullptr);
    EXPECT_EQ(arena_.cursor, before);
}

TEST_F(FontTest, CloneHasItsOwnRecordAndMaterial) {
    VxFont* f = FromImage(fontwriter::Packed(VxTestFont(), VxTestFontTexture()));
    ASSERT_NE(f, nullptr);
    // The current class differs from the one asked of the clone, so the test can tell the clone's
    // 5 from the 2 that must be back afterwards.
    VxMaterialSetClass(2);
    VxFont* c = VxFontClone(f, VX_FONT_CLONE_NO_DEPTH, 5, &arena_.cursor, arena_.End());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags & VX_FONT_CLONE, VX_FONT_CLONE);
    EXPECT_EQ(f->flags & VX_FONT_CLONE, 0u);
    // The glyph table keeps its distance from the record, so the clone's pointer leads to its own
    // copy and not into the source.
    EXPECT_EQ((u8*)c->glyphs.Get() - (u8*)c, (u8*)f->glyphs.Get() - (u8*)f);
    EXPECT_EQ(VxFontFindGlyph(c, 'M'), 2);
    // Draw state and scales are not copied: a colour, position or scale set through the clone also
    // changes the source, so users of both must set them before each print.
    EXPECT_EQ(c->drawState.Get(), f->drawState.Get());  // shared
    EXPECT_EQ(c->scaleY.Get(), f->scaleY.Get());
    const VxMaterial* m = c->material;
    ASSERT_NE(m, f->material.Get());
    EXPECT_EQ(VxMaterialGetClass(m), 5);
    EXPECT_EQ(m->texture, f->material->texture);
    EXPECT_EQ((m->renderFlags >> 14) & 3, 0u);
    EXPECT_EQ(m->renderFlags & 0xF, 1u);
    EXPECT_EQ(m->flags & (VX_MTL_GUI | VX_MTL_FONT), VX_MTL_GUI);
    EXPECT_EQ(VxMaterialGetClassCurrent(), 2);  // restored
    // No room: refused, the cursor kept.
    u8* before = arena_.cursor;
    // Forty bytes cannot hold even the 76-byte record.
    EXPECT_EQ(VxFontClone(f, 0, 0, &arena_.cursor, arena_.cursor + 40), nullptr);
    EXPECT_EQ(arena_.cursor, before);
}

}  // namespace
