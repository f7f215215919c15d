// The OpenGL backend's resources: GL storage for surfaces, textures, cube
// textures and buffers, the framebuffers targets are drawn through, and the
// copies between GL and the memory copies the device keeps.
//
// Where pixels live: a texture's levels and faces in one GL texture; a
// standalone target or depth surface in a texture of its own (a
// renderbuffer when multisampled); system-memory and scratch surfaces only
// in memory. A lock hands out the memory copy: for a surface the device
// draws into it is read back from GL first, and every unlock writes the copy
// back. Buffers keep their memory copy too (the device checks indices in
// it); an unlock uploads the locked bytes, a discarding lock orphans the GL
// buffer so a frame still drawing from the old contents is not waited for.
#include <cstring>

#include "platform/d3d9/d3d9gl.h"

namespace d3d9gl {

namespace {

// The discard flag lives from GlBufferLock to the matching GlBufferUnlock, where it decides how
// the bytes are uploaded.
struct GlBufRec : GlBuf {
    bool discard = false;
};

// The texture target of a cube face.
GLenum FaceTarget(uint32_t face) { return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face; }

// Defines one level of the texture bound by the caller. Compressed levels are made of 4 by 4
// blocks, with partial blocks counted whole: 5 by 5 texels in DXT1 take 2 * 2 * 8 = 32 bytes. They
// start as zeros, while other formats have undefined contents until something is uploaded or
// drawn.
void TexStorageLevel(GLenum target, GLint level, const GlFormat& f, uint32_t w, uint32_t h) {
    if (f.compressed) {
        GLsizei size = (GLsizei)(((w + 3) / 4) * ((h + 3) / 4) * (f.internal == GL_COMPRESSED_RGBA_S3TC_DXT1_EXT ? 8 : 16));
        std::vector<uint8_t> zero((size_t)size, 0);
        glCompressedTexImage2D(target, level, f.internal, (GLsizei)w, (GLsizei)h, 0, size, zero.data());
    } else {
        glTexImage2D(target, level, (GLint)f.internal, (GLsizei)w, (GLsizei)h, 0, f.format, f.type, nullptr);
    }
}

void TexParameters(GLenum target, const GlFormat& f, uint32_t levels) {
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default expects a full chain of levels. Without this limit a texture with fewer levels
    // would be incomplete and could not be sampled with a mipmap filter.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, (GLint)levels - 1);
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
}

// Tells whether GL may hold newer pixels than the memory copy, in which case a lock has to read
// them back first.
bool SurfaceDrawnInto(const DvSurface* s) {
    if (s->usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return true;
    return !s->owner && s->pool == D3DPOOL_DEFAULT;  // a plain surface StretchRect may have written
}

GlSurf* Rec(DvSurface* s) { return static_cast<GlSurf*>(s->native); }

// Allocates zeroed memory only when the size does not fit, so bits that are already there survive
// and can be uploaded again.
void KeepMemory(DvSurface* s) {
    if (s->bits.size() != s->LevelBytes()) s->bits.assign(s->LevelBytes(), 0);
}

// Returns 1 on success and 0 on failure. The record is attached before the first check, so
// GlObjectDestroy can free it after a failure too. Without a live context the surface still
// succeeds, with a record but no GL name.
int SurfaceCreate(DvDevice* d, DvSurface* s) {
    GlSurf* r = new GlSurf;
    s->native = r;
    if (!GlFormatFor(s->format, &r->fmt)) return 0;
    if (s->pool == D3DPOOL_SYSTEMMEM || s->pool == D3DPOOL_SCRATCH) {
        KeepMemory(s);
        return 1;
    }
    if (DvSurfaceLockable(s)) KeepMemory(s);
    r->owned = true;
    if (!GlLive(d)) return 1;
    if (s->multiSample != D3DMULTISAMPLE_NONE) {
        r->target = GL_RENDERBUFFER;
        glGenRenderbuffers(1, &r->name);
        glBindRenderbuffer(GL_RENDERBUFFER, r->name);
        // The device's multisample values equal their sample counts, so D3DMULTISAMPLE_4_SAMPLES
        // is passed on as 4.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, (GLsizei)s->multiSample, r->fmt.internal,
                                         (GLsizei)s->width, (GLsizei)s->height);
    } else {
        r->target = GL_TEXTURE_2D;
        glGenTextures(1, &r->name);
        glBindTexture(GL_TEXTURE_2D, r->name);
        TexStorageLevel(GL_TEXTURE_2D, 0, r->fmt, s->width, s->height);
        TexParameters(GL_TEXTURE_2D, r->fmt, 1);
        if (!s->bits.empty()) GlSurfaceUpload(s);
    }
    return glGetError() == GL_NO_ERROR;
}

// Builds one GL texture for all the surfaces, which are ordered face by face with the levels of
// each together: with 3 levels, face 2 level 1 is surface 2 * 3 + 1 = 7. The list must not be
// empty, as the first surface supplies the format.
int TextureCreate(DvDevice* d, DvObj* o, GLenum target, std::vector<DvSurface*>& surfaces, uint32_t levels,
                  uint32_t faces) {
    GlTex* t = new GlTex;
    o->native = t;
    D3dFormat format = surfaces[0]->format;
    if (!GlFormatFor(format, &t->fmt)) return 0;
    bool memory = o->pool == D3DPOOL_SYSTEMMEM || o->pool == D3DPOOL_SCRATCH;
    // Each level gets its record before the early return, so levels that live only in memory still
    // know their format.
    for (DvSurface* s : surfaces) {
        GlSurf* r = new GlSurf;
        r->fmt = t->fmt;
        s->native = r;
        if (DvSurfaceLockable(s)) KeepMemory(s);
    }
    if (memory || !GlLive(d)) return 1;
    t->target = target;
    glGenTextures(1, &t->name);
    glBindTexture(target, t->name);
    for (uint32_t f = 0; f < faces; ++f) {
        for (uint32_t l = 0; l < levels; ++l) {
            DvSurface* s = surfaces[f * levels + l];
            GlSurf* r = Rec(s);
            // The target stored per level is the one image calls need: a cube's single face, not
            // the whole cube. GlSurfaceUpload and AttachTo rely on this.
            r->target = faces == 1 ? GL_TEXTURE_2D : FaceTarget(f);
            r->name = t->name;
            r->level = (GLint)l;
            TexStorageLevel(r->target, r->level, t->fmt, s->width, s->height);
            if (!s->bits.empty()) GlSurfaceUpload(s);
        }
    }
    glBindTexture(target, t->name);
    TexParameters(target, t->fmt, levels);
    // Creating the texture replaced a binding on the active unit, so the device's own textures
    // must be bound again before the next draw.
    d->dirty |= DV_DIRTY_TEXTURES;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

namespace {

// Makes the record for each kind of object, and its GL object only when a context is live. Kinds
// without a case fail with 0.
int ObjectCreate(DvDevice* d, DvObj* o) {
    if (GlLive(d)) GlMakeCurrent(d);
    switch (o->kind) {
    case DV_SURFACE: return SurfaceCreate(d, static_cast<DvSurface*>(o));
    case DV_TEXTURE: {
        DvTexture* t = static_cast<DvTexture*>(o);
        return TextureCreate(d, o, GL_TEXTURE_2D, t->levels, (uint32_t)t->levels.size(), 1);
    }
    case DV_CUBE: {
        DvCube* c = static_cast<DvCube*>(o);
        return TextureCreate(d, o, GL_TEXTURE_CUBE_MAP, c->faces, c->levelCount, D3D_CUBE_FACES);
    }
    case DV_VERTEX_BUFFER:
    case DV_INDEX_BUFFER: {
        DvBuffer* b = static_cast<DvBuffer*>(o);
        GlBufRec* r = new GlBufRec;
        o->native = r;
        if (!GlLive(d)) return 1;
        glGenBuffers(1, &r->name);
        // The copy target is used so that neither the vertex nor the index buffer binding of the
        // draw code changes.
        glBindBuffer(GL_COPY_WRITE_BUFFER, r->name);
        glBufferData(GL_COPY_WRITE_BUFFER, (GLsizeiptr)b->bytes.size(), b->bytes.data(),
                     (b->usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        return glGetError() == GL_NO_ERROR;
    }
    case DV_DECLARATION: {
        GlDecl* r = new GlDecl;
        o->native = r;
        // The flag makes GlDraw ask for a program that takes positions already in screen pixels.
        // Stream 0xFF is the end marker and its usage means nothing.
        for (const D3dVertexElement& e : static_cast<DvDecl*>(o)->elements)
            if (e.stream != 0xFF && e.usage == D3DDECLUSAGE_POSITIONT) r->pretransformed = true;
        return 1;
    }
    case DV_VERTEX_SHADER:
    case DV_PIXEL_SHADER: {
        DvShader* s = static_cast<DvShader*>(o);
        GlShaderRec* r = new GlShaderRec;
        o->native = r;
        // Translation needs no context, so a shader that cannot be translated fails even while the
        // device is lost. The size is passed in bytes, four per token.
        if (!GlShaderTranslate(s->tokens.data(), (uint32_t)s->tokens.size() * 4, o->kind == DV_VERTEX_SHADER, r))
            return 0;
        if (!GlLive(d)) return 1;
        r->object = GlCompile(r->vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, r->glsl, "a translated shader");
        return r->object != 0;
    }
    }
    return 0;
}

}  // namespace

// GlWorkerFinish is called whether the creation succeeded or not.
int GlObjectCreate(DvDevice* d, DvObj* o) {
    const int made = ObjectCreate(d, o);
    GlWorkerFinish(d);
    return made;
}

// Records are freed in any case, but GL names are deleted only with a live context, since names
// from a lost context went away with it.
void GlObjectDestroy(DvDevice* d, DvObj* o) {
    bool live = GlLive(d);
    if (live) GlMakeCurrent(d);
    switch (o->kind) {
    case DV_SURFACE: {
        GlSurf* r = static_cast<GlSurf*>(o->native);
        if (r && r->name && live) {
            if (r->target == GL_RENDERBUFFER) glDeleteRenderbuffers(1, &r->name);
            else glDeleteTextures(1, &r->name);
        }
        delete r;
        break;
    }
    case DV_TEXTURE:
    case DV_CUBE: {
        GlTex* t = static_cast<GlTex*>(o->native);
        // The levels share the texture's name, so it is deleted once here and only their records
        // are freed below.
        if (t && t->name && live) glDeleteTextures(1, &t->name);
        std::vector<DvSurface*>& list =
            o->kind == DV_TEXTURE ? static_cast<DvTexture*>(o)->levels : static_cast<DvCube*>(o)->faces;
        for (DvSurface* s : list) {
            delete Rec(s);
            s->native = nullptr;
        }
        delete t;
        break;
    }
    case DV_VERTEX_BUFFER:
    case DV_INDEX_BUFFER: {
        GlBufRec* r = static_cast<GlBufRec*>(o->native);
        if (r && r->name && live) glDeleteBuffers(1, &r->name);
        delete r;
        if (live) {
            // GL may give a deleted name to the next buffer made, so attributes and indices must
            // be set again and not assumed to be current.
            Gl(d)->inputDecl = nullptr;  // attribute pointers may name it
            d->dirty |= DV_DIRTY_INPUT | DV_DIRTY_INDICES;
        }
        break;
    }
    case DV_DECLARATION:
        delete static_cast<GlDecl*>(o->native);
        if (Gl(d)) Gl(d)->inputDecl = nullptr;
        break;
    case DV_VERTEX_SHADER:
    case DV_PIXEL_SHADER: {
        GlShaderRec* r = static_cast<GlShaderRec*>(o->native);
        // Cached programs that use this shader have to go before its record is deleted.
        if (Gl(d)) GlProgramsForget(d, static_cast<DvShader*>(o));
        if (r && r->object && live) glDeleteShader(r->object);
        delete r;
        break;
    }
    }
    o->native = nullptr;
}

// Sends the whole memory copy to GL. Nothing happens for surfaces without GL storage or memory,
// nor for multisampled ones, as a renderbuffer takes no uploads. The texture stays bound
// afterwards, so callers mark the textures changed.
void GlSurfaceUpload(DvSurface* s) {
    GlSurf* r = Rec(s);
    if (!r || !r->name || r->target == GL_RENDERBUFFER || s->bits.empty()) return;
    // A face target names an image for upload, but glBindTexture accepts only the cube as a whole.
    GLenum bind = r->target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    glBindTexture(bind, r->name);
    const GlFormat& f = r->fmt;
    if (f.compressed) {
        glCompressedTexSubImage2D(r->target, r->level, 0, 0, (GLsizei)s->width, (GLsizei)s->height, f.internal,
                                  (GLsizei)s->bits.size(), s->bits.data());
    } else if (f.expand) {
        std::vector<uint8_t> rgba;
        GlFormatExpand(s->format, s->bits.data(), s->pitch, s->width, s->height, &rgba);
        glTexSubImage2D(r->target, r->level, 0, 0, (GLsizei)s->width, (GLsizei)s->height, f.format, f.type,
                        rgba.data());
    } else {
        glTexSubImage2D(r->target, r->level, 0, 0, (GLsizei)s->width, (GLsizei)s->height, f.format, f.type,
                        s->bits.data());
    }
    DvObj* owner = s->owner;
    uint32_t usage = !owner ? 0 : owner->kind == DV_TEXTURE ? static_cast<DvTexture*>(owner)->usage
                                                             : static_cast<DvCube*>(owner)->usage;
    // Smaller levels are rebuilt from level 0, so only an upload to that level triggers it.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && r->level == 0 && !f.compressed) glGenerateMipmap(bind);
}

// Fills bits from GL, first giving it the level's size. A surface without GL storage leaves the
// contents as they were, and so does an expanded format, which has no conversion back from its
// 32-bit form.
void GlSurfaceDownload(DvDevice* d, DvSurface* s, DvBytes* bits) {
    GlSurf* r = Rec(s);
    bits->resize(s->LevelBytes());
    if (!r || !r->name) return;
    const GlFormat& f = r->fmt;
    if (r->target == GL_RENDERBUFFER) {
        // glGetTexImage cannot read a renderbuffer, so the samples are resolved by GlBindRead and
        // read through the framebuffer it leaves bound.
        GlBindRead(d, s);
        glReadPixels(0, 0, (GLsizei)s->width, (GLsizei)s->height, f.format, f.type, bits->data());
    } else {
        GLenum bind = r->target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
        glBindTexture(bind, r->name);
        if (f.compressed) glGetCompressedTexImage(r->target, r->level, bits->data());
        else if (!f.expand) glGetTexImage(r->target, r->level, f.format, f.type, bits->data());
    }
    d->dirty |= DV_DIRTY_TEXTURES;
}

void GlSurfaceLock(DvDevice* d, DvSurface* s, uint32_t) {
    // For other surfaces the memory copy is already current, and skipping the read avoids waiting
    // for the GPU.
    if (!GlLive(d) || !SurfaceDrawnInto(s)) return;
    GlMakeCurrent(d);
    GlSurfaceDownload(d, s, &s->bits);
}

void GlSurfaceUnlock(DvDevice* d, DvSurface* s) {
    if (!GlLive(d)) return;
    GlMakeCurrent(d);
    // The whole surface is uploaded, whatever part of it was locked.
    GlSurfaceUpload(s);
    d->dirty |= DV_DIRTY_TEXTURES;
    GlWorkerFinish(d);
}

void GlBufferLock(DvDevice*, DvBuffer* b, uint32_t flags) {
    GlBufRec* r = static_cast<GlBufRec*>(b->native);
    if (r) r->discard = (flags & D3DLOCK_DISCARD) != 0;
}

void GlBufferUnlock(DvDevice* d, DvBuffer* b) {
    GlBufRec* r = static_cast<GlBufRec*>(b->native);
    if (!r || !r->name || !GlLive(d)) return;
    GlMakeCurrent(d);
    glBindBuffer(GL_COPY_WRITE_BUFFER, r->name);
    // New storage lets draws in flight keep the old contents. All bytes are sent then, which is
    // possible because the memory copy is complete. Otherwise only the locked range goes: a lock
    // of 256 bytes at 1024 updates just those.
    if (r->discard || (b->lockOffset == 0 && b->lockSize == b->bytes.size()))
        glBufferData(GL_COPY_WRITE_BUFFER, (GLsizeiptr)b->bytes.size(), b->bytes.data(),
                     (b->usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, b->lockOffset, b->lockSize, b->bytes.data() + b->lockOffset);
    GlWorkerFinish(d);
}

namespace {

// A null record, or one without GL storage, detaches whatever was there. For textures the stored
// face target and level select the single image to draw into.
void AttachTo(GLenum bind, GLenum attachment, const GlSurf* r) {
    if (!r || !r->name) {
        glFramebufferTexture2D(bind, attachment, GL_TEXTURE_2D, 0, 0);
    } else if (r->target == GL_RENDERBUFFER) {
        glFramebufferRenderbuffer(bind, attachment, GL_RENDERBUFFER, r->name);
    } else {
        glFramebufferTexture2D(bind, attachment, r->target, r->name, r->level);
    }
}

void AttachDepth(GLenum bind, DvSurface* s) {
    // Clears depth and stencil together first. Going from D24S8 to D16 attaches depth alone, and
    // the old stencil would otherwise remain in the framebuffer.
    glFramebufferTexture2D(bind, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (!s) return;
    GlSurf* r = Rec(s);
    AttachTo(bind, r->fmt.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, r);
}

}  // namespace

void GlBindTargets(DvDevice* d) {
    GlDev* g = Gl(d);
    // The framebuffer stays bound from draw to draw: whatever binds another
    // (present, copies, resolves) marks the targets changed and drops the
    // applied states.
    if (g->appliedValid && !(d->dirty & DV_DIRTY_TARGETS)) return;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->drawFbo);
    // Attachments are kept by the framebuffer object itself, so when only the binding was lost,
    // binding it again is enough.
    if (!(d->dirty & DV_DIRTY_TARGETS)) return;
    d->dirty &= ~DV_DIRTY_TARGETS;
    GLenum buffers[kMaxRenderTargets];
    GLsizei n = 0;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        DvSurface* t = d->targets[i];
        AttachTo(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, t ? Rec(t) : nullptr);
        // Unused slots get GL_NONE and n reaches one past the last used: targets 0 and 2 give
        // three entries with GL_NONE in the middle, so each program output keeps its own slot.
        buffers[i] = t ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (t) n = (GLsizei)i + 1;
    }
    glDrawBuffers(n, buffers);
    AttachDepth(GL_DRAW_FRAMEBUFFER, d->depth);
    // ApplyRenderStates and GlClear read these two flags, so they must be renewed whenever the
    // depth surface changes.
    g->hasDepth = d->depth != nullptr;
    g->hasStencil = d->depth && Rec(d->depth)->fmt.stencil;
    GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) std::fprintf(stderr, "OpenGL device: targets incomplete (0x%x)\n", status);
    g->appliedValid = false;  // depth and stencil states depend on what is bound
}

// Makes the surface readable through GL_READ_FRAMEBUFFER. A multisampled one is resolved first,
// which also changes the draw framebuffer, so callers that need a draw binding must set it after
// this call.
void GlBindRead(DvDevice* d, DvSurface* s) {
    GlDev* g = Gl(d);
    GlSurf* r = Rec(s);
    bool depth = r->fmt.depth;
    GLenum attachment = depth ? (r->fmt.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
                              : GL_COLOR_ATTACHMENT0;
    GLbitfield bits = depth ? GL_DEPTH_BUFFER_BIT | (r->fmt.stencil ? GL_STENCIL_BUFFER_BIT : 0) : GL_COLOR_BUFFER_BIT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g->readFbo);
    // Both attachment points are emptied because the previous surface may have used the other one.
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    AttachTo(GL_READ_FRAMEBUFFER, attachment, r);
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    if (r->target != GL_RENDERBUFFER) return;
    // Multisampled: resolve into a single-sample buffer of the same size and read that.
    if (g->resolveW != s->width || g->resolveH != s->height || g->resolveFormat != r->fmt.internal) {
        if (!g->resolve) glGenRenderbuffers(1, &g->resolve);
        glBindRenderbuffer(GL_RENDERBUFFER, g->resolve);
        glRenderbufferStorage(GL_RENDERBUFFER, r->fmt.internal, (GLsizei)s->width, (GLsizei)s->height);
        g->resolveW = s->width;
        g->resolveH = s->height;
        g->resolveFormat = r->fmt.internal;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->blitFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, g->resolve);
    glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    // The scissor rectangle limits blits as well, and GlClear may have left it on.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, (GLint)s->width, (GLint)s->height, 0, 0, (GLint)s->width, (GLint)s->height, bits,
                      GL_NEAREST);
    // The resolved copy takes the place of the multisampled surface, because glReadPixels cannot
    // read from a multisampled framebuffer.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, g->resolve);
    d->dirty |= DV_DIRTY_TARGETS;
    g->appliedValid = false;
}

// Clears one rectangle of the bound targets. glClear obeys the scissor and the write masks, so
// these are set for the clear and the applied states dropped at the end, which makes the next draw
// restore them.
void GlClear(DvDevice* d, const D3dRect* rect, uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    if (!GlLive(d)) return;
    GlDev* g = Gl(d);
    GlMakeCurrent(d);
    GlBindTargets(d);
    glEnable(GL_SCISSOR_TEST);
    // Converts edges to a size: left 10, top 20, right 110, bottom 70 gives a box of 100 by 50 at
    // (10, 20).
    glScissor(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        for (uint32_t i = 0; i < kMaxRenderTargets; ++i) glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor((float)((colour >> 16) & 0xFF) / 255.0f, (float)((colour >> 8) & 0xFF) / 255.0f,
                     (float)(colour & 0xFF) / 255.0f, (float)(colour >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil flags are ignored when the bound surface has no such part.
    if ((flags & D3DCLEAR_ZBUFFER) && g->hasDepth) {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) && g->hasStencil) {
        glStencilMask(0xFF);
        glClearStencil((GLint)(stencil & 0xFF));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask) glClear(mask);
    g->appliedValid = false;
}

void GlStretchRect(DvDevice* d, DvSurface* s, const D3dRect* sr, DvSurface* t, const D3dRect* tr,
                   D3dTextureFilter filter) {
    if (!GlLive(d)) return;
    GlDev* g = Gl(d);
    GlMakeCurrent(d);
    // Must come before the draw framebuffer is set up: for a multisampled source it uses the same
    // blitFbo to resolve, and the target is attached in its place afterwards.
    GlBindRead(d, s);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g->blitFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    AttachTo(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, Rec(t));
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glDisable(GL_SCISSOR_TEST);
    // Linear filtering is used only when the sizes differ, so an unscaled copy moves its pixels
    // exactly.
    bool scaled = sr->right - sr->left != tr->right - tr->left || sr->bottom - sr->top != tr->bottom - tr->top;
    glBlitFramebuffer(sr->left, sr->top, sr->right, sr->bottom, tr->left, tr->top, tr->right, tr->bottom,
                      GL_COLOR_BUFFER_BIT, filter == D3DTEXF_LINEAR && scaled ? GL_LINEAR : GL_NEAREST);
    d->dirty |= DV_DIRTY_TARGETS | DV_DIRTY_TEXTURES;
    g->appliedValid = false;
}

// Reads straight into the destination's memory copy, so both surfaces must agree in size and
// format: the bytes are laid out as the target's.
void GlRenderTargetData(DvDevice* d, DvSurface* target, DvSurface* dest) {
    if (!GlLive(d)) return;
    GlMakeCurrent(d);
    GlSurfaceDownload(d, target, &dest->bits);
}

// Returns one 32-bit value per pixel, in rows without gaps, or false with the output untouched
// when there is no live context.
bool GlReadBackBuffer(DvDevice* d, std::vector<uint32_t>* pixels) {
    if (!GlLive(d)) return false;
    GlMakeCurrent(d);
    DvSurface* s = d->backBuffer;
    DvBytes bits;
    GlSurfaceDownload(d, s, &bits);
    pixels->resize((size_t)s->width * s->height);
    // Bytes per pixel step along a row, while the surface's pitch steps between rows, which may be
    // padded.
    uint32_t bpp = D3dFormatBitsPerPixel(s->format) / 8;
    for (uint32_t y = 0; y < s->height; ++y)
        for (uint32_t x = 0; x < s->width; ++x)
            (*pixels)[(size_t)y * s->width + x] = D3dPixelRead(s->format, bits.data() + (size_t)y * s->pitch + (size_t)x * bpp);
    return true;
}

}  // namespace d3d9gl
