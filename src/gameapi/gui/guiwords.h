#pragma once
// The value syntax of GUI script lines and the Define names (see
// guiwords.cpp).
#include "vx2api/vxcore/vxtypes.h"

struct VxFPar;

constexpr int kGuiDefinesMax = 100;
constexpr int kGuiDefineNameMax = 15;  // characters

// A Define: the name stands for the value until the next load (a name too
// long, or past the hundredth, is not kept).
void GuiDefineSet(const char* name, f32 value);
void GuiDefinesClear();

// A name from a script copied into a field of size bytes and checked to stay
// inside the data folder; 0 (with a warning naming what) when it is too long
// or would leave the folder, and the field is then empty.
int GuiCopyDataName(char* field, int size, const char* name, const char* what);

// The value syntax of script lines, for every keyword reader (the window
// parts' too). Each reads the parser's next word.
constexpr int kGuiWordSize = 512;
// The next word in 8-bit text into out (size bytes); its length, 0 at the
// end of the line.
int GuiReadWord(VxFPar* parser, char* out, int size);
// A Define name with a non-zero value gives that value; else the word read
// as a decimal integer (truncated) or float; a missing word gives 0.
s32 GuiReadInt(VxFPar* parser);
f32 GuiReadFloat(VxFPar* parser);
s32 GuiValueInt(const char* word);
f32 GuiValueFloat(const char* word);
// Four integers packed with the first in the lowest byte.
u32 GuiReadColour(VxFPar* parser);
