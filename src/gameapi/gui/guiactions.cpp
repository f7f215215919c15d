// The GUI's own actions and queries.
//
// Page changes never open a page at once: the page to open goes into the
// manager's page-open queue and opens at the end of the frame, after the
// windows have been processed, so that the page being left finishes its
// frame. The back page a page change records is what the back input (and
// Backout) returns to.
//
// Each action receives the argument its binding produced: a window for the
// page, target and arrow actions, an integer (or a word of digits) for the
// back-out depth. An action that needs a window does nothing without one;
// the list and slider actions do nothing on windows without those parts.
#include "gameapi/gui/guiactions.h"

#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guilist.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

void Dummy(GuiWindow*, const GuiArg&) {}
void DummyQuery(GuiWindow*, void*, s32) {}

// The manager's own requests: the exit flag stops all GUI processing and
// drawing for good; the editor request is handed to the game next frame.
void ExitGUI(GuiWindow*, const GuiArg&) {
    if (g_guiManager) g_guiManager->flags |= kGuiExited;
}
void StartEditor(GuiWindow*, const GuiArg&) {
    if (g_guiManager) g_guiManager->flags |= kGuiStartEditor;
}
// The tooltip text of the button that has the focus.
void GetTooltip(GuiWindow*, void* value, s32) {
    if (g_guiManager && value) *static_cast<const char**>(value) = g_guiManager->tooltip;
}

GuiManager* M() { return g_guiManager; }

void ChangePage(GuiWindow* w, const GuiArg& a, bool keepBack) {
    GuiWindow* target = GuiArgWindow(a);
    GuiManager* m = M();
    if (!target || !m) return;
    GuiWindow* root = GuiGetRootWindow(w);
    if (root) root->Open(0);
    target->backPage = keepBack ? root : nullptr;
    m->QueuePage(target);
}

void GotoPage(GuiWindow* w, const GuiArg& a) { ChangePage(w, a, true); }
void ChangePageNoBack(GuiWindow* w, const GuiArg& a) { ChangePage(w, a, false); }

void AddPage(GuiWindow*, const GuiArg& a) {
    if (GuiWindow* target = GuiArgWindow(a))
        if (M()) M()->QueuePage(target);
}

void ClosePageImmediately(GuiWindow* w, const GuiArg& a) {
    GuiWindow* target = GuiArgWindow(a);
    if (!target) target = GuiGetRootWindow(w);
    if (target) target->SetOpenNow(0);
}

void ClosePage(GuiWindow* w, const GuiArg& a) {
    GuiWindow* target = GuiArgWindow(a);
    if (!target) target = GuiGetRootWindow(w);
    if (target) target->Open(0);
}

void GiveDeathSentence(GuiWindow* w, const GuiArg&) {
    if (M() && w) M()->GiveDeathSentence(w);
}

// The depth of a back-out: an integer argument, or a word of digits.
int Levels(const GuiArg& a) {
    if (a.kind == GUI_ARG_INT) return a.value;
    if (const char* t = GuiArgText(a)) return VxAtoI(t);
    return 0;
}

void Backout(GuiWindow* w, const GuiArg& a) {
    if (M() && w) M()->BackOut(w, Levels(a));
}

void ScrollToBottom(GuiWindow* w, const GuiArg&) {
    GuiListPart* l = w ? w->list : nullptr;
    if (!l) return;
    int s = l->Count() - l->visible;
    l->scroll = s < 0 ? 0 : s;
    l->UpdateArrows();
}

void ScrollToTop(GuiWindow* w, const GuiArg&) {
    GuiListPart* l = w ? w->list : nullptr;
    if (!l) return;
    l->scroll = 0;
    l->UpdateArrows();
}

void ScrollToMe(GuiWindow* w, const GuiArg&) {
    GuiListPart* l = (w && w->parent) ? w->parent->list : nullptr;
    if (!l) return;
    int index = l->IndexOf(w);
    if (index < 0) return;
    int s = index - l->visible / 2;
    if (s > l->Count() - l->visible) s = l->Count() - l->visible;
    l->scroll = s < 0 ? 0 : s;
    l->UpdateArrows();
}

void Cycle(GuiWindow*, const GuiArg& a) {
    GuiWindow* target = GuiArgWindow(a);
    GuiListPart* l = target ? target->list : nullptr;
    if (!l || l->Count() <= 0) return;
    int next = l->selection + 1;
    l->SelectIndex(next >= l->Count() ? 0 : next);
}

void CycleSlider(GuiWindow* w, const GuiArg&) {
    GuiButtonPart* b = w ? w->button : nullptr;
    if (!b || b->sliderStep <= 0) return;
    int v = b->sliderValue + b->sliderStep;
    b->sliderValue = (s16)(v > b->sliderMax ? b->sliderMin : v);
}

void SetFocus(GuiWindow* w, const GuiArg& a) {
    GuiManager* m = M();
    if (!m) return;
    if (GuiWindow* target = GuiArgWindow(a)) {
        m->PushFocus(target);
        return;
    }
    for (GuiWindow* up = w; up; up = up->parent)
        if (m->focus[0] == up) {
            m->PopFocus();
            return;
        }
}

void Highlight(GuiWindow* w, int which) {
    GuiListPart* l = w ? w->list : nullptr;
    if (!l) return;
    l->SelectIndex(which >= 0 ? which : l->Count() - 1);
}
void HighlightTop(GuiWindow* w, const GuiArg&) { Highlight(w, 0); }
void HighlightTopButOne(GuiWindow* w, const GuiArg&) { Highlight(w, 1); }
void HighlightBottom(GuiWindow* w, const GuiArg&) { Highlight(w, -1); }

void MoveTo(GuiWindow* w, GuiWindow* target, f32 px, f32 py) {
    if (!w || !target) return;
    target->SetPosition(w->AbsoluteX() + px, w->AbsoluteY() + py);
}
void SetTarget(GuiWindow* w, const GuiArg& a) {
    GuiWindow* t = GuiArgWindow(a);
    if (t) MoveTo(w, t, t->pivotX, t->pivotY);
}
void Attract(GuiWindow* w, const GuiArg& a) {
    if (w) MoveTo(w, GuiArgWindow(a), w->pivotX, w->pivotY);
}

// The language screen's order of languages.
const s32 kLanguageByIndex[] = {1, 2, 5, 4, 3, 8, 7, 15, 17, 0, 12};

void SelectLanguage(GuiWindow* w, const GuiArg&) {
    if (!w) return;
    int index = w->GetIndex();
    int n = (int)(sizeof kLanguageByIndex / sizeof kLanguageByIndex[0]);
    VxSetLanguage(index >= 0 && index < n ? kLanguageByIndex[index] : 1);
    if (M()) M()->RefreshLanguage();
}

void AttachUpArrow(GuiWindow* w, const GuiArg& a) {
    GuiWindow* t = GuiArgWindow(a);
    if (t && t->list) {
        t->list->upArrow = w;
        t->list->UpdateArrows();
    }
}
void AttachDownArrow(GuiWindow* w, const GuiArg& a) {
    GuiWindow* t = GuiArgWindow(a);
    if (t && t->list) {
        t->list->downArrow = w;
        t->list->UpdateArrows();
    }
}

void CanSliderMoveLeft(GuiWindow* w, void* value, s32) {
    if (!value) return;
    GuiButtonPart* b = w ? w->button : nullptr;
    *static_cast<s32*>(value) = (b && b->sliderStep > 0 && b->sliderValue > b->sliderMin) ? 1 : 0;
}
void CanSliderMoveRight(GuiWindow* w, void* value, s32) {
    if (!value) return;
    GuiButtonPart* b = w ? w->button : nullptr;
    *static_cast<s32*>(value) = (b && b->sliderStep > 0 && b->sliderValue < b->sliderMax) ? 1 : 0;
}
void GetParentState(GuiWindow* w, void* value, s32) {
    if (!value) return;
    GuiWindow* p = w ? w->parent : nullptr;
    *static_cast<s32*>(value) = (!p || p->state == GUI_STATE_ENABLED || p->state == GUI_STATE_SELECTED) ? 1 : 0;
}

}  // namespace

void GuiRegisterPageActions() {
    GuiRegisterAction("GotoPage", GotoPage);
    GuiRegisterAction("ChangePage", GotoPage);
    GuiRegisterAction("ChangePageNoBack", ChangePageNoBack);
    GuiRegisterAction("AddPage", AddPage);
    GuiRegisterAction("ClosePageImmediately", ClosePageImmediately);
    GuiRegisterAction("ClosePage", ClosePage);
    GuiRegisterAction("GiveDeathSentence", GiveDeathSentence);
}

void GuiRegisterPartActions() {
    GuiRegisterAction("Backout", Backout);
    GuiRegisterAction("ScrollToBottom", ScrollToBottom);
    GuiRegisterAction("ScrollToTop", ScrollToTop);
    GuiRegisterAction("ScrollToMe", ScrollToMe);
    GuiRegisterAction("Cycle", Cycle);
    GuiRegisterAction("CycleSlider", CycleSlider);
    GuiRegisterAction("SetFocus", SetFocus);
    GuiRegisterAction("HighlightTop", HighlightTop);
    GuiRegisterAction("HighlightTopButOne", HighlightTopButOne);
    GuiRegisterAction("HighlightBottom", HighlightBottom);
    GuiRegisterAction("SetTarget", SetTarget);
    GuiRegisterAction("SelectLanguage", SelectLanguage);
    GuiRegisterAction("Attract", Attract);
    GuiRegisterAction("AttachUpArrow", AttachUpArrow);
    GuiRegisterAction("AttachDownArrow", AttachDownArrow);
}

void GuiRegisterPartQueries() {
    GuiRegisterQuery("CanSliderMoveLeft", CanSliderMoveLeft);
    GuiRegisterQuery("CanSliderMoveRight", CanSliderMoveRight);
    GuiRegisterQuery("GetParentState", GetParentState);
}

// The built-in actions in their table order; the page, list, slider and
// focus actions of the window parts take their places between Dummy and
// ExitGUI when those parts are built.
void GuiRegisterActions() {
    GuiRegisterAction("Dummy", Dummy);
    GuiRegisterPageActions();
    GuiRegisterAction("ExitGUI", ExitGUI);
    GuiRegisterAction("StartEditor", StartEditor);
    GuiRegisterPartActions();
}

// The built-in queries; the slider and parent-state queries follow
// GetTooltip when the parts are built.
void GuiRegisterQueries() {
    GuiRegisterQuery("Dummy", DummyQuery);
    GuiRegisterQuery("GetTooltip", GetTooltip);
    GuiRegisterPartQueries();
}

GuiManager* GuiStart(int databankCount) {
    if (g_guiManager) return g_guiManager;
    GuiManager* m = GuiManager::Create(databankCount);
    if (!m) return nullptr;
    GuiRegisterActions();
    GuiRegisterQueries();
    return m;
}
