#pragma once
// Zones, portals, clip sets and the visibility grid (see vxzone.cpp).
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr u32 VX_ZONE_MARK_OBJECTS = 5000;        // objects the global marks hold
constexpr u32 VX_ZONE_MARK_BYTES = VX_ZONE_MARK_OBJECTS / 8;
constexpr u32 VX_ZONE_PATH = 16;                  // zones one walk goes deep
constexpr u32 VX_CLIP_AREA_BYTES = 12288;         // the frame's clip sets
constexpr u32 VX_GRID_CELL_MAX = 8192;            // decoded bytes of one grid cell
constexpr u32 VX_ZONE_REACHED = 1u << 2;          // zone flag: reached by this frame's walk
constexpr u32 VX_ZONE_KEEP_LOOKING = 1u << 0;     // zone flag: another zone may hold the point better
constexpr u8 VX_PORTAL_OPEN = 1;
constexpr s16 VX_CLIP_ZONE_SCREEN = -2;           // the zone word of the first clip set

// The planes of a view volume, facing inward: by component in two groups of
// four (x of four planes, then y, z, d; free places hold the camera plane),
// and as a list behind the record.
struct alignas(16) VxClipSet {
    f32 group[2][16];
    VxPtr32<VxPlane> planes;
    f32 rect[6];                 // minimum x, y, z and maximum x, y, z, screen units -1 to 1
    s16 planeCount;
    s16 zone;
};
static_assert(sizeof(VxClipSet) == 160, "clip set layout");

// A visibility grid: one cell a ground square, each a bit array over the
// scene objects (1: may be visible), run-length coded in mode 1; a null
// cell sees everything.
struct VxVisGrid {
    f32 xMin, xMax, zMin, zMax;
    f32 xScale, zScale;          // cells a unit
    s32 columns;
    s32 mode;                    // 1: cells are run-length coded
    s32 cellBytes;               // decoded length of a cell
    s32 cellCount;
    VxPtr32<VxPtr32<u8>> cells;
    u32 reserved;
};
static_assert(sizeof(VxVisGrid) == 48, "visibility grid layout");
constexpr s32 VX_GRID_RLE = 1;

// The frame's walk: 1 when it ran. The marks it leaves are read through the
// set-up record's zone-visible bits.
int VxVisibilityUpdate(VxScene* scene);
s32 VxZoneOfPoint(const VxScene* scene, const VxVec* point);
int VxZoneSphereVisible(const VxScene* scene, const VxVec* centre, f32 radius, s32 zone);
void VxGridLookup(VxSceneRenderSetup* setup);
void VxSceneSetPortalDepth(VxScene* scene, s32 depth);
int VxSetPortalVisibility(int on);
int VxGetPortalVisibility();
void VxClipSetsReset();
// A fixed eye point for the zone lookup (null: the camera's position).
void VxZoneSetEyePoint(const VxVec* point);

// Whether the walk marked object i (objects past the marks always pass).
int VxZoneObjectMarked(u32 i);
// The run-length decode of one cell: control bytes c, count c / 4 and kind
// c % 4 (0 zeros, 1 bytes of 0xFF, 2 and 3 count bytes copied). Writes at
// most outBytes and reads at most inBytes; returns the bytes written.
u32 VxGridDecode(u8* out, u32 outBytes, const u8* in, u32 inBytes);
// The bytes one coded cell takes to reach its decoded length (0 when its
// input ends first or a run passes the length).
u32 VxGridCodedLength(const u8* in, u32 inBytes, u32 outBytes);
// Whether the camera's cell had a set this frame; cells decoded so far.
int VxGridHasSet();
u32 VxGridDecodeCount();
// Clip sets made this frame (for the tests).
u32 VxClipSetsUsed();
