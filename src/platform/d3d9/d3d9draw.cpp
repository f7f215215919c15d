// Drawing: scenes, Clear, the draw calls and the streams and indices they
// read. A draw is checked whole before the backend sees it: a declaration
// whose every element lies inside its stream's stride, a buffer behind every
// stream holding the vertices the call reaches, every index inside the
// range the call declares, nothing locked, consistent targets, and no bound
// texture that is also drawn into.
#include <cstring>

#include "platform/d3d9/d3d9device.h"

namespace d3d9dev {

namespace {

struct IndexSpan {
    uint32_t lowest, highest;
};

// The smallest and largest of n indices (n > 0) of type T read from p, which
// need not be aligned.
template <typename T>
IndexSpan SpanOf(const uint8_t* p, uint32_t n) {
    T lowest = static_cast<T>(~T(0)), highest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, p + (size_t)i * sizeof(T), sizeof(T));
        lowest = v < lowest ? v : lowest;
        highest = v > highest ? v : highest;
    }
    return {lowest, highest};
}

}  // namespace

D3dResult DvDevice::BeginScene() {
    size_t e = Begin("BeginScene()");
    if (inScene) return End(e, D3DERR_INVALIDCALL);
    inScene = true;
    stats.scenes++;
    return End(e, D3D_OK);
}

D3dResult DvDevice::EndScene() {
    size_t e = Begin("EndScene()");
    if (!inScene) return End(e, D3DERR_INVALIDCALL);
    inScene = false;
    return End(e, D3D_OK);
}

// The targets of one draw or clear agree: the depth surface covers target 0 and
// every target has target 0's sample type and a size no smaller.
bool DvDevice::TargetsConsistent() {
    DvSurface* t0 = targets[0];
    if (!t0) return false;
    for (uint32_t i = 1; i < kMaxRenderTargets; ++i) {
        DvSurface* t = targets[i];
        if (t && (t->width != t0->width || t->height != t0->height || t->multiSample != t0->multiSample ||
                  D3dFormatBitsPerPixel(t->format) != D3dFormatBitsPerPixel(t0->format)))
            return false;
    }
    if (depth && (depth->width < t0->width || depth->height < t0->height || depth->multiSample != t0->multiSample))
        return false;
    return true;
}

D3dResult DvDevice::Clear(uint32_t rectCount, const D3dRect* rects, uint32_t flags, uint32_t colour, float z,
                          uint32_t stencil) {
    size_t e = Begin("Clear(%u, %s, 0x%x, 0x%08x, %g, %u)", rectCount, rects ? "rects" : "null", flags, colour,
                     (double)z, stencil);
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) ||
        (rectCount > 0 && !rects) || !(z >= 0.0f && z <= 1.0f) || !TargetsConsistent())
        return End(e, D3DERR_INVALIDCALL);
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) return End(e, D3DERR_INVALIDCALL);
    if ((flags & D3DCLEAR_STENCIL) && depth->format != D3DFMT_D24S8 && depth->format != D3DFMT_D24FS8 &&
        depth->format != D3DFMT_D15S1 && depth->format != D3DFMT_D24X4S4)
        return End(e, D3DERR_INVALIDCALL);
    // Cleared area: the viewport, cut to each rectangle when rectangles are given.
    int32_t vl = (int32_t)viewport.x, vt = (int32_t)viewport.y;
    int32_t vr = vl + (int32_t)viewport.width, vb = vt + (int32_t)viewport.height;
    uint32_t n = rectCount ? rectCount : 1;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t l = vl, t = vt, r = vr, b = vb;
        if (rectCount) {
            l = rects[i].left > l ? rects[i].left : l;
            t = rects[i].top > t ? rects[i].top : t;
            r = rects[i].right < r ? rects[i].right : r;
            b = rects[i].bottom < b ? rects[i].bottom : b;
        }
        // Nothing of the targets lies outside target 0, which the viewport is inside.
        r = r > (int32_t)targets[0]->width ? (int32_t)targets[0]->width : r;
        b = b > (int32_t)targets[0]->height ? (int32_t)targets[0]->height : b;
        l = l < 0 ? 0 : l;
        t = t < 0 ? 0 : t;
        if (l >= r || t >= b) continue;
        const D3dRect area{l, t, r, b};
        ops->clear(this, &area, flags, colour, z, stencil);
    }
    return End(e, D3D_OK);
}


uint32_t VertexCount(D3dPrimitiveType type, uint32_t prims) {
    switch (type) {
    case D3DPT_POINTLIST: return prims;
    case D3DPT_LINELIST: return prims * 2;
    case D3DPT_LINESTRIP: return prims + 1;
    case D3DPT_TRIANGLELIST: return prims * 3;
    case D3DPT_TRIANGLESTRIP: case D3DPT_TRIANGLEFAN: return prims + 2;
    default: return 0;
    }
}

uint32_t DeclTypeSize(uint8_t type) {
    static const uint8_t kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
    return type < sizeof kSizes ? kSizes[type] : 0;
}

// A draw needs a declaration whose every element lies inside its stream's
// stride, a buffer behind every stream it reads holding vertexEnd vertices,
// unlocked buffers, consistent targets, no texture that is also a target,
// and (on a mixed device in software mode) buffers made for software
// processing.
D3dResult DvDevice::CheckDraw(uint32_t vertexEnd, bool userPointer) {
    if (!inScene || !declaration || !TargetsConsistent()) return D3DERR_INVALIDCALL;
    bool mixedSoftware = softwareVp && (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING);
    for (const D3dVertexElement& el : declaration->elements) {
        if (el.stream == 0xFF) break;
        if (userPointer) {
            if (el.stream != 0) return D3DERR_INVALIDCALL;
            continue;
        }
        const DvStream& s = streams[el.stream];
        if (!s.buffer || s.buffer->locked) return D3DERR_INVALIDCALL;
        if (el.offset + DeclTypeSize(el.type) > s.stride) return D3DERR_INVALIDCALL;
        uint64_t need = (uint64_t)s.offset + (uint64_t)vertexEnd * s.stride;
        if (vertexEnd > 0) need = need - s.stride + el.offset + DeclTypeSize(el.type);
        if (need > s.buffer->bytes.size()) return D3DERR_INVALIDCALL;
        if (mixedSoftware && !(s.buffer->usage & D3DUSAGE_SOFTWAREPROCESSING)) return D3DERR_INVALIDCALL;
    }
    // A bound texture may be neither locked nor drawn into by this draw.
    auto usable = [this](DvSurface* l) {
        if (l->locked || l == depth) return false;
        for (DvSurface* t : targets)
            if (l == t) return false;
        return true;
    };
    for (DvObj* t : textures) {
        if (!t) continue;
        if (t->kind == DV_TEXTURE) {
            for (DvSurface* l : static_cast<DvTexture*>(t)->levels)
                if (!usable(l)) return D3DERR_INVALIDCALL;
        } else {
            for (DvSurface* l : static_cast<DvCube*>(t)->faces)
                if (!usable(l)) return D3DERR_INVALIDCALL;
        }
    }
    return D3D_OK;
}

D3dResult DvDevice::DrawPrimitive(D3dPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    size_t e = Begin("DrawPrimitive(%u, %u, %u)", type, startVertex, primitiveCount);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || primitiveCount > caps.maxPrimitiveCount) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw(startVertex + n, false);
    if (r == D3D_OK) {
        D3dDrawCall call{};
        call.type = type;
        call.primitiveCount = primitiveCount;
        call.vertexCount = n;
        call.startVertex = startVertex;
        ops->draw(this, &call);
        stats.draws++;
    }
    return End(e, r);
}

D3dResult DvDevice::DrawIndexedPrimitive(D3dPrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
    size_t e = Begin("DrawIndexedPrimitive(%u, %d, %u, %u, %u, %u)", type, baseVertex, minIndex, vertexCount,
                     startIndex, primitiveCount);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || vertexCount == 0 || primitiveCount > caps.maxPrimitiveCount || !indices || indices->locked)
        return End(e, D3DERR_INVALIDCALL);
    uint32_t isize = indices->format == D3DFMT_INDEX32 ? 4 : 2;
    if (((uint64_t)startIndex + n) * isize > indices->bytes.size()) return End(e, D3DERR_INVALIDCALL);
    // Every index must fall in the range the call declares: the smallest and
    // the largest decide it, found in one pass of the index's own width.
    const uint8_t* first = indices->bytes.data() + (size_t)startIndex * isize;
    const IndexSpan span = isize == 4 ? SpanOf<uint32_t>(first, n) : SpanOf<uint16_t>(first, n);
    if (span.lowest < minIndex || span.highest >= minIndex + vertexCount) return End(e, D3DERR_INVALIDCALL);
    int64_t end = (int64_t)baseVertex + minIndex + vertexCount;
    if ((int64_t)baseVertex + minIndex < 0 || end > 0xFFFFFFFFll) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw((uint32_t)end, false);
    if (r == D3D_OK) {
        D3dDrawCall call{};
        call.type = type;
        call.primitiveCount = primitiveCount;
        call.vertexCount = n;
        call.baseVertex = baseVertex;
        call.minIndex = minIndex;
        call.indexRange = vertexCount;
        call.startIndex = startIndex;
        call.indexed = true;
        ops->draw(this, &call);
        stats.draws++;
    }
    return End(e, r);
}

D3dResult DvDevice::DrawPrimitiveUP(D3dPrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) {
    size_t e = Begin("DrawPrimitiveUP(%u, %u, %s, %u)", type, primitiveCount, vertices ? "data" : "null", stride);
    uint32_t n = VertexCount(type, primitiveCount);
    if (n == 0 || !vertices || stride == 0 || primitiveCount > caps.maxPrimitiveCount) return End(e, D3DERR_INVALIDCALL);
    if (declaration)
        for (const D3dVertexElement& el : declaration->elements)
            if (el.stream == 0 && el.offset + DeclTypeSize(el.type) > stride) return End(e, D3DERR_INVALIDCALL);
    D3dResult r = CheckDraw(n, true);
    if (r == D3D_OK) {
        D3dDrawCall call{};
        call.type = type;
        call.primitiveCount = primitiveCount;
        call.vertexCount = n;
        call.userVertices = vertices;
        call.userStride = stride;
        ops->draw(this, &call);
        stats.draws++;
    }
    // The runtime forgets stream 0 and the indices after a user-pointer draw.
    dirty |= DV_DIRTY_INPUT | DV_DIRTY_INDICES;
    BindAs(&streams[0].buffer, (DvBuffer*)nullptr);
    streams[0].offset = streams[0].stride = 0;
    BindAs(&indices, (DvBuffer*)nullptr);
    return End(e, r);
}


D3dResult DvDevice::SetStreamSource(uint32_t stream, D3d9VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    char b1[16];
    size_t e = Begin("SetStreamSource(%u, %s, %u, %u)", stream, Arg(buffer, b1, sizeof b1), offset, stride);
    uint32_t limit = caps.maxStreams ? caps.maxStreams : 1;
    if (stream >= limit || stream >= kMaxStreams) return End(e, D3DERR_INVALIDCALL);
    DvBuffer* b = nullptr;
    if (buffer) {
        b = FindAs<DvBuffer>(buffer, DV_VERTEX_BUFFER);
        if (!b || stride == 0 || (caps.maxStreamStride && stride > caps.maxStreamStride) || (offset & 3) ||
            offset >= b->bytes.size())
            return End(e, D3DERR_INVALIDCALL);
    }
    DvStream& was = streams[stream];
    if (was.buffer != b || was.offset != (b ? offset : 0) || was.stride != (b ? stride : 0)) dirty |= DV_DIRTY_INPUT;
    BindAs(&streams[stream].buffer, b);
    streams[stream].offset = b ? offset : 0;
    streams[stream].stride = b ? stride : 0;
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetIndices(D3d9IndexBuffer* buffer) {
    char b1[16];
    size_t e = Begin("SetIndices(%s)", Arg(buffer, b1, sizeof b1));
    DvBuffer* b = nullptr;
    if (buffer && !(b = FindAs<DvBuffer>(buffer, DV_INDEX_BUFFER))) return End(e, D3DERR_INVALIDCALL);
    if (indices != b) dirty |= DV_DIRTY_INDICES;
    BindAs(&indices, b);
    return End(e, D3D_OK);
}


}  // namespace d3d9dev
