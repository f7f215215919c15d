#pragma once
// For the toolkit's own item kinds: the block of a kind's record with its
// common head filled in (name copied, centred, colours), and the free of such
// a block. Not for callers of the toolkit.
#include "gameapi/edtools/edui.h"

eduiItem* eduiItemAlloc(u32 size, u32 kind, u32 id, const u32 colours[4], const char* name);
void eduiItemFreeHead(eduiMenu* menu, eduiItem* item);
