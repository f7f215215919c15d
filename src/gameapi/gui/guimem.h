#pragma once
// The GUI's memory: the general area its manager, databank records and
// element pools are cut from, fixed-size element pools with free lists, and
// the strings elements own (see guimem.cpp).
#include "vx2api/vxcore/vxtypes.h"

// Used when the game hands the GUI no area of its own before the manager is
// created.
constexpr u32 kGuiMemoryDefaultSize = 4u << 20;

// The game's general memory cursor and end; the GUI advances the cursor.
// Null restores the default area (taken on first use).
void GuiMemorySet(u8** cursor, u8* end);
// size bytes, 16-byte aligned and zero-filled; null (with a warning) when the
// area is used up.
void* GuiMemoryTake(u32 size);
u32 GuiMemoryLeft();
// The area's cursor word and end, for loaders that place data there.
u8** GuiMemoryCursor();
u8* GuiMemoryEnd();
// Forgets the default area (tests, shutdown). Nothing may still point into it.
void GuiMemoryRelease();

// Strings owned by elements: a copy on the engine heap, freed by its owner.
char* GuiStringCopy(const char* text);
void GuiStringFree(char* text);

// A pool of equal elements. The element size is fixed by the first take; an
// element is taken from the free list first, else cut from the general area.
// Capacity 0 means no bound but the area.
struct GuiPoolLink {
    GuiPoolLink* next;
};
struct GuiPool {
    GuiPoolLink* freeList;
    u32 capacity;
    u32 elementSize;
    u32 count;
    u32 highWater;
};

// A zero-filled element of size bytes, or null (with a warning) when the pool
// is at its capacity, size is larger than the pool's elements, or the area is
// used up.
void* GuiPoolTake(GuiPool* pool, u32 size, const char* what);
// Gives an element back; its destructor has run.
void GuiPoolGive(GuiPool* pool, void* element);
