#pragma once
// Bitmap fonts: the VxFont record, its two file forms (".qfn" with its own
// texture, packed images that carry theirs), fonts built from a table
// description, clones, glyph look-up and the per-font settings (see
// vxfont.cpp). Printing is vxfontprint.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

constexpr u16 VX_FONT_NO_GLYPH = 0xFFFF;
constexpr u16 VX_FONT_QUESTION = 63;           // the glyph of "?" and the stand-in index
constexpr u32 VX_FONT_RECORD_SIZE = 76;
constexpr u32 VX_FONT_CLONE = 0x10000;         // in the flags word: bit 0 of its third byte
constexpr u32 VX_FONT_TABLE_CODES = 256;       // a table-built font's one-byte code table
constexpr u32 VX_FONT_TABLE_NONE = 255;        // "no glyph" in a table description

// One glyph: the top-left corner and the width, in texels. Every glyph is
// the font's line height tall.
struct VxFontGlyph {
    f32 u;
    f32 v;
    f32 width;
};
static_assert(sizeof(VxFontGlyph) == 12, "glyph record layout");

// One code-map entry; entries are sorted by code, 0xFFFF fillers last.
struct VxFontCode {
    u16 code;
    u16 glyph;
};
static_assert(sizeof(VxFontCode) == 4, "code-map entry layout");

// Where a font prints and with what: the colour (the immediate colour word),
// the print position and the matrix of text drawn in 3D. Loaded fonts keep
// their two scale floats right behind it.
struct VxFontDrawState {
    u32 colour;
    f32 x, y, z;
    VuMtx matrix;
};
static_assert(sizeof(VxFontDrawState) == 80, "font draw-state layout");

struct VxFont {
    u32 reserved;
    u32 flags;                          // VX_FONT_CLONE in clones
    u32 size;                           // bytes from the record to the end of its code map
    u32 glyphCount;
    u32 codeCount;
    f32 lineHeight;                     // texels; every glyph is this tall
    f32 baseline;                       // texels from a glyph's top to its baseline
    f32 spaceWidth;
    u32 select;
    f32 spacing;                        // extra advance after every glyph, texels
    VxPtr32<const void> source;         // table-built fonts: their description
    VxPtr32<f32> scaleX;
    VxPtr32<f32> scaleY;                // half the vertical size factor
    VxPtr32<VxFontGlyph> glyphs;        // in files: an offset
    VxPtr32<VxFontCode> codeMap;        // in files: an offset; table fonts: 256 bytes
    VxPtr32<f32> extra;                 // table fonts' derived values
    VxPtr32<VxMaterial> material;
    VxPtr32<VxFontDrawState> drawState;
    VxPtr32<VxFontDrawState> drawState2;
};
static_assert(sizeof(VxFont) == VX_FONT_RECORD_SIZE, "font record layout");

// The header of a packed font image: the fix-up table's offset, then
// self-relative words to the record and to the embedded DDS file.
struct VxFontImageHeader {
    u32 fixupTable;
    s32 font;
    s32 texture;
};
static_assert(sizeof(VxFontImageHeader) == 12, "packed font header layout");

// A table description, as the GUI hands it over (read, not owned).
struct VxFontTableGlyph {
    f32 left;                           // 0..1 of the texture
    f32 top;
    f32 right;
    f32 reserved[2];
};
static_assert(sizeof(VxFontTableGlyph) == 20, "table glyph layout");
struct VxFontTable {
    s16 lineHeight;
    s16 baseline;
    s16 spacing;
    u16 pad;
    VxPtr32<VxMaterial> material;       // its texture gives the texture size
    u32 glyphCount;
    u8 codes[VX_FONT_TABLE_CODES];      // 8-bit code to glyph index, 255 none
    VxFontTableGlyph glyphs[1];         // glyphCount of them
};
static_assert(sizeof(VxFontTable) == 16 + 256 + 20, "table description layout");

// Build flags of VxFontFromTable.
constexpr u32 VX_FONT_BUILD_NO_BLEND = 2;
constexpr u32 VX_FONT_BUILD_FIELD1 = 4;     // render-flag bits 4-5 := 1
constexpr u32 VX_FONT_BUILD_NO_MTL2_BIT = 8;  // second flags word's bit 0x4 cleared
constexpr u32 VX_FONT_BUILD_FIELD2 = 16;    // := 2
constexpr u32 VX_FONT_BUILD_DEPTH1 = 32;
constexpr u32 VX_FONT_BUILD_NO_DEPTH = 64;
// Clone flags.
constexpr u32 VX_FONT_CLONE_DYNAMIC = 8;
constexpr u32 VX_FONT_CLONE_NO_DEPTH = 64;

// The built-in font's packed image (data/fonts), built into the program.
const u8* VxFontBuiltinImage();
u32 VxFontBuiltinImageSize();

void VxFontInit(u8** cursor, const u8* limit);
// Forgets the current font and the override (shutdown, tests).
void VxFontShutdown();
VxFont* VxFontLoad(const char* name, const char* textureName, s32 a, s32 b, u8** cursor, const u8* limit);
VxFont* VxFontLoadPacked(const char* name, u8** cursor, const u8* limit);
// Relocates and checks a packed image of size bytes in place (it must lie
// in low memory and stay there); the texture record and the draw state come
// from the cursor. Null, with a warning, for an image that fails a check.
VxFont* VxFontFromImage(void* image, u32 size, u8** cursor, const u8* limit);
VxFont* VxFontFromTable(const VxFontTable* description, u32 buildFlags, u32 materialWord, u8** cursor,
                        const u8* limit);
VxFont* VxFontClone(const VxFont* font, u32 cloneFlags, s32 materialClass, u8** cursor, const u8* limit);
void VxFontSetupMaterial(VxFont* font, s32 texture, u8** cursor, const u8* limit);

u16 VxFontFindGlyph(const VxFont* font, u16 code);
u16 VxFontSearchCodeMap(const VxFontCode* codeMap, u32 count, u16 code);
void VxFontCodesToGlyphs(const VxFont* font, u16* codes);
// Writes at most max - 1 glyphs and the terminator; returns the glyphs written.
int VxFontTextToGlyphs(const VxFont* font, const char* text, u16* out, int max = 1024);
// The glyph record of an index, null for 0xFFFF and indices the font lacks.
const VxFontGlyph* VxFontGlyphOf(const VxFont* font, u16 glyph);

void VxFontSetSpacing(VxFont* font, f32 spacing);
f32 VxFontGetSpacing(const VxFont* font);
void VxFontSetScale(VxFont* font, f32 scaleX, f32 sizeY);
void VxFontSetCharSize(VxFont* font, f32 width, f32 height);
void VxFontSetColour(VxFont* font, u32 colour);
void VxFontSetMatrix(VxFont* font, const VuMtx* matrix);
void VxFontSelect(VxFont* font);
void VxFontSetSpaceWidth(f32 width);

// Module state: the current font (null until VxFontInit or VxFontSelect)
// and the space-width override (0: the font's own space width).
VxFont* VxFontGetCurrent();
void VxFontSetCurrent(VxFont* font);
f32 VxFontGetSpaceWidth();
