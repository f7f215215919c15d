#pragma once
// The fog-zone sub-editor of the realtime light editor: spherical fog zones
// added, picked, moved, resized and deleted at the cursor, and the zone the
// level's fog follows while the editors run (see edrtlfog.cpp).
#include "gameapi/rtl/rtllightset.h"
#include "pc/vxpad.h"
#include "vx2api/vxcore/vxtypes.h"

// Fog modes: the level's fog comes from the selected zone, or from the
// zone around the camera.
constexpr int EDRTL_FOG_SELECTION = 0;
constexpr int EDRTL_FOG_CAMERA = 1;

constexpr f32 EDRTL_FOG_MIN_RADIUS = 1.0f;
constexpr u32 EDRTL_FOG_HUD_BACKGROUND = 0x20000080u;
constexpr s32 EDRTL_FOG_HUD_WIDTH = 4800;
constexpr s32 EDRTL_FOG_HUD_HEIGHT = 1440;

// 0, or 1 when start was pressed (the editor is left).
int edrtl_fog_input(f32 frameTime, VxPad* pad);
// The zone in use holding the point whose centre is nearest (a later zone
// must be strictly nearer); it also becomes the fog-zone index. None when no
// zone holds the point (one on a zone's surface is not inside it).
RtlFogZone* edrtl_pick_fog_zone(const VxVec* point);
// For the level's fog update while the editors run: in the camera-position
// mode the zone around the current camera, else the selected zone; none
// leaves the level its own default fog.
const RtlFogZone* edrtl_fog_zone_for_level();
// The first zone not in use, or none.
RtlFogZone* edrtl_free_fog_zone();
// Removes a zone: the zones behind it move down.
void edrtl_delete_fog_zone(RtlFogZone* zone);
// Steps the fog-zone index to the previous or next zone in use and returns
// it; none (the index unchanged) when no zone but the starting one is.
RtlFogZone* edrtl_prev_fog_zone();
RtlFogZone* edrtl_next_fog_zone();
int edrtl_fog_index(const RtlFogZone* zone);  // -1 for none
void edrtl_fog_draw();
void edrtl_fog_hud();
