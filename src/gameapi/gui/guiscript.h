#pragma once
// The reader of ".GUI" scripts (see guiscript.cpp).
#include "gameapi/gui/guiwords.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxtypes.h"

class GuiManager;
struct VxFPar;

constexpr int kGuiElementStackDepth = 16;
constexpr int kGuiIncludeFolderMax = 64;  // 63 characters and the terminator
// Begin blocks deeper than this are read, but their ends are matched by
// counting alone.
constexpr int kGuiBlockDepthMax = 256;

// The three-letter code of a language id that "#LAN" in file names
// becomes ("ENG", "FRE", ...); null for an id without one.
const char* GuiLanguageCode(int id);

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
