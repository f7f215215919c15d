// Menu drawing.
//
// Menus are laid out in menu units (x in pixels of a 640-wide screen, y of a
// 448-high one) and drawn in the 2D layer's mode 0, whose fixed-point
// operations take sixteenths of a 640 x 224 screen: every x goes over times
// 16, every y times 8. Font sizes come back in the same sixteenths. A row is
// r = trunc(trunc(1.25 H) / 8) menu units high, H the current font's line
// height. The draw also records which items were visible (the page moves of
// the processing use it) and, in pointer mode, the hit rectangles.
#include "gameapi/edtools/eduidraw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/eduicolour.h"
#include "gameapi/edtools/eduieditor.h"
#include "gameapi/edtools/eduipointer.h"
#include "vx2api/vx3d/pc/vxprim.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

// While set, the primitives below draw nothing, but the item draw functions still run and return
// their heights, so a menu can be measured without showing it.
bool g_suppress = false;
// Counts down once for each draw of a text item being edited and wraps from 1 back to 32. The
// cursor block shows at 16 to 32 and is hidden at 1 to 15, so 17 draws on and 15 off.
s32 g_blink = 32;

// May be null. The metrics then return 0 and Text draws nothing.
VxFont* Font() { return VxFontGetCurrent(); }

// Primitives in menu units.
void Rect(s32 x, s32 y, s32 w, s32 h, u32 c) {
    // Empty or negative sizes are dropped here, so callers may pass a width that has shrunk to
    // nothing.
    if (!g_suppress && w > 0 && h > 0) VxRndrRect2DFixed(x * 16, y * 8, w * 16, h * 8, c, nullptr);
}
void Outline(s32 x, s32 y, s32 w, s32 h, u32 c) {
    if (!g_suppress) VxRndrRectOutline2DFixed(x * 16, y * 8, w * 16, h * 8, c, nullptr);
}
void Line(s32 x0, s32 y0, s32 x1, s32 y1, u32 c) {
    if (!g_suppress) VxRndrLine2DFixed(x0 * 16, y0 * 8, x1 * 16, y1 * 8, c, nullptr);
}
void Gradient(s32 x, s32 y, s32 w, s32 h, u32 tl, u32 tr, u32 bl, u32 br) {
    // The size test matters to the colour field and the gradient item: a narrow width or two keys
    // at one position gives bands of zero width, which are skipped.
    if (!g_suppress && w > 0 && h > 0) VxRndrRectGradient2DFixed(x * 16, y * 8, w * 16, h * 8, tl, tr, bl, br, nullptr);
}
// Text at a row whose top is y (menu units), aligned at x.
void Text(s32 x, s32 y, int alignment, u32 colour, const char* text) {
    VxFont* f = Font();
    // A null text is accepted, which lets items without a name use the same draw functions.
    if (g_suppress || !f || !text) return;
    VxFontSetColour(f, colour);
    // The offset is already in sixteenths, so it is added after y has been scaled. With a baseline
    // of 120 and a line height of 160 it is 120 + 20 = 140.
    const s32 b = (s32)(eduiBaseline() + eduiLineHeight() * 0.125f);
    // The text goes through "%s" so that a percent sign in a name is printed and not read as a
    // conversion.
    VxFontPrintf(f, x * 16, y * 8 + b, alignment, "%s", text);
}

// Gives the anchor for the text, not its left edge; the same alignment must go to Text with it. A
// value other than left or right counts as centre.
s32 AlignX(const eduiItem* i, s32 x, s32 width) {
    if (i->alignment == EDUI_ALIGN_LEFT) return x;
    if (i->alignment == EDUI_ALIGN_RIGHT) return x + width;
    return x + width / 2;
}

// The strip is s high and the arms run s - 2 units both across and down. For s = 10 and up, they
// go from (cx, y + 1) to (cx - 8, y + 8) and (cx + 8, y + 8).
void Chevron(s32 x, s32 y, s32 width, s32 s, bool up) {
    Rect(x, y, width, s, EDUI_BLACK);
    const s32 cx = x + width / 2;
    if (up) {
        Line(cx, y + 1, cx - (s - 2), y + s - 2, EDUI_WHITE);
        Line(cx, y + 1, cx + (s - 2), y + s - 2, EDUI_WHITE);
    } else {
        Line(cx, y + s - 2, cx - (s - 2), y + 1, EDUI_WHITE);
        Line(cx, y + s - 2, cx + (s - 2), y + 1, EDUI_WHITE);
    }
}

// The last entry repeats the first to close the hue circle, so segment + 1 is a valid index for
// segments 0 to 5. The index is not checked.
u32 HueColour(int segment) {
    static const u32 kHues[7] = {0x800000ffu, 0x8000ffffu, 0x8000ff00u, 0x80ffff00u, 0x80ff0000u, 0x80ff00ffu, 0x800000ffu};
    return kHues[segment];
}

// Blends the three low bytes separately and always sets the top byte to 0x80, whatever a and b
// hold there. t must stay within 0..1, or a byte can spill into its neighbour. From 0 to 255 at t
// = 0.125 gives 31.875, cut to 31.
u32 Mix(u32 a, u32 b, f32 t) {
    u32 out = 0x80000000u;
    for (int s = 0; s < 24; s += 8) {
        const f32 ca = (f32)((a >> s) & 0xff), cb = (f32)((b >> s) & 0xff);
        out |= (u32)(s32)(ca + (cb - ca) * t) << s;
    }
    return out;
}

// The marker of a bar: white above, black below.
void Marker(s32 x, s32 y, s32 h, s32 width, f32 t) {
    // Keeps the marker inside the bar at both ends: for a width of 102, t = 0 gives x + 1 and t =
    // 1 gives x + 101.
    const s32 mx = x + (s32)((f32)(width - 2) * t) + 1;
    Line(mx, y, mx, y + h / 2, EDUI_WHITE);
    Line(mx, y + h / 2, mx, y + h, EDUI_BLACK);
}

}  // namespace

// In sixteenths, not menu units; callers divide by 8 to get a height in menu units.
s32 eduiLineHeight() { return Font() ? (s32)VxFontGetHeight(Font()) : 0; }
s32 eduiBaseline() { return Font() ? (s32)VxFontGetBaseline(Font()) : 0; }
// The product is cut to an integer before the division. A line height of 160 gives 200 / 8 = 25.
s32 eduiRowHeight() { return (s32)(1.25f * (f32)eduiLineHeight()) / 8; }
// Divides by 16 because the font measures x in sixteenths; the result is in menu units, cut down.
s32 eduiTextWidth(const char* text) { return Font() && text ? (s32)VxFontGetTextWidth(Font(), text) / 16 : 0; }
void eduiSetSuppressDrawing(int on) { g_suppress = on != 0; }

// Like the other draw functions, returns the height it used in menu units, which eduiMenuDraw adds
// to y for the next item. A ticked item takes colours 1 and 3 for text and background, others take
// 0 and 2.
int eduiDrawPlain(eduiMenu*, eduiItem* i, int x, int y, int width) {
    const int t = (i->flags & EDUI_ITEM_TICKED) ? 1 : 0;
    const s32 r = eduiRowHeight();
    Rect(x, y, width, r, i->colours[2 + t]);
    Text(AlignX(i, x, width), y, i->alignment, i->colours[t], i->name);
    return r;
}

int eduiDrawTick(eduiMenu*, eduiItem* i, int x, int y, int width) {
    const int t = (i->flags & EDUI_ITEM_TICKED) ? 1 : 0;
    const s32 r = eduiRowHeight();
    Rect(x, y, width, r, i->colours[2]);
    Text(x, y, EDUI_ALIGN_LEFT, i->colours[t], i->name);
    // Places the mark in a square at the right end of the row. With x = y = 0, width 200 and r =
    // 25, q is 22 and the points are (174,13), (179,18), (179,24) and (196,2).
    const s32 q = r - 3, x0 = x + width - r - 1, y0 = y + 2, x1 = x0 + q, y1 = y0 + q;
    const s32 ym = (y0 + y1) / 2, y3 = (ym + y1) / 2, xq = x0 + q / 4;
    const s32 pts[8] = {x0 * 16, ym * 8, xq * 16, y3 * 8, xq * 16, y1 * 8, x1 * 16, y0 * 8};
    if (!g_suppress) {
        // The lines are drawn in both states; the filled shape is added only when ticked, and goes
        // first so that the lines stay on top.
        if (t) {
            const s32 strip[8] = {x0 * 16, ym * 8, xq * 16, y3 * 8, xq * 16, y1 * 8, x1 * 16, y0 * 8};
            VxRndrTriStrip2DFixed(strip, nullptr, 4, i->colours[0], nullptr);
        }
        VxRndrLines2DFixed(pts, nullptr, 4, i->colours[0], nullptr);
    }
    return r;
}

int eduiDrawValue(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemValue* v = reinterpret_cast<const eduiItemValue*>(item);
    const s32 r = eduiRowHeight();
    Rect(x, y, width, 2 * r, item->colours[2]);
    char format[96], text[160];
    // Name and format are joined into one printf format, so the name must hold no conversion of
    // its own, and the format must take an int when integer is set and a double otherwise.
    std::snprintf(format, sizeof format, "%s%s", item->name ? item->name : "", v->format ? v->format : "");
    if (v->integer) std::snprintf(text, sizeof text, format, (int)v->value);
    else std::snprintf(text, sizeof text, format, (double)v->value);
    Text(x + width / 2, y, EDUI_ALIGN_CENTRE, item->colours[0], text);
    // A non-integer value gets its marker only while position lies in 0..1; the second row is
    // still reserved without it, so the height does not change.
    if (v->integer || (v->position >= 0.0f && v->position <= 1.0f)) {
        const s32 mx = x + (s32)((f32)(width - 2) * v->position) + 1;
        for (s32 d = -1; d <= 1; ++d) Line(mx + d, y + r, mx + d, y + 2 * r - 1, item->colours[0]);
    }
    return 2 * r;
}

int eduiDrawText(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemText* t = reinterpret_cast<const eduiItemText*>(item);
    const s32 r = eduiRowHeight();
    char shown[EDUI_TEXT_SIZE + 64];
    // The format must take exactly one string. The result is cut to fit the buffer.
    std::snprintf(shown, sizeof shown, t->format ? t->format : "%s", t->text);
    if (!t->editing) {
        if (t->textFlags & EDUI_TEXT_TWO_LINES) {
            Rect(x, y, width, 2 * r, item->colours[2]);
            Text(x + width / 2, y, EDUI_ALIGN_CENTRE, item->colours[0], item->name);
            Text(x + width / 2, y + r, EDUI_ALIGN_CENTRE, item->colours[0], shown);
            return 2 * r;
        }
        char line[EDUI_TEXT_SIZE * 2];
        std::snprintf(line, sizeof line, "%s %s", item->name ? item->name : "", shown);
        Rect(x, y, width, r, item->colours[2]);
        Text(x, y, EDUI_ALIGN_LEFT, item->colours[0], line);
        return r;
    }
    const bool clip = (t->textFlags & EDUI_TEXT_CLIPBOARD) != 0;
    const s32 rows = clip ? 6 : 5;
    // The keyboard has ten columns, each r wide, so the editor needs at least 10 r and may be
    // wider than the menu.
    const s32 w = width > 10 * r ? width : 10 * r;
    Rect(x, y, w, rows * r, item->colours[2]);
    // Both tables have the same shape, so switching case keeps the selected cell. The item's row
    // and column index these cells.
    static const char* const kRows[2][4] = {{"1234567890", "QWERTYUIOP", "ASDFGHJKL_", "ZXCVBNM<>?"},
                                            {"1234567890", "qwertyuiop", "asdfghjkl_", "zxcvbnm<>?"}};
    const int lower = eduiTextLowerCase() ? 1 : 0;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 10; ++col) {
            const char key[2] = {kRows[lower][row][col], 0};
            const bool selected = row == t->row && col == t->column;
            Text(x + col * r + r / 2, y + row * r, EDUI_ALIGN_CENTRE, item->colours[selected ? 1 : 0], key);
        }
    Text(x, y + 4 * r, EDUI_ALIGN_LEFT, item->colours[1], t->text);
    if (--g_blink < 1) g_blink = 32;
    if (g_blink >= 16) {
        char before[EDUI_TEXT_SIZE];
        // The size leaves room for cursor characters and the terminator; the width of that part is
        // the offset of the cursor block.
        VxStrNCpy(before, t->text, t->cursor + 1);
        // At the end of the text there is no character to measure, so the width of an 'A' stands
        // in for the block.
        const char at[2] = {t->text[t->cursor] ? t->text[t->cursor] : 'A', 0};
        // The exclusive or inverts the three low bytes of the text colour and leaves the top byte
        // as it was.
        Rect(x + eduiTextWidth(before), y + 4 * r, eduiTextWidth(at), r, item->colours[1] ^ 0xffffffu);
    }
    if (clip) {
        const char* c = eduiTextClipboard();
        // An empty clipboard shows the key hint in its place.
        Text(x, y + 5 * r, EDUI_ALIGN_LEFT, item->colours[0], c[0] ? c : "Copy L2+R2 Paste L1+R1");
    }
    return rows * r;
}

int eduiDrawSeparator(eduiMenu*, eduiItem* item, int x, int y, int width) {
    // The height is fixed at 8 units and does not follow the font.
    Rect(x, y, width, 8, item->colours[2]);
    Line(x + 4, y + 4, x + width - 4, y + 4, 0xff000000u);
    return 8;
}

int eduiDrawFold(eduiMenu*, eduiItem* item, int x, int y, int width) {
    eduiItemFold* f = reinterpret_cast<eduiItemFold*>(item);
    const f32 size = (f32)eduiLineHeight() / 8.0f * 1.25f;
    const s32 h = (s32)size;
    Rect(x, y, width, h, item->colours[2]);
    // The box is stored in the item on each draw, in menu units, so it is valid only after the
    // item has been drawn. A line height of 160 gives a row of 25 and a box of 23.
    f->boxSize = size - 2.0f;
    f->boxX = (f32)(x + 1);
    f->boxY = (f32)(y + 1);
    const s32 box = (s32)f->boxSize;
    // Without children there is no box, but the label keeps its indent so that names line up.
    if (f->firstChild) {
        Outline(x + 1, y + 1, box, box, 0xff000000u);
        Line(x + 2, y + 1 + box / 2, x + box, y + 1 + box / 2, 0xff000000u);
        // With bit 0 of state clear the vertical stroke turns the minus into a plus.
        if (!(f->state & 1)) Line(x + 1 + box / 2, y + 2, x + 1 + box / 2, y + box, 0xff000000u);
    }
    Text(x + box + 3, y, EDUI_ALIGN_LEFT, item->colours[0], item->name);
    return h;
}

int eduiDrawColourField(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemColourField* f = reinterpret_cast<const eduiItemColourField*>(item);
    // Field, saturation bar and swatch take 3/4, 1/8 and 1/8 of the width, so the item is about as
    // high as it is wide: 150 + 25 + 25 for a width of 200.
    const s32 fieldH = width * 3 / 4;
    // Six hue segments of eight steps, full colour at the bottom (value 1) and
    // black at the top (value 0), as the y position reads the value.
    for (int seg = 0; seg < 6; ++seg)
        for (int step = 0; step < 8; ++step) {
            // Both edges come from the same formula, so each column starts where the previous one
            // ended and rounding leaves no gaps. At width 200 the first edges are 0, 4, 8, 12 and
            // 16.
            const s32 x0 = x + (seg * 8 + step) * width / 48, x1 = x + (seg * 8 + step + 1) * width / 48;
            const u32 a = Mix(HueColour(seg), HueColour(seg + 1), (f32)step / 8.0f);
            const u32 b = Mix(HueColour(seg), HueColour(seg + 1), (f32)(step + 1) / 8.0f);
            Gradient(x0, y, x1 - x0, fieldH, EDUI_BLACK, EDUI_BLACK, a, b);
        }
    const s32 py = y + (s32)(f->posY * (f32)fieldH), px = x + (s32)(f->posX * (f32)width);
    Line(x, py, x + width, py, EDUI_WHITE);
    for (s32 d = -1; d <= 1; ++d) Line(px + d, y, px + d, y + fieldH, EDUI_WHITE);
    f32 r0, g0, b0, r1, g1, b1;
    // The bar runs from saturation 0 to 1 at the present hue and value, so it shows what moving
    // its marker would give.
    eduiHsvToRgb(f->hue, 0.0f, f->value, &r0, &g0, &b0);
    eduiHsvToRgb(f->hue, 1.0f, f->value, &r1, &g1, &b1);
    const u32 grey = eduiColourWord(r0, g0, b0), full = eduiColourWord(r1, g1, b1);
    const s32 barY = y + fieldH, barH = width / 8;
    Gradient(x, barY, width, barH, grey, full, grey, full);
    Marker(x, barY, barH, width, f->saturation);
    Rect(x, barY + barH, width, width / 8, eduiColourWord(f->red, f->green, f->blue));
    return width;
}

int eduiDrawBrightness(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemColourField* f = reinterpret_cast<const eduiItemColourField*>(item);
    Gradient(x, y, width, width / 4, EDUI_WHITE, EDUI_BLACK, EDUI_WHITE, EDUI_BLACK);
    // White is on the left, so the marker runs against the value: 0.25 puts it three quarters of
    // the way along.
    Marker(x, y, width / 4, width, 1.0f - f->value);
    return width / 4;
}

int eduiDrawPad2D(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemPad2D* p = reinterpret_cast<const eduiItemPad2D*>(item);
    const s32 r = eduiRowHeight();
    Rect(x, y, width, width, EDUI_DARK_GREY);
    for (int h = 0; h < 2; ++h) {
        const u32 c = h == p->handle ? EDUI_WHITE : EDUI_MID_GREY;
        // Both axes scale by the width because the pad is square; the readout takes one more row
        // below it.
        const s32 hx = x + (s32)(p->x[h] * (f32)width), hy = y + (s32)(p->y[h] * (f32)width);
        Line(hx - 4, hy, hx + 4, hy, c);
        Line(hx, hy - 4, hx, hy + 4, c);
    }
    char text[64];
    // Positions are shown in units of 1/256, so 0.5 reads 128.000. The mask keeps the index within
    // the two handles.
    std::snprintf(text, sizeof text, "%1.03f,%1.03f", (double)(p->x[p->handle & 1] * 256.0f),
                  (double)(p->y[p->handle & 1] * 256.0f));
    Text(x + width / 2, y + width, EDUI_ALIGN_CENTRE, item->colours[0], text);
    return width + r;
}

int eduiDrawGradient(eduiMenu*, eduiItem* item, int x, int y, int width) {
    const eduiItemGradient* g = reinterpret_cast<const eduiItemGradient*>(item);
    // Dividing by 4 instead of 8 gives about two rows: the label in the upper half, the bar in the
    // lower. A line height of 160 gives 50, split 25 and 25.
    const s32 r2 = (s32)(1.25f * (f32)eduiLineHeight()) / 4;
    Rect(x, y, width, r2, item->colours[2]);
    char text[32];
    const char* label = item->name;
    // The position replaces the name while display is above zero; the counter is only read here.
    if (g->display > 0 && g->current) {
        std::snprintf(text, sizeof text, "%1.03f", (double)g->current->position);
        label = text;
    }
    Text(x + width / 2, y, EDUI_ALIGN_CENTRE, item->colours[0], label);
    const s32 barY = y + r2 / 2, barH = r2 / 2;
    // Each band joins a key to the next, so the list must be in rising order of position: a pair
    // out of order has a negative width and is skipped. Nothing is painted before the first key or
    // after the last.
    for (const eduiGradientKey* k = g->first; k && k->next; k = k->next) {
        const s32 x0 = x + (s32)(k->position * (f32)width), x1 = x + (s32)(k->next->position * (f32)width);
        Gradient(x0, barY, x1 - x0, barH, k->colour, k->next->colour, k->colour, k->next->colour);
    }
    // A second pass, so that the bands do not cover the key boxes. Each box is 5 wide and centred
    // on its position by the - 2.
    for (const eduiGradientKey* k = g->first; k; k = k->next) {
        const s32 kx = x + (s32)(k->position * (f32)width) - 2;
        Rect(kx, barY, 5, barH, k->colour);
        Outline(kx, barY, 5, barH, k == g->current ? EDUI_WHITE : EDUI_BLACK);
    }
    return r2;
}

int eduiDrawSwatch(eduiMenu* m, eduiItem* item, int x, int y, int width) {
    const s32 r = eduiDrawPlain(m, item, x, y, width);
    // Painted after the plain row, so it covers any label text that reaches the last 40 units.
    Rect(x + width - 40, y, 40, r, item->colours[2]);
    return r;
}

// An item without a name returns the width of the one before it, so it never widens the menu by
// itself.
s32 eduiItemWidth(const eduiItem* i, s32 previous) {
    const s32 r = eduiRowHeight();
    switch (i->kind) {
    case EDUI_KIND_TEXT: return 10 * r;
    case EDUI_KIND_RADIO:
    // The extra row height makes room for the tick square at the right end.
    case EDUI_KIND_TOGGLE: return eduiTextWidth(i->name) + r;
    case EDUI_KIND_VALUE: {
        const eduiItemValue* v = reinterpret_cast<const eduiItemValue*>(i);
        char format[96], text[160];
        std::snprintf(format, sizeof format, "%s%s", i->name ? i->name : "", v->format ? v->format : "");
        // Measured with zero in place of the value, so the menu keeps its width as the value
        // changes; a longer number can run past the edge.
        if (v->integer) std::snprintf(text, sizeof text, format, 0);
        else std::snprintf(text, sizeof text, format, 0.0);
        return eduiTextWidth(text);
    }
    default: return i->name ? eduiTextWidth(i->name) : previous;
    }
}

void eduiMenuLayout(eduiMenu* m, s32 extra) {
    if (!m) return;
    // Paired with eduiMenuFoldsClose at the end; a return added between the two would skip the
    // closing call.
    eduiMenuFoldsOpen(m);
    f32 sx, sy;
    eduiGetTextScale(&sx, &sy);
    // The scale must be set before measuring, and be the one eduiMenuDraw uses, or the widths
    // would not match the drawn text.
    if (Font()) VxFontSetScale(Font(), sx, sy);
    s32 widest = 0;
    if (m->name) {
        const s32 w = eduiTextWidth(m->name);
        if (w >= 1) widest = w;
    }
    s32 previous = 0;
    for (eduiItem* i = m->first; i; i = i->next) {
        previous = eduiItemWidth(i, previous);
        if (previous > widest) widest = previous;
    }
    // Keeps a menu with empty names from having no width.
    if (widest < eduiLineHeight() / 8) widest = eduiLineHeight() / 8;
    m->width = widest + extra;
    eduiMenuFoldsClose(m);
}

void eduiMenuDraw(eduiMenu* m) {
    if (!m) return;
    // Saved for each menu and put back before the next one is drawn, so the caller finds its mode
    // unchanged.
    const s32 previousMode = VxRndrGet2DCoordMode();
    VxRndrSet2DCoordMode(0);
    VxFontPushCoordMode(1);
    VxFontPushFlags(2);
    f32 sx, sy;
    eduiGetTextScale(&sx, &sy);
    if (Font()) {
        VxFontSelect(Font());
        VxFontSetScale(Font(), sx, sy);
    }
    const s32 H = eduiLineHeight();
    // Heights of the title strip and the scroll strips: a line height of 160 gives 25 and 20.
    const s32 t = (s32)((f32)H * 0.15625f), s = (s32)((f32)H * 0.125f);
    // Only the last menu in the chain shows the outline of its current item and adds pointer
    // rectangles for its title, items and scroll strips.
    const bool last = m->next == nullptr;
    const bool pointer = eduiPointerInUse() != 0;
    s32 y = m->y;
    if (m->name && m->name[0]) {
        Rect(m->x, y, m->width, t, EDUI_BLACK);
        char title[EDUI_TEXT_SIZE];
        VxStrNCpy(title, m->name, EDUI_TEXT_SIZE);
        // Drops characters from the end until the title fits; the copy is cut, not the menu's
        // name.
        for (int n = VxStrLen(title); n > 0 && eduiTextWidth(title) > m->width; --n) title[n - 1] = 0;
        Text(m->x + 1, y, EDUI_ALIGN_LEFT, EDUI_MID_GREY, title);
        if (pointer && last) eduiPointerAddRect((f32)m->x, (f32)y, (f32)m->width, (f32)t, m, nullptr, eduiPointerMenuDrag, EDUI_POINTER_LEFT, 0);
        y += t;
    }
    if (!m->firstVisible) m->firstVisible = m->first;
    if (m->firstVisible != m->first) {
        Chevron(m->x, y, m->width, s, true);
        if (pointer && last) eduiPointerAddRect((f32)m->x, (f32)y, (f32)m->width, (f32)s, m, nullptr, eduiPointerScrollUp, EDUI_POINTER_LEFT, 0);
        y += s;
    }
    const bool horizontal = (m->flags & EDUI_MENU_HORIZONTAL) != 0;
    s32 x = m->x, tallest = 0;
    bool currentDrawn = false;
    eduiItem* current = m->current ? m->current : m->first;
    // Cleared first, then moved along with each drawn item, so it ends at the last one shown.
    m->lastVisible = nullptr;
    for (eduiItem* i = m->firstVisible; i; i = i->next) {
        // The position is stored before the draw call, so the item's draw function can already
        // read it.
        i->x = x;
        i->y = y;
        // An item without a draw function takes no height but still counts as visible.
        const int h = i->draw ? i->draw(m, i, x, y, m->width) : 0;
        if (i == current) {
            currentDrawn = true;
            if (last) Outline(x, y + 1, m->width, h - 2, EDUI_WHITE);
        }
        // Four diagonals side by side strike out a disabled row: at width 200 they span 0 to 50,
        // 50 to 100 and so on, each over the full height.
        if (i->flags & EDUI_ITEM_DISABLED)
            for (int q = 0; q < 4; ++q)
                Line(x + q * m->width / 4, y, x + (q + 1) * m->width / 4, y + h, i->colours[0]);
        if (pointer && last) eduiPointerAddRect((f32)x, (f32)y, (f32)m->width, (f32)h, m, i, i->pointer, EDUI_POINTER_LEFT, 0);
        m->lastVisible = i;
        if (h > tallest) tallest = h;
        if (horizontal) x += m->width;
        else y += h;
        // Tested after the item is drawn, so the last one may reach past the limit. The arrow
        // appears only if more items follow.
        if (i->next && y >= m->y + m->heightLimit) {
            Chevron(m->x, y, m->width, s, false);
            if (pointer && last) eduiPointerAddRect((f32)m->x, (f32)y, (f32)m->width, (f32)s, m, nullptr, eduiPointerScrollDown, EDUI_POINTER_LEFT, 0);
            y += s;
            break;
        }
    }
    // Scrolls down one item per draw, and the change shows from the next draw on, so a current
    // item far below comes into view over several frames.
    if (!currentDrawn && m->firstVisible && m->firstVisible->next) m->firstVisible = m->firstVisible->next;
    if (horizontal) {
        // x has moved one menu width per item, while y still stands at the top of the row, so the
        // tallest item supplies its height.
        m->drawnWidth = x - m->x;
        m->drawnHeight = (y - m->y) + tallest;
    } else {
        m->drawnWidth = m->width;
        m->drawnHeight = y - m->y;
    }
    Outline(m->x - 1, m->y - 1, m->drawnWidth + 2, m->drawnHeight + 2, EDUI_DARK_GREY);
    // An earlier menu gets one rectangle over its whole area, tied to eduiPointerBack, in place of
    // one for each item.
    if (pointer && !last)
        eduiPointerAddRect((f32)m->x, (f32)m->y, (f32)m->drawnWidth, (f32)m->drawnHeight, m, nullptr, eduiPointerBack, EDUI_POINTER_LEFT, 1);
    VxFontPopFlags();
    VxFontPopCoordMode();
    VxRndrSet2DCoordMode(previousMode);
    // Later menus are drawn after earlier ones and so lie on top of them.
    if (m->next) eduiMenuDraw(m->next);
}

void eduiMenuClampToScreen(eduiMenu* m, s32 margin) {
    if (!m) return;
    // A negative width means the size is not known yet, so the menu is drawn once with the
    // primitives off to fill in drawnWidth and drawnHeight. That pass still updates item positions
    // and firstVisible and lastVisible.
    if (m->drawnWidth < 0) {
        const bool was = g_suppress;
        g_suppress = true;
        eduiMenu* next = m->next;
        // Unlinked for the pass so that only this menu is measured; it must be linked again
        // afterwards or the rest of the chain would be lost.
        m->next = nullptr;
        eduiMenuDraw(m);
        m->next = next;
        g_suppress = was;
    }
    // Moves the menu back by its full size instead of sliding it to the edge. With a 640 screen
    // and a margin of 16, a menu 100 wide at x = 600 goes to 500.
    if (m->x + m->drawnWidth > EDUI_SCREEN_WIDTH - margin) m->x -= m->drawnWidth;
    // Tested last, so a menu too large for the screen keeps its left edge visible; the same holds
    // for the top.
    if (m->x < margin) m->x = margin;
    if (m->y + m->drawnHeight > EDUI_SCREEN_HEIGHT - margin) m->y -= m->drawnHeight;
    if (m->y < margin) m->y = margin;
}

namespace {
// Kept as a plain pointer and not freed here, so the menu must stay alive until another root or
// null is set.
eduiMenu* g_root = nullptr;
}

void eduiSetDrawRoot(eduiMenu* root) { g_root = root; }

void eduiFrameDraw() {
    // Comes before any drawing, because the draw adds this frame's hit rectangles.
    if (eduiPointerInUse()) eduiPointerReset();
    // The descriptor draw runs on every frame, even with no root; a nonzero result means the menus
    // are not drawn.
    if (eduiDescriptorDraw() || !g_root) return;
    VxFontPushFlags(2);
    VxFontPushCoordMode(1);
    if (Font()) VxFontSetScale(Font(), 1.0f, 1.0f);
    eduiMenuDraw(g_root);
    // The pops run in the reverse order of the pushes.
    VxFontPopCoordMode();
    VxFontPopFlags();
}
