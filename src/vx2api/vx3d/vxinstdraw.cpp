// Scene instance render.
//
// The draw of a loaded scene (or one of its copies) for the camera: the
// render state is saved into the display's block, the world render set-up
// decides what can be seen (grid, zones, or the box tree into a code buffer
// of this draw), the display is clipped (by the box tree's codes when the
// tree was culled, else object by object), and the objects that move, are
// animated or sway are drawn through the object drawing at their current
// matrix; the others are drawn by the display's static items. While a
// render stage captures shadow casters, the clip is the shadow volume's.
//
// Jointed objects are drawn layer by layer: rigid geometries at their
// joint's matrix, skinned ones with skin matrices (inverse bind times
// joint) taken from the frame's memory. Layer numbers from callers are
// checked against the object's layer count.
#include "vx2api/vx3d/vxinstdraw.h"

#include "vx2api/vx3d/pc/vxrenderstage.h"
#include "vx2api/vx3d/pc/vxrndr.h"
#include "vx2api/vx3d/pc/vxrndrhooks.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxstream.h"
#include "vx2api/vx3d/vxboxtree.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vx3d/vxdisplayclip.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vx3d/vxscenehooks.h"
#include "vx2api/vx3d/vxviewport.h"
#include "vx2api/vx3d/vxworldsetup.h"
#include "vx2api/vx3d/vxzone.h"
#include "vx2api/vxcore/vxtime.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kSwayAmplitudeScale = 1.0f;
constexpr f32 kSwaySpeedScale = 1.0f;
constexpr f32 kTurn = 6.284f;

struct Switches {
    int draw = 1;
    int objects = 1;
    int visibility = 1;
};
Switches g_switch;
VxShadowCasterHook g_casters = nullptr;
// The draw's code buffer: static, so below 4 GB as the record's word needs.
alignas(16) u8 g_codes[VX_SCENE_CODE_BUFFER_BYTES];

bool CapturingCasters() { return VxRndrPendingStage.word[VX_STAGE_CAPTURE] != 0; }

f32 Sin(f32 t) { return VxAngSin((VxAngle)(s64)(t * VX_RADIANS_TO_ANGLE)); }
f32 Cos(f32 t) { return VxAngCos((VxAngle)(s64)(t * VX_RADIANS_TO_ANGLE)); }

// Whether object i may be seen by the set-up's results.
bool Visible(const VxSceneRenderSetup* r, u32 i) {
    if (const u8* set = r->visibilitySet.Get()) return set[i >> 3] & (1u << (i & 7));
    if (r->portalData && VxGetPortalVisibility()) return VxZoneObjectMarked(i);
    if ((r->flags & VX_SETUP_TREE_CULLED) && r->codes) return i >= 4 * VX_SCENE_CODE_BUFFER_BYTES || VxVisCode(r->codes.Get(), i) != 0;
    return true;
}

bool VisibilityInUse(const VxSceneRenderSetup* r) {
    return g_switch.visibility && r &&
           (r->visibilitySet || (r->portalData && VxGetPortalVisibility()) || (r->flags & VX_SETUP_TREE_CULLED));
}

void WalkObjects(VxScene* s, const VxSceneRenderSetup* r, bool casters) {
    VxSceneDisplay* d = s->display.Get();
    if (!d || !d->objects) return;
    VxSceneObject* objects = (VxSceneObject*)d->objects.Get();
    const bool test = VisibilityInUse(r);
    const bool shadows = casters && CapturingCasters();
    for (s32 i = 0; i < d->objectCount; ++i) {
        VxSceneObject* o = &objects[i];
        if (!(o->flags & VX_OBJECT_VISIBLE) || !VxSceneObjectIsDynamic(o)) continue;
        const u32 k = o->index >= 0 && o->index < d->objectCount ? (u32)o->index : (u32)i;
        const u8 flags = d->objectFlags ? d->objectFlags[k] : 0;
        if (test && !(flags & VX_OBJFLAG_ALL_ZONES) && !Visible(r, k)) continue;
        if (shadows && !(flags & VX_OBJFLAG_SHADOW)) continue;
        VxHSpecial h{};
        h.scene = s;
        h.object = o;
        const VuMtx* m = o->animated != 0 && o->animated != VX_OBJECT_NO_MATRIX ? (const VuMtx*)(uintptr_t)o->animated : &o->world;
        VxSceneObjectDraw(&h, m, nullptr, nullptr);
    }
}

}  // namespace

int VxSceneObjectIsDynamic(const VxSceneObject* o) {
    return o && ((o->flags & VX_OBJECT_MOVED) || (o->animated != 0 && o->animated != VX_OBJECT_NO_MATRIX) || o->swayAmplitude);
}

int VxSceneInstanceDrawEnable(int on) {
    const int was = g_switch.draw;
    g_switch.draw = on ? 1 : 0;
    return was;
}
int VxSceneInstanceObjectsEnable(int on) {
    const int was = g_switch.objects;
    g_switch.objects = on ? 1 : 0;
    return was;
}
int VxSceneInstanceVisibilityTest(int on) {
    const int was = g_switch.visibility;
    g_switch.visibility = on ? 1 : 0;
    return was;
}

void VxSceneInstanceDraw(VxScene* s) {
    if (!s || !g_switch.draw || (VxSceneInstanceFlags(s) & VX_INSTANCE_NO_DRAW)) return;
    VxSceneDisplay* d = s->display.Get();
    if (d && d->renderState) VxRenderStateCopy((VxRenderState*)d->renderState.Get());
    u8* codes = g_codes;
    const VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes, sizeof g_codes);
    if (d && d->entryCount > 0) {
        if (CapturingCasters())
            VxSceneDisplayClipShadow(d);
        else
            VxSceneDisplayClip(d, r);
        d->flags |= VX_DISPLAY_CLIPPED;
    }
    if (VxSceneInstanceDrawOnce(s)) VxSceneInstanceFlags(s) |= VX_INSTANCE_NO_DRAW;
    if ((VxSceneInstanceFlags(s) & VX_INSTANCE_HIDDEN) || !g_switch.objects) return;
    WalkObjects(s, r, false);
    // The set-up record must not keep pointing at this draw's buffer.
    if (r && r->codes.Get() == codes) s->setup.codes = nullptr;
}

void VxSceneInstanceDrawCasters(VxScene* s, s32, s32) {
    if (!s || !g_switch.draw || (VxSceneInstanceFlags(s) & VX_INSTANCE_NO_DRAW)) return;
    u8* codes = g_codes;
    const VxSceneRenderSetup* r = VxWorldRenderSetup(s, codes, sizeof g_codes);
    if ((VxSceneInstanceFlags(s) & VX_INSTANCE_HIDDEN) || !g_switch.objects) return;
    WalkObjects(s, r, true);
    if (r && r->codes.Get() == codes) s->setup.codes = nullptr;
}

s32 VxJointObjDraw(VxJointObj* object, const VuMtx* world, s32 layerCount, const s32* layers, const VuMtx* joints,
                   const u32* extraWords) {
    if (!object || !world) return 0;
    const s32 override = VxRndrGetVisibilityOverride();
    s32 previous = override;
    bool set = false;
    if (override == -1) {
        const s32 code = VxCameraTestBox(&object->boxMin, &object->boxMax, world, 0.0f, 0);
        if (code == 0 && !VxRndrPendingStage.word[VX_STAGE_CAPTURE]) return 0;
        previous = VxRndrSetVisibilityOverride(1, code);
        set = true;
    }
    if (g_casters) g_casters(object, world, joints);
    const VxJointLayer* table = (const VxJointLayer*)object->layers.Get();
    const s32 n = object->jointCount > 0 ? object->jointCount : 0;
    const s32 selected = layers ? layerCount : 1;
    s32 result = 0;
    for (s32 k = 0; k < selected && table; ++k) {
        const s32 l = layers ? layers[k] : 0;
        if (l < 0 || l >= object->layerCount) continue;
        const VxJointLayer& layer = table[l];
        const bool skinned = VxSpecialExists(&layer.skinned) || VxSpecialExists(&layer.skinned2);
        VuMtx* skin = skinned && n ? (VuMtx*)VxStreamTake((u32)(sizeof(VuMtx) * (u32)n), 128) : nullptr;
        for (const VxHSpecial* list : {layer.rigid.Get(), layer.rigid2.Get()}) {
            for (s32 j = 0; list && joints && j < n; ++j) {
                if (!list[j].scene || !list[j].object) continue;
                VuMtx m;
                VxMtxMul(&m, &joints[j], world);
                result |= VxSceneObjectDraw(&list[j], &m, nullptr, nullptr);
            }
        }
        if (skin && joints && object->inverseBind) {
            VxMtxMulArray(skin, object->inverseBind.Get(), joints, n);
            const u8* jointList = extraWords ? (const u8*)(uintptr_t)extraWords[k] : nullptr;
            for (const VxHSpecial* g : {&layer.skinned, &layer.skinned2})
                if (g->scene && g->object) result |= VxSceneObjectDraw(g, world, skin, jointList);
        }
    }
    if (set) VxRndrSetVisibilityOverride(previous != -1, previous);
    return result;
}

void VxJointObjSetShadowCasterHook(VxShadowCasterHook hook) { g_casters = hook; }

void VxSwayOffsets(f32* dx, f32* dz, u16 amplitude, u16 speed) {
    const f32 a = (f32)amplitude * kSwayAmplitudeScale / 65536.0f;
    const f32 s = (f32)speed * kSwaySpeedScale / 65536.0f;
    u32 seed = speed;
    const f32 r = VxRandFloatSeed(&seed);
    const f32 t = r * kTurn + (f32)VxSys.frameCounter * s;
    if (dx) *dx = a * (Sin(t) + 0.5f * Sin(2.1f * t) + 0.25f * Sin(4.2f * t));
    if (dz) *dz = a * (Cos(1.1f * t) + 0.5f * Cos(2.3f * t) + 0.25f * Cos(4.4f * t));
}

void VxSwayMatrix(VuMtx* out, const VuMtx* in, u16 amplitude, u16 speed) {
    if (!out || !in) return;
    f32 dx, dz;
    VxSwayOffsets(&dx, &dz, amplitude, speed);
    const VuMtx m = *in;
    *out = m;
    for (int c = 0; c < 3; ++c) out->m[4 + c] = m.m[4 + c] + dx * m.m[c] + dz * m.m[8 + c];
}

namespace {

int SpecialExistsHook(const VxHSpecial* h) { return VxSpecialExists(h); }
s32 SpecialDrawHook(const VxHSpecial* h, const VuMtx* m) { return VxSpecialDraw(h, m); }
void SceneDrawHook(VxScene* s) { VxSceneInstanceDraw(s); }

}  // namespace

void VxSceneObjectsRegisterHooks() {
    VxSceneHooks sh = *VxSceneGetHooks();
    sh.specialExists = SpecialExistsHook;
    sh.sceneObjectDraw = SpecialDrawHook;
    sh.jointObjDraw = VxJointObjDraw;
    sh.displayFixup = VxDisplayFixup;
    sh.occludersInvalidate = VxOccluderInvalidate;
    VxSceneSetHooks(&sh);
    VxRndrHooks rh = *VxRndrGetHooks();
    rh.sceneDraw = SceneDrawHook;
    VxRndrSetHooks(&rh);
}
