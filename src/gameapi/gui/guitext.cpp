// The text part of a window.
//
// A text part shows one text: a string-table text looked up by its key when
// the script loads, or whatever a bound text query writes each frame. The
// text is split into lines at each backslash-n pair (the two characters, as
// the string tables hold them) and drawn line by line through the manager's
// text call, which expands the button-prompt tags. Alignment: left, right
// or centre across the window (inside the margins), top, bottom or centre
// down it, or scrolling, when the margin holds the moving position instead.
//
// Lines are copied into a fixed buffer and cut when longer; a text of any
// length from a string table or a query draws without overrunning it.
#include "gameapi/gui/guitext.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guipartbase.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

const char* NextBreak(const char* p) {
    for (; *p; ++p)
        if (p[0] == '\\' && p[1] == 'n') return p;
    return nullptr;
}

// Hands each "[[tag]]" of a line, with the index where it starts, to the
// manager's button-prompt hook.
void PromptTags(GuiManager* m, GuiWindow* w, const char* line) {
    for (const char* p = VxStrStr(line, "[["); p; p = VxStrStr(p + 2, "[[")) {
        char tag[kGuiTextLineSize];
        int n = 0;
        for (const char* q = p + 2; *q && *q != ']' && n < kGuiTextLineSize - 1; ++q) tag[n++] = *q;
        tag[n] = 0;
        m->promptHook(w, (int)(p - line), tag, line);
    }
}

}  // namespace

GuiTextPart* GuiTextPartEnsure(GuiWindow* w) {
    if (!w) return nullptr;
    if (w->text) return w->text;
    GuiTextPart* t = static_cast<GuiTextPart*>(GuiPartTake(w, GUI_POOL_TEXT_PARTS, sizeof(GuiTextPart), "text part"));
    if (!t) return nullptr;
    t->window = w;
    t->alignX = kGuiTextCentre;
    t->alignY = kGuiTextMiddle;
    w->text = t;
    return t;
}

void GuiTextPartDestroy(GuiWindow* w) {
    if (!w || !w->text) return;
    GuiTextPart* t = w->text;
    w->text = nullptr;
    GuiPartGive(w, GUI_POOL_TEXT_PARTS, t);
}

void GuiTextPartSetText(GuiTextPart* part, const char* text) {
    if (!part) return;
    part->text = text;
    part->tagged = (text && VxStrStr(text, "[[")) ? 1 : 0;
}

int GuiTextPartAlign(GuiWindow* w, int vertical, const char* word, f32 value) {
    GuiTextPart* t = w ? w->text : nullptr;
    if (!t || !word) return 0;
    bool scroll = VxStrICmp(word, "scroll") == 0;
    bool centre = VxStrICmp(word, "center") == 0 || VxStrICmp(word, "centre") == 0;
    if (!vertical) {
        if (VxStrICmp(word, "left") == 0) t->alignX = kGuiTextLeft;
        else if (VxStrICmp(word, "right") == 0) t->alignX = kGuiTextRight;
        else if (centre) t->alignX = kGuiTextCentre;
        else if (scroll) {
            t->alignX = kGuiTextScroll;
            t->marginX = value;
        }
    } else {
        if (VxStrICmp(word, "top") == 0) t->alignY = kGuiTextTop;
        else if (VxStrICmp(word, "bottom") == 0) t->alignY = kGuiTextBottom;
        else if (centre) t->alignY = kGuiTextMiddle;
        else if (scroll) {
            t->alignY = kGuiTextScroll;
            t->marginY = value;
        }
    }
    return 1;
}

int GuiTextLineCount(const char* text) {
    if (!text) return 0;
    int n = 1;
    for (const char* p = NextBreak(text); p; p = NextBreak(p + 2)) ++n;
    return n;
}

int GuiTextLine(const char* text, int index, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    if (!text || !out || size <= 0 || index < 0) return 0;
    const char* start = text;
    for (int i = 0; i < index; ++i) {
        const char* b = NextBreak(start);
        if (!b) return 0;
        start = b + 2;
    }
    const char* end = NextBreak(start);
    int length = end ? (int)(end - start) : VxStrLen(start);
    if (length > size - 1) length = size - 1;
    for (int i = 0; i < length; ++i) out[i] = start[i];
    out[length] = 0;
    return 1;
}

void GuiTextPartDraw(GuiWindow* w) {
    GuiManager* m = g_guiManager;
    GuiTextPart* t = w ? w->text : nullptr;
    if (!m || !t) return;
    s32 arg = 0;
    if (GuiQuery* q = w->FindQuery(GUI_QUERY_TEXT, &arg))
        if (q->function) {
            q->function(w, &t->text, arg);
            GuiTextPartSetText(t, t->text);
        }
    GuiStyle* s = w->CurrentStyle();
    if (!t->text || !s || !s->font || !(s->font->clone || s->font->font)) return;

    const int lines = GuiTextLineCount(t->text);
    char line[kGuiTextLineSize];
    GuiTextLine(t->text, 0, line, sizeof line);
    // The line height in virtual units, from the font at the style's size.
    const GuiPartHooks& parts = GuiParts();
    f32 measured = parts.promptMeasure ? parts.promptMeasure(line[0] ? line : "A", s, s->fontScaleX / 16.0f,
                                                             s->fontScaleY / 16.0f)
                                       : 0.0f;
    if (measured < 0.0f) measured = -measured;
    const f32 lineHeight = measured * m->virtualHeight * 0.5f;

    u32 flags = 0;
    f32 x;
    switch (t->alignX) {
    case kGuiTextLeft:
        x = t->marginX;
        flags |= 2;
        break;
    case kGuiTextRight:
        x = w->width - t->marginX;
        flags |= 8;
        break;
    case kGuiTextScroll:
        x = t->marginX;
        t->marginX -= kGuiTextScrollStepX;
        if (t->marginX < -w->width) t->marginX = w->width;
        break;
    default: x = w->width * 0.5f; break;
    }
    const f32 boxWidth = w->width - 2.0f * (t->alignX == kGuiTextScroll ? 0.0f : t->marginX);

    u32 colour = s->fontColour;
    f32 y;
    switch (t->alignY) {
    case kGuiTextTop: y = t->marginY; break;
    case kGuiTextBottom: y = w->height - t->marginY; break;
    case kGuiTextScroll: {
        y = t->marginY;
        t->marginY -= kGuiTextScrollStepY;
        if (t->marginY < -lineHeight) t->marginY = w->height;
        // Faded while the line is outside the window.
        f32 inside = 1.0f;
        if (lineHeight > 0.0f) {
            if (y < 0.0f) inside = 1.0f + y / lineHeight;
            else if (y > w->height - lineHeight) inside = (w->height - y) / lineHeight;
        }
        if (inside < 1.0f) colour = (colour & 0x00FFFFFFu) | (GuiByteOf((f32)(colour >> 24) * inside) << 24);
        break;
    }
    default: y = w->height * 0.5f + t->marginY - (f32)(lines - 1) * lineHeight * 0.5f; break;
    }

    // A selected window reports the text's half height to its page.
    f32* halfOut = nullptr;
    if (w->state == GUI_STATE_SELECTED)
        if (GuiWindow* root = GuiGetRootWindow(w)) halfOut = &root->selectedTextHeight;
    for (int i = 0; i < lines; ++i) {
        GuiTextLine(t->text, i, line, sizeof line);
        m->DrawText(x, y + (f32)i * lineHeight, flags, colour, line, s, boxWidth, w->height, halfOut, t->maxLines);
        if (t->tagged && m->promptHook) PromptTags(m, w, line);
    }
}
