#pragma once
// VFX script files ("VFX.cfg"): the reader that fills the sequence tables
// once a run, and the writer that lays them out again. See vfxscript.cpp.
#include "game/fx/vfxstate.h"

constexpr u32 VFX_SCRIPT_STAGING_SIZE = 10240;
constexpr u32 VFX_SCRIPT_FLUSH_AT = 9216;

// Reads the script into the memory cursor (advanced past what it keeps);
// 1 when read, 0 when a script was read before, the file cannot be opened
// or its tables do not fit the memory (then nothing of it is kept and one
// warning names it).
int VfxScriptRead(const char* name, u8** cursor, u8* end, u32 editable);

// Writes the state's sequences to the file (null: the one last read), a
// copy of the old file kept as "name.bak"; 1 when written.
int VfxScriptWrite(const char* name);
// The same text for any sequences, into a caller's memory: 1 and its size
// when it fits.
int VfxScriptWriteImage(const VfxSequence* sequences, int count, u8* out, u32 capacity, u32* size);
