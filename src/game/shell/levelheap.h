#pragma once
// The main heap, the level heap inside it, the configuration allocation
// cursor and the configuration string store.
//
// Almost everything the game allocates is taken by advancing one cursor
// through the main heap; nothing is freed singly. Below the persistent mark
// lies what the start-up and the global initialisation took; above it, the
// current level's data, given back at once when the next level load moves
// the cursor back to the mark.
//
// Lower layers that keep data in the heap (the character system, the AI
// engine, the engine's loaders) never call into the shell: they are handed
// the address of the heap cursor and the heap end (LevelHeapCursorAddress,
// LevelHeapEndAddress) and bump the same cursor. What they take before the
// persistent mark is set (at start-up and while the game-wide managers are
// created) stays for the whole run.
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 MAIN_HEAP_DEFAULT_SIZE = 89128960;       // 85 MB
constexpr u32 MAIN_HEAP_FALLBACK_SIZE = 0x400000;      // 4 MB when the requested size fails
constexpr u32 LEVEL_HEAP_ALIGN = 16;
constexpr u8 LEVEL_HEAP_FILL = 0xCD;                   // the free level heap after a load
constexpr u32 CONFIG_STRING_STORE_SIZE = 0x20000;      // 128 KB

// The main heap's words. The cursor is what every heap user advances; the
// report record {address of the cursor, address of the end, 0, size} is the
// engine's memory report's view of it.
extern u8* g_mainHeapBase;
extern u8* g_mainHeapEnd;
extern u32 g_mainHeapSize;
extern u8* g_heapCursor;
extern u8* g_heapPersistentMark;
extern u32 g_lowMemory;  // 1 when the heap fell back to 4 MB

struct MainHeapReport {
    u8** cursor;
    u8** end;
    u32 zero;
    u32 size;
};
extern MainHeapReport g_mainHeapReport;

inline u8** LevelHeapCursorAddress() { return &g_heapCursor; }
inline u8** LevelHeapEndAddress() { return &g_mainHeapEnd; }

// Takes the main heap from the engine allocator: size bytes, or 4 MB (and
// the low-memory flag, with a warning) when that fails. Returns 0 only when
// not even 4 MB could be had.
int MainHeapCreate(u32 size);
// Gives the heap MainHeapCreate took back (tests, tools).
void MainHeapRelease();
// Sets the heap words over a caller block (tests, tools).
void MainHeapUse(void* block, u32 size);

// The next 16-byte aligned block of size bytes at the heap cursor, cleared
// when clear is set. A block that would pass the heap end is refused with a
// warning: null, the cursor unchanged.
void* LevelHeapAlloc(u32 size, bool clear);
void* LevelHeapAllocUncleared(u32 size);
// The same rule on any cursor and end (the loaders' own cursors).
void* LevelHeapAllocAt(u8** cursor, u8* end, u32 size, bool clear);

// The level load's reset: the cursor back to the persistent mark, every free
// byte up to the heap end filled with 0xCD; in the heap MainHeapCreate took,
// only the bytes up to where the cursor stood are filled and the whole
// pages above them read as zero again.
void LevelHeapReset();
// Bytes of the main heap in use (cursor minus base).
u32 LevelHeapUsed();

// The configuration allocation cursor and end: where the configuration
// block readers (LevelBlockRead, LevelsAvail, the character definitions'
// readers) take their records from; ReadCompiledCfg and LevelLocalRead set
// them as the global initialisation does.
extern u8** g_configCursor;
extern u8* g_configEnd;
void ConfigAllocSet(u8** cursor, u8* end);

// The string store: NUL-terminated strings packed one after another; its
// last byte is never used. A full store returns null and stays unchanged.
char* ConfigStringStore(const char* text);
void* ConfigStoreAlloc(u32 size, u32 alignment);
void* ConfigStoreCursor();
void ConfigStoreSetCursor(void* address);
u32 ConfigStoreUsed();
// A copy of text at *cursor, the cursor advanced past its terminator; null
// when the copy would reach limit (COMBONAME and the other CREATURE-block
// strings).
char* StringCopyAt(const char* text, u8** cursor, u8* limit);
