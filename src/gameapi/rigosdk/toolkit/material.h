#pragma once
// Material: the surface record that contacts read. Only friction matters to
// the kit; the id and surface bits come from the level data.
#include "vx2api/vxcore/vxtypes.h"

constexpr f32 MATERIAL_DEFAULT_FRICTION = 0.5f;

struct Material {
    Material();
    void SetFriction(f32 f) { friction = f; }

    f32 friction;
    f32 unused[3];     // not read by the kit
    f32 unused2;       // not read by the kit (0.1 by default)
    u32 materialId;
    u16 surfaceFlags;
};

// The friction of a contact between two surfaces: the smaller one.
f32 MaterialCombinedFriction(const Material& a, const Material& b);
