// gallerytextures: the bonus gallery's textures.
//
// Thumbnails: 158 image and 7 movie thumbnails, one texture slot each (none
// is -1), loaded when the frontend is made. A thumbnail is taken from the
// GUI's pak images first, else loaded as a texture file; when both fail the
// slot holds the locked-image texture, which belongs to the GUI and is
// never released here. The large picture of the full-screen view is loaded
// into the frontend's texture load area and put on the "UnlockedIcon"
// icon's material in place of the GUI's own texture, which stays with its
// GUI image (the GUI releases it when it unloads the image).
//
// Release: every texture the gallery loaded goes once, however many slots
// hold it; the GUI's textures (the locked image, the icon's own) are left
// to the GUI.
//
// Threads: the main thread (the frontend's construction and shutdown, and
// the gallery page's queries).
#include "game/frontend/cube/gallerytextures.h"

#include <cstdio>

#include "game/frontend/cube/frontend.h"
#include "game/shell/bonuscontent.h"
#include "game/shell/levelheap.h"
#include "game/shell/levelstate.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"
#include "gameapi/gui/guirender.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

constexpr int kNameSize = 256;
constexpr int kFileNameMax = 100;  // of an item's name, so the rewritten name fits

// The large picture loaded on the icon's material, and the texture that
// material held before (the GUI image's own).
struct LargePicture {
    s32 texture;
    s32 guiTexture;
    VxMaterial* material;
};
LargePicture g_large = {};

BonusItem* Item(u32 kind, int k) {
    BonusContent* bc = BonusContentGet();
    return bc ? bc->GetItem(kind == kThumbnailImage ? BONUS_LIST_IMAGE : BONUS_LIST_MOVIE, k) : nullptr;
}

s32* Slot(FrontEnd* fe, u32 kind, int k) {
    if (kind == kThumbnailImage && k >= 0 && k < kImageThumbnails) return &fe->imageThumbnails[k];
    if (kind == kThumbnailMovie && k >= 0 && k < kMovieThumbnails) return &fe->movieThumbnails[k];
    return nullptr;
}

s32 TextureFromGui(const char* name) {
    GuiManager* m = g_guiManager;
    if (!m) return 0;
    for (int bank = 0; bank < m->databankCount; ++bank) {
        s32 pak = -1;
        if (s32 id = m->FindPakImage(bank, name, &pak)) return id;
    }
    return 0;
}

void Release(s32 texture) {
    const GuiRenderOps* r = GuiRender();
    if (texture > 0 && r && r->texRelease) r->texRelease(texture);
}

bool Ours(const FrontEnd* fe, s32 texture) {
    return texture > 0 && texture != fe->lockedTexture && texture != g_large.guiTexture;
}

}  // namespace

bool GalleryThumbnailName(char* out, int size, u32 kind, const char* fileName) {
    if (!out || size <= 0) return false;
    out[0] = 0;
    if (!fileName || VxStrLen(fileName) > kFileNameMax) return false;
    const bool hires = (g_levelState.gameFlags & GAME_FLAG_NEXTGEN) != 0;
    const char* format = kind == kThumbnailImage ? (hires ? "gui\\gfx\\unlocks\\%s_thumb_hr" : "gui\\gfx\\unlocks\\%s_thumb")
                                                 : (hires ? "gui\\gfx\\unlocks\\%s_hr" : "gui\\gfx\\unlocks\\%s");
    char raw[kNameSize];
    std::snprintf(raw, sizeof raw, format, fileName);
    char rewritten[kNameSize * 2];
    VxStrIReplace(rewritten, raw, "$lang", LevelStateLanguageFolder(0));
    if (char* dot = VxStrRChr(rewritten, '.')) *dot = 0;
    if (VxStrLen(rewritten) >= size) return false;
    VxStrCpy(out, rewritten);
    return true;
}

s32 GalleryThumbnailLoad(FrontEnd* fe, u32 kind, int k) {
    s32* slot = fe ? Slot(fe, kind, k) : nullptr;
    if (!slot) return kThumbnailNone;
    if (*slot != kThumbnailNone) return *slot;
    const BonusItem* item = Item(kind, k);
    const char* file = item ? item->displayName : nullptr;
    if (!item) {
        GuiImage* locked = g_guiManager ? g_guiManager->FindImage("LockedImage") : nullptr;
        file = locked ? locked->fileName : nullptr;
    }
    char name[kNameSize];
    s32 id = 0;
    if (file) {
        // An item without its own thumbnail shows the locked picture's file.
        const bool ok = item ? GalleryThumbnailName(name, sizeof name, kind, file)
                             : (VxStrLen(file) < kNameSize && VxStrCpy(name, file) >= 0);
        if (ok) {
            if (!item)
                if (char* dot = VxStrRChr(name, '.')) *dot = 0;
            id = TextureFromGui(name);
            const GuiRenderOps* r = GuiRender();
            if (!id && r && r->texLoad) id = r->texLoad(name, LevelHeapCursorAddress(), g_mainHeapEnd);
        }
    }
    *slot = id > 0 ? id : fe->lockedTexture;
    return *slot;
}

void GalleryThumbnailsLoad(FrontEnd* fe) {
    if (!fe) return;
    for (int k = 0; k <= (kImageThumbnails - 1) / 2; ++k) {
        if (fe->Test(FE_SHUT_DOWN)) return;
        GalleryThumbnailLoad(fe, kThumbnailImage, k);
        GalleryThumbnailLoad(fe, kThumbnailImage, kImageThumbnails - 1 - k);
        fe->attractTimer = fe->attractReload;
    }
    for (int k = 0; k < kMovieThumbnails; ++k) GalleryThumbnailLoad(fe, kThumbnailMovie, k);
}

void GalleryLargePictureShow(FrontEnd* fe, GuiIcon* icon, int index) {
    if (!fe || !icon || !icon->image || !icon->image->material) return;
    if (fe->largeImage == (s8)index) return;
    VxMaterial* material = icon->image->material;
    if (g_large.material != material) {
        g_large.material = material;
        g_large.guiTexture = icon->image->texture;
        g_large.texture = 0;
    }
    Release(g_large.texture);
    g_large.texture = 0;
    material->texture = (s16)g_large.guiTexture;
    fe->largeImage = (s8)index;
    const BonusItem* item = Item(kThumbnailImage, index);
    if (!item || !item->displayName || VxStrLen(item->displayName) > kFileNameMax) return;
    char raw[kNameSize], name[kNameSize * 2];
    std::snprintf(raw, sizeof raw, "gui\\gfx\\unlocks\\%s", item->displayName);
    VxStrIReplace(name, raw, "$lang", LevelStateLanguageFolder(0));
    u8* cursor = fe->textureArea;
    const GuiRenderOps* r = GuiRender();
    const s32 id = r && r->texLoad ? r->texLoad(name, &cursor, fe->textureArea + sizeof fe->textureArea) : 0;
    if (id <= 0) return;
    g_large.texture = id;
    material->texture = (s16)id;
    VxMaterialUpdate(material);
}

void GalleryTexturesRelease(FrontEnd* fe) {
    if (!fe) return;
    s32* slots[kImageThumbnails + kMovieThumbnails];
    int n = 0;
    for (s32& t : fe->imageThumbnails) slots[n++] = &t;
    for (s32& t : fe->movieThumbnails) slots[n++] = &t;
    for (int i = 0; i < n; ++i) {
        const s32 t = *slots[i];
        if (!Ours(fe, t)) {
            *slots[i] = kThumbnailNone;
            continue;
        }
        Release(t);
        for (int j = i; j < n; ++j)
            if (*slots[j] == t) *slots[j] = kThumbnailNone;
    }
    if (fe->pictureMaterial) fe->pictureMaterial->texture = 0;
    if (g_large.material) {
        Release(g_large.texture);
        g_large.material->texture = (s16)g_large.guiTexture;
        VxMaterialUpdate(g_large.material);
    }
    g_large = LargePicture{};
    fe->largeImage = -128;
}
