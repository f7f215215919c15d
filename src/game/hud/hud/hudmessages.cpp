// The HUD's message lines (see hudmessages.h). A text longer than a line
// holds is cut at 63 characters.
#include "game/hud/hud/hudmessages.h"

#include "game/hud/base/hudbits.h"
#include "game/hud/base/hudwindow.h"
#include "game/hud/hud/hud.h"
#include "game/shell/worldhooks.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vxcore/vxstr.h"

// Starts zeroed, so both texts are empty before the first message.
HudMessages g_hudMessages = {};

namespace {

void Show(int line, const char* windowName, const char* text, f32 alpha, bool sound) {
    GuiWindow* window = HudFindWindow(windowName);
    if (!window) return;
    // Tested before the mission-failed bit, so closing at once wins when both apply.
    if (g_hud.hudOff) {
        HudClose(window, 1);
        return;
    }
    if (g_hud.TestFlag((s32)HUD_BIT_MISSION_FAILED)) {
        HudClose(window, 0);
        return;
    }
    g_hudMessages.alpha[line] = alpha;
    VxStrNCpy(g_hudMessages.text[line], text ? text : "", kHudMessageSize);
    // Has to come before Open, which would make IsOpen true. A text that replaces one on an open
    // line therefore stays silent.
    if (sound && !window->IsOpen() && g_shellWorld.sfxPlay) g_shellWorld.sfxPlay(kHudMessageSound, 1.0f);
    window->Open(1);
}

}  // namespace

void ShowHUDMsg(const char* text, f32 alpha) { Show(0, "HUDMsg", text, alpha, true); }
void ShowHUDMsg2(const char* text, f32 alpha) { Show(1, "HUDMsg2", text, alpha, false); }
