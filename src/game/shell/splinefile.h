#pragma once
// "\Spline.dat": a level's named point lists in a small binary file,
// little-endian: an i32 spline count N, then N times a 32-byte NUL-padded
// name, an i32 point count M and M points of three f32. Loaded into level
// memory as a table of special entries (the names and points copied too).
#include "game/shell/specialentry.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int SPLINE_NAME_SIZE = 32;
constexpr s32 SPLINE_POINTS_MAX = 0xFFFF;  // a special entry counts its points in 16 bits

// Loads the data folder's "\Spline.dat" into level memory between the
// cursor (rounded up to 16) and limit. The file is checked whole before
// anything is laid out; a file whose counts do not match its size, or that
// does not fit, is refused with a warning and leaves the table none. A
// missing file leaves the table none without a word.
bool SplineFileLoad(u8** cursor, u8* limit);
// The same over a file image already in memory.
bool SplineFileRead(const void* image, u64 size, u8** cursor, u8* limit);
void SplineFileClear();
const SpecialEntry* SplineTable();  // null when none
s32 SplineCount();
