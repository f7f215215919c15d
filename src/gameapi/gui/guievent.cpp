// Named actions and queries, and the event part of a window.
//
// GUI scripts hold no code: they name functions that the program registers
// under names. An action runs when an event happens to a window (it opens,
// is selected, drawn, ...); a query is called each frame for a value the
// window shows. Both are named nodes on the manager's two lists, taken from
// databank 0's node pool and never removed, so that a clear or a reload
// leaves them. Names are compared without regard to case; a name nobody
// registered binds "Dummy", which does nothing.
//
// A window's bindings live in its event part: 10 event slots, 4 query
// slots and a user value word of the game's. A further binding beyond the
// slots is dropped. The part is the window's: made and freed in
// guiwindow.cpp. The argument an event line gives is a window, an icon,
// a string-table text, an integer or a copy of the word (tagged, see
// GuiArg); the part owns the copies and frees them with the window.
#include "gameapi/gui/guievent.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"
#include "gameapi/gui/guiwords.h"
#include "vx2api/vxcore/vxfpar.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

namespace {

GuiPool* NodePool() {
    GuiManager* m = g_guiManager;
    GuiDatabank* d = m ? m->Databank(0) : nullptr;
    return d ? &d->pools[GUI_POOL_NODES] : nullptr;
}

GuiAction* ActionOrDummy(GuiManager* m, const char* name) {
    GuiAction* a = m->FindAction(name);
    return a ? a : m->FindAction("dummy");
}

GuiQuery* QueryOrDummy(GuiManager* m, const char* name) {
    GuiQuery* q = m->FindQuery(name);
    return q ? q : m->FindQuery("dummy");
}

bool IsMissingText(const void* text) {
    const u8* t = static_cast<const u8*>(text);
    return !t || (t[0] == ' ' && t[1] == 0);
}

// What an event line's argument word names, in the order of preference:
// a window, an icon, a string-table text, else the word itself.
GuiArg ResolveWord(GuiManager* m, const char* word) {
    if (!word || !word[0]) return GuiArgNone();
    if (GuiWindow* w = m->FindWindowInBanks(word)) return GuiArg{GUI_ARG_WINDOW, 0, w};
    GuiIcon* icon = m->FindIcon(word);
    if (icon && icon != m->defaultIcon) return GuiArg{GUI_ARG_ICON, 0, icon};
    const void* text = VxTextGet(word);
    if (!IsMissingText(text)) return GuiArg{GUI_ARG_TEXT, 0, const_cast<void*>(text)};
    return GuiArg{GUI_ARG_WORD, 0, GuiStringCopy(word)};
}

}  // namespace

namespace {

template <typename Node, typename Fn>
Node* Register(GuiElementList GuiManager::*list, const char* name, Fn function) {
    GuiManager* m = g_guiManager;
    if (!m || !name) return nullptr;
    Node* node = GuiElementCreate<Node>(NodePool(), "node");
    if (!node) return nullptr;
    node->SetName(name);
    node->function = function;
    GuiListAppend(&(m->*list), node);
    return node;
}

}  // namespace

GuiAction* GuiRegisterAction(const char* name, GuiActionFn function) {
    return Register<GuiAction>(&GuiManager::actions, name, function);
}

GuiQuery* GuiRegisterQuery(const char* name, GuiQueryFn function) {
    return Register<GuiQuery>(&GuiManager::queries, name, function);
}

int GuiBindEventNamed(GuiManager* m, GuiWindow* window, s32 eventId, const char* action, GuiArg argument) {
    if (!m || !GuiEnsureEventPart(window)) {
        GuiArgRelease(&argument);
        return 0;
    }
    for (GuiEventBinding& b : window->events->events) {
        if (b.action) continue;
        GuiAction* a = ActionOrDummy(m, action);
        if (!a) break;
        b.action = a;
        b.id = eventId;
        b.argument = argument;
        return 1;
    }
    GuiArgRelease(&argument);
    return 0;
}

void GuiBindEvent(GuiManager* m, GuiWindow* window, VxFPar* parser, s32 eventId) {
    char name[kGuiWordSize];
    char word[kGuiWordSize];
    GuiReadWord(parser, name, sizeof name);
    VxStrLwrInPlace(name);
    GuiArg argument = GuiArgNone();
    if (GuiReadWord(parser, word, sizeof word) > 0) {
        if (VxStrICmp(word, "int") == 0) {
            char number[kGuiWordSize];
            GuiReadWord(parser, number, sizeof number);
            argument = GuiArgInt(VxAtoI(number));
        } else if (m) {
            argument = ResolveWord(m, word);
        }
    }
    GuiBindEventNamed(m, window, eventId, name, argument);
}

int GuiBindQueryNamed(GuiManager* m, GuiWindow* window, s32 queryId, const char* query, s32 argument) {
    if (!m || !GuiEnsureEventPart(window)) return 0;
    for (GuiQueryBinding& b : window->events->queries) {
        if (b.id != GUI_QUERY_FREE) continue;
        GuiQuery* q = QueryOrDummy(m, query);
        if (!q) return 0;
        b.query = q;
        b.id = queryId;
        b.argument = argument;
        return 1;
    }
    return 0;
}

void GuiBindQuery(GuiManager* m, GuiWindow* window, VxFPar* parser, s32 queryId, int readArgument) {
    char name[kGuiWordSize];
    GuiReadWord(parser, name, sizeof name);
    VxStrLwrInPlace(name);
    s32 argument = readArgument ? GuiReadInt(parser) : -1;
    GuiBindQueryNamed(m, window, queryId, name, argument);
}
