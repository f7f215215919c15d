#pragma once
// The vertex-declaration cache: one device declaration per vertex-format
// word, made on first use and kept for the run (see vertexdecl.cpp).
#include "pc/d3dcalls.h"
#include "vx2api/vxcore/vxtypes.h"

constexpr int VERTEX_DECL_CACHE_SIZE = 96;
constexpr int VERTEX_DECL_MAX_ELEMENTS = 16;  // with the end marker

// Null when the device refused the declaration (the null stays cached) or
// when the cache is full (refused with a warning, nothing cached).
D3d9VertexDeclaration* VertexDeclarationGet(u32 format);
// The element list a format word gives; returns the elements written,
// the end marker included. level is the shader level.
int VertexDeclarationBuild(u32 format, s32 level, D3dVertexElement* out);
// Entries cached, and the cache emptied (its declarations released; tests).
int VertexDeclarationCount();
void VertexDeclarationReset();
