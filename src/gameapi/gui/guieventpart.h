#pragma once
// The records of named actions and queries and of a window's event part,
// which binds them to events and values: what the manager and the windows
// hold. Registering, binding and the event part's life are guievent.h's and
// guiwindow.h's.
#include "gameapi/gui/guielement.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;

typedef void (*GuiActionFn)(GuiWindow* window, const GuiArg& argument);
// Writes through value, or leaves it as it was.
typedef void (*GuiQueryFn)(GuiWindow* window, void* value, s32 argument);

// A function registered under a name; taken from databank 0's node pool and
// never removed.
class GuiAction : public GuiElement {
public:
    GuiAction() : GuiElement(GUI_KIND_NODE) {}
    GuiActionFn function = nullptr;
};
class GuiQuery : public GuiElement {
public:
    GuiQuery() : GuiElement(GUI_KIND_NODE) {}
    GuiQueryFn function = nullptr;
};

// Event ids.
enum GuiEventId : s32 {
    GUI_EVENT_ACTIVATE = 1,
    GUI_EVENT_DEACTIVATE = 2,
    GUI_EVENT_DRAW = 3,
    GUI_EVENT_DRAW_OVERRIDE = 4,
    GUI_EVENT_BACKOUT = 5,
    GUI_EVENT_SELECTED = 6,
    GUI_EVENT_DESELECTED = 7,
    GUI_EVENT_CREATE = 8,
    GUI_EVENT_INFO = 9,
    GUI_EVENT_CLOSING = 10,
    GUI_EVENT_OPENED = 11,
    GUI_EVENT_UNSELECTED = 12,
    GUI_EVENT_PROCESS = 13,
    GUI_EVENT_DRAW3D = 14,
};

// Query ids.
enum GuiQueryId : s32 {
    GUI_QUERY_TEXT = 0,
    GUI_QUERY_ICON = 1,
    GUI_QUERY_X = 2,
    GUI_QUERY_Y = 3,
    GUI_QUERY_WIDTH = 4,
    GUI_QUERY_HEIGHT = 5,
    GUI_QUERY_ALPHA = 7,
    GUI_QUERY_ANGLE = 8,
    GUI_QUERY_STATE = 9,
    GUI_QUERY_STYLE = 10,
    GUI_QUERY_TOOLTIP = 11,
    GUI_QUERY_SCALE = 12,
    GUI_QUERY_FREE = 13,
};

constexpr int kGuiEventSlots = 10;
constexpr int kGuiQuerySlots = 4;

struct GuiEventBinding {
    GuiAction* action;  // null: a free slot
    GuiArg argument;
    s32 id;
};
struct GuiQueryBinding {
    GuiQuery* query;
    s32 argument;
    s32 id;  // GUI_QUERY_FREE for a free slot
};

struct GuiEventPart {
    GuiEventBinding events[kGuiEventSlots];
    GuiQueryBinding queries[kGuiQuerySlots];
    u32 userValue;
};
