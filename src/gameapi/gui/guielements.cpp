// Databank elements: fonts, images, movies, icons and styles.
//
// The script reader makes them and names them; the manager's load then
// loads the fonts of the databank, opens its pak files, loads its images
// (an earlier image of the same file in the databank shares its texture; in
// script mode 0 a pak file's ".pnt" item is preferred to the file) and
// resolves the icons, whose texel rectangles become 0..1 coordinates once
// their image's size is known. Styles only point at fonts and icons.
//
// What fails is reported on the console and leaves the element unloaded:
// icons on an unloaded image draw nothing, windows using them only their
// background colour. Below 256 KB left at the memory cursor an image file is
// not loaded at all.
//
// The elements stand below the manager: an image's load walks the
// databank's images and pak files, so it lives with the manager's load
// (guimanager.cpp), and an icon draws through the manager's quads
// (guidraw.cpp).
#include "gameapi/gui/guielements.h"

#include "gameapi/gui/guiparts.h"
#include "gameapi/gui/guirender.h"
#include "vx2api/vxcore/vxerror.h"
#include "vx2api/vxcore/vxfile.h"
#include "vx2api/vxcore/vxstr.h"

namespace {

f32 Wrap02(f32 value) {
    while (value > 2.0f) value -= 2.0f;
    while (value < 0.0f) value += 2.0f;
    return value;
}

}  // namespace

// ---------------------------------------------------------------- fonts

GuiFont::~GuiFont() {
    if (GuiParts().fontDestroyed) GuiParts().fontDestroyed(this);
    const GuiRenderOps* r = GuiRender();
    if (r->fontRelease) {
        if (clone) r->fontRelease(clone);
        if (font) r->fontRelease(font);
    }
    font = clone = nullptr;
}

void GuiFont::Load(int bank, u8** cursor, u8* end) {
    if (bank != databank || loaded) return;
    const GuiRenderOps* r = GuiRender();
    if (!r->fontLoad || !fileName[0]) return;
    font = r->fontLoad(fileName, cursor, end);
    if (!font) {
        // A file that is there and refused has said why; either way the
        // page's texts in this font are not drawn, which is said once here.
        char packed[VX_FILE_NAME_MAX];
        VxFileMakePlatformNameEx(packed, fileName, "fnt", "pc");
        VX_WARNING("GUI font %s: %s %s; texts in it are not drawn", GetName(),
                   VxFileExists(packed) ? "refused" : "no such file", packed);
        return;
    }
    clone = r->fontClone ? r->fontClone(font, cursor, end) : nullptr;
    if (r->fontSetSpacing) r->fontSetSpacing(clone ? clone : font, 2.0f, 10.0f);
    loaded = 1;
}

void GuiFont::Unload(int bank) {
    if (bank != databank) return;
    font = clone = nullptr;
    loaded = 0;
}

// ---------------------------------------------------------------- images

GuiImage::~GuiImage() { ReleaseTexture(databank); }

void GuiImage::ReleaseTexture(int bank) {
    if (bank != databank) return;
    const GuiRenderOps* r = GuiRender();
    if (ownsTexture && texture && r->texRelease) r->texRelease(texture);
    ownsTexture = 0;
    texture = 0;
    flags &= ~(kGuiImageLoaded | kGuiImageShared);
}

void GuiImage::Unload(int bank) { ReleaseTexture(bank); }

// ---------------------------------------------------------------- icons

GuiImage* GuiIcon::LoadedImage() const {
    return (image && (image->flags & kGuiImageLoaded)) ? image : nullptr;
}

void GuiIcon::Link() {
    linked = 1;
    Resolve();
}

void GuiIcon::Resolve() {
    if (resolved) return;
    GuiImage* img = LoadedImage();
    if (img && img->material) {
        const GuiRenderOps* r = GuiRender();
        if ((scrollU != 0.0f || scrollV != 0.0f) && r->materialSetClamp) {
            int clamped = (img->flags & kGuiImageClamped) ? 1 : 0;
            r->materialSetClamp(img->material, scrollU != 0.0f ? 0 : clamped, scrollV != 0.0f ? 0 : clamped);
        }
    }
    if (!(flags & kGuiIconNormalised)) {
        if (!img || img->texWidth <= 0.0f || img->texHeight <= 0.0f) return;
        u /= img->texWidth;
        width /= img->texWidth;
        scrollU /= img->texWidth;
        v /= img->texHeight;
        height /= img->texHeight;
        scrollV /= img->texHeight;
    }
    resolved = 1;
}

void GuiIcon::Scroll(f32 frameTime) {
    if (scrollU == 0.0f && scrollV == 0.0f) return;
    u = Wrap02(u + frameTime * scrollU);
    v = Wrap02(v + frameTime * scrollV);
}


void GuiIconUseRaise(GuiIcon* icon) {
    if (!icon || !icon->image) return;
    GuiImage* img = icon->image;
    if (img->useCount == 255) img->useCount = 128;
    ++img->useCount;
}

void GuiIconUseLower(GuiIcon* icon) {
    if (!icon || !icon->image) return;
    if (icon->image->useCount > 0) --icon->image->useCount;
}

void GuiFontSetStyleScale(GuiStyle* style, f32 x, f32 y) {
    if (!style) return;
    style->fontScaleX = x / 16.0f;
    style->fontScaleY = y / 16.0f;
}
