#pragma once
// What the shell asks of the frontend folder: the cube menu and frontend
// state, the game menus, the options page. Filled by FrontendInstallHooks().
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// The pause screen as the pause menu's option pages see it (the HUD owns
// it): its opening amount (0 to 1), whether it is open, its state (3 and 4
// are a mission end's), and how the pages close it.
struct ShellPauseHost {
    f32 opening;
    u8 open;
    s32 state;
    void (*close)();    // the pause screen closes
    void (*hideNow)();  // its window fader to 1.0 and the window hidden at once
    u32* quitRequested;
};

// The frontend: the game's GUI functions, the game menus, the options page.
struct ShellFrontendHooks {
    // actions and queries by name; RegisterGameGuiActions, RegisterGameGuiQueries
    void (*registerGameFunctions)();
    // Frontend.
    int (*frontEndActive)();  // IsFrontEndActive
    void (*frontEndShutdown)();  // FrontEndShutdown
    void (*frontEndCreateSharedMaterials)();  // FrontEndCreateSharedMaterials
    int (*frontEndGuiOnly)();
    int (*frontEndAcceptWithX)();
    int (*frontEndTransition)();
    void (*frontEndSetPaused)(u32 paused);
    // A back-out along the frontend's back-out table completes once its page
    // has closed: the HUD's update runs this each frame (the frontend runs
    // it itself while there is no HUD).
    void (*frontEndBackoutStep)();
    void (*optionsFromSettings)();  // OptionsFromSettings
    void (*optionsSetInvert)(int on);
    // Game menus.
    int (*menuCount)();
    int (*menuInputBlocked)();
    int (*menuHasPrompt)();  // GameMenuHasPrompt
    void (*menuDrawPrompts)(int value);  // GameMenuDrawPrompts
    int (*menuMessagePagesReady)();
    int (*menuTopMessage)();  // -1 when empty
    void (*menuPushMessage)(int id);
    // A robot of faction A (0) or B (1) for the frontend's roster.
    void (*frontEndRosterAdd)(int faction, const char* name);
    void (*frontEndOpenPage)(int page);
    // The game-menu system as the save module and the sound manager drive it.
    void (*menuOpen)(int page);  // GameMenuOpen (page, -1, -1)
    // GameMenuSaveSettings (slot count, percent callback, buffer, size, 1, notice callback)
    void (*menuSaveSettings)(int slots, u32 (*percent)(), u8* buffer, u32 size, int flag, int (*notice)());
    int (*menuSaveStart)();  // GameMenuSaveStart: 0 when it cannot start writing a slot
    void (*menuSlotDrawerSet)(void (*draw)(f32 x, f32 y, int selected, int slot));  // GameMenuSlotDrawerSet
    u32 (*menuLoadFinished)();  // GameMenuWords: the load-finished word
    void (*menuClearLoadFinished)();
    u32 (*menuSaved)();  // the saved word
    void (*menuTextSizes)(f32 first, f32 second);
    void (*menuReset)();  // GameMenuReset
    void (*menuColoursSet)(const u8 rgb[6][3]);  // GameMenuColoursSet
    void (*menuFadeSet)(f32 value);  // GameMenuFadeSet
    void (*menuUpdate)();  // GameMenuUpdate
    // GameMenuInput (pressed, held, 0, 0, frame time, 64, 16, 2048, 256)
    void (*menuInput)(u32 pressed, u32 held, int a, int b, f32 frameTime, u32 m1, u32 m2, u32 m3, u32 m4);
    void (*menuSetSounds)(s32 move, s32 select, s32 back, s32 noEntry);  // GameMenuSetSounds
    // ARGB of a slot line: the highlight colour blended by the selection
    // fade (1) or the normal colour (0).
    u32 (*menuLineColour)(int highlight);
    // The payload of a loaded slot was refused: the load page shows "Load Corrupted".
    void (*menuLoadCorrupted)();
    // The payload could not be built: no slot is written and the save page shows "Failed to Save".
    void (*menuSaveFailed)();
    void (*frontEndCheatNotice)(int flag);  // FrontEndCheatNotice
    // The options page's vibration switch (the PC settings' "Vibration"):
    // the getter, and the setter that also writes the settings file.
    int (*optionsGetVibration)();  // OptionsGetVibration
    void (*optionsSetVibration)(int on);  // OptionsSetVibration
    // The pause menu's option pages: back to the main page with the options
    // read again; a frame's input (1 when no row acted at the main page, so
    // the pause screen may take it); the open page drawn.
    void (*pausePagesOpen)();
    int (*pausePagesInput)(u32 pressed, const ShellPauseHost* host);
    void (*pausePagesDraw)(const ShellPauseHost* host);
    // The current level's chapter number (1..6 the story levels, -7 the
    // home worlds, 0 elsewhere); null: 0.
    s32 (*levelChapterNumber)();
};

extern ShellFrontendHooks g_shellFrontend;

// Fills the table (null clears it).
void ShellSetFrontendHooks(const ShellFrontendHooks* hooks);

inline bool FrontEndActive() { return g_shellFrontend.frontEndActive && g_shellFrontend.frontEndActive(); }
inline int GameMenuCount() { return g_shellFrontend.menuCount ? g_shellFrontend.menuCount() : 0; }
inline bool GameMenuInputBlocked() { return g_shellFrontend.menuInputBlocked && g_shellFrontend.menuInputBlocked(); }
