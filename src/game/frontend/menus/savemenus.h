#pragma once
// The save menus: the game menu system's built-in records that save into a
// save slot, load from one and run autosaves, between the game manager
// (which owns the payload and opens the menus) and the PC save-slot
// service (see savemenus.cpp).
#include "game/frontend/base/savechecksum.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int kSaveMenuSlotsMax = 6;
constexpr f32 kSaveMenuProgressSeconds = 1.5f;
constexpr f32 kSaveMenuResultSeconds = 1.5f;
constexpr f32 kSaveMenuIndicatorSeconds = 1.0f;

// Menu ids.
enum SaveMenuId : u32 {
    SAVE_MENU_SLOTS = 1000,
    SAVE_MENU_NO_SAVES = 1005,
    SAVE_MENU_CONFIRM_SAVE = 1008,
    SAVE_MENU_SAVING = 1009,
    SAVE_MENU_AUTOSAVE_NOTICE = 1010,
    SAVE_MENU_LOAD_SLOTS = 1012,
    SAVE_MENU_CONFIRM_LOAD = 1013,
    SAVE_MENU_LOADING = 1014,
    SAVE_MENU_CANCEL_SAVE = 1016,
    SAVE_MENU_CANCEL_LOAD = 1017,
    SAVE_MENU_STARTUP_CHECK = 1019,
    SAVE_MENU_AUTOSAVE_OFF = 1022,
};

// One of the three operations: requested, running at the service, failed,
// and its two timers (the progress text's least time, then the result's).
struct SaveOperation {
    u8 request;
    u8 busy;
    u8 failed;
    u8 corrupt;  // loads: the checksum or the game's reader refused it
    u8 serviceError;
    f32 timers[2];
};

struct SaveMenuState {
    s32 slots;
    u32 (*preSave)();
    u8* payload;
    u32 size;
    u8* work;  // the payload and its checksum word
    u8 autosaveSwitch;
    int (*indicatorDraw)();
    s32 chosen;  // -1 none
    s32 lastSlot;  // the slot autosaves go to, -1 none
    SaveOperation save, load, autosave;
    u8 overwriting;  // the slot being saved held a save
    u8 autosaving;   // the save running is an autosave
    u8 gameLoaded;
    u8 gameSaved;
    u8 autosaveOn;
    u8 indicatorShown;
    f32 indicatorTimers[2];
    s32 presentCount;
    u8 resultShown;
    // The slot row of more than three slots: the first slot shown, and the
    // frames of its slide left (above 0: sliding in from the right).
    s32 rowFirst;
    s32 rowSlide;
};
extern SaveMenuState g_saveMenus;

// The game manager's set-up: slot count (at most 6), the callback whose
// value goes with a written slot, the payload and its size, the autosave
// switch and the autosave indicator's draw hook; the work buffer is taken
// from the memory allocator.
void SaveMenuInit(s32 slots, u32 (*preSave)(), void* payload, u32 size, int autosave, int (*indicator)());
// Once a frame before GameMenuProcess.
void SaveMenuUpdate();
// 1 when an autosave starts (to the last slot used); 0 when none can.
int SaveMenuStartAutosave();
// The game's reader refused the loaded payload; the payload could not be
// built for a save.
void SaveMenuLoadRefused();
void SaveMenuSaveRefused();
// Forgets everything (tests, and the shutdown), the work buffer freed.
void SaveMenuShutdown();
