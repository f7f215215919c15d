#pragma once
// What the placement editors (bridges, grass, particle placements) share on
// screen: their two translucent materials (alpha 0.5, one depth-tested, one
// always on top) and the information box, a grey panel with a black title
// bar and border holding a title and up to six lines of text in the 640 x
// 448 menu coordinates.
#include <cstdio>

#include "vx2api/vxcore/vxtypes.h"

struct VxMaterial;

struct PlacementMaterials {
    VxMaterial* depth;  // depth-tested
    VxMaterial* onTop;  // drawn over the scene
};
// Both materials (once: a second call keeps them), or null ones without a
// renderer (the lines then take the renderer's default world material).
void PlacementMaterialsMake(PlacementMaterials* out);

constexpr int PLACEMENT_PANEL_LINES = 7;  // the title and six lines
constexpr int PLACEMENT_PANEL_TEXT = 64;
constexpr u32 PLACEMENT_PANEL_INK = 0x80000000u;

struct PlacementPanelLine {
    char text[PLACEMENT_PANEL_TEXT];
    u32 colour;
    // A second column (x 90 beyond the text's), empty for none.
    char right[PLACEMENT_PANEL_TEXT];
};

struct PlacementPanel {
    s32 x, y, width, height;
    PlacementPanelLine lines[PLACEMENT_PANEL_LINES];  // 0 is the title
    int count;
};

void PlacementPanelStart(PlacementPanel* panel, s32 x, s32 y, s32 width, s32 height);
// The next line (the first is the title); ignored when the panel is full.
void PlacementPanelAdd(PlacementPanel* panel, u32 colour, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Line k of the panel set (blank lines up to it are added), with an
// optional second column.
void PlacementPanelSet(PlacementPanel* panel, int k, u32 colour, const char* text, const char* right = nullptr);
// The panel at (x, y), its title bar 24 above, the border lines, and the
// text in the current font: x + 10, the title at y - 5, the lines every 20
// from y + 20.
void PlacementPanelDraw(const PlacementPanel* panel, VxMaterial* material);
