// frontendinstall: the frontend in the shell's tables.
//
// Fills the frontend's hook table (the registration of the game's GUI
// functions, whether the frontend object exists, its shutdown before each
// level load, its shared materials, the pause flag and the back-out step)
// and hands the GUI the scene finder that binds the windows' 3D object
// names; the cheat notice, the character viewer's roster, the options'
// copies from the settings and the vibration switch; and registers the
// character viewer's module.
#include "game/frontend/frontendinstall.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/materialpool.h"
#include "game/frontend/gameguifunctions.h"
#include "game/frontend/menus/options.h"
#include "game/frontend/pages/cheatentry.h"
#include "game/frontend/pages/cview.h"
#include "game/shell/frontendhooks.h"
#include "gameapi/gui/guipartkeys.h"

namespace {

int Active() { return IsFrontEndActive() ? 1 : 0; }

}  // namespace

void FrontendInstallHooks() {
    ShellFrontendHooks f = g_shellFrontend;
    f.registerGameFunctions = RegisterGameGuiFunctions;
    f.frontEndActive = Active;
    f.frontEndShutdown = FrontEndShutdown;
    f.frontEndCreateSharedMaterials = PictureMaterialsCreate;
    f.frontEndSetPaused = FrontEndSetPaused;
    f.frontEndBackoutStep = CubeBackoutPageStep;
    f.frontEndCheatNotice = FrontEndCheatNotice;
    f.frontEndRosterAdd = CViewRosterAdd;
    f.optionsFromSettings = OptionsFromSettings;
    f.optionsGetVibration = VibrationGet;
    f.optionsSetVibration = [](int on) { VibrationSet(on); };
    ShellSetFrontendHooks(&f);
    GuiSetSceneFind(GuiSceneFindSpecial);
    CViewInstall();
}
