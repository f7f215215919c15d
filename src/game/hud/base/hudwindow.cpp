// The HUD window base and the shared follow steps (see hudwindow.h).
#include "game/hud/base/hudwindow.h"

#include "game/hud/base/hudview.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guiwindow.h"

// Ties a HUD window to its descriptor row and supplies the steps that make GUI windows follow a
// show flag. Update moves the row's transition each frame, while HudFollow and its variant open or
// close a GUI window. The row is shared static data, so the window does not own it.
HUDWindow::HUDWindow(int type) : descriptor(HudDescriptorRow(type)) {
    if (descriptor) descriptor->current = descriptor->shown;
}

void HUDWindow::Process(int) {}
void HUDWindow::Draw(f32) {}

void HUDWindow::Update(int show, u8 hudOff) {
    if (!descriptor) return;
    HudDescriptorStep(descriptor, show, g_hudPrevFrameTime);
    // Comes after the step, so t keeps moving while the HUD is off and only the derived state is
    // overridden.
    if (hudOff) descriptor->current = descriptor->hidden;
}

void HudClose(GuiWindow* window, u8 atOnce) {
    if (!window || !window->IsOpen()) return;
    if (atOnce)
        window->SetOpenNow(0);
    else
        window->Open(0);
}

void HudFollow(GuiWindow* window, int show, u8 hudOff) {
    if (!window) return;
    if (show) {
        // Called every frame, so the test keeps an open window from being opened again.
        if (!window->IsOpen()) window->Open(1);
        return;
    }
    HudClose(window, hudOff);
}

void HudFollowCloseOnly(GuiWindow* window, int show, u8 hudOff) {
    if (window && !show) HudClose(window, hudOff);
}

u32 HudAlphaByte(f32 value) {
    f32 a = 128.0f * value;
    // Written negated so that NaN gives 0 too; 0.5 gives 64.
    if (!(a > 0.0f)) return 0;
    if (a > 128.0f) a = 128.0f;
    return (u32)a;
}

void HudSetAlphaByte(u32* colour, f32 value) {
    if (colour) *colour = (*colour & 0x00FFFFFFu) | (HudAlphaByte(value) << 24);
}

GuiWindow* HudFindWindow(const char* name) {
    return g_guiManager && name ? g_guiManager->FindWindow(name, 1) : nullptr;
}

GuiStyle* HudFindStyle(const char* name) { return g_guiManager && name ? g_guiManager->FindStyle(name) : nullptr; }

GuiIcon* HudFindIcon(const char* name) { return g_guiManager && name ? g_guiManager->FindIcon(name) : nullptr; }

GuiFont* HudFindFont(const char* name) { return g_guiManager && name ? g_guiManager->FindFont(name) : nullptr; }
