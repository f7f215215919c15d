// GUI windows.
//
// A window is the visible unit of the GUI: a rectangle relative to its
// parent, a style for each of its four states (enabled, selected, disabled,
// selected while disabled), an optional icon, children in z order, and an
// opening and closing animation that moves it between its "from", "open" and
// "to" values. Top-level windows are pages: opening one opens its tree, and
// only windows on the manager's open-window list (at most 32) are processed
// and drawn.
//
// Life of a window: closed -> opening (direction 1, progress rising) -> open
// (direction 0) -> closing (direction -1, progress falling) -> closed; a
// window without an animation kind goes straight between closed and open.
// A window that is opened again while it closes starts its opening from
// where the closing left it. Kind "children" keeps a parent open until its
// animated children have finished.
//
// Windows live in their databank's window pool. The script loader makes
// them; only dynamic list items and windows on the death list are destroyed
// before their databank is emptied. A window that goes away takes itself
// off every list of the manager that may point to it. Its event part (the
// bindings of guievent.cpp) comes from its databank's pool on first need
// and goes back there with it.
//
// The windows and the manager are one concept in two files (said in both):
// opening and closing a page changes the manager's tables, and the
// manager's frame runs the pages on them.
#include "gameapi/gui/guiwindow.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

// A quarter of a turn in VxAngle units, where 65536 make a full circle; the sine runs from 0 to 1
// over it.
constexpr f32 kQuarterTurn = 16384.0f;

// Only raises the flag. Animate calls this again on each step that leaves a window moving, so the
// block is renewed for as long as the movement lasts.
void BlockInput(const GuiWindow* w) {
    if (g_guiManager && !(w->windowFlags & kGuiWindowNoBlockInput)) g_guiManager->flags |= kGuiInputBlocked;
}

// Opening in the sense of the settle test: the opening animation has not
// reached its end (a "children" window keeps direction 1 at its end).
bool StillOpening(const GuiWindow* w) { return w->direction > 0.0f && w->progress < w->duration; }

// Mixes the open value with the far end, f being the share of the open one. With from = -200, open
// = 0 and f = 0.25 an opening window stands at -150. Closing uses the same formula while f falls
// from 1 to 0, which leads from open to "to". Backing out swaps the two far ends, so pages move
// the opposite way.
void Interpolate(f32* current, const GuiAnimValue& v, f32 f, bool opening, bool backingOut) {
    f32 other;
    if (opening) other = backingOut ? v.to : v.from;
    else other = backingOut ? v.from : v.to;
    *current = f * v.open + (1.0f - f) * other;
}

// Changes the top byte alone and keeps the lower 24 bits: an alpha of 128 at factor 0.5 becomes
// 64. Factors of 1 and above return the colour untouched, so the alpha can't overflow its byte.
u32 ScaleAlpha(u32 colour, f32 factor) {
    if (factor >= 1.0f) return colour;
    u32 a = GuiByteOf((f32)(colour >> 24) * factor);
    return (colour & 0x00FFFFFFu) | (a << 24);
}

}  // namespace

// Maps the time share t to the share of the movement done, both 0 to 1. Halfway through,
// accelerate has covered about 0.29 of the way and decelerate about 0.71; other kinds are linear.
f32 GuiEase(s32 kind, f32 t) {
    // Written as a negated test so that a NaN also ends up as 0.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    switch (kind) {
    case GUI_ANIM_ACCELERATE: return 1.0f - VxAngSin((VxAngle)(kQuarterTurn * (1.0f - t)));
    case GUI_ANIM_DECELERATE: return VxAngSin((VxAngle)(kQuarterTurn * t));
    default: return t;
    }
}

GuiWindow::GuiWindow() : GuiElement(GUI_KIND_WINDOW) {}

// Leaves the manager's lists first, then destroys the children, and gives the parts back last,
// while the window's own fields can still be read.
GuiWindow::~GuiWindow() {
    if (g_guiManager) g_guiManager->ForgetWindow(this);
    GuiElement* c = children.first;
    while (c) {
        // Read before the child is destroyed, because its links are gone afterwards.
        GuiElement* n = c->next;
        // The child is cut loose from parent and siblings first, so that its own destruction finds
        // no way back into the list being taken apart here.
        static_cast<GuiWindow*>(c)->parent = nullptr;
        c->next = c->prev = nullptr;
        GuiElementDestroy(c);
        c = n;
    }
    children = GuiElementList{};
    // The hook is handed the window with its part pointers still set, as it needs them to find the
    // parts; they are cleared only after it returns.
    if (GuiParts().destroyParts && (text || button || list)) GuiParts().destroyParts(this);
    text = nullptr;
    button = nullptr;
    list = nullptr;
    GuiEventPartDestroy(this);
}

// Keeps the list in rising z order. Passing over equal values places a newcomer behind its equals:
// a second 5 put into 0, 5, 9 lands just before the 9. When no larger value is found, "before" is
// null and the window goes to the end.
void GuiListInsertByZ(GuiElementList* list, GuiWindow* window) {
    GuiElement* before = list->first;
    while (before && static_cast<GuiWindow*>(before)->zOrder <= window->zOrder) before = before->next;
    GuiListInsertBefore(list, window, before);
}

// An insertion sort that takes windows from the front, so equal z orders keep their sequence. Each
// one must be removed before it is inserted, as an element has a single pair of links and can be
// on one list at a time.
void GuiListSortByZ(GuiElementList* list) {
    GuiElementList sorted{};
    while (list->first) {
        GuiWindow* w = static_cast<GuiWindow*>(list->first);
        GuiListRemove(list, w);
        GuiListInsertByZ(&sorted, w);
    }
    *list = sorted;
}

// The child must not be on another list at this point, because its links are used for this one.
// Its z order is read now; a later change takes effect when Link sorts again.
void GuiWindow::AddChild(GuiWindow* child) {
    if (!child) return;
    child->parent = this;
    GuiListInsertByZ(&children, child);
}

void GuiWindow::RemoveChild(GuiWindow* child) {
    // The parent test keeps a window that belongs elsewhere from being unlinked out of the wrong
    // list.
    if (!child || child->parent != this) return;
    GuiListRemove(&children, child);
    child->parent = nullptr;
}

// Readies a whole tree after loading. The parts' hook runs last, when the children below are
// already sorted and linked.
void GuiWindow::Link() {
    linked = 1;
    // Children were placed by the z order they had when made; ZOrder lines
    // come later, so they are put in order again (stably) here.
    GuiListSortByZ(&children);
    for (GuiWindow* c = FirstChild(); c; c = c->NextSibling()) {
        c->parent = this;
        c->openWord |= 0xFFFE;  // indexes are counted again on demand
        c->Link();
    }
    if (GuiParts().linkParts && (text || button || list)) GuiParts().linkParts(this);
}

// The window's place among its siblings, counted once and kept. openWord holds the open flag in
// bit 0 and the index above it: an open window with two siblings before it stores 1 | (2 << 1) =
// 5. The stored index stands until those bits are set to unknown again, as Link does.
int GuiWindow::GetIndex() {
    if ((openWord >> 1) == kGuiIndexUnknown) {
        int n = 0;
        for (GuiElement* e = prev; e; e = e->prev) ++n;
        // Held one below the unknown mark, since a count equal to it would read as "not counted
        // yet".
        if (n > kGuiIndexUnknown - 1) n = kGuiIndexUnknown - 1;
        openWord = (u16)((openWord & 1) | (n << 1));
    }
    return openWord >> 1;
}

// Runs the bound actions of this event in slot order and returns 1 when at least one was found,
// which DrawContent uses to let a binding replace the drawing. An action must not delete this
// window, as its fields are read again after the call.
int GuiWindow::FireEvent(s32 eventId) {
    if (!events) return 0;
    int ran = 0;
    for (int i = 0; i < kGuiEventSlots; ++i) {
        GuiEventBinding& b = events->events[i];
        if (!b.action || b.id != eventId) continue;
        if (b.action->function) b.action->function(this, b.argument);
        ran = 1;
        if (!events) break;  // an action may have taken the part away
    }
    return ran;
}

// Returns the first matching slot. When there is none the argument is left untouched, so callers
// set it to 0 beforehand.
GuiQuery* GuiWindow::FindQuery(s32 queryId, s32* argument) const {
    if (!events) return nullptr;
    for (int i = 0; i < kGuiQuerySlots; ++i) {
        const GuiQueryBinding& b = events->queries[i];
        if (b.query && b.id == queryId) {
            if (argument) *argument = b.argument;
            return b.query;
        }
    }
    return nullptr;
}

void GuiWindow::SetUserValue(u32 value) {
    // The value lives in the event part, which is made here if needed. When none can be had the
    // value is dropped, and GetUserValue answers 0.
    if (GuiEnsureEventPart(this)) events->userValue = value;
}

u32 GuiWindow::GetUserValue() const { return events ? events->userValue : 0; }

// Sets this window's animation and makes its ancestors wait for it. The window must already have
// its parent, or the ancestors learn nothing.
void GuiWindow::SetAnimation(s32 kind, f32 seconds) {
    animation = kind;
    // A zero or negative time falls back to the default, so an animation set here doesn't start
    // with an empty duration.
    duration = seconds > 0.0f ? seconds : kGuiDefaultDuration;
    for (GuiWindow* a = parent; a; a = a->parent) {
        // An ancestor with an animation of its own keeps it, but the walk goes on above it. The
        // others become "children" and take the longest time below them: after children of 0.5 and
        // 0.3 seconds the parent stands at 0.5.
        if (a->animation != GUI_ANIM_NONE && a->animation != GUI_ANIM_CHILDREN) continue;
        a->animation = GUI_ANIM_CHILDREN;
        if (a->duration < duration) a->duration = duration;
    }
}

// A bound state query decides between enabled and disabled; the request then only decides whether
// the selected form of that state is used. Process passes in the current state each frame, which
// is how a changed answer reaches the window.
void GuiWindow::SetState(s32 requested) {
    s32 arg = 0;
    GuiQuery* q = FindQuery(GUI_QUERY_STATE, &arg);
    bool wantsSelect = (requested == GUI_STATE_SELECTED || requested == GUI_STATE_SELECTED_DISABLED);
    if (q) {
        // Starts at 0, so a query without a function, or one that writes nothing, leaves the
        // window disabled.
        s32 enabled = 0;
        if (q->function) q->function(this, &enabled, 0);
        if (enabled) state = wantsSelect ? GUI_STATE_SELECTED : GUI_STATE_ENABLED;
        else state = wantsSelect ? GUI_STATE_SELECTED_DISABLED : GUI_STATE_DISABLED;
        return;
    }
    // Fired before the state changes, so the action still sees the window as selected.
    if (state == GUI_STATE_SELECTED && requested != GUI_STATE_SELECTED) FireEvent(GUI_EVENT_DESELECTED);
    state = requested;
}

void GuiWindow::Activate() {
    // With an icon query the counting is left to ChangeIcon, which raises each icon the query
    // brings in. Deactivate makes the same test, so that raises and lowers pair up.
    if (!FindQuery(GUI_QUERY_ICON, nullptr)) GuiIconUseRaise(icon);
    for (GuiStyle* s : styles)
        if (s) GuiIconUseRaise(s->backgroundIcon);
    FireEvent(GUI_EVENT_ACTIVATE);
}

// Undoes Activate. The event comes last, when the window has already left the focus stack and the
// page list.
void GuiWindow::Deactivate() {
    if (!FindQuery(GUI_QUERY_ICON, nullptr)) GuiIconUseLower(icon);
    for (GuiStyle* s : styles)
        if (s) GuiIconUseLower(s->backgroundIcon);
    if (g_guiManager) {
        // Off the focus stack, and a page off the open-window list.
        g_guiManager->RemoveFocus(this);
        if (!parent) g_guiManager->RemoveOpenWindow(this);
    }
    FireEvent(GUI_EVENT_DEACTIVATE);
}

// Asks for an opening or closing, which Animate then carries out over the following frames. The
// request runs down the whole tree, and the list hook is told after the children.
void GuiWindow::Open(int open) {
    SetState(state);
    if (open) {
        bool wasOpen = IsOpen();
        bool alreadyOpen = wasOpen && !IsClosing();
        // A window that is open and not closing only has its age set back, which starts its
        // timeout anew; its animation isn't replayed.
        if (alreadyOpen) {
            age = 0.0f;
        } else {
            // A closed window takes its "from" values at once, so that it doesn't appear for a
            // frame where it last stood.
            if (!wasOpen) SnapTo(&GuiAnimValue::from);
            progress = 0.0f;
            openWord |= 1;
            if (!parent && g_guiManager) g_guiManager->AddOpenWindow(this);
            if (animation != GUI_ANIM_NONE) {
                direction = 1.0f;
                BlockInput(this);
            }
            age = 0.0f;
        }
        for (GuiWindow* c = FirstChild(); c; c = c->NextSibling()) c->Open(1);
        if (list && GuiParts().listStep) GuiParts().listStep(this, GUI_LIST_OPEN);
        if (!alreadyOpen) Activate();
        return;
    }
    // A negative direction means the closing is already running, and a second request must not
    // restart it.
    if (direction >= 0.0f) {
        if (animation == GUI_ANIM_NONE) {
            // A child without an animation isn't closed here. It stays visible inside its parent
            // and goes when the parent's SetOpenNow(0) runs down the tree.
            if (!parent) {
                SetOpenNow(0);
                FireEvent(GUI_EVENT_CLOSING);
            }
        } else {
            BlockInput(this);
            if (IsOpen()) FireEvent(GUI_EVENT_CLOSING);
            direction = -1.0f;
            // Closing counts down from the full duration to 0, so the share of the open values
            // starts at 1.
            progress = duration;
        }
    }
    for (GuiWindow* c = FirstChild(); c; c = c->NextSibling()) c->Open(0);
    if (list && GuiParts().listStep) GuiParts().listStep(this, GUI_LIST_CLOSE);
}

// Jumps straight to open or closed for the whole tree. Animate also ends each closing here.
// Comparing with the former state makes Activate and Deactivate run only on a real change, which
// keeps the icon use counts balanced when it is called twice.
void GuiWindow::SetOpenNow(int open) {
    SetState(state);
    bool wasOpen = IsOpen();
    if (!open) {
        progress = 0.0f;
        if (wasOpen) {
            // Cleared before Deactivate, so the actions fired there find the window closed.
            openWord &= (u16)~1u;
            Deactivate();
        }
    } else {
        progress = duration;
        if (!wasOpen) {
            openWord |= 1;
            if (!parent && g_guiManager) g_guiManager->AddOpenWindow(this);
            Activate();
        }
    }
    direction = 0.0f;
    age = 0.0f;
    // Set once more because Activate and Deactivate run script actions that can open or close this
    // window; the request made here has the last word.
    if (open) openWord |= 1;
    else openWord &= (u16)~1u;
    for (GuiWindow* c = FirstChild(); c; c = c->NextSibling()) c->SetOpenNow(open);
    if (list && GuiParts().listStep) GuiParts().listStep(this, open ? GUI_LIST_OPEN_NOW : GUI_LIST_CLOSE_NOW);
}

// One frame of an open window. State and animation come first, so that button input, list,
// children and the process event work with this frame's values.
void GuiWindow::Process(f32 frameTime, int active) {
    SetState(state);
    Animate(frameTime);
    if (icon) icon->Scroll(frameTime);
    GuiStyle* s = CurrentStyle();
    // When the background is the window's own icon it has been scrolled already, and a second call
    // would double its speed.
    if (s && s->backgroundIcon && s->backgroundIcon != icon) s->backgroundIcon->Scroll(frameTime);
    if (active && button && GuiParts().buttonInput) GuiParts().buttonInput(this);
    // A nonzero answer means the list has taken care of its items itself, so the children are not
    // processed again below.
    bool listed = list && GuiParts().listProcess && GuiParts().listProcess(this, frameTime, active);
    if (!listed) {
        for (GuiWindow* c = FirstChild(); c;) {
            // Fetched before the call, as processing a child can take it off this list.
            GuiWindow* n = c->NextSibling();
            if (c->IsOpen()) c->Process(frameTime, active);
            c = n;
        }
    }
    FireEvent(GUI_EVENT_PROCESS);
    if (button && GuiParts().buttonActive) GuiParts().buttonActive(this, active);
}

// Advances age, icon fade and opening or closing by dt, then works out the current rectangle,
// alpha, angle and scale.
void GuiWindow::Animate(f32 dt) {
    age += dt;
    // The closing test matters because age keeps growing past the timeout, and the request would
    // otherwise be repeated on each frame.
    if (timeout > 0.0f && age > timeout && !IsClosing()) Open(0);
    // Waits for another window: a zero step holds the opening at its present progress until that
    // one is settled. Age was advanced above, so the timeout runs on meanwhile.
    if (direction > 0.0f && dependsOn && !dependsOn->IsSettled()) dt = 0.0f;

    // Icon cross-fade.
    bool newLoaded = icon && icon->LoadedImage();
    bool newBare = !icon || !icon->image;
    bool oldHad = previousIcon && previousIcon->image;
    // The fade waits for the new image to be loaded, so the old icon stays until there is
    // something to show. With no new image it runs only if the old icon had one to fade out.
    if ((icon != previousIcon || iconFade < 1.0f) && (newLoaded || (newBare && oldHad))) {
        // The fade takes the window's animation time: with a duration of 0.5 and a step of 0.1 it
        // gains 0.2 a frame.
        if (duration > 0.0f) iconFade += dt / duration;
        else iconFade = 1.0f;
    }

    // This kind only keeps time. Going down from the longest time of its children, it reaches its
    // end after they have had time to finish, and then closes the tree. Its own values stay at
    // "open" throughout.
    if (animation == GUI_ANIM_CHILDREN) {
        progress += dt * direction;
        if (progress > duration) progress = duration;
        if (progress < 0.0f) {
            progress = 0.0f;
            SetOpenNow(0);
        }
        SnapTo(&GuiAnimValue::open);
        return;
    }

    if (direction > 0.0f) {
        progress += dt;
        if (progress <= duration) {
            BlockInput(this);
        } else {
            // Landing exactly on the duration and clearing the direction ends the opening, so the
            // opened event fires once.
            progress = duration;
            direction = 0.0f;
            FireEvent(GUI_EVENT_OPENED);
        }
    } else if (direction < 0.0f) {
        progress -= dt;
        // While the hold flag is set a closing window stops falling at this progress and waits
        // there; clearing the flag lets it go on.
        if ((windowFlags & kGuiWindowHold) && progress < kGuiHoldProgress) progress = kGuiHoldProgress;
        if (progress > 0.0f) {
            BlockInput(this);
        } else {
            progress = 0.0f;
            SetOpenNow(0);
        }
    }

    // A window at rest is put back on its open values each frame. Writing x or alpha directly
    // therefore doesn't last: change the "open" value, or use SetPosition.
    if (direction == 0.0f || animation == GUI_ANIM_NONE) {
        SnapTo(&GuiAnimValue::open);
        return;
    }
    // At 0.1 seconds of 0.4 the time share is 0.25; the easing then turns it into the share of the
    // open values.
    f32 t = duration > 0.0f ? progress / duration : 1.0f;
    f32 f = GuiEase(animation, t);
    bool opening = direction > 0.0f;
    bool back = g_guiManager && (g_guiManager->flags & kGuiBackingOut);
    Interpolate(&x, xValues, f, opening, back);
    Interpolate(&y, yValues, f, opening, back);
    Interpolate(&width, widthValues, f, opening, back);
    Interpolate(&height, heightValues, f, opening, back);
    Interpolate(&alpha, alphaValues, f, opening, back);
    Interpolate(&angle, angleValues, f, opening, back);
    Interpolate(&scale, scaleValues, f, opening, back);
    if (animation == GUI_ANIM_JUDDER) {
        // The shake shrinks with 1 - f and is gone when the window arrives. It doesn't add up over
        // frames, since x and y were computed afresh just above.
        x += VxRandFloat() * (1.0f - f) * kGuiJudderAmplitude;
        y += VxRandFloat() * (1.0f - f) * kGuiJudderAmplitude;
    }
}

// Copies one of the from, open and to sets into the current values; the member pointer says which.
void GuiWindow::SnapTo(f32 GuiAnimValue::*which) {
    x = xValues.*which;
    y = yValues.*which;
    width = widthValues.*which;
    height = heightValues.*which;
    alpha = alphaValues.*which;
    scale = scaleValues.*which;
    angle = angleValues.*which;
}

// Open, with neither the window nor an ancestor still opening. A closing window counts as settled,
// because only a positive direction is looked at.
int GuiWindow::IsSettled() const {
    if (!IsOpen()) return 0;
    for (const GuiWindow* w = this; w; w = w->parent)
        if (StillOpening(w)) return 0;
    return 1;
}

// Unlike IsSettled this doesn't ask whether the window is open, so its result isn't simply the
// opposite.
int GuiWindow::AnyOpening() const {
    for (const GuiWindow* w = this; w; w = w->parent)
        if (StillOpening(w)) return 1;
    return 0;
}

// Adds up plain offsets to the root; the scales and angles of the ancestors play no part.
f32 GuiWindow::AbsoluteX() const {
    f32 sum = 0.0f;
    for (const GuiWindow* w = this; w; w = w->parent) sum += w->x;
    return sum;
}

f32 GuiWindow::AbsoluteY() const {
    f32 sum = 0.0f;
    for (const GuiWindow* w = this; w; w = w->parent) {
        sum += w->y;
        // Items of a list are also moved by its scrolling, which isn't part of their own y, so the
        // parent's list is asked for it.
        if (w->parent && w->parent->list && GuiParts().listOffsetY)
            sum += GuiParts().listOffsetY(w->parent, const_cast<GuiWindow*>(w));
    }
    return sum;
}

// With an animation the window slides: it starts where it is now, heads for the new place, and
// keeps the old open place as its "to". At x = 20, a call with 100 gives from 20, to 20, open 100.
void GuiWindow::SetPosition(f32 nx, f32 ny) {
    if (animation != GUI_ANIM_NONE) {
        xValues.from = x;
        yValues.from = y;
        xValues.to = xValues.open;
        yValues.to = yValues.open;
        xValues.open = nx;
        yValues.open = ny;
        progress = 0.0f;
        direction = 1.0f;
        return;
    }
    // All three stored values follow, because Animate copies the open one back each frame and
    // would undo a change to x alone.
    x = xValues.open = xValues.from = xValues.to = nx;
    y = yValues.open = yValues.from = yValues.to = ny;
}

// Searches depth first, beginning with this window itself, and ignores case. The first match in z
// order wins when names repeat.
GuiWindow* GuiWindow::FindChild(const char* childName) {
    if (!childName) return nullptr;
    if (VxStrICmp(GetName(), childName) == 0) return this;
    for (GuiWindow* c = FirstChild(); c; c = c->NextSibling())
        if (GuiWindow* hit = c->FindChild(childName)) return hit;
    return nullptr;
}

namespace {

// Inside the window's rectangle turned about its pivot: on the inner side of
// all four edges (the corners run clockwise on a y-down screen).
bool InsideRotated(const GuiWindow* w, f32 lx, f32 ly) {
    f32 s = VxAngSin(GuiAngleOf(w->angle)), co = VxAngCos(GuiAngleOf(w->angle));
    const f32 cx[4] = {0.0f, w->width, w->width, 0.0f};
    const f32 cy[4] = {0.0f, 0.0f, w->height, w->height};
    f32 rx[4], ry[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner is turned around the pivot, not around the window's origin, so the offset is
        // taken out before the turn and put back after it.
        f32 dx = cx[i] - w->pivotX, dy = cy[i] - w->pivotY;
        rx[i] = w->pivotX + dx * co - dy * s;
        ry[i] = w->pivotY + dx * s + dy * co;
    }
    // An empty rectangle has no inner side, so nothing can hit it.
    if (!(w->width > 0.0f && w->height > 0.0f)) return false;
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) & 3;
        // Positive on the inner side of the edge. For an unturned 10 by 10 window the top edge
        // gives 10 * 5 = 50 at the point (5, 5) and -50 at (5, -5). A point exactly on an edge
        // gives 0 and counts as outside.
        f32 cross = (rx[j] - rx[i]) * (ly - ry[i]) - (ry[j] - ry[i]) * (lx - rx[i]);
        if (cross <= 0.0f) return false;
    }
    return true;
}

// The point in the parent's coordinates; children first; each hit counts
// the skip counter down until it is 0.
GuiWindow* Hit(GuiWindow* w, f32 px, f32 py, int* skip, bool rotated) {
    f32 lx = px - w->x, ly = py - w->y;
    // Children are tried even when the point lies outside this window, as they can reach beyond
    // its rectangle. Closed ones are passed over with all they hold.
    for (GuiWindow* c = w->FirstChild(); c; c = c->NextSibling())
        if (c->IsOpen())
            if (GuiWindow* hit = Hit(c, lx, ly, skip, rotated)) return hit;
    bool inside = rotated ? InsideRotated(w, lx, ly) : (lx > 0.0f && lx < w->width && ly > 0.0f && ly < w->height);
    if (!inside) return nullptr;
    // Without a counter, or with one at 0, the first hit is returned. A counter of 1 passes over
    // that hit and returns the next one.
    if (!skip || *skip <= 0) return w;
    --*skip;
    return nullptr;
}

}  // namespace

GuiWindow* GuiWindow::HitTest(f32 px, f32 py, int* skip) { return Hit(this, px, py, skip, false); }

GuiWindow* GuiWindow::HitTestRotated(f32 px, f32 py, int* skip) { return Hit(this, px, py, skip, true); }

void GuiWindow::ChangeIcon(GuiIcon* newIcon) {
    // The query in FetchQueries names its icon on each drawing, so an unchanged one must not
    // restart the fade.
    if (newIcon == icon) return;
    // Only one old icon is kept. Going from A to B and on to C during the fade lowers A, makes B
    // the old one with its use still counted, and raises C.
    if (previousIcon) GuiIconUseLower(previousIcon);
    previousIcon = icon;
    icon = newIcon;
    GuiIconUseRaise(icon);
    iconFade = 0.0f;
}

// Lets the bound queries overwrite the window's values. It runs at the start of Draw, after
// Animate has set them, so a query's answer is what gets drawn.
void GuiWindow::FetchQueries() {
    struct FloatQuery {
        s32 id;
        f32* value;
        bool bound;  // the bound integer is the argument; else -1
    };
    const FloatQuery floats[] = {
        {GUI_QUERY_X, &x, false},         {GUI_QUERY_Y, &y, false},        {GUI_QUERY_WIDTH, &width, false},
        {GUI_QUERY_HEIGHT, &height, false}, {GUI_QUERY_ANGLE, &angle, false}, {GUI_QUERY_ALPHA, &alpha, true},
        {GUI_QUERY_SCALE, &scale, true},
    };
    if (!events) return;
    for (const FloatQuery& fq : floats) {
        s32 arg = 0;
        GuiQuery* q = FindQuery(fq.id, &arg);
        if (q && q->function) q->function(this, fq.value, fq.bound ? arg : -1);
    }
    s32 arg = 0;
    if (GuiQuery* q = FindQuery(GUI_QUERY_STYLE, &arg))
        if (q->function) q->function(this, &styles[0], arg);
    // The icon isn't asked for while closing, so the window leaves with the picture it had.
    if (!IsClosing()) {
        if (GuiQuery* q = FindQuery(GUI_QUERY_ICON, &arg)) {
            // Preset to the present icon, so that a query which writes nothing causes no change.
            GuiIcon* wanted = icon;
            if (q->function) q->function(this, &wanted, arg);
            ChangeIcon(wanted);
        }
    }
    // The fade is over: the old icon's use, kept for drawing it, is given up here.
    if (iconFade > 1.0f) {
        iconFade = 1.0f;
        if (previousIcon) GuiIconUseLower(previousIcon);
        previousIcon = nullptr;
    }
}

void GuiWindow::Draw() {
    GuiManager* m = g_guiManager;
    if (!m) return;
    // Only a page chooses its side of a wide screen. Its children are drawn inside this call and
    // use the same anchor and scale.
    if (!parent && m->widescreen) {
        if (windowFlags & kGuiWindowWideLeft) m->anchorMode = 2;
        else if (windowFlags & kGuiWindowWideRight) m->anchorMode = 3;
        else if (windowFlags & kGuiWindowWideCentre) m->anchorMode = 1;
        else m->anchorMode = 0;
        m->currentScaleX = m->anchorMode ? m->wideScaleX : m->scaleX;
    }
    FetchQueries();
    // A list that draws itself returns here, before anything is pushed, so the display stack stays
    // balanced.
    if (list && GuiParts().listDraw && GuiParts().listDraw(this)) return;

    // Copied by value, because the pushes below change the top of the stack while these numbers
    // are still needed.
    const GuiDisplayEntry t = m->TopDisplay();
    // Scaling must leave the pivot in place. With x = 100, pivot 50 and scale 2 the left edge
    // moves to 50, and the pivot stays at 50 + 50 * 2 = 150, just as without scaling.
    f32 ex = t.scale * x - (pivotX * scale - pivotX) + t.x;
    f32 ey = t.scale * y - (pivotY * scale - pivotY) + t.y;
    f32 es = t.scale * scale;
    f32 ea = t.alpha * alpha;
    m->PushDisplay(ex, ey, width, height, ea, es, t.angle + angle);
    DrawContent();
    // The pulse draws the content a second time, larger and fainter as the timer runs down, so the
    // draw events run twice in such a frame. The offset keeps it centred: with width 100, scale 1
    // and timer 0.25 the copy is 125 wide and starts 12.5 further left.
    if (m->pulseWindow == this && m->pulseTimer > 0.0f) {
        f32 p = m->pulseTimer;
        f32 ps = t.scale * (1.5f - p);
        m->PushDisplay(ex + (es - ps) * width * 0.5f, ey + (es - ps) * height * 0.5f, width, height, ea * p, ps,
                       t.angle + angle);
        DrawContent();
        m->PopDisplay();
    }
    // Drawn while this window's entry is on top, which is what makes the children's positions,
    // alpha and scale relative to it.
    for (GuiWindow* c = FirstChild(); c; c = c->NextSibling())
        if (c->IsOpen()) c->Draw();
    m->PopDisplay();
}

// Draws at the origin, since Draw has already pushed the window's place. The order sets what
// covers what: background and icon, border, draw event, button, text.
void GuiWindow::DrawContent() {
    GuiManager* m = g_guiManager;
    if (!m) return;
    if (FireEvent(GUI_EVENT_DRAW_OVERRIDE)) return;
    GuiStyle* s = CurrentStyle();
    // A background with zero alpha hides the icon as well; border, button and text are still
    // drawn.
    if (!s || (s->backgroundColour >> 24) == 0) {
        if (m->flags & kGuiDebugOutlines) m->DrawFrame(-1.0f, -1.0f, width + 2.0f, height + 1.0f, kGuiOutlineGrey,
                                                      m->solidMaterial);
    } else {
        u32 colour = s->backgroundColour;
        if (m->flags & kGuiDebugColours) colour = VxRandPM(&m->randomSeed);
        f32 px = pivotX, py = pivotY;
        // The pivot is given for the open size and follows the current one: at width 50 of 100 a
        // pivot of 50 becomes 25. The zero tests guard the divisions.
        if ((windowFlags & kGuiWindowAnimPivot) && widthValues.open != 0.0f && heightValues.open != 0.0f) {
            px *= width / widthValues.open;
            py *= height / heightValues.open;
        }
        // During a cross-fade the old icon goes first at 1 - fade, the new
        // one (or the background) at fade.
        bool fading = previousIcon && iconFade < 1.0f;
        if (fading) previousIcon->Draw(0.0f, 0.0f, width, height, 0.0f, px, py, ScaleAlpha(colour, 1.0f - iconFade));
        u32 c = colour;
        // An icon marked solid is drawn at full strength from the start of the fade, over the old
        // one.
        if (fading && !(icon && (icon->flags & kGuiIconSolid))) c = ScaleAlpha(colour, iconFade);
        if (icon) icon->Draw(0.0f, 0.0f, width, height, 0.0f, px, py, c);
        else if (s->backgroundIcon) s->backgroundIcon->Draw(0.0f, 0.0f, width, height, 0.0f, px, py, c);
        else m->DrawIcon(0.0f, 0.0f, width, height, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, px, py, c, m->solidMaterial);
    }
    // The frame call takes no angle, so the border is left out on a window that is turned.
    if (s && s->borderColour && angle == 0.0f)
        m->DrawFrame(0.0f, 0.0f, width, height, s->borderColour, m->solidMaterial);
    FireEvent(GUI_EVENT_DRAW);
    if (button && GuiParts().buttonDraw) GuiParts().buttonDraw(this);
    if (text && GuiParts().textDraw) GuiParts().textDraw(this);
}

// Returns the part the window has, or takes one from its databank's pool. The result is null
// without a manager, a databank or a free place, and callers must test for it.
GuiEventPart* GuiEnsureEventPart(GuiWindow* window) {
    if (!window) return nullptr;
    if (window->events) return window->events;
    GuiManager* m = g_guiManager;
    if (!m) return nullptr;
    // A negative bank stands for the current databank. GuiEventPartDestroy makes the same choice,
    // so the window's bank must not change while it holds a part.
    GuiDatabank* d = m->Databank(window->bank >= 0 ? window->bank : m->currentDatabank);
    if (!d) return nullptr;
    GuiEventPart* part =
        static_cast<GuiEventPart*>(GuiPoolTake(&d->pools[GUI_POOL_EVENT_PARTS], sizeof(GuiEventPart), "event part"));
    if (!part) return nullptr;
    for (GuiQueryBinding& q : part->queries) q.id = GUI_QUERY_FREE;
    window->events = part;
    return part;
}

void GuiEventPartDestroy(GuiWindow* window) {
    if (!window || !window->events) return;
    GuiEventPart* part = window->events;
    // Cleared first, so that the window no longer points to a part whose arguments are being
    // released.
    window->events = nullptr;
    // The arguments must be released while the part is still held; once given back, its memory
    // belongs to the pool.
    for (GuiEventBinding& b : part->events) GuiArgRelease(&b.argument);
    GuiManager* m = g_guiManager;
    GuiDatabank* d = m ? m->Databank(window->bank >= 0 ? window->bank : m->currentDatabank) : nullptr;
    if (d) GuiPoolGive(&d->pools[GUI_POOL_EVENT_PARTS], part);
}
