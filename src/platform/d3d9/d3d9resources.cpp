// The device's resources: textures, cube textures, vertex and index
// buffers, render targets, depth-stencil and plain surfaces, the copies
// between surfaces (StretchRect, GetRenderTargetData), target bindings,
// vertex declarations and shaders. Every creation checks its size, format,
// usage and pool against the capabilities and the rules of the runtime
// before the backend gives the object its storage.
#include <cstring>

#include "platform/d3d9/d3d9device.h"
#include "platform/d3d9/d3d9shaderblob.h"

namespace d3d9dev {

// All rules are checked before anything is allocated, so a refused call leaves nothing to undo and
// does not write to texture. The texture is registered first, then its levels are made with it as
// their owner, and only then does the backend see the whole chain.
D3dResult DvDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  D3dFormat format, D3dPool pool, D3d9Texture** texture, void* shared) {
    size_t e = Begin("CreateTexture(%u, %u, %u, 0x%x, %u, %u)", width, height, levels, usage, format, pool);
    // A bit size of zero marks a format the tables do not know. Index formats do have a size, so
    // they are refused by name.
    if (!texture || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || pool > D3DPOOL_SCRATCH || D3dFormatBitsPerPixel(format) == 0 ||
        format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return End(e, D3DERR_INVALIDCALL);
    if ((caps.textureCaps & D3DPTEXTURECAPS_POW2) && (!IsPow2(width) || !IsPow2(height)))
        return End(e, D3DERR_INVALIDCALL);
    uint32_t full = D3dFullMipCount(width, height);
    // Zero levels asks for the full chain, and the texture then stores a surface for each of its
    // levels.
    if (levels == 0) levels = full;
    if (levels > full) return End(e, D3DERR_INVALIDCALL);
    // Any usage bit outside this list is refused, so a buffer-only flag such as write-only fails
    // here.
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP))
        return End(e, D3DERR_INVALIDCALL);
    bool isTarget = (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0;
    // Targets exist only in the default pool. Code that binds a depth surface later relies on this
    // and tests the usage alone.
    if (isTarget && pool != D3DPOOL_DEFAULT) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (usage & D3DUSAGE_DEPTHSTENCIL)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (D3dFormatIsCompressed(format) || D3dFormatIsDepth(format)))
        return End(e, D3DERR_INVALIDCALL);
    // Depth format and depth usage must come together: either one without the other is refused.
    if (D3dFormatIsDepth(format) != ((usage & D3DUSAGE_DEPTHSTENCIL) != 0)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return End(e, D3DERR_INVALIDCALL);
    DvTexture* t = new DvTexture;
    t->usage = usage;
    Register(t, DV_TEXTURE, pool);
    uint32_t w = width, h = height;
    for (uint32_t i = 0; i < levels; ++i) {
        // Only the target bits are handed down to the levels. Dynamic stays on the texture, where
        // the lock rules look it up through the owner.
        DvSurface* s = MakeSurface(w, h, format, usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL), pool, t);
        s->containerType = D3DRTYPE_TEXTURE;
        t->levels.push_back(s);
        // Each side halves on its own and stops at 1, so 16x4 goes 8x2, 4x1, 2x1, 1x1 and makes
        // five levels.
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    // Adopt has already destroyed the texture when it fails, so nothing may be done with t but
    // return.
    if (!Adopt(t)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *texture = t;
    LogMade(e, t);
    return End(e, D3D_OK);
}

// Follows the steps of CreateTexture for six square faces. Depth formats are refused outright,
// which is why depth usage is missing from the allowed bits as well.
D3dResult DvDevice::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, D3dFormat format,
                                      D3dPool pool, D3d9CubeTexture** texture, void* shared) {
    size_t e = Begin("CreateCubeTexture(%u, %u, 0x%x, %u, %u)", edge, levels, usage, format, pool);
    if (!texture || shared || edge == 0 || edge > caps.maxTextureWidth || pool > D3DPOOL_SCRATCH ||
        D3dFormatBitsPerPixel(format) == 0 || D3dFormatIsDepth(format) || format == D3DFMT_INDEX16 ||
        format == D3DFMT_INDEX32 || !(caps.textureCaps & D3DPTEXTURECAPS_CUBEMAP))
        return End(e, D3DERR_INVALIDCALL);
    if ((caps.textureCaps & D3DPTEXTURECAPS_POW2) && !IsPow2(edge)) return End(e, D3DERR_INVALIDCALL);
    uint32_t full = D3dFullMipCount(edge, edge);
    if (levels == 0) levels = full;
    if (levels > full) return End(e, D3DERR_INVALIDCALL);
    if (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP)) return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || D3dFormatIsCompressed(format)))
        return End(e, D3DERR_INVALIDCALL);
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return End(e, D3DERR_INVALIDCALL);
    DvCube* c = new DvCube;
    c->usage = usage;
    // The faces share one flat list, so the number of levels per face has to be kept to find a
    // surface in it.
    c->levelCount = levels;
    Register(c, DV_CUBE, pool);
    // The order is fixed: all levels of one face, then the next face. With 3 levels, face 2 level
    // 1 is entry 2 * 3 + 1 = 7.
    for (uint32_t f = 0; f < D3D_CUBE_FACES; ++f) {
        uint32_t w = edge;
        for (uint32_t i = 0; i < levels; ++i) {
            DvSurface* s = MakeSurface(w, w, format, usage & D3DUSAGE_RENDERTARGET, pool, c);
            s->containerType = D3DRTYPE_CUBETEXTURE;
            c->faces.push_back(s);
            w = w > 1 ? w / 2 : 1;
        }
    }
    if (!Adopt(c)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *texture = c;
    LogMade(e, c);
    return End(e, D3D_OK);
}

// The common part of vertex and index buffer creation. It takes over the log entry its caller
// began and ends it on every path, so the caller must return the result as it is and not end the
// entry again.
D3dResult NewBuffer(DvDevice* d, size_t e, DvKind kind, uint32_t length, uint32_t usage, D3dFormat format,
                    D3dPool pool, D3d9Buffer** out) {
    // The pools are numbered in order, so this lets default, managed and system memory through and
    // stops scratch, which textures accept.
    if (!out || length == 0 || pool > D3DPOOL_SYSTEMMEM) return d->End(e, D3DERR_INVALIDCALL);
    if (usage & ~(D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP | D3DUSAGE_POINTS |
                  D3DUSAGE_DYNAMIC))
        return d->End(e, D3DERR_INVALIDCALL);
    // The runtime keeps its own copy of managed resources, and dynamic ones are rewritten by the
    // caller; the two are not allowed together, as for textures.
    if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return d->End(e, D3DERR_INVALIDCALL);
    DvBuffer* b = new DvBuffer;
    b->format = format;
    b->usage = usage;
    b->bytes.resize(length);  // undefined until written, as on the real device
    d->Register(b, kind, pool);
    if (!d->Adopt(b)) return d->End(e, D3DERR_OUTOFVIDEOMEMORY);
    *out = b;
    d->LogMade(e, b);
    return d->End(e, D3D_OK);
}

D3dResult DvDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3dPool pool,
                                       D3d9VertexBuffer** buffer, void* shared) {
    size_t e = Begin("CreateVertexBuffer(%u, 0x%x, 0x%x, %u)", length, usage, fvf, pool);
    if (shared) return End(e, D3DERR_INVALIDCALL);
    // Vertex buffers have no element format, so a fixed marker is stored for GetDesc to report.
    // The fvf value is only logged and puts no limit on the buffer.
    return NewBuffer(this, e, DV_VERTEX_BUFFER, length, usage, D3DFMT_VERTEXDATA, pool, buffer);
}

D3dResult DvDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3dFormat format, D3dPool pool,
                                      D3d9IndexBuffer** buffer, void* shared) {
    size_t e = Begin("CreateIndexBuffer(%u, 0x%x, %u, %u)", length, usage, format, pool);
    // The index width is settled at creation, and only the 16-bit and 32-bit formats count. The
    // pool, usage and length are left to NewBuffer.
    if (shared || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) return End(e, D3DERR_INVALIDCALL);
    return NewBuffer(this, e, DV_INDEX_BUFFER, length, usage, format, pool, buffer);
}

// Makes a target that stands alone: it has no owner, so it carries its own reference count, unlike
// a level of a target texture.
D3dResult DvDevice::CreateRenderTarget(uint32_t width, uint32_t height, D3dFormat format,
                                       D3dMultisampleType ms, uint32_t quality, int32_t lockable,
                                       D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateRenderTarget(%u, %u, %u, %u, %u, %d)", width, height, format, ms, quality, lockable);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || !D3dFormatConvertible(format) || D3dFormatIsDepth(format))
        return End(e, D3DERR_INVALIDCALL);
    if (ms != D3DMULTISAMPLE_NONE) {
        uint32_t q = 0;
        // The check returns the number of quality levels, so valid values run from 0 to q - 1:
        // with q at 1 only quality 0 passes. A multisampled target cannot be lockable.
        if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, present.windowed, ms, &q) != D3D_OK ||
            quality >= q || lockable)
            return End(e, D3DERR_INVALIDCALL);
    }
    DvSurface* s = MakeSurface(width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, nullptr);
    s->multiSample = ms;
    s->quality = quality;
    // DvSurfaceLockable reads this flag for targets without a texture; without it every LockRect
    // on the surface is refused.
    s->lockable = lockable != 0;
    if (!Adopt(s)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *surface = s;
    LogMade(e, s);
    return End(e, D3D_OK);
}

// Has no lockable argument because the format decides it: DvSurfaceLockable lets through only the
// two lockable depth formats. The discard value is logged and not stored.
D3dResult DvDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3dFormat format,
                                              D3dMultisampleType ms, uint32_t quality, int32_t discard,
                                              D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateDepthStencilSurface(%u, %u, %u, %u, %u, %d)", width, height, format, ms, quality,
                     discard);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || !D3dFormatIsDepth(format))
        return End(e, D3DERR_INVALIDCALL);
    if (ms != D3DMULTISAMPLE_NONE) {
        uint32_t q = 0;
        // As for render targets, q is a count and quality must lie below it.
        if (d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, format, present.windowed, ms, &q) != D3D_OK ||
            quality >= q)
            return End(e, D3DERR_INVALIDCALL);
    }
    DvSurface* s = MakeSurface(width, height, format, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, nullptr);
    s->multiSample = ms;
    s->quality = quality;
    if (!Adopt(s)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *surface = s;
    LogMade(e, s);
    return End(e, D3D_OK);
}

// Makes a surface that is neither a target nor part of a texture. Managed is refused, while
// scratch is allowed.
D3dResult DvDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3dFormat format, D3dPool pool,
                                                D3d9Surface** surface, void* shared) {
    size_t e = Begin("CreateOffscreenPlainSurface(%u, %u, %u, %u)", width, height, format, pool);
    if (!surface || shared || width == 0 || height == 0 || width > caps.maxTextureWidth ||
        height > caps.maxTextureHeight || D3dFormatBitsPerPixel(format) == 0 || D3dFormatIsDepth(format) ||
        pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32)
        return End(e, D3DERR_INVALIDCALL);
    // With no usage bits and no owner, the surface passes every test in DvSurfaceLockable, so it
    // can be locked in any pool it was made in.
    DvSurface* s = MakeSurface(width, height, format, 0, pool, nullptr);
    if (!Adopt(s)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *surface = s;
    LogMade(e, s);
    return End(e, D3D_OK);
}

// Copies between two default-pool surfaces, scaling where the rectangles differ in size. All
// checks come first; the backend is called only with two distinct, unlocked surfaces and
// rectangles that lie inside them.
D3dResult DvDevice::StretchRect(D3d9Surface* source, const D3dRect* sourceRect, D3d9Surface* dest,
                                const D3dRect* destRect, D3dTextureFilter filter) {
    char b1[16], b2[16];
    size_t e = Begin("StretchRect(%s, %s, %s, %s, %u)", Arg(source, b1, sizeof b1), sourceRect ? "rect" : "null",
                     Arg(dest, b2, sizeof b2), destRect ? "rect" : "null", filter);
    // The caller's pointers are looked up rather than cast directly, so one that does not match a
    // surface of this device comes back null and is refused below.
    DvSurface* s = FindAs<DvSurface>(source, DV_SURFACE);
    DvSurface* d = FindAs<DvSurface>(dest, DV_SURFACE);
    // Colour stretches may run inside a scene; depth ones, which must not, are not supported.
    if (!s || !d || filter > D3DTEXF_LINEAR) return End(e, D3DERR_INVALIDCALL);
    if (s->pool != D3DPOOL_DEFAULT || d->pool != D3DPOOL_DEFAULT || s->locked || d->locked)
        return End(e, D3DERR_INVALIDCALL);
    // The destination is a render target or a plain surface; depth surfaces and
    // compressed formats are not stretched here.
    if (d->owner && !(d->usage & D3DUSAGE_RENDERTARGET)) return End(e, D3DERR_INVALIDCALL);
    if ((s->usage | d->usage) & D3DUSAGE_DEPTHSTENCIL) return End(e, D3DERR_INVALIDCALL);
    if (!D3dFormatConvertible(s->format) || !D3dFormatConvertible(d->format)) return End(e, D3DERR_INVALIDCALL);
    // Only the destination has to be single-sampled. A multisampled source passes, which is how
    // its samples get resolved into a plain image.
    if (d->multiSample != D3DMULTISAMPLE_NONE) return End(e, D3DERR_INVALIDCALL);
    // A null rectangle stands for the whole surface. A given one is never clipped: if it reaches
    // past an edge, the call fails.
    D3dRect sr = sourceRect ? *sourceRect : D3dRect{0, 0, (int32_t)s->width, (int32_t)s->height};
    D3dRect dr = destRect ? *destRect : D3dRect{0, 0, (int32_t)d->width, (int32_t)d->height};
    if (!RectInside(&sr, s->width, s->height) || !RectInside(&dr, d->width, d->height))
        return End(e, D3DERR_INVALIDCALL);
    // Compares the surface objects, so even rectangles that do not overlap fail within one
    // surface, while two levels of the same texture count as different.
    if (s == d) return End(e, D3DERR_INVALIDCALL);
    ops->stretchRect(this, s, &sr, d, &dr, filter);
    return End(e, D3D_OK);
}

// Reads a target back into system memory. Nothing is scaled, converted or resolved on the way, so
// size and format must match and the source must be single-sampled.
D3dResult DvDevice::GetRenderTargetData(D3d9Surface* target, D3d9Surface* dest) {
    char b1[16], b2[16];
    size_t e = Begin("GetRenderTargetData(%s, %s)", Arg(target, b1, sizeof b1), Arg(dest, b2, sizeof b2));
    DvSurface* s = FindAs<DvSurface>(target, DV_SURFACE);
    DvSurface* d = FindAs<DvSurface>(dest, DV_SURFACE);
    if (!s || !d || !(s->usage & D3DUSAGE_RENDERTARGET) || s->pool != D3DPOOL_DEFAULT ||
        s->multiSample != D3DMULTISAMPLE_NONE || d->pool != D3DPOOL_SYSTEMMEM || s->width != d->width ||
        s->height != d->height || s->format != d->format || d->locked)
        return End(e, D3DERR_INVALIDCALL);
    ops->renderTargetData(this, s, d);
    return End(e, D3D_OK);
}

// Binds a surface to one target slot, or empties the slot when surface is null. The old binding
// stays untouched if any check fails.
D3dResult DvDevice::SetRenderTarget(uint32_t index, D3d9Surface* surface) {
    char b1[16];
    size_t e = Begin("SetRenderTarget(%u, %s)", index, Arg(surface, b1, sizeof b1));
    // A capability of zero still leaves one target, so slot 0 can be set on every device. The
    // second test below guards the array, whatever the capabilities say.
    uint32_t limit = caps.numSimultaneousRTs ? caps.numSimultaneousRTs : 1;
    if (index >= limit || index >= kMaxRenderTargets) return End(e, D3DERR_INVALIDCALL);
    DvSurface* s = nullptr;
    if (surface) {
        s = FindAs<DvSurface>(surface, DV_SURFACE);
        if (!s || !(s->usage & D3DUSAGE_RENDERTARGET) || s->pool != D3DPOOL_DEFAULT) return End(e, D3DERR_INVALIDCALL);
    } else if (index == 0) {
        return End(e, D3DERR_INVALIDCALL);  // target 0 is never empty
    }
    BindAs(&targets[index], s);
    // A new main target resets the viewport to its full size: 640x480 gives 0, 0, 640, 480 with
    // depth 0 to 1. A caller who wants another viewport must set it after the target. The surface
    // cannot be null here, since that was refused for index 0.
    if (index == 0) viewport = {0, 0, s->width, s->height, 0.0f, 1.0f};
    dirty |= DV_DIRTY_TARGETS | DV_DIRTY_VIEWPORT;
    return End(e, D3D_OK);
}

// Returns a reference the caller must release. For a level of a texture it is counted on the
// texture.
D3dResult DvDevice::GetRenderTarget(uint32_t index, D3d9Surface** surface) {
    size_t e = Begin("GetRenderTarget(%u)", index);
    if (!surface || index >= kMaxRenderTargets) return End(e, D3DERR_INVALIDCALL);
    // An empty slot is told apart from a bad index: D3DERR_NOTFOUND here, D3DERR_INVALIDCALL
    // above. The index is held against the array size, so a slot beyond the device's own limit
    // reports not found.
    if (!targets[index]) return End(e, D3DERR_NOTFOUND);
    DvAddRef(targets[index]);
    *surface = targets[index];
    return End(e, D3D_OK);
}

// Null is allowed here, unlike for target 0, and leaves the device without a depth buffer.
D3dResult DvDevice::SetDepthStencilSurface(D3d9Surface* surface) {
    char b1[16];
    size_t e = Begin("SetDepthStencilSurface(%s)", Arg(surface, b1, sizeof b1));
    DvSurface* s = nullptr;
    if (surface) {
        s = FindAs<DvSurface>(surface, DV_SURFACE);
        // The pool needs no test: CreateTexture and CreateDepthStencilSurface give depth usage
        // only to default-pool surfaces.
        if (!s || !(s->usage & D3DUSAGE_DEPTHSTENCIL)) return End(e, D3DERR_INVALIDCALL);
    }
    BindAs(&depth, s);
    dirty |= DV_DIRTY_TARGETS | DV_DIRTY_RENDER;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetDepthStencilSurface(D3d9Surface** surface) {
    size_t e = Begin("GetDepthStencilSurface()");
    if (!surface) return End(e, D3DERR_INVALIDCALL);
    // Without a bound depth surface the caller gets D3DERR_NOTFOUND and its pointer is left as it
    // was.
    if (!depth) return End(e, D3DERR_NOTFOUND);
    DvAddRef(depth);
    *surface = depth;
    return End(e, D3D_OK);
}


// Copies the caller's elements up to the end marker, checking each one, and stores them with a
// marker of their own. The caller's array is not needed after the call.
D3dResult DvDevice::CreateVertexDeclaration(const D3dVertexElement* elements, D3d9VertexDeclaration** out) {
    size_t e = Begin("CreateVertexDeclaration(%s)", elements ? "elements" : "null");
    if (!elements || !out) return End(e, D3DERR_INVALIDCALL);
    std::vector<D3dVertexElement> list;
    uint32_t streamLimit = caps.maxStreams ? caps.maxStreams : 1;
    for (uint32_t i = 0;; ++i) {
        // Tested before the element is read, so an array without a marker is read for at most
        // D3D_MAX_DECL_ELEMENTS entries, and the marker itself has to be among them.
        if (i >= D3D_MAX_DECL_ELEMENTS) return End(e, D3DERR_INVALIDCALL);  // no end marker in reach
        const D3dVertexElement& el = elements[i];
        if (el.stream == 0xFF) {
            if (el.type != D3DDECLTYPE_UNUSED) return End(e, D3DERR_INVALIDCALL);
            break;
        }
        // Offsets must be multiples of 4, so 12 passes and 14 does not. The unused type belongs to
        // the end marker alone and is refused on a real element.
        if (el.stream >= streamLimit || el.type >= D3DDECLTYPE_UNUSED || el.method > 6 ||
            el.usage > D3DDECLUSAGE_SAMPLE || el.usageIndex >= 16 || (el.offset & 3))
            return End(e, D3DERR_INVALIDCALL);
        // Usage and usage index together name a shader input, so a pair may appear once in the
        // whole declaration, even if the second one reads from another stream.
        for (const D3dVertexElement& o : list)
            if (o.usage == el.usage && o.usageIndex == el.usageIndex) return End(e, D3DERR_INVALIDCALL);
        list.push_back(el);
        char part[48];
        std::snprintf(part, sizeof part, " [%u %u %u %u %u]", el.stream, el.offset, el.type, el.usage, el.usageIndex);
        // Elements are logged as they are accepted, so the entry of a refused declaration shows
        // those before the bad one.
        LogAppend(e, part);
    }
    // The loop stops before storing the marker, so it is added here. GetDeclaration copies the
    // list as it stands and counts this entry.
    list.push_back(D3D_DECL_END);
    DvDecl* d = new DvDecl;
    d->elements = list;
    Register(d, DV_DECLARATION, D3DPOOL_MANAGED);
    if (!Adopt(d)) return End(e, D3DERR_OUTOFVIDEOMEMORY);
    *out = d;
    LogMade(e, d);
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetVertexDeclaration(D3d9VertexDeclaration* decl) {
    char b1[16];
    size_t e = Begin("SetVertexDeclaration(%s)", Arg(decl, b1, sizeof b1));
    DvDecl* d = nullptr;
    // Null skips the lookup and unbinds the declaration. A pointer that is not one of the device's
    // declarations is refused and the old one stays bound.
    if (decl && !(d = FindAs<DvDecl>(decl, DV_DECLARATION))) return End(e, D3DERR_INVALIDCALL);
    // Compared before BindAs overwrites the member. Setting the same declaration again marks
    // nothing dirty, while a new one touches both the input layout and the program.
    if (declaration != d) dirty |= DV_DIRTY_INPUT | DV_DIRTY_PROGRAM;
    BindAs(&declaration, d);
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetVertexDeclaration(D3d9VertexDeclaration** decl) {
    size_t e = Begin("GetVertexDeclaration()");
    if (!decl) return End(e, D3DERR_INVALIDCALL);
    // No declaration is a valid answer here: the caller gets null with D3D_OK, unlike the target
    // getters, which report D3DERR_NOTFOUND.
    if (declaration) DvAddRef(declaration);
    *decl = declaration;
    return End(e, D3D_OK);
}

// The common part of vertex and pixel shader creation; kind decides which capability applies and
// which sort of code is accepted.
D3dResult DvDevice::CreateShader(const char* name, DvKind kind, const uint32_t* function, uint32_t sizeBytes,
                                 D3d9Shader** shader) {
    size_t e = Begin("%s(%u bytes)", name, sizeBytes);
    D3dShaderBlobView view{};
    // The order of the tests matters: the pointers are checked before the blob is read, and view
    // is filled before the tests below use it.
    if (!function || !shader || !D3dShaderBlobRead(function, sizeBytes, &view)) return End(e, D3DERR_INVALIDCALL);
    uint32_t n = sizeBytes / 4;
    uint32_t limit = kind == DV_VERTEX_SHADER ? caps.vertexShaderVersion : caps.pixelShaderVersion;
    // Only the low 16 bits of the capability hold the version: 0xFFFE0300 gives 0x0300, so a
    // 0x0200 shader passes. The first test refuses pixel code given to CreateVertexShader, and the
    // reverse.
    if (view.vertex != (kind == DV_VERTEX_SHADER) || view.version > (limit & 0xFFFF)) return End(e, D3DERR_INVALIDCALL);
    DvShader* s = new DvShader;
    // The tokens are copied, so the caller may free its code afterwards, and GetFunction can
    // return them later.
    s->tokens.assign(function, function + n);
    Register(s, kind, D3DPOOL_MANAGED);
    if (!Adopt(s)) return End(e, D3DERR_INVALIDCALL);  // the backend cannot run it
    *shader = s;
    LogMade(e, s);
    return End(e, D3D_OK);
}

D3dResult DvDevice::CreateVertexShader(const uint32_t* function, uint32_t sizeBytes, D3d9VertexShader** shader) {
    return CreateShader("CreateVertexShader", DV_VERTEX_SHADER, function, sizeBytes, shader);
}

D3dResult DvDevice::CreatePixelShader(const uint32_t* function, uint32_t sizeBytes, D3d9PixelShader** shader) {
    return CreateShader("CreatePixelShader", DV_PIXEL_SHADER, function, sizeBytes, shader);
}

D3dResult DvDevice::SetVertexShader(D3d9VertexShader* shader) {
    char b1[16];
    size_t e = Begin("SetVertexShader(%s)", Arg(shader, b1, sizeof b1));
    DvShader* s = nullptr;
    // The kind has to be named because vertex and pixel shaders share one class; a pixel shader
    // passed here is refused. Null unbinds the shader.
    if (shader && !(s = FindAs<DvShader>(shader, DV_VERTEX_SHADER))) return End(e, D3DERR_INVALIDCALL);
    // Must come before BindAs, which replaces the old value. Binding the same shader again leaves
    // the program as it is.
    if (vertexShader != s) dirty |= DV_DIRTY_PROGRAM;
    BindAs(&vertexShader, s);
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetPixelShader(D3d9PixelShader* shader) {
    char b1[16];
    size_t e = Begin("SetPixelShader(%s)", Arg(shader, b1, sizeof b1));
    DvShader* s = nullptr;
    // Same pattern as SetVertexShader, with the other kind: a failed lookup returns before the
    // bound shader or the dirty bits change.
    if (shader && !(s = FindAs<DvShader>(shader, DV_PIXEL_SHADER))) return End(e, D3DERR_INVALIDCALL);
    if (pixelShader != s) dirty |= DV_DIRTY_PROGRAM;
    BindAs(&pixelShader, s);
    return End(e, D3D_OK);
}


}  // namespace d3d9dev
