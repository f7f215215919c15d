// GUI drawing: the manager's draw pass and its four drawing calls.
//
// Every GUI drawing call takes a rectangle in virtual-screen units (640 x
// 480 unless a script's Display line says otherwise) relative to the top of
// the display stack, so that a window's children follow its position,
// alpha, scale and angle. The calls convert to the renderer's normalised 2D
// space (the unit square, y down) through the manager's current scales and
// output origin, which also carry the widescreen layout: a window anchored
// left, right or centre keeps the 4:3 shape at that side of a wide screen;
// one without an anchor is stretched over the width.
//
// Colours are words with red in the lowest byte and alpha in the highest. A
// quad's alpha is its colour's alpha times the display alpha; 0 draws
// nothing. Text colours are half intensity: each byte is doubled and clamped
// to 255, so 128 is full. Texts go to the prompt text, which expands the
// button-prompt tags; without it no text is drawn.
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// An icon's colour times the caller's, 127 being one.
u32 Modulate(u32 icon, u32 caller) {
    if (icon == kGuiIconNeutral) return caller;
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        u32 a = (icon >> shift) & 0xFF, b = (caller >> shift) & 0xFF;
        u32 c = a * b / 127;
        if (c > 255) c = 255;
        out |= c << shift;
    }
    return out;
}

constexpr u32 kRotatedOutline = 0x80404040;
constexpr f32 kTextLimit = 3.0f;

u32 WithAlpha(u32 colour, u32 alpha) {
    if (alpha > 255) alpha = 255;
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

u32 Doubled(u32 colour) {
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        u32 c = ((colour >> shift) & 0xFF) * 2;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

}  // namespace

void GuiManager::PushDisplay(f32 x, f32 y, f32 width, f32 height, f32 alpha, f32 scale, f32 angle) {
    if (displayDepth >= kGuiDisplayDepth) return;
    display[displayDepth++] = GuiDisplayEntry{x, y, width, height, alpha, scale, angle};
}

void GuiManager::PopDisplay() {
    if (displayDepth > 0) --displayDepth;
}

namespace {

struct Converter {
    f32 sx, sy, ox, oy;
    void Point(f32 x, f32 y, f32* outX, f32* outY) const {
        *outX = x * sx + ox;
        *outY = y * sy + oy;
    }
};

Converter ConverterOf(const GuiManager* m) {
    f32 origin = m->outputX;
    if (m->anchorMode == 1) origin += m->wideHalfMargin;
    else if (m->anchorMode == 3) origin += 2.0f * m->wideHalfMargin;
    return Converter{m->currentScaleX, m->scaleY, origin, m->outputY};
}

// One primitive through corners 0..3 (clockwise from the top left), taken
// in the given order, with the corners' texture coordinates.
void Emit(const Converter& c, int type, const f32 xs[4], const f32 ys[4], const f32 us[4], const f32 vs[4],
          const int* order, int count, u32 colour, VxMaterial* material) {
    const GuiRenderOps* r = GuiRender();
    if (!r->prim) return;
    GuiVertex v[5];
    for (int i = 0; i < count; ++i) {
        int k = order[i];
        c.Point(xs[k], ys[k], &v[i].x, &v[i].y);
        v[i].u = us[k];
        v[i].v = vs[k];
        v[i].colour = colour;
    }
    r->prim(type, v, count, material);
}

// A closed line strip along the four corners.
void Outline(const Converter& c, const f32 xs[4], const f32 ys[4], u32 colour, VxMaterial* material) {
    static const int kOrder[5] = {0, 1, 2, 3, 0};
    static const f32 kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const f32 kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Emit(c, kGuiPrimLineStrip, xs, ys, kU, kV, kOrder, 5, colour, material);
}

// The rectangle's alpha composed with the display's; 0 draws nothing.
u32 ComposedAlpha(const GuiDisplayEntry& t, u32 colour) { return GuiByteOf((f32)(colour >> 24) * t.alpha); }

}  // namespace

void GuiManager::DrawIcon(f32 x, f32 y, f32 width, f32 height, f32 uLeft, f32 vTop, f32 uRight, f32 vBottom,
                          f32 angle, f32 pivotX, f32 pivotY, u32 colour, VxMaterial* material) {
    const GuiDisplayEntry& t = TopDisplay();
    u32 alpha = ComposedAlpha(t, colour);
    if (alpha == 0) return;
    u32 c = WithAlpha(colour, alpha);
    f32 px = t.x + x, py = t.y + y;
    f32 w = width * t.scale, h = height * t.scale;
    f32 pvx = pivotX * t.scale, pvy = pivotY * t.scale;
    f32 total = t.angle + angle;
    const GuiRenderOps* r = GuiRender();
    Converter conv = ConverterOf(this);
    f32 xs[4], ys[4];
    if (total == 0.0f) {
        xs[0] = xs[3] = px;
        xs[1] = xs[2] = px + w;
        ys[0] = ys[1] = py;
        ys[2] = ys[3] = py + h;
        if (r->prim) {
            GuiVertex v[2];
            conv.Point(px, py, &v[0].x, &v[0].y);
            conv.Point(px + w, py + h, &v[1].x, &v[1].y);
            v[0].u = uLeft;
            v[0].v = vTop;
            v[1].u = uRight;
            v[1].v = vBottom;
            v[0].colour = v[1].colour = c;
            r->prim(kGuiPrimRects, v, 2, material);
        }
        if (flags & kGuiDebugOutlines) {
            // The rectangle's corners clockwise from the top left.
            f32 ox[4] = {xs[0], xs[1], xs[2], xs[3]};
            f32 oy[4] = {ys[0], ys[1], ys[2], ys[3]};
            Outline(conv, ox, oy, c, solidMaterial);
        }
        return;
    }
    // Corners turned about the pivot.
    f32 s = VxAngSin(GuiAngleOf(total)), co = VxAngCos(GuiAngleOf(total));
    f32 cx = px + pvx, cy = py + pvy;
    const f32 lx[4] = {px, px + w, px + w, px};
    const f32 ly[4] = {py, py, py + h, py + h};
    for (int i = 0; i < 4; ++i) {
        f32 dx = lx[i] - cx, dy = ly[i] - cy;
        xs[i] = cx + dx * co - dy * s;
        ys[i] = cy + dx * s + dy * co;
    }
    // Strip order: top left, top right, bottom left, bottom right.
    static const int kStrip[4] = {0, 1, 3, 2};
    const f32 us[4] = {uLeft, uRight, uRight, uLeft};
    const f32 vs[4] = {vTop, vTop, vBottom, vBottom};
    Emit(conv, kGuiPrimTriStrip, xs, ys, us, vs, kStrip, 4, c, material);
    if (flags & kGuiDebugOutlines) Outline(conv, xs, ys, kRotatedOutline, solidMaterial);
}

void GuiManager::DrawIconRotated(f32 x, f32 y, f32, f32 width, f32 height, f32 uLeft, f32 vTop, f32 uRight,
                                 f32 vBottom, f32 angle, f32 pivotX, f32 pivotY, u32 colour, VxMaterial* material) {
    DrawIcon(x, y, width, height, uLeft, vTop, uRight, vBottom, angle, pivotX, pivotY, colour, material);
}

void GuiManager::OutputRect(f32 x, f32 y, f32 width, f32 height, f32* outX, f32* outY, f32* outWidth,
                            f32* outHeight) const {
    const GuiDisplayEntry& t = TopDisplay();
    const Converter conv = ConverterOf(this);
    f32 x0, y0, x1, y1;
    conv.Point(t.x + x, t.y + y, &x0, &y0);
    conv.Point(t.x + x + width * t.scale, t.y + y + height * t.scale, &x1, &y1);
    if (outX) *outX = x0;
    if (outY) *outY = y0;
    if (outWidth) *outWidth = x1 - x0;
    if (outHeight) *outHeight = y1 - y0;
}

void GuiManager::DrawFrame(f32 x, f32 y, f32 width, f32 height, u32 colour, VxMaterial* material) {
    const GuiDisplayEntry& t = TopDisplay();
    u32 alpha = ComposedAlpha(t, colour);
    if (alpha == 0) return;
    f32 px = t.x + x, py = t.y + y;
    f32 w = width * t.scale, h = height * t.scale;
    const f32 xs[4] = {px, px + w, px + w, px};
    const f32 ys[4] = {py, py, py + h, py + h};
    Outline(ConverterOf(this), xs, ys, WithAlpha(colour, alpha), material);
}

f32 GuiManager::DrawText(f32 x, f32 y, u32 alignment, u32 colour, const char* text, const GuiStyle* style,
                         f32 boxWidth, f32, f32* halfHeight, int maxLines) {
    if (halfHeight) *halfHeight = 0.0f;
    if (!text || !style) return 0.0f;
    const GuiDisplayEntry& t = TopDisplay();
    Converter conv = ConverterOf(this);
    f32 X = 0.0f, Y = 0.0f;
    conv.Point(t.x + t.scale * x + conv.ox, t.y + t.scale * y + conv.oy, &X, &Y);
    f32 tx = 2.0f * X - 1.0f, ty = 1.0f - 2.0f * Y;
    if (!(tx <= kTextLimit && tx >= -kTextLimit && ty <= kTextLimit && ty >= -kTextLimit)) return 0.0f;

    f32 scaleX = style->fontScaleX / 16.0f * textFactorX * t.scale;
    f32 scaleY = style->fontScaleY / 16.0f * t.scale;
    const GuiPartHooks& parts = GuiParts();
    f32 measured = parts.promptMeasure ? parts.promptMeasure(text, style, scaleX, scaleY) : 0.0f;
    f32 half = measured * virtualWidth * 0.5f;
    f32 wrap = t.scale * boxWidth * 2.0f / virtualWidth;

    u32 promptFlags = 0;
    if (alignment & (0x2 | 0x10)) promptFlags |= 2;
    else if (alignment & (0x8 | 0x20)) promptFlags |= 8;
    if (alignment & 0x1) promptFlags |= 1;
    else if (alignment & 0x4) promptFlags |= 4;

    u32 textAlpha = colour >> 24;
    if (parts.promptDraw) {
        if (style->outlineWidth > 0.0f) {
            f32 dx = 2.0f * style->outlineWidth / virtualWidth;
            f32 dy = 2.0f * style->outlineWidth / virtualHeight;
            u32 c = WithAlpha(Doubled(style->outlineColour), textAlpha * 2);
            static const f32 kSigns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
            for (const auto& sg : kSigns)
                parts.promptDraw(text, tx + sg[0] * dx, ty + sg[1] * dy, scaleX, scaleY, promptFlags, c, wrap,
                                 maxLines);
        } else if (style->dropShadow > 0.0f) {
            f32 a = (f32)textAlpha * t.alpha / 128.0f;
            u32 c = WithAlpha(Doubled(style->dropShadowColour), GuiByteOf(a * a * a * a * 128.0f));
            parts.promptDraw(text, tx - 2.0f * style->dropShadow / virtualWidth,
                             ty - 2.0f * style->dropShadow / virtualHeight, scaleX, scaleY, promptFlags, c, wrap,
                             maxLines);
        }
        parts.promptDraw(text, tx, ty, scaleX, scaleY, promptFlags, Doubled(colour), wrap, maxLines);
    }
    if (halfHeight) *halfHeight = half;
    return half;
}

void GuiManager::DrawBackdrop() {
    DrawIcon(0.0f, 0.0f, virtualWidth, virtualHeight, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, backdropColour,
             backdropMaterial);
}

void GuiManager::Draw() {
    if (!(flags & kGuiDrawEnabled) || (flags & kGuiExited)) return;
    const GuiRenderOps* r = GuiRender();
    const GuiPartHooks& parts = GuiParts();
    if (parts.promptSaveScale) parts.promptSaveScale();
    textRingCounter = 0;
    if (r->coordModePush) r->coordModePush(kGui2DCoordMode);
    int setting = r->widescreenSetting ? r->widescreenSetting() : -1;
    if (setting >= 0) SetWidescreen(setting);
    outputX = outputY = 0.0f;
    extentX = extentY = 1.0f;
    if (r->outputOffset) r->outputOffset(&outputX, &outputY);
    if (r->outputScale) r->outputScale(&extentX, &extentY);
    RecomputeScales();
    displayDepth = 0;
    PushDisplay(virtualX, virtualY, virtualWidth, virtualHeight, 1.0f, 1.0f, 0.0f);
    anchorMode = 0;
    currentScaleX = scaleX;
    // The backdrop lies under every window, over the whole virtual screen.
    if (flags & kGuiBackdrop) DrawBackdrop();
    GuiWindow* snapshot[kGuiOpenMax];
    int n = openCount;
    for (int i = 0; i < n; ++i) snapshot[i] = open[i];
    for (int i = 0; i < n; ++i) {
        bool listed = false;
        for (int j = 0; j < openCount && !listed; ++j) listed = (open[j] == snapshot[i]);
        if (listed) snapshot[i]->Draw();
    }
    if (r->coordModePop) r->coordModePop();
    if (parts.promptRestoreScale) parts.promptRestoreScale();
}

// An icon draws through the manager's quads: with its image's texels, as a
// solid quad, or (image not loaded) as a debug outline when those are on.
void GuiIcon::Draw(f32 x, f32 y, f32 w, f32 h, f32 angle, f32 pivotX, f32 pivotY, u32 colour) {
    GuiManager* m = g_guiManager;
    if (!m) return;
    u32 c = Modulate(this->colour, colour);
    bool solid = (flags & kGuiIconSolid) != 0;
    GuiImage* img = LoadedImage();
    if (!solid && (!img || !img->material)) {
        if (m->flags & kGuiDebugOutlines) m->DrawFrame(x, y, w, h, c, m->solidMaterial);
        return;
    }
    if (solid) m->DrawIcon(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, angle, pivotX, pivotY, c, m->solidMaterial);
    else m->DrawIcon(x, y, w, h, u, v, u + width, v + height, angle, pivotX, pivotY, c, img->material);
}
