#pragma once
// One input of the font fuzzer, shared by the fuzz target, its seed writer
// and the test that replays its corpus. Byte 0 picks the reader: bit 0
// clear, the rest is a packed font image ("_pc.fnt"), copied to low memory
// and built there; set, the rest is a 256-character table description as
// the GUI hands it (header, code table, glyphs; the glyph count cut to the
// glyphs the bytes hold), drawn from a material of its own. A built font
// is measured and looked up in; then its material and texture are given
// back, and the device's objects and texture slots must be as before.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vx2api/vx3d/scenefuzzinput.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

constexpr u8 FONT_FUZZ_PACKED = 0;
constexpr u8 FONT_FUZZ_TABLE = 1;
constexpr u32 FONT_FUZZ_TABLE_HEADER = sizeof(VxFontTable) - sizeof(VxFontTableGlyph);

namespace fontfuzz {

inline void Use(VxFont* f) {
    static const char* const kTexts[] = {"", " ", "A M\xe9?09", "\x7f\x80\xff", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"};
    volatile f32 sink = 0.0f;
    for (const char* t : kTexts) sink = sink + VxFontGetTextWidth(f, t);
    sink = sink + VxFontGetHeight(f);
    for (u32 c = 0; c < 0x10000; c += 97) {
        const u16 g = VxFontFindGlyph(f, (u16)c);
        if (g != VX_FONT_NO_GLYPH && VxFontGlyphOf(f, g) == nullptr && f->glyphCount > g) std::abort();
    }
    SceneFuzzOracle(std::isfinite(f->lineHeight) && f->lineHeight != 0.0f && std::isfinite(f->spacing),
                    "a font that does not measure was built");
}

}  // namespace fontfuzz

// 1 when a font was built, 0 when refused.
inline int FontFuzzRun(const u8* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    SceneFuzzState* st = SceneFuzzSetUp();
    // Fonts draw through materials of the pool; the scene set-up makes none.
    static const bool pool = [] {
        constexpr u32 kMaterials = 16;
        const u32 bytes = kMaterials * (u32)sizeof(VxMaterial) + 4096;
        u8* memory = (u8*)VxLowHeapAlloc(bytes);
        u8* c = memory;
        VxMaterialSystemInit(&c, kMaterials, memory + bytes);
        return memory != nullptr;
    }();
    if (!pool) return 0;
    const SceneFuzzCounts before = SceneFuzzCount();
    u8* const limit = st->memory + SCENE_FUZZ_MEMORY;
    u8* cursor = (u8*)(((uintptr_t)st->scenes + 31) & ~(uintptr_t)31);
    const u8* bytes = data + 1;
    const u32 n = (u32)(size - 1);
    VxFont* f = nullptr;
    VxMaterial* own = nullptr;
    if ((data[0] & 1) == FONT_FUZZ_PACKED) {
        std::memcpy(cursor, bytes, n);
        u8* image = cursor;
        cursor += (n + 31) & ~31u;
        f = VxFontFromImage(image, n, &cursor, limit);
    } else {
        if (n < FONT_FUZZ_TABLE_HEADER) return 0;
        VxFontTable* d = (VxFontTable*)cursor;
        const u32 room = VX_FONT_TABLE_CODES + 1;
        std::memset(d, 0, FONT_FUZZ_TABLE_HEADER + room * sizeof(VxFontTableGlyph));
        std::memcpy(d, bytes, n < FONT_FUZZ_TABLE_HEADER + room * sizeof(VxFontTableGlyph)
                                  ? n
                                  : FONT_FUZZ_TABLE_HEADER + room * sizeof(VxFontTableGlyph));
        const u32 held = (n - FONT_FUZZ_TABLE_HEADER) / sizeof(VxFontTableGlyph);
        if (d->glyphCount > held) d->glyphCount = held;
        cursor += FONT_FUZZ_TABLE_HEADER + room * sizeof(VxFontTableGlyph);
        own = VxMaterialCreate(0, 1, 0);
        if (!own) return 0;
        own->texture = (s16)VxTexGetBlack();
        d->material = own;
        f = VxFontFromTable(d, d->pad, 0, &cursor, limit);
    }
    if (f) {
        fontfuzz::Use(f);
        if (f->material && !own) VxTexRelease(f->material->texture);
        if (f->material) VxMaterialRelease(f->material);
    }
    if (own) VxMaterialRelease(own);
    SceneFuzzOracle(SceneFuzzCount() == before, "a font left device objects or texture slots behind");
    return f ? 1 : 0;
}
