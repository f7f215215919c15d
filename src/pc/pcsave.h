#pragma once
// Save-slot files: six files "SaveGame%d.<product>_SavedGame" in the
// SavedGames folder of the user folder.
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_PC_SAVE_SLOTS = 6;
constexpr u32 VX_PC_SAVE_HEADER_SIZE = 8232;
constexpr u32 VX_PC_SAVE_VERSION = 1;
constexpr int VX_PC_SAVE_TEXT_CHARS = 1024;  // each text field: 2048 bytes of UTF-16

enum VxPcSaveBusy : s32 {
    VX_PC_SAVE_IDLE = 1,
    VX_PC_SAVE_LOADING = 7,
    VX_PC_SAVE_SAVING = 11,
};

struct VxPcSaveHeader {
    char magic[4];  // "HMGR"
    u32 version;
    u32 headerSize;
    u32 reserved0;
    u32 reserved1;
    u32 extraSize;  // the screenshot's size, 0 for none
    u8 saveId[16];
    u16 title[VX_PC_SAVE_TEXT_CHARS];
    u16 slotName[VX_PC_SAVE_TEXT_CHARS];
    u16 empty[VX_PC_SAVE_TEXT_CHARS];
    u16 dateTime[VX_PC_SAVE_TEXT_CHARS];
};
static_assert(sizeof(VxPcSaveHeader) == VX_PC_SAVE_HEADER_SIZE, "save header layout");

struct VxPcSaveState {
    s32 busyState;
    u32 busy;
    u32 startTick;
    u32 anyPresent;
    u32 present[VX_PC_SAVE_SLOTS];
    u32 trailer[VX_PC_SAVE_SLOTS];
    s32 currentSlot;
    s32 lastSlot;
    // Present slots the scan or a load refused: their trailer is not shown
    // and stays 0 (VxPcSaveSlotDamaged).
    u32 damaged[VX_PC_SAVE_SLOTS];
};
extern VxPcSaveState VxPcSave;

int VxPcSaveInit();
int VxPcSaveScan();
// 1 while the slot's file is known to be damaged (the scan or a load refused
// it); a damaged slot is said once, naming the slot and its file.
int VxPcSaveSlotDamaged(int slot);
// Returns 1 when the slot file was written; on failure the old file stays.
int VxPcSaveSlot(int slot, const void* payload, u32 size, u32 trailer);
// Returns 1 when size payload bytes were read; 0 for an absent or corrupt
// slot, which leaves the buffer untouched.
int VxPcLoadSlot(int slot, void* buffer, u32 size);
void VxPcSaveUpdate();
int VxPcSaveDelete(int slot);
// The slot's full path, or null for a slot outside 0..5 or no user folder.
const char* VxPcSaveGetPath(int slot);
void VxPcSaveMenuNotify();  // the menus call it; nothing to do
// 1 when the SavedGames folder's file system has room for a slot file of a
// payload of size bytes (the atomic writer's temporary sits beside the old
// file, so a whole file is needed even over a used slot), or when it cannot
// tell; 0 without room.
int VxPcSaveHasRoom(u32 size);

int VxPcSaveWrite(int slot, const void* payload, u32 size, u32 trailer);
int VxPcSaveRead(int slot, void* buffer, u32 size);
