// materialpool: the frontend's 25 picture materials.
//
// The pool is made once a program run, from the renderer's dynamic
// materials (the material system must be up: the run loop asks for it after
// the PC start-up, the frontend again when it is first made). A material is
// lent with a texture set up as a textured, alpha-blended picture; it stays
// in the renderer and is only marked free again when given back, so a
// frontend that goes never leaves a material half-released. A full pool
// lends nothing: the picture is then not shown.
//
// Threads: the main thread (the frontend and the run loop).
#include "game/frontend/cube/materialpool.h"

#include "vx2api/vx3d/pc/vxmaterial.h"

namespace {

// The render-flag bits a picture sets and clears: blended, no culling or
// depth writes, nothing of the scene material's own modes.
constexpr u32 kPictureSet = 0x2E000;
constexpr u32 kPictureClear = 0x9103F;
constexpr s32 kPictureClass = 0;

struct PoolEntry {
    VxMaterial* material;
    u8 inUse;
};

PoolEntry g_pool[kPictureMaterials];
bool g_made = false;

}  // namespace

void PictureMaterialsCreate() {
    if (g_made || !VxMaterialPoolBase()) return;
    g_made = true;
    for (PoolEntry& e : g_pool) {
        e.material = VxMaterialCreate(kPictureClass, 1, 1);
        e.inUse = 0;
    }
}

VxMaterial* PictureMaterialTake(s32 texture) {
    for (PoolEntry& e : g_pool) {
        if (!e.material || e.inUse) continue;
        e.inUse = 1;
        VxMaterial* m = e.material;
        m->renderFlags = (m->renderFlags & ~kPictureClear) | kPictureSet;
        m->alpha = 1.0f;
        m->texture = (s16)texture;
        VxMaterialUpdate(m);
        return m;
    }
    return nullptr;
}

void PictureMaterialGive(VxMaterial* material) {
    if (!material) return;
    for (PoolEntry& e : g_pool)
        if (e.material == material) e.inUse = 0;
}

int PictureMaterialsLent() {
    int n = 0;
    for (const PoolEntry& e : g_pool) n += e.inUse;
    return n;
}

void PictureMaterialsForget() {
    for (PoolEntry& e : g_pool) e = PoolEntry{};
    g_made = false;
}
