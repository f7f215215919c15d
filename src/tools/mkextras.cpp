// The sample folder's start-up extras (see mkextras.h).
#include "tools/mkextras.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testsupport/pakwriter.h"
#include "tools/mkfont.h"
#include "vx2api/vx3d/pc/vxddswriter.h"

namespace mkextras {

namespace {

// Each channel is capped at 255 before shifting, since a larger value would spill into the channel
// above it. Alpha is fixed at full.
u32 Argb(u32 r, u32 g, u32 b) { return 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u); }

// Texels are stored row by row with no padding, so (x, y) lands at y * width + x. The painter is a
// plain function of position and keeps no state between calls.
Bytes Painted(u32 width, u32 height, u32 (*paint)(u32 x, u32 y)) {
    std::vector<u32> texels((size_t)width * height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) texels[(size_t)y * width + x] = paint(x, y);
    return ddswriter::Argb(width, height, texels, 1);
}

// Dark blue falling to black, a lighter band across the middle with a
// row of blocks in it: the loading screen's picture.
u32 LoadingTexel(u32 x, u32 y) {
    // Runs from 80 at the top row towards 0 at the bottom. The inner min keeps the unsigned
    // subtraction from wrapping.
    const u32 fall = 80 - std::min(80u, y * 80 / kLoadingPictureHeight);
    const bool band = y >= 52 && y < 76;
    // Blocks repeat every 24 texels, 16 filled and 8 empty. The first starts at 24 and the ninth
    // at 216, ending at 231, so the limit of 232 cuts none short.
    const bool block = band && y >= 58 && y < 70 && x >= 24 && x < 232 && (x - 24) % 24 < 16;
    if (block) return Argb(220, 170, 60);
    if (band) return Argb(40 + fall / 2, 50 + fall / 2, 90 + fall);
    return Argb(fall / 4, fall / 3, 30 + fall);
}

// A soft white spot on black, the overlay's light.
u32 OverlayTexel(u32 x, u32 y) {
    // Doubling the coordinates puts the centre between the two middle texels of an even size
    // without fractions: there dx and dy are -1 or 1.
    const s32 dx = (s32)x * 2 - (s32)kOverlayTextureSize + 1, dy = (s32)y * 2 - (s32)kOverlayTextureSize + 1;
    const s32 r2 = dx * dx + dy * dy, edge = (s32)(kOverlayTextureSize * kOverlayTextureSize);
    // Brightness falls with the squared distance. The r2 >= edge test comes first because a
    // negative result cast to u32 would become huge and Argb would cap it to white.
    const u32 v = r2 >= edge ? 0u : (u32)(255 * (edge - r2) / edge);
    return Argb(v, v, v);
}

// The windows lit from inside: warm panes in the dark frame.
u32 LitWindowTexel(u32 x, u32 y) {
    // Only the left and top three texels of every 32 are frame, so a 64 x 64 picture holds four
    // panes of 29 x 29.
    const bool frame = (x % 32) < 3 || (y % 32) < 3;
    return frame ? Argb(40, 40, 45) : Argb(180, 140, 60);
}

// ---- button glyphs

struct P {
    f32 x, y;
};

// The sign tells on which side of the line from a to b the point c lies; zero means on it.
f32 Cross(P a, P b, P c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }
// Either winding is accepted, so the corners in Ink may be listed in any order. Points on an edge
// count as inside.
bool InTriangle(P p, P a, P b, P c) {
    const f32 d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}
bool InRing(P p, f32 inner, f32 outer) {
    const f32 r = std::hypot(p.x, p.y);
    return r >= inner && r <= outer;
}
bool InBox(P p, f32 x0, f32 y0, f32 x1, f32 y1) { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }

// Whether a point (about the cell's middle, y down) is ink for glyph i:
// a ring round a mark. The order: pad up, down, left, right, triangle,
// circle, cross, square, r1, l1, r2, l2, start, select, the stick.
bool Ink(u32 i, P p) {
    if (InRing(p, 7.2f, 8.6f)) return true;
    // Reach of the marks from the middle, kept below the ring's inner radius of 7.2.
    const f32 k = 4.5f;
    switch (i) {
        case 0: return InTriangle(p, {0, -k}, {-k, k * 0.6f}, {k, k * 0.6f});
        case 1: return InTriangle(p, {0, k}, {-k, -k * 0.6f}, {k, -k * 0.6f});
        case 2: return InTriangle(p, {-k, 0}, {k * 0.6f, -k}, {k * 0.6f, k});
        case 3: return InTriangle(p, {k, 0}, {-k * 0.6f, -k}, {-k * 0.6f, k});
        // An outline: the large triangle minus a smaller one inside it.
        case 4: return InTriangle(p, {0, -k}, {-k, k * 0.7f}, {k, k * 0.7f}) &&
                       !InTriangle(p, {0, -k + 2.6f}, {-k + 2.2f, k * 0.7f - 1.2f}, {k - 2.2f, k * 0.7f - 1.2f});
        case 5: return InRing(p, 2.6f, 4.4f);
        case 6: return std::fabs(p.x) < k && (std::fabs(p.x - p.y) < 1.8f || std::fabs(p.x + p.y) < 1.8f);
        case 7: return InBox(p, -4, -4, 4, 4) && !InBox(p, -2.6f, -2.6f, 2.6f, 2.6f);
        // Glyphs 8 and 10 share the upper bar; only 10 adds the lower one. Glyphs 9 and 11 mirror
        // them to the left.
        case 8: case 10: return InBox(p, 0, -3.5f, 4.5f, -1.5f) || (i == 10 && InBox(p, 0, 1.5f, 4.5f, 3.5f));
        case 9: case 11: return InBox(p, -4.5f, -3.5f, 0, -1.5f) || (i == 11 && InBox(p, -4.5f, 1.5f, 0, 3.5f));
        case 12: return InTriangle(p, {k, 0}, {-k * 0.7f, -k}, {-k * 0.7f, k});
        case 13: return InBox(p, -4, -2, 4, 2);
        // Any index from 14 up gets this filled disc, so a longer code range needs new cases
        // above.
        default: return std::hypot(p.x, p.y) <= 3.2f;
    }
}

constexpr u32 kButtonCount = kButtonLast - kButtonFirst + 1;
constexpr u32 kPerRow = 128 / kButtonSize;

// Every glyph's alpha written into a texture of (luminance, alpha) pairs,
// white, 128 texels wide.
void PlaceButtons(std::vector<u8>* texels) {
    // Nothing checks bounds here: the buffer must already hold 128 * kFontTextureHeight texels of
    // two bytes.
    for (u32 i = 0; i < kButtonCount; ++i) {
        const VxFontGlyph at = ButtonGlyphRect(i);
        const std::vector<u8> alpha = ButtonGlyph(i);
        for (u32 y = 0; y < kButtonSize; ++y)
            for (u32 x = 0; x < kButtonSize; ++x) {
                const size_t t = (((size_t)at.v + y) * 128 + (size_t)at.u + x) * 2;
                (*texels)[t] = 255;
                (*texels)[t + 1] = alpha[(size_t)y * kButtonSize + x];
            }
    }
}

void AddButtonCodes(fontwriter::Font* f) {
    for (u32 i = 0; i < kButtonCount; ++i) {
        // The glyph's index is read before the push below, so each code points at the rectangle
        // added next. Sorting the codes later leaves these indices valid.
        f->codes.push_back(VxFontCode{(u16)(kButtonFirst + i), (u16)f->glyphs.size()});
        f->glyphs.push_back(ButtonGlyphRect(i));
    }
    // Fillers stay last; the codes before them sorted.
    std::stable_sort(f->codes.begin(), f->codes.end(),
                     [](const VxFontCode& a, const VxFontCode& b) { return a.code < b.code; });
}

}  // namespace

Bytes LoadingPicture() { return Painted(kLoadingPictureWidth, kLoadingPictureHeight, LoadingTexel); }
Bytes OverlayTexture() { return Painted(kOverlayTextureSize, kOverlayTextureSize, OverlayTexel); }

// The script loops for ever, holding each texture for the same wait. Its scriptname is the name
// AddWindowAnimation stores in the scene, so both must use kTexAnimScript.
std::string TexAnimScriptText() {
    const std::string wait = "wait " + std::to_string(kTexAnimFrames) + " 0\n";
    return std::string("; the tower's windows: lit, then dark\nscriptname ") + kTexAnimScript +
           "\nscriptmask 1\nlabel lights\ntex 0\n" + wait + "tex 1\n" + wait + "goto lights\n";
}

// The list's text names the script by the same constant as its bundle entry; change them together.
Bytes TexAnimBundle() {
    const std::string list = std::string("; the scripts of the sample\n") + kTexAnimScriptFile + "\n";
    const std::string script = TexAnimScriptText();
    return testsupport::BuildBundle({{kTexAnimList, Bytes(list.begin(), list.end()), 16, 0},
                                     {kTexAnimScriptFile, Bytes(script.begin(), script.end()), 16, 0}});
}

void AddWindowAnimation(scenewriter::Scene* s, u32 material, u16 texture) {
    // A null scene or an index outside the texture list leaves the scene untouched.
    if (!s || texture >= s->textures.size()) return;
    scenewriter::Texture lit;
    lit.dds = Painted(64, 64, LitWindowTexel);
    const char key[] = "glass_windows_lit";
    // Copies at most VX_TEX_KEY_SIZE characters, without the terminating zero.
    std::memcpy(lit.key, key, std::min<size_t>(sizeof key - 1, VX_TEX_KEY_SIZE));
    s->textures.push_back(lit);
    // Entry 0 is the existing texture and entry 1 the lit one. The push must come first, as size()
    // - 1 has to name the new texture.
    s->texAnims.push_back({kTexAnimScript, material, {texture, (u16)(s->textures.size() - 1)}});
}

std::vector<u8> ButtonGlyph(u32 i) {
    std::vector<u8> out((size_t)kButtonSize * kButtonSize, 0);
    const f32 half = kButtonSize * 0.5f;
    for (u32 y = 0; y < kButtonSize; ++y)
        for (u32 x = 0; x < kButtonSize; ++x) {
            u32 hits = 0;  // 4 x 4 samples a texel
            for (u32 sy = 0; sy < 4; ++sy)
                for (u32 sx = 0; sx < 4; ++sx)
                    hits += Ink(i, {(f32)x + (sx + 0.5f) / 4 - half, (f32)y + (sy + 0.5f) / 4 - half});
            // Coverage becomes alpha: 8 hits give 128, while 16 give 256, which would wrap to 0 in
            // a u8 without the cap.
            out[(size_t)y * kButtonSize + x] = (u8)std::min(255u, hits * 16);
        }
    return out;
}

// Cells fill left to right, then down: index kPerRow starts the second row at u = 0. PlaceButtons
// and AddButtonCodes both use this, which keeps picture and metrics in step.
VxFontGlyph ButtonGlyphRect(u32 i) {
    return VxFontGlyph{(f32)((i % kPerRow) * kButtonSize), (f32)(kButtonTop + (i / kPerRow) * kButtonSize),
                       (f32)kButtonSize};
}

Bytes ButtonFont() {
    fontwriter::Font f;
    f.lineHeight = (f32)kButtonSize;
    f.baseline = 13.0f;
    f.spaceWidth = 4.0f;
    f.glyphs.push_back(VxFontGlyph{0.0f, 0.0f, 0.0f});  // glyph 0: never drawn
    AddButtonCodes(&f);
    std::vector<u8> texels((size_t)128 * kFontTextureHeight * 2, 0);
    // Empty texels are white with zero alpha, so blending with a neighbour at a glyph's edge does
    // not darken it.
    for (size_t t = 0; t < texels.size(); t += 2) texels[t] = 255;
    PlaceButtons(&texels);
    return fontwriter::Packed(f, fontwriter::DdsA8L8(128, kFontTextureHeight, texels));
}

// Returns 1 on success; on failure returns 0 and leaves *out unwritten.
int MenuFont(const std::string& ttf, Bytes* out, std::string* why) {
    mkfont::Options o;
    o.ttf = ttf;
    mkfont::Result r;
    if (!mkfont::Build(o, &r, why)) return 0;
    if (o.texture != 128 || o.lineHeight != kButtonSize) {
        if (why) *why = "the built-in font's layout changed under the button glyphs";
        return 0;
    }
    // The characters keep their texels: the texture only grows downwards.
    std::vector<u8> texels = r.texels;
    // Growing at the end keeps every old texel in place only because the row width stays 128,
    // which the check above ensures. It must precede PlaceButtons, which writes without growing
    // the buffer.
    texels.resize((size_t)128 * kFontTextureHeight * 2, 0);
    for (size_t t = r.texels.size(); t < texels.size(); t += 2) texels[t] = 255;
    PlaceButtons(&texels);
    AddButtonCodes(&r.font);
    *out = fontwriter::Packed(r.font, fontwriter::DdsA8L8(128, kFontTextureHeight, texels));
    return 1;
}

void PromptWindow(GuiScriptWriter& w, const char* name) {
    w.Begin("Window").Name(name).Position(40, 440).Size(300, 24).Line("Style", {"MenuText"})
        .Line("Text", {kPromptLabel}).End();
}

}  // namespace mkextras
