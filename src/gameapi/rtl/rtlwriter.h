#pragma once
// Writing light sets: the ".rtl" file of the current set, and the bytes of a
// set in the layout of any version (see rtlwriter.cpp).
#include "gameapi/rtl/rtllightset.h"
#include "vx2api/vxcore/vxtypes.h"

// The bytes of the set as a file of the given version: the 64-light layout
// for versions 2 and 3, the whole 20,356-byte image for the others. The set's
// own version word is not used. Returns the size, or 0 when the buffer is too
// small.
u32 LightSetWriteImage(const RtlLightSet* set, u32 version, void* out, u32 capacity);
// Writes the set as a version 5 file through the atomic writer: 1 when the
// file holds it, 0 (with a warning) when the old file was left as it was.
int LightSetWriteFile(const char* name, const RtlLightSet* set);
// Writes bytes as a whole file through the atomic writer, for the light set
// and burnout writers: 1, or 0 with a warning naming what when the old file
// was left as it was.
int RtlFileWrite(const char* name, const void* bytes, u32 size, const char* what);
// The level's ".rtl" file: its folder (ending in a slash), its light-set
// name and ".rtl"; 1 when the level gives both parts and the name fits.
int LightSetLevelPath(char* out, int size);
// Writes the current set to the level's ".rtl" file.
int LightSetSave();
// Writes a given set there (the light editor's).
int LightSetSaveSet(const RtlLightSet* set);
