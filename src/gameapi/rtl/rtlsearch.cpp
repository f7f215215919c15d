// The light search and fog zones.
//
// The renderer lights an object with one ambient colour and three lights.
// For an object at a point, the search looks at the dynamic lights and then
// at the level's lights of the grid cell under the point (every light when
// the point is off the grid or the set has none), skips what does not apply
// to the object's group, weighs each light that reaches the point and keeps
// the three heaviest, strongest first. Everything else that reaches the point
// (ambient lights, and lights beyond the third) is added into the ambient
// colour, which is capped at 1.0 a channel. On the way it sums the specular
// lights and picks the heaviest shadow-casting light.
//
// Weights. A light reaches the points within its radius (the radius itself
// included); inside its fall-off start it has weight 1, from there down to 0
// at the radius. Camera-relative lights reach everywhere and weigh 1. A light without alternate settings is weighed by its
// modifier's global weight too. A chosen light's colour is its current colour
// times its weight and its multiplier.
//
// Directions go to the renderer as from the object towards the light; the
// shadow direction is the way shadows fall, away from the light. Both are in
// world space unless an object matrix is given.
#include "gameapi/rtl/rtlsearch.h"

#include <cmath>
#include <cstring>

#include "gameapi/rtl/rtldynamic.h"
#include "gameapi/rtl/rtlhooks.h"
#include "vx2api/vx3d/pc/vxlight.h"
#include "vx2api/vx3d/vxcamera.h"
#include "vx2api/vxmath/vxrand.h"
#include "vx2api/vxmath/vxtrig.h"
#include "vx2api/vxmath/vxvec.h"

int g_rtlDynamicLightSwitch = 1;
VxVec g_rtlShadowJitter = {0.02f, 0.02f, 0.02f};

namespace {

// Specular lights of this multiplier or more sway: their direction turns
// about the vertical axis by up to this angle, at a rate set by the
// multiplier.
constexpr f32 kSwayMultiplier = 16.0f;
constexpr f32 kSwayAngle = 2048.0f;  // 16-bit turns: about 11 degrees

bool PointLike(u8 type) {
    return type == RTL_POINT || type == RTL_POINTFLICKER || type == RTL_POINTBLEND || type == RTL_WIBFLICKER;
}

// Every light but the camera-relative one lights only the points within its
// radius; anti-lights are drawn, placed in the grid and weighed by their
// reach like point lights, and shine from the camera like camera lights.
bool HasReach(u8 type) { return type != RTL_CAMDIR; }

bool CameraTurned(u8 type) { return type == RTL_CAMDIR || type == RTL_ANTILIGHT; }

bool Flickers(u8 type) { return type == RTL_POINTFLICKER || type == RTL_WIBFLICKER; }

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// (0, 0, 1) turned about X by the first angle and about Y by the second, then
// by the current camera.
void CameraRelative(VxVec* out, const RtlLight* l) {
    VxVec v;
    RtlLightTurnedDirection(&v, l->angles);
    VxVecMtxRotate(out, &v, &VxCameraGetCurrent()->matrix);
}

// The light's direction as the renderer takes it: from the point towards it.
void TowardsLight(VxVec* out, const RtlLight* l, const VxVec* point) {
    if (l->type == RTL_DIRECTIONAL) {
        *out = l->direction;
    } else if (CameraTurned(l->type)) {
        CameraRelative(out, l);
    } else {
        VxVec d;
        VxVecSub(&d, &l->position, point);
        VxVecNormalise(out, &d);
    }
}

// The specular direction: from the light to the point for lights with a
// place, the light's own direction for the others.
void SpecularDirection(VxVec* out, const RtlLight* l, const VxVec* point) {
    TowardsLight(out, l, point);
    if (l->type != RTL_DIRECTIONAL && !CameraTurned(l->type)) VxVecNegate(out, out);
}

void Sway(VxVec* d, f32 multiplier) {
    if (!(multiplier >= kSwayMultiplier) || !std::isfinite(multiplier)) return;
    const f32 turns = std::fmod(g_rtlTime * multiplier / kSwayMultiplier, 1.0f);
    if (!std::isfinite(turns)) return;
    const VxAngle phase = (VxAngle)(turns * 65536.0f);
    VxVecRotateY(d, d, (VxAngle)(VxAngSin(phase) * kSwayAngle));
}

struct Scan {
    RtlObjectLight* record;
    const VxVec* point;
    s32 group;
    int chosen;
    f32 colourWeight[RTL_OBJECT_LIGHTS];  // weight x multiplier of each chosen light
};

bool Applies(const Scan& s, const RtlLight* l) {
    if (l->type == RTL_NONE || l->type >= RTL_TYPE_COUNT) return false;
    if (l->parent != RTL_NO_LINK || (l->flags & RTL_FLAG_OFF)) return false;
    if (s.group < 0 || l->type == RTL_ANTILIGHT) return true;
    const u16 bit = (u16)(1u << (s.group & RTL_GROUP_MASK));
    if (l->excludeMask & bit) return false;
    if (l->type == RTL_CAMDIR && l->assocMask && !(l->assocMask & bit)) return false;
    if ((s.group & RTL_GROUP_ASSOCIATED_ONLY) && !(l->assocMask & bit)) return false;
    return true;
}

// 0 when the light does not reach the point.
f32 Weigh(const Scan& s, const RtlLight* l) {
    f32 w = 1.0f;
    if (HasReach(l->type)) {
        const f32 d2 = VxVecDistSqNoDiff(s.point, &l->position);
        if (!(d2 <= l->radius * l->radius)) return 0.0f;
        if (l->radius > l->falloffStart)
            w = Clamp01(1.0f - (std::sqrt(d2) - l->falloffStart) / (l->radius - l->falloffStart));
    }
    if (l->firstAlternate == RTL_NO_LINK) w *= RtlModifierWeight(l->modifier);
    return w > 0.0f ? w : 0.0f;
}

void AddAmbient(RtlObjectLight* r, const RtlLight* l, f32 strength) {
    VxVecAddScaledIn(&r->ambient, &l->currentColour, strength);
}

void Insert(Scan& s, const RtlLight* l, f32 w, f32 strength) {
    RtlObjectLight* r = s.record;
    int at = s.chosen;
    while (at > 0 && w > r->weight[at - 1]) --at;
    if (at >= RTL_OBJECT_LIGHTS) {
        AddAmbient(r, l, strength);
        return;
    }
    if (s.chosen == RTL_OBJECT_LIGHTS) AddAmbient(r, r->chosen[RTL_OBJECT_LIGHTS - 1], s.colourWeight[RTL_OBJECT_LIGHTS - 1]);
    else ++s.chosen;
    for (int k = s.chosen - 1; k > at; --k) {
        r->chosen[k] = r->chosen[k - 1];
        r->weight[k] = r->weight[k - 1];
        s.colourWeight[k] = s.colourWeight[k - 1];
    }
    r->chosen[at] = l;
    r->weight[at] = w;
    s.colourWeight[at] = strength;
}

bool Black(const VxVec& c) { return c.x == 0.0f && c.y == 0.0f && c.z == 0.0f; }

void Consider(Scan& s, const RtlLight* l) {
    if (!Applies(s, l)) return;
    const f32 w = Weigh(s, l);
    if (!(w > 0.0f)) return;
    RtlObjectLight* r = s.record;
    if (w > r->lightLevel) r->lightLevel = w;
    const f32 strength = w * l->multiplier;
    if (l->flags & RTL_FLAG_SPECULAR) {
        VxVec d;
        SpecularDirection(&d, l, s.point);
        Sway(&d, l->multiplier);
        VxVecAddScaledIn(&r->specularDirection, &d, w);
        r->specularWeight += w;
    }
    if ((l->flags & RTL_FLAG_SHADOW) && w > r->shadowWeight) {
        r->shadowLight = l;
        r->shadowSerial = l->serial;
        r->shadowWeight = w;
        TowardsLight(&r->shadowTarget, l, s.point);
        VxVecNegate(&r->shadowTarget, &r->shadowTarget);
    }
    if (l->type == RTL_AMBIENT) AddAmbient(r, l, strength);
    else if (!(PointLike(l->type) && Black(l->currentColour))) Insert(s, l, w, strength);
}

void LevelAmbient(VxVec* out) {
    *out = {0.0f, 0.0f, 0.0f};
    if (RtlGetHooks()->levelAmbient) RtlGetHooks()->levelAmbient(out);
}

void LevelDirection(VxVec* out) {
    *out = {0.0f, 1.0f, 0.0f};
    if (RtlGetHooks()->levelLightDirection) RtlGetHooks()->levelLightDirection(out);
}

void SmoothShadow(RtlObjectLight* r) {
    VxVec target = r->shadowTarget;
    if (Flickers(r->shadowLight->type)) {
        target.x += (2.0f * VxRandFloat() - 1.0f) * g_rtlShadowJitter.x;
        target.y += (2.0f * VxRandFloat() - 1.0f) * g_rtlShadowJitter.y;
        target.z += (2.0f * VxRandFloat() - 1.0f) * g_rtlShadowJitter.z;
    }
    VxVecNormalise(&target, &target);
    if (Black(r->shadowDirection)) {
        r->shadowDirection = target;  // nothing to move from yet
        return;
    }
    VxVec step;
    VxVecSub(&step, &target, &r->shadowDirection);
    VxVecAddScaledIn(&r->shadowDirection, &step, Clamp01(r->shadowSmoothing));
    VxVecNormalise(&r->shadowDirection, &r->shadowDirection);
}

RtlObjectLight* Temporary() {
    static RtlObjectLight temporary = [] {
        RtlObjectLight r;
        RtlObjectLightInit(&r);
        return r;
    }();
    return &temporary;
}

}  // namespace

void RtlObjectLightInit(RtlObjectLight* record) {
    if (!record) return;
    std::memset(record, 0, sizeof *record);
    record->shadowSmoothing = 1.0f;
}

void RtlObjectLightReset(RtlObjectLight* r) {
    if (!r) return;
    for (int k = 0; k < RTL_OBJECT_LIGHTS; ++k) {
        r->chosen[k] = nullptr;
        r->weight[k] = 0.0f;
        r->direction[k] = {0.0f, 0.0f, 0.0f};
        r->colour[k] = {0.0f, 0.0f, 0.0f};
    }
    LevelAmbient(&r->ambient);
    r->specularDirection = {0.0f, 0.0f, 0.0f};
    r->specularWeight = 0.0f;
    r->lightLevel = 0.0f;
    r->shadowWeight = 0.0f;
    if (r->shadowLight && r->shadowLight->serial != r->shadowSerial) r->shadowLight = nullptr;
}

RtlObjectLight* LightSearch(const RtlLightSet* set, RtlObjectLight* record, const VxVec* position,
                            const VuMtx* objectMatrix, s32 group, f32 scale) {
    RtlObjectLight* r = record ? record : Temporary();
    const RtlHooks* hooks = RtlGetHooks();
    if (hooks->timeBarStart) hooks->timeBarStart(RTL_SEARCH_TIME_BAR, RTL_SEARCH_TIME_MARK, "RTL srch");
    RtlObjectLightReset(r);
    r->shadowLight = nullptr;  // chosen again below, or none this frame
    if (position) {
        Scan s{r, position, group, 0, {0.0f, 0.0f, 0.0f}};
        if (g_rtlDynamicLightSwitch && DynamicLightCount() > 0)
            for (RtlLight* l = DynamicLightNext(nullptr); l; l = DynamicLightNext(l)) Consider(s, l);
        if (set) {
            if (const u8* cell = LightGridCell(set, position)) {
                for (int k = 0; k < cell[0]; ++k)
                    if (cell[1 + k] < RTL_MAX_LIGHTS) Consider(s, &set->lights[cell[1 + k]]);
            } else {
                for (const RtlLight& l : set->lights) Consider(s, &l);
            }
        }
        VxVec fallback;
        LevelDirection(&fallback);
        for (int k = 0; k < RTL_OBJECT_LIGHTS; ++k) {
            if (k < s.chosen) {
                const RtlLight* l = r->chosen[k];
                TowardsLight(&r->direction[k], l, position);
                VxVecScale(&r->colour[k], &l->currentColour, s.colourWeight[k]);
            } else {
                r->direction[k] = fallback;
            }
            if (objectMatrix) VxVecInvMtxRotate(&r->direction[k], &r->direction[k], objectMatrix);
        }
        r->ambient.x = r->ambient.x > 1.0f ? 1.0f : r->ambient.x;
        r->ambient.y = r->ambient.y > 1.0f ? 1.0f : r->ambient.y;
        r->ambient.z = r->ambient.z > 1.0f ? 1.0f : r->ambient.z;
        if (scale != 1.0f) {
            for (VxVec& c : r->colour) VxVecScaleIn(&c, scale);
            VxVecScaleIn(&r->ambient, scale);
        }
        if (r->shadowLight) SmoothShadow(r);
    }
    if (hooks->timeBarStop) hooks->timeBarStop(RTL_SEARCH_TIME_BAR, RTL_SEARCH_TIME_MARK);
    return r;
}

f32 LightLevel(const RtlObjectLight* record) { return record ? record->lightLevel : 0.0f; }

void LightSetShadowFlag(RtlObjectLight* record, u32 value) {
    if (record) record->shadowFlag = value;
}

void LightApplyToRenderer(const RtlObjectLight* r) {
    if (!r) return;
    VxRndrSetAmbientLight(&r->ambient);
    VxRndrSetDirectionalLights(&r->direction[0], &r->colour[0], &r->direction[1], &r->colour[1], &r->direction[2],
                               &r->colour[2]);
    if (r->specularWeight > 0.0f) {
        VxVec d;
        VxVecNormalise(&d, &r->specularDirection);
        const f32 w = r->specularWeight > 1.0f ? 1.0f : r->specularWeight;
        const VxVec4 colour{w, w, w, 1.0f};
        VxRndrSetSpecularLight(&d, &colour);
    } else {
        VxRndrSetSpecularLight(nullptr, nullptr);
    }
}

void LightApplyShadow(const RtlObjectLight* r) {
    const RtlHooks* hooks = RtlGetHooks();
    if (r && r->shadowLight) {
        if (hooks->shadowDirection) hooks->shadowDirection(&r->shadowDirection);
    } else if (hooks->shadowOff) {
        hooks->shadowOff();
    }
}

int FogZoneAt(const RtlLightSet* set, const VxVec* position) {
    if (!set || !position) return -1;
    int best = -1;
    f32 bestSize = 0.0f;
    for (int i = 0; i < RTL_MAX_FOG_ZONES; ++i) {
        const RtlFogZone& z = set->fogZones[i];
        if (z.zoneType == RTL_FOG_UNUSED) continue;
        const f32 size = z.radius * z.radius;
        if (!(VxVecDistSqNoDiff(position, &z.centre) <= size)) continue;
        if (best < 0 || size < bestSize) {
            best = i;
            bestSize = size;
        }
    }
    return best;
}
