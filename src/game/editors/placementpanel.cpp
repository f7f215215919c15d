// The placement editors' materials and information box.
#include "game/editors/placementpanel.h"

#include <cstdarg>
#include <cstring>

#include "game/editors/editordebugdraw.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"

namespace {

// Makes the editors' two materials and fills and draws the information box. A panel is plain data:
// PlacementPanelStart must clear it before lines are added, PlacementPanelAdd formats a line and
// passes it to PlacementPanelSet, and PlacementPanelDraw only reads the result.
constexpr u32 kPanelGrey = 0x80808080u;
constexpr u32 kPanelBlack = 0x80000000u;

// Menu units to the 2D layer's sixteenths.
s32 X(s32 x) { return x * 16; }
// Half the x factor, as menu y counts 448 to the screen: 448 * 8 is 3584, or 224 lines of
// sixteenths.
s32 Y(s32 y) { return y * 8; }

}  // namespace

void PlacementMaterialsMake(PlacementMaterials* out) {
    // Made once and kept, as the debug drawing keeps its own.
    if (!out || (out->depth && out->onTop)) return;
    out->depth = EdDrawMakeMaterial(0, 0.5f);
    out->onTop = EdDrawMakeMaterial(3, 0.5f);
}

void PlacementPanelStart(PlacementPanel* panel, s32 x, s32 y, s32 width, s32 height) {
    std::memset(panel, 0, sizeof *panel);
    panel->x = x;
    panel->y = y;
    panel->width = width;
    panel->height = height;
}

void PlacementPanelSet(PlacementPanel* panel, int k, u32 colour, const char* text, const char* right) {
    if (k < 0 || k >= PLACEMENT_PANEL_LINES) return;
    while (panel->count <= k) {
        panel->lines[panel->count].text[0] = 0;
        panel->lines[panel->count].right[0] = 0;
        panel->lines[panel->count].colour = PLACEMENT_PANEL_INK;
        ++panel->count;
    }
    PlacementPanelLine& l = panel->lines[k];
    // Longer text is cut to 63 characters and the terminator.
    std::snprintf(l.text, sizeof l.text, "%s", text ? text : "");
    std::snprintf(l.right, sizeof l.right, "%s", right ? right : "");
    l.colour = colour;
}

void PlacementPanelAdd(PlacementPanel* panel, u32 colour, const char* format, ...) {
    if (panel->count >= PLACEMENT_PANEL_LINES) return;
    char text[PLACEMENT_PANEL_TEXT];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing count as k makes the loop in PlacementPanelSet add exactly one line.
    PlacementPanelSet(panel, panel->count, colour, text);
}

void PlacementPanelDraw(const PlacementPanel* p, VxMaterial* material) {
    VxRndrRect2DFixed(X(p->x), Y(p->y), X(p->width), Y(p->height), kPanelGrey, material);
    VxRndrRect2DFixed(X(p->x - 1), Y(p->y - 24), X(p->width + 2), Y(24), kPanelBlack, material);
    // The border lies just outside the grey: x 100 and width 200 put the sides at 99 and 300.
    const s32 left = p->x - 1, right = p->x + p->width, bottom = p->y + p->height + 1;
    VxRndrLine2DFixed(X(left), Y(p->y), X(left), Y(bottom), kPanelBlack, material);
    VxRndrLine2DFixed(X(right), Y(p->y), X(right), Y(bottom), kPanelBlack, material);
    VxRndrLine2DFixed(X(left), Y(bottom), X(right), Y(bottom), kPanelBlack, material);
    VxFont* font = VxFontGetCurrent();
    // Without a font the box is still drawn, only without text; the return comes before the
    // pushes, so the pops stay paired.
    if (!font) return;
    VxFontPushCoordMode(VX_TEXT_MODE_SIXTEENTHS);
    VxFontPushFlags(VX_TEXT_SCREEN);
    VxFontSelect(font);
    for (int k = 0; k < p->count; ++k) {
        const PlacementPanelLine& l = p->lines[k];
        const s32 y = k == 0 ? p->y - 5 : p->y + 20 * k;
        VxFontSetColour(font, l.colour);
        if (l.text[0]) VxFontPrintf(font, X(p->x + 10), Y(y), VX_TEXT_LEFT, "%s", l.text);
        if (l.right[0]) VxFontPrintf(font, X(p->x + 100), Y(y), VX_TEXT_LEFT, "%s", l.right);
    }
    VxFontPopFlags();
    VxFontPopCoordMode();
}
