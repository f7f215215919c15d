// frontendinstall: the frontend in the shell's tables.
//
// Fills the frontend's hook table (the registration of the game's GUI
// functions, whether the frontend object exists, its shutdown before each
// level load, its shared materials, the pause flag and the back-out step)
// and hands the GUI the scene finder that binds the windows' 3D object
// names. The game menus, the options page and the rest of the table come
// with the frontend's menus and stay null until then.
#include "game/frontend/frontendinstall.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/materialpool.h"
#include "game/frontend/gameguifunctions.h"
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
    ShellSetFrontendHooks(&f);
    GuiSetSceneFind(GuiSceneFindSpecial);
}
