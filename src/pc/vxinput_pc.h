#pragma once
// What the input layer takes from the rest of the PC layer.
#include "vx2api/vxcore/vxtypes.h"

// 1 while the game window is the active one.
int VxInputAppActive();
// The user folder (documents, publisher, product) with a trailing slash,
// created when missing; 0 when there is none.
int VxInputUserFolder(char* out, int size);
