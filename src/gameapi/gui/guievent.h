#pragma once
// Named actions and queries: registering them, and binding them in a
// window's event part to events and values (see guievent.cpp; the records
// are guieventpart.h's).
#include "gameapi/gui/guieventpart.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiWindow;
class GuiManager;
struct VxFPar;

// Registration: appended to the manager's lists; a name two registrations
// share resolves to the earlier one. Nothing before the manager exists.
GuiAction* GuiRegisterAction(const char* name, GuiActionFn function);
GuiQuery* GuiRegisterQuery(const char* name, GuiQueryFn function);

// Binds the action named by the parser's next word to the event, with the
// argument the word after it gives (see guievent.cpp).
void GuiBindEvent(GuiManager* manager, GuiWindow* window, VxFPar* parser, s32 eventId);
// Binds the query named by the parser's next word to the id; with
// readArgument the word after it is the query's integer argument.
void GuiBindQuery(GuiManager* manager, GuiWindow* window, VxFPar* parser, s32 queryId, int readArgument);
// The same from names and values (the writer's tests and game code).
int GuiBindEventNamed(GuiManager* manager, GuiWindow* window, s32 eventId, const char* action, GuiArg argument);
int GuiBindQueryNamed(GuiManager* manager, GuiWindow* window, s32 queryId, const char* query, s32 argument);
