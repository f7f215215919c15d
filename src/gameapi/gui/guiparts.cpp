// The hooks of the window parts and the prompt text: the text, button and
// list parts and the button-prompt text live above the windows and register
// here when they start, so that the windows call them without depending on
// them.
#include "gameapi/gui/guiparts.h"

namespace {

GuiPartHooks g_hooks;

}  // namespace

const GuiPartHooks& GuiParts() { return g_hooks; }

void GuiSetPartHooks(const GuiPartHooks* hooks) { g_hooks = hooks ? *hooks : GuiPartHooks{}; }
