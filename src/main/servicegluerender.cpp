// The shell's render entries for the loading screen, the start-up and the
// level set-up, each forwarding to the engine's own code:
//
// - The loading screen's label texts ("Loading", "XtoContinue") are drawn
//   as the HUD's prompt of the same texts is: the prompt text with its
//   shadow, one line at glyph scale 0.55, squeezed to the width the screen
//   gives (its "size"), in a grey level and an alpha byte.
// - Its lights: the ambient colour it asks for and nothing else; the
//   directional lights and the specular light are off, so what the level
//   left lit does not light the spinning faction model.
// - The faction model is prepared once (its materials' blend mode becomes
//   alpha blending, so that it can fade) and drawn turned about the
//   vertical axis at the origin the loading camera looks at, faded by its
//   alpha. The renderer's faded draw takes no colour: the model's own is
//   drawn.
// - The start-up's materials of a class (the overlay's tint and colour
//   rectangles, class 21) are dynamic materials of that class, as the 2D
//   materials are; one made to refer to another is linked to it, as the
//   materials the renderer makes together are.
// - The start-up's "ATS" stage resets the texture animations before their
//   scripts load, which lays out the free registrations scenes take.
// - The level set-up's flag bits of a scene's object table go into the
//   flags word of the scene's display, under the display-list lock: the
//   set-up runs in the loader's job while the frame walks the displays.
#include "main/servicegluerender.h"

#include "game/shell/renderhooks.h"
#include "game/shell/shellhandles.h"
#include "gameapi/gui/prompttext.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/pc/vxmaterial.h"
#include "vx2api/vx3d/pc/vxrndrlock.h"
#include "vx2api/vx3d/pc/vxscenedisplay.h"
#include "vx2api/vx3d/pc/vxscenefile.h"
#include "vx2api/vx3d/pc/vxtex_pc.h"
#include "vx2api/vx3d/vxdisplay.h"
#include "vx2api/vx3d/vxdrawhelp.h"
#include "vx2api/vx3d/vxspecial.h"
#include "vx2api/vx3d/vxtexanm.h"
#include "vx2api/vxmath/vxmtx.h"

namespace {

constexpr f32 kLabelScale = 0.55f;
// The blend-mode field of a material's render flags and alpha blending.
constexpr u32 kBlendBitsCleared = 0xE;
constexpr u32 kBlendAlpha = 0x1;

VxMaterial* Material(ShellMaterial m) { return static_cast<VxMaterial*>(m); }
const VxHSpecial* Special(ShellSpecial s) { return static_cast<const VxHSpecial*>(s); }

void LabelPrint(const VxText* text, f32 x, f32 y, f32 size, u32 grey, u32 alpha) {
    if (!text) return;
    const int g = (int)(grey > 255 ? 255 : grey);
    PromptTextDrawWithShadow(reinterpret_cast<const char*>(text), x, y, 0.0f, kLabelScale, kLabelScale, 1, kPromptLeft, g,
                             g, g, size, 1, nullptr, 0, (int)(alpha > 255 ? 255 : alpha));
}

void LightsLoadingScreen(const f32 ambient[3]) {
    if (!ambient) return;
    const VxVec colour{ambient[0], ambient[1], ambient[2]};
    VxRndrSetAmbientLight(&colour);
    const VxVec none{0.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    VxRndrSetDirectionalLights(&up, &none, &up, &none, &up, &none);
    VxRndrSetSpecularLight(nullptr, nullptr);
}

void SpecialPrepareModel(ShellSpecial special) {
    const VxHSpecial* h = Special(special);
    if (!h || !VxSpecialExists(h)) return;
    const s32 n = VxSpecialGetMaterialCount(h);
    for (s32 i = 0; i < n; ++i) {
        VxMaterial* m = VxSpecialGetMaterial(h, i);
        if (!m) continue;
        m->renderFlags = (m->renderFlags & ~kBlendBitsCleared) | kBlendAlpha;
        VxMaterialUpdate(m);
    }
}

void SpecialDrawTurned(ShellSpecial special, s32 angle, const f32 colour[4], f32 alpha) {
    (void)colour;
    const VxHSpecial* h = Special(special);
    if (!h) return;
    VuMtx turned;
    VxMtxSetRotateY(&turned, (VxAngle)(angle & 0xFFFF));
    VxSpecialDrawFaded(h, &turned, alpha);
}

ShellMaterial MaterialCreateKind(int kind, s32 texture, ShellMaterial reference) {
    VxMaterial* m = VxMaterialAllocDynamicOfClass(1, kind);
    if (!m) return nullptr;
    m->texture = (s16)(texture > 0 ? texture : VX_TEX_NONE);
    if (reference) m->next = Material(reference);
    VxMaterialUpdate(m);
    // As a 2D material: its display batch now, not with the next frame.
    if (!m->batch) VxDynMaterialUpdate();
    return m;
}

void SceneSetObjectFlags(VxScene* scene, u32 bits) {
    VxSceneDisplay* d = scene ? scene->display.Get() : nullptr;
    if (!d || !VxDListLockEnter()) return;
    d->flags |= bits;
    VxDListLockLeave();
}

template <typename F, typename G>
void Fill(F*& entry, G function) {
    if (!entry) entry = function;
}

}  // namespace

void ServiceGlueRenderFill(ShellRenderHooks* r) {
    if (!r) return;
    Fill(r->labelPrint, LabelPrint);
    Fill(r->lightsLoadingScreen, LightsLoadingScreen);
    Fill(r->specialPrepareModel, SpecialPrepareModel);
    Fill(r->specialDrawTurned, SpecialDrawTurned);
    Fill(r->materialCreateKind, MaterialCreateKind);
    Fill(r->texSlotsPrepare, VxTexAnimReset);
    Fill(r->sceneSetObjectFlags, SceneSetObjectFlags);
}
