#pragma once
// Animation files loaded whole into a caller's arena and made usable where
// they lie (see vxanimload.cpp).
#include "vx2api/vxcore/vxtypes.h"

// A loaded animation as it is handed on: declared only (the sampling
// functions read it through const void*), so that a link taking one takes
// nothing else.
struct VxAnim;

// Loads the file at the cursor (aligned up to 16) and returns its
// animation, or null. The cursor moves past the bytes kept; a file too
// large for the room left uses the arena up (the cursor moves to the end);
// a missing, unreadable or refused file leaves the cursor aligned.
VxAnim* VxAnimLoad(const char* name, u8** cursor, u8* end);
// The same; *block receives the start of the loaded block (for a
// self-relocating file the address of its second word), null on failure.
void* VxAnimLoadAt(const char* name, u8** cursor, u8* end, void** block);
// The animation of a block of size bytes already in memory, converted in
// place as its version requires. A block that fails its checks is refused
// whole (null, nothing rewritten).
void* VxAnimRelocate(u32 size, void* block);
