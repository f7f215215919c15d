// Element header, lists and binding arguments.
//
// Every databank element (font, image, movie, icon, style, window, named
// node) begins with the same header: its pool, its list links, its name and
// its kind. Elements live in their databank's pools and are built there with
// placement; an element is destroyed by running its destructor and giving
// its memory back to the pool, never one by one except where a databank is
// emptied, a window is on the death list or a dynamic list item goes.
#include "gameapi/gui/guielement.h"

#include "vx2api/vxcore/vxstr.h"

GuiElement::~GuiElement() {
    GuiStringFree(name);
    name = nullptr;
}

void GuiElement::SetName(const char* text) {
    GuiStringFree(name);
    name = GuiStringCopy(text);
}

int GuiElement::CopyName(char* out, int size) const {
    if (!out || size < 1) return 0;
    return VxStrNCpy(out, GetName(), size);
}

void GuiElement::Process(f32, int) {}

void GuiElement::Load(int, u8**, u8*) {}

void GuiElementDestroy(GuiElement* element) {
    if (!element) return;
    GuiPool* pool = element->pool;
    element->~GuiElement();
    GuiPoolGive(pool, element);
}

void GuiListAppend(GuiElementList* list, GuiElement* element) {
    GuiListInsertBefore(list, element, nullptr);
}

void GuiListInsertBefore(GuiElementList* list, GuiElement* element, GuiElement* before) {
    if (!list || !element) return;
    element->next = before;
    element->prev = before ? before->prev : list->last;
    if (element->prev) element->prev->next = element;
    else list->first = element;
    if (before) before->prev = element;
    else list->last = element;
    ++list->count;
}

void GuiListRemove(GuiElementList* list, GuiElement* element) {
    if (!list || !element || !GuiListContains(list, element)) return;
    if (element->prev) element->prev->next = element->next;
    else list->first = element->next;
    if (element->next) element->next->prev = element->prev;
    else list->last = element->prev;
    element->next = element->prev = nullptr;
    --list->count;
}

int GuiListContains(const GuiElementList* list, const GuiElement* element) {
    if (!list || !element) return 0;
    for (const GuiElement* e = list->first; e; e = e->next)
        if (e == element) return 1;
    return 0;
}

GuiElement* GuiListFind(const GuiElementList* list, const char* name) {
    if (!list || !name) return nullptr;
    for (GuiElement* e = list->first; e; e = e->next)
        if (VxStrICmp(e->GetName(), name) == 0) return e;
    return nullptr;
}

void GuiListDestroyAll(GuiElementList* list) {
    if (!list) return;
    // Off the list first: a destructor may walk the list it was on.
    GuiElement* e = list->first;
    list->first = list->last = nullptr;
    list->count = 0;
    while (e) {
        GuiElement* next = e->next;
        e->next = e->prev = nullptr;
        GuiElementDestroy(e);
        e = next;
    }
}

GuiWindow* GuiArgWindow(const GuiArg& arg) {
    return arg.kind == GUI_ARG_WINDOW ? static_cast<GuiWindow*>(arg.pointer) : nullptr;
}

GuiIcon* GuiArgIcon(const GuiArg& arg) {
    return arg.kind == GUI_ARG_ICON ? static_cast<GuiIcon*>(arg.pointer) : nullptr;
}

const char* GuiArgText(const GuiArg& arg) {
    return (arg.kind == GUI_ARG_TEXT || arg.kind == GUI_ARG_WORD) ? static_cast<const char*>(arg.pointer)
                                                                    : nullptr;
}

s32 GuiArgIntValue(const GuiArg& arg) { return arg.kind == GUI_ARG_INT ? arg.value : 0; }

void GuiArgRelease(GuiArg* arg) {
    if (!arg) return;
    if (arg->kind == GUI_ARG_WORD) GuiStringFree(static_cast<char*>(arg->pointer));
    *arg = GuiArgNone();
}
