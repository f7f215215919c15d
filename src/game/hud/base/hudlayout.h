#pragma once
// The HUD's layout values for the 4:3 and the widescreen screen: the game
// camera's scales, the placement of the energy and ally panels, the HUD
// scale with its three further floats, and the depth factor of the HUD's 3D
// pieces. HUD::SetAspectLayout fills g_hudLayout every frame; the windows
// and the game camera read it.
//
// Widescreen moves the panels inwards: every table value v becomes the mean
// of v and v x 0.75 / aspect (0.875 v at 16:9), and the HUD scale becomes
// 0.75 / r with r = 1 / aspect.
#include "vx2api/vxcore/vxtypes.h"

constexpr int kHudPanelPlacement = 5;
constexpr f32 kHudPieceDepthFactor = 0.65f;

struct HudLayout {
    f32 cameraScale[2];   // the pair of equal values
    f32 cameraScales[3];  // camera scales 2 to 4
    // Panel placements: origin x and y from the target hint, text x, box
    // width, box height (also the icon's size).
    f32 energyPanel[kHudPanelPlacement];
    f32 allyPanel[kHudPanelPlacement];
    f32 hudScale;
    f32 further[3];
    f32 pieceDepth;
    u8 wide;
};

extern HudLayout g_hudLayout;

// The layout of a wide (true) or 4:3 screen; r = 1 / the display aspect.
void HudLayoutCompute(HudLayout* out, bool wide, f32 r);
