// Animation of the real-time lights, once a frame.
//
// Each light in use gets its current colour for the frame. A light with
// alternate settings first takes its colour, low colour and direction from
// the settings, each weighted by its modifier's global weight (so a designer
// fades between settings by moving the weights). Then by type: flickering
// lights jump between their colour and low colour after random times,
// blending lights fade from one to the other and back, WIB lights drift
// between them at a random rate; the rest shine with their colour. Random
// times come from the engine's global generator.
#include "gameapi/rtl/rtldynamic.h"
#include "gameapi/rtl/rtllightset.h"

#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxvec.h"

f32 g_rtlTime;

namespace {

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Lerp from a at f = 0 to b at f = 1.
void Mix(VxVec* out, const VxVec* a, const VxVec* b, f32 f) {
    out->x = (1.0f - f) * a->x + f * b->x;
    out->y = (1.0f - f) * a->y + f * b->y;
    out->z = (1.0f - f) * a->z + f * b->z;
}

void BlendAlternates(RtlLightSet* set, RtlLight* l) {
    VxVec colour{0, 0, 0}, low{0, 0, 0}, direction{0, 0, 0};
    // The loader refuses cycles; the bound keeps a chain edited since then
    // from looping.
    int at = l->firstAlternate;
    for (int steps = 0; at < RTL_MAX_LIGHTS && steps < RTL_MAX_LIGHTS; ++steps) {
        const RtlLight& s = set->lights[at];
        const f32 w = RtlModifierWeight(s.modifier);
        VxVecAddScaledIn(&colour, &s.colour, w);
        VxVecAddScaledIn(&low, &s.lowColour, w);
        VxVecAddScaledIn(&direction, &s.direction, w);
        at = s.firstAlternate;
    }
    l->colour = colour;
    l->lowColour = low;
    VxVecNormalise(&l->direction, &direction);
}

void PointFlicker(RtlLight* l, f32 t) {
    if (l->flickerTimer >= 0.0f) {
        l->currentColour = l->colour;
        l->flickerTimer -= t;
        if (l->flickerTimer <= 0.0f) l->flickerTimer = -(l->lowTime + VxRandFloat() * l->randomLowTime);
    } else {
        l->currentColour = l->lowColour;
        l->flickerTimer += t;
        if (l->flickerTimer >= 0.0f) l->flickerTimer = l->highTime + VxRandFloat() * l->randomHighTime;
    }
}

void PointBlend(RtlLight* l, f32 t) {
    const f32 T = l->blendTimer;
    if (T == 0.0f) {
        l->currentColour = l->colour;
    } else if (T > 0.0f) {
        l->flickerTimer += t;
        Mix(&l->currentColour, &l->lowColour, &l->colour, Clamp01(l->flickerTimer / T));
        if (l->flickerTimer >= T) {
            l->blendTimer = -(l->lowTime + VxRandFloat() * l->randomLowTime);
            l->flickerTimer = 0.0f;
        }
    } else if (T < 0.0f) {
        l->flickerTimer -= t;
        Mix(&l->currentColour, &l->colour, &l->lowColour, Clamp01(l->flickerTimer / T));
        if (l->flickerTimer <= T) {
            l->blendTimer = l->highTime + VxRandFloat() * l->randomHighTime;
            l->flickerTimer = 0.0f;
        }
    } else {
        l->currentColour = l->colour;  // a NaN timer: steady
    }
}

void WibFlicker(RtlLight* l, f32 t) {
    Mix(&l->currentColour, &l->colour, &l->lowColour, l->blendFactor);
    l->blendFactor = Clamp01(l->blendFactor + l->blendRate * t);
    l->flickerTimer -= t;
    if (l->flickerTimer <= 0.0f) {
        const bool wasNegative = l->blendRate < 0.0f;
        const f32 rate = l->highTime + VxRandFloat() * l->randomHighTime;
        l->flickerTimer = l->lowTime;
        l->blendRate = wasNegative ? rate : -rate;
    }
}

}  // namespace

void RtlLightAnimate(RtlLightSet* set, RtlLight* light, f32 timeStep) {
    if (!light || light->type == RTL_NONE) return;
    if (set && light->firstAlternate != RTL_NO_LINK && light->parent == RTL_NO_LINK) BlendAlternates(set, light);
    switch (light->type) {
    case RTL_POINTFLICKER:
        PointFlicker(light, timeStep);
        break;
    case RTL_POINTBLEND:
        PointBlend(light, timeStep);
        break;
    case RTL_WIBFLICKER:
        WibFlicker(light, timeStep);
        break;
    case RTL_AMBIENT:
    case RTL_POINT:
    case RTL_DIRECTIONAL:
    case RTL_CAMDIR:
    case RTL_ANTILIGHT:
        light->currentColour = light->colour;
        break;
    default:
        break;
    }
}

void LightSetUpdate(f32 timeStep) {
    g_rtlTime += timeStep;
    if (RtlLightSet* set = LightSetCurrent())
        for (RtlLight& l : set->lights) RtlLightAnimate(set, &l, timeStep);
    for (RtlLight* l = DynamicLightNext(nullptr); l; l = DynamicLightNext(l)) RtlLightAnimate(nullptr, l, timeStep);
}
