// The command stream and the per-frame pools.
//
// Everything the renderer records during a frame (display-list items, the
// data they point at, state snapshots, immediate primitives) goes into the
// command stream: a bump-allocated buffer thrown away whole. There are two
// buffers of `size` bytes, used in alternate frames, so a frame's items stay
// valid while the next frame is recorded; the flip at the start of the frame
// draw switches them. Records start on 16-byte boundaries. Writers share one
// cursor word, which the display-list code reaches through its address.
// Every record is written whole before it is read, so the buffers are never
// cleared (from the third frame on they hold old frames' records anyway).
//
// Space is taken with VxStreamTake, which checks the end before anything is
// written: a take that does not fit is refused (null, one warning a frame),
// so a frame that records too much loses its tail instead of writing past
// the buffer. The flip still measures each frame, and the high-water mark
// shows how close frames come to the size.
//
// Beside the stream:
// - two per-frame pools of the animation sampler, emptied at the start of
//   every frame draw: key blocks (an area of 61184 blocks of 520 bytes; a
//   block of n words takes 4 n + 516 bytes, placed downwards from the top of
//   the area, so blocks of one frame never overlap and never leave it) and
//   2048 words. Once a request fails, the rest of the frame's requests from
//   that pool fail too, as the sampler expects.
// - the particle vertex ring: four dynamic, write-only device buffers locked
//   with discard, then eight system-memory buffers, of V vertices of 24
//   bytes each; a frame that uses them all draws no more particles.
//
// Nothing here is allocated per frame. Display-list building is serialised
// by the display-list lock created here; the pools and the ring take no lock.
#include "vx2api/vx3d/pc/vxstream.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxdlistitem.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxlock.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

struct Stream {
    u8* buffer[2];
    int allocated;       // the buffers are VxMemAlloc blocks
    u32 size;
    int frameIndex;
    u8* cursor;
    u8* end;
    u32 used;
    u32 highWater;
    u32 refusals;
    int refusedThisFrame;
};
Stream g_stream;
int g_dlistLock;

constexpr u32 kKeyPoolBytes = VX_KEYBLOCK_COUNT * VX_KEYBLOCK_SIZE;
alignas(16) u8 g_keyPool[kKeyPoolBytes];
u32 g_keyLeft = kKeyPoolBytes;
int g_keyExhausted;
u32 g_wordPool[VX_WORDPOOL_COUNT];
s32 g_wordsLeft = VX_WORDPOOL_COUNT;

u32 g_ringPoolBytes = VX_RING_DEFAULT_POOL_BYTES;

u8* AlignUp(u8* p, u32 align) {
    uintptr_t v = ((uintptr_t)p + (align - 1)) & ~(uintptr_t)(align - 1);
    return (u8*)v;
}

// Takes size bytes from a caller's cursor at the alignment; null when they
// would pass the limit.
u8* CursorTake(u8** cursor, u32 size, u32 align, const u8* limit) {
    u8* p = AlignUp(*cursor, align);
    if (limit && (p > limit || (u64)size > (u64)(limit - p))) return nullptr;
    *cursor = p + size;
    return p;
}

void FreeBuffers() {
    Stream& s = g_stream;
    if (s.allocated) {
        VxMemFree(s.buffer[0], "vxstream", __LINE__);
        VxMemFree(s.buffer[1], "vxstream", __LINE__);
    }
    s = Stream{};
    VxDListGlobals.end = nullptr;
}

void RingUnlockCurrent() {
    VxVertexRing& r = VxRing;
    if (!r.systemMode && r.write && r.index >= 0 && r.index < (int)VX_RING_DEVICE_BUFFERS && r.device[r.index])
        d3dUnlockBuffer(r.device[r.index]);
    r.write = nullptr;
}

// Locks device buffer i with discard; 0 when there is none or it refuses.
int RingLockDevice(int i) {
    VxVertexRing& r = VxRing;
    void* p = nullptr;
    if (!r.device[i] || d3dLockBuffer(r.device[i], 0, 0, &p, D3DLOCK_DISCARD) != D3D_OK || !p) return 0;
    r.write = (u8*)p;
    return 1;
}

}  // namespace

VxDListStream VxDListGlobals;
VxVertexRing VxRing;

// ---- the stream ----

int VxStreamInit(u32 size, u8** cursor, const u8* limit) {
    FreeBuffers();
    if (size < VX_STREAM_ALIGN) {
        VX_WARNING("VxStreamInit: a stream of %u bytes refused", size);
        return 0;
    }
    Stream& s = g_stream;
    if (cursor && *cursor) {
        u8* saved = *cursor;
        u8* a = CursorTake(cursor, size, VX_STREAM_BUFFER_ALIGN, limit);
        u8* b = a ? CursorTake(cursor, size, VX_STREAM_BUFFER_ALIGN, limit) : nullptr;
        if (!b) {
            *cursor = saved;
            VX_WARNING("VxStreamInit: two buffers of %u bytes do not fit the memory given", size);
            return 0;
        }
        s.buffer[0] = a;
        s.buffer[1] = b;
    } else {
        s.buffer[0] = (u8*)VxMemAlloc(size, "vxstream", __LINE__);
        s.buffer[1] = s.buffer[0] ? (u8*)VxMemAlloc(size, "vxstream", __LINE__) : nullptr;
        if (!s.buffer[1]) {
            if (s.buffer[0]) VxMemFree(s.buffer[0], "vxstream", __LINE__);
            s = Stream{};
            VX_WARNING("VxStreamInit: no memory for two buffers of %u bytes", size);
            return 0;
        }
        s.allocated = 1;
    }
    s.size = size;
    s.frameIndex = 0;
    VxStreamBeginFrame();
    return 1;
}

int VxStreamSetup(u32 size, u8** cursor, const u8* limit) {
    if (!VxStreamInit(size, cursor, limit)) return 0;
    // The screen quad, the shadow-volume defaults and the overlays belong to
    // the frame draw, which registers them.
    if (VxRndrGetHooks()->createDeviceResources) VxRndrGetHooks()->createDeviceResources();
    return 1;
}

void VxStreamShutdown() { FreeBuffers(); }

void VxStreamBeginFrame() {
    Stream& s = g_stream;
    if (!s.buffer[0]) return;
    u8* start = s.buffer[s.frameIndex & 1];
    s.end = start + s.size;
    s.cursor = AlignUp(start, VX_STREAM_ALIGN);
    s.refusedThisFrame = 0;
    VxDListGlobals.end = s.end;
}

namespace {
u32 g_flips;
}  // namespace

u32 VxStreamFlipCount() { return g_flips; }

void VxStreamFlip() {
    ++g_flips;
    Stream& s = g_stream;
    if (!s.buffer[0]) return;
    if (s.frameIndex == 0 || s.frameIndex == 1) s.used = (u32)(s.cursor - s.buffer[s.frameIndex]);
    if (s.used > s.highWater) s.highWater = s.used;
    if (s.used > s.size)
        VX_ERROR("VxStreamFlip: the frame wrote %u bytes into a stream of %u (a writer passed the end)", s.used,
                 s.size);
    s.frameIndex = (s.frameIndex + 1) % 2;
    VxStreamBeginFrame();
}

void* VxStreamTake(u32 size, u32 align) {
    Stream& s = g_stream;
    if (align == 0 || (align & (align - 1))) align = VX_STREAM_ALIGN;
    if (s.cursor) {
        u8* p = AlignUp(s.cursor, align);
        if (p <= s.end && (u64)size <= (u64)(s.end - p)) {
            s.cursor = p + size;
            return p;
        }
    }
    ++s.refusals;
    if (!s.refusedThisFrame) {
        s.refusedThisFrame = 1;
        VX_WARNING("command stream full (%u bytes a frame): the rest of this frame is not recorded", s.size);
    }
    return nullptr;
}

u8** VxStreamCursorPtr() { return &g_stream.cursor; }
u8* VxStreamEnd() { return g_stream.end; }
u8* VxStreamBufferStart() { return g_stream.buffer[0] ? g_stream.buffer[g_stream.frameIndex & 1] : nullptr; }
int VxStreamRefusedThisFrame() { return g_stream.refusedThisFrame; }

VxStreamStats VxStreamGetStats() {
    const Stream& s = g_stream;
    return VxStreamStats{s.size, s.used, s.highWater, s.refusals, s.frameIndex};
}

// ---- the display side's start-up ----

void VxRndrInitLists(u8** cursor, u8* end) {
    VxRenderStateInit();
    const VxRndrHooks* h = VxRndrGetHooks();
    // The display-scene tables, the dump and the dynamic lists are the
    // display code's; until it registers, there are none.
    if (h->displayScenesInit) h->displayScenesInit(cursor, end);
    VxDListGlobals.flags |= VX_DLIST_FLAG_STARTED;
    VxDListGlobals.cursor = &g_stream.cursor;
    VxDListGlobals.end = g_stream.end;
    if (h->dlistDumpInit) h->dlistDumpInit();
    if (h->dynamicListsInit) h->dynamicListsInit();
    if (!g_dlistLock) g_dlistLock = VxCriticalSectionCreate();
    VxDListGuardInstall();
}

int VxRndrGetDListLock() { return g_dlistLock; }

// ---- animation pools ----

void* VxRndrAllocKeyBlock(s32 n) {
    if (n < 0 || g_keyExhausted) return nullptr;
    u64 bytes = 4 * (u64)n + VX_KEYBLOCK_HEADER;
    u64 need = (bytes + 15) & ~(u64)15;  // blocks stay 16-aligned
    if (need > g_keyLeft) {
        g_keyExhausted = 1;
        return nullptr;
    }
    g_keyLeft -= (u32)need;
    u8* block = g_keyPool + g_keyLeft;
    std::memset(block, 0, (size_t)bytes);
    return block;
}

u32* VxRndrAllocWords(s32 n) {
    if (n < 0) return nullptr;
    if (g_wordsLeft < 0 || n > g_wordsLeft) {
        g_wordsLeft = -1;  // stays exhausted until the next reset
        return nullptr;
    }
    g_wordsLeft -= n;
    return g_wordPool + g_wordsLeft;
}

void VxRndrResetAnimPools() {
    g_keyLeft = kKeyPoolBytes;
    g_keyExhausted = 0;
    g_wordsLeft = VX_WORDPOOL_COUNT;
}

u32 VxRndrKeyBlockBytesLeft() { return g_keyExhausted ? 0 : g_keyLeft; }
s32 VxRndrWordsLeft() { return g_wordsLeft; }

// ---- the vertex ring ----

void VxVertexRingSetPoolSize(u32 bytes) { g_ringPoolBytes = bytes; }

int VxVertexRingInit(u8** cursor, const u8* limit) {
    VxVertexRing& r = VxRing;
    u32 capacity = g_ringPoolBytes / VX_RING_VERTEX_SIZE;
    if (capacity == 0 || !cursor || !*cursor) {
        VX_WARNING("VxVertexRingInit: no vertex pool (%u bytes)", g_ringPoolBytes);
        return 0;
    }
    u32 bytes = capacity * VX_RING_VERTEX_SIZE;
    u8* saved = *cursor;
    u8* system[VX_RING_SYSTEM_BUFFERS];
    for (u32 i = 0; i < VX_RING_SYSTEM_BUFFERS; ++i) {
        system[i] = CursorTake(cursor, bytes, 16, limit);
        if (!system[i]) {
            *cursor = saved;
            VX_WARNING("VxVertexRingInit: eight buffers of %u bytes do not fit the memory given", bytes);
            return 0;
        }
    }
    VxVertexRingRelease();
    r.capacity = capacity;
    for (u32 i = 0; i < VX_RING_SYSTEM_BUFFERS; ++i) r.system[i] = system[i];
    VxVertexRingCreate();
    return 1;
}

void VxVertexRingCreate() {
    VxVertexRing& r = VxRing;
    r.systemMode = 0;
    r.index = 0;
    r.used = 0;
    r.write = nullptr;
    r.lastList = nullptr;
    if (r.capacity == 0) return;
    u32 bytes = r.capacity * VX_RING_VERTEX_SIZE;
    for (u32 i = 0; i < VX_RING_DEVICE_BUFFERS; ++i) {
        if (r.device[i]) continue;
        if (d3dCreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &r.device[i]) !=
            D3D_OK)
            r.device[i] = nullptr;
    }
    RingLockDevice(0);
}

void VxVertexRingRelease() {
    VxVertexRing& r = VxRing;
    RingUnlockCurrent();
    for (D3d9VertexBuffer*& b : r.device) d3dRelease(&b);
}

void VxVertexRingBeginFrame() {
    VxVertexRing& r = VxRing;
    RingUnlockCurrent();
    r.systemMode = 0;
    r.index = 0;
    r.used = 0;
    r.write = nullptr;
    r.lastList = nullptr;
}

int VxVertexRingNext() {
    VxVertexRing& r = VxRing;
    if (r.capacity == 0) return 0;
    if (!r.systemMode) {
        RingUnlockCurrent();
        ++r.index;
        // A device buffer that cannot be locked (no device, a lost one)
        // hands over to the system buffers at once.
        if (r.index < (int)VX_RING_DEVICE_BUFFERS && RingLockDevice(r.index)) {
            r.used = 0;
            return 1;
        }
        r.systemMode = 1;
        r.index = 0;
    } else {
        if (r.index + 1 >= (int)VX_RING_SYSTEM_BUFFERS) return 0;  // every buffer of the frame is used
        ++r.index;
    }
    r.used = 0;
    r.write = r.system[r.index];
    return 1;
}

int VxVertexRingLock() {
    VxVertexRing& r = VxRing;
    if (r.write) return 1;
    if (r.capacity == 0) return 0;
    if (!r.systemMode) {
        if (r.index < (int)VX_RING_DEVICE_BUFFERS && RingLockDevice(r.index)) return 1;
        r.systemMode = 1;
        r.index = 0;
        r.used = 0;
    }
    if (r.index >= (int)VX_RING_SYSTEM_BUFFERS || !r.system[r.index]) return 0;
    r.write = r.system[r.index];
    return 1;
}
