#pragma once
// The special entry: a named point list as scenes carry them and
// "\Spline.dat" adds them, in its stored layout.
#include "vx2api/vxcore/vxptr32.h"
#include "vx2api/vxcore/vxtypes.h"
#include "vx2api/vxmath/vxmathtypes.h"

constexpr u16 SPECIAL_ENTRY_STRIDE = 12;

// A named point list, as scenes carry them and "\Spline.dat" adds them.
struct SpecialEntry {
    u16 pointCount;
    u16 stride;  // bytes from one point to the next (12)
    VxPtr32<const char> name;
    VxPtr32<const VxVec> points;
};
static_assert(sizeof(SpecialEntry) == 12, "special entry layout");

// Point i of an entry (its stride honoured; at least 12).
const VxVec* SpecialEntryPoint(const SpecialEntry* entry, u32 i);
