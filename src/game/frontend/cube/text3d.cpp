// text3d: the frontend's texts in space.
//
// A page's text stands on the cube as 3D text: drawn on its window's first
// object (facing the camera only), at the first object's own place, or
// spinning in one character at a time under one of three text styles:
//   "FESPressStart"  0.05 s between characters, 0.2 s a spin, blinking with
//                    a period of 1.0 s, 80 units deep, not on the cube;
//   "FESButton"      0.04 s, 0.12 s, no blink, on the cube;
//   "FESTeamText"    at once, on the cube.
// A spinning text keeps its characters' times in one of 42 text items (a
// 43rd window shares item 0). The style and the list information a window
// takes are named by its user value, tagged in the top byte.
//
// Text queries bound to these windows copy their text into the buffer they
// are handed (at most 127 characters and the terminator).
#include "game/frontend/cube/text3d.h"

#include <cmath>
#include <cstring>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubeobjects.h"
#include "game/frontend/cube/frontend.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxcore/vxstr.h"

const TextStyle g_textStyles[kTextStyles] = {
    {0, "FESPressStart", 0.05f, 0.2f, 1.0f, 80.0f, 0},
    {0, "FESButton", 0.04f, 0.12f, 0.0f, 0.0f, 1},
    {0, "FESTeamText", 0.0001f, 0.0001f, 0.0f, 0.0f, 1},
};

namespace {

constexpr int kTextBuffer = kQueryCopySize;
constexpr int kCharBytes = 8;  // one UTF-8 character and its escape

VxFont* StyleFont(const GuiStyle* s) { return s && s->font ? s->font->font : nullptr; }

VxVec CameraPosition() {
    const VxCamera* c = VxCameraGetCurrent();
    return c ? VxVec{c->matrix.m[12], c->matrix.m[13], c->matrix.m[14]} : VxVec{0.0f, 0.0f, 0.0f};
}

f32 Dot(const f32* a, const VxVec& b) { return a[0] * b.x + a[1] * b.y + a[2] * b.z; }

VxVec Unit(VxVec v) {
    const f32 l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? VxVec{v.x / l, v.y / l, v.z / l} : v;
}

// Whether the matrix's forward axis points away from the camera at its place.
bool Facing(const VuMtx& m) {
    const VxVec eye = CameraPosition();
    const VxVec to{m.m[12] - eye.x, m.m[13] - eye.y, m.m[14] - eye.z};
    return Dot(&m.m[8], to) > 0.0f;
}

void ScaleRows(VuMtx* m, f32 s) {
    for (int row = 0; row < 3; ++row)
        for (int k = 0; k < 3; ++k) m->m[row * 4 + k] *= s;
}

// A style's text colour is half intensity (128 full, as every GUI text
// colour); the text in space is drawn in the full colour it stands for.
u32 StateColour(const GuiWindow* w, bool allowGrey) {
    const GuiStyle* s = w->CurrentStyle();
    const u32 c = s ? s->fontColour : 0x80808080u;
    return FullIntensity(allowGrey && WindowGreyed(w) ? GreyColour(c) : c);
}

// The record matrix of the window's first object, on the cube while it
// rides there; false when the window has no object group.
bool FirstObjectMatrix(FrontEnd* fe, GuiWindow* w, VuMtx* out) {
    CubeObjectRecord* g = CubeObjectGroup(fe, w);
    if (g[0].owner != w) return false;
    if (g[0].attached) fe->PlaceOnCube(out, &g[0].base);
    else *out = g[0].drawn;
    return true;
}

// The characters of a text, one UTF-8 sequence each ("~" keeps the next
// character with it); the count, at most max.
int SplitChars(const char* text, char (*out)[kCharBytes], int max) {
    int n = 0;
    for (const char* p = text; *p && n < max;) {
        const char* start = p;
        if (*p == '~' && p[1]) ++p;
        const unsigned char c = (unsigned char)*p;
        int bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        for (int k = 1; k < bytes; ++k)
            if (!p[k]) bytes = k;
        p += bytes;
        const int len = (int)(p - start) < kCharBytes - 1 ? (int)(p - start) : kCharBytes - 1;
        std::memcpy(out[n], start, (size_t)len);
        out[n][len] = 0;
        ++n;
    }
    return n;
}

// The matrix of an unattached text: in front of the camera, the window's
// place on the virtual screen carried out to the style's depth.
VuMtx ScreenTextMatrix(const GuiWindow* w, f32 depth, f32* x, f32* y) {
    const VxCamera* c = VxCameraGetCurrent();
    const f32 half = c ? std::tan(c->fov * 0.5f) * depth : depth;
    const f32 unit = half / (kGuiVirtualHeight * 0.5f);
    *x = (w->AbsoluteX() - kGuiVirtualWidth * 0.5f) * unit;
    *y = (kGuiVirtualHeight * 0.5f - w->AbsoluteY()) * unit;
    return c ? c->matrix : VxMtxIdentity;
}

}  // namespace

const TextStyle* WindowTextStyle(const GuiWindow* w) {
    const u32 v = w ? w->GetUserValue() : 0;
    if ((v & kUserValueTagMask) != kUserValueTextStyle) return nullptr;
    const u32 i = (v & ~kUserValueTagMask) - 1;
    return i < (u32)kTextStyles ? &g_textStyles[i] : nullptr;
}

ListInfo* WindowListInfo(FrontEnd* fe, const GuiWindow* w) {
    const u32 v = w ? w->GetUserValue() : 0;
    if (!fe || (v & kUserValueTagMask) != kUserValueListInfo) return nullptr;
    const u32 i = (v & ~kUserValueTagMask) - 1;
    return i < (u32)kListInfos ? &fe->lists[i] : nullptr;
}

void WindowText(GuiWindow* w, char* out, int size) {
    if (!out || size < 2) return;
    out[0] = 0;
    s32 argument = 0;
    GuiQuery* q = w ? w->FindQuery(GUI_QUERY_TEXT, &argument) : nullptr;
    if (q && q->function) {
        char buffer[kTextBuffer] = {};
        q->function(w, buffer, argument);
        buffer[kTextBuffer - 1] = 0;
        GuiCopyCut(out, size, buffer);
    } else if (w && w->text && w->text->text) {
        GuiCopyCut(out, size, w->text->text);
    }
    if (!out[0]) GuiCopyCut(out, size, " ");
}

bool WindowGreyed(const GuiWindow* w) {
    return w && (w->state == GUI_STATE_DISABLED || w->state == GUI_STATE_SELECTED_DISABLED);
}

u32 FullIntensity(u32 c) {
    u32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const u32 v = ((c >> shift) & 0xFF) * 2;
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

u32 GreyColour(u32 c) {
    const u32 grey = ((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
    const u32 alpha = (c >> 24) / 2;
    return grey | (grey << 8) | (grey << 16) | (alpha << 24);
}

void Text3DSetStyle(GuiWindow* w, const char* name) {
    if (!w || !name || w->GetUserValue()) return;
    for (int i = 0; i < kTextStyles; ++i)
        if (VxStrICmp(g_textStyles[i].name, name) == 0) {
            w->SetUserValue(kUserValueTextStyle | (u32)(i + 1));
            return;
        }
}

void Text3DDrawOnObject(FrontEnd* fe, GuiWindow* w) {
    VxHSpecial first;
    if (!fe || !w || !w->IsSettled() || fe->Test(FE_SHUT_DOWN) || !SlotSpecial(w, 0, &first)) return;
    VuMtx m;
    if (!FirstObjectMatrix(fe, w, &m)) {
        const VuMtx* own = VxSpecialGetMatrix(&first);
        if (!own) return;
        m = *own;
    }
    const f32 scale = w->button && w->button->scale3D != 0.0f ? w->button->scale3D : 1.0f;
    ScaleRows(&m, scale);
    if (!Facing(m)) return;
    m.m[13] += fe->textOffset * scale + fe->scrollOffset;
    const GuiStyle* s = w->CurrentStyle();
    char text[kTextBuffer];
    WindowText(w, text, sizeof text);
    if (s) Text3DDraw(StyleFont(s), text, 0.0f, 0.0f, kText3DRunDepth, s->fontScaleX, s->fontScaleY, 0, StateColour(w, true), &m, 0);
}

void Text3DDrawSimple(FrontEnd* fe, GuiWindow* w) {
    VxHSpecial first;
    if (!fe || !w || !w->IsSettled() || !SlotSpecial(w, 0, &first) || !w->text || !w->text->text) return;
    const VuMtx* own = VxSpecialGetMatrix(&first);
    if (!own) return;
    const f32 scale = w->button && w->button->scale3D != 0.0f ? w->button->scale3D : 1.0f;
    VuMtx local = VxMtxIdentity;
    ScaleRows(&local, scale);
    local.m[14] = -1.0f;
    VuMtx m;
    VxMtxMul(&m, &local, own);
    if (!Facing(m)) return;
    const GuiStyle* s = w->CurrentStyle();
    if (s)
        Text3DDraw(StyleFont(s), w->text->text, 0.0f, 0.0f, kText3DRunDepth, kDraw3DTextScaleX, kDraw3DTextScaleY, 0,
                   StateColour(w, false), &m, 0);
}

Text3DItem* Text3DItemOf(FrontEnd* fe, GuiWindow* w) {
    for (Text3DItem& t : fe->texts)
        if (t.owner == w && w) return &t;
    for (Text3DItem& t : fe->texts)
        if (!t.owner) {
            t = Text3DItem{};
            t.owner = w;
            return &t;
        }
    return &fe->texts[0];
}

void Text3DRelease(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    for (Text3DItem& t : fe->texts)
        if (t.owner && WindowWithin(t.owner, w)) t.owner = nullptr;
}

void Text3DDrawSpinning(FrontEnd* fe, GuiWindow* w) {
    const TextStyle* style = WindowTextStyle(w);
    if (!fe || !w || !style || !w->IsSettled()) return;
    const f32 dt = fe->Test(FE_PAUSED) ? 0.0f : GameFrameTime;
    Text3DItem* item = Text3DItemOf(fe, w);
    char text[kTextBuffer];
    WindowText(w, text, sizeof text);
    char chars[kText3DChars][kCharBytes];
    const int length = SplitChars(text, chars, kText3DChars);
    f32 total = (f32)length * style->delay + style->spin;
    const GuiStyle* s = w->CurrentStyle();
    VxFont* font = StyleFont(s);
    if (!s || !font) return;
    const f32 sx = s->fontScaleX, sy = s->fontScaleY;
    const u32 colour = StateColour(w, true);

    VuMtx matrix;
    f32 x, y, z;
    VxHSpecial first;
    if (style->attached && SlotSpecial(w, 0, &first)) {
        if (!FirstObjectMatrix(fe, w, &matrix)) {
            const VuMtx* own = VxSpecialGetMatrix(&first);
            if (!own) return;
            matrix = *own;
        }
        const VxVec eye = CameraPosition();
        const VxVec pivot{fe->cubeMatrices[0].m[12], fe->cubeMatrices[0].m[13], fe->cubeMatrices[0].m[14]};
        const VxVec facing = Unit(VxVec{matrix.m[8], matrix.m[9], matrix.m[10]});
        const VxVec to = Unit(VxVec{pivot.x - eye.x, pivot.y - eye.y, pivot.z - eye.z});
        if (facing.x * to.x + facing.y * to.y + facing.z * to.z < kText3DFacingMin) return;
        x = w->GetX();
        y = w->GetY();
    } else {
        matrix = ScreenTextMatrix(w, style->depth, &x, &y);
    }
    z = style->depth;
    x -= Text3DWidth(font, text, sx, sy) * 0.5f;
    y += fe->textOffset;
    matrix.m[13] += fe->scrollOffset;

    item->elapsed += dt;
    if (item->elapsed > total) item->elapsed = total;
    if (style->blink > 0.0f && item->elapsed >= total) {
        total = 0.0f;
        f32& timer = item->countdown[0];
        if (timer > style->blink) timer = style->blink;
        if (timer > 0.0f) {
            VuMtx m = matrix;
            const VxVec at{x, y, z};
            VxMtxPreTranslate(&m, &at);
            Text3DDraw(font, text, 0.0f, 0.0f, kText3DRunDepth, sx, sy, kPromptLeft, StateColour(w, false), &m, 0);
            timer -= dt;
        } else {
            timer -= dt;
            if (timer < -0.5f * style->blink) timer = style->blink;
        }
        return;
    }
    auto drawChar = [&](int i, f32 turn) {
        const f32 width = Text3DWidth(font, chars[i], sx, sy);
        VuMtx local = VxMtxIdentity;
        local.m[12] = -width * 0.5f;
        VxMtxRotateY(&local, (VxAngle)turn);
        local.m[12] += x + width * 0.5f;
        local.m[13] += y;
        local.m[14] += z;
        VuMtx m;
        VxMtxMul(&m, &local, &matrix);
        Text3DDraw(font, chars[i], 0.0f, 0.0f, kText3DRunDepth, sx, sy, kPromptLeft, colour, &m, 0);
        x += width;
    };
    const f32 delay = style->delay > 0.0f ? style->delay : 1.0f;
    int finished = 0;
    if (item->elapsed >= style->spin) {
        const f32 done = std::trunc((item->elapsed - style->spin) / delay + 1.0f);
        finished = done < (f32)length ? (int)done : length;
        if (finished < 0) finished = 0;
        for (int i = 0; i < finished; ++i) drawChar(i, 0.0f);
    }
    if (item->elapsed < total) {
        const f32 begun = std::trunc(item->elapsed / delay) + 1.0f;
        const int started = begun < (f32)(length + 1) ? (int)begun : length + 1;
        for (int i = item->started; i < started && i < kText3DChars; ++i) item->start[i] = item->countdown[i] = style->spin;
        if (started > item->started) item->started = started;
        for (int i = finished; i < item->started && i < length; ++i) {
            const f32 turn = item->start[i] > 0.0f ? item->countdown[i] / item->start[i] * 65536.0f : 0.0f;
            drawChar(i, turn);
            item->countdown[i] -= dt;
        }
    }
}

void ListInfoSetup(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w || w->GetUserValue()) return;
    for (int i = 0; i < kListInfos; ++i) {
        ListInfo& info = fe->lists[i];
        if (info.active) continue;
        info.active = 1;
        info.selected = w->state == GUI_STATE_SELECTED ? 1 : 0;
        info.window = w;
        w->SetUserValue(kUserValueListInfo | (u32)(i + 1));
        return;
    }
}

void SelectionRegister(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    if (!w->GetUserValue()) ListInfoSetup(fe, w);
    if (GuiWindow* parent = w->parent)
        for (GuiWindow* c = parent->FirstChild(); c; c = c->NextSibling()) {
            ListInfo* info = WindowListInfo(fe, c);
            if (info && info->active) info->selected = c->state == GUI_STATE_SELECTED ? 1 : 0;
        }
    GuiInputReset();
    if (g_guiManager) g_guiManager->backOutRequest = nullptr;
}

void SelectionRemember(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    for (RememberedSelection& s : fe->selections)
        if (!s.window || s.window == w) {
            s.window = w;
            s.element = w->list ? w->list->SelectedItem() : nullptr;
            return;
        }
}

void SelectionRestore(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    for (RememberedSelection& s : fe->selections)
        if (s.window == w) {
            if (w->list && s.element) w->list->Select(s.element);
            s = RememberedSelection{};
            return;
        }
    if (w->list && w->FirstChild()) w->list->Select(w->FirstChild());
}
