/*
 * Finds the window by name on every call, so no pointer is kept.
 */
#include "gameapi/gui/guifade.h"

#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

f32 GuiWindowFade(const char* name) {
    const GuiWindow* w = g_guiManager && name ? g_guiManager->FindWindow(name, 0) : nullptr;
    return w ? w->progress : 0.0f;
}
