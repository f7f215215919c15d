// The device's states: render, sampler and texture-stage states with their
// defaults and the values each accepts, transforms, the viewport, texture
// bindings, vertex-processing mode and shader constants. A value outside a
// state's enumeration is refused, as are stages, samplers and registers past
// the device's capabilities.
#include <cstring>

#include "platform/d3d9/d3d9device.h"

namespace d3d9dev {

// One row serves two purposes: its value is the default, and its presence alone makes the state
// one that the render state calls accept.
struct StateDefault {
    D3dRenderState state;
    uint32_t value;
};

// Every render state the device accepts, with its value after creation and reset.
const StateDefault kRenderStateDefaults[] = {
    {D3DRS_ZENABLE, 1}, {D3DRS_FILLMODE, D3DFILL_SOLID}, {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL}, {D3DRS_ALPHAREF, 0}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_DITHERENABLE, 0}, {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_FOGENABLE, 0},
    {D3DRS_SPECULARENABLE, 0}, {D3DRS_FOGCOLOR, 0}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGSTART, 0},
    {D3DRS_FOGEND, 0x3F800000}, {D3DRS_FOGDENSITY, 0x3F800000}, {D3DRS_RANGEFOGENABLE, 0},
    {D3DRS_STENCILENABLE, 0}, {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_STENCILREF, 0}, {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF}, {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_WRAP0, 0}, {(D3dRenderState)129, 0}, {(D3dRenderState)130, 0}, {(D3dRenderState)131, 0},
    {(D3dRenderState)132, 0}, {(D3dRenderState)133, 0}, {(D3dRenderState)134, 0},
    {(D3dRenderState)135, 0}, {D3DRS_CLIPPING, 1}, {D3DRS_LIGHTING, 1}, {D3DRS_AMBIENT, 0},
    {D3DRS_FOGVERTEXMODE, 0}, {D3DRS_COLORVERTEX, 1}, {D3DRS_LOCALVIEWER, 1},
    {D3DRS_NORMALIZENORMALS, 0}, {D3DRS_DIFFUSEMATERIALSOURCE, 1}, {D3DRS_SPECULARMATERIALSOURCE, 2},
    {D3DRS_AMBIENTMATERIALSOURCE, 0}, {D3DRS_EMISSIVEMATERIALSOURCE, 0}, {D3DRS_VERTEXBLEND, 0},
    {D3DRS_CLIPPLANEENABLE, 0}, {D3DRS_POINTSIZE, 0x3F800000}, {D3DRS_POINTSIZE_MIN, 0x3F800000},
    {D3DRS_POINTSPRITEENABLE, 0}, {D3DRS_POINTSCALEENABLE, 0}, {D3DRS_POINTSCALE_A, 0x3F800000},
    {D3DRS_POINTSCALE_B, 0}, {D3DRS_POINTSCALE_C, 0}, {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF}, {D3DRS_PATCHEDGESTYLE, 0}, {D3DRS_DEBUGMONITORTOKEN, 0},
    {D3DRS_POINTSIZE_MAX, 0x42800000}, {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
    {D3DRS_COLORWRITEENABLE, 0xF}, {D3DRS_TWEENFACTOR, 0}, {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3}, {D3DRS_NORMALDEGREE, 1}, {D3DRS_SCISSORTESTENABLE, 0},
    {D3DRS_SLOPESCALEDEPTHBIAS, 0}, {D3DRS_ANTIALIASEDLINEENABLE, 0},
    {D3DRS_MINTESSELLATIONLEVEL, 0x3F800000}, {D3DRS_MAXTESSELLATIONLEVEL, 0x3F800000},
    {D3DRS_ADAPTIVETESS_X, 0}, {D3DRS_ADAPTIVETESS_Y, 0}, {D3DRS_ADAPTIVETESS_Z, 0x3F800000},
    {D3DRS_ADAPTIVETESS_W, 0}, {D3DRS_ENABLEADAPTIVETESSELLATION, 0},
    {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP}, {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS}, {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF}, {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF}, {D3DRS_SRGBWRITEENABLE, 0}, {D3DRS_DEPTHBIAS, 0},
    {D3DRS_WRAP8, 0}, {(D3dRenderState)199, 0}, {(D3dRenderState)200, 0}, {(D3dRenderState)201, 0},
    {(D3dRenderState)202, 0}, {(D3dRenderState)203, 0}, {(D3dRenderState)204, 0},
    {D3DRS_WRAP15, 0}, {D3DRS_SEPARATEALPHABLENDENABLE, 0}, {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO}, {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

// Indexed by state number. A state without a row in the table above stays false and is refused by
// both SetRenderState and GetRenderState, so supporting a new state starts with adding its row. A
// row's state must be below D3D_RENDER_STATE_LIMIT, because it indexes this array and renderStates
// unchecked.
bool g_stateValid[D3D_RENDER_STATE_LIMIT];
bool g_stateTableReady;

// Fills the lookup on the first call and returns at once afterwards. The functions that depend on
// the lookup call this first, so they don't rely on SetDefaultStates having run.
void StateTableInit() {
    if (g_stateTableReady) return;
    for (const StateDefault& d : kRenderStateDefaults) g_stateValid[d.state] = true;
    g_stateTableReady = true;
}

// Values outside the state's enumeration are refused.
bool RenderStateValueValid(D3dRenderState s, uint32_t v) {
    switch (s) {
    case D3DRS_ZENABLE: return v <= D3DZB_USEW;
    case D3DRS_FILLMODE: return v >= D3DFILL_POINT && v <= D3DFILL_SOLID;
    case D3DRS_SHADEMODE: return v >= D3DSHADE_FLAT && v <= D3DSHADE_PHONG;
    case D3DRS_SRCBLEND: case D3DRS_DESTBLEND: case D3DRS_SRCBLENDALPHA: case D3DRS_DESTBLENDALPHA:
        return v >= D3DBLEND_ZERO && v <= D3DBLEND_INVBLENDFACTOR;
    case D3DRS_CULLMODE: return v >= D3DCULL_NONE && v <= D3DCULL_CCW;
    case D3DRS_ZFUNC: case D3DRS_ALPHAFUNC: case D3DRS_STENCILFUNC: case D3DRS_CCW_STENCILFUNC:
        return v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS;
    // The reference is compared with 8-bit alpha, so 255 is the largest value.
    case D3DRS_ALPHAREF: return v <= 0xFF;
    case D3DRS_STENCILFAIL: case D3DRS_STENCILZFAIL: case D3DRS_STENCILPASS:
    case D3DRS_CCW_STENCILFAIL: case D3DRS_CCW_STENCILZFAIL: case D3DRS_CCW_STENCILPASS:
        return v >= D3DSTENCILOP_KEEP && v <= D3DSTENCILOP_DECR;
    case D3DRS_BLENDOP: case D3DRS_BLENDOPALPHA: return v >= D3DBLENDOP_ADD && v <= D3DBLENDOP_MAX;
    case D3DRS_COLORWRITEENABLE: case D3DRS_COLORWRITEENABLE1: case D3DRS_COLORWRITEENABLE2:
    case D3DRS_COLORWRITEENABLE3:
        // One bit for each of red, green, blue and alpha; a higher bit is refused.
        return v <= 0xF;
    case D3DRS_FOGTABLEMODE: case D3DRS_FOGVERTEXMODE: return v <= 3;
    // Reached by states that hold colours, masks, float bits or plain switches, where any 32-bit
    // value is taken. It is also reached by unknown states, so the caller has to test g_stateValid
    // first.
    default: return true;
    }
}

// Puts the states back to their starting values. It reads present and behaviour, so both must hold
// the new settings before the call. Texture bindings are not touched here.
void DvDevice::SetDefaultStates() {
    StateTableInit();
    std::memset(renderStates, 0, sizeof renderStates);
    for (const StateDefault& d : kRenderStateDefaults) renderStates[d.state] = d.value;
    // Replaces the table's value of 1: depth testing starts on only when the device makes its own
    // depth buffer, so this must come after the table loop.
    renderStates[D3DRS_ZENABLE] = present.enableAutoDepthStencil ? 1 : 0;
    for (auto& s : samplerStates) {
        std::memset(s, 0, sizeof s);
        // Address modes start at 1, so the zero left by memset would be a value that
        // SetSamplerState itself refuses. The loop covers the vertex sampler slots as well, since
        // they live in the same table.
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (uint32_t i = 0; i < kMaxStages; ++i) {
        uint32_t* t = stageStates[i];
        std::memset(t, 0, sizeof stageStates[i]);
        // Only stage 0 starts active: its colour is texture times current, its alpha the texture's
        // alone. The later stages are disabled until the application sets them.
        t[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        t[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        t[D3DTSS_COLORARG1] = t[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        t[D3DTSS_COLORARG2] = t[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage starts with the texture coordinate set of its own number, so stage 2 reads
        // set 2.
        t[D3DTSS_TEXCOORDINDEX] = i;
        t[D3DTSS_COLORARG0] = t[D3DTSS_ALPHAARG0] = t[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    for (D3dMatrix& m : transforms) {
        std::memset(&m, 0, sizeof m);
        // With the rest zeroed, ones on the diagonal make each transform the identity.
        for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    }
    std::memset(vsConstants, 0, sizeof vsConstants);
    std::memset(psConstants, 0, sizeof psConstants);
    for (uint32_t i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the byte in both halves of the 16-bit value, which gives a
        // straight ramp over the full range: 0 stays 0, 128 becomes 32896 and 255 becomes 65535.
        uint16_t v = (uint16_t)(i * 257);
        gamma.red[i] = gamma.green[i] = gamma.blue[i] = v;
    }
    // Only the software flag counts here, so a device created with just the mixed flag starts with
    // this off and can switch later through SetSoftwareVertexProcessing.
    softwareVp = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // The viewport covers the whole back buffer with the full depth range, so the back buffer size
    // in present must be final by now.
    viewport = {0, 0, present.backBufferWidth, present.backBufferHeight, 0.0f, 1.0f};
    dirty = DV_DIRTY_ALL;
}

// Accepts view, projection, the eight texture matrices and the world matrices; numbers in the gaps
// between them are refused. SetTransform and GetTransform use an accepted number directly as an
// index into transforms, so widening a range here means that the array must cover it.
bool TransformValid(uint32_t state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
           (state >= D3DTS_WORLD && state < D3DTS_WORLD + D3D_WORLD_MATRIX_LIMIT);
}

D3dResult DvDevice::SetTransform(uint32_t state, const D3dMatrix* matrix) {
    // Begin returns a token that End takes together with the result. The calls in this class that
    // open with Begin leave through End on success and failure alike, and a new early return has
    // to do the same.
    size_t e = Begin("SetTransform(%u)", state);
    if (!matrix || !TransformValid(state)) return End(e, D3DERR_INVALIDCALL);
    transforms[state] = *matrix;
    // Raised even when the matrix equals the stored one; no comparison is made, unlike in
    // SetRenderState.
    dirty |= DV_DIRTY_TRANSFORMS;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetTransform(uint32_t state, D3dMatrix* matrix) {
    size_t e = Begin("GetTransform(%u)", state);
    if (!matrix || !TransformValid(state)) return End(e, D3DERR_INVALIDCALL);
    *matrix = transforms[state];
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetViewport(const D3dViewport* vp) {
    // The arguments are read for the call text before they are checked, so a null pointer needs
    // its own branch here.
    size_t e = vp ? Begin("SetViewport(%u, %u, %u, %u, %g, %g)", vp->x, vp->y, vp->width, vp->height,
                          (double)vp->minZ, (double)vp->maxZ)
                  : Begin("SetViewport(null)");
    // The rectangle must lie inside render target 0, so a target has to be bound. The sums are
    // made in 64 bits: x = 0xFFFFFFFF with width 2 gives 4294967297 and is refused, where a 32-bit
    // sum would wrap to 1. The depth tests are written as negated ranges so that a NaN, which
    // fails every comparison, is refused too. minZ may be larger than maxZ.
    if (!vp || !targets[0] || vp->width == 0 || vp->height == 0 ||
        (uint64_t)vp->x + vp->width > targets[0]->width || (uint64_t)vp->y + vp->height > targets[0]->height ||
        !(vp->minZ >= 0.0f && vp->minZ <= 1.0f) || !(vp->maxZ >= 0.0f && vp->maxZ <= 1.0f))
        return End(e, D3DERR_INVALIDCALL);
    viewport = *vp;
    dirty |= DV_DIRTY_VIEWPORT;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetViewport(D3dViewport* vp) {
    size_t e = Begin("GetViewport()");
    if (!vp) return End(e, D3DERR_INVALIDCALL);
    *vp = viewport;
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetRenderState(D3dRenderState state, uint32_t value) {
    size_t e = Begin("SetRenderState(%u, %u)", state, value);
    StateTableInit();
    // The order matters: the limit is tested before the state indexes g_stateValid, and the value
    // is judged only for a state known to be in the table.
    if (state >= D3D_RENDER_STATE_LIMIT || !g_stateValid[state] || !RenderStateValueValid(state, value))
        return End(e, D3DERR_INVALIDCALL);
    // Compared before the store below, so setting a state to the value it already has succeeds
    // without marking the render states as changed.
    if (renderStates[state] != value) dirty |= DV_DIRTY_RENDER;
    renderStates[state] = value;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetRenderState(D3dRenderState state, uint32_t* value) {
    size_t e = Begin("GetRenderState(%u)", state);
    StateTableInit();
    // A state that is below the limit but has no row in the table is an error here, not a zero
    // result.
    if (!value || state >= D3D_RENDER_STATE_LIMIT || !g_stateValid[state]) return End(e, D3DERR_INVALIDCALL);
    *value = renderStates[state];
    return End(e, D3D_OK);
}

// Samplers 0..15 and the displacement and vertex samplers 256..260 share one table.
int SamplerSlot(uint32_t sampler) {
    // Turns an API sampler number into an index for textures and samplerStates. The second range
    // is packed right behind the first: with 16 ordinary samplers and a second range from 256,
    // number 258 becomes slot 18. Numbers between the ranges or past the end give -1, which
    // callers must test before indexing.
    if (sampler < kMaxSamplers) return (int)sampler;
    if (sampler >= kVertexSamplerFirst && sampler <= kVertexSamplerLast)
        return (int)(kMaxSamplers + sampler - kVertexSamplerFirst);
    return -1;
}

D3dResult DvDevice::SetTexture(uint32_t stage, D3d9BaseTexture* texture) {
    char b1[16];
    size_t e = Begin("SetTexture(%u, %s)", stage, Arg(texture, b1, sizeof b1));
    int slot = SamplerSlot(stage);
    if (slot < 0) return End(e, D3DERR_INVALIDCALL);
    // Stays null when the caller passes null, which is the valid way to empty a slot.
    DvObj* t = nullptr;
    if (texture) {
        t = Find(texture);
        // Besides being known to the device, the object must be a 2D or cube texture outside the
        // system-memory and scratch pools, as Direct3D 9 does not let the device sample from those
        // two.
        if (!t || (t->kind != DV_TEXTURE && t->kind != DV_CUBE) || t->pool == D3DPOOL_SYSTEMMEM ||
            t->pool == D3DPOOL_SCRATCH)
            return End(e, D3DERR_INVALIDCALL);
    }
    // The comparison has to come before Bind, which is handed the slot itself; afterwards the old
    // binding could no longer be told from the new one.
    if (textures[slot] != t) dirty |= DV_DIRTY_TEXTURES;
    Bind(&textures[slot], t);
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetTexture(uint32_t stage, D3d9BaseTexture** texture) {
    size_t e = Begin("GetTexture(%u)", stage);
    int slot = SamplerSlot(stage);
    if (!texture || slot < 0) return End(e, D3DERR_INVALIDCALL);
    DvObj* t = textures[slot];
    // The caller receives a reference of its own and must release it, following the COM rule for
    // returned interfaces. An empty slot is not an error: it gives null and D3D_OK.
    if (t) DvAddRef(t);
    *texture = t ? static_cast<D3d9BaseTexture*>(t->Iface()) : nullptr;
    return End(e, D3D_OK);
}

bool StageStateValid(D3dTextureStageState type, uint32_t value) {
    switch (type) {
    // Operations are numbered without gaps from D3DTOP_DISABLE, which is 1, so zero is refused as
    // well as anything above D3DTOP_LERP.
    case D3DTSS_COLOROP: case D3DTSS_ALPHAOP: return value >= D3DTOP_DISABLE && value <= D3DTOP_LERP;
    case D3DTSS_COLORARG1: case D3DTSS_COLORARG2: case D3DTSS_ALPHAARG1: case D3DTSS_ALPHAARG2:
    case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0: case D3DTSS_RESULTARG:
        // The two modifier bits are removed before the source is compared. A texture argument (2)
        // with the complement bit (0x10) is 0x12, reduces to 2 and passes; 7 is above
        // D3DTA_CONSTANT (6) and fails, as does any unknown higher bit.
        return (value & ~(D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) <= D3DTA_CONSTANT;
    case D3DTSS_BUMPENVMAT00: case D3DTSS_BUMPENVMAT01: case D3DTSS_BUMPENVMAT10: case D3DTSS_BUMPENVMAT11:
    case D3DTSS_TEXCOORDINDEX: case D3DTSS_BUMPENVLSCALE: case D3DTSS_BUMPENVLOFFSET:
    case D3DTSS_TEXTURETRANSFORMFLAGS: case D3DTSS_CONSTANT:
        // These hold float bits, indices with flags, or a colour, so only the state's number is
        // checked and not its value.
        return true;
    default:
        return false;
    }
}

D3dResult DvDevice::SetTextureStageState(uint32_t stage, D3dTextureStageState type, uint32_t value) {
    size_t e = Begin("SetTextureStageState(%u, %u, %u)", stage, type, value);
    // The smaller of the two bounds applies: the device may report fewer stages than the array
    // holds, and the array must not be overrun if it reports more.
    uint32_t limit = caps.maxTextureBlendStages < kMaxStages ? caps.maxTextureBlendStages : kMaxStages;
    if (stage >= limit || type >= D3D_STAGE_STATE_LIMIT || !StageStateValid(type, value))
        return End(e, D3DERR_INVALIDCALL);
    stageStates[stage][type] = value;
    dirty |= DV_DIRTY_STAGES;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetTextureStageState(uint32_t stage, D3dTextureStageState type, uint32_t* value) {
    size_t e = Begin("GetTextureStageState(%u, %u)", stage, type);
    if (!value || stage >= kMaxStages || type >= D3D_STAGE_STATE_LIMIT || !StageStateValid(type, 0))
        return End(e, D3DERR_INVALIDCALL);
    *value = stageStates[stage][type];
    return End(e, D3D_OK);
}

bool SamplerValueValid(D3dSamplerState type, uint32_t v) {
    switch (type) {
    case D3DSAMP_ADDRESSU: case D3DSAMP_ADDRESSV: case D3DSAMP_ADDRESSW:
        return v >= D3DTADDRESS_WRAP && v <= D3DTADDRESS_MIRRORONCE;
    case D3DSAMP_MAGFILTER: case D3DSAMP_MINFILTER:
        // The filter numbers have a gap: 0 to 3 run up to anisotropic, 4 and 5 are unused, and the
        // two quad filters are 6 and 7. A single upper bound would let the gap through.
        return v <= D3DTEXF_ANISOTROPIC || v == D3DTEXF_PYRAMIDALQUAD || v == D3DTEXF_GAUSSIANQUAD;
    // Between mip levels only none, point and linear are possible, so the anisotropic and quad
    // filters are refused here.
    case D3DSAMP_MIPFILTER: return v <= D3DTEXF_LINEAR;
    case D3DSAMP_MAXANISOTROPY: return v >= 1;
    // The remaining sampler states take any value. The range test is there for the type itself and
    // refuses number 0, which lies before the first sampler state.
    default: return type >= D3DSAMP_ADDRESSU && type <= D3DSAMP_DMAPOFFSET;
    }
}

D3dResult DvDevice::SetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t value) {
    size_t e = Begin("SetSamplerState(%u, %u, %u)", sampler, type, value);
    int slot = SamplerSlot(sampler);
    // The slot is tested first because SamplerSlot reports a bad number as -1, and the type limit
    // guards the second index into samplerStates.
    if (slot < 0 || type >= D3D_SAMPLER_STATE_LIMIT || !SamplerValueValid(type, value))
        return End(e, D3DERR_INVALIDCALL);
    if (samplerStates[slot][type] != value) dirty |= DV_DIRTY_SAMPLERS;
    samplerStates[slot][type] = value;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetSamplerState(uint32_t sampler, D3dSamplerState type, uint32_t* value) {
    size_t e = Begin("GetSamplerState(%u, %u)", sampler, type);
    int slot = SamplerSlot(sampler);
    // Type 0 is tested by hand because no value check runs here that would refuse it, as
    // SamplerValueValid does for the setter.
    if (!value || slot < 0 || type == 0 || type >= D3D_SAMPLER_STATE_LIMIT) return End(e, D3DERR_INVALIDCALL);
    *value = samplerStates[slot][type];
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetSoftwareVertexProcessing(int32_t software) {
    size_t e = Begin("SetSoftwareVertexProcessing(%d)", software);
    // Only a mixed device switches; the others keep the mode they were made with.
    bool mixed = (behaviour & D3DCREATE_MIXED_VERTEXPROCESSING) != 0;
    bool sw = (behaviour & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    // Asking a fixed device for the mode it already has succeeds: a hardware device accepts 0 and
    // refuses 1, a software device the reverse.
    if (!mixed && (software != 0) != sw) return End(e, D3DERR_INVALIDCALL);
    softwareVp = software != 0;
    return End(e, D3D_OK);
}


D3dResult DvDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    size_t e = Begin("SetVertexShaderConstantF(%u, %u)", start, count);
    // Registers past what the device reports are refused, and the array size caps that figure so
    // that the copy below stays inside vsConstants.
    uint32_t limit = caps.maxVertexShaderConst < kMaxVsConstants ? caps.maxVertexShaderConst : kMaxVsConstants;
    // The sum is widened because start 0xFFFFFFFF with count 1 would wrap to 0 in 32 bits and
    // pass. A null pointer is allowed only with a count of zero.
    if ((count && !data) || (uint64_t)start + count > limit) return End(e, D3DERR_INVALIDCALL);
    // A register is four floats, 16 bytes, so start 4 with count 2 copies 32 bytes into registers
    // 4 and 5. With count 0 the copy is skipped, as data may then be null and start may be one
    // past the last register.
    if (count) std::memcpy(vsConstants[start], data, (size_t)count * 16);
    dirty |= DV_DIRTY_VS_CONSTANTS;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) {
    size_t e = Begin("GetVertexShaderConstantF(%u, %u)", start, count);
    // Bounded by the array and not by the device's capabilities, so where the device reports fewer
    // registers, the ones above its limit can be read although the setter refuses them.
    if ((count && !data) || (uint64_t)start + count > kMaxVsConstants) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(data, vsConstants[start], (size_t)count * 16);
    return End(e, D3D_OK);
}

D3dResult DvDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    size_t e = Begin("SetPixelShaderConstantF(%u, %u)", start, count);
    // The copy below has no other bound, so PsConstantLimit must never return more than the number
    // of rows in psConstants.
    if ((count && !data) || (uint64_t)start + count > PsConstantLimit()) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(psConstants[start], data, (size_t)count * 16);
    dirty |= DV_DIRTY_PS_CONSTANTS;
    return End(e, D3D_OK);
}

D3dResult DvDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) {
    size_t e = Begin("GetPixelShaderConstantF(%u, %u)", start, count);
    // Uses the fixed array size, as the vertex getter does, and not the limit that the pixel
    // setter applies.
    if ((count && !data) || (uint64_t)start + count > kMaxPsConstants) return End(e, D3DERR_INVALIDCALL);
    if (count) std::memcpy(data, psConstants[start], (size_t)count * 16);
    return End(e, D3D_OK);
}


}  // namespace d3d9dev
