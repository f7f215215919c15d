// The renderer's shadows as the shell asks for them.
//
// The level state's shadow view is a shadow-map set of the renderer. Made
// at start-up with the level state's first aim (from (0, 6, 6) at the
// origin, an orthographic box of 120 by 120 by 300), it takes the level's
// shadow settings, is aimed along the sun at the player each game frame and
// fitted to the camera then, so that its maps follow the view. The shadow
// draw marks a render stage to capture the casters of one map (split) and
// gathers the level's scenes into the maps, and what the game draws casts
// into the maps its box touches while it marks them; the post-effect stage
// asks the frame draw for the screen-space shadow with the settings' blend
// word.
//
// The stencil volumes take the sun as the shell hands it (a direction and
// the volumes' two lengths), and the creature lighting its three lights.
#include "main/shadowglue.h"

#include <cmath>
#include <cstring>

#include "game/shell/renderhooks.h"
#include "vx2api/vx3d/pc/vxlightstate.h"
#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxshadowmap.h"
#include "vx2api/vx3d/vxshadowvol.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vxmath/vxmtx.h"
#include "vx2api/vxmath/vxvec.h"

namespace {

VxShadowMapSet* Set(void* view) { return static_cast<VxShadowMapSet*>(view); }

// The light's view from an eye at a target: its view matrix (up the world's
// y unless the light falls along it) and the direction it travels.
void Aim(VxShadowMapSet* s, const VxVec& eye, const VxVec& target) {
    VxVec along;
    VxVecSub(&along, &target, &eye);
    if (VxVecLengthSq(&along) <= 0.0f) return;
    VxVecNormalise(&s->lightDirection, &along);
    const VxVec up = std::fabs(s->lightDirection.y) > 0.99f ? VxVec{0, 0, 1} : VxVec{0, 1, 0};
    VxMtxViewLookAt(&s->lightMatrix[0], &eye, &target, &up);
}

VxShadowMapSet* ViewCreate() {
    VxShadowMapSet* s = VxShadowMapSetCreate();
    if (!s) return nullptr;
    const VxVec eye = {0, 6, 6}, origin = {0, 0, 0};
    Aim(s, eye, origin);
    VxMtxOrtho(&s->lightMatrix[1], -60.0f, 60.0f, -60.0f, 60.0f, 0.0f, 300.0f);
    VxShadowMapSetActive(s, 1);
    return s;
}

// The twelve shadow parameters of a level's shadow block, in its order:
// intensity, attenuation, the blur's two values (softness, then the fade of
// a partly covered texel), the fall-off's start and end distances, the
// warp of the near map and of the far one, and the two maps' slope scales,
// then their depth biases. A value that is not a number keeps what the set
// had. The slope scales (0.15 in the defaults) are left out: the screen
// test adds its slope term to the depth margin in the map's 0..1 depth, so
// 0.15 would put every lit pixel's margin past the casters' depth and no
// pixel would ever fall in shadow; the maps keep the renderer's own term.
void ViewApply(VxShadowMapSet* view, const f32 p[12], int on) {
    VxShadowMapSet* s = Set(view);
    if (!s || !p) return;
    auto take = [&](f32* field, int i) {
        if (std::isfinite(p[i])) *field = p[i];
    };
    take(&s->strength, 0);
    take(&s->offset, 1);
    take(&s->softness, 2);
    take(&s->fade, 3);
    take(&s->fadeStart, 4);
    take(&s->fadeEnd, 5);
    for (int k = 0; k < VX_SHADOW_MAPS; ++k) {
        take(&s->maps[k].warp, 6 + k);
        take(&s->maps[k].depthBias, 10 + k);
    }
    VxShadowMapSetActive(s, on ? 1 : 0);
}

int ViewIsOn(VxShadowMapSet* view) { return Set(view) && VxShadowMapSetIsActive(Set(view)) ? 1 : 0; }

int ViewSplits(VxShadowMapSet* view) { return Set(view) ? VxShadowMapSetCount(Set(view)) : 0; }

// Aimed along the light at the player, then fitted to the current camera
// from its near plane: one map up to the far value, or two split at the
// near value of the range when the range reaches past it.
void ViewAim(void* view, const VxVec* eye, const VxVec* target, const VuMtx* projection, f32 rangeNear,
             f32 rangeFar) {
    VxShadowMapSet* s = Set(view);
    const VxCamera* cam = VxCameraGetCurrent();
    if (!s || !eye || !target || !cam) return;
    Aim(s, *eye, *target);
    if (projection) s->lightMatrix[1] = *projection;
    const f32 nearD = cam->zNear;
    const f32 farD = std::fmin(rangeFar, cam->zFar);
    if (!(farD > nearD)) return;
    const f32 split[3] = {nearD, rangeNear, farD};
    if (rangeNear > nearD && rangeNear < farD) {
        VxShadowMapSetFit(s, cam, split, 2);
    } else {
        const f32 one[2] = {nearD, farD};
        VxShadowMapSetFit(s, cam, one, 1);
    }
}

// The next stage records its display lists as casters of one map.
void Target(VxShadowMapSet* view, int split) {
    VxRenderStage& st = VxRndrPendingStage;
    st.word[VX_STAGE_CAPTURE] = view ? 1u : 0u;
    st.word[VX_STAGE_CAPTURE_SET] = (u32)(uintptr_t)view;
    st.sword[VX_STAGE_CAPTURE_MAP] = split;
}

// The scene's casters into the maps of the set the pending stage captures
// into.
void RenderScene(VxScene* scene) {
    const VxRenderStage& st = VxRndrPendingStage;
    if (!st.word[VX_STAGE_CAPTURE] || !scene) return;
    VxShadowGatherScene((VxShadowMapSet*)(uintptr_t)st.word[VX_STAGE_CAPTURE_SET], scene);
}

u32 TestBox(VxShadowMapSet* view, const VxVec* lo, const VxVec* hi) { return VxShadowTestBox(Set(view), lo, hi); }

void DrawCasters(VxShadowMapSet* view, u32 mask) { VxShadowMapSetDrawCasters(Set(view), mask); }

int ForceVisibility(int on) { return VxRndrSetVisibilityOverride(on, 1) >= 0 ? 1 : 0; }

void SetShadowWord(u32 index, u32 value) { VxRenderStageSetScreenShadowParam((int)index, value); }

void SetShadowLight(const VxVec* position, u32 colour, f32 nearDistance, f32 farDistance) {
    if (position) VxShadowSetParams(position, colour, nearDistance, farDistance);
}

void StoreLights(const VxVec* directions, const f32 (*colours)[3], int count) {
    if (!directions || !colours || count <= 0) return;
    VxVec d[3] = {}, c[3] = {};
    for (int i = 0; i < 3 && i < count; ++i) {
        d[i] = directions[i];
        c[i] = {colours[i][0], colours[i][1], colours[i][2]};
    }
    VxRndrStoreDirectionalLights(&d[0], &c[0], &d[1], &c[1], &d[2], &c[2]);
}

// The current camera's rays through the screen's four corners, unit long.
int CornerRays(VxVec rays[4], f32* cameraFar) {
    const VxCamera* cam = VxCameraGetCurrent();
    if (!cam || !rays) return 0;
    static const f32 kCorners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        VxVec nearPoint, farPoint, d;
        VxCameraScreenToRay(kCorners[i][0], kCorners[i][1], &nearPoint, &farPoint, cam);
        VxVecSub(&d, &farPoint, &nearPoint);
        if (VxVecLengthSq(&d) <= 0.0f) return 0;
        VxVecNormalise(&rays[i], &d);
    }
    if (cameraFar) *cameraFar = cam->zFar;
    return 1;
}

}  // namespace

void ShadowGlueFill(ShellRenderHooks* r) {
    if (!r) return;
    r->shadowViewCreate = ViewCreate;
    r->shadowViewApply = ViewApply;
    r->shadowViewIsOn = ViewIsOn;
    r->shadowViewSplits = ViewSplits;
    r->shadowViewAim = ViewAim;
    r->shadowTarget = Target;
    r->shadowRenderScene = RenderScene;
    r->shadowTestBox = TestBox;
    r->shadowDrawCasters = DrawCasters;
    r->forceVisibility = ForceVisibility;
    r->setShadowWord = SetShadowWord;
    r->enableShadowComposite = VxRenderStageRequestScreenShadow;
    r->setShadowLight = SetShadowLight;
    r->storeDirectionalLights = StoreLights;
    r->cameraCornerRays = CornerRays;
}

void ShadowGlueInstall() {
    ShellRenderHooks r = g_shellRender;
    ShadowGlueFill(&r);
    ShellSetRenderHooks(&r);
}
