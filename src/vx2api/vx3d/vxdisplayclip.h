#pragma once
// The per-frame steps of scene displays: the clip of each display's objects
// (level of detail, distance fade, zones, the view), the shadow clip, and
// the fix-up that turns the results into item kinds, fades and batch links
// (see vxdisplayclip.cpp and vxdisplayfixup.cpp).
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

// Per-object flag bytes of a display.
constexpr u8 VX_OBJFLAG_CLIP = 1u << 0;      // clipping enabled
constexpr u8 VX_OBJFLAG_ALL_ZONES = 1u << 3; // seen from every zone
constexpr u8 VX_OBJFLAG_SHADOW = 1u << 5;    // casts shadows
constexpr u8 VX_OBJFLAG_FADE = 1u << 6;      // distance fade
constexpr u32 VX_DISPLAY_BOX_BOUNDS = 1u << 14;  // bounds are centre and half extents
constexpr u32 VX_DISPLAY_SPECIAL_FLAGS = 1u << 16;
constexpr u32 VX_DISPLAY_MASK_SHIFT = 5;     // flag bits 5 to 12 against material bits 14 to 21
constexpr u32 VX_DISPLAY_MASK = 0xFFu << VX_DISPLAY_MASK_SHIFT;
constexpr u32 VX_MATERIAL_MASK_SHIFT = 14;

// Time-bar marks of the steps (in the default bar, which has 8 marks; the
// frame draw keeps 0 and 5).
constexpr s32 VX_DISPLAY_MARK_CLIP = 1;
constexpr s32 VX_DISPLAY_MARK_CLIP_SHADOW = 2;
constexpr s32 VX_DISPLAY_MARK_FIXUP = 3;

// The fade factor at squared distance d2 of a range from a to b: fading in
// with distance when b < a, else fading out.
f32 VxDistanceFade(f32 d2, f32 a, f32 b);
// The entry of an object's run (from first, switch distances squared, far
// to near, ending with 0.0) that applies at squared distance d2; at most
// limit entries are looked at.
u32 VxSceneLodEntry(const f32* switches, u32 first, u32 limit, f32 d2);
// An object's centre and half extents from the display's bounds table.
void VxSceneDisplayObjectBox(const VxSceneDisplay* display, u32 object, VxVec* centre, VxVec* half);

void VxSceneDisplayClip(VxSceneDisplay* display, const VxSceneRenderSetup* setup);
void VxSceneDisplayClipShadow(VxSceneDisplay* display);
void VxDisplayFixup();

// The shadow volume's box test (the shadow maps register it): 0 outside,
// else the code. Without one the shadow clip marks nothing.
typedef u32 (*VxShadowBoxTest)(const VxVec* centre, const VxVec* half);
void VxDisplaySetShadowBoxTest(VxShadowBoxTest test);

// Items whose kind the last fix-up rewrote (an unchanged frame rewrites none).
u32 VxDisplayFixupItemsTouched();
