#pragma once
// The reader of ".GUI" scripts (see guiscript.cpp).
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiManager;
struct VxFPar;

constexpr int kGuiElementStackDepth = 16;
constexpr int kGuiDefinesMax = 100;
constexpr int kGuiDefineNameMax = 15;  // characters
constexpr int kGuiIncludeFolderMax = 64;  // 63 characters and the terminator
// Begin blocks deeper than this are read, but their ends are matched by
// counting alone.
constexpr int kGuiBlockDepthMax = 256;

// The load entry: resets the load state and reads the script into the
// manager's current databank. In script mode 0 the name with "c" appended is
// tried first. 1 when a file was read.
int GuiScriptLoad(GuiManager* manager, const char* fileName);
// Reads a script from an open handle (memory files, the fuzz target) with a
// fresh load state; the handle is closed. 1 when it was read.
int GuiScriptLoadHandle(GuiManager* manager, VxFileHandle handle);

// Inside a load: reads a script with the top-level keywords; 0 (and a
// console note) when the file cannot be opened.
int GuiScriptParse(const char* fileName);
// Inside a load: reads lines of the window keywords, applied to the current
// element; a missing file is ignored.
int GuiScriptParseWindowFragment(const char* fileName);

// The include folder set by Path; kept between loads.
const char* GuiScriptIncludeFolder();
void GuiScriptSetIncludeFolder(const char* folder);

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
