// The button part of a window.
//
// A button is what the player selects and accepts. While its window is
// processed active, it publishes its tooltip, takes the selection the first
// time (firing OnSelected), and, once neither it nor an ancestor is still
// opening, reacts to the GUI input of the frame: accept runs its actions
// (up to four, each with the argument its line gave), back asks the manager
// to back out of the page, info fires OnInfo, and left and right move its
// slider by its step (ten steps while a shoulder button is held), stopping
// at the ends without a sound. A focused window (the manager's focus stack)
// keeps every button outside it quiet.
//
// Arguments of Action lines are tagged like those of event lines: a non-zero
// number is an integer, else a window, else an icon, else a copy of the word.
#include "gameapi/gui/guibutton.h"

#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr u32 kAcceptBit = 1u << GUI_CHANNEL_ACCEPT;
constexpr u32 kBackBit = 1u << GUI_CHANNEL_BACK;
constexpr u32 kInfoBit = 1u << GUI_CHANNEL_INFO;
constexpr u32 kHorizontalBit = 1u << GUI_CHANNEL_HORIZONTAL;
constexpr u32 kFastBit = 1u << GUI_CHANNEL_FAST;

bool Sounds(const GuiManager* m) { return (m->flags & kGuiMenuSounds) != 0; }

}  // namespace

int GuiInsideFocus(const GuiWindow* w) {
    GuiManager* m = g_guiManager;
    if (!m || !m->focus[0]) return 1;
    for (const GuiWindow* a = w; a; a = a->parent)
        if (a == m->focus[0]) return 1;
    return 0;
}

GuiButtonPart* GuiButtonPartEnsure(GuiWindow* w) {
    if (!w) return nullptr;
    if (w->button) return w->button;
    GuiButtonPart* b =
        static_cast<GuiButtonPart*>(GuiPartTake(w, GUI_POOL_BUTTON_PARTS, sizeof(GuiButtonPart), "button part"));
    if (!b) return nullptr;
    b->window = w;
    w->button = b;
    return b;
}

void GuiButtonPartDestroy(GuiWindow* w) {
    if (!w || !w->button) return;
    GuiButtonPart* b = w->button;
    w->button = nullptr;
    for (GuiArg& a : b->arguments) GuiArgRelease(&a);
    GuiPartGive(w, GUI_POOL_BUTTON_PARTS, b);
}

int GuiButtonAddAction(GuiManager* m, GuiWindow* w, const char* action, const char* word) {
    GuiButtonPart* b = GuiButtonPartEnsure(w);
    if (!m || !b || b->actionCount >= kGuiButtonActions) return 0;
    GuiAction* a = m->FindAction(action);
    if (!a) a = m->FindAction("dummy");
    if (!a) return 0;
    GuiArg arg = GuiArgNone();
    if (word && word[0]) {
        s32 n = VxAtoI(word);
        if (n != 0) {
            arg = GuiArgInt(n);
        } else if (GuiWindow* target = m->FindWindowInBanks(word)) {
            arg = GuiArg{GUI_ARG_WINDOW, 0, target};
        } else {
            GuiIcon* icon = m->FindIcon(word);
            if (icon && icon != m->defaultIcon) arg = GuiArg{GUI_ARG_ICON, 0, icon};
            else arg = GuiArg{GUI_ARG_WORD, 0, GuiStringCopy(word)};
        }
    }
    b->actions[b->actionCount] = a;
    b->arguments[b->actionCount] = arg;
    ++b->actionCount;
    return 1;
}

void GuiButtonPart::SetSlider(int minimum, int maximum, int step) {
    auto clamp16 = [](int v) -> s16 { return (s16)(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    sliderMin = clamp16(minimum);
    sliderMax = clamp16(maximum);
    sliderStep = clamp16(step);
    int start = sliderMin;
    if (sliderMax - sliderMin > kGuiSliderMidRange) start = sliderMin + sliderMax / 2;
    sliderValue = clamp16(start);
}

int GuiButtonPart::RunActions() {
    int ran = 0;
    for (int i = 0; i < actionCount && i < kGuiButtonActions; ++i) {
        GuiAction* a = actions[i];
        if (!a) continue;
        if (a->function) a->function(window, arguments[i]);
        ++ran;
        if (!window->button) break;  // an action took the part away
    }
    return ran;
}

void GuiButtonPart::HandleInput() {
    GuiManager* m = g_guiManager;
    if (!m) return;
    GuiWindow* w = window;
    m->tooltip = tooltips[w->state & 3];
    if (!GuiInsideFocus(w)) return;
    if (!latch) {
        w->SetState(GUI_STATE_SELECTED);
        w->FireEvent(GUI_EVENT_SELECTED);
        latch = 1;
    }
    if (w->AnyOpening()) return;
    const GuiInputRecord& in = m->input;
    if (in.pressed & kAcceptBit) {
        if (w->state == GUI_STATE_SELECTED) {
            bool slider = sliderStep > 0;
            int ran = RunActions();
            if (ran && Sounds(m)) GuiMenuSound("SFX_MENUSELECT");
            else if (!ran && slider) GuiMenuSound("SFX_MENUNOENTRY");
        } else {
            GuiMenuSound("SFX_MENUNOENTRY");
            w->FireEvent(GUI_EVENT_UNSELECTED);
        }
        if (w->button != this) return;
    }
    if (in.pressed & kBackBit) {
        m->backOutRequest = w;
        GuiWindow* root = GuiGetRootWindow(w);
        if (root && root->backPage && Sounds(m)) GuiMenuSound("SFX_MENUBACK");
    }
    if (in.pressed & kInfoBit) {
        w->FireEvent(GUI_EVENT_INFO);
        if (w->button != this) return;
    }
    if (sliderStep > 0 && w->state == GUI_STATE_SELECTED && (in.trigger & kHorizontalBit)) {
        f32 h = in.values[GUI_CHANNEL_HORIZONTAL];
        int steps = (in.held & kFastBit) ? kGuiSliderFastSteps : 1;
        int wanted = sliderValue + (h < 0.0f ? -1 : 1) * steps * sliderStep;
        if (wanted < sliderMin) {
            sliderValue = sliderMin;
        } else if (wanted > sliderMax) {
            sliderValue = sliderMax;
        } else {
            sliderValue = (s16)wanted;
            GuiMenuSound("SFX_MENUMOVE");
        }
    }
}

void GuiButtonInput(GuiWindow* w) {
    if (w && w->button) w->button->HandleInput();
}

void GuiButtonActive(GuiWindow* w, int active) {
    if (w && w->button && !active) w->button->latch = 0;
}

void GuiButtonDraw(GuiWindow* w) {
    if (!w || !w->button) return;
    s32 arg = 0;
    if (GuiQuery* q = w->FindQuery(GUI_QUERY_TOOLTIP, &arg))
        if (q->function) q->function(w, &w->button->tooltips[w->state & 3], w->GetIndex());
}
