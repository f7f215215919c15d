// Post effects.
//
// The drawing the render passes do, and the screen blur they share. The
// blur is separable: each step draws a horizontal pass from the source
// into pass target A and a vertical pass from A into the destination's
// level. A is of a fixed (limited) size, so a destination smaller than A
// uses only its corner; strips beside that corner are filled with the
// source's edge, so that the vertical pass's linear taps near the corner's
// border read the edge and not what an earlier blur left in A. At
// capability level 2 and above the blur takes seven taps a pass, below it
// four (one a texture stage).
//
// Bloom copies the frame into pass target B, writes the glow mask from the
// normal buffer into B's alpha, blurs B and adds it to the frame with a
// strength that follows the angle of each pixel's view ray (to the
// vertical, and with the directional flag to a direction). When the frame
// was drawn into a colour surface of its own and the output is the back
// buffer, the pass composes: it reads the frame and overwrites the output;
// otherwise it adds onto the output. Speed blur blends taps along the
// screen motion of the camera over the frame. Degenerate parameters (equal
// ramp angles, a zero scale) give a constant, never a division by zero.
#include "vx2api/vx3d/pc/vxposteffect.h"

#include <cmath>
#include <cstring>

#include "pc/d3dcalls.h"
#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxrndrhelp.h"
#include "vx2api/vx3d/pc/vxsubwindow.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr u32 kClamp = 2;            // address mode of the setters
constexpr u32 kNone = 0, kPoint = 1, kLinear = 2;
constexpr f32 kSeven[7] = {0.34f, 0.18f, 0.10f, 0.05f, 0.18f, 0.10f, 0.05f};
constexpr f32 kSevenSteps[7] = {0, 1, 2, 3, -1, -2, -3};

void BindPair(const VxProgramPair* p) {
    d3dSetVertexShader(p ? p->vertexShader : nullptr);
    d3dSetPixelShader(p ? p->pixelShader : nullptr);
}

void Vertex(u32 reg, f32 x, f32 y, f32 z, f32 w) {
    const f32 v[4] = {x, y, z, w};
    d3dSetVertexShaderConstantF(reg, v, 1);
}

void Pixel(u32 reg, f32 x, f32 y, f32 z, f32 w) {
    const f32 v[4] = {x, y, z, w};
    d3dSetPixelShaderConstantF(reg, v, 1);
}

// A level's size, at least one texel each way.
void LevelSize(const VxSurface* s, u32 level, u32* w, u32* h) {
    VxSurfaceGetLevelSize(s, level, w, h);
    if (*w == 0) *w = 1;
    if (*h == 0) *h = 1;
}

void Sampling(VxSurface* s, u32 level, u32 filter, u32 mip) {
    VxSurfaceSetAddressModes(s, kClamp, kClamp);
    VxSurfaceSetMipRange(s, level, level);
    VxSurfaceSetFilters(s, filter, filter, mip);
}

void Into(VxTargetSet* set, VxSurface* surface, u32 level) {
    VxTargetSetBindView(set, 0, surface, level);
    VxRndrSetTargets(set);
}

f32 Ratio(f32 a, f32 b) { return b != 0.0f ? a / b : 0.0f; }

// One step of the blur: source (its level) through A into the destination.
struct Step {
    VxSurface* source;
    u32 sourceLevel;
    VxSurface* destination;
    u32 destinationLevel;
};

Step StepOf(u32 i, VxSurface* src, u32 srcLevel, VxSurface* dst, u32 dstLevel, int same) {
    Step s{src, srcLevel, same ? dst : dst + dstLevel + i, same ? dstLevel + i : 0};
    if (i > 0) {
        s.source = same ? dst : dst + dstLevel + i - 1;
        s.sourceLevel = same ? dstLevel + i - 1 : 0;
    }
    return s;
}

void EdgeStrips(u32 dw, u32 dh, u32 aw, u32 ah, f32 weight, u32 reg, VxProgramPair* edge) {
    const u32 b = 3 * (u32)std::ceil(weight > 0.0f ? weight : 0.0f);
    if (!edge || b == 0) return;
    BindPair(edge);
    if (dh < ah) {
        Vertex(reg, 1, 0, 0, 1);
        VxRndrSetViewportRect(0, (s32)dh, (s32)dw, (s32)(b < ah - dh ? b : ah - dh));
        VxRndrDrawScreenQuad();
    }
    if (dw < aw) {
        Vertex(reg, 0, 1, 1, 0);
        VxRndrSetViewportRect((s32)dw, 0, (s32)(b < aw - dw ? b : aw - dw), (s32)dh);
        VxRndrDrawScreenQuad();
    }
}

// What one pass of a step draws with: the source and the destination's
// level with their sizes, the tap spacing, pass target A and the blur's
// target set.
struct Pass {
    VxSurface* source;
    u32 sourceLevel;
    VxSurface* destination;
    u32 destinationLevel;
    u32 sw, sh, dw, dh, aw, ah;
    f32 dx, dy, weight;
    VxSurface* a;
    VxTargetSet* set;
    VxProgramPair* pair;
    VxProgramPair* edge;
};

// A filter's constants and sampling for its horizontal pass (from the
// source, into A) and its vertical pass (from A, into the destination).
struct Filter {
    void (*horizontal)(const Pass& p);
    void (*vertical)(const Pass& p);
    u32 edgeRegister;
};

void SevenHorizontal(const Pass& p) {
    for (u32 k = 0; k < 7; ++k) Vertex(VX_BLUR7_TAPS + k, kSevenSteps[k] * p.dx, 0, kSeven[k], 0);
    Vertex(VX_BLUR7_SCALE, 1, 1, -0.5f / (f32)p.sw, -0.5f / (f32)p.sh);
    Sampling(p.source, p.sourceLevel, p.sw > p.dw || p.sh > p.dh ? kLinear : kPoint, kPoint);
    VxSurfaceBind(0, p.source);
}
void SevenVertical(const Pass& p) {
    for (u32 k = 0; k < 7; ++k) Vertex(VX_BLUR7_TAPS + k, 0, kSevenSteps[k] * p.dy, kSeven[k], 0);
    Vertex(VX_BLUR7_SCALE, (f32)p.dw / (f32)p.aw, (f32)p.dh / (f32)p.ah, 1.0f / (f32)p.aw, 1.0f / (f32)p.ah);
    Sampling(p.a, 0, kPoint, kNone);
    VxSurfaceBind(0, p.a);
}
// The four-tap filter samples one tap a texture stage.
void FourHorizontal(const Pass& p) {
    Pixel(VX_BLUR4_WEIGHTS, 0.25f, 0.25f, 0.25f, 0.25f);
    Vertex(VX_BLUR4_TAPS + 0, -0.5f * p.dx, p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 1, p.dx, 0.5f * p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 2, 0.5f * p.dx, -p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 3, -p.dx, 0.5f * p.dy, 0, 0);
    Vertex(VX_BLUR4_SCALE, 1, 1, 0, 0);
    Sampling(p.source, p.sourceLevel, kLinear, kPoint);
    for (u32 stage = 0; stage < 4; ++stage) VxSurfaceBind(stage, p.source);
}
void FourVertical(const Pass& p) {
    Pixel(VX_BLUR4_WEIGHTS, 0.25f, 0.25f, 0.25f, 0.25f);
    Vertex(VX_BLUR4_TAPS + 0, 0.5f * p.dx, p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 1, p.dx, -0.5f * p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 2, -0.5f * p.dx, -p.dy, 0, 0);
    Vertex(VX_BLUR4_TAPS + 3, -p.dx, -0.5f * p.dy, 0, 0);
    Vertex(VX_BLUR4_SCALE, (f32)p.dw / (f32)p.aw, (f32)p.dh / (f32)p.ah, 1.0f / (f32)p.aw, 1.0f / (f32)p.ah);
    Sampling(p.a, 0, kLinear, kNone);
    for (u32 stage = 0; stage < 4; ++stage) VxSurfaceBind(stage, p.a);
}

constexpr Filter kSevenTap = {SevenHorizontal, SevenVertical, VX_BLUR7_EDGE};
constexpr Filter kFourTap = {FourHorizontal, FourVertical, VX_BLUR4_EDGE};

u32 Blur(const Filter& f, VxSurface* src, u32 srcLevel, VxSurface* dst, u32 dstLevel, u32 passes, u32 levels,
         int same, f32 weight, VxProgramPair* pair, VxProgramPair* edge) {
    Pass p{};
    p.a = VxRndrGetPassTarget(0);
    p.set = VxPostEffectGetSet(0);
    if (!src || !dst || !p.a || !p.set) return levels;
    p.aw = VxSurfaceGetWidth(p.a);
    p.ah = VxSurfaceGetHeight(p.a);
    p.weight = weight;
    p.pair = pair;
    p.edge = edge;
    for (u32 i = 0; i < levels; ++i) {
        const Step s = StepOf(i, src, srcLevel, dst, dstLevel, same);
        p.source = s.source;
        p.sourceLevel = s.sourceLevel;
        p.destination = s.destination;
        p.destinationLevel = s.destinationLevel;
        LevelSize(p.destination, p.destinationLevel, &p.dw, &p.dh);
        for (u32 n = 0; n < passes; ++n) {
            if (n > 0) {
                p.source = p.destination;
                p.sourceLevel = p.destinationLevel;
            }
            LevelSize(p.source, p.sourceLevel, &p.sw, &p.sh);
            p.dx = weight / (f32)p.sw;
            p.dy = weight / (f32)p.sh;
            Into(p.set, p.a, 0);
            VxRndrSetViewportRect(0, 0, (s32)p.dw, (s32)p.dh);
            BindPair(pair);
            f.horizontal(p);
            VxRndrDrawScreenQuad();
            EdgeStrips(p.dw, p.dh, p.aw, p.ah, weight, f.edgeRegister, edge);
            Into(p.set, p.destination, p.destinationLevel);
            VxRndrSetViewportRect(0, 0, (s32)p.dw, (s32)p.dh);
            BindPair(pair);
            f.vertical(p);
            VxRndrDrawScreenQuad();
        }
    }
    return levels;
}

}  // namespace

u32 VxRndrBlurSevenTap(VxSurface* src, u32 srcLevel, VxSurface* dst, u32 dstLevel, u32 passes, u32 levels, int same,
                       f32 weight, VxProgramPair* pair) {
    return Blur(kSevenTap, src, srcLevel, dst, dstLevel, passes, levels, same, weight, pair,
                VxBuiltinStartupPair(VX_PAIR_FILTER7));
}

u32 VxRndrBlurFourTap(VxSurface* src, u32 srcLevel, VxSurface* dst, u32 dstLevel, u32 passes, u32 levels, int same,
                      f32 weight, VxProgramPair*) {
    return Blur(kFourTap, src, srcLevel, dst, dstLevel, passes, levels, same, weight, VxBuiltinStartupPair(VX_PAIR_BLUR4),
                VxBuiltinStartupPair(VX_PAIR_FILTER4));
}

u32 VxRndrBlur(VxSurface* src, u32 srcLevel, VxSurface* dst, u32 dstLevel, u32 passes, u32 levels, int same, f32 weight,
               VxProgramPair* pair) {
    if (VxPcShaderLevel >= 2) return VxRndrBlurSevenTap(src, srcLevel, dst, dstLevel, passes, levels, same, weight, pair);
    return VxRndrBlurFourTap(src, srcLevel, dst, dstLevel, passes, levels, same, weight, pair);
}

// ---- bloom ----

void VxBloomPassExecute(VxRenderPass* pass) {
    VxBloomPass* b = (VxBloomPass*)pass;
    if (!b->bloom.base.request || !b->block) return;
    const f32* p = b->block;
    VxPostEffectBinding* colour = VxPostEffectGetBinding(VX_POSTFX_COLOUR);
    VxPostEffectBinding* normal = VxPostEffectGetBinding(VX_POSTFX_NORMAL);
    colour->applied = 1;
    normal->applied = 1;
    VxSurface* target = VxRndrGetPassTarget(1);
    if (!target) return;
    if (b->viewB.deviceSurface) VxPcCopyRenderTarget(b->viewB.deviceSurface, D3DTEXF_LINEAR);
    VxProgramPair* blur = VxBuiltinStartupPair(VX_PAIR_BLUR7);
    if (normal->surface && b->own) {
        if (b->ownBound != target || VxTargetSetGetSurface(b->own, 0, nullptr, 0) != target) {
            VxTargetSetBindView(b->own, 0, target, 0);
            b->ownBound = target;
        }
        VxRndrSetTargets(b->own);
        VxRndrSetViewportRect(0, 0, (s32)VxSurfaceGetWidth(target), (s32)VxSurfaceGetHeight(target));
        VxSurfaceBind(0, normal->surface);
        BindPair(VxBuiltinStartupPair(VX_PAIR_BLOOM_SOURCE));
        VxPcSetColourWriteMask(1, 0, VX_PC_TARGET_MAIN);
        VxRndrDrawScreenQuad();
        VxPcSetColourWriteMask(0, 0, VX_PC_TARGET_MAIN);
        VxRndrBlur(target, 0, target, 0, 5, 1, 0, 1.0f, blur);
    } else {
        VxRndrBlur(target, 0, target, 0, 2, 1, 0, 1.0f, blur);
    }

    VxTargetSet* out = VxPostEffectGetOutput();
    if (out) {
        VxRndrSetTargets(out);
        VxRndrSetViewportRect(0, 0, (s32)VxTargetSetGetWidth(out), (s32)VxTargetSetGetHeight(out));
    }
    const bool direct = VxPostEffectComposesDirectly(out) != 0;
    const bool directional = p[9] != 0.0f;
    BindPair(b->pairs[(directional ? 2 : 0) + (direct ? 0 : 1)]);
    if (VxPcShaderLevel < 4) {
        // The camera, as the camera load computes it for the materials.
        const VxRndrDeviceState* ds = VxRndrGetDeviceState();
        VuMtx view, inverse = VxMtxIdentity, projection;
        std::memcpy(view.m, ds->view.m, sizeof view.m);
        std::memcpy(projection.m, ds->projection.m, sizeof projection.m);
        VxMtxInvert(&inverse, &view);
        d3dSetVertexShaderConstantF(VX_BLOOM_VIEW, inverse.m, 4);
        f32 l = 0, r = 0, bo = 0, t = 0, n = 0, f = 0;
        VxMtxGetFrustum(&projection, &l, &r, &bo, &t, &n, &f);
        Vertex(VX_BLOOM_PROJECTION, n, f, f - n, Ratio(1.0f, projection.m[10]));
        Vertex(VX_BLOOM_FRUSTUM, l, r - l, bo, t - bo);
    }
    Vertex(b->registers[0], p[5] * b->bloom.intensity, p[8], 0, 0);
    Vertex(b->registers[1], p[2] * p[5], (p[4] - p[2]) * p[5], p[1] / 180.0f, Ratio(180.0f, p[3] - p[1]));
    if (directional) {
        Vertex(b->registers[2], p[5] * p[16], (p[14] - p[16]) * p[5], p[13] * kPi / 180.0f,
               Ratio(180.0f, (p[15] - p[13]) * kPi));
        VxVec d = {p[10], p[11], p[12]};
        VxVecNormalise(&d, &d);
        Vertex(b->registers[3], d.x, d.y, d.z, p[17]);
    }
    VxSurfaceSetFilters(target, kLinear, kLinear, kLinear);
    VxSurfaceBind(VX_BLOOM_BLUR_STAGE, target);
    if (direct && colour->surface) VxSurfaceBind(0, colour->surface);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 0);
    if (direct) {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    } else {
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        d3dSetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    }
    VxRndrDrawScreenQuad();
}

// ---- speed blur ----

void VxSpeedBlurMotionVector(const VxSpeedBlurPass* pass, VxVec4* out) {
    *out = VxVec4{0, 0, 0, 1};
    if (!pass || !pass->block) return;
    const f32* p = pass->block;
    VuMtx current, previous, inverse = VxMtxIdentity;
    std::memcpy(current.m, p + 1, sizeof current.m);
    std::memcpy(previous.m, p + 17, sizeof previous.m);
    VxMtxInvert(&inverse, &current);
    const VxVec point = {inverse.m[12], inverse.m[13], inverse.m[14]};
    VxVec4 v;
    VxVecMtxTransformFull(&previous, &point, &v);
    if (!(v.z >= 0.0f && v.w >= VX_MOTION_MIN_W)) return;
    const f32 strength = p[34];
    f32 x = v.x / v.w * VxRndrSub.scaleX * strength;
    f32 y = v.y / v.w * VxRndrSub.scaleY * strength;
    const f32 z = v.z / v.w * VX_MOTION_DEPTH_SCALE * strength;
    x = x < -VX_MOTION_LIMIT ? -VX_MOTION_LIMIT : (x > VX_MOTION_LIMIT ? VX_MOTION_LIMIT : x);
    y = y < -VX_MOTION_LIMIT ? -VX_MOTION_LIMIT : (y > VX_MOTION_LIMIT ? VX_MOTION_LIMIT : y);
    *out = VxVec4{x, y, z, 0};
}

void VxSpeedBlurPassExecute(VxRenderPass* pass) {
    VxSpeedBlurPass* s = (VxSpeedBlurPass*)pass;
    if (!s->block) return;
    VxVec4 motion;
    VxSpeedBlurMotionVector(s, &motion);
    if (s->viewB.deviceSurface) VxPcCopyRenderTarget(s->viewB.deviceSurface, D3DTEXF_LINEAR);
    Vertex(s->reg, 0, VX_MOTION_FACTOR * s->block[34], 0, 0);
    Vertex(s->reg + 1, motion.x, motion.y, motion.z, motion.w);
    BindPair(s->pair);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 0);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
    VxSurface* target = VxRndrGetPassTarget(1);
    if (target) {
        Sampling(target, 0, kLinear, kNone);
        const u32 stages = VxPcShaderLevel < 2 ? 4 : 1;
        for (u32 stage = 0; stage < stages; ++stage) VxSurfaceBind(stage, target);
    }
    if (VxTargetSet* out = VxPostEffectGetOutput()) {
        VxRndrSetTargets(out);
        VxRndrSetViewportRect(0, 0, (s32)VxTargetSetGetWidth(out), (s32)VxTargetSetGetHeight(out));
    }
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d3dSetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    VxRndrDrawScreenQuad();
}

// ---- the screen filters ----

void VxFilterPassOffsets(const VxFilterPass* f, f32* scale, f32 offsets[VX_RADIAL_TAPS]) {
    const f32 s = Ratio(f->b, f->a);
    *scale = s;
    for (u32 i = 0; i < VX_RADIAL_TAPS; ++i)
        offsets[i] = (std::pow((f32)(i + 1) / (f32)VX_RADIAL_TAPS, f->exponent) - 0.5f) * s;
}

void VxFilterPassExecute(VxRenderPass* pass) {
    VxFilterPass* f = (VxFilterPass*)pass;
    if (!f->pair)
        f->pair = VxBuiltinProgramPair(0, VxBuiltinProgramCode(VX_BP_SCREEN_VS), VxBuiltinProgramCode(VX_BP_RADIAL_PS));
    f32 s, offsets[VX_RADIAL_TAPS];
    VxFilterPassOffsets(f, &s, offsets);
    Pixel(VX_FILTER_PARAMS, s, f->strength, 0, 0);
    for (u32 i = 0; i < VX_RADIAL_TAPS; ++i) Pixel(VX_FILTER_PARAMS + 1 + i, offsets[i], 0, 0, 0);
    VxTargetSet* out = VxPostEffectGetOutput();
    VxPostEffectBinding* colour = VxPostEffectGetBinding(VX_POSTFX_COLOUR);
    colour->applied = 1;
    if (out) {
        VxRndrSetTargets(out);
        VxRndrSetViewportRect(0, 0, (s32)VxTargetSetGetWidth(out), (s32)VxTargetSetGetHeight(out));
    }
    if (colour->surface) VxSurfaceBind(0, colour->surface);
    BindPair(f->pair);
    VxRndrDrawScreenQuad();
    if (out) VxPostEffectSetColour(VxPostEffectViewSurface(&out->views[0]));
}

void VxTrailPassWeights(const VxTrailPass* t, f32* weights) {
    const u32 n = t->taps < 1 ? 1 : (t->taps > VX_TRAIL_MAX_TAPS ? VX_TRAIL_MAX_TAPS : t->taps);
    f32 sum = 0.0f;
    for (u32 i = 0; i < n; ++i) sum += weights[i] = std::pow((f32)(i + 1) / (f32)n, t->exponent);
    f32 running = 0.0f;
    for (u32 i = 0; i < n; ++i) {
        running += Ratio(weights[i], sum);
        weights[i] = running;
    }
}

void VxTrailPassExecute(VxRenderPass* pass) {
    VxTrailPass* t = (VxTrailPass*)pass;
    f32 w[VX_TRAIL_MAX_TAPS];
    VxTrailPassWeights(t, w);
    const u32 n = t->taps < 1 ? 1 : (t->taps > VX_TRAIL_MAX_TAPS ? VX_TRAIL_MAX_TAPS : t->taps);
    t->frame %= n;
    Pixel(VX_TRAIL_WEIGHT, w[t->frame], 0, 0, 0);
    t->frame = (t->frame + 1) % n;
    VxPostEffectBinding* colour = VxPostEffectGetBinding(VX_POSTFX_COLOUR);
    colour->applied = 1;
    if (t->accumulation && t->accumulationSet) {
        Into(t->accumulationSet, t->accumulation, 0);
        VxRndrSetViewportRect(0, 0, (s32)VxSurfaceGetWidth(t->accumulation), (s32)VxSurfaceGetHeight(t->accumulation));
        if (colour->surface) VxSurfaceBind(0, colour->surface);
        BindPair(t->pair);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        d3dSetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3dSetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        VxRndrDrawScreenQuad();
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    }
    VxTargetSet* out = VxPostEffectGetOutput();
    if (!out) return;
    VxRndrSetTargets(out);
    VxRndrSetViewportRect(0, 0, (s32)VxTargetSetGetWidth(out), (s32)VxTargetSetGetHeight(out));
    if (t->accumulation) VxSurfaceBind(0, t->accumulation);
    BindPair(t->copy);
    VxRndrDrawScreenQuad();
    VxPostEffectSetColour(VxPostEffectViewSurface(&out->views[0]));
}
