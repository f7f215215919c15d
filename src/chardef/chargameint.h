#pragma once
// Helpers shared by the game's readers of character, creature and weapon
// text: word reading, the memory the records come from, and reading a named
// file with a keyword table while the file that named it waits.
#include "chardef/chargamehooks.h"
#include "vx2api/vxcore/vxfpar.h"

namespace chargame {

const CharGameHooks& Hooks();

// The next word of the line, or null at its end or at a word beginning
// with ";". The text lives until the next call.
const char* Word(VxFPar* parser);
// The next word as a number (0 when the line has ended).
f32 Float(VxFPar* parser);
s32 Int(VxFPar* parser);
// A float truncated into [lo, hi] (a NaN gives lo).
s32 TruncateClamped(f32 value, s32 lo, s32 hi);

// size bytes from the game's heap cursor, 16-aligned (cleared when asked);
// null, with a warning naming what, when there is no room or no heap.
void* HeapAlloc(u32 size, bool clear, const char* what);

// Reads the file with table (and second after it) pushed, dispatching every
// line; the reader that named it, when given, is suspended around it.
// 1 when the file opened.
int ReadFileWith(VxFPar* outer, const char* name, const VxFParCmd* table, const VxFParCmd* second = nullptr);

// 1 when a name from a text file stays inside the data folder (a warning
// otherwise).
int NameInside(const char* name, const char* what);

// The console channel "Creature", opened the first time it is asked for
// (-1 when it cannot be), and a message to it.
int CreatureChannel();
void CreatureMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace chargame
