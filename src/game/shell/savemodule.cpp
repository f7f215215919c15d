// The save module.
//
// The menu actions (new game, load game, options, the in-game save points,
// quitting a level) write the save data's request words and the state 1;
// the frame step, run every frame from the level state's boot step, turns a
// request into the menu page that serves it and watches the menu system's
// words until the menus have closed (state 3 back to 0). A save writes the
// payload (savepayload.cpp) into the buffer that the menu system hands to
// the PC save service; a load reads the buffer once the menu system says
// the slot is in, and a payload the reader refuses leaves the progress as it
// was and makes the load page report "Load Corrupted"; a payload that cannot
// be built starts no slot write and makes the save page report "Failed to
// Save". Under the NOMEMCARD
// debug bit no boot check, no load and no save runs.
#include "game/shell/savemodule.h"

#include <cstdio>
#include <new>

#include "game/shell/completion.h"
#include "game/shell/frontendhooks.h"
#include "game/shell/gamestate.h"
#include "game/shell/gametime.h"
#include "game/shell/guihooks.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelrecord.h"
#include "game/shell/levelstate.h"
#include "game/shell/modules.h"
#include "game/shell/renderhooks.h"
#include "game/shell/savedata.h"
#include "game/shell/shellhandles.h"
#include "game/shell/shellhooks.h"
#include "pc/pcsave.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxstr.h"
#include "vx2api/vxcore/vxtext.h"

SaveFaders g_saveFaders = {};

namespace {

const u8 kMenuColours[6][3] = {{255, 255, 255}, {0, 255, 0}, {96, 255, 96},
                               {112, 0, 0},     {32, 68, 32}, {32, 255, 32}};
constexpr f32 kMenuFade = 2.0f;
constexpr f32 kTextSizes[2] = {0.7f, 1.2f};

bool NoMemCard() { return (g_levelState.debugBits & DEBUG_NO_MEMCARD) != 0; }

void OpenPage(int page) {
    if (g_shellFrontend.menuOpen) g_shellFrontend.menuOpen(page);
}

GuiWindow* Find(const char* name) { return GuiExists() && g_shellGui.findWindow ? g_shellGui.findWindow(name) : nullptr; }

bool WindowShown(GuiWindow* w) { return w && g_shellGui.windowShown && g_shellGui.windowShown(w); }

// A word of the game's string table, or the word itself before the table is
// read or when the table lacks it.
const char* GameString(const char* label) {
    const char* text = static_cast<const char*>(VxTextGet(label));
    return text && !(text[0] == ' ' && text[1] == 0) ? text : label;
}

u32 HalfBright(u32 argb) { return (argb & 0xFF000000u) | ((argb >> 1) & 0x007F7F7Fu); }

bool StorageHasRoom() { return VxPcSaveHasRoom(SAVE_PAYLOAD_SIZE) != 0; }

}  // namespace

GameManager::GameManager(u8** cursor, u8** end) {
    (void)cursor, (void)end;
    type = QL_GAMEMANAGER;
    SaveNewGameReset();
}

void SaveSetUp(u8** cursor, u8* end) {
    (void)cursor, (void)end;
    if (!NoMemCard()) {
        VxPcSaveInit();
        if (g_shellFrontend.menuSaveSettings)
            g_shellFrontend.menuSaveSettings(SAVE_SLOTS_OFFERED, SavePercentForSlot, g_saveData.payload, SAVE_PAYLOAD_SIZE, 1,
                                        SaveNoticeWindowShow);
        if (g_shellFrontend.menuSlotDrawerSet) g_shellFrontend.menuSlotDrawerSet(SaveSlotLineDraw);
    }
    if (g_shellFrontend.menuTextSizes) g_shellFrontend.menuTextSizes(kTextSizes[0], kTextSizes[1]);
    SaveOptionsDefaults();
    SaveOptionsFromPcConfig();
    if (g_shellFrontend.menuReset) g_shellFrontend.menuReset();
    if (g_shellFrontend.menuColoursSet) g_shellFrontend.menuColoursSet(kMenuColours);
    if (g_shellFrontend.menuFadeSet) g_shellFrontend.menuFadeSet(kMenuFade);
}

u32 SavePercentForSlot() {
    g_saveData.writing = 1;
    // Weights from the file can push the percentage past what the slot's
    // trailer holds: it is kept there, never wrapped.
    const u32 percent = (u32)CompletionPercent();
    return percent < SAVE_SLOT_PERCENT_MAX / 10u ? percent * 10u : SAVE_SLOT_PERCENT_MAX;
}

void SaveSlotWindowsFind() {
    for (int i = 0; i < SAVE_SLOT_WINDOWS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MemSlot%d", i + 1);
        g_saveData.slotWindows[i] = Find(name);
    }
}

s32 SaveSlotIndexOfWindow(const void* window) {
    if (!window) return -1;
    for (int i = 0; i < SAVE_SLOT_WINDOWS; ++i)
        if (g_saveData.slotWindows[i] == window) return i;
    return -1;
}

int SaveNoticeWindowShow() {
    if (GuiExists()) {
        g_saveData.noticeWindows[0] = Find("Autosave");
        g_saveData.noticeWindows[1] = Find("Autosave2");
    }
    GuiWindow* w = g_saveData.noticeWindows[GameMenuCount() > 0 ? 1 : 0];
    return w && g_shellGui.windowShow ? g_shellGui.windowShow(w, 1) : 0;
}

void SaveSlotLineTexts(int slot, char* profile, int profileSize, const char** status, char* percent,
                       int percentSize) {
    std::snprintf(profile, (size_t)profileSize, "%s %i", GameString("Profile"), slot + 1);
    percent[0] = 0;
    bool used = slot >= 0 && slot < VX_PC_SAVE_SLOTS && VxPcSave.present[slot];
    if (!used) {
        *status = GameString(StorageHasRoom() ? "Empty" : "No Space");
        return;
    }
    // A slot file the PC layer refused shows as damaged, not as a game.
    if (SaveSlotDamaged(slot)) {
        *status = GameString("Damaged");
        return;
    }
    *status = GameString("Completed");
    std::snprintf(percent, (size_t)percentSize, "%.1f%%", (double)VxPcSave.trailer[slot] / 10.0);
}

bool SaveSlotDamaged(int slot) {
    if (slot < 0 || slot >= VX_PC_SAVE_SLOTS || !VxPcSave.present[slot]) return false;
    return VxPcSave.damaged[slot] != 0 || VxPcSave.trailer[slot] > SAVE_SLOT_PERCENT_MAX;
}

void SaveSlotLineDraw(f32 x, f32 y, int selected, int slot) {
    char profile[64], percent[32];
    const char* status = "";
    SaveSlotLineTexts(slot, profile, (int)sizeof profile, &status, percent, (int)sizeof percent);
    if (!g_shellRender.fontPrint2D) return;
    u32 colour = g_shellFrontend.menuLineColour ? g_shellFrontend.menuLineColour(selected ? 1 : 0) : 0xFFFFFFFFu;
    if (!selected) colour = HalfBright(colour);
    ShellFont font = g_shellRender.fontGet ? g_shellRender.fontGet(0) : nullptr;
    f32 width = 0.0f, height = 0.0f, statusWidth = 0.0f;
    if (g_shellRender.fontMeasure) {
        g_shellRender.fontMeasure(font, profile, 1.0f, &width, &height);
        g_shellRender.fontMeasure(font, status, 1.0f, &statusWidth, &height);
    }
    g_shellRender.fontPrint2D(font, x, y, 1.0f, colour, profile);
    f32 at = x + width + height;
    g_shellRender.fontPrint2D(font, at, y, 1.0f, colour, status);
    if (percent[0]) g_shellRender.fontPrint2D(font, at + statusWidth + height, y, SAVE_PERCENT_SCALE, colour, percent);
}

bool GameMenusReady() { return LevelStateMenuInputReady(1); }

bool SaveBootCheckDone() { return NoMemCard() || g_saveData.bootCheckFinished != 0; }

void SaveFrameStep(VxPad* pad) {
    SaveData& s = g_saveData;
    const bool noCard = NoMemCard();
    if (!noCard && s.bootCheckAllowed && !s.bootCheckStarted) {
        OpenPage(SAVE_PAGE_BOOT_CHECK);
        s.bootCheckStarted = 1;
    }
    if (s.bootCheckStarted && !s.bootCheckFinished && (GameMenuCount() == 0 || GameMenuInputBlocked()))
        s.bootCheckFinished = 1;
    if (s.newGameRequest) {
        SaveNewGameReset();
        s.loadPending = 0;
        s.newGameRequest = 0;
        s.optionsRequest = 1;
        s.state = SAVE_STATE_REQUESTED;
    }
    if (s.optionsRequest) {
        OpenPage(SAVE_PAGE_OPTIONS);
        s.optionsRequest = 0;
        s.state = SAVE_STATE_MENU;
    }
    if (noCard) {
        s.state = SAVE_STATE_IDLE;
    } else {
        if (s.loadRequest) {
            s.loadRequest = 0;
            if (g_shellFrontend.menuClearLoadFinished) g_shellFrontend.menuClearLoadFinished();
            OpenPage(SAVE_PAGE_LOAD);
            s.loaded = 0;
            s.loadPending = 1;
            s.state = SAVE_STATE_MENU;
        }
        if (s.saveRequest || s.savePageRequest) {
            if (s.saveRequest) {
                g_levelState.levelExitDelay = 0.0f;
                g_levelState.levelExitRequest = 0;
            }
            if (g_shellFrontend.menuClearLoadFinished) g_shellFrontend.menuClearLoadFinished();
            s.loadPending = 0;
            if (!SaveWrite()) {
                // The buffer still holds an older payload or zeros: starting the
                // slot write would put it over the player's last good save.
                s.saveRequest = s.savePageRequest = 0;
                s.writing = 0;
                s.state = SAVE_STATE_MENU;
                if (g_shellFrontend.menuSaveFailed) g_shellFrontend.menuSaveFailed();
            }
        }
        if (s.saveRequest) {
            s.saveRequest = 0;
            s.state = SAVE_STATE_WRITING;
            if (!g_shellFrontend.menuSaveStart || !g_shellFrontend.menuSaveStart()) s.savePageRequest = 1;
        }
        if (s.savePageRequest) {
            OpenPage(SAVE_PAGE_SAVE);
            if (g_shellFrontend.menuSaved && g_shellFrontend.menuSaved() == 1) LevelProgressSnapshot(g_currentLevel);
            s.savePageRequest = 0;
            s.state = SAVE_STATE_MENU;
            s.writing = 0;
        }
    }

    if (g_shellFrontend.menuUpdate) g_shellFrontend.menuUpdate();
    u32 held = 0, pressed = 0;
    PadButtonsWithStick(pad, &held, &pressed);
    if (pad && g_levelState.paused) {
        pad->pressed |= pressed;
        pad->buttons |= held;
    }
    if (g_shellController.dialogsActive && g_shellController.dialogsActive()) held = pressed = 0;
    if (g_shellFrontend.menuInput) g_shellFrontend.menuInput(pressed, held, 0, 0, GameFrameTimeRaw, 64, 16, 2048, 256);

    if (GameMenuInputBlocked() && s.state == SAVE_STATE_WRITING) s.state = SAVE_STATE_MENU;
    if (GameMenuCount() == 0 && s.state == SAVE_STATE_MENU && !GameMenuInputBlocked() &&
        !WindowShown(s.noticeWindows[0])) {
        s.state = SAVE_STATE_IDLE;
        if (!s.menuSequence) {
            if (!s.savePointWait) s.writing = s.loaded = 0;
            s.savePointWait = 0;
        }
    }
    if (s.loadPending) {
        if (g_shellFrontend.menuLoadFinished && g_shellFrontend.menuLoadFinished()) {
            SaveReadResult result = SaveRead();
            s.loadPending = 0;
            if (result == SAVE_READ_OK)
                s.loaded = 1;
            else if (g_shellFrontend.menuLoadCorrupted)
                g_shellFrontend.menuLoadCorrupted();
        } else if (s.state == SAVE_STATE_IDLE) {
            s.loadPending = 0;
        }
    }
    if (GameMenusReady()) {
        if (!s.backdropWindow) s.backdropWindow = Find("SaveBackdrop");
        if (s.backdropWindow && g_shellGui.windowShow) g_shellGui.windowShow(s.backdropWindow, 1);
    }
}

void SaveFade(GuiWindow* window, f32* timer, f32* level, bool blinking) {
    f32 t = *timer;
    f32 l = t < SAVE_FADE_HALF ? 1.0f - t / SAVE_FADE_HALF
                               : ((t < SAVE_FADE_PERIOD ? t : SAVE_FADE_PERIOD) - SAVE_FADE_HALF) / SAVE_FADE_HALF;
    *level = l;
    f32 a = l * 128.0f;
    u8 alpha = (u8)(a >= 128.0f ? 128 : a <= 0.0f ? 0 : (int)(a + 0.5f));
    if (window && g_shellGui.windowSetAlpha) g_shellGui.windowSetAlpha(window, alpha);
    t += GameFrameTime;
    if (blinking) {
        if (t >= SAVE_FADE_PERIOD) t -= SAVE_FADE_PERIOD;
    } else if (t > SAVE_FADE_PERIOD) {
        t = SAVE_FADE_PERIOD;
    }
    *timer = t;
}

void SaveFaderUpdate() {
    SaveFaders& f = g_saveFaders;
    for (int i = 0; i < 2; ++i) {
        bool blinking = (f.direction == 1 && i == 0) || (f.direction == -1 && i == 1);
        SaveFade(f.windows[i], &f.timers[i], &f.levels[i], blinking);
    }
}

void SaveModuleInstall() {
    ThingFactoryRegister(MODULE_GAME_MANAGER, sizeof(GameManager), [](void* memory, u8** cursor, u8** end, u32) -> thing* {
        return new (memory) GameManager(cursor, end);
    });
    ShellSaveHooks h = g_shellSave;
    if (!h.setup) h.setup = [] { SaveSetUp(LevelHeapCursorAddress(), g_mainHeapEnd); };
    if (!h.frameStep) h.frameStep = SaveFrameStep;
    if (!h.bootCheckStart) h.bootCheckStart = [] { g_saveData.bootCheckAllowed = 1; };
    if (!h.bootCheckDone) h.bootCheckDone = [] { return SaveBootCheckDone() ? 1 : 0; };
    if (!h.padSlotsSetup) h.padSlotsSetup = SaveSlotWindowsFind;
    if (!h.writing) h.writing = [] { return (int)g_saveData.writing; };
    ShellSetSaveHooks(&h);
}
