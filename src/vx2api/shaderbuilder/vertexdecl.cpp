// The vertex-declaration cache.
//
// Geometry names its vertex layout with one 32-bit format word. The cache
// is a sorted array of up to 96 {word, declaration} pairs, searched by
// halves; a miss builds the element list from the word (elements in a fixed
// order, each at the running offset), creates the device declaration and
// inserts the pair. Entries are never removed. A 97th distinct word is
// refused with a warning rather than written past the array. The loader
// asks for declarations on the worker while the main thread asks for its
// own: the cache is kept under the device lock, as its creations are.
#include "vx2api/shaderbuilder/vertexdecl.h"

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/shaderbuilder/shadermaterial.h"
#include "vx2api/vxcore/vxerror.h"

namespace {

struct Entry {
    u32 format;
    D3d9VertexDeclaration* declaration;
};
Entry g_entries[VERTEX_DECL_CACHE_SIZE];
int g_count;

struct Builder {
    D3dVertexElement* out;
    int n;
    u16 offset;
    void Add(u8 type, u8 usage, u8 index, u16 size) {
        out[n++] = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
        offset = (u16)(offset + size);
    }
};

}  // namespace

int VertexDeclarationBuild(u32 f, s32 level, D3dVertexElement* out) {
    Builder b{out, 0, 0};
    const u8 packed = level == 1 ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4N;
    b.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    if (f & (SHADER_VF_PACKED_NORMAL | SHADER_VF_VERTEX_GROUPS | SHADER_VF_PACKED_NORMAL2))
        b.Add(packed, D3DDECLUSAGE_NORMAL, 0, 4);
    else if (f & SHADER_VF_NORMAL)
        b.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (f & (SHADER_VF_PACKED_TANGENT | SHADER_VF_WATER_COEF))
        b.Add(packed, D3DDECLUSAGE_TANGENT, 0, 4);
    else if (f & SHADER_VF_TANGENT)
        b.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0, 12);
    if (f & (SHADER_VF_PACKED_TANGENT2 | SHADER_VF_PLANT))
        b.Add(packed, D3DDECLUSAGE_TANGENT, 1, 4);
    else if (f & SHADER_VF_TANGENT2)
        b.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 1, 12);
    if (f & SHADER_VF_COLOUR0) b.Add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (f & SHADER_VF_COLOUR_SETS) b.Add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    u32 uvs = (f & SHADER_VF_UV_COUNT) >> SHADER_VF_UV_SHIFT;
    if (uvs >= 1 && uvs <= 4) {
        bool half = (f & SHADER_VF_HALF_UVS) != 0;
        u8 two = half ? D3DDECLTYPE_FLOAT16_2 : D3DDECLTYPE_FLOAT2;
        u8 four = half ? D3DDECLTYPE_FLOAT16_4 : D3DDECLTYPE_FLOAT4;
        u16 twoSize = half ? 4 : 8, fourSize = half ? 8 : 16;
        // Two UV sets share one four-component coordinate.
        if (uvs == 1) b.Add(two, D3DDECLUSAGE_TEXCOORD, 0, twoSize);
        if (uvs >= 2) b.Add(four, D3DDECLUSAGE_TEXCOORD, 0, fourSize);
        if (uvs == 3) b.Add(two, D3DDECLUSAGE_TEXCOORD, 1, twoSize);
        if (uvs == 4) b.Add(four, D3DDECLUSAGE_TEXCOORD, 1, fourSize);
    }
    if (f & SHADER_VF_PACKED_WEIGHTS)
        b.Add(packed, D3DDECLUSAGE_BLENDWEIGHT, 0, 4);
    else if (f & SHADER_VF_WEIGHTS)
        b.Add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_BLENDWEIGHT, 0, 8);
    if (f & SHADER_VF_PACKED_INDICES)
        b.Add(level == 1 ? D3DDECLTYPE_D3DCOLOR : D3DDECLTYPE_UBYTE4, D3DDECLUSAGE_BLENDINDICES, 0, 4);
    else if (f & SHADER_VF_INDICES)
        b.Add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BLENDINDICES, 0, 12);
    if (f & SHADER_VF_EXTRA_COORDS) {
        b.Add(packed, D3DDECLUSAGE_TEXCOORD, 6, 4);
        b.Add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_TEXCOORD, 7, 4);
    }
    if (f & SHADER_VF_BLEND_SHAPES) out[b.n++] = {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1};
    out[b.n++] = D3D_DECL_END;
    return b.n;
}

D3d9VertexDeclaration* VertexDeclarationGet(u32 format) {
    d3dDeviceHold hold;
    int lo = 0, hi = g_count;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (g_entries[mid].format < format)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < g_count && g_entries[lo].format == format) return g_entries[lo].declaration;
    if (g_count >= VERTEX_DECL_CACHE_SIZE) {
        VX_WARNING("Vertex declarations: more than %d formats, %08X refused", VERTEX_DECL_CACHE_SIZE, format);
        return nullptr;
    }
    for (int i = g_count; i > lo; --i) g_entries[i] = g_entries[i - 1];
    ++g_count;
    D3dVertexElement elements[VERTEX_DECL_MAX_ELEMENTS];
    VertexDeclarationBuild(format, VxPcShaderLevel, elements);
    D3d9VertexDeclaration* d = nullptr;
    if (d3dCreateVertexDeclaration(elements, &d) != D3D_OK) d = nullptr;
    g_entries[lo] = {format, d};
    return d;
}

int VertexDeclarationCount() {
    d3dDeviceHold hold;
    return g_count;
}

void VertexDeclarationReset() {
    d3dDeviceHold hold;
    for (int i = 0; i < g_count; ++i) d3dRelease(&g_entries[i].declaration);
    g_count = 0;
}
