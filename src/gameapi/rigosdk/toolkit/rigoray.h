#pragma once
// The ray and hit records of the kit's casts.
#include <cstdint>

#include "vx2api/vxmath/vxvec.h"

// Cast flags.
constexpr u32 RIGO_CAST_NORMAL = 1;
constexpr u32 RIGO_CAST_POINT = 2;
constexpr u32 RIGO_CAST_TWO_SIDED = 4;
constexpr u32 RIGO_CAST_NO_INSIDE = 8;
constexpr u32 RIGO_CAST_SKIP_WORLD = 16;

struct RigoRay {
    VuVec origin;
    VuVec direction;  // unit length
    f32 length;
    f32 minDistance;  // read by particular geoms
    f32 fullLength;
    f32 radius;       // sphere casts
};

struct RigoRayHit {
    f32 distance;
    VuVec point;
    VuVec normal;
    s32 wordA;        // the terrain's quad index, -1 when it found nothing
    uintptr_t wordB;  // the hit geom's user word
};
