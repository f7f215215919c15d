#pragma once
// The draw handlers by display-list opcode and their two tables (see
// vxdraw.cpp).
#include "vx2api/vx3d/pc/vxdlist.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmtx.h"

struct VxMaterial;

// Table selection: 0 the normal table, 1 the depth-only one; other values
// change nothing.
constexpr s32 VX_DLIST_MODE_NORMAL = 0;
constexpr s32 VX_DLIST_MODE_DEPTH = 1;
void VxRndrSetDListMode(s32 mode);
const VxDListHandler* VxRndrGetDListTable();
const VxDListHandler* VxRndrDListTable(s32 mode);  // a table by mode, null for others

// Loads a camera into the device state and the shader constants, with the
// sub-window's scale and offset applied to the projection.
void VxRndrLoadCamera(const VuMtx* view, const VuMtx* projection);

// The handlers; each takes the data word of its item.
void VxDrawMaterial(void* data);
void VxDrawMaterialDepth(void* data);
void VxDrawPrim(void* data);
void VxDrawPrim2D(void* data);
void VxDrawMatrix(void* data);
void VxDrawMatrixRef(void* data);
void VxDrawFaceOn(void* data);
void VxDrawFaceOnTransform(void* data);
void VxDrawLights(void* data);
void VxDrawSkinMatrices(void* data);
void VxDrawCamera(void* data);
void VxDrawTint(void* data);
void VxDrawFog(void* data);
void VxDrawVertexRun(void* data);
void VxDrawVertexGroups(void* data);
void VxDrawOffsetTable(void* data);
void VxDrawCullFlip(void* data);

// The data of a particle vertex run (opcode 167).
struct VxVertexRun {
    u32 ring;              // buffer of the vertex ring
    u32 systemMemory;      // 1: one of the system buffers
    u32 firstVertex;
    u32 vertexCount;
    VxPtr32<VxMaterial> material;
};
static_assert(sizeof(VxVertexRun) == 20, "vertex run layout");

// The data of an offset-table item (opcode 170): a count, then entries of
// four floats.
struct VxOffsetTableData {
    u32 count;
    f32 entries[8][4];
};

// What the handlers keep between items besides the render-state module's
// draw state: the material made current and whether a program is bound.
// The frame draw starts each frame from the reset.
VxMaterial* VxRndrCurrentMaterial();
int VxRndrShaderBound();
void VxRndrDrawHandlersReset();
// The geometry handlers bind stream 0 and the indices only when they
// change within a walk; every walk starts by forgetting what they bound.
void VxRndrDrawForgetStreams();
