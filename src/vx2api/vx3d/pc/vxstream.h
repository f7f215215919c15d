#pragma once
// The command stream and the per-frame pools (see vxstream.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr u32 VX_STREAM_DEFAULT_SIZE = 2097152;  // bytes per buffer when the start-up names none
constexpr u32 VX_STREAM_ALIGN = 16;              // every stream record starts here
constexpr u32 VX_STREAM_BUFFER_ALIGN = 32;       // buffers taken from a cursor

// Per-frame pools of the animation sampler.
constexpr u32 VX_KEYBLOCK_COUNT = 61184;
constexpr u32 VX_KEYBLOCK_SIZE = 520;
constexpr u32 VX_KEYBLOCK_HEADER = 516;          // a block of n words takes 4 n + 516 bytes
constexpr u32 VX_WORDPOOL_COUNT = 2048;

// The particle vertex ring.
constexpr u32 VX_RING_VERTEX_SIZE = 24;
constexpr u32 VX_RING_DEVICE_BUFFERS = 4;
constexpr u32 VX_RING_SYSTEM_BUFFERS = 8;
constexpr u32 VX_RING_DEFAULT_POOL_BYTES = 196608;  // 8192 vertices a buffer

struct VxStreamStats {
    u32 size;          // bytes per buffer
    u32 used;          // bytes the finished frame wrote
    u32 highWater;     // the most any frame wrote
    u32 refusals;      // takes refused since start-up because they would pass the end
    int frameIndex;    // 0 writing buffer A, 1 buffer B
};

// Start-up. With a cursor both buffers come from it (32-aligned, the cursor
// left behind the second); without one from the engine allocator. Returns 1,
// or 0 (with a warning) when the buffers cannot be had.
int VxStreamInit(u32 size, u8** cursor, const u8* limit = nullptr);
int VxStreamSetup(u32 size, u8** cursor, const u8* limit = nullptr);
void VxStreamShutdown();  // frees allocated buffers (shutdown, tests)
void VxStreamBeginFrame();
void VxStreamFlip();
// How many flips there have been: what was taken before the last one is
// another frame's.
u32 VxStreamFlipCount();

// Writers take space here: the cursor aligned to align (a power of two),
// then size bytes. A take that would pass the end of the buffer is refused
// before anything is written: null, and one warning a frame.
void* VxStreamTake(u32 size, u32 align = VX_STREAM_ALIGN);
// The one cursor word every writer shares, and the end of the current buffer.
u8** VxStreamCursorPtr();
u8* VxStreamEnd();
u8* VxStreamBufferStart();   // of the current frame's buffer
int VxStreamRefusedThisFrame();
VxStreamStats VxStreamGetStats();

// The display side's start-up: resets the render state, sets up the
// display-scene tables and the dynamic lists (through the later display
// code's hooks), publishes the stream to the display-list code and creates
// the display-list lock.
void VxRndrInitLists(u8** cursor, u8* end);
int VxRndrGetDListLock();  // the numbered lock of display-list building; 0 before start-up

// Animation pools: a zeroed block of 4 n + 516 bytes, or n words; null when
// the frame's pool cannot hold it (or n is negative).
void* VxRndrAllocKeyBlock(s32 n);
u32* VxRndrAllocWords(s32 n);
// Start of every frame draw: both pools empty again.
void VxRndrResetAnimPools();
u32 VxRndrKeyBlockBytesLeft();
s32 VxRndrWordsLeft();

// The vertex ring: four dynamic device buffers, then eight system buffers.
struct VxVertexRing {
    u32 capacity;                         // vertices a buffer holds
    D3d9VertexBuffer* device[VX_RING_DEVICE_BUFFERS];
    u8* system[VX_RING_SYSTEM_BUFFERS];
    int systemMode;                       // the device buffers of this frame are used up
    int index;                            // current buffer
    u32 used;                             // vertices written into it
    u8* write;                            // the locked buffer's memory, null when none is locked
    void* lastList;                       // the last particle list drawn
};
extern VxVertexRing VxRing;

void VxVertexRingSetPoolSize(u32 bytes);  // before VxVertexRingInit; rounded down to whole vertices
int VxVertexRingInit(u8** cursor, const u8* limit = nullptr);  // 0 when the buffers do not fit
void VxVertexRingCreate();
void VxVertexRingRelease();
void VxVertexRingBeginFrame();
int VxVertexRingNext();
// Locks the current buffer when none is locked (the frame's first writer);
// a device buffer that cannot be locked hands over to the system buffers.
// 1 when the ring has memory to write into.
int VxVertexRingLock();
