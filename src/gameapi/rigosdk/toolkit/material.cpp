// Surface records: friction is what contacts combine (the smaller wins);
// the other fields are carried for the level data that fills them.
#include "gameapi/rigosdk/toolkit/material.h"

Material::Material()
    : friction(MATERIAL_DEFAULT_FRICTION), unused{0.0f, 0.0f, 0.0f}, unused2(0.1f), materialId(0),
      surfaceFlags(0) {}

f32 MaterialCombinedFriction(const Material& a, const Material& b) {
    return a.friction < b.friction ? a.friction : b.friction;
}
