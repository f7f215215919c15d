#pragma once
// The HUD's drawing through the GUI: quads, icons and texts in the GUI's
// 640 by 480 units, relative to the element being drawn (the GUI's display
// stack), colours with red in the lowest byte and GUI alpha 0 to 128. Each
// call does nothing without a GUI manager.
#include "vx2api/vxcore/vxtypes.h"

class GuiIcon;
class GuiStyle;

// A solid quad.
void HudDrawQuad(f32 x, f32 y, f32 width, f32 height, u32 colour);
// An icon's picture over the rectangle, turned by angle (angle units) about
// the pivot (relative to x, y); nothing when the icon has no loaded image.
void HudDrawIcon(const GuiIcon* icon, f32 x, f32 y, f32 width, f32 height, u32 colour, f32 angle = 0.0f,
                 f32 pivotX = 0.0f, f32 pivotY = 0.0f);
// A text in the style's font at the given size (16 is the font's own size).
void HudDrawText(f32 x, f32 y, const char* text, GuiStyle* style, f32 size, u32 colour);

// The two styles the HUD's panels share: their boxes take the background
// colour of "lumari_blue2", their icons that of "lumari_blue". Looked up at
// the first draw after a reset (HUD::Init resets them).
struct HudPanelStyles {
    GuiStyle* box;
    GuiStyle* icon;
};
const HudPanelStyles& HudPanelStylesGet();
void HudPanelStylesReset();

// A style's background colour (0 when the style is null).
u32 HudStyleColour(const GuiStyle* style);
