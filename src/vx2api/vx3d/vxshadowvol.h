#pragma once
// Stencil shadow volumes: the frame's caster queue, the volumes built from
// it and the stencil passes that darken what they cover (see
// vxshadowvol.cpp).
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

constexpr int VX_SHADOW_CASTERS_MAX = 280;     // caster records a frame
constexpr int VX_SHADOW_VOLUMES_MAX = 250;     // draw-list entries a frame
constexpr int VX_SHADOW_VERTICES_MAX = 16384;  // volume vertices a frame
constexpr u32 VX_SHADOW_STENCIL_CLEAR = 0x60;  // the stencil value every stage clears to
constexpr u8 VX_SHADOW_JOINT_END = 255;
constexpr u32 VX_SHADOW_BOX_ROUNDED = 1;       // bit 0 of a box's first word

// An ellipsoid: centre and three semi-axes in the caster's space.
struct VxShadowEllipsoid {
    VxVec centre;
    VxVec axis[3];
};
static_assert(sizeof(VxShadowEllipsoid) == 48, "ellipsoid item layout");

// A box: centre (bit 0 of its first word selects the rounded outline) and
// three half-axes; the unused words keep the layout objects store.
struct VxShadowBox {
    f32 centre[3];
    f32 axisA[3];
    f32 axisB[3];
    u32 unused9;
    f32 axisC[3];
    u32 unused13[3];
};
static_assert(sizeof(VxShadowBox) == 64, "box item layout");

struct VxShadowMeshVertex {
    f32 x, y, z;
    u32 unused;
};
struct VxShadowMeshPolygon {
    f32 normal[3];
    s32 edges;
};
// A mesh: its vertices, and its polygons up to one with no edges. A
// polygon's vertices follow one another, in the polygons' order.
struct VxShadowMesh {
    VxPtr32<const VxShadowMeshVertex> vertices;
    VxPtr32<const VxShadowMeshPolygon> polygons;
};
static_assert(sizeof(VxShadowMesh) == 8, "mesh item layout");
constexpr int VX_SHADOW_MESH_POLYGONS_MAX = 256;  // polygons read of one mesh
constexpr int VX_SHADOW_MESH_EDGES_MAX = 64;      // edges of one polygon

struct VxShadowCaster {
    VuMtx matrix;                      // its translation row is the reference position
    VxPtr32<const VxShadowEllipsoid> ellipsoids;
    u8 ellipsoidCount;
    VxPtr32<const VxShadowBox> boxes;
    u8 boxCount;
    VxPtr32<const VxShadowMesh> meshes;
    u8 meshCount;
    VxVec lightDirection;
    u32 colour;
    u8 alpha;
    f32 length1;
    f32 length2;                       // the drawing distance
    u8 lightIndex;
};

// One entry of a jointed object's caster list: three item lists, their
// counts and the joint they hang on (255 ends the list).
struct VxShadowJointCaster {
    VxPtr32<const VxShadowEllipsoid> ellipsoids;
    VxPtr32<const VxShadowBox> boxes;
    VxPtr32<const VxShadowMesh> meshes;
    u8 ellipsoidCount;
    u8 boxCount;
    u8 meshCount;
    u8 joint;
};
static_assert(sizeof(VxShadowJointCaster) == 16, "joint caster entry layout");

// What a jointed object carries for the volumes: its caster list and its
// cast-no-shadow mark.
struct VxShadowJointCasters {
    const VxShadowJointCaster* list;
    u8 noShadow;
};

struct VxShadowVertex {
    f32 x, y, z;
    u32 colour;
};
static_assert(sizeof(VxShadowVertex) == 16, "volume vertex layout");

// A volume: its side quads from the first vertex (four vertices a side),
// then its near cap (one vertex a side).
struct VxShadowVolume {
    u32 firstVertex;
    u32 sides;
};

// The build's output.
struct VxShadowVolumeSet {
    VxShadowVertex* vertices;
    u32 vertexCount;
    VxShadowVolume volumes[VX_SHADOW_VOLUMES_MAX];
    u32 volumeCount;
};

// Start-up defaults of the current shadow parameters.
void VxShadowVolumeDefaults();
// Colour 0xAARRGGBB: stored with red, green and blue halved and alpha doubled.
void VxShadowSetParams(const VxVec* direction, u32 colour, f32 length1, f32 length2);
void VxShadowAddCaster(const VuMtx* matrix, const VxShadowEllipsoid* items1, u8 count1, const VxShadowBox* items2,
                       u8 count2, const VxShadowMesh* items3, u8 count3);
void VxShadowAddJointedCasters(const VxShadowJointCasters* object, const VuMtx* world, const VuMtx* joints);
// The stage step of the frame draw.
void VxShadowVolumesDraw();
// Registers the draw and the start-up defaults with the frame draw.
void VxShadowVolumeRegisterHooks();

void VxShadowVolumesBuild();
void VxShadowVolumeBox(const VxShadowBox* item, const VxShadowCaster* record, const VxVec* light);
void VxShadowVolumeEllipsoid(const VxShadowEllipsoid* item, const VxShadowCaster* record, const VxVec* light);
void VxShadowVolumeMesh(const VxShadowCaster* record, const VxShadowMeshVertex* vertices,
                        const VxShadowMeshPolygon* polygons, const VxVec* light);

// Read back by tests and the debug display.
const VxShadowCaster* VxShadowCasters(s32* count);
const VxShadowVolumeSet* VxShadowVolumes();
void VxShadowVolumesReset();  // queue and volumes emptied (tests, start-up)
