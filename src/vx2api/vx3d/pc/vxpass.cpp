// Render passes.
//
// A render pass is a full-screen effect run after the scene of a render
// stage: bloom, speed blur, the screen-space shadow, and two screen filters
// (radial and trail) that exist but that the frame never asks for. Each
// kind is a record whose first member is the pass base (a request byte and
// a render-target set) and whose operations table replaces the base's
// operations it has its own for, in the base's slot order. The final pass
// holds the finished picture for screenshots; nothing runs it.
//
// Passes are made once at start-up from the graphics feature mask, at the
// renderer's memory cursor (no room: the pass stays null). The frame draw
// asks for passes by request value while it replays the stages; after a
// stage that asked for any, the chain runs every pass that is active, in a
// fixed order, each writing to the intermediate target (the scene set) and
// the last to the destination, then ends their frame. The chain reads the
// frame's buffers through five post-effect bindings registered by name in
// the named-parameter table.
//
// Limits: 32 shadow-map sets queued a frame (further ones refused with a
// warning). Main thread only.
#include "vx2api/vx3d/pc/vxpass.h"

#include <cstring>

#include "pc/d3dcore.h"
#include "vx2api/vx3d/pc/vxnamedparam.h"
#include "vx2api/vx3d/pc/vxposteffect.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vxcore/vxerror.h"

// A null pointer in here means that the mask did not ask for the pass or that the cursor had no
// room for it, so users of the registry have to test before they call.
VxRenderPassRegistry VxRndrPasses;

const char* const VX_POSTFX_OUTPUT_NAME = "postEffect.outFramebuffer";
// The order is that of the binding indices and of kTargetIndex. In the list of registered names
// these sit one place higher, after the output's.
const char* const VX_POSTFX_NAMES[VX_POSTFX_BUFFERS] = {"postEffect.colorBuffer", "postEffect.normalBuffer",
                                                         "postEffect.velocityBuffer", "postEffect.depthRTBuffer",
                                                         "postEffect.depthBuffer"};

namespace {

// Which view of the current target set each buffer is read from. The velocity and depthRT buffers
// share view 2.
constexpr u32 kTargetIndex[VX_POSTFX_BUFFERS] = {0, 1, 2, 2, VX_TARGET_DEPTH};
constexpr u32 kUnboundStages = 6;
constexpr u32 kFilterSetFlag = 1u << 5;
constexpr u32 kShadowSetFlag = 1u << 4;

// Cleared as a whole by VxRenderPassesDestroy, so the names have to be registered after the passes
// are created, not before.
struct Bindings {
    VxPostEffectBinding buffers[VX_POSTFX_BUFFERS];
    VxTargetSet* output;
    s32 names[VX_POSTFX_BUFFERS + 1];  // entries in the named-parameter table, the output's first
    VxTargetSet* sets[2];
};
Bindings g_bind;
// The shadow's real work comes in through these. A hook may be null, and the wrappers below test
// for that before they call.
VxShadowPassHooks g_shadowHooks;

// Drops the surface and restores the default view index, so a buffer bound for an earlier run
// cannot be read by a later one.
void ResetBinding(int i) { g_bind.buffers[i] = VxPostEffectBinding{nullptr, kTargetIndex[i], 1, 0}; }

// ---- the base ----

void BaseDestroy(VxRenderPass* p, u32);
// Makes the set when there is none, so a repeated call does not leak the first one.
void BaseCreate(VxRenderPass* p) {
    if (!p->target) p->target = VxTargetSetCreate();
}
void BaseRelease(VxRenderPass* p) {
    VxTargetSetFree(p->target);
    p->target = nullptr;
}
// Fills slots a pass has no work for, so the chain can call them without a null test.
void Nothing(VxRenderPass*) {}
void NothingSized(VxRenderPass*, u32, u32) {}
void BaseEndFrame(VxRenderPass* p) { p->request = 0; }
int BaseIsActive(const VxRenderPass* p) { return p->request; }
VxTargetSet* BaseGetTarget(const VxRenderPass* p) { return p->target; }

// Filled by position: destroy, create, release, create sized, release sized, execute, end frame,
// begin frame, is active, get target, get output surface. Several slots share a signature, so two
// swapped entries would still compile. The last slot is null except in the final pass's table, so
// test it before calling.
const VxRenderPassOps kBaseOps = {BaseDestroy, BaseCreate,   BaseRelease,  NothingSized,  Nothing, Nothing,
                                  BaseEndFrame, Nothing,     BaseIsActive, BaseGetTarget, nullptr};

// Back to the base; the memory is the renderer's cursor, so freeing it
// gives nothing back.
void BaseDestroy(VxRenderPass* p, u32) {
    p->ops = &kBaseOps;
    p->request = 0;
}

// ---- bloom ----

void BloomBaseCreate(VxBloomPassBase* b) {
    BaseCreate(&b->base);
    for (VxTargetSet*& s : b->sets)
        if (!s) s = VxTargetSetCreate();
    b->base.request = 0;
    b->request2 = 0;
    b->effect = 0;
    b->intensity = VX_BLOOM_INTENSITY;
}
void BloomBaseRelease(VxBloomPassBase* b) {
    BaseRelease(&b->base);
    for (VxTargetSet*& s : b->sets) {
        VxTargetSetFree(s);
        s = nullptr;
    }
}

// The program pairs go here and not in BloomRelease: they survive a release followed by a new
// create, which then skips the pairs it still finds.
void BloomDestroy(VxRenderPass* p, u32 flags) {
    VxBloomPass* b = (VxBloomPass*)p;
    for (VxProgramPair*& pair : b->pairs) {
        VxBuiltinProgramPairRelease(pair);
        pair = nullptr;
    }
    BaseDestroy(p, flags);
}
void BloomCreate(VxRenderPass* p) {
    VxBloomPass* b = (VxBloomPass*)p;
    BloomBaseCreate(&b->bloom);
    const bool level1 = VxPcShaderLevel < 2;
    const int vs[2] = {level1 ? VX_BP_BLOOM_A_VS_1 : VX_BP_BLOOM_A_VS_2, level1 ? VX_BP_BLOOM_B_VS_1 : VX_BP_BLOOM_B_VS_2};
    const int ps[2] = {level1 ? VX_BP_BLOOM_A_PS_1 : VX_BP_BLOOM_A_PS_2, level1 ? VX_BP_BLOOM_B_PS_1 : VX_BP_BLOOM_B_PS_2};
    // Two vertex and two fragment programs give four pairs, indexed v * 2 + f: vertex program B
    // with fragment program A is pair 2.
    for (int v = 0; v < 2; ++v)
        for (int f = 0; f < 2; ++f)
            if (!b->pairs[v * 2 + f])
                b->pairs[v * 2 + f] = VxBuiltinProgramPair(0, VxBuiltinProgramCode(vs[v]), VxBuiltinProgramCode(ps[f]));
    for (int i = 0; i < 4; ++i) b->registers[i] = level1 ? VX_BLOOM_REGISTERS_1[i] : VX_BLOOM_REGISTERS_2[i];
    if (!b->own) b->own = VxTargetSetCreate();
    b->ownBound = nullptr;
}
void BloomRelease(VxRenderPass* p) {
    VxBloomPass* b = (VxBloomPass*)p;
    BloomBaseRelease(&b->bloom);
    VxTargetSetFree(b->own);
    b->own = nullptr;
    b->ownBound = nullptr;
}
void BloomCreateSized(VxRenderPass* p, u32, u32) {
    VxBloomPass* b = (VxBloomPass*)p;
    // Looks at pass target 1, so VxRndrCreatePassTargets has to run before this.
    VxSurfaceViewBind(&b->viewB, VxRndrGetPassTarget(1), 0, 0, 0);
}
void BloomReleaseSized(VxRenderPass* p) { VxSurfaceViewRelease(&((VxBloomPass*)p)->viewB); }
// Bloom has two request bytes and a count of those raised. They have to fall together: a byte left
// at 1 would keep the next request from raising the count, and the pass would not become active.
void BloomEndFrame(VxRenderPass* p) {
    VxBloomPass* b = (VxBloomPass*)p;
    b->bloom.base.request = 0;
    b->bloom.request2 = 0;
    b->bloom.effect = 0;
    b->bloom.requestCount = 0;
}
// Goes by the count, not the base's request byte, so the second bloom request alone makes the pass
// run.
int BloomIsActive(const VxRenderPass* p) { return ((const VxBloomPass*)p)->bloom.requestCount != 0; }

const VxRenderPassOps kBloomOps = {BloomDestroy,       BloomCreate,   BloomRelease,  BloomCreateSized,
                                   BloomReleaseSized,  VxBloomPassExecute, BloomEndFrame, Nothing,
                                   BloomIsActive,      BaseGetTarget, nullptr};

// ---- the screen filters ----

void FilterDestroy(VxRenderPass* p, u32 flags) {
    VxFilterPass* f = (VxFilterPass*)p;
    VxBuiltinProgramPairRelease(f->pair);
    f->pair = nullptr;
    BaseDestroy(p, flags);
}
const VxRenderPassOps kFilterOps = {FilterDestroy, BaseCreate, BaseRelease, NothingSized, Nothing, VxFilterPassExecute,
                                    BaseEndFrame,  Nothing,    BaseIsActive, BaseGetTarget, nullptr};

void TrailDestroy(VxRenderPass* p, u32 flags) {
    VxTrailPass* t = (VxTrailPass*)p;
    VxBuiltinProgramPairRelease(t->pair);
    VxBuiltinProgramPairRelease(t->copy);
    t->pair = t->copy = nullptr;
    BaseDestroy(p, flags);
}
void TrailCreate(VxRenderPass* p) {
    VxTrailPass* t = (VxTrailPass*)p;
    BaseCreate(p);
    const u32* vs = VxBuiltinProgramCode(VX_BP_SCREEN_VS);
    if (!t->pair) t->pair = VxBuiltinProgramPair(0, vs, VxBuiltinProgramCode(VX_BP_TRAIL_PS));
    if (!t->copy) t->copy = VxBuiltinProgramPair(0, vs, VxBuiltinProgramCode(VX_BP_FILTER_PS));
    // The set belongs to create and release, while the surface it shows depends on the screen size
    // and is made in TrailCreateSized.
    if (!t->accumulationSet) t->accumulationSet = VxTargetSetCreate();
}
void TrailRelease(VxRenderPass* p) {
    VxTrailPass* t = (VxTrailPass*)p;
    BaseRelease(p);
    VxTargetSetFree(t->accumulationSet);
    t->accumulationSet = nullptr;
}
void TrailCreateSized(VxRenderPass* p, u32, u32) {
    VxTrailPass* t = (VxTrailPass*)p;
    if (!t->accumulation) t->accumulation = VxSurfaceCreateScreenSized(1, 1);
}
void TrailReleaseSized(VxRenderPass* p) {
    VxTrailPass* t = (VxTrailPass*)p;
    // Unbinds the surface before it is freed, or the set would keep a view of freed memory. The
    // set may be missing, since the sized part can be released before TrailCreate has run.
    if (t->accumulationSet) VxTargetSetBindView(t->accumulationSet, 0, nullptr, 0);
    VxSurfaceFree(t->accumulation);
    t->accumulation = nullptr;
}
const VxRenderPassOps kTrailOps = {TrailDestroy, TrailCreate, TrailRelease, TrailCreateSized, TrailReleaseSized,
                                   VxTrailPassExecute, BaseEndFrame, Nothing, BaseIsActive, BaseGetTarget, nullptr};

// ---- speed blur ----

void SpeedDestroy(VxRenderPass* p, u32 flags) {
    VxSpeedBlurPass* s = (VxSpeedBlurPass*)p;
    VxBuiltinProgramPairRelease(s->pair);
    s->pair = nullptr;
    BaseDestroy(p, flags);
}
void SpeedCreate(VxRenderPass* p) {
    VxSpeedBlurPass* s = (VxSpeedBlurPass*)p;
    BaseCreate(p);
    const bool level1 = VxPcShaderLevel < 2;
    // The register has to match the program variant chosen just below, so both hang on the same
    // shader-level test.
    s->reg = level1 ? VX_SPEED_BLUR_REGISTER_1 : VX_SPEED_BLUR_REGISTER_2;
    if (!s->pair)
        s->pair = VxBuiltinProgramPair(0, VxBuiltinProgramCode(level1 ? VX_BP_SPEED_BLUR_VS_1 : VX_BP_SPEED_BLUR_VS_2),
                                       VxBuiltinProgramCode(level1 ? VX_BP_SPEED_BLUR_PS_1 : VX_BP_SPEED_BLUR_PS_2));
}
void SpeedCreateSized(VxRenderPass* p, u32, u32) {
    VxSurfaceViewBind(&((VxSpeedBlurPass*)p)->viewB, VxRndrGetPassTarget(1), 0, 0, 0);
}
void SpeedReleaseSized(VxRenderPass* p) { VxSurfaceViewRelease(&((VxSpeedBlurPass*)p)->viewB); }
const VxRenderPassOps kSpeedOps = {SpeedDestroy, SpeedCreate, BaseRelease, SpeedCreateSized, SpeedReleaseSized,
                                   VxSpeedBlurPassExecute, BaseEndFrame, Nothing, BaseIsActive, BaseGetTarget, nullptr};

// ---- the screen-space shadow ----

VxScreenShadowPass* Shadow(VxRenderPass* p) { return (VxScreenShadowPass*)p; }
void ShadowDestroy(VxRenderPass* p, u32 flags) {
    Shadow(p)->shadow.setCount = 0;
    BaseDestroy(p, flags);
}
void ShadowCreate(VxRenderPass* p) {
    // The base goes first, so the hook finds the pass's target set in place; ShadowRelease runs
    // the other way round for the same reason.
    BaseCreate(p);
    if (g_shadowHooks.create) g_shadowHooks.create(Shadow(p));
}
void ShadowRelease(VxRenderPass* p) {
    if (g_shadowHooks.release) g_shadowHooks.release(Shadow(p));
    BaseRelease(p);
}
// Only with shadows on and shadow method 2 is there anything to size.
void ShadowCreateSized(VxRenderPass* p, u32 w, u32 h) {
    if (g_shadowHooks.createSized && VxPcShadowTargetEnabled()) g_shadowHooks.createSized(Shadow(p), w, h);
}
void ShadowReleaseSized(VxRenderPass* p) {
    if (g_shadowHooks.releaseSized) g_shadowHooks.releaseSized(Shadow(p));
}
void ShadowExecute(VxRenderPass* p) {
    if (g_shadowHooks.execute) g_shadowHooks.execute(Shadow(p));
}
void ShadowBeginFrame(VxRenderPass* p) {
    VxShadowPass& s = Shadow(p)->shadow;
    // The batches are reset while the sets are still listed. The list holds plain pointers, so a
    // set queued in one frame has to stay valid until the next frame begins.
    for (u32 i = 0; i < s.setCount; ++i)
        if (g_shadowHooks.resetBatches) g_shadowHooks.resetBatches(s.sets[i]);
    s.setCount = 0;
}
int ShadowIsActive(const VxRenderPass* p) {
    // A request is not enough: with no shadow-map set queued there is nothing to draw, and the
    // pass is left out of the chain.
    return p->request && ((const VxScreenShadowPass*)p)->shadow.setCount >= 1 ? 1 : 0;
}
const VxRenderPassOps kShadowOps = {ShadowDestroy, ShadowCreate, ShadowRelease, ShadowCreateSized, ShadowReleaseSized,
                                    ShadowExecute, BaseEndFrame, ShadowBeginFrame, ShadowIsActive, BaseGetTarget, nullptr};

// ---- the final pass ----

void FinalDestroy(VxRenderPass* p, u32 flags) { BaseDestroy(p, flags); }
void FinalCreate(VxRenderPass* p) {
    VxFinalPass* f = (VxFinalPass*)p;
    for (VxTargetSet*& s : f->sets)
        if (!s) s = VxTargetSetCreate();
    if (f->sets[1]) VxTargetSetBindView(f->sets[1], 0, VxRndrGetPassTarget(0), 0);
    // The target is an alias of the second set, not a set of its own. That is why BaseCreate is
    // not used here and why FinalRelease clears the target without freeing it, which would free
    // that set twice.
    p->target = f->sets[1];
}
void FinalRelease(VxRenderPass* p) {
    VxFinalPass* f = (VxFinalPass*)p;
    for (VxTargetSet*& s : f->sets) {
        VxTargetSetFree(s);
        s = nullptr;
    }
    p->target = nullptr;
}
void FinalEndFrame(VxRenderPass* p) {
    VxFinalPass* f = (VxFinalPass*)p;
    p->target = f->sets[1];
    f->hold = 0;
}
VxSurface* FinalGetOutputSurface(VxRenderPass* p, VxTargetSet* destination) {
    VxFinalPass* f = (VxFinalPass*)p;
    VxSurface* s = p->target ? VxTargetSetGetSurface(p->target, 0, nullptr, 0) : nullptr;
    // The copy is made when a destination is given and hold is 0; the surface is returned either
    // way, or null when the pass has no target.
    if (s && destination && !f->hold) VxRndrCopySurface(s, &destination->views[0]);
    return s;
}
const VxRenderPassOps kFinalOps = {FinalDestroy, FinalCreate,   FinalRelease,  NothingSized,  Nothing, Nothing,
                                   FinalEndFrame, Nothing,      BaseIsActive,  BaseGetTarget, FinalGetOutputSurface};

// A pass record from the cursor (16-aligned, zeroed), or null.
template <class T>
T* Take(u8** cursor, const u8* end, const VxRenderPassOps* ops) {
    if (!cursor || !*cursor) return nullptr;
    // Rounds up to the next multiple of 16: 0x1004 becomes 0x1010, and 0x1010 stays.
    u8* at = (u8*)(((uintptr_t)*cursor + 15) & ~(uintptr_t)15);
    // Rounding can carry the address past the end. That is tested first, because a negative
    // distance cast to size_t would look like plenty of room. A null end means no limit, and a
    // refusal leaves the cursor where it was.
    if (end && (at > end || sizeof(T) > (size_t)(end - at))) {
        VX_WARNING("VxRenderPassesCreate: no room for a pass of %u bytes", (u32)sizeof(T));
        return nullptr;
    }
    *cursor = at + sizeof(T);
    // The create operations make what they find null, so the record has to start zeroed. The
    // operations table is written afterwards, through the pass base that is the record's first
    // member.
    std::memset((void*)at, 0, sizeof(T));
    T* t = (T*)at;
    ((VxRenderPass*)t)->ops = ops;
    return t;
}

// The passes in creation order, the final pass last.
int Passes(VxRenderPass** out) {
    VxRenderPassRegistry& r = VxRndrPasses;
    int n = 0;
    // Start-up and shutdown walk this order. The caller's array needs room for 6.
    VxRenderPass* all[6] = {(VxRenderPass*)r.bloom,     (VxRenderPass*)r.filter, (VxRenderPass*)r.trail,
                            (VxRenderPass*)r.speedBlur, (VxRenderPass*)r.shadow, (VxRenderPass*)r.final};
    for (VxRenderPass* p : all)
        if (p) out[n++] = p;
    return n;
}

u32 ScreenWidth() { return VxPcDev.present.backBufferWidth; }
u32 ScreenHeight() { return VxPcDev.present.backBufferHeight; }

// A pass's device-loss handling, for the device layer's hooks.
int ShadowExists() { return VxRndrPasses.shadow ? 1 : 0; }
// The shadow's screen-sized resources are dropped and remade through the same two operations that
// start-up and shutdown use.
void ShadowLost() {
    if (VxRenderPass* p = (VxRenderPass*)VxRndrPasses.shadow) p->ops->ReleaseSized(p);
}
void ShadowRestored(u32 width, u32 height) {
    if (VxRenderPass* p = (VxRenderPass*)VxRndrPasses.shadow) p->ops->CreateSized(p, width, height);
}

}  // namespace

void VxShadowPassSetHooks(const VxShadowPassHooks* hooks) { g_shadowHooks = hooks ? *hooks : VxShadowPassHooks{}; }

void VxRenderPassesCreate(u32 mask, u8** cursor, const u8* end) {
    // Passes of an earlier start-up are taken down first, so their records have to be still
    // readable at this point.
    VxRenderPassesDestroy();
    VxRenderPassRegistry& r = VxRndrPasses;
    r.mask = mask;
    // Both bloom bits lead to one pass, which keeps a request byte for each.
    if (mask & (VX_PASS_BLOOM | VX_PASS_BLOOM_SECOND)) r.bloom = Take<VxBloomPass>(cursor, end, &kBloomOps);
    if (mask & VX_PASS_FILTER) {
        r.filter = Take<VxFilterPass>(cursor, end, &kFilterOps);
        if (r.filter) r.filter->exponent = 1.0f;
        // Follows the mask, so the bit is set even if the record found no room.
        r.setFlags |= kFilterSetFlag;
    }
    if (mask & VX_PASS_TRAIL) {
        r.trail = Take<VxTrailPass>(cursor, end, &kTrailOps);
        if (r.trail) {
            r.trail->taps = VX_TRAIL_DEFAULT_TAPS;
            r.trail->exponent = 1.0f;
        }
    }
    if (mask & VX_PASS_SPEED_BLUR) r.speedBlur = Take<VxSpeedBlurPass>(cursor, end, &kSpeedOps);
    if (mask & VX_PASS_SHADOW) {
        r.shadow = Take<VxScreenShadowPass>(cursor, end, &kShadowOps);
        if (r.shadow) {
            r.shadow->shadow.levels = VX_PASS_SHADOW_LEVELS;
            r.shadow->shadow.blend = VX_PASS_SHADOW_BLEND;
        }
        r.setFlags |= kShadowSetFlag;
    }
    r.final = Take<VxFinalPass>(cursor, end, &kFinalOps);
    // The views have to be initialised before the sized creation below binds them.
    if (r.bloom) VxSurfaceViewInit(&r.bloom->viewB);
    if (r.speedBlur) VxSurfaceViewInit(&r.speedBlur->viewB);

    const u32 w = ScreenWidth(), h = ScreenHeight();
    // The passes bind these targets when they are created: bloom and speed blur look at target 1,
    // the final pass at target 0.
    VxRndrCreatePassTargets(w, h);
    VxRenderPass* passes[6];
    const int n = Passes(passes);
    for (int i = 0; i < n; ++i) {
        // The final pass comes last in the list, so the scene targets are configured after the
        // other passes have made their sized parts.
        if (passes[i] == (VxRenderPass*)r.final && (mask & VX_PASS_SCENE_TARGET))
            VxRndrConfigureSceneTargets(VxPcDev.targetFlags);
        passes[i]->ops->CreateSized(passes[i], w, h);
    }
    VxBuiltinProgramsInit();
    // The shader runtime's current programs are unknown from here.
    if (VxRndrGetHooks()->shaderSetCurrent) VxRndrGetHooks()->shaderSetCurrent(nullptr);
    // A second loop, after the built-in programs are set up, because the create operations fetch
    // program code. It also means that the sized creation above runs while the passes have no
    // target sets yet.
    for (int i = 0; i < n; ++i) passes[i]->ops->Create(passes[i]);
    r.runCount = 0;
    r.flag = 0;
}

void VxRenderPassFillDeviceHooks(VxPcRenderHooks* hooks) {
    if (!hooks) return;
    hooks->shadowPassExists = ShadowExists;
    hooks->shadowPassReleaseSized = ShadowLost;
    hooks->shadowPassCreateSized = ShadowRestored;
}

void VxRenderPassesDestroy() {
    VxRenderPass* passes[6];
    const int n = Passes(passes);
    for (int i = 0; i < n; ++i) {
        // Sized parts go first, since releasing them may need the sets that Release frees; Destroy
        // comes last because it puts the base's operations table in place.
        passes[i]->ops->ReleaseSized(passes[i]);
        passes[i]->ops->Release(passes[i]);
        passes[i]->ops->Destroy(passes[i], 0);
    }
    // Clears the mask too, so requests are ignored until the passes are created again.
    VxRndrPasses = VxRenderPassRegistry{};
    // The post-effect bindings' two target sets go with the passes: kept, they
    // would point into the next start-up's set table.
    for (VxTargetSet*& set : g_bind.sets)
        if (set) VxTargetSetFree(set);
    g_bind = Bindings{};
}

int VxRenderPassIsAvailable(u32 value) { return (VxRndrPasses.mask & value) ? 1 : 0; }

void VxRenderPassRequest(u32 value) {
    VxRenderPassRegistry& r = VxRndrPasses;
    // Any shared bit passes this test, but the switch matches single values: two request bits
    // joined together end in the default case and ask for nothing.
    if (!(r.mask & value)) return;
    switch (value) {
    case VX_PASS_BLOOM:
    case VX_PASS_BLOOM_SECOND:
        if (VxBloomPass* b = r.bloom) {
            u8& byte = value == VX_PASS_BLOOM ? b->bloom.base.request : b->bloom.request2;
            // Counts raised bytes, not calls: asking twice for the first bloom gives 1, asking for
            // both kinds gives 2.
            if (!byte) ++b->bloom.requestCount;
            byte = 1;
        }
        break;
    case VX_PASS_FILTER:
        if (r.filter) r.filter->base.request = 1;
        break;
    case VX_PASS_SHADOW:
        if (r.shadow) r.shadow->shadow.base.request = 1;
        break;
    case VX_PASS_TRAIL:
        if (r.trail) r.trail->base.request = 1;
        break;
    case VX_PASS_SPEED_BLUR:
        if (r.speedBlur) r.speedBlur->base.request = 1;
        break;
    default: break;
    }
}

void VxRenderPassRunAll(VxTargetSet* destination) {
    VxRenderPassRegistry& r = VxRndrPasses;
    VxTargetSet* dest = destination ? destination : VxRndrGetDefaultTargets(1);
    VxTargetSet* intermediate = VxRndrGetDefaultTargets(0);
    VxTargetSet* current = VxRndrGetTargets();
    // The buffers come from the target set that is current at the call, so the chain has to start
    // while the stage's targets are still set. With no current set the surfaces stay null.
    for (int i = 0; i < VX_POSTFX_BUFFERS; ++i) {
        ResetBinding(i);
        if (current) g_bind.buffers[i].surface = VxPostEffectViewSurface(&current->views[kTargetIndex[i]]);
    }
    VxRenderPass* active[5];
    int n = 0;
    VxRenderPass* order[5] = {(VxRenderPass*)r.speedBlur, (VxRenderPass*)r.shadow, (VxRenderPass*)r.bloom,
                              (VxRenderPass*)r.filter, (VxRenderPass*)r.trail};
    // The active passes are collected before one runs, because the loop below has to know which is
    // the last.
    for (VxRenderPass* p : order)
        if (p && p->ops->IsActive(p)) active[n++] = p;
    if (VxRndrGetHooks()->shaderSetCurrent) VxRndrGetHooks()->shaderSetCurrent(nullptr);
    // The state for full-screen drawing: no culling, alpha test, blending or depth test, and
    // writes to the four colour channels (15).
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, 0);
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, 15);
    for (int i = 0; i < n; ++i) {
        // With three active passes the first two write to the intermediate set and the third to
        // the destination; a single one goes straight to the destination. With none, nothing is
        // drawn, yet the states are still set and the run is counted.
        VxPostEffectSetOutput(i == n - 1 ? dest : intermediate);
        active[i]->ops->Execute(active[i]);
        active[i]->ops->EndFrame(active[i]);
        // A surface still bound as a texture must not be drawn into, and one pass's input may be
        // the next one's output.
        for (u32 stage = 0; stage < kUnboundStages; ++stage) d3dSetTexture(stage, nullptr);
    }
    // Sets fixed values and does not bring back what was there before the chain, so a caller that
    // needs other states has to set them again.
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 1);
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    d3dSetRenderState(D3DRS_ZENABLE, 1);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ++r.runCount;
}

void VxRenderPassBeginAll() {
    VxRenderPassRegistry& r = VxRndrPasses;
    // Speed blur is not in this list, and of the four just the shadow has work to do at the start
    // of a frame.
    VxRenderPass* begin[4] = {(VxRenderPass*)r.shadow, (VxRenderPass*)r.bloom, (VxRenderPass*)r.filter,
                              (VxRenderPass*)r.trail};
    for (VxRenderPass* p : begin)
        if (p) p->ops->BeginFrame(p);
    for (int i = 0; i < VX_POSTFX_BUFFERS; ++i) ResetBinding(i);
}

void VxRenderPassClearRunCount() {
    VxRndrPasses.runCount = 0;
    VxRndrPasses.flag = 0;
}

void VxRenderPassAddShadowMap(VxShadowMapSet* set) {
    VxScreenShadowPass* p = VxRndrPasses.shadow;
    if (!p) return;
    VxShadowPass& s = p->shadow;
    // Sets 0 to 31 fit; the 33rd of a frame is refused and the queued ones stay as they are.
    if (s.setCount >= VX_PASS_SHADOW_SETS) {
        VX_WARNING("VxRenderPassAddShadowMap: %u shadow-map sets are queued this frame, one more is refused",
                   VX_PASS_SHADOW_SETS);
        return;
    }
    s.sets[s.setCount++] = set;
}

void VxRenderPassSetShadowParams(const u32* words) {
    VxScreenShadowPass* p = VxRndrPasses.shadow;
    if (!p || !words) return;
    p->shadow.params[0] = words[0];
    p->shadow.params[1] = words[1];
    // The second word is kept raw and also copied bit for bit into the blend, so the caller passes
    // the blend's bit pattern and not a number to be converted.
    std::memcpy(&p->shadow.blend, &words[1], 4);
}

void VxRenderPassSetBloomBlock(const f32* block) {
    // Keeps the pointer and copies nothing: the block has to outlive the pass's use of it.
    if (VxRndrPasses.bloom) VxRndrPasses.bloom->block = block;
}

void VxRenderPassSetSpeedBlurBlock(const f32* block) {
    if (VxRndrPasses.speedBlur) VxRndrPasses.speedBlur->block = block;
}

// ---- post-effect bindings ----

void VxPostEffectBindBuffers() {
    const char* names[VX_POSTFX_BUFFERS + 1] = {VX_POSTFX_OUTPUT_NAME};
    for (int i = 0; i < VX_POSTFX_BUFFERS; ++i) names[i + 1] = VX_POSTFX_NAMES[i];
    for (int i = 0; i <= VX_POSTFX_BUFFERS; ++i) {
        // A name left from an earlier start-up gives back its old use first. Setting it with 0
        // then finds the same entry and wipes the old pointer value.
        if (VxNamedParamFind(&VxRndrNamedParams, names[i]) >= 0) VxNamedParamRelease(&VxRndrNamedParams, names[i]);
        g_bind.names[i] = VxNamedParamSet(&VxRndrNamedParams, names[i], 0);
    }
    for (VxTargetSet*& s : g_bind.sets)
        if (!s) s = VxTargetSetCreate();
    for (int i = 0; i < VX_POSTFX_BUFFERS; ++i) ResetBinding(i);
}

VxPostEffectBinding* VxPostEffectGetBinding(int buffer) {
    return buffer >= 0 && buffer < VX_POSTFX_BUFFERS ? &g_bind.buffers[buffer] : nullptr;
}

VxTargetSet* VxPostEffectGetOutput() { return g_bind.output; }

void VxPostEffectSetOutput(VxTargetSet* set) {
    // The output is kept twice: as a full pointer here and as a 32-bit value under its name.
    // Readers of the named value get the set back just when its address fits 32 bits. The index is
    // negative when the table had no room for the name.
    g_bind.output = set;
    if (VxNamedParam* p = g_bind.names[0] >= 0 ? VxNamedParamAt(&VxRndrNamedParams, g_bind.names[0]) : nullptr)
        p->value = (u32)(uintptr_t)set;
}

VxTargetSet* VxPostEffectGetSet(int which) {
    if (which < 0 || which > 1) return nullptr;
    if (!g_bind.sets[which]) g_bind.sets[which] = VxTargetSetCreate();
    return g_bind.sets[which];
}

// Holds until the bindings are next reset, which happens at the start of a frame and at the start
// of the chain.
void VxPostEffectSetColour(VxSurface* surface) { g_bind.buffers[VX_POSTFX_COLOUR].surface = surface; }

VxSurface* VxPostEffectViewSurface(const VxSurfaceView* view) {
    if (!view) return nullptr;
    if (view->surface) return view->surface;
    // A view may carry just the device's surface; the record is then looked up by its slot among
    // the device's targets. The null test in the loop condition matters, as a null surface would
    // match an empty slot.
    for (int i = 0; view->deviceSurface && i < VX_PC_MAX_TARGETS; ++i)
        if (VxPcDev.targetSurfaces[i] == view->deviceSurface) return VxPcDev.targetRecords[i];
    return nullptr;
}

int VxPostEffectComposesDirectly(const VxTargetSet* output) {
    // True for the default destination set alone, and then only if the device's target 0 has both
    // a surface and a record.
    return output && output == VxRndrGetDefaultTargets(1) && VxPcDev.targetSurfaces[0] && VxPcDev.targetRecords[0];
}
