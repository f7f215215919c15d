// The device's objects: reference counts shared with their owners, surfaces,
// textures, cube textures, buffers, declarations and shaders. Locks are
// checked (one at a time, inside the level, on block edges for compressed
// formats, only where the pool allows the caller to read) and logged on the
// owning device; they hand out the object's memory copy, which the backend
// fills before and takes back after.
#include <cstring>

#include "platform/d3d9/d3d9device.h"

namespace d3d9dev {

// ---- reference counts ----

DvObj* Root(DvObj* o) {
    while (o->owner) o = o->owner;
    return o;
}

// Runs when both counts of a root have reached zero, or from Adopt when creation failed. The order
// matters: the backend lets go while the object is still whole, then the device forgets the levels
// or faces, and the object itself goes last because its lists are read until then.
void DvDestroy(DvObj* o) {
    DvDevice* d = o->device;
    d->ops->objectDestroy(d, o);
    if (o->kind == DV_TEXTURE) {
        for (DvSurface* s : static_cast<DvTexture*>(o)->levels) d->Forget(s);
    } else if (o->kind == DV_CUBE) {
        for (DvSurface* s : static_cast<DvCube*>(o)->faces) d->Forget(s);
    }
    d->Forget(o);
    delete o;
}

uint32_t DvAddRef(DvObj* o) { return ++Root(o)->refs; }

// Takes one caller reference from the root, so releasing a texture's level lowers the texture's
// count. The object survives at zero while the device still holds it bound through deviceRefs.
uint32_t DvRelease(DvObj* o) {
    DvObj* r = Root(o);
    char b1[16];
    size_t e = r->device->Begin("Release(%s)", DvDevice::Name(r, b1, sizeof b1));
    if (r->refs == 0) {
        r->device->End(e, D3DERR_INVALIDCALL);
        return 0;  // an over-release is refused rather than freeing twice
    }
    uint32_t left = --r->refs;
    // The device pointer is copied out first because DvDestroy deletes r, and the device is still
    // needed on the last line.
    DvDevice* d = r->device;
    if (left == 0 && r->deviceRefs == 0) DvDestroy(r);
    // Asked whenever a caller count reaches zero, even if the object lives on through its binding,
    // since the device may have been waiting for this last outside reference.
    if (left == 0) DvDeviceMaybeDestroy(d);
    return left;
}

void DvDeviceAddRef(DvObj* o) { Root(o)->deviceRefs++; }

// The counterpart of DvDeviceAddRef, to be called once for each such call. A bound object that the
// caller has already released is destroyed here, at the moment it is unbound.
void DvDeviceRelease(DvObj* o) {
    DvObj* r = Root(o);
    if (--r->deviceRefs == 0 && r->refs == 0) DvDestroy(r);
}

// Gives a registered object to the backend. On failure the object is destroyed and the caller's
// pointer is dead, so callers return at once without touching it. The backend's objectDestroy is
// also called for an object whose objectCreate failed.
bool DvDevice::Adopt(DvObj* o) {
    if (ops->objectCreate(this, o)) return true;
    o->refs = 0;
    DvDestroy(o);
    return false;
}

// A power of two has one bit set, so clearing the lowest bit leaves nothing: 8 & 7 is 0, while 6 &
// 5 is 4. Zero is ruled out first because it would pass the same test.
bool IsPow2(uint32_t v) { return v && !(v & (v - 1)); }

// ---- rectangles ----

bool RectInside(const D3dRect* r, uint32_t w, uint32_t h) {
    // Negative edges are ruled out before right and bottom are cast to unsigned. Right and bottom
    // are exclusive, so they may equal the size, and an empty rectangle is refused.
    return r->left >= 0 && r->top >= 0 && r->left < r->right && r->top < r->bottom &&
           (uint32_t)r->right <= w && (uint32_t)r->bottom <= h;
}

// ---- objects ----

D3dResult DvSurface::GetDesc(D3dSurfaceDesc* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = format;
    desc->type = D3DRTYPE_SURFACE;
    desc->usage = usage;
    desc->pool = pool;
    desc->multiSampleType = multiSample;
    desc->multiSampleQuality = quality;
    desc->width = width;
    desc->height = height;
    return D3D_OK;
}

// The common path for locks on surfaces, texture levels and cube faces. It does not ask whether
// the pool or usage allows locking; its callers settle that before they come here.
D3dResult DvSurface::LockArea(const char* name, D3dLockedRect* out, const D3dRect* rect, uint32_t flags) {
    char b1[16];
    size_t e = device->Begin("%s(%s, %d %d %d %d, 0x%x)", name, DvDevice::Name(this, b1, sizeof b1),
                             rect ? rect->left : 0, rect ? rect->top : 0,
                             rect ? rect->right : (int)width, rect ? rect->bottom : (int)height, flags);
    if (!out || locked) return device->End(e, D3DERR_INVALIDCALL);
    if (rect) {
        if (!RectInside(rect, width, height)) return device->End(e, D3DERR_INVALIDCALL);
        // Left and top must fall on a 4-pixel block. Right and bottom may miss one only at the
        // surface's own edge: at width 10, columns 8 to 10 pass and 8 to 9 do not.
        if (D3dFormatIsCompressed(format) &&
            ((rect->left & 3) || (rect->top & 3) ||
             ((rect->right & 3) && (uint32_t)rect->right != width) ||
             ((rect->bottom & 3) && (uint32_t)rect->bottom != height)))
            return device->End(e, D3DERR_INVALIDCALL);
    }
    uint32_t x = rect ? (uint32_t)rect->left : 0, y = rect ? (uint32_t)rect->top : 0;
    size_t at = (size_t)D3dFormatRows(format, y) * pitch + D3dFormatPitch(format, x);
    // Compressed data is addressed in whole blocks, so this replaces the offset above. For x 8 and
    // y 4 in DXT1 it is one pitch plus 2 * 8 = 16 bytes; with 16-byte blocks it is one pitch plus
    // 32.
    if (D3dFormatIsCompressed(format)) at = (size_t)(y / 4) * pitch + (size_t)(x / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    // Called before the address is taken and before the surface counts as locked.
    device->ops->surfaceLock(device, this, flags);
    out->pitch = (int32_t)pitch;
    out->bits = bits.data() + at;
    locked = true;
    return device->End(e, D3D_OK);
}

// Only surfaces the caller may read: system memory and scratch, lockable
// targets, lockable depth formats, levels of textures outside the default
// pool or dynamic ones.
bool DvSurfaceLockable(const DvSurface* s) {
    if (s->owner && s->owner->kind != DV_SURFACE) {
        // The usage comes from the texture or cube, because its surfaces are made with the target
        // bits alone and would not show that the texture is dynamic.
        uint32_t usage = s->owner->kind == DV_TEXTURE ? static_cast<const DvTexture*>(s->owner)->usage
                                                      : static_cast<const DvCube*>(s->owner)->usage;
        if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
        return s->owner->pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
    }
    if (s->usage & D3DUSAGE_DEPTHSTENCIL) return s->format == D3DFMT_D16_LOCKABLE || s->format == D3DFMT_D32F_LOCKABLE;
    if (s->usage & D3DUSAGE_RENDERTARGET) return s->lockable;
    return true;
}

// A refusal is logged here, since LockArea writes the log entry only for locks that get that far.
D3dResult DvSurface::LockRect(D3dLockedRect* out, const D3dRect* rect, uint32_t flags) {
    bool ok = DvSurfaceLockable(this);
    if (!ok) {
        char b1[16];
        size_t e = device->Begin("LockRect(%s)", DvDevice::Name(this, b1, sizeof b1));
        return device->End(e, D3DERR_INVALIDCALL);
    }
    return LockArea("LockRect", out, rect, flags);
}

// No pool or usage test is needed: the flag is set only by a lock that passed them. Texture and
// cube unlocks end here too.
D3dResult DvSurface::UnlockRect() {
    char b1[16];
    size_t e = device->Begin("UnlockRect(%s)", DvDevice::Name(this, b1, sizeof b1));
    if (!locked) return device->End(e, D3DERR_INVALIDCALL);
    locked = false;
    device->ops->surfaceUnlock(device, this);
    return device->End(e, D3D_OK);
}

D3dResult DvTexture::GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->GetDesc(desc);
}

// The reference goes on the texture, which is the level's root, so a later Release of the surface
// takes back exactly this one.
D3dResult DvTexture::GetSurfaceLevel(uint32_t level, D3d9Surface** surface) {
    if (!surface || level >= levels.size()) return D3DERR_INVALIDCALL;
    DvAddRef(this);
    *surface = levels[level];
    return D3D_OK;
}

// The rule DvSurfaceLockable applies to levels, for callers that hold the texture or cube itself.
// Usage is passed in because the two classes each keep their own.
bool TextureLockable(DvObj* t, uint32_t usage) {
    if (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return false;
    return t->pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC);
}

D3dResult DvTexture::LockRect(uint32_t level, D3dLockedRect* out, const D3dRect* rect, uint32_t flags) {
    if (level >= levels.size() || !TextureLockable(this, usage)) {
        char b1[16];
        size_t e = device->Begin("LockRect(%s, level %u)", DvDevice::Name(this, b1, sizeof b1), level);
        return device->End(e, D3DERR_INVALIDCALL);
    }
    return levels[level]->LockArea("LockRect", out, rect, flags);
}

D3dResult DvTexture::UnlockRect(uint32_t level) {
    if (level >= levels.size()) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
}

D3dResult DvCube::GetLevelDesc(uint32_t level, D3dSurfaceDesc* desc) {
    // All six faces are made with the same sizes and format, so face 0 answers for any of them.
    DvSurface* s = Face(0, level);
    return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

D3dResult DvCube::GetCubeMapSurface(D3dCubeFace face, uint32_t level, D3d9Surface** surface) {
    DvSurface* s = Face(face, level);
    if (!s || !surface) return D3DERR_INVALIDCALL;
    DvAddRef(this);
    *surface = s;
    return D3D_OK;
}

D3dResult DvCube::LockRect(D3dCubeFace face, uint32_t level, D3dLockedRect* out, const D3dRect* rect,
                           uint32_t flags) {
    DvSurface* s = Face(face, level);
    if (!s || !TextureLockable(this, usage)) {
        char b1[16];
        size_t e = device->Begin("LockRect(%s, face %u, level %u)", DvDevice::Name(this, b1, sizeof b1),
                                 face, level);
        return device->End(e, D3DERR_INVALIDCALL);
    }
    return s->LockArea("LockRect", out, rect, flags);
}

D3dResult DvCube::UnlockRect(D3dCubeFace face, uint32_t level) {
    DvSurface* s = Face(face, level);
    return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

D3dResult DvBuffer::GetDesc(D3dBufferDesc* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->format = format;
    desc->type = GetType();
    desc->usage = usage;
    desc->pool = pool;
    desc->size = (uint32_t)bytes.size();
    return D3D_OK;
}

D3dResult DvBuffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) {
    char b1[16];
    size_t e = device->Begin("Lock(%s, %u, %u, 0x%x)", DvDevice::Name(this, b1, sizeof b1), offset, size, flags);
    uint32_t length = (uint32_t)bytes.size();
    // The sum is taken in 64 bits: offset 16 with size 0xFFFFFFF8 would wrap to 8 in 32 bits and
    // pass.
    if (!data || locked || offset > length || (uint64_t)offset + size > length)
        return device->End(e, D3DERR_INVALIDCALL);
    // Discard and no-overwrite promise things only a dynamic buffer can keep.
    if ((flags & (D3DLOCK_DISCARD | D3DLOCK_NOOVERWRITE)) && !(usage & D3DUSAGE_DYNAMIC))
        return device->End(e, D3DERR_INVALIDCALL);
    if ((flags & D3DLOCK_DISCARD) && (flags & D3DLOCK_READONLY)) return device->End(e, D3DERR_INVALIDCALL);
    lockOffset = offset;
    // Size 0 means the rest of the buffer: with 100 bytes and offset 40, the range is 60 bytes.
    // The range is stored before bufferLock so the backend can read it from the buffer.
    lockSize = size ? size : length - offset;
    device->ops->bufferLock(device, this, flags);
    *data = bytes.data() + offset;
    locked = true;
    return device->End(e, D3D_OK);
}

D3dResult DvBuffer::Unlock() {
    char b1[16];
    size_t e = device->Begin("Unlock(%s)", DvDevice::Name(this, b1, sizeof b1));
    if (!locked) return device->End(e, D3DERR_INVALIDCALL);
    locked = false;
    device->ops->bufferUnlock(device, this);
    return device->End(e, D3D_OK);
}

// Made to be called twice: with a null out to learn the count, then with an array of that size.
// The count includes the end marker, so a declaration of three elements reports 4.
D3dResult DvDecl::GetDeclaration(D3dVertexElement* out, uint32_t* count) {
    if (!count) return D3DERR_INVALIDCALL;
    if (!out) {
        *count = (uint32_t)elements.size();
        return D3D_OK;
    }
    if (*count < elements.size()) return D3DERR_INVALIDCALL;
    std::memcpy(out, elements.data(), elements.size() * sizeof(D3dVertexElement));
    *count = (uint32_t)elements.size();
    return D3D_OK;
}

// Sizes are in bytes, four to a token, and a null data pointer asks for the size alone. A buffer
// that is too small gets D3DERR_MOREDATA, with neither the data nor the size written.
D3dResult DvShader::GetFunction(void* data, uint32_t* sizeBytes) {
    if (!sizeBytes) return D3DERR_INVALIDCALL;
    uint32_t n = (uint32_t)(tokens.size() * 4);
    if (!data) {
        *sizeBytes = n;
        return D3D_OK;
    }
    if (*sizeBytes < n) return D3DERR_MOREDATA;
    std::memcpy(data, tokens.data(), n);
    *sizeBytes = n;
    return D3D_OK;
}

}  // namespace d3d9dev
