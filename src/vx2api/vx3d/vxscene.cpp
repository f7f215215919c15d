// Scene loading, copies and freeing.
//
// A scene file is its device part (textures and buffers for the device),
// then the scene image. Loading reads the device part into device objects,
// reads the image to the caller's cursor (32-aligned), relocates it with
// its fix-up table and checks every record it reaches (vxscenecheck.cpp)
// before it binds anything: the texture entries become textures in the
// slot table, material texture references become texture ids, texture
// animations get their instances and are registered, the display is
// registered for drawing and the geometry gets its device buffers. A
// refused image (relocation, check, or memory at the cursor) leaves
// nothing behind: no device object, no slot, no registration, and the
// cursor where it was.
//
// The cursor is compared with the end before every take: the image, the
// texture-animation instances, the copies' headers and displays. Scenes
// are freed on the main thread between levels; freeing puts the material
// texture references back in their file form. One scene loads at a time
// (the device part's tables are the loader's).
#include "vx2api/vx3d/vxscene.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxgscn_dlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdisplaycopy.h"
#include "vx2api/vx3d/vxscenecheck.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vx3d/vxvischeck.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxtime.h"

namespace {

constexpr u32 kTexAnimInstanceAlign = 4;    // of a running instance at the cursor
constexpr u32 kSharedFlag = (u32)VX_TEX_SHARED;

VxTexId g_black;  // the black texture, once a load fell back on it

// The cursor aligned, when bytes more fit before the end; null otherwise.
u8* Room(u8* cursor, const u8* end, u64 bytes, u32 align) {
    if (!cursor || !end) return nullptr;
    u8* at = (u8*)(((uintptr_t)cursor + align - 1) & ~(uintptr_t)(align - 1));
    if (at > end || bytes > (u64)(end - at)) return nullptr;
    return at;
}

s32 ReadWord(const VxMaterial* m, u32 offset) {
    s32 v;
    std::memcpy(&v, (const u8*)m + offset, 4);
    return v;
}

void WriteWord(VxMaterial* m, u32 offset, s32 v) { std::memcpy((u8*)m + offset, &v, 4); }

// A scene-local texture reference as a texture id.
VxTexId ResolveReference(VxScene* h, s32 v) {
    if (v == VX_SCENE_TEX_NONE || v == VX_SCENE_TEX_NONE2) return 0;
    if (v & VX_TEX_SHARED) {
        // A key reference to an entry that holds its own texture is that
        // texture: the look-up by key would write another id over the
        // entry's own, and the entry's texture would never be released.
        const s32 k = v & VX_TEX_SHARED_INDEX;
        if (h->textures.entries[k]->refs >= 0) return (VxTexId)h->textures.ids[k];
        VxTexId id = VxTexResolveSceneId(&h->textures, v);
        if (!id) {
            // Nothing by that key: the black texture stands in, counted.
            id = VxTexGetBlack();
            if (VxTexture* r = id ? VxTexGetRecord(id) : nullptr) {
                ++r->refs;
                g_black = id;
            }
        }
        return id;
    }
    return (VxTexId)h->textures.ids[v];
}

// A texture id back in its scene-local form. The scene's own textures come
// first: a key may name one of them, and their records, released next, must
// not have their count taken below zero (a negative count marks an entry
// that only names a shared texture).
s32 FileReference(VxScene* h, VxTexId id) {
    if (id == 0) return VX_SCENE_TEX_NONE;
    const s32 n = h->textures.count;
    for (s32 k = 0; k < n; ++k)
        if (h->textures.entries[k]->refs >= 0 && (VxTexId)h->textures.ids[k] == id) return k;
    for (s32 k = 0; k < n; ++k) {
        const VxTexture* e = h->textures.entries[k];
        if (e->refs >= 0 || (VxTexId)h->textures.ids[k] != id) continue;
        VxTexture* r = VxTexGetRecord(id);
        if (r && std::memcmp(r->key, e->key, VX_TEX_KEY_SIZE) == 0) {
            if (r->refs > 0) --r->refs;
            return (s32)(kSharedFlag + (u32)k);
        }
    }
    if (g_black && id == g_black) {
        if (VxTexture* r = VxTexGetRecord(id); r && r->refs > 0) --r->refs;
        return VX_SCENE_TEX_NONE;
    }
    return VX_SCENE_TEX_NONE;
}

void BindTextures(VxScene* h) {
    VxSceneAttachTextures(h);
    for (s32 i = 0; i < h->textures.count; ++i) {
        VxTexture* e = h->textures.entries[i];
        if (e->refs < 0) {
            h->textures.ids[i] = VX_SCENE_TEX_PLACEHOLDER;
            continue;
        }
        const VxTexId id = VxTexCreate(e);
        if (!id) {
            VX_WARNING("scene: texture entry %d has no slot and is not drawn", i);
            VxTexDestroyDevice(e);
        }
        h->textures.ids[i] = (u32)id;
    }
}

void BindMaterials(VxScene* h) {
    for (s32 i = 0; i < h->materialCount; ++i) {
        VxMaterial* m = h->materials[i];
        for (u32 offset : VX_MATERIAL_TEXTURE_WORDS) WriteWord(m, offset, ResolveReference(h, ReadWord(m, offset)));
        m->flags2 &= ~VX_MTL2_SCENE_LOADED;
        VxMaterialUpdate(m);
    }
}

void BindTexAnims(VxScene* h, u8** cursor) {
    const s32 n = h->texAnimCount;
    if (n <= 0) return;
    u64 length = 0;
    for (s32 i = 0; i < n; ++i) {
        const VxTexAnimEntry& a = h->texAnims[i];
        const u64 last = (u64)a.firstTexture.Word() + (u64)a.frameCount;
        if (last > length) length = last;
    }
    u16* table = h->textureIndices;
    for (u64 i = 0; i < length; ++i) table[i] = (u16)(h->textures.ids[table[i]] & 0xFFFF);
    for (s32 i = 0; i < n; ++i) {
        VxTexAnimEntry& a = h->texAnims[i];
        a.next = nullptr;
        a.previous = nullptr;
        a.cleared = 0;
        u16* first = table + a.firstTexture.Word();
        VxMaterial* m = h->materials[a.material.Word()];
        a.firstTexture = first;
        a.material = m;
        const VxTexAnimScript* script = a.scriptName ? VxTexAnimFindScript(a.scriptName) : nullptr;
        a.instance = VxTexAnimCreateInstance(cursor, m, first, (u32)a.frameCount, script);
    }
    for (s32 i = 0; i < n; ++i) {
        h->texAnims[i].next = i + 1 < n ? &h->texAnims[i + 1] : nullptr;
        h->texAnims[i].previous = i > 0 ? &h->texAnims[i - 1] : nullptr;
    }
    VxTexAnimAddScene(h->texAnims.Get(), h);
}

// Everything binding made, taken back (a scene whose display could not be
// registered, and the free).
void UnbindTextures(VxScene* h) {
    if (h->texAnimCount > 0) VxTexAnimRemoveScene(h->texAnims.Get());
    // The programs the materials were built with are given back: each load
    // takes a reference on them, and references never given back pin the
    // builder's records until no new material can get one.
    void (*releaseShaders)(VxMaterial*) = VxRndrGetHooks()->materialReleaseShaders;
    for (s32 i = 0; i < h->materialCount; ++i) {
        VxMaterial* m = h->materials[i];
        if (releaseShaders) releaseShaders(m);
        for (u32 offset : VX_MATERIAL_TEXTURE_WORDS) {
            // The id at 116 is a 16-bit field of the material in memory.
            const VxTexId id = offset == VX_MATERIAL_TEXTURE_WORDS[0] ? (VxTexId)m->texture : ReadWord(m, offset);
            WriteWord(m, offset, FileReference(h, id));
        }
    }
    for (s32 i = 0; i < h->textures.count; ++i) {
        const VxTexId id = (VxTexId)h->textures.ids[i];
        if (h->textures.entries[i]->refs >= 0 && id != 0) VxTexRelease(id);
    }
}

// Relocates, checks and binds a scene image at image (size bytes).
VxScene* Bring(u8* image, u32 size, u8** cursor, const u8* end) {
    if (!image || size < VX_SCENE_IMAGE_SKIP + 8) {
        VX_WARNING("scene: an image of %u bytes holds no scene", size);
        return nullptr;
    }
    u8* block = image + VX_SCENE_IMAGE_SKIP;
    const u32 blockSize = size - VX_SCENE_IMAGE_SKIP;
    void* slot = VxFixupPointers(block, blockSize);
    if (!slot) return nullptr;
    VxScene* h = ((VxPtr32<VxScene>*)slot)->Get();
    const VxSceneDeviceTables* t = VxSceneGetDeviceTables();
    if (!VxSceneCheckBlock(block, blockSize, h, t->vertexBufferCount, t->indexBufferCount) ||
        !VxSceneCheckVisibility(block, blockSize, h))
        return nullptr;
    if (cursor && *cursor && h->texAnimCount > 0 &&
        !Room(*cursor, end, (u64)h->texAnimCount * (sizeof(VxTexAnimInstance) + kTexAnimInstanceAlign), 1)) {
        VX_WARNING("scene: %d texture animations do not fit the memory given", h->texAnimCount);
        return nullptr;
    }
    // The program handles and the declaration a file carries mean nothing
    // here: the update must not release them.
    for (s32 i = 0; i < h->materialCount; ++i) {
        VxMaterial* m = h->materials[i];
        m->attributes.vertexProgram = 0;
        m->attributes.fragmentProgram = 0;
        m->declaration = nullptr;
    }
    BindTextures(h);
    BindMaterials(h);
    BindTexAnims(h, cursor && *cursor ? cursor : nullptr);
    h->copies = nullptr;
    h->frameWord = 0;
    h->image = image;
    h->imageSize = size;
    // Registered and given its buffers in one hold of the display-list lock:
    // a loader brings scenes in on the worker, and the frame end draws the
    // registered displays and writes their scenes' per-frame word.
    const int held = VxDListLockEnter();
    if (h->display && !VxSceneDisplayRegister(h->display)) {
        if (held) VxDListLockLeave();
        VX_WARNING("scene: its display could not be registered; the scene is refused");
        UnbindTextures(h);
        return nullptr;
    }
    VxSceneAttachBuffers(h);
    if (held) VxDListLockLeave();
    return h;
}

VxScene* LoadOpen(u8** cursor, const u8* end, VxFileHandle file) {
    if (!cursor || !*cursor || !end || *cursor > end) {
        VX_WARNING("scene: no memory given to load into");
        return nullptr;
    }
    u8* const saved = *cursor;
    const s64 start = VxFileTell(file);
    const s64 fileSize = VxFileHandleSize(file);
    if (start < 0 || fileSize <= start) {
        VX_WARNING("scene: the file holds no bytes");
        return nullptr;
    }
    const u32 part = VxSceneReadDevicePart(file);
    if (!part) return nullptr;
    const s64 imageSize = fileSize - start - (s64)part;
    u8* image = imageSize > 0 && imageSize <= 0x7FFFFFFF ? Room(*cursor, end, (u64)imageSize, VX_SCENE_ALIGN) : nullptr;
    VxScene* h = nullptr;
    if (!image) {
        VX_WARNING("scene: an image of %lld bytes does not fit the memory given", (long long)imageSize);
    } else if (VxFileRead(file, image, (int)imageSize) != (int)imageSize) {
        VX_WARNING("scene: the image could not be read");
    } else {
        *cursor = image + imageSize;
        h = Bring(image, (u32)imageSize, cursor, end);
    }
    if (!h) {
        *cursor = saved;
        VxSceneDiscardDevicePart();
    }
    return h;
}

VxScene* LoadNamed(u8** cursor, const u8* end, const char* name) {
    if (!name) return nullptr;
    if (std::strlen(name) >= VX_SCENE_NAME_SIZE) {
        VX_WARNING("scene: a name of %u characters refused", (u32)std::strlen(name));
        return nullptr;
    }
    char path[VX_SCENE_NAME_SIZE];
    VxFileRewriteSuffix(path, name);
    const VxFileHandle file = VxFileOpen(path, VX_FILE_MODE_READ);
    if (!file) return nullptr;
    const VxReportFileScope named(path);
    VxScene* h = LoadOpen(cursor, end, file);
    VxFileClose(file);
    return h;
}

}  // namespace

VxScene* VxSceneLoad(u8** cursor, u8* const* end, const char* name, void* image, u32 imageSize) {
    if (image) {
        u8** c = cursor && *cursor ? cursor : nullptr;
        u8* const saved = c ? *c : nullptr;
        VxScene* h = Bring((u8*)image, imageSize, c, end ? *end : nullptr);
        if (!h) {
            if (c) *c = saved;
            VxSceneDiscardDevicePart();
        }
        return h;
    }
    return LoadNamed(cursor, end ? *end : nullptr, name);
}

VxScene* VxSceneLoadNamed(const char* name, u8** cursor, u8* end) { return LoadNamed(cursor, end, name); }
VxScene* VxSceneLoadAt(u8** cursor, u8* end, const char* name) { return LoadNamed(cursor, end, name); }
VxScene* VxSceneLoadImage(void* image, u32 imageSize) { return VxSceneLoad(nullptr, nullptr, nullptr, image, imageSize); }
VxScene* VxSceneLoadHandle(u8** cursor, u8* end, VxFileHandle file) { return file ? LoadOpen(cursor, end, file) : nullptr; }

VxScene* VxSceneLoadMemory(const void* file, u32 size, u8** cursor, u8* end) {
    if (!file || size > 0x7FFFFFFF) return nullptr;
    const VxFileHandle h = VxMemFileOpen(const_cast<void*>(file), (int)size, VX_MEMFILE_READ);
    if (!h) return nullptr;
    VxScene* scene = LoadOpen(cursor, end, h);
    VxFileClose(h);
    return scene;
}

VxScene* VxSceneLoadCopies(u8** cursor, u8* end, const char* name, s32 copies) {
    VxScene* h = VxSceneLoadAt(cursor, end, name);
    if (!h || copies < 2) return h;
    VxPtr32<VxScene>* list = (VxPtr32<VxScene>*)Room(*cursor, end, (u64)copies * 4, 32);
    if (!list) {
        VX_WARNING("VxSceneLoadCopies: no room for the list of %d copies of \"%s\"", copies, name);
        return h;
    }
    *cursor = (u8*)(list + copies);
    s32 made = 0;
    for (s32 i = 1; i < copies; ++i) {
        u8* at = Room(*cursor, end, sizeof(VxScene), 32);
        if (!at) break;
        u8* const before = *cursor;
        *cursor = at + sizeof(VxScene);
        VxScene* c = (VxScene*)at;
        std::memcpy((void*)c, h, sizeof *c);
        c->copies = nullptr;
        if (h->display) {
            VxSceneDisplay* d = VxSceneDisplayCopy(h->display, cursor, end, c);
            if (!d) {
                *cursor = before;
                break;
            }
            c->display = d;
        }
        list[made++] = c;
    }
    if (made < copies - 1) VX_WARNING("VxSceneLoadCopies: %d of %d copies of \"%s\" fit the memory given", made, copies - 1, name);
    list[made] = nullptr;
    h->copies = list;
    return h;
}

void VxSceneFree(VxScene* h) {
    if (!h) return;
    UnbindTextures(h);
    if (h->copies)
        for (VxPtr32<VxScene>* c = h->copies; *c; ++c)
            if ((*c)->display) VxSceneDisplayUnregister((*c)->display);
    if (h->display) VxSceneDisplayUnregister(h->display);
    VxSceneReleaseBuffers(h);
}

void VxImageRelease(VxImageRecord* record) {
    if (!record || !record->material) return;
    VxMaterial* m = record->material;
    const VxTexId texture = m->texture;
    VxMaterialRelease(m);
    if (!(record->flags & VX_IMAGE_BORROWED_TEXTURE) && texture > 0) VxTexRelease(texture);
}

int VxSceneGetPhysics(const VxScene* scene, const void** terrain, const void** physics, const void** image, u32* imageSize) {
    if (!scene || (!scene->terrain && !scene->physics) || !scene->image) return 0;
    *terrain = scene->terrain.Get();
    *physics = scene->physics.Get();
    *image = scene->image.Get();
    *imageSize = scene->imageSize;
    return 1;
}
