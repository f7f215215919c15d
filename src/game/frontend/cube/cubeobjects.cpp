// cubeobjects: the pages' scene objects on the cube.
//
// A window with 3D objects owns one group of nine records, one per object
// slot of its button part; the group is found by the owner of its first
// record (42 groups; a 43rd window takes over group 0). The frontend hides
// the objects in the scene and draws them itself:
//   - at rest an object stands at its own place (its base matrix), grown by
//     the button's 3D scale while the button is selected, with the glow
//     object "Menu_Glow" over a grown first object;
//   - when a page turn starts every free-standing object rides on the cube
//     (attached): its base is re-based by the cube's orientation so that
//     drawing it through the cube's rotation keeps it where it was;
//   - when its window is processed again after the turn it lets go and
//     eases over 0.25 s from where the cube left it to its own place.
// Letting go takes the orientation back out of the base (its inverse), so
// that an object comes home to the place it had before it rode on the cube.
//
// Every object is drawn once a frame through the deferred list (377 draws;
// a frame that queues more drops the rest), which DrawDeferredSpecials
// empties after all pages have queued theirs (and then draws the prompt
// bar, objectactions.cpp). Nothing is allocated per
// frame: the records and the list live in the frontend.
#include "game/frontend/cube/cubeobjects.h"

#include <cmath>

#include "game/frontend/base/guiobjects.h"
#include "game/frontend/base/storylevels.h"
#include "game/frontend/cube/frontend.h"
#include "game/frontend/cube/text3d.h"
#include "game/shell/gametime.h"
#include "gameapi/gui/guibutton.h"
#include "gameapi/gui/guielements.h"
#include "gameapi/gui/guiwindow.h"
#include "vx2api/vx3d/vxdrawhelp.h"

namespace {

constexpr f32 kSnapSquared = 0.0001f;
constexpr f32 kMovedSquared = 0.01f;

VxVec Translation(const VuMtx& m) { return VxVec{m.m[12], m.m[13], m.m[14]}; }

f32 Length3(const f32* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

VxVec Pivot(const FrontEnd* fe) { return Translation(fe->cubeMatrices[0]); }

bool Greyed(const GuiWindow* w) { return w->state == GUI_STATE_DISABLED || w->state == GUI_STATE_SELECTED_DISABLED; }

bool Selected(const GuiWindow* w) { return w->state == GUI_STATE_SELECTED || w->state == GUI_STATE_SELECTED_DISABLED; }

f32 StyleHeight(const GuiStyle* s) { return s ? s->fontScaleY : 0.0f; }

CubeObjectRecord* OwnGroup(FrontEnd* fe, const GuiWindow* w) {
    CubeObjectRecord* g = CubeObjectGroup(fe, w);
    return g[0].owner == w ? g : nullptr;
}

// Pulls the object toward the first one to scale times its spread.
void Spread(CubeObjectRecord* r, const VxVec& first, f32 scale) {
    VxVec d{r->drawn.m[12] - first.x, r->drawn.m[13] - first.y, r->drawn.m[14] - first.z};
    if (r->spread > 0.0f) {
        const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f) {
            const f32 k = scale * r->spread / len;
            d = VxVec{d.x * k, d.y * k, d.z * k};
        }
    }
    r->drawn.m[12] = first.x + d.x;
    r->drawn.m[13] = first.y + d.y;
    r->drawn.m[14] = first.z + d.z;
}

// The height of the style of the window's state over its state-0 style's,
// grown while lit.
f32 StateRatio(const GuiWindow* w, bool lit) {
    const f32 rest = StyleHeight(w->styles[0]);
    f32 target = rest > 0.0f ? StyleHeight(w->CurrentStyle()) / rest : 1.0f;
    if (lit) target *= kSelectedGrowth;
    return target;
}

// The button's 3D scale seeks the target (half-life 0.1 s); when allowed,
// a scale within 0.01 of 1 snaps to 1.
void SeekScale(GuiWindow* w, f32 target, bool snap) {
    GuiButtonPart* b = w->button;
    b->scale3D += (target - b->scale3D) * SEEK_0_1;
    const f32 off = b->scale3D - 1.0f;
    if (snap && off * off < kSnapSquared) b->scale3D = 1.0f;
}

}  // namespace

CubeObjectRecord* CubeObjectGroup(FrontEnd* fe, const GuiWindow* w) {
    for (auto& g : fe->objects)
        if (g[0].owner == w && w) return g;
    for (auto& g : fe->objects)
        if (!g[0].owner) return g;
    return fe->objects[0];
}

void CubeObjectsInitialise(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w || !w->button) return;
    CubeObjectRecord* g = CubeObjectGroup(fe, w);
    if (g[0].owner && WindowWithin(w, g[0].owner)) return;
    // A group taken over keeps nothing of its last owner.
    for (int i = 0; i < kObjectsPerGroup; ++i) g[i].owner = nullptr;
    VxHSpecial first;
    VxVec p0{0.0f, 0.0f, 0.0f};
    if (SlotSpecial(w, 0, &first)) VxSpecialGetPosition(&first, &p0);
    for (int i = 0; i < kObjectsPerGroup; ++i) {
        VxHSpecial h;
        if (!SlotSpecial(w, i, &h)) continue;
        const VuMtx* m = VxSpecialGetMatrix(&h);
        if (!m) continue;
        w->button->scale3D = 1.0f;
        CubeObjectRecord& r = g[i];
        VxVec p = Translation(*m);
        r.spread = std::sqrt((p.x - p0.x) * (p.x - p0.x) + (p.y - p0.y) * (p.y - p0.y) + (p.z - p0.z) * (p.z - p0.z));
        r.base = r.drawn = r.detached = *m;
        r.settleTimer = 0.0f;
        r.owner = w;
        r.attached = 0;
        r.special = h;
        VxSpecialSetVisible(&h, 0);
    }
}

void CubeObjectsAttachAll(FrontEnd* fe) {
    for (auto& g : fe->objects)
        for (CubeObjectRecord& r : g) {
            if (!r.owner || r.attached) continue;
            const ListInfo* info = WindowListInfo(fe, r.owner);
            if (info && info->active && !info->selected) continue;
            r.attached = 1;
            VuMtx oriented;
            fe->Orient(&oriented, &r.base);
            r.base = oriented;
            VxSpecialSetVisible(&r.special, 0);
        }
}

void CubeObjectsDetachGroup(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    for (auto& g : fe->objects)
        for (CubeObjectRecord& r : g) {
            if (!r.owner || !r.attached || !WindowWithin(w, r.owner)) continue;
            r.attached = 0;
            fe->PlaceOnCube(&r.detached, &r.base);
            VuMtx home;
            fe->Unorient(&home, &r.base);
            r.base = home;
            r.settleTimer = fe->settleTime;
        }
}

void CubeObjectsReleaseGroup(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w) return;
    for (auto& g : fe->objects)
        for (CubeObjectRecord& r : g)
            if (r.owner && WindowWithin(w, r.owner)) r.owner = nullptr;
}

void CubeObjectSettle(CubeObjectRecord* r, f32 settleTime) {
    r->settleTimer -= GameFrameTime;
    if (r->settleTimer < 0.0f) r->settleTimer = 0.0f;
    const f32 t = settleTime > 0.0f ? r->settleTimer / settleTime : 0.0f;
    for (int row = 0; row < 4; ++row) {
        f32* d = &r->drawn.m[row * 4];
        const f32* a = &r->detached.m[row * 4];
        const f32* b = &r->base.m[row * 4];
        for (int k = 0; k < 4; ++k) d[k] = a[k] * t + b[k] * (1.0f - t);
        if (row == 3) continue;
        const f32 len = Length3(d), want = Length3(b);
        if (len > 0.0f)
            for (int k = 0; k < 3; ++k) d[k] *= want / len;
    }
}

void CubeObjectsProcess(FrontEnd* fe, GuiWindow* w, int scaling) {
    if (!fe || !w || !w->button || !w->IsSettled() || fe->Test(FE_SHUT_DOWN)) return;
    if (!fe->Test(FE_ATTACHED)) CubeObjectsDetachGroup(fe, w);
    GuiButtonPart* b = w->button;
    if (b->scale3D == 0.0f) b->scale3D = 1.0f;
    CubeObjectRecord* g = OwnGroup(fe, w);
    if (!g) return;
    const bool lit = !fe->Test(FE_SCROLL_CHANGE) && Selected(w);
    if (!g[0].attached) SeekScale(w, scaling ? StateRatio(w, lit) : 1.0f, !lit);
    const f32 scale = b->scale3D;
    const VxVec pivot = Pivot(fe);
    VxVec first{0.0f, 0.0f, 0.0f};
    f32 lift = 0.0f;
    for (int i = 0; i < kObjectsPerGroup; ++i) {
        VxHSpecial h;
        CubeObjectRecord& r = g[i];
        if (r.owner != w || r.attached || !SlotSpecial(w, i, &h)) continue;
        if (scale != 1.0f) fe->Set(FE_SCROLL_DELAY);
        CubeObjectSettle(&r, fe->settleTime);
        for (int row = 0; row < 3; ++row) {
            for (int k = 0; k < 3; ++k) r.drawn.m[row * 4 + k] *= scale;
            r.drawn.m[row * 4 + 3] = 0.0f;
        }
        r.drawn.m[15] = 1.0f;
        if (i == 0) {
            first = Translation(r.drawn);
            lift = (scale - 1.0f) * (r.base.m[14] - pivot.z);
        } else {
            Spread(&r, first, scale);
        }
        const f32 len = Length3(&r.drawn.m[8]);
        if (len > 0.0f)
            for (int k = 0; k < 3; ++k) r.drawn.m[12 + k] += r.drawn.m[8 + k] / len * lift;
        DeferredQueue(fe, &r.special, 1.0f, nullptr, &r.drawn);
        if (i == 0 && scale != 1.0f && !Greyed(w))
            DeferredQueue(fe, &fe->menuGlow, (scale - 1.0f) * kGlowAlphaScale, nullptr, &r.drawn);
    }
}

void CubeObjectsScaleText(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w || !w->button) return;
    CubeObjectRecord* g = OwnGroup(fe, w);
    if (!g) return;
    GuiButtonPart* b = w->button;
    if (b->scale3D == 0.0f) b->scale3D = 1.0f;
    SeekScale(w, StateRatio(w, Selected(w)), true);
    const f32 scale = b->scale3D;
    for (int i = 0; i < kObjectsPerGroup; ++i) {
        CubeObjectRecord& r = g[i];
        if (r.owner != w || r.attached) continue;
        for (int row = 0; row < 3; ++row) {
            f32* d = &r.drawn.m[row * 4];
            const f32 len = Length3(d), want = Length3(&r.base.m[row * 4]) * scale;
            if (len > 0.0f)
                for (int k = 0; k < 3; ++k) d[k] *= want / len;
        }
    }
}

void CubeObjectsDraw(FrontEnd* fe, GuiWindow* w) {
    if (!fe || !w || w->state != GUI_STATE_SELECTED || !w->IsSettled() || fe->Test(FE_SHUT_DOWN)) return;
    if (!fe->Test(FE_ATTACHED)) CubeObjectsDetachGroup(fe, w);
    CubeObjectRecord* g = OwnGroup(fe, w);
    if (!g) return;
    VxVec first{0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kObjectsPerGroup; ++i) {
        VxHSpecial h;
        CubeObjectRecord& r = g[i];
        if (r.owner != w || r.attached || !SlotSpecial(w, i, &h)) continue;
        VxVec at;
        if (!VxSpecialGetPosition(&h, &at)) continue;
        const VxVec d = Translation(r.drawn);
        const f32 moved = (at.x - d.x) * (at.x - d.x) + (at.y - d.y) * (at.y - d.y) + (at.z - d.z) * (at.z - d.z);
        if (moved > kMovedSquared) continue;
        CubeObjectSettle(&r, fe->settleTime);
        if (i == 0) first = Translation(r.drawn);
        else Spread(&r, first, 1.0f);
        for (int a : {FE_ARROW_LEFT, FE_ARROW_RIGHT})
            if (VxSpecialSame(&fe->arrows[a], &r.special)) VxSpecialSetMatrix(&fe->arrows[a], &r.drawn);
        DeferredQueue(fe, &r.special, 1.0f, nullptr, &r.drawn);
    }
}

void CubeObjectsDrawPicture(FrontEnd* fe, GuiWindow* w, s32 which) {
    if (!fe || !w) return;
    VxHSpecial h;
    if (!SlotSpecial(w, 1, &h)) return;
    VxMaterial* material = nullptr;
    if (fe->selectorTimer <= 0.0f) {
        if (which == 0 || which == 1) {
            material = fe->pictureMaterial;
        } else if (which == 2) {
            const int slot = (fe->Test(FE_FACTION_A) ? 0 : kStoryLevelSlots) + fe->levelIndex;
            if (slot >= 0 && slot < kLevelPictures) material = fe->levelPictures[slot];
        }
    }
    CubeObjectRecord* g = OwnGroup(fe, w);
    const VuMtx* at = g && g[1].owner == w ? &g[1].drawn : VxSpecialGetMatrix(&h);
    if (at) DeferredQueue(fe, &h, 1.0f, material, at);
}

void CubeObjectsQueueCubeDraws(FrontEnd* fe, GuiWindow* controller) {
    if (!fe) return;
    VuMtx m;
    for (int i = 0; i < kCubeMatrices && controller; ++i) {
        VxHSpecial h;
        if (!SlotSpecial(controller, i, &h)) continue;
        fe->PlaceOnCube(&m, &fe->cubeMatrices[i]);
        DeferredQueue(fe, &h, 1.0f, nullptr, &m);
    }
    for (auto& g : fe->objects)
        for (CubeObjectRecord& r : g) {
            if (!r.owner || !r.attached) continue;
            fe->PlaceOnCube(&r.drawn, &r.base);
            DeferredQueue(fe, &r.special, 1.0f, nullptr, &r.drawn);
        }
    for (int a = 0; a < 2; ++a) {
        if (!fe->arrowShown[a]) continue;
        f32& glow = fe->arrowGlow[a];
        glow += GameFrameTime * kArrowGlowRate;
        if (glow < 0.0f) glow = 0.0f;
        if (glow > 1.0f) glow = 1.0f;
        const VxHSpecial& special = fe->arrows[a == 0 ? FE_ARROW_LEFT_GLOW : FE_ARROW_RIGHT_GLOW];
        const VuMtx* own = VxSpecialExists(&special) ? VxSpecialGetMatrix(&special) : nullptr;
        if (glow > 0.0f && own) DeferredQueue(fe, &special, glow, nullptr, own);
    }
}

void DeferredQueue(FrontEnd* fe, const VxHSpecial* special, f32 alpha, VxMaterial* material, const VuMtx* matrix) {
    if (!fe || !special || !matrix || !fe->Test(FE_DEFERRED_DRAWS) || !VxSpecialExists(special)) return;
    if (fe->deferredCount >= kDeferredDraws) return;
    DeferredDraw& d = fe->deferred[fe->deferredCount++];
    d.special = *special;
    d.alpha = alpha;
    d.material = material;
    d.matrix = *matrix;
}

void DeferredFlush(FrontEnd* fe) {
    if (!fe) return;
    for (u16 i = 0; i < fe->deferredCount; ++i) {
        DeferredDraw& d = fe->deferred[i];
        if (d.material) {
            fe->remapPair[1] = d.material;
            VxRndrSetMaterialRemap(1, fe->remapPair);
        }
        VuMtx m = d.matrix;
        m.m[13] += fe->scrollOffset;
        VxSpecialDrawFaded(&d.special, &m, d.alpha);
        if (d.material) {
            VxRndrSetMaterialRemap(0, nullptr);
            fe->remapPair[1] = nullptr;
        }
    }
    fe->deferredCount = 0;
}
