#pragma once
// The named resources of a databank that windows and styles refer to:
// fonts, images, movies, icons and styles (see guielements.cpp).
#include "gameapi/gui/guielement.h"
#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;
struct VxFont;
class GuiImage;
class GuiMovie;

constexpr int kGuiFontFileMax = 36;   // 35 characters and the terminator
constexpr int kGuiFileNameMax = 128;  // image and pak-file names
// Below this many bytes left at the memory cursor an image file is not loaded.
constexpr u32 kGuiImageMemoryReserve = 262144;
constexpr int kGuiBorderIcons = 8;

class GuiFont : public GuiElement {
public:
    GuiFont() : GuiElement(GUI_KIND_FONT) {}
    ~GuiFont() override;
    // Loads the font file once, for fonts of that databank only.
    void Load(int databank, u8** cursor, u8* end) override;
    void Unload(int databank);

    char fileName[kGuiFontFileMax] = {};
    VxFont* font = nullptr;
    VxFont* clone = nullptr;
    s32 loaded = 0;
    s32 databank = 0;
    f32 scaleX = 1.0f;
    f32 scaleY = 1.0f;
};

// Image flags.
constexpr u32 kGuiImageUnfiltered = 0x1;
constexpr u32 kGuiImageClamped = 0x2;
constexpr u32 kGuiImageLoaded = 0x4;
constexpr u32 kGuiImageShared = 0x8;  // texture shared with an earlier image or taken from a pak file

// Blend modes of the Alpha keyword.
enum GuiBlend : s32 {
    GUI_BLEND_NONE = 0,
    GUI_BLEND_NORMAL = 1,
    GUI_BLEND_ADD = 2,
    GUI_BLEND_SUBTRACT = 3,
    GUI_BLEND_LIGHTEN = 4,
    GUI_BLEND_DARKEN = 5,
    GUI_BLEND_SCALE = 6,
};

class GuiImage : public GuiElement {
public:
    GuiImage() : GuiElement(GUI_KIND_IMAGE) {}
    ~GuiImage() override;
    void Load(int databank, u8** cursor, u8* end) override;
    void Unload(int databank);
    void ReleaseTexture(int databank);

    char fileName[kGuiFileNameMax] = {};
    f32 texWidth = 0.0f;
    f32 texHeight = 0.0f;
    u32 memoryUsed = 0;
    s32 texture = 0;
    s32 blend = GUI_BLEND_NORMAL;
    u32 flags = 0;
    u8 useCount = 0;
    s32 databank = 0;
    s32 pakIndex = -1;
    VxMaterial* material = nullptr;
    s32 ownsTexture = 0;  // released with the image
};

class GuiMovie : public GuiElement {
public:
    GuiMovie() : GuiElement(GUI_KIND_MOVIE) {}
    s32 databank = 0;
    s32 useCount = 0;
};

// Icon flags.
constexpr u32 kGuiIconSolid = 0x1;
constexpr u32 kGuiIconNormalised = 0x2;
// An icon colour that passes the caller's colour through unchanged.
constexpr u32 kGuiIconNeutral = 0x7F7F7F7F;

class GuiIcon : public GuiElement {
public:
    GuiIcon() : GuiElement(GUI_KIND_ICON) {}
    void Link() override;  // resolves
    int IsDrawable() const override { return 1; }
    void Resolve();
    void Scroll(f32 frameTime);
    void Draw(f32 x, f32 y, f32 width, f32 height, f32 angle, f32 pivotX, f32 pivotY, u32 colour);
    // The icon's image when that is loaded, else null.
    GuiImage* LoadedImage() const;

    s32 resolved = 0;
    GuiImage* image = nullptr;
    GuiMovie* movie = nullptr;
    f32 u = 0.0f;
    f32 v = 0.0f;
    f32 width = 0.0f;
    f32 height = 0.0f;
    f32 scrollU = 0.0f;
    f32 scrollV = 0.0f;
    u32 colour = 0;
    u32 flags = 0;
};

class GuiStyle : public GuiElement {
public:
    GuiStyle() : GuiElement(GUI_KIND_STYLE) {}
    int IsDrawable() const override { return 1; }

    GuiIcon* backgroundIcon = nullptr;
    u32 backgroundColour = 0;
    GuiIcon* borderIcons[kGuiBorderIcons] = {};
    u32 borderColour = 0;
    f32 borderThickness = 0.0f;
    GuiFont* font = nullptr;
    u32 fontColour = 0;
    f32 fontScaleX = 0.0f;
    f32 fontScaleY = 0.0f;
    f32 outlineWidth = 0.0f;
    u32 outlineColour = 0;
    f32 dropShadow = 0.0f;
    u32 dropShadowColour = 0;
};

// Use counts of the images behind an icon and behind a style's background
// icon (the windows that show them); a count reaching 255 goes back to 128
// before it rises.
void GuiIconUseRaise(GuiIcon* icon);
void GuiIconUseLower(GuiIcon* icon);
// Sets the style's font scale to x / 16 and y / 16.
void GuiFontSetStyleScale(GuiStyle* style, f32 x, f32 y);
