#pragma once
// Writing burnout files (see burnoutwriter.cpp; the reader is burnout.h).
#include "gameapi/rtl/burnout.h"

// The largest file the writer makes: a full header and 32 spots.
constexpr u32 BURNOUT_FILE_WRITE_MAX = 8 + 12 + 24 + BURNOUT_MAX_SPOTS * BURNOUT_FILE_SPOT_SIZE;

// The bytes of the set as a file of the given version (1 to 4): the spots in
// use, in slot order. Returns the size, or 0 for another version or a buffer
// too small.
u32 BurnoutWriteImage(const BurnoutSet* set, s32 version, void* out, u32 capacity);
// Writes the set as a version 4 file through the atomic writer: 1 (the
// editor says BURNOUT_SAVED_TEXT) or 0 (BURNOUT_SAVE_ERROR_TEXT), the old
// file then left as it was.
int BurnoutSave(const char* path, const BurnoutSet* set);
