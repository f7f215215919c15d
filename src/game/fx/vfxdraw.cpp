// VFX special-object drawing.
//
// A Special key shows a named object of the VFX scene ("stuff\VFX.gsc":
// shock rings, flash plates, beams) for the key's duration, from the frame
// its key fires (the update runs before the draw) until the update in which
// the duration has passed. Each frame the object is drawn at key matrix x
// slot matrix, faded in and out (fade times under 0.0001 s count as 0.0001,
// so a fade of 0 shows the object at once), turned to face the camera when
// the key says so, and animated by its record: a uniform scale, per-axis
// scales, turns about X, Y and Z (degrees) and a move, each from a start to
// an end value along a linear, accelerating or decelerating curve. The
// scale and turns act in the key's own axes; the move is taken in the
// camera-facing frame when the key faces the camera. An object with a
// screen-copy material is drawn without fading. A key without a record is
// drawn as it stands. The pass keeps nothing between frames.
#include "game/fx/vfxdraw.h"

#include "game/fx/vfxmatrix.h"
#include "game/fx/vfxplayer.h"
#include "gameapi/particle/vxparticlemem.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxdrawprim.h"
#include "vx2api/vx3d/vxfont.h"
#include "vx2api/vx3d/vxfontprint.h"
#include "vx2api/vx3d/vxobjdraw.h"
#include "vx2api/vxmath/vxtrig.h"

namespace {

constexpr f32 kFadeMinimum = 0.0001f;
constexpr f32 kDegreesToAngle = 182.04445f;
constexpr f32 kStuckSeconds = 10.0f;

bool g_statsShown = false;

f32 Lerp(f32 from, f32 to, f32 t) { return from + (to - from) * t; }

// The identity with the slot's translation, turned to face the camera, then
// without translation: the camera-facing turn at the slot.
VuMtx FacingAt(const VfxSlot& s, bool aboutY) {
    VuMtx m = VxMtxIdentity;
    m.m[12] = s.matrix.m[12], m.m[13] = s.matrix.m[13], m.m[14] = s.matrix.m[14];
    if (aboutY) VfxFaceCameraY(&m);
    else VfxFaceCamera(&m);
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    return m;
}

}  // namespace

void VfxStatsSetShown(int on) { g_statsShown = on != 0; }

f32 VfxAnimEase(s32 animType, f32 t) {
    const VxAngle a = (VxAngle)(t * 16384.0f);
    if (animType == VFX_ANIM_ACCELERATE) return 1.0f - VxAngCos(a);
    if (animType == VFX_ANIM_DECELERATE) return VxAngSin(a);
    return t;
}

f32 VfxSpecialOpacity(const VfxKey* key, f32 slotTime) {
    if (!key) return 0.0f;
    const f32 elapsed = slotTime - key->time;
    f32 remaining = key->time + key->valueA - slotTime;
    if (!(remaining > 0.0f)) remaining = 0.0f;
    const f32 in = key->fadeIn > kFadeMinimum ? key->fadeIn : kFadeMinimum;
    const f32 out = key->fadeOut > kFadeMinimum ? key->fadeOut : kFadeMinimum;
    f32 a = elapsed / in;
    if (a > 1.0f) a = 1.0f;
    const f32 b = remaining / out;
    f32 o = a < b ? a : b;
    if (o < 0.0f) o = 0.0f;
    return o * key->alpha;
}

void VfxSpecialWorld(const VfxKey* key, const VfxSlot* slot, VuMtx* out) {
    if (!key || !slot || !out) return;
    f32 scale = 1.0f, angleX = 0.0f, angleY = 0.0f, angleZ = 0.0f;
    VxVec move{0.0f, 0.0f, 0.0f};
    f32 sx = 1.0f, sy = 1.0f, sz = 1.0f;
    if (const VfxSpecialAnim* a = key->anim) {
        // A duration of 0 (the editor allows it) shows the end values.
        const f32 d = key->valueA;
        const f32 t = VfxAnimEase(a->animType, d > 0.0f ? (slot->time - key->time) / d : 1.0f);
        scale = Lerp(a->scaleFrom, a->scaleTo, t);
        angleX = Lerp(a->rotXFrom, a->rotXTo, t);
        angleY = Lerp(a->rotYFrom, a->rotYTo, t);
        angleZ = Lerp(a->rotZFrom, a->rotZTo, t);
        move = {Lerp(a->moveXFrom, a->moveXTo, t), Lerp(a->moveYFrom, a->moveYTo, t), Lerp(a->moveZFrom, a->moveZTo, t)};
        sx = Lerp(a->scaleXFrom, a->scaleXTo, t);
        sy = Lerp(a->scaleYFrom, a->scaleYTo, t);
        sz = Lerp(a->scaleZFrom, a->scaleZTo, t);
    }
    const VxAngle ax = (VxAngle)(angleX * kDegreesToAngle), ay = (VxAngle)(angleY * kDegreesToAngle),
                  az = (VxAngle)(angleZ * kDegreesToAngle);
    VuMtx w;
    VfxMtxMul(&w, &key->matrix, &slot->matrix);
    if (ax || ay || az || scale != 1.0f || sx != 1.0f || sy != 1.0f || sz != 1.0f) {
        const VxVec p{w.m[12], w.m[13], w.m[14]};
        w.m[12] = w.m[13] = w.m[14] = 0.0f;
        const VxVec diagonal{sx * scale, sy * scale, sz * scale};
        VuMtx t;
        VxMtxSetScale(&t, &diagonal);
        if (ax) VxMtxPostRotateX(&t, ax);
        VxMtxPostRotateY(&t, ay);
        VfxMtxPostRotateZ(&t, az);
        VfxMtxMul(&w, &w, &t);
        w.m[12] = p.x, w.m[13] = p.y, w.m[14] = p.z;
    }
    const bool face = (key->flags & VFX_KEY_FACE_CAMERA) != 0, faceY = (key->flags & VFX_KEY_FACE_CAMERA_Y) != 0;
    if (face || faceY) {
        const VxVec p{w.m[12], w.m[13], w.m[14]};
        w.m[12] = move.x, w.m[13] = move.y, w.m[14] = move.z, w.m[15] = 1.0f;
        const VuMtx turn = FacingAt(*slot, !face);
        VfxMtxMul(&w, &w, &turn);
        w.m[12] += p.x, w.m[13] += p.y, w.m[14] += p.z;
    } else {
        w.m[12] += move.x, w.m[13] += move.y, w.m[14] += move.z;
    }
    *out = w;
}

void VfxDraw() {
    VfxState* st = g_vfxState;
    for (s32 i = 0; st && i < VFX_SLOTS; ++i) {
        const VfxSlot& s = st->slots[i];
        const VfxSequence* q = VfxSequenceGet(s.sequence);
        if (!(s.flags & VFX_SLOT_PLAYING) || !q || !q->keys) continue;
        for (int e = 0; e < VFX_SLOT_ENTRIES; ++e) {
            const s8 k = s.specialKeys[e];
            if (!s.specials[e] || k < 0 || k >= q->keyCount) continue;
            const VfxKey& key = q->keys[k];
            VuMtx world;
            VfxSpecialWorld(&key, &s, &world);
            if (key.flags & VFX_KEY_SCREEN_COPY) VxSpecialDraw(s.specials[e], &world);
            else VxSpecialDrawFaded(s.specials[e], &world, VfxSpecialOpacity(&key, s.time));
        }
    }
    VfxStatsDraw();
}

void VfxSequencesDraw(int) { VfxDraw(); }

void VfxStatsDraw() {
    if (!g_statsShown || g_vfxEditorOpen) return;
    int playing = 0, stuck = 0;
    for (s32 i = 0; g_vfxState && i < VFX_SLOTS; ++i) {
        const VfxSlot& s = g_vfxState->slots[i];
        if (!(s.flags & VFX_SLOT_PLAYING) || s.sequence < 0) continue;
        ++playing;
        if (s.time > kStuckSeconds) ++stuck;
    }
    const VxParticleMemory& m = g_vxParticleMem;
    VxRndrRect2DFixed(480, 880, 3200, 680, 0x60180000u, g_vfxOverlayMaterial);
    VxRndrRectOutline2DFixed(480, 880, 3200, 680, 0xFF800000u, nullptr);
    VxFont* font = g_vfxEditorFont ? g_vfxEditorFont : VxFontGetCurrent();
    if (!font) return;
    VxFontPushCoordMode(1);
    VxFontPushFlags(2);
    VxFontSelect(font);
    VxFontSetScale(font, 1.0f, 1.0f);
    VxFontSetColour(font, 0x80808080u);
    VxFontPrintf(font, 480, 1040, 16, "VFX playing = %d", playing);
    VxFontPrintf(font, 480, 1200, 16, "VFX stuck? = %d", stuck);
    VxFontPrintf(font, 480, 1360, 16, "Used ptl keys = %d/%d", m.emitterCount - m.emittersFree, m.emitterCount);
    const s32 chunks = m.normalCount + m.glassCount;
    VxFontPrintf(font, 480, 1520, 16, "Used ptl chunks = %d/%d", chunks - m.normalFree - m.glassFree, chunks);
    VxFontPopFlags();
    VxFontPopCoordMode();
}
