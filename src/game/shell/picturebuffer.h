#pragma once
// The shell's picture buffer: one full-screen picture (a chapter's mission
// screen) read into memory of its own, and its release, which waits four
// calls so that frames still drawing the picture have ended first.
#include "vx2api/vxcore/vxtypes.h"

// The picture's texture id, -1 when the file cannot be read (the buffer is
// then let go). A picture still held is let go first.
s32 PictureLoad(const char* file);
// 1 when no buffer is held; otherwise counts four calls, returning 0 while
// it runs, and frees the buffer and returns 1 at the fourth. The texture is
// the caller's to release.
s32 PictureRelease();
// Whether a picture's buffer is held.
bool PictureHeld();
