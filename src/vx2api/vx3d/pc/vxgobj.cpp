// Geometry objects and geometry primitives.
//
// A scene's static geometry is a set of geometry objects. Each object is
// one level of detail (the next lower level hangs off it) made of draw
// parts, one per material; a part's geometry is a geometry primitive, a
// header naming a vertex buffer, an index buffer and the ranges of one
// indexed triangle-strip draw. Camera-facing sprites are sprite primitives.
// Display-list items point at these records directly and the draw handlers
// draw them.
//
// In a scene file the primitives name their buffers by index into the
// scene's buffer tables; the attach step turns the indices into the device
// buffers the scene's device part created. An index outside its table
// (which a well-formed file never holds) is refused here with a warning,
// so no device call ever sees a stray word.
#include "vx2api/vx3d/pc/vxgobj.h"

#include "vx2api/vxcore/vxerror.h"

namespace {

// An index word becomes the table's buffer; 1 when it was refused.
template <class T>
int Resolve(VxPtr32<T>* word, VxPtr32<T>* table, u32 count) {
    const u32 index = word->Word();
    if (index >= count || !table) {
        *word = nullptr;
        return 1;
    }
    *word = table[index].Get();
    return 0;
}

}  // namespace

s32 VxGeomAttachBuffers(VxSceneGeometry* geometry, VxPtr32<D3d9VertexBuffer>* vertexBuffers, u32 vertexCount,
                        VxPtr32<D3d9IndexBuffer>* indexBuffers, u32 indexCount) {
    if (!geometry) return 0;
    s32 refused = 0;
    VxPtr32<VxGeomPrim>* prims = geometry->prims;
    for (s32 i = 0; prims && i < geometry->primCount; ++i) {
        VxGeomPrim* p = prims[i];
        if (!p) continue;
        refused += Resolve(&p->indexBuffer, indexBuffers, indexCount);
        // A primitive names at least the buffer it draws from.
        const u32 buffers = p->vertexBufferCount ? p->vertexBufferCount : 1;
        for (u32 b = 0; b < buffers; ++b) refused += Resolve(&p->vertexBuffer[b], vertexBuffers, vertexCount);
    }
    VxPtr32<VxSpritePrim>* sprites = geometry->sprites;
    for (s32 i = 0; sprites && i < geometry->spriteCount; ++i)
        if (VxSpritePrim* s = sprites[i]) refused += Resolve(&s->vertexBuffer, vertexBuffers, vertexCount);
    if (refused) VX_WARNING("VxGeomAttachBuffers: %d buffer indices lie outside the scene's tables", refused);
    return refused;
}
