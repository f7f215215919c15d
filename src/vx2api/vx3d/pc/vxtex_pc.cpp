// Textures and texture slots.
//
// Every texture the renderer draws with is reached through a VxTexId, a
// 1-based index into one slot table set up at start-up (0 is no texture).
// A slot points at a 40-byte VxTexture owned by whoever made it: a memory
// cursor, an engine block, a scene image. Beside each slot the table keeps
// the creation serial of its texture; the serial counter counts creations
// since the table was set up.
//
// Creation fills the lowest free slot and, when the record carries the
// bytes of a DDS file, makes the device texture from them inside the device
// lock (the level loader runs on the background worker while the main
// thread draws) and reads its size back. A DDS image the device refuses
// frees its slot again: the creation fails as a whole.
//
// Scenes name shared textures by a 16-byte key. A reference by key goes to
// the texture with that key created last (the greatest serial); serial 0 is
// never taken, nor is a borrowed record (refs -1), whose device object
// belongs to someone else. Registering a record takes a slot without device
// work and without a serial.
//
// Built in: the environment and Phong cube textures the shaders sample, and
// a 32 x 32 black DXT1 texture made on first request. Every id a caller
// passes is checked against the table; an id outside it is refused with a
// warning.
#include "vx2api/vx3d/pc/vxtex_pc.h"

#include <cstring>

#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxmem.h"

namespace {

constexpr const char* kEnvironmentCubeFile = "pc\\stuff\\PlazoCubeMap.dds";
constexpr const char* kPhongCubeFile = "pc\\stuff\\PhongMap.dds";
constexpr u32 kMaxSlots = 0x3FFFFFFF / 4;

struct SlotTable {
    VxPtr32<VxTexture>* slots;
    u32* serials;
    u32 count;
    u32 serialCounter;
};
SlotTable g_table;
D3d9CubeTexture* g_environment;
D3d9CubeTexture* g_phong;
VxTexId g_black = -1;        // -1 until the first request
VxTexture* g_blackRecord;

// The black texture: a DXT1 DDS file of 32 x 32 texels whose blocks have the
// colours 0x0000 and 0x0001 and all indices 0, so every texel is opaque black.
struct BlackImage {
    u8 bytes[VX_TEX_BLACK_SIZE];
    BlackImage() : bytes{} {
        auto put = [this](u32 at, u32 v) { std::memcpy(bytes + at, &v, 4); };
        put(0, 0x20534444);                        // "DDS "
        put(4, 124);                               // header size
        put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000);  // caps, height, width, pixel format, linear size
        put(12, 32);
        put(16, 32);
        put(20, 512);
        put(76, 32);                               // pixel format size
        put(80, 0x4);                              // four-character code
        put(84, 0x31545844);                       // "DXT1"
        put(108, 0x1000);                          // texture
        for (u32 b = 0; b < 64; ++b) {
            u8* block = bytes + 128 + b * 8;
            block[2] = 0x01;                       // second colour 0x0001, first 0x0000
        }
    }
};
const BlackImage g_blackImage;

// The slot index of an id, or -1 (with a warning naming the caller) when
// the id lies outside the table.
int SlotOf(VxTexId id, const char* who) {
    if (id < 1 || (u32)id > g_table.count) {
        VX_WARNING("%s: texture id %d outside the table of %u", who, id, g_table.count);
        return -1;
    }
    return id - 1;
}

int LowestFree() {
    for (u32 i = 0; i < g_table.count; ++i)
        if (!g_table.slots[i]) return (int)i;
    return -1;
}

u8* TakeWords(u8** cursor, u32 count, const u8* limit) {
    u8* p = (u8*)(((uintptr_t)*cursor + 3) & ~(uintptr_t)3);
    u64 bytes = (u64)count * 4;
    if (limit && (p > limit || bytes > (u64)(limit - p))) return nullptr;
    *cursor = p + bytes;
    return p;
}

void ReleaseCubes() {
    d3dLock();
    d3dRelease(&g_environment);
    d3dRelease(&g_phong);
    d3dUnlock();
}

void ForgetBlack() {
    if (g_blackRecord) {
        VxTexDestroyDevice(g_blackRecord);
        VxMemFree(g_blackRecord, "vxtex_pc", __LINE__);
    }
    g_blackRecord = nullptr;
    g_black = -1;
}

// A missing cube map leaves its materials without reflections, as the game
// has it; one that is there and refused is said.
D3d9CubeTexture* LoadCube(const char* file) {
    D3d9CubeTexture* cube = nullptr;
    const D3dResult r = d3dCreateCubeTextureFromFile(file, &cube);
    if (r == D3D_OK) return cube;
    if (VxFileExists(file))
        VX_WARNING("%s: the device refused it as a DDS cube texture (result 0x%08x); reflections draw without it",
                   file, (u32)r);
    return nullptr;
}

}  // namespace

void VxTexInit(u8** cursor, u32 count, const u8* limit) {
    ForgetBlack();
    g_table = SlotTable{};
    if (count > kMaxSlots || (count && (!cursor || !*cursor))) {
        VX_WARNING("VxTexInit: a table of %u slots refused", count);
        count = 0;
    }
    if (count) {
        u8* saved = *cursor;
        u8* slots = TakeWords(cursor, count, limit);
        u8* serials = slots ? TakeWords(cursor, count, limit) : nullptr;
        if (!serials) {
            *cursor = saved;
            VX_WARNING("VxTexInit: %u slots do not fit the memory given", count);
        } else {
            std::memset(slots, 0, (size_t)count * 4);
            std::memset(serials, 0, (size_t)count * 4);
            g_table.slots = (VxPtr32<VxTexture>*)slots;
            g_table.serials = (u32*)serials;
            g_table.count = count;
        }
    }
    g_table.serialCounter = 0;
    ReleaseCubes();
    d3dLock();
    g_environment = LoadCube(kEnvironmentCubeFile);
    g_phong = LoadCube(kPhongCubeFile);
    d3dUnlock();
}

void VxTexShutdown() {
    ForgetBlack();
    ReleaseCubes();
    g_table = SlotTable{};
}

VxTexId VxTexCreate(VxTexture* record) {
    if (!record || g_table.count < 1) return 0;
    int i = LowestFree();
    if (i < 0) return 0;
    if (!g_table.slots[i].Set(record)) return 0;
    const u32 previousSerial = g_table.serials[i];
    g_table.serials[i] = g_table.serialCounter++;
    if (record->data && record->size && !VxTexCreateDevice(record)) {
        // The slot goes back as if the creation had never been tried.
        g_table.slots[i] = nullptr;
        g_table.serials[i] = previousSerial;
        --g_table.serialCounter;
        return 0;
    }
    return i + 1;
}

int VxTexCreateDevice(VxTexture* record) {
    if (!record || !record->data || !record->size) return 0;
    d3dLock();
    D3d9Texture* texture = nullptr;
    D3dSurfaceDesc desc{};
    D3dResult r = d3dCreateTextureFromFileInMemory(record->data, record->size, &texture);
    if (r == D3D_OK && texture && texture->GetLevelDesc(0, &desc) == D3D_OK && record->texture.Set(texture)) {
        record->width = desc.width;
        record->height = desc.height;
        record->data = nullptr;
        record->size = 0;
    } else {
        d3dRelease(&texture);
        r = r == D3D_OK ? D3DERR_INVALIDCALL : r;
    }
    d3dUnlock();
    if (r != D3D_OK) {
        VX_WARNING("VxTexCreate: the device refused a DDS image of %u bytes (0x%08x)", (u32)record->size, (u32)r);
        return 0;
    }
    return 1;
}

VxTexId VxTexLoad(const char* name, u8** cursor, const u8* limit) {
    if (!name || !cursor || !*cursor) return 0;
    if (std::strlen(name) + 16 > VX_TEX_NAME_SIZE) {
        VX_WARNING("VxTexLoad: texture name too long (%u characters)", (u32)std::strlen(name));
        return 0;
    }
    char path[VX_TEX_NAME_SIZE];
    VxFileMakePlatformName(path, name, "dds");
    VxFileHandle h = VxFileOpen(path, VX_FILE_MODE_READ);
    if (!h) return 0;
    const VxReportFileScope named(path);
    s64 size = VxFileHandleSize(h);
    if (size <= 0 || size > 0x7FFFFFFF) {
        VxFileClose(h);
        VX_WARNING("VxTexLoad: \"%s\" holds no image (%lld bytes)", path, (long long)size);
        return 0;
    }
    u8* buffer = (u8*)VxMemAlloc((u32)size, "vxtex_pc", __LINE__);
    int got = buffer ? VxFileRead(h, buffer, (int)size) : -1;
    VxFileClose(h);
    if (got != (int)size) {
        if (buffer) VxMemFree(buffer, "vxtex_pc", __LINE__);
        VX_WARNING("VxTexLoad: \"%s\" could not be read", path);
        return 0;
    }
    u8* saved = *cursor;
    u8* at = (u8*)(((uintptr_t)*cursor + 3) & ~(uintptr_t)3);
    if (limit && (at > limit || (u64)(limit - at) < VX_TEX_RECORD_SIZE)) {
        VxMemFree(buffer, "vxtex_pc", __LINE__);
        VX_WARNING("VxTexLoad: no room for the record of \"%s\"", path);
        return 0;
    }
    *cursor = at + VX_TEX_RECORD_SIZE;
    VxTexture* record = (VxTexture*)at;
    std::memset(record, 0, sizeof *record);
    record->data = buffer;
    record->size = (u32)size;
    VxTexId id = VxTexCreate(record);
    VxMemFree(buffer, "vxtex_pc", __LINE__);
    if (!id) {
        record->data = nullptr;
        *cursor = saved;  // nothing refers to the record
    }
    return id;
}

VxTexId VxTexRegister(VxTexture* record, VxTexId id) {
    if (id) {
        int i = SlotOf(id, "VxTexRegister");
        if (i < 0 || !g_table.slots[i].Set(record)) return 0;
        return id;
    }
    if (!record) return 0;
    int i = LowestFree();
    if (i < 0 || !g_table.slots[i].Set(record)) return 0;
    return i + 1;
}

void VxTexUnregister(VxTexId id) {
    if (!id) return;
    int i = SlotOf(id, "VxTexUnregister");
    if (i >= 0) g_table.slots[i] = nullptr;
}

namespace {

// The record of a filled slot, or null with a warning naming the caller.
const VxTexture* FilledSlot(VxTexId id, const char* who) {
    int i = SlotOf(id, who);
    if (i < 0) return nullptr;
    const VxTexture* r = g_table.slots[i];
    if (!r) VX_WARNING("%s: texture slot %d is empty", who, id);
    return r;
}

}  // namespace

u32 VxTexGetWidth(VxTexId id) {
    const VxTexture* r = FilledSlot(id, "VxTexGetWidth");
    return r ? r->width : 0;
}

u32 VxTexGetHeight(VxTexId id) {
    const VxTexture* r = FilledSlot(id, "VxTexGetHeight");
    return r ? r->height : 0;
}

VxTexture* VxTexGetRecord(VxTexId id) {
    if (id < 1) return nullptr;
    int i = SlotOf(id, "VxTexGetRecord");
    return i < 0 ? nullptr : g_table.slots[i].Get();
}

VxTexId VxTexResolveSceneId(VxTexSceneTextures* scene, VxTexId id) {
    if (!scene) return 0;
    if (!(id & VX_TEX_SHARED)) {
        if (id < 0 || id >= scene->count || !scene->ids) {
            VX_WARNING("VxTexResolveSceneId: texture reference %d outside the scene's %d", id, scene->count);
            return 0;
        }
        return (VxTexId)scene->ids[id];
    }
    const s32 index = id & VX_TEX_SHARED_INDEX;
    if (index >= scene->count || !scene->entries || !scene->entries[index]) {
        VX_WARNING("VxTexResolveSceneId: shared reference %d outside the scene's %d", index, scene->count);
        return 0;
    }
    if (g_table.count == 0) return 0;
    const VxTexture* wanted = scene->entries[index];
    int best = -1;
    u32 bestSerial = 0;
    for (u32 i = 0; i < g_table.count; ++i) {
        const VxTexture* r = g_table.slots[i];
        if (!r || r->refs < 0 || std::memcmp(r->key, wanted->key, VX_TEX_KEY_SIZE) != 0) continue;
        if (g_table.serials[i] > bestSerial) {
            bestSerial = g_table.serials[i];
            best = (int)i;
        }
    }
    if (best < 0) return 0;
    ++g_table.slots[best]->refs;
    if (scene->ids) scene->ids[index] = (u32)(best + 1);
    return best + 1;
}

VxTexId VxTexGetBlack() {
    if (g_black != -1) return g_black;
    VxTexture* r = (VxTexture*)VxMemAlloc(sizeof(VxTexture), "vxtex_pc", __LINE__);
    if (!r) return 0;  // tried again on the next request
    r->data = g_blackImage.bytes;
    r->size = VX_TEX_BLACK_SIZE;
    g_black = VxTexCreate(r);
    if (g_black)
        g_blackRecord = r;
    else
        VxMemFree(r, "vxtex_pc", __LINE__);
    return g_black;
}

void VxTexBind(const VxTexture* record, u32 stage) { d3dSetTexture(stage, record ? record->texture.Get() : nullptr); }

void VxTexDestroyDevice(VxTexture* record) {
    if (!record) return;
    d3dLock();
    D3d9BaseTexture* t = record->texture;
    if (t) t->Release();
    record->texture = nullptr;
    d3dUnlock();
}

void VxTexRelease(VxTexId id) {
    int i = SlotOf(id, "VxTexRelease");
    if (i < 0) return;
    VxTexture* r = g_table.slots[i];
    if (r && r->refs >= 0) VxTexDestroyDevice(r);
    g_table.slots[i] = nullptr;
}

D3d9CubeTexture* VxTexGetEnvironmentCube() { return g_environment; }
D3d9CubeTexture* VxTexGetPhongCube() { return g_phong; }
u32 VxTexSlotCount() { return g_table.count; }
u32 VxTexSlotSerial(VxTexId id) {
    return id >= 1 && (u32)id <= g_table.count ? g_table.serials[id - 1] : 0;
}
u32 VxTexSerialCounter() { return g_table.serialCounter; }
const u8* VxTexBlackImage() { return g_blackImage.bytes; }
