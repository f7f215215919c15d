#pragma once
// The save module: the game manager that owns the save data, the set-up of
// the PC save service and the game menus' save pages, and the frame step
// that carries the handshake between the menu actions (new game, load,
// save, options) and the save service. States: 0 idle, 1 requested, 2 a
// save being written, 3 a save-menu page up until the menus close.
#include "game/shell/savepayload.h"
#include "game/shell/thing.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxPad;
class GuiWindow;

constexpr int SAVE_SLOTS_OFFERED = 3;
constexpr int SAVE_PAGE_SAVE = 1000;
constexpr int SAVE_PAGE_LOAD = 1012;
constexpr int SAVE_PAGE_BOOT_CHECK = 1019;
constexpr int SAVE_PAGE_OPTIONS = 1022;
constexpr f32 SAVE_FADE_HALF = 0.3f;
constexpr f32 SAVE_FADE_PERIOD = 0.6f;
constexpr f32 SAVE_PERCENT_SCALE = 1.3f;
// The slot file's trailer: the completion in tenths of a percent, which the
// slot scan reads as a u16; a larger trailer is not one this game wrote.
constexpr u32 SAVE_SLOT_PERCENT_MAX = 0xFFFF;

// The owner of the save data: made first among the game managers, it lives
// for the whole run.
class GameManager : public thing {
public:
    GameManager(u8** cursor, u8** end);
};

void SaveSetUp(u8** cursor, u8* end);
void SaveFrameStep(VxPad* pad);
u32 SavePercentForSlot();
void SaveSlotWindowsFind();
s32 SaveSlotIndexOfWindow(const void* window);
int SaveNoticeWindowShow();
void SaveSlotLineDraw(f32 x, f32 y, int selected, int slot);
bool GameMenusReady();
bool SaveBootCheckDone();
// The lines of a slot: "Profile n" and "Empty", "No Space" or "Completed"
// with the stored percentage ("" for an empty slot), or "Damaged" and no
// percentage for a slot whose file or trailer does not check.
void SaveSlotLineTexts(int slot, char* profile, int profileSize, const char** status, char* percent,
                       int percentSize);
// A present slot whose header fails the load's checks or whose trailer is
// no percentage this game writes.
bool SaveSlotDamaged(int slot);

// The two scroll indicators of the cube menu's list: each fades in, holds
// and, while blinking, fades out again over 0.6 s.
struct SaveFaders {
    GuiWindow* windows[2];
    f32 timers[2];
    f32 levels[2];
    s32 direction;  // 1 the first blinks, -1 the second, else both settle lit
};
extern SaveFaders g_saveFaders;
void SaveFade(GuiWindow* window, f32* timer, f32* level, bool blinking);
void SaveFaderUpdate();

// Registers the game manager's factory and fills the shell's save hooks;
// entries already filled are kept.
void SaveModuleInstall();
