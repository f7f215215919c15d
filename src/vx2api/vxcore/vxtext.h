#pragma once
// Localised texts by label, from table files (see vxtext.cpp).
#include "vx2api/vxcore/vxtypes.h"

constexpr int VX_TEXT_SLOTS = 3;
constexpr u32 VX_TEXT_SCRATCH_SIZE = 1048576;   // at the top of the caller's memory
constexpr int VX_TEXT_BUFFER_SIZE = 32768;      // line, word and UTF-8 areas

struct VxTextPair {
    char* label;   // 8-bit
    void* text;    // 16-bit string, or UTF-8 with the wide setting off
};

struct VxTextTable {
    VxTextPair* pairs;
    s32 count;     // pairs kept
    s32 lines;     // lines the file had
};

void VxTextSetWide(int value);
void VxTextSelectTable(int slot);
void VxTextClearTable();
// Fills the selected slot from a table file with a header line naming the
// columns; returns the pairs kept. Pairs and strings go to the memory cursor,
// the top VX_TEXT_SCRATCH_SIZE bytes below limit are scratch.
int VxTextLoad(const char* name, u8** cursor, const u8* limit, const char* labelColumn,
               const char* textColumn);
// The same for files of id, label and text on each line.
int VxTextLoadFixed(const char* name, u8** cursor, const u8* limit);
// The label's text from the first slot that has it, or a single space.
const void* VxTextGet(const char* label);
// A text of the tables as the links between folders hand it on (what
// VxTextGet returns: a 16-bit string, or UTF-8 with the wide setting off).
// Declared only, so that a link taking one refuses a label, a name or any
// other pointer at compile time; VxTextOf names a table text as one.
struct VxText;
inline const VxText* VxTextOf(const void* text) { return static_cast<const VxText*>(text); }
const VxTextTable* VxTextGetTable(int slot);
