#pragma once
// A HUD sprite: one textured quad whose picture is a GUI icon and whose
// colour comes from the icon or a style, both named in the program and
// bound once after the global GUI file is loaded. Draw code then reads the
// bound record without any look-up.
#include "vx2api/vxcore/vxtypes.h"

class GuiIcon;
class GuiStyle;

struct HudSprite {
    const char* iconName;
    GuiIcon* icon;
    const char* styleName;
    GuiStyle* style;
    f32 x, y;
    f32 spare[2];
    f32 width, height;
    f32 extra[2];
    f32 halfWidth, halfHeight;
    f32 rotation;  // degrees
    f32 pivotX, pivotY;
    f32 uv[4];     // left, top, right, bottom
    u32 colour;    // the low 24 bits; the alpha byte is made at draw time
    f32 alpha;
};

// The style by its name when it has one; the icon by its name (the GUI's
// default icon when it is missing) with its texture rectangle and colour,
// or, without an icon name, the style's background colour.
void HudSpriteBind(HudSprite* sprite);
