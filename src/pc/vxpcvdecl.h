#pragma once
// The fixed vertex declarations, selected by number.
#include "platform/d3d9/d3d9.h"

constexpr int VX_PC_VERTEX_DECL_SLOTS = 27;
constexpr int VX_PC_DECL_SCREEN_COLOUR_UV = 19;  // transformed position, colour, uv: 28 bytes
constexpr int VX_PC_DECL_POSITION_COLOUR = 21;   // position, colour: 16 bytes

extern D3d9VertexDeclaration* VxPcVertexDeclTable[VX_PC_VERTEX_DECL_SLOTS];

void VxPcCreateVertexDecls();
void VxPcReleaseVertexDecls();
void VxPcSetVertexDecl(int number);  // an empty slot or a number outside the table does nothing
