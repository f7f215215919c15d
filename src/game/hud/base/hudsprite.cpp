// Binding one HUD sprite (see hudsprite.h).
#include "game/hud/base/hudsprite.h"

#include "game/hud/base/hudwindow.h"
#include "gameapi/gui/guielements.h"

// Resolves a sprite's names to GUI pointers and copies what drawing needs; the style goes first
// because the colour may come from it.
void HudSpriteBind(HudSprite* s) {
    if (!s) return;
    if (s->styleName) s->style = HudFindStyle(s->styleName);
    if (s->iconName) {
        s->icon = HudFindIcon(s->iconName);
        // A failed look-up leaves the old rectangle and colour.
        if (s->icon) {
            s->uv[0] = s->icon->u;
            s->uv[1] = s->icon->v;
            s->uv[2] = s->icon->u + s->icon->width;
            s->uv[3] = s->icon->v + s->icon->height;
            s->colour = s->icon->colour;
        }
    } else if (s->style) {
        s->colour = s->style->backgroundColour;
    }
}
