#pragma once
// Geometry objects and their primitives as scene images hold them (see
// vxgobj.cpp).
#include <cstddef>

#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

struct VxMaterial;

// Primitive types.
constexpr u32 VX_PRIM_STRIP_A = 6;        // indexed triangle strips from device buffers
constexpr u32 VX_PRIM_STRIP_B = 11;
constexpr u32 VX_PRIM_TRIANGLES = 12;     // the rest from 24-byte vertices behind the header
constexpr u32 VX_PRIM_TRISTRIP = 13;
constexpr u32 VX_PRIM_LINES = 14;
constexpr u32 VX_PRIM_LINESTRIP = 15;
constexpr u32 VX_PRIM_RECTANGLES = 16;    // 2D only
constexpr u32 VX_PRIM_TRIFAN = 17;
constexpr u32 VX_PRIM_POINTS = 18;

constexpr u32 VX_PRIM_JOINTS = 8;         // joint indices a skinned primitive names
constexpr u8 VX_JOINT_NONE = 255;         // ends the list
constexpr u32 VX_SPRITE_STRIDE = 32;      // bytes of a sprite vertex, six a sprite

// A geometry primitive: the data of GEOMCALL, DYNAMIC GEOMETRY and skinned
// geometry items. The buffer words hold table indices in a scene file and
// device buffers once the scene is attached.
struct VxGeomPrim {
    u32 type;
    u16 primCountLow;
    u16 stride;                           // vertex stride in bytes
    u8 joints[VX_PRIM_JOINTS];            // ended by VX_JOINT_NONE
    u32 baseVertex;
    u32 vertexCount;                      // vertices drawn
    u32 startIndex;
    VxPtr32<D3d9IndexBuffer> indexBuffer;
    u16 vertexBufferCount;
    u16 primCountHigh;
    VxPtr32<D3d9VertexBuffer> vertexBuffer[1];  // one word per buffer; the first is drawn
};
static_assert(sizeof(VxGeomPrim) == 40, "geometry primitive layout");
static_assert(offsetof(VxGeomPrim, joints) == 8, "joint selection");
static_assert(offsetof(VxGeomPrim, vertexCount) == 20, "vertex count, the sixth word");

inline u32 VxGeomPrimCount(const VxGeomPrim* p) { return (u32)p->primCountHigh << 16 | p->primCountLow; }

// An immediate primitive: the header, its tail zero, then its vertices.
constexpr u32 VX_PRIM_HEADER_SIZE = 100;
struct VxImmVertex {
    f32 x, y, z;
    u32 colour;                           // byte 0 red ... byte 3 alpha
    f32 u, v;
};
static_assert(sizeof(VxImmVertex) == 24, "immediate vertex layout");
inline VxImmVertex* VxGeomPrimVertices(VxGeomPrim* p) { return (VxImmVertex*)((u8*)p + VX_PRIM_HEADER_SIZE); }
inline const VxImmVertex* VxGeomPrimVertices(const VxGeomPrim* p) {
    return (const VxImmVertex*)((const u8*)p + VX_PRIM_HEADER_SIZE);
}

// A sprite primitive: the data of FACEON items, quads of two triangles.
struct VxSpritePrim {
    u32 word;
    u32 count;
    VxPtr32<D3d9VertexBuffer> vertexBuffer;
    u32 firstVertex;
};
static_assert(sizeof(VxSpritePrim) == 16, "sprite primitive layout");

// One draw part of a level of detail: the next part, its material, its
// geometry.
struct VxGeomPart {
    VxPtr32<VxGeomPart> next;
    VxPtr32<VxMaterial> material;
    VxGeomPrim prim;
};

// A geometry object: one level of detail, the next lower level behind it.
struct VxGeomObj {
    u8 reserved0[12];
    VxPtr32<VxGeomPart> parts;            // 12
    u8 reserved16[12];
    VxVec boxMin;                         // 28
    VxVec boxMax;                         // 40
    VxVec sphereCentre;                   // 52
    f32 sphereRadius;                     // 64
    u8 reserved68[8];
    VxPtr32<VxGeomObj> nextLod;           // 76
};
static_assert(sizeof(VxGeomObj) == 80, "geometry object layout");
static_assert(offsetof(VxGeomObj, parts) == 12 && offsetof(VxGeomObj, boxMin) == 28 &&
                  offsetof(VxGeomObj, sphereCentre) == 52 && offsetof(VxGeomObj, nextLod) == 76,
              "geometry object fields the scene code reads");

// The geometry of one scene: its buffer tables and its primitives.
struct VxSceneGeometry {
    u16 vertexBufferCount;
    u16 reserved0;
    VxPtr32<VxPtr32<D3d9VertexBuffer>> vertexBuffers;
    u16 indexBufferCount;
    u16 reserved1;
    VxPtr32<VxPtr32<D3d9IndexBuffer>> indexBuffers;
    VxPtr32<VxPtr32<VxGeomPrim>> prims;
    s32 primCount;
    VxPtr32<VxPtr32<VxSpritePrim>> sprites;
    s32 spriteCount;
};
static_assert(sizeof(VxSceneGeometry) == 32, "scene geometry block layout");

// The geometry part of the scene loader's attach step (VxSceneAttachBuffers,
// which also copies the tables into the scene): every buffer index of
// every primitive and sprite becomes the device buffer of that index in
// the given tables (null for an empty entry). An index past its table is
// refused with a warning and leaves null. Returns the number of refused
// indices.
s32 VxGeomAttachBuffers(VxSceneGeometry* geometry, VxPtr32<D3d9VertexBuffer>* vertexBuffers, u32 vertexCount,
                        VxPtr32<D3d9IndexBuffer>* indexBuffers, u32 indexCount);
