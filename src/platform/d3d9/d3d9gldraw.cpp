// Drawing in the OpenGL backend: the device's states given to GL when they
// changed (the device marks what changed; GL is told nothing else), the
// vertex declaration turned into attribute formats, and the draw calls.
//
// Declarations: D3DCOLOR is read as BGRA bytes, normalised, so its red comes
// from the third byte as the device's does; UBYTE4 is four unnormalised
// bytes; the 16-bit float types are half floats; the packed 10-bit types
// come with their fourth field. Elements meet the vertex program's inputs
// by semantic (usage and index). An input nothing feeds reads (0, 0, 0, 1),
// or white for the fixed-function diffuse colour, as on the device.
//
// States: blending with both factors and operations (the two "both" source
// factors set the destination too), alpha and colour write masks per target,
// depth test, write and function, two-sided stencil (counter-clockwise faces
// are GL's back faces, see d3d9gl.h), cull modes, fill mode, depth bias in
// the depth buffer's units, point size, multisampling, and the alpha test
// handed to the pixel program. Fog, lighting and clip planes of the fixed
// pipeline are not drawn.
#include <cstring>

#include "platform/d3d9/d3d9gl.h"

namespace d3d9gl {

namespace {

// D3DCMP values run from 1 to 8, so entry 0 is only padding and D3DCMP_LESS, 2, finds GL_LESS at
// k[2]. Anything past the table passes every test.
GLenum Compare(uint32_t v) {
    static const GLenum k[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL,
                               GL_GEQUAL, GL_ALWAYS};
    return v < 9 ? k[v] : GL_ALWAYS;
}

// Gives one factor by itself. The two "both" values yield just their source half here; BlendPair
// adds the destination. Values with no case blend as ONE.
GLenum Blend(uint32_t v) {
    switch (v) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: case D3DBLEND_BOTHSRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: case D3DBLEND_BOTHINVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

// The "both" factors name the source and imply the destination.
void BlendPair(uint32_t src, uint32_t dst, GLenum* s, GLenum* d) {
    *s = Blend(src);
    *d = Blend(dst);
    // These overrides come after the plain translation, so the destination state is ignored for a
    // "both" source. BOTHSRCALPHA with a ZERO destination still gives SRC_ALPHA and
    // ONE_MINUS_SRC_ALPHA.
    if (src == D3DBLEND_BOTHSRCALPHA) *d = GL_ONE_MINUS_SRC_ALPHA;
    if (src == D3DBLEND_BOTHINVSRCALPHA) *d = GL_SRC_ALPHA;
}

// ADD has no case of its own and shares the default with unknown values.
GLenum BlendOp(uint32_t v) {
    switch (v) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over between the two APIs: the device's INCR wraps from 255 to 0 while GL_INCR
// stops at 255, so the SAT pair maps to the plain GL names and the plain pair to the WRAP ones.
// KEEP is the default.
GLenum StencilOp(uint32_t v) {
    switch (v) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Some states carry a float's bits in a 32-bit word, so the value is reinterpreted and not
// converted: 0x3F800000 becomes 1.0. Copying the bytes avoids the undefined behaviour of a pointer
// cast.
float AsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void Toggle(GLenum cap, bool on) {
    if (on) glEnable(cap);
    else glDisable(cap);
}

// Sets the whole block of states at once, whichever one changed. GlBindTargets must have run
// before it, because hasDepth and hasStencil describe the surface bound there.
void ApplyRenderStates(DvDevice* d) {
    GlDev* g = Gl(d);
    const uint32_t* rs = d->renderStates;
    // With no depth surface the test is turned off, whatever the state says. GL also stops depth
    // writes while the test is off, so the write mask below needs no such check.
    bool z = rs[D3DRS_ZENABLE] != 0 && g->hasDepth;
    Toggle(GL_DEPTH_TEST, z);
    glDepthFunc(Compare(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);

    bool stencil = rs[D3DRS_STENCILENABLE] != 0 && g->hasStencil;
    Toggle(GL_STENCIL_TEST, stencil);
    // Reference and masks are cut to the eight bits a stencil buffer holds, so a reference of
    // 0x1FF compares as 0xFF.
    GLint ref = (GLint)(rs[D3DRS_STENCILREF] & 0xFF);
    GLuint mask = rs[D3DRS_STENCILMASK] & 0xFF;
    glStencilFuncSeparate(GL_FRONT, Compare(rs[D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_FRONT, StencilOp(rs[D3DRS_STENCILFAIL]), StencilOp(rs[D3DRS_STENCILZFAIL]),
                        StencilOp(rs[D3DRS_STENCILPASS]));
    // GL keeps separate stencil state for back faces even when the device has one set for both.
    // With the two-sided mode off, the back faces must therefore be given the front values again,
    // or they would keep those of an earlier two-sided draw.
    bool twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
    glStencilFuncSeparate(GL_BACK, Compare(rs[twoSided ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC]), ref, mask);
    glStencilOpSeparate(GL_BACK, StencilOp(rs[twoSided ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL]),
                        StencilOp(rs[twoSided ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS]));
    glStencilMask(rs[D3DRS_STENCILWRITEMASK] & 0xFF);

    Toggle(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != 0);
    GLenum cs, cd, as, ad;
    BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &cs, &cd);
    // Alpha starts with the colour operation and factors, and only the separate-alpha state
    // replaces them, since glBlendFuncSeparate wants all four factors every time.
    GLenum cop = BlendOp(rs[D3DRS_BLENDOP]), aop = cop;
    as = cs;
    ad = cd;
    if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
        BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &as, &ad);
        aop = BlendOp(rs[D3DRS_BLENDOPALPHA]);
    }
    glBlendFuncSeparate(cs, cd, as, ad);
    glBlendEquationSeparate(cop, aop);
    // The factor is packed as ARGB with alpha in the top byte: 0x80FF0000 gives red 1.0, green and
    // blue 0, alpha 128/255 or about 0.5.
    uint32_t f = rs[D3DRS_BLENDFACTOR];
    glBlendColor((float)((f >> 16) & 0xFF) / 255.0f, (float)((f >> 8) & 0xFF) / 255.0f, (float)(f & 0xFF) / 255.0f,
                 (float)(f >> 24) / 255.0f);

    // A table is needed because the first mask's state number does not adjoin the other three, so
    // adding i to it would reach unrelated states.
    static const D3dRenderState kMasks[kMaxRenderTargets] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1,
                                                             D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        uint32_t m = rs[kMasks[i]];
        // Each target has its own four bits: a mask of 7 lets red, green and blue through and
        // holds alpha back.
        glColorMaski(i, (m & D3DCOLORWRITEENABLE_RED) != 0, (m & D3DCOLORWRITEENABLE_GREEN) != 0,
                     (m & D3DCOLORWRITEENABLE_BLUE) != 0, (m & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }

    uint32_t cull = rs[D3DRS_CULLMODE];
    Toggle(GL_CULL_FACE, cull != D3DCULL_NONE);
    // The device names the winding to remove and GL the face. Clockwise faces are GL's front here,
    // so CW culls GL_FRONT and CCW culls GL_BACK. For NONE the value is set too but has no effect
    // while culling is off.
    glCullFace(cull == D3DCULL_CW ? GL_FRONT : GL_BACK);
    uint32_t fill = rs[D3DRS_FILLMODE];
    glPolygonMode(GL_FRONT_AND_BACK, fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);

    float bias = AsFloat(rs[D3DRS_DEPTHBIAS]), slope = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
    bool offset = bias != 0.0f || slope != 0.0f;
    // GL enables the offset separately for filled, line and point polygons. All three follow the
    // same switch so that the bias still holds when the fill mode changes.
    Toggle(GL_POLYGON_OFFSET_FILL, offset);
    Toggle(GL_POLYGON_OFFSET_LINE, offset);
    Toggle(GL_POLYGON_OFFSET_POINT, offset);
    if (offset) {
        // The device's bias is a depth value; GL's counts steps of the depth buffer.
        bool d16 = d->depth && (d->depth->format == D3DFMT_D16 || d->depth->format == D3DFMT_D16_LOCKABLE);
        // The same bias needs a different count for each depth: 0.0001 is about 6.6 steps of a
        // 16-bit buffer but about 1678 of a 24-bit one. Formats other than the two D16 ones use
        // the 24-bit scale. This ties the render states to the bound depth surface, so a change of
        // targets must apply them again.
        float steps = d16 ? 65535.0f : 16777215.0f;
        glPolygonOffset(slope, bias * steps);
    }
    float size = AsFloat(rs[D3DRS_POINTSIZE]);
    // glPointSize raises an error for zero or negative sizes, so anything below 1 becomes 1.
    // Written this way round, the test also sends a NaN to 1.
    glPointSize(size >= 1.0f ? size : 1.0f);
    Toggle(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != 0);
    // GlClear leaves the scissor test on with its own rectangle and drops the applied states,
    // which brings the next draw through here to turn it off.
    glDisable(GL_SCISSOR_TEST);
}

// Addressing values with no case, zero included, repeat the texture.
GLint Wrap(uint32_t v) {
    switch (v) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
    }
}

// Unit u serves device sampler slot u (pixel samplers 0..15, then 256..260).
void ApplySamplers(DvDevice* d) {
    // Filtering and addressing go into sampler objects, one per unit, and not into the textures,
    // so one texture can be sampled differently from two slots.
    GlDev* g = Gl(d);
    for (uint32_t u = 0; u < kGlUnits; ++u) {
        const uint32_t* st = d->samplerStates[u];
        GLuint smp = g->samplers[u];
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, Wrap(st[D3DSAMP_ADDRESSU]));
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, Wrap(st[D3DSAMP_ADDRESSV]));
        glSamplerParameteri(smp, GL_TEXTURE_WRAP_R, Wrap(st[D3DSAMP_ADDRESSW]));
        uint32_t b = st[D3DSAMP_BORDERCOLOR];
        const GLfloat border[4] = {(float)((b >> 16) & 0xFF) / 255.0f, (float)((b >> 8) & 0xFF) / 255.0f,
                                   (float)(b & 0xFF) / 255.0f, (float)(b >> 24) / 255.0f};
        glSamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, border);
        // The filter values ascend from NONE through POINT and LINEAR to ANISOTROPIC, so this
        // comparison makes anisotropic filtering linear too, and the degree is set separately
        // below.
        bool magLinear = st[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        bool minLinear = st[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        uint32_t mip = st[D3DSAMP_MIPFILTER];
        // GL folds the device's minification and mip filters into one value: MINFILTER linear with
        // MIPFILTER point gives GL_LINEAR_MIPMAP_NEAREST. NONE for the mip filter picks a filter
        // without mipmaps, so only the base level is read.
        GLint minFilter = mip == D3DTEXF_NONE ? (minLinear ? GL_LINEAR : GL_NEAREST)
                          : mip == D3DTEXF_POINT ? (minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                                 : (minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR);
        glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, minFilter);
        // The device's "max mip level" is the index of the finest level it may use, which is a
        // lower limit in GL's terms: a value of 2 keeps levels 0 and 1 from being sampled.
        glSamplerParameterf(smp, GL_TEXTURE_MIN_LOD, (float)st[D3DSAMP_MAXMIPLEVEL]);
        glSamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, AsFloat(st[D3DSAMP_MIPMAPLODBIAS]));
        bool aniso = st[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || st[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // The parameter belongs to an extension, so it is set only where the device found it. A
        // slot without anisotropic filtering is set back to 1, as the sampler object would
        // otherwise keep its earlier degree.
        if (g->anisotropy)
            glSamplerParameterf(smp, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso ? (float)st[D3DSAMP_MAXANISOTROPY] : 1.0f);
    }
}

// Sets both targets of each unit, binding 0 to whichever is not used, so a cube map left from an
// earlier draw does not stay beside a new 2D texture. A slot whose texture has no GL storage binds
// name 0.
void ApplyTextures(DvDevice* d) {
    for (uint32_t u = 0; u < kGlUnits; ++u) {
        DvObj* t = d->textures[u];
        GlTex* r = t ? static_cast<GlTex*>(t->native) : nullptr;
        glActiveTexture(GL_TEXTURE0 + u);
        bool cube = r && r->target == GL_TEXTURE_CUBE_MAP;
        glBindTexture(GL_TEXTURE_2D, r && !cube ? r->name : 0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube ? r->name : 0);
    }
    // Resource code binds textures on whatever unit is active. Returning to unit 0 means such a
    // binding disturbs that unit only, and ApplyTextures repairs it when the textures are marked
    // changed.
    glActiveTexture(GL_TEXTURE0);
}

// The uniforms belong to the program in use, so this must follow glUseProgram. A location below
// zero means the program has no such uniform.
void ApplyViewportUniforms(DvDevice* d, GlProgram* p) {
    GlDev* g = Gl(d);
    const D3dViewport& vp = d->viewport;
    float w = (float)vp.width, h = (float)vp.height;
    // Clip space is 2 units wide, so a shift of s pixels is 2s/w: with s = 0.5 and w = 800 it is
    // 0.00125, half of one pixel's 0.0025. The third value is 1 when glClipControl is not in use
    // and switches on the program's own depth fix-up.
    if (p->pixelFix >= 0)
        glUniform4f(p->pixelFix, 2.0f * g->pixelShift / w, 2.0f * g->pixelShift / h, g->clipControl ? 0.0f : 1.0f, 0.0f);
    // Screen pixels to the device's clip space: x * 2 / w - 1 - 2 x0 / w, 1 - (y - y0) * 2 / h.
    if (p->ffScreen >= 0)
        glUniform4f(p->ffScreen, 2.0f / w, -1.0f - 2.0f * (float)vp.x / w, -2.0f / h, 1.0f + 2.0f * (float)vp.y / h);
}

void ApplyFixedFunction(DvDevice* d, GlProgram* p, uint32_t dirty) {
    // A new program needs the matrix even when no transform changed, because uniform values are
    // kept per program.
    if ((dirty & (DV_DIRTY_TRANSFORMS | DV_DIRTY_PROGRAM)) && p->ffMatrix >= 0) {
        // World x view x projection, for row vectors; uploaded as rows so GL's M * v is the device's v * M.
        float m[16] = {}, t[16] = {};
        const D3dMatrix& w = d->transforms[D3DTS_WORLD];
        const D3dMatrix& v = d->transforms[D3DTS_VIEW];
        const D3dMatrix& pr = d->transforms[D3DTS_PROJECTION];
        // Both products add into their arrays, which is why these start at zero. World and view
        // are joined first into t, and projection is applied to that. With row vectors a world
        // translation in x sits in m[3][0] and stays in element 12, where GL expects it.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) t[i * 4 + j] += w.m[i][k] * v.m[k][j];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k) m[i * 4 + j] += t[i * 4 + k] * pr.m[k][j];
        glUniformMatrix4fv(p->ffMatrix, 1, GL_FALSE, m);
    }
    // Render states count here because the texture factor is one of them, and textures because
    // hasTex depends on what is bound.
    if ((dirty & (DV_DIRTY_STAGES | DV_DIRTY_RENDER | DV_DIRTY_TEXTURES | DV_DIRTY_PROGRAM)) && p->ffStages >= 0) {
        GLint stages[8], args[8];
        GLfloat hasTex[2];
        for (int i = 0; i < 2; ++i) {
            const uint32_t* s = d->stageStates[i];
            // Packs each stage into one ivec4 here and one in args. The order must agree with the
            // generated program: colour operation, its two arguments, alpha operation; then the
            // two alpha arguments, the coordinate set and a filler.
            stages[i * 4 + 0] = (GLint)s[D3DTSS_COLOROP];
            stages[i * 4 + 1] = (GLint)s[D3DTSS_COLORARG1];
            stages[i * 4 + 2] = (GLint)s[D3DTSS_COLORARG2];
            stages[i * 4 + 3] = (GLint)s[D3DTSS_ALPHAOP];
            args[i * 4 + 0] = (GLint)s[D3DTSS_ALPHAARG1];
            args[i * 4 + 1] = (GLint)s[D3DTSS_ALPHAARG2];
            // The high word of this state holds flags for generated coordinates; only the low word
            // is the index of a coordinate set.
            args[i * 4 + 2] = (GLint)(s[D3DTSS_TEXCOORDINDEX] & 0xFFFF);
            args[i * 4 + 3] = 0;
            DvObj* t = d->textures[i];
            // Only a 2D texture counts. An empty slot and a cube map both report 0.
            hasTex[i] = t && t->kind == DV_TEXTURE ? 1.0f : 0.0f;
        }
        glUniform4iv(p->ffStages, 2, stages);
        glUniform4iv(p->ffArgs, 2, args);
        glUniform2fv(p->ffHasTex, 1, hasTex);
        uint32_t f = d->renderStates[D3DRS_TEXTUREFACTOR];
        glUniform4f(p->ffFactor, (float)((f >> 16) & 0xFF) / 255.0f, (float)((f >> 8) & 0xFF) / 255.0f,
                    (float)(f & 0xFF) / 255.0f, (float)(f >> 24) / 255.0f);
    }
}

// The three values glVertexAttribPointer takes for one element. The size is a component count,
// except that it can also be the token GL_BGRA.
struct AttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalised;
};

AttribFormat FormatOf(uint8_t type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return {1, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT2: return {2, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT3: return {3, GL_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT4: return {4, GL_FLOAT, GL_FALSE};
    // GL accepts GL_BGRA as a size only with normalised values, and unsigned bytes are among the
    // types it allows.
    case D3DDECLTYPE_D3DCOLOR: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    // A byte of 3 arrives in the program as 3.0; the UBYTE4N case below divides by 255 instead.
    case D3DDECLTYPE_UBYTE4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case D3DDECLTYPE_SHORT2: return {2, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_SHORT4: return {4, GL_SHORT, GL_FALSE};
    case D3DDECLTYPE_UBYTE4N: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case D3DDECLTYPE_SHORT2N: return {2, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_SHORT4N: return {4, GL_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT2N: return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case D3DDECLTYPE_USHORT4N: return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    // GL takes the packed types only with four components (or GL_BGRA), so the size is 4 though
    // the device type names three fields.
    case D3DDECLTYPE_UDEC3: return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case D3DDECLTYPE_DEC3N: return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case D3DDECLTYPE_FLOAT16_2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case D3DDECLTYPE_FLOAT16_4: return {4, GL_HALF_FLOAT, GL_FALSE};
    default: return {4, GL_FLOAT, GL_FALSE};
    }
}

// Points the attributes of the program at the streams the declaration names.
void ApplyInputs(DvDevice* d, GlProgram* p, const D3dDrawCall* call) {
    // Walks the declaration, finds a location for each element, then gives a constant to each
    // location left over. The bits in fed record which locations got an array, so a second pass
    // can switch off arrays that an earlier draw enabled.
    const std::vector<D3dVertexElement>& elements = d->declaration->elements;
    uint32_t fed = 0;
    uint32_t index = 0;
    for (const D3dVertexElement& e : elements) {
        // Stream 0xFF marks the end of a declaration, not a real stream.
        if (e.stream == 0xFF) break;
        std::string semantic = std::string(GlUsageName(e.usage)) + std::to_string(e.usageIndex);
        int location = -1;
        // An attribute without a semantic is matched by order instead: it takes the element whose
        // position in the declaration equals its location. The search does not stop at a hit, so
        // the last match wins.
        for (const GlVarying& a : p->attributes)
            if (a.semantic == semantic || (a.semantic.empty() && a.location == index)) location = (int)a.location;
        // Counted before the skip below, so elements the program does not read still hold their
        // place in the order.
        ++index;
        if (location < 0 || location >= (int)kGlMaxAttributes) continue;
        GLuint buffer;
        uintptr_t offset;
        GLsizei stride;
        // Vertices handed over with the call were copied into userBuffer by GlDraw and start at
        // its beginning. Otherwise the stream's own offset is added to the element's: a stream at
        // 32 with an element at 12 reads from byte 44.
        if (call->userVertices) {
            buffer = Gl(d)->userBuffer;
            offset = e.offset;
            stride = (GLsizei)call->userStride;
        } else {
            const DvStream& s = d->streams[e.stream];
            buffer = static_cast<GlBuf*>(s.buffer->native)->name;
            offset = (uintptr_t)s.offset + e.offset;
            stride = (GLsizei)s.stride;
        }
        AttribFormat f = FormatOf(e.type);
        // glVertexAttribPointer records the buffer bound at that moment, so each element binds its
        // own buffer first; elements of one declaration may come from different streams.
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer((GLuint)location, f.size, f.type, f.normalised, stride, (const void*)offset);
        glEnableVertexAttribArray((GLuint)location);
        fed |= 1u << location;
    }
    for (uint32_t l = 0; l < kGlMaxAttributes; ++l) {
        if (fed & (1u << l)) continue;
        // With its array off, a location reads the constant set below for every vertex.
        glDisableVertexAttribArray(l);
        // The fixed pipeline's diffuse colour is white when the vertices carry none.
        if (p->fixedVertex && l == 1) glVertexAttrib4f(l, 1.0f, 1.0f, 1.0f, 1.0f);
        else glVertexAttrib4f(l, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

// The triangle list is the default case.
GLenum Mode(D3dPrimitiveType type) {
    switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

}  // namespace

// Brings GL up to date and draws. The order matters: targets come first because they decide the
// depth and stencil states, then the program is chosen, and only then are uniforms and attributes
// set, since both depend on it. Without a live context the call does nothing and leaves the dirty
// bits alone.
void GlDraw(DvDevice* d, const D3dDrawCall* call) {
    if (!GlLive(d)) return;
    GlDev* g = Gl(d);
    GlMakeCurrent(d);
    GlBindTargets(d);
    uint32_t dirty = d->dirty;
    // GlBindTargets clears the targets bit itself, so a change of targets is no longer visible in
    // d->dirty. It drops appliedValid instead, and that turns into "everything changed" here.
    // Clears and copies use the same route.
    if (!g->appliedValid) dirty = DV_DIRTY_ALL;
    if (dirty & (DV_DIRTY_RENDER | DV_DIRTY_TARGETS)) ApplyRenderStates(d);
    if (dirty & (DV_DIRTY_VIEWPORT | DV_DIRTY_TARGETS)) {
        const D3dViewport& vp = d->viewport;
        glViewport((GLint)vp.x, (GLint)vp.y, (GLsizei)vp.width, (GLsizei)vp.height);
        glDepthRange(vp.minZ, vp.maxZ);
    }
    if (dirty & DV_DIRTY_SAMPLERS) ApplySamplers(d);
    if (dirty & DV_DIRTY_TEXTURES) ApplyTextures(d);
    GlDecl* decl = static_cast<GlDecl*>(d->declaration->native);
    // The declaration takes part in choosing the program, because pretransformed vertices need a
    // different one; a change of input alone can therefore switch programs.
    if (dirty & (DV_DIRTY_PROGRAM | DV_DIRTY_INPUT)) {
        GlProgram* p = GlProgramFor(d, d->vertexShader, d->pixelShader, decl->pretransformed);
        if (p != g->program) {
            g->program = p;
            // GL keeps uniform values in each program, so one just switched to may hold old
            // constants, viewport and alpha test values. Attribute locations can differ as well,
            // hence the input bit.
            dirty |= DV_DIRTY_PROGRAM | DV_DIRTY_VIEWPORT | DV_DIRTY_INPUT | DV_DIRTY_VS_CONSTANTS |
                     DV_DIRTY_PS_CONSTANTS | DV_DIRTY_RENDER;
            glUseProgram(p->program);
        }
    }
    GlProgram* p = g->program;
    if (!p || !p->program) {
        d->dirty = 0;
        g->appliedValid = true;
        return;  // the pair did not link: nothing is drawn, as said once when it failed
    }
    if (dirty & (DV_DIRTY_VIEWPORT | DV_DIRTY_PROGRAM | DV_DIRTY_TARGETS)) ApplyViewportUniforms(d, p);
    if ((dirty & (DV_DIRTY_RENDER | DV_DIRTY_PROGRAM)) && p->alphaTest >= 0) {
        // A disabled alpha test is sent as ALWAYS, so the program needs no separate switch.
        // Function and reference go over as the device's own numbers, the reference from 0 to 255
        // and not scaled to 1.
        uint32_t func = d->renderStates[D3DRS_ALPHATESTENABLE] ? d->renderStates[D3DRS_ALPHAFUNC] : D3DCMP_ALWAYS;
        glUniform2f(p->alphaTest, (float)func, (float)(d->renderStates[D3DRS_ALPHAREF] & 0xFF));
    }
    // Sends the registers from 0 up to the count the program uses. This needs the program to be
    // current, as glUniform4fv writes to the one in use.
    if ((dirty & DV_DIRTY_VS_CONSTANTS) && p->vsConstants >= 0 && p->vsCount)
        glUniform4fv(p->vsConstants, (GLsizei)p->vsCount, d->vsConstants[0]);
    if ((dirty & DV_DIRTY_PS_CONSTANTS) && p->psConstants >= 0 && p->psCount)
        glUniform4fv(p->psConstants, (GLsizei)p->psCount, d->psConstants[0]);
    if (p->ffMatrix >= 0 || p->ffStages >= 0) ApplyFixedFunction(d, p, dirty);
    if (call->userVertices) {
        glBindBuffer(GL_ARRAY_BUFFER, g->userBuffer);
        // Gives the buffer new storage for each such draw, so earlier draws still reading the old
        // contents are not disturbed. The cast comes before the multiplication to keep the product
        // in the wider type: 4 vertices of 20 bytes make 80.
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)call->vertexCount * call->userStride, call->userVertices,
                     GL_STREAM_DRAW);
        // Done whatever the dirty bits say, since the stride may differ from the last call and the
        // attributes may still point at stream buffers.
        ApplyInputs(d, p, call);
        dirty |= DV_DIRTY_INPUT;  // the next draw from buffers points the attributes back
    } else if (dirty & DV_DIRTY_INPUT) {
        ApplyInputs(d, p, call);
    }
    if (call->indexed && (dirty & DV_DIRTY_INDICES))
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GlBuf*>(d->indices->native)->name);
    GLenum mode = Mode(call->type);
    if (call->indexed) {
        bool wide = d->indices->format == D3DFMT_INDEX32;
        // The start is given in bytes: index 6 lies at byte 12 with 16-bit indices and at byte 24
        // with 32-bit ones. For an indexed draw vertexCount is the number of indices, and
        // baseVertex is added to each index read.
        glDrawElementsBaseVertex(mode, (GLsizei)call->vertexCount, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                 (const void*)((uintptr_t)call->startIndex * (wide ? 4 : 2)), call->baseVertex);
    } else {
        // User vertices are copied from their first one, so they start at 0 and startVertex does
        // not apply.
        glDrawArrays(mode, call->userVertices ? 0 : (GLint)call->startVertex, (GLsizei)call->vertexCount);
    }
    // After a draw from user memory the attributes still point into userBuffer, so the input stays
    // marked and the next draw sets them again.
    d->dirty = call->userVertices ? (DV_DIRTY_INPUT | DV_DIRTY_INDICES) : 0;
    g->appliedValid = true;
}

}  // namespace d3d9gl
