// The HUD's GUI drawing calls (see huddraw.h).
#include "game/hud/base/huddraw.h"

#include "game/hud/base/hudwindow.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guimanager.h"

namespace {
// Draws quads, icons and texts through the GUI manager and keeps two panel styles cached here. The
// separate flag records that the look-up ran, so a style that came back null is not searched for
// again at each draw.
HudPanelStyles g_panelStyles;
bool g_panelStylesLooked;
}  // namespace

void HudDrawQuad(f32 x, f32 y, f32 width, f32 height, u32 colour) {
    if (!g_guiManager) return;
    g_guiManager->DrawIcon(x, y, width, height, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, colour,
                           g_guiManager->solidMaterial);
}

void HudDrawIcon(const GuiIcon* icon, f32 x, f32 y, f32 width, f32 height, u32 colour, f32 angle, f32 pivotX,
                 f32 pivotY) {
    if (!g_guiManager || !icon) return;
    GuiImage* image = icon->LoadedImage();
    if (!image || !image->material) return;
    // The icon holds a corner and a size, the call takes two corners: u 0.25 with width 0.5 spans
    // 0.25 to 0.75.
    g_guiManager->DrawIcon(x, y, width, height, icon->u, icon->v, icon->u + icon->width, icon->v + icon->height,
                           angle, pivotX, pivotY, colour, image->material);
}

void HudDrawText(f32 x, f32 y, const char* text, GuiStyle* style, f32 size, u32 colour) {
    if (!g_guiManager || !style || !text) return;
    // The size is the style's for this text only.
    const f32 sx = style->fontScaleX, sy = style->fontScaleY;
    // The style is shared with other texts, so both scales must be put back after the draw.
    style->fontScaleX = style->fontScaleY = size;
    g_guiManager->DrawText(x, y, 0, colour, text, style, 640.0f, 480.0f, nullptr, 1);
    style->fontScaleX = sx;
    style->fontScaleY = sy;
}

const HudPanelStyles& HudPanelStylesGet() {
    // Without a GUI manager the flag stays clear and a later call tries again.
    if (!g_panelStylesLooked && g_guiManager) {
        g_panelStyles.box = HudFindStyle("lumari_blue2");
        g_panelStyles.icon = HudFindStyle("lumari_blue");
        g_panelStylesLooked = true;
    }
    return g_panelStyles;
}

void HudPanelStylesReset() {
    g_panelStyles = HudPanelStyles{};
    g_panelStylesLooked = false;
}

u32 HudStyleColour(const GuiStyle* style) { return style ? style->backgroundColour : 0; }
