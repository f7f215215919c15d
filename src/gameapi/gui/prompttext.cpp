// Button-prompt text.
//
// Texts on screen name controls with tags in double square brackets,
// "[[accept]]" or "[[back]]": an action name (fire, target, block, pickup,
// throw, nitro, accept, back) that stands for a pad button, or a button name
// itself. Expansion asks the input layer which control player 0's mapping
// binds to that button: a keyboard key is named as it stands, anything else
// in angle brackets. Expanded text is UTF-8; it becomes glyphs of the prompt
// font (the override font when set, else the menu font), where the button
// glyphs U+0531 to U+053F draw the pad's button images.
//
// Drawing (2D, positions from -1 to 1 with y up): a text is broken into at
// most 8 lines, by its "\n" escapes, greedily for left- or right-aligned
// text, else into lines of about equal length at the nearest break; the
// whole block is then squeezed, never wrapped further, to the maximum
// width. "~c" switches the colour to entry c - '0' of a 12-entry palette
// (an index outside it is clamped to its ends), "~~" back to the call's.
//
// Every buffer is fixed and on the stack: the expansion writes at most 480
// bytes into 512, a tag name is collected into 512 bytes and cut beyond
// that, a line holds 511 bytes, a glyph list 512 entries; longer texts are
// cut, never overrun. Nothing is allocated per call.
#include "gameapi/gui/prompttext.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartbase.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

// A line may fill at most nine tenths of the maximum width before BreakLines adds another. Cuts
// rarely fall exactly where the even share puts them, so this leaves some room.
constexpr f32 kBreakWidthSlack = 0.9f;
// Counted in bytes, not characters, and inclusive: a search looks at the start position and 20
// bytes beyond it.
constexpr int kBreakSearch = 20;
constexpr u16 kNoGlyph = 0xFFFF;
constexpr int kJapanese = 0;

// Red, green, blue on the font's 0 to 128 scale.
const u8 kPalette[kPromptPaletteSize][3] = {
    {128, 128, 128}, {128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {0, 128, 128}, {128, 0, 128},
    {128, 128, 0},   {128, 96, 0}, {0, 0, 0},   {0, 0, 0},   {0, 0, 0},     {0, 0, 0},
};

// ---------------------------------------------------------------- the font table

// Stand-ins for entries a table leaves out: nothing found, measured or drawn.
u16 NoFind(VxFont*, u16) { return 0xFFFF; }
f32 NoMeasure(VxFont*, const u16*) { return 0.0f; }
f32 NoSize(VxFont*) { return 0.0f; }
void NoFontScale(VxFont*, f32, f32) {}
void NoFontWord(VxFont*, u32) {}
void NoFontPosition(VxFont*, f32, f32, f32) {}
void NoFontGlyphs(VxFont*, const u16*) {}
void NoMode(int) {}
void NoFlags(u32) {}
void NoPop() {}
void NoWidth(f32) {}
void NoMatrix(VxFont*, const VuMtx*) {}
void NoSpacing(VxFont*, f32) {}
int NoControl(int, int, char* text) {
    if (text) text[0] = 0;
    return 0;
}
const VuMtx* NoCamera() { return nullptr; }
void NoCopy(VxFont*, VxFont*) {}
f32 NoSpacingRead(VxFont*) { return 0.0f; }

PromptFontOps Completed(const PromptFontOps* o) {
    PromptFontOps c = o ? *o : PromptFontOps{};
    if (!c.findGlyph) c.findGlyph = NoFind;
    if (!c.glyphsWidth) c.glyphsWidth = NoMeasure;
    if (!c.height) c.height = NoSize;
    if (!c.baseline) c.baseline = NoSize;
    if (!c.setScale) c.setScale = NoFontScale;
    if (!c.setColour) c.setColour = NoFontWord;
    if (!c.setPosition) c.setPosition = NoFontPosition;
    if (!c.printGlyphs) c.printGlyphs = NoFontGlyphs;
    if (!c.setCoordMode) c.setCoordMode = NoMode;
    if (!c.pushFlags) c.pushFlags = NoFlags;
    if (!c.popFlags) c.popFlags = NoPop;
    if (!c.pushCoordMode) c.pushCoordMode = NoMode;
    if (!c.popCoordMode) c.popCoordMode = NoPop;
    if (!c.setSpaceWidth) c.setSpaceWidth = NoWidth;
    if (!c.setMatrix) c.setMatrix = NoMatrix;
    if (!c.setSpacing) c.setSpacing = NoSpacing;
    if (!c.controlName) c.controlName = NoControl;
    if (!c.cameraMatrix) c.cameraMatrix = NoCamera;
    if (!c.copyButtonGlyphs) c.copyButtonGlyphs = NoCopy;
    if (!c.spacing) c.spacing = NoSpacingRead;
    return c;
}

// The one state shared by all the prompt calls. The fonts and shell variables are borrowed
// pointers, so they must outlive their use here.
struct PromptState {
    VxFont* menuFont;
    VxFont* overrideFont;
    VxFont* font3D;
    VxFont* buttonFont;
    // Multiplies the horizontal glyph scale only; heights are not affected.
    f32 glyphScale;
    // Multiplies x and the maximum width, but not y.
    f32 positionScale;
    int coordSwitch;
    // While nonzero, the drawing calls return at once, and a measurement through Draw leaves its
    // layout untouched. Text3DWidth still measures.
    int counting;
    u32 lastColour;
    // These shell values are read through their pointers at each icon draw, so a change by their
    // owner takes effect without another call here.
    const s32* guiLoaded;
    const s32* smallIcons;
    const f32* hudIconOffset;
    int wide;
    GuiIcon* icons[4];
    // Saved around the GUI's draw pass.
    f32 savedGlyphScale;
    f32 savedPositionScale;
    // HookFontDestroyed has to clear this as well as overrideFont, or HookRestore would bring back
    // a destroyed font.
    VxFont* savedOverride;
};

PromptState g_prompt = {nullptr, nullptr, nullptr, nullptr, 1.0f, 1.0f, 1, 0, 0,      nullptr,
                        nullptr, nullptr, 0,       {},      1.0f, 1.0f, nullptr};
PromptFontOps g_ops;
bool g_opsSet = false;

// The table in use, the engine's until one is set.
const PromptFontOps& Ops() {
    // Filled on first use, so no start-up call is needed. PromptTextSetFontOps sets the same flag,
    // which keeps a table set earlier from being replaced here.
    if (!g_opsSet) {
        g_ops = Completed(PromptFontOpsEngine());
        g_opsSet = true;
    }
    return g_ops;
}

// The override wins over the menu font. The result is null when neither is set, and callers must
// check for that.
VxFont* PromptFont() { return g_prompt.overrideFont ? g_prompt.overrideFont : g_prompt.menuFont; }

// Counts the continuation bytes actually present instead of trusting the lead byte, so a sequence
// cut short by the terminating zero does not lead past the end. E2 82 AC gives 3; a stray
// continuation byte gives 1, so callers always advance.
int SequenceLength(const char* p) {
    u8 lead = (u8)p[0];
    if (lead < 0xC0) return 1;
    int n = 1;
    while (((u8)p[n] & 0xC0) == 0x80 && n < 4) ++n;
    return n;
}

bool IsButton(VxWChar c) { return c >= kPromptButtonFirst && c <= kPromptButtonLast; }

// Tries the character, then the missing-glyph sign, then '?'. It can still return kNoGlyph when
// the font has none of them, and callers skip that character.
u16 GlyphOf(VxFont* font, VxWChar c) {
    u16 g = Ops().findGlyph(font, c);
    if (g == kNoGlyph) g = Ops().findGlyph(font, kPromptMissingGlyph);
    if (g == kNoGlyph) g = Ops().findGlyph(font, '?');
    return g;
}

// Glyphs of text in font; which: 0 all, 1 only button glyphs, 2 only others.
int Glyphs(VxFont* font, const char* text, u16* out, int which) {
    // out must hold kPromptGlyphsMax entries, the last of them kept for the closing 0. The count
    // returned leaves that 0 out.
    int n = 0;
    const char* p = text;
    while (p && *p && n < kPromptGlyphsMax - 1) {
        if (*p == '~') {
            if (!p[1]) break;
            // A colour escape takes no width: the tilde and the whole character after it are
            // skipped, even when that character is several bytes long.
            p += 1 + SequenceLength(p + 1);
            continue;
        }
        VxWChar c = 0;
        p = VxUtf8DecodeChar(&c, p);
        // U+00AC is shown as a space. IsBreak looks for the plain space only, so outside Japanese
        // text this one holds its neighbours together on a line.
        if (c == 0xAC) c = ' ';
        bool button = IsButton(c);
        if ((which == 1 && !button) || (which == 2 && button)) continue;
        u16 g = GlyphOf(font, c);
        // A glyph 0 must not enter the list, because 0 marks its end and would hide everything
        // behind it.
        if (g == kNoGlyph || g == 0) continue;
        out[n++] = g;
    }
    out[n] = 0;
    return n;
}

// The width is in the font's current scale and coordinate mode, so both must be set before
// calling. Text without glyphs is 0 wide, and the font is not asked.
f32 WidthOf(VxFont* font, const char* text, int which) {
    u16 g[kPromptGlyphsMax];
    if (Glyphs(font, text, g, which) == 0) return 0.0f;
    return Ops().glyphsWidth(font, g);
}

// Halves the 0 to 255 colour parts to the font's 0 to 128 scale but keeps alpha whole, with red in
// the lowest byte. Red 255, green 128, blue 0, alpha 128 gives 0x8000407F.
u32 Pack(int r, int g, int b, int a) {
    auto clamp = [](int v, int hi) { return (u32)(v < 0 ? 0 : v > hi ? hi : v); };
    return clamp(a, 255) << 24 | clamp(b / 2, 128) << 16 | clamp(g / 2, 128) << 8 | clamp(r / 2, 128);
}

// Written as a negated "inside" test so that a NaN, which fails every comparison, counts as
// outside.
bool OutsideScreen(f32 x, f32 y) {
    return !(x >= -kPromptPositionLimit && x <= kPromptPositionLimit && y >= -kPromptPositionLimit &&
             y <= kPromptPositionLimit);
}

// One line of already expanded text. colour: the colour the line starts
// in (a palette escape changes it); call: the call's own colour.
void DrawLine(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags, u32 call, u32* colour) {
    VxFont* font = PromptFont();
    // The position is tested again for each line, so one line of a block can be dropped while the
    // others are drawn.
    if (!font || !text || !text[0] || g_prompt.counting || OutsideScreen(x, y)) return;
    Ops().setCoordMode(g_prompt.coordSwitch ? kPromptCoordModeOn : kPromptCoordModeOff);
    // The global glyph scale is applied here, so callers pass scaleX without it.
    const f32 sx = scaleX * g_prompt.glyphScale;
    Ops().setScale(font, sx, scaleY);
    // This width sets the alignment, and it is also the total that the two scales below try to
    // keep.
    const f32 W = WidthOf(font, text, 0);
    const f32 H = Ops().height(font);
    f32 otherScale = sx, buttonScale = sx;
    // In horizontally narrowed text, button images are narrowed only half as much and the other
    // glyphs make up the difference. With sx 0.5 and scaleY 1, buttons get 0.75. If buttons took
    // 0.2 and the rest 0.8 at 0.5, the buttons now take 0.3, so the rest gets (1.0 - 0.3) / 0.8 *
    // 0.5 = 0.4375.
    if (sx < scaleY) {
        buttonScale = (sx + scaleY) * 0.5f;
        Ops().setScale(font, buttonScale, scaleY);
        f32 buttons = WidthOf(font, text, 1);
        // The other glyphs must be measured at sx again, because the correction below is a factor
        // relative to sx.
        Ops().setScale(font, sx, scaleY);
        f32 others = WidthOf(font, text, 2);
        // A line of buttons alone has nothing to shrink, and the test also avoids dividing by
        // zero.
        if (others > 0.0f) otherScale = (W - buttons) / others * sx;
    }
    f32 py = y + Ops().baseline(font) - H * 0.5f;
    if (flags & kPromptLower) py += H * 0.5f;
    else if (flags & kPromptHigher) py -= H * 0.5f;
    // Left wins if both flags are set; with neither, x is the middle of the line.
    f32 px = (flags & kPromptLeft) ? x : (flags & kPromptRight) ? x - W : x - W * 0.5f;

    const u32 callAlpha = call & 0xFF000000u;
    // A black call is how a shadow is drawn. Palette escapes are then ignored, so the shadow of
    // coloured text stays black.
    const bool black = (call & 0x00FFFFFFu) == 0;
    u16 run[kPromptGlyphsMax];
    int n = 0;
    bool runButton = false;
    u32 runColour = *colour;
    // Prints the glyphs gathered so far in one scale and colour, then moves px on by their width.
    // It uses runColour rather than *colour, since an escape may already have changed *colour for
    // the glyphs still to come.
    auto flush = [&] {
        if (n == 0) return;
        run[n] = 0;
        Ops().setScale(font, runButton ? buttonScale : otherScale, scaleY);
        Ops().setColour(font, runColour);
        Ops().setPosition(font, px, py, z);
        Ops().printGlyphs(font, run);
        px += Ops().glyphsWidth(font, run);
        n = 0;
    };
    const char* p = text;
    while (*p) {
        if (*p == '~') {
            if (!p[1]) break;
            // "~~" keeps this value, the call's own colour; another character picks a palette
            // entry instead.
            u32 next = call;
            if (p[1] != '~') {
                // Red lowest, as the packed colour has it; the call's alpha.
                next = black ? call : callAlpha | PromptPaletteColour(PromptPaletteIndex(p[1]));
            }
            *colour = next;
            p += 1 + SequenceLength(p + 1);
            continue;
        }
        VxWChar c = 0;
        p = VxUtf8DecodeChar(&c, p);
        if (c == 0xAC) c = ' ';
        u16 g = GlyphOf(font, c);
        if (g == kNoGlyph || g == 0) continue;
        // Without narrowing, both scales are equal, so buttons need no run of their own.
        bool button = IsButton(c) && sx < scaleY;
        // The run is split only when a glyph that differs really arrives. Several escapes in a
        // row, or one at the end of the line, cost no extra print.
        if (n > 0 && (button != runButton || *colour != runColour)) flush();
        if (n == 0) {
            runButton = button;
            runColour = *colour;
        }
        if (n < kPromptGlyphsMax - 1) run[n++] = g;
    }
    flush();
}

// ---------------------------------------------------------------- line breaking

bool MultiByte(const char* t, int i) { return ((u8)t[i]) >= 0x80; }

// Tells whether a line may end just before byte i. The end of the text always counts, its start
// never does.
bool IsBreak(const char* t, int len, int i) {
    if (i >= len) return true;
    if (i <= 0) return false;
    if (((u8)t[i] & 0xC0) == 0x80) return false;  // inside a character
    if (t[i - 1] == '~') return false;            // an escape stays whole
    char c = t[i], n = i + 1 < len ? t[i + 1] : 0;
    // A space before such punctuation is no break, so "Quoi ?" keeps its question mark on the same
    // line.
    if (c == ' ') return !(n == '!' || n == '?' || n == ';' || n == ':');
    // Only the last of several dots is a break. In "wait..." the break lies before the third dot,
    // and Trailing then moves that dot up to the line it ends, so the dots stay together.
    if (c == '.') return n != '.';
    if (c == '-' || c == ',') return true;
    // Japanese text may have no spaces, so it can also break where single-byte and multi-byte
    // characters meet, and at intervals within a multi-byte stretch.
    if (VxGetLanguage() == kJapanese) {
        int prev = i - 1;
        while (prev > 0 && ((u8)t[prev] & 0xC0) == 0x80) --prev;
        if (MultiByte(t, prev) != MultiByte(t, i)) return true;
        if (MultiByte(t, i)) {
            // Counts the multi-byte characters from the start of the text, not of the line. In
            // text of three-byte characters only, breaks fall before bytes 12, 24 and so on, that
            // is after every fourth character.
            int count = 0;
            for (int k = 0; k < i; ++k)
                if ((u8)t[k] >= 0xC0) ++count;
            if (count > 0 && count % 4 == 0) return true;
        }
    }
    return false;
}

// Returns the first break at or after from, at most len, or -1 when none lies within the search
// range.
int ForwardBreak(const char* t, int len, int from) {
    for (int k = 0; k <= kBreakSearch; ++k)
        if (IsBreak(t, len, from + k)) return from + k > len ? len : from + k;
    return -1;
}

// Looks outwards on both sides, and the later break wins a tie. With no break in range it returns
// at itself, so the caller always gets a cut.
int NearestBreak(const char* t, int len, int at) {
    for (int k = 0; k <= kBreakSearch; ++k) {
        if (at + k <= len && IsBreak(t, len, at + k)) return at + k;
        if (at - k > 0 && IsBreak(t, len, at - k)) return at - k;
    }
    return at;
}

// IsBreak places the break in front of these characters. Callers take them along to the end of the
// line instead of letting them start the next one.
bool Trailing(char c) { return c == '-' || c == '.' || c == ','; }

// out must hold kPromptLineSize bytes. A longer range is cut, and a reversed one gives an empty
// string.
void CopyRange(char* out, const char* t, int from, int to) {
    int n = to - from;
    if (n > kPromptLineSize - 1) n = kPromptLineSize - 1;
    if (n < 0) n = 0;
    for (int i = 0; i < n; ++i) out[i] = t[from + i];
    out[n] = 0;
}

// Measures through a line-sized copy, so colour escapes add nothing and only what a line can hold
// is counted.
f32 RangeWidth(VxFont* font, const char* t, int from, int to) {
    char line[kPromptLineSize];
    CopyRange(line, t, from, to);
    return WidthOf(font, line, 0);
}

struct Lines {
    char text[kPromptLinesMax][kPromptLineSize];
    int count;
};

// Looks for the two characters backslash and n as they stand in the text, not for a newline
// character.
int CountEscapes(const char* t) {
    int n = 0;
    for (const char* p = t; *p; ++p)
        if (p[0] == '\\' && p[1] == 'n') ++n;
    return n;
}

// Explicit escapes decide the lines when there are any, and the width is then ignored. Otherwise
// W, the width of the whole text, gives the number of lines, and the text is filled greedily or
// split evenly. Lines may end up wider than maxWidth; Draw squeezes them afterwards.
void BreakLines(VxFont* font, const char* t, f32 W, f32 maxWidth, int maxLines, u32 flags, Lines* out) {
    const int len = VxStrLen(t);
    out->count = 0;
    // Zero, a negative number or too large a number all mean the most that Lines can hold.
    if (maxLines <= 0 || maxLines > kPromptLinesMax) maxLines = kPromptLinesMax;
    if (CountEscapes(t) > 0) {
        const char* p = t;
        while (out->count < maxLines) {
            while (*p == ' ') ++p;
            const char* e = p;
            while (*e && !(e[0] == '\\' && e[1] == 'n')) ++e;
            // One line for each escape, empty ones included, up to maxLines; text beyond that is
            // dropped. Empty lines at the end are removed below, so a closing escape adds no
            // height.
            CopyRange(out->text[out->count++], p, 0, (int)(e - p));
            if (!*e) break;
            p = e + 2;
        }
    } else {
        // Past the most lines the count only needs to say "too many".
        f32 ratio = W / maxWidth;
        // The range is tested before the cast because converting a huge or NaN ratio to int is
        // undefined. A ratio of 2.5 gives 3 lines.
        int lines = ratio >= 0.0f && ratio < (f32)kPromptLinesMax ? (int)ratio + 1 : kPromptLinesMax + 1;
        // A width of 1.9 against a maximum of 1.0 gives 2 lines at first, but each would be 0.95
        // wide, over the 0.9 allowed, so it becomes 3. At 2.5 the three lines average 0.83 and
        // stay.
        if (lines <= kPromptLinesMax && W / (f32)lines > kBreakWidthSlack * maxWidth) ++lines;
        bool overflow = false;
        // With too few lines allowed, greedy filling would pile the rest onto the last line. The
        // overflow flag sends aligned text to the even split too, which keeps the later squeeze
        // smaller.
        if (lines > maxLines) {
            lines = maxLines;
            overflow = true;
        }
        if (lines <= 1) {
            CopyRange(out->text[0], t, 0, len);
            out->count = 1;
        } else if ((flags & (kPromptLeft | kPromptRight)) && !overflow) {
            int start = 0;
            for (int line = 0; line < lines; ++line) {
                while (start < len && t[start] == ' ') ++start;
                // The last line takes all that is left, whatever its width, so no text is lost
                // here.
                if (line == lines - 1) {
                    CopyRange(out->text[out->count++], t, start, len);
                    break;
                }
                int end = -1, at = start;
                for (;;) {
                    // Starting at at + 1 moves the search past the break already accepted.
                    int b = ForwardBreak(t, len, at + 1);
                    if (b < 0) break;
                    // The first break is accepted unmeasured, so a word wider than the limit still
                    // gets a line and the loop moves on.
                    if (end >= 0 && RangeWidth(font, t, start, b) >= maxWidth) break;
                    end = b;
                    at = b;
                    if (b >= len) break;
                }
                // No break within reach: the rest of the text goes on this line, and the empty
                // lines after it are trimmed at the end.
                if (end < 0) end = len;
                int stop = end < len && Trailing(t[end]) ? end + 1 : end;
                CopyRange(out->text[out->count++], t, start, stop);
                start = stop;
            }
        } else {
            int start = 0;
            for (int line = 0; line < lines; ++line) {
                while (start < len && (t[start] == ' ' || Trailing(t[start]))) ++start;
                // Aims at equal shares of bytes, not of measured width: 30 bytes on 3 lines are
                // cut near 10 and 20. The product is taken in 64 bits so that it cannot overflow.
                int cut = line == lines - 1 ? len : NearestBreak(t, len, (int)((long long)(line + 1) * len / lines));
                // The previous line may have run past this line's target. The line is then empty
                // rather than repeating text.
                if (cut < start) cut = start;
                int stop = cut < len && Trailing(t[cut]) ? cut + 1 : cut;
                CopyRange(out->text[out->count++], t, start, stop);
                start = stop;
            }
        }
    }
    while (out->count > 1 && out->text[out->count - 1][0] == 0) --out->count;
}

// Expands, measures, breaks, squeezes, then draws line by line. When it returns early, layout is
// left as the caller had it, so a caller that reads it must initialise it first.
void Draw(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags, int r, int g, int b,
          f32 maxWidth, int maxLines, PromptLayout* layout, int measureOnly, int alpha) {
    VxFont* font = PromptFont();
    if (!font || !text || !text[0] || g_prompt.counting || OutsideScreen(x, y)) return;
    x *= g_prompt.positionScale;
    // Zero or less asks for the default width; the position scale applies to either.
    if (maxWidth <= 0.0f) maxWidth = kPromptDefaultWidth;
    maxWidth *= g_prompt.positionScale;
    char expanded[kPromptTextSize];
    // Tags must be expanded before measuring, because a key name can be longer or shorter than its
    // tag.
    PromptTextExpandTags(text, expanded);
    Ops().setCoordMode(g_prompt.coordSwitch ? kPromptCoordModeOn : kPromptCoordModeOff);
    // The scale has to be set before W and H are read, since both depend on it.
    Ops().setScale(font, scaleX * g_prompt.glyphScale, scaleY);
    const f32 W = WidthOf(font, expanded, 0);
    const f32 H = Ops().height(font);
    Lines lines;
    BreakLines(font, expanded, W, maxWidth, maxLines, flags, &lines);
    f32 widest = 0.0f;
    for (int i = 0; i < lines.count; ++i) {
        f32 w = WidthOf(font, lines.text[i], 0);
        if (w > widest) widest = w;
    }
    // One factor serves the whole block, so its lines keep the same glyph size. A widest line of
    // 2.0 against 1.6 multiplies scaleX by 0.8; the height stays as it was.
    if (widest > maxWidth) {
        scaleX *= maxWidth / widest;
        widest = maxWidth;
    }
    // Holds the scaled x and the squeezed width. The height has the opposite sign to the font's
    // own, so HookMeasure takes its absolute value.
    if (layout) *layout = PromptLayout{x, y, widest, -(f32)lines.count * H};
    if (measureOnly) return;
    const u32 call = Pack(r, g, b, alpha);
    // Kept across the lines, so a colour escape on one line still holds on the next.
    u32 colour = call;
    const int last = lines.count - 1;
    for (int i = 0; i < lines.count; ++i) {
        // For three lines of height H, the offsets from y are 0, H, 2H with kPromptHigher, -2H,
        // -H, 0 with kPromptLower, and -H, 0, H with neither. DrawLine then applies the same flags
        // within each line.
        f32 yi = (flags & kPromptHigher) ? y + (f32)i * H
                                         : y - (f32)last * H * ((flags & kPromptLower) ? 1.0f : 0.5f) + (f32)i * H;
        DrawLine(lines.text[i], x, yi, z, scaleX, scaleY, flags, call, &colour);
    }
    g_prompt.lastColour = colour;
}

// ---------------------------------------------------------------- the GUI's entries

void HookDraw(const char* text, f32 x, f32 y, f32 sx, f32 sy, u32 flags, u32 colour, f32 wrap, int maxLines) {
    // The colour comes with red in the lowest byte and alpha in the highest. Pack halves the
    // colour parts again, so they are expected on a 0 to 255 scale.
    Draw(text, x, y, 0.0f, sx, sy, flags, (int)(colour & 0xFF) , (int)(colour >> 8 & 0xFF), (int)(colour >> 16 & 0xFF),
         wrap, maxLines, nullptr, 0, (int)(colour >> 24));
}

// The clone is preferred where one exists, so measuring, icon placement and the destroyed-font
// check must all reckon with either pointer.
VxFont* StyleFont(const GuiStyle* style) {
    if (!style || !style->font) return nullptr;
    return style->font->clone ? style->font->clone : style->font->font;
}

// The style's font stays the override after this call, until something else sets it or HookRestore
// brings the saved one back. Width and line count are passed as 0, meaning the defaults.
f32 HookMeasure(const char* text, const GuiStyle* style, f32 sx, f32 sy) {
    if (VxFont* f = StyleFont(style)) g_prompt.overrideFont = f;
    PromptLayout layout{};
    Draw(text, 0.0f, 0.0f, 0.0f, sx, sy, 0, 0, 0, 0, 0.0f, 0, &layout, 1, 0);
    return layout.height < 0.0f ? -layout.height : layout.height;
}

void HookFontDestroyed(GuiFont* font) {
    if (!font) return;
    // Both the current and the saved override are checked, against the font and its clone, since
    // StyleFont may have handed out either.
    VxFont** slots[2] = {&g_prompt.overrideFont, &g_prompt.savedOverride};
    for (VxFont** slot : slots)
        if (*slot && (*slot == font->font || *slot == font->clone)) *slot = nullptr;
}

// There is one set of saved values, so saves do not nest: a second one before HookRestore replaces
// the first.
void HookSave() {
    g_prompt.savedGlyphScale = g_prompt.glyphScale;
    g_prompt.savedPositionScale = g_prompt.positionScale;
    g_prompt.savedOverride = g_prompt.overrideFont;
}

void HookRestore() {
    g_prompt.glyphScale = g_prompt.savedGlyphScale;
    g_prompt.positionScale = g_prompt.savedPositionScale;
    g_prompt.overrideFont = g_prompt.savedOverride;
}

}  // namespace

// ---------------------------------------------------------------- settings

void PromptTextSetFontOps(const PromptFontOps* ops) {
    // The table is copied, so the caller's need not outlive the call. Null goes back to the
    // engine's table.
    g_ops = Completed(ops ? ops : PromptFontOpsEngine());
    g_opsSet = true;
}

void PromptTextSetScale(f32 glyphScaleX, f32 positionScaleX) {
    g_prompt.glyphScale = glyphScaleX;
    g_prompt.positionScale = positionScaleX;
}

void PromptTextGetScale(f32* glyphScaleX, f32* positionScaleX) {
    if (glyphScaleX) *glyphScaleX = g_prompt.glyphScale;
    if (positionScaleX) *positionScaleX = g_prompt.positionScale;
}

void PromptTextSetOverrideFont(VxFont* font) { g_prompt.overrideFont = font; }
VxFont* PromptTextOverrideFont() { return g_prompt.overrideFont; }
void PromptTextSetMenuFont(VxFont* font) { g_prompt.menuFont = font; }
VxFont* PromptTextMenuFont() { return g_prompt.menuFont; }
void PromptTextSet3DFont(VxFont* font) { g_prompt.font3D = font; }
void PromptTextSetCoordSwitch(int on) { g_prompt.coordSwitch = on; }
void PromptTextSetCounting(int on) { g_prompt.counting = on; }

// Sets the mode at once as well as the switch that later draws read, and drops the override so
// that PromptFont gives the menu font.
void PromptTextSelectMenuFont() {
    g_prompt.coordSwitch = 1;
    Ops().setCoordMode(kPromptCoordModeOn);
    g_prompt.overrideFont = nullptr;
    Ops().setSpaceWidth(kPromptMenuSpaceWidth);
}

// Clears fonts, scales, shell pointers and cached icons, but keeps the font table that is in use.
void PromptTextReset() {
    g_prompt = PromptState{nullptr, nullptr, nullptr, nullptr, 1.0f, 1.0f, 1, 0, 0,      nullptr,
                           nullptr, nullptr, 0,       {},      1.0f, 1.0f, nullptr};
}

// Keeps the pointers, not the values. Cached icons are dropped so that the next prompt looks them
// up again.
void PromptHookSetShell(const s32* guiLoaded, const s32* smallIcons, const f32* hudIconOffset, int wide) {
    g_prompt.guiLoaded = guiLoaded;
    g_prompt.smallIcons = smallIcons;
    g_prompt.hudIconOffset = hudIconOffset;
    g_prompt.wide = wide;
    for (GuiIcon*& i : g_prompt.icons) i = nullptr;
}

// ---------------------------------------------------------------- fonts

VxFont* PromptTextLoadButtonFont(const char* name, PromptFontLoader load) {
    // Loads once: after a success, later names are ignored, while a failed load is tried again on
    // the next call.
    if (!g_prompt.buttonFont && load && name) g_prompt.buttonFont = load(name);
    // Runs on every call, so calling again after the menu font has changed gives the new one its
    // button glyphs.
    if (g_prompt.buttonFont) FontCopyButtonGlyphs(nullptr, nullptr);
    return g_prompt.buttonFont;
}

VxFont* PromptTextButtonFont() { return g_prompt.buttonFont; }

f32 PromptTextFontSpacing(VxFont* font) { return font ? Ops().spacing(font) : 0.0f; }
void PromptTextSetFontSpacing(VxFont* font, f32 spacing) {
    if (font) Ops().setSpacing(font, spacing);
}

// Null means the menu font as destination and the button font as source. Nothing is copied if
// either is unset or both are the same font.
void FontCopyButtonGlyphs(VxFont* destination, VxFont* source) {
    VxFont* d = destination ? destination : g_prompt.menuFont;
    VxFont* s = source ? source : g_prompt.buttonFont;
    if (d && s && d != s) Ops().copyButtonGlyphs(d, s);
}

// ---------------------------------------------------------------- tags

void PromptTagToControlName(const char* tag, char* out) {
    // Resolves in two steps: "accept" becomes "cross", then control 14. A tag that is already a
    // button name, such as "l1", skips the first step and gives 17. Case does not matter.
    static const struct {
        const char* action;
        const char* button;
    } kActions[] = {{"fire", "cross"},    {"target", "l1"},  {"block", "l2"},  {"pickup", "circle"},
                    {"throw", "circle"},  {"nitro", "l1"},   {"accept", "cross"}, {"back", "triangle"}};
    static const struct {
        const char* name;
        int number;
    } kButtons[] = {{"padup", 8},     {"paddown", 9}, {"padleft", 10}, {"padright", 11}, {"triangle", 12},
                    {"circle", 13},   {"cross", 14},  {"square", 15},  {"r1", 16},       {"l1", 17},
                    {"r2", 18},       {"l2", 19},     {"start", 22},   {"select", 23}};
    if (!out) return;
    out[0] = 0;
    const char* name = tag ? tag : "";
    for (const auto& a : kActions)
        if (VxStrICmp(name, a.action) == 0) name = a.button;
    // An unknown tag still goes to the input layer, with -1 as its number.
    int number = -1;
    for (const auto& b : kButtons)
        if (VxStrICmp(name, b.name) == 0) number = b.number;
    char control[kPromptControlSize];
    int keyboard = Ops().controlName(0, number, control);
    if (keyboard) GuiCopyCut(out, kPromptTagSize, control);
    else {
        // The loop stops once n reaches kPromptControlSize, so the closing bracket and the zero
        // fit in the three extra bytes.
        char bracketed[kPromptControlSize + 3];
        int n = 0;
        bracketed[n++] = '<';
        for (const char* p = control; *p && n < kPromptControlSize; ++p) bracketed[n++] = *p;
        bracketed[n++] = '>';
        bracketed[n] = 0;
        GuiCopyCut(out, kPromptTagSize, bracketed);
    }
}

// out must hold kPromptTextSize bytes. Colour and line escapes pass through unchanged for the
// drawing code to handle.
void PromptTextExpandTags(const char* text, char* out) {
    if (!out) return;
    out[0] = 0;
    if (!text) return;
    int o = 0;
    const char* p = text;
    while (*p && o < kPromptTextLimit) {
        if (p[0] == '[' && p[1] == '[') {
            p += 2;
            char tag[kPromptTagSize];
            int n = 0;
            // The name runs to the first closing bracket or the end of the text, so an unclosed
            // tag swallows everything after it.
            for (; *p && *p != ']'; ++p)
                if (n < kPromptTagSize - 1) tag[n++] = *p;  // a longer name is cut
            tag[n] = 0;
            while (*p == ']') ++p;
            char name[kPromptTagSize];
            PromptTagToControlName(tag, name);
            for (const char* q = name; *q && o < kPromptTextLimit; ++q) out[o++] = *q;
            continue;
        }
        int len = SequenceLength(p);
        // A character is copied whole or not at all. With 479 bytes written, a three-byte
        // character would reach 482, past the limit of 480, so expansion stops there.
        if (o + len > kPromptTextLimit) break;
        for (int i = 0; i < len; ++i) out[o++] = p[i];
        p += len;
    }
    out[o] = 0;
}

// out needs room for kPromptGlyphsMax entries. Tags are not expanded here, so the text should
// already have been through PromptTextExpandTags.
int PromptTextToGlyphs(const char* text, u16* out) {
    if (!out) return 0;
    out[0] = 0;
    VxFont* font = PromptFont();
    if (!font || !text) return 0;
    return Glyphs(font, text, out, 0);
}

// '3' gives 3. The last two entries are reached by the characters after '9': ':' gives 10 and ';'
// gives 11, as does any higher character such as 'a'.
int PromptPaletteIndex(char c) {
    int i = c - '0';
    if (i < 0) return 0;
    if (i >= kPromptPaletteSize) return kPromptPaletteSize - 1;
    return i;
}

// Returns no alpha; the caller adds it. Entry 5, red and blue at 128, gives 0x00800080.
u32 PromptPaletteColour(int index) {
    if (index < 0) index = 0;
    if (index >= kPromptPaletteSize) index = kPromptPaletteSize - 1;
    return (u32)kPalette[index][0] | (u32)kPalette[index][1] << 8 | (u32)kPalette[index][2] << 16;
}

// ---------------------------------------------------------------- drawing

void PromptTextDraw(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int, u32 flags, int red,
                    int green, int blue, f32 maxWidth, int maxLines, PromptLayout* layout, int measureOnly,
                    int alpha) {
    Draw(text, x, y, z, scaleX, scaleY, flags, red, green, blue, maxWidth, maxLines, layout, measureOnly, alpha);
}

void PromptTextDrawInShadowColour(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare,
                                  u32 flags, int red, int green, int blue, f32 maxWidth, int maxLines,
                                  PromptLayout* layout, int measureOnly, int alpha) {
    PromptTextDraw(text, x, y, z, scaleX, scaleY, spare, flags, red, green, blue, maxWidth, maxLines, layout,
                   measureOnly, alpha);
}

void PromptTextDrawWithShadow(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int spare, u32 flags,
                              int red, int green, int blue, f32 maxWidth, int maxLines, PromptLayout* layout,
                              int measureOnly, int alpha) {
    // The shadow goes first so that the text covers it, and its offset grows with the text scale.
    // The second call overwrites layout, so the caller gets the text's position, not the shadow's.
    PromptTextDrawInShadowColour(text, x - 0.007f * scaleX, y - 0.01f * scaleY, z, scaleX, scaleY, spare, flags, 0,
                                 0, 0, maxWidth, maxLines, layout, measureOnly, alpha);
    PromptTextDraw(text, x, y, z, scaleX, scaleY, spare, flags, red, green, blue, maxWidth, maxLines, layout,
                   measureOnly, alpha);
}

void PromptTextDrawFitted(const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, int, u32 flags, int red,
                          int green, int blue, int alpha) {
    // DrawLine makes the same tests, but stopping here also leaves lastColour as it was.
    if (!PromptFont() || !text || !text[0] || g_prompt.counting || OutsideScreen(x, y)) return;
    char expanded[kPromptTextSize];
    PromptTextExpandTags(text, expanded);
    u32 call = Pack(red, green, blue, alpha);
    u32 colour = call;
    // The text stays on one line at the scale given: no breaking, no squeeze to a width, and no
    // position scale on x.
    DrawLine(expanded, x, y, z, scaleX, scaleY, flags, call, &colour);
    g_prompt.lastColour = colour;
}

// Works in place by overwriting characters, so the length never changes. Widths are measured with
// the menu font at whatever scale it has at the time.
void PromptTextWrap(char* text, f32 width) {
    VxFont* font = g_prompt.menuFont;
    if (!text || width <= 0.0f) return;
    const int len = VxStrLen(text);
    int start = 0, lastFit = -1;
    for (int i = 0; i <= len; ++i) {
        if (i < len && text[i] == '\\' && text[i + 1] == 'n') {
            // The two-character escape becomes a newline and a space, which keeps the length;
            // measuring restarts behind the newline.
            text[i] = '\n';
            text[i + 1] = ' ';
            start = i + 1;
            lastFit = -1;
            continue;
        }
        if (!IsBreak(text, len, i)) continue;
        // Without a menu font each width is 0, so only the escapes are converted.
        f32 w = font ? RangeWidth(font, text, start, i) : 0.0f;
        // Where "one two" fits but "one two three" does not, the space at 7 becomes the newline.
        // With no earlier break on the line, the long word is left to stick out.
        if (w >= width && lastFit > start) {
            // The character before the last break that fitted ends the line.
            int at = lastFit < len && text[lastFit] == ' ' ? lastFit : lastFit - 1;
            if (at > start) {
                text[at] = '\n';
                start = at + 1;
            }
        }
        // Set even when i was too far: after a cut, i is the first candidate on the new line.
        lastFit = i;
    }
}

namespace {

// A 3D text is measured and drawn in one state: the 3D flags and
// coordinate mode pushed, its glyph scale and its spacing; the width it
// returns is the run's in that frame.
f32 Text3DBegin(VxFont* f, const char* text, f32 scaleX, f32 scaleY, u16* glyphs) {
    Ops().pushFlags(kPrompt3DFlags);
    Ops().pushCoordMode(kPrompt3DCoordMode);
    Ops().setScale(f, kPrompt3DScale * scaleX, kPrompt3DScale * scaleY);
    // Scale and spacing must both be set before the width is taken. Text3DEnd undoes only the
    // pushed flags and mode, not these two.
    Ops().setSpacing(f, kPrompt3DSpacing);
    Glyphs(f, text, glyphs, 0);
    return Ops().glyphsWidth(f, glyphs);
}

// Pops in the reverse order of Text3DBegin. Each begin needs exactly one end.
void Text3DEnd() {
    Ops().popCoordMode();
    Ops().popFlags();
}

}  // namespace

void Text3DDraw(VxFont* font, const char* text, f32 x, f32 y, f32 z, f32 scaleX, f32 scaleY, u32 flags,
                u32 colour, const VuMtx* matrix, int billboard) {
    // Tags are not expanded here, and colour escapes are skipped, so the whole text has the one
    // packed colour given.
    if (!text || !text[0] || g_prompt.counting) return;
    VxFont* f = font ? font : g_prompt.font3D;
    if (!f) return;
    u16 glyphs[kPromptGlyphsMax];
    // H is read after Text3DBegin has set the scale; the order of these two declarations matters.
    f32 W = Text3DBegin(f, text, scaleX, scaleY, glyphs), H = Ops().height(f);
    f32 px = (flags & kPromptLeft) ? x : (flags & kPromptRight) ? x - W : x - W * 0.5f;
    f32 py = y;
    if (flags & kPromptLower) py += H * 0.5f;
    else if (flags & kPromptHigher) py -= H * 0.5f;
    VuMtx m = matrix ? *matrix : VxMtxIdentity;
    if (billboard) {
        if (const VuMtx* camera = Ops().cameraMatrix()) {
            // VxMtxMul writes to m, so the given matrix is passed as a separate copy. Without a
            // camera the text keeps its own matrix.
            VuMtx given = m;
            VxMtxMul(&m, &given, camera);
        }
    }
    Ops().setMatrix(f, &m);
    Ops().setColour(f, colour);
    Ops().setPosition(f, px, py, z);
    Ops().printGlyphs(f, glyphs);
    Text3DEnd();
}

// Uses the same begin and end as Text3DDraw, so the result is the width that Text3DDraw aligns by.
f32 Text3DWidth(VxFont* font, const char* text, f32 scaleX, f32 scaleY) {
    VxFont* f = font ? font : g_prompt.font3D;
    if (!f || !text || !text[0]) return 0.0f;
    u16 glyphs[kPromptGlyphsMax];
    const f32 w = Text3DBegin(f, text, scaleX, scaleY, glyphs);
    Text3DEnd();
    return w;
}

// ---------------------------------------------------------------- the GUI's button icons

void GuiButtonPromptHook(GuiWindow* w, int characterIndex, const char* tag, const char* text) {
    GuiManager* m = g_guiManager;
    if (!m || !w || !tag || !text) return;
    static const char* const kIconNames[4] = {"ButtonBlock", "ButtonBack", "ButtonEscBack", "ButtonTarget"};
    // Cached icons are kept only while the GUI reports itself loaded; otherwise all four are
    // looked up on each call.
    bool reuse = g_prompt.guiLoaded && *g_prompt.guiLoaded;
    for (int i = 0; i < 4; ++i)
        if (!reuse || !g_prompt.icons[i]) {
            GuiIcon* icon = m->FindIcon(kIconNames[i]);
            // The manager's default icon counts as not found and is stored as null, so that icon
            // is looked up again next time.
            g_prompt.icons[i] = icon != m->defaultIcon ? icon : nullptr;
        }
    GuiIcon* icon = nullptr;
    bool large = false;
    // Only these four tags have an icon, and the slots follow kIconNames, not the order of the
    // tests. The last two are drawn double size.
    if (VxStrICmp(tag, "fire") == 0) icon = g_prompt.icons[1];
    else if (VxStrICmp(tag, "back") == 0) icon = g_prompt.icons[2];
    else if (VxStrICmp(tag, "target") == 0) icon = g_prompt.icons[3], large = true;
    else if (VxStrICmp(tag, "block") == 0) icon = g_prompt.icons[0], large = true;
    if (!icon) return;

    GuiStyle* style = w->CurrentStyle();
    VxFont* font = StyleFont(style);
    f32 before = 0.0f, whole = 0.0f;
    // StyleFont gives a font only for a style that exists, so style can be used without a check in
    // this block.
    if (font) {
        f32 size = style->fontScaleX * 0.0625f * (g_prompt.wide ? 0.75f : 1.0f);
        Ops().pushCoordMode(kPromptSixteenthsMode);
        Ops().setScale(font, size, style->fontScaleY * 0.0625f);
        char head[kPromptLineSize];
        // The index counts bytes and is limited to the text's length. The text before it gives the
        // distance from the start of the text to the icon's centre.
        int n = characterIndex < 0 ? 0 : characterIndex;
        CopyRange(head, text, 0, n < VxStrLen(text) ? n : VxStrLen(text));
        before = WidthOf(font, head, 0) / 16.0f;
        whole = WidthOf(font, text, 0) / 16.0f;
        Ops().popCoordMode();
        // Text too wide for the window is taken as squeezed to 95% of it, and the icon's offset
        // must shrink alike. Width 200 and text 250 give a factor of 0.76, so an offset of 100
        // becomes 76.
        if (whole > w->width && whole > 0.0f) {
            f32 squeeze = 0.95f * w->width / whole;
            before *= squeeze;
            whole *= squeeze;
        }
    }
    const GuiTextPart* t = w->text;
    // A window without a text part counts as centred both ways with no margins.
    f32 insetX = t ? t->marginX : 0.0f, insetY = t ? t->marginY : 0.0f;
    u8 ax = t ? t->alignX : kGuiTextCentre, ay = t ? t->alignY : kGuiTextMiddle;
    // Half the icon's height: 6 for small icons, else 12, and doubled below for the large ones.
    f32 half = (g_prompt.smallIcons && *g_prompt.smallIcons) ? 6.0f : 12.0f;
    f32 cx, cy;
    if (ax == kGuiTextLeft) cx = insetX + before;
    else if (ax == kGuiTextRight) cx = w->width - insetX - whole + before;
    else cx = (w->width - whole) * 0.5f + before;
    if (ay == kGuiTextTop) cy = insetY + 12.0f;
    else if (ay == kGuiTextBottom) cy = w->height - insetY - 12.0f - (font ? Ops().baseline(font) * 0.5f : 0.0f);
    else cy = w->height * 0.5f;
    if (g_prompt.smallIcons && *g_prompt.smallIcons) cy -= 3.0f;
    if (large) {
        half *= 2.0f;
        if (g_prompt.hudIconOffset) cy += *g_prompt.hudIconOffset;
    }
    // On a wide display only the width is narrowed, so a half size of 12 draws 18 across and 24
    // high.
    f32 hw = g_prompt.wide ? half * 0.75f : half;
    GuiImage* image = icon->LoadedImage();
    if (!image) return;
    m->DrawIcon(cx - hw, cy - half, 2.0f * hw, 2.0f * half, icon->u, icon->v, icon->u + icon->width,
                icon->v + icon->height, 0.0f, 0.0f, 0.0f, 0x80808080u, image->material);
}

// Sets only the prompt entries and leaves the other hooks in the structure as they are.
void PromptTextFillHooks(GuiPartHooks* h) {
    if (!h) return;
    h->promptDraw = HookDraw;
    h->promptMeasure = HookMeasure;
    h->fontDestroyed = HookFontDestroyed;
    h->promptSaveScale = HookSave;
    h->promptRestoreScale = HookRestore;
}
