// The scene device part.
//
// A scene file opens with the objects the graphics device holds for the
// scene: texture slots (a 24-byte header and the DDS file bytes each; a
// cube map fills six slots, the five after it without a header), vertex
// buffers and 16-bit index buffers, each a byte size and the bytes. The
// part announces its length first, and the reader never reads past it: what
// it leaves unread is skipped, so the scene image behind it is always found.
//
// Items pass through one scratch arena of 40 MB, made on first use and kept:
// the three device tables of the part sit at its bottom, an item's bytes are
// read above them, turned into its device object inside the device lock,
// and the arena's cursor goes back down. A buffer passes in steps: made
// first, then each step read outside the lock and copied in inside it. An
// item must still fit the arena whole. Every take from the arena is
// compared with its end first.
//
// Refused as a whole, with nothing made and the tables left empty: a part
// longer than the file, an item or a count that passes the part's length,
// an item larger than the arena can hold, and a cube map whose six slots do
// not fit the slot count. A device object the device refuses only leaves
// its entry empty. The tables describe the part read last until a scene
// takes its objects (then they are forgotten, so that no two scenes own one
// object). One scene loads at a time.
#include "vx2api/vx3d/pc/vxgscn_dlist.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3dx/d3dx.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr const char* kTag = "vxgscn_dlist";
constexpr u32 kArenaAlign = 16;

struct Arena {
    u8* base;
    u32 used;
    u32 high;
};
Arena g_arena;
VxSceneDeviceTables g_tables;

bool ArenaReady() {
    if (!g_arena.base) g_arena.base = (u8*)VxMemAlloc(VX_SCENE_SCRATCH_SIZE, kTag, __LINE__);
    return g_arena.base != nullptr;
}

// Whether bytes more would fit the arena at its cursor.
bool ArenaHolds(u64 bytes) {
    const u64 at = ((u64)g_arena.used + kArenaAlign - 1) & ~(u64)(kArenaAlign - 1);
    return at <= VX_SCENE_SCRATCH_SIZE && bytes <= VX_SCENE_SCRATCH_SIZE - at;
}

// bytes from the arena's cursor; null when they would pass its end.
u8* ArenaTake(u64 bytes) {
    if (!ArenaHolds(bytes)) return nullptr;
    const u64 at = ((u64)g_arena.used + kArenaAlign - 1) & ~(u64)(kArenaAlign - 1);
    g_arena.used = (u32)(at + bytes);
    if (g_arena.used > g_arena.high) g_arena.high = g_arena.used;
    return g_arena.base + at;
}

// Reads from the part without passing its announced length.
struct PartReader {
    VxFileHandle file;
    u64 left;
    bool ok;
    const char* fault;

    bool Read(void* to, u64 bytes, const char* what) {
        if (!ok) return false;
        if (bytes > left) return Fail(what);
        if (bytes && VxFileRead(file, to, (int)bytes) != (int)bytes) return Fail("a read that came up short");
        left -= bytes;
        return true;
    }
    bool Fail(const char* what) {
        if (ok) fault = what;
        ok = false;
        return false;
    }
};

u16 ReadU16(PartReader* r, const char* what) {
    u8 b[2] = {};
    r->Read(b, 2, what);
    return (u16)(b[0] | b[1] << 8);
}

u32 ReadU32(PartReader* r, const char* what) {
    u8 b[4] = {};
    r->Read(b, 4, what);
    return (u32)b[0] | (u32)b[1] << 8 | (u32)b[2] << 16 | (u32)b[3] << 24;
}

template <class T>
void ReleaseTable(VxPtr32<T>* table, u32 count) {
    for (u32 i = 0; table && i < count; ++i) {
        T* object = table[i];
        if (object) object->Release();
        table[i] = nullptr;
    }
}

void ForgetTables() {
    g_tables = VxSceneDeviceTables{};
    g_arena.used = 0;
}

// Once a scene holds every object, the arena is empty again.
void ArenaResetWhenTaken() {
    if (!g_tables.textures && !g_tables.vertexBuffers && !g_tables.indexBuffers) g_arena.used = 0;
}

// An item's bytes into the arena, read whole; null (the reader failed) when
// they do not fit the part or the arena.
u8* ReadItem(PartReader* r, u32 size, const char* what) {
    if (size > r->left) {
        r->Fail(what);
        return nullptr;
    }
    const u32 mark = g_arena.used;
    u8* bytes = ArenaTake(size);
    if (!bytes) {
        r->Fail("an item larger than the scratch arena");
        return nullptr;
    }
    if (!r->Read(bytes, size, what)) {
        g_arena.used = mark;
        return nullptr;
    }
    return bytes;
}

void ReadTextures(PartReader* r) {
    const u32 count = ReadU16(r, "the texture count");
    g_tables.textures = (VxPtr32<D3d9BaseTexture>*)ArenaTake((u64)count * 4);
    if (!r->ok || !g_tables.textures) return void(r->Fail("the texture table"));
    std::memset((void*)g_tables.textures, 0, (size_t)count * 4);
    g_tables.textureCount = count;
    for (u32 i = 0; i < count && r->ok; ++i) {
        VxSceneTextureSlot slot;
        if (!r->Read(&slot, sizeof slot, "a texture slot header")) return;
        const bool cube = slot.width < 0;
        if (cube && count - i < VX_SCENE_CUBE_FACES) return void(r->Fail("a cube map past the slot count"));
        if (slot.size) {
            const u32 mark = g_arena.used;
            const u8* dds = ReadItem(r, slot.size, "a texture's bytes");
            if (!dds) return;
            VxRndrDeviceLockEnter();
            D3d9BaseTexture* made = nullptr;
            if (cube) {
                D3d9CubeTexture* t = nullptr;
                if (d3dCreateCubeTextureFromFileInMemory(dds, slot.size, &t) == D3D_OK) made = t;
            } else {
                D3d9Texture* t = nullptr;
                if (d3dCreateTextureFromFileInMemoryEx(dds, slot.size, (u32)slot.width, (u32)slot.height, 0, 0,
                                                       D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                       nullptr, nullptr, &t) == D3D_OK)
                    made = t;
            }
            VxRndrDeviceLockLeave();
            if (made && !g_tables.textures[i].Set(made)) made->Release();
            if (!made) VX_WARNING("scene device part: the device refused texture slot %u (%u bytes)", i, slot.size);
            g_arena.used = mark;
        }
        if (cube) i += VX_SCENE_CUBE_FACES - 1;
    }
}

// A buffer's bytes pass the arena in steps of this many: read into the
// arena outside the device lock, copied into the buffer inside it. A step
// stays in the processor's cache between the read and the copy; a whole
// large buffer read first would be fetched back from memory for the copy.
constexpr u32 kBufferStep = 1u << 20;

// A step into its buffer. Large steps are stored past the cache: the
// buffer is not read again soon, and plain stores would first fetch every
// line they overwrite from memory.
void CopyStep(u8* to, const u8* from, u32 bytes) {
#if defined(__SSE2__)
    constexpr u32 kStreamFrom = 64u << 10;
    const u32 head = (u32)((16 - ((uintptr_t)to & 15)) & 15);
    if (bytes >= kStreamFrom) {
        std::memcpy(to, from, head);
        to += head;
        from += head;
        bytes -= head;
        const u32 body = bytes & ~63u;
        for (u32 i = 0; i < body; i += 64) {
            const __m128i a = _mm_loadu_si128((const __m128i*)(from + i));
            const __m128i b = _mm_loadu_si128((const __m128i*)(from + i + 16));
            const __m128i c = _mm_loadu_si128((const __m128i*)(from + i + 32));
            const __m128i d = _mm_loadu_si128((const __m128i*)(from + i + 48));
            _mm_stream_si128((__m128i*)(to + i), a);
            _mm_stream_si128((__m128i*)(to + i + 16), b);
            _mm_stream_si128((__m128i*)(to + i + 32), c);
            _mm_stream_si128((__m128i*)(to + i + 48), d);
        }
        _mm_sfence();
        to += body;
        from += body;
        bytes -= body;
    }
#endif
    std::memcpy(to, from, bytes);
}

// Vertex or index buffers: a count, then each a size and its bytes. The
// buffer is made first; each step is then read outside the device lock and
// copied into its range of the buffer inside it. A buffer the device
// refuses still has its bytes read, so that a short part refuses the scene
// as before.
template <class T>
void ReadBuffers(PartReader* r, VxPtr32<T>** table, u32* tableCount, bool indices) {
    const u32 count = ReadU16(r, indices ? "the index buffer count" : "the vertex buffer count");
    *table = (VxPtr32<T>*)ArenaTake((u64)count * 4);
    if (!r->ok || !*table) return void(r->Fail("a buffer table"));
    std::memset((void*)*table, 0, (size_t)count * 4);
    *tableCount = count;
    for (u32 i = 0; i < count && r->ok; ++i) {
        const u32 size = ReadU32(r, "a buffer size");
        if (!r->ok || size == 0) continue;
        if (size > r->left) return void(r->Fail("a buffer's bytes"));
        if (!ArenaHolds(size)) return void(r->Fail("an item larger than the scratch arena"));
        const u32 mark = g_arena.used;
        u8* step = ArenaTake(size < kBufferStep ? size : kBufferStep);
        VxRndrDeviceLockEnter();
        T* made = nullptr;
        const D3dResult result =
            indices ? d3dCreateIndexBuffer(size, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, (D3d9IndexBuffer**)&made)
                    : d3dCreateVertexBuffer(size, 0, 0, D3DPOOL_MANAGED, (D3d9VertexBuffer**)&made);
        if (result != D3D_OK) made = nullptr;
        VxRndrDeviceLockLeave();
        for (u32 at = 0; at < size && r->ok;) {
            const u32 n = size - at < kBufferStep ? size - at : kBufferStep;
            if (!r->Read(step, n, "a buffer's bytes")) break;
            if (made) {
                VxRndrDeviceLockEnter();
                // One step is the whole buffer: locked whole.
                void* p = nullptr;
                if (d3dLockBuffer(made, n == size ? 0 : at, n == size ? 0 : n, &p, 0) == D3D_OK) {
                    CopyStep((u8*)p, step, n);
                    d3dUnlockBuffer(made);
                } else {
                    made->Release();
                    made = nullptr;
                }
                VxRndrDeviceLockLeave();
            }
            at += n;
        }
        g_arena.used = mark;
        if (!r->ok) {
            if (made) {
                VxRndrDeviceLockEnter();
                made->Release();
                VxRndrDeviceLockLeave();
            }
            return;
        }
        if (made && !(*table)[i].Set(made)) made->Release();
        if (!made) VX_WARNING("scene device part: the device refused %s buffer %u (%u bytes)", indices ? "index" : "vertex", i, size);
    }
}

}  // namespace

u32 VxSceneReadDevicePart(VxFileHandle file) {
    VxSceneDiscardDevicePart();
    if (!ArenaReady()) {
        VX_WARNING("scene device part: no memory for the scratch arena");
        return 0;
    }
    const s64 start = VxFileTell(file);
    const s64 size = VxFileHandleSize(file);
    PartReader r{file, 4, true, nullptr};
    const u32 length = ReadU32(&r, "the part's length");
    if (!r.ok || start < 0 || size < start + 4 || (u64)length > (u64)(size - start - 4)) {
        VX_WARNING("scene device part: a length of %u does not fit the file", length);
        return 0;
    }
    r.left = length;
    ReadTextures(&r);
    ReadBuffers(&r, &g_tables.vertexBuffers, &g_tables.vertexBufferCount, false);
    ReadBuffers(&r, &g_tables.indexBuffers, &g_tables.indexBufferCount, true);
    if (r.ok && r.left && VxFileSeek(file, (s64)r.left, VX_SEEK_CUR) != start + 4 + (s64)length)
        r.Fail("the filler could not be skipped");
    if (!r.ok) {
        VX_WARNING("scene device part: refused: %s", r.fault ? r.fault : "a fault");
        VxSceneDiscardDevicePart();
        return 0;
    }
    return length + 4;
}

const VxSceneDeviceTables* VxSceneGetDeviceTables() { return &g_tables; }

void VxSceneDiscardDevicePart() {
    if (g_tables.textures || g_tables.vertexBuffers || g_tables.indexBuffers) {
        VxRndrDeviceLockEnter();
        ReleaseTable(g_tables.textures, g_tables.textureCount);
        ReleaseTable(g_tables.vertexBuffers, g_tables.vertexBufferCount);
        ReleaseTable(g_tables.indexBuffers, g_tables.indexBufferCount);
        VxRndrDeviceLockLeave();
    }
    ForgetTables();
}

void VxSceneAttachTextures(VxScene* scene) {
    if (!scene) return;
    const s32 count = scene->textures.count;
    for (s32 i = 0; i < count; ++i) {
        VxTexture* t = scene->textures.entries[i];
        D3d9BaseTexture* device = (u32)i < g_tables.textureCount ? g_tables.textures[i].Get() : nullptr;
        // Only an entry that becomes a texture of its own keeps one; the
        // device object of a reference-only entry would have no owner.
        if (t->refs >= 0) {
            t->texture = device;
            if ((u32)i < g_tables.textureCount) g_tables.textures[i] = nullptr;
        } else {
            t->texture = nullptr;
        }
        t->data = nullptr;
        t->size = 0;
    }
    VxRndrDeviceLockEnter();
    ReleaseTable(g_tables.textures, g_tables.textureCount);
    VxRndrDeviceLockLeave();
    g_tables.textures = nullptr;
    g_tables.textureCount = 0;
    ArenaResetWhenTaken();
}

void VxSceneAttachBuffers(VxScene* scene) {
    if (!scene) return;
    VxSceneGeometry* g = scene->devicePart;
    if (g) {
        VxGeomAttachBuffers(g, g_tables.vertexBuffers, g_tables.vertexBufferCount, g_tables.indexBuffers,
                            g_tables.indexBufferCount);
        for (u32 i = 0; i < g_tables.vertexBufferCount; ++i) g->vertexBuffers[i] = g_tables.vertexBuffers[i].Get();
        for (u32 i = 0; i < g_tables.indexBufferCount; ++i) g->indexBuffers[i] = g_tables.indexBuffers[i].Get();
        g->vertexBufferCount = (u16)g_tables.vertexBufferCount;
        g->indexBufferCount = (u16)g_tables.indexBufferCount;
    } else {
        // Buffers without a descriptor to hold them would have no owner.
        VxRndrDeviceLockEnter();
        ReleaseTable(g_tables.vertexBuffers, g_tables.vertexBufferCount);
        ReleaseTable(g_tables.indexBuffers, g_tables.indexBufferCount);
        VxRndrDeviceLockLeave();
    }
    g_tables.vertexBuffers = nullptr;
    g_tables.indexBuffers = nullptr;
    g_tables.vertexBufferCount = g_tables.indexBufferCount = 0;
    ArenaResetWhenTaken();
    for (s32 i = 0; i < scene->materialCount; ++i) VxMaterialUpdate(scene->materials[i]);
    scene->portalDepthInUse = scene->portalDepth;
}

void VxSceneReleaseBuffers(VxScene* scene) {
    VxSceneGeometry* g = scene ? scene->devicePart.Get() : nullptr;
    if (!g) return;
    VxRndrDeviceLockEnter();
    ReleaseTable(g->vertexBuffers.Get(), g->vertexBuffers ? g->vertexBufferCount : 0);
    ReleaseTable(g->indexBuffers.Get(), g->indexBuffers ? g->indexBufferCount : 0);
    VxRndrDeviceLockLeave();
}

void VxSceneDraw(VxScene* scene) {
    if (scene && VxRndrGetHooks()->sceneDraw) VxRndrGetHooks()->sceneDraw(scene);
}

u32 VxSceneScratchUsed() { return g_arena.used; }
u32 VxSceneScratchHighWater() { return g_arena.high; }

void VxSceneDevicePartShutdown() {
    VxSceneDiscardDevicePart();
    if (g_arena.base) VxMemFree(g_arena.base, kTag, __LINE__);
    g_arena = Arena{};
}
