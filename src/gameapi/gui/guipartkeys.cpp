// The window parts' keywords and hooks.
//
// The window keyword table of the script reader hands every part keyword
// here with the rest of its line. The keyword makes the part it belongs to
// on first need: Text, Margin and MaxLines a text part; Action, Slider,
// Tooltip and Obj a button part; the list keywords a list part. Parts come
// from the pools of the window's own databank and go back there with it.
//
// GuiPartsInstall hands the parts and the prompt text to the windows in one
// table; until it runs, windows read and drop these keywords.
#include "gameapi/gui/guipartkeys.h"

#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/guiwords.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

// Each case reads its words or numbers before asking for the part. Ensure functions return null
// when no part can be had, and the keyword then has no effect. Cases that take arguments return
// from the switch; the bare list flags leave it and are handled by the table below.
void Keyword(GuiManager* m, GuiWindow* w, VxFPar* p, int keyword) {
    char word[kGuiWordSize];
    char second[kGuiWordSize];
    switch (keyword) {
    case GUI_PART_TEXT: {
        GuiReadWord(p, word, sizeof word);
        GuiTextPart* t = GuiTextPartEnsure(w);
        if (!t) return;
        // A leading "?" takes the text from a query instead of the text table. The parser is
        // passed on because the query's name is still unread on the line.
        if (word[0] == '?') GuiBindQuery(m, w, p, GUI_QUERY_TEXT, 1);
        else GuiTextPartSetText(t, static_cast<const char*>(VxTextGet(word)));
        return;
    }
    case GUI_PART_MARGIN: {
        // Separate declarators are evaluated left to right, so x is read before y. As arguments of
        // one call the two reads could happen in either order.
        f32 x = GuiReadFloat(p), y = GuiReadFloat(p);
        if (GuiTextPart* t = GuiTextPartEnsure(w)) {
            t->marginX = x;
            t->marginY = y;
        }
        return;
    }
    case GUI_PART_MAX_LINES: {
        s32 n = GuiReadInt(p);
        // Clamped before the narrowing to a byte: 300 becomes 255 instead of wrapping to 44, and
        // -1 becomes 0 instead of 255.
        if (GuiTextPart* t = GuiTextPartEnsure(w)) t->maxLines = (u8)(n < 0 ? 0 : n > 255 ? 255 : n);
        return;
    }
    case GUI_PART_ACTION:
        GuiReadWord(p, word, sizeof word);
        GuiReadWord(p, second, sizeof second);
        // Only the action's name is lowered; its argument keeps the script's spelling.
        VxStrLwrInPlace(word);
        GuiButtonAddAction(m, w, word, second);
        return;
    case GUI_PART_SLIDER: {
        s32 lo = GuiReadInt(p), hi = GuiReadInt(p), step = GuiReadInt(p);
        if (GuiButtonPart* b = GuiButtonPartEnsure(w)) b->SetSlider(lo, hi, step);
        return;
    }
    case GUI_PART_TOOLTIP: {
        GuiReadWord(p, word, sizeof word);
        GuiButtonPart* b = GuiButtonPartEnsure(w);
        if (!b) return;
        if (word[0] == '?') {
            GuiBindQuery(m, w, p, GUI_QUERY_TOOLTIP, 0);
            return;
        }
        const char* first = static_cast<const char*>(VxTextGet(word));
        // Without a second key the first text fills all four slots: keys A and B give A, A, B, B,
        // while A alone gives A, A, A, A.
        const char* other = GuiReadWord(p, second, sizeof second) > 0 ? static_cast<const char*>(VxTextGet(second))
                                                                      : first;
        b->tooltips[0] = b->tooltips[1] = first;
        b->tooltips[2] = b->tooltips[3] = other;
        return;
    }
    case GUI_PART_OBJECT: {
        GuiReadWord(p, word, sizeof word);
        GuiButtonPart* b = GuiButtonPartEnsure(w);
        // The count is tested before it is advanced, so names beyond kGuiButtonObjects are read
        // and dropped without a warning.
        if (b && b->objectCount < kGuiButtonObjects)
            GuiCopyCut(b->objects[b->objectCount++], kGuiObjectNameSize, word);
        return;
    }
    case GUI_PART_WRAP: {
        s32 n = GuiReadInt(p);
        if (GuiListPart* l = GuiListPartEnsure(w)) l->wrap = n;
        return;
    }
    case GUI_PART_SPACE: {
        f32 gap = GuiReadFloat(p);
        if (GuiListPart* l = GuiListPartEnsure(w)) l->spacing = gap;
        return;
    }
    case GUI_PART_DYNAMIC: {
        GuiReadWord(p, word, sizeof word);  // "?"
        GuiReadWord(p, second, sizeof second);
        s32 n = GuiReadInt(p);
        GuiListPart* l = GuiListPartEnsure(w);
        if (!l || !m) return;
        VxStrLwrInPlace(second);
        l->countQuery = m->FindQuery(second);
        // An unknown name falls back to "dummy", so a misspelt query still leaves the list with a
        // count query, which adoptTemplate needs to take the first child as template.
        if (!l->countQuery) l->countQuery = m->FindQuery("dummy");
        l->countArgument = n;
        return;
    }
    case GUI_PART_3D_FRAME:
    case GUI_PART_3D_BUTTON: {
        GuiReadWord(p, word, sizeof word);
        // The size of frameName bounds both copies, so buttonName must not be the smaller array.
        if (GuiListPart* l = GuiListPartEnsure(w))
            GuiCopyCut(keyword == GUI_PART_3D_FRAME ? l->frameName : l->buttonName, sizeof l->frameName, word);
        return;
    }
    default: break;
    }
    // These keywords have no arguments, and their bits add up over several lines. A keyword in no
    // row makes no list part.
    static const struct {
        int keyword;
        u32 flag;
    } kFlags[] = {{GUI_PART_CONSTRAIN_X, kGuiListConstrainX}, {GUI_PART_CONSTRAIN_Y, kGuiListConstrainY},
                  {GUI_PART_LOOP, kGuiListLoop},               {GUI_PART_HORIZONTAL, kGuiListHorizontal},
                  {GUI_PART_PAGE_SCROLL, kGuiListPageScroll},   {GUI_PART_SKIP_DEAD, kGuiListSkipDead}};
    for (const auto& f : kFlags)
        if (f.keyword == keyword)
            if (GuiListPart* l = GuiListPartEnsure(w)) l->flags |= f.flag;
}

// Runs without testing which parts exist, so each destroy function must accept a window that lacks
// its part.
void DestroyParts(GuiWindow* w) {
    GuiListPartDestroy(w);
    GuiButtonPartDestroy(w);
    GuiTextPartDestroy(w);
}

void LinkParts(GuiWindow* w) {
    if (w->list) w->list->Link();
}

// A non-null special marks the object as bound, so a repeated call keeps the handles, even for
// another scene, until special is cleared. A failed search clears them and is tried again on the
// next call.
void Bind(GuiSceneObject* out, void* scene, const char* name) {
    GuiSceneFindFn find = GuiSceneFind();
    if (!name[0] || out->special || !find) return;
    find(scene, out, name);
}

// The objects and bound arrays run in parallel: name i fills handle i.
void BindScene3D(GuiWindow* w, VxScene* scene) {
    if (GuiButtonPart* b = w->button)
        for (int i = 0; i < b->objectCount; ++i) Bind(&b->bound[i], scene, b->objects[i]);
    if (GuiListPart* l = w->list) {
        Bind(&l->frameObject, scene, l->frameName);
        Bind(&l->buttonObject, scene, l->buttonName);
    }
}

}  // namespace

// Replaces the whole table, so a caller that wants its own entries must set them after this call,
// as the tests do with the prompt hooks.
void GuiPartsInstall() {
    GuiPartHooks h{};
    h.keyword = Keyword;
    h.textAlign = GuiTextPartAlign;
    h.adoptTemplate = GuiListAdoptTemplate;
    h.destroyParts = DestroyParts;
    h.linkParts = LinkParts;
    h.listStep = GuiListStep;
    h.listProcess = GuiListProcess;
    h.listDraw = GuiListDraw;
    h.listOffsetY = GuiListOffsetY;
    h.buttonInput = GuiButtonInput;
    h.buttonActive = GuiButtonActive;
    h.buttonDraw = GuiButtonDraw;
    h.textDraw = GuiTextPartDraw;
    h.bindScene3D = BindScene3D;
    h.frameEnd = GuiListDestroyReleased;
    // Must come before the table is installed, because GuiSetPartHooks copies it and later changes
    // to h would be lost.
    PromptTextFillHooks(&h);
    GuiSetPartHooks(&h);
}
