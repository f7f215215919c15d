#pragma once
// The GUI system (the GUI manager, its windows, fonts and prompt texts), as
// the shell calls it; filled by the program's glue.
//
// A null entry means the service is absent, and every caller does what the
// game does without it. How a folder fills its table: see shellhooks.h.
#include "game/shell/shellhandles.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

class GuiWindow;
struct VxScene;

// The GUI system.
struct ShellGuiHooks {
    int (*create)(int databanks);  // 1 when a GUI manager exists afterwards; GuiStart
    int (*exists)();
    void (*setScriptMode)(u32 mode);
    void (*clear)();
    int (*load)(int databank, u8** cursor, u8** end, const char* file, int flag);  // GuiManager::Load
    void (*unloadDatabank)(int databank);  // GuiManager::UnloadDatabank
    void (*closeDatabank)(int databank);  // closes it and clears the manager's pointer
    void (*databankReset)(int databank);  // GuiDatabankReset
    void (*setFirstScene)(VxScene* scene);
    void (*process)(f32 frameTime);  // GuiManager::Process
    void (*draw)();  // GuiManager::Draw
    void (*drawElements)();  // GuiManager::DrawElements
    // Window operation 10: show (1) or take down (0); null when absent.
    int (*showWindow)(const char* name, int show);  // GuiManager::FindWindow, GuiWindow show
    void (*openWindow)(const char* name, int open);  // GuiManager::OpenWindow
    void (*closeAllExcept)(const char* name);  // null keeps nothing; GuiManager::CloseAllExcept
    void (*pausePages)(int pause);
    void (*setFlags)(u32 bits);
    const char* (*languageName)();  // the current language column ("english" ...)
    // Start-up images: the GUI image by name (a material), null when absent.
    ShellMaterial (*image)(const char* name);
    void (*loadFont)(const char* name, u8** cursor, u8* end);
    // Gives the prompt texts the size and scale of the font named "default";
    // 1 when the GUI has that font.
    int (*applyDefaultFont)();
    const char* (*languageFolderText)();  // for "#LAN"
    void (*setFontToolName)(const char* name);
    void (*promptScale)(f32 x, f32 y);      // the prompt texts' scale
    f32 (*windowFade)(const char* name);    // a window's fade value (0 when absent)
    // Windows by handle: GuiManager::FindWindow (null when absent), the
    // window's show-or-hide (0 takes it down, 1 shows it) and open-or-close
    // (1 opens) operations with their answers, whether it is shown, and its
    // alpha byte.
    GuiWindow* (*findWindow)(const char* name);
    int (*windowShow)(GuiWindow* window, int show);
    int (*windowOpen)(GuiWindow* window, int open);
    int (*windowShown)(GuiWindow* window);
    void (*windowSetAlpha)(GuiWindow* window, u8 alpha);
    // Button tags such as "[[accept]]" expanded into button or key names.
    void (*promptTextExpand)(const char* text, char* out, int size);  // PromptTextExpand
    // Newlines written where the text must break to fit the width; the line count.
    int (*promptTextWrap)(char* text, f32 width);  // PromptTextWrap
};

extern ShellGuiHooks g_shellGui;

// Fills the table (null clears it).
void ShellSetGuiHooks(const ShellGuiHooks* hooks);

inline bool GuiExists() { return g_shellGui.exists && g_shellGui.exists(); }
