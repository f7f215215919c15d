// Fixed vertex declarations: a table of 27 slots, created once after the
// device, that the renderer selects by number. Only the numbers something
// selects are filled (19 for the full-screen darkening quad of the shadow
// passes, 21 for the shadow volumes); slot 0 and every other slot stay
// empty, and selecting an empty slot changes nothing on the device. A
// declaration whose creation fails leaves its slot empty.
#include "pc/vxpcvdecl.h"

#include "pc/d3dcalls.h"

D3d9VertexDeclaration* VxPcVertexDeclTable[VX_PC_VERTEX_DECL_SLOTS];

namespace {

const D3dVertexElement kScreenColourUv[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3D_DECL_END,
};

const D3dVertexElement kPositionColour[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3D_DECL_END,
};

void Create(int number, const D3dVertexElement* elements) {
    d3dRelease(&VxPcVertexDeclTable[number]);
    if (d3dCreateVertexDeclaration(elements, &VxPcVertexDeclTable[number]) != D3D_OK)
        VxPcVertexDeclTable[number] = nullptr;
}

}  // namespace

void VxPcCreateVertexDecls() {
    Create(VX_PC_DECL_SCREEN_COLOUR_UV, kScreenColourUv);
    Create(VX_PC_DECL_POSITION_COLOUR, kPositionColour);
}

void VxPcReleaseVertexDecls() {
    for (D3d9VertexDeclaration*& d : VxPcVertexDeclTable) d3dRelease(&d);
}

void VxPcSetVertexDecl(int number) {
    if (number <= 0 || number >= VX_PC_VERTEX_DECL_SLOTS || !VxPcVertexDeclTable[number]) return;
    d3dSetVertexDeclaration(VxPcVertexDeclTable[number]);
}
