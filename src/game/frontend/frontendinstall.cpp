// frontendinstall: the frontend in the shell's tables.
//
// Fills the frontend's hook table (the registration of the game's GUI
// functions, whether the frontend object exists, its shutdown before each
// level load, its shared materials, the pause flag and the back-out step)
// and hands the GUI the scene finder that binds the windows' 3D object
// names; the cheat notice, the character viewer's roster, the options'
// copies from the settings and the vibration switch; the game menus and
// save menus as the game manager drives them; the pause screen's option
// pages; and registers the character viewer's module.
#include "game/frontend/frontendinstall.h"

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/cube/cubemenu.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/materialpool.h"
#include "game/frontend/gameguifunctions.h"
#include "game/frontend/menus/gamemenu.h"
#include "game/frontend/menus/menutext.h"
#include "game/frontend/menus/options.h"
#include "game/frontend/menus/pausepages.h"
#include "game/shell/levelrecord.h"
#include "game/frontend/menus/savemenus.h"
#include "game/frontend/pages/cheatentry.h"
#include "game/frontend/pages/cview.h"
#include "game/frontend/pages/optionbuttons.h"
#include "game/shell/frontendhooks.h"
#include "gameapi/gui/guipartkeys.h"
#include "pc/pcconfig.h"

namespace {

int Active() { return IsFrontEndActive() ? 1 : 0; }

// The game menus as the game manager drives them.
int MenuCount() { return GameMenuIsOpen() ? 1 : 0; }
// While the autosave indicator shows, no menu takes input.
int MenuInputBlocked() { return SaveMenuIndicatorShown() ? 1 : 0; }
// Something of the menus is to be drawn this frame.
int MenuShown() { return GameMenuIsOpen() || SaveMenuIndicatorShown() ? 1 : 0; }
void MenuDraw(int) { GameMenuDraw(); }
void MenuOpen(int id) { GameMenuPush((u32)id, -1); }
void MenuSaveSettings(int slots, u32 (*percent)(), u8* buffer, u32 size, int autosave, int (*notice)()) {
    MenuTextLookUp();
    GameMenuInit(nullptr, 0, nullptr, 1, 0);
    SaveMenuInit(slots, percent, buffer, size, autosave, notice);
}
void MenuSlotDrawer(void (*draw)(f32, f32, int, int)) {
    if (draw) g_gameMenu.slotLine = draw;
}
u32 MenuLoadFinished() { return g_saveMenus.gameLoaded; }
void MenuClearLoadFinished() { g_saveMenus.gameLoaded = 0; }
u32 MenuSaved() { return g_saveMenus.gameSaved; }
void MenuTextSizes(f32 first, f32 second) {
    g_gameMenu.textScale = first;
    g_gameMenu.secondScale = second;
}
void MenuReset() {
    MenuTextLookUp();
    GameMenuReset();
}
void MenuColours(const u8 rgb[6][3]) { GameMenuSetColours(&rgb[0][0]); }
void MenuInput(u32 pressed, u32 held, int, int, f32 frameTime, u32 accept, u32 back, u32, u32) {
    GameMenuProcess(held, pressed, frameTime, accept, back);
}
// ARGB of a slot line: the selected colour blended by the pulse, or the
// colour of an item not selected.
u32 MenuLineColour(int highlight) {
    const u8* c = GameMenuColour(highlight ? 6 : 2);
    const u8* p = GameMenuColour(5);
    const f32 t = highlight ? g_gameMenu.pulse : 0.0f;
    u32 rgb = 0;
    for (int i = 0; i < 3; ++i) rgb = (rgb << 8) | (u32)((f32)c[i] * (1.0f - t) + (f32)p[i] * t);
    return 0xFF000000u | rgb;
}

}  // namespace

void FrontendInstallHooks() {
    // The PC settings' load hands the frontend's video options what it read.
    VxPcSetOptionsMenuSetup(FECopyFromPCSettings);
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
    f.optionsSetInvert = OptionsSetInvert;
    f.optionsGetVibration = VibrationGet;
    f.optionsSetVibration = [](int on) { VibrationSet(on); };
    f.menuCount = MenuCount;
    f.menuInputBlocked = MenuInputBlocked;
    f.menuHasPrompt = MenuShown;
    f.menuDrawPrompts = MenuDraw;
    f.menuOpen = MenuOpen;
    f.menuSaveSettings = MenuSaveSettings;
    f.menuSaveStart = SaveMenuStartAutosave;
    f.menuSlotDrawerSet = MenuSlotDrawer;
    f.menuLoadFinished = MenuLoadFinished;
    f.menuClearLoadFinished = MenuClearLoadFinished;
    f.menuSaved = MenuSaved;
    f.menuTextSizes = MenuTextSizes;
    f.menuReset = MenuReset;
    f.menuColoursSet = MenuColours;
    f.menuFadeSet = GameMenuSetPulseSpeed;
    f.menuUpdate = SaveMenuUpdate;
    f.menuInput = MenuInput;
    f.menuSetSounds = GameMenuSetSounds;
    f.menuLineColour = MenuLineColour;
    f.menuLoadCorrupted = SaveMenuLoadRefused;
    f.menuSaveFailed = SaveMenuSaveRefused;
    f.pausePagesOpen = PausePagesOpen;
    f.pausePagesInput = PausePagesInput;
    f.pausePagesDraw = PausePagesDraw;
    f.levelChapterNumber = [] { return ChapterNumber(g_currentLevel ? g_currentLevel->name : nullptr); };
    // The menu on top of the game menus' stack, and a menu pushed by id.
    f.menuTopMessage = [] { return (int)GameMenuTopId(); };
    f.menuPushMessage = [](int id) { GameMenuPush((u32)id, -1); };
    ShellSetFrontendHooks(&f);
    g_frontEndOptionsReset = OptionButtonsReset;
    GuiSetSceneFind(GuiSceneFindSpecial);
    CViewInstall();
}
