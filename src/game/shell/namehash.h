#pragma once
// The game's 32-bit name hash: tags, short names, level movies, speech lines
// and sub-mission kinds are all found by it.
#include "vx2api/vxcore/vxtypes.h"

constexpr int NAME_HASH_CHARS = 32;  // a longer name hashes as its first 32 characters

// Case-blind, cut at 32 characters and padded with blanks to 4, 8, 12, 16,
// 24 or 32 characters, so names that differ only in case or trailing length
// up to the padding step are told apart the way the data expects.
u32 NameHash(const char* text);
// The same step over the whole text, with no cut and no padding.
u32 NameHashPlain(const char* text);
