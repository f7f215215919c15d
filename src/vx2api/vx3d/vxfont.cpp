// Fonts.
//
// A font is one texture holding every glyph, a table of glyph rectangles
// (u, v and width in texels; all glyphs are the line height tall) and a map
// from 16-bit character codes to glyph indices, sorted by code. Every font
// lives at a memory cursor its loader was given and is never freed on its
// own. Three sources:
//   - a ".qfn" file: the 76-byte record, its glyph table and code map, the
//     two table fields holding offsets from the file's start; the texture is
//     a separate file;
//   - a packed image ("_pc.fnt" files and the built-in font): a relocatable
//     block whose first word is its fix-up table's offset, then
//     self-relative words to the record and to an embedded DDS file;
//   - a 256-character table description from the GUI, with a one-byte code
//     table in place of the code map.
// Nothing in a file is trusted: the record, the glyph table and the code map
// must lie inside the bytes loaded, inside the record's own size (clones
// copy that many bytes), every glyph index of the map must name a glyph of
// the table (or be the 0xFFFF filler) and the map must be sorted, since the
// look-up halves it. The embedded texture is handed to the texture loader
// with the bytes that really follow it. A refused font leaves the cursor
// where it was.
//
// In the fonts' data the glyph index of the space and of the digits equals
// the character code; printing relies on it.
#include "vx2api/vx3d/vxfont.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxspan.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr u32 kDrawBlockSize = sizeof(VxFontDrawState) + 2 * sizeof(f32);
constexpr u32 kPackedAlign = 32;
constexpr u32 kQfnAlign = 16;
constexpr u32 kExtraFloats = 8;
constexpr u32 kNameSize = 512;

// Render-flag word of a font's material.
constexpr u32 kRfCullNone = 2u << VX_RF_CULL_SHIFT;
constexpr u32 kRfDepthMask = 3u << VX_RF_DEPTH_SHIFT;
constexpr u32 kRfCullMask = 3u << VX_RF_CULL_SHIFT;
constexpr u32 kRfFont = 0x40000;
constexpr u32 kRfPackedSet = 0x100 | 0x400;
constexpr u32 kRfPackedClear = 0x200 | 0x800;
constexpr u32 kMtl2Table = 0x4;  // second flags word of table fonts' materials
constexpr u32 kRfField45Shift = 4;  // a two-bit field the table fonts set
constexpr u32 kRfField45Mask = 3u << kRfField45Shift;
constexpr u32 kVfFontSet = 0x40901;
constexpr u32 kVfFontClear = 0x3000;

struct FontState {
    VxFont* current;
    f32 spaceOverride;
};
FontState g_font;

u8* AlignUp(u8* p, u32 align) { return (u8*)(((uintptr_t)p + (align - 1)) & ~(uintptr_t)(align - 1)); }

// Takes bytes at the cursor aligned to align, or null when they would pass
// the limit (a null limit does not bound).
u8* Take(u8** cursor, u32 bytes, u32 align, const u8* limit) {
    u8* at = AlignUp(*cursor, align);
    if (limit && (at > limit || (u64)(limit - at) < bytes)) return nullptr;
    *cursor = at + bytes;
    return at;
}

// Loads a file whole at the cursor aligned to align; its first byte and
// length, or null with the cursor where it was.
u8* LoadAt(const char* path, u32 align, u8** cursor, const u8* limit, int* got) {
    u8* saved = *cursor;
    u8* at = AlignUp(*cursor, align);
    if (limit && at > limit) return nullptr;
    *cursor = at;
    *got = VxFileLoadToCursor(path, cursor, limit ? limit : at + 0x7FFFFFFF);
    if (*got > 0) return at;
    *cursor = saved;
    return nullptr;
}

VxFont* Resolve(VxFont* font) { return font ? font : g_font.current; }
const VxFont* Resolve(const VxFont* font) { return font ? font : g_font.current; }

int IsTableFont(const VxFont* f) { return f->source.Word() != 0; }

bool Finite(f32 v) { return std::isfinite(v); }

// The checks every file-borne font passes once its two table fields are
// addresses: the record, the glyph table and the code map inside the image
// and inside the record's size, every glyph index inside the table, the map
// sorted, and metrics that measure: finite, and a line height that is not 0
// (sizes divide by it, widths become whole pixels).
bool CheckFont(const VxSpan* image, const VxFont* f) {
    if (!VxSpanHolds(image, f, VX_FONT_RECORD_SIZE, 1, 4))
        return VX_SPAN_REFUSE(image, "font record outside the image");
    if (f->size < VX_FONT_RECORD_SIZE || !VxSpanHolds(image, f, f->size))
        return VX_SPAN_REFUSE(image, "font size %u outside the image", f->size);
    const VxSpan record = VxSpanMake(f, f->size, image->module);
    if (!VxSpanHolds(&record, f->glyphs.Get(), sizeof(VxFontGlyph), f->glyphCount, 4))
        return VX_SPAN_REFUSE(image, "%u glyphs at %lld outside the font's %u bytes", f->glyphCount,
                              (long long)VxSpanOffsetOf(&record, f->glyphs.Get()), f->size);
    if (!VxSpanHolds(&record, f->codeMap.Get(), sizeof(VxFontCode), f->codeCount, 2))
        return VX_SPAN_REFUSE(image, "%u codes at %lld outside the font's %u bytes", f->codeCount,
                              (long long)VxSpanOffsetOf(&record, f->codeMap.Get()), f->size);
    if (!Finite(f->lineHeight) || f->lineHeight == 0.0f || !Finite(f->baseline) || !Finite(f->spacing) ||
        !Finite(f->spaceWidth))
        return VX_SPAN_REFUSE(image, "font metrics do not measure (line height %g, spacing %g)", (double)f->lineHeight,
                              (double)f->spacing);
    const VxFontGlyph* glyphs = f->glyphs;
    for (u32 i = 0; i < f->glyphCount; ++i)
        if (!Finite(glyphs[i].u) || !Finite(glyphs[i].v) || !Finite(glyphs[i].width))
            return VX_SPAN_REFUSE(image, "glyph %u does not measure", i);
    const VxFontCode* map = f->codeMap;
    for (u32 i = 0; i < f->codeCount; ++i) {
        if (map[i].glyph != VX_FONT_NO_GLYPH && map[i].glyph >= f->glyphCount)
            return VX_SPAN_REFUSE(image, "code 0x%04x names glyph %u of %u", map[i].code, map[i].glyph,
                                  f->glyphCount);
        if (i && map[i].code < map[i - 1].code)
            return VX_SPAN_REFUSE(image, "code map not sorted at entry %u", i);
    }
    return true;
}

// Points both draw-state words and the two scales at a block taken at the
// cursor, and gives the font its starting settings: opaque white, scale 1,
// the identity matrix, position 0.
bool TakeDrawState(VxFont* f, u8** cursor, const u8* limit) {
    u8* block = Take(cursor, kDrawBlockSize, 16, limit);
    if (!block) return false;
    std::memset(block, 0, kDrawBlockSize);
    VxFontDrawState* ds = (VxFontDrawState*)block;
    ds->colour = 0xFFFFFFFFu;
    ds->matrix = VxMtxIdentity;
    f32* scales = (f32*)(block + sizeof(VxFontDrawState));
    scales[0] = 1.0f;
    scales[1] = 0.5f;
    f->drawState = ds;
    f->drawState2 = ds;
    f->scaleX = &scales[0];
    f->scaleY = &scales[1];
    return true;
}

// The material of a loaded font: alpha-blended, not culled, depth mode 3.
VxMaterial* CreateFontMaterial(s32 texture) {
    VxMaterial* m = VxMaterialCreate(VxMaterialGetClassCurrent(), 1, 0);
    if (!m) return nullptr;
    m->diffuse[0] = m->diffuse[1] = m->diffuse[2] = 1.0f;
    m->alpha = 1.0f;
    m->texture = (s16)texture;
    m->renderFlags = (m->renderFlags & ~(VX_RF_BLEND_MASK | kRfCullMask | kRfDepthMask)) | 1u | kRfCullNone |
                     (3u << VX_RF_DEPTH_SHIFT) | kRfFont;
    VxMaterialSetAttrWord(&m->attributes, VX_ATTR_LAYER0_COLOUR, 0xFFFFFFFFu);
    return m;
}

}  // namespace

// ---------------------------------------------------------------- state

VxFont* VxFontGetCurrent() { return g_font.current; }
void VxFontSetCurrent(VxFont* font) { g_font.current = font; }
f32 VxFontGetSpaceWidth() { return g_font.spaceOverride; }
void VxFontSetSpaceWidth(f32 width) { g_font.spaceOverride = width; }

void VxFontShutdown() { g_font = FontState{}; }

void VxFontInit(u8** cursor, const u8* limit) {
    if (g_font.current) {
        VX_WARNING("VxFontInit: the built-in font exists already");
        return;
    }
    if (!cursor || !*cursor) return;
    const u32 size = VxFontBuiltinImageSize();
    u8* saved = *cursor;
    u8* image = Take(cursor, size, kPackedAlign, limit);
    if (!image) {
        VX_WARNING("VxFontInit: no room for the built-in font (%u bytes)", size);
        return;
    }
    // The image is relocated in place, so it works on its own copy.
    std::memcpy(image, VxFontBuiltinImage(), size);
    VxFont* f = VxFontFromImage(image, size, cursor, limit);
    if (!f) {
        *cursor = saved;
        VX_WARNING("VxFontInit: the built-in font was refused");
        return;
    }
    g_font.current = f;
    f->spacing = 1.0f;
    f->select = 1;
    g_font.spaceOverride = f->spaceWidth;
}

// ---------------------------------------------------------------- loading

VxFont* VxFontLoad(const char* name, const char* textureName, s32, s32, u8** cursor, const u8* limit) {
    if (!name || !cursor || !*cursor) return nullptr;
    if (VxFont* packed = VxFontLoadPacked(name, cursor, limit)) return packed;
    if (VxStrLen(name) + 8 > (int)kNameSize) {
        VX_WARNING("VxFontLoad: font name too long");
        return nullptr;
    }
    char path[kNameSize];
    std::snprintf(path, sizeof path, "%s.qfn", name);
    u8* saved = *cursor;
    int got = 0;
    u8* file = LoadAt(path, kQfnAlign, cursor, limit, &got);
    if (!file) return nullptr;
    const VxReportFileScope named(path);
    const VxSpan image = VxSpanMake(file, (u64)got, "font");
    VxFont* f = (VxFont*)file;
    if (!VxSpanHolds(&image, f, VX_FONT_RECORD_SIZE)) {
        VX_SPAN_REFUSE(&image, "\"%s\" holds %d bytes, less than a font record", path, got);
        *cursor = saved;
        return nullptr;
    }
    // The two table fields are offsets from the record; an offset too large
    // for the image is refused before it becomes an address.
    const u32 glyphOffset = f->glyphs.Word(), codeOffset = f->codeMap.Word();
    if (glyphOffset > (u32)got || codeOffset > (u32)got) {
        VX_SPAN_REFUSE(&image, "\"%s\": table offsets %u and %u past its %d bytes", path, glyphOffset, codeOffset,
                       got);
        *cursor = saved;
        return nullptr;
    }
    f->glyphs = (VxFontGlyph*)(file + glyphOffset);
    f->codeMap = (VxFontCode*)(file + codeOffset);
    f->source = nullptr;
    f->extra = nullptr;
    f->material = nullptr;
    if (!CheckFont(&image, f) || !TakeDrawState(f, cursor, limit)) {
        *cursor = saved;
        return nullptr;
    }
    const VxTexId texture = VxTexLoad(textureName ? textureName : name, cursor, limit);
    if (!texture) {
        VX_WARNING("VxFontLoad: no texture \"%s\" for font \"%s\"", textureName ? textureName : name, name);
        *cursor = saved;
        return nullptr;
    }
    VxMaterial* m = CreateFontMaterial(texture);
    if (!m) {
        VxTexRelease(texture);
        *cursor = saved;
        return nullptr;
    }
    VxMaterialUpdate(m);
    f->material = m;
    return f;
}

VxFont* VxFontLoadPacked(const char* name, u8** cursor, const u8* limit) {
    if (!name || !cursor || !*cursor) return nullptr;
    if (VxStrLen(name) + 16 > (int)kNameSize) {
        VX_WARNING("VxFontLoadPacked: font name too long");
        return nullptr;
    }
    char path[kNameSize];
    VxFileMakePlatformNameEx(path, name, "fnt", "pc");
    if (!VxFileExists(path)) return nullptr;
    const VxReportFileScope named(path);
    u8* saved = *cursor;
    int got = 0;
    u8* image = LoadAt(path, kPackedAlign, cursor, limit, &got);
    if (!image) {
        VX_WARNING("packed font: no bytes read (an empty file, or no room for it)");
        return nullptr;
    }
    VxFont* f = VxFontFromImage(image, (u32)got, cursor, limit);
    if (!f) *cursor = saved;
    return f;
}

VxFont* VxFontFromImage(void* block, u32 size, u8** cursor, const u8* limit) {
    if (!block || !cursor || !*cursor) return nullptr;
    u8* base = (u8*)block;
    const VxSpan image = VxSpanMake(base, size, "packed font");
    if (size < sizeof(VxFontImageHeader)) {
        VX_SPAN_REFUSE(&image, "%u bytes hold no header", size);
        return nullptr;
    }
    char why[VX_REPORT_MESSAGE_SIZE];
    if (!VxFixupPointersChecked(base, size, why, sizeof why)) {
        VX_SPAN_REFUSE(&image, "%s", why);
        return nullptr;
    }
    const VxFontImageHeader* header = (const VxFontImageHeader*)base;
    VxFont* f = (VxFont*)(uintptr_t)(u32)header->font;
    const u8* dds = (const u8*)(uintptr_t)(u32)header->texture;
    if (!VxSpanHolds(&image, f, VX_FONT_RECORD_SIZE, 1, 4)) {
        VX_SPAN_REFUSE(&image, "no font record");
        return nullptr;
    }
    if (!CheckFont(&image, f)) return nullptr;
    if (!VxSpanHolds(&image, dds, 4)) {
        VX_SPAN_REFUSE(&image, "no texture");
        return nullptr;
    }
    // The texture runs to the next part of the image that follows it, or to
    // the end: that is the length the texture loader is told.
    const s64 start = VxSpanOffsetOf(&image, dds);
    s64 end = size;
    const s64 parts[2] = {VxSpanOffsetOf(&image, f), (s64)header->fixupTable};
    for (s64 p : parts)
        if (p > start && p < end) end = p;
    if (start < VxSpanOffsetOf(&image, f) + (s64)f->size && start >= VxSpanOffsetOf(&image, f)) {
        VX_SPAN_REFUSE(&image, "texture inside the font record");
        return nullptr;
    }
    u8* saved = *cursor;
    VxTexture* record = (VxTexture*)Take(cursor, sizeof(VxTexture), 4, limit);
    if (!record) {
        VX_WARNING("VxFontFromImage: no room for the texture record");
        return nullptr;
    }
    std::memset(record, 0, sizeof *record);
    record->data = dds;
    record->size = (u32)(end - start);
    const VxTexId texture = VxTexCreate(record);
    if (!texture) {
        *cursor = saved;
        VX_WARNING("VxFontFromImage: the font's texture was refused");
        return nullptr;
    }
    f->source = nullptr;
    f->material = nullptr;
    VxFontSetupMaterial(f, texture, cursor, limit);
    if (!f->material) {
        VxTexRelease(texture);
        *cursor = saved;
        return nullptr;
    }
    return f;
}

void VxFontSetupMaterial(VxFont* font, s32 texture, u8** cursor, const u8* limit) {
    if (!font || !cursor || !*cursor) return;
    font->material = nullptr;
    if (!TakeDrawState(font, cursor, limit)) {
        VX_WARNING("VxFontSetupMaterial: no room for the draw state");
        return;
    }
    VxMaterial* m = CreateFontMaterial(texture);
    if (!m) return;
    m->renderFlags = (m->renderFlags & ~kRfPackedClear) | kRfPackedSet;
    VxMaterialAttributes a;
    std::memset(&a, 0, sizeof a);
    a.features = VX_ATTR_DEFAULT_FEATURES;
    a.layerTexture[0] = texture;
    a.colour = 0xFFFFFFFFu;
    a.param36 = 1.0f;
    a.vertexFormat = (a.vertexFormat | kVfFontSet) & ~kVfFontClear;
    VxMaterialSetAttrWord(&a, VX_ATTR_LAYER0_COLOUR, 0xFFFFFFFFu);
    VxMaterialSetAttributes(m, &a);
    VxMaterialUpdate(m);
    font->material = m;
    font->extra = nullptr;
}

VxFont* VxFontFromTable(const VxFontTable* d, u32 buildFlags, u32 materialWord, u8** cursor, const u8* limit) {
    if (!d || !cursor || !*cursor) return nullptr;
    const VxMaterial* source = d->material;
    if (!source) {
        VX_WARNING("VxFontFromTable: a description without a material refused");
        return nullptr;
    }
    const u32 glyphs = d->glyphCount < VX_FONT_TABLE_CODES ? d->glyphCount : VX_FONT_TABLE_CODES;
    if (d->lineHeight == 0) {
        VX_WARNING("VxFontFromTable: a description with a line height of 0 refused");
        return nullptr;
    }
    for (u32 i = 0; i < glyphs; ++i) {
        const VxFontTableGlyph& g = d->glyphs[i];
        if (!Finite(g.left) || !Finite(g.top) || !Finite(g.right)) {
            VX_WARNING("VxFontFromTable: glyph %u of the description does not measure; refused", i);
            return nullptr;
        }
    }
    const f32 tw = source->texture > 0 ? (f32)VxTexGetWidth(source->texture) : 0.0f;
    const f32 th = source->texture > 0 ? (f32)VxTexGetHeight(source->texture) : 0.0f;

    u8* saved = *cursor;
    u8* head = Take(cursor, VX_FONT_RECORD_SIZE + sizeof(VxFontDrawState), 16, limit);
    u8* tables = head ? Take(cursor, (kExtraFloats + 2) * 4 + glyphs * sizeof(VxFontGlyph) + VX_FONT_TABLE_CODES, 4,
                             limit)
                      : nullptr;
    VxMaterial* m = tables ? (VxMaterial*)Take(cursor, sizeof(VxMaterial), 16, limit) : nullptr;
    if (!m) {
        *cursor = saved;
        VX_WARNING("VxFontFromTable: no room for a font of %u glyphs", glyphs);
        return nullptr;
    }
    std::memset(head, 0, VX_FONT_RECORD_SIZE + sizeof(VxFontDrawState));
    VxFont* f = (VxFont*)head;
    VxFontDrawState* ds = (VxFontDrawState*)(head + VX_FONT_RECORD_SIZE);
    f->glyphCount = glyphs;
    f->lineHeight = (f32)d->lineHeight;
    f->baseline = (f32)d->baseline;
    f->spacing = (f32)d->spacing;
    f->source = d;
    f->spaceWidth = glyphs ? tw * (d->glyphs[0].right - d->glyphs[0].left) : 0.0f;
    f->drawState = ds;
    f->drawState2 = ds;
    ds->matrix = VxMtxIdentity;

    f32* extra = (f32*)tables;
    extra[0] = f->spacing;
    extra[1] = f->lineHeight;
    extra[2] = tw > 0 ? 1.0f / tw : 0.0f;
    extra[3] = th > 0 ? 1.0f / th : 0.0f;
    extra[4] = extra[5] = 0.0f;
    extra[6] = f->spaceWidth;
    extra[7] = 0.0f;
    f->extra = extra;
    f32* scales = extra + kExtraFloats;
    scales[0] = 1.0f;
    scales[1] = 0.5f;
    f->scaleX = &scales[0];
    f->scaleY = &scales[1];
    VxFontGlyph* g = (VxFontGlyph*)(scales + 2);
    for (u32 i = 0; i < glyphs; ++i) {
        g[i].u = tw * d->glyphs[i].left;
        g[i].v = th * d->glyphs[i].top;
        g[i].width = tw * (d->glyphs[i].right - d->glyphs[i].left);
    }
    f->glyphs = g;
    u8* codes = (u8*)(g + glyphs);
    for (u32 c = 0; c < VX_FONT_TABLE_CODES; ++c) codes[c] = d->codes[c] == VX_FONT_TABLE_NONE ? 0 : d->codes[c];
    codes[(u8)' '] = (u8)d->glyphCount;
    f->codeMap = (VxFontCode*)codes;
    f->codeCount = 0;
    f->size = (u32)(codes + VX_FONT_TABLE_CODES - head);

    std::memcpy(m, source, sizeof *m);
    if (buildFlags & VX_FONT_BUILD_NO_MTL2_BIT)
        m->flags2 &= ~kMtl2Table;
    else
        m->flags2 |= kMtl2Table;
    m->flags = (m->flags | VX_MTL_GUI) & ~VX_MTL_FONT;
    m->renderFlags = (m->renderFlags & ~VX_RF_BLEND_MASK) | ((buildFlags & VX_FONT_BUILD_NO_BLEND) ? 0u : 1u);
    const u32 depth = (buildFlags & VX_FONT_BUILD_NO_DEPTH) ? 0u : (buildFlags & VX_FONT_BUILD_DEPTH1) ? 1u : 3u;
    m->renderFlags = (m->renderFlags & ~kRfDepthMask) | (depth << VX_RF_DEPTH_SHIFT);
    const u32 field = (buildFlags & VX_FONT_BUILD_FIELD1) ? 1u : (buildFlags & VX_FONT_BUILD_FIELD2) ? 2u : 0u;
    m->renderFlags = (m->renderFlags & ~kRfField45Mask) | (field << kRfField45Shift);
    m->sort = (s16)(materialWord >> 16);
    VxMaterialUpdate(m);
    f->material = m;
    ds->x = ds->y = ds->z = 0.0f;
    return f;
}

VxFont* VxFontClone(const VxFont* font, u32 cloneFlags, s32 materialClass, u8** cursor, const u8* limit) {
    if (!font || !cursor || !*cursor) return nullptr;
    if (font->size < VX_FONT_RECORD_SIZE) {
        VX_WARNING("VxFontClone: a font of %u bytes refused", font->size);
        return nullptr;
    }
    u8* saved = *cursor;
    u8* copy = Take(cursor, font->size, 16, limit);
    if (!copy) {
        VX_WARNING("VxFontClone: no room for a copy of %u bytes", font->size);
        return nullptr;
    }
    std::memcpy(copy, font, font->size);
    VxFont* c = (VxFont*)copy;
    c->flags |= VX_FONT_CLONE;
    const intptr_t shift = (intptr_t)copy - (intptr_t)font;
    // Tables that lie outside the copied bytes (none in fonts made here) stay shared.
    auto moved = [&](const void* p) -> u8* {
        const u8* q = (const u8*)p;
        return q >= (const u8*)font && q < (const u8*)font + font->size ? (u8*)(q + shift) : (u8*)q;
    };
    c->glyphs = (VxFontGlyph*)moved(font->glyphs.Get());
    c->codeMap = (VxFontCode*)moved(font->codeMap.Get());

    const s32 previous = VxMaterialSetClass(materialClass);
    VxMaterial* m = VxMaterialCreate(materialClass, 1, (cloneFlags & VX_FONT_CLONE_DYNAMIC) ? 1 : 0);
    if (!m) {
        VxMaterialSetClass(previous);
        *cursor = saved;
        return nullptr;
    }
    if (const VxMaterial* s = font->material) {
        // The new record keeps its own pool bits and class.
        const u32 own = VX_MTL_IN_USE | VX_MTL_FROM_POOL | VX_MTL_CLASS_MASK;
        m->flags = (m->flags & own) | (s->flags & ~own);
        m->renderFlags = s->renderFlags;
        m->texture = s->texture;
        m->sort = s->sort;
        // The layers (colour, layer textures, vertex format) live in the
        // attribute block here: without them the copy would draw nothing.
        VxMaterialSetAttributes(m, &s->attributes);
    }
    m->flags = (m->flags | VX_MTL_GUI) & ~VX_MTL_FONT;
    if (cloneFlags & VX_FONT_CLONE_DYNAMIC) m->flags2 &= ~VX_MTL2_STATIC;
    if (cloneFlags & VX_FONT_CLONE_NO_DEPTH) m->renderFlags &= ~kRfDepthMask;
    VxMaterialUpdate(m);
    VxMaterialSetClass(previous);
    c->material = m;
    return c;
}

// ---------------------------------------------------------------- look-up

u16 VxFontSearchCodeMap(const VxFontCode* map, u32 count, u16 code) {
    if (!map || count == 0 || code > map[count - 1].code) return VX_FONT_NO_GLYPH;
    u32 lo = 0, hi = count;
    while (lo < hi) {
        const u32 mid = lo + (hi - lo) / 2;
        if (map[mid].code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < count && map[lo].code == code ? map[lo].glyph : VX_FONT_NO_GLYPH;
}

u16 VxFontFindGlyph(const VxFont* font, u16 code) {
    const VxFont* f = Resolve(font);
    if (!f) return VX_FONT_NO_GLYPH;
    if (IsTableFont(f)) {
        if (code >= VX_FONT_TABLE_CODES || !f->codeMap) return VX_FONT_NO_GLYPH;
        return ((const u8*)f->codeMap.Get())[code];
    }
    return VxFontSearchCodeMap(f->codeMap, f->codeCount, code);
}

const VxFontGlyph* VxFontGlyphOf(const VxFont* font, u16 glyph) {
    if (!font || glyph == VX_FONT_NO_GLYPH || glyph >= font->glyphCount || !font->glyphs) return nullptr;
    return &font->glyphs[glyph];
}

void VxFontCodesToGlyphs(const VxFont* font, u16* codes) {
    if (!codes) return;
    for (; *codes; ++codes) {
        const u16 g = VxFontFindGlyph(font, *codes);
        *codes = g == VX_FONT_NO_GLYPH ? VX_FONT_QUESTION : g;
    }
}

int VxFontTextToGlyphs(const VxFont* font, const char* text, u16* out, int max) {
    if (!out || max < 1) return 0;
    int n = 0;
    if (text) {
        const char* p = text;
        while (*p && n < max - 1) {
            VxWChar c = 0;
            p = VxUtf8DecodeChar(&c, p);
            u16 g = VxFontFindGlyph(font, c);
            if (g == VX_FONT_NO_GLYPH) g = VxFontFindGlyph(font, '?');
            out[n++] = g;
        }
    }
    out[n] = 0;
    return n;
}

// ---------------------------------------------------------------- settings

void VxFontSetSpacing(VxFont* font, f32 spacing) {
    if (VxFont* f = Resolve(font)) f->spacing = spacing;
}

f32 VxFontGetSpacing(const VxFont* font) {
    const VxFont* f = Resolve(font);
    return f ? f->spacing : 0.0f;
}

void VxFontSetScale(VxFont* font, f32 scaleX, f32 sizeY) {
    VxFont* f = Resolve(font);
    if (!f || !f->scaleX || !f->scaleY) return;
    *f->scaleX = scaleX;
    *f->scaleY = sizeY * 0.5f;
}

void VxFontSetCharSize(VxFont* font, f32 width, f32 height) {
    VxFont* f = Resolve(font);
    if (!f) return;
    const f32 size = height / f->lineHeight * 18.0f;
    const VxFontGlyph* m = VxFontGlyphOf(f, VxFontFindGlyph(f, 'M'));
    const f32 scaleX = m && m->width > 0.0f ? width / m->width * 7.0f : size / height;
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontSetScale(f, scaleX, size);
    VxFontPopFlags();
}

void VxFontSetColour(VxFont* font, u32 colour) {
    VxFont* f = Resolve(font);
    if (f && f->drawState) f->drawState->colour = colour;
}

void VxFontSetMatrix(VxFont* font, const VuMtx* matrix) {
    VxFont* f = Resolve(font);
    if (f && f->drawState && matrix) std::memcpy(&f->drawState->matrix, matrix, sizeof(VuMtx));
}

void VxFontSelect(VxFont* font) {
    VxFont* f = Resolve(font);
    if (!f) return;
    f->select = 1;
    g_font.current = f;
    g_font.spaceOverride = f->spaceWidth;
}
