#pragma once
// The save payload: the player's progress and options as 8180 bytes of
// numbered, versioned chunks, written from and read back into the modules
// that own them (completion, bonus content, cheats, the level list). The
// save data and the chunk reader they share are savedata.h's; the save
// module (savemodule.h) runs the menus' handshake around the payload.
#include "game/shell/savedata.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

// The payload.
void SaveNewGameReset();
// Builds the payload in the buffer and pushes the options to the PC
// settings; false (the buffer unchanged, a warning) when it does not fit.
bool SaveWrite();
SaveReadResult SaveRead();
// The same over any bytes (the fuzz target, tests): checks every chunk
// first and only then applies them.
SaveReadResult SaveReadPayload(const u8* payload, u32 size);
void SaveChunkHeader(VxFileHandle file, u32 id, u32 version);
// The options back from the PC settings and the saved screen effect.
void SaveOptionsFromPcConfig();
void SaveOptionsDefaults();
// The levels' unlocked words into the level menu table.
void LevelSelectSync();
// The number of level records the per-level chunks hold (the level list).
s32 SaveLevelCount();
// The save data as the program starts (tests).
void SaveDataReset();
