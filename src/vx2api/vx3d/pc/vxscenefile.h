#pragma once
// The scene file: its device part (textures, vertex and index buffers as the
// device takes them) and the relocatable image of the scene's records. The
// records keep their bytes: the loader works on them in place, and the
// writer (vx3d/vxscenewriter.h) lays them out the same way.
//
//   file          u32 L, L bytes of device part, then the scene image
//   scene image   24 bytes nobody reads, then the relocatable block
//   block         s32 offset of the fix-up table (from word 0), the pointer
//                 slot of the header, the records, the fix-up table
//
// Every pointer word below is a self-relative offset in the file (0 for
// null) and an address once the block is fixed up.
#include <cstddef>

#include "vx2api/vx3d/pc/vxgobj.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;
struct VxSceneDisplay;
struct VxTexAnimEntry;  // the texture-animation module's (vx3d/vxtexanm.h)

constexpr u32 VX_SCENE_IMAGE_SKIP = 24;        // bytes before the relocatable block
constexpr u32 VX_SCENE_HEADER_SIZE = 520;
constexpr u32 VX_SCENE_ALIGN = 32;             // of the device part's reading and of the image
constexpr u32 VX_SCENE_TEX_PLACEHOLDER = 0xABCDABCDu;  // the id of a reference-only texture entry
constexpr s32 VX_SCENE_TEX_NONE = -1;          // a material texture word naming nothing
constexpr s32 VX_SCENE_TEX_NONE2 = -2;
constexpr u32 VX_SCENE_CUBE_FACES = 6;         // slots a cube map occupies
constexpr u32 VX_SCENE_CLIP_SETS = 16;
constexpr u32 VX_SCENE_NAME_SIZE = 1024;       // of a file name with its suffix rewritten

// Device part: a slot header before each texture's DDS bytes. A negative
// width marks a cube map, whose five following slots have no header.
struct VxSceneTextureSlot {
    s32 width;
    s32 height;
    u8 unused[12];
    u32 size;                                  // DDS bytes that follow; 0 for an empty slot
};
static_assert(sizeof(VxSceneTextureSlot) == 24, "device-part texture slot header");

// A placed geometry object.
struct VxSceneInstance {
    VuMtx matrix;
    s16 geometry;                              // index into the header's geometry objects
    u16 reserved0;
    u32 flags;
    VxPtr32<VuMtx> animated;                   // animated matrix, or null
    u32 reserved1;
};
static_assert(sizeof(VxSceneInstance) == 80, "instance layout");
constexpr u32 VX_INSTANCE_VISIBLE = 1u << 0;
constexpr u32 VX_INSTANCE_ZONE_MARK = 1u << 2;

// A named special object.
struct VxSpecial {
    VuMtx matrix;
    VxPtr32<VxSceneInstance> instance;
    VxPtr32<const char> name;
    u32 flags;
};
static_assert(sizeof(VxSpecial) == 76, "special record layout");
constexpr u32 VX_SPECIAL_ENABLED = 0x200;

// A named spline through its points.
struct VxSpline {
    s16 pointCount;
    u16 reserved;
    VxPtr32<const char> name;
    VxPtr32<VxVec> points;
};
static_assert(sizeof(VxSpline) == 12, "spline record layout");

// Zones and the portals between them.
struct VxZone {
    VxPtr32<s16> objects;                      // object indices
    VxPtr32<VxPlane> planes;                   // a point is inside with every distance 0 or below
    VxPtr32<s16> portals;                      // portal indices
    s16 objectCount;
    u8 planeCount;
    u8 portalCount;
    u32 flags;
    u8 level;
    u8 reserved[3];
};
static_assert(sizeof(VxZone) == 24, "zone layout");

struct VxPortal {
    VxPlane plane;
    VxPtr32<VxVec> vertices;
    u32 reserved0;
    s16 vertexCount;
    u16 zoneA;                                 // on the negative side
    u16 zoneB;                                 // on the positive side
    u8 flags;                                  // bit 0 open
    u8 reserved1;
};
static_assert(sizeof(VxPortal) == 32, "portal layout");

// One level of detail of a scene object.
struct VxSceneLod {
    u32 count;
    VxPtr32<u32> materials;                    // material indices
    VxPtr32<u32> items;                        // item indices
};
static_assert(sizeof(VxSceneLod) == 12, "level-of-detail entry layout");

// A level-of-detail entry of the display: the batches that hold its items
// and the items (each a geometry item after its matrix item); the display
// keeps their item counts beside the entries.
struct VxDisplayEntry {
    u32 batchCount;
    VxPtr32<u32> batches;
    VxPtr32<u32> items;
};
static_assert(sizeof(VxDisplayEntry) == 12, "display entry layout");

// A record of the display's object table.
struct VxSceneObject {
    VuMtx base;
    VuMtx world;
    VxVec boxMin;
    u32 pad0;
    VxVec boxMax;
    u32 pad1;
    VxVec sphereCentre;
    f32 sphereRadius;
    VxPtr32<VxSceneLod> lods;
    VxPtr32<const char> name;
    u32 flags;
    VxPtr32<f32> switchDistances;              // squared, far to near, the last 0.0
    s32 index;                                 // in the display's per-object tables
    u32 animated;                              // a matrix pointer, or 0 or -1 for none
    u16 swayAmplitude;
    u16 swaySpeed;
    u32 reserved;
};
static_assert(sizeof(VxSceneObject) == 208, "scene object layout");
static_assert(offsetof(VxSceneObject, lods) == 176 && offsetof(VxSceneObject, animated) == 196,
              "scene object fields");
constexpr u32 VX_OBJECT_VISIBLE = 1u << 1;
constexpr u32 VX_OBJECT_ENABLED = 0x200;
constexpr u32 VX_OBJECT_NO_MATRIX = 0xFFFFFFFFu;

// A bounding-box tree over the scene's objects.
struct VxBoxTree {
    u32 reserved0[2];
    VxPtr32<u16> objectList;                   // object numbers
    VxPtr32<VxVec4> objectBoxes;               // 32 bytes per list position: centre, half extents
    u32 reserved4;
    VxPtr32<u16> nodes;                        // 12-byte nodes, six u16 each
    VxPtr32<VxVec4> nodeBoxes;
    u32 reserved7;
    VxPtr32<u16> roots;                        // node indices
    VxPtr32<f32> rootFar;                      // 0 for the camera's far distance
    u32 reserved10[4];
    s32 rootCount;
};
static_assert(sizeof(VxBoxTree) == 60, "box tree layout");
constexpr u32 VX_BOXTREE_NODE_SIZE = 12;
constexpr u32 VX_BOXTREE_BOX_SIZE = 32;
constexpr u32 VX_BOXTREE_STACK = 100;          // pending nodes the cull holds

// The per-scene record of the world render set-up (header words 72 to 82).
struct VxSceneRenderSetup {
    s32 instanceCount;
    u32 reserved0;
    VxPtr32<void> attached;                    // another scene, or null
    VxPtr32<void> grid;                        // visibility grid, or null
    u32 reserved1;
    VxPtr32<VxBoxTree> boxTree;
    VxPtr32<void> portalData;
    VxPtr32<u8> zoneVisible;
    VxPtr32<u8> codes;
    VxPtr32<u8> visibilitySet;
    u32 flags;
};
static_assert(sizeof(VxSceneRenderSetup) == 44, "render set-up record layout");

// The scene header.
struct VxScene {
    VxTexSceneTextures textures;               // 0-2: id table, count, entries
    VxPtr32<VxPtr32<VxMaterial>> materials;    // 3
    s32 materialCount;                         // 4
    u32 reserved5;
    VxPtr32<VxPtr32<VxGeomObj>> geometry;      // 6: no count; instances index it
    s32 instanceCount;                         // 7
    VxPtr32<VxSceneInstance> instances;        // 8
    s32 specialCount;                          // 9
    VxPtr32<VxSpecial> specials;               // 10
    u32 reserved11;
    s32 splineCount;                           // 12
    VxPtr32<VxSpline> splines;                 // 13
    u32 reserved14[2];
    VxPtr32<VxPtr32<VxScene>> copies;          // 16: the copies, ended by null
    u32 frameWord;                             // 17
    u32 reserved18[6];
    s32 texAnimCount;                          // 24
    VxPtr32<VxTexAnimEntry> texAnims;          // 25: 32 bytes each
    VxPtr32<u16> textureIndices;               // 26
    s32 portalDepth;                           // 27
    VxPtr32<VxPortal> portals;                 // 28: no count; zones index it
    s32 zoneCount;                             // 29
    VxPtr32<VxZone> zones;                     // 30
    u32 reserved31[8];
    VxPtr32<void> clipSets[VX_SCENE_CLIP_SETS];  // 39-54
    s32 clipSetCount;                          // 55
    s32 cameraZone;                            // 56
    s32 portalDepthInUse;                      // 57
    u32 reserved58[3];
    u32 zoneWalk;                              // 61
    VxPtr32<VxVec4> zoneSpheres;               // 62: centre and radius per object
    VxPtr32<VxVec4> zoneBoxes;                 // 63: two per object
    // The level's physics that a converted scene carries: its terrain
    // record and physics block (null when none; the physics kit reads and
    // checks them), and where the loaded image lies, set at load so the
    // kit can check every record against it.
    VxPtr32<const void> terrain;               // 64
    VxPtr32<const void> physics;               // 65
    VxPtr32<const u8> image;                   // 66: the image's start (copies share it)
    u32 imageSize;                             // 67
    VxPtr32<VxSceneDisplay> display;           // 68
    u32 reserved69[3];
    VxSceneRenderSetup setup;                  // 72-82
    u32 reserved83[33];
    VxPtr32<VxSceneGeometry> devicePart;       // 116
    u32 reserved117[13];
};
static_assert(sizeof(VxScene) == VX_SCENE_HEADER_SIZE, "scene header layout");
static_assert(offsetof(VxScene, copies) == 16 * 4 && offsetof(VxScene, texAnimCount) == 24 * 4 &&
                  offsetof(VxScene, clipSets) == 39 * 4 && offsetof(VxScene, zoneWalk) == 61 * 4 &&
                  offsetof(VxScene, display) == 68 * 4 && offsetof(VxScene, setup) == 72 * 4 &&
                  offsetof(VxScene, devicePart) == 116 * 4,
              "scene header words");
