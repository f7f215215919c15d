// The list part of a window.
//
// A list makes its window's children the items of a list (top to bottom)
// or, with Horizontal, a row (left to right); a list that is wider or taller
// than two items is a grid of columns by rows, measured once after loading
// from its template or first item. The list keeps a selection (an index,
// -1 for none) and a scroll index (the first visible item); the pad moves
// the selection to the next or previous live item (enabled or selected),
// a page at a time with PageScroll, around the ends with Loop, over
// disabled items with SkipDeadButtons. Drawing lays the items out one after
// the other and glides the view toward the scroll index.
//
// A list with a count query (Dynamic) makes its items itself: the window
// that its script block opens first becomes the template, and every frame
// the list copies it until it has as many items as the query answers, or
// destroys items from the end until it has no more. Copies come from the
// pools of the list's own databank, so that they live exactly as long as
// the list; a pool that refuses ends the growing for that frame.
#include "gameapi/gui/guilist.h"

#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guievent.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guitext.h"
#include "gameapi/gui/guiwindow.h"

namespace {

constexpr u32 kHorizontalBit = 1u << GUI_CHANNEL_HORIZONTAL;
constexpr u32 kVerticalBit = 1u << GUI_CHANNEL_VERTICAL;
constexpr f32 kMeasureSlack = 0.1f;

void CopyValues(GuiWindow* d, const GuiWindow* s) {
    for (int i = 0; i < kGuiWindowStates; ++i) d->styles[i] = s->styles[i];
    d->dependsOn = s->dependsOn;
    d->backPage = s->backPage;
    d->openWord = 0xFFFE;
    d->windowFlags = s->windowFlags;
    d->state = s->state;
    d->x = s->x;
    d->y = s->y;
    d->width = s->width;
    d->height = s->height;
    d->zOrder = s->zOrder;
    d->alpha = s->alpha;
    d->scale = s->scale;
    d->pivotX = s->pivotX;
    d->pivotY = s->pivotY;
    d->angle = s->angle;
    d->angleValues = s->angleValues;
    d->animation = s->animation;
    d->xValues = s->xValues;
    d->yValues = s->yValues;
    d->widthValues = s->widthValues;
    d->heightValues = s->heightValues;
    d->alphaValues = s->alphaValues;
    d->scaleValues = s->scaleValues;
    d->duration = s->duration;
    d->timeout = s->timeout;
    d->icon = s->icon;
    d->previousIcon = s->icon;
    d->iconFade = 1.0f;
    d->linked = s->linked;
}

GuiArg CopyArg(const GuiArg& a) {
    if (a.kind == GUI_ARG_WORD) return GuiArg{GUI_ARG_WORD, 0, GuiStringCopy(static_cast<const char*>(a.pointer))};
    return a;
}

bool CopyParts(GuiWindow* d, const GuiWindow* s) {
    if (s->events) {
        if (!GuiEnsureEventPart(d)) return false;
        for (int i = 0; i < kGuiEventSlots; ++i) {
            d->events->events[i] = s->events->events[i];
            d->events->events[i].argument = CopyArg(s->events->events[i].argument);
        }
        for (int i = 0; i < kGuiQuerySlots; ++i) d->events->queries[i] = s->events->queries[i];
        d->events->userValue = s->events->userValue;
    }
    if (s->text) {
        GuiTextPart* t = GuiTextPartEnsure(d);
        if (!t) return false;
        *t = *s->text;
        t->window = d;
    }
    if (s->button) {
        GuiButtonPart* b = GuiButtonPartEnsure(d);
        if (!b) return false;
        *b = *s->button;
        b->window = d;
        b->latch = 0;
        for (int i = 0; i < kGuiButtonActions; ++i) b->arguments[i] = CopyArg(s->button->arguments[i]);
    }
    if (s->list) {
        GuiListPart* l = GuiListPartEnsure(d);
        if (!l) return false;
        *l = *s->list;
        l->window = d;
        l->templateItem = nullptr;
        l->selection = -1;
        l->scroll = 0;
        l->smooth = 0.0f;
        if (s->list->templateItem) {
            l->templateItem = GuiWindowCopy(s->list->templateItem);
            if (!l->templateItem) return false;
            l->templateItem->parent = d;
        }
    }
    return true;
}

}  // namespace

int GuiItemLive(const GuiWindow* item) {
    return item && (item->state == GUI_STATE_ENABLED || item->state == GUI_STATE_SELECTED);
}

GuiWindow* GuiWindowCopy(const GuiWindow* s) {
    GuiManager* m = g_guiManager;
    GuiDatabank* d = (m && s) ? m->Databank(s->bank >= 0 ? s->bank : m->currentDatabank) : nullptr;
    if (!d) return nullptr;
    GuiWindow* w = GuiElementCreate<GuiWindow>(&d->pools[GUI_POOL_WINDOWS], "window");
    if (!w) return nullptr;
    w->bank = s->bank >= 0 ? s->bank : (s8)m->currentDatabank;
    w->SetName(s->GetName());
    CopyValues(w, s);
    bool ok = CopyParts(w, s);
    for (GuiWindow* c = s->FirstChild(); c && ok; c = c->NextSibling()) {
        GuiWindow* copy = GuiWindowCopy(c);
        if (!copy) ok = false;
        else w->AddChild(copy);
    }
    if (!ok) {
        GuiElementDestroy(w);
        return nullptr;
    }
    return w;
}

GuiListPart* GuiListPartEnsure(GuiWindow* w) {
    if (!w) return nullptr;
    if (w->list) return w->list;
    GuiListPart* l = static_cast<GuiListPart*>(GuiPartTake(w, GUI_POOL_LIST_PARTS, sizeof(GuiListPart), "list part"));
    if (!l) return nullptr;
    l->window = w;
    l->selection = -1;
    w->list = l;
    return l;
}

void GuiListPartDestroy(GuiWindow* w) {
    if (!w || !w->list) return;
    GuiListPart* l = w->list;
    w->list = nullptr;
    if (l->templateItem) {
        GuiWindow* t = l->templateItem;
        l->templateItem = nullptr;
        t->parent = nullptr;
        GuiElementDestroy(t);
    }
    GuiPartGive(w, GUI_POOL_LIST_PARTS, l);
}

// ---------------------------------------------------------------- items

int GuiListPart::Count() const { return window->children.count; }

GuiWindow* GuiListPart::ItemAt(int index) const {
    if (index < 0) return nullptr;
    GuiWindow* c = window->FirstChild();
    for (int i = 0; c && i < index; ++i) c = c->NextSibling();
    return c;
}

int GuiListPart::IndexOf(const GuiWindow* item) const {
    int i = 0;
    for (GuiWindow* c = window->FirstChild(); c; c = c->NextSibling(), ++i)
        if (c == item) return i;
    return -1;
}

GuiWindow* GuiListPart::SelectedItem() const { return ItemAt(selection); }

// dir 1 forward, -1 back: a step, or a page with PageScroll; past an end
// the search goes on at the other only with Loop (twice at most), and with
// SkipDeadButtons items that are not live do not end it. The last live item
// reached, or from when none is.
int GuiListPart::Search(int from, int dir) const {
    const int count = Count();
    if (count <= 0) return from;
    const bool skipDead = (flags & kGuiListSkipDead) != 0;
    int steps = 1;
    if (flags & kGuiListPageScroll) steps = (flags & kGuiListHorizontal) ? columns : rows;
    if (steps < 1) steps = 1;
    if (from < 0 && dir < 0) from = count;
    int index = from, reached = from < count ? from : count - 1, wraps = 0;
    // Each item is looked at no more than once per wrap-around.
    for (int guard = 0; guard < count * (kGuiListWrapsMax + 1) + steps; ++guard) {
        int next = index + dir;
        if (next >= count || next < 0) {
            if (!(flags & kGuiListLoop) || wraps >= kGuiListWrapsMax) break;
            next = dir > 0 ? 0 : count - 1;
            ++wraps;
        }
        index = next;
        if (skipDead && !GuiItemLive(ItemAt(index))) continue;
        reached = index;
        if (--steps == 0) break;
    }
    return reached;
}

int GuiListPart::NextLive(int from) const { return Search(from, 1); }
int GuiListPart::PreviousLive(int from) const { return Search(from, -1); }

void GuiListPart::UpdateArrows() {
    bool after = false, before = false;
    int i = 0;
    for (GuiWindow* c = window->FirstChild(); c; c = c->NextSibling(), ++i) {
        if (!GuiItemLive(c)) continue;
        if (i < scroll) before = true;
        if (i >= scroll + visible) after = true;
    }
    if (downArrow) downArrow->alphaValues.open = after ? 1.0f : 0.0f;
    if (upArrow) upArrow->alphaValues.open = before ? 1.0f : 0.0f;
}

void GuiListPart::Select(GuiWindow* item) {
    if (item && item->state != GUI_STATE_DISABLED) item->SetState(GUI_STATE_SELECTED);
    if (item && (flags & kGuiListSkipDead) && item->state != GUI_STATE_SELECTED) {
        int from = IndexOf(item);
        int next = NextLive(from);
        item = next != from ? ItemAt(next) : nullptr;
        if (item && item->state != GUI_STATE_DISABLED) item->SetState(GUI_STATE_SELECTED);
    }
    int index = item ? IndexOf(item) : -1;
    selection = (s16)(index >= 0 ? index : 0);
    for (GuiWindow* c = window->FirstChild(); c; c = c->NextSibling())
        if (c != item && c->state != GUI_STATE_DISABLED) c->SetState(GUI_STATE_ENABLED);
    if (!(flags & kGuiListPageScroll)) {
        if (selection < scroll) scroll = selection;
        else if (selection >= scroll + visible) scroll = selection - visible + 1;
        if (scroll < 0) scroll = 0;
    } else {
        scroll = selection;
    }
    if (GuiManager* m = g_guiManager) {
        m->lastSelectedIndex = selection;
        m->lastSelectedParent = window;
    }
    UpdateArrows();
}

void GuiListPart::SelectIndex(int index) {
    if (index < 0 || index >= Count()) return;
    Select(ItemAt(index));
}

// ---------------------------------------------------------------- dynamic items

namespace {

// Items let go of while windows run: an item's own action may close its
// list at once, and the item is still running then. They are closed and
// off the list at once, and destroyed at the end of the frame.
GuiElementList g_released;

void Release(GuiWindow* list, GuiWindow* item) {
    item->SetOpenNow(0);
    list->RemoveChild(item);
    GuiListAppend(&g_released, item);
}

}  // namespace

void GuiListDestroyReleased() { GuiListDestroyAll(&g_released); }

void GuiListPart::UpdateDynamic() {
    if (!countQuery) return;
    if (countQuery->function) countQuery->function(window, &itemCount, countArgument);
    s32 wanted = itemCount < 0 ? 0 : itemCount;
    bool removed = false;
    while (Count() > wanted) {
        Release(window, static_cast<GuiWindow*>(window->children.last));
        removed = true;
    }
    if (removed) {
        for (GuiWindow* c = window->FirstChild(); c; c = c->NextSibling()) c->state = GUI_STATE_SELECTED;
        selection = 0;
        SelectIndex(0);
    }
    while (Count() < wanted && templateItem) {
        GuiWindow* copy = GuiWindowCopy(templateItem);
        if (!copy) break;
        copy->parent = window;
        GuiListAppend(&window->children, copy);
        copy->Open(1);
    }
}

void GuiListPart::RemoveDynamicItems() {
    if (!countQuery) return;
    while (GuiWindow* last = static_cast<GuiWindow*>(window->children.last)) Release(window, last);
    selection = -1;
    scroll = 0;
}

// ---------------------------------------------------------------- layout, steps, processing

void GuiListPart::Link() {
    if (templateItem) templateItem->Link();
    const GuiWindow* measure = templateItem ? templateItem : window->FirstChild();
    if (!measure) {
        columns = rows = 1;
        visible = 0;
        return;
    }
    // How many pitches fit, at least 1 and within the 16-bit counts, for
    // any sizes a script gives.
    auto fit = [](f32 total, f32 pitch) -> s16 {
        f32 n = pitch > 0.0f ? total / pitch + kMeasureSlack : 1.0f;
        if (!(n >= 1.0f)) return 1;
        if (n >= 32767.0f) return 0x7FFF;
        return (s16)n;
    };
    columns = fit(window->widthValues.open, measure->widthValues.open + spacing);
    rows = fit(window->heightValues.open, measure->heightValues.open + spacing);
    int v = (int)columns * (int)rows;
    visible = (s16)(v > 0x7FFF ? 0x7FFF : v);
}

void GuiListPart::Step(int step) {
    GuiWindow* sel = SelectedItem();
    switch (step) {
    case GUI_LIST_OPEN:
    case GUI_LIST_OPEN_NOW:
        UpdateDynamic();
        sel = SelectedItem();
        if (sel && sel->button) sel->button->latch = 0;
        SelectIndex(selection);
        break;
    case GUI_LIST_CLOSE_NOW:
        if (sel && sel->button) sel->button->latch = 0;
        RemoveDynamicItems();
        break;
    default: break;
    }
}

void GuiListPart::Navigate() {
    GuiManager* m = g_guiManager;
    if (!m || !GuiInsideFocus(window)) return;
    const GuiInputRecord& in = m->input;
    const bool horizontal = (flags & kGuiListHorizontal) != 0;
    const int primary = horizontal ? GUI_CHANNEL_HORIZONTAL : GUI_CHANNEL_VERTICAL;
    const u32 primaryBit = horizontal ? kHorizontalBit : kVerticalBit;
    const int secondary = horizontal ? GUI_CHANNEL_VERTICAL : GUI_CHANNEL_HORIZONTAL;
    const u32 secondaryBit = horizontal ? kVerticalBit : kHorizontalBit;
    int secondaryStep = 0;
    if (!horizontal && columns >= 2) secondaryStep = rows;
    else if (horizontal && rows >= 2) secondaryStep = columns;

    const int count = Count();
    int target = selection;
    if (in.trigger & primaryBit) {
        target = in.values[primary] > 0.0f ? NextLive(selection) : PreviousLive(selection);
    } else if (secondaryStep > 0 && (in.trigger & secondaryBit)) {
        int moved = selection + (in.values[secondary] > 0.0f ? secondaryStep : -secondaryStep);
        if (moved >= 0 && moved < count) target = moved;
    }
    if (target == selection || target < 0 || target >= count) return;
    GuiWindow* item = ItemAt(target);
    if (item && item->button && (m->flags & kGuiMenuSounds)) GuiMenuSound("SFX_MENUMOVE");
    Select(item);
}

void GuiListPart::Process(f32 frameTime, int active) {
    window->Animate(frameTime);
    if (!window->list) return;  // the animation closed the list away
    if (selection < 0) SelectIndex(0);
    if (window->IsOpen()) UpdateDynamic();
    if (active) Navigate();
    GuiWindow* selected = SelectedItem();
    for (GuiWindow* c = window->FirstChild(); c;) {
        GuiWindow* next = c->NextSibling();
        if (c->IsOpen()) c->Process(frameTime, c->button ? (c == selected ? 1 : 0) : active);
        c = next;
    }
}

// ---------------------------------------------------------------- drawing and hit tests

namespace {

// Walks the items in their laid-out places: fn(item, x offset, y offset,
// drawn) for each; the offsets are added to the item's own position.
template <typename Fn>
void Layout(const GuiListPart* l, Fn fn) {
    const GuiWindow* w = l->window;
    const bool horizontal = (l->flags & kGuiListHorizontal) != 0;
    f32 ox = horizontal ? -l->smooth : 0.0f;
    f32 oy = horizontal ? 0.0f : -l->smooth;
    for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling()) {
        f32 ix = c->x + ox, iy = c->y + oy;
        if ((l->flags & kGuiListConstrainX) && ix + c->width > w->width) {
            ox = 0.0f;
            oy += c->height + l->spacing;
            ix = c->x + ox;
            iy = c->y + oy;
        }
        bool drawn = c->IsOpen();
        if ((l->flags & kGuiListConstrainX) && ix < 0.0f) drawn = false;
        if ((l->flags & kGuiListConstrainY) && (iy < 0.0f || iy + c->height > w->height)) drawn = false;
        if (fn(c, ox, oy, drawn)) return;
        f32 advance = (horizontal ? c->width : c->height) * c->scale;
        if (drawn) advance += l->spacing * c->scale;
        if (horizontal) ox += advance;
        else oy += advance;
    }
}

}  // namespace

void GuiListPart::Draw() {
    GuiManager* m = g_guiManager;
    if (!m) return;
    GuiWindow* w = window;
    const GuiDisplayEntry t = m->TopDisplay();
    m->PushDisplay(t.scale * w->x + t.x, t.scale * w->y + t.y, w->width, w->height, t.alpha * w->alpha,
                   t.scale * w->scale, t.angle);
    w->DrawContent();
    if (GuiWindow* sel = SelectedItem()) {
        f32 pitch = ((flags & kGuiListHorizontal) ? sel->width : sel->height) * sel->scale;
        f32 target = (f32)scroll * pitch;
        smooth += (target - smooth) * kGuiListScrollEase;
    }
    Layout(this, [](GuiWindow* c, f32 ox, f32 oy, bool drawn) {
        if (!drawn) return false;
        c->x += ox;
        c->y += oy;
        c->Draw();
        c->x -= ox;
        c->y -= oy;
        return false;
    });
    m->PopDisplay();
}

GuiWindow* GuiListPart::HitTest(f32 px, f32 py, int* skip) {
    GuiWindow* w = window;
    f32 lx = px - w->x, ly = py - w->y;
    GuiWindow* hit = nullptr;
    Layout(this, [&](GuiWindow* c, f32 ox, f32 oy, bool drawn) {
        if (!drawn) return false;
        hit = c->HitTest(lx - ox, ly - oy, skip);
        return hit != nullptr;
    });
    if (hit) return hit;
    if (!(lx > 0.0f && lx < w->width && ly > 0.0f && ly < w->height)) return nullptr;
    if (!skip || *skip <= 0) return w;
    --*skip;
    return nullptr;
}

// ---------------------------------------------------------------- hooks

int GuiListAdoptTemplate(GuiWindow* parent, GuiWindow* child) {
    GuiListPart* l = parent ? parent->list : nullptr;
    if (!l || !l->countQuery || l->templateItem) return 0;
    l->templateItem = child;
    child->parent = parent;
    return 1;
}

void GuiListStep(GuiWindow* w, int step) {
    if (w && w->list) w->list->Step(step);
}

int GuiListProcess(GuiWindow* w, f32 frameTime, int active) {
    if (!w || !w->list) return 0;
    w->list->Process(frameTime, active);
    return 1;
}

int GuiListDraw(GuiWindow* w) {
    if (!w || !w->list) return 0;
    w->list->Draw();
    return 1;
}

f32 GuiListOffsetY(GuiWindow* parent, GuiWindow* child) {
    GuiListPart* l = parent ? parent->list : nullptr;
    if (!l || !child) return 0.0f;
    int index = l->IndexOf(child);
    if (index < 0) return 0.0f;
    return (child->height + l->spacing) * (f32)(index - l->scroll);
}
