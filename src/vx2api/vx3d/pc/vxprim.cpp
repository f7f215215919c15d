// Immediate-mode primitives.
//
// A primitive is opened with a material, given its vertices one by one and
// closed. Nothing is drawn at once: the primitive (a 100-byte header and
// its 24-byte vertices right behind it) goes into the command stream, and a
// draw item for it is linked into the display list of its material, so it
// is drawn when that list runs. A dynamic material has a list of its own;
// any other material is made current in the default list first. Opening a
// primitive also hands the list the render-state changes it has not seen.
//
// 2D primitives take positions in one of three coordinate modes (the
// 640 x 224 virtual screen, -1..1, the unit square; y down in each) mapped
// to the screen's -1..1 with y up; rectangles are given by two opposite
// corners and stored as two triangles. 3D primitives carry a world matrix;
// a material that draws raw vertices (neither dynamic nor batched: fonts
// and 2D) has programs that take positions as they stand, so the matrix is
// applied to each of its vertices here instead.
// Colours are handed over as 0xAARRGGBB and stored red first; a material
// without a texture draws them at half intensity.
//
// Every vertex is taken from the stream through its checked take, so a
// full stream drops vertices instead of writing past its end. Main thread
// only.
#include "vx2api/vx3d/pc/vxprim.h"

#include <cstring>

#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vxcore/vxerror.h"

VuMtx VxRndr2DMatrix = VxMtxIdentity;

namespace {

constexpr u32 kVertex = sizeof(VxImmVertex);
constexpr u32 kVertexAlign = 4;

struct Mapping {
    f32 scaleX, scaleY, offsetX, offsetY;
};
constexpr Mapping kModes[VX_COORD_MODES] = {
    {2.0f / 640.0f, -2.0f / 224.0f, -1.0f, 1.0f},
    {1.0f, -1.0f, 0.0f, 0.0f},
    {2.0f, -2.0f, -1.0f, 1.0f},
};

struct Immediate {
    VxGeomPrim* header;       // the open primitive, null when none
    u32 count;
    u32 lastType2D;
    int fullIntensity;
    Mapping map = kModes[0];
    s32 stack[VX_COORD_STACK];
    int depth;
    VxMaterial* material2D;
    VxMaterial* material3D;
    VxDisplayBatch* list;
    int warnedNoList;
    int placeOnRecord;  // a 3D primitive of a raw-vertex material
    VuMtx world;
};
Immediate g_imm;

// The vertex about to be written, or null when none can be.
VxImmVertex* NextSlot() {
    if (!g_imm.header) return nullptr;
    u8* at = *VxStreamCursorPtr();
    u8* end = VxStreamEnd();
    if (!at || !end || at > end || (u32)(end - at) < kVertex) return nullptr;
    return (VxImmVertex*)at;
}

// The batch a material's primitives go to: its own dynamic list, or the
// default list with the material made current.
VxDisplayBatch* ListFor(VxMaterial* m) {
    VxDisplayBatch* b = VxMaterialIsDynamic(m) && m->batch ? m->batch.Get() : nullptr;
    if (!b) {
        b = g_imm.list ? g_imm.list : g_imm.material3D ? g_imm.material3D->batch.Get() : nullptr;
        if (b) VxDisplayBegin2D(b, m);
    }
    if (!b) {
        if (!g_imm.warnedNoList) VX_WARNING("immediate primitives: no display list to record into");
        g_imm.warnedNoList = 1;
        return nullptr;
    }
    VxSceneDisplayMarkDrawn(b);
    return b;
}

// The header behind the reserved items.
VxGeomPrim* TakeHeader(u32 type) {
    VxGeomPrim* h = (VxGeomPrim*)VxStreamTake(VX_PRIM_HEADER_SIZE);
    if (!h) return nullptr;
    std::memset(h, 0, VX_PRIM_HEADER_SIZE);
    h->type = type;
    return h;
}

}  // namespace

void VxRndrSetImmediateDefaults(VxMaterial* material2D, VxMaterial* material3D, VxDisplayBatch* list) {
    g_imm.material2D = material2D;
    g_imm.material3D = material3D;
    g_imm.list = list;
    g_imm.warnedNoList = 0;
}

namespace {

// What both opens do first: no primitive open and no vertices (a primitive
// left open does not lend the next its vertices), the material's list.
VxDisplayBatch* Open(VxMaterial* m) {
    g_imm.header = nullptr;
    g_imm.count = 0;
    g_imm.placeOnRecord = 0;
    if (!m) return nullptr;
    g_imm.fullIntensity = m->texture != 0;
    return ListFor(m);
}

}  // namespace

void VxRndrBeginPrim2D(u32 type, u32, VxMaterial* material) {
    VxDisplayBatch* list = Open(material ? material : g_imm.material2D);
    if (!list) return;
    // 2D primitives are drawn untinted; a tint already clear is not
    // cleared again, so primitives in a row send no state.
    const VxRenderState& rs = VxRndrState;
    if (rs.tintEnable || rs.tintValue != 0.0f || rs.tintThird) VxRndrSetTint(0, 0, 0.0f, 0, 0);
    VxRndrEmitStateChanges(list, &VxRndrState);
    VxDListItem* items = VxDListReserve(list, 1);
    VxGeomPrim* h = items ? TakeHeader(type) : nullptr;
    if (!h) return;
    VxDListItemSet(&items[0], VX_OP_GEOMCALL2D, VX_DLIST_CALL, h);
    g_imm.header = h;
    g_imm.lastType2D = type;
}

void VxRndrBeginPrim3D(u32 type, u32, VxMaterial* material, const VuMtx* matrix) {
    // In the default list the material is made current as for 2D: else the
    // primitive would draw with whatever material the list drew last.
    VxMaterial* m = material ? material : g_imm.material3D;
    VxDisplayBatch* list = Open(m);
    if (!list) return;
    if (m && !VxMaterialIsDynamic(m) && !m->batch) {
        g_imm.placeOnRecord = 1;
        g_imm.world = matrix ? *matrix : VxMtxIdentity;
    }
    VxRndrEmitStateChanges(list, &VxRndrState);
    VxDListItem* items = VxDListReserve(list, 2);
    VuMtx* world = items ? VxRndrCopyMatrixTransposed(matrix) : nullptr;
    VxGeomPrim* h = world ? TakeHeader(type) : nullptr;
    if (!h) return;
    VxDListItemSet(&items[0], VX_OP_TRANSFORM_REF, VX_DLIST_CALL, world);
    VxDListItemSet(&items[1], VX_OP_GEOMCALL, VX_DLIST_CALL, h);
    g_imm.header = h;
}

void VxRndrSetVertexColour(u32 c) {
    VxImmVertex* v = NextSlot();
    if (!v) return;
    u32 r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    if (!g_imm.fullIntensity) {
        r >>= 1;
        g >>= 1;
        b >>= 1;
    }
    v->colour = (c & 0xFF000000u) | b << 16 | g << 8 | r;
}

void VxRndrSetVertexUV(f32 u, f32 v) {
    if (VxImmVertex* s = NextSlot()) {
        s->u = u;
        s->v = v;
    }
}

void VxRndrAddVertex2D(f32 x, f32 y, u32 z) {
    VxImmVertex* v = NextSlot();
    if (!v || !VxStreamTake(kVertex, kVertexAlign)) return;
    const Mapping& map = g_imm.map;
    v->x = map.scaleX * x + map.offsetX;
    v->y = map.scaleY * y + map.offsetY;
    std::memcpy(&v->z, &z, 4);
    ++g_imm.count;
    if (g_imm.lastType2D != VX_PRIM_RECTANGLES || (g_imm.count & 1)) return;
    // Corners A and B become two triangles: the top edge takes A's colour
    // and v, the bottom edge B's, the left edge A's u, the right edge B's.
    VxImmVertex* a = v - 1;
    if (!VxStreamTake(4 * kVertex, kVertexAlign)) {
        g_imm.count -= 2;  // the rectangle is dropped whole
        *VxStreamCursorPtr() = (u8*)a;
        return;
    }
    const VxImmVertex A = *a, B = *v;
    VxImmVertex c1 = B, c2 = A;
    c1.y = A.y;
    c1.z = A.z;
    c1.colour = A.colour;
    c1.v = A.v;
    c2.y = B.y;
    c2.z = B.z;
    c2.colour = B.colour;
    c2.v = B.v;
    a[0] = A;
    a[1] = c1;
    a[2] = B;
    a[3] = B;
    a[4] = c2;
    a[5] = A;
    g_imm.count += 4;
}

void VxRndrAddVertex3D(f32 x, f32 y, f32 z) {
    VxImmVertex* v = NextSlot();
    if (!v || !VxStreamTake(kVertex, kVertexAlign)) return;
    if (g_imm.placeOnRecord) {
        // Row vectors: the point times the matrix.
        const f32* w = g_imm.world.m;
        v->x = x * w[0] + y * w[4] + z * w[8] + w[12];
        v->y = x * w[1] + y * w[5] + z * w[9] + w[13];
        v->z = x * w[2] + y * w[6] + z * w[10] + w[14];
        ++g_imm.count;
        return;
    }
    v->x = x;
    v->y = y;
    v->z = z;
    ++g_imm.count;
}

u32 VxRndrEndPrim() {
    const u32 n = g_imm.count;
    if (g_imm.header) g_imm.header->vertexCount = n;
    // Closed once: a second end finds nothing open.
    g_imm.header = nullptr;
    g_imm.count = 0;
    return n;
}

void VxRndrSet2DCoordMode(s32 mode) {
    g_imm.stack[g_imm.depth] = mode;
    if (mode >= 0 && mode < VX_COORD_MODES) g_imm.map = kModes[mode];
}

void VxRndrPush2DCoordMode(s32 mode) {
    if (g_imm.depth + 1 < VX_COORD_STACK) ++g_imm.depth;
    VxRndrSet2DCoordMode(mode);
}

void VxRndrPop2DCoordMode() {
    if (g_imm.depth == 0) return;
    --g_imm.depth;
    VxRndrSet2DCoordMode(g_imm.stack[g_imm.depth]);
}

s32 VxRndrGet2DCoordMode() { return g_imm.stack[g_imm.depth]; }

void VxRndrGet2DMapping(f32* scaleX, f32* scaleY, f32* offsetX, f32* offsetY) {
    if (scaleX) *scaleX = g_imm.map.scaleX;
    if (scaleY) *scaleY = g_imm.map.scaleY;
    if (offsetX) *offsetX = g_imm.map.offsetX;
    if (offsetY) *offsetY = g_imm.map.offsetY;
}
